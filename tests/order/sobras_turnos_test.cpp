// The order editor's leftovers tab (its commands are the raw-material editor's in leftover mode)
// and the items grid's shift columns by line, on the demo plant.
#include "order/order_fixture.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaSobras.h"
#include "platform/db/field.h"
#include "platform/db/query_model.h"

#include <QCoreApplication>
#include <QImage>

using namespace pcp;
using test::OrderEditorTest;

namespace {

class SobrasTest : public OrderEditorTest {
protected:
    QString texto(const QString& sql) { return scalar(sql).toString(); }
    db::Query& Q() { return *editor->TabMateriaPrima->Q_MateriaPrima; }
    db::Field& mp(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    TF_ProgramacaoOrdemProducaoDetalheMateria& dialogo() { return *editor->F_ProgramacaoOrdemProducaoDetalheMateria; }
    // Order 10's raw-material rows: "product quantity lot leftover", by key.
    QString materias(int sobra)
    {
        return texto(QStringLiteral("select coalesce(string_agg(concat_ws(' ', sequencial_produto, trim_scale(quantidade),"
                                    " id_parametro_lote, sobra), ', ' order by id_ordem_producao), '')"
                                    " from olven_pcp.ordem_producao where id_tabela_pcp = 10 and coalesce(sobra, 0) = %1")
                         .arg(sobra));
    }
    // Runs `script` in the raw-material editor that `comando` opens, which must close it.
    void noEditor(QAbstractButton* comando, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMateria&)>& script)
    {
        dlg.expectModal([&](QDialog&) {
            ativa(dialogo());
            script(dialogo());
        });
        comando->click();
        dlg.verify();
    }
};

} // namespace

// Add, alter and delete on the leftovers tab work on leftover rows (SOBRA 1) in the editor's
// leftover mode; the order's raw materials stay as they are.
TEST_F(SobrasTest, AddAlterAndDeleteLeftovers)
{
    const QString materiasAntes = materias(0);
    ASSERT_FALSE(materiasAntes.isEmpty());
    ASSERT_EQ(materias(1), QString());
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaSobras& s = *f.TabSobra;
        ASSERT_TRUE(f.isTabVisible(&s));
        f.PageControl1->setCurrentWidget(&s);
        EXPECT_TRUE(Q().isEmpty()) << "the order has no leftovers";
        for (QAbstractButton* b : {s.btnAdicionaSobra, s.btnAlteraSobra, s.btnExcluiSobra}) EXPECT_TRUE(b->isEnabled());

        noEditor(s.btnAdicionaSobra, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
            EXPECT_TRUE(d.vSobra);
            EXPECT_EQ(mp("SOBRA").asInteger(), 1);
            mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
            d.edtProdutoExit(d.edtProduto);
            mp("QUANTIDADE").setValue(15);
            mp("NUMERO_LOTE_PRODUCAO").setValue(901);
            d.edtLoteExit(d.edtLote);
            mp("ID_PROCEDENCIA").setValue(1);
            d.DBEdit2Exit(d.DBEdit2);
            // The origin values the day's slaughter: its date is required.
            mp("DATA_ABATE").setValue(
                scalar(QStringLiteral("select data_programacao - interval '1 day' from olven_pcp.tabela_pcp where id_tabela_pcp = 10")));
            d.B_Grava->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(materias(1), QStringLiteral("92 15 7 1"));
        ASSERT_EQ(Q().recordCount(), 1) << "the grid lists the leftover";
        EXPECT_EQ(s.grdSobras->model()->rowCount(), 1);

        noEditor(s.btnAlteraSobra, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
            EXPECT_TRUE(d.vSobra);
            mp("QUANTIDADE").setValue(20);
            d.B_Grava->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(materias(1), QStringLiteral("92 20 7 1"));
        EXPECT_EQ(mp("QUANTIDADE").asFloat(), 20);

        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        s.btnExcluiSobra->click();
        EXPECT_EQ(materias(1), QString());
        EXPECT_TRUE(Q().isEmpty());
    });
    EXPECT_EQ(materias(0), materiasAntes);
}

// A released order shows its leftovers read only.
TEST_F(SobrasTest, ScreenshotOfAReleasedOrdersLeftovers)
{
    altera(7, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaSobras& s = *f.TabSobra;
        f.PageControl1->setCurrentWidget(&s);
        EXPECT_EQ(Q().recordCount(), 1);
        EXPECT_EQ(mp("SOBRA").asInteger(), 1);
        for (QAbstractButton* b : {s.btnAdicionaSobra, s.btnAlteraSobra, s.btnExcluiSobra}) EXPECT_FALSE(b->isEnabled());
        QCoreApplication::processEvents();
        const QImage img = f.grab().toImage();
        EXPECT_EQ(img.size(), f.size());
        EXPECT_TRUE(img.save(QStringLiteral(PCP_BINARY_DIR "/order_editor_leftovers.png")));
    });
}

// With shifts 1, 2 and 4 registered, a line that uses shifts shows those columns in the items
// grid; a line that does not shows none, also after an order of the other kind was shown.
TEST_F(OrderEditorTest, ShiftColumnsOfTheItemsGridByLine)
{
    admin().exec(QStringLiteral("delete from olven_pcp.turno_producao where id_turno_producao = 3"));
    admin().exec(QStringLiteral("insert into olven_pcp.turno_producao (id_turno_producao, descricao) values (4, '4º TURNO')"));
    const struct {
        qint64 ordem;
        const char* linha;
        QList<int> turnos;
    } casos[] = {
        {34, "hanging carcasses: no shifts", {}},
        {10, "deboning: shifts", {1, 2, 4}},
        {72, "mix of cuts: no shifts", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            ui::GridView* g = f.TabItensProduzir->cxGrid1DBBandedTableView1;
            db::QueryModel* m = g->model();
            for (int t = 1; t <= 4; ++t) {
                const int coluna = m->columnOfField(QStringLiteral("TURNO%1").arg(t));
                ASSERT_GE(coluna, 0);
                EXPECT_EQ(m->column(coluna).visible, c.turnos.contains(t)) << "shift " << t;
                EXPECT_EQ(g->view()->isColumnHidden(coluna), !c.turnos.contains(t)) << "shift " << t;
            }
            EXPECT_EQ(f.pnlTurnoProducao->isVisibleTo(&f), !c.turnos.isEmpty());
        });
    }
}

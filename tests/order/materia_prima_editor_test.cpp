// The raw-material editor on the demo plant, opened from the order editor's raw-material tab:
// what its opening locks and shows, the product list by line and family, the origin's cost rule,
// the reception and its traced item, leftover mode, the process, the plate, and the three lists
// written at once (slaughter lots, terminals, allowed origins).
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaMultiplaSelecao5.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/toolbar.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"
#include "support/toolbar_check.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

using namespace pcp;
using test::OrderEditorTest;

namespace {

// This is the question asked when the raw-material editor is left with changes. sai always answers
// No to it.
const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// This confirmation comes before selected slaughter lots or terminals are deleted.
const QString kExcluiSelecionados = QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?");

// The first column (or column `c`) of every row of a search screen.
QStringList coluna(const db::Query& q, int c = 0)
{
    QStringList out;
    // The loop is bounded by rowCount, so an empty search gives an empty list. Values are turned
    // into strings, so numeric codes compare as text, such as "21".
    for (int i = 0; i < q.rowCount(); ++i) out << db::RowView(q, i).value(c).toString();
    return out;
}

// The fixture wraps opening and leaving the raw-material dialog from the order editor, so each
// test scripts only what happens while the dialog shows. It also gives short names for the tab,
// its query and the query's fields.
class MateriaPrimaEditorTest : public OrderEditorTest {
protected:
    // Every accessor goes through editor, so it works only while altera has the order editor open.
    TAbaMateriaPrima& aba() { return *editor->TabMateriaPrima; }
    db::Query& Q() { return *aba().Q_MateriaPrima; }
    // Tests drive the dialog by setting these fields and then calling its exit handlers directly,
    // just as leaving an edit would.
    db::Field& mp(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    TF_ProgramacaoOrdemProducaoDetalheMateria& dialogo() { return *editor->F_ProgramacaoOrdemProducaoDetalheMateria; }
    // This is the first value of a query as text. It is used with concat or string_agg so that a
    // whole list compares as one string.
    QString texto(const QString& sql) { return scalar(sql).toString(); }

    // Opens raw material `materia` of order `ordem` in the editor (`sobra`: leftover mode;
    // `sobras`: among the order's leftovers) and runs `script` while it shows; then leaves it
    // without saving when it still shows. `antes` runs in the order editor first.
    void abre(qint64 ordem, qint64 materia, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMateria&)>& script,
              bool sobra = false, bool sobras = false, const std::function<void()>& antes = {})
    {
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            // With sobras, the tab first switches to the order's leftovers, so the locate below
            // can find a leftover row.
            if (sobras) aba().AbreMateriaPrima(1);
            // antes runs before the locate, while only the order editor shows. For example, it can
            // clear the order's family before the raw material is opened.
            if (antes) antes();
            // The raw material must be the current row before the button is clicked. If it is
            // missing, ASSERT ends the lambda before any dialog is expected.
            ASSERT_TRUE(Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(static_cast<long long>(materia))))
                << "raw material " << materia;
            // The handler is queued before the click that shows the modal. It activates the
            // dialog, runs the script, then leaves through sai, which does nothing if the script
            // already closed it.
            dlg.expectModal([&](QDialog&) {
                ativa(dialogo());
                script(dialogo());
                sai();
            });
            // sobra chooses leftover mode for the same modify action.
            aba().b_modificaMateriaClick(sobra);
        });
    }
    // A new raw material of order `ordem`, likewise.
    void nova(qint64 ordem, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMateria&)>& script)
    {
        // This mirrors abre but goes through the add button, so the script sees the query in
        // Insert state.
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            dlg.expectModal([&](QDialog&) {
                ativa(dialogo());
                script(dialogo());
                sai();
            });
            aba().b_addMateria->click();
        });
    }
    // Leaves the raw-material editor without saving: asked about a row the test changed, and
    // about nothing else (the edit left at closing changes nothing by itself).
    void sai()
    {
        // A script that saved or closed the dialog leaves nothing to do here.
        if (!dialogo().isVisible()) return;
        // The question is queued only when the dialog will ask it: when the record was changed or
        // updates are pending.
        if (RegistroAlterado(&Q()) || Q().updatesPending())
            dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
        dialogo().B_Sair->click();
        // The No answer alone must be enough to close the dialog.
        EXPECT_FALSE(dialogo().isVisible());
    }
    // The edits, buttons and grids of the editor, reached through its panels, groups and pages.
    static void controles(QWidget* w, QList<QWidget*>& out)
    {
        // Only direct children are scanned. Panel-like containers are recursed into, so controls
        // nested at any depth are collected.
        for (QObject* o : w->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c) continue;
            // A widget counts as a panel when its metaObject is exactly QWidget's. Subclasses not
            // listed here are neither collected nor searched.
            const bool painel = qobject_cast<QGroupBox*>(c) || qobject_cast<QTabWidget*>(c)
                                || qobject_cast<QStackedWidget*>(c) || c->metaObject() == &QWidget::staticMetaObject;
            if (painel) controles(c, out);
            else if (qobject_cast<QLineEdit*>(c) || qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QDateEdit*>(c)
                     || qobject_cast<QAbstractButton*>(c) || qobject_cast<ui::GridView*>(c))
                out << c;
        }
    }
    // This counts slaughter-lot links in the database rather than rows in the dialog's grid, so it
    // shows what was committed.
    qint64 lotes(qint64 materia)
    {
        return count(QStringLiteral("select count(*) from olven_pcp.ordem_producao_lote where id_ordem_producao = %1")
                         .arg(materia));
    }
};

// ---- opening ------------------------------------------------------------------------------------------

// Deboning weighings on the raw material lock every control but the quantity, the lot list's
// filter and addition, and the controls whose own rules decide (tagged 1); without weighings
// they are open.
TEST_F(MateriaPrimaEditorTest, DeboningWeighingsLockAllButTheQuantity)
{
    // Each pass sets up its own case. The second pass deletes the weighing inserted by the first,
    // which puts the table back as it started.
    for (const bool pesada : {true, false}) {
        SCOPED_TRACE(pesada ? "weighed in deboning" : "not weighed");
        // Weighing 990001 points to raw material 101 of order 10, the row that abre opens below.
        admin().exec(pesada ? QStringLiteral("INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao,"
                                             " id_tabela_pcp, sequencial_produto, numero, peso, forma_entrada)"
                                             " VALUES (990001, 101, 10, 91, 1, 120, 'A')")
                            : QStringLiteral("DELETE FROM olven_pec.pesagem_desossa WHERE id_pesagem_desossa = 990001"));
        abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
            EXPECT_FALSE(RegistroAlterado(&Q())) << "opening changes nothing";
            QList<QWidget*> todos;
            controles(d.pnlContainer, todos);
            // More than 30 controls guards against controles missing the containers, which would
            // leave the loop checking nothing.
            ASSERT_GT(todos.size(), 30);
            const QList<QWidget*> abertos = {d.DBEdit1, d.btnAdicionarLoteAbate, d.edtLinhaAbate, d.btnLinhaAbate};
            for (QWidget* w : todos) {
                // Controls tagged 1 and the four always-open ones are skipped here. They are
                // checked on their own below.
                if (ui::tag(w) == 1 || abertos.contains(w)) continue;
                // Each must be locked exactly when a weighing exists. The object name in the
                // message identifies the control that broke the rule.
                EXPECT_EQ(w->isEnabled(), !pesada) << w->objectName().toStdString();
            }
            for (QWidget* w : abertos) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
            // Controls of their own rules: exceptions open on a deboning order, the SIF of an
            // order without production.
            EXPECT_TRUE(d.cbxIgnorar->isEnabled());
            EXPECT_TRUE(d.edtSif->isEnabled());
            // The date edit may be enabled only without a weighing. With one, it must be locked.
            EXPECT_FALSE(d.AdrockDBDateTimeEdit4->isEnabled() && pesada);
        });
    }
}

// A hanging-carcass order takes any product with a material and offers neither exception; a
// deboning order refuses a raw material of another family.
TEST_F(MateriaPrimaEditorTest, HangingCarcassesTakeAnyProductWithAMaterial)
{
    // Raw material 341 gets its exception flag set to 1, so the 0 read later shows that opening
    // unticks it. Product 990 has no material, so the search must leave it out.
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.ordem_producao SET ignora_pesagem_conferencia = 1 WHERE id_ordem_producao = 341;"
        "INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (990, 'SEMMAT', 'SEM MATERIAL');"));
    // This is the expected size of the product search: every product joined to a material.
    const qint64 comMaterial = count(QStringLiteral(
        "select count(*) from olven_ven.produto p join olven_mat.material m on m.codigo_material = p.codigo_material"));
    abre(34, 341, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_TRUE(d.cbxSobra->isHidden());
        EXPECT_FALSE(d.cbxSobra->isEnabled());
        EXPECT_FALSE(d.cbxIgnorar->isEnabled());
        EXPECT_EQ(mp("IGNORA_PESAGEM_CONFERENCIA").asInteger(), 0) << "unchecked";
        EXPECT_FALSE(d.PGC_Procedencias->isTabVisible(d.PGC_Procedencias->indexOf(d.TBS_Procedencias)))
            << "the line does not validate origins";

        // The search is queued, then opened by btnProdutoClick. It must list exactly comMaterial
        // codes, include 1004 and leave out SEMMAT. The test picks 1004, which fills in the
        // description.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            const QStringList codigos = coluna(*s.Query);
            EXPECT_EQ(codigos.size(), comMaterial);
            EXPECT_TRUE(codigos.contains(QStringLiteral("1004")));
            EXPECT_FALSE(codigos.contains(QStringLiteral("SEMMAT")));
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), db::Variant(QStringLiteral("1004"))));
            s.B_OK->click();
        });
        d.btnProdutoClick();
        EXPECT_EQ(mp("DESCRICAO_PRODUTO").asString(), QStringLiteral("CARCAÇA SUÍNA"));

        // A material-less code typed directly is refused on exit with ui::Abort. The product and
        // unit fields are cleared.
        mp("CODIGO_PRODUTO").setValue(QStringLiteral("SEMMAT"));
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Produto inválido ou não cadastrado! Verifique."));
        EXPECT_THROW(d.edtProdutoExit(d.edtProduto), ui::Abort);
        for (const char* c : {"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "CODIGO_UNIDADE_MEDIDA", "DESCRICAO_UNIDADE_MEDIDA"})
            EXPECT_TRUE(mp(c).isNull()) << c;
    });
    // On the deboning order 10, the same product 1004 is refused because it is not in the order's
    // family.
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_FALSE(d.cbxSobra->isVisibleTo(&d));
        EXPECT_TRUE(d.cbxIgnorar->isEnabled());
        mp("CODIGO_PRODUTO").setValue(QStringLiteral("1004"));
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Produto não cadastrado para a familia de rendimento! "
                                                             "Verifique os Parâmetros do Rendimento(Matéria-Prima)."));
        EXPECT_THROW(d.edtProdutoExit(d.edtProduto), ui::Abort);
        EXPECT_TRUE(mp("CODIGO_PRODUTO").isNull());
    });
}

// Without a family the exit accepts the family raw materials the search offers (of any family).
TEST_F(MateriaPrimaEditorTest, TheProductExitOfAnOrderWithoutFamily)
{
    db::Variant familia;
    // This clears the order's family before the raw material is located. The old value is kept so
    // the script can restore it.
    auto semFamilia = [&] {
        db::Field& f = test::campo(*editor, "CODIGO_FAMILIA");
        familia = f.value();
        f.clear();
    };
    abre(
        10, 101,
        [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
            dlg.expectModal([&](QDialog&) {
                TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
                // With no family set, the search offers 1004 even though it belongs to family 4.
                EXPECT_TRUE(coluna(*s.Query).contains(QStringLiteral("1004"))) << "the raw material of family 4";
                ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), db::Variant(QStringLiteral("1004"))));
                s.B_OK->click();
            });
            d.btnProdutoClick();
            EXPECT_EQ(mp("CODIGO_PRODUTO").asString(), QStringLiteral("1004"));
            EXPECT_EQ(mp("DESCRICAO_PRODUTO").asString(), QStringLiteral("CARCAÇA SUÍNA"));
            // Choosing a different product also replaces the row's unit with that product's unit.
            EXPECT_EQ(mp("CODIGO_UNIDADE_MEDIDA").asString(), QStringLiteral("KG")) << "another product brings its unit";
            sai();
            // The family is restored after leaving the dialog, so the order editor closes with the
            // value it had.
            test::campo(*editor, "CODIGO_FAMILIA").setValue(familia);
        },
        false, false, semFamilia);
    // A null here would mean antes never ran or the order had no family, and the test would prove
    // nothing.
    ASSERT_FALSE(familia.isNull());
}

// Leftover mode: SOBRA and IGNORA_PESAGEM_CONFERENCIA forced to 1 at every show, the leftover
// layout, leftover lots only; the normal mode shows again the normal layout.
TEST_F(MateriaPrimaEditorTest, LeftoverModeForcesItsValuesAndLots)
{
    // The label flag is set to 1 beforehand, so the 0 read below shows that leftover mode clears
    // it.
    admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET ignora_leitura_etiqueta = 1 WHERE id_ordem_producao = 101"));
    abre(
        10, 101,
        [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
            EXPECT_EQ(mp("SOBRA").asInteger(), 1);
            EXPECT_EQ(mp("IGNORA_PESAGEM_CONFERENCIA").asInteger(), 1);
            EXPECT_EQ(mp("IGNORA_LEITURA_ETIQUETA").asInteger(), 0);
            EXPECT_TRUE(d.cbxSobra->isVisibleTo(&d));
            EXPECT_FALSE(d.cbxSobra->isEnabled());
            EXPECT_FALSE(d.gpbExcecao->isEnabled());
            // These are the check boxes' positions in the leftover layout. The normal layout,
            // checked later, places them at 27 and 46 with the leftover box hidden.
            EXPECT_EQ(d.cbxSobra->y(), 18);
            EXPECT_EQ(d.cbxIgnorar->y(), 36);
            EXPECT_EQ(d.chkLeituraEtiqueta->y(), 55);
            for (QWidget* w : {d.pnlProcesso, d.pnlRecepcaoProduto, d.pnlLoteAbate}) EXPECT_TRUE(w->isHidden());

            // In leftover mode the lot search offers only lot 901.
            dlg.expectModal([&](QDialog&) {
                TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
                EXPECT_EQ(coluna(*s.Query), QStringList{QStringLiteral("901")});
                s.B_OK->click();
            });
            d.b_loteClick();
            EXPECT_EQ(mp("DESCRICAO_LOTE").asString(), QStringLiteral("SOBRAS DO DIA - DESOSSA"));
            EXPECT_EQ(mp("ID_PARAMETRO_LOTE").asInteger(), 7);
            // Lot 101 is a production lot. In leftover mode it is refused, and both lot fields are
            // cleared.
            mp("NUMERO_LOTE_PRODUCAO").setValue(101);
            dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Lote não Cadastrado!"));
            EXPECT_THROW(d.edtLoteExit(d.edtLote), ui::Abort);
            EXPECT_TRUE(mp("NUMERO_LOTE_PRODUCAO").isNull());
            EXPECT_TRUE(mp("ID_PARAMETRO_LOTE").isNull());

            // Stored as a leftover with the leftover lot.
            mp("NUMERO_LOTE_PRODUCAO").setValue(901);
            // Leaving the edit with a valid lot fills ID_PARAMETRO_LOTE again before the save.
            d.edtLoteExit(d.edtLote);
            d.B_Grava->click();
            EXPECT_FALSE(d.isVisible());
        },
        true);
    // This is read after the dialog closed. concat_ws with ';' gives the leftover flag, both
    // exception flags and lot parameter 7 in one string.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(';', sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta, "
                                   "id_parametro_lote) from olven_pcp.ordem_producao where id_ordem_producao = 101")),
              QStringLiteral("1;1;0;7"));

    // Again as a leftover after the flags were changed elsewhere: forced again.
    admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET ignora_pesagem_conferencia = 0,"
                                " ignora_leitura_etiqueta = 1 WHERE id_ordem_producao = 101"));
    // sobras also switches the tab to the leftovers, where 101 now sits after being saved as one.
    abre(
        10, 101,
        [&](TF_ProgramacaoOrdemProducaoDetalheMateria&) {
            EXPECT_EQ(mp("IGNORA_PESAGEM_CONFERENCIA").asInteger(), 1);
            EXPECT_EQ(mp("IGNORA_LEITURA_ETIQUETA").asInteger(), 0);
        },
        true, true);

    // The normal mode: the row is no leftover, the normal layout and lots.
    abre(11, 111, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_EQ(mp("SOBRA").asInteger(), 0);
        EXPECT_TRUE(d.cbxSobra->isHidden());
        EXPECT_TRUE(d.gpbExcecao->isEnabled());
        EXPECT_EQ(d.cbxIgnorar->y(), 27);
        EXPECT_EQ(d.chkLeituraEtiqueta->y(), 46);
        EXPECT_FALSE(d.pnlProcesso->isHidden());
        // The search is cancelled: only its list is checked and nothing is chosen.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_TRUE(coluna(*s.Query).contains(QStringLiteral("101"))) << "production lots";
            s.B_Cancela->click();
        });
        d.b_loteClick();
        // Lot 901 is a leftover lot, so normal mode refuses it, the reverse of the leftover case
        // above.
        mp("NUMERO_LOTE_PRODUCAO").setValue(901);
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Lote não Cadastrado!"));
        EXPECT_THROW(d.edtLoteExit(d.edtLote), ui::Abort);
    });
}

// The terminal tab is gone for good once a show finds terminal control off; the dialog is lower
// without the lists.
TEST_F(MateriaPrimaEditorTest, TheTerminalTabStaysAwayForLaterRawMaterials)
{
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        // Before the parameter change, the terminal tab exists and the slaughter-lot tab is
        // current.
        EXPECT_GE(d.pgLoteAbate->indexOf(d.TabTerminal), 0);
        EXPECT_EQ(d.height(), 830);
        EXPECT_EQ(d.pgLoteAbate->currentWidget(), d.TabLoteAbate);
        // Q_Terminal already holds 2 rows for this raw material.
        EXPECT_EQ(d.Q_Terminal->recordCount(), 2);
        EXPECT_FALSE(d.pnlLoteAbate->isVisibleTo(&d)) << "the order lists its slaughter lots";
    });
    // Terminal control is turned off for company 1. The next opening must remove the tab.
    admin().exec(QStringLiteral("UPDATE olven_pcp.parametros SET controla_producao_terminal = 0 WHERE codigo_empresa = 1"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_EQ(d.pgLoteAbate->indexOf(d.TabTerminal), -1);
        EXPECT_TRUE(d.pgLoteAbate->isVisibleTo(&d));
        // The height stays the same because the lot lists still show.
        EXPECT_EQ(d.height(), 830);
    });
    // Raw material 341 has a single slaughter lot on the row. It shows the single-lot panel
    // instead of the lists, and the dialog shrinks to 699.
    abre(34, 341, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_FALSE(d.pgLoteAbate->isVisibleTo(&d));
        EXPECT_TRUE(d.pnlLoteAbate->isVisibleTo(&d)) << "one slaughter lot on the row";
        EXPECT_EQ(d.height(), 699);
    });
    // Control is turned back on, yet the tab is still missing. Once removed, it does not come back
    // for later openings.
    admin().exec(QStringLiteral("UPDATE olven_pcp.parametros SET controla_producao_terminal = 1 WHERE codigo_empresa = 1"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_EQ(d.pgLoteAbate->indexOf(d.TabTerminal), -1);
    });
    // The row without lists keeps the smaller height even after a row with lists was shown.
    abre(34, 341, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) { EXPECT_EQ(d.height(), 699); });
}

// ---- origin and cost method --------------------------------------------------------------------------

// On a new row without slaughter lot an origin valued by slaughter clears the date typed and locks
// the reception when the line does not demand one; an unknown cost code changes nothing; an
// existing row keeps its date; a line that demands the reception keeps it open.
TEST_F(MateriaPrimaEditorTest, TheOriginsCostRule)
{
    // Origin 9 has cost code XYZ. The description shown is the code itself, and date and reception
    // are left as they were.
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp)"
                                " VALUES (9, 'PROCEDÊNCIA DE TESTE', 'XYZ')"));
    const QDate dia(2026, 3, 5);
    // This sets or clears the origin, then runs the edit's exit handler as leaving the edit would.
    auto origem = [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d, const db::Variant& id) {
        if (id.isNull()) mp("ID_PROCEDENCIA").clear();
        else mp("ID_PROCEDENCIA").setValue(id);
        d.DBEdit2Exit(d.DBEdit2);
    };
    nova(10, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        ASSERT_EQ(Q().state(), db::Query::State::Insert);
        EXPECT_FALSE(d.AdrockDBDateTimeEdit4->isEnabled()) << "no origin yet";
        EXPECT_TRUE(d.DBEdit6->isEnabled());

        // Origin 2 is valued by purchase invoice, so both the date and the reception stay open.
        origem(d, 2);
        EXPECT_EQ(d.txt_DescritivoValorizacaoCusto->text(), QStringLiteral("NOTA FISCAL DE COMPRA"));
        EXPECT_EQ(mp("DESCRICAO_PROCEDENCIA").asString(), QStringLiteral("COMPRA DE TERCEIROS"));
        EXPECT_TRUE(d.AdrockDBDateTimeEdit4->isEnabled());
        EXPECT_TRUE(d.DBEdit6->isEnabled());
        // A date typed now survives the switch to origin 9, and the reception stays open.
        mp("DATA_ABATE").setValue(dia);
        origem(d, 9);
        EXPECT_EQ(d.txt_DescritivoValorizacaoCusto->text(), QStringLiteral("XYZ"));
        EXPECT_EQ(mp("DATA_ABATE").value(), db::Variant(dia));
        EXPECT_TRUE(d.DBEdit6->isEnabled());

        // Origin 1 is valued by the chosen day's slaughter. On this new row without a slaughter
        // lot, it clears the date and locks the reception.
        origem(d, 1);
        EXPECT_EQ(d.txt_DescritivoValorizacaoCusto->text(), QStringLiteral("ABATE DO DIA SELECIONADO"));
        EXPECT_TRUE(mp("DATA_ABATE").isNull()) << "a new row without slaughter lot";
        EXPECT_FALSE(d.DBEdit6->isEnabled()) << "the line does not demand the reception";
        EXPECT_TRUE(d.AdrockDBDateTimeEdit4->isEnabled());
        // Switching to origin 9 keeps the typed date and leaves the reception locked, since that
        // code does not reopen it.
        mp("DATA_ABATE").setValue(dia);
        origem(d, 9);
        EXPECT_EQ(mp("DATA_ABATE").value(), db::Variant(dia));
        EXPECT_FALSE(d.DBEdit6->isEnabled());

        // Clearing the origin clears the date and closes the query that describes the cost method.
        origem(d, {});
        EXPECT_TRUE(mp("DATA_ABATE").isNull());
        EXPECT_FALSE(d.Q_DescricaoValorizacaoCusto->active());
    });
    // On an existing row, origin 3 keeps the stored date and locks the reception.
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        const db::Variant data = mp("DATA_ABATE").value();
        ASSERT_FALSE(data.isNull());
        origem(d, 3);
        EXPECT_EQ(mp("DATA_ABATE").value(), data) << "not a new row";
        EXPECT_FALSE(d.DBEdit6->isEnabled());
    });
    // Line 7 demands the reception.
    abre(72, 721, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        origem(d, 1);
        EXPECT_TRUE(d.DBEdit6->isEnabled());
        EXPECT_EQ(mp("NOME_FORNECEDOR").asString(), QStringLiteral("Frigorífico Boa Vista S/A")) << "a reception is given";
    });
}

// ---- reception and traced item -----------------------------------------------------------------------

TEST_F(MateriaPrimaEditorTest, TheReceptionExit)
{
    // Reception 1 gets rancher 1, so the rancher's name and code show on exit.
    admin().exec(QStringLiteral("UPDATE olven_ven.recepcao_produto SET id_pecuarista = 1 WHERE id_recepcao_produto = 1"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        // This sets or clears the reception, then runs its exit handler.
        auto recepcao = [&](const db::Variant& v) {
            if (v.isNull()) mp("ID_RECEPCAO_PRODUTO").clear();
            else mp("ID_RECEPCAO_PRODUTO").setValue(v);
            d.DBEdit6Exit(d.DBEdit6);
        };
        // With a certificate type, untraced: the certificate comes from the reception and locks.
        recepcao(1);
        EXPECT_EQ(mp("NOME_FORNECEDOR").asString(), QStringLiteral("Frigorífico Boa Vista S/A"));
        EXPECT_EQ(mp("PECUARISTA").asString(), QStringLiteral("2001 - JOÃO BATISTA DE OLIVEIRA"));
        EXPECT_EQ(mp("PECUARISTA_GRID").asString(), QStringLiteral("JOÃO BATISTA DE OLIVEIRA"));
        EXPECT_TRUE(d.DBTextPecuarista->isVisibleTo(&d));
        EXPECT_EQ(d.lblTipoCertificado->text(), QStringLiteral("CSI"));
        EXPECT_EQ(mp("NUMERO_CERTIFICADO").asString(), QStringLiteral("CSI-2025/04471"));
        EXPECT_FALSE(d.edtNumeroCertificado->isEnabled());
        // The label shows the supplier's sanitary number, while the row's own SIF field keeps its
        // value.
        EXPECT_EQ(d.lblSif->text(), QStringLiteral("SIF - 2202")) << "the supplier's sanitary body";
        EXPECT_FALSE(d.edtSif->isEnabled());
        EXPECT_FALSE(d.edtRastreamento->isEnabled());
        EXPECT_FALSE(d.grbProdutoRastreado->isVisibleTo(&d));
        EXPECT_EQ(mp("SIF").asString(), QStringLiteral("1234")) << "the row's SIF stays";

        // Traced: SIF and document locked, the traced item open.
        recepcao(2);
        EXPECT_FALSE(d.edtSif->isEnabled());
        EXPECT_TRUE(d.edtSif->isReadOnly());
        EXPECT_TRUE(d.edtNumeroCertificado->isReadOnly());
        EXPECT_TRUE(d.edtRastreamento->isEnabled());
        EXPECT_TRUE(d.btnRastreamento->isEnabled());
        EXPECT_TRUE(d.grbProdutoRastreado->isVisibleTo(&d));
        EXPECT_EQ(d.lblTipoCertificado->text(), QStringLiteral("Número Certificado"));
        EXPECT_FALSE(d.DBTextPecuarista->isVisibleTo(&d));

        // Unknown for the order's company: told, supplier and rancher cleared, not refused.
        recepcao(1);
        // Reception 1 is set first so supplier fields are filled. The warning is then queued for
        // reception 3, which does not belong to the order's company.
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Recepção não cadastrada ou não pertence a Empresa da Ordem de Produção!"));
        recepcao(3);
        // The warning's caption is checked from the recorded messages, after it was shown.
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Atenção"));
        EXPECT_TRUE(mp("NOME_FORNECEDOR").isNull());
        EXPECT_TRUE(mp("PECUARISTA_GRID").isNull());
        EXPECT_FALSE(d.DBTextPecuarista->isVisibleTo(&d));
        // The SIF label goes back to its plain text once the reception is unknown.
        EXPECT_EQ(d.lblSif->text(), QStringLiteral("SIF"));

        // None.
        recepcao(2);
        // Reception 2 first sets the traced state, so the clearing that follows must undo it.
        recepcao({});
        EXPECT_EQ(d.lblSif->text(), QStringLiteral("SIF"));
        EXPECT_EQ(d.lblTipoCertificado->text(), QStringLiteral("Número Certificado"));
        EXPECT_TRUE(d.edtSif->isEnabled());
        EXPECT_FALSE(d.edtRastreamento->isEnabled());
        EXPECT_FALSE(d.grbProdutoRastreado->isVisibleTo(&d));
        EXPECT_TRUE(mp("NUMERO_CERTIFICADO").isNull());
    });
}

// The traced item: chosen among the reception's items of the product with a balance, copied into
// the row; an unknown one is told and cleared; a product is required.
TEST_F(MateriaPrimaEditorTest, TheTracedItem)
{
    // These entry lots use up part of the reception items' balances. That leaves item 2 with
    // nothing and item 1 with the 70.00 the search shows below.
    admin().exec(QStringLiteral(
        "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, peso, id_rastreio_origem,"
        "  id_item_recepcao_produto) VALUES (1, NULL, 93, 100, 1, 2), (1, 72, 93, 30, 1, NULL)"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        // Reception 2 is the traced one. The product must be set before the item search, which
        // filters on it.
        mp("ID_RECEPCAO_PRODUTO").setValue(2);
        d.DBEdit6Exit(d.DBEdit6);
        mp("CODIGO_PRODUTO").setValue(QStringLiteral("1003"));
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(coluna(*s.Query), QStringList{QStringLiteral("1")}) << "item 2 has nothing left";
            // The balance column comes formatted with two decimals, so it is compared as text.
            EXPECT_EQ(s.Query->fieldByName(QStringLiteral("Saldo")).asString(), QStringLiteral("70.00"));
            s.B_OK->click();
        });
        d.btnRastreamentoClick();
        EXPECT_EQ(mp("ID_RECEPCAO_ITEM_RASTREADO").asInteger(), 1);
        EXPECT_EQ(mp("SIF").asString(), QStringLiteral("2202"));
        EXPECT_EQ(mp("NUMERO_CERTIFICADO").asString(), QStringLiteral("CSN-55123"));
        EXPECT_EQ(mp("CODIGO_PRODUTO_RASTREADO").asString(), QStringLiteral("1003"));
        EXPECT_EQ(mp("DESCRICAO_PRODUTO_RASTREADO").asString(), QStringLiteral("TRASEIRO BOVINO"));
        EXPECT_EQ(mp("LOTE_RASTREADO").asString(), QStringLiteral("L2202-118"));
        EXPECT_FALSE(mp("DATA_PRODUCAO_RASTREADO").isNull());
        EXPECT_FALSE(mp("DATA_VALIDADE_RASTREADO").isNull());

        // For unknown item 999, the error is shown but the exit returns normally. The copied
        // fields are cleared and the typed id is kept.
        mp("ID_RECEPCAO_ITEM_RASTREADO").setValue(999);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("ID Rastreamento não encontrado no Sistema para essa Recepção "
                                                             "e Produto informado! Verifique."));
        d.edtRastreamentoExit(d.edtRastreamento);
        for (const char* c : {"CODIGO_PRODUTO_RASTREADO", "DESCRICAO_PRODUTO_RASTREADO", "NUMERO_CERTIFICADO",
                              "DATA_PRODUCAO_RASTREADO", "DATA_VALIDADE_RASTREADO", "LOTE_RASTREADO"})
            EXPECT_TRUE(mp(c).isNull()) << c;
        EXPECT_EQ(mp("ID_RECEPCAO_ITEM_RASTREADO").asInteger(), 999) << "the exit is not refused";

        // Without a product, both the exit and the button abort. Their warnings differ only in the
        // final punctuation.
        mp("CODIGO_PRODUTO").clear();
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Atenção! Informe o produto."));
        EXPECT_THROW(d.edtRastreamentoExit(d.edtRastreamento), ui::Abort);
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Atenção! Informe o produto!"));
        EXPECT_THROW(d.btnRastreamentoClick(), ui::Abort);
    });
}

// ---- process and plate -------------------------------------------------------------------------------

TEST_F(MateriaPrimaEditorTest, TheProcessOfTheLine)
{
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        ASSERT_TRUE(d.pnlProcesso->isVisibleTo(&d)) << "the line has production stages";
        // The search lists processes 1 to 4 of the line in sequence, with the first status option
        // selected.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(coluna(*s.Query), (QStringList{"1", "2", "3", "4"})) << "the line's processes in sequence";
            EXPECT_EQ(s.ComboBox2->currentIndex(), 0) << "\"Iniciado\"";
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), db::Variant(3)));
            s.B_OK->click();
        });
        d.btnProcessoClick();
        EXPECT_EQ(mp("ID_PROCESSO").asInteger(), 3);
        EXPECT_EQ(mp("DESCRICAO_PROCESSO").asString(), QStringLiteral("3 - EMBALAGEM PRIMÁRIA")) << "as the grid shows it";

        mp("ID_PROCESSO").setValue(12); // slaughter: not a process of the deboning line
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("ATENÇÃO! Processo não localizado. Por favor verifique."));
        // An unknown process gets a warning without aborting. The description is cleared and the
        // id stays.
        d.edtProcessoExit(d.edtProcesso);
        EXPECT_TRUE(mp("DESCRICAO_PROCESSO").isNull());
        EXPECT_EQ(mp("ID_PROCESSO").asInteger(), 12);
        // Clearing the id clears the description without any message. None is queued, so a message
        // here would be unexpected.
        mp("ID_PROCESSO").clear();
        d.edtProcessoExit(d.edtProcesso);
        EXPECT_TRUE(mp("DESCRICAO_PROCESSO").isNull());
    });
}

// The plate is typed in upper case and stored with its hyphen; a plate left blank is none.
TEST_F(MateriaPrimaEditorTest, ThePlateIsStoredWithItsHyphen)
{
    // coalesce turns NULL into a marker, so a stored empty string and NULL stay distinguishable.
    const QString placa = QStringLiteral("select coalesce(placa, '<null>') from olven_pcp.ordem_producao "
                                         "where id_ordem_producao = 101");
    // One pass types a lower-case plate without a hyphen; the other leaves it blank.
    for (const char* digitado : {"abc1d23", ""}) {
        abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
            // Real keystrokes go through the edit. Ctrl+A and Delete empty it, and X then
            // Backspace types and erases one key, so even the blank pass goes through a keystroke.
            d.DBEdit3->setFocus();
            QTest::keyClick(d.DBEdit3, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(d.DBEdit3, Qt::Key_Delete);
            QTest::keyClick(d.DBEdit3, Qt::Key_X);
            QTest::keyClick(d.DBEdit3, Qt::Key_Backspace);
            QTest::keyClicks(d.DBEdit3, QString::fromLatin1(digitado));
            // Saving closes the dialog, so the sai called afterwards by abre does nothing.
            d.B_Grava->click();
            EXPECT_FALSE(d.isVisible());
        });
        // abc1d23 is stored as ABC-1D23: upper case, with a hyphen after three characters. The
        // blank pass stores NULL.
        EXPECT_EQ(texto(placa), *digitado ? QStringLiteral("ABC-1D23") : QStringLiteral("<null>"));
    }
}

// F3 in a code edit opens its search; in the lot's only while the lot's button is enabled.
TEST_F(MateriaPrimaEditorTest, F3InACodeEditOpensItsSearch)
{
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        // Counting modal shows before and after each key tells whether F3 opened a search at all.
        const qsizetype antes = dlg.modalShows().size();
        // With the lot button disabled, F3 in the lot edit must open nothing.
        d.b_lote->setEnabled(false);
        d.edtLote->setFocus();
        QTest::keyClick(d.edtLote, Qt::Key_F3);
        EXPECT_EQ(dlg.modalShows().size(), antes);
        d.b_lote->setEnabled(true);
        dlg.expectModal([&](QDialog&) { F_PesquisaGlobal5->B_Cancela->click(); });
        QTest::keyClick(d.edtLote, Qt::Key_F3);
        EXPECT_EQ(dlg.modalShows().size(), antes + 1);
        // The product, origin and process edits each open their search on F3, and each search is
        // cancelled. Counting the lot search too, that makes four shows.
        for (QWidget* edit : std::initializer_list<QWidget*>{d.edtProduto, d.DBEdit2, d.edtProcesso}) {
            edit->setFocus();
            dlg.expectModal([&](QDialog&) { F_PesquisaGlobal5->B_Cancela->click(); });
            QTest::keyClick(edit, Qt::Key_F3);
        }
        EXPECT_EQ(dlg.modalShows().size(), antes + 4);
    });
}

// ---- slaughter lots and terminals --------------------------------------------------------------------

// Lots chosen together are linked one by one, each committed by itself: a refused one keeps those
// linked before it. The row is saved first; the filter line and the slaughter date are required.
TEST_F(MateriaPrimaEditorTest, SlaughterLotsChosenTogether)
{
    // A trigger refuses any link to lot 20, so a batch containing it fails part-way.
    admin().execScript(QStringLiteral(
        "CREATE FUNCTION public.recusa_lote() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'lote recusado'; END $$;"
        "CREATE TRIGGER recusa_lote BEFORE INSERT ON olven_pcp.ordem_producao_lote"
        "  FOR EACH ROW WHEN (new.id_lote_abate = 20) EXECUTE FUNCTION public.recusa_lote();"));
    // Lot/line pairs are listed in link order, so appended links show at the end.
    const QString ligados = QStringLiteral(
        "select string_agg(concat(id_lote_abate, '/', id_linha_producao_abate), ',' order by id_ordem_producao_lote) "
        "from olven_pcp.ordem_producao_lote where id_ordem_producao = 101");
    const QString antes = texto(ligados);
    ASSERT_EQ(antes, QStringLiteral("19/2,20/2"));
    // This queues the multi-select, which lists the day's lots 21, 20, 19, marks the given ids and
    // confirms. ids is captured by value because the handler runs after escolhe returns.
    auto escolhe = [&](QList<int> ids) {
        dlg.expectModal([ids, this](QDialog& t) {
            auto& s = static_cast<TF_PesquisaMultiplaSelecao5&>(t);
            EXPECT_EQ(coluna(*s.QueryConsulta), (QStringList{"21", "20", "19"})) << "the day's lots of line 2";
            for (int id : ids) s.DBGrid1->markRow(s.QueryConsulta->findRow(QStringLiteral("Código"), {db::Variant(id)}));
            s.B_OK->click();
        });
    };
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        EXPECT_EQ(d.txtLinhaAbate->text(), QString()) << "the filter starts empty";
        // Clicking without a line gives a warning, and nothing opens.
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("É Necessário Informar a Linha de Abate para Selecionar os Lotes"));
        d.btnAdicionarLoteAbate->click();
        d.edtLinhaAbate->setValue(2);
        d.edtLinhaAbateExit(d.edtLinhaAbate);
        EXPECT_EQ(d.txtLinhaAbate->text(), QStringLiteral("ABATE E MIÚDOS"));
        // The date is cleared only to trigger the second warning, then put back.
        const db::Variant data = mp("DATA_ABATE").value();
        mp("DATA_ABATE").clear();
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("É Necessário Informar a Data de Abate para Selecionar os Lotes"));
        d.btnAdicionarLoteAbate->click();
        mp("DATA_ABATE").setValue(data);
        // The plate is set before adding lots. Finding it stored shows the row was saved before
        // any link.
        mp("PLACA").setValue(QStringLiteral("QBX-4C21"));

        // Lots 21 and 19 are chosen. 19 is already linked and is linked again, so repeated lots
        // are not filtered out.
        escolhe({21, 19});
        d.btnAdicionarLoteAbate->click();
        EXPECT_EQ(texto(ligados), antes + QStringLiteral(",21/2,19/2"));
        EXPECT_EQ(d.Q_LoteAbate->recordCount(), 4);
        EXPECT_EQ(texto(QStringLiteral("select placa from olven_pcp.ordem_producao where id_ordem_producao = 101")),
                  QStringLiteral("QBX-4C21"))
            << "the row was saved first";
        // After that save, the row stays in edit.
        EXPECT_EQ(Q().state(), db::Query::State::Edit);

        // The second is refused: the first stays linked.
        escolhe({21, 20});
        // This lets the next message, the refusal's error, be shown and answered without a queued
        // expectation.
        dlg.answerNext();
        d.btnAdicionarLoteAbate->click();
        ASSERT_FALSE(dlg.messages().empty());
        EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
        EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("lote recusado")));
        // 21 was linked again before 20 was refused, and the grid shows five rows.
        EXPECT_EQ(texto(ligados), antes + QStringLiteral(",21/2,19/2,21/2"));
        EXPECT_EQ(d.Q_LoteAbate->recordCount(), 5);
    });
}

// A slaughter lot with labels produced in the order stays; another goes after the question.
TEST_F(MateriaPrimaEditorTest, ALotWithProducedLabelsIsNotDeleted)
{
    // An entry lot of order 10 tied to slaughter lot 19 counts as labels produced with that lot in
    // the order.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto, peso)"
        "  VALUES (990001, 1, 10, 1, 10);"
        "INSERT INTO olven_pcp.lote_entrada_lote_abate (id_lote_entrada, id_lote_abate) VALUES (990001, 19);"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        ASSERT_TRUE(d.Q_LoteAbate->locate(QStringLiteral("ID_LOTE_ABATE"), db::Variant(19)));
        // After a Yes to the question, the warning refuses the deletion and the link count stays
        // 2.
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiSelecionados, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Operação não permitida! Exitem etiquetas produzidas com "
                                                               "este Lote Abate nesta Ordem de Produção!"));
        d.btnExcluiLoteAbate->click();
        EXPECT_EQ(lotes(101), 2);

        ASSERT_TRUE(d.Q_LoteAbate->locate(QStringLiteral("ID_LOTE_ABATE"), db::Variant(20)));
        // A No deletes nothing. The Yes that follows deletes lot 20, leaving only 19.
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiSelecionados, ui::mrNo);
        d.btnExcluiLoteAbate->click();
        EXPECT_EQ(lotes(101), 2);
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiSelecionados, ui::mrYes);
        d.btnExcluiLoteAbate->click();
        EXPECT_EQ(lotes(101), 1);
        EXPECT_EQ(d.Q_LoteAbate->recordCount(), 1);
        EXPECT_EQ(d.Q_LoteAbate->fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger(), 19);
    });
}

TEST_F(MateriaPrimaEditorTest, TerminalsAddedAndDeleted)
{
    const QString terminais = QStringLiteral(
        "select string_agg(id_parametro_balanca::text, ',' order by id_ordem_producao_terminal) "
        "from olven_pcp.ordem_producao_terminal where id_ordem_producao = 101");
    // The test starts with no terminal links, so the stored list shows only what is added here.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao_terminal WHERE id_ordem_producao = 101"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        dlg.expectModal([&](QDialog& t) {
            auto& s = static_cast<TF_PesquisaMultiplaSelecao5&>(t);
            EXPECT_EQ(coluna(*s.QueryConsulta), (QStringList{"1", "2"})) << "deboning terminals";
            // Rows are marked in reverse, 1 then 0. The stored order 2,1 follows that marking
            // order, while the grid lists the terminals by name.
            s.DBGrid1->markRow(1);
            s.DBGrid1->markRow(0);
            s.B_OK->click();
        });
        d.btnAdicionarTerminalClick();
        EXPECT_EQ(texto(terminais), QStringLiteral("2,1"));
        EXPECT_EQ(coluna(*d.Q_Terminal), (QStringList{"BALANÇA DESOSSA 01", "BALANÇA DESOSSA 02"}));
        // The grid's current row, terminal 1, is deleted, leaving terminal 2.
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiSelecionados, ui::mrYes);
        d.btnExcluirTerminalClick();
        EXPECT_EQ(texto(terminais), QStringLiteral("2"));
    });
}

// ---- allowed origins ---------------------------------------------------------------------------------

// Inverting twice gives the starting selection back with new links; a tick and an untick in the
// grid link and unlink at once; all and none.
TEST_F(MateriaPrimaEditorTest, AllowedOrigins)
{
    // Linked origin codes are sorted by code. ids is read separately to tell links that were
    // stored again from the original ones.
    const QString ligadas = QStringLiteral(
        "select string_agg(d.sigla, ',' order by d.sigla) from olven_pcp.ordem_producao_procedencia p"
        " join olven_pec.destino_abate d on d.id_destino_abate = p.id_destino_abate where p.id_ordem_producao = 101");
    const QString ids = QStringLiteral("select string_agg(id_ordem_producao_procedencia::text, ',') "
                                       "from olven_pcp.ordem_producao_procedencia where id_ordem_producao = 101");
    const QString idsAntes = texto(ids);
    ASSERT_EQ(texto(ligadas), QStringLiteral("MI,UE"));
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        ASSERT_TRUE(d.PGC_Procedencias->isTabVisible(d.PGC_Procedencias->indexOf(d.TBS_Procedencias)));
        // Column 1 holds the code and column 0 the tick state.
        EXPECT_EQ(coluna(*d.Q_Procedencias, 1), (QStringList{"MI", "UE", "CHN", "HAL"})) << "active, by priority";
        // Each inversion changes the database at once: linked origins are unlinked and the others
        // linked.
        d.B_Inverter->click();
        EXPECT_EQ(texto(ligadas), QStringLiteral("CHN,HAL"));
        EXPECT_EQ(coluna(*d.Q_Procedencias), (QStringList{"0", "0", "1", "1"}));
        d.B_Inverter->click();
        EXPECT_EQ(texto(ligadas), QStringLiteral("MI,UE"));
        // After two inversions the same codes are linked, but every link id is new, so the links
        // were deleted and stored again.
        const QStringList novos = texto(ids).split(u',');
        for (const QString& id : idsAntes.split(u',')) EXPECT_FALSE(novos.contains(id)) << "link " << id.toStdString();

        // Ticked and unticked again in the grid.
        db::QueryModel* m = d.CXG_Procedencias->model();
        // The row is found by code because the grid's order differs from the sorted check.
        const int chn = d.Q_Procedencias->findRow(QStringLiteral("SIGLA"), {db::Variant(QStringLiteral("CHN"))});
        // setData on the check-state role acts like a tick in the grid, and the link is stored
        // immediately.
        ASSERT_TRUE(m->setData(m->index(chn, 0), Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(texto(ligadas), QStringLiteral("CHN,MI,UE"));
        ASSERT_TRUE(m->setData(m->index(chn, 0), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(texto(ligadas), QStringLiteral("MI,UE"));

        d.B_SelecionarTodos->click();
        EXPECT_EQ(texto(ligadas), QStringLiteral("CHN,HAL,MI,UE"));
        d.B_DesmarcarTodos->click();
        EXPECT_EQ(texto(ligadas), QString());
        EXPECT_EQ(coluna(*d.Q_Procedencias), (QStringList{"0", "0", "0", "0"}));
    });
}

// A new raw material ticked to an origin is stored then and there; the save that follows does not
// store it again. "Novo" saves and starts another one, the quantity first.
TEST_F(MateriaPrimaEditorTest, ANewRowLinkedToAnOriginIsStoredOnce)
{
    // This counts rows of product 92 in order 10, which the new raw material creates.
    const QString novas = QStringLiteral("select count(*) from olven_pcp.ordem_producao where id_tabela_pcp = 10 "
                                         "and sequencial_produto = 92");
    // The slaughter date is reused from raw material 101 for the new row.
    const QDate dia = scalar(QStringLiteral("select data_abate from olven_pcp.ordem_producao where id_ordem_producao = 101"))
                          .toDate();
    nova(10, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        // Fields are filled through their exits as a user would. Product 1002 brings the unit KG.
        mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
        d.edtProdutoExit(d.edtProduto);
        EXPECT_EQ(mp("CODIGO_UNIDADE_MEDIDA").asString(), QStringLiteral("KG"));
        mp("QUANTIDADE").setValue(5);
        mp("NUMERO_LOTE_PRODUCAO").setValue(101);
        d.edtLoteExit(d.edtLote);
        mp("ID_PROCEDENCIA").setValue(4);
        d.DBEdit2Exit(d.DBEdit2);
        mp("DATA_ABATE").setValue(dia);
        mp("ID_PROCESSO").setValue(1);
        d.edtProcessoExit(d.edtProcesso);

        db::QueryModel* m = d.CXG_Procedencias->model();
        const int mi = d.Q_Procedencias->findRow(QStringLiteral("SIGLA"), {db::Variant(QStringLiteral("MI"))});
        // Ticking an origin on the unsaved row stores the row first. The count of 1 and the Edit
        // state show this.
        ASSERT_TRUE(m->setData(m->index(mi, 0), Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(count(novas), 1) << "stored for the link";
        EXPECT_EQ(Q().state(), db::Query::State::Edit);
        const qint64 id = mp("ID_ORDEM_PRODUCAO").asInteger();
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.ordem_producao_procedencia "
                                       "where id_ordem_producao = %1 and id_destino_abate = 1")
                            .arg(id)),
                  1);

        // After the quantity changes, Novo saves the same row (quantity 6, count still 1) and
        // starts a new insert, with focus on the quantity edit.
        mp("QUANTIDADE").setValue(6);
        d.B_Novo->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Q().state(), db::Query::State::Insert) << "another one";
        EXPECT_EQ(QApplication::focusWidget(), d.DBEdit1);
        EXPECT_EQ(count(novas), 1);
        EXPECT_EQ(texto(QStringLiteral("select quantidade from olven_pcp.ordem_producao where id_ordem_producao = %1")
                            .arg(id)),
                  QStringLiteral("6"));
    });
    // Leaving afterwards adds no row.
    EXPECT_EQ(count(novas), 1);
}

// ---- the items tab -----------------------------------------------------------------------------------

// Adding an item to an order whose labels carry the slaughter lot: "Yes" for a raw material without
// lots opens that raw material for alteration.
TEST_F(MateriaPrimaEditorTest, TheItemsQuestionOpensTheRawMaterialWithoutLots)
{
    admin().exec(QStringLiteral(
        "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,"
        "  quantidade, data, situacao, sif, sequencial_produto, sobra, ignora_pesagem_conferencia,"
        "  ignora_leitura_etiqueta, id_parametro_lote, id_processo)"
        " SELECT 102, 10, 1, 1, 10, data, 'P', '1234', 92, 0, 0, 0, 1, 1"
        "   FROM olven_pcp.ordem_producao WHERE id_ordem_producao = 101"));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_EQ(test::campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 1);
        ASSERT_TRUE(aba().b_modificaMateria->isEnabled());
        dlg.answerNext(ui::mrYes);
        dlg.expectModal([&](QDialog&) {
            EXPECT_EQ(mp("ID_ORDEM_PRODUCAO").asInteger(), 102);
            EXPECT_EQ(Q().state(), db::Query::State::Edit);
            sai();
        });
        const size_t antes = dlg.messages().size();
        EXPECT_FALSE(ui::guard([&] { editor->TabItensProduzir->b_addItemClick(); }));
        ASSERT_GT(dlg.messages().size(), antes);
        EXPECT_TRUE(dlg.messages()[antes].text.contains(QStringLiteral("1002-DIANTEIRO BOVINO")));
    });
}

// ---- failures ----------------------------------------------------------------------------------------

// The lists under every statement failing in turn: each change committed by itself stays, none
// after the failure is made, and the raw material itself does not change.
TEST_F(MateriaPrimaEditorTest, ListChangesKeepWhatWasCommittedBeforeAFailure)
{
    // Each case gives a query over one list of raw material 101, the states it may hold, a
    // statement to reset it and the action to run in the dialog.
    const struct {
        const char* nome;
        const char* consulta;   // the list of raw material 101, in the order the links were made
        QStringList estados;    // what it may hold after a run, the last one when done
        const char* prepara;    // gives the list back its starting links
        std::function<void(TF_ProgramacaoOrdemProducaoDetalheMateria&)> acao;
    } casos[] = {
        {"two slaughter lots",
         "select string_agg(id_lote_abate::text, ',' order by id_ordem_producao_lote)"
         " from olven_pcp.ordem_producao_lote where id_ordem_producao = 101",
         {"19,20", "19,20,21", "19,20,21,19"},
         "DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101"
         "  AND id_ordem_producao_lote NOT IN (1011, 1012)",
         [](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
             d.edtLinhaAbate->setValue(2);
             d.btnAdicionarLoteAbate->click();
         }},
        {"the origins inverted",
         "select string_agg(d.sigla, ',' order by p.id_ordem_producao_procedencia) from olven_pcp.ordem_producao_procedencia p"
         " join olven_pec.destino_abate d on d.id_destino_abate = p.id_destino_abate where p.id_ordem_producao = 101",
         {"MI,UE", "UE", "", "CHN", "CHN,HAL"},
         "DELETE FROM olven_pcp.ordem_producao_procedencia WHERE id_ordem_producao = 101;"
         "INSERT INTO olven_pcp.ordem_producao_procedencia (id_ordem_producao_procedencia, id_ordem_producao,"
         "  id_destino_abate) VALUES (1011, 101, 1), (1012, 101, 2);",
         [](TF_ProgramacaoOrdemProducaoDetalheMateria& d) { d.B_Inverter->click(); }},
    };
    // Only the raw-material table is snapshotted. No failure may change it.
    const QStringList tabelas = {QStringLiteral("olven_pcp.ordem_producao")};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString consulta = QString::fromUtf8(c.consulta);
        const QStringList antes = test::snapshot(admin(), tabelas);
        // vistas marks how many messages came before the current run, so falhou only looks at this
        // run's errors.
        size_t vistas = 0;
        auto falhou = [&] {
            for (size_t i = vistas; i < dlg.messages().size(); ++i)
                if (dlg.messages()[i].type == ui::MsgType::Error) return true;
            return false;
        };
        // These fallbacks handle everything not queued. Messages are answered No, multi-selects
        // mark 21 and 19, and the dialog runs the case's action only while no error has occurred.
        dlg.setFallback([](const test::ShownMessage&) { return int(ui::mrNo); },
                        [&](QDialog& t) {
                            if (auto* s = qobject_cast<TF_PesquisaMultiplaSelecao5*>(&t)) {
                                for (int id : {21, 19})
                                    s->DBGrid1->markRow(s->QueryConsulta->findRow(QStringLiteral("Código"), {db::Variant(id)}));
                                s->B_OK->click();
                                return;
                            }
                            if (&t == &dialogo()) {
                                if (!falhou()) c.acao(dialogo());
                                // A refused statement in the closing keeps it open once.
                                for (int vez = 0; vez < 2 && dialogo().isVisible(); ++vez) dialogo().B_Sair->click();
                                return;
                            }
                            // Any other modal is the order editor, opened by the list's alter
                            // button.
                            ativa(*editor);
                            // Raw material 101 is opened only while the editor still shows its
                            // query and finds the row. After an error, the editor is just closed.
                            if (!falhou() && editor->isVisible() && Q().active()
                                && Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(101)))
                                aba().b_modificaMateria->click();
                            // As with the dialog, a refused statement while closing can keep the
                            // editor open, so it gets up to two tries.
                            for (int vez = 0; vez < 2 && editor->isVisible(); ++vez) sair(*editor);
                        });
        // The first callback drives one run from the order list, the second checks each failed
        // run, and the third restores the starting links and reselects order 10.
        const test::FaultWalk walk = test::forEachFailingStatement(
            *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
            [&](const test::FailedRun& run) {
                EXPECT_TRUE(c.estados.contains(texto(consulta))) << run << " left " << texto(consulta).toStdString();
                EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList()) << run;
            },
            [&] {
                admin().execScript(QString::fromUtf8(c.prepara));
                selecionaOrdem(10);
                vistas = dlg.messages().size();
            },
            {}, true);
        // More than ten interrupted runs shows that the failures reached the statements of this
        // flow.
        EXPECT_GT(walk.interrupted, 10);
        // After all runs, the list holds the last state in estados, the one a run without failure
        // leaves.
        EXPECT_EQ(texto(consulta), c.estados.last());
        EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList());
    }
    // The fallback is removed once both cases are done.
    dlg.setFallback({});
}

// ---- looks -------------------------------------------------------------------------------------------

// The editor rendered to PNG files in the build folder (looked at by eye): a deboning raw material
// with its lists and a traced reception, a hanging-carcass one without lists, a leftover; its
// texts in the three languages, the tool bar intact in each.
TEST_F(MateriaPrimaEditorTest, Screenshots)
{
    // Pending events are processed so layout changes are painted before grab. The image must match
    // the dialog's size.
    auto foto = [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d, const QString& nome) {
        QCoreApplication::processEvents();
        const QImage img = d.grab().toImage();
        EXPECT_EQ(img.size(), d.size());
        // PCP_BINARY_DIR is pasted in as a string literal, so the files land in the build folder.
        EXPECT_TRUE(img.save(QStringLiteral(PCP_BINARY_DIR "/raw_material_editor_%1.png").arg(nome)));
    };
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) {
        // Reception 2 and product 1003 are set before the exit, then item 1 is traced, so the
        // picture shows a traced reception.
        mp("ID_RECEPCAO_PRODUTO").setValue(2);
        mp("CODIGO_PRODUTO").setValue(QStringLiteral("1003"));
        d.DBEdit6Exit(d.DBEdit6);
        mp("ID_RECEPCAO_ITEM_RASTREADO").setValue(1);
        d.edtRastreamentoExit(d.edtRastreamento);
        foto(d, QStringLiteral("deboning"));
        d.PGC_Procedencias->setCurrentWidget(d.TBS_Procedencias);
        foto(d, QStringLiteral("origins"));
        const struct {
            int lingua;
            const char* titulo;
        } linguas[] = {{ui::English, "Raw Material Details"},
                       {ui::Spanish, "Detalles Materia Prima"},
                       {ui::Portuguese, "Detalhes Matéria-Prima"}};
        for (const auto& l : linguas) {
            // The language is switched globally, and each title and tool bar is checked, but only
            // English is photographed. The loop ends in Portuguese.
            ui::LanguageDispatcher::global().setActiveLanguage(l.lingua);
            QCoreApplication::processEvents();
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(l.titulo));
            EXPECT_EQ(test::toolbarFaults(d), QStringList()) << "language " << l.lingua;
            if (l.lingua == ui::English) foto(d, QStringLiteral("english"));
        }
    });
    abre(34, 341, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) { foto(d, QStringLiteral("hanging")); });
    // The last argument, true, opens the same raw material in leftover mode for the third picture.
    abre(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheMateria& d) { foto(d, QStringLiteral("leftover")); }, true);
}

} // namespace

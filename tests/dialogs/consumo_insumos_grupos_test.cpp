// The inputs grid of the consumption detail: one group per product with its own footer (none for
// joint production), only inputs exported, and Enter inside and outside the grid.
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/spreadsheet_writer.h"
#include "scheduling/plant.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

using namespace pcp;

namespace {

const QDate kDia(2026, 5, 10);

// Order 601 of line 10 (inputs controlled) ended on kDia and produced products 1 and 2; product
// 1 takes inputs 6011 and 6012, product 2 input 6021.
const char* const kCadastros = R"(
    update olven_pcp.linha_producao set controlar_insumo = 1, tipo_movimentacao_requisicao = 1 where id_linha_producao = 10;
    insert into olven_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, contabilizar) values (1, 'REQUISICAO', 0);
    insert into olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) values (5, 1, 'INSUMOS UM');
    insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) values
      (3, 'SAL', 'I', 'KG'), (4, 'PIMENTA', 'I', 'KG'), (6, 'FRALDINHA', 'P', 'KG');
    insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)
      values (2, '2', 'FRALDINHA', 6, 'KG');
    insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, descricao, data_programacao,
      id_linha_producao, data_encerramento) values (601, 1, 'C', 'ORDEM 601', '2026-05-09', 10, '2026-05-10 15:00');
    insert into olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, peso) values
      (1, 601, 1, 100), (1, 601, 2, 50);
    insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
      codigo_material, codigo_unidade_medida, consumo_teorico, consumo_real, codigo_almoxarifado, origem) values
      (6011, 601, 1, 3, 'KG', 10, 8, 5, 'A'),
      (6012, 601, 1, 4, 'KG', 5, 4.5, 5, 'M'),
      (6021, 601, 2, 3, 'KG', 2, 1.25, 5, 'A');
)";

class ConsumoInsumosGruposTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        shared_ = openSession(QStringLiteral("Data_Base"));
        test::loadPlant(*shared_);
        shared_->execScript(QString::fromUtf8(kCadastros));
    }
    void TearDown() override
    {
        shared_.reset();
        DatabaseTest::TearDown();
    }

    // Opens the consumption of order 601 as its callers do and runs `script` on the detail.
    void abre(const std::function<void(TF_ConsumoInsumosOrdemProducaoDetalhe&)>& script)
    {
        TF_ConsumoInsumosOrdemProducao consumo;
        dlg.expectModal([&](QDialog& tela) {
            auto& d = dynamic_cast<TF_ConsumoInsumosOrdemProducaoDetalhe&>(tela);
            script(d);
            d.close();
        });
        consumo.ExibeConsumoDentroOP(601, 10, 0, kDia, kDia);
        dlg.verify();
    }
    static QString soma(double v) { return db::Field::formatNumber(v, QStringLiteral(",0.00000")); }

    std::unique_ptr<db::Database> shared_;
    test::ScriptedDialogs dlg;
};

// Each product's footer sums its own theoretical and real consumption, as the grid's footer
// shows them, and follows a real consumption typed in; the export holds the inputs only.
TEST_F(ConsumoInsumosGruposTest, EachProductHasItsFooter)
{
    abre([&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        ui::GridView* grid = d.grdInsumosDBTableView1;
        ui::GroupProxyModel* g = grid->groupModel();
        ASSERT_EQ(grid->view()->model(), g);
        ASSERT_EQ(g->groupCount(), 2);
        EXPECT_EQ(g->groupText(0), QStringLiteral("Produto : 1 - PICANHA"));
        EXPECT_EQ(grid->view()->model()->rowCount(), 4) << "each group followed by its footer";
        const auto rodape = [&](int grupo, int coluna) {
            return g->footerIndex(g->groupIndex(grupo)).siblingAtColumn(coluna).data().toString();
        };
        EXPECT_EQ(rodape(0, d.colConsumoTeorico), soma(15));
        EXPECT_EQ(rodape(0, d.colConsumoReal), soma(12.5));
        EXPECT_EQ(rodape(1, d.colConsumoTeorico), soma(2));
        EXPECT_EQ(rodape(1, d.colConsumoReal), soma(1.25));
        EXPECT_EQ(rodape(0, d.colAlmoxarifado), QString());
        EXPECT_EQ(grid->footerText(d.colConsumoReal), soma(13.75));
        EXPECT_TRUE(grid->view()->isExpanded(g->groupIndex(1)));

        d.Q_Insumos->setRecNo(d.Q_Insumos->findRow(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"), {db::Variant(6012)}) + 1);
        d.Q_Insumos->edit();
        d.Q_Insumos->fieldByName(QStringLiteral("CONSUMO_REAL")).setValue(6);
        d.Q_Insumos->post();
        EXPECT_EQ(rodape(0, d.colConsumoReal), soma(14));
        EXPECT_EQ(rodape(1, d.colConsumoReal), soma(1.25));

        const ui::Sheet sheet = ui::sheetFromView(*grid->view());
        ASSERT_EQ(sheet.rows.size(), 3) << "no group or footer row";
        EXPECT_EQ(sheet.headers.value(0), QStringLiteral("Código"));
        QList<double> reais;
        for (const QList<QVariant>& row : sheet.rows) reais << row.value(sheet.headers.indexOf(QStringLiteral("Consumo Real"))).toDouble();
        EXPECT_EQ(reais, (QList<double>{8, 6, 1.25}));
    });
    EXPECT_EQ(db().scalar(QStringLiteral("select consumo_real from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 6012")).toDouble(), 6);
}

// Joint production: the inputs in one list, neither product groups nor their footers; the
// grid's footer stays.
TEST_F(ConsumoInsumosGruposTest, JointProductionHasNoProductFooters)
{
    db().exec(QStringLiteral("update olven_pcp.tabela_pcp set producao_conjunta = 1 where id_tabela_pcp = 601"));
    abre([&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        ui::GridView* grid = d.grdInsumosDBTableView1;
        EXPECT_TRUE(grid->groupColumns().isEmpty());
        EXPECT_FALSE(grid->groupFootersVisible());
        EXPECT_EQ(grid->view()->model()->rowCount(), 3);
        EXPECT_EQ(grid->footerText(d.colConsumoTeorico), soma(17));
        EXPECT_EQ(ui::sheetFromView(*grid->view()).rows.size(), 3);
    });
}

// Enter outside the grid goes to the next control; inside it, one cell on (the screen does not
// move it a second time), from the last column to the next input, a typed value written first.
TEST_F(ConsumoInsumosGruposTest, EnterInsideAndOutsideTheGrid)
{
    abre([&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        ui::GridView* grid = d.grdInsumosDBTableView1;
        QTreeView* v = grid->view();
        const auto id = [&] { return d.Q_Insumos->fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO")).asInteger(); };

        d.Q_Insumos->setRecNo(d.Q_Insumos->findRow(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"), {db::Variant(6011)}) + 1);
        grid->setFocusedColumn(d.colConsumoTeorico);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_EQ(grid->focusedColumn(), d.colConsumoReal);
        EXPECT_EQ(id(), 6011);

        // A real consumption typed in: written, then the next cell.
        v->edit(v->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("9"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(grid->focusedColumn(), d.colAlmoxarifado);
        EXPECT_EQ(d.Q_Insumos->fieldByName(QStringLiteral("CONSUMO_REAL")).value().toDouble(), 9);

        // The last column goes to the first column of the next input of the product.
        grid->setFocusedColumn(d.colObjetoCusto);
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_EQ(id(), 6012);
        EXPECT_EQ(grid->focusedColumn(), d.colCodigo);

        // Outside the grid: the next control in tab order.
        d.edtLinhaProducao->setFocus();
        QTest::keyClick(d.edtLinhaProducao, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), d.edtLinhaProducao);
    });
    EXPECT_EQ(db().scalar(QStringLiteral("select consumo_real from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 6011")).toDouble(), 9);
}

} // namespace

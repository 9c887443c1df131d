// The industrialized grid's layout: orders grouped under their mother order, then by process,
// every group open; the mark column has no caption; marking all follows the display order.

#include "fechamento_fixture.h"

#include "scheduling/TAbaIndustrializados.h"

namespace pcp::test {
namespace {

class IndustrializadosGradeTest : public FechamentoTest {};

TEST_F(IndustrializadosGradeTest, GroupedByMotherThenProcessAndMarkedInDisplayOrder)
{
    // 701 and 703 under mother 70, 702 alone; the list reads them 701, 702, 703.
    addMother(db(), 70, 12, hoje());
    for (const qint64 id : {701, 702, 703}) {
        Order o = test::ordem(id, 12, hoje(), int(id - 700));
        o.liberado = 1;
        o.mae = id == 702 ? 0 : 70;
        addOrder(db(), o);
    }
    abre();
    ui::GridView* grid = lista->cxGrid2DBBandedTableView1;
    db::QueryModel* m = grid->model();
    const int mae = m->columnOfField(QStringLiteral("ID_TABELA_PCP_MAE"));
    EXPECT_EQ(grid->groupColumns(), (QList<int>{mae, m->columnOfField(QStringLiteral("PROCESSO"))}));
    EXPECT_TRUE(grid->view()->isColumnHidden(mae));
    ui::GroupProxyModel* g = grid->groupModel();
    ASSERT_EQ(grid->view()->model(), g);
    ASSERT_GE(g->groupCount(), 2);
    EXPECT_EQ(g->groupText(0), QStringLiteral("OP Mãe : ")) << "orders without a mother first";
    for (int i = 0; i < g->groupCount(); ++i) {
        const QModelIndex grupo = g->groupIndex(i);
        EXPECT_TRUE(grid->view()->isExpanded(grupo));
        for (int k = 0; k < g->rowCount(grupo); ++k) EXPECT_TRUE(grid->view()->isExpanded(g->index(k, 0, grupo)));
    }

    // The mark column shows no caption.
    EXPECT_EQ(m->headerData(m->columnOfField(QStringLiteral("SELECIONADO")), Qt::Horizontal).toString(), QString());

    // Marking all lists the orders as the grid shows them; the mother's own row is never marked.
    db::Query* q = lista->MainTable;
    // From the mother's row, in edit as the list leaves its current row: it is not posted as an
    // order (which would refuse it for its reception) and nothing is asked.
    ASSERT_TRUE(q->locate(QStringLiteral("ID_TABELA_PCP_MAE;TABELA_MAE"), {db::Variant(70), db::Variant(1)}));
    q->edit();
    lista->AbaIndustrializados->b_SelecionarTodos->click();
    EXPECT_EQ(lista->OPsSelecionadas, (QList<qint64>{702, 701, 703}));
    EXPECT_TRUE(dlg.messages().empty());
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int fMae = q->fieldIndex(QStringLiteral("TABELA_MAE"));
    for (const int r : grid->rowsInDisplayOrder())
        EXPECT_EQ(q->valueAt(r, fSel).toInt(), q->valueAt(r, fMae).toInt() != 0 ? 0 : 1) << r;
    lista->AbaIndustrializados->b_DesmarcarTodos->click();
    EXPECT_TRUE(lista->OPsSelecionadas.isEmpty());
}

} // namespace
} // namespace pcp::test

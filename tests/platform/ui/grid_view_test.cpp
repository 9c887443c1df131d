#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/screen.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;
using db::Query;

namespace {

// Orders of three lines; the grid groups them by line with quantity totals in the footer.
class GridViewTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db().execScript(QStringLiteral(
            "create table ordem (id numeric(10) primary key, linha varchar(20), produto varchar(30),"
            "  quantidade numeric(15,3), liberado numeric(1), id_turno numeric(10));"
            "insert into ordem values"
            "  (1, 'Desossa', 'Picanha', 1000.5, 0, 1), (2, 'Abate', 'Carcaça', 250, 1, 2),"
            "  (3, 'Desossa', 'Alcatra', 300.25, 0, null), (4, 'Embutidos', 'Linguiça', null, 0, 1),"
            "  (5, 'Abate', 'Miúdos', 50, 1, 3);"
            "create table turno (id numeric(10) primary key, nome varchar(20));"
            "insert into turno values (1, 'Manhã'), (2, 'Tarde'), (3, 'Noite');"));
        shifts = std::make_unique<Query>(&db());
        shifts->setSql(QStringLiteral("select id, nome from turno order by id"));
        shifts->open();
        q = std::make_unique<Query>(&db());
        q->setSql(QStringLiteral("select * from ordem order by id"));
        q->setCachedUpdates(true);
        upd.setModifySql(QStringLiteral(
            "update ordem set quantidade = :quantidade, liberado = :liberado, id_turno = :id_turno"
            " where id = :old_id"));
        q->setUpdateObject(&upd);
        q->open();
        ds.setDataSet(q.get());

        screen = std::make_unique<ui::Screen>();
        screen->resize(700, 400);
        screen->setKeyPreview(true);
        screen->setEnterKey({.movesFocus = true});
        auto* l = new QVBoxLayout(screen.get());
        Edit1 = new ui::Edit;
        grid = new ui::GridView;
        l->addWidget(Edit1);
        l->addWidget(grid);
        grid->setDataSource(&ds);
        db::QueryModel* m = grid->model();
        cLinha = m->addColumn(QStringLiteral("LINHA"), QStringLiteral("Linha"), 100);
        cProduto = m->addColumn(QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 150);
        cQtd = m->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 100);
        m->setColumnDisplayFormat(cQtd, QStringLiteral(",0.000"));
        cLib = m->addColumn(QStringLiteral("LIBERADO"), QStringLiteral("Liberado"), 70);
        m->setCheckBox(cLib, 1, 0, true);
        cTurno = m->addColumn(QStringLiteral("ID_TURNO"), QStringLiteral("Turno"), 90);
        m->setLookup(cTurno, shifts.get(), QStringLiteral("ID"), QStringLiteral("NOME"));
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    void TearDown() override
    {
        screen.reset();
        q.reset();
        shifts.reset();
        QLocale::setDefault(QLocale::c());
        test::DatabaseTest::TearDown();
    }

    QTreeView* view() { return grid->view(); }

    test::ScriptedDialogs dlg;
    std::unique_ptr<Query> q, shifts;
    db::UpdateSql upd;
    db::DataSource ds;
    std::unique_ptr<ui::Screen> screen;
    ui::Edit* Edit1 = nullptr;
    ui::GridView* grid = nullptr;
    int cLinha = -1, cProduto = -1, cQtd = -1, cLib = -1, cTurno = -1;
};

} // namespace

TEST_F(GridViewTest, GroupsByAHiddenColumnInValueOrderAndExpandsAll)
{
    grid->setGroupColumn(cLinha);
    grid->expandAll();
    EXPECT_TRUE(view()->isColumnHidden(cLinha));
    ui::GroupProxyModel* g = grid->groupModel();
    ASSERT_EQ(g->groupCount(), 3);
    EXPECT_EQ(g->groupText(0), QStringLiteral("Linha : Abate"));
    EXPECT_EQ(g->groupText(1), QStringLiteral("Linha : Desossa"));
    EXPECT_EQ(g->groupText(2), QStringLiteral("Linha : Embutidos"));
    EXPECT_EQ(g->groupRows(1), (std::vector<int>{0, 2})); // source order inside the group
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view()->isExpanded(g->index(i, 0)));
    const QModelIndex picanha = g->index(0, cProduto, g->index(1, 0));
    EXPECT_EQ(picanha.data().toString(), QStringLiteral("Picanha"));

    // The query's record and the grid's line follow each other through the groups.
    q->locate(QStringLiteral("ID"), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(view()->currentIndex().parent().row(), 1);
    view()->setCurrentIndex(g->index(1, cProduto, g->index(0, 0)));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 5);

    // A new row in a new group regroups, and the groups stay expanded.
    q->append();
    q->fieldByName(QStringLiteral("ID")).setValue(6);
    q->fieldByName(QStringLiteral("LINHA")).setValue(QStringLiteral("Cozidos"));
    q->post();
    ASSERT_EQ(g->groupCount(), 4);
    EXPECT_EQ(g->groupText(1), QStringLiteral("Linha : Cozidos"));
    EXPECT_TRUE(view()->isExpanded(g->index(1, 0)));

    grid->setGroupColumn(-1);
    EXPECT_FALSE(view()->isColumnHidden(cLinha));
    EXPECT_EQ(view()->model()->rowCount(), 6);
}

TEST_F(GridViewTest, FooterSumsAndCountsWithFormatsFollowTheData)
{
    grid->addFooterSummary(cQtd, ui::GridView::Summary::Sum, QStringLiteral("Total:,0.000"));
    grid->addFooterSummary(cProduto, ui::GridView::Summary::Count, QStringLiteral("0 ordens"));
    grid->setGroupColumn(cLinha);
    EXPECT_EQ(grid->footerText(cQtd), QStringLiteral("Total:1.600,750"));
    EXPECT_EQ(grid->footerText(cProduto), QStringLiteral("5 ordens"));
    EXPECT_TRUE(grid->footerText(cLib).isEmpty());

    q->first();
    q->edit();
    q->fieldByName(QStringLiteral("QUANTIDADE")).setValue(2000);
    q->post();
    EXPECT_EQ(grid->footerText(cQtd), QStringLiteral("Total:2.600,250"));
    q->deleteRecord();
    EXPECT_EQ(grid->footerText(cProduto), QStringLiteral("4 ordens"));
    EXPECT_DOUBLE_EQ(grid->footerValue(cQtd).toDouble(), 600.25);

    // Without a format of its own a sum takes the column's display format.
    grid->clearFooterSummaries();
    grid->addFooterSummary(cQtd, ui::GridView::Summary::Max);
    EXPECT_EQ(grid->footerText(cQtd), QStringLiteral("300,250"));
}

TEST_F(GridViewTest, ACheckBoxCellPostsAtOnce)
{
    q->first();
    const QModelIndex cell = view()->model()->index(0, cLib);
    ASSERT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Click on the cell's check indicator, as a user would.
    QStyleOptionViewItem opt;
    opt.initFrom(view());
    opt.rect = view()->visualRect(cell);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = view()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_EQ(q->state(), Query::State::Browse);
    EXPECT_EQ(q->fieldByName(QStringLiteral("LIBERADO")).asInteger(), 1);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    q->applyUpdates();
    EXPECT_EQ(db().scalar(QStringLiteral("select liberado from ordem where id = 1")).toInt(), 1);
}

TEST_F(GridViewTest, EnterMovesToTheNextVisibleColumnAndWrapsWithinTheRow)
{
    grid->setGroupColumn(cLinha); // the hidden grouping column is skipped
    grid->expandAll();
    q->locate(QStringLiteral("ID"), 3);
    grid->setFocusedColumn(cProduto);
    view()->setFocus();
    const int row = grid->currentRow();
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited.push_back(grid->focusedColumn());
    }
    EXPECT_EQ(visited, (std::vector<int>{cQtd, cLib, cTurno, cProduto}));
    EXPECT_EQ(grid->currentRow(), row);
    EXPECT_EQ(QApplication::focusWidget(), view()); // the focus stays in the grid
}

TEST_F(GridViewTest, EnterInAnEditedCellCommitsItAndMovesOn)
{
    q->first();
    grid->setFocusedColumn(cQtd);
    view()->setFocus();
    view()->edit(view()->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("42,125"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor's own queued close
    EXPECT_EQ(grid->focusedColumn(), cLib);
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 42.125); // all three decimals
}

TEST_F(GridViewTest, ALookupCellShowsTheLookupTextAndEditsTheKey)
{
    q->first();
    const QModelIndex cell = view()->model()->index(0, cTurno);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Manhã"));
    EXPECT_TRUE(view()->model()->index(2, cTurno).data().toString().isEmpty());
    view()->setFocus();
    view()->setCurrentIndex(cell);
    view()->edit(cell);
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("Manhã"));
    box->setCurrentIndex(2);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID_TURNO")).asInteger(), 3);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Noite"));
}

TEST_F(GridViewTest, MultiSelectGivesTheQueryRows)
{
    grid->setMultiSelect(true);
    q->first();
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(q->recNo(), 3);
}

TEST_F(GridViewTest, BandsSitAboveTheirColumns)
{
    grid->addBand(QStringLiteral("Ordem"), cLinha, cProduto);
    grid->addBand(QStringLiteral("Produção"), cQtd, cLib);
    EXPECT_EQ(grid->header()->bandOf(cProduto), 0);
    EXPECT_EQ(grid->header()->bandOf(cLib), 1);
    QHeaderView plain(Qt::Horizontal);
    plain.setModel(view()->model());
    EXPECT_EQ(grid->header()->sizeHint().height(), 2 * plain.sizeHint().height());
}

TEST_F(GridViewTest, ReadOnlyGridsAndEnablingRule)
{
    grid->setReadOnly(true);
    EXPECT_EQ(view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view()->model()->flags(view()->model()->index(0, cQtd)).testFlag(Qt::ItemIsEditable));
    ui::enableControls(screen.get(), false);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(Edit1->isReadOnly());
}

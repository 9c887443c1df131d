#include "data/DataModule_Library.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_localizer.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/spreadsheet_writer.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QLineEdit>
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

    // The texts of a menu's items, "-" for separators; a checked item ends in " *".
    static QStringList texts(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
        return out;
    }
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }
    // Drags a column header with the mouse and lets it go at `to` (in the grid's coordinates).
    void dragHeader(int column, const QPoint& to)
    {
        QWidget* vp = view()->header()->viewport();
        const QPoint from(view()->header()->sectionViewportPosition(column) + 10, vp->height() / 2);
        auto send = [vp](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        const QPoint target = vp->mapFrom(grid, to);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    }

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

// A cell with a validation hands the typed value over on its row instead of storing it; a cell
// with a button runs it on F3 (on the cell or in its editor, dropping what was typed) and from
// the editor's button; other cells ignore F3.
TEST_F(GridViewTest, ACellsValidationAndButton)
{
    db::QueryModel* m = grid->model();
    std::vector<std::pair<qint64, QString>> validados;
    m->setValidate(cProduto, [&](const db::Variant& v) {
        validados.emplace_back(q->fieldByName(QStringLiteral("ID")).asInteger(), v.toString());
    });
    std::vector<qint64> botoes;
    m->setButtonClick(cProduto, [&] { botoes.push_back(q->fieldByName(QStringLiteral("ID")).asInteger()); });

    q->first();
    ASSERT_TRUE(m->setData(m->index(2, cProduto), QStringLiteral("Maminha")));
    ASSERT_EQ(validados.size(), 1u);
    EXPECT_EQ(validados[0], std::make_pair(qint64(3), QStringLiteral("Maminha"))) << "on its row, as typed";
    EXPECT_EQ(q->state(), Query::State::Browse) << "nothing stored by the grid";
    EXPECT_EQ(q->fieldByName(QStringLiteral("PRODUTO")).asString(), QStringLiteral("Alcatra"));

    q->locate(QStringLiteral("ID"), 2);
    grid->setFocusedColumn(cProduto);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F3);
    EXPECT_EQ(botoes, (std::vector<qint64>{2}));
    grid->setFocusedColumn(cQtd);
    QTest::keyClick(view(), Qt::Key_F3);
    EXPECT_EQ(botoes.size(), 1u) << "a column without a button";

    grid->setFocusedColumn(cProduto);
    view()->edit(view()->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("digitado"));
    QTest::keyClick(editor, Qt::Key_F3);
    QApplication::processEvents();
    EXPECT_EQ(botoes, (std::vector<qint64>{2, 2}));
    EXPECT_EQ(validados.size(), 1u) << "what was typed is dropped";
    view()->edit(view()->currentIndex());
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QAction* botao = editor->findChild<QAction*>(QStringLiteral("botaoCelula"));
    ASSERT_NE(botao, nullptr);
    botao->trigger();
    QApplication::processEvents();
    EXPECT_EQ(botoes, (std::vector<qint64>{2, 2, 2}));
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

// The selection commands work on data rows, across groups, and leave the current row alone;
// "none selected" is told apart from the current row.
TEST_F(GridViewTest, SelectAllNoneAndInvertAcrossGroups)
{
    grid->setMultiSelect(true);
    grid->setGroupColumn(cLinha);
    grid->expandAll();
    q->setRecNo(3);
    grid->clearSelection();
    EXPECT_EQ(grid->selectedRows(false), QList<int>());
    EXPECT_EQ(grid->selectedRows(), QList<int>{2}) << "the current row when nothing is selected";
    grid->setRowSelected(0, true);
    grid->setRowSelected(4, true);
    EXPECT_EQ(grid->selectedRows(false), (QList<int>{0, 4}));
    grid->invertSelection();
    EXPECT_EQ(grid->selectedRows(false), (QList<int>{1, 2, 3}));
    grid->selectAllRows();
    EXPECT_EQ(grid->selectedRows(false), (QList<int>{0, 1, 2, 3, 4}));
    grid->setRowSelected(1, false);
    grid->invertSelection();
    EXPECT_EQ(grid->selectedRows(false), QList<int>{1});
    grid->clearSelection();
    EXPECT_EQ(grid->selectedRows(false), QList<int>());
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

// The group-by box: a header dropped on it groups by that column, the caption dragged out of it
// ends the grouping; the column and footer menus do what they say; an empty grid says so.
TEST_F(GridViewTest, GroupByBoxMenusAndEmptyText)
{
    ui::GroupByBox* box = grid->groupByBox();
    EXPECT_FALSE(box->isVisibleTo(grid)) << "hidden unless asked for";
    grid->setGroupByBoxVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), QStringLiteral("Drag a column header here to group by that column"));
    const QList<int> order{view()->header()->visualIndex(cLinha), view()->header()->visualIndex(cProduto)};

    dragHeader(cLinha, box->geometry().center());
    EXPECT_EQ(grid->groupColumn(), cLinha);
    EXPECT_EQ(box->text(), QStringLiteral("Linha"));
    EXPECT_EQ(grid->groupModel()->groupCount(), 3);
    EXPECT_TRUE(view()->isExpanded(grid->groupModel()->index(0, 0)));
    EXPECT_EQ(view()->header()->visualIndex(cProduto), order[1]) << "the columns keep their order";

    // The caption dragged out of the box ends the grouping.
    const QPoint caption = box->captionRect().center();
    QTest::mousePress(box, Qt::LeftButton, {}, caption);
    QTest::mouseRelease(box, Qt::LeftButton, {}, caption + QPoint(0, 80));
    EXPECT_EQ(grid->groupColumn(), -1);
    EXPECT_FALSE(view()->isColumnHidden(cLinha));

    // A header let go elsewhere only moves the column, as always.
    dragHeader(cLinha, QPoint(view()->header()->sectionViewportPosition(cQtd) + 60, box->height() + 5));
    EXPECT_EQ(grid->groupColumn(), -1);

    // Column menu.
    grid->addFooterSummary(cQtd, ui::GridView::Summary::Sum, QStringLiteral("Total:,0.000"));
    std::unique_ptr<QMenu> menu(grid->createColumnMenu(cProduto));
    EXPECT_EQ(texts(menu.get()), (QStringList{"Group By This Field", "Group By Box *", "Footer *", "-", "Best Fit",
                                              "Best Fit (all columns)"}));
    item(menu.get(), QStringLiteral("Group By This Field"))->trigger();
    EXPECT_EQ(grid->groupColumn(), cProduto);
    menu.reset(grid->createColumnMenu(cQtd));
    EXPECT_EQ(texts(menu.get()), (QStringList{"Group By This Field", "Remove from grouping", "Group By Box *", "Footer *",
                                              "-", "Best Fit", "Best Fit (all columns)", "-", "Full Expand",
                                              "Full Collapse"}));
    item(menu.get(), QStringLiteral("Full Collapse"))->trigger();
    EXPECT_FALSE(view()->isExpanded(grid->groupModel()->index(0, 0)));
    item(menu.get(), QStringLiteral("Remove from grouping"))->trigger();
    EXPECT_EQ(grid->groupColumn(), -1);
    item(menu.get(), QStringLiteral("Group By Box"))->trigger();
    EXPECT_FALSE(grid->isGroupByBoxVisible());
    item(menu.get(), QStringLiteral("Footer"))->trigger();
    EXPECT_FALSE(grid->isFooterVisible());
    grid->setFooterVisible(true);

    // Footer menu: the summary of a column; sums and averages for numbers only.
    menu.reset(grid->createFooterMenu(cQtd));
    EXPECT_EQ(texts(menu.get()), (QStringList{"None", "Sum *", "Min", "Max", "Count", "Average"}));
    menu.reset(grid->createFooterMenu(cProduto));
    EXPECT_EQ(texts(menu.get()), (QStringList{"None *", "Sum", "Min", "Max", "Count", "Average"}));
    EXPECT_FALSE(item(menu.get(), QStringLiteral("Sum"))->isEnabled());
    item(menu.get(), QStringLiteral("Count"))->trigger();
    EXPECT_EQ(grid->footerText(cProduto), QStringLiteral("5"));
    menu.reset(grid->createFooterMenu(cQtd));
    item(menu.get(), QStringLiteral("Max"))->trigger();
    EXPECT_EQ(grid->footerText(cQtd), QStringLiteral("1.000,500"));
    item(menu.get(), QStringLiteral("None"))->trigger();
    EXPECT_EQ(grid->footerText(cQtd), QString());

    EXPECT_EQ(ui::GridView::noDataText(), QStringLiteral("<No data to display>"));
}

// "traducaodevexpress.ini" beside the executable reaches every text of the grids: the box, the
// empty grid, the column and footer menus; a text the file lacks stays built in.
TEST_F(GridViewTest, TranslationFileReachesTheGridTexts)
{
    using ui::GridText;
    struct Text {
        GridText id;
        const char* translated;
    };
    const Text translations[] = {
        {GridText::GroupByBoxHint, "Arraste o cabeçalho de uma coluna aqui para agrupar por ela"},
        {GridText::NoData, "<Nenhum dado para exibir>"},
        {GridText::GroupByThisField, "Agrupar por esta coluna"},
        {GridText::RemoveFromGrouping, "Desagrupar"},
        {GridText::GroupByBox, "Caixa de agrupamento"},
        {GridText::Footer, "Rodapé"},
        {GridText::BestFit, "Melhor ajuste"},
        {GridText::FullExpand, "Expandir tudo"},
        {GridText::FullCollapse, "Recolher tudo"},
        {GridText::SummaryNone, "Nenhum"},
        {GridText::SummarySum, "Soma"},
        {GridText::SummaryMin, "Mínimo"},
        {GridText::SummaryMax, "Máximo"},
        {GridText::SummaryCount, "Contagem"},
        {GridText::SummaryAverage, "Média"},
    };
    QByteArray ini = "[English]\n";
    for (const Text& t : translations) ini += ui::gridTextId(t.id).toLatin1() + "=English " + t.translated + "\n";
    ini += "[Portugu\xc3\xaas]\n";
    for (const Text& t : translations) ini += ui::gridTextId(t.id).toLatin1() + "=" + t.translated + "\n";
    const QString path = TDataModule_Library::translationFilePath();
    struct Reset {
        ~Reset() { ui::GridLocalizer::instance().clear(); }
    } reset;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    { TDataModule_Library module; }
    QFile::remove(path); // read at start-up only
    ui::GridLocalizer& localizer = ui::GridLocalizer::instance();
    ASSERT_TRUE(localizer.isActive());
    auto pt = [](const char* s) { return QString::fromUtf8(s); };

    grid->setGroupByBoxVisible(true);
    EXPECT_EQ(grid->groupByBox()->text(), pt(translations[0].translated));
    EXPECT_EQ(ui::GridView::noDataText(), pt(translations[1].translated));
    grid->addFooterSummary(cQtd, ui::GridView::Summary::Sum);
    grid->setGroupColumn(cLinha);
    std::unique_ptr<QMenu> menu(grid->createColumnMenu(cProduto));
    EXPECT_EQ(texts(menu.get()), (QStringList{pt("Agrupar por esta coluna"), pt("Desagrupar"), pt("Caixa de agrupamento *"),
                                              pt("Rodapé *"), "-", pt("Melhor ajuste"), "Best Fit (all columns)", "-",
                                              pt("Expandir tudo"), pt("Recolher tudo")}));
    menu.reset(grid->createFooterMenu(cQtd));
    EXPECT_EQ(texts(menu.get()),
              (QStringList{pt("Nenhum"), pt("Soma *"), pt("Mínimo"), pt("Máximo"), pt("Contagem"), pt("Média")}));

    localizer.clear();
    EXPECT_EQ(grid->groupByBox()->text(), QStringLiteral("Linha"));
    grid->setGroupColumn(-1);
    EXPECT_EQ(grid->groupByBox()->text(), QStringLiteral("Drag a column header here to group by that column"));
}

// A detail level: each order expands into its own rows of a second query (the key compared as
// text), in the detail's columns, read only while the level is (else edited as the level's cells);
// the master keeps its current row and its editing; the detail follows a reopen of its query; the
// focused row collapses; grouping shows no detail.
TEST_F(GridViewTest, DetailLevelExpandsARowIntoItsOwnRows)
{
    db().execScript(QStringLiteral("create table etapa (id numeric(10), ordem numeric(10), descricao varchar(20));"
                                   "insert into etapa values (1, 1, 'Corte'), (2, 1, 'Embalagem'), (3, 3, 'Corte'),"
                                   "  (4, 2, 'Sangria');"));
    Query etapas(&db());
    etapas.setSql(QStringLiteral("select * from etapa order by id"));
    etapas.setCachedUpdates(true);
    etapas.open();
    db::DataSource dsEtapas(&etapas);
    auto* nivel = new ui::GridView(screen.get());
    nivel->setDataSource(&dsEtapas);
    nivel->model()->addColumn(QStringLiteral("ORDEM"), QStringLiteral("Ordem"));
    nivel->model()->setColumnVisible(0, false);
    nivel->model()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Etapa"), 120);
    nivel->setReadOnly(true);
    grid->setDetailLevel(nivel, QStringLiteral("ID"), QStringLiteral("ORDEM"));
    EXPECT_FALSE(nivel->isVisible()) << "the level only describes the detail";

    // The rows of each order, in the level's visible columns.
    const auto linhas = [&](int row) {
        QStringList out;
        QAbstractItemView* v = grid->detailView(row);
        if (!v) return QStringList{QStringLiteral("collapsed")};
        for (int r = 0; r < v->model()->rowCount(); ++r) out << v->model()->index(r, 1).data().toString();
        EXPECT_TRUE(qobject_cast<QTreeView*>(v)->isColumnHidden(0));
        if (nivel->isReadOnly()) {
            EXPECT_EQ(v->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
        return out;
    };
    q->setRecNo(3);
    for (int r = 0; r < 5; ++r) grid->expandRow(r);
    EXPECT_EQ(linhas(0), (QStringList{QStringLiteral("Corte"), QStringLiteral("Embalagem")}));
    EXPECT_EQ(linhas(1), QStringList{QStringLiteral("Sangria")});
    EXPECT_EQ(linhas(2), QStringList{QStringLiteral("Corte")});
    EXPECT_EQ(linhas(3), QStringList());
    EXPECT_EQ(q->currentRow(), 2) << "expanding moves no record";
    EXPECT_GT(grid->detailView(0)->height(), grid->detailView(1)->height()) << "as high as its rows";

    // The master still edits through its cells; the detail follows its query's reopen.
    db::QueryModel* m = grid->model();
    ASSERT_TRUE(m->setData(m->index(1, cQtd), 260, Qt::EditRole));
    q->post();
    EXPECT_EQ(q->fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 260);
    db().exec(QStringLiteral("insert into etapa values (5, 2, 'Evisceração')"));
    etapas.close();
    etapas.open();
    EXPECT_EQ(linhas(1), (QStringList{QStringLiteral("Sangria"), QStringLiteral("Evisceração")}));

    // Clicking a detail row leaves the master's current row where it was.
    q->setRecNo(2);
    QAbstractItemView* v = grid->detailView(1);
    v->setCurrentIndex(v->model()->index(1, 1));
    EXPECT_EQ(q->currentRow(), 1);
    grid->collapseFocusedRow();
    EXPECT_FALSE(grid->isRowExpanded(1));
    EXPECT_EQ(grid->detailView(1), nullptr);
    EXPECT_TRUE(grid->isRowExpanded(0));

    // A level that edits: its cells post on the level's query, on the row edited.
    nivel->setReadOnly(false);
    grid->expandRow(1);
    v = grid->detailView(1);
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_TRUE(v->model()->setData(v->model()->index(1, 1), QStringLiteral("Evisceração 2"), Qt::EditRole));
    etapas.post();
    EXPECT_EQ(etapas.fieldByName(QStringLiteral("ID")).asInteger(), 5);
    EXPECT_EQ(etapas.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Evisceração 2"));

    grid->setGroupColumn(cLinha);
    EXPECT_EQ(grid->detailView(0), nullptr);
    grid->setGroupColumn(-1);
    grid->setDetailLevel(nullptr, {}, {});
    EXPECT_TRUE(nivel->isVisibleTo(screen.get()));
    EXPECT_FALSE(grid->isRowExpanded(0));
}

// Nested grouping: one level per column (line, then shift by its lookup text), groups of each
// level in value order (a null first), rows in source order; the walk in display order follows
// a row that changes group; current rows stay data rows; a level ends alone.
TEST_F(GridViewTest, NestedGroupsWalkInDisplayOrder)
{
    grid->setGroupColumns({cLinha, cTurno});
    grid->expandAll();
    EXPECT_TRUE(view()->isColumnHidden(cLinha));
    EXPECT_TRUE(view()->isColumnHidden(cTurno));
    ui::GroupProxyModel* g = grid->groupModel();
    ASSERT_EQ(g->groupCount(), 3);
    EXPECT_EQ(g->groupRows(1), (std::vector<int>{2, 0})) << "Desossa: no shift, then Manhã";
    const QModelIndex desossa = g->groupIndex(1);
    ASSERT_EQ(g->rowCount(desossa), 2);
    EXPECT_EQ(g->index(0, 0, desossa).data().toString(), QStringLiteral("Turno : "));
    EXPECT_EQ(g->index(1, 0, desossa).data().toString(), QStringLiteral("Turno : Manhã"));
    EXPECT_EQ(g->index(0, cProduto, g->index(1, 0, desossa)).data().toString(), QStringLiteral("Picanha"));
    EXPECT_TRUE(view()->isExpanded(g->index(1, 0, desossa))) << "every level expands";
    EXPECT_EQ(grid->rowsInDisplayOrder(), (std::vector<int>{1, 4, 2, 0, 3}));

    // The query's record and the grid's line follow each other two levels down.
    q->locate(QStringLiteral("ID"), 1);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(view()->currentIndex().parent().parent(), desossa);
    view()->setCurrentIndex(g->index(0, 0, desossa));
    EXPECT_EQ(grid->currentRow(), -1) << "a group row";
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 1) << "the record stays on its data row";

    // A row moving to another shift moves in the walk too.
    q->locate(QStringLiteral("ID"), 3);
    q->edit();
    q->fieldByName(QStringLiteral("ID_TURNO")).setValue(3);
    q->post();
    EXPECT_EQ(grid->rowsInDisplayOrder(), (std::vector<int>{1, 4, 0, 2, 3}));
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(view()->isExpanded(g->index(1, 0, g->groupIndex(1))));

    // One level ends, the other stays; its column shows again.
    grid->removeGroupColumn(cLinha);
    EXPECT_EQ(grid->groupColumns(), QList<int>{cTurno});
    EXPECT_FALSE(view()->isColumnHidden(cLinha));
    EXPECT_TRUE(view()->isColumnHidden(cTurno));
    EXPECT_EQ(grid->rowsInDisplayOrder(), (std::vector<int>{0, 3, 1, 2, 4}));
    grid->setGroupColumn(-1);
    EXPECT_FALSE(view()->isColumnHidden(cTurno));
    EXPECT_EQ(grid->rowsInDisplayOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Group footers: after each group (collapsed or not, at every level) its summaries in the format
// of the column's footer summary of the same kind; they follow edits; the keys pass over them.
TEST_F(GridViewTest, GroupFootersSummarizeEachGroup)
{
    grid->addFooterSummary(cQtd, ui::GridView::Summary::Sum, QStringLiteral("Total:,0.000"));
    grid->addGroupSummary(cQtd, ui::GridView::Summary::Sum);
    grid->addGroupSummary(cProduto, ui::GridView::Summary::Count);
    grid->setGroupColumn(cLinha);
    grid->setGroupFootersVisible(true);
    grid->expandAll();
    ui::GroupProxyModel* g = grid->groupModel();
    ASSERT_EQ(view()->model()->rowCount(), 6) << "three groups, each followed by its footer";
    const auto footer = [&](const QModelIndex& group, int column) {
        const QModelIndex f = g->footerIndex(group);
        EXPECT_TRUE(g->isFooterIndex(f));
        return f.siblingAtColumn(column).data().toString();
    };
    EXPECT_EQ(footer(g->groupIndex(0), cQtd), QStringLiteral("Total:300,000"));
    EXPECT_EQ(footer(g->groupIndex(1), cQtd), QStringLiteral("Total:1.300,750"));
    EXPECT_EQ(footer(g->groupIndex(2), cQtd), QStringLiteral("Total:0,000")) << "no quantity";
    EXPECT_EQ(footer(g->groupIndex(0), cProduto), QStringLiteral("2"));
    EXPECT_EQ(footer(g->groupIndex(0), cLib), QString()) << "no summary there";
    EXPECT_EQ(g->rowsUnder(g->footerIndex(g->groupIndex(1))), (std::vector<int>{0, 2}));
    view()->collapse(g->groupIndex(0));
    EXPECT_FALSE(view()->isRowHidden(1, QModelIndex())) << "a collapsed group keeps its footer";
    grid->expandAll();

    q->locate(QStringLiteral("ID"), 5);
    q->edit();
    q->fieldByName(QStringLiteral("QUANTIDADE")).setValue(150);
    q->post();
    EXPECT_EQ(footer(g->groupIndex(0), cQtd), QStringLiteral("Total:400,000"));
    EXPECT_EQ(grid->footerText(cQtd), QStringLiteral("Total:1.700,750"));

    // Down from the last row of a group goes over its footer to the next group's row.
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(view()->currentIndex().siblingAtColumn(0), g->groupIndex(1));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 5);

    // Every level has footers.
    grid->setGroupColumns({cLinha, cTurno});
    const QModelIndex abate = g->groupIndex(0);
    ASSERT_EQ(g->rowCount(abate), 4);
    EXPECT_EQ(footer(g->index(0, 0, abate), cQtd), QStringLiteral("Total:250,000"));
    EXPECT_EQ(footer(abate, cQtd), QStringLiteral("Total:400,000"));
    grid->setGroupFootersVisible(false);
    EXPECT_EQ(view()->model()->rowCount(), 3);
    EXPECT_FALSE(g->footerIndex(g->groupIndex(0)).isValid());
}

// The export writes data rows only, in display order: neither group captions nor footers, nor
// the place of a row's detail.
TEST_F(GridViewTest, ExportSkipsGroupAndFooterRows)
{
    grid->addGroupSummary(cQtd, ui::GridView::Summary::Sum);
    grid->setGroupColumns({cLinha, cTurno});
    grid->setGroupFootersVisible(true);
    grid->expandAll();
    const ui::Sheet sheet = ui::sheetFromView(*view());
    EXPECT_EQ(sheet.headers, (QStringList{QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                                          QStringLiteral("Liberado")}));
    QStringList produtos;
    for (const QList<QVariant>& row : sheet.rows) produtos << row.value(0).toString();
    EXPECT_EQ(produtos, (QStringList{QStringLiteral("Carcaça"), QStringLiteral("Miúdos"), QStringLiteral("Alcatra"),
                                     QStringLiteral("Picanha"), QStringLiteral("Linguiça")}));
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_DOUBLE_EQ(sheet.rows[3].value(1).toDouble(), 1000.5) << "typed cells stay typed";
}

// With Enter moving to the next cell the grid handles it itself, also while a cell is edited:
// the next column, from the last one to the first of the next row in display order; on the
// very last cell the edit is written and the cell stays.
TEST_F(GridViewTest, EnterGoesToTheNextCellAcrossGroups)
{
    screen->setEnterKey({}); // the grid alone
    grid->setEnterMovesToNextCell(true);
    grid->setGroupColumn(cLinha);
    grid->expandAll();
    q->locate(QStringLiteral("ID"), 2); // Abate: Carcaça, then Miúdos
    grid->setFocusedColumn(cTurno);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 5);
    EXPECT_EQ(grid->focusedColumn(), cProduto);

    grid->setFocusedColumn(cQtd);
    view()->edit(view()->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("75"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->focusedColumn(), cLib) << "one cell on, not two";
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 75);

    // The last row in display order (Embutidos: Linguiça), last column.
    q->locate(QStringLiteral("ID"), 4);
    grid->setFocusedColumn(cTurno);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 4);
    EXPECT_EQ(grid->focusedColumn(), cTurno);
}

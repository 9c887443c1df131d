/*
 * Drives QueryModel, the Qt item model over a Query reached through a DataSource, and
 * QueryViewLink, which keeps a view's current index in step with the query's current record. The
 * fixture opens lines as a lookup source and q on a six-row ord table, using UpdateSql statements,
 * cached updates and an afterPost hook that applies and commits at once, so every post through the
 * model reaches the database immediately. Tests check columns and display roles, checkbox editing,
 * row signals as q inserts, deletes, reopens or holds back notifications, current-row sync through
 * a proxy, hidden views and a very large result.
 */
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/db/update_sql.h"
#include "support/test_database.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace pcp;
using db::Query;
using db::QueryModel;
using db::Variant;

namespace {

// Fixture giving two open queries on fresh tables, with q ready for writes through upd.
class QueryModelTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it provides db() for the script that follows.
        test::DatabaseTest::SetUp();
        // For row g of ord: line_id is 1 + g % 2, qty is g * 1000.5, and situacao is 'C' for g 3
        // and 6 and 'A' otherwise. So id 3 has line_id 2, qty 3001.5 and situacao 'C'.
        db().execScript(QStringLiteral(
            "create table line (id numeric(10) primary key, descricao varchar(40));"
            "insert into line values (1, 'Desossa'), (2, 'Miúdos');"
            "create table ord (id numeric(10) primary key, line_id numeric(10), qty numeric(15,3), "
            "situacao varchar(1), turno1 varchar(1) check (turno1 in ('0','1')));"
            "insert into ord select g, 1 + g % 2, g * 1000.5, case when g % 3 = 0 then 'C' else 'A' end, '0'"
            "  from generate_series(1, 6) g;"));
        lines.setDatabase(&db());
        lines.setSql(QStringLiteral("select id, descricao from line order by id"));
        // Cached updates let the lookup source be edited in memory later, with no update
        // statements behind it.
        lines.setCachedUpdates(true);
        lines.open();
        q.setObjectName(QStringLiteral("MainTable"));
        q.setDatabase(&db());
        q.setSql(QStringLiteral("select id, line_id, qty, situacao, turno1 from ord order by id"));
        // ':old_id' binds the id as fetched, so a row is still found if its key was changed in the
        // buffer.
        upd.setModifySql(QStringLiteral("update ord set line_id = :line_id, qty = :qty, turno1 = :turno1 where id = :old_id"));
        upd.setInsertSql(QStringLiteral("insert into ord (id, line_id, qty, situacao, turno1) values (:id, :line_id, :qty, :situacao, :turno1)"));
        upd.setDeleteSql(QStringLiteral("delete from ord where id = :old_id"));
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
        // Applying and committing after each post makes the cached q write at once; the tests read
        // the database right after a post and depend on this.
        q.afterPost = [](Query& self) {
            self.applyUpdates();
            self.commitUpdates();
        };
        q.open();
    }

    Query lines;
    db::UpdateSql upd;
    Query q;
    // Declared after q, so q is constructed before the DataSource that takes its address and
    // destroyed after it.
    db::DataSource ds{&q};
};

TEST_F(QueryModelTest, ColumnsShowFieldsWithCaptionsFormatsHooksAndLookups)
{
    // The C locale fixes ',' as the group separator and '.' as the decimal point for the formatted
    // quantities checked below.
    QLocale::setDefault(QLocale::c());
    QueryModel m(&ds);
    // without columns: every field
    EXPECT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));

    // addColumn returns the new column's index. The field name is matched without regard to case,
    // and 60 is the column width.
    const int cId = m.addColumn(QStringLiteral("ID"), QStringLiteral("O.P."), 60);
    const int cLine = m.addColumn(QStringLiteral("line_id"), QStringLiteral("Linha"));
    // The cell shows the descricao of the lines row whose id equals this row's line_id.
    m.setLookup(cLine, &lines, QStringLiteral("id"), QStringLiteral("descricao"));
    const int cQty = m.addColumn(QStringLiteral("QTY"), QStringLiteral("Quantidade"));
    // With no caption, the header falls back to the field's display label, which is set only
    // afterwards and is still picked up.
    const int cSit = m.addColumn(QStringLiteral("situacao"));
    // A hidden column still counts in columnCount: ID, line_id, QTY and situacao make 4.
    m.setColumnVisible(cSit, false);
    // The display format is set after the column was added and still applies, because data is
    // formatted each time it is asked for.
    q.fieldByName(QStringLiteral("qty")).setDisplayFormat(QStringLiteral(",0.000"));
    q.fieldByName(QStringLiteral("situacao")).setDisplayLabel(QStringLiteral("Situação"));
    // Returning an invalid QColor means no ForegroundRole value, as the qty column shows further
    // down.
    m.cellTextColor = [&](const db::RowView& r, int column) {
        if (column != cId) return QColor();
        return r.value(QStringLiteral("SITUACAO")).toString() == QLatin1String("A") ? QColor(Qt::blue) : QColor(Qt::black);
    };
    // Only the second row gets a background; other rows get none.
    m.rowBackground = [](const db::RowView& r) { return r.row() == 1 ? QColor(255, 255, 187) : QColor(); };

    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(cId, Qt::Horizontal).toString(), QStringLiteral("O.P."));
    EXPECT_EQ(m.headerData(cSit, Qt::Horizontal).toString(), QStringLiteral("Situação"));
    EXPECT_FALSE(m.column(cSit).visible);
    EXPECT_EQ(m.column(cId).width, 60);
    // Row 2 is id 3, with qty 3001.5: ',0.000' shows it as '3,001.500', EditRole gives the number
    // itself, and numbers align right.
    EXPECT_EQ(m.data(m.index(2, cQty)).toString(), QStringLiteral("3,001.500"));
    EXPECT_EQ(m.data(m.index(2, cQty), Qt::EditRole).toDouble(), 3001.5);
    EXPECT_EQ(m.data(m.index(2, cQty), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Row 0 is id 1, so line_id is 1 + 1 % 2 = 2 and the cell shows 'Miúdos'; row 1 is id 2,
    // line_id 1, which shows 'Desossa'.
    EXPECT_EQ(m.data(m.index(0, cLine)).toString(), QStringLiteral("Miúdos"));
    EXPECT_EQ(m.data(m.index(1, cLine)).toString(), QStringLiteral("Desossa"));
    // Row 0 has situacao 'A' and shows blue; row 2 (id 3) has 'C' and shows black.
    EXPECT_EQ(m.data(m.index(0, cId), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    EXPECT_EQ(m.data(m.index(2, cId), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    EXPECT_FALSE(m.data(m.index(0, cQty), Qt::ForegroundRole).isValid());
    EXPECT_EQ(m.data(m.index(1, cQty), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 187));
    EXPECT_FALSE(m.data(m.index(0, cQty), Qt::BackgroundRole).isValid());

    // the lookup follows changes of its source
    ASSERT_TRUE(lines.locate(QStringLiteral("id"), Variant(2)));
    lines.edit();
    lines.fieldByName(QStringLiteral("descricao")).setValue(QStringLiteral("Miúdos Bovinos"));
    lines.post();
    // The lookup rereads its source on each request, so an edit posted only in the lookup query's
    // cache already shows.
    EXPECT_EQ(m.data(m.index(0, cLine)).toString(), QStringLiteral("Miúdos Bovinos"));

    // editing a lookup cell stores the key
    EXPECT_TRUE(m.setData(m.index(3, cLine), 1));
    q.post();
    EXPECT_EQ(m.data(m.index(3, cLine)).toString(), QStringLiteral("Desossa"));
    EXPECT_EQ(db().scalar(QStringLiteral("select line_id from ord where id = 4")).toInt(), 1);
}

TEST_F(QueryModelTest, CheckBoxCellsPostAtOnceAndReportRefusals)
{
    QueryModel m(&ds);
    const int c = m.addColumn(QStringLiteral("TURNO1"), QStringLiteral("1o."));
    // Checked stores '1' and unchecked stores '0'. With these settings a toggle posts at once, as
    // the Browse state after setData shows.
    m.setCheckBox(c, QStringLiteral("1"), QStringLiteral("0"), true);
    const int cQty = m.addColumn(QStringLiteral("qty"));
    m.setColumnReadOnly(cQty, true);
    EXPECT_TRUE(m.flags(m.index(0, c)).testFlag(Qt::ItemIsUserCheckable));
    // A read-only column drops ItemIsEditable from its flags.
    EXPECT_FALSE(m.flags(m.index(0, cQty)).testFlag(Qt::ItemIsEditable));
    // Row 4 is id 5 with turno1 '0', so it is Unchecked, and a checkbox cell shows no text for
    // DisplayRole.
    EXPECT_EQ(m.data(m.index(4, c), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(m.data(m.index(4, c)).toString().isEmpty());

    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Toggling row 4 first moves the query to it (record 5, counted from 1), then edits, posts
    // and, through afterPost, writes it.
    ASSERT_TRUE(m.setData(m.index(4, c), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(q.recNo(), 5);
    EXPECT_EQ(q.state(), Query::State::Browse);
    EXPECT_EQ(m.data(m.index(4, c), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select turno1 from ord where id = 5")).toString(), QStringLiteral("1"));

    // a refusal goes to the error reporter, not through the event loop
    QStringList reported;
    // The reporter gets the exception as an exception_ptr; rethrowing it is the way to read its
    // message.
    db::setErrorReporter([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reported << QString::fromUtf8(ex.what());
        }
    });
    // Throwing from beforePost refuses the toggle: setData returns false and the query stays in
    // Edit with the unposted value.
    q.beforePost = [](Query&) { throw std::runtime_error("Somente é possivel alterar os Turnos informados"); };
    EXPECT_FALSE(m.setData(m.index(1, c), Qt::Checked, Qt::CheckStateRole));
    // An empty function removes the reporter so that later code reports errors its default way.
    db::setErrorReporter({});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QStringLiteral("Turnos")));
    EXPECT_EQ(q.state(), Query::State::Edit);
    q.beforePost = nullptr;
    // Cancel drops the unposted checkbox value, so the cell reads Unchecked again.
    q.cancel();
    EXPECT_EQ(m.data(m.index(1, c), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(QueryModelTest, RowsFollowInsertDeleteReopenAndDisabledControls)
{
    QueryModel m(&ds);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    // Record 3 counted from 1 is model row 2; insert puts the new row there, which rowsInserted
    // reports as its first row, argument 1 after the parent.
    q.setRecNo(3);
    q.insert();
    EXPECT_EQ(m.rowCount(), 7);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    q.fieldByName(QStringLiteral("id")).setValue(70);
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), QStringLiteral("70")); // the edit buffer shows
    // Cancelling the insert removes that row again, and the delete removes another, so two
    // rowsRemoved signals arrive.
    q.cancel();
    EXPECT_EQ(m.rowCount(), 6);
    q.deleteRecord();
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(removed.count(), 2);

    // While controls are disabled the model is not told of changes, so it keeps its old row count
    // until enableControls.
    q.disableControls();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(80);
    q.post();
    EXPECT_EQ(m.rowCount(), 5); // not told yet
    EXPECT_FALSE(m.data(m.index(5, 0)).isValid());
    q.enableControls();
    // Enabling controls again brings the model up to date with a single reset.
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(reset.count(), 1);

    q.close();
    // A closed query shows no rows.
    EXPECT_EQ(m.rowCount(), 0);
    // sql() gives the statement's lines for editing, so the open that follows runs the new text.
    q.sql() = QStringList{QStringLiteral("select id, qty from ord where id > 3 order by id")};
    q.open();
    EXPECT_EQ(m.rowCount(), 4); // 4, 5, 6 and the appended 80; the delete of 3 was applied with it
    // No columns were added, so the model shows every field of the new statement: two.
    EXPECT_EQ(m.columnCount(), 2);
}

TEST_F(QueryModelTest, ViewAndQueryKeepTheCurrentRowInStepBothWays)
{
    QueryModel m(&ds);
    m.addColumn(QStringLiteral("id"));
    // An empty caption keeps the field's own label and sets only the width.
    m.addColumn(QStringLiteral("qty"), {}, 120);
    m.addColumn(QStringLiteral("situacao"));
    m.setColumnVisible(2, false);
    // newest first, through a proxy
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&m);
    proxy.sort(0, Qt::DescendingOrder);
    // Sorting by EditRole compares the numbers themselves rather than their shown text.
    proxy.setSortRole(Qt::EditRole);
    QTableView view;
    view.setModel(&proxy);
    // The link maps through the proxy, so sorted view rows and query records still match.
    db::QueryViewLink link(&view, &m);
    view.resize(400, 300);
    view.show();

    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_EQ(view.columnWidth(1), 120);
    // the query's first row (id 1) is the view's last
    ASSERT_TRUE(view.currentIndex().isValid());
    // Six rows sorted descending put the query's first record at view row 5.
    EXPECT_EQ(view.currentIndex().row(), 5);

    int scrolls = 0;
    q.afterScroll = [&](Query&) { ++scrolls; };
    // View row 0 holds id 6; choosing it moves the query there, with one afterScroll.
    view.setCurrentIndex(proxy.index(0, 1)); // id 6
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 6);
    EXPECT_EQ(scrolls, 1);

    q.locate(QStringLiteral("id"), Variant(4));
    // Descending ids 6, 5, 4 put id 4 at view row 2.
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.currentIndex().column(), 1); // the column stays

    // leaving a row whose post fails keeps both on that row
    db::setErrorReporter([](std::exception_ptr) {});
    q.edit();
    // '9' fails the turno1 check, so the post that leaving the row triggers fails on the server
    // through afterPost.
    q.fieldByName(QStringLiteral("turno1")).setValue(QStringLiteral("9")); // check constraint
    view.setCurrentIndex(proxy.index(4, 1));
    // Lets queued events run before the positions are checked.
    QCoreApplication::processEvents();
    db::setErrorReporter({});
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 4);
    EXPECT_EQ(view.currentIndex().row(), 2);
    // Drops the edit that could not be posted.
    q.cancelUpdates();

    // a reopen brings the view back to the query's record
    q.close();
    q.open();
    q.last();
    // After the reopen, last() is id 6, which the descending view shows at row 0.
    EXPECT_EQ(view.currentIndex().row(), 0);
    view.setCurrentIndex(proxy.index(3, 0));
    // View row 3 in descending order is id 3.
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 3);
}

TEST_F(QueryModelTest, AHiddenViewShowsTheCurrentRecordWhenItAppears)
{
    // ord now holds ids 1 to 2000.
    db().exec(QStringLiteral("insert into ord select g, 1, g, 'A', '0' from generate_series(7, 2000) g"));
    q.close();
    q.open();
    QueryModel m(&ds);
    QTreeView view; // as the grids are
    view.setModel(&m);
    db::QueryViewLink link(&view, &m);
    view.resize(400, 300);
    // True when the current cell's rectangle overlaps the visible part of the viewport.
    auto inView = [&view] { return view.viewport()->rect().intersects(view.visualRect(view.currentIndex())); };

    q.setRecNo(1500); // never shown yet
    // The view's current index follows the query even before it has ever been shown: record 1500
    // is row 1499.
    EXPECT_EQ(view.currentIndex().row(), 1499);
    view.show();
    EXPECT_TRUE(inView());

    // Hidden (a grid on another tab) and scrolled away from the record: when the data set tells
    // its views to follow again, the view is back on the record as it appears.
    view.hide();
    // Scrolls away from the record while hidden, so only the re-announcement on enableControls can
    // bring it back into view.
    view.verticalScrollBar()->setValue(0);
    q.disableControls();
    q.enableControls();
    view.show();
    EXPECT_TRUE(inView());

    // Another record and a reopen while hidden.
    view.hide();
    q.setRecNo(20);
    // Record 20 is row 19, again updated while the view is hidden.
    EXPECT_EQ(view.currentIndex().row(), 19);
    view.show();
    EXPECT_TRUE(inView());
    view.hide();
    q.close();
    q.open();
    q.last();
    view.show();
    // After the reopen and last(), row 1999 is the 2000th record.
    EXPECT_EQ(view.currentIndex().row(), 1999);
    EXPECT_TRUE(inView());
}

TEST_F(QueryModelTest, AHundredThousandRowsAreServedWithoutReadingThemAll)
{
    // ord now holds ids 1 to 100000.
    db().exec(QStringLiteral("insert into ord select g, 1, g, 'A', '0' from generate_series(7, 100000) g"));
    q.close();
    q.open();
    QueryModel m(&ds);
    QTableView view;
    view.setModel(&m);
    db::QueryViewLink link(&view, &m);
    view.resize(600, 400);
    view.show();
    // rowCount reports every row as soon as the view is shown.
    EXPECT_EQ(m.rowCount(), 100000);
    q.last();
    EXPECT_EQ(view.currentIndex().row(), 99999);
    EXPECT_EQ(m.data(m.index(99999, 0)).toString(), QStringLiteral("100000"));
    view.grab(); // paints only what is visible
    // Painting does not move the current record off the last one.
    EXPECT_EQ(q.recNo(), 100000);
}

} // namespace

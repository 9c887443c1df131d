/*
 * Drives a WeekPlanner widget through its date grid, painting, keyboard and mouse selection and
 * drag moves, then checks WeekSource, which fills a planner from a query's rows and follows that
 * query. Each planner test builds a PlannerFixture sized to show five day columns and five
 * position rows, and reads placement back through itemRect, cellAt and itemAt. Drags are sent as
 * raw mouse events so the planner sees the button held during the moves. The drag test swaps the
 * global exception handler and puts the earlier one back at its end.
 */
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/guard.h"
#include "platform/ui/week_planner.h"
#include "support/test_database.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;
using ui::PlannerItem;
using ui::WeekPlanner;

namespace {

// With no text given, the item is labelled "OP: " plus its key, so every item gets non-empty text.
PlannerItem makeItem(int key, const QDate& d, int position, const QString& text = {})
{
    PlannerItem it;
    it.key = key;
    it.date = d;
    it.position = position;
    it.text = text.isEmpty() ? QStringLiteral("OP: %1").arg(key) : text;
    return it;
}

// A planner of a fixed size showing 5 columns and 5 rows, starting on Sunday 1 March 2026.
struct PlannerFixture {
    WeekPlanner planner;
    // Sets the grid geometry before showing, so itemRect and cellRect are in known pixel units:
    // 100 pixels per day column, 40 per position row.
    PlannerFixture()
    {
        planner.setColumnWidth(100);
        planner.setRowHeight(40);
        planner.setStartDate(QDate(2026, 3, 4)); // a Wednesday: the planner starts on Sunday the 1st
        // Width is five 100-pixel columns plus both frame edges and the vertical scroll bar;
        // height is the header plus five 40-pixel rows, both frame edges and the horizontal scroll
        // bar, so the viewport holds five by five cells.
        planner.resize(100 * 5 + 2 * planner.frameWidth() + planner.verticalScrollBar()->sizeHint().width(),
                       planner.headerHeight() + 40 * 5 + 2 * planner.frameWidth()
                           + planner.horizontalScrollBar()->sizeHint().height());
        planner.show();
        // Lets the show and resize take effect before any geometry is read.
        QCoreApplication::processEvents();
    }
    // Viewport point at the middle of an item, where clicks and drags aim.
    QPoint centre(int index) { return planner.itemRect(index).center(); }
    QWidget* vp() { return planner.viewport(); }
};

// Mouse events with the button state a real drag has (QTest's move carries no buttons).
void send(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons)
{
    // Press and moves carry the left button in the buttons mask; the release carries none, as a
    // real release would.
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void drag(QWidget* w, const QPoint& from, const QPoint& to)
{
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The first move goes two pixels past the start-drag distance, so the gesture counts as a drag
    // and not a click.
    send(w, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton);
    send(w, QEvent::MouseMove, to, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

TEST(WeekPlannerTest, DaysWeeksAndPlacement)
{
    PlannerFixture f;
    WeekPlanner& p = f.planner;
    // The grid runs twelve weeks, 12 × 7 = 84 days: column 0 is 1 March and column 83 is 23 May;
    // dates on either side give column -1.
    EXPECT_EQ(p.startDate(), QDate(2026, 3, 1));
    EXPECT_EQ(p.weeks(), 12);
    EXPECT_EQ(p.dayCount(), 84);
    EXPECT_EQ(p.endDate(), QDate(2026, 5, 23));
    EXPECT_EQ(p.dayNames(), (QStringList{"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"}));
    EXPECT_EQ(p.columnOfDate(QDate(2026, 3, 1)), 0);
    EXPECT_EQ(p.columnOfDate(QDate(2026, 5, 23)), 83);
    EXPECT_EQ(p.columnOfDate(QDate(2026, 2, 28)), -1);
    EXPECT_EQ(p.columnOfDate(QDate(2026, 5, 24)), -1);

    const int a = p.addItem(makeItem(1, QDate(2026, 3, 2), 0));
    const int b = p.addItem(makeItem(2, QDate(2026, 3, 2), 2));
    const int c = p.addItem(makeItem(3, QDate(2026, 3, 2), 2)); // shares the cell with b
    // 1 July is past the twelve weeks, so this item has a null rectangle until the range moves.
    const int outside = p.addItem(makeItem(4, QDate(2026, 7, 1), 0));
    EXPECT_TRUE(p.cellRect(QDate(2026, 3, 2), 0).contains(p.itemRect(a)));
    EXPECT_EQ(p.itemsOnDate(QDate(2026, 3, 2)), (std::vector<int>{a, b, c}));
    // Two items in one cell split it side by side.
    EXPECT_LT(p.itemRect(b).right(), p.itemRect(c).left());
    EXPECT_EQ(p.itemRect(b).top(), p.itemRect(c).top());
    EXPECT_TRUE(p.itemRect(outside).isNull());
    EXPECT_EQ(p.itemAt(f.centre(c)), c);
    EXPECT_EQ(p.cellAt(f.centre(a)).date, QDate(2026, 3, 2));
    EXPECT_EQ(p.cellAt(f.centre(b)).position, 2);
    EXPECT_EQ(p.findItem(3), c);

    // Scrolling moves the columns; setStartDate re-places every item.
    p.setFirstVisibleColumn(1);
    // With column 1 first in view, the leftmost column on screen is 2 March.
    EXPECT_EQ(p.cellAt(QPoint(5, p.headerHeight() + 5)).date, QDate(2026, 3, 2));
    p.setFirstVisibleColumn(0);
    // 28 June is a Sunday; the new range takes in 1 July, so the outside item gets a place and
    // item a, on 2 March, loses its own.
    p.setStartDate(QDate(2026, 6, 28));
    EXPECT_EQ(p.itemsOnDate(QDate(2026, 7, 1)), (std::vector<int>{outside}));
    EXPECT_TRUE(p.itemRect(a).isNull());
}

TEST(WeekPlannerTest, PaintsOnlyTheItemsInViewOfThousands)
{
    PlannerFixture f;
    WeekPlanner& p = f.planner;
    std::vector<PlannerItem> items;
    // Item i goes to day i % 84 and position i / 84; 3000 / 84 is 35 remainder 60, so the first 60
    // days get positions 0 to 35 and the others 0 to 34.
    for (int i = 0; i < 3000; ++i) // 36 a day over the twelve weeks
        items.push_back(makeItem(i, p.startDate().addDays(i % 84), i / 84));
    p.setItems(std::move(items));
    EXPECT_EQ(p.itemCount(), 3000);

    QPixmap pix(p.viewport()->size());
    // paintedItemCount is a running total, so the test takes the difference across one render.
    const qint64 before = p.paintedItemCount();
    p.viewport()->render(&pix);
    const qint64 painted = p.paintedItemCount() - before;
    // Five by five cells in view, one partly shown column and row at most.
    EXPECT_GT(painted, 0);
    // No two items share a day and position here, so each visible cell paints at most one item.
    EXPECT_LE(painted, 6 * 6);

    // After scrolling to column 40 and row 20 the count stays bounded and the top-left cell is day
    // 40, position 20.
    p.setFirstVisibleColumn(40);
    p.setFirstVisibleRow(20);
    const qint64 before2 = p.paintedItemCount();
    p.viewport()->render(&pix);
    EXPECT_LE(p.paintedItemCount() - before2, 6 * 6);
    EXPECT_EQ(p.cellAt(QPoint(1, p.headerHeight() + 1)).date, p.startDate().addDays(40));
    EXPECT_EQ(p.cellAt(QPoint(1, p.headerHeight() + 1)).position, 20);
}

TEST(WeekPlannerTest, SelectionByMouseAndKeys)
{
    PlannerFixture f;
    WeekPlanner& p = f.planner;
    const QDate mon(2026, 3, 2), tue(2026, 3, 3), thu(2026, 3, 5);
    const int a = p.addItem(makeItem(1, mon, 0));
    const int b = p.addItem(makeItem(2, mon, 1));
    const int c = p.addItem(makeItem(3, thu, 1)); // Wednesday is empty
    const int d = p.addItem(makeItem(4, tue, 4));
    // Each spy records every emission together with its index argument.
    QSignalSpy selected(&p, &WeekPlanner::itemSelected);
    QSignalSpy opened(&p, &WeekPlanner::itemDoubleClicked);

    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.centre(b));
    EXPECT_EQ(p.selectedItem(), b);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), b);

    struct Step {
        Qt::Key key;
        int expected;
    };
    // Each step pairs a key with the index selected after it; Up and Down stay within a day, Left
    // and Right skip to the next day that has items and pick the item nearest the current
    // position.
    const Step steps[] = {
        {Qt::Key_Up, a},    {Qt::Key_Up, a},    // stays at the top of its day
        {Qt::Key_Down, b},  {Qt::Key_Right, d}, // Tuesday: the only item
        {Qt::Key_Right, c}, // Wednesday has none: on to Thursday
        {Qt::Key_Right, c}, // nothing further right
        {Qt::Key_Left, d},  {Qt::Key_Left, b},  // Monday: nearest to position 4 is b (1)
    };
    // Key events go to the planner itself, so it takes focus first.
    p.setFocus();
    for (const Step& s : steps) {
        QTest::keyClick(&p, s.key);
        EXPECT_EQ(p.selectedItem(), s.expected) << "after key " << s.key;
    }
    // Return opens the selected item, b after the last Left.
    QTest::keyClick(&p, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), b);

    // A double click both selects c and reports it as opened.
    QTest::mouseDClick(f.vp(), Qt::LeftButton, {}, f.centre(c));
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(1).at(0).toInt(), c);
    EXPECT_EQ(p.selectedItem(), c);

    // A click on an empty cell clears the selection and becomes the current cell.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, p.cellRect(QDate(2026, 3, 4), 3).center());
    EXPECT_EQ(p.selectedItem(), -1);
    EXPECT_EQ(p.currentCell().date, QDate(2026, 3, 4));
    EXPECT_EQ(p.currentCell().position, 3);
}

TEST(WeekPlannerTest, DragAsksTheHandlerWhichMayRefuse)
{
    PlannerFixture f;
    WeekPlanner& p = f.planner;
    const QDate mon(2026, 3, 2), wed(2026, 3, 4);
    const int a = p.addItem(makeItem(1, mon, 0));
    PlannerItem fixed = makeItem(2, mon, 1);
    fixed.readOnly = true;
    const int ro = p.addItem(fixed);

    // Without a handler nothing moves.
    drag(f.vp(), f.centre(a), p.cellRect(wed, 2).center());
    EXPECT_EQ(p.item(a).date, mon);

    struct Asked {
        int index;
        QDate date;
        int position;
    };
    std::vector<Asked> asked;
    enum class Answer { Accept, Refuse, Throw, Place } answer = Answer::Refuse;
    // Records every request the planner makes: the dragged index and the date and position of the
    // cell it was dropped on.
    p.onItemMove = [&](int index, const QDate& date, int position) {
        asked.push_back({index, date, position});
        switch (answer) {
        case Answer::Refuse: return false;
        case Answer::Throw: throw std::runtime_error("linha desativada");
        case Answer::Place: { // the handler places the item itself
            PlannerItem it = p.item(index);
            it.date = date;
            it.position = 4;
            p.updateItem(index, it);
            return true;
        }
        case Answer::Accept: break;
        }
        return true;
    };
    QStringList errors;
    // A throwing move handler's message ends up in errors through this handler; the previous one
    // is kept to put back at the end.
    auto previous = ui::setExceptionHandler([&](std::exception_ptr e) { errors << ui::exceptionText(e); });

    drag(f.vp(), f.centre(a), p.cellRect(wed, 2).center());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].index, a);
    EXPECT_EQ(asked[0].date, wed);
    EXPECT_EQ(asked[0].position, 2);
    // A refused move leaves the item on Monday.
    EXPECT_EQ(p.item(a).date, mon);

    answer = Answer::Throw;
    drag(f.vp(), f.centre(a), p.cellRect(wed, 2).center());
    // The throw does not escape the drag: the item stays where it was and the message is
    // collected.
    EXPECT_EQ(p.item(a).date, mon);
    EXPECT_EQ(errors, QStringList{"linha desativada"});

    answer = Answer::Accept;
    drag(f.vp(), f.centre(a), p.cellRect(wed, 2).center());
    EXPECT_EQ(p.item(a).date, wed);
    EXPECT_EQ(p.item(a).position, 2);
    // The accepted move takes the item to the dropped cell, leaving only the read-only item on
    // Monday.
    EXPECT_EQ(p.itemsOnDate(wed), std::vector<int>{a});
    EXPECT_TRUE(p.itemsOnDate(mon) == std::vector<int>{ro});

    answer = Answer::Place;
    // The handler stores position 4 itself and returns true, and its position stands over the
    // dropped position 3.
    drag(f.vp(), f.centre(a), p.cellRect(mon, 3).center());
    EXPECT_EQ(p.item(a).date, mon);
    EXPECT_EQ(p.item(a).position, 4);

    // A read-only item does not drag; a drop on its own cell asks nothing.
    const size_t count = asked.size();
    drag(f.vp(), f.centre(ro), p.cellRect(wed, 0).center());
    // A six-pixel drag stays inside item a's own cell, so no move is asked.
    drag(f.vp(), f.centre(a), f.centre(a) + QPoint(6, 0));
    EXPECT_EQ(asked.size(), count);
    EXPECT_EQ(p.item(ro).date, mon);
    // Puts back the exception handler saved before the handler was swapped.
    ui::setExceptionHandler(previous);
}

// ---------------------------------------------------------------------------------------------
// The data-set source

class WeekSourceTest : public test::DatabaseTest {};

// startOfMonthView gives the Sunday that starts a month's grid: the Sunday before the 1st, a full
// week earlier when the 1st is itself a Sunday.
TEST(WeekSourceMonthTest, MonthViewStartsInTheWeekBefore)
{
    struct Case {
        int year, month;
        QDate start;
    };
    const Case cases[] = {
        {2026, 2, QDate(2026, 1, 25)}, // 1 February 2026 is a Sunday: a full week before
        {2026, 3, QDate(2026, 2, 22)}, // also a Sunday
        {2026, 4, QDate(2026, 3, 29)}, // a Wednesday: the Sunday before
        {2026, 6, QDate(2026, 5, 31)}, // a Monday
    };
    for (const Case& c : cases) EXPECT_EQ(ui::WeekSource::startOfMonthView(c.year, c.month), c.start) << c.month;
}

TEST_F(WeekSourceTest, FollowsTheDataSet)
{
    // Four rows from a VALUES list; id 12 has a null date and :ate caps the ids returned.
    db::Query q(&db());
    q.setSql(QStringLiteral("SELECT id, dia, pos, texto, cor FROM (VALUES "
                            "(10, timestamp '2026-03-02', 0, 'dez', 'A'), "
                            "(11, timestamp '2026-03-02 00:00', 1, 'onze', 'B'), "
                            "(12, NULL::timestamp, 0, 'sem data', 'A'), "
                            "(13, timestamp '2026-03-05', 0, 'treze', 'B')) v(id, dia, pos, texto, cor) "
                            "WHERE id <= :ate ORDER BY id"));
    // 13 keeps all four rows.
    q.paramByName(QStringLiteral("ate")).setAsInteger(13);
    db::UpdateSql upd;
    // Cached updates with this update object let edit and post run on the query's rows in memory;
    // nothing here applies them to the database.
    upd.setModifySql(QStringLiteral("/* kept in memory */"));
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    db::DataSource ds(&q);
    PlannerFixture f;
    ui::WeekSource source(&f.planner, &ds);
    // dia gives each item's date, id its key, pos its position and texto its text, as the checks
    // below confirm.
    source.setFields(QStringLiteral("dia"), QStringLiteral("id"), QStringLiteral("pos"), QStringLiteral("texto"));
    int filled = 0;
    // Runs once for each item built from a row; here rows whose cor is B get a green item.
    source.fieldsToItem = [&](const db::RowView& row, PlannerItem& it) {
        ++filled;
        if (row.value(QStringLiteral("cor")).toString() == QLatin1String("B")) it.color = QColor(0, 255, 0);
    };
    // 1 March 2026 is a Sunday, so the view starts a week earlier, on 22 February.
    source.setMonth(2026, 3);
    EXPECT_EQ(f.planner.startDate(), QDate(2026, 2, 22));
    EXPECT_EQ(f.planner.weeks(), 12);
    EXPECT_EQ(f.planner.positions(), 100);

    q.open();
    EXPECT_EQ(f.planner.itemCount(), 0) << "inactive source shows nothing";
    // Activating the source loads the rows of the query already open.
    source.setActive(true);
    ASSERT_EQ(f.planner.itemCount(), 3); // the row without a date has no item
    EXPECT_EQ(filled, 3);
    const int onze = f.planner.findItem(11);
    ASSERT_GE(onze, 0);
    EXPECT_EQ(f.planner.item(onze).date, QDate(2026, 3, 2));
    EXPECT_EQ(f.planner.item(onze).position, 1);
    EXPECT_EQ(f.planner.item(onze).text, QStringLiteral("onze"));
    EXPECT_EQ(f.planner.item(onze).color, QColor(0, 255, 0));
    EXPECT_FALSE(f.planner.item(f.planner.findItem(10)).color.isValid());
    // Row numbers are zero-based in query order: id 11 is row 1, and row 2, the undated id 12, has
    // no item.
    EXPECT_EQ(source.rowOfItem(onze), 1);
    EXPECT_EQ(source.itemOfRow(2), -1);

    // Selecting an item makes its row current.
    f.planner.setSelectedItem(f.planner.findItem(13));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 13);

    // A posted change refills that row's item.
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("dia")).setAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    q.fieldByName(QStringLiteral("texto")).setAsString(QStringLiteral("dez movida"));
    q.post();
    const int dez = f.planner.findItem(10);
    EXPECT_EQ(f.planner.item(dez).date, QDate(2026, 3, 4));
    EXPECT_EQ(f.planner.item(dez).text, QStringLiteral("dez movida"));

    // A move runs the handler with the item's row current.
    int currentSeen = 0;
    // Called for a planner move with the item, the target day and position; it writes the new day
    // to the row, and returning true lets the move stand.
    source.itemMove = [&](const PlannerItem& it, const QDate& day, int) {
        currentSeen = int(q.fieldByName(QStringLiteral("id")).asInteger());
        EXPECT_EQ(it.key.toInt(), 13);
        q.edit();
        q.fieldByName(QStringLiteral("dia")).setAsDateTime(QDateTime(day, QTime(0, 0)));
        q.post();
        return true;
    };
    // The cursor is put on id 10 first, so currentSeen of 13 shows the item's row was made current
    // before the handler ran.
    q.first();
    EXPECT_TRUE(f.planner.moveItem(f.planner.findItem(13), QDate(2026, 3, 6), 0));
    EXPECT_EQ(currentSeen, 13);
    EXPECT_EQ(f.planner.item(f.planner.findItem(13)).date, QDate(2026, 3, 6));

    // Reopening rebuilds (filling each item once); deactivating empties.
    q.close();
    EXPECT_EQ(f.planner.itemCount(), 0);
    q.paramByName(QStringLiteral("ate")).setAsInteger(11);
    filled = 0;
    // Reopening with :ate = 11 gives ids 10 and 11 only, and fieldsToItem runs once for each.
    q.open();
    EXPECT_EQ(f.planner.itemCount(), 2);
    EXPECT_EQ(filled, 2);
    source.setActive(false);
    EXPECT_EQ(f.planner.itemCount(), 0);
}

#pragma once
// A week planner: days side by side as columns (a run of whole weeks from a start date, each
// column headed by its day name and date) and, down each day, numbered positions. An item sits
// on one day at one position and shows a few lines of text in its own colours and font.
//
// Only what is in view is painted, and items are kept in plain vectors indexed by day, so
// thousands of items scroll and repaint freely; there is no widget per item.
//
// The user selects an item with the mouse or the arrow keys (left and right go to the nearest
// item of the previous or next day that has one, up and down to the item above or below), opens
// it with a double click or Enter, and drags it to another cell. A drag asks the move handler
// first; the handler may refuse (return false or throw), and then the item stays where it was.
//
// WeekSource feeds a planner from a data set: one item per row, placed by a date field and a
// position field, filled by a callback that sets text, colours and font from the row.
//
//   auto* source = new ui::WeekSource(planner, DS_MainTable, this);
//   source->setFields("DATA_PROGRAMACAO", "ID_TABELA_PCP", "CAMPO_RESOURCE", "NUMERO_DESCRICAO_OP");
//   source->fieldsToItem = [](const db::RowView& row, ui::PlannerItem& item) { ... };
//   source->itemMove = [](const ui::PlannerItem& item, QDate day, int position) { ...; return true; };
//   source->setMonth(2026, 3);     // the planner starts at the week before March's first day
//   source->setActive(true);

#include "platform/db/data_source.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace pcp::ui {

struct PlannerItem {
    QVariant key;           // what the item stands for (a row's key)
    QDate date;             // the day it sits on
    int position = 0;       // 0-based position within the day
    QString text;           // lines separated by '\n'
    QColor color;           // background; invalid: the planner's item colour
    QColor fontColor;       // invalid: the planner's text colour
    QFont font;             // starts as the planner's item font when filled by a WeekSource
    bool readOnly = false;  // may not be dragged
    int row = -1;           // the data-set row it was filled from (WeekSource), else free
};

class WeekPlanner : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit WeekPlanner(QWidget* parent = nullptr);
    ~WeekPlanner() override;

    // --- layout
    // The first column is the first day of the week containing `date` (weeks start on Sunday).
    void setStartDate(const QDate& date);
    QDate startDate() const { return start_; }
    void setWeeks(int weeks);
    int weeks() const { return weeks_; }
    int dayCount() const { return weeks_ * 7; }
    QDate endDate() const { return start_.addDays(dayCount() - 1); }
    void setPositions(int positions);
    int positions() const { return positions_; }
    // Seven names, Sunday first ("Domingo" ... "Sábado" by default).
    void setDayNames(const QStringList& names);
    const QStringList& dayNames() const { return dayNames_; }
    void setColumnWidth(int w);
    int columnWidth() const { return colWidth_; }
    void setRowHeight(int h);
    int rowHeight() const { return rowHeight_; }
    int headerHeight() const;
    // Defaults for items that do not set their own.
    void setItemColor(const QColor& c);
    QColor itemColor() const { return itemColor_; }
    void setItemTextColor(const QColor& c);
    QColor itemTextColor() const { return itemTextColor_; }
    void setItemFont(const QFont& f);
    QFont itemFont() const { return itemFont_; }

    // --- scrolling (in whole columns and rows)
    int firstVisibleColumn() const;
    void setFirstVisibleColumn(int column);
    int firstVisibleRow() const;
    void setFirstVisibleRow(int row);
    int visibleColumnCount() const; // columns at least partly in view
    int visibleRowCount() const;
    // Column of a day, -1 when outside the planner's range.
    int columnOfDate(const QDate& d) const;
    QDate dateOfColumn(int column) const { return start_.addDays(column); }
    // Scrolls as little as needed to show the cell.
    void ensureVisible(const QDate& d, int position);

    // --- items
    void setItems(std::vector<PlannerItem> items);
    void clearItems();
    int itemCount() const { return int(items_.size()); }
    const PlannerItem& item(int index) const { return items_.at(size_t(index)); }
    const std::vector<PlannerItem>& items() const { return items_; }
    int addItem(PlannerItem item);
    // Replaces one item; it may move to another cell.
    void updateItem(int index, PlannerItem item);
    // The first item whose key equals `key`, -1 when none.
    int findItem(const QVariant& key) const;
    // Items on a day (sorted by position, then insertion order); empty outside the range.
    std::vector<int> itemsOnDate(const QDate& d) const;

    // --- geometry (viewport coordinates)
    struct Cell {
        QDate date;
        int position = -1;
        bool isValid() const { return date.isValid() && position >= 0; }
    };
    Cell cellAt(const QPoint& p) const;
    // The item under the point, -1 when none.
    int itemAt(const QPoint& p) const;
    // Where an item is drawn; empty when it is not in the range.
    QRect itemRect(int index) const;
    QRect cellRect(const QDate& d, int position) const;

    // --- selection
    int selectedItem() const { return selected_; }
    // Selects (or with -1 clears); `notify` emits itemSelected.
    void setSelectedItem(int index, bool notify = true);
    void clearSelection() { setSelectedItem(-1, false); }
    // The last cell clicked (also an empty one).
    Cell currentCell() const { return currentCell_; }

    // --- moving
    // Asked before an item moves to another cell (by a drag or moveItem). True accepts: the
    // item is placed there, unless the handler itself changed it (updateItem, setItems), which
    // then stands. False or an exception refuses and the item stays; exceptions go to the
    // application handler. Without a handler every move is refused.
    std::function<bool(int index, const QDate& date, int position)> onItemMove;
    // Runs the move as a drag would; true when the item was moved.
    bool moveItem(int index, const QDate& date, int position);

    // Counters for tests and benchmarks.
    qint64 paintedItemCount() const { return paintedItems_; }

Q_SIGNALS:
    void itemSelected(int index);
    void itemDoubleClicked(int index);
    void itemsReset();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void selectItem(int index, bool notify, bool scroll);
    void rebuildIndex();
    void indexItem(int index);
    void unindexItem(int index);
    void updateScrollBars();
    void selectNeighbour(int key);
    int nearestOnDay(int column, int position) const;
    void paintHeader(QPainter& p, int firstCol, int lastCol);
    void paintItem(QPainter& p, const PlannerItem& it, const QRect& r, bool selected);

    QDate start_;
    int weeks_ = 12;
    int positions_ = 100;
    QStringList dayNames_;
    int colWidth_ = 150;
    int rowHeight_ = 60;
    QColor itemColor_ = QColor(255, 255, 255);
    QColor itemTextColor_ = QColor(0, 0, 0);
    QFont itemFont_;

    std::vector<PlannerItem> items_;
    // Per column (day) the items on it, sorted by position.
    std::vector<std::vector<int>> byDay_;
    quint64 changeStamp_ = 0;

    int selected_ = -1;
    Cell currentCell_;

    // drag state
    int pressedItem_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
    Cell dropCell_;

    qint64 paintedItems_ = 0;
};

// Feeds a WeekPlanner from the rows of a data set (through its DataSource): one item per row
// whose date field is set, on that day, at the row's position, with the notes field as text.
// It follows the data set: reopened, rows added or removed rebuild the items; a posted change
// refills that row's item. Selecting an item makes its row the current record.
class WeekSource : public QObject {
    Q_OBJECT
public:
    WeekSource(WeekPlanner* planner, db::DataSource* source, QObject* parent = nullptr);

    WeekPlanner* planner() const { return planner_; }
    db::DataSource* dataSource() const { return source_; }
    void setFields(const QString& startField, const QString& keyField, const QString& resourceField,
                   const QString& notesField);

    // The planner starts at the week before the month's first day: on the Sunday before it, or a
    // full week earlier when the first falls on a Sunday, so the month never starts in the
    // leftmost column.
    void setMonth(int year, int month);
    int month() const { return month_; }
    int year() const { return year_; }
    static QDate startOfMonthView(int year, int month);
    void setWeeks(int weeks);

    // An inactive source shows no items and ignores the data set.
    bool isActive() const { return active_; }
    void setActive(bool on);

    // Sets colours and font of an item from its row (text, date, position and key are set
    // before it runs).
    std::function<void(const db::RowView& row, PlannerItem& item)> fieldsToItem;
    // Runs for a move with the item's row current; true accepts, false or an exception refuses.
    // No handler: moves are refused.
    std::function<bool(const PlannerItem& item, const QDate& date, int position)> itemMove;
    // The sort key of a row within its day, compared element by element, when the data set
    // numbers the positions of a day by an order of its own: the items of a day then take the
    // positions 0, 1, 2... in this order (rows as tie-break), and a row whose day or order keys
    // changed (a move, a post) is placed where reopening the data set would place it, its
    // neighbours closing up or making room. Unset: the resource field gives the position.
    std::function<std::vector<double>(const db::RowView& row)> positionKey;

    // Rebuilds every item from the data set now.
    void reload();
    // The row (0-based) of an item, -1 when unknown.
    int rowOfItem(int index) const;
    // The item of a data-set row, -1 when the row has none.
    int itemOfRow(int row) const;

private:
    // Field positions of the date, key, position and notes fields in the data set (-1: unknown).
    struct Columns {
        int start, key, resource, notes;
    };
    Columns columns(const db::Query& q) const;
    bool fill(const db::RowView& row, const Columns& columns, PlannerItem& item) const;
    void refillRow(int row);
    // Items (indices into `items`) of one day in positionKey order, rows as tie-break.
    void sortDay(const std::vector<PlannerItem>& items, std::vector<int>& day) const;
    // Gives the planner's items of these days the positions of positionKey.
    void arrangeDays(const QList<QDate>& days);
    void onSelected(int index);

    QPointer<WeekPlanner> planner_;
    QPointer<db::DataSource> source_;
    QString startField_, keyField_, resourceField_, notesField_;
    int year_ = 0, month_ = 0;
    bool active_ = false;
    std::vector<int> rowItem_;
};

} // namespace pcp::ui

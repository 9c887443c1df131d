/*
 * Draws a scrolling grid whose columns are consecutive days starting on a Sunday and whose rows
 * are numbered positions; each item sits in the cell of its date and position, and items sharing a
 * cell split its width. WeekPlanner keeps items_ and, per column, byDay_: item indexes sorted by
 * position, then index, read by painting, hit tests and key navigation. Every item change must go
 * through setItems, addItem or updateItem so that index stays in step; changeStamp_ counts those
 * changes. Dragging an item asks onItemMove and moves it only when accepted. WeekSource fills a
 * planner from a data set's rows, reloads or refills on its signals, moves the current row to the
 * selected item and, with positionKey, replaces positions by each day's rank.
 */
#include "platform/ui/week_planner.h"

#include "platform/db/phase_clock.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace pcp::ui {

namespace {

// Weeks start on Sunday: days since the last Sunday (0 for a Sunday).
int daysSinceSunday(const QDate& d)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so Sunday gives 0, Monday 1 and Saturday 6.
    return d.dayOfWeek() % 7;
}

QStringList defaultDayNames()
{
    // Indexed by daysSinceSunday, so any list given to setDayNames must keep this Sunday-first
    // order.
    return {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"),
            QStringLiteral("Quinta"), QStringLiteral("Sexta"), QStringLiteral("Sábado")};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// WeekPlanner

WeekPlanner::WeekPlanner(QWidget* parent) : QAbstractScrollArea(parent), dayNames_(defaultDayNames())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    itemFont_ = font();
    const QDate today = QDate::currentDate();
    // The planner opens on the Sunday of the current week.
    start_ = today.addDays(-daysSinceSunday(today));
    byDay_.resize(size_t(dayCount()));
    // A step of 1 makes the scroll bar values column and row indexes, not pixels.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

WeekPlanner::~WeekPlanner() = default;

void WeekPlanner::setStartDate(const QDate& date)
{
    if (!date.isValid()) return;
    // Moved back to its Sunday: a Wednesday goes back 3 days.
    const QDate s = date.addDays(-daysSinceSunday(date));
    if (s == start_) return;
    start_ = s;
    // Each item's column depends on start_, so the whole index is rebuilt.
    rebuildIndex();
    viewport()->update();
}

void WeekPlanner::setWeeks(int weeks)
{
    weeks = std::max(1, weeks);
    if (weeks == weeks_) return;
    weeks_ = weeks;
    // byDay_ has one list per day, so its size changes with the weeks.
    rebuildIndex();
    updateScrollBars();
    viewport()->update();
}

void WeekPlanner::setPositions(int positions)
{
    positions = std::max(1, positions);
    if (positions == positions_) return;
    // No rebuild: items with positions past the count stay indexed, but cellRect gives them no
    // rectangle.
    positions_ = positions;
    updateScrollBars();
    viewport()->update();
}

void WeekPlanner::setDayNames(const QStringList& names)
{
    if (names.size() != 7) return;
    dayNames_ = names;
    viewport()->update();
}

void WeekPlanner::setColumnWidth(int w)
{
    // The minimums keep every division by the column width and the row height away from zero.
    colWidth_ = std::max(20, w);
    updateScrollBars();
    viewport()->update();
}

void WeekPlanner::setRowHeight(int h)
{
    rowHeight_ = std::max(8, h);
    updateScrollBars();
    viewport()->update();
}

int WeekPlanner::headerHeight() const
{
    // Two text lines, the day name and the date, plus 3 pixels above and below.
    return 2 * fontMetrics().height() + 6;
}

void WeekPlanner::setItemColor(const QColor& c)
{
    itemColor_ = c;
    viewport()->update();
}

void WeekPlanner::setItemTextColor(const QColor& c)
{
    itemTextColor_ = c;
    viewport()->update();
}

void WeekPlanner::setItemFont(const QFont& f)
{
    itemFont_ = f;
    viewport()->update();
}

// --- scrolling

int WeekPlanner::firstVisibleColumn() const
{
    return horizontalScrollBar()->value();
}

void WeekPlanner::setFirstVisibleColumn(int column)
{
    horizontalScrollBar()->setValue(std::clamp(column, 0, horizontalScrollBar()->maximum()));
}

int WeekPlanner::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

void WeekPlanner::setFirstVisibleRow(int row)
{
    verticalScrollBar()->setValue(std::clamp(row, 0, verticalScrollBar()->maximum()));
}

int WeekPlanner::visibleColumnCount() const
{
    const int w = viewport()->width();
    // Rounded up to count a partly shown column: a 250-pixel viewport with 100-pixel columns shows
    // 3.
    return std::max(1, (w + colWidth_ - 1) / colWidth_);
}

int WeekPlanner::visibleRowCount() const
{
    const int h = viewport()->height() - headerHeight();
    return std::max(1, (h + rowHeight_ - 1) / rowHeight_);
}

void WeekPlanner::updateScrollBars()
{
    // Only whole columns and rows count here, so scrolling to the maximum brings the last one
    // fully into view: with 2 whole columns the range ends 2 before the day count.
    const int fullCols = std::max(1, viewport()->width() / colWidth_);
    const int fullRows = std::max(1, (viewport()->height() - headerHeight()) / rowHeight_);
    horizontalScrollBar()->setRange(0, std::max(0, dayCount() - fullCols));
    horizontalScrollBar()->setPageStep(fullCols);
    verticalScrollBar()->setRange(0, std::max(0, positions_ - fullRows));
    verticalScrollBar()->setPageStep(fullRows);
}

int WeekPlanner::columnOfDate(const QDate& d) const
{
    if (!d.isValid()) return -1;
    const qint64 c = start_.daysTo(d);
    // Dates before the start or past the last day give -1.
    return (c < 0 || c >= dayCount()) ? -1 : int(c);
}

void WeekPlanner::ensureVisible(const QDate& d, int position)
{
    const int col = columnOfDate(d);
    if (col >= 0) {
        // Scrolls as little as needed: with 5 whole columns and column 10 first, column 17 makes
        // column 13 first, leaving 17 the last whole one.
        const int fullCols = std::max(1, viewport()->width() / colWidth_);
        if (col < firstVisibleColumn()) setFirstVisibleColumn(col);
        else if (col >= firstVisibleColumn() + fullCols) setFirstVisibleColumn(col - fullCols + 1);
    }
    if (position >= 0 && position < positions_) {
        const int fullRows = std::max(1, (viewport()->height() - headerHeight()) / rowHeight_);
        if (position < firstVisibleRow()) setFirstVisibleRow(position);
        else if (position >= firstVisibleRow() + fullRows) setFirstVisibleRow(position - fullRows + 1);
    }
}

void WeekPlanner::scrollContentsBy(int, int)
{
    // Painting reads the scroll bar values, so the pixel deltas are not needed; a repaint is
    // enough.
    viewport()->update();
}

void WeekPlanner::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// --- items

void WeekPlanner::rebuildIndex()
{
    // Items outside the shown days get no entry but stay in items_.
    byDay_.assign(size_t(dayCount()), {});
    for (int i = 0; i < int(items_.size()); ++i) {
        const int col = columnOfDate(items_[size_t(i)].date);
        if (col >= 0) byDay_[size_t(col)].push_back(i);
    }
    // The stable sort keeps equal positions in index order, the same order indexItem keeps.
    for (auto& day : byDay_)
        std::stable_sort(day.begin(), day.end(),
                         [this](int a, int b) { return items_[size_t(a)].position < items_[size_t(b)].position; });
}

void WeekPlanner::indexItem(int index)
{
    const PlannerItem& it = items_[size_t(index)];
    const int col = columnOfDate(it.date);
    if (col < 0) return;
    auto& day = byDay_[size_t(col)];
    // Ties on position are broken by index, keeping each day sorted by position and then index;
    // the index must not already be in the list.
    auto at = std::upper_bound(day.begin(), day.end(), index, [this](int a, int b) {
        const PlannerItem& x = items_[size_t(a)];
        const PlannerItem& y = items_[size_t(b)];
        return x.position != y.position ? x.position < y.position : a < b;
    });
    day.insert(at, index);
}

void WeekPlanner::unindexItem(int index)
{
    // Found by the item's current date, so it must run before the item is replaced.
    const int col = columnOfDate(items_[size_t(index)].date);
    if (col < 0) return;
    auto& day = byDay_[size_t(col)];
    day.erase(std::remove(day.begin(), day.end(), index), day.end());
}

void WeekPlanner::setItems(std::vector<PlannerItem> items)
{
    items_ = std::move(items);
    ++changeStamp_;
    // Old indexes mean nothing in the new list, so selection, pressed item and drag are cleared.
    selected_ = -1;
    pressedItem_ = -1;
    dragging_ = false;
    rebuildIndex();
    viewport()->update();
    Q_EMIT itemsReset();
}

void WeekPlanner::clearItems()
{
    setItems({});
}

int WeekPlanner::addItem(PlannerItem item)
{
    items_.push_back(std::move(item));
    ++changeStamp_;
    const int index = int(items_.size()) - 1;
    indexItem(index);
    viewport()->update();
    return index;
}

void WeekPlanner::updateItem(int index, PlannerItem item)
{
    if (index < 0 || index >= itemCount()) return;
    // Removed under the old date, inserted under the new one.
    unindexItem(index);
    items_[size_t(index)] = std::move(item);
    ++changeStamp_;
    indexItem(index);
    viewport()->update();
}

int WeekPlanner::findItem(const QVariant& key) const
{
    // Linear search by QVariant equality; the first match wins.
    for (int i = 0; i < itemCount(); ++i)
        if (items_[size_t(i)].key == key) return i;
    return -1;
}

std::vector<int> WeekPlanner::itemsOnDate(const QDate& d) const
{
    const int col = columnOfDate(d);
    // A copy of the day's indexes in position order; an empty list for a day outside the view.
    return col < 0 ? std::vector<int>{} : byDay_[size_t(col)];
}

// --- geometry

QRect WeekPlanner::cellRect(const QDate& d, int position) const
{
    const int col = columnOfDate(d);
    if (col < 0 || position < 0 || position >= positions_) return {};
    // Viewport coordinates; a cell scrolled away gets a rectangle outside the viewport, not an
    // empty one.
    const int x = (col - firstVisibleColumn()) * colWidth_;
    const int y = headerHeight() + (position - firstVisibleRow()) * rowHeight_;
    return QRect(x, y, colWidth_, rowHeight_);
}

WeekPlanner::Cell WeekPlanner::cellAt(const QPoint& p) const
{
    // Points in the header or left of the grid give an invalid Cell.
    if (p.y() < headerHeight() || p.x() < 0) return {};
    const int col = firstVisibleColumn() + p.x() / colWidth_;
    const int row = firstVisibleRow() + (p.y() - headerHeight()) / rowHeight_;
    if (col >= dayCount() || row >= positions_) return {};
    return {dateOfColumn(col), row};
}

QRect WeekPlanner::itemRect(int index) const
{
    if (index < 0 || index >= itemCount()) return {};
    const PlannerItem& it = items_[size_t(index)];
    const QRect cell = cellRect(it.date, it.position);
    if (cell.isNull()) return {};
    // Items sharing a cell split its width.
    const auto& day = byDay_[size_t(columnOfDate(it.date))];
    // The items of the same cell form one run in the sorted day list; k is this item's place in
    // it.
    auto range = std::equal_range(day.begin(), day.end(), index, [this](int a, int b) {
        return items_[size_t(a)].position < items_[size_t(b)].position;
    });
    const int n = int(range.second - range.first);
    const int k = int(std::find(range.first, range.second, index) - range.first);
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    if (n <= 1) return inner;
    // The cell is inset by 2 pixels and split evenly, the last item taking the rest: an inner
    // width of 96 split 5 ways gives four of 19 and a last of 20.
    const int w = inner.width() / n;
    return QRect(inner.x() + k * w, inner.y(), k == n - 1 ? inner.width() - k * w : w, inner.height());
}

int WeekPlanner::itemAt(const QPoint& p) const
{
    const Cell c = cellAt(p);
    if (!c.isValid()) return -1;
    const auto& day = byDay_[size_t(columnOfDate(c.date))];
    // Jumps to the first item at the clicked position, then tests each sub-rectangle, since items
    // share the cell.
    auto lo = std::lower_bound(day.begin(), day.end(), c.position,
                               [this](int a, int pos) { return items_[size_t(a)].position < pos; });
    for (auto it = lo; it != day.end() && items_[size_t(*it)].position == c.position; ++it)
        if (itemRect(*it).contains(p)) return *it;
    return -1;
}

// --- selection and moving

void WeekPlanner::setSelectedItem(int index, bool notify)
{
    // Selecting from code scrolls the item into view.
    selectItem(index, notify, true);
}

void WeekPlanner::selectItem(int index, bool notify, bool scroll)
{
    // Any out-of-range index clears the selection.
    if (index < -1 || index >= itemCount()) index = -1;
    // Reselecting the same item emits nothing.
    if (index == selected_) return;
    selected_ = index;
    if (index >= 0) {
        const PlannerItem& it = items_[size_t(index)];
        if (scroll) ensureVisible(it.date, it.position);
        currentCell_ = {it.date, it.position};
    }
    viewport()->update();
    // Clearing the selection never emits itemSelected.
    if (notify && index >= 0) Q_EMIT itemSelected(index);
}

bool WeekPlanner::moveItem(int index, const QDate& date, int position)
{
    if (index < 0 || index >= itemCount() || !onItemMove) return false;
    if (columnOfDate(date) < 0 || position < 0 || position >= positions_) return false;
    // The callback may change the items itself (WeekSource refills the row); a changed stamp means
    // the planner already shows the result, and the indexes may no longer name the same item, so
    // the local move is skipped.
    const quint64 stamp = changeStamp_;
    bool accepted = false;
    // accepted stays false unless the callback returns true.
    guard([&] { accepted = onItemMove(index, date, position); });
    if (accepted && stamp == changeStamp_) {
        PlannerItem moved = items_[size_t(index)];
        moved.date = date;
        moved.position = position;
        updateItem(index, std::move(moved));
    }
    viewport()->update();
    return accepted;
}

// Nearest item to `position` on a column, -1 when the day has none.
int WeekPlanner::nearestOnDay(int column, int position) const
{
    const auto& day = byDay_[size_t(column)];
    int best = -1, bestDist = 0;
    for (int i : day) {
        const int d = std::abs(items_[size_t(i)].position - position);
        // Strictly closer wins, so a tie keeps the earlier item in day order: from position 5,
        // items at 3 and 7 give the one at 3.
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

void WeekPlanner::selectNeighbour(int key)
{
    if (selected_ < 0) {
        // With nothing selected, the first day with items from the first visible column is taken,
        // nearest the first visible row.
        for (int c = firstVisibleColumn(); c < dayCount(); ++c)
            if (!byDay_[size_t(c)].empty()) {
                setSelectedItem(nearestOnDay(c, firstVisibleRow()));
                return;
            }
        return;
    }
    const PlannerItem& cur = items_[size_t(selected_)];
    const int col = columnOfDate(cur.date);
    if (col < 0) return;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const auto& day = byDay_[size_t(col)];
        const auto at = std::find(day.begin(), day.end(), selected_);
        if (at == day.end()) return;
        // Up and Down follow the day's order, which also steps through items sharing a cell; at
        // either end nothing changes.
        if (key == Qt::Key_Up && at != day.begin()) setSelectedItem(*(at - 1));
        if (key == Qt::Key_Down && at + 1 != day.end()) setSelectedItem(*(at + 1));
        return;
    }
    const int step = key == Qt::Key_Left ? -1 : 1;
    // Left and Right skip empty days and keep to the nearest position; past the last day nothing
    // changes.
    for (int c = col + step; c >= 0 && c < dayCount(); c += step)
        if (!byDay_[size_t(c)].empty()) {
            setSelectedItem(nearestOnDay(c, cur.position));
            return;
        }
}

// --- events

void WeekPlanner::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    const Cell c = cellAt(p);
    // A click on an empty cell still moves the current cell.
    if (c.isValid()) currentCell_ = c;
    const int index = itemAt(p);
    pressedItem_ = index;
    pressPos_ = p;
    dragging_ = false;
    // The view stays put under the mouse (a drag starts from here).
    selectItem(index, index >= 0, false);
    viewport()->update();
}

void WeekPlanner::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) || pressedItem_ < 0) return;
    const QPoint p = e->position().toPoint();
    if (!dragging_) {
        // A drag starts only past the platform's drag distance; read-only items and a planner
        // without onItemMove never drag.
        if ((p - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
        if (items_[size_t(pressedItem_)].readOnly || !onItemMove) return;
        dragging_ = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    // Dragging near an edge scrolls.
    if (p.x() > viewport()->width() - 16) setFirstVisibleColumn(firstVisibleColumn() + 1);
    else if (p.x() < 16) setFirstVisibleColumn(firstVisibleColumn() - 1);
    if (p.y() > viewport()->height() - 16) setFirstVisibleRow(firstVisibleRow() + 1);
    else if (p.y() < headerHeight() + 8) setFirstVisibleRow(firstVisibleRow() - 1);
    dropCell_ = cellAt(p);
    viewport()->update();
}

void WeekPlanner::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const bool wasDragging = dragging_;
    const int index = pressedItem_;
    // Drag state is cleared before the move, whatever the callback does.
    dragging_ = false;
    pressedItem_ = -1;
    viewport()->unsetCursor();
    if (wasDragging && index >= 0 && index < itemCount()) {
        const Cell target = cellAt(e->position().toPoint());
        const PlannerItem& it = items_[size_t(index)];
        // Only a drop on a different cell asks for a move.
        if (target.isValid() && (target.date != it.date || target.position != it.position))
            moveItem(index, target.date, target.position);
    }
    dropCell_ = {};
    viewport()->update();
}

void WeekPlanner::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const int index = itemAt(e->position().toPoint());
    if (index < 0) return;
    setSelectedItem(index);
    Q_EMIT itemDoubleClicked(index);
}

void WeekPlanner::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        selectNeighbour(e->key());
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a selected item acts like a double click; otherwise the base class gets the
        // key.
        if (selected_ >= 0) {
            e->accept();
            Q_EMIT itemDoubleClicked(selected_);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool WeekPlanner::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int index = itemAt(help->pos());
        if (index >= 0) QToolTip::showText(help->globalPos(), items_[size_t(index)].text, viewport());
        else QToolTip::hideText();
        // The tooltip event is consumed whether or not an item is under the pointer.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// --- painting

void WeekPlanner::paintHeader(QPainter& p, int firstCol, int lastCol)
{
    const int h = headerHeight();
    const QPalette& pal = palette();
    // Called last in paintEvent, so the header stays on top.
    p.fillRect(QRect(0, 0, viewport()->width(), h), pal.button());
    p.setPen(pal.color(QPalette::ButtonText));
    const QFontMetrics fm = fontMetrics();
    for (int c = firstCol; c <= lastCol; ++c) {
        const QDate d = dateOfColumn(c);
        const QRect r((c - firstCol) * colWidth_, 0, colWidth_, h);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(pal.color(QPalette::ButtonText));
        const QRect line1(r.x(), r.y() + 3, r.width(), fm.height());
        const QRect line2(r.x(), r.y() + 3 + fm.height(), r.width(), fm.height());
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        // Bold day name on the first line, the date below it.
        p.drawText(line1, Qt::AlignCenter, dayNames_.value(daysSinceSunday(d)));
        p.setFont(font());
        p.drawText(line2, Qt::AlignCenter, d.toString(QStringLiteral("dd/MM/yyyy")));
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, h - 1, viewport()->width(), h - 1);
}

void WeekPlanner::paintItem(QPainter& p, const PlannerItem& it, const QRect& r, bool selected)
{
    // Counts the items painted.
    ++paintedItems_;
    const QColor fill = it.color.isValid() ? it.color : itemColor_;
    p.setPen(QPen(selected ? palette().color(QPalette::Highlight) : QColor(120, 120, 120), selected ? 2 : 1));
    p.setBrush(fill);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(it.fontColor.isValid() ? it.fontColor : itemTextColor_);
    p.setFont(it.font);
    // The clip keeps wrapped text inside the item; save and restore undo only the clip.
    p.save();
    const QRect text = r.adjusted(4, 2, -3, -2);
    p.setClipRect(text);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, it.text);
    p.restore();
}

void WeekPlanner::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int w = viewport()->width();
    const int h = viewport()->height();
    // Painting order: background, weekend tint, grid, items, drop outline, header.
    p.fillRect(viewport()->rect(), pal.base());

    const int firstCol = firstVisibleColumn();
    const int lastCol = std::min(dayCount() - 1, firstCol + visibleColumnCount() - 1);
    const int firstRow = firstVisibleRow();
    const int lastRow = std::min(positions_ - 1, firstRow + visibleRowCount() - 1);
    const int top = headerHeight();

    // Weekend columns tinted, grid lines.
    const QColor weekend = pal.color(QPalette::AlternateBase);
    for (int c = firstCol; c <= lastCol; ++c) {
        const int x = (c - firstCol) * colWidth_;
        const int dow = daysSinceSunday(dateOfColumn(c));
        // Sundays and Saturdays are tinted.
        if (dow == 0 || dow == 6) p.fillRect(QRect(x, top, colWidth_, h - top), weekend);
    }
    p.setPen(QColor(220, 220, 220));
    for (int c = firstCol; c <= lastCol; ++c) {
        const int x = (c - firstCol + 1) * colWidth_ - 1;
        p.drawLine(x, top, x, h);
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = top + (r - firstRow + 1) * rowHeight_ - 1;
        p.drawLine(0, y, w, y);
    }

    // Items of the visible cells only.
    for (int c = firstCol; c <= lastCol; ++c) {
        const auto& day = byDay_[size_t(c)];
        // Only items from the first visible row up to the last are painted.
        auto it = std::lower_bound(day.begin(), day.end(), firstRow,
                                   [this](int a, int pos) { return items_[size_t(a)].position < pos; });
        for (; it != day.end() && items_[size_t(*it)].position <= lastRow; ++it) {
            const QRect r = itemRect(*it);
            if (!r.isEmpty()) paintItem(p, items_[size_t(*it)], r, *it == selected_);
        }
    }

    // Where a dragged item would land.
    if (dragging_ && dropCell_.isValid()) {
        const QRect r = cellRect(dropCell_.date, dropCell_.position);
        if (!r.isNull()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::DashLine));
            p.drawRect(r.adjusted(2, 2, -3, -3));
        }
    }

    paintHeader(p, firstCol, lastCol);
}

// ---------------------------------------------------------------------------------------------
// WeekSource

WeekSource::WeekSource(WeekPlanner* planner, db::DataSource* source, QObject* parent)
    : QObject(parent), planner_(planner), source_(source)
{
    // A WeekSource planner shows 12 weeks and 100 positions.
    planner->setWeeks(12);
    planner->setPositions(100);
    planner->onItemMove = [this](int index, const QDate& date, int position) {
        if (!planner_ || !source_ || !source_->dataSet() || !itemMove) return false;
        const int row = rowOfItem(index);
        db::Query* q = source_->dataSet();
        if (row < 0 || row >= q->rowCount()) return false;
        // The data set is moved to the item's row first; setRecNo counts from 1.
        if (q->currentRow() != row) q->setRecNo(row + 1);
        const PlannerItem item = planner_->item(index);
        const bool accepted = itemMove(item, date, position);
        // With an order of its own, a day shows its rows in that order wherever one was dropped.
        if (accepted && positionKey && planner_ && index < planner_->itemCount()
            && planner_->item(index).key == item.key && rowOfItem(index) == row)
            refillRow(row);
        return accepted;
    };
    ui::connect(planner, &WeekPlanner::itemSelected, this, &WeekSource::onSelected);
    auto reloadAll = [this] { reload(); };
    ui::connect(source, &db::DataSource::rowsReset, this, reloadAll);
    // A data set that opens also resets its rows (that reload fills the items, once); one that
    // closes empties the planner.
    ui::connect(source, &db::DataSource::activeChanged, this, [this](bool active) {
        if (!active) reload();
    });
    // Inserted and removed rows shift the row numbers, so the planner is rebuilt from the data
    // set.
    ui::connect(source, &db::DataSource::rowInserted, this, reloadAll);
    ui::connect(source, &db::DataSource::rowRemoved, this, reloadAll);
    ui::connect(source, &db::DataSource::dataSetReplaced, this, reloadAll);
    ui::connect(source, &db::DataSource::rowUpdated, this, [this](int row) { refillRow(row); });
}

void WeekSource::setFields(const QString& startField, const QString& keyField, const QString& resourceField,
                           const QString& notesField)
{
    // Field names take effect at the next reload.
    startField_ = startField;
    keyField_ = keyField;
    resourceField_ = resourceField;
    notesField_ = notesField;
}

QDate WeekSource::startOfMonthView(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid()) return {};
    const int dow = daysSinceSunday(first);
    // The Sunday on or before the 1st, a full week earlier when the 1st is a Sunday, so some days
    // of the previous month always show: a 1st on Wednesday starts 3 days before, one on Sunday 7
    // days before; an invalid month gives an invalid date.
    return first.addDays(dow == 0 ? -7 : -dow);
}

void WeekSource::setMonth(int year, int month)
{
    const QDate start = startOfMonthView(year, month);
    if (!start.isValid()) return;
    year_ = year;
    month_ = month;
    if (planner_) planner_->setStartDate(start);
}

void WeekSource::setWeeks(int weeks)
{
    if (planner_) planner_->setWeeks(weeks);
}

void WeekSource::setActive(bool on)
{
    if (active_ == on) return;
    active_ = on;
    reload();
}

WeekSource::Columns WeekSource::columns(const db::Query& q) const
{
    // Field indexes are looked up once per reload or refill.
    return {q.fieldIndex(startField_), q.fieldIndex(keyField_), q.fieldIndex(resourceField_), q.fieldIndex(notesField_)};
}

bool WeekSource::fill(const db::RowView& row, const Columns& columns, PlannerItem& item) const
{
    // by position where the field is known; by name otherwise (which reports the unknown field)
    auto value = [&row](int index, const QString& name) { return index >= 0 ? row.value(index) : row.value(name); };
    const QDate day = value(columns.start, startField_).toDate();
    // Rows without a valid start date give no item.
    if (!day.isValid()) return false;
    item.date = day;
    item.position = int(value(columns.resource, resourceField_).toInt());
    item.key = value(columns.key, keyField_).toQVariant();
    item.text = value(columns.notes, notesField_).toString();
    item.font = planner_->itemFont();
    // The data row is kept so the item can be traced back to it.
    item.row = row.row();
    // The hook runs last, so it can override any value set above.
    if (fieldsToItem) fieldsToItem(row, item);
    return true;
}

void WeekSource::reload()
{
    if (!planner_) return;
    const db::PhaseScope phase("planner");
    db::Query* q = source_ ? source_->dataSet() : nullptr;
    rowItem_.clear();
    // An inactive source or a closed data set empties the planner.
    if (!active_ || !q || !q->active()) {
        planner_->clearItems();
        return;
    }
    const int n = q->rowCount();
    // rowItem_ maps each data row to its item index, -1 for rows that gave no item.
    rowItem_.assign(size_t(n), -1);
    std::vector<PlannerItem> items;
    items.reserve(size_t(n));
    const Columns cols = columns(*q);
    for (int r = 0; r < n; ++r) {
        PlannerItem item;
        if (!fill(db::RowView(*q, r), cols, item)) continue;
        rowItem_[size_t(r)] = int(items.size());
        items.push_back(std::move(item));
    }
    if (positionKey) {
        QHash<QDate, std::vector<int>> days;
        for (size_t i = 0; i < items.size(); ++i) days[items[i].date].push_back(int(i));
        for (std::vector<int>& day : days) {
            sortDay(items, day);
            // Each item's position becomes its rank within its day, whatever the resource field
            // held.
            for (size_t p = 0; p < day.size(); ++p) items[size_t(day[p])].position = int(p);
        }
    }
    planner_->setItems(std::move(items));
}

void WeekSource::sortDay(const std::vector<PlannerItem>& items, std::vector<int>& day) const
{
    db::Query* q = source_ ? source_->dataSet() : nullptr;
    if (!q) return;
    // each row's key once, then a sort on the keys
    struct Entry {
        std::vector<double> key;
        int row, item;
    };
    std::vector<Entry> entries;
    entries.reserve(day.size());
    for (int i : day) {
        const int row = items[size_t(i)].row;
        const bool known = row >= 0 && row < q->rowCount();
        // Rows outside the data set get an empty key, which sorts before any other key.
        entries.push_back({known ? positionKey(db::RowView(*q, row)) : std::vector<double>{}, row, i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Keys compare element by element; equal keys fall back to row order.
        if (a.key != b.key) return a.key < b.key;
        return a.row < b.row;
    });
    for (size_t p = 0; p < entries.size(); ++p) day[p] = entries[p].item;
}

void WeekSource::arrangeDays(const QList<QDate>& days)
{
    if (!planner_ || !positionKey) return;
    const std::vector<PlannerItem>& items = planner_->items();
    QList<QDate> done;
    for (const QDate& d : days) {
        // Invalid and repeated dates are skipped.
        if (!d.isValid() || done.contains(d)) continue;
        done << d;
        std::vector<int> day;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].date == d) day.push_back(int(i));
        sortDay(items, day);
        for (size_t p = 0; p < day.size(); ++p) {
            // Only items whose rank changed are updated.
            if (planner_->item(day[p]).position == int(p)) continue;
            PlannerItem moved = planner_->item(day[p]);
            moved.position = int(p);
            planner_->updateItem(day[p], std::move(moved));
        }
    }
}

void WeekSource::refillRow(int row)
{
    if (!planner_ || !active_) return;
    const db::PhaseScope phase("planner");
    db::Query* q = source_ ? source_->dataSet() : nullptr;
    if (!q || row < 0 || row >= q->rowCount()) return;
    const int index = itemOfRow(row);
    PlannerItem item;
    const bool has = fill(db::RowView(*q, row), columns(*q), item);
    // An item still shown is updated in place, and both its old and new days are ranked again.
    if (index >= 0 && has) {
        const QDate before = planner_->item(index).date;
        const QDate after = item.date;
        planner_->updateItem(index, std::move(item));
        arrangeDays({before, after});
    } else if (index >= 0 || has) {
        // Nothing happens when the row had no item and still gives none.
        reload(); // an item appears or goes
    }
}

int WeekSource::rowOfItem(int index) const
{
    if (!planner_ || index < 0 || index >= planner_->itemCount()) return -1;
    return planner_->item(index).row;
}

int WeekSource::itemOfRow(int row) const
{
    // Uses the map from the last reload.
    return (row >= 0 && row < int(rowItem_.size())) ? rowItem_[size_t(row)] : -1;
}

void WeekSource::onSelected(int index)
{
    db::Query* q = source_ ? source_->dataSet() : nullptr;
    const int row = rowOfItem(index);
    if (!q || !q->active() || row < 0 || row >= q->rowCount()) return;
    // setRecNo counts from 1.
    if (q->currentRow() != row) q->setRecNo(row + 1);
}

} // namespace pcp::ui

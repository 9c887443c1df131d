#include "platform/ui/grid_view.h"

#include "platform/db/field.h"
#include "platform/db/phase_clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_localizer.h"
#include "platform/ui/guard.h"

#include <QActionGroup>
#include <algorithm>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace pcp::ui {

namespace {

bool isNumber(const db::Variant& v)
{
    return v.type() == db::Variant::Type::Integer || v.type() == db::Variant::Type::Decimal;
}

// Ascending order of values: nulls first, numbers and dates by value, text as people sort it.
int compareValues(const db::Variant& a, const db::Variant& b)
{
    if (a.isNull() || b.isNull()) return int(!a.isNull()) - int(!b.isNull());
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.type() == db::Variant::Type::DateTime && b.type() == db::Variant::Type::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

db::Variant valueOf(const QModelIndex& i)
{
    return i.data(db::QueryModel::ValueRole).value<db::Variant>();
}

} // namespace

// ---- GroupProxyModel --------------------------------------------------------------------------

GroupProxyModel::GroupProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

void GroupProxyModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    for (auto& c : connections_) disconnect(c);
    connections_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        auto begin = [this] { beginResetModel(); };
        auto end = [this] {
            regroup();
            endResetModel();
            Q_EMIT regrouped();
        };
        connections_ = {
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin),
            connect(source, &QAbstractItemModel::modelReset, this, end),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin),
            connect(source, &QAbstractItemModel::rowsInserted, this, end),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin),
            connect(source, &QAbstractItemModel::rowsRemoved, this, end),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin),
            connect(source, &QAbstractItemModel::rowsMoved, this, end),
            connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin),
            connect(source, &QAbstractItemModel::columnsInserted, this, end),
            connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin),
            connect(source, &QAbstractItemModel::columnsRemoved, this, end),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin),
            connect(source, &QAbstractItemModel::layoutChanged, this, end),
            connect(source, &QAbstractItemModel::dataChanged, this, &GroupProxyModel::sourceDataChanged),
            connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged),
        };
    }
    regroup();
    endResetModel();
    Q_EMIT regrouped();
}

void GroupProxyModel::setGroupColumn(int column)
{
    if (column == groupColumn_) return;
    beginResetModel();
    groupColumn_ = column;
    regroup();
    endResetModel();
    Q_EMIT regrouped();
}

void GroupProxyModel::regroup()
{
    groups_.clear();
    groupOf_.clear();
    posInGroup_.clear();
    QAbstractItemModel* src = sourceModel();
    if (!src || groupColumn_ < 0 || groupColumn_ >= src->columnCount()) return;
    const int n = src->rowCount();
    groupOf_.assign(size_t(n), -1);
    posInGroup_.assign(size_t(n), -1);
    QHash<QString, int> byText;
    for (int r = 0; r < n; ++r) {
        const QModelIndex i = src->index(r, groupColumn_);
        const QString text = i.data(Qt::DisplayRole).toString();
        auto it = byText.constFind(text);
        int g;
        if (it == byText.constEnd()) {
            g = int(groups_.size());
            byText.insert(text, g);
            groups_.push_back({valueOf(i), text, {}});
        } else {
            g = *it;
        }
        groups_[size_t(g)].rows.push_back(r);
    }
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const Group& a, const Group& b) { return compareValues(a.value, b.value) < 0; });
    for (size_t g = 0; g < groups_.size(); ++g)
        for (size_t p = 0; p < groups_[g].rows.size(); ++p) {
            groupOf_[size_t(groups_[g].rows[p])] = int(g);
            posInGroup_[size_t(groups_[g].rows[p])] = int(p);
        }
}

void GroupProxyModel::sourceDataChanged(const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles)
{
    if (!tl.isValid() || !br.isValid()) return;
    if (groupColumn_ >= tl.column() && groupColumn_ <= br.column()) {
        // A row may have changed group: regroup when any text differs from its group's.
        bool moved = false;
        for (int r = tl.row(); r <= br.row() && !moved; ++r) {
            const int g = size_t(r) < groupOf_.size() ? groupOf_[size_t(r)] : -1;
            moved = g < 0 || sourceModel()->index(r, groupColumn_).data().toString() != groups_[size_t(g)].text;
        }
        if (moved) {
            beginResetModel();
            regroup();
            endResetModel();
            Q_EMIT regrouped();
            return;
        }
    }
    for (int r = tl.row(); r <= br.row(); ++r) {
        const QModelIndex a = mapFromSource(sourceModel()->index(r, tl.column()));
        const QModelIndex b = mapFromSource(sourceModel()->index(r, br.column()));
        if (a.isValid() && b.isValid()) Q_EMIT dataChanged(a, b, roles);
    }
}

QString GroupProxyModel::groupText(int group) const
{
    const QString caption = sourceModel()->headerData(groupColumn_, Qt::Horizontal, Qt::DisplayRole).toString();
    return caption + QStringLiteral(" : ") + groups_.at(size_t(group)).text;
}

bool GroupProxyModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex GroupProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount()) return {};
    if (!parent.isValid()) {
        if (row >= rowCount()) return {};
        return createIndex(row, column, quintptr(0));
    }
    if (groupColumn_ < 0 || parent.internalId() != 0 || row >= rowCount(parent)) return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupProxyModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int GroupProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!sourceModel()) return 0;
    if (!parent.isValid()) return groupColumn_ < 0 ? sourceModel()->rowCount() : int(groups_.size());
    if (groupColumn_ < 0 || parent.internalId() != 0 || parent.column() != 0) return 0;
    return int(groups_.at(size_t(parent.row())).rows.size());
}

int GroupProxyModel::columnCount(const QModelIndex&) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

QModelIndex GroupProxyModel::mapToSource(const QModelIndex& proxy) const
{
    if (!proxy.isValid() || !sourceModel()) return {};
    if (groupColumn_ < 0) return sourceModel()->index(proxy.row(), proxy.column());
    if (proxy.internalId() == 0) return {};
    const Group& g = groups_.at(size_t(proxy.internalId() - 1));
    return sourceModel()->index(g.rows.at(size_t(proxy.row())), proxy.column());
}

QModelIndex GroupProxyModel::mapFromSource(const QModelIndex& source) const
{
    if (!source.isValid()) return {};
    if (groupColumn_ < 0) return createIndex(source.row(), source.column(), quintptr(0));
    if (size_t(source.row()) >= groupOf_.size()) return {};
    const int g = groupOf_[size_t(source.row())];
    if (g < 0) return {};
    return createIndex(posInGroup_[size_t(source.row())], source.column(), quintptr(g + 1));
}

QVariant GroupProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (groupColumn_ >= 0 && index.internalId() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return groupText(index.row());
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    return mapToSource(index).data(role);
}

Qt::ItemFlags GroupProxyModel::flags(const QModelIndex& index) const
{
    if (groupColumn_ >= 0 && index.isValid() && index.internalId() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(index);
}

QVariant GroupProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

// ---- DetailProxyModel -------------------------------------------------------------------------
// Top-level rows carry internal id 0; the one child of source row r carries r + 1.

DetailProxyModel::DetailProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

void DetailProxyModel::setSourceModel(QAbstractItemModel* source)
{
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    beginResetModel();
    QAbstractProxyModel::setSourceModel(source);
    endResetModel();
    if (!source) return;
    // Rows added or removed rebuild the view (expansions are given up); changed values are
    // passed on as they are.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connections_.push_back(connect(source, &QAbstractItemModel::modelReset, this, reset));
    connections_.push_back(connect(source, &QAbstractItemModel::layoutChanged, this, reset));
    connections_.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, reset));
    connections_.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, reset));
    connections_.push_back(connect(source, &QAbstractItemModel::columnsInserted, this, reset));
    connections_.push_back(connect(source, &QAbstractItemModel::columnsRemoved, this, reset));
    connections_.push_back(connect(source, &QAbstractItemModel::dataChanged, this,
                                   [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                                       Q_EMIT dataChanged(mapFromSource(tl), mapFromSource(br), roles);
                                   }));
    connections_.push_back(connect(source, &QAbstractItemModel::headerDataChanged, this, &DetailProxyModel::headerDataChanged));
}

QModelIndex DetailProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!sourceModel() || row < 0 || column < 0 || column >= columnCount()) return {};
    if (!parent.isValid()) return row < sourceModel()->rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (isDetailIndex(parent) || parent.column() != 0 || row != 0) return {};
    return createIndex(0, column, quintptr(parent.row()) + 1);
}

QModelIndex DetailProxyModel::parent(const QModelIndex& child) const
{
    if (!isDetailIndex(child)) return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int DetailProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!sourceModel()) return 0;
    if (!parent.isValid()) return sourceModel()->rowCount();
    return !isDetailIndex(parent) && parent.column() == 0 ? 1 : 0;
}

int DetailProxyModel::columnCount(const QModelIndex&) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

bool DetailProxyModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex DetailProxyModel::mapToSource(const QModelIndex& proxy) const
{
    if (!sourceModel() || !proxy.isValid() || isDetailIndex(proxy)) return {};
    return sourceModel()->index(proxy.row(), proxy.column());
}

QModelIndex DetailProxyModel::mapFromSource(const QModelIndex& source) const
{
    if (!source.isValid()) return {};
    return index(source.row(), source.column());
}

QVariant DetailProxyModel::data(const QModelIndex& index, int role) const
{
    if (isDetailIndex(index)) return {};
    return QAbstractProxyModel::data(index, role);
}

bool DetailProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (isDetailIndex(index) || !sourceModel()) return false;
    return sourceModel()->setData(mapToSource(index), value, role);
}

Qt::ItemFlags DetailProxyModel::flags(const QModelIndex& index) const
{
    if (isDetailIndex(index)) return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}

QVariant DetailProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

namespace {

// The rows of a detail level's query whose key field holds one value.
class DetailFilter : public QSortFilterProxyModel {
public:
    DetailFilter(db::QueryModel* source, QString keyField, db::Variant key, QObject* parent)
        : QSortFilterProxyModel(parent), model_(source), keyField_(std::move(keyField)), key_(db::Field::plainText(key))
    {
        setSourceModel(source);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        const db::Query* q = model_ ? model_->dataSet() : nullptr;
        const int f = q && q->active() ? q->fieldIndex(keyField_) : -1;
        return f >= 0 && row < q->rowCount() && db::Field::plainText(q->valueAt(row, f)) == key_;
    }

private:
    QPointer<db::QueryModel> model_;
    QString keyField_;
    QString key_;
};

// The read-only grid of one master row's detail, as high as its rows.
class DetailTreeView : public QTreeView {
public:
    explicit DetailTreeView(QWidget* parent) : QTreeView(parent)
    {
        setObjectName(QStringLiteral("detailView"));
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Header, every row (at least one line for the empty text) and the frame.
    int fittingHeight() const
    {
        const int rows = model() ? model()->rowCount() : 0;
        const int line = rows > 0 ? qMax(sizeHintForRow(0), fontMetrics().height() + 4) : fontMetrics().height() + 6;
        return header()->sizeHint().height() + qMax(rows, 1) * line + 2 * frameWidth() + 2;
    }
};

} // namespace

// ---- BandedHeader -----------------------------------------------------------------------------

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto repaint = [this] { viewport()->update(); };
    connect(this, &QHeaderView::sectionResized, this, repaint);
    connect(this, &QHeaderView::sectionMoved, this, repaint);
}

void BandedHeader::addBand(const QString& caption, int firstColumn, int lastColumn)
{
    bands_.push_back({caption, std::min(firstColumn, lastColumn), std::max(firstColumn, lastColumn)});
    updateGeometry();
    viewport()->update();
}

void BandedHeader::setBandCaption(int band, const QString& caption)
{
    bands_.at(size_t(band)).caption = caption;
    viewport()->update();
}

void BandedHeader::clearBands()
{
    bands_.clear();
    updateGeometry();
    viewport()->update();
}

int BandedHeader::bandOf(int column) const
{
    for (size_t b = 0; b < bands_.size(); ++b)
        if (column >= bands_[b].firstColumn && column <= bands_[b].lastColumn) return int(b);
    return -1;
}

int BandedHeader::rowHeight() const
{
    return QHeaderView::sizeHint().height();
}

QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (!bands_.empty()) s.setHeight(s.height() * 2);
    return s;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (bands_.empty() || bandOf(logicalIndex) < 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int bottom = std::min(rowHeight(), rect.height());
    QHeaderView::paintSection(painter, QRect(rect.x(), rect.bottom() - bottom + 1, rect.width(), bottom), logicalIndex);
}

void BandedHeader::mousePressEvent(QMouseEvent* e)
{
    pressedSection_ = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint()) : -1;
    pressedVisual_ = pressedSection_ >= 0 ? visualIndex(pressedSection_) : -1;
    QHeaderView::mousePressEvent(e);
}

void BandedHeader::mouseReleaseEvent(QMouseEvent* e)
{
    const int section = pressedSection_, visual = pressedVisual_;
    pressedSection_ = -1;
    const bool dropped = section >= 0 && e->button() == Qt::LeftButton
                         && !viewport()->rect().contains(e->position().toPoint()) && dropTarget
                         && dropTarget(e->globalPosition().toPoint());
    QHeaderView::mouseReleaseEvent(e);
    if (!dropped) return;
    // Taken elsewhere: the column keeps its place among the others.
    if (visualIndex(section) != visual) moveSection(visualIndex(section), visual);
    Q_EMIT droppedOutside(section);
}

void BandedHeader::paintEvent(QPaintEvent* e)
{
    QHeaderView::paintEvent(e);
    if (bands_.empty()) return;
    QPainter p(viewport());
    const int top = std::max(0, viewport()->height() - rowHeight());
    for (const Band& b : bands_) {
        int left = INT_MAX, right = INT_MIN;
        for (int c = b.firstColumn; c <= b.lastColumn && c < count(); ++c) {
            if (isSectionHidden(c)) continue;
            const int x = sectionViewportPosition(c);
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(c));
        }
        if (left >= right) continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, top);
        opt.text = b.caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.section = 0;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

// ---- Tree view drawing group rows across the whole line ---------------------------------------

namespace {
class GridTreeView : public QTreeView {
public:
    explicit GridTreeView(QWidget* parent) : QTreeView(parent) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // F3 on a cell with a button presses it.
        auto* grid = qobject_cast<GridView*>(parentWidget());
        if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier && grid && grid->clickCellButton()) {
            e->accept();
            return;
        }
        QTreeView::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        QTreeView::paintEvent(e);
        if (model() && model()->rowCount() > 0) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop, GridView::noDataText());
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* groups = qobject_cast<const GroupProxyModel*>(index.model());
        if (!groups || groups->groupColumn() < 0 || !groups->isGroupIndex(index)) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // A group row: branch indicator where the tree column starts, then "Caption : value".
        const int left = header()->sectionViewportPosition(treePosition() < 0 ? 0 : treePosition());
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        const bool current = currentIndex().isValid() && currentIndex().row() == index.row()
                             && !currentIndex().parent().isValid();
        painter->fillRect(row, current && hasFocus() ? palette().color(QPalette::Highlight)
                                                     : palette().color(QPalette::AlternateBase));
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = QRect(left, row.y(), indentation(), row.height());
        branch.state = QStyle::State_Item | QStyle::State_Children;
        if (isExpanded(index)) branch.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(palette().color(current && hasFocus() ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(row.adjusted(left + indentation() + 2, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.siblingAtColumn(0).data().toString());
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(row.bottomLeft(), row.bottomRight());
    }
};
} // namespace

// ---- Cell editors ---------------------------------------------------------------------------

namespace {
// Editors that keep the field's precision: numbers and texts as typed text (converted by the
// field, with the locale's decimal comma), lookups as a list of the lookup rows, dates as a date
// edit that may be empty, date-times with hours and minutes.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        db::QueryModel* m = grid_->model();
        const QModelIndex src = sourceIndex(index);
        db::Field* f = m && src.isValid() ? m->fieldOf(src.column()) : nullptr;
        if (!f) return QStyledItemDelegate::createEditor(parent, option, index);
        const db::QueryModel::Column& c = m->column(src.column());
        if (c.lookupSource && c.lookupSource->active()) {
            auto* box = new QComboBox(parent);
            db::Query* l = c.lookupSource;
            const int key = l->fieldIndex(c.lookupKeyField), shown = l->fieldIndex(c.lookupResultField);
            for (int r = 0; key >= 0 && r < l->rowCount(); ++r)
                box->addItem(shown >= 0 ? l->field(shown).formatValue(l->valueAt(r, shown)) : QString(),
                             QVariant::fromValue(l->valueAt(r, key)));
            return box;
        }
        if (f->dataType() == db::Variant::Type::DateTime) {
            const QString format = c.displayFormat.isEmpty() ? f->displayFormat() : c.displayFormat;
            if (format.contains(u'h', Qt::CaseInsensitive)) {
                auto* e = new QDateTimeEdit(parent);
                e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
                return e;
            }
            return new DateEdit(parent);
        }
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (c.buttonClick) {
            // The cell's button: the typed text is dropped, the button works on the row.
            QAction* botao = e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
            botao->setObjectName(QStringLiteral("botaoCelula"));
            auto* delegate = const_cast<GridDelegate*>(this);
            GridView* grid = grid_;
            QObject::connect(botao, &QAction::triggered, e, [delegate, e, grid] {
                Q_EMIT delegate->closeEditor(e, QAbstractItemDelegate::NoHint);
                grid->clickCellButton();
            });
        }
        if (f->dataType() == db::Variant::Type::Text && f->size() > 0) e->setMaxLength(f->size());
        if (f->dataType() == db::Variant::Type::Integer || f->dataType() == db::Variant::Type::Decimal)
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const db::Variant v = index.data(db::QueryModel::ValueRole).value<db::Variant>();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            int found = -1;
            for (int i = 0; i < box->count() && !v.isNull(); ++i)
                if (db::Field::plainText(box->itemData(i).value<db::Variant>()) == db::Field::plainText(v)) found = i;
            box->setCurrentIndex(found);
        } else if (auto* d = qobject_cast<DateEdit*>(editor)) {
            d->setValue(v.isNull() ? QDate() : v.toDateTime().date());
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(editor)) {
            dt->setDateTime(v.isNull() ? QDateTime(QDate::currentDate(), QTime(0, 0)) : v.toDateTime());
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(v.isNull() ? QString() : db::Field::plainText(v));
            e->selectAll();
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        db::Variant v;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (box->currentIndex() >= 0) v = box->currentData().value<db::Variant>();
        } else if (auto* d = qobject_cast<DateEdit*>(editor)) {
            if (d->value().isValid()) v = QDateTime(d->value(), QTime(0, 0));
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(editor)) {
            v = dt->dateTime();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            v = e->text();
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        model->setData(index, QVariant::fromValue(v), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // F3 in a cell's editor presses the cell's button.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3)
            if (auto* e = qobject_cast<QLineEdit*>(object))
                for (QAction* a : e->actions())
                    if (a->objectName() == QLatin1String("botaoCelula")) {
                        a->trigger();
                        return true;
                    }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QModelIndex sourceIndex(QModelIndex i)
    {
        while (i.isValid()) {
            auto* proxy = qobject_cast<const QAbstractProxyModel*>(i.model());
            if (!proxy) break;
            i = proxy->mapToSource(i);
        }
        return qobject_cast<const db::QueryModel*>(i.model()) ? i : QModelIndex();
    }

    GridView* grid_;
};
} // namespace

// ---- Footer -----------------------------------------------------------------------------------

class GridFooter : public QWidget {
public:
    explicit GridFooter(GridView* grid) : QWidget(grid), grid_(grid) { setAutoFillBackground(true); }

    void invalidate()
    {
        cache_.clear();
        update();
    }

    db::Variant value(size_t item) const
    {
        if (cache_.size() != grid_->footerItems_.size()) cache_.assign(grid_->footerItems_.size(), std::nullopt);
        if (!cache_[item]) cache_[item] = compute(grid_->footerItems_[item]);
        return *cache_[item];
    }

    QSize sizeHint() const override { return {0, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QTreeView* v = grid_->view();
        QHeaderView* h = v->header();
        const int offset = v->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x();
        p.setPen(palette().color(QPalette::ButtonText));
        for (const GridView::FooterItem& f : grid_->footerItems_) {
            if (f.column >= h->count() || h->isSectionHidden(f.column)) continue;
            const QRect r(offset + h->sectionViewportPosition(f.column) + 3, 2, h->sectionSize(f.column) - 6,
                          height() - 4);
            p.drawRect(r.adjusted(-2, 0, 1, -1));
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, grid_->footerText(f.column));
        }
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QTreeView* v = grid_->view();
        QHeaderView* h = v->header();
        const int offset = v->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x();
        const int column = h->logicalIndexAt(e->pos().x() - offset);
        if (column < 0) return;
        QMenu* menu = grid_->createFooterMenu(column, this);
        menu->exec(e->globalPos());
        delete menu;
    }

private:
    db::Variant compute(const GridView::FooterItem& item) const
    {
        db::QueryModel* m = grid_->model();
        db::Query* q = m ? m->dataSet() : nullptr;
        if (!q || !q->active()) return item.kind == GridView::Summary::Count ? db::Variant(0) : db::Variant();
        if (item.kind == GridView::Summary::Count) return db::Variant(q->rowCount());
        const int fi = q->fieldIndex(m->column(item.column).fieldName);
        if (fi < 0) return {};
        double sum = 0;
        int n = 0;
        db::Variant best;
        for (int r = 0; r < q->rowCount(); ++r) {
            const db::Variant v = q->valueAt(r, fi);
            if (v.isNull()) continue;
            ++n;
            switch (item.kind) {
            case GridView::Summary::Sum:
            case GridView::Summary::Average:
                sum += v.toDouble();
                break;
            case GridView::Summary::Min:
                if (best.isNull() || compareValues(v, best) < 0) best = v;
                break;
            case GridView::Summary::Max:
                if (best.isNull() || compareValues(v, best) > 0) best = v;
                break;
            case GridView::Summary::Count:
                break;
            }
        }
        switch (item.kind) {
        case GridView::Summary::Sum: return db::Variant(sum);
        case GridView::Summary::Average: return n ? db::Variant(sum / n) : db::Variant();
        default: return best;
        }
    }

    GridView* grid_;
    mutable std::vector<std::optional<db::Variant>> cache_;
};

// ---- GridView ---------------------------------------------------------------------------------

GridView::GridView(QWidget* parent) : QWidget(parent)
{
    // Errors of edits made through grids reach the application handler.
    static const bool reporterInstalled = [] {
        db::setErrorReporter([](std::exception_ptr e) { handleException(e); });
        return true;
    }();
    (void)reporterInstalled;

    declareEnableKind(this, EnableKind::Enabled);
    view_ = new GridTreeView(this);
    header_ = new BandedHeader(view_);
    view_->setHeader(header_);
    view_->setUniformRowHeights(true);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(true);
    view_->setAllColumnsShowFocus(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    view_->setAlternatingRowColors(false);
    view_->setItemDelegate(new GridDelegate(this));
    setFocusProxy(view_);
    footer_ = new GridFooter(this);
    footer_->hide();
    box_ = new GroupByBox(this);
    box_->hide();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(box_);
    l->addWidget(view_);
    l->addWidget(footer_);
    // A column header let go over the group-by box groups by that column.
    header_->dropTarget = [this](const QPoint& globalPos) { return overGroupByBox(globalPos); };
    ui::connect(header_, &BandedHeader::droppedOutside, this, [this](int column) {
        setGroupColumn(column);
        expandAll();
    });
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(header_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = createColumnMenu(header_->logicalIndexAt(pos), this);
        menu->exec(header_->viewport()->mapToGlobal(pos));
        delete menu;
    });
    auto repaintFooter = [this] { footer_->update(); };
    connect(header_, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(header_, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const int row = link_ ? link_->rowOfViewIndex(i) : -1;
        if (row >= 0) Q_EMIT rowDoubleClicked(row);
    });
    group_ = new GroupProxyModel(this);
    detail_ = new DetailProxyModel(this);
    // An expanded row shows its detail grid; a collapsed one gives it up.
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (view_->model() == detail_ && !detail_->isDetailIndex(i)) showDetail(i);
    });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (view_->model() == detail_ && !detail_->isDetailIndex(i)) view_->setIndexWidget(detail_->index(0, 0, i), nullptr);
    });
    connect(group_, &GroupProxyModel::regrouped, this, [this] {
        if (groupColumn_ < 0 || view_->model() != group_) return;
        layoutGroups();
        if (link_) link_->syncViewToQuery();
    });
}

void GridView::layoutGroups()
{
    if (groupColumn_ < 0 || !model_ || view_->model() != group_) {
        view_->setTreePosition(0);
        return;
    }
    // Branches and group captions go in the first column on screen that is shown.
    QHeaderView* h = view_->header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical < model_->columnCount() && model_->column(logical).visible) {
            view_->setTreePosition(logical);
            break;
        }
    }
    if (autoExpand_ && expanded_) view_->expandAll();
}

GridView::~GridView() = default;

void GridView::setDataSource(db::DataSource* source)
{
    source_ = source;
    delete link_;
    link_ = nullptr;
    group_->setSourceModel(nullptr);
    view_->setModel(nullptr);
    delete model_;
    model_ = source ? new db::QueryModel(source, this) : nullptr;
    if (model_) {
        model_->setReadOnly(readOnly_);
        connect(model_, &QAbstractItemModel::modelReset, this, &GridView::footerChanged);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &GridView::footerChanged);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &GridView::footerChanged);
        connect(model_, &QAbstractItemModel::dataChanged, this, &GridView::footerChanged);
        connect(model_, &db::QueryModel::columnVisibilityChanged, this, [this] { layoutGroups(); });
    }
    rebindView();
}

void GridView::rebindView()
{
    delete link_;
    link_ = nullptr;
    if (!model_) return;
    if (groupColumn_ >= 0) {
        if (group_->sourceModel() != model_) group_->setSourceModel(model_);
        group_->setGroupColumn(groupColumn_);
        view_->setModel(group_);
        view_->setRootIsDecorated(true);
        layoutGroups();
        detail_->setSourceModel(nullptr);
    } else if (detailLevel_) {
        group_->setSourceModel(nullptr);
        if (detail_->sourceModel() != model_) detail_->setSourceModel(model_);
        view_->setModel(detail_);
        view_->setRootIsDecorated(true);
        view_->setTreePosition(0);
        // Detail rows are as high as their grids.
        view_->setUniformRowHeights(false);
    } else {
        view_->setModel(model_);
        view_->setRootIsDecorated(false);
        view_->setTreePosition(0);
        group_->setSourceModel(nullptr);
        detail_->setSourceModel(nullptr);
    }
    if (!detailLevel_ || groupColumn_ >= 0) view_->setUniformRowHeights(true);
    link_ = new db::QueryViewLink(view_, model_);
    footerChanged();
}

void GridView::setReadOnly(bool on)
{
    readOnly_ = on;
    if (model_) model_->setReadOnly(on);
    view_->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
}

bool GridView::isReadOnly() const
{
    return readOnly_;
}

void GridView::setGroupColumn(int column, bool hideColumn)
{
    if (model_ && groupColumn_ >= 0 && groupColumn_ != column && groupColumn_ < model_->columnCount()
        && hiddenForGrouping_)
        model_->setColumnVisible(groupColumn_, true);
    groupColumn_ = column;
    hiddenForGrouping_ = false;
    if (model_ && column >= 0 && hideColumn && model_->column(column).visible) {
        model_->setColumnVisible(column, false);
        hiddenForGrouping_ = true;
    }
    rebindView();
    box_->update();
}

void GridView::expandAll()
{
    const db::PhaseScope phase("grids");
    expanded_ = true;
    // Only group rows expand: over the plain rows it would just lay out every row now.
    if (view_->model() == group_) view_->expandAll();
}


void GridView::collapseAll()
{
    expanded_ = false;
    view_->collapseAll();
}

void GridView::addFooterSummary(int column, Summary kind, const QString& format)
{
    footerItems_.push_back({column, kind, format});
    footer_->show();
    footerChanged();
}

void GridView::clearFooterSummaries()
{
    footerItems_.clear();
    footer_->hide();
    footerChanged();
}

void GridView::setFooterVisible(bool on)
{
    footer_->setVisible(on);
}

bool GridView::isFooterVisible() const
{
    return !footer_->isHidden();
}

void GridView::footerChanged()
{
    footer_->invalidate();
}

db::Variant GridView::footerValue(int column) const
{
    for (size_t i = 0; i < footerItems_.size(); ++i)
        if (footerItems_[i].column == column) return footer_->value(i);
    return {};
}

QString GridView::footerText(int column) const
{
    for (size_t i = 0; i < footerItems_.size(); ++i) {
        const FooterItem& f = footerItems_[i];
        if (f.column != column) continue;
        const db::Variant v = footer_->value(i);
        if (v.isNull()) return {};
        QString format = f.format;
        db::Field* field = model_ ? model_->fieldOf(column) : nullptr;
        if (format.isEmpty() && f.kind != Summary::Count && model_) {
            format = model_->column(column).displayFormat;
            if (format.isEmpty() && field) format = field->displayFormat();
        }
        if (v.type() == db::Variant::Type::DateTime)
            return format.isEmpty() ? db::Field::plainText(v) : db::Field::formatDateTime(v.toDateTime(), format);
        if (!isNumber(v)) return v.toString();
        if (format.isEmpty()) return db::Field::plainText(v);
        return db::Field::formatNumber(v.toDouble(), format);
    }
    return {};
}

void GridView::setMultiSelect(bool on)
{
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool GridView::isMultiSelect() const
{
    return view_->selectionMode() == QAbstractItemView::ExtendedSelection;
}

QList<int> GridView::selectedRows(bool currentWhenNone) const
{
    QList<int> rows;
    if (!link_) return rows;
    if (QItemSelectionModel* sel = view_->selectionModel()) {
        for (const QModelIndex& i : sel->selectedIndexes()) {
            const int r = link_->rowOfViewIndex(i);
            if (r >= 0 && !rows.contains(r)) rows << r;
        }
    }
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentWhenNone && currentRow() >= 0) rows << currentRow();
    return rows;
}

void GridView::setRowSelected(int queryRow, bool selected)
{
    QItemSelectionModel* sel = view_->selectionModel();
    const QModelIndex i = viewIndex(queryRow, 0);
    if (!sel || !i.isValid()) return;
    sel->select(i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void GridView::selectAllRows()
{
    QItemSelectionModel* sel = view_->selectionModel();
    if (!sel || !model_) return;
    QItemSelection all;
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QModelIndex i = viewIndex(r, 0);
        if (i.isValid()) all.select(i, i);
    }
    sel->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridView::clearSelection()
{
    if (QItemSelectionModel* sel = view_->selectionModel()) sel->clearSelection();
}

void GridView::invertSelection()
{
    QItemSelectionModel* sel = view_->selectionModel();
    if (!sel || !model_) return;
    const QList<int> before = selectedRows(false);
    QItemSelection other;
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (std::binary_search(before.begin(), before.end(), r)) continue;
        const QModelIndex i = viewIndex(r, 0);
        if (i.isValid()) other.select(i, i);
    }
    sel->select(other, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int GridView::currentRow() const
{
    return link_ ? link_->rowOfViewIndex(view_->currentIndex()) : -1;
}

int GridView::focusedColumn() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() : -1;
}

void GridView::setFocusedColumn(int column)
{
    QModelIndex i = view_->currentIndex();
    if (!i.isValid() && view_->model()) i = view_->model()->index(0, 0);
    if (!i.isValid() || !view_->selectionModel()) return;
    const QModelIndex target = i.siblingAtColumn(column);
    if (!target.isValid()) return;
    view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    view_->scrollTo(target);
}

void GridView::selectNextColumn()
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || (groupColumn_ >= 0 && view_->model() == group_ && group_->isGroupIndex(current)))
        return;
    QHeaderView* h = view_->header();
    const int n = h->count();
    const int visual = h->visualIndex(current.column());
    for (int step = 1; step <= n; ++step) {
        const int logical = h->logicalIndex((visual + step) % n);
        if (h->isSectionHidden(logical)) continue;
        const QModelIndex target = current.siblingAtColumn(logical);
        view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        view_->scrollTo(target);
        return;
    }
}

bool GridView::clickCellButton()
{
    if (!model_) return false;
    QModelIndex i = view_->currentIndex();
    while (i.isValid() && i.model() != model_) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(i.model());
        if (!proxy) return false;
        i = proxy->mapToSource(i);
    }
    if (!i.isValid()) return false;
    // A copy: the button may change the grid's columns.
    const std::function<void()> click = model_->column(i.column()).buttonClick;
    if (!click) return false;
    db::Query* q = model_->dataSet();
    if (q && q->currentRow() != i.row()) q->setRecNo(i.row() + 1);
    ui::guard(click);
    return true;
}

QModelIndex GridView::viewIndex(int queryRow, int column) const
{
    return link_ ? link_->viewIndexOfRow(queryRow, column) : QModelIndex();
}

// ---- detail level ----------------------------------------------------------------------------------

void GridView::setDetailLevel(GridView* level, const QString& masterKeyField, const QString& detailKeyField)
{
    if (detailLevel_ && detailLevel_ != level) detailLevel_->show();
    detailLevel_ = level;
    masterKeyField_ = masterKeyField;
    detailKeyField_ = detailKeyField;
    if (level) level->hide();
    rebindView();
}

void GridView::showDetail(const QModelIndex& masterIndex)
{
    if (!detailLevel_ || !detailLevel_->model() || !model_) return;
    const int row = masterIndex.row();
    const db::Query* q = model_->dataSet();
    const int f = q && q->active() ? q->fieldIndex(masterKeyField_) : -1;
    if (f < 0 || row >= q->rowCount()) return;
    const QModelIndex place = detail_->index(0, 0, masterIndex);
    view_->setFirstColumnSpanned(0, masterIndex, true);
    auto* grid = new DetailTreeView(view_->viewport());
    auto* filter = new DetailFilter(detailLevel_->model(), detailKeyField_, q->valueAt(row, f), grid);
    grid->setModel(filter);
    // Rows are never added or removed here; cells edit as the level's do (its read-only state,
    // columns, lookups and posting at once), on the level's query.
    if (!detailLevel_->isReadOnly()) {
        grid->setItemDelegate(new GridDelegate(detailLevel_));
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    }
    db::QueryModel* columns = detailLevel_->model();
    for (int c = 0; c < columns->columnCount(); ++c) {
        grid->setColumnHidden(c, !columns->column(c).visible);
        if (columns->column(c).width > 0) grid->setColumnWidth(c, columns->column(c).width);
    }
    // The grid follows its rows: a reopened detail data set may hold more or fewer of them.
    auto fit = [this, grid] {
        grid->setFixedHeight(grid->fittingHeight());
        view_->doItemsLayout();
    };
    connect(filter, &QAbstractItemModel::modelReset, grid, fit);
    connect(filter, &QAbstractItemModel::rowsInserted, grid, fit);
    connect(filter, &QAbstractItemModel::rowsRemoved, grid, fit);
    grid->setFixedHeight(grid->fittingHeight());
    view_->setIndexWidget(place, grid);
}

void GridView::expandRow(int queryRow)
{
    const QModelIndex i = viewIndex(queryRow, 0);
    if (i.isValid()) view_->expand(i);
}

void GridView::collapseRow(int queryRow)
{
    const QModelIndex i = viewIndex(queryRow, 0);
    if (i.isValid()) view_->collapse(i);
}

bool GridView::isRowExpanded(int queryRow) const
{
    const QModelIndex i = viewIndex(queryRow, 0);
    return i.isValid() && view_->model() == detail_ && view_->isExpanded(i);
}

void GridView::collapseFocusedRow()
{
    const db::Query* q = model_ ? model_->dataSet() : nullptr;
    if (q && q->active() && q->currentRow() >= 0) collapseRow(q->currentRow());
}

QAbstractItemView* GridView::detailView(int queryRow) const
{
    if (view_->model() != detail_ || !isRowExpanded(queryRow)) return nullptr;
    return qobject_cast<QAbstractItemView*>(view_->indexWidget(detail_->index(0, 0, viewIndex(queryRow, 0))));
}

// ---- group-by box, menus, empty text ----------------------------------------------------------

void GridView::setGroupByBoxVisible(bool on)
{
    box_->setVisible(on);
}

bool GridView::isGroupByBoxVisible() const
{
    return !box_->isHidden();
}

bool GridView::overGroupByBox(const QPoint& globalPos) const
{
    return box_->isVisible() && box_->rect().contains(box_->mapFromGlobal(globalPos));
}

QString GridView::noDataText()
{
    return gridText(GridText::NoData);
}

QMenu* GridView::createColumnMenu(int column, QWidget* parent)
{
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("GridColumnMenu"));
    const bool hasColumn = model_ && column >= 0 && column < model_->columnCount();
    if (hasColumn && column != groupColumn_)
        ui::connect(m->addAction(gridText(GridText::GroupByThisField)), &QAction::triggered, this, [this, column] {
            setGroupColumn(column);
            expandAll();
        });
    if (groupColumn_ >= 0)
        ui::connect(m->addAction(gridText(GridText::RemoveFromGrouping)), &QAction::triggered, this,
                    [this] { setGroupColumn(-1); });
    QAction* box = m->addAction(gridText(GridText::GroupByBox));
    box->setCheckable(true);
    box->setChecked(isGroupByBoxVisible());
    ui::connect(box, &QAction::triggered, this, [this](bool on) { setGroupByBoxVisible(on); });
    if (!footerItems_.empty()) {
        QAction* footer = m->addAction(gridText(GridText::Footer));
        footer->setCheckable(true);
        footer->setChecked(isFooterVisible());
        ui::connect(footer, &QAction::triggered, this, [this](bool on) { setFooterVisible(on); });
    }
    m->addSeparator();
    if (hasColumn)
        ui::connect(m->addAction(gridText(GridText::BestFit)), &QAction::triggered, this,
                    [this, column] { view_->resizeColumnToContents(column); });
    ui::connect(m->addAction(gridText(GridText::BestFitAllColumns)), &QAction::triggered, this, [this] {
        for (int c = 0; c < header_->count(); ++c)
            if (!header_->isSectionHidden(c)) view_->resizeColumnToContents(c);
    });
    if (groupColumn_ >= 0) {
        m->addSeparator();
        ui::connect(m->addAction(gridText(GridText::FullExpand)), &QAction::triggered, this, [this] { expandAll(); });
        ui::connect(m->addAction(gridText(GridText::FullCollapse)), &QAction::triggered, this, [this] { collapseAll(); });
    }
    return m;
}

QMenu* GridView::createFooterMenu(int column, QWidget* parent)
{
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("GridFooterMenu"));
    std::optional<Summary> current;
    for (const FooterItem& f : footerItems_)
        if (f.column == column) current = f.kind;
    const db::Field* field = model_ ? model_->fieldOf(column) : nullptr;
    const bool numeric = field && (field->dataType() == db::Variant::Type::Integer
                                   || field->dataType() == db::Variant::Type::Decimal);
    auto* group = new QActionGroup(m);
    auto item = [&](GridText text, std::optional<Summary> kind, bool enabled) {
        QAction* a = m->addAction(gridText(text));
        a->setCheckable(true);
        a->setChecked(current == kind);
        a->setEnabled(enabled);
        group->addAction(a);
        ui::connect(a, &QAction::triggered, this, [this, column, kind] { setFooterSummary(column, kind); });
    };
    item(GridText::SummaryNone, std::nullopt, true);
    item(GridText::SummarySum, Summary::Sum, numeric);
    item(GridText::SummaryMin, Summary::Min, true);
    item(GridText::SummaryMax, Summary::Max, true);
    item(GridText::SummaryCount, Summary::Count, true);
    item(GridText::SummaryAverage, Summary::Average, numeric);
    return m;
}

void GridView::setFooterSummary(int column, std::optional<Summary> kind)
{
    auto it = std::find_if(footerItems_.begin(), footerItems_.end(), [column](const FooterItem& f) { return f.column == column; });
    if (it != footerItems_.end()) {
        // A screen's format (",0.000", "Total:,0") stays with the kind it was made for.
        if (kind && it->kind == *kind) return;
        footerItems_.erase(it);
    }
    if (kind) footerItems_.push_back({column, *kind, QString()});
    footerChanged();
}

// ---- GroupByBox -------------------------------------------------------------------------------

GroupByBox::GroupByBox(GridView* grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("GroupByBox"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
}

QString GroupByBox::text() const
{
    const int column = grid_->groupColumn();
    if (column < 0 || !grid_->model()) return gridText(GridText::GroupByBoxHint);
    return grid_->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QRect GroupByBox::captionRect() const
{
    if (grid_->groupColumn() < 0) return {};
    const QFontMetrics fm(font());
    return {8, 5, fm.horizontalAdvance(text()) + 20, fm.height() + 8};
}

QSize GroupByBox::sizeHint() const
{
    return {0, fontMetrics().height() + 18};
}

void GroupByBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (grid_->groupColumn() < 0) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = captionRect();
    opt.text = text();
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
}

void GroupByBox::mousePressEvent(QMouseEvent* e)
{
    draggingCaption_ = e->button() == Qt::LeftButton && captionRect().contains(e->position().toPoint());
    QWidget::mousePressEvent(e);
}

void GroupByBox::mouseReleaseEvent(QMouseEvent* e)
{
    // The grouping column's caption dragged out of the box ends the grouping.
    const bool out = draggingCaption_ && !rect().contains(e->position().toPoint());
    draggingCaption_ = false;
    if (out) guard([this] { grid_->setGroupColumn(-1); });
    QWidget::mouseReleaseEvent(e);
}

void GroupByBox::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = grid_->createColumnMenu(-1, this);
    menu->exec(e->globalPos());
    delete menu;
}

} // namespace pcp::ui

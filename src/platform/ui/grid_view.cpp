/*
 * Shows database query rows in a grid widget, GridView, built on a QTreeView. The view's model is
 * one of three: the query model itself, a GroupProxyModel that nests rows in sorted groups (with
 * footer rows if enabled), or a DetailProxyModel that gives each row one child slot where an
 * embedded read-only or editable grid of a detail level is placed. rebindView is the central step:
 * it picks the view's model, recreates the QueryViewLink that maps query rows to view indices, and
 * refits the tree column and footers; most setters end by calling it. Column summaries are
 * computed on demand by computeSummary and cached both in GridFooter and in each group node, and
 * footerChanged clears both caches. BandedHeader and GroupByBox turn header drags into grouping
 * levels through the grid's addGroupColumn and removeGroupColumn.
 */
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
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace pcp::ui {

namespace {

// True only for integer and decimal variants, the two types that compareValues and summaryText
// handle as numbers.
bool isNumber(const db::Variant& v)
{
    return v.type() == db::Variant::Type::Integer || v.type() == db::Variant::Type::Decimal;
}

// Ascending order of values: nulls first, numbers and dates by value, text as people sort it.
int compareValues(const db::Variant& a, const db::Variant& b)
{
    // Nulls sort first: when a is null and b is not, the result is 0 - 1 = -1; when only b is null
    // it is 1 - 0 = 1; two nulls compare equal.
    if (a.isNull() || b.isNull()) return int(!a.isNull()) - int(!b.isNull());
    // An integer against a decimal compares as doubles, so 2 and 2.0 are equal.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.type() == db::Variant::Type::DateTime && b.type() == db::Variant::Type::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Any other mix, such as a number against text, compares the string forms in the locale's
    // order.
    return QString::localeAwareCompare(a.toString(), b.toString());
}

// Reads the typed database value that the query model exposes under ValueRole, not the formatted
// display text.
db::Variant valueOf(const QModelIndex& i)
{
    return i.data(db::QueryModel::ValueRole).value<db::Variant>();
}

} // namespace

// ---- GroupProxyModel --------------------------------------------------------------------------
// Every index carries the node of its parent (the root for the top level). A node at the deepest
// level holds data rows; any other node holds groups, each followed by its footer when footers
// are on.

struct GroupProxyModel::Node {
    Node* parent = nullptr;
    int level = 0; // 0 the root, 1 the outermost groups, ...
    int row = 0;   // the group row's position among its parent's rows
    // The typed value of the first row that formed the group; it is used only to sort sibling
    // groups.
    db::Variant value;
    // The group column's display text, the key rows are grouped by and what sourceDataChanged
    // compares against to detect a row changing group.
    QString text;
    // Child groups in sorted order; empty for a leaf.
    std::vector<Node*> groups;
    std::vector<int> rows; // every source row below, in display order
    // Footer texts per column, filled lazily by data() and cleared by invalidateFooters or when a
    // row beneath changes; mutable because data() is const.
    mutable QHash<int, QString> footerCache;
};

GroupProxyModel::GroupProxyModel(QObject* parent) : QAbstractProxyModel(parent)
{
    // An empty root is built at once, so root_ is never null, even before any source is set.
    rebuild();
}

GroupProxyModel::~GroupProxyModel() = default;

void GroupProxyModel::setSourceModel(QAbstractItemModel* source)
{
    // The reset opened here is closed by the regroup call at the end, after the source is swapped.
    beginResetModel();
    // Old connections are cut first so the previous source's signals no longer reset this proxy.
    for (auto& c : connections_) disconnect(c);
    connections_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Each structural change of the source becomes a full reset: the about-to signal opens it
        // and the matching done signal regroups, which closes it. Only value changes go through
        // sourceDataChanged and may keep the layout.
        auto begin = [this] { beginResetModel(); };
        auto end = [this] { regroup(); };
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
}

void GroupProxyModel::setGroupColumns(const QList<int>& columns)
{
    // An identical list returns early, avoiding a reset that would collapse the view; otherwise
    // the reset opened here is closed by regroup.
    if (columns == groupColumns_) return;
    beginResetModel();
    groupColumns_ = columns;
    regroup();
}

void GroupProxyModel::setGroupColumn(int column)
{
    // A negative column means no grouping at all.
    setGroupColumns(column < 0 ? QList<int>() : QList<int>{column});
}

void GroupProxyModel::setGroupFooters(bool on)
{
    // Unchanged state returns early; a change alters how many proxy rows each group takes, so the
    // model resets.
    if (on == footers_) return;
    beginResetModel();
    footers_ = on;
    regroup();
}

// Ends the reset begun by the caller.
void GroupProxyModel::regroup()
{
    rebuild();
    endResetModel();
    // regrouped lets the grid relayout its tree column and expansion after the new tree is in
    // place.
    Q_EMIT regrouped();
}

void GroupProxyModel::rebuild()
{
    // nodes_ owns every Node, so clearing it frees the whole tree; the pointers in groups, parent
    // links and leafOf_ all die with it, hence all three tables are cleared together.
    nodes_.clear();
    leafOf_.clear();
    posInLeaf_.clear();
    nodes_.push_back(std::make_unique<Node>());
    root_ = nodes_.front().get();
    QAbstractItemModel* src = sourceModel();
    if (!src) return;
    const int n = src->rowCount();
    // The root starts with every source row in source order; build then splits it level by level.
    root_->rows.resize(size_t(n));
    for (int r = 0; r < n; ++r) root_->rows[size_t(r)] = r;
    build(root_);
    // leafOf_ and posInLeaf_ give mapFromSource a constant-time lookup. Example: four rows whose
    // group texts are A, B, A, B give leaf A = [0, 2] and leaf B = [1, 3], so source row 2 maps to
    // position 1 under A.
    leafOf_.assign(size_t(n), nullptr);
    posInLeaf_.assign(size_t(n), -1);
    for (const auto& node : nodes_) {
        // With no group columns the root is itself a leaf, so each row maps to the root at its own
        // source position.
        if (!isLeaf(node.get())) continue;
        for (size_t p = 0; p < node->rows.size(); ++p) {
            leafOf_[size_t(node->rows[p])] = node.get();
            posInLeaf_[size_t(node->rows[p])] = int(p);
        }
    }
}

void GroupProxyModel::build(Node* node)
{
    if (isLeaf(node)) return;
    // A node at level n splits by groupColumns_[n]; leaves returned above, so n is always a valid
    // position in the list here.
    const int column = groupColumns_.at(node->level);
    QAbstractItemModel* src = sourceModel();
    std::vector<Node*> groups;
    QHash<QString, Node*> byText;
    // Rows are grouped by display text, so values that format alike share a group; groups are
    // created in the order their first row appears.
    for (const int r : node->rows) {
        const QModelIndex i = src->index(r, column);
        const QString text = i.data(Qt::DisplayRole).toString();
        Node* g = byText.value(text);
        if (!g) {
            nodes_.push_back(std::make_unique<Node>());
            g = nodes_.back().get();
            g->parent = node;
            g->level = node->level + 1;
            g->value = valueOf(i);
            g->text = text;
            byText.insert(text, g);
            groups.push_back(g);
        }
        g->rows.push_back(r);
    }
    // stable_sort keeps first-appearance order among groups whose values compare equal.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Node* a, const Node* b) { return compareValues(a->value, b->value) < 0; });
    node->groups = groups;
    // The node's rows are rebuilt as the concatenation of its sorted groups' rows, so root_->rows
    // ends up as the top-to-bottom display order of all data rows.
    node->rows.clear();
    for (size_t i = 0; i < groups.size(); ++i) {
        // With footers each group takes two proxy rows, its group row at 2i and its footer at 2i +
        // 1; for example the third group sits at row 4 with its footer at row 5.
        groups[i]->row = footers_ ? int(2 * i) : int(i);
        build(groups[i]);
        node->rows.insert(node->rows.end(), groups[i]->rows.begin(), groups[i]->rows.end());
    }
}

bool GroupProxyModel::isLeaf(const Node* node) const
{
    // A node is a leaf once its level reaches the number of group columns; with no grouping the
    // root, at level 0, is the only leaf.
    return node->level >= groupColumns_.size();
}

int GroupProxyModel::childCount(const Node* node) const
{
    // A leaf's children are its data rows; other nodes show one row per group, or two when footers
    // are on.
    if (isLeaf(node)) return int(node->rows.size());
    return int(node->groups.size()) * (footers_ ? 2 : 1);
}

// The group whose group row or footer row is `row` of `parent`.
GroupProxyModel::Node* GroupProxyModel::groupAt(const Node* parent, int row) const
{
    if (isLeaf(parent) || row < 0) return nullptr;
    // Row 5 with footers on is the footer of group 2 (5 / 2); without footers it is group 5.
    // Out-of-range rows give null.
    const size_t g = size_t(footers_ ? row / 2 : row);
    return g < parent->groups.size() ? parent->groups[g] : nullptr;
}

GroupProxyModel::Node* GroupProxyModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid()) return nullptr;
    // An index stores its parent node, so the node it stands for is found by its row among the
    // parent's groups; data rows give null.
    return groupAt(static_cast<const Node*>(index.internalPointer()), index.row());
}

GroupProxyModel::RowKind GroupProxyModel::rowKind(const QModelIndex& index) const
{
    const auto* parent = index.isValid() ? static_cast<const Node*>(index.internalPointer()) : nullptr;
    if (!parent || isLeaf(parent)) return RowKind::Data;
    // With footers on, odd rows under a non-leaf node are footers and even rows are group rows.
    return footers_ && index.row() % 2 == 1 ? RowKind::Footer : RowKind::Group;
}

QModelIndex GroupProxyModel::footerIndex(const QModelIndex& group) const
{
    if (!footers_ || !isGroupIndex(group)) return {};
    // A footer is the row right after its group row, under the same parent node, in column 0.
    return createIndex(group.row() + 1, 0, group.internalPointer());
}

const std::vector<int>& GroupProxyModel::rowsUnder(const QModelIndex& groupOrFooter) const
{
    // A static empty vector lets a reference be returned for indices that are neither group nor
    // footer rows.
    static const std::vector<int> none;
    const Node* node = nodeOf(groupOrFooter);
    return node ? node->rows : none;
}

const std::vector<int>& GroupProxyModel::displayOrder() const
{
    // A reference into the tree; the next rebuild frees the node it belongs to, so callers copy it
    // if they keep it.
    return root_->rows;
}

int GroupProxyModel::groupCount() const
{
    return int(root_->groups.size());
}

QString GroupProxyModel::groupText(int group) const
{
    // at() throws std::out_of_range for a bad group number, unlike groupIndex, which returns an
    // invalid index.
    return nodeText(root_->groups.at(size_t(group)));
}

const std::vector<int>& GroupProxyModel::groupRows(int group) const
{
    return root_->groups.at(size_t(group))->rows;
}

QModelIndex GroupProxyModel::groupIndex(int group) const
{
    if (group < 0 || size_t(group) >= root_->groups.size()) return {};
    // Top-level groups carry root_ as their parent pointer, matching what index() creates.
    return createIndex(root_->groups[size_t(group)]->row, 0, root_);
}

QString GroupProxyModel::nodeText(const Node* node) const
{
    // A node at level n was grouped by column n - 1; the root gives -1.
    const int column = groupColumns_.value(node->level - 1, -1);
    const QString caption = sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    // For a group of a column captioned City whose text is Lisbon this yields "City : Lisbon".
    return caption + QStringLiteral(" : ") + node->text;
}

void GroupProxyModel::invalidateFooters()
{
    for (const auto& node : nodes_) node->footerCache.clear();
}

void GroupProxyModel::sourceDataChanged(const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles)
{
    if (!tl.isValid() || !br.isValid()) return;
    bool grouping = false;
    // Only a change that touches a grouping column can move a row into another group.
    for (const int c : groupColumns_) grouping = grouping || (c >= tl.column() && c <= br.column());
    if (grouping) {
        // A row may have changed group: regroup when any of its texts differs from its group's.
        bool moved = false;
        for (int r = tl.row(); r <= br.row() && !moved; ++r) {
            // A row absent from leafOf_ is beyond the last rebuild, so it forces a regroup.
            const Node* node = size_t(r) < leafOf_.size() ? leafOf_[size_t(r)] : nullptr;
            moved = !node;
            // Walks from the row's leaf up to the root, comparing each level's column text with
            // its node's text; the node at level n checks groupColumns_[n - 1].
            for (; node && node != root_ && !moved; node = node->parent)
                moved = sourceModel()->index(r, groupColumns_.at(node->level - 1)).data().toString() != node->text;
        }
        if (moved) {
            beginResetModel();
            regroup();
            return;
        }
    }
    // Rows that stay put are reported one by one, because a contiguous source range can be
    // scattered across different groups.
    for (int r = tl.row(); r <= br.row(); ++r) {
        const QModelIndex a = mapFromSource(sourceModel()->index(r, tl.column()));
        const QModelIndex b = mapFromSource(sourceModel()->index(r, br.column()));
        if (a.isValid() && b.isValid()) Q_EMIT dataChanged(a, b, roles);
    }
    if (!footers_ || groupColumns_.isEmpty()) return;
    // The footers of the groups holding the rows summarize them again.
    QSet<const Node*> changed;
    // Every ancestor up to the root is collected, since each level's footer summarizes all rows
    // beneath it, nested groups included.
    for (int r = tl.row(); r <= br.row(); ++r)
        for (const Node* node = size_t(r) < leafOf_.size() ? leafOf_[size_t(r)] : nullptr; node && node != root_;
             node = node->parent)
            changed.insert(node);
    for (const Node* node : changed) {
        node->footerCache.clear();
        // The footer row is at node->row + 1 under the node's parent and spans every column.
        Q_EMIT dataChanged(createIndex(node->row + 1, 0, node->parent),
                           createIndex(node->row + 1, columnCount() - 1, node->parent));
    }
}

bool GroupProxyModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex GroupProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount()) return {};
    // Children exist only under the root and under group rows; footer and data rows as parents
    // give null and so an invalid index. The parent node is stored as the internal pointer.
    const Node* node = parent.isValid() ? (rowKind(parent) == RowKind::Group ? nodeOf(parent) : nullptr) : root_;
    if (!node || row >= childCount(node)) return {};
    return createIndex(row, column, node);
}

QModelIndex GroupProxyModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return {};
    const auto* node = static_cast<const Node*>(child.internalPointer());
    // Top-level rows point at root_ and have no parent; otherwise the parent is the node's own
    // group row, located under the node's parent.
    if (!node || node == root_) return {};
    return createIndex(node->row, 0, node->parent);
}

int GroupProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!sourceModel()) return 0;
    if (!parent.isValid()) return childCount(root_);
    // Only column 0 of a group row has children, the usual tree model convention.
    if (parent.column() != 0 || rowKind(parent) != RowKind::Group) return 0;
    const Node* node = nodeOf(parent);
    return node ? childCount(node) : 0;
}

int GroupProxyModel::columnCount(const QModelIndex&) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

QModelIndex GroupProxyModel::mapToSource(const QModelIndex& proxy) const
{
    if (!proxy.isValid() || !sourceModel()) return {};
    const auto* node = static_cast<const Node*>(proxy.internalPointer());
    // Only rows under a leaf map to the source; group and footer rows have none.
    if (!node || !isLeaf(node) || size_t(proxy.row()) >= node->rows.size()) return {};
    return sourceModel()->index(node->rows[size_t(proxy.row())], proxy.column());
}

QModelIndex GroupProxyModel::mapFromSource(const QModelIndex& source) const
{
    if (!source.isValid() || size_t(source.row()) >= leafOf_.size()) return {};
    Node* leaf = leafOf_[size_t(source.row())];
    if (!leaf) return {};
    // The proxy row comes from posInLeaf_; the column is passed through unchanged.
    return createIndex(posInLeaf_[size_t(source.row())], source.column(), leaf);
}

QVariant GroupProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    switch (rowKind(index)) {
    case RowKind::Data:
        return mapToSource(index).data(role);
    case RowKind::Group:
        switch (role) {
        case Qt::DisplayRole:
            if (const Node* node = nodeOf(index)) return nodeText(node);
            return {};
        case Qt::FontRole: {
            QFont f;
            // Group rows read bold; other roles stay empty, so they show no decoration or
            // alignment from the source.
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    case RowKind::Footer: {
        const Node* node = nodeOf(index);
        if (!node) return {};
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        // Without the footerText callback every footer cell stays blank.
        if (role != Qt::DisplayRole || !footerText) return {};
        const auto it = node->footerCache.constFind(index.column());
        if (it != node->footerCache.constEnd()) return *it;
        // footerText receives every source row under the group, nested subgroups included, and the
        // result is kept until the cache is cleared.
        const QString text = footerText(index.column(), node->rows);
        node->footerCache.insert(index.column(), text);
        return text;
    }
    }
    return {};
}

Qt::ItemFlags GroupProxyModel::flags(const QModelIndex& index) const
{
    // Group rows can be current and selected but never edited; data rows take the source's flags
    // through the base proxy.
    switch (index.isValid() ? rowKind(index) : RowKind::Data) {
    case RowKind::Group: return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Never current nor selected: the keys and clicks pass over it.
    case RowKind::Footer: return Qt::NoItemFlags;
    case RowKind::Data: break;
    }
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
    // Old connections are cut before the reset so the previous source can't trigger resets on this
    // proxy.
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
                                       // Detail slots have no source cells, so mapFromSource
                                       // yields only top-level indices for these ranges.
                                       Q_EMIT dataChanged(mapFromSource(tl), mapFromSource(br), roles);
                                   }));
    connections_.push_back(connect(source, &QAbstractItemModel::headerDataChanged, this, &DetailProxyModel::headerDataChanged));
}

QModelIndex DetailProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!sourceModel() || row < 0 || column < 0 || column >= columnCount()) return {};
    // Top-level rows pass through row for row, so a proxy row equals its source row.
    if (!parent.isValid()) return row < sourceModel()->rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (isDetailIndex(parent) || parent.column() != 0 || row != 0) return {};
    // Only column 0 of a top-level row has a child, always at row 0; for parent row 4 the child
    // carries id 5, from which parent() recovers row 4.
    return createIndex(0, column, quintptr(parent.row()) + 1);
}

QModelIndex DetailProxyModel::parent(const QModelIndex& child) const
{
    if (!isDetailIndex(child)) return {};
    // Subtracting one recovers the master row; the parent is always its column 0.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int DetailProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!sourceModel()) return 0;
    if (!parent.isValid()) return sourceModel()->rowCount();
    // Each top-level row in column 0 has exactly one child, the slot where showDetail places the
    // detail grid; slots themselves have none.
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
    // The slot carries no data of its own; its content is the index widget placed over it.
    if (isDetailIndex(index)) return {};
    return QAbstractProxyModel::data(index, role);
}

bool DetailProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (isDetailIndex(index) || !sourceModel()) return false;
    // Writes go straight to the source at the same row and column.
    return sourceModel()->setData(mapToSource(index), value, role);
}

Qt::ItemFlags DetailProxyModel::flags(const QModelIndex& index) const
{
    // Enabled only, so the slot can be neither selected nor edited.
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
        // Rows are read straight from the query by model row number; a row is kept only when the
        // query is active, has the key field, and that row's key text equals the master's.
        return f >= 0 && row < q->rowCount() && db::Field::plainText(q->valueAt(row, f)) == key_;
    }

private:
    // A guarded pointer: once the query model is destroyed it reads null and every row is
    // rejected.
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
        // No scroll bars of its own: the host row is sized to show every row through
        // fittingHeight.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Header, every row (at least one line for the empty text) and the frame.
    int fittingHeight() const
    {
        const int rows = model() ? model()->rowCount() : 0;
        // The line height is the first row's hint but never below the font height plus 4; for
        // example a hint of 18 and a font height of 16 give 20, and with a 24-pixel header, three
        // rows and a 1-pixel frame the total is 24 + 60 + 2 + 2 = 88.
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
    // Band captions span several sections, so resizing or moving any one section repaints the
    // whole viewport.
    auto repaint = [this] { viewport()->update(); };
    connect(this, &QHeaderView::sectionResized, this, repaint);
    connect(this, &QHeaderView::sectionMoved, this, repaint);
}

void BandedHeader::addBand(const QString& caption, int firstColumn, int lastColumn)
{
    // Bands are stored with first <= last whichever order they are given in; overlaps are kept,
    // and bandOf returns the first band that matches.
    bands_.push_back({caption, std::min(firstColumn, lastColumn), std::max(firstColumn, lastColumn)});
    // The height doubles once a band exists, so the layout asks for a new size.
    updateGeometry();
    viewport()->update();
}

void BandedHeader::setBandCaption(int band, const QString& caption)
{
    // at() throws for a band number out of range.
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
    // Bands hold logical column numbers, so a band follows its columns when sections are moved.
    for (size_t b = 0; b < bands_.size(); ++b)
        if (column >= bands_[b].firstColumn && column <= bands_[b].lastColumn) return int(b);
    return -1;
}

int BandedHeader::rowHeight() const
{
    // The base header's height is one row of section captions; sizeHint doubles it when bands
    // exist.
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
    // Sections in no band keep the full height, their captions centred across both rows.
    if (bands_.empty() || bandOf(logicalIndex) < 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Banded sections paint only the bottom row; paintEvent draws the band captions in the top
    // row.
    const int bottom = std::min(rowHeight(), rect.height());
    QHeaderView::paintSection(painter, QRect(rect.x(), rect.bottom() - bottom + 1, rect.width(), bottom), logicalIndex);
}

void BandedHeader::mousePressEvent(QMouseEvent* e)
{
    // The section and its screen position are recorded at press, because the base class may move
    // the section while it is dragged.
    pressedSection_ = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint()) : -1;
    pressedVisual_ = pressedSection_ >= 0 ? visualIndex(pressedSection_) : -1;
    QHeaderView::mousePressEvent(e);
}

void BandedHeader::mouseReleaseEvent(QMouseEvent* e)
{
    const int section = pressedSection_, visual = pressedVisual_;
    pressedSection_ = -1;
    // A drop counts only when a left drag begun on a section ends outside the header viewport and
    // dropTarget accepts that global point.
    const bool dropped = section >= 0 && e->button() == Qt::LeftButton
                         && !viewport()->rect().contains(e->position().toPoint()) && dropTarget
                         && dropTarget(e->globalPosition().toPoint());
    // The base class finishes its own drag first, which may already have moved the section.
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
    // top is the height of the band row, everything above the bottom row of section captions.
    const int top = std::max(0, viewport()->height() - rowHeight());
    for (const Band& b : bands_) {
        int left = INT_MAX, right = INT_MIN;
        // The band spans from its leftmost to its rightmost shown section; hidden sections are
        // skipped and columns past count() ignored.
        for (int c = b.firstColumn; c <= b.lastColumn && c < count(); ++c) {
            if (isSectionHidden(c)) continue;
            const int x = sectionViewportPosition(c);
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(c));
        }
        // A band whose sections are all hidden draws nothing.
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
        // Enter moves to the next cell only when the grid asks for it; otherwise the tree view
        // handles the key as usual.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier && grid
            && grid->enterMovesToNextCell()) {
            grid->selectNextCell();
            e->accept();
            return;
        }
        QTreeView::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        QTreeView::paintEvent(e);
        // With no top-level rows the empty-grid text is drawn over the viewport after the normal
        // paint.
        if (model() && model()->rowCount() > 0) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop, GridView::noDataText());
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Drawing is left to the base view unless the model is a GroupProxyModel and the row is a
        // group or footer row.
        auto* groups = qobject_cast<const GroupProxyModel*>(index.model());
        const GroupProxyModel::RowKind kind = groups ? groups->rowKind(index) : GroupProxyModel::RowKind::Data;
        if (kind == GroupProxyModel::RowKind::Data) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // Group and footer rows are painted across the whole viewport width, ignoring column
        // borders.
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        if (kind == GroupProxyModel::RowKind::Footer) {
            // A group footer: the group's summaries under their columns, as the grid's footer.
            painter->fillRect(row, palette().color(QPalette::Button));
            painter->setPen(palette().color(QPalette::ButtonText));
            for (int c = 0; c < header()->count(); ++c) {
                if (header()->isSectionHidden(c)) continue;
                // Each footer cell's text comes from the proxy's data(), which computes and caches
                // the group summary.
                const QString text = index.siblingAtColumn(c).data().toString();
                if (text.isEmpty()) continue;
                // The same 3-pixel inset and boxed look as GridFooter, so group footers line up
                // with the grid's footer.
                const QRect r(header()->sectionViewportPosition(c) + 3, row.y() + 1, header()->sectionSize(c) - 6,
                              row.height() - 2);
                painter->drawRect(r.adjusted(-2, 0, 1, -1));
                painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, text);
            }
            painter->setPen(palette().color(QPalette::Mid));
            painter->drawLine(row.bottomLeft(), row.bottomRight());
            return;
        }
        // A group row: branch indicator where the tree column starts (one step in per level),
        // then "Caption : value".
        int depth = 0;
        // depth counts ancestor groups: 0 for a top-level group, 1 for one nested inside it.
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) ++depth;
        // For a nested group (depth 1) with indentation 20 and the tree column at x 0, the branch
        // is drawn at x 20 and the caption starts at x 42.
        const int left = header()->sectionViewportPosition(treePosition() < 0 ? 0 : treePosition()) + depth * indentation();
        const QModelIndex cur = currentIndex();
        // Row and parent are compared instead of the index itself, because the current index may
        // sit on another column of the same group row.
        const bool current = cur.isValid() && cur.row() == index.row() && cur.parent() == index.parent();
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
        // The view index is followed through every proxy to the query model; a column with no
        // field behind it gets the standard editor.
        db::Field* f = m && src.isValid() ? m->fieldOf(src.column()) : nullptr;
        if (!f) return QStyledItemDelegate::createEditor(parent, option, index);
        const db::QueryModel::Column& c = m->column(src.column());
        // A lookup column with an active lookup query gets a combo box of every lookup row: the
        // text from the result field, the item data the key value.
        if (c.lookupSource && c.lookupSource->active()) {
            auto* box = new QComboBox(parent);
            db::Query* l = c.lookupSource;
            const int key = l->fieldIndex(c.lookupKeyField), shown = l->fieldIndex(c.lookupResultField);
            // Without the key field the combo stays empty; without the result field its items have
            // empty texts.
            for (int r = 0; key >= 0 && r < l->rowCount(); ++r)
                box->addItem(shown >= 0 ? l->field(shown).formatValue(l->valueAt(r, shown)) : QString(),
                             QVariant::fromValue(l->valueAt(r, key)));
            return box;
        }
        if (f->dataType() == db::Variant::Type::DateTime) {
            const QString format = c.displayFormat.isEmpty() ? f->displayFormat() : c.displayFormat;
            // A display format containing an hour letter gets a date-time editor with hours and
            // minutes; any other format gets the date editor that may be empty.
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
            // createEditor is const, so closeEditor, a signal, is emitted through a non-const
            // pointer to this delegate.
            auto* delegate = const_cast<GridDelegate*>(this);
            GridView* grid = grid_;
            QObject::connect(botao, &QAction::triggered, e, [delegate, e, grid] {
                Q_EMIT delegate->closeEditor(e, QAbstractItemDelegate::NoHint);
                grid->clickCellButton();
            });
        }
        // Text fields with a positive size cap the typed length; numbers are aligned right as in
        // the grid.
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
            // The last item whose key text matches is chosen; a null value or no match leaves no
            // item chosen (-1).
            for (int i = 0; i < box->count() && !v.isNull(); ++i)
                if (db::Field::plainText(box->itemData(i).value<db::Variant>()) == db::Field::plainText(v)) found = i;
            box->setCurrentIndex(found);
        } else if (auto* d = qobject_cast<DateEdit*>(editor)) {
            d->setValue(v.isNull() ? QDate() : v.toDateTime().date());
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(editor)) {
            // A null date-time opens at midnight today, since QDateTimeEdit has no empty state.
            dt->setDateTime(v.isNull() ? QDateTime(QDate::currentDate(), QTime(0, 0)) : v.toDateTime());
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            // The editor shows the value's plain text, not its display format, and selects it so
            // typing replaces it.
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
            // No chosen item writes a null value.
            if (box->currentIndex() >= 0) v = box->currentData().value<db::Variant>();
        } else if (auto* d = qobject_cast<DateEdit*>(editor)) {
            // An empty date writes null; any date is written as midnight of that day.
            if (d->value().isValid()) v = QDateTime(d->value(), QTime(0, 0));
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(editor)) {
            v = dt->dateTime();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            // Typed text is handed over as a text variant for the model to convert to the field's
            // type.
            v = e->text();
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // Every editor's value reaches the model as a db::Variant wrapped in a QVariant under
        // EditRole.
        model->setData(index, QVariant::fromValue(v), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Enter in a cell's editor goes to the next cell when the grid says so (moving the
        // current cell writes and closes the editor).
        if (event->type() == QEvent::KeyPress && grid_->enterMovesToNextCell()) {
            auto* k = static_cast<QKeyEvent*>(event);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier
                && qobject_cast<QWidget*>(object)) {
                // selectNextCell moves the current index, which makes the view commit and close
                // the editor; it returns false on the last shown column of the last row.
                if (!grid_->selectNextCell()) {
                    // The last cell: the edit is written and the cell stays.
                    Q_EMIT commitData(static_cast<QWidget*>(object));
                    Q_EMIT closeEditor(static_cast<QWidget*>(object), QAbstractItemDelegate::NoHint);
                }
                // Enter is consumed in both cases, so the view does not handle it again.
                return true;
            }
        }
        // F3 in a cell's editor presses the cell's button.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3)
            if (auto* e = qobject_cast<QLineEdit*>(object))
                for (QAction* a : e->actions())
                    if (a->objectName() == QLatin1String("botaoCelula")) {
                        // The action named botaoCelula is the one createEditor adds for a column
                        // with a button.
                        a->trigger();
                        return true;
                    }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QModelIndex sourceIndex(QModelIndex i)
    {
        // Proxies are unwrapped one after another until a model that is not a proxy is reached;
        // the result is valid only when that model is a db::QueryModel.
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

// ---- Summaries --------------------------------------------------------------------------------

namespace {
// A summary of a column over the query's rows (all, or the rows given): sums skip null values,
// counts count rows; min, max and average are null without values.
db::Variant computeSummary(const db::QueryModel* m, int column, GridView::Summary kind, const std::vector<int>* rows)
{
    const db::Query* q = m ? m->dataSet() : nullptr;
    // With no active query, Count is 0 and every other kind is null.
    if (!q || !q->active()) return kind == GridView::Summary::Count ? db::Variant(0) : db::Variant();
    // When rows are given only those are read, skipping ones out of range; otherwise every query
    // row is read.
    const int n = rows ? int(rows->size()) : q->rowCount();
    // Count is the number of rows, nulls included, and needs no field.
    if (kind == GridView::Summary::Count) return db::Variant(n);
    // The column's field is looked up by name in the query, so values come from the query, not
    // from the model's display.
    const int fi = column >= 0 && column < m->columnCount() ? q->fieldIndex(m->column(column).fieldName) : -1;
    if (fi < 0) return {};
    double sum = 0;
    int count = 0;
    db::Variant best;
    for (int i = 0; i < n; ++i) {
        const int r = rows ? (*rows)[size_t(i)] : i;
        if (r < 0 || r >= q->rowCount()) continue;
        const db::Variant v = q->valueAt(r, fi);
        if (v.isNull()) continue;
        ++count;
        switch (kind) {
        case GridView::Summary::Sum:
        case GridView::Summary::Average:
            // Values are summed as doubles; for example 2, null and 4 give sum 6 and count 2, so
            // the average is 3.
            sum += v.toDouble();
            break;
        case GridView::Summary::Min:
            // Min and max go through compareValues, so they also work for dates and text.
            if (best.isNull() || compareValues(v, best) < 0) best = v;
            break;
        case GridView::Summary::Max:
            if (best.isNull() || compareValues(v, best) > 0) best = v;
            break;
        case GridView::Summary::Count:
            break;
        }
    }
    switch (kind) {
    // A sum over no values is 0, not null.
    case GridView::Summary::Sum: return db::Variant(sum);
    case GridView::Summary::Average: return count ? db::Variant(sum / count) : db::Variant();
    default: return best;
    }
}
} // namespace

// ---- Footer -----------------------------------------------------------------------------------

class GridFooter : public QWidget {
public:
    explicit GridFooter(GridView* grid) : QWidget(grid), grid_(grid) { setAutoFillBackground(true); }

    void invalidate()
    {
        // Summaries are recomputed lazily, at the next paint or value call.
        cache_.clear();
        update();
    }

    db::Variant value(size_t item) const
    {
        // The cache is resized when the number of footer items changes; each slot is computed on
        // first use and kept until invalidate. item must be below the item count.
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
        // offset is the distance from the footer's left edge to the tree's viewport, so section
        // positions, already shifted by horizontal scrolling, line up with the columns above.
        const int offset = v->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x();
        p.setPen(palette().color(QPalette::ButtonText));
        for (const GridView::FooterItem& f : grid_->footerItems_) {
            // Items for columns past the header's count, or for hidden columns, are not drawn.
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
        // The click's x is mapped to a logical column the same way paintEvent places the cells.
        const int column = h->logicalIndexAt(e->pos().x() - offset);
        if (column < 0) return;
        QMenu* menu = grid_->createFooterMenu(column, this);
        menu->exec(e->globalPos());
        // The menu is deleted after exec returns; the handler of any chosen action has already run
        // by then.
        delete menu;
    }

private:
    db::Variant compute(const GridView::FooterItem& item) const
    {
        return computeSummary(grid_->model(), item.column, item.kind, nullptr);
    }

    GridView* grid_;
    mutable std::vector<std::optional<db::Variant>> cache_;
};

// ---- GridView ---------------------------------------------------------------------------------

GridView::GridView(QWidget* parent) : QWidget(parent)
{
    // Errors of edits made through grids reach the application handler.
    static const bool reporterInstalled = [] {
        // A function-local static is initialized once, so only the first grid installs the error
        // reporter.
        db::setErrorReporter([](std::exception_ptr e) { handleException(e); });
        return true;
    }();
    (void)reporterInstalled;

    declareEnableKind(this, EnableKind::Enabled);
    view_ = new GridTreeView(this);
    // The banded header is parented to the view and then installed as its header.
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
    // Focus given to the grid passes to the tree view, so keys reach the cells.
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
    // Dropping a header onto the box adds that column as the innermost level and then expands all
    // groups.
    ui::connect(header_, &BandedHeader::droppedOutside, this, [this](int column) {
        addGroupColumn(column);
        expandAll();
    });
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(header_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Outside any section logicalIndexAt gives -1, and the menu then leaves out the actions
        // for a single column.
        QMenu* menu = createColumnMenu(header_->logicalIndexAt(pos), this);
        menu->exec(header_->viewport()->mapToGlobal(pos));
        delete menu;
    });
    // The footer is drawn under the columns, so it repaints whenever sections move, resize or
    // scroll sideways.
    auto repaintFooter = [this] { footer_->update(); };
    connect(header_, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(header_, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // The query row comes from the link; an index it maps to a negative row emits nothing.
        const int row = link_ ? link_->rowOfViewIndex(i) : -1;
        if (row >= 0) Q_EMIT rowDoubleClicked(row);
    });
    group_ = new GroupProxyModel(this);
    detail_ = new DetailProxyModel(this);
    // An expanded row shows its detail grid; a collapsed one gives it up.
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        // Only while the detail proxy is the view's model, and only for master rows, not for
        // detail slots.
        if (view_->model() == detail_ && !detail_->isDetailIndex(i)) showDetail(i);
    });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        // Setting no widget on the child slot removes that row's detail grid.
        if (view_->model() == detail_ && !detail_->isDetailIndex(i)) view_->setIndexWidget(detail_->index(0, 0, i), nullptr);
    });
    // The group proxy asks the grid for footer texts, so group footers use the grid's summaries
    // and formats.
    group_->footerText = [this](int column, const std::vector<int>& rows) { return groupFooterText(column, rows); };
    connect(group_, &GroupProxyModel::regrouped, this, [this] {
        // After each regroup the tree column and expansion are laid out again and the link syncs
        // the view to the query.
        if (groupColumns_.isEmpty() || view_->model() != group_) return;
        layoutGroups();
        if (link_) link_->syncViewToQuery();
    });
}

void GridView::layoutGroups()
{
    if (groupColumns_.isEmpty() || !model_ || view_->model() != group_) {
        // Without grouping the tree decorations go back to column 0.
        view_->setTreePosition(0);
        return;
    }
    // Branches and group captions go in the first column on screen that is shown.
    QHeaderView* h = view_->header();
    // Sections are walked in screen order, and the first whose model column is visible holds the
    // branches and group captions.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical < model_->columnCount() && model_->column(logical).visible) {
            view_->setTreePosition(logical);
            break;
        }
    }
    fitTreeColumn();
    // Expansion is redone only with autoExpand_ set and when the last expandAll or collapseAll
    // left groups expanded, since a model reset drops the view's expansion.
    if (autoExpand_ && expanded_) view_->expandAll();
}

void GridView::fitTreeColumn()
{
    if (groupColumns_.isEmpty() || !model_ || view_->model() != group_) return;
    const int tree = view_->treePosition();
    if (tree < 0 || tree >= model_->columnCount()) return;
    // The column's own width, or the header's default when none is set.
    const int own = model_->column(tree).width > 0 ? model_->column(tree).width : header_->defaultSectionSize();
    // The data rows sit one step in per level, and one more for the root decoration.
    view_->setColumnWidth(tree, own + int(groupColumns_.size() + 1) * view_->indentation());
}

GridView::~GridView() = default;

void GridView::setDataSource(db::DataSource* source)
{
    source_ = source;
    // The link, proxy and view let go of the old model before it is deleted, so none keeps an
    // index into it.
    delete link_;
    link_ = nullptr;
    group_->setSourceModel(nullptr);
    view_->setModel(nullptr);
    delete model_;
    model_ = source ? new db::QueryModel(source, this) : nullptr;
    if (model_) {
        model_->setReadOnly(readOnly_);
        // Footers recompute after any row or value change in the query model.
        connect(model_, &QAbstractItemModel::modelReset, this, &GridView::footerChanged);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &GridView::footerChanged);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &GridView::footerChanged);
        connect(model_, &QAbstractItemModel::dataChanged, this, &GridView::footerChanged);
        // Showing or hiding a column may move the tree column to another section.
        connect(model_, &db::QueryModel::columnVisibilityChanged, this, [this] { layoutGroups(); });
    }
    rebindView();
}

void GridView::rebindView()
{
    // The link is recreated on every call, because it is built for one view model.
    delete link_;
    link_ = nullptr;
    if (!model_) return;
    if (!groupColumns_.isEmpty()) {
        // The source is set only when it differs, since setting it again would reset the grouping.
        if (group_->sourceModel() != model_) group_->setSourceModel(model_);
        // Group footers appear only when enabled and at least one group summary exists.
        group_->setGroupFooters(groupFooters_ && !groupItems_.empty());
        group_->setGroupColumns(groupColumns_);
        view_->setModel(group_);
        view_->setRootIsDecorated(true);
        layoutGroups();
        // Only one proxy is attached at a time, so the unused one stops following the query model.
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
    // Uniform row heights come back in every mode except the detail one, which turns them off.
    if (!detailLevel_ || !groupColumns_.isEmpty()) view_->setUniformRowHeights(true);
    link_ = new db::QueryViewLink(view_, model_);
    // The link gives the columns their own widths again when the rows are read anew.
    connect(model_, &QAbstractItemModel::modelReset, link_, [this] { fitTreeColumn(); });
    connect(model_, &db::QueryModel::columnWidthChanged, link_, [this] { fitTreeColumn(); });
    connect(model_, &db::QueryModel::columnVisibilityChanged, link_, [this] { fitTreeColumn(); });
    fitTreeColumn();
    // The footer caches are cleared because the model or the grouping may have changed.
    footerChanged();
}

void GridView::setReadOnly(bool on)
{
    readOnly_ = on;
    if (model_) model_->setReadOnly(on);
    // Read-only also removes every edit trigger, so no editor opens in the grid.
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
    setGroupColumns(column < 0 ? QList<int>() : QList<int>{column}, hideColumn);
}

void GridView::setGroupColumns(const QList<int>& columns, bool hideColumns)
{
    // Negative and repeated columns are dropped, keeping first-appearance order; for example {2,
    // -1, 2, 0} becomes {2, 0}.
    QList<int> levels;
    for (const int c : columns)
        if (c >= 0 && !levels.contains(c)) levels << c;
    // Columns hidden for a level they no longer group show again.
    for (const int c : std::as_const(hiddenForGrouping_))
        if (model_ && c < model_->columnCount() && (!levels.contains(c) || !hideColumns)) model_->setColumnVisible(c, true);
    QList<int> stillHidden;
    for (const int c : std::as_const(hiddenForGrouping_))
        if (levels.contains(c) && hideColumns) stillHidden << c;
    hiddenForGrouping_ = stillHidden;
    groupColumns_ = levels;
    // Only columns visible now are hidden and remembered, so a column already hidden stays hidden
    // once grouping ends.
    if (model_ && hideColumns)
        for (const int c : levels)
            if (c < model_->columnCount() && model_->column(c).visible) {
                model_->setColumnVisible(c, false);
                hiddenForGrouping_ << c;
            }
    rebindView();
    box_->updateGeometry();
    box_->update();
}

void GridView::addGroupColumn(int column)
{
    // Bad or already grouped columns are ignored; a new one becomes the innermost level.
    if (!model_ || column < 0 || column >= model_->columnCount() || groupColumns_.contains(column)) return;
    groupColumns_ << column;
    // The grouping column is hidden from the data rows only when it was shown, and remembered so
    // removeGroupColumn can show it again.
    if (model_->column(column).visible) {
        model_->setColumnVisible(column, false);
        hiddenForGrouping_ << column;
    }
    rebindView();
    box_->update();
}

void GridView::removeGroupColumn(int column)
{
    // removeAll returns how many were removed; zero means the column was not a level.
    if (!groupColumns_.removeAll(column)) return;
    // The column is shown again only if grouping is what hid it.
    if (hiddenForGrouping_.removeAll(column) && model_ && column < model_->columnCount())
        model_->setColumnVisible(column, true);
    rebindView();
    box_->update();
}

std::vector<int> GridView::rowsInDisplayOrder() const
{
    // With grouping the rows follow the sorted groups; otherwise the order is source order 0 to n
    // - 1. Either way a copy is returned.
    if (!groupColumns_.isEmpty() && view_->model() == group_) return group_->displayOrder();
    std::vector<int> rows;
    const int n = model_ ? model_->rowCount() : 0;
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) rows.push_back(r);
    return rows;
}

void GridView::expandAll()
{
    const db::PhaseScope phase("grids");
    // expanded_ is remembered so layoutGroups can reopen the groups after each regroup.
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
    // Several items may be added for one column; footerValue and footerText use the first of them.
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
    // The grid footer is cleared first; group footers are cleared only while they are on screen.
    footer_->invalidate();
    if (view_->model() == group_ && group_->groupFooters()) {
        group_->invalidateFooters();
        view_->viewport()->update();
    }
}

db::Variant GridView::footerValue(int column) const
{
    // Finds the first footer item on the column and reads its cached summary; null when the column
    // has none.
    for (size_t i = 0; i < footerItems_.size(); ++i)
        if (footerItems_[i].column == column) return footer_->value(i);
    return {};
}

QString GridView::footerText(int column) const
{
    for (size_t i = 0; i < footerItems_.size(); ++i)
        if (footerItems_[i].column == column) return summaryText(footerItems_[i], footer_->value(i));
    return {};
}

QString GridView::summaryText(const FooterItem& f, const db::Variant& v) const
{
    // Null summaries, such as min, max or average over no values, show as empty text.
    if (v.isNull()) return {};
    QString format = f.format;
    db::Field* field = model_ ? model_->fieldOf(f.column) : nullptr;
    // Without an item format, summaries other than Count borrow the column's display format, then
    // the field's; counts keep plain text.
    if (format.isEmpty() && f.kind != Summary::Count && model_) {
        format = model_->column(f.column).displayFormat;
        if (format.isEmpty() && field) format = field->displayFormat();
    }
    // Dates use the format when there is one; other non-numbers show their string form, and
    // numbers are formatted or shown plain.
    if (v.type() == db::Variant::Type::DateTime)
        return format.isEmpty() ? db::Field::plainText(v) : db::Field::formatDateTime(v.toDateTime(), format);
    if (!isNumber(v)) return v.toString();
    if (format.isEmpty()) return db::Field::plainText(v);
    return db::Field::formatNumber(v.toDouble(), format);
}

void GridView::addGroupSummary(int column, Summary kind)
{
    groupItems_.push_back({column, kind, QString()});
    // The first group summary is what turns group footers on, so the view is rebound then; later
    // ones only need the caches cleared.
    if (groupFooters_ && groupItems_.size() == 1) rebindView();
    footerChanged();
}

void GridView::clearGroupSummaries()
{
    groupItems_.clear();
    // Removing every group summary turns group footers off, which needs a rebind.
    if (groupFooters_) rebindView();
    footerChanged();
}

void GridView::setGroupFootersVisible(bool on)
{
    if (on == groupFooters_) return;
    groupFooters_ = on;
    rebindView();
}

QString GridView::groupFooterText(int column, const std::vector<int>& rows) const
{
    // The first group summary on the column is used; a grid footer item of the same kind lends its
    // format, the last match winning, so group and grid totals look alike.
    for (const FooterItem& g : groupItems_) {
        if (g.column != column) continue;
        FooterItem shown = g;
        for (const FooterItem& f : footerItems_)
            if (f.column == column && f.kind == g.kind) shown.format = f.format;
        return summaryText(shown, computeSummary(model_, g.column, g.kind, &rows));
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
        // selectedIndexes lists every cell of a selected row, so rows are de-duplicated, and
        // indices the link maps to no row are dropped.
        for (const QModelIndex& i : sel->selectedIndexes()) {
            const int r = link_->rowOfViewIndex(i);
            if (r >= 0 && !rows.contains(r)) rows << r;
        }
    }
    // Rows come out in ascending order, which invertSelection relies on for its binary search.
    std::sort(rows.begin(), rows.end());
    // With nothing selected the current row can stand in for the selection when the caller asks.
    if (rows.isEmpty() && currentWhenNone && currentRow() >= 0) rows << currentRow();
    return rows;
}

void GridView::setRowSelected(int queryRow, bool selected)
{
    QItemSelectionModel* sel = view_->selectionModel();
    const QModelIndex i = viewIndex(queryRow, 0);
    if (!sel || !i.isValid()) return;
    // The Rows flag extends the change across every column of the row.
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
    // ClearAndSelect replaces any previous selection with every row that has a view index.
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
        // Rows already selected are skipped, and ClearAndSelect then replaces the old selection
        // with the rest.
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
    // With no current index the first row of the view is used.
    if (!i.isValid() && view_->model()) i = view_->model()->index(0, 0);
    if (!i.isValid() || !view_->selectionModel()) return;
    const QModelIndex target = i.siblingAtColumn(column);
    if (!target.isValid()) return;
    // NoUpdate moves the current cell without changing which rows are selected.
    view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    view_->scrollTo(target);
}

void GridView::selectNextColumn()
{
    const QModelIndex current = view_->currentIndex();
    // Group and footer rows have no cells to step through.
    if (!current.isValid() || (view_->model() == group_ && group_->rowKind(current) != GroupProxyModel::RowKind::Data))
        return;
    QHeaderView* h = view_->header();
    const int n = h->count();
    const int visual = h->visualIndex(current.column());
    // Sections are walked in screen order, wrapping round; with five sections and the current at
    // screen position 4, step 1 reaches position 0.
    for (int step = 1; step <= n; ++step) {
        const int logical = h->logicalIndex((visual + step) % n);
        if (h->isSectionHidden(logical)) continue;
        const QModelIndex target = current.siblingAtColumn(logical);
        view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        view_->scrollTo(target);
        return;
    }
}

bool GridView::selectNextCell()
{
    const QModelIndex current = view_->currentIndex();
    const int row = currentRow();
    if (!current.isValid() || row < 0) return false;
    QHeaderView* h = view_->header();
    const int n = h->count();
    // The next shown section to the right, in screen order, on the same row.
    for (int visual = h->visualIndex(current.column()) + 1; visual < n; ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical)) continue;
        const QModelIndex target = current.siblingAtColumn(logical);
        view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        view_->scrollTo(target);
        return true;
    }
    // From the last column to the first of the next row.
    const std::vector<int> order = rowsInDisplayOrder();
    const auto at = std::find(order.begin(), order.end(), row);
    // False on the last row in display order, or when the current row is not in it, so Enter
    // leaves the cell where it is.
    if (at == order.end() || at + 1 == order.end()) return false;
    int first = -1;
    for (int visual = 0; visual < n && first < 0; ++visual)
        if (!h->isSectionHidden(h->logicalIndex(visual))) first = h->logicalIndex(visual);
    const QModelIndex target = viewIndex(*(at + 1), first < 0 ? 0 : first);
    if (!target.isValid()) return false;
    // Every enclosing group is expanded so the target row can be shown and made current.
    for (QModelIndex p = target.parent(); p.isValid(); p = p.parent()) view_->expand(p);
    view_->setCurrentIndex(target);
    view_->scrollTo(target);
    return true;
}

bool GridView::clickCellButton()
{
    if (!model_) return false;
    QModelIndex i = view_->currentIndex();
    // The proxy chain is unwound until the grid's own query model; any non-proxy model on the way
    // ends it with false.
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
    // setRecNo is given row + 1 for a zero-based row; the query moves only when the button's row
    // is not already current, so the click works on that row.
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
    // A previously attached level is shown again; the new one is hidden because its rows appear
    // inside this grid.
    if (detailLevel_ && detailLevel_ != level) detailLevel_->show();
    detailLevel_ = level;
    masterKeyField_ = masterKeyField;
    detailKeyField_ = detailKeyField;
    if (level) level->hide();
    // Rebinding puts the detail proxy in place when there is no grouping, since grouping takes
    // precedence in rebindView.
    rebindView();
}

void GridView::showDetail(const QModelIndex& masterIndex)
{
    if (!detailLevel_ || !detailLevel_->model() || !model_) return;
    // The index row is used as the query row, since the detail proxy passes top-level rows through
    // unchanged.
    const int row = masterIndex.row();
    const db::Query* q = model_->dataSet();
    const int f = q && q->active() ? q->fieldIndex(masterKeyField_) : -1;
    if (f < 0 || row >= q->rowCount()) return;
    const QModelIndex place = detail_->index(0, 0, masterIndex);
    // The child slot spans all columns so the detail grid takes the row's full width.
    view_->setFirstColumnSpanned(0, masterIndex, true);
    auto* grid = new DetailTreeView(view_->viewport());
    // The filter is a child of the grid, so it lives as long as the grid does.
    auto* filter = new DetailFilter(detailLevel_->model(), detailKeyField_, q->valueAt(row, f), grid);
    grid->setModel(filter);
    // Rows are never added or removed here; cells edit as the level's do (its read-only state,
    // columns, lookups and posting at once), on the level's query.
    if (!detailLevel_->isReadOnly()) {
        grid->setItemDelegate(new GridDelegate(detailLevel_));
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    }
    // The embedded grid copies the level's column visibility and widths.
    db::QueryModel* columns = detailLevel_->model();
    for (int c = 0; c < columns->columnCount(); ++c) {
        grid->setColumnHidden(c, !columns->column(c).visible);
        if (columns->column(c).width > 0) grid->setColumnWidth(c, columns->column(c).width);
    }
    // The grid follows its rows: a reopened detail data set may hold more or fewer of them.
    auto fit = [this, grid] {
        grid->setFixedHeight(grid->fittingHeight());
        // doItemsLayout makes the tree recompute row heights, which are not uniform in detail
        // mode.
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
    // In grouped mode this expands whatever index the link returns for the row; detail grids
    // appear only in detail mode.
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
    // Rows count as expanded only in detail mode; group expansion does not count.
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
    // The detail grid is the index widget on the row's child slot; null when none is there.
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
    // A hidden box never accepts a dropped column.
    return box_->isVisible() && box_->rect().contains(box_->mapFromGlobal(globalPos));
}

QString GridView::noDataText()
{
    // Static, so the tree view can draw the empty text without a grid at hand.
    return gridText(GridText::NoData);
}

QMenu* GridView::createColumnMenu(int column, QWidget* parent)
{
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("GridColumnMenu"));
    // A column of -1, as from the group-by box, leaves out the actions for a single column.
    const bool hasColumn = model_ && column >= 0 && column < model_->columnCount();
    // A column groups inside the levels there are; removing a grouping column's level keeps the
    // others, from any other column it ends the grouping.
    if (hasColumn && !groupColumns_.contains(column))
        ui::connect(m->addAction(gridText(GridText::GroupByThisField)), &QAction::triggered, this, [this, column] {
            addGroupColumn(column);
            expandAll();
        });
    if (!groupColumns_.isEmpty())
        ui::connect(m->addAction(gridText(GridText::RemoveFromGrouping)), &QAction::triggered, this, [this, column] {
            if (groupColumns_.contains(column)) removeGroupColumn(column);
            else setGroupColumn(-1);
        });
    QAction* box = m->addAction(gridText(GridText::GroupByBox));
    box->setCheckable(true);
    box->setChecked(isGroupByBoxVisible());
    ui::connect(box, &QAction::triggered, this, [this](bool on) { setGroupByBoxVisible(on); });
    // The footer toggle appears only when the grid has footer summaries.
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
    if (!groupColumns_.isEmpty()) {
        m->addSeparator();
        ui::connect(m->addAction(gridText(GridText::FullExpand)), &QAction::triggered, this, [this] { expandAll(); });
        ui::connect(m->addAction(gridText(GridText::FullCollapse)), &QAction::triggered, this, [this] { collapseAll(); });
    }
    // The caller owns the menu and deletes it after exec.
    return m;
}

QMenu* GridView::createFooterMenu(int column, QWidget* parent)
{
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("GridFooterMenu"));
    std::optional<Summary> current;
    // The last item on the column decides which entry is checked.
    for (const FooterItem& f : footerItems_)
        if (f.column == column) current = f.kind;
    const db::Field* field = model_ ? model_->fieldOf(column) : nullptr;
    // Sum and average are offered only for numeric fields; min, max and count work on any type.
    const bool numeric = field && (field->dataType() == db::Variant::Type::Integer
                                   || field->dataType() == db::Variant::Type::Decimal);
    // The action group makes the entries exclusive, so one summary is checked at a time.
    auto* group = new QActionGroup(m);
    auto item = [&](GridText text, std::optional<Summary> kind, bool enabled) {
        QAction* a = m->addAction(gridText(text));
        a->setCheckable(true);
        // Optionals are compared, so the None entry is checked when no item is on the column.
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
    // Only the first item on the column is looked at.
    auto it = std::find_if(footerItems_.begin(), footerItems_.end(), [column](const FooterItem& f) { return f.column == column; });
    if (it != footerItems_.end()) {
        // A screen's format (",0.000", "Total:,0") stays with the kind it was made for.
        if (kind && it->kind == *kind) return;
        // A different kind replaces the item, and its format goes with it.
        footerItems_.erase(it);
    }
    // A nullopt kind only removes the item; the footer's visibility is left as it is.
    if (kind) footerItems_.push_back({column, *kind, QString()});
    footerChanged();
}

// ---- GroupByBox -------------------------------------------------------------------------------

GroupByBox::GroupByBox(GridView* grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("GroupByBox"));
    setAutoFillBackground(true);
    // The box takes the palette's Mid role as its background, set apart from the grid.
    setBackgroundRole(QPalette::Mid);
}

QString GroupByBox::caption(int level) const
{
    // Levels beyond the grouping give -1 and an empty caption.
    const int column = grid_->groupColumns().value(level, -1);
    if (column < 0 || !grid_->model()) return {};
    return grid_->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString GroupByBox::text() const
{
    // With no grouping the box shows its hint text instead of captions.
    if (grid_->groupColumns().isEmpty() || !grid_->model()) return gridText(GridText::GroupByBoxHint);
    QStringList captions;
    for (int l = 0; l < grid_->groupColumns().size(); ++l) captions << caption(l);
    return captions.join(QStringLiteral(", "));
}

QRect GroupByBox::captionRect(int level) const
{
    if (level < 0 || level >= grid_->groupColumns().size()) return {};
    // The levels step down and to the right, one caption after the other.
    const QFontMetrics fm(font());
    int x = 8;
    // For captions 40 and 60 pixels wide, level 0 spans x 8 to 68 and level 1 starts at 8 + 40 +
    // 20 + 6 = 74.
    for (int l = 0; l < level; ++l) x += fm.horizontalAdvance(caption(l)) + 20 + 6;
    return {x, 5, fm.horizontalAdvance(caption(level)) + 20, fm.height() + 8};
}

QSize GroupByBox::sizeHint() const
{
    // Height fits one caption box, font height plus 8, with margins around it.
    return {0, fontMetrics().height() + 18};
}

void GroupByBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // With no grouping only the hint text is drawn, in the Light color.
    if (grid_->groupColumns().isEmpty()) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    // Each level is drawn as a standalone header section at its captionRect.
    for (int l = 0; l < grid_->groupColumns().size(); ++l) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = captionRect(l);
        opt.text = caption(l);
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

void GroupByBox::mousePressEvent(QMouseEvent* e)
{
    draggingLevel_ = -1;
    // Records which caption a left press hit; any other press leaves -1.
    for (int l = 0; e->button() == Qt::LeftButton && l < grid_->groupColumns().size(); ++l)
        if (captionRect(l).contains(e->position().toPoint())) draggingLevel_ = l;
    QWidget::mousePressEvent(e);
}

void GroupByBox::mouseReleaseEvent(QMouseEvent* e)
{
    // A level's caption dragged out of the box ends that level.
    const int column = draggingLevel_ >= 0 && !rect().contains(e->position().toPoint())
                           ? grid_->groupColumns().value(draggingLevel_, -1)
                           : -1;
    draggingLevel_ = -1;
    // The level is removed through guard, after the drag state is cleared.
    if (column >= 0) guard([this, column] { grid_->removeGroupColumn(column); });
    QWidget::mouseReleaseEvent(e);
}

void GroupByBox::contextMenuEvent(QContextMenuEvent* e)
{
    // Opened with no column, so only the actions for the whole grid are offered.
    QMenu* menu = grid_->createColumnMenu(-1, this);
    menu->exec(e->globalPos());
    delete menu;
}

} // namespace pcp::ui

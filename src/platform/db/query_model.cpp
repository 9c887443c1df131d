/*
 * Implements QueryModel, a Qt table model that reads cells lazily from the query behind a
 * DataSource, and QueryViewLink, which keeps a view's current index and that query's current row
 * in step. The model turns DataSource signals into begin/end row notifications and keeps its own
 * row count rows_, changed only inside those pairs. Columns come from columns_ when any were added
 * and otherwise from the query's fields, rebuilt on each use. Edits through setData move the query
 * to the row before writing, and every exception goes to reportError. The link maps indexes
 * through any proxy chain and uses syncing_ so each direction ignores the change it caused itself.
 */
#include "platform/db/query_model.h"

#include "platform/db/phase_clock.h"

#include <QAbstractProxyModel>
#include <QBrush>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtDebug>

namespace pcp::db {

// Walks down sourceModel() links until a QueryModel appears; a model that is neither a QueryModel
// nor a proxy ends the walk with null.
QueryModel* queryModelBehind(const QAbstractItemModel* m)
{
    while (m) {
        if (auto* qm = qobject_cast<const QueryModel*>(m)) return const_cast<QueryModel*>(qm);
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(m);
        m = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

// Only table and tree views are recognised; any other view gives null.
QHeaderView* columnHeaderOf(const QAbstractItemView* v)
{
    if (auto* t = qobject_cast<const QTableView*>(v)) return t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(v)) return t->header();
    return nullptr;
}


namespace {

// A function-local static, so the handler exists on first use; it stays empty until
// setErrorReporter installs one.
ErrorReporter& reporter()
{
    static ErrorReporter r;
    return r;
}

bool isNumeric(Variant::Type t)
{
    return t == Variant::Type::Integer || t == Variant::Type::Decimal;
}

// '1' and 1 are the same tick: compare numbers as numbers, everything else as text.
bool sameValue(const Variant& a, const Variant& b)
{
    // Two nulls are equal; a null never equals a non-null value.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    // Numeric comparison needs at least one side typed Integer or Decimal and both sides
    // convertible: Integer 1 against String "1" gives 1.0 == 1.0, so equal. Two strings "1.0" and
    // "1" fall through to text and differ.
    if ((isNumeric(a.type()) || isNumeric(b.type())) && okA && okB) return da == db;
    return a.toString() == b.toString();
}

} // namespace

// Installing an empty function brings back the qWarning fallback, since reportError tests the
// handler before calling it.
void setErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

// Without a handler the exception is rethrown here only to read what(); catch (...) stops anything
// else from leaving this function.
void reportError(std::exception_ptr error)
{
    if (reporter()) {
        reporter()(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("unknown error");
    }
}

// ---------------------------------------------------------------------------------------------
// QueryModel

QueryModel::QueryModel(DataSource* source, QObject* parent) : QAbstractTableModel(parent), source_(source)
{
    // Connections are made before the counts are read. An inactive query shows no rows, but the
    // column count still follows fieldCount.
    attach();
    if (Query* q = dataSet()) {
        rows_ = q->active() ? q->rowCount() : 0;
        autoColumnCount_ = q->fieldCount();
    }
}

QueryModel::~QueryModel() = default;

// Each begin call must be matched by its done signal from the DataSource. rows_ changes only
// between the two, so rowCount() already holds the new count when views react to endInsertRows or
// endRemoveRows.
void QueryModel::attach()
{
    DataSource* s = source_;
    if (!s) return;
    // A reset of rows and a replaced data set are both handled by a full model reset.
    connect(s, &DataSource::rowsReset, this, &QueryModel::resetRows);
    connect(s, &DataSource::dataSetReplaced, this, &QueryModel::resetRows);
    connect(s, &DataSource::rowAboutToBeInserted, this, [this](int r) { beginInsertRows({}, r, r); });
    connect(s, &DataSource::rowInserted, this, [this](int) {
        ++rows_;
        endInsertRows();
    });
    connect(s, &DataSource::rowAboutToBeRemoved, this, [this](int r) { beginRemoveRows({}, r, r); });
    connect(s, &DataSource::rowRemoved, this, [this](int) {
        --rows_;
        endRemoveRows();
    });
    // A negative row repaints the whole grid, and a row past rows_ is ignored. Nothing is emitted
    // for an empty model, since index(rows_ - 1, ...) would then be invalid.
    auto rowChanged = [this](int r) {
        const int cols = columnCount();
        if (rows_ == 0 || cols == 0) return;
        if (r < 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols - 1));
        else if (r < rows_) Q_EMIT dataChanged(index(r, 0), index(r, cols - 1));
    };
    connect(s, &DataSource::rowUpdated, this, rowChanged);
    // When the query has no current row, currentRow() is -1 and rowChanged repaints every row.
    // recordChanged, below, skips that case instead.
    connect(s, &DataSource::fieldChanged, this, [this, rowChanged](Field*) {
        if (Query* q = dataSet()) rowChanged(q->currentRow());
    });
    connect(s, &DataSource::recordChanged, this, [this, rowChanged] {
        if (Query* q = dataSet(); q && q->currentRow() >= 0) rowChanged(q->currentRow());
    });
    connect(s, &DataSource::currentRowChanged, this, [this](int r) { Q_EMIT currentRowChanged(r); });
}

// Field positions may differ after a reset, so the cached field indexes and the lookup texts are
// dropped together with the counts.
void QueryModel::resetRows()
{
    const PhaseScope phase("grids");
    beginResetModel();
    Query* q = dataSet();
    rows_ = q && q->active() ? q->rowCount() : 0;
    autoColumnCount_ = q ? q->fieldCount() : 0;
    fieldIndexCache_.clear();
    invalidateLookups();
    endResetModel();
}

void QueryModel::invalidateLookups()
{
    lookupCache_.clear();
}

// The other Column members keep their defaults: visible, editable, no format, no check box and no
// lookup.
int QueryModel::addColumn(const QString& fieldName, const QString& caption, int width)
{
    Column c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.width = width;
    return addColumn(c);
}

// The first explicit column replaces auto columns, so the column count jumps from fieldCount to 1.
// For example, five fields become one column, so that step is a reset rather than an insert. Later
// columns are inserted at the end.
int QueryModel::addColumn(const Column& column)
{
    const bool wasAuto = columns_.empty();
    if (wasAuto) beginResetModel();
    else beginInsertColumns({}, int(columns_.size()), int(columns_.size()));
    columns_.push_back(column);
    fieldIndexCache_.clear();
    if (wasAuto) endResetModel();
    else endInsertColumns();
    // Lookup wiring runs after the column is stored, because setLookup indexes columns_ and
    // connects the source's signals for it.
    if (column.lookupSource) setLookup(int(columns_.size()) - 1, column.lookupSource, column.lookupKeyField, column.lookupResultField);
    return int(columns_.size()) - 1;
}

// Goes back to auto columns and cuts every lookup source connection, so earlier lookup sources no
// longer clear the cache.
void QueryModel::clearColumns()
{
    beginResetModel();
    columns_.clear();
    fieldIndexCache_.clear();
    lookupCache_.clear();
    for (auto& c : lookupConnections_) QObject::disconnect(c);
    lookupConnections_.clear();
    Query* q = dataSet();
    autoColumnCount_ = q ? q->fieldCount() : 0;
    endResetModel();
}

// Auto mode asks the query. Explicit mode returns the first column whose field name matches
// without regard to case.
int QueryModel::columnOfField(const QString& fieldName) const
{
    if (columns_.empty()) {
        Query* q = dataSet();
        return q ? q->fieldIndex(fieldName) : -1;
    }
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// With no query or an out-of-range index this returns a default Column: empty field name, visible.
QueryModel::Column QueryModel::autoColumn(int c) const
{
    Column col;
    Query* q = dataSet();
    if (!q || c < 0 || c >= q->fieldCount()) return col;
    const Field& f = q->field(c);
    col.fieldName = f.fieldName();
    col.caption = f.displayLabel();
    col.visible = f.isVisible();
    return col;
}

// In auto mode the reference points at one shared member that is overwritten on every call, so it
// is only good until the next columnAt or column call. In explicit mode, at() throws
// std::out_of_range for a bad index.
const QueryModel::Column& QueryModel::columnAt(int c) const
{
    if (!columns_.empty()) return columns_.at(size_t(c));
    autoColumnTemp_ = autoColumn(c);
    return autoColumnTemp_;
}

// Auto columns keep visibility on the Field itself. The signal lets QueryViewLink hide or show the
// view's column.
void QueryModel::setColumnVisible(int c, bool visible)
{
    if (columns_.empty()) {
        if (Field* f = fieldOf(c)) f->setVisible(visible);
    } else {
        columns_.at(size_t(c)).visible = visible;
    }
    Q_EMIT columnVisibilityChanged(c, visible);
}

void QueryModel::setColumnWidth(int c, int width)
{
    if (!columns_.empty()) columns_.at(size_t(c)).width = width;
    Q_EMIT columnWidthChanged(c, width);
}

void QueryModel::setColumnCaption(int c, const QString& caption)
{
    if (columns_.empty()) {
        if (Field* f = fieldOf(c)) f->setDisplayLabel(caption);
    } else {
        columns_.at(size_t(c)).caption = caption;
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

// The whole column is repainted because every cell's text may change.
void QueryModel::setColumnDisplayFormat(int c, const QString& format)
{
    if (columns_.empty()) {
        if (Field* f = fieldOf(c)) f->setDisplayFormat(format);
    } else {
        columns_.at(size_t(c)).displayFormat = format;
    }
    if (rows_ > 0) Q_EMIT dataChanged(index(0, c), index(rows_ - 1, c));
}

// This setter and the ones that follow use columns_.at, so in auto mode they throw
// std::out_of_range.
void QueryModel::setColumnReadOnly(int c, bool readOnly)
{
    columns_.at(size_t(c)).readOnly = readOnly;
}

void QueryModel::setPostAtOnce(int c, bool postAtOnce)
{
    columns_.at(size_t(c)).postAtOnce = postAtOnce;
}

void QueryModel::setCheckBox(int c, const Variant& checkedValue, const Variant& uncheckedValue, bool postAtOnce)
{
    Column& col = columns_.at(size_t(c));
    col.checkBox = true;
    col.checkedValue = checkedValue;
    col.uncheckedValue = uncheckedValue;
    col.postAtOnce = postAtOnce;
    if (rows_ > 0) Q_EMIT dataChanged(index(0, c), index(rows_ - 1, c));
}

void QueryModel::setValidate(int c, std::function<void(const Variant& typed)> validate)
{
    columns_.at(size_t(c)).validate = std::move(validate);
}

void QueryModel::setButtonClick(int c, std::function<void()> click)
{
    columns_.at(size_t(c)).buttonClick = std::move(click);
}

// Each call adds five connections that clear the lookup cache of every column whenever the source
// changes. They stay until clearColumns.
void QueryModel::setLookup(int c, Query* source, const QString& keyField, const QString& resultField)
{
    Column& col = columns_.at(size_t(c));
    col.lookupSource = source;
    col.lookupKeyField = keyField;
    col.lookupResultField = resultField;
    // Only this column's cached texts are dropped at once.
    lookupCache_.erase(c);
    if (source) {
        auto drop = [this] { invalidateLookups(); };
        for (auto signal : {&Query::rowsReset, &Query::recordChanged})
            lookupConnections_.push_back(connect(source, signal, this, drop));
        lookupConnections_.push_back(connect(source, &Query::rowInserted, this, drop));
        lookupConnections_.push_back(connect(source, &Query::rowRemoved, this, drop));
        lookupConnections_.push_back(connect(source, &Query::rowUpdated, this, drop));
    }
    if (rows_ > 0) Q_EMIT dataChanged(index(0, c), index(rows_ - 1, c));
}

// The cache is sized to columns_ on demand. Entries still at -1 are looked up again on every call,
// so a field that appears only once the query opens is found then. In auto mode the column index
// is the field index.
int QueryModel::fieldIndexOf(int column) const
{
    Query* q = dataSet();
    if (!q || column < 0) return -1;
    if (columns_.empty()) return column < q->fieldCount() ? column : -1;
    if (fieldIndexCache_.size() != columns_.size()) fieldIndexCache_.assign(columns_.size(), -1);
    int& cached = fieldIndexCache_[size_t(column)];
    if (cached < 0) cached = q->fieldIndex(columns_[size_t(column)].fieldName);
    return cached;
}

Field* QueryModel::fieldOf(int column) const
{
    const int f = fieldIndexOf(column);
    // Null when there is no query or the column resolves to no field.
    return f < 0 ? nullptr : &dataSet()->field(f);
}

// Cached per column under the key's type number plus its SQL text, so Integer 5 and String "5" get
// separate entries. The column number comes from c's address inside columns_, which holds because
// only explicit columns can carry a lookup source.
QString QueryModel::lookupText(const Column& c, const Variant& key) const
{
    if (key.isNull() || !c.lookupSource || !c.lookupSource->active()) return {};
    const int col = int(&c - columns_.data());
    auto& cache = lookupCache_[col];
    const QByteArray k = QByteArray::number(int(key.type())) + ':' + key.toSqlText();
    auto it = cache.constFind(k);
    if (it != cache.constEnd()) return *it;
    QString text;
    try {
        const Variant v = c.lookupSource->lookup(c.lookupKeyField, {key}, c.lookupResultField);
        const Field* rf = c.lookupSource->findField(c.lookupResultField);
        text = rf ? rf->formatValue(v) : Field::plainText(v);
    } catch (const DataSetError&) {
        text.clear();
    }
    cache.insert(k, text);
    return text;
}

// Order of precedence: check boxes show nothing, lookups show the looked-up text, and a column
// display format applies to numbers and date-times only. Every other case uses the field's own
// formatting.
QString QueryModel::displayText(int row, int column) const
{
    Query* q = dataSet();
    const int fi = fieldIndexOf(column);
    if (!q || fi < 0) return {};
    const Column& c = columnAt(column);
    if (c.checkBox) return {};
    const Variant v = q->valueAt(row, fi);
    if (c.lookupSource) return lookupText(c, v);
    const Field& f = q->field(fi);
    if (!c.displayFormat.isEmpty() && !v.isNull()) {
        if (isNumeric(v.type())) return Field::formatNumber(v.toDouble(), c.displayFormat);
        if (v.type() == Variant::Type::DateTime) return Field::formatDateTime(v.toWallClock(), c.displayFormat);
    }
    return f.formatValue(v);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // A flat table, so no index has children.
    return parent.isValid() ? 0 : rows_;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return columns_.empty() ? autoColumnCount_ : int(columns_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    Query* q = dataSet();
    // rows_ and the query's rowCount are both checked because the model can lag behind the query
    // between DataSource signals.
    if (!q || !index.isValid() || index.row() >= rows_ || index.row() >= q->rowCount()) return {};
    const int row = index.row(), col = index.column();
    const int fi = fieldIndexOf(col);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, col);
    case Qt::EditRole:
        // EditRole converts to a plain QVariant; ValueRole keeps the pcp::db::Variant whole.
        return fi < 0 ? QVariant() : q->valueAt(row, fi).toQVariant();
    case Qt::CheckStateRole: {
        const Column& c = columnAt(col);
        if (!c.checkBox || fi < 0) return {};
        // A null value never matches checkedValue, so it shows as unticked.
        return sameValue(q->valueAt(row, fi), c.checkedValue) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole: {
        const RowView rv(*q, row);
        QColor color;
        if (cellBackground) color = cellBackground(rv, col);
        // The row hook is asked only when the cell hook is absent or gives an invalid colour.
        if (!color.isValid() && rowBackground) color = rowBackground(rv);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const RowView rv(*q, row);
        QColor color;
        if (cellTextColor) color = cellTextColor(rv, col);
        if (!color.isValid() && rowTextColor) color = rowTextColor(rv);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const Column& c = columnAt(col);
        if (c.alignment) return int(c.alignment);
        if (c.checkBox) return int(Qt::AlignCenter);
        // Lookup columns stay left-aligned even over a numeric key, because they show the
        // looked-up text.
        if (fi >= 0 && isNumeric(q->field(fi).dataType()) && !c.lookupSource) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case ValueRole:
        return fi < 0 ? QVariant() : QVariant::fromValue(q->valueAt(row, fi));
    case UpdateStatusRole:
        return int(q->updateStatusAt(row));
    case FieldNameRole:
        return columnAt(col).fieldName;
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers count from 1.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    const Column& c = columnAt(section);
    switch (role) {
    case Qt::DisplayRole: {
        // Caption precedence: hidden, then the column caption, then the field's label, then the
        // bare field name.
        if (c.captionHidden) return QString();
        if (!c.caption.isEmpty()) return c.caption;
        if (Field* f = fieldOf(section)) return f->displayLabel();
        return c.fieldName;
    }
    case FieldNameRole:
        return c.fieldName;
    default:
        return {};
    }
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Query* q = dataSet();
    const Field* field = fieldOf(index.column());
    const Column& c = columnAt(index.column());
    // A cell is editable only if nothing marks it read-only and the query can take edits, through
    // cached updates or an update object. Check-box columns become checkable instead of editable.
    const bool editable = q && field && !readOnly_ && !c.readOnly && !field->isReadOnly()
                          && (q->cachedUpdates() || q->updateObject());
    if (editable) f |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Query* q = dataSet();
    if (!q || !index.isValid() || index.row() >= rows_) return false;
    const int fi = fieldIndexOf(index.column());
    if (fi < 0) return false;
    // Copied so that calls made by validate, or by query signals during the move, cannot overwrite
    // or invalidate the column this edit uses.
    const Column c = columnAt(index.column());
    Variant nv;
    if (role == Qt::CheckStateRole && c.checkBox) {
        // Qt::Checked stores checkedValue; every other state, partial included, stores
        // uncheckedValue.
        nv = value.toInt() == Qt::Checked ? c.checkedValue : c.uncheckedValue;
    } else if (role == Qt::EditRole) {
        // A QVariant already holding a Variant passes through as it is; anything else is
        // converted.
        nv = value.canConvert<Variant>() && value.metaType() == QMetaType::fromType<Variant>() ? value.value<Variant>()
                                                                                                 : Variant::fromQVariant(value);
    } else {
        return false;
    }
    try {
        // setRecNo counts from 1, so view row 4 is record 5. The second check returns false when
        // the query did not arrive on that row.
        if (q->currentRow() != index.row()) q->setRecNo(index.row() + 1);
        if (q->currentRow() != index.row()) return false;
        // With a validator the query has moved but is not put in edit state, and the typed value
        // is only handed over.
        if (c.validate) {
            c.validate(nv);
            return true;
        }
        q->edit();
        q->field(fi).setValue(nv);
        // Without postAtOnce the record stays in edit state after the change.
        if (c.postAtOnce) q->post();
        return true;
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// QueryViewLink

QueryViewLink::QueryViewLink(QAbstractItemView* view, QueryModel* model) : QObject(view), view_(view), model_(model)
{
    // The link is parented to the view and dies with it. A model reset re-applies widths and
    // visibility, because the column set may have changed.
    connect(model, &QueryModel::currentRowChanged, this, [this](int) { syncViewToQuery(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        syncViewToQuery();
    });
    connect(model, &QueryModel::columnVisibilityChanged, this, [this](int, bool) { applyColumns(); });
    connect(model, &QueryModel::columnWidthChanged, this, [this](int, int) { applyColumns(); });
    if (QItemSelectionModel* sel = view->selectionModel())
        connect(sel, &QItemSelectionModel::currentChanged, this, &QueryViewLink::onViewCurrentChanged);
    // Lets a Show event trigger a scroll that was put off while the view was hidden.
    view->installEventFilter(this);
    applyColumns();
    syncViewToQuery();
}

bool QueryViewLink::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == view_ && scrollPending_) syncViewToQuery();
    return QObject::eventFilter(watched, event);
}

// Collects the proxies from the view's model down to model_, then maps outward from the source.
// For view → sort → group → QueryModel, the chain is [sort, group] and is mapped through group
// first. A model on the way that is not a proxy gives an invalid index.
QModelIndex QueryViewLink::viewIndexOfRow(int row, int column) const
{
    if (!view_ || !model_) return {};
    std::vector<QAbstractProxyModel*> chain;
    for (QAbstractItemModel* m = view_->model(); m && m != model_;) {
        auto* proxy = qobject_cast<QAbstractProxyModel*>(m);
        if (!proxy) return {};
        chain.push_back(proxy);
        m = proxy->sourceModel();
    }
    QModelIndex idx = model_->index(row, column);
    for (auto it = chain.rbegin(); it != chain.rend() && idx.isValid(); ++it) idx = (*it)->mapFromSource(idx);
    return idx;
}

// Maps inward through each proxy. A proxy row with no source, such as a group header, maps to
// invalid and so gives -1.
int QueryViewLink::rowOfViewIndex(const QModelIndex& index) const
{
    QModelIndex idx = index;
    while (idx.isValid() && idx.model() != model_) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(idx.model());
        if (!proxy) return -1;
        idx = proxy->mapToSource(idx);
    }
    return idx.isValid() ? idx.row() : -1;
}

void QueryViewLink::applyColumns()
{
    if (!view_ || !model_) return;
    auto* table = qobject_cast<QTableView*>(view_.data());
    auto* tree = qobject_cast<QTreeView*>(view_.data());
    if (!table && !tree) return;
    // A width of zero or less leaves the view's current width alone.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QueryModel::Column& col = model_->column(c);
        if (table) {
            table->setColumnHidden(c, !col.visible);
            if (col.width > 0) table->setColumnWidth(c, col.width);
        } else {
            tree->setColumnHidden(c, !col.visible);
            if (col.width > 0) tree->setColumnWidth(c, col.width);
        }
    }
}

void QueryViewLink::syncViewToQuery()
{
    if (syncing_ || !view_ || !model_) return;
    const PhaseScope phase("grids");
    Query* q = model_->dataSet();
    // The query's row must also lie within the model's rows_, which can lag the query.
    if (!q || !q->active() || q->currentRow() < 0 || q->currentRow() >= model_->rowCount()) return;
    const QModelIndex current = view_->currentIndex();
    int column = 0;
    // The view keeps the column it is on, mapped to the query model's column. With no current
    // index, the first visible column is used.
    if (current.isValid()) {
        QModelIndex src = current;
        while (src.isValid() && src.model() != model_) {
            auto* proxy = qobject_cast<const QAbstractProxyModel*>(src.model());
            if (!proxy) break;
            src = proxy->mapToSource(src);
        }
        if (src.isValid() && src.model() == model_) column = src.column();
    } else {
        for (int c = 0; c < model_->columnCount(); ++c)
            if (model_->column(c).visible) {
                column = c;
                break;
            }
    }
    const QModelIndex target = viewIndexOfRow(q->currentRow(), column);
    if (!target.isValid()) return;
    if (target != current) {
        // Raising syncing_ makes onViewCurrentChanged ignore the current change that
        // setCurrentIndex triggers.
        syncing_ = true;
        view_->setCurrentIndex(target);
        syncing_ = false;
    }
    // Scrolling lays out every row of a tree view; a hidden view (another tab's grid) does it
    // when it is shown.
    scrollPending_ = !view_->isVisible();
    if (!scrollPending_) view_->scrollTo(target);
}

void QueryViewLink::onViewCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    // Skips changes this link made itself.
    if (syncing_ || !model_) return;
    const int row = rowOfViewIndex(current);
    Query* q = model_->dataSet();
    if (row < 0 || !q || !q->active() || q->currentRow() == row) return;
    syncing_ = true;
    try {
        q->setRecNo(row + 1);
    } catch (...) {
        syncing_ = false;
        reportError(std::current_exception());
        QTimer::singleShot(0, this, &QueryViewLink::syncViewToQuery);
        return;
    }
    syncing_ = false;
    // The query may have ended on a different row than the one picked, so the view is re-synced on
    // the next pass of the event loop.
    if (q->currentRow() != rowOfViewIndex(view_->currentIndex()))
        QTimer::singleShot(0, this, &QueryViewLink::syncViewToQuery);
}

} // namespace pcp::db

#pragma once
// A table model over a Query (through its DataSource) for grids. Columns are bound to fields
// by name and carry a caption, a width, a display format and a visible flag; cells can be check
// boxes over 0/1 fields (optionally posting at once) or lookups into another query; hooks colour
// rows and cells. Values are read from the query only for the cells a view paints, so a grid
// over 100,000 rows scrolls as freely as one over ten.
//
// QueryViewLink keeps a view's current row and the query's current record in step both ways,
// also through proxy models stacked on the QueryModel (grouping, sorting).

#include "platform/db/data_source.h"
#include "platform/db/query.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <exception>
#include <functional>
#include <unordered_map>

namespace pcp::db {

// Where errors raised by edits made through a grid go (no exception may cross Qt's event loop).
// The screen layer installs its own handler; the default logs the message.
using ErrorReporter = std::function<void(std::exception_ptr)>;
void setErrorReporter(ErrorReporter reporter);
void reportError(std::exception_ptr error);

class QueryModel;
// The QueryModel under a view's chain of proxy models, or null.
QueryModel* queryModelBehind(const QAbstractItemModel* model);
// The column header of a table or tree view, or null.
QHeaderView* columnHeaderOf(const QAbstractItemView* view);

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString fieldName;
        QString caption;          // empty: the field's display label (unless captionHidden)
        bool captionHidden = false; // the header shows no caption (a column of marks)
        int width = -1;           // pixels; -1: the view's default
        QString displayFormat;    // empty: the field's display format
        bool visible = true;
        bool readOnly = false;
        Qt::Alignment alignment;  // empty: numbers right, everything else left
        // Check box over the field: checkedValue when ticked, uncheckedValue when not; a null
        // value shows unticked.
        bool checkBox = false;
        Variant checkedValue = Variant(1);
        Variant uncheckedValue = Variant(0);
        // Posts the record right after an edit of this column (a click on a check box, a choice
        // in a lookup).
        bool postAtOnce = false;
        // Lookup: shows lookupResultField of the lookupSource row whose lookupKeyField equals this
        // column's field; editing stores a key.
        QPointer<Query> lookupSource;
        QString lookupKeyField;
        QString lookupResultField;
        // Validation of a value typed in the cell: with it, an edit moves the query to the row and
        // hands the typed value over instead of storing it (the handler writes what it takes).
        std::function<void(const Variant& typed)> validate;
        // The cell's button (also F3 on the cell): the grid runs it on the query's current row.
        std::function<void()> buttonClick;
    };

    enum Role {
        ValueRole = Qt::UserRole + 1, // the field's value as pcp::db::Variant
        UpdateStatusRole,             // the row's Query::UpdateStatus as int
        FieldNameRole,                // the column's field name (also from headerData)
    };

    explicit QueryModel(DataSource* source, QObject* parent = nullptr);
    ~QueryModel() override;

    DataSource* dataSource() const { return source_; }
    Query* dataSet() const { return source_ ? source_->dataSet() : nullptr; }

    // Adds a column bound to a field (the field need not exist before the query opens).
    int addColumn(const QString& fieldName, const QString& caption = {}, int width = -1);
    int addColumn(const Column& column);
    void clearColumns();
    int columnOfField(const QString& fieldName) const; // -1 when no column shows it
    const Column& column(int c) const { return columnAt(c); }
    // Changes go through these so that views follow.
    void setColumnVisible(int c, bool visible);
    void setColumnWidth(int c, int width);
    void setColumnCaption(int c, const QString& caption);
    void setColumnDisplayFormat(int c, const QString& format);
    void setColumnReadOnly(int c, bool readOnly);
    void setPostAtOnce(int c, bool postAtOnce);
    void setCheckBox(int c, const Variant& checkedValue = Variant(1), const Variant& uncheckedValue = Variant(0),
                     bool postAtOnce = false);
    void setLookup(int c, Query* source, const QString& keyField, const QString& resultField);
    void setValidate(int c, std::function<void(const Variant& typed)> validate);
    void setButtonClick(int c, std::function<void()> click);
    // Without columns added the model shows every field of the query (caption = display label,
    // visible = the field's visible flag), following reopen.
    bool autoColumns() const { return columns_.empty(); }

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    // Colour hooks; an invalid QColor keeps the default. Cell hooks win over row hooks.
    std::function<QColor(const RowView& row)> rowBackground;
    std::function<QColor(const RowView& row)> rowTextColor;
    std::function<QColor(const RowView& row, int column)> cellBackground;
    std::function<QColor(const RowView& row, int column)> cellTextColor;

    // Text a cell shows, without hooks applied (display format, lookup, check boxes give "").
    QString displayText(int row, int column) const;
    Field* fieldOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves the query to the row, puts it in edit state and stores the value (a check state
    // for check-box columns); errors go to the error reporter and give false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void columnVisibilityChanged(int column, bool visible);
    void columnWidthChanged(int column, int width);
    // The query's current row, relayed after the model itself has caught up.
    void currentRowChanged(int row);

private:
    void attach();
    void resetRows();
    void invalidateLookups();
    QString lookupText(const Column& c, const Variant& key) const;
    int fieldIndexOf(int column) const;
    Column autoColumn(int c) const;
    const Column& columnAt(int c) const;

    QPointer<DataSource> source_;
    std::vector<Column> columns_;
    mutable std::vector<int> fieldIndexCache_;
    mutable Column autoColumnTemp_;
    int rows_ = 0;
    int autoColumnCount_ = 0;
    bool readOnly_ = false;
    mutable std::unordered_map<int, QHash<QByteArray, QString>> lookupCache_;
    std::vector<QMetaObject::Connection> lookupConnections_;
};

// Keeps `view`'s current row and the query's current record in step both ways. The view's
// model is the QueryModel or a chain of proxy models over it. Also applies the columns'
// widths and visible flags to table and tree views and follows their changes.
class QueryViewLink : public QObject {
    Q_OBJECT
public:
    QueryViewLink(QAbstractItemView* view, QueryModel* model);

    QAbstractItemView* view() const { return view_; }
    QueryModel* model() const { return model_; }
    // Brings the view's current index to the query's current record.
    void syncViewToQuery();
    // Index in the view's model for a row of the query model, or invalid.
    QModelIndex viewIndexOfRow(int row, int column) const;
    // Row of the query model for an index of the view's model, or -1 (e.g. a group row).
    int rowOfViewIndex(const QModelIndex& index) const;
    void applyColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

    QPointer<QAbstractItemView> view_;
    QPointer<QueryModel> model_;
    bool syncing_ = false;
    bool scrollPending_ = false; // a hidden view scrolls to the current row when it is shown
};

} // namespace pcp::db

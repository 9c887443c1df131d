#pragma once
// A data set over one SQL statement on a Database: the statement is kept as lines (screens add
// and remove marker lines), named ":parameters" keep their type and value across close and
// reopen, the rows are held as the server returned them and converted only when read, and
// changes are kept in memory as cached updates until applyUpdates runs the UpdateSql statements.
//
// Navigation and editing follow the classic data-set model: a current record, states Browse,
// Edit and Insert, before/after events around every operation (a before-event that throws stops
// the operation and leaves the data set as it was), and notifications for data sources and grid
// models that disableControls holds back until enableControls.

#include "platform/db/data_set_error.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/result.h"
#include "platform/db/variant.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pcp::db {

class UpdateSql;

// A column of a row as the data set's own write left it in the database (read back by that
// write), by column name in upper case.
struct StoredColumn {
    QString name;
    Variant value;
};
using StoredColumns = std::vector<StoredColumn>;

// A named statement parameter. A parameter whose type was set keeps that type: values are
// converted to it when bound; otherwise the value's own type binds. Unset parameters bind NULL.
class Parameter {
public:
    explicit Parameter(QString name = {}) : name_(std::move(name)) {}
    const QString& name() const { return name_; }
    Variant::Type dataType() const { return type_; }
    void setDataType(Variant::Type t) { type_ = t; }
    const Variant& value() const { return value_; }
    void setValue(const Variant& v);
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(Variant(static_cast<long long>(v))); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    QString asString() const { return value_.toString(); }
    qint64 asInteger() const { return value_.toInt(); }
    double asFloat() const { return value_.toDouble(); }
    QDateTime asDateTime() const { return value_.toDateTime(); }
    bool isNull() const { return value_.isNull(); }
    void clear() { value_ = Variant(); }
    // The value as it is bound: converted to the declared type when one is set.
    Variant boundValue() const;

private:
    QString name_;
    Variant::Type type_ = Variant::Type::Null; // Null: not declared
    Variant value_;
};

// A position in an open data set. It stays valid while the row exists in this opening of the
// data set; a reopen invalidates every bookmark.
struct Bookmark {
    qint32 key = -1;
    int hint = -1;
    quint32 generation = 0;
    bool isValid() const { return key >= 0; }
    bool operator==(const Bookmark& o) const { return key == o.key && generation == o.generation; }
};

// Read access to any row of a data set without moving its current record.
class RowView {
public:
    RowView(const Query& q, int row) : q_(&q), row_(row) {}
    const Query& dataSet() const { return *q_; }
    int row() const { return row_; }
    Variant value(int fieldIndex) const;
    Variant value(const QString& fieldName) const; // throws DataSetError for an unknown field

private:
    const Query* q_;
    int row_;
};

class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
    Q_ENUM(UpdateStatus)
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    // The query reaches its database by alias (default "Data_Base") when it opens, unless a
    // database was set directly.
    explicit Query(QObject* parent = nullptr);
    explicit Query(Database* db, QObject* parent = nullptr);
    ~Query() override;

    // --- connection
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& alias) { databaseName_ = alias; }
    void setDatabase(Database* db) { database_ = db; }
    // The database the query runs on; throws DataSetError when the alias names none.
    Database& database() const;

    // --- statement
    // The statement's lines; edit them freely. A change takes effect at the next open; values
    // of parameters whose names stay are kept.
    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    void setSql(const QString& text);
    void setSql(const QStringList& lines) { sql_ = lines; }
    QString sqlText() const { return sql_.join(u'\n'); }

    // --- parameters (derived from the statement's ":name" markers, names without regard to case;
    // a Parameter object stays valid for the query's life, also across statement edits)
    Parameter& paramByName(const QString& name);   // throws DataSetError when the statement has none
    Parameter* findParam(const QString& name);
    const std::vector<Parameter*>& params();
    int paramCount() { return int(params().size()); }

    // --- open and close
    // Opens; on an open query whose statement lines were edited since, closes and opens again
    // (otherwise an open query stays as it is).
    void open();
    void close();
    bool active() const { return state_ != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    // Reopens with the same parameters and returns to the same record number when it still exists.
    void refresh();
    // Runs the statement without keeping rows (INSERT, UPDATE, DELETE, blocks).
    void execSql();
    qint64 rowsAffected() const { return rowsAffected_; }

    // --- navigation (record numbers are 1-based)
    bool isEmpty() const { return rows_.empty(); }
    // Posted records; a new record not yet posted does not count.
    int recordCount() const { return int(rows_.size()) - (state_ == State::Insert ? 1 : 0); }
    // Rows as a grid shows them, a new record not yet posted included.
    int rowCount() const { return int(rows_.size()); }
    int recNo() const { return rows_.empty() ? 0 : cur_ + 1; }
    void setRecNo(int recNo);
    // 0-based index of the current row, -1 when empty.
    int currentRow() const { return rows_.empty() ? -1 : cur_; }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b) const { return rowOfBookmark(b) >= 0; }
    // Throws DataSetError when the row no longer exists.
    void gotoBookmark(const Bookmark& b);
    // Finds the first row whose fields (names separated by ';') equal the values and makes it
    // current; false (no move) when there is none.
    bool locate(const QString& fieldNames, const QList<Variant>& values, LocateOptions options = {});
    bool locate(const QString& fieldName, const Variant& value, LocateOptions options = {})
    {
        return locate(fieldName, QList<Variant>{value}, options);
    }
    // The row index where locate would stop, or -1; nothing moves and no event runs.
    int findRow(const QString& fieldNames, const QList<Variant>& values, LocateOptions options = {}) const;
    // Value of resultField in the first row matching, or null; the current record stays.
    Variant lookup(const QString& keyFields, const QList<Variant>& keyValues, const QString& resultField) const;

    // --- fields
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int index) const { return *fields_.at(size_t(index)); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const; // throws DataSetError when absent
    int fieldIndex(const QString& name) const;     // -1 when absent
    QStringList fieldNames() const;
    // Fields the screen adds; they stay across reopen and follow the result's columns.
    Field& addField(const QString& name, Variant::Type type);
    Field& addCalculatedField(const QString& name, Variant::Type type, Field::Calculation calculation);
    // Value of any row (0-based) without moving; the edit buffer for the current row in edit or insert.
    Variant valueAt(int row, int fieldIndex) const;
    Variant oldValueAt(int row, int fieldIndex) const;
    UpdateStatus updateStatusAt(int row) const;

    // --- editing
    State state() const { return state_; }
    // Puts the current record into edit; on an empty data set starts an insert instead.
    void edit();
    // A new record before the current one (insert) or after the last one (append).
    void insert();
    void append();
    // Stores the edit buffer as a cached change (or writes it at once without cached updates).
    void post();
    // Discards the edit buffer; a new record disappears.
    void cancel();
    // Deletes the current record (a new record not yet posted is cancelled instead).
    void deleteRecord();
    // A field changed since edit or insert began.
    bool modified() const { return modified_; }
    // Posts a modified record in edit or insert state, cancels an unmodified one.
    void checkBrowseMode();

    // --- cached updates
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on) { cachedUpdates_ = on; }
    UpdateSql* updateObject() const;
    void setUpdateObject(UpdateSql* u);
    bool updatesPending() const;
    UpdateStatus updateStatus() const { return rows_.empty() ? UpdateStatus::Unmodified : updateStatusAt(cur_); }
    // Posts a pending edit, then runs the update statements of every pending row in the order
    // the rows were changed, in one transaction: its own one (committed at the end) or, when
    // the database is already in a transaction, inside a savepoint of it. On failure everything
    // the apply wrote is rolled back and the cached changes stay exactly as they were. A row
    // applied twice before commitUpdates (a failed commit, a later transaction) is checked
    // against what the database holds at that moment (see UpdateSql).
    //
    // Inside a caller's transaction the rows applied belong to that transaction: a second apply
    // in it does not write them again (a row posted again since is written again), and when the
    // transaction commits they become committed as commitUpdates would make them; when it ends
    // otherwise they stay pending, to be written by the next apply.
    void applyUpdates();
    // Makes the cached changes the rows' last known state: pending changes are forgotten,
    // deleted rows dropped, old values become the current ones.
    void commitUpdates();
    // Restores every row as last fetched or committed (deleted rows come back, new rows go).
    void cancelUpdates();
    // Undoes the cached change of the current row only.
    void revertRecord();
    // The current row's columns as the database holds them now, after a write of the caller's own
    // statement (a stage, a server routine): each named field takes its value both as read (the
    // value the update statements compare with) and as current, in the edit buffer too, so that
    // the next modify neither counts that write as another session's change nor writes it again.
    // The row's other fields and pending changes stay as they are. Not for a new record.
    void takeStoredValues(const std::vector<std::pair<QString, Variant>>& values);

    // --- controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // --- events; a before-event that throws stops the operation
    std::function<void(Query&)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(Query&)> beforeInsert, onNewRecord, afterInsert;
    std::function<void(Query&)> beforeEdit, afterEdit;
    std::function<void(Query&)> beforePost, afterPost;
    std::function<void(Query&)> beforeCancel, afterCancel;
    std::function<void(Query&)> beforeDelete, afterDelete;
    std::function<void(Query&)> beforeScroll, afterScroll;

    // The held result (for diagnostics and benchmarks).
    const Result& result() const { return result_; }

Q_SIGNALS:
    // Notifications for data sources and models; held back while controls are disabled.
    void stateChanged(pcp::db::Query::State state);
    void activeChanged(bool active);
    void rowsAboutToBeReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    void currentRowChanged(int row);
    void fieldChanged(pcp::db::Field* field);
    // The current record's values were replaced as a whole (scroll, cancel, post, reload).
    void recordChanged();
    // Before a post: data-aware controls write pending input into their fields.
    void updateRecord();

private:
    friend class Field;
    friend class UpdateSql;
    struct RowState {
        std::vector<Variant> base;    // values as last committed; empty: the fetched row
        std::vector<Variant> current; // current values; empty: same as base
        UpdateStatus status = UpdateStatus::Unmodified;
        quint64 seq = 0;              // order in which the row became pending
        // The checked columns as this data set's own writes left them: committed, and written
        // inside the transaction still open (counts once that one commits).
        StoredColumns stored;
        StoredColumns storedPending;
        // Written by an apply inside the transaction still open; committed with it.
        bool appliedInTransaction = false;
        bool keepsStored() const { return !stored.empty() || !storedPending.empty(); }
        // The current values become the committed ones; the row is no longer pending.
        void settle()
        {
            if (!current.empty()) base = std::move(current);
            current.clear();
            status = UpdateStatus::Unmodified;
            seq = 0;
        }
    };

    QString label() const; // the object name, for messages
    void parseParams();
    void bindFields();
    Params boundParams();
    const RowState* stateOf(qint32 key) const;
    Variant storedValue(qint32 key, int slot) const;
    Variant baseValue(qint32 key, int slot) const;
    Variant fetchedValue(qint32 key, int slot) const;
    Variant currentValue(int fieldIndex) const; // the current record's value, Field::value()
    std::vector<Variant> currentValues(qint32 key) const;
    std::vector<Variant> baseValues(qint32 key) const;
    void setState(State s);
    void checkActive(const char* what) const;
    void checkCanModify() const;
    void snapshotRows();
    quint64 nextSeq() { return ++seq_; }
    void moveTo(int row, bool notify);
    int rowOfBookmark(const Bookmark& b) const;
    bool rowMatches(int row, const std::vector<int>& fields, const QList<Variant>& values, LocateOptions options) const;
    void beginInsert(bool append);
    void writeNow(qint32 key, bool inserting);
    // What the database holds of the row's checked columns after this data set's own writes,
    // or null when the row is as read.
    const StoredColumns* storedColumns(qint32 key, StoredColumns& merged) const;
    void keepStored(qint32 key, StoredColumns columns, bool pending);
    void transactionEnded(bool committed);
    // Makes the rows applied inside the transaction that just committed committed rows.
    void commitApplied();

    // notifications
    void notifyReset();
    void notifyAboutToInsert(int row);
    void notifyInserted(int row);
    void notifyAboutToRemove(int row);
    void notifyRemoved(int row);
    void notifyUpdated(int row);
    void notifyCurrent();
    void notifyField(Field* f);
    void notifyRecord();
    void notifyState();

    QString databaseName_ = QStringLiteral("Data_Base");
    QPointer<Database> database_;
    QPointer<Database> openedOn_;
    QMetaObject::Connection closeConnection_;
    QMetaObject::Connection transactionConnection_;
    QStringList sql_;
    QString parsedSql_;
    QString openedSql_;
    std::vector<std::unique_ptr<Parameter>> allParams_;
    std::vector<Parameter*> params_;
    qint64 rowsAffected_ = 0;

    std::vector<std::unique_ptr<Field>> allFields_;
    std::vector<Field*> fields_;
    QHash<QString, int> nameIndex_; // upper-case name -> field index
    int resultColumns_ = 0;
    std::vector<Variant::Type> columnTypes_;
    Result result_;
    PGresult* res_ = nullptr;
    int fetched_ = 0;

    std::vector<qint32> rows_;
    std::unordered_map<qint32, RowState> states_;
    std::optional<std::vector<qint32>> baseRows_;
    qint32 nextKey_ = 0;
    quint64 seq_ = 0;
    quint32 generation_ = 0;

    State state_ = State::Inactive;
    int cur_ = 0;
    bool eof_ = true, bof_ = true;
    std::vector<Variant> buffer_;
    bool modified_ = false;
    int insertedRow_ = -1;

    bool cachedUpdates_ = false;
    QPointer<UpdateSql> updateObject_;

    int disableCount_ = 0;
    bool heldStructural_ = false;
    bool heldAny_ = false;
    State stateAtDisable_ = State::Inactive;
    bool activeAtDisable_ = false;
};

} // namespace pcp::db

Q_DECLARE_OPERATORS_FOR_FLAGS(pcp::db::Query::LocateOptions)
Q_DECLARE_METATYPE(pcp::db::Bookmark)

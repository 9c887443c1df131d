/*
 * Presents a libpq result as a navigable, editable data set whose rows are identified by keys.
 * rows_ maps display positions to keys: keys below fetched_ are result row numbers, and higher
 * keys belong to inserted rows. Each key may have a RowState in states_ holding committed values
 * (base), cached edits (current), a status, a seq and columns reported by writes. A read takes the
 * edit buffer first, then current, then base, then the fetched result. A post either writes at
 * once through the UpdateSql object, or with cached updates records the change for applyUpdates;
 * baseRows_ is the row order before the first cached change.
 */
#include "platform/db/query.h"

#include "platform/db/database.h"
#include "platform/db/sql_parameters.h"
#include "platform/db/update_sql.h"

#include <algorithm>
#include <numeric>

namespace pcp::db {

namespace {
// Type oids of bpchar and varchar, whose type modifier carries the declared length plus 4.
enum : Oid { BPCHAROID = 1042, VARCHAROID = 1043 };
// Used when applyUpdates runs inside a transaction the caller opened, so a failed apply is undone
// without ending that transaction.
const QString kApplySavepoint = QStringLiteral("SAVEPOINT pcp_apply_updates");
const QString kApplyRelease = QStringLiteral("RELEASE SAVEPOINT pcp_apply_updates");
const QString kApplyRollback = QStringLiteral("ROLLBACK TO SAVEPOINT pcp_apply_updates");
} // namespace

// ---------------------------------------------------------------------------------------------
// Parameter, RowView

void Parameter::setValue(const Variant& v)
{
    // Stored as given; conversion to the declared type waits for boundValue, so a value that does
    // not convert fails only when a statement is run.
    value_ = v;
}

Variant Parameter::boundValue() const
{
    // An untyped parameter is sent as it was set; otherwise the value is converted, and an error
    // names it as ":name".
    if (type_ == Variant::Type::Null) return value_;
    return Field::convert(value_, type_, QLatin1Char(':') + name_);
}

Variant RowView::value(int fieldIndex) const
{
    // Goes through valueAt, so the current row in edit or insert state reads the edit buffer, and
    // calculated fields are evaluated.
    return q_->valueAt(row_, fieldIndex);
}

Variant RowView::value(const QString& fieldName) const
{
    const int i = q_->fieldIndex(fieldName);
    // Unlike the index form, an unknown name throws instead of giving null.
    if (i < 0) throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return q_->valueAt(row_, i);
}

// ---------------------------------------------------------------------------------------------
// construction, statement, parameters

Query::Query(QObject* parent) : QObject(parent) {}

Query::Query(Database* db, QObject* parent) : QObject(parent), database_(db)
{
    // The alias is remembered too; database() prefers the pointer and looks the alias up only when
    // there is none.
    if (db) databaseName_ = db->alias();
}

Query::~Query()
{
    // Breaks the links to the database's close and transaction signals that open made.
    QObject::disconnect(closeConnection_);
    QObject::disconnect(transactionConnection_);
}

QString Query::label() const
{
    return objectName().isEmpty() ? QStringLiteral("Query") : objectName();
}

Database& Query::database() const
{
    if (database_) return *database_;
    // Looked up on every call, so a database registered after the query was made is still found.
    Database* d = Database::find(databaseName_);
    if (!d) throw DataSetError(QStringLiteral("No database with the alias '%1'").arg(databaseName_));
    return *d;
}

void Query::setSql(const QString& text)
{
    // Kept as lines; a trailing carriage return is cut from each, so CRLF line endings leave no
    // trace in the stored text.
    sql_ = text.split(u'\n');
    for (QString& line : sql_)
        if (line.endsWith(u'\r')) line.chop(1);
}

void Query::parseParams()
{
    const QString text = sqlText();
    // Skips the parse when the text is unchanged. The extra test forces one parse for empty text
    // on the first call: a null parsedSql_ compares equal to an empty text, but the parse below
    // stores a non-null empty string, so it runs only once.
    if (text == parsedSql_ && !(text.isEmpty() && params_.empty() && parsedSql_.isNull())) return;
    const TranslatedSql t = translateParameters(text);
    std::vector<Parameter*> fresh;
    fresh.reserve(size_t(t.names.size()));
    // Parameter objects live on in allParams_ across edits of the statement and are matched
    // ignoring case, so a value set on a parameter survives a change of the text; a name listed
    // twice maps to the same object.
    for (const QString& name : t.names) {
        auto it = std::find_if(allParams_.begin(), allParams_.end(),
                               [&](const auto& p) { return p->name().compare(name, Qt::CaseInsensitive) == 0; });
        if (it == allParams_.end()) {
            allParams_.push_back(std::make_unique<Parameter>(name));
            it = allParams_.end() - 1;
        }
        fresh.push_back(it->get());
    }
    params_ = std::move(fresh);
    parsedSql_ = text;
    // Marks that a parse has happened even for empty text (see the early return above).
    if (parsedSql_.isNull()) parsedSql_ = QLatin1String("");
}

const std::vector<Parameter*>& Query::params()
{
    parseParams();
    return params_;
}

Parameter* Query::findParam(const QString& name)
{
    parseParams();
    for (Parameter* p : params_)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p;
    return nullptr;
}

Parameter& Query::paramByName(const QString& name)
{
    if (Parameter* p = findParam(name)) return *p;
    throw DataSetError(QStringLiteral("%1: parameter '%2' not found").arg(label(), name));
}

Params Query::boundParams()
{
    parseParams();
    Params out;
    out.reserve(params_.size());
    // One entry per parameter in statement order; each is converted by boundValue, which may
    // throw.
    for (const Parameter* p : params_) out.push_back({p->name(), p->boundValue()});
    return out;
}

// ---------------------------------------------------------------------------------------------
// open and close

void Query::bindFields()
{
    // Every field first loses its place; only fields matched to a result column below get one
    // back, so a Data field whose column is gone keeps index -1 and is left out of fields_.
    for (auto& f : allFields_) {
        f->index_ = -1;
        f->column_ = -1;
    }
    fields_.clear();
    nameIndex_.clear();
    resultColumns_ = res_ ? PQnfields(res_) : 0;
    columnTypes_.resize(size_t(resultColumns_));
    for (int c = 0; c < resultColumns_; ++c) {
        const QString name = QString::fromUtf8(PQfname(res_, c));
        Field* f = nullptr;
        // An existing Data field is reused by case-insensitive name, keeping its label, format and
        // handlers across a reopen; the index_ < 0 test gives a second column of the same name its
        // own field.
        for (auto& cand : allFields_)
            if (cand->kind_ == Field::Kind::Data && cand->index_ < 0 && cand->name_.compare(name, Qt::CaseInsensitive) == 0) {
                f = cand.get();
                break;
            }
        // A column with no field yet gets a new Data field; its Text type is replaced just below.
        if (!f) {
            allFields_.emplace_back(new Field(this, name, Field::Kind::Data, Variant::Type::Text));
            f = allFields_.back().get();
        }
        const Oid oid = PQftype(res_, c);
        f->type_ = typeForOid(oid);
        const int mod = PQfmod(res_, c);
        // A varchar(20) column reports 24, giving 20; a modifier of 4 or less, or any other type,
        // gives 0.
        f->size_ = (oid == VARCHAROID || oid == BPCHAROID) && mod > 4 ? mod - 4 : 0;
        f->index_ = c;
        f->column_ = c;
        columnTypes_[size_t(c)] = f->type_;
        fields_.push_back(f);
    }
    // Extra and calculated fields follow all result columns in the order they were added, so a
    // Data field's index equals its result column; fetchedValue reads the slot as a column on that
    // basis.
    for (auto& f : allFields_) {
        if (f->kind_ == Field::Kind::Data) continue;
        f->index_ = int(fields_.size());
        fields_.push_back(f.get());
    }
    // Filled backwards so that, among names equal once upper-cased, the earliest field wins, since
    // each later insert of the same key overwrites.
    for (int i = int(fields_.size()) - 1; i >= 0; --i) nameIndex_.insert(fields_[size_t(i)]->name_.toUpper(), i);
}

void Query::open()
{
    if (active()) {
        // Opening an open query does nothing unless the statement text changed since it was
        // opened.
        if (sqlText() == openedSql_) return;
        close(); // the statement was edited while open: the rows shown are no longer its rows
    }
    parseParams();
    if (beforeOpen) beforeOpen(*this);
    Database& d = database();
    Result r = d.exec(sqlText(), boundParams());
    // Only a statement that returns rows can be opened; the whole result is held in memory.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw DataSetError(QStringLiteral("%1: the statement returns no rows to open").arg(label()));
    result_ = std::move(r);
    res_ = result_.get();
    openedSql_ = parsedSql_;
    // Each fetched row's key is its result row number and rows_ starts as 0..n-1; new keys start
    // at fetched_, so an inserted row's key is never read from the result.
    fetched_ = PQntuples(res_);
    bindFields();
    rows_.resize(size_t(fetched_));
    std::iota(rows_.begin(), rows_.end(), 0);
    states_.clear();
    baseRows_.reset();
    nextKey_ = fetched_;
    seq_ = 0;
    // A new generation makes bookmarks taken before this open unusable in rowOfBookmark.
    ++generation_;
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    buffer_.clear();
    modified_ = false;
    openedOn_ = &d;
    // Closing the database closes the query; the end of a transaction settles what applyUpdates
    // and writes did inside it.
    closeConnection_ = connect(&d, &Database::aboutToClose, this, [this] { close(); });
    transactionConnection_ = connect(&d, &Database::transactionEnded, this, [this](bool c) { transactionEnded(c); });
    state_ = State::Browse;
    // With controls disabled only the held flags are set; enableControls then sends a reset and
    // the active and state changes it detects.
    if (disableCount_) {
        heldStructural_ = heldAny_ = true;
    } else {
        Q_EMIT activeChanged(true);
        Q_EMIT rowsAboutToBeReset();
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(state_);
        notifyCurrent();
        notifyRecord();
    }
    if (afterOpen) afterOpen(*this);
    // afterScroll runs only when there is a current row to have scrolled to.
    if (!rows_.empty() && afterScroll) afterScroll(*this);
}

void Query::close()
{
    // Closing a closed query runs no handlers.
    if (!active()) return;
    if (beforeClose) beforeClose(*this);
    QObject::disconnect(closeConnection_);
    QObject::disconnect(transactionConnection_);
    openedOn_ = nullptr;
    // Releasing the result drops every fetched row; cached changes in states_ and the snapshot are
    // discarded without being applied.
    result_ = Result();
    res_ = nullptr;
    fetched_ = 0;
    rows_.clear();
    rows_.shrink_to_fit();
    states_.clear();
    baseRows_.reset();
    buffer_.clear();
    modified_ = false;
    cur_ = 0;
    bof_ = eof_ = true;
    state_ = State::Inactive;
    if (disableCount_) {
        heldStructural_ = heldAny_ = true;
    } else {
        Q_EMIT rowsAboutToBeReset();
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(state_);
        Q_EMIT activeChanged(false);
        notifyRecord();
    }
    if (afterClose) afterClose(*this);
}

void Query::refresh()
{
    if (!active()) {
        open();
        return;
    }
    // An edit in progress is posted, or cancelled when nothing changed, before the reopen.
    checkBrowseMode();
    const int rec = recNo();
    close();
    open();
    // The position is restored by record number, clamped to the new count: record 7 on a reopen
    // giving 5 rows lands on record 5; record 1 needs nothing since open starts on the first row.
    if (rec > 1 && !rows_.empty()) setRecNo(std::min(rec, int(rows_.size())));
}

void Query::execSql()
{
    // Runs the statement with the current parameters; an open data set is left as it is and only
    // rowsAffected_ changes.
    parseParams();
    Result r = database().exec(sqlText(), boundParams());
    rowsAffected_ = r.affectedRows();
}

// ---------------------------------------------------------------------------------------------
// values

const Query::RowState* Query::stateOf(qint32 key) const
{
    // Having no state at all is the common case, tested before any hash lookup.
    if (states_.empty()) return nullptr;
    auto it = states_.find(key);
    return it == states_.end() ? nullptr : &it->second;
}

Variant Query::fetchedValue(qint32 key, int slot) const
{
    // Keys of inserted rows and slots of extra fields lie past the result and have no fetched
    // value.
    if (key >= fetched_ || slot >= resultColumns_ || !res_) return {};
    // a value of no length is either NULL or an empty text, which the data set reads as NULL
    const int length = PQgetlength(res_, key, slot);
    if (length == 0) return {};
    // Decoded on every read with the column type taken at bind time; nothing is cached.
    return decodeValue(columnTypes_[size_t(slot)], PQgetvalue(res_, key, slot), length);
}

Variant Query::currentValue(int fieldIndex) const
{
    // the common case first: browsing rows as fetched
    if (state_ == State::Browse && states_.empty() && size_t(cur_) < rows_.size() && fieldIndex < resultColumns_)
        return fetchedValue(rows_[size_t(cur_)], fieldIndex);
    // The general path, through valueAt, covers edit buffers, cached states and calculated fields.
    if (!active() || rows_.empty()) return {};
    return valueAt(cur_, fieldIndex);
}

Variant Query::baseValue(qint32 key, int slot) const
{
    // A non-empty base, set by a write or by takeStoredValues, replaces the fetched values; a slot
    // past its size (a field added later) reads null.
    if (const RowState* st = stateOf(key); st && !st->base.empty())
        return size_t(slot) < st->base.size() ? st->base[size_t(slot)] : Variant();
    return fetchedValue(key, slot);
}

Variant Query::storedValue(qint32 key, int slot) const
{
    // Cached edits come first, then committed values, then the fetched result; a cached insert
    // holds only current.
    if (const RowState* st = stateOf(key)) {
        if (!st->current.empty()) return size_t(slot) < st->current.size() ? st->current[size_t(slot)] : Variant();
        if (!st->base.empty()) return size_t(slot) < st->base.size() ? st->base[size_t(slot)] : Variant();
    }
    return fetchedValue(key, slot);
}

std::vector<Variant> Query::currentValues(qint32 key) const
{
    std::vector<Variant> out(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!fields_[i]->isCalculated()) out[i] = storedValue(key, int(i));
    return out;
}

std::vector<Variant> Query::baseValues(qint32 key) const
{
    std::vector<Variant> out(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!fields_[i]->isCalculated()) out[i] = baseValue(key, int(i));
    return out;
}

Variant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || size_t(row) >= rows_.size() || fieldIndex < 0 || size_t(fieldIndex) >= fields_.size()) return {};
    const Field* f = fields_[size_t(fieldIndex)];
    // Computed on each read from a view of the row; without a calculation the value is null.
    if (f->kind_ == Field::Kind::Calculated) return f->calc_ ? f->calc_(RowView(*this, row)) : Variant();
    // Only the current row has an edit buffer, and only in edit or insert state.
    if (row == cur_ && (state_ == State::Edit || state_ == State::Insert))
        return size_t(fieldIndex) < buffer_.size() ? buffer_[size_t(fieldIndex)] : Variant();
    return storedValue(rows_[size_t(row)], fieldIndex);
}

Variant Query::oldValueAt(int row, int fieldIndex) const
{
    if (row < 0 || size_t(row) >= rows_.size() || fieldIndex < 0 || size_t(fieldIndex) >= fields_.size()) return {};
    if (fields_[size_t(fieldIndex)]->isCalculated()) return {};
    // Gives the committed value; a cached insert not yet written has no base and reads null.
    return baseValue(rows_[size_t(row)], fieldIndex);
}

Query::UpdateStatus Query::updateStatusAt(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size()) return UpdateStatus::Unmodified;
    const RowState* st = stateOf(rows_[size_t(row)]);
    return st ? st->status : UpdateStatus::Unmodified;
}

// ---------------------------------------------------------------------------------------------
// fields

Field* Query::findField(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : fields_[size_t(i)];
}

Field& Query::fieldByName(const QString& name) const
{
    if (Field* f = findField(name)) return *f;
    throw DataSetError(QStringLiteral("%1: field '%2' not found").arg(label(), name));
}

int Query::fieldIndex(const QString& name) const
{
    // Names are mostly written as the statement names them (upper case): found as given, without
    // making an upper-case copy.
    if (const auto it = nameIndex_.constFind(name); it != nameIndex_.constEnd()) return *it;
    // A second lookup can only help when upper-casing changes the name: "id" misses, 'i' is not
    // upper case, so "ID" is tried. Any surrogate forces the upper-case lookup, since single code
    // units are not tested for it.
    for (const QChar c : name)
        if (c.isSurrogate() || c.toUpper() != c) return nameIndex_.value(name.toUpper(), -1);
    return -1;
}

QStringList Query::fieldNames() const
{
    QStringList out;
    for (const Field* f : fields_) out << f->fieldName();
    return out;
}

Field& Query::addField(const QString& name, Variant::Type type)
{
    // Only extra and calculated fields clash; an extra field may share a result column's name, and
    // the column then keeps the name lookup because the index is only filled for a new name.
    for (auto& f : allFields_)
        if (f->kind_ != Field::Kind::Data && f->name_.compare(name, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("%1: field '%2' already exists").arg(label(), name));
    allFields_.emplace_back(new Field(this, name, Field::Kind::Extra, type));
    Field* f = allFields_.back().get();
    // Placed after all current fields; bindFields keeps it after the result columns on each later
    // open.
    f->index_ = int(fields_.size());
    fields_.push_back(f);
    if (!nameIndex_.contains(name.toUpper())) nameIndex_.insert(name.toUpper(), f->index_);
    // An open edit buffer grows so the new field has a slot.
    if (state_ == State::Edit || state_ == State::Insert) buffer_.resize(fields_.size());
    return *f;
}

Field& Query::addCalculatedField(const QString& name, Variant::Type type, Field::Calculation calculation)
{
    // Made as an extra field first, so the duplicate check and placement are shared, then turned
    // calculated.
    Field& f = addField(name, type);
    f.kind_ = Field::Kind::Calculated;
    f.calc_ = std::move(calculation);
    return f;
}

// ---------------------------------------------------------------------------------------------
// navigation

void Query::checkActive(const char* what) const
{
    if (!active())
        throw DataSetError(QStringLiteral("%1: cannot %2 a closed data set").arg(label(), QLatin1String(what)));
}

void Query::checkBrowseMode()
{
    // Leaving edit or insert: updateRecord lets bound controls push their text into the fields
    // first, then a changed record is posted and an untouched one cancelled, which removes an
    // untouched insert.
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (!disableCount_) Q_EMIT updateRecord();
    if (modified_) post();
    else cancel();
}

void Query::moveTo(int row, bool fireEvents)
{
    // Moves without checks or handlers; callers set bof_ and eof_ and run the scroll handlers
    // around it.
    const int old = cur_;
    cur_ = row;
    if (fireEvents && old != row) {
        notifyCurrent();
        notifyRecord();
    }
}

void Query::first()
{
    checkActive("move in");
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    moveTo(0, true);
    // bof_ is set even when the data set was already on the first row; eof_ only when there are no
    // rows.
    bof_ = true;
    eof_ = rows_.empty();
    if (afterScroll) afterScroll(*this);
}

void Query::last()
{
    checkActive("move in");
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    moveTo(std::max(0, int(rows_.size()) - 1), true);
    eof_ = true;
    bof_ = rows_.empty();
    if (afterScroll) afterScroll(*this);
}

int Query::moveBy(int distance)
{
    checkActive("move in");
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    const int n = int(rows_.size());
    int moved = 0;
    // With no rows both ends are reached and 0 is returned.
    if (n == 0) {
        bof_ = eof_ = true;
    } else {
        // Clamped at both ends: with 10 rows on row 8, moveBy(5) reaches row 9, moved is 1 < 5, so
        // eof_ is set. A move of exactly the distance leaves eof_ false even on the last row, and
        // distance 0 leaves both flags as they were.
        const int target = std::clamp(cur_ + distance, 0, n - 1);
        moved = target - cur_;
        moveTo(target, true);
        if (distance > 0) {
            bof_ = false;
            eof_ = moved < distance;
        } else if (distance < 0) {
            eof_ = false;
            bof_ = moved > distance;
        }
    }
    if (afterScroll) afterScroll(*this);
    return moved;
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

void Query::setRecNo(int recNo)
{
    checkActive("move in");
    // Record numbers are 1-based; asking for the current record does nothing, not even posting the
    // edit in progress.
    if (rows_.empty() || recNo == cur_ + 1) return;
    const int want = std::clamp(recNo, 1, int(rows_.size())) - 1;
    // The target key is taken before checkBrowseMode, which may cancel an insert and shift the
    // rows below it.
    const qint32 key = rows_[size_t(want)];
    checkBrowseMode();
    // a cancelled new record may have shifted the rows: follow the row asked for
    int row = want;
    if (size_t(row) >= rows_.size() || rows_[size_t(row)] != key) {
        auto it = std::find(rows_.begin(), rows_.end(), key);
        row = it == rows_.end() ? std::clamp(want, 0, std::max(0, int(rows_.size()) - 1)) : int(it - rows_.begin());
    }
    // Tested again because the cancel may have emptied the data set or brought the cursor onto the
    // target.
    if (rows_.empty() || row == cur_) return;
    if (beforeScroll) beforeScroll(*this);
    moveTo(row, true);
    bof_ = eof_ = false;
    if (afterScroll) afterScroll(*this);
}

Bookmark Query::bookmark() const
{
    if (!active() || rows_.empty()) return {};
    // The key identifies the row; the position is only a hint for a quick check.
    return {rows_[size_t(cur_)], cur_, generation_};
}

int Query::rowOfBookmark(const Bookmark& b) const
{
    if (!active() || !b.isValid() || b.generation != generation_) return -1;
    // The hint is tried first; an insertion or removal since the bookmark was taken makes it miss,
    // and a search by key follows.
    if (b.hint >= 0 && size_t(b.hint) < rows_.size() && rows_[size_t(b.hint)] == b.key) return b.hint;
    auto it = std::find(rows_.begin(), rows_.end(), b.key);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

void Query::gotoBookmark(const Bookmark& b)
{
    checkActive("move in");
    checkBrowseMode();
    const int row = rowOfBookmark(b);
    if (row < 0) throw DataSetError(QStringLiteral("%1: record not found").arg(label()));
    if (beforeScroll) beforeScroll(*this);
    moveTo(row, true);
    bof_ = eof_ = false;
    if (afterScroll) afterScroll(*this);
}

bool Query::rowMatches(int row, const std::vector<int>& fields, const QList<Variant>& values, LocateOptions options) const
{
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Variant v = valueAt(row, fields[k]);
        const Variant& want = values.at(qsizetype(k));
        // A null or empty wanted value matches only a null or empty field value.
        if (want.isNullOrEmpty()) {
            if (!v.isNullOrEmpty()) return false;
            continue;
        }
        if (v.isNull()) return false;
        switch (v.type()) {
        case Variant::Type::Integer:
        case Variant::Type::Decimal: {
            bool ok = false;
            const double d = want.toDouble(&ok);
            if (!ok || d != v.toDouble()) return false;
            break;
        }
        case Variant::Type::DateTime:
            // Date-times compare by wall-clock time.
            if (v.toWallClock() != want.toWallClock()) return false;
            break;
        case Variant::Type::Bytes:
            if (v.toBytes() != want.toBytes()) return false;
            break;
        default: {
            const QString a = v.toString();
            // Other types compare as text, a decimal wanted value first turned into text the way
            // setValue converts; PartialKey tests only a prefix, with the case rule asked for.
            const QString b = want.type() == Variant::Type::Decimal ? Field::convert(want, Variant::Type::Text, {}).toString()
                                                                    : want.toString();
            if (options.testFlag(PartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0) return false;
        }
        }
    }
    return true;
}

int Query::findRow(const QString& fieldNames, const QList<Variant>& values, LocateOptions options) const
{
    if (!active()) return -1;
    std::vector<int> idx;
    // Field names are separated by ';' and trimmed; each must exist and there must be one value
    // per name.
    for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0) throw DataSetError(QStringLiteral("%1: field '%2' not found").arg(label(), name.trimmed()));
        idx.push_back(i);
    }
    if (idx.size() != size_t(values.size()))
        throw DataSetError(QStringLiteral("%1: %2 fields but %3 values to locate").arg(label()).arg(idx.size()).arg(values.size()));
    // Rows are scanned in display order; the first match wins.
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rowMatches(r, idx, values, options)) return r;
    return -1;
}

bool Query::locate(const QString& fieldNames, const QList<Variant>& values, LocateOptions options)
{
    checkActive("locate in");
    checkBrowseMode();
    const int row = findRow(fieldNames, values, options);
    // beforeScroll runs even when nothing is found; afterScroll then does not run and the current
    // record stays.
    if (beforeScroll) beforeScroll(*this);
    if (row < 0) return false;
    moveTo(row, true);
    bof_ = eof_ = false;
    if (afterScroll) afterScroll(*this);
    return true;
}

Variant Query::lookup(const QString& keyFields, const QList<Variant>& keyValues, const QString& resultField) const
{
    // Searches without moving the current record and without posting; no matching row gives null,
    // an unknown result field throws.
    const int row = findRow(keyFields, keyValues);
    if (row < 0) return {};
    const int f = fieldIndex(resultField);
    if (f < 0) throw DataSetError(QStringLiteral("%1: field '%2' not found").arg(label(), resultField));
    return valueAt(row, f);
}

// ---------------------------------------------------------------------------------------------
// editing

void Query::setState(State s)
{
    // Setting the state it already has sends nothing.
    if (s == state_) return;
    state_ = s;
    notifyState();
}

void Query::checkCanModify() const
{
    // Editable only with cached updates or with an update object to write through.
    if (!cachedUpdates_ && !updateObject_)
        throw DataSetError(QStringLiteral("%1: cannot modify a read-only data set").arg(label()));
}

void Query::snapshotRows()
{
    // Keeps the row order from before the first cached change, once, so cancelUpdates can restore
    // it and commitApplied can place committed inserts in it.
    if (cachedUpdates_ && !baseRows_) baseRows_ = rows_;
}

void Query::edit()
{
    checkActive("edit");
    // Already editing or inserting: nothing happens and the buffer keeps its values.
    if (state_ == State::Edit || state_ == State::Insert) return;
    // Editing an empty data set starts an insert instead.
    if (rows_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    if (beforeEdit) beforeEdit(*this);
    // The buffer starts from the row's current values, so earlier cached edits carry into this
    // edit.
    buffer_ = currentValues(rows_[size_t(cur_)]);
    modified_ = false;
    setState(State::Edit);
    notifyRecord();
    if (afterEdit) afterEdit(*this);
}

void Query::beginInsert(bool append)
{
    checkActive("insert into");
    checkBrowseMode();
    checkCanModify();
    if (beforeInsert) beforeInsert(*this);
    if (beforeScroll) beforeScroll(*this);
    // insert places the row before the current one, append after the last; an empty data set uses
    // position 0 either way.
    const int pos = append || rows_.empty() ? int(rows_.size()) : cur_;
    snapshotRows();
    notifyAboutToInsert(pos);
    // The new row gets the next unused key, which is never reused within this open.
    rows_.insert(rows_.begin() + pos, nextKey_++);
    cur_ = pos;
    notifyInserted(pos);
    buffer_.assign(fields_.size(), Variant());
    modified_ = false;
    bof_ = eof_ = false;
    setState(State::Insert);
    notifyCurrent();
    notifyRecord();
    if (onNewRecord) {
        // A throwing onNewRecord undoes the insert completely: the row leaves, the cursor is
        // clamped, browse state returns, and the exception goes on to the caller.
        try {
            onNewRecord(*this);
        } catch (...) {
            notifyAboutToRemove(cur_);
            rows_.erase(rows_.begin() + cur_);
            notifyRemoved(cur_);
            if (size_t(cur_) >= rows_.size()) cur_ = std::max(0, int(rows_.size()) - 1);
            buffer_.clear();
            bof_ = eof_ = rows_.empty();
            setState(State::Browse);
            notifyCurrent();
            notifyRecord();
            throw;
        }
    }
    // Values set by onNewRecord do not count as changes, so an insert left untouched afterwards is
    // cancelled rather than posted by checkBrowseMode.
    modified_ = false;
    if (afterInsert) afterInsert(*this);
    if (afterScroll) afterScroll(*this);
}

void Query::insert()
{
    beginInsert(false);
}

void Query::append()
{
    beginInsert(true);
}

void Query::writeNow(qint32 key, bool inserting)
{
    // An insert is compared with all-null old values, an edit with the row's committed values.
    std::vector<Variant> old = inserting ? std::vector<Variant>(fields_.size()) : baseValues(key);
    StoredColumns merged;
    UpdateSql::Written w = updateObject_->applyRow(inserting ? UpdateSql::Kind::Insert : UpdateSql::Kind::Modify, *this,
                                                   buffer_, old, storedColumns(key, merged));
    RowState& st = states_[key];
    // The buffer becomes the row's committed values; columns reported by the write are kept, as
    // pending while a transaction is open so a rollback drops them.
    st.base = buffer_;
    st.current.clear();
    st.status = UpdateStatus::Unmodified;
    if (w.sent) keepStored(key, std::move(w.columns), database().inTransaction());
}

const StoredColumns* Query::storedColumns(qint32 key, StoredColumns& merged) const
{
    // Null when nothing is kept; otherwise the committed list, the pending list, or both merged
    // into the caller's merged, pending values replacing committed ones of the same name. The
    // result may point into merged, which must outlive its use.
    const RowState* st = stateOf(key);
    if (!st || !st->keepsStored()) return nullptr;
    if (st->storedPending.empty()) return &st->stored;
    if (st->stored.empty()) return &st->storedPending;
    merged = st->stored;
    for (const StoredColumn& c : st->storedPending) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const StoredColumn& m) { return m.name == c.name; });
        if (it != merged.end()) it->value = c.value;
        else merged.push_back(c);
    }
    return &merged;
}

void Query::keepStored(qint32 key, StoredColumns columns, bool pending)
{
    if (columns.empty()) return;
    RowState& st = states_[key];
    // Merged by name, the newer value winning; the pending list waits for transactionEnded.
    StoredColumns& into = pending ? st.storedPending : st.stored;
    for (StoredColumn& c : columns) {
        auto it = std::find_if(into.begin(), into.end(), [&](const StoredColumn& m) { return m.name == c.name; });
        if (it != into.end()) it->value = std::move(c.value);
        else into.push_back(std::move(c));
    }
}

void Query::transactionEnded(bool committed)
{
    bool applied = false;
    // Every pending stored list is emptied; on commit its columns join the committed ones, on
    // rollback they are dropped.
    for (auto& [key, st] : states_) {
        applied = applied || st.appliedInTransaction;
        if (st.storedPending.empty()) continue;
        StoredColumns pending = std::move(st.storedPending);
        st.storedPending.clear();
        if (committed) keepStored(key, std::move(pending), false);
    }
    // The rest concerns only rows that applyUpdates wrote inside the ended transaction.
    if (!applied) return;
    if (committed) {
        commitApplied();
        return;
    }
    // Rolled back: what the apply wrote is gone, the changes are pending as before it.
    for (auto& [key, st] : states_) st.appliedInTransaction = false;
}

void Query::commitApplied()
{
    // Settles only rows applied in the ended transaction; a row changed after its apply had the
    // flag cleared by post and stays pending.
    for (auto it = states_.begin(); it != states_.end();) {
        RowState& st = it->second;
        if (!st.appliedInTransaction) {
            ++it;
            continue;
        }
        st.appliedInTransaction = false;
        const qint32 key = it->first;
        switch (st.status) {
        case UpdateStatus::Deleted:
            // A committed delete leaves the committed row order and its state goes.
            if (baseRows_) baseRows_->erase(std::remove(baseRows_->begin(), baseRows_->end(), key), baseRows_->end());
            it = states_.erase(it);
            continue;
        case UpdateStatus::Inserted:
            if (baseRows_) {
                // Into the committed rows, after the nearest row before it that is committed too.
                auto pos = std::find(rows_.begin(), rows_.end(), key);
                // With rows_ [0, 5, 2], snapshot [0, 2] and key 5 committed, the walk back from 5
                // finds 0, so 5 goes after it: [0, 5, 2]. With no committed row before it, it goes
                // first.
                auto at = baseRows_->begin();
                while (pos != rows_.begin()) {
                    --pos;
                    auto found = std::find(baseRows_->begin(), baseRows_->end(), *pos);
                    if (found != baseRows_->end()) {
                        at = found + 1;
                        break;
                    }
                }
                baseRows_->insert(at, key);
            }
            [[fallthrough]];
        case UpdateStatus::Modified:
            st.settle();
            break;
        case UpdateStatus::Unmodified:
            break;
        }
        ++it;
    }
    // With nothing pending the snapshot is dropped, so the next cached change takes a fresh one.
    if (!updatesPending()) baseRows_.reset();
}

void Query::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw DataSetError(QStringLiteral("%1: not in edit or insert mode").arg(label()));
    // Bound controls push their text into the buffer before beforePost sees it.
    if (!disableCount_) Q_EMIT updateRecord();
    if (beforePost) beforePost(*this);
    const qint32 key = rows_[size_t(cur_)];
    const bool inserting = state_ == State::Insert;
    if (!cachedUpdates_) {
        // Writing now needs the update object; checkCanModify throws when there is none.
        if (!updateObject_) checkCanModify();
        writeNow(key, inserting);
    } else {
        snapshotRows();
        // A cached insert keeps its values in current with a fresh seq; a later edit and post of
        // it takes the branch below and stays Inserted.
        if (inserting) {
            RowState& st = states_[key];
            st.status = UpdateStatus::Inserted;
            st.current = buffer_;
            st.seq = nextSeq();
        } else {
            const std::vector<Variant> before = currentValues(key);
            bool changed = false;
            // Changes are judged against the row's current values, so an edit that sets every
            // field back records nothing.
            for (size_t i = 0; i < buffer_.size() && !changed; ++i)
                if (!fields_[i]->isCalculated() && (i >= before.size() || buffer_[i] != before[i]))
                    changed = true;
            if (changed) {
                RowState& st = states_[key];
                // A row changed again keeps the seq of its first change.
                if (st.status == UpdateStatus::Unmodified) {
                    st.status = UpdateStatus::Modified;
                    st.seq = nextSeq();
                }
                // Changed after its apply in the open transaction: written again.
                st.appliedInTransaction = false;
                st.current = buffer_;
            }
        }
    }
    buffer_.clear();
    modified_ = false;
    setState(State::Browse);
    notifyUpdated(cur_);
    notifyRecord();
    if (afterPost) afterPost(*this);
}

void Query::cancel()
{
    // Cancelling outside edit or insert does nothing, not even the handlers.
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (beforeCancel) beforeCancel(*this);
    const bool wasInsert = state_ == State::Insert;
    if (wasInsert && beforeScroll) beforeScroll(*this);
    buffer_.clear();
    modified_ = false;
    if (wasInsert) {
        const int pos = cur_;
        state_ = State::Browse; // the row leaves before anyone is told about the state
        notifyAboutToRemove(pos);
        rows_.erase(rows_.begin() + pos);
        notifyRemoved(pos);
        // Cancelling an appended last row moves to the new last row; cancelling the only row
        // leaves an empty data set at row 0.
        if (size_t(cur_) >= rows_.size()) cur_ = std::max(0, int(rows_.size()) - 1);
        bof_ = eof_ = rows_.empty();
        notifyState();
        notifyCurrent();
    } else {
        // An edit only loses its buffer; the row reads its stored values again.
        setState(State::Browse);
        notifyUpdated(cur_);
    }
    notifyRecord();
    if (afterCancel) afterCancel(*this);
    if (wasInsert && afterScroll) afterScroll(*this);
}

void Query::deleteRecord()
{
    checkActive("delete from");
    // Deleting the record being inserted is cancelling it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        throw DataSetError(QStringLiteral("%1: cannot delete from an empty data set").arg(label()));
    checkCanModify();
    // An edit in progress is pushed into the buffer and then dropped; deleting never posts it.
    if (state_ == State::Edit && !disableCount_) Q_EMIT updateRecord();
    if (beforeDelete) beforeDelete(*this);
    if (beforeScroll) beforeScroll(*this);
    const qint32 key = rows_[size_t(cur_)];
    if (!cachedUpdates_) {
        // The delete is sent now; checkCanModify has ensured an update object exists when updates
        // are not cached, and the row's state is forgotten after it.
        const std::vector<Variant> old = baseValues(key);
        StoredColumns merged;
        updateObject_->applyRow(UpdateSql::Kind::Delete, *this, old, old, storedColumns(key, merged));
        states_.erase(key);
    } else {
        snapshotRows();
        auto it = states_.find(key);
        if (it != states_.end() && it->second.status == UpdateStatus::Inserted && it->second.appliedInTransaction) {
            // Inserted by an apply of the open transaction: the row exists there and goes again.
            RowState& st = it->second;
            st.base = std::move(st.current);
            st.current.clear();
            st.status = UpdateStatus::Deleted;
            st.appliedInTransaction = false;
            st.seq = nextSeq();
        } else if (it != states_.end() && it->second.status == UpdateStatus::Inserted) {
            states_.erase(it);
        } else {
            // Any other row is marked deleted with a fresh seq; its cached edits are dropped, so a
            // cancel of the updates restores its committed values.
            RowState& st = states_[key];
            st.status = UpdateStatus::Deleted;
            st.current.clear();
            st.appliedInTransaction = false;
            st.seq = nextSeq();
        }
    }
    buffer_.clear();
    modified_ = false;
    const int pos = cur_;
    const bool wasEditing = state_ != State::Browse;
    // The state becomes browse before the removal is announced, as in cancel.
    state_ = State::Browse;
    notifyAboutToRemove(pos);
    rows_.erase(rows_.begin() + pos);
    notifyRemoved(pos);
    if (size_t(cur_) >= rows_.size()) cur_ = std::max(0, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    if (wasEditing) notifyState();
    notifyCurrent();
    notifyRecord();
    if (afterDelete) afterDelete(*this);
    if (afterScroll) afterScroll(*this);
}

// ---------------------------------------------------------------------------------------------
// cached updates

UpdateSql* Query::updateObject() const
{
    return updateObject_.data();
}

void Query::setUpdateObject(UpdateSql* u)
{
    updateObject_ = u;
}

bool Query::updatesPending() const
{
    for (const auto& [key, st] : states_)
        if (st.status != UpdateStatus::Unmodified) return true;
    return false;
}

void Query::applyUpdates()
{
    checkActive("apply updates of");
    checkBrowseMode();
    Database& d = database();
    // Without a caller's transaction the apply runs in its own and sends every pending row; inside
    // the caller's transaction rows already applied there are skipped and a savepoint limits a
    // failure to this apply.
    const bool own = !d.inTransaction();
    std::vector<std::pair<quint64, qint32>> pending;
    for (const auto& [key, st] : states_)
        if (st.status != UpdateStatus::Unmodified && (own || !st.appliedInTransaction)) pending.emplace_back(st.seq, key);
    if (pending.empty()) return;
    if (!updateObject_)
        throw DataSetError(QStringLiteral("%1: no update statements to apply the cached changes with").arg(label()));
    // Sorted by seq: after modify A (seq 1), insert B (seq 2), delete A (seq 3), B's insert is
    // sent before A's delete.
    std::sort(pending.begin(), pending.end());
    // Every statement is made ready first: rows whose write sends nothing are left out, and
    // when none sends anything no transaction is opened either.
    struct Write {
        qint32 key;
        UpdateSql::Prepared statement;
    };
    std::vector<Write> writes;
    writes.reserve(pending.size());
    for (const auto& [seq, key] : pending) {
        const RowState& st = states_.at(key);
        const std::vector<Variant> old = baseValues(key);
        StoredColumns merged;
        const StoredColumns* stored = storedColumns(key, merged);
        UpdateSql::Prepared p;
        switch (st.status) {
        case UpdateStatus::Inserted:
            // An insert is compared with all-null old values and takes no stored columns.
            p = updateObject_->prepare(UpdateSql::Kind::Insert, *this, currentValues(key), std::vector<Variant>(fields_.size()),
                                       nullptr);
            break;
        case UpdateStatus::Modified:
            p = updateObject_->prepare(UpdateSql::Kind::Modify, *this, currentValues(key), old, stored);
            break;
        case UpdateStatus::Deleted:
            p = updateObject_->prepare(UpdateSql::Kind::Delete, *this, old, old, stored);
            break;
        case UpdateStatus::Unmodified:
            break;
        }
        // A prepared statement that sends nothing is left out.
        if (p.send) writes.push_back({key, std::move(p)});
    }
    // The rows of this apply count as written by the caller's transaction.
    auto holdApplied = [&] {
        // In its own transaction nothing is marked; the rows stay pending until commitUpdates
        // settles them.
        if (own) return;
        for (const auto& [seq, key] : pending) states_.at(key).appliedInTransaction = true;
    };
    // Nothing to send: no transaction or savepoint is opened, yet the rows count as applied.
    if (writes.empty()) {
        holdApplied();
        return;
    }
    if (own) d.startTransaction();
    else d.exec(kApplySavepoint);
    // What the statements left in the rows' checked columns; kept once the apply holds.
    std::vector<std::pair<qint32, StoredColumns>> written;
    try {
        for (const Write& w : writes) {
            UpdateSql::Written done = updateObject_->run(w.statement, *this);
            if (!done.columns.empty()) written.emplace_back(w.key, std::move(done.columns));
        }
        if (own) d.commit();
        else d.exec(kApplyRelease);
        // Stored columns are kept only once the commit or release succeeded, and stay pending
        // inside the caller's transaction until it ends.
        for (auto& [key, columns] : written) keepStored(key, std::move(columns), !own);
        holdApplied();
    } catch (...) {
        // A failure while rolling back is swallowed so the first exception is rethrown; the states
        // are untouched, so the changes stay pending for another apply.
        try {
            if (own) {
                d.rollback();
            } else {
                d.exec(kApplyRollback);
                // Rolling back to a savepoint keeps it, so it is released as well.
                d.exec(kApplyRelease);
            }
        } catch (...) {
            // the original failure is the one worth reporting
        }
        throw;
    }
}

void Query::commitUpdates()
{
    // Treats every cached change as written: deleted rows' states go, inserted and modified ones
    // are settled, and dropping the snapshot makes the current order the committed one; no check
    // is made that applyUpdates ran.
    for (auto it = states_.begin(); it != states_.end();) {
        RowState& st = it->second;
        switch (st.status) {
        case UpdateStatus::Deleted:
            it = states_.erase(it);
            continue;
        case UpdateStatus::Inserted:
        case UpdateStatus::Modified:
            st.settle();
            break;
        case UpdateStatus::Unmodified:
            break;
        }
        st.appliedInTransaction = false;
        ++it;
    }
    baseRows_.reset();
}

void Query::takeStoredValues(const std::vector<std::pair<QString, Variant>>& values)
{
    checkActive("takeStoredValues");
    if (rows_.empty()) return;
    // A new record has no committed row for the values to belong to.
    if (state_ == State::Insert)
        throw DataSetError(QStringLiteral("%1: a new record holds no stored values").arg(label()));
    std::vector<int> indexes;
    indexes.reserve(values.size());
    // Every name is checked before anything changes, so a bad name leaves the row as it was.
    for (const auto& entry : values) {
        const int f = fieldIndex(entry.first);
        if (f < 0 || fields_[size_t(f)]->isCalculated())
            throw DataSetError(QStringLiteral("%1: no stored field %2").arg(label(), entry.first));
        indexes.push_back(f);
    }
    const qint32 key = rows_[size_t(cur_)];
    // Starts from the full committed values so the state's base is complete before single fields
    // are overwritten.
    std::vector<Variant> base = baseValues(key);
    RowState& st = states_[key];
    st.base = std::move(base);
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t f = size_t(indexes[i]);
        const Variant& value = values[i].second;
        st.base[f] = value;
        if (f < st.current.size()) st.current[f] = value;
        // Written into cached edits and an open edit buffer too, so these columns never show as
        // changed.
        if (state_ == State::Edit && f < buffer_.size()) buffer_[f] = value;
        // What the data set's own writes left in the column is superseded.
        const QString upper = fields_[f]->fieldName().toUpper();
        // The stored lists are searched by the upper-cased field name.
        for (StoredColumns* list : {&st.stored, &st.storedPending})
            list->erase(std::remove_if(list->begin(), list->end(), [&](const StoredColumn& c) { return c.name == upper; }),
                        list->end());
    }
    notifyUpdated(cur_);
    notifyRecord();
}

void Query::cancelUpdates()
{
    if (!active()) return;
    // An edit or insert in progress is cancelled first.
    cancel();
    if (!baseRows_ && !updatesPending()) return;
    if (baseRows_) {
        // The snapshot restores the committed order, dropping inserted rows and bringing deleted
        // ones back.
        rows_ = std::move(*baseRows_);
        baseRows_.reset();
    }
    for (auto it = states_.begin(); it != states_.end();) {
        RowState& st = it->second;
        if (st.status == UpdateStatus::Inserted) {
            it = states_.erase(it);
            continue;
        }
        st.current.clear();
        st.status = UpdateStatus::Unmodified;
        st.seq = 0;
        st.appliedInTransaction = false;
        // A state with neither committed values nor stored columns adds nothing over the fetched
        // row and is removed.
        if (st.base.empty() && !st.keepsStored()) {
            it = states_.erase(it);
            continue;
        }
        ++it;
    }
    if (size_t(cur_) >= rows_.size()) cur_ = std::max(0, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    // Rows change wholesale, so views get a reset rather than single-row signals.
    notifyReset();
    notifyCurrent();
    notifyRecord();
}

void Query::revertRecord()
{
    if (!active() || rows_.empty()) return;
    // Undoes only the current row's cached change, after cancelling any edit in progress; a
    // deleted row is no longer in rows_ and cannot be reverted here.
    cancel();
    const qint32 key = rows_[size_t(cur_)];
    auto it = states_.find(key);
    if (it == states_.end() || it->second.status == UpdateStatus::Unmodified) return;
    // An inserted row leaves the data set and, if present, the committed order.
    if (it->second.status == UpdateStatus::Inserted) {
        states_.erase(it);
        const int pos = cur_;
        notifyAboutToRemove(pos);
        rows_.erase(rows_.begin() + pos);
        if (baseRows_) {
            auto b = std::find(baseRows_->begin(), baseRows_->end(), key);
            if (b != baseRows_->end()) baseRows_->erase(b);
        }
        notifyRemoved(pos);
        if (size_t(cur_) >= rows_.size()) cur_ = std::max(0, int(rows_.size()) - 1);
        bof_ = eof_ = rows_.empty();
        notifyCurrent();
    } else {
        // A modified row returns to its committed values.
        it->second.current.clear();
        it->second.status = UpdateStatus::Unmodified;
        it->second.appliedInTransaction = false;
        if (it->second.base.empty() && !it->second.keepsStored()) states_.erase(it);
        notifyUpdated(cur_);
    }
    notifyRecord();
}

// ---------------------------------------------------------------------------------------------
// notifications

void Query::disableControls()
{
    // Nestable; only the outermost call records the state and active flag that enableControls
    // compares against.
    if (disableCount_++ == 0) {
        stateAtDisable_ = state_;
        activeAtDisable_ = active();
        heldStructural_ = heldAny_ = false;
    }
}

void Query::enableControls()
{
    // Surplus enables are ignored; only the last of nested enables sends anything.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    if (activeAtDisable_ != active()) Q_EMIT activeChanged(active());
    // Held insertions or removals give one reset; otherwise any held change gives rowUpdated with
    // -1 instead of a row number.
    if (heldStructural_) {
        Q_EMIT rowsAboutToBeReset();
        Q_EMIT rowsReset();
    } else if (heldAny_) {
        Q_EMIT rowUpdated(-1);
    }
    if (stateAtDisable_ != state_) Q_EMIT stateChanged(state_);
    heldStructural_ = heldAny_ = false;
    // The current row and record are announced on every final enable, whether anything changed or
    // not.
    Q_EMIT currentRowChanged(currentRow());
    Q_EMIT recordChanged();
}

void Query::notifyReset()
{
    if (disableCount_) {
        heldStructural_ = heldAny_ = true;
        return;
    }
    Q_EMIT rowsAboutToBeReset();
    Q_EMIT rowsReset();
}

void Query::notifyAboutToInsert(int row)
{
    // Held insertions and removals count as structural, so enable sends a reset instead of
    // replaying them.
    if (disableCount_) {
        heldStructural_ = heldAny_ = true;
        return;
    }
    Q_EMIT rowAboutToBeInserted(row);
}

void Query::notifyInserted(int row)
{
    // The after-signal is dropped while disabled; the held reset covers it.
    if (!disableCount_) Q_EMIT rowInserted(row);
}

void Query::notifyAboutToRemove(int row)
{
    if (disableCount_) {
        heldStructural_ = heldAny_ = true;
        return;
    }
    Q_EMIT rowAboutToBeRemoved(row);
}

void Query::notifyRemoved(int row)
{
    if (!disableCount_) Q_EMIT rowRemoved(row);
}

void Query::notifyUpdated(int row)
{
    if (disableCount_) {
        heldAny_ = true;
        return;
    }
    Q_EMIT rowUpdated(row);
}

void Query::notifyCurrent()
{
    if (disableCount_) {
        heldAny_ = true;
        return;
    }
    Q_EMIT currentRowChanged(currentRow());
}

void Query::notifyField(Field* f)
{
    if (disableCount_) {
        heldAny_ = true;
        return;
    }
    Q_EMIT fieldChanged(f);
}

void Query::notifyRecord()
{
    if (disableCount_) {
        heldAny_ = true;
        return;
    }
    Q_EMIT recordChanged();
}

void Query::notifyState()
{
    // State changes are not held; enableControls compares the state with the one at disable.
    if (!disableCount_) Q_EMIT stateChanged(state_);
}

} // namespace pcp::db

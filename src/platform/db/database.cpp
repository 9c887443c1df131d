/*
 * Wraps a libpq connection that registers itself by alias in a process-wide list, so
 * Database::find can reach it. Statements written with :name parameters are translated to
 * positional form once and cached. Their values are bound by name from Params and sent with
 * PQexecParams. Any failed statement becomes a DatabaseError carrying the server's SQLSTATE and
 * diagnostic fields. Around each statement, noteTransaction compares libpq's transaction status
 * with the one last seen, so transactionEnded fires even when a transaction ended some other way.
 * open builds its own connection from the parameter list; adopt takes a foreign handle that close
 * never frees.
 */
#include "platform/db/database.h"

#include "platform/db/sql_parameters.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDb, "pcp.db", QtWarningMsg)

namespace pcp::db {

DatabaseError::DatabaseError(const QString& sqlState, const QString& serverMessage, const QString& rawText,
                             const QString& detail, const QString& hint, const QString& context)
    : std::runtime_error(rawText.toStdString()), sqlState_(sqlState), serverMessage_(serverMessage),
      detail_(detail), hint_(hint), context_(context)
{
}

namespace {

// Each constructed Database appends itself here and its destructor removes it. find walks the list
// in construction order, so the first object with a matching alias wins.
QList<Database*>& registry()
{
    static QList<Database*> all;
    return all;
}

// Statement texts already translated from ":name" to "$n"; screens run the same texts again
// and again.
const TranslatedSql& translated(const QString& sql)
{
    static QHash<QString, TranslatedSql> cache;
    auto it = cache.constFind(sql);
    if (it != cache.constEnd()) return *it;
    // Past 4096 entries the whole cache is dropped rather than trimmed, which bounds memory for
    // code that builds many distinct texts.
    if (cache.size() > 4096) cache.clear();
    return *cache.insert(sql, translateParameters(sql));
}

// PostgreSQL type OIDs, named after their types, sent with typed parameters so the server need not
// infer them.
enum : Oid { INT8OID = 20, NUMERICOID = 1700, TIMESTAMPOID = 1114, BYTEAOID = 17 };

// Server notices go to the debug log instead of libpq's default output on stderr.
void noticeToLog(void*, const char* message)
{
    qCDebug(lcDb) << QString::fromUtf8(message).trimmed();
}

// libpq keywords that may pass through from the parameter list.
const QStringList& libpqKeywords()
{
    // Built once from PQconndefaults, which lists the keywords the linked libpq accepts. Matching
    // is case-sensitive, so names such as "SERVER NAME" never pass through.
    static QStringList keys = [] {
        QStringList k;
        PQconninfoOption* opts = PQconndefaults();
        for (PQconninfoOption* o = opts; o && o->keyword; ++o) k << QString::fromLatin1(o->keyword);
        PQconninfoFree(opts);
        return k;
    }();
    return keys;
}

} // namespace

Database::Database(const QString& alias, QObject* parent) : QObject(parent), alias_(alias)
{
    registry().append(this);
}

Database::~Database()
{
    registry().removeAll(this);
    if (owned_ && conn_) PQfinish(conn_);
    conn_ = nullptr;
}

Database* Database::find(const QString& alias)
{
    for (Database* d : registry())
        if (d->hasAlias(alias)) return d;
    return nullptr;
}

QString Database::paramValue(const QString& name) const
{
    // The first line whose key matches wins. The value is everything after the first '=',
    // untrimmed, so "PASSWORD= x" yields " x".
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

void Database::open()
{
    // Already connected, whether own or adopted: open does nothing.
    if (conn_) return;
    std::vector<QByteArray> keys, values;
    auto add = [&](const char* k, const QString& v) {
        keys.emplace_back(k);
        values.push_back(v.toUtf8());
    };
    // the database name first: it may be a whole connection string that later keys refine
    const QString server = paramValue(QStringLiteral("SERVER NAME"));
    if (!server.isEmpty()) add("dbname", server);
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        // With a SERVER NAME, a dbname keyword line is skipped so it cannot replace the connection
        // string.
        if (key == QLatin1String("dbname") && !server.isEmpty()) continue;
        if (libpqKeywords().contains(key)) add(key.toLatin1().constData(), line.mid(eq + 1));
    }
    const QString user = paramValue(QStringLiteral("USER NAME"));
    if (!user.isEmpty()) add("user", user);
    const QString password = paramValue(QStringLiteral("PASSWORD"));
    if (!password.isEmpty()) add("password", password);
    if (paramValue(QStringLiteral("application_name")).isEmpty()) add("application_name", QStringLiteral("pcpprogramacao"));

    std::vector<const char*> k, v;
    // keys and values own the UTF-8 bytes; these arrays only point into them, so both must live
    // until PQconnectdbParams returns.
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // The final 1 asks libpq to expand a dbname that holds a connection string. Later entries
    // override earlier ones, so USER NAME and PASSWORD, added last, win over user or password
    // keyword lines.
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 1);
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DatabaseError(QStringLiteral("08001"), msg, msg);
    }
    PQsetNoticeProcessor(c, &noticeToLog, nullptr);
    PQsetClientEncoding(c, "UTF8");
    conn_ = c;
    owned_ = true;
    // The hook runs with conn_ already set, so it can run statements. If it throws, the connection
    // is closed and connected is never emitted.
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            PQfinish(conn_);
            conn_ = nullptr;
            owned_ = false;
            throw;
        }
    }
    Q_EMIT connected();
}

void Database::close()
{
    if (!conn_) return;
    // aboutToClose goes out while the handle still works, so listeners can still run statements.
    Q_EMIT aboutToClose();
    if (owned_) PQfinish(conn_);
    conn_ = nullptr;
    owned_ = false;
    // The last-seen transaction flag is reset without emitting transactionEnded.
    inTransaction_ = false;
}

void Database::adopt(PGconn* handle)
{
    // close runs first, so an invalid handle leaves this object closed, with the previous
    // connection gone.
    close();
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("08003"), QStringLiteral("Database handle is not an open connection"),
                            QStringLiteral("Database handle is not an open connection"));
    conn_ = handle;
    owned_ = false;
    // Seeds the last-seen state from the adopted handle (conn_ is already set), so a transaction
    // already open there is tracked.
    inTransaction_ = inTransaction();
    Q_EMIT connected();
}

void Database::ensureConnected()
{
    if (!conn_) open();
}

void Database::raise(PGresult* r)
{
    // With a null result the text comes from the connection and every diagnostic field is empty,
    // so the state falls back to 08006.
    auto field = [&](int code) { return QString::fromUtf8(r ? PQresultErrorField(r, code) : nullptr); };
    QString raw = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_)).trimmed();
    QString state = field(PG_DIAG_SQLSTATE);
    QString primary = field(PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = field(PG_DIAG_MESSAGE_DETAIL), hint = field(PG_DIAG_MESSAGE_HINT),
                  context = field(PG_DIAG_CONTEXT);
    // The result is freed here because raise never returns.
    if (r) PQclear(r);
    if (state.isEmpty()) state = QStringLiteral("08006");
    if (primary.isEmpty()) primary = raw;
    throw DatabaseError(state, primary, raw, detail, hint, context);
}

void Database::noteTransaction(const char* command)
{
    const bool now = inTransaction();
    // Only a change from in-transaction to idle emits. committed is true only when the statement
    // that ended it has the tag COMMIT; a ROLLBACK, an ending seen with tag "", or a COMMIT the
    // server answers with ROLLBACK on an aborted transaction all report false.
    if (inTransaction_ && !now) {
        inTransaction_ = false;
        Q_EMIT transactionEnded(qstrcmp(command, "COMMIT") == 0);
    }
    inTransaction_ = now;
}

Result Database::exec(const QString& sql, const Params& params)
{
    ensureConnected();
    noteTransaction(""); // begun or ended on the handle by somebody else since the last statement
    const TranslatedSql& t = translated(sql);
    const int n = int(t.names.size());
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<const char*> values(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0), formats(size_t(n), 0);
    std::vector<Oid> types(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const Param* p = nullptr;
        // Names match case-insensitively; the first matching Param wins and unused Params are
        // ignored.
        for (const Param& cand : params)
            if (cand.name.compare(t.names[i], Qt::CaseInsensitive) == 0) { p = &cand; break; }
        if (!p) {
            const QString msg = QStringLiteral("No value given for parameter :%1").arg(t.names[i]);
            throw DatabaseError(QStringLiteral("07001"), msg, msg);
        }
        const Variant& v = p->value;
        // A null or empty value keeps a null pointer and type 0, so the server receives SQL NULL
        // and infers its type.
        if (v.isNullOrEmpty()) continue; // NULL, untyped
        texts[size_t(i)] = v.toSqlText();
        values[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
        switch (v.type()) {
        case Variant::Type::Integer: types[size_t(i)] = INT8OID; break;
        case Variant::Type::Decimal: types[size_t(i)] = NUMERICOID; break;
        case Variant::Type::DateTime: types[size_t(i)] = TIMESTAMPOID; break;
        // Bytes travel in binary format, where the length counts. libpq reads text-format values
        // up to their terminating NUL.
        case Variant::Type::Bytes: types[size_t(i)] = BYTEAOID; formats[size_t(i)] = 1; break;
        default: break; // text: let the server infer it from where it is used
        }
    }
    // The hook sees the :name text and may throw before anything is sent.
    if (beforeStatement) beforeStatement(sql);
    PGresult* r = PQexecParams(conn_, t.sql.constData(), n, types.data(), values.data(), lengths.data(),
                               formats.data(), 0);
    // Noted before the status check, so a statement that ended a transaction is recorded even when
    // it failed.
    noteTransaction(r ? PQcmdStatus(r) : "");
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) raise(r);
    return Result(r);
}

Variant Database::scalar(const QString& sql, const Params& params)
{
    Result r = exec(sql, params);
    // No rows or no columns gives null, the same as a NULL in the first cell.
    if (r.rowCount() == 0 || r.columnCount() == 0) return {};
    return r.value(0, 0);
}

void Database::execScript(const QString& sql)
{
    ensureConnected();
    noteTransaction("");
    if (beforeStatement) beforeStatement(sql);
    const QByteArray text = sql.toUtf8();
    // PQsendQuery sends the whole text in one round trip and can run several statements, but it
    // takes no parameters.
    if (!PQsendQuery(conn_, text.constData())) {
        noteTransaction("");
        raise(nullptr);
    }
    PGresult* failed = nullptr;
    QByteArray command;
    // Results are read until none remain, so the connection is free for the next command. Only the
    // first failure is kept and the rest are freed. command ends as the tag of the last result,
    // which decides whether transactionEnded reports a commit.
    while (PGresult* r = PQgetResult(conn_)) {
        const ExecStatusType st = PQresultStatus(r);
        command = PQcmdStatus(r);
        if (!failed && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
            failed = r;
        else
            PQclear(r);
    }
    noteTransaction(command.constData());
    if (failed) raise(failed);
}

bool Database::inTransaction() const
{
    if (!conn_) return false;
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void Database::startTransaction()
{
    ensureConnected();
    // Nesting is refused with 25001 rather than ignored.
    if (inTransaction()) {
        const QString msg = QStringLiteral("A transaction is already active");
        throw DatabaseError(QStringLiteral("25001"), msg, msg);
    }
    exec(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    if (!conn_) return;
    // An aborted transaction is rolled back here and reported as 25P02, so the caller never takes
    // it for a commit.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        exec(QStringLiteral("ROLLBACK"));
        const QString msg = QStringLiteral("The transaction was aborted by an earlier error and has been rolled back");
        throw DatabaseError(QStringLiteral("25P02"), msg, msg);
    }
    // With no transaction open, commit does nothing.
    if (inTransaction()) exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    if (conn_ && inTransaction()) exec(QStringLiteral("ROLLBACK"));
}

void Database::rollbackQuietly() noexcept
{
    try {
        rollback();
    } catch (...) {
    }
}

} // namespace pcp::db

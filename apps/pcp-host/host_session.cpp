/*
 * Prepares a libpq session for the module and hands it over through DBSync. writeHandOverRows
 * replaces the *BDE* rows in olven.olven_session with language, company, server, user and
 * password. handOver writes them inside a transaction and commits only if DBSync leaves that
 * transaction open with no *BDE* row remaining. Any other outcome rolls back and then calls
 * removeHandOverRows, which deletes any rows still present.
 */
#include "host_session.h"

namespace pcphost {

namespace {

// A connection-string value in single quotes, as libpq reads it.
QByteArray quoted(const char* value)
{
    QByteArray v(value ? value : "");
    // Backslash is doubled first so that the escape added for a quote is not doubled too; "it's"
    // becomes 'it\'s'.
    v.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + v + '\'';
}

int handOverRowCount(PGconn* conn)
{
    PGresult* r = PQexec(conn, "SELECT count(*) FROM olven.olven_session WHERE name LIKE '*BDE*%'");
    // -1 when the count fails, which handOver treats as rows left.
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toInt() : -1;
    PQclear(r);
    return n;
}

void writeHandOverRows(PGconn* conn, int language, int company)
{
    // Built from the live connection's host, port and database, each value quoted.
    const QByteArray server = "host=" + quoted(PQhost(conn)) + " port=" + quoted(PQport(conn)) +
                              " dbname=" + quoted(PQdb(conn));
    const std::vector<std::pair<QByteArray, QByteArray>> rows{
        {"LANGUAGE", QByteArray::number(language)},
        {"DEFAULT COMPANY", QByteArray::number(company)},
        {"SERVER NAME", server},
        {"USER NAME", QByteArray(PQuser(conn))},
        {"PASSWORD", QByteArray(PQpass(conn) ? PQpass(conn) : "")},
    };
    // Clearing earlier rows first leaves exactly one row per name.
    exec(conn, "DELETE FROM olven.olven_session WHERE name LIKE '*BDE*%'");
    int order = 0;
    for (const auto& [name, value] : rows)
        exec(conn, "INSERT INTO olven.olven_session (name, c_value, n_value) VALUES ($1, $2, $3)",
             {"*BDE*" + name, value, QByteArray::number(++order)});
}

} // namespace

void exec(PGconn* conn, const char* sql, const std::vector<QByteArray>& params)
{
    std::vector<const char*> values;
    // A null QByteArray becomes SQL NULL; all values are sent as text.
    for (const QByteArray& p : params) values.push_back(p.isNull() ? nullptr : p.constData());
    PGresult* r = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    // With no result object the connection's own error message is used instead.
    const QByteArray msg = QByteArray(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw HostError(msg.toStdString());
}

void prepareSession(PGconn* conn, int company)
{
    exec(conn, "SET client_min_messages = warning");
    // Users are granted the application role; the cluster's owner needs no role switch.
    exec(conn, "DO $$ BEGIN IF pg_has_role(session_user, 'olven_user', 'MEMBER') "
               "AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) "
               "THEN SET ROLE olven_user; END IF; END $$");
    exec(conn, "SELECT olven.set_nls_parameters()");
    exec(conn, "SELECT pkg_olven.set_empresa($1)", {QByteArray::number(company)});
}

bool handOver(PGconn* conn, DBSyncFn dbSync, int language, int company)
{
    exec(conn, "BEGIN");
    bool accepted = false;
    try {
        writeHandOverRows(conn, language, company);
        dbSync(0, conn, 0);
        // Accepted only if the module left the transaction open and removed every hand-over row;
        // an aborted or ended transaction, or a failed count, counts as a refusal.
        accepted = PQtransactionStatus(conn) == PQTRANS_INTRANS && handOverRowCount(conn) == 0;
    } catch (...) {
        accepted = false;
    }
    if (accepted) {
        try {
            exec(conn, "COMMIT");
            return true;
        } catch (const HostError&) {
        }
    }
    // Runs even when COMMIT failed, so nothing written in this transaction remains.
    PQclear(PQexec(conn, "ROLLBACK"));
    removeHandOverRows(conn);
    return false;
}

void removeHandOverRows(PGconn* conn) noexcept
{
    if (PQstatus(conn) != CONNECTION_OK) return; // a lost session commits nothing more
    // An aborted transaction rejects every statement, so it is rolled back before the delete.
    if (PQtransactionStatus(conn) == PQTRANS_INERROR) PQclear(PQexec(conn, "ROLLBACK"));
    PQclear(PQexec(conn, "DELETE FROM olven.olven_session WHERE name LIKE '*BDE*%'"));
}

} // namespace pcphost

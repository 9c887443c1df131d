/*
 * Reruns a user action with its n-th counted statement refused, n rising from 1, until a run ends
 * without reaching it, by hooking db::Database::beforeStatement; it also takes row snapshots and
 * logs statements for the checks. A refusal raises a real error on the same connection, so the
 * server aborts any open transaction, and then throws db::DatabaseError. The walk and StatementLog
 * each chain to the hook installed before them and restore it when done, so nested uses must end
 * in reverse order.
 */
#include "support/statement_faults.h"

#include "platform/db/error.h"

#include <QHash>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace pcp::test {

namespace {

bool isRollback(const QString& sql)
{
    return sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
}

// The server refuses the statement: an open transaction is aborted, as a refused statement
// aborts it, and the caller gets the error.
[[noreturn]] void refuse(db::Database& db, int statement)
{
    const QString message = simulatedFailure(statement);
    // Raising the error inside a DO block on the raw handle makes the server mark an open
    // transaction as aborted, as a refused statement would; the result is discarded, and the
    // exception carries SQLSTATE P0001, the code of RAISE EXCEPTION.
    const QByteArray block = QStringLiteral("DO $$BEGIN RAISE EXCEPTION '%1'; END$$").arg(message).toUtf8();
    PQclear(PQexec(db.handle(), block.constData()));
    throw db::DatabaseError(QStringLiteral("P0001"), message, QStringLiteral("ERROR:  ") + message);
}

QString normalized(const QString& sql)
{
    return sql.simplified().toUpper();
}

} // namespace

std::ostream& operator<<(std::ostream& os, const FailedRun& run)
{
    return os << "with statement " << run.statement << " refused" << (run.afterCommit ? " after the commit" : "")
              << ": " << run.sql.simplified().left(300).toStdString();
}

QString simulatedFailure(int statement)
{
    return QStringLiteral("simulated failure of statement %1").arg(statement);
}

FaultWalk forEachFailingStatement(db::Database& db, ScriptedDialogs& dlg, const std::function<void()>& action,
                                  const std::function<void(const FailedRun&)>& check,
                                  const std::function<void()>& prepare,
                                  const std::function<bool(const ShownMessage&)>& told, bool alemDoCommit)
{
    FaultWalk walk;
    constexpr int kMaximum = 2000;
    for (int n = 1; n <= kMaximum; ++n) {
        if (prepare) prepare();
        if (::testing::Test::HasFatalFailure()) return walk;

        int sent = 0;
        bool committed = false;
        bool refused = false;
        FailedRun run;
        const QMetaObject::Connection commits =
            QObject::connect(&db, &db::Database::transactionEnded, [&](bool c) { committed = committed || c; });
        const std::function<void(const QString&)> previous = db.beforeStatement;
        db.beforeStatement = [&](const QString& sql) {
            if (previous) previous(sql);
            // Order matters here. Once a statement is refused, later ones pass untouched. A
            // rollback returns before sent is incremented, so it is never counted. With n = 3, the
            // first two counted statements pass and the third is refused, recording whether a
            // commit came before it.
            if (refused || isRollback(sql) || ++sent < n) return;
            refused = true;
            run = {n, sql, committed};
            refuse(db, n);
        };
        const size_t shown = dlg.messages().size();
        try {
            action();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the action let an error escape " << (refused ? "" : "without a refused statement ")
                          << (refused ? ::testing::PrintToString(run) : std::string()) << ": " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the action let an unknown error escape";
        }
        // The hook captures this run's locals by reference, so it is put back before any return
        // leaves the loop body.
        db.beforeStatement = previous;
        QObject::disconnect(commits);

        if (!refused) {
            walk.statements = sent;
            return walk;
        }
        ++walk.interrupted;
        EXPECT_FALSE(db.inTransaction()) << "a transaction was left open " << run;
        if (db.inTransaction()) db.rollback();
        bool seen = false;
        for (size_t i = shown; i < dlg.messages().size(); ++i)
            if (told ? told(dlg.messages()[i]) : dlg.messages()[i].type == ui::MsgType::Error) seen = true;
        EXPECT_TRUE(seen) << "the user was shown no error " << run << "; messages: "
                          << dlg.messageTexts().mid(qsizetype(shown)).join(QStringLiteral(" | ")).toStdString();
        check(run);
        if (run.afterCommit && !alemDoCommit) {
            walk.endedAfterCommit = true;
            return walk;
        }
        if (::testing::Test::HasFatalFailure()) return walk;
    }
    ADD_FAILURE() << "the action never completed within " << kMaximum << " statements";
    return walk;
}

QStringList snapshot(db::Database& db, const QStringList& tables)
{
    QStringList out;
    for (const QString& table : tables) {
        // table names come from the test itself
        const db::Result rows = db.exec(QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(table));
        // Each row is its composite text form, sorted, so two snapshots of the same rows compare
        // equal whatever their physical order.
        for (int i = 0; i < rows.rowCount(); ++i) out << table + QStringLiteral(": ") + rows.value(i, 0).toString();
    }
    return out;
}

QStringList changes(const QStringList& before, const QStringList& after)
{
    // This is a multiset difference. Before [a, a, b] and after [a, c] give balances a 1, b 1 and
    // c -1, hence "- a" once, then "- b" and "+ c". Removals come in the order of before,
    // additions in the order of after.
    QHash<QString, int> balance;
    for (const QString& line : before) ++balance[line];
    for (const QString& line : after) --balance[line];
    QStringList out;
    for (const QString& line : before)
        if (balance.value(line) > 0 && balance[line]-- > 0) out << QStringLiteral("- ") + line;
    for (const QString& line : after)
        if (balance.value(line) < 0 && balance[line]++ < 0) out << QStringLiteral("+ ") + line;
    return out;
}

StatementLog::StatementLog(db::Database& db) : db_(db), previous_(db.beforeStatement)
{
    // The lambda keeps this, which is why the log is not copyable; the destructor puts back the
    // hook found here.
    db_.beforeStatement = [this](const QString& sql) {
        if (previous_) previous_(sql);
        sent_ << sql;
    };
}

StatementLog::~StatementLog()
{
    db_.beforeStatement = previous_;
}

int StatementLog::count(const QString& part) const
{
    const QString wanted = normalized(part);
    int n = 0;
    for (const QString& sql : sent_)
        if (normalized(sql).contains(wanted)) ++n;
    return n;
}

} // namespace pcp::test

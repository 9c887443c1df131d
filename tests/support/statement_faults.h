#pragma once
// Statement-level fault injection and statement logs on a db::Database (in screen tests the
// module's shared connection, DataModule_Library->Database1), through its beforeStatement seam.
//
// Every user action that writes is walked with forEachFailingStatement: the action runs once with
// its 1st statement refused, once with its 2nd refused, and so on, until a run completes without
// reaching the statement to refuse (that last run is the action done for real, once). After each
// interrupted run the walk itself checks that no transaction was left open and that the user saw
// an error message; the test's check compares the tables the action writes with a snapshot
// taken before (audit lines and the integration log may differ on purpose):
//
//   const QStringList tabelas = {"olven_pcp.tabela_pcp", "olven_pcp.item_tabela_pcp"};
//   const QStringList antes = test::snapshot(admin(), tabelas);
//   dlg.setFallback([](const test::ShownMessage& m) { return ...; },  // whatever the action asks
//                   [&](QDialog&) { ...the editor's script... });
//   test::forEachFailingStatement(*DataModule_Library->Database1, dlg,
//       [&] { lista->B_Exclui->click(); },                            // the user action
//       [&](const test::FailedRun& run) {                             // after each interrupted run
//           EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList()) << run;
//       },
//       [&] { selecionaOrdem(11); });                                 // before each run, nothing refused
//   // the action has now completed once: check its result
//
// A refused statement fails the way a server refuses one: the error reaches the caller and an
// open transaction is aborted (only a rollback makes the connection usable again). ROLLBACK
// statements are never refused nor counted: a server always takes them. When the refused
// statement comes after the action committed (the list read back after a save), the action is
// done: the check runs with afterCommit set (the tables then hold the result) and the walk ends.

#include "platform/db/database.h"
#include "support/scripted_dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

namespace pcp::test {

struct FailedRun {
    int statement = 0;        // the refused statement's number in its run, from 1
    QString sql;              // its text
    bool afterCommit = false; // the run had committed a transaction before it
};
std::ostream& operator<<(std::ostream& os, const FailedRun& run);

struct FaultWalk {
    int interrupted = 0;      // runs a refused statement interrupted
    int statements = 0;       // statements of the run that completed (counted ones)
    bool endedAfterCommit = false;
};

// The text of the error a refused statement raises, "simulated failure of statement N".
QString simulatedFailure(int statement);

// `told` says which message tells the user of the failure (default: an error message); an action
// whose Part answers some failures with a warning and goes on names those too. `alemDoCommit`:
// the action commits several steps each by itself, so a refusal after a commit does not end the
// walk (every statement is refused once; `check` sees afterCommit set for those runs).
FaultWalk forEachFailingStatement(db::Database& db, ScriptedDialogs& dlg, const std::function<void()>& action,
                                  const std::function<void(const FailedRun&)>& check,
                                  const std::function<void()>& prepare = {},
                                  const std::function<bool(const ShownMessage&)>& told = {},
                                  bool alemDoCommit = false);

// The rows of `tables` as lines "table: row" in a stable order, read through `db` (best another
// session, so that only committed work shows).
QStringList snapshot(db::Database& db, const QStringList& tables);
// The lines of two snapshots that differ: "- line" gone, "+ line" new.
QStringList changes(const QStringList& before, const QStringList& after);

// The statements sent on a database while the log lives (its beforeStatement seam).
class StatementLog {
public:
    explicit StatementLog(db::Database& db);
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return sent_; }
    // Statements whose text contains `part`, without regard to case and spacing ("update
    // olven_pcp.tabela_pcp" matches "UPDATE OLVEN_PCP.TABELA_PCP").
    int count(const QString& part) const;
    void clear() { sent_.clear(); }

private:
    db::Database& db_;
    std::function<void(const QString&)> previous_;
    QStringList sent_;
};

} // namespace pcp::test

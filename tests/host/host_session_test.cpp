// pcp-host's side of the hand-over, driven with the module's DBSync: the hand-over rows hold the
// database password, so none may stay in the database, whatever happens to the call.
#include "data/DataModule_Library.h"
#include "data/TF_Erro.h"
#include "host/entry_points.h"
#include "host/module.h"
#include "host_session.h"
#include "platform/ui/language.h"
#include "platform/ui/toolbar.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Each host session is prepared by pcphost::prepareSession and kept in sessions_. TearDown calls
// LibExit before PQfinish so the module lets go of any session first.
class HostHandOver : public test::DatabaseTest {
protected:
    void TearDown() override
    {
        host::LibExit();
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
        for (PGconn* c : sessions_) PQfinish(c);
        test::DatabaseTest::TearDown();
    }
    PGconn* hostSession()
    {
        PGconn* c = test::connectRaw(databaseName());
        sessions_.push_back(c);
        pcphost::prepareSession(c, 1);
        return c;
    }
    // Hand-over rows in the table, of any session, committed.
    int storedRows()
    {
        // The count runs on the test's own db() connection, so only committed rows count,
        // whichever session wrote them.
        return db().scalar(QStringLiteral("select count(*) from olven.olven_session_dados where name like '*BDE*%'")).toInt();
    }
    // A session is usable only if a select succeeds and it is left idle: an aborted or still-open
    // transaction fails.
    static bool usable(PGconn* c)
    {
        PGresult* r = PQexec(c, "select 1");
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok && PQtransactionStatus(c) == PQTRANS_IDLE;
    }

private:
    std::vector<PGconn*> sessions_;
};

// These stand in for the module's DBSync to make the hand-over fail in each way: leave the rows,
// throw, or end its own session.
void ignoresTheRows(std::uint32_t, PGconn*, std::uint32_t) {}

void throwsOut(std::uint32_t, PGconn*, std::uint32_t)
{
    throw std::runtime_error("módulo com defeito");
}

void losesTheSession(std::uint32_t, PGconn* c, std::uint32_t)
{
    PQclear(PQexec(c, "select pg_terminate_backend(pg_backend_pid())"));
}

} // namespace

TEST_F(HostHandOver, ModuleTakesTheSessionAndNoRowStays)
{
    PGconn* host = hostSession();
    // The hand-over must succeed, leave no row, and leave the session idle, even though the rows
    // carried the password.
    ASSERT_TRUE(pcphost::handOver(host, &host::DBSync, 3, 1));
    EXPECT_EQ(storedRows(), 0);
    EXPECT_TRUE(usable(host));
    const db::Database& d = *DataModule_Library->Database1;
    EXPECT_EQ(d.handle(), host);
    EXPECT_EQ(d.paramValue(QStringLiteral("USER NAME")), test::server().user);
    EXPECT_EQ(d.paramValue(QStringLiteral("PASSWORD")), test::server().password);
    EXPECT_EQ(d.paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::English);
}

TEST_F(HostHandOver, NoRowOutlivesAFailedHandOver)
{
    struct Case {
        const char* what;
        pcphost::DBSyncFn dbSync;
        // A stale row must also be removed, not only the rows of this call.
        bool staleRow;    // a committed row of an earlier run of this session is there too
        bool errorScreen; // the module shows why it refused
        bool sessionLost;
    };
    const Case cases[] = {
        {"the module lets an exception out", &throwsOut, true, false, false},
        {"the module does not take the rows", &ignoresTheRows, true, false, false},
        {"the module cannot remove the rows", &host::DBSync, false, true, false},
        {"the session is lost during DBSync", &losesTheSession, false, false, true},
    };
    // The trigger function raises on every delete. Attached in the errorScreen case, it makes the
    // module's removal of the rows fail.
    db().execScript(QStringLiteral(
        "create function public.recusa_remocao() returns trigger language plpgsql as "
        "$$ begin raise exception 'remoção recusada'; end $$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PGconn* host = hostSession();
        if (c.staleRow)
            pcphost::exec(host, "insert into olven.olven_session (name, c_value, n_value) values ('*BDE*PASSWORD', 'antiga', 1)");
        if (c.errorScreen)
            db().exec(QStringLiteral("create trigger recusa before delete on olven.olven_session_dados "
                                     "for each row execute function public.recusa_remocao()"));
        test::ScriptedDialogs dlg;
        QString shown;
        if (c.errorScreen)
            dlg.expectModal([&](QDialog&) {
                shown = F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->click();
            });
        // handOver reports failure in every case.
        EXPECT_FALSE(pcphost::handOver(host, c.dbSync, 1, 1));
        dlg.verify();
        if (c.errorScreen) {
            EXPECT_TRUE(shown.contains(QStringLiteral("remoção recusada"))) << shown.toStdString();
            // The trigger is dropped so that later cases can delete rows again.
            db().exec(QStringLiteral("drop trigger recusa on olven.olven_session_dados"));
        }
        EXPECT_EQ(storedRows(), 0);
        // A lost session cannot answer a select, so it is not checked.
        if (!c.sessionLost) {
            EXPECT_TRUE(usable(host));
        }
    }
}

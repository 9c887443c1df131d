// Routines and tables every part of the module stands on.
#include "platform/db/data_set_error.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

class Foundation : public test::DatabaseTest {};

// One expected conversion: `from` and `expected` are timestamps written as 'YYYY-MM-DD
// HH24:MI:SS', and `months` may be negative.
struct AddMonthsCase {
    const char* from;
    int months;
    const char* expected;
};

// add_months keeps the time of day and follows the end-of-month rule. A start on the last day of
// its month lands on the last day of the target month: 2026-02-28 + 1 gives 03-31, because
// February 2026 ends on the 28th. Any other day is kept, but cut to the target month's length:
// 01-30 + 1 gives 02-28, while 01-15 + 1 stays 02-15. A leap day plus 12 months gives 2025-02-28.
TEST_F(Foundation, AddMonthsFollowsTheEndOfMonthRule)
{
    const AddMonthsCase cases[] = {
        {"2026-03-31 10:15:00", -1, "2026-02-28 10:15:00"},
        {"2026-02-28 00:00:00", 1, "2026-03-31 00:00:00"},
        {"2024-02-29 00:00:00", 12, "2025-02-28 00:00:00"},
        {"2026-01-30 08:00:00", 1, "2026-02-28 08:00:00"},
        {"2026-01-15 00:00:00", 1, "2026-02-15 00:00:00"},
        {"2026-04-30 00:00:00", 1, "2026-05-31 00:00:00"},
        {"2026-12-31 00:00:00", 2, "2027-02-28 00:00:00"},
        {"2026-05-31 00:00:00", -3, "2026-02-28 00:00:00"},
    };
    for (const auto& c : cases) {
        // The date goes in as text and is cast to timestamp on the server, and to_char formats the
        // result there, so the check is a plain string comparison.
        const QString got = db().scalar(QStringLiteral("select to_char(olven.add_months(:d::timestamp, :n), "
                                                       "'YYYY-MM-DD HH24:MI:SS')"),
                                        {{QStringLiteral("d"), QString::fromLatin1(c.from)}, {QStringLiteral("n"), c.months}})
                                  .toString();
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.from << " + " << c.months;
    }
    // A null date gives null rather than an error.
    EXPECT_TRUE(db().scalar(QStringLiteral("select olven.add_months(null, 1)")).isNull());
}

// Rows of olven_session and clausula_in are seen only by the session that inserted them, both for
// reading and for deleting.
TEST_F(Foundation, SessionPrivateRowsAreInvisibleToOtherSessions)
{
    auto other = openSession();
    db().exec(QStringLiteral("insert into olven.olven_session (name, c_value, n_value) values ('*BDE*PASSWORD', 's3cret', 1)"));
    db().exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 5)"));
    // Both sessions use chave 11, so each one must see only its own numero: 5 here and 6 in the
    // other session.
    other->exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 6)"));

    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven.olven_session")).toInt(), 1);
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from olven.olven_session")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(numero::text, ',') from olven.clausula_in")).toString(),
              QStringLiteral("5"));
    EXPECT_EQ(other->scalar(QStringLiteral("select string_agg(numero::text, ',') from olven.clausula_in")).toString(),
              QStringLiteral("6"));
    // deleting everything one sees leaves the other session's rows alone
    other->exec(QStringLiteral("delete from olven.olven_session"));
    other->exec(QStringLiteral("delete from olven.clausula_in where chave = 11"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven.olven_session")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven.clausula_in")).toInt(), 1);
}

// A login role that is a member of olven_user sees none of the rows another session stored in
// olven_session, and is refused olven_session_dados outright.
TEST_F(Foundation, ApplicationUsersReachOnlyTheirOwnSessionRows)
{
    // Dropping first lets the create below succeed even if the role is already there.
    db().exec(QStringLiteral("drop role if exists \"OPERADOR_T\""));
    db().exec(QStringLiteral("create role \"OPERADOR_T\" login password 'op-pass' in role olven_user"));
    // The destructor removes the role, even when the block is left by an exception. It runs drop
    // owned first, because PostgreSQL will not drop a role that still owns objects or holds
    // privileges.
    struct DropRole {
        db::Database& d;
        ~DropRole()
        {
            d.exec(QStringLiteral("drop owned by \"OPERADOR_T\""));
            d.exec(QStringLiteral("drop role if exists \"OPERADOR_T\""));
        }
    };
    db().exec(QStringLiteral("insert into olven.olven_session (name, c_value) values ('*BDE*PASSWORD', 'admin-secret')"));
    {
        auto user = openSession(QStringLiteral("User"), QStringLiteral("OPERADOR_T"), QStringLiteral("op-pass"));
        DropRole cleanup{db()};
        // After set role, privileges are those of olven_user, while session_user stays the login
        // name, as the next line checks.
        user->exec(QStringLiteral("set role olven_user"));
        EXPECT_EQ(user->scalar(QStringLiteral("select session_user::text")).toString(), QStringLiteral("OPERADOR_T"));
        // The row with 'admin-secret' inserted through db() is not counted.
        EXPECT_EQ(user->scalar(QStringLiteral("select count(*) from olven.olven_session")).toInt(), 0);
        EXPECT_THROW(user->exec(QStringLiteral("select * from olven.olven_session_dados")), db::DatabaseError);
        // The login's connection is closed here, before cleanup's destructor drops the role at the
        // closing brace.
        user.reset();
    }
}

// The current company is per session: null until set, 3 after set_empresa, and still null in a
// freshly opened session.
TEST_F(Foundation, CurrentCompanyIsASessionSetting)
{
    EXPECT_TRUE(db().scalar(QStringLiteral("select pkg_olven.get_empresa()")).isNull());
    db().exec(QStringLiteral("select pkg_olven.set_empresa(:e)"), {{QStringLiteral("e"), 3.0}});
    EXPECT_EQ(db().scalar(QStringLiteral("select pkg_olven.get_empresa()")).toInt(), 3);
    auto other = openSession();
    EXPECT_TRUE(other->scalar(QStringLiteral("select pkg_olven.get_empresa()")).isNull());
}

// mensagem_erro turns raw server text into what users read. It drops the "ERROR:  " prefix and the
// CONTEXT line, replaces a unique-key violation with a fixed sentence, and strips an "ORA-20001: "
// prefix. It also maps the text of StaleRecordError to a fixed instruction.
TEST_F(Foundation, ErrorMessagesForUsers)
{
    auto msg = [&](const QString& raw) {
        return db().scalar(QStringLiteral("select pkg_erro.mensagem_erro(:1)"), {{QStringLiteral("1"), raw}}).toString();
    };
    EXPECT_EQ(msg(QStringLiteral("ERROR:  Ordem de produção já encerrada.\nCONTEXT:  PL/pgSQL function x line 3")),
              QStringLiteral("Ordem de produção já encerrada."));
    EXPECT_EQ(msg(QStringLiteral("ERROR:  duplicate key value violates unique constraint \"t_pkey\"\nDETAIL:  Key (id)=(1)")),
              QStringLiteral("Registro já cadastrado: já existe outro registro com a mesma chave."));
    EXPECT_EQ(msg(QStringLiteral("ORA-20001: Lote inválido")), QStringLiteral("Lote inválido"));
    EXPECT_EQ(msg(db::StaleRecordError(QStringLiteral("MainTable")).message()),
              QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido: nada foi gravado. "
                             "Feche a tela e abra o registro novamente."));
}

// pcp-db init on an empty database installs everything; a second run changes nothing.
TEST(PcpDbInit, SecondRunChangesNothing)
{
    // There is no fixture: the test creates its own database, named after the process id, and
    // drops it at the end.
    const QString name = QStringLiteral("t_init_%1").arg(QCoreApplication::applicationPid());
    PGconn* admin = test::connectRaw(QStringLiteral("postgres"));
    // Results of these administrative statements are discarded unchecked.
    auto run = [&](const char* sql) { PQclear(PQexec(admin, sql)); };
    run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8().constData());
    run(QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8().constData());

    // Runs the pcp-db program with init against the test database. It requires exit code 0, shows
    // stderr on failure and returns stdout.
    auto pcpDb = [&] {
        const test::ProgramRun r = test::runPcpDb(name, {QStringLiteral("init")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.out;
    };
    db::Database d(QStringLiteral("Init"));
    d.setParams(test::connectionParams(name));
    // Fingerprint of the installed catalog: an md5 over every relation and function in olven* and
    // pkg* schemas, each paired with its catalog row's xmin. Any create, replace or alter rewrites
    // that row and gives a new xmin, so an unchanged hash means the second run touched nothing.
    const QString catalog = QStringLiteral(
        "select md5(string_agg(x, ',' order by x)) from ("
        " select c.oid::regclass::text || ':' || c.xmin::text as x from pg_class c join pg_namespace n on n.oid = c.relnamespace"
        "  where n.nspname like 'olven%' or n.nspname like 'pkg%'"
        " union all select p.oid::regprocedure::text || ':' || p.xmin::text from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        "  where n.nspname like 'olven%' or n.nspname like 'pkg%') s");

    EXPECT_TRUE(pcpDb().contains(QStringLiteral("installed")));
    const QString first = d.scalar(catalog).toString();
    // applied_at is part of the text, so rewriting the version row would be caught even with the
    // same version and hash.
    const QString version = d.scalar(QStringLiteral("select version || ' ' || hash || ' ' || applied_at from olven.schema_version")).toString();
    EXPECT_TRUE(pcpDb().contains(QStringLiteral("up to date")));
    EXPECT_EQ(d.scalar(catalog).toString(), first);
    EXPECT_EQ(d.scalar(QStringLiteral("select version || ' ' || hash || ' ' || applied_at from olven.schema_version")).toString(), version);
    // The second run must not append a second version row.
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from olven.schema_version")).toInt(), 1);
    d.close();
    run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8().constData());
    PQfinish(admin);
}

/*
 * Runs the Database session wrapper against a live server from the test::DatabaseTest fixture. It
 * covers alias lookup, parameter lists, named-parameter binding, value round trips, error details,
 * transactions, units of work, autocommit and owned versus adopted connections. Most tests use the
 * fixture's db() session. Others build their own Database from test connection parameters, or open
 * a second session with openSession() to see only what another connection would see. Two tests
 * each create a table named rt, so every test depends on the fixture not carrying tables over from
 * an earlier one.
 */
#include "platform/db/database.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;
using db::Database;
using db::Variant;

// Local name for the shared fixture so these tests group under DatabaseTest; it adds nothing to
// test::DatabaseTest.
class DatabaseTest : public test::DatabaseTest {};

// The alias given at construction is compared without regard to case, both by hasAlias and by the
// static find.
TEST_F(DatabaseTest, AliasIsMatchedWithoutRegardToCase)
{
    Database d(QStringLiteral("Data_Base"));
    EXPECT_TRUE(d.hasAlias(QStringLiteral("data_base")));
    EXPECT_TRUE(d.hasAlias(QStringLiteral("DATA_BASE")));
    // find hands back the address of this very object, so code that knows only the alias reaches
    // the live session.
    EXPECT_EQ(Database::find(QStringLiteral("data_BASE")), &d);
    EXPECT_FALSE(d.hasAlias(QStringLiteral("Other")));
}

// setParams takes NAME=value entries and replaces the whole list rather than merging into it.
TEST_F(DatabaseTest, ParameterListCanBeReplacedWhole)
{
    Database d;
    d.setParams({QStringLiteral("SERVER NAME=x"), QStringLiteral("DEFAULT COMPANY=3")});
    // The name is matched without regard to case, so 'default company' finds the entry 'DEFAULT
    // COMPANY=3' and yields the text after '='.
    EXPECT_EQ(d.paramValue(QStringLiteral("default company")), QStringLiteral("3"));
    d.setParams({QStringLiteral("LANGUAGE=2")});
    // After the second setParams the old entry is gone; an absent name gives an empty string, not
    // an error.
    EXPECT_TRUE(d.paramValue(QStringLiteral("DEFAULT COMPANY")).isEmpty());
    EXPECT_EQ(d.paramValue(QStringLiteral("LANGUAGE")), QStringLiteral("2"));
}

TEST_F(DatabaseTest, RepeatedParameterBindsOnce)
{
    // ':a' and ':A' name one parameter, so the single binding of 20 serves both and the sum is 40.
    // The quoted ':a' is a literal and stays as written, and '::int' is a cast, not a placeholder.
    db::Result r = db().exec(QStringLiteral("select :a::int + :A::int as s, ':a' as lit, :b::text as b"),
                             {{QStringLiteral("a"), 20}, {QStringLiteral("b"), QStringLiteral("x")}});
    // The result column is 's'; asking for 'S' shows that result columns are also found without
    // regard to case.
    EXPECT_EQ(r.value(0, QStringLiteral("S")).toInt(), 40);
    EXPECT_EQ(r.value(0, QStringLiteral("lit")).toString(), QStringLiteral(":a"));
    EXPECT_EQ(r.value(0, QStringLiteral("b")).toString(), QStringLiteral("x"));
}

TEST_F(DatabaseTest, MissingParameterIsAnError)
{
    // A placeholder with no entry in the map is an error here, unlike Query, where a parameter
    // never set binds as NULL.
    EXPECT_THROW(db().exec(QStringLiteral("select :a::int"), {}), db::DatabaseError);
}

TEST_F(DatabaseTest, NullAndEmptyTextBindAsNull)
{
    // A null Variant and a null QString both bind as SQL NULL, while a single space is kept as
    // text, so only c is not null.
    db::Result r = db().exec(QStringLiteral("select :a::text is null as a, :b::text is null as b, :c::text is null as c"),
                             {{QStringLiteral("a"), Variant()}, {QStringLiteral("b"), QString()},
                              {QStringLiteral("c"), QStringLiteral(" ")}});
    // value(row, column) also takes a column position; the boolean 'is null' reads back as 1 or 0.
    EXPECT_EQ(r.value(0, 0).toInt(), 1);
    EXPECT_EQ(r.value(0, 1).toInt(), 1);
    EXPECT_EQ(r.value(0, 2).toInt(), 0);
}

TEST_F(DatabaseTest, EveryValueTypeSurvivesARoundTripThroughATable)
{
    db().exec(QStringLiteral("create table rt (id numeric primary key, i numeric(10), d numeric(15,5), t varchar(40), "
                             "ts timestamp(0), b bytea)"));
    // Whole seconds only, so the timestamp(0) column stores the value without rounding and
    // equality can be tested.
    const QDateTime when(QDate(2026, 2, 28), QTime(23, 59, 58));
    // The explicit length makes the array keep all five bytes, the embedded zero included, which a
    // plain C-string constructor would stop at.
    const QByteArray bytes("\x00\x01\xff'\\", 5);
    // Non-ASCII letters, single quotes and a colon inside the value would break the statement if
    // spliced in as SQL text; bound as a parameter, the value must come back unchanged.
    const QString text = QStringLiteral("Açougue 'São José' : fim");
    db().exec(QStringLiteral("insert into rt values (1, :i, :d, :t, :ts, :b)"),
              {{QStringLiteral("i"), 1234567890}, {QStringLiteral("d"), 1234.56789},
               {QStringLiteral("t"), text}, {QStringLiteral("ts"), when}, {QStringLiteral("b"), bytes}});
    // Row 2 binds NULL for every column, including a null QString for the text column.
    db().exec(QStringLiteral("insert into rt values (2, :i, :d, :t, :ts, :b)"),
              {{QStringLiteral("i"), Variant()}, {QStringLiteral("d"), Variant()}, {QStringLiteral("t"), QString()},
               {QStringLiteral("ts"), Variant()}, {QStringLiteral("b"), Variant()}});

    db::Result r = db().exec(QStringLiteral("select i, d, t, ts, b from rt order by id"));
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(0, 0).toInt(), 1234567890);
    // numeric(15,5) comes back typed as Decimal rather than a floating type, and 1234.56789 fits
    // the scale of 5 exactly.
    EXPECT_EQ(r.value(0, 1).type(), Variant::Type::Decimal);
    EXPECT_DOUBLE_EQ(r.value(0, 1).toDouble(), 1234.56789);
    EXPECT_EQ(r.value(0, 2), Variant(text));
    EXPECT_EQ(r.value(0, 3).type(), Variant::Type::DateTime);
    EXPECT_EQ(r.value(0, 3).toDateTime(), when);
    EXPECT_EQ(r.value(0, 4).toBytes(), bytes);
    // The streamed c names the failing column in the test output.
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(r.value(1, c).isNull()) << c;

    // the same values found again through parameters of each type
    EXPECT_EQ(db().scalar(QStringLiteral("select id from rt where i = :i and d = :d and t = :t and ts = :ts and b = :b"),
                          {{QStringLiteral("i"), 1234567890}, {QStringLiteral("d"), 1234.56789},
                           {QStringLiteral("t"), text}, {QStringLiteral("ts"), when}, {QStringLiteral("b"), bytes}})
                  .toInt(),
              1);
}

// The error carries the server's SQLSTATE; 22012 is PostgreSQL's code for division by zero.
TEST_F(DatabaseTest, ErrorsCarrySqlStateAndServerMessage)
{
    try {
        db().exec(QStringLiteral("select 1/0"));
        // Reached only if exec returns normally, which would make the test fail.
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
        EXPECT_EQ(e.serverMessage(), QStringLiteral("division by zero"));
        // rawText holds the full server text, of which serverMessage is only the primary message.
        EXPECT_TRUE(e.rawText().contains(QStringLiteral("division by zero")));
    }
}

TEST_F(DatabaseTest, FailedStatementLeavesTheTransactionOpenUntilRolledBack)
{
    db().exec(QStringLiteral("create table tx (id int primary key)"));
    EXPECT_FALSE(db().inTransaction());
    db().startTransaction();
    // Transactions do not nest: a second start while one is open throws instead of opening
    // another.
    EXPECT_THROW(db().startTransaction(), db::DatabaseError);
    db().exec(QStringLiteral("insert into tx values (1)"));
    // The duplicate key fails the statement, but the transaction stays open and must still be
    // ended by the caller.
    EXPECT_THROW(db().exec(QStringLiteral("insert into tx values (1)")), db::DatabaseError);
    EXPECT_TRUE(db().inTransaction());
    // a commit of an aborted transaction is no success: it rolls back and says so
    EXPECT_THROW(db().commit(), db::DatabaseError);
    EXPECT_FALSE(db().inTransaction());
    // The first insert of 1 went with the rollback, so the table is empty.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tx")).toInt(), 0);

    db().startTransaction();
    db().exec(QStringLiteral("insert into tx values (2)"));
    db().rollback();
    // An explicit rollback discards the insert of 2.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tx")).toInt(), 0);
    db().startTransaction();
    db().exec(QStringLiteral("insert into tx values (3)"));
    db().commit();
    // Only the committed insert of 3 remains, so the count is 1.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tx")).toInt(), 1);
}

// A unit of work runs in a transaction of its own when none is open, and inside the caller's
// otherwise, which it never ends.
TEST_F(DatabaseTest, WorkRunsInItsOwnTransactionOrJoinsTheCallers)
{
    // A fresh rt with an int key; the failing units of work below rely on its primary key to
    // reject a second insert of 1.
    db().exec(QStringLiteral("create table rt (id int primary key)"));
    auto conta = [&] { return db().scalar(QStringLiteral("select count(*) from rt")).toInt(); };
    auto insere = [&](int id) { db().exec(QStringLiteral("insert into rt values (%1)").arg(id)); };

    // With no transaction open, runInTransaction opens one, commits it and returns true.
    EXPECT_TRUE(db().runInTransaction([&] { insere(1); }));
    EXPECT_FALSE(db().inTransaction());
    // Inserting 1 again fails, so the whole unit rolls back, insert of 2 included, and the
    // DatabaseError reaches the caller.
    EXPECT_THROW(db().runInTransaction([&] {
        insere(2);
        insere(1);
    }),
                 db::DatabaseError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(conta(), 1) << "the failed work left nothing";

    db().startTransaction();
    // Inside the caller's transaction it returns false and neither commits nor rolls back.
    EXPECT_FALSE(db().runInTransaction([&] { insere(3); }));
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction stays open";
    // An exception that is not a DatabaseError also passes through unchanged.
    EXPECT_THROW(db().runInTransaction([&] { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_TRUE(db().inTransaction()) << "and is the caller's to end after a failure too";
    db().rollback();
    // The rollback discards the insert of 3, leaving only row 1.
    EXPECT_EQ(conta(), 1);

    // With no transaction open, rollbackQuietly raises nothing and leaves the session outside a
    // transaction.
    db().rollbackQuietly();
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(DatabaseTest, OutsideATransactionEveryStatementCommitsByItself)
{
    db().exec(QStringLiteral("create table ac (id int)"));
    db().exec(QStringLiteral("insert into ac values (1)"));
    // A separate session sees the row only if the insert was committed, which proves autocommit
    // outside a transaction.
    auto other = openSession();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from ac")).toInt(), 1);
}

TEST_F(DatabaseTest, AdoptedHandleIsNeverClosed)
{
    // A raw libpq connection that the test owns and must finish itself.
    PGconn* host = test::connectRaw(databaseName());
    {
        Database module(QStringLiteral("Data_Base"));
        int afterConnectRuns = 0;
        // afterConnect is counted to show that adopting a handle does not run it; only open does.
        module.afterConnect = [&](Database&) { ++afterConnectRuns; };
        module.adopt(host);
        EXPECT_TRUE(module.isConnected());
        // ownsConnection is false for an adopted handle, which is what keeps close and destruction
        // from finishing it.
        EXPECT_FALSE(module.ownsConnection());
        EXPECT_EQ(afterConnectRuns, 0);
        EXPECT_EQ(module.scalar(QStringLiteral("select 41 + 1")).toInt(), 42);
        int closing = 0;
        // aboutToClose fires once per close, even for an adopted handle.
        QObject::connect(&module, &Database::aboutToClose, [&] { ++closing; });
        module.close();
        EXPECT_EQ(closing, 1);
        EXPECT_FALSE(module.isConnected());
        // The handle is adopted again so that the destructor, not close, is tested with it.
        module.adopt(host);
    } // destroyed while holding the adopted handle
    // The host handle is still usable after the Database is gone, so neither close nor destruction
    // finished it.
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    PGresult* r = PQexec(host, "select 1");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    PQclear(r);
    PQfinish(host);
}

TEST_F(DatabaseTest, OwnConnectionRunsAfterConnectAndFailsWithIt)
{
    Database own(QStringLiteral("Own"));
    own.setParams(test::connectionParams(databaseName()));
    QStringList ran;
    // The hook receives the session itself, already connected, so it can run statements on it.
    own.afterConnect = [&](Database& d) { ran << d.scalar(QStringLiteral("select current_database()")).toString(); };
    own.open();
    EXPECT_TRUE(own.ownsConnection());
    // The hook ran exactly once, on the database the parameters named.
    EXPECT_EQ(ran, QStringList{databaseName()});
    own.close();

    // A hook that throws makes open fail with that error and leaves the session disconnected.
    own.afterConnect = [](Database& d) { d.exec(QStringLiteral("select no_such_column")); };
    EXPECT_THROW(own.open(), db::DatabaseError);
    EXPECT_FALSE(own.isConnected());
}

TEST_F(DatabaseTest, ClosedConnectionOpensOnFirstStatement)
{
    Database lazy(QStringLiteral("Lazy"));
    lazy.setParams(test::connectionParams(databaseName()));
    EXPECT_FALSE(lazy.isConnected());
    // The first statement on a closed session with parameters opens the connection by itself.
    EXPECT_EQ(lazy.scalar(QStringLiteral("select 7")).toInt(), 7);
    EXPECT_TRUE(lazy.isConnected());
}

TEST_F(DatabaseTest, WrongPasswordIsRefused)
{
    Database d(QStringLiteral("Bad"));
    // Same server and user as the fixture, but the password text 'wrong'.
    d.setParams(test::connectionParams(databaseName(), test::server().user, QStringLiteral("wrong")));
    try {
        d.open();
        FAIL() << "connected with a wrong password";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.rawText().contains(QStringLiteral("password authentication failed"))) << e.what();
        // The error text must not contain the password given, checked here by its text.
        EXPECT_FALSE(e.rawText().contains(QStringLiteral("wrong")));
    }
}

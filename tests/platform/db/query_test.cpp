/*
 * Exercises Query, the cached-update data set over a database session, with UpdateSql supplying
 * the modify, insert and delete statements and DataSource passing its notifications on. The
 * fixture creates a five-row item table with a qty check constraint and a unique name. It gives q
 * a select split into lines around a marker comment, and update statements that find rows by
 * ':old_id'. Most tests edit q in memory, then call applyUpdates to write what is pending and
 * commitUpdates to mark it done. committedRows reads through a second session to show only
 * committed rows; ids lists q's rows as held in memory.
 */
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "support/statement_faults.h"
#include "support/test_database.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pcp;
using db::Field;
using db::Query;
using db::UpdateSql;
using db::Variant;

namespace {

// A small table of items with a check constraint and a unique name, five rows.
class QueryTest : public test::DatabaseTest {
protected:
    // Row 3 ('costela', lowercase, with null qty, made and flag) serves the case-insensitive and
    // null cases below.
    void SetUp() override
    {
        // The base SetUp runs first, since it provides db().
        test::DatabaseTest::SetUp();
        db().execScript(QStringLiteral(
            "create table item (id numeric(10) primary key, name varchar(40) not null unique, "
            "qty numeric(15,3) check (qty >= 0), made timestamp(0), flag varchar(1));"
            "insert into item values (1, 'Alcatra', 10.5, '2026-03-01 08:00:00', '1'),"
            " (2, 'Bisteca', 0, '2026-03-02 00:00:00', '0'), (3, 'costela', null, null, null),"
            " (4, 'Cupim', 1234.5, '2026-03-04 13:14:15', '1'), (5, 'Fraldinha', 7, '2026-03-05 00:00:00', '0');"));
        q.setObjectName(QStringLiteral("Q_Item"));
        q.setDatabase(&db());
        // The text is kept as lines: 0 select, 1 from, 2 the marker comment, 3 order by. Later
        // tests insert and erase lines by these positions.
        q.setSql(QStringLiteral("select id, name, qty, made, flag\nfrom item\n/* Clausula WHERE */\norder by id"));
        // The modify also writes id, so a key changed in the buffer is saved, with the row still
        // found by its old key.
        upd.setModifySql(QStringLiteral("update item set id = :id, name = :name, qty = :qty, made = :made, flag = :flag "
                                        "where id = :old_id"));
        upd.setInsertSql(QStringLiteral("insert into item (id, name, qty, made, flag) values (:id, :name, :qty, :made, :flag)"));
        // ':OLD_ID' in capitals binds the same value as ':old_id', since parameter names are
        // matched without regard to case.
        upd.setDeleteSql(QStringLiteral("delete from item where id = :OLD_ID"));
        // With cached updates, posts stay in memory until applyUpdates.
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
    }

    // id, name and qty of every row in the database, as "id:name:qty" lines in id order, read
    // through another session so that only committed work shows.
    QStringList committedRows()
    {
        // A new session on each call, so the query's own uncommitted work never shows here.
        auto other = openSession();
        db::Result r = other->exec(QStringLiteral("select id, name, qty from item order by id"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringLiteral("%1:%2:%3").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString());
        return out;
    }

    // The query's ids in row order.
    QList<qint64> ids()
    {
        QList<qint64> out;
        // Found without regard to case, like every field lookup here.
        const int f = q.fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < q.rowCount(); ++r) out << q.valueAt(r, f).toInt();
        return out;
    }

    UpdateSql upd;
    Query q;
};

TEST_F(QueryTest, FieldsAreTypedByTheResultAndFoundWithoutRegardToCase)
{
    q.open();
    ASSERT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.fieldCount(), 5);
    // numeric(10) maps to Decimal rather than an integer type, and the size of the name field
    // comes from varchar(40).
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).dataType(), Variant::Type::Decimal);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Name")).dataType(), Variant::Type::Text);
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).size(), 40);
    EXPECT_EQ(q.fieldByName(QStringLiteral("MADE")).dataType(), Variant::Type::DateTime);
    // findField returns the same Field object, or null when there is none, where fieldByName
    // throws.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("qty")), q.findField(QStringLiteral("QTY")));
    EXPECT_EQ(q.findField(QStringLiteral("nothing")), nullptr);
    EXPECT_THROW(q.fieldByName(QStringLiteral("nothing")), db::DataSetError);

    // The reference stays bound to the field while the values it shows follow the current record.
    Field& made = q.fieldByName(QStringLiteral("made"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Alcatra"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("qty")).asFloat(), 10.5);
    EXPECT_EQ(made.asDateTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    q.setRecNo(3);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("qty")).isNull());
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(made.asString(), QString());
    // A null field reads as empty text and as 0.0.
    EXPECT_EQ(q.fieldByName(QStringLiteral("qty")).asFloat(), 0.0);

    // an empty text is no value, as for the database the screens were written for
    Query blank;
    blank.setDatabase(&db());
    blank.setSql(QStringLiteral("select ''::varchar as e, ' '::varchar as b, 0 as z"));
    blank.open();
    // '' reads as null, while ' ' and the number 0 stay values.
    EXPECT_TRUE(blank.fieldByName(QStringLiteral("e")).isNull());
    EXPECT_EQ(blank.fieldByName(QStringLiteral("b")).asString(), QStringLiteral(" "));
    EXPECT_EQ(blank.fieldByName(QStringLiteral("z")).value(), Variant(0));
}

TEST_F(QueryTest, NavigationKeepsRecordNumberAndEnds)
{
    q.open();
    // Open puts the query on record 1 with bof set.
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    QList<qint64> seen;
    for (q.first(); !q.eof(); q.next()) seen << q.fieldByName(QStringLiteral("id")).asInteger();
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(q.recNo(), 5); // eof stays on the last record
    // next on the last record sets eof without moving.
    q.next();
    EXPECT_TRUE(q.eof());
    // prior clears eof and moves to record 4.
    q.prior();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 4);
    q.first();
    q.prior();
    // prior on the first record sets bof and stays on record 1.
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    // From record 1, moveBy(10) can move only 4 records, returns the distance actually moved and
    // sets eof.
    EXPECT_EQ(q.moveBy(10), 4);
    EXPECT_TRUE(q.eof());
    // From record 5, moving back two gives record 3 and returns -2.
    EXPECT_EQ(q.moveBy(-2), -2);
    EXPECT_EQ(q.recNo(), 3);
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 5);

    q.close();
    EXPECT_FALSE(q.active());
    // A closed query's fields read as null.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("id")).value().isNull());
    q.open();
    q.open(); // already open: stays where it is
    EXPECT_EQ(q.recNo(), 1);
    q.next();
    // Opening an active query with an unchanged statement does not fetch again, so it stays on
    // record 2.
    q.open();
    EXPECT_EQ(q.recNo(), 2);
    // Position 3 puts the where clause after the marker comment and before 'order by id'.
    q.sql().insert(3, QStringLiteral("where id > 100"));
    q.open(); // the statement changed: opened again with it
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    // An empty result has record number 0, with both bof and eof set.
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(q.recordCount(), 0);
    // Deleting from an empty data set throws.
    EXPECT_THROW(q.deleteRecord(), db::DataSetError);
}

TEST_F(QueryTest, ParametersKeepTypeAndValueAcrossReopenAndStatementEdits)
{
    // ':desde' and ':flag' become the query's two parameters as soon as the text is set.
    q.setSql(QStringLiteral("select id from item\n/* Clausula WHERE */\nwhere made >= :desde and flag = :flag\norder by id"));
    ASSERT_EQ(q.paramCount(), 2);
    db::Parameter& desde = q.paramByName(QStringLiteral("DESDE"));
    desde.setDataType(Variant::Type::DateTime);
    // The text is kept as given and converted to DateTime only when bound, read day first as the
    // bound value checked later shows.
    desde.setValue(QStringLiteral("02/03/2026")); // text converted to the declared type when bound
    q.paramByName(QStringLiteral("flag")).setAsString(QStringLiteral("1"));
    EXPECT_THROW(q.paramByName(QStringLiteral("other")), db::DataSetError);
    q.open();
    // Of the two rows with flag '1', only id 4 was made on or after desde.
    EXPECT_EQ(ids(), (QList<qint64>{4}));

    q.close();
    // Reopening binds the same values again.
    q.open();
    EXPECT_EQ(ids(), (QList<qint64>{4}));

    // the screen rewrites the ordering lines; the values of parameters that stay are kept
    const qsizetype at = q.sql().indexOf(QStringLiteral("order by id"));
    q.sql().erase(q.sql().begin() + at, q.sql().end());
    q.sql() << QStringLiteral("/* Clausula ORDER BY */") << QStringLiteral("and id < :limite") << QStringLiteral("order by id desc");
    q.close();
    // ':limite' exists as soon as it appears in the text; it can be set while the query is closed.
    q.paramByName(QStringLiteral("limite")).setValue(99);
    q.paramByName(QStringLiteral("flag")).setValue(QStringLiteral("0"));
    q.open();
    // With flag '0', rows 2 and 5 match; row 2's made equals desde and is kept by '>='. They come
    // in descending order.
    EXPECT_EQ(ids(), (QList<qint64>{5, 2}));
    EXPECT_EQ(q.paramByName(QStringLiteral("desde")).dataType(), Variant::Type::DateTime);
    // desde kept both its declared type and its value through the rewrite.
    EXPECT_EQ(q.paramByName(QStringLiteral("desde")).boundValue().toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));

    // a parameter never set binds as NULL
    Query fresh;
    fresh.setDatabase(&db());
    fresh.setSql(QStringLiteral("select count(*) as n from item where :x::numeric is null"));
    fresh.open();
    // The unset ':x' binds as NULL, so the condition holds for all 5 rows.
    EXPECT_EQ(fresh.fieldByName(QStringLiteral("n")).asInteger(), 5);

    // a declared type refuses a value it cannot take
    q.close();
    desde.setValue(QStringLiteral("not a date"));
    EXPECT_THROW(q.open(), db::DataSetError);
    EXPECT_FALSE(q.active());
}

TEST_F(QueryTest, LocateFindsByOneOrSeveralFieldsWithOptions)
{
    q.open();
    struct Case {
        const char* fields;
        QList<Variant> values;
        Query::LocateOptions options;
        // Each case runs from record 2; on a miss the record must stay there.
        qint64 id; // 0: not found
    } cases[] = {
        {"id", {4}, {}, 4},
        {"ID", {QStringLiteral("4")}, {}, 4},
        {"name", {QStringLiteral("cupim")}, {}, 0},
        {"name", {QStringLiteral("cupim")}, Query::CaseInsensitive, 4},
        {"name", {QStringLiteral("Fra")}, Query::PartialKey, 5},
        {"name", {QStringLiteral("co")}, Query::PartialKey | Query::CaseInsensitive, 3},
        {"flag;qty", {QStringLiteral("0"), 7}, {}, 5},
        {"flag;qty", {QStringLiteral("1"), 7}, {}, 0},
        {"qty", {Variant()}, {}, 3},
        {"made", {QDateTime(QDate(2026, 3, 4), QTime(13, 14, 15))}, {}, 4},
        {"qty", {1234.5}, {}, 4},
    };
    for (const Case& c : cases) {
        // Starting from record 2 shows both a move on success and no move on failure.
        q.setRecNo(2);
        // Field names in one string are separated by ';', and values pair with them in order. 'co'
        // with PartialKey and CaseInsensitive matches 'costela' (id 3), while an exact 'cupim'
        // misses 'Cupim'.
        const bool found = q.locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields;
        EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), c.id ? c.id : 2) << c.fields;
    }
    // An unknown field name throws rather than simply not finding a row.
    EXPECT_THROW(q.locate(QStringLiteral("nope"), Variant(1)), db::DataSetError);
    q.setRecNo(2);
    // lookup returns another field of the matching row, here the name of id 5.
    EXPECT_EQ(q.lookup(QStringLiteral("id"), {5}, QStringLiteral("name")).toString(), QStringLiteral("Fraldinha"));
    EXPECT_EQ(q.recNo(), 2); // lookup does not move
}

TEST_F(QueryTest, BookmarksFollowTheirRowUntilReopen)
{
    q.open();
    q.setRecNo(4);
    // The bookmark marks the row itself, not record 4 as a position.
    const db::Bookmark cupim = q.bookmark();
    q.first();
    q.deleteRecord();      // rows before it move up
    q.insert();            // and a new one before it
    q.fieldByName(QStringLiteral("id")).setValue(9);
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Nova"));
    q.post();
    q.last();
    // The bookmark still points at Cupim after rows before it were deleted and inserted.
    EXPECT_TRUE(q.bookmarkValid(cupim));
    q.gotoBookmark(cupim);
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Cupim"));

    // Bookmark of the row inserted above, taken by locating its id of 9.
    const db::Bookmark nova = [&] {
        q.locate(QStringLiteral("id"), Variant(9));
        return q.bookmark();
    }();
    q.gotoBookmark(cupim);
    q.gotoBookmark(nova);
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 9);
    q.deleteRecord();
    // Once its row is deleted, a bookmark is no longer valid, and going to it throws.
    EXPECT_FALSE(q.bookmarkValid(nova));
    EXPECT_THROW(q.gotoBookmark(nova), db::DataSetError);

    q.close();
    q.open();
    // A reopen invalidates every bookmark taken before it.
    EXPECT_FALSE(q.bookmarkValid(cupim));
}

// Every operation with the events it runs, in order.
TEST_F(QueryTest, EventsRunInTheirOrder)
{
    QStringList log;
    // Each handler appends its own name to log; name points at a string literal, so it lives long
    // enough.
    auto on = [&](const char* name) { return [&log, name](Query&) { log << QString::fromLatin1(name); }; };
    q.beforeOpen = on("beforeOpen");
    q.afterOpen = on("afterOpen");
    q.beforeClose = on("beforeClose");
    q.afterClose = on("afterClose");
    q.beforeInsert = on("beforeInsert");
    q.onNewRecord = on("onNewRecord");
    q.afterInsert = on("afterInsert");
    q.beforeEdit = on("beforeEdit");
    q.afterEdit = on("afterEdit");
    q.beforePost = on("beforePost");
    q.afterPost = on("afterPost");
    q.beforeCancel = on("beforeCancel");
    q.afterCancel = on("afterCancel");
    q.beforeDelete = on("beforeDelete");
    q.afterDelete = on("afterDelete");
    q.beforeScroll = on("beforeScroll");
    q.afterScroll = on("afterScroll");
    db::DataSource ds(&q);
    // State changes are logged by enum key, showing where each falls between the before and after
    // events.
    QObject::connect(&ds, &db::DataSource::stateChanged, [&](Query::State s) {
        log << QStringLiteral("state:%1").arg(QString::fromLatin1(QMetaEnum::fromType<Query::State>().valueToKey(int(s))));
    });

    auto setName = [&](const char* n) { q.fieldByName(QStringLiteral("name")).setValue(QString::fromLatin1(n)); };
    struct Step {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    };
    // Worth noting in the expected lists: insert runs beforeScroll before entering Insert and
    // afterScroll last; leaving a modified edit posts while leaving an unmodified one cancels; a
    // failed locate runs only beforeScroll; edit while editing and moving to the same record run
    // nothing.
    const std::vector<Step> steps = {
        {"open", [&] { q.open(); }, {"beforeOpen", "state:Browse", "afterOpen", "afterScroll"}},
        {"next", [&] { q.next(); }, {"beforeScroll", "afterScroll"}},
        {"edit", [&] { q.edit(); }, {"beforeEdit", "state:Edit", "afterEdit"}},
        {"edit again", [&] { q.edit(); }, {}},
        {"post", [&] { setName("X1"); q.post(); }, {"beforePost", "state:Browse", "afterPost"}},
        {"edit and cancel", [&] { q.edit(); setName("X2"); q.cancel(); },
         {"beforeEdit", "state:Edit", "afterEdit", "beforeCancel", "state:Browse", "afterCancel"}},
        {"scroll posts a modified edit", [&] { q.edit(); setName("X3"); q.next(); },
         {"beforeEdit", "state:Edit", "afterEdit", "beforePost", "state:Browse", "afterPost", "beforeScroll", "afterScroll"}},
        {"scroll cancels an unmodified edit", [&] { q.edit(); q.prior(); },
         {"beforeEdit", "state:Edit", "afterEdit", "beforeCancel", "state:Browse", "afterCancel", "beforeScroll", "afterScroll"}},
        {"insert", [&] { q.insert(); },
         {"beforeInsert", "beforeScroll", "state:Insert", "onNewRecord", "afterInsert", "afterScroll"}},
        {"cancel insert", [&] { q.cancel(); },
         {"beforeCancel", "beforeScroll", "state:Browse", "afterCancel", "afterScroll"}},
        {"append and post", [&] { q.append(); q.fieldByName(QStringLiteral("id")).setValue(7); setName("N7"); q.post(); },
         {"beforeInsert", "beforeScroll", "state:Insert", "onNewRecord", "afterInsert", "afterScroll", "beforePost",
          "state:Browse", "afterPost"}},
        {"delete", [&] { q.deleteRecord(); }, {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {"delete in edit", [&] { q.edit(); q.deleteRecord(); },
         {"beforeEdit", "state:Edit", "afterEdit", "beforeDelete", "beforeScroll", "state:Browse", "afterDelete", "afterScroll"}},
        {"locate found", [&] { q.locate(QStringLiteral("id"), Variant(1)); }, {"beforeScroll", "afterScroll"}},
        {"locate not found", [&] { q.locate(QStringLiteral("id"), Variant(99)); }, {"beforeScroll"}},
        {"same record number", [&] { q.setRecNo(q.recNo()); }, {}},
        {"close", [&] { q.close(); }, {"beforeClose", "state:Inactive", "afterClose"}},
    };
    for (const Step& s : steps) {
        // Each step is checked on its own log.
        log.clear();
        s.run();
        QStringList expected;
        for (const auto& e : s.expected) expected << e;
        // The step's description labels any failure.
        EXPECT_EQ(log, expected) << s.what;
    }
}

TEST_F(QueryTest, ABeforeEventThatThrowsLeavesTheDataSetAsItWas)
{
    q.open();
    // Refuses to post a negative quantity by throwing from beforePost.
    q.beforePost = [](Query& self) {
        if (self.fieldByName(QStringLiteral("qty")).asFloat() < 0) throw std::runtime_error("negative");
    };
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(-1);
    // The refused post leaves the query in Edit with -1 still in the buffer and nothing pending.
    EXPECT_THROW(q.post(), std::runtime_error);
    EXPECT_EQ(q.state(), Query::State::Edit);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("qty")).asFloat(), -1);
    EXPECT_FALSE(q.updatesPending());
    // leaving the row tries to post too, and stays put when that fails
    EXPECT_THROW(q.next(), std::runtime_error);
    EXPECT_EQ(q.recNo(), 1);
    q.cancel();
    // Cancel restores the fetched 10.5.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("qty")).asFloat(), 10.5);

    q.beforeDelete = [](Query&) { throw std::runtime_error("no"); };
    EXPECT_THROW(q.deleteRecord(), std::runtime_error);
    // A throwing beforeDelete keeps all 5 records.
    EXPECT_EQ(q.recordCount(), 5);

    q.onNewRecord = [](Query&) { throw std::runtime_error("no defaults"); };
    // A throwing onNewRecord undoes the append: the query is back in Browse with 5 rows.
    EXPECT_THROW(q.append(), std::runtime_error);
    EXPECT_EQ(q.state(), Query::State::Browse);
    EXPECT_EQ(q.rowCount(), 5);
}

TEST_F(QueryTest, OldAndNewValuesInEditInsertAndDelete)
{
    q.open();
    Field& name = q.fieldByName(QStringLiteral("name"));
    Field& qty = q.fieldByName(QStringLiteral("qty"));

    q.edit();
    name.setValue(QStringLiteral("Alcatra Completa"));
    EXPECT_EQ(name.value().toString(), QStringLiteral("Alcatra Completa"));
    // oldValue is the value as fetched while the buffer holds the new one.
    EXPECT_EQ(name.oldValue().toString(), QStringLiteral("Alcatra"));
    q.post();
    EXPECT_EQ(name.asString(), QStringLiteral("Alcatra Completa"));
    // After the post the old value is still the fetched one, which the modify statement's old
    // parameters depend on.
    EXPECT_EQ(name.oldValue().toString(), QStringLiteral("Alcatra"));
    EXPECT_EQ(q.updateStatus(), Query::UpdateStatus::Modified);
    q.edit(); // a second edit keeps the value as fetched as the old one
    qty.setValue(QStringLiteral("11.25"));
    q.post();
    EXPECT_DOUBLE_EQ(qty.asFloat(), 11.25);
    // After two posted edits the old qty is still the fetched 10.5.
    EXPECT_DOUBLE_EQ(qty.oldValue().toDouble(), 10.5);

    q.append();
    // An appended row starts with every field null.
    EXPECT_TRUE(name.isNull());
    q.fieldByName(QStringLiteral("id")).setValue(6);
    name.setValue(QStringLiteral("Picanha"));
    q.post();
    EXPECT_EQ(name.asString(), QStringLiteral("Picanha"));
    // An inserted row has no old values.
    EXPECT_TRUE(name.oldValue().isNull());
    EXPECT_EQ(q.updateStatus(), Query::UpdateStatus::Inserted);

    // the key changes and then the row goes: the delete must find it by its old key
    q.locate(QStringLiteral("id"), Variant(2));
    q.edit();
    q.fieldByName(QStringLiteral("id")).setValue(20);
    q.post();
    q.deleteRecord();
    EXPECT_EQ(ids(), (QList<qint64>{1, 3, 4, 5, 6}));

    // posting an edit that changes nothing leaves nothing to write
    q.locate(QStringLiteral("id"), Variant(3));
    q.edit();
    // The name is set to the value it already has, so the row is left Unmodified.
    name.setValue(QStringLiteral("costela"));
    q.post();
    EXPECT_EQ(q.updateStatus(), Query::UpdateStatus::Unmodified);

    q.applyUpdates();
    q.commitUpdates();
    // Row 2 is gone and row 6 is there with a null qty, shown as an empty field.
    EXPECT_EQ(committedRows(), (QStringList{"1:Alcatra Completa:11.25", "3:costela:", "4:Cupim:1234.5", "5:Fraldinha:7",
                                            "6:Picanha:"}));
    // after commit the current values are the old ones
    q.first();
    // After commitUpdates the committed values become the old ones.
    EXPECT_EQ(name.oldValue().toString(), QStringLiteral("Alcatra Completa"));
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(QueryTest, ApplyWritesMixedChangesInChangeOrderInOneTransaction)
{
    q.open();
    // a new row takes the name the deleted row frees: the delete must run first
    q.locate(QStringLiteral("id"), Variant(2));
    // Deleting id 2 frees the unique name 'Bisteca' for the row appended next.
    q.deleteRecord();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(6);
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Bisteca"));
    q.fieldByName(QStringLiteral("qty")).setValue(3);
    q.post();
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(1.5);
    q.post();
    ASSERT_TRUE(q.updatesPending());

    // With no transaction open, the apply opens its own and commits it.
    q.applyUpdates();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(committedRows(), (QStringList{"1:Alcatra:1.5", "3:costela:", "4:Cupim:1234.5", "5:Fraldinha:7", "6:Bisteca:3"}));
    // applied but not yet marked: still pending until commitUpdates
    EXPECT_TRUE(q.updatesPending());
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    // After commitUpdates nothing is pending, so this apply changes nothing.
    q.applyUpdates(); // nothing left to write
    EXPECT_EQ(committedRows().size(), 5);
}

TEST_F(QueryTest, AFailureInTheMiddleOfAnApplyWritesNothingAndKeepsThePendingChanges)
{
    // Runs once with the apply in its own transaction and once inside a transaction the test
    // opens.
    for (const bool callerTransaction : {false, true}) {
        SCOPED_TRACE(callerTransaction ? "inside the caller's transaction" : "in its own transaction");
        q.close();
        // Reopening each round fetches the committed rows again.
        q.open();
        q.first();
        q.edit();
        q.fieldByName(QStringLiteral("qty")).setValue(99);
        q.post();
        q.next();
        q.edit();
        q.fieldByName(QStringLiteral("qty")).setValue(-5); // violates the check constraint
        q.post();
        q.append();
        q.fieldByName(QStringLiteral("id")).setValue(6);
        q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Maminha"));
        q.post();
        // The rows as committed before any apply; nothing has been written yet.
        const QStringList before = committedRows();

        if (callerTransaction) {
            db().startTransaction();
            // The caller's own work, done before the apply inside its transaction.
            db().exec(QStringLiteral("update item set flag = 'X' where id = 5"));
        }
        try {
            q.applyUpdates();
            FAIL() << "the apply should fail";
        } catch (const db::DatabaseError& e) {
            // 23514 is PostgreSQL's SQLSTATE for a check constraint violation.
            EXPECT_EQ(e.sqlState(), QStringLiteral("23514"));
        }
        if (callerTransaction) {
            // the caller's own work is intact and its transaction still usable
            EXPECT_TRUE(db().inTransaction());
            EXPECT_EQ(db().scalar(QStringLiteral("select flag from item where id = 5")).toString(), QStringLiteral("X"));
            // The apply's update of row 1 did not survive its failure, yet the caller's flag 'X'
            // did and the transaction is still open.
            EXPECT_EQ(db().scalar(QStringLiteral("select qty from item where id = 1")).toDouble(), 10.5);
            db().rollback();
        }
        // Nothing from the failed apply was committed.
        EXPECT_EQ(committedRows(), before);
        EXPECT_TRUE(q.updatesPending());
        EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(q.valueAt(0, 2).toDouble(), 99);
        EXPECT_EQ(q.valueAt(1, 2).toDouble(), -5);
        // The memory keeps every change and its status, with the appended row still Inserted.
        EXPECT_EQ(q.updateStatusAt(5), Query::UpdateStatus::Inserted);

        // the user corrects the value and saves again
        q.setRecNo(2);
        q.edit();
        q.fieldByName(QStringLiteral("qty")).setValue(5);
        q.post();
        // With the corrected value, the same pending changes apply in full.
        q.applyUpdates();
        q.commitUpdates();
        EXPECT_EQ(committedRows(), (QStringList{"1:Alcatra:99", "2:Bisteca:5", "3:costela:", "4:Cupim:1234.5",
                                                "5:Fraldinha:7", "6:Maminha:"}));
        // Restores rows 1, 2 and 6 for the next round.
        db().execScript(QStringLiteral("delete from item where id = 6; update item set qty = 10.5 where id = 1;"
                                       "update item set qty = 0 where id = 2"));
    }
}

TEST_F(QueryTest, ARowChangedByAnotherSessionIsNotOverwrittenSilently)
{
    // The WHERE also requires the name as read, through ':old_name'.
    upd.setModifySql(QStringLiteral("update item set qty = :qty where id = :old_id and name = :old_name"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(1);
    q.post();
    openSession()->exec(QStringLiteral("update item set name = 'Alcatra Nova' where id = 1"));
    // The other session's rename means the row no longer matches what was read; the apply reports
    // StaleRecordError.
    EXPECT_THROW(q.applyUpdates(), db::StaleRecordError);
    EXPECT_TRUE(q.updatesPending());
    // The other session's rename is still what is committed.
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:Alcatra Nova:10.5"));
}

// Another session's change of any column the modify statement writes, of any kind, stops both a
// modify of the row (whatever column this session changed) and its deletion: nothing is written,
// the changes stay pending. Read again, the row is written. Statements run as written do not
// check; a SET list that cannot be checked is refused.
TEST_F(QueryTest, AnotherSessionsChangeOfAWrittenColumnStopsModifyAndDelete)
{
    struct Caso {
        const char* nome;
        int id;
        const char* outra;   // the other session's change
        const char* campo;   // what this session changes meanwhile
        Variant valor;
    };
    // In every case the other session changes one column while this session edits a different one,
    // and the cases cover text, number, timestamp and null transitions.
    const Caso casos[] = {
        {"text", 1, "name = 'Alcatra Nova'", "flag", QStringLiteral("2")},
        {"number", 1, "qty = 10.25", "name", QStringLiteral("Alcatra Grossa")},
        {"date", 4, "made = '2026-03-04 13:14:16'", "qty", 1},
        {"null to value", 3, "qty = 2", "flag", QStringLiteral("1")},
        {"value to null", 4, "made = null", "flag", QStringLiteral("0")},
        {"text to null", 5, "flag = null", "qty", 8},
    };
    auto other = openSession();
    auto linha = [&](int id) {
        // The whole row as text, so any column's change shows in one comparison.
        return other->scalar(QStringLiteral("select item::text from item where id = %1").arg(id)).toString();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        q.close();
        // Reopened before the other session's change, so q holds the row as it was before that
        // change.
        q.open();
        ASSERT_TRUE(q.locate(QStringLiteral("id"), Variant(c.id)));
        other->exec(QStringLiteral("update item set %1 where id = %2").arg(QLatin1String(c.outra)).arg(c.id));
        // The row as the other session left it, kept to show nothing overwrote it.
        const QString dela = linha(c.id);

        q.edit();
        q.fieldByName(QLatin1String(c.campo)).setValue(c.valor);
        q.post();
        EXPECT_THROW(q.applyUpdates(), db::StaleRecordError);
        EXPECT_TRUE(q.updatesPending());
        // The refused apply leaves no transaction open.
        EXPECT_FALSE(db().inTransaction());
        q.cancelUpdates();
        // With the edit dropped, deleting the same stale row is refused as well.
        q.deleteRecord();
        EXPECT_THROW(q.applyUpdates(), db::StaleRecordError);
        EXPECT_EQ(linha(c.id), dela) << "the other session's change stays";
        q.cancelUpdates();

        q.close();
        // Reading the row again takes in the other change, so the same edit now applies.
        q.open();
        ASSERT_TRUE(q.locate(QStringLiteral("id"), Variant(c.id)));
        q.edit();
        q.fieldByName(QLatin1String(c.campo)).setValue(c.valor);
        q.post();
        ASSERT_NO_THROW(q.applyUpdates());
        q.commitUpdates();
        EXPECT_NE(linha(c.id), dela);
    }

    q.close();
    q.open();
    // A rename by the other session that the query did not read.
    other->exec(QStringLiteral("update item set name = 'Alcatra de Outro' where id = 1"));
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(3);
    q.post();
    // AsWritten runs the statements without checking the row as read.
    upd.setUpdateMode(UpdateSql::UpdateMode::AsWritten);
    q.applyUpdates();
    q.commitUpdates();
    // The modify writes every column from the buffer, so the stale name 'Alcatra Grossa' replaces
    // the other session's name.
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:Alcatra Grossa:3")) << "as written, the stale row overwrites";

    upd.setUpdateMode(UpdateSql::UpdateMode::CheckReadValues);
    // A SET list in row form names no column the checking mode can pair with a value.
    upd.setModifySql(QStringLiteral("update item set (name, qty) = (:name, :qty) where id = :old_id"));
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(4);
    q.post();
    // Refused as a DataSetError rather than being run without a check.
    EXPECT_THROW(q.applyUpdates(), db::DataSetError);
}

// A post that changes no written column sends no statement at all (not even an empty
// transaction): a mark in an extra field, a value set to what it was, with cached updates or
// without. A real change is one statement.
TEST_F(QueryTest, APostThatChangesNoWrittenColumnSendsNothing)
{
    // An extra field that is not in the select and that no update statement writes.
    Field& marca = q.addField(QStringLiteral("selecionado"), Variant::Type::Integer);
    q.open();
    // From here on, the log records every statement db() sends.
    test::StatementLog log(db());
    q.edit();
    marca.setValue(1);
    q.post();
    q.next();
    q.edit();
    // '0.000' converts to 0, which equals row 2's qty, and the name is set to what it already is,
    // so nothing has changed.
    q.fieldByName(QStringLiteral("qty")).setValue(QStringLiteral("0.000"));
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Bisteca"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(log.statements(), QStringList());

    // Without cached updates each post writes at once.
    q.setCachedUpdates(false);
    q.first();
    q.edit();
    marca.setValue(0);
    q.post();
    // A change only to the extra field still sends nothing.
    EXPECT_EQ(log.statements(), QStringList());

    q.edit();
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Alcatra Completa"));
    q.post();
    EXPECT_EQ(log.count(QStringLiteral("update item")), 1);
    EXPECT_EQ(log.statements().size(), 1);
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:Alcatra Completa:10.5"));
}

// The data set's own writes are never taken for another session's: a row written twice in one
// transaction, values the server adjusts (rounded to the column's scale, changed by a trigger),
// a row changed or deleted after its insert; a write rolled back counts for nothing. Another
// session's change after them is still caught.
TEST_F(QueryTest, OwnWritesAreNeverTakenForAnotherSessionsChange)
{
    // The trigger upper-cases every written name, so what is stored differs from what was sent.
    db().execScript(QStringLiteral(
        "create function upper_name() returns trigger language plpgsql as $$"
        " begin new.name := upper(new.name); return new; end $$;"
        "create trigger upper_name before insert or update on item for each row execute function upper_name()"));
    q.open();
    Field& name = q.fieldByName(QStringLiteral("name"));
    Field& qty = q.fieldByName(QStringLiteral("qty"));
    Field& flag = q.fieldByName(QStringLiteral("flag"));

    db().startTransaction();
    q.edit();
    // qty is numeric(15,3), so the server stores 1.23456 as 1.235.
    qty.setValue(1.23456);
    q.post();
    q.applyUpdates();
    q.edit();
    name.setValue(QStringLiteral("alcatra nova"));
    q.post();
    // The second apply of row 1 in one transaction must compare with what the first wrote, not
    // with the row as first read.
    ASSERT_NO_THROW(q.applyUpdates()) << "the second write of the row in the transaction";
    db().commit();
    q.commitUpdates();
    // The name as the trigger stored it and qty as rounded.
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:ALCATRA NOVA:1.235"));

    q.edit();
    flag.setValue(QStringLiteral("2"));
    q.post();
    ASSERT_NO_THROW(q.applyUpdates()) << "the values the server adjusted are known";
    q.commitUpdates();

    db().startTransaction();
    q.edit();
    qty.setValue(3);
    q.post();
    q.applyUpdates();
    db().rollback();
    // After the rollback, the change of qty to 3 is pending again, and this apply writes it, as
    // the committed row shows.
    ASSERT_NO_THROW(q.applyUpdates()) << "after the rollback the row is as it was";
    q.commitUpdates();
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:ALCATRA NOVA:3"));

    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(6);
    name.setValue(QStringLiteral("picanha"));
    // 0.0004 rounds to 0 at scale 3, as the committed '6:PICANHA:0' shows.
    qty.setValue(0.0004);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    q.edit();
    flag.setValue(QStringLiteral("1"));
    q.post();
    ASSERT_NO_THROW(q.applyUpdates()) << "the inserted row as the server keeps it";
    q.commitUpdates();
    EXPECT_EQ(committedRows().last(), QStringLiteral("6:PICANHA:0"));
    q.first();
    // Row 1, written several times above, can still be deleted without being taken as changed by
    // someone else.
    q.deleteRecord();
    ASSERT_NO_THROW(q.applyUpdates());
    q.commitUpdates();

    // Another session's change after all of this session's writes.
    openSession()->exec(QStringLiteral("update item set qty = 5 where id = 6"));
    q.last();
    q.edit();
    flag.setValue(QStringLiteral("0"));
    q.post();
    EXPECT_THROW(q.applyUpdates(), db::StaleRecordError);
    q.cancelUpdates();
    q.deleteRecord();
    EXPECT_THROW(q.applyUpdates(), db::StaleRecordError);
    // Row 1 is gone and row 6 keeps the other session's qty of 5.
    EXPECT_EQ(committedRows(), (QStringList{"2:Bisteca:0", "3:costela:", "4:Cupim:1234.5", "5:Fraldinha:7", "6:PICANHA:5"}));
}

// A column the screen's own statement wrote (a stage, a server routine) is taken as stored: the
// next post of the row neither counts that write as someone else's nor writes it again, in
// browse and in edit, and its other pending changes stay.
TEST_F(QueryTest, ValuesTakenAsStoredAreTheOnesTheNextWriteComparesWith)
{
    q.open();
    Field& qty = q.fieldByName(QStringLiteral("qty"));
    Field& flag = q.fieldByName(QStringLiteral("flag"));
    Field& name = q.fieldByName(QStringLiteral("name"));

    // The session writes the row directly, outside the query.
    db().exec(QStringLiteral("update item set qty = 99, flag = 'F' where id = 1"));
    // The given values become both current and old, and the row stays Unmodified.
    q.takeStoredValues({{QStringLiteral("qty"), Variant(99)}, {QStringLiteral("flag"), Variant(QStringLiteral("F"))}});
    EXPECT_EQ(qty.asFloat(), 99);
    EXPECT_EQ(qty.oldValue().toDouble(), 99);
    EXPECT_EQ(q.updateStatus(), Query::UpdateStatus::Unmodified);
    q.edit();
    name.setValue(QStringLiteral("Alcatra Grossa"));
    q.post();
    // The next write compares against 99 and 'F' and does not write them again.
    ASSERT_NO_THROW(q.applyUpdates()) << "the row as the stage left it";
    q.commitUpdates();
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:Alcatra Grossa:99"));

    // In edit, with a change pending: the buffer takes the stored value, the change stays.
    q.edit();
    name.setValue(QStringLiteral("Alcatra Fina"));
    db().exec(QStringLiteral("update item set flag = 'G' where id = 1"));
    q.takeStoredValues({{QStringLiteral("flag"), Variant(QStringLiteral("G"))}});
    EXPECT_EQ(q.state(), Query::State::Edit);
    EXPECT_EQ(flag.asString(), QStringLiteral("G"));
    // The stored flag replaced the buffer value while the pending name change stayed.
    EXPECT_EQ(name.asString(), QStringLiteral("Alcatra Fina"));
    q.post();
    ASSERT_NO_THROW(q.applyUpdates()) << "the flag as stored, the name as changed";
    q.commitUpdates();
    EXPECT_EQ(db().scalar(QStringLiteral("select name || flag from item where id = 1")).toString(),
              QStringLiteral("Alcatra FinaG"));

    // A pending row keeps its change; a cancel comes back to the stored value, not the fetched one.
    q.next();
    q.edit();
    qty.setValue(1);
    q.post();
    db().exec(QStringLiteral("update item set flag = 'H' where id = 2"));
    q.takeStoredValues({{QStringLiteral("flag"), Variant(QStringLiteral("H"))}});
    // The pending qty change keeps the row Modified.
    EXPECT_EQ(q.updateStatus(), Query::UpdateStatus::Modified);
    q.cancelUpdates();
    EXPECT_EQ(flag.asString(), QStringLiteral("H"));
    // The cancel returns to the stored flag 'H' and to the fetched qty 0.
    EXPECT_EQ(qty.asFloat(), 0);

    // An unknown field name throws.
    EXPECT_THROW(q.takeStoredValues({{QStringLiteral("nothing"), Variant(1)}}), db::DataSetError);
    q.append();
    // An appended row has no stored values to take, so it is refused.
    EXPECT_THROW(q.takeStoredValues({{QStringLiteral("flag"), Variant(QStringLiteral("X"))}}), db::DataSetError);
}

// An apply inside a caller's transaction belongs to it: a second apply there writes only rows
// changed since, the commit makes the applied rows committed (a row inserted there stays through
// a later cancel), and a rollback leaves them pending for the next apply.
TEST_F(QueryTest, RowsAppliedInACallersTransactionAreWrittenOnceAndCommittedWithIt)
{
    q.open();
    Field& name = q.fieldByName(QStringLiteral("name"));
    test::StatementLog log(db());

    db().startTransaction();
    q.edit();
    name.setValue(QStringLiteral("Alcatra Nova"));
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(6);
    name.setValue(QStringLiteral("Picanha"));
    q.post();
    // This first apply writes rows 1 and 6 inside the caller's transaction.
    q.applyUpdates();
    log.clear();
    q.applyUpdates();
    // The rows already applied are not written again in the same transaction.
    EXPECT_EQ(log.statements(), QStringList()) << "applied rows are not written twice in one transaction";
    q.setRecNo(3);
    q.edit();
    name.setValue(QStringLiteral("Costela Minga"));
    q.post();
    q.applyUpdates();
    // Only row 3, changed since the last apply, is written.
    EXPECT_EQ(log.count(QStringLiteral("update item")), 1) << "only the row changed since";
    EXPECT_TRUE(q.updatesPending());
    db().commit();
    // The caller's commit marks the applied rows done without commitUpdates.
    EXPECT_FALSE(q.updatesPending()) << "committed with the transaction";
    EXPECT_EQ(committedRows(), (QStringList{"1:Alcatra Nova:10.5", "2:Bisteca:0", "3:Costela Minga:", "4:Cupim:1234.5",
                                            "5:Fraldinha:7", "6:Picanha:"}));

    // Rolled back: pending again, written by the next apply.
    db().startTransaction();
    q.first();
    q.edit();
    name.setValue(QStringLiteral("Alcatra Velha"));
    q.post();
    q.applyUpdates();
    db().rollback();
    // The rollback puts the applied row back among the pending changes.
    EXPECT_TRUE(q.updatesPending());
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:Alcatra Velha:10.5"));

    // Inserted and deleted again in the same transaction; a row posted but not applied stays
    // pending through the commit, and a cancel keeps the row the transaction committed.
    db().startTransaction();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(7);
    name.setValue(QStringLiteral("Cupim Extra"));
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(8);
    name.setValue(QStringLiteral("Maminha"));
    q.post();
    q.applyUpdates();
    // Record 7 is id 7 here; it was inserted and is now deleted in the same transaction.
    q.setRecNo(7);
    q.deleteRecord();
    q.applyUpdates();
    q.setRecNo(2);
    q.edit();
    name.setValue(QStringLiteral("Bisteca Suina"));
    q.post();
    db().commit();
    EXPECT_TRUE(q.updatesPending()) << "the row posted after the apply";
    // Only id 8 remains of the two rows inserted in the transaction.
    EXPECT_EQ(committedRows().mid(6), QStringList{QStringLiteral("8:Maminha:")});
    q.cancelUpdates();
    // cancelUpdates undoes only the edit posted after the last apply; row 8, committed by the
    // transaction, stays.
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 4, 5, 6, 8}));
    q.setRecNo(2);
    EXPECT_EQ(name.asString(), QStringLiteral("Bisteca"));
}

TEST_F(QueryTest, CancelUpdatesRestoresTheRowsAsFetched)
{
    q.open();
    q.setRecNo(2);
    q.edit();
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Mudou"));
    q.post();
    q.setRecNo(4);
    q.deleteRecord();
    q.first();
    q.deleteRecord();
    q.insert();
    q.fieldByName(QStringLiteral("id")).setValue(8);
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(9);
    q.post();
    // The edit is left open, not posted.
    q.edit(); // an edit in progress goes too
    q.fieldByName(QStringLiteral("id")).setValue(10);
    // Rows 1 and 4 are gone, 8 was inserted before the current row and the appended 9 shows as 10
    // in the edit buffer.
    EXPECT_EQ(ids(), (QList<qint64>{8, 2, 3, 5, 10}));

    // Drops every pending change and the open edit, leaving the rows as fetched and the query in
    // Browse.
    q.cancelUpdates();
    EXPECT_EQ(q.state(), Query::State::Browse);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 4, 5}));
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Bisteca"));
    EXPECT_EQ(q.updateStatus(), Query::UpdateStatus::Unmodified);

    // after a commit, cancel goes back to the committed state, not to the first fetch
    q.edit();
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Bisteca Suina"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    q.deleteRecord();
    q.cancelUpdates();
    // The delete made after the commit is undone, while the committed name stays.
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 4, 5}));
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Bisteca Suina"));
}

TEST_F(QueryTest, FieldSettersValidateConvertAndNotify)
{
    q.open();
    Field& qty = q.fieldByName(QStringLiteral("qty"));
    Field& name = q.fieldByName(QStringLiteral("name"));
    // Fields do not start an edit by themselves; setting one in Browse throws.
    EXPECT_THROW(qty.setValue(1), db::DataSetError); // browse state

    QStringList changes;
    qty.onChange = [&](Field& f) { changes << f.asString(); };
    qty.onValidate = [](Field& f) {
        // onValidate refuses a value by throwing, before it is stored or reported to onChange.
        if (f.asFloat() > 1000) throw db::DataSetError(QStringLiteral("too much"));
    };
    q.edit();
    qty.setValue(12);
    EXPECT_THROW(qty.setValue(5000), db::DataSetError);
    // The refused 5000 left 12 in place.
    EXPECT_DOUBLE_EQ(qty.asFloat(), 12);
    // Text that is not a number is refused.
    EXPECT_THROW(qty.setValue(QStringLiteral("doze")), db::DataSetError);
    qty.setValue(QString()); // empty text clears a number
    EXPECT_TRUE(qty.isNull());
    // onChange ran only for accepted values: 12 and the clear, whose null reads as empty text.
    EXPECT_EQ(changes, (QStringList{"12", ""}));
    EXPECT_TRUE(q.modified());

    name.setReadOnly(true);
    EXPECT_THROW(name.setValue(QStringLiteral("x")), db::DataSetError);
    name.setReadOnly(false);
    // The date text is read day first, to midnight.
    q.fieldByName(QStringLiteral("made")).setValue(QStringLiteral("31/12/2026"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("made")).asDateTime(), QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    // A day that does not exist in the month is refused.
    EXPECT_THROW(q.fieldByName(QStringLiteral("made")).setValue(QStringLiteral("31/02/2026")), db::DataSetError);
    q.cancel();
    // Cancel restores the fetched 10.5.
    EXPECT_DOUBLE_EQ(qty.asFloat(), 10.5);
}

TEST_F(QueryTest, DisplayFormatsAndTexts)
{
    const QLocale saved;
    // Brazilian Portuguese groups with '.' and uses ',' as the decimal point; the saved default is
    // restored at the end.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Case {
        double value;
        const char* format;
        const char* expected;
    } cases[] = {
        {1234567, ",0", "1.234.567"},
        {1234.5678, ",0.000", "1.234,568"},
        {0.5, "#,0.000", "0,500"},
        {-1234.5, "#,0.000", "-1.234,500"},
        {12.3456789, ",0.00000", "12,34568"},
        {-1234, "#,0;-#,0", "-1.234"},
        {-1234, "#,0;(#,0)", "(1.234)"},
        {0, "#,0.00;-#,0.00;zero", "zero"},
        {999.9996, ",0.000", "1.000,000"},
        {5, "0.00 kg", "5,00 kg"},
        {0.25, "#.##", ",25"},
    };
    // Worked cases: 999.9996 rounds to 1000.000, giving '1.000,000'; ';' separates the positive,
    // negative and zero formats; '#.##' drops the leading zero, giving ',25'.
    for (const Case& c : cases)
        EXPECT_EQ(Field::formatNumber(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.expected)) << c.format;
    const QDateTime when(QDate(2026, 3, 4), QTime(13, 14, 15));
    // 'nn' stands for minutes, and 'mm' right after 'hh' is also read as minutes.
    EXPECT_EQ(Field::formatDateTime(when, QStringLiteral("dd/mm/yyyy hh:nn")), QStringLiteral("04/03/2026 13:14"));
    EXPECT_EQ(Field::formatDateTime(when, QStringLiteral("dd/mm/yy hh:mm:ss")), QStringLiteral("04/03/26 13:14:15"));

    q.open();
    Field& qty = q.fieldByName(QStringLiteral("qty"));
    Field& made = q.fieldByName(QStringLiteral("made"));
    qty.setDisplayFormat(QStringLiteral(",0.000"));
    q.setRecNo(4);
    EXPECT_EQ(qty.displayText(), QStringLiteral("1.234,500"));
    // asString uses the locale's decimal point without grouping or trailing zeros.
    EXPECT_EQ(qty.asString(), QStringLiteral("1234,5"));
    EXPECT_EQ(made.asString(), QStringLiteral("04/03/2026 13:14:15"));
    q.setRecNo(2);
    // Row 2's time is midnight, so asString shows the date alone.
    EXPECT_EQ(made.asString(), QStringLiteral("02/03/2026"));
    q.setRecNo(3);
    // A null value displays as empty text.
    EXPECT_EQ(qty.displayText(), QString());
    // display settings survive a reopen
    qty.setDisplayLabel(QStringLiteral("Quantidade"));
    qty.setVisible(false);
    q.close();
    q.open();
    // The field object survives the reopen, so references and display settings stay valid.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("QTY")), &qty);
    EXPECT_EQ(qty.displayLabel(), QStringLiteral("Quantidade"));
    EXPECT_FALSE(qty.isVisible());
    EXPECT_EQ(qty.displayFormat(), QStringLiteral(",0.000"));
    QLocale::setDefault(saved);
}

TEST_F(QueryTest, ExtraAndCalculatedFieldsLiveBesideTheColumns)
{
    // Extra and calculated fields are added before open, after the selected columns.
    Field& mark = q.addField(QStringLiteral("SELECIONADO"), Variant::Type::Integer);
    Field& label = q.addCalculatedField(QStringLiteral("ROTULO"), Variant::Type::Text, [](const db::RowView& r) {
        return Variant(r.value(QStringLiteral("name")).toString() + QStringLiteral(" #") + r.value(QStringLiteral("id")).toString());
    });
    q.open();
    // Five selected columns plus the two added fields make 7, and the extra field is at index 5.
    EXPECT_EQ(q.fieldCount(), 7);
    EXPECT_EQ(mark.index(), 5);
    EXPECT_TRUE(mark.isNull());
    EXPECT_EQ(label.asString(), QStringLiteral("Alcatra #1"));
    // A calculated field is always read-only.
    EXPECT_TRUE(label.isReadOnly());
    q.edit();
    mark.setValue(1);
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Alcatra Grossa"));
    EXPECT_EQ(label.asString(), QStringLiteral("Alcatra Grossa #1")); // follows the edit buffer
    EXPECT_THROW(label.setValue(QStringLiteral("x")), db::DataSetError);
    q.post();
    q.next();
    EXPECT_TRUE(mark.isNull());
    q.prior();
    // The extra field keeps its value per row, not per field.
    EXPECT_EQ(mark.asInteger(), 1);
    // valueAt also computes the calculated value for a row other than the current one.
    EXPECT_EQ(q.valueAt(3, label.index()).toString(), QStringLiteral("Cupim #4"));
    q.close();
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("selecionado")).index(), 5);
    // After a reopen, the extra field keeps its index but its values start null again.
    EXPECT_TRUE(mark.isNull());
}

TEST_F(QueryTest, AQueryWithoutCachedUpdatesWritesEachPostAtOnceOrRefusesChanges)
{
    Query plain;
    plain.setDatabase(&db());
    plain.setSql(QStringLiteral("select id, name, qty from item order by id"));
    plain.open();
    EXPECT_THROW(plain.edit(), db::DataSetError); // no update statements: read-only

    // Modify comes from here; insert and delete come from the fixture's statements in upd.
    plain.setUpdateObject(&upd);
    upd.setModifySql(QStringLiteral("update item set qty = :qty where id = :old_id"));
    plain.edit();
    plain.fieldByName(QStringLiteral("qty")).setValue(2);
    plain.post();
    // Without cached updates, the post writes at once and leaves nothing pending.
    EXPECT_FALSE(plain.updatesPending());
    EXPECT_EQ(committedRows().first(), QStringLiteral("1:Alcatra:2"));
    plain.deleteRecord();
    EXPECT_EQ(committedRows().size(), 4);
    // The delete also went straight to the database.
    EXPECT_EQ(plain.recordCount(), 4);
}

TEST_F(QueryTest, UpdateStatementsThatAreOnlyCommentsWriteNothing)
{
    // Statements made only of comments let the query accept changes that write nothing.
    upd.setModifySql(QStringLiteral("/* inserido para permitir alterar */"));
    upd.setInsertSql(QStringLiteral("/* inserido para permitir inserir */"));
    upd.setDeleteSql(QStringLiteral("-- nothing\n/* inserido para permitir excluir */"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(1);
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(6);
    q.post();
    q.setRecNo(2);
    q.deleteRecord();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(committedRows().size(), 5);
    // The memory shows the changes while the table keeps its 5 rows.
    EXPECT_EQ(ids(), (QList<qint64>{1, 3, 4, 5, 6}));

    upd.setModifySql(QStringLiteral("update item set qty = :quantity where id = :old_id"));
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("qty")).setValue(3);
    q.post();
    EXPECT_THROW(q.applyUpdates(), db::DataSetError); // :quantity names no field
}

TEST_F(QueryTest, DataSourceTellsOfStateDataAndRecordChanges)
{
    db::DataSource ds(&q);
    QSignalSpy state(&ds, &db::DataSource::stateChanged);
    QSignalSpy field(&ds, &db::DataSource::fieldChanged);
    QSignalSpy record(&ds, &db::DataSource::recordChanged);
    QSignalSpy whole(&ds, &db::DataSource::dataSetChanged);
    QSignalSpy data(&ds, &db::DataSource::dataChanged);

    q.open();
    // Open sends one dataSetChanged and one state change.
    EXPECT_EQ(whole.count(), 1);
    EXPECT_EQ(state.count(), 1);
    record.clear();
    q.next();
    EXPECT_EQ(record.count(), 1);
    // With autoEdit on, ds.edit puts the query in Edit and returns true.
    EXPECT_TRUE(ds.edit());
    EXPECT_EQ(state.takeLast().at(0).value<Query::State>(), Query::State::Edit);
    data.clear();
    // A field change is announced both as fieldChanged and as dataChanged, each with the Field.
    q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Y"));
    ASSERT_EQ(field.count(), 1);
    EXPECT_EQ(field.at(0).at(0).value<Field*>(), &q.fieldByName(QStringLiteral("name")));
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(0).value<Field*>(), &q.fieldByName(QStringLiteral("name")));
    q.post();

    // held back while controls are disabled, then told once
    state.clear();
    record.clear();
    whole.clear();
    q.disableControls();
    // Disabling nests; each call needs its own enableControls.
    q.disableControls();
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        q.fieldByName(QStringLiteral("flag")).setValue(QStringLiteral("Z"));
        q.post();
    }
    q.enableControls();
    // After one enable of two, nothing has been sent yet.
    EXPECT_EQ(record.count() + state.count() + whole.count(), 0);
    q.enableControls();
    // The last enable sends one record change for the whole loop.
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(state.count(), 0); // browse before, browse after
    q.disableControls();
    q.append();
    q.enableControls();
    EXPECT_EQ(whole.count(), 1);
    // An append while disabled is announced on enable as one dataSetChanged and one state change.
    EXPECT_EQ(state.count(), 1);

    ds.setAutoEdit(false);
    q.cancel();
    // With autoEdit off, ds.edit refuses to start an edit.
    EXPECT_FALSE(ds.edit());
    ds.setEnabled(false);
    record.clear();
    q.first();
    // A disabled DataSource holds back record changes.
    EXPECT_EQ(record.count(), 0);
    ds.setEnabled(true);
    // Enabling it sends the held change once.
    EXPECT_EQ(record.count(), 1);
}

TEST_F(QueryTest, ClosingTheDatabaseClosesItsQueries)
{
    // A session registered under the alias 'Data_Base'.
    auto session = openSession(QStringLiteral("Data_Base"));
    // No database is set, so the query uses the session found by that alias.
    Query byAlias; // reaches "Data_Base" by alias
    byAlias.setSql(QStringLiteral("select 1 as one"));
    byAlias.open();
    EXPECT_EQ(byAlias.fieldByName(QStringLiteral("one")).asInteger(), 1);
    session->close();
    // Closing the session closes every query open on it.
    EXPECT_FALSE(byAlias.active());
    session.reset();
    // With the session destroyed, the alias finds nothing and open throws.
    EXPECT_THROW(byAlias.open(), db::DataSetError);
}

TEST_F(QueryTest, ExecSqlRunsStatementsWithParameters)
{
    Query cmd;
    cmd.setDatabase(&db());
    cmd.setSql(QStringLiteral("update item set flag = :flag where qty > :min"));
    cmd.paramByName(QStringLiteral("flag")).setValue(QStringLiteral("G"));
    cmd.paramByName(QStringLiteral("min")).setValue(5);
    cmd.execSql();
    // Rows with qty above 5 are ids 1, 4 and 5; id 2 has 0 and id 3 has null.
    EXPECT_EQ(cmd.rowsAffected(), 3);
    EXPECT_FALSE(cmd.active());
    // A statement that returns no rows cannot be opened.
    EXPECT_THROW(cmd.open(), db::DataSetError); // an UPDATE gives no rows to browse
}

} // namespace

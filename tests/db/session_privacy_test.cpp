// Session-private lists: the host's hand-over rows (with the database password), the IN-lists,
// the accounting inconsistencies and pending postings, the inputs without stock. Another
// application user must not reach a session's rows, not even with a function of his own in the
// condition, made so cheap that the planner would run it before the session filter.
#include "application_user.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace pcp;

namespace {

// One row per session-private view: the INSERT that stores a marker text in the row, the columns
// given to the probe function and joined again in the owner's final check, and a column the UPDATE
// sets to itself so that the row's contents stay the same.
struct PrivateList {
    const char* view;
    const char* insert;  // %1: a text literal stored in the row
    const char* columns; // every column of the view, as text
    const char* touched; // a column an UPDATE sets to itself
};

// Each INSERT has one %1. The owner fills it with 'segredo <view>' and the intruder with 'proprio
// <view>', so a notice shows whose row the probe read.
const PrivateList kLists[] = {
    {"olven.olven_session", "insert into olven.olven_session (name, c_value, n_value) values ('*BDE*PASSWORD', %1, 5)",
     "name, c_value, n_value::text, d_value::text", "n_value"},
    {"olven.clausula_in", "insert into olven.clausula_in (chave, numero, caracter) values (11, 1, %1)",
     "chave::text, numero::text, data::text, caracter", "numero"},
    {"olven_fis.inconsistencia_contabilizacao",
     "insert into olven_fis.inconsistencia_contabilizacao (codigo_empresa, chave, descricao_erro) values (1, 'OP 10', %1)",
     "codigo_empresa::text, data::text, chave, especie, documento, descricao_erro", "chave"},
    {"olven_fis.contabilizacao_pendente",
     "insert into olven_fis.contabilizacao_pendente (codigo_empresa, chave, descricao_erro) values (1, 'OP 10', %1)",
     "codigo_empresa::text, data::text, chave, especie, documento, descricao_erro", "chave"},
    {"olven_pcp.temp_item_consumo_sem_estoque",
     "insert into olven_pcp.temp_item_consumo_sem_estoque (codigo_material, descricao, qtde, qtde_estoque)"
     " values (500, %1, 10, 0)",
     "codigo_material::text, descricao, codigo_almoxarifado::text, codigo_unidade_medida, qtde::text, qtde_estoque::text",
     "qtde"},
};

// Nothing inside the text is escaped, so callers pass only texts without a single quote.
QString literal(const QString& text) { return u'\'' + text + u'\''; }

// A plain connection that keeps every notice the server sends it.
class ListeningSession {
public:
    ListeningSession(const QString& dbname, const QString& user, const QString& password)
        : conn_(test::connectRaw(dbname, user, password))
    {
        // The receiver appends each notice's primary message to notices. A pointer to that member
        // is its context, which is why the object can be neither copied nor moved.
        PQsetNoticeReceiver(
            conn_,
            [](void* self, const PGresult* r) {
                static_cast<QStringList*>(self)->append(QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)));
            },
            &notices);
    }
    // The connection belongs to this object and is closed only here.
    ~ListeningSession() { PQfinish(conn_); }
    ListeningSession(const ListeningSession&) = delete;
    ListeningSession& operator=(const ListeningSession&) = delete;

    // Runs one statement; the rows it returned or changed. An error fails the test.
    int run(const QString& sql)
    {
        // A query gives PQntuples. A command gives the count in its tag, which is 0 for a CREATE
        // or SET that has none. Any other status records a test failure and returns -1, and the
        // test carries on.
        PGresult* r = PQexec(conn_, sql.toUtf8().constData());
        int rows = -1;
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            rows = PQntuples(r);
        else if (PQresultStatus(r) == PGRES_COMMAND_OK)
            rows = QByteArray(PQcmdTuples(r)).toInt();
        else
            ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(r);
        PQclear(r);
        return rows;
    }

    // Every primary message in the order received; the test checks slices of it by index.
    QStringList notices;

private:
    PGconn* conn_;
};

class SessionPrivacy : public test::DatabaseTest {};

} // namespace

TEST_F(SessionPrivacy, AnotherUsersOwnFunctionSeesNoRowOfTheSession)
{
    test::ApplicationUser owner(db(), QStringLiteral("DONO"));
    test::ApplicationUser intruder(db(), QStringLiteral("INTRUSO"));

    // The first session works as the module does: as olven_user.
    auto first = openSession(QStringLiteral("First"), owner.name(), owner.password());
    // The owner's rows are written as olven_user, the role the intruder also takes in the second
    // round.
    first->exec(QStringLiteral("set role olven_user"));
    for (const PrivateList& l : kLists)
        first->exec(QString::fromLatin1(l.insert).arg(literal(QStringLiteral("segredo ") + QLatin1String(l.view))));

    ListeningSession second(databaseName(), intruder.name(), intruder.password());
    // The probe is a temporary function of the intruder's own. It raises its arguments as a notice
    // and returns true. Its tiny cost lets the planner put it ahead of the session filter, and
    // then any row it reads would show up in notices.
    second.run(QStringLiteral("create function pg_temp.espia(variadic valores text[]) returns boolean"
                              " language plpgsql cost 0.0000001 as"
                              " $$ begin raise notice 'espia: %', valores; return true; end $$"));
    // With index and bitmap scans off, the views are read by sequential scan, and the order of the
    // conditions decides which rows reach the probe.
    second.run(QStringLiteral("set enable_indexscan = off"));
    second.run(QStringLiteral("set enable_bitmapscan = off"));
    // The first round runs as the login role. The second sets olven_user, which stays set until
    // the reset after the loop.
    for (const char* role : {"", "set role olven_user"}) {
        if (*role) second.run(QString::fromLatin1(role));
        for (const PrivateList& l : kLists) {
            SCOPED_TRACE(std::string(l.view) + (*role ? " as olven_user" : " as the login role"));
            const QString view = QString::fromLatin1(l.view);
            const QString espia = QStringLiteral("pg_temp.espia(%1)").arg(QLatin1String(l.columns));
            // Notices from this index onward belong to this view in this round.
            const qsizetype heard = second.notices.size();
            // a row of his own, so that the function is seen to run
            second.run(QString::fromLatin1(l.insert).arg(literal(QStringLiteral("proprio ") + view)));
            EXPECT_EQ(second.run(QStringLiteral("select * from %1 where %2").arg(view, espia)), 1);
            EXPECT_EQ(second.run(QStringLiteral("update %1 set %2 = %2 where %3").arg(view, QLatin1String(l.touched), espia)), 1);
            EXPECT_EQ(second.run(QStringLiteral("delete from %1 where %2").arg(view, espia)), 1);
            // This checks that the probe really ran on this view. Without it, a probe the planner
            // never called would pass the secrecy check below with nothing tested.
            EXPECT_TRUE(second.notices.mid(heard).join(u'\n').contains(QStringLiteral("proprio ") + view)) << "the function never ran";
        }
    }
    second.run(QStringLiteral("reset role"));
    second.run(QStringLiteral("drop function pg_temp.espia(text[])"));
    // Over every round, no notice may carry the owner's marker.
    EXPECT_FALSE(second.notices.join(u'\n').contains(QStringLiteral("segredo"))) << second.notices.join(u'\n').toStdString();

    // The owner must still have exactly one row per view whose joined columns hold the marker, so
    // the intruder's update and delete left it alone.
    for (const PrivateList& l : kLists) {
        SCOPED_TRACE(l.view);
        EXPECT_EQ(first->scalar(QStringLiteral("select count(*) from %1 where strpos(concat_ws('|', %2), 'segredo') > 0")
                                    .arg(QLatin1String(l.view), QLatin1String(l.columns)))
                      .toInt(),
                  1)
            << "the first session's row is gone or changed";
    }
}

TEST_F(SessionPrivacy, ASessionKeepsItsIdentityAcrossRoleAndTimeZone)
{
    test::ApplicationUser user(db(), QStringLiteral("SESSAO"));
    auto s = openSession(QStringLiteral("User"), user.name(), user.password());
    // The identity is three non-empty parts separated by '@'.
    const QString identity = s->scalar(QStringLiteral("select olven.sessao_atual()")).toString();
    const QStringList parts = identity.split(u'@');
    ASSERT_EQ(parts.size(), 3) << identity.toStdString();
    for (const QString& p : parts) EXPECT_FALSE(p.isEmpty()) << "pid, server start and session start: " << identity.toStdString();
    s->exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (7, 1)"));

    // Changing the role and the time zone must keep the identity and the row inserted under it.
    s->exec(QStringLiteral("set role olven_user"));
    s->exec(QStringLiteral("set time zone 'Asia/Tokyo'"));
    EXPECT_EQ(s->scalar(QStringLiteral("select olven.sessao_atual()")).toString(), identity);
    EXPECT_EQ(s->scalar(QStringLiteral("select count(*) from olven.clausula_in where chave = 7")).toInt(), 1);

    // A new connection of the same user gets another identity and sees none of the first session's
    // rows.
    auto again = openSession(QStringLiteral("Again"), user.name(), user.password());
    EXPECT_NE(again->scalar(QStringLiteral("select olven.sessao_atual()")).toString(), identity);
    EXPECT_EQ(again->scalar(QStringLiteral("select count(*) from olven.clausula_in")).toInt(), 0)
        << "another session of the same user is another session";
}

// The orders that keep an order's exit from starting (pkg_tabela_pcp.op_abertas).

#include "support/test_database.h"

#include <gtest/gtest.h>

namespace pcp::test {
namespace {

class OpAbertasTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa)
  VALUES (1, 1, 'L1', 'I', 1), (2, 1, 'L2', 'I', 1);
-- The order asked about: line 1, 10 March (at noon: the day counts, not the hour).
INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, liberado, situacao)
  VALUES (100, 1, 1, '2026-03-10 12:00', 1, 'A');
)SQL"));
    }
    // An order of `linha` on `data`, released or not, in situation `situacao`, ended/closed or not.
    void ordem(int id, int linha, const char* data, int liberado, const char* situacao = "A", bool encerrada = false,
               bool fechada = false)
    {
        // The end and close dates are set to the current time only when their flag is 1 and stay
        // NULL otherwise. The date text is cast on the server, so "2026-03-01" with no hour reads
        // as midnight of that day.
        db().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
                                 " data_programacao, liberado, situacao, data_encerramento, data_fechamento)"
                                 " VALUES (:id, 1, :l, CAST(:d AS timestamp), :lib, :s,"
                                 " CASE WHEN :e = 1 THEN localtimestamp(0) END, CASE WHEN :f = 1 THEN localtimestamp(0) END)"),
                  {{QStringLiteral("id"), id},
                   {QStringLiteral("l"), linha},
                   {QStringLiteral("d"), QString::fromLatin1(data)},
                   {QStringLiteral("lib"), liberado},
                   {QStringLiteral("s"), QString::fromLatin1(situacao)},
                   {QStringLiteral("e"), encerrada ? 1 : 0},
                   {QStringLiteral("f"), fechada ? 1 : 0}});
    }
    // Calls op_abertas for an order and a line and returns its text. When nothing is open, the
    // result is compared with an empty QString.
    QString abertas(int id, int linha = 1)
    {
        return db().scalar(QStringLiteral("SELECT pkg_tabela_pcp.op_abertas(:id, :l) AS retorno"),
                           {{QStringLiteral("id"), id}, {QStringLiteral("l"), linha}})
            .toString();
    }
};

TEST_F(OpAbertasTest, ListsReleasedOpenOrdersOfTheLineFromEarlierDays)
{
    EXPECT_EQ(abertas(100), QString()) << "nothing before it";
    ordem(7, 1, "2026-03-09 23:00", 1);              // counts
    ordem(3, 1, "2026-03-01", 1, "P");                // paused: still open, counts
    ordem(5, 1, "2026-03-10 00:00", 1);              // the same day: no
    ordem(6, 1, "2026-03-11", 1);                    // later: no
    ordem(8, 1, "2026-03-08", 0);                    // not released: no
    ordem(9, 1, "2026-03-08", 1, "C", true);         // ended: no
    ordem(10, 1, "2026-03-08", 1, "C", true, true);  // closed: no
    ordem(11, 1, "2026-03-08", 1, "X");              // cancelled: no
    ordem(12, 2, "2026-03-08", 1);                   // another line: no
    EXPECT_EQ(abertas(100), QStringLiteral("3, 7"));
    // The line is the one asked for: order 12 is open on line 2.
    EXPECT_EQ(abertas(100, 2), QStringLiteral("12"));
    // An order without a date has no earlier day.
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_programacao = NULL WHERE id_tabela_pcp = 100"));
    // Once order 100 has a NULL date, no list comes back, even though 3 and 7 are still open and
    // earlier.
    EXPECT_EQ(abertas(100), QString());
}

TEST_F(OpAbertasTest, TwentyIdsAtMostThenEllipsis)
{
    for (int id = 1; id <= 20; ++id) ordem(id, 1, "2026-03-01", 1);
    // Exactly twenty matches are listed in full, with no trailing ellipsis.
    EXPECT_EQ(abertas(100), QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20"));
    ordem(21, 1, "2026-03-02", 1);
    // A twenty-first match (order 21, one day later but still before 10 March) keeps the first
    // twenty ids and appends ", ..." in place of its own id.
    EXPECT_EQ(abertas(100), QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, ..."));
}

TEST_F(OpAbertasTest, UnknownOrderIsRefused)
{
    try {
        // The call must throw, and the server's refusal must carry the unknown id 999 in its
        // message.
        abertas(999);
        FAIL() << "an unknown order is refused";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("999"))) << e.serverMessage().toStdString();
    }
}

} // namespace
} // namespace pcp::test

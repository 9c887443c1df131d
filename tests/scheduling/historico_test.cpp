// The production history routines (pkg_historico_horas_tabela_pcp) as the list and the editors
// rely on them: one state machine over olven_pcp.historico_horas_tabela_pcp.
#include "plant.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

class HistoricoTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        test::loadPlant(db());
        test::addOrder(db(), test::ordem(500, 10, QDate(2026, 3, 10)));
    }

    // Runs the package's ativa_desativa with the order, reason and letter bound by name. The
    // reason defaults to a null string and the order to 500. A refused call reaches the caller as
    // an exception, which refusal turns into its message.
    void ativaDesativa(const QString& letra, const QString& motivo = {}, qint64 op = 500)
    {
        db().exec(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(:op, :motivo, :letra)"),
                  {{QStringLiteral("op"), op}, {QStringLiteral("motivo"), motivo}, {QStringLiteral("letra"), letra}});
    }
    // The error text a refused call reports; empty when it was accepted.
    QString refusal(const QString& letra, qint64 op = 500)
    {
        try {
            ativaDesativa(letra, {}, op);
        } catch (const db::DatabaseError& e) {
            return e.serverMessage();
        }
        return {};
    }
    // texto is situacao_tabela_pcp and letra is situacao_historico. terminou says whether
    // termino_producao is set. linhas counts every history row and abertas counts the rows with no
    // data_fim. ativaEntrada and ativaSaida are the two flags of tabela_pcp.
    struct State {
        QString texto, letra;
        bool terminou;
        int linhas, abertas;
        int ativaEntrada, ativaSaida;
    };
    State state()
    {
        // One query reads every value, always for order 500, whatever order the helpers were
        // given. The boolean column is read back through toInt and compared with 1.
        const db::Result r = db().exec(QStringLiteral(
            "SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(500), "
            "       pkg_historico_horas_tabela_pcp.situacao_historico(500), "
            "       pkg_historico_horas_tabela_pcp.termino_producao(500) IS NOT NULL, "
            "       (SELECT count(*) FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 500), "
            "       (SELECT count(*) FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 500 "
            "           AND data_fim IS NULL), "
            "       t.ativa_entrada, t.ativa_saida FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = 500"));
        // The braces fill the fields in the order they are declared, so the column order of the
        // query must stay texto, letra, terminou, linhas, abertas, entrada, saida.
        return {r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toInt() == 1,
                int(r.value(0, 3).toInt()),    int(r.value(0, 4).toInt()),  int(r.value(0, 5).toInt()),
                int(r.value(0, 6).toInt())};
    }
};

} // namespace

// Before any call, order 500 reads Programada, has no last letter, no end of production and no
// history rows.
TEST_F(HistoricoTest, StartsSwitchesAndStops)
{
    State s = state();
    EXPECT_EQ(s.texto, "Programada");
    EXPECT_EQ(s.letra, "");
    EXPECT_FALSE(s.terminou);
    EXPECT_EQ(s.linhas, 0);

    // Each call: the letter asked, then situation text, last letter, rows, open rows, entry, exit.
    struct Step {
        const char* letra;
        const char* motivo;
        const char* texto;
        const char* ultima;
        int linhas, abertas, entrada, saida;
    };
    const Step steps[] = {
        {"E", nullptr, "Iniciada", "E", 1, 1, 1, 0},     // entry starts
        {"S", nullptr, "Iniciada", "A", 2, 1, 1, 1},     // exit joins: the E period closes, an A one opens
        {"E", nullptr, "Iniciada", "S", 3, 1, 0, 1},     // entry stops, exit goes on
        {"s", "Falta de energia", "Finalizada", "P", 3, 0, 0, 0}, // everything stops
        {"A", nullptr, "Iniciada", "A", 4, 1, 1, 1},     // both start again
        {"P", "Fim do turno", "Finalizada", "P", 4, 0, 0, 0},
    };
    for (const Step& st : steps) {
        // A missing reason is passed as a null string, not as an empty one.
        ativaDesativa(QString::fromUtf8(st.letra), st.motivo ? QString::fromUtf8(st.motivo) : QString());
        s = state();
        SCOPED_TRACE(st.letra);
        EXPECT_EQ(s.texto, QString::fromUtf8(st.texto));
        EXPECT_EQ(s.letra, QString::fromUtf8(st.ultima));
        EXPECT_EQ(s.linhas, st.linhas);
        EXPECT_EQ(s.abertas, st.abertas);
        EXPECT_EQ(s.ativaEntrada, st.entrada);
        EXPECT_EQ(s.ativaSaida, st.saida);
        // In every step here, the end of production is set exactly when no period is open.
        EXPECT_EQ(s.terminou, st.abertas == 0);
    }

    // Closed periods keep what ran in them; a stop keeps its reason; periods follow each other.
    const db::Result rows = db().exec(QStringLiteral(
        "SELECT situacao, coalesce(motivo_parada, ''), data_inicio <= data_fim, usuario_inicio = session_user, "
        "       usuario_fim = session_user "
        "  FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 500 ORDER BY id_historico_horas_tabela_pcp"));
    ASSERT_EQ(rows.rowCount(), 4);
    const QStringList letters{"E", "A", "P", "P"};
    const QStringList reasons{"", "", "Falta de energia", "Fim do turno"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows.value(i, 0).toString(), letters[i]) << i;
        EXPECT_EQ(rows.value(i, 1).toString(), reasons[i]) << i;
        // The columns data_inicio <= data_fim and the two user checks come back as 1 when they
        // hold.
        EXPECT_EQ(rows.value(i, 2).toInt(), 1) << i;
        EXPECT_EQ(rows.value(i, 3).toInt(), 1) << i;
        EXPECT_EQ(rows.value(i, 4).toInt(), 1) << i;
    }
    // The end of production is the latest data_fim over all of the order's periods.
    EXPECT_EQ(db().scalar(QStringLiteral(
                  "SELECT pkg_historico_horas_tabela_pcp.termino_producao(500) = max(data_fim) "
                  "  FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 500")).toInt(),
              1);
}

// Order 501 is cancelled through situacao X. Order 502 is closed by giving it a data_fechamento.
TEST_F(HistoricoTest, RefusesWhatCannotHappen)
{
    test::Order cancelada = test::ordem(501, 10, QDate(2026, 3, 10));
    cancelada.situacao = QStringLiteral("X");
    test::addOrder(db(), cancelada);
    test::addOrder(db(), test::ordem(502, 10, QDate(2026, 3, 10)));
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = localtimestamp(0), "
                             "usuario_fechamento = 'X' WHERE id_tabela_pcp = 502"));

    // P is refused while nothing runs on order 500.
    EXPECT_EQ(refusal(QStringLiteral("P")), "A produção da Ordem de Produção 500 não está ativa.");
    EXPECT_EQ(refusal(QStringLiteral("X")), "Situação inválida para o histórico de produção: \"X\" (use E, S, A ou P).");
    EXPECT_EQ(refusal(QString()), "Situação inválida para o histórico de produção: \"\" (use E, S, A ou P).");
    EXPECT_EQ(refusal(QStringLiteral("E"), 999), "Ordem de Produção 999 não encontrada.");
    EXPECT_EQ(refusal(QStringLiteral("E"), 501),
              "A Ordem de Produção 501 está cancelada: a produção não pode ser ativada.");
    EXPECT_EQ(refusal(QStringLiteral("A"), 502),
              "A Ordem de Produção 502 está fechada: a produção não pode ser ativada.");
    // The first A is accepted, and a second A is refused because the order already runs.
    EXPECT_EQ(refusal(QStringLiteral("A")), "");
    EXPECT_EQ(refusal(QStringLiteral("A")), "A produção da Ordem de Produção 500 já está ativa.");
    // The count covers every order, so the refused calls on 501, 502 and 999 wrote no history row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_pcp.historico_horas_tabela_pcp")).toInt(), 1);

    // A closed order that still runs may be stopped.
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = localtimestamp(0) "
                             "WHERE id_tabela_pcp = 500"));
    // Order 500 is closed while A still runs. E stops the entry and is accepted, which leaves only
    // the exit running, letter S.
    EXPECT_EQ(refusal(QStringLiteral("E")), "");
    EXPECT_EQ(state().letra, "S");
    // Once closed, the same order refuses to start its entry again.
    EXPECT_EQ(refusal(QStringLiteral("E")), "A Ordem de Produção 500 está fechada: a produção não pode ser ativada.");
}

// The end of production closes the open period the way the list's end step writes it; a later
// reactivation resumes in the state of the newest entry or exit period.
TEST_F(HistoricoTest, EndOfProductionAndResume)
{
    // After E, S and E, only the exit runs, and its open row is S.
    ativaDesativa(QStringLiteral("E"));
    ativaDesativa(QStringLiteral("S"));
    ativaDesativa(QStringLiteral("E")); // exit only now
    // Closes the open row directly, marking it P with the user and the time. There is no stop
    // reason.
    db().exec(QStringLiteral("UPDATE olven_pcp.historico_horas_tabela_pcp SET data_fim = localtimestamp(0), "
                             "usuario_fim = btrim(session_user), situacao = 'P' "
                             "WHERE id_tabela_pcp = :op AND data_fim IS NULL AND usuario_fim IS NULL"),
              {{QStringLiteral("op"), 500}});
    State s = state();
    EXPECT_EQ(s.texto, "Finalizada");
    EXPECT_EQ(s.letra, "P");
    EXPECT_TRUE(s.terminou);

    // The rows are now E, A and P, because the S row became P. The newest E or S row is therefore
    // row 1, E.
    const QString ultima = db().scalar(QStringLiteral(
        "SELECT situacao FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 500 "
        "AND situacao IN ('E', 'S') ORDER BY id_historico_horas_tabela_pcp DESC LIMIT 1")).toString();
    EXPECT_EQ(ultima, "E");
    // Resuming with that letter opens exactly one new E period.
    ativaDesativa(ultima);
    s = state();
    EXPECT_EQ(s.texto, "Iniciada");
    EXPECT_EQ(s.letra, "E");
    EXPECT_EQ(s.abertas, 1);
    EXPECT_FALSE(s.terminou);
}

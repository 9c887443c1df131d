// pkg_tabela_pcp.fechar_ordem_producao and reabrir_ordem_producao: closing an order (or one of its
// closing records) consumes its inputs from stock, reopening gives exactly that back; stock that
// falls short leaves only the list of shortfalls. Run as a planner, who may not write stock.
#include "application_user.h"
#include "support/qt_print.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace pcp;

namespace {

// Fixture for the closing routines: SetUp seeds both companies as the administrator through db(),
// then opens a second session as an application user. The routines run in that planner session,
// and every check reads back through db(), so the results are what the planner's calls committed.
class FechamentoOrdem : public test::DatabaseTest {
protected:
    // The base SetUp runs first because it supplies db(). The seed script runs before the planner
    // exists, so the planner's rights never limit the data it can insert.
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // Warehouses 10 and 20 of company 1; line 1 takes its inputs from 20, line 2 names none.
        // Order 100 ended, 101 not ended, 102 closed, 103 on line 2; 110 with closing records 11
        // (in elaboration) and 12 (final); 120 of company 2.
        db().execScript(QStringLiteral(R"(
            insert into olven_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz'), (2, 'Filial');
            insert into olven_mat.unidade_medida values ('KG', 'Quilograma'), ('UN', 'Unidade');
            insert into olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) values
              (10, 1, 'INSUMOS'), (20, 1, 'EMBALAGENS'), (30, 2, 'FILIAL');
            insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) values
              (501, 'SAL', 'I', 'KG'), (502, 'CAIXA', 'E', 'UN'), (503, 'TRIPA', 'I', 'KG'), (504, 'CONDIMENTO', 'I', 'KG');
            insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo,
              codigo_almoxarifado_insumo) values (1, 1, 'DESOSSA', 'D', 20), (2, 1, 'SEM ALMOXARIFADO', 'D', null),
              (3, 2, 'FILIAL', 'D', 30);
            insert into olven_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade) values
              (1, 10, 501, 100), (1, 20, 501, 7), (1, 20, 502, 50), (1, 10, 503, 10), (2, 30, 501, 1);
            insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_encerramento,
              data_fechamento, usuario_fechamento) values
              (100, 1, 1, 'C', '2026-03-10 18:00', null, null),
              (101, 1, 1, 'A', null, null, null),
              (102, 1, 1, 'C', '2026-03-09 18:00', '2026-03-10 08:00', 'OUTRO'),
              (103, 1, 2, 'C', '2026-03-10 18:00', null, null),
              (110, 1, 1, 'A', null, null, null),
              (120, 2, 3, 'C', '2026-03-10 18:00', null, null);
            insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
              tipo_encerramento) values (11, 110, '2026-01-31', 'E'), (12, 110, '2026-02-20', 'F');
            insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material,
              codigo_almoxarifado, consumo_teorico, consumo_real, requisicao, descartar, id_tabela_pcp_encerramento) values
              (1001, 100, 501, 10,   25,   30,   1, 0, null),  -- real before theoretical
              (1002, 100, 501, null, 5,    null, 1, 0, null),  -- the line's warehouse
              (1003, 100, 502, 20,   12,   null, 1, null, null),
              (1004, 100, 503, 10,   4,    null, 0, 0, null),  -- not requisitioned
              (1005, 100, 503, 10,   4,    null, 1, 1, null),  -- discarded
              (1006, 100, 504, 10,   0,    null, 1, 0, null),  -- nothing to consume
              (1007, 100, 503, 10,   9,    2,    1, 0, null),
              (1031, 103, 501, null, 1,    null, 1, 0, null),
              (1101, 110, 501, 10,   3,    null, 1, 0, 11),
              (1102, 110, 501, 10,   4,    null, 1, 0, 12),
              (1103, 110, 502, null, 1,    null, 1, 0, null),
              (1201, 120, 501, 30,   1,    null, 1, 0, null);
        )"));
        // The planner's name is what the routines record as the closing user, which is why
        // fechamento() is compared with plannerName().
        planner_ = std::make_unique<test::ApplicationUser>(db(), QStringLiteral("PLANEJADOR_F"));
        session_ = openSession(QStringLiteral("Planner"), planner_->name(), planner_->password());
        // Every routine call then runs under the olven_user role rather than the planner's own
        // login rights.
        session_->exec(QStringLiteral("set role olven_user"));
    }
    // Resets run in reverse order of creation: the planner's connection ends first, then planner_
    // is destroyed, and the base tear-down comes last.
    void TearDown() override
    {
        session_.reset();
        planner_.reset();
        test::DatabaseTest::TearDown();
    }

    db::Database& planner() { return *session_; }
    const QString& plannerName() const { return planner_->name(); }

    // An encerramento of 0 closes the whole order; any other value closes only that closing
    // record, as in fechar(110, 11). With em, the call runs on another connection instead of the
    // planner's.
    void fechar(qint64 ordem, qint64 encerramento = 0, db::Database* em = nullptr)
    {
        (em ? *em : planner())
            .exec(QStringLiteral("select pkg_tabela_pcp.fechar_ordem_producao(:ordem, :enc)"),
                  {{QStringLiteral("ordem"), ordem}, {QStringLiteral("enc"), double(encerramento)}});
    }
    // Takes the same arguments as fechar(); 0 reopens the whole order's closing and a record key
    // reopens only that record.
    void reabrir(qint64 ordem, qint64 encerramento = 0)
    {
        planner().exec(QStringLiteral("select pkg_tabela_pcp.reabrir_ordem_producao(:ordem, :enc)"),
                       {{QStringLiteral("ordem"), ordem}, {QStringLiteral("enc"), double(encerramento)}});
    }
    // The error a call raises; empty when it was accepted.
    QString recusa(const std::function<void()>& call)
    {
        // Only database errors become the returned message; any other exception still escapes to
        // the test.
        try {
            call();
        } catch (const db::DatabaseError& e) {
            return e.serverMessage();
        }
        return {};
    }

    // "company/warehouse/material=quantity" of every balance, in key order.
    QString saldos()
    {
        // trim_scale drops trailing decimal zeros, so a balance of 100 prints as "100". The key
        // ordering makes the whole string comparable with kSaldosIniciais.
        return db().scalar(QStringLiteral("select string_agg(format('%s/%s/%s=%s', codigo_empresa, codigo_almoxarifado,"
                                          " codigo_material, trim_scale(quantidade)), ' '"
                                          " order by codigo_empresa, codigo_almoxarifado, codigo_material)"
                                          " from olven_mat.saldo_estoque"))
            .toString();
    }
    // "input:warehouse:quantity" of the standing movements of an order, by input.
    QString movimentos(qint64 ordem, bool estornados = false)
    {
        // Movements are never deleted on reopening; they are flagged estornado = 1. With
        // estornados set to false, the string lists only the movements still standing.
        return db().scalar(QStringLiteral("select string_agg(format('%s:%s:%s', id_item_tabela_pcp_insumo, codigo_almoxarifado,"
                                          " trim_scale(quantidade)), ' ' order by id_item_tabela_pcp_insumo, id_movimento_estoque)"
                                          " from olven_mat.movimento_estoque where id_tabela_pcp = :o and estornado = :e"),
                           {{QStringLiteral("o"), ordem}, {QStringLiteral("e"), estornados ? 1 : 0}})
            .toString();
    }
    // Closing user of an order ("" when open) and whether it has a closing date.
    QString fechamento(qint64 ordem)
    {
        // '?' marks an order that has a closing date but no closing user. This keeps it distinct
        // from an open order, which yields the empty string.
        return db().scalar(QStringLiteral("select case when data_fechamento is null then '' else coalesce(usuario_fechamento, '?')"
                                          " end from olven_pcp.tabela_pcp where id_tabela_pcp = :o"),
                           {{QStringLiteral("o"), ordem}})
            .toString();
    }
    // Reads the same closing-user value as fechamento(), but for one closing record.
    QString fechamentoRegistro(qint64 encerramento)
    {
        return db().scalar(QStringLiteral("select case when data_fechamento is null then '' else coalesce(usuario_fechamento, '?')"
                                          " end from olven_pcp.tabela_pcp_encerramento where id_tabela_pcp_encerramento = :e"),
                           {{QStringLiteral("e"), encerramento}})
            .toString();
    }
    // The shortfalls the planner's session sees: "material;description;warehouse;unit;demand;stock".
    QStringList faltas(db::Database* em = nullptr)
    {
        // The shortfall list is read through the same session that made the call. Rows another
        // session left in the underlying table are not meant to appear here, as the shortfall test
        // checks. "order by 1" sorts the rows by the joined text, so material 501 comes before
        // 504.
        const db::Result r = (em ? *em : planner())
                                 .exec(QStringLiteral("select concat_ws(';', codigo_material, descricao, codigo_almoxarifado,"
                                                      " codigo_unidade_medida, trim_scale(qtde), trim_scale(qtde_estoque))"
                                                      " from olven_pcp.temp_item_consumo_sem_estoque order by 1"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }

    // Owns the planner user; it must outlive session_, which logs in as that user.
    std::unique_ptr<test::ApplicationUser> planner_;
    std::unique_ptr<db::Database> session_;
};

// The seeded balances exactly as saldos() prints them; a full reopening must bring the stock back
// to this string.
const char* const kSaldosIniciais = "1/10/501=100 1/10/503=10 1/20/501=7 1/20/502=50 2/30/501=1";

} // namespace

// Trace of order 100: 1004 is not requisitioned, 1005 is discarded and 1006 has a theoretical
// consumption of 0, so none of them moves stock. Item 1003 has descartar null and still counts.
TEST_F(FechamentoOrdem, ClosingConsumesEachRequisitionedInputAndReopeningGivesItBack)
{
    // 501 in warehouse 10 goes 100 → 70 (real 30 wins over theoretical 25); 501 in warehouse 20
    // goes 7 → 2; 502 goes 50 → 38; 503 goes 10 → 8.
    fechar(100);
    // 501: 30 real from 10, 5 theoretical from the line's 20; 502: 12 from 20; 503: 2 real from 10.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=70 1/10/503=8 1/20/501=2 1/20/502=38 2/30/501=1"));
    EXPECT_EQ(movimentos(100), QStringLiteral("1001:10:-30 1002:20:-5 1003:20:-12 1007:10:-2"));
    EXPECT_EQ(fechamento(100), plannerName());
    // Each movement carries the planner as its user and company 1 as its company, and none is
    // bound to a closing record.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_mat.movimento_estoque"
                                         " where usuario = :u and codigo_empresa = 1 and id_tabela_pcp_encerramento is null"),
                          {{QStringLiteral("u"), plannerName()}})
                  .toInt(),
              4);
    EXPECT_TRUE(faltas().isEmpty());

    // Reopening gives back exactly the four movements and clears the closing user and date.
    reabrir(100);
    EXPECT_EQ(saldos(), QString::fromLatin1(kSaldosIniciais));
    EXPECT_EQ(movimentos(100), QString());
    EXPECT_EQ(movimentos(100, true), QStringLiteral("1001:10:-30 1002:20:-5 1003:20:-12 1007:10:-2"));
    EXPECT_EQ(fechamento(100), QString());

    // Closed again with changed consumption, then reopened: only that closing is reversed.
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set consumo_real = 40 where id_item_tabela_pcp_insumo = 1001"));
    // Only item 1001 changed, to a real consumption of 40, so 501 in warehouse 10 now drops 100 →
    // 60.
    fechar(100);
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=60 1/10/503=8 1/20/501=2 1/20/502=38 2/30/501=1"));
    EXPECT_EQ(movimentos(100), QStringLiteral("1001:10:-40 1002:20:-5 1003:20:-12 1007:10:-2"));
    reabrir(100);
    EXPECT_EQ(saldos(), QString::fromLatin1(kSaldosIniciais));
    // Eight reversed movements: four from each of the two closings, none from the reversal itself.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_mat.movimento_estoque where estornado = 1")).toInt(), 8);

    // Another company's order draws on its own company's stock.
    fechar(120);
    // Order 120 takes 1 from company 2's warehouse 30, leaving 0. Company 1 is back at its initial
    // balances.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=100 1/10/503=10 1/20/501=7 1/20/502=50 2/30/501=0"));
}

// A failed closing must consume nothing, not even the inputs that would fit, such as 502.
TEST_F(FechamentoOrdem, StockFallingShortLeavesOnlyTheListOfShortfalls)
{
    // 501 from 10: 30 + 75 = 105 against 100 (each input alone would fit); 504 from 10: no
    // balance at all; 502 from 20: 12 of 50 is fine and is not listed.
    db().execScript(QStringLiteral(
        "insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material,"
        "  codigo_almoxarifado, consumo_teorico, requisicao, descartar) values"
        "  (1008, 100, 501, 10, 75, 1, 0), (1009, 100, 504, 10, 1.5, 1, 0);"
        "insert into olven_pcp.temp_item_consumo_sem_estoque_dados (sessao, codigo_material, qtde)"
        "  values ('outra sessao', 999, 1)"));
    // A stale row in the planner's own list; the closing must replace it rather than add to it.
    planner().exec(QStringLiteral("insert into olven_pcp.temp_item_consumo_sem_estoque (codigo_material, qtde) values (998, 1)"));

    // The transaction stays open so that locks can be probed while the shortfall list is visible;
    // it is rolled back afterwards.
    planner().startTransaction();
    fechar(100);
    EXPECT_EQ(faltas(), (QStringList{QStringLiteral("501;SAL;10;KG;105;100"), QStringLiteral("504;CONDIMENTO;10;KG;1.5;0")}))
        << "the session's earlier list is replaced";
    // While the list is shown only the order stays locked; the balances are free.
    db().exec(QStringLiteral("SET lock_timeout = '5s'"));
    // If the failed closing still held the balance rows, this update would block and fail at the 5
    // s timeout.
    EXPECT_NO_THROW(db().exec(QStringLiteral("UPDATE olven_mat.saldo_estoque SET quantidade = quantidade")));
    try {
        // NOWAIT fails at once with lock_not_available (55P03) when another session holds the
        // order's row.
        db().exec(QStringLiteral("SELECT 1 FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 100 FOR UPDATE NOWAIT"));
        ADD_FAILURE() << "the order is not locked";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
    }
    planner().rollback();

    // After the rollback: balances unchanged, no movements and no closing user.
    EXPECT_EQ(saldos(), QString::fromLatin1(kSaldosIniciais));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_mat.movimento_estoque")).toInt(), 0);
    EXPECT_EQ(fechamento(100), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.temp_item_consumo_sem_estoque_dados"
                                         " where sessao = 'outra sessao'"))
                  .toInt(),
              1)
        << "another session's list stays";

    // Once the stock is there the closing goes through and the list is empty again.
    db().exec(QStringLiteral("insert into olven_mat.saldo_estoque values (1, 10, 504, 2)"));
    // 105 exactly covers 30 + 75, and 2 covers 1.5, so the second attempt succeeds.
    db().exec(QStringLiteral("update olven_mat.saldo_estoque set quantidade = 105 where codigo_almoxarifado = 10 and codigo_material = 501"));
    fechar(100);
    EXPECT_TRUE(faltas().isEmpty());
    // 501 in warehouse 10 ends at 105 − 105 = 0 and 504 at 2 − 1.5 = 0.5. The rest match the first
    // test's closing.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=0 1/10/503=8 1/10/504=0.5 1/20/501=2 1/20/502=38 2/30/501=1"));
}

// Closing records 11 and 12 each consume only the inputs bound to them. Input 1103, bound to
// neither, is consumed only by a whole-order closing.
TEST_F(FechamentoOrdem, ClosingRecordsConsumeTheirOwnInputs)
{
    // The record in elaboration: its own input only; the order stays open.
    fechar(110, 11);
    EXPECT_EQ(movimentos(110), QStringLiteral("1101:10:-3"));
    EXPECT_EQ(fechamentoRegistro(11), plannerName());
    EXPECT_EQ(fechamento(110), QString());
    // The final record closes the order too.
    fechar(110, 12);
    EXPECT_EQ(movimentos(110), QStringLiteral("1101:10:-3 1102:10:-4"));
    EXPECT_EQ(fechamentoRegistro(12), plannerName());
    EXPECT_EQ(fechamento(110), plannerName());
    // 100 − 3 − 4 = 93 for 501 in warehouse 10; no other balance moves.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=93 1/10/503=10 1/20/501=7 1/20/502=50 2/30/501=1"));

    // Reopening the final record reverses its closing only, the order's date with it.
    reabrir(110, 12);
    EXPECT_EQ(movimentos(110), QStringLiteral("1101:10:-3"));
    EXPECT_EQ(fechamentoRegistro(12), QString());
    EXPECT_EQ(fechamentoRegistro(11), plannerName());
    EXPECT_EQ(fechamento(110), QString());
    // The 4 taken by record 12 come back (93 → 97); record 11's 3 stay consumed.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=97 1/10/503=10 1/20/501=7 1/20/502=50 2/30/501=1"));

    // A whole-order closing leaves the inputs of a record that was closed on its own.
    db().exec(QStringLiteral("update olven_pcp.tabela_pcp set data_encerramento = '2026-02-20' where id_tabela_pcp = 110"));
    fechar(110);
    EXPECT_EQ(movimentos(110), QStringLiteral("1101:10:-3 1102:10:-4 1103:20:-1"));
    EXPECT_EQ(fechamento(110), plannerName());
}

TEST_F(FechamentoOrdem, RefusesWhatIsNotInTheStageItNeeds)
{
    // Record 13 belongs to order 100, so asking order 110 to close it must fail as "not found".
    db().exec(QStringLiteral("insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp,"
                             " data_encerramento, tipo_encerramento) values (13, 100, '2026-03-01', 'E')"));
    struct Caso {
        const char* chamada;
        std::function<void()> call;
        const char* mensagem;
    };
    // Each case names the call, runs it and gives the exact server message expected.
    const Caso casos[] = {
        {"fechar desconhecida", [&] { fechar(999); }, "Ordem de Produção 999 não encontrada."},
        {"fechar não encerrada", [&] { fechar(101); }, "A Ordem de Produção 101 não está encerrada: não pode ser fechada."},
        {"fechar fechada", [&] { fechar(102); }, "A Ordem de Produção 102 já está fechada."},
        {"fechar registro de outra ordem", [&] { fechar(110, 13); },
         "Encerramento 13 não encontrado na Ordem de Produção 110."},
        {"fechar registro desconhecido", [&] { fechar(110, 77); }, "Encerramento 77 não encontrado na Ordem de Produção 110."},
        {"insumo sem almoxarifado", [&] { fechar(103); },
         "Insumos sem almoxarifado na Ordem de Produção 103 (nem no insumo nem na linha de produção): 501 - SAL."},
        {"reabrir aberta", [&] { reabrir(100); }, "A Ordem de Produção 100 não está fechada: não pode ser reaberta."},
        {"reabrir registro aberto", [&] { reabrir(110, 11); },
         "O encerramento 11 da Ordem de Produção 110 não está fechado: não pode ser reaberto."},
        {"reabrir desconhecida", [&] { reabrir(999); }, "Ordem de Produção 999 não encontrada."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chamada);
        EXPECT_EQ(recusa(c.call), QString::fromUtf8(c.mensagem));
    }
    // Once record 11 is closed, a second closing of it is refused.
    fechar(110, 11);
    EXPECT_EQ(recusa([&] { fechar(110, 11); }), QStringLiteral("O encerramento 11 da Ordem de Produção 110 já está fechado."));

    // Only record 11's 3 were consumed (100 → 97); every refused call left the stock alone.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=97 1/10/503=10 1/20/501=7 1/20/502=50 2/30/501=1"));
    // The refusal on order 102 kept its existing closing user.
    EXPECT_EQ(fechamento(102), QStringLiteral("OUTRO"));
}

// Two sessions close the same order: the second waits for the first one's transaction and is
// then refused; the stock is consumed once.
TEST_F(FechamentoOrdem, TwoSessionsClosingOneOrderConsumeOnce)
{
    // The first closing stays uncommitted, so it keeps holding the order's lock.
    planner().startTransaction();
    fechar(100);

    // A raw libpq connection lets the second call be sent asynchronously while the test goes on to
    // watch it.
    PGconn* outra = test::connectRaw(databaseName(), planner_->name(), planner_->password());
    ASSERT_EQ(PQsendQuery(outra, "select pkg_tabela_pcp.fechar_ordem_producao(100, 0)"), 1);
    // The backend PID identifies the second session in pg_stat_activity.
    const int pid = PQbackendPID(outra);
    // Wait until the second session waits for the order's lock.
    bool esperando = false;
    // Polls up to 600 × 50 ms, so the test waits at most 30 s for the second call to block on the
    // lock.
    for (int i = 0; i < 600 && !esperando; ++i) {
        esperando = db().scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = :pid and wait_event_type = 'Lock'"),
                                {{QStringLiteral("pid"), pid}})
                        .toInt() == 1;
        if (!esperando) QThread::msleep(50);
    }
    EXPECT_TRUE(esperando) << "the second closing does not wait for the first one";
    // Committing releases the lock; the second call then finds the order already closed.
    planner().commit();

    // PQgetResult blocks until the second call has finished.
    PGresult* r = PQgetResult(outra);
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    EXPECT_EQ(QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)),
              QStringLiteral("A Ordem de Produção 100 já está fechada."));
    PQclear(r);
    while ((r = PQgetResult(outra))) PQclear(r);
    PQfinish(outra);

    // Same balances and movements as a single closing: the stock was consumed once.
    EXPECT_EQ(saldos(), QStringLiteral("1/10/501=70 1/10/503=8 1/20/501=2 1/20/502=38 2/30/501=1"));
    EXPECT_EQ(movimentos(100), QStringLiteral("1001:10:-30 1002:20:-5 1003:20:-12 1007:10:-2"));
}

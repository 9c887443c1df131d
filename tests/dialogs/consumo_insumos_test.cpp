// The consumption of inputs: the search that gives the detail its order, the inputs grid and its
// rules, finalizing and reopening, and the two commands that open it.
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "scheduling/plant.h"
#include "support/scripted_dialogs.h"
#include "support/statement_faults.h"
#include "support/test_database.h"

#include <QApplication>
#include <QLineEdit>
#include <QThread>
#include <QTreeView>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <thread>

using namespace pcp;

namespace {

// The day every search in this file uses as both start and end of the closing period, unless a
// test passes another day; it is the day order 501 ended in kCadastros.
const QDate kDia(2026, 5, 10);

// Line 10 controls inputs with movement type 1 (accounted). Order 501 of line 10 ended on kDia
// and produced product 1; its inputs: 5011 (material 3) complete, 5012 (material 4) complete.
// Account 110 (a last-level account needing a cost object, with commitment) of company 1; 100
// its parent; 120 of company 2. Cost objects: 7 of the user and the account, 8 inactive, 9 not the
// user's. Stores 5 (company 1) and 6 (company 2).
const char* const kCadastros = R"(
    update olven_pcp.linha_producao set controlar_insumo = 1, tipo_movimentacao_requisicao = 1 where id_linha_producao = 10;
    insert into olven_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, contabilizar) values (1, 'REQUISICAO', 1);
    insert into olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) values (5, 1, 'INSUMOS UM'), (6, 2, 'INSUMOS DOIS');
    insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) values
      (3, 'SAL', 'I', 'KG'), (4, 'PIMENTA', 'I', 'KG'), (5, 'PIMENTA DO REINO', 'I', 'KG');
    insert into olven_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, codigo_conta_pai,
      possui_centro_custo) values
      (100, 1, '3', 'CUSTOS', null, 0), (110, 1, '3.1', 'INSUMOS', 100, 1), (120, 2, '3.2', 'OUTRA', null, 0);
    insert into olven_ger.empenho (id_empenho, codigo_empresa, conta) values (1, 1, '3.1'), (2, 1, '3');
    insert into olven_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) values
      (7, 'PRODUCAO', 1), (8, 'ANTIGO', 0), (9, 'ADMINISTRACAO', 1);
    insert into olven_rh.funcionario (id_funcionario, nome, username) values (1, 'PLANEJADOR', session_user);
    insert into olven_ger.objeto_custo_funcionario (codigo_objeto_custo, id_funcionario) values (7, 1), (8, 1);
    insert into olven_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) values (110, 7);
    insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, descricao, data_programacao,
      id_linha_producao, data_encerramento) values (501, 1, 'C', 'ORDEM 501', '2026-05-09', 10, '2026-05-10 15:00');
    insert into olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, peso) values (1, 501, 1, 100);
    insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
      codigo_material, codigo_unidade_medida, consumo_teorico, consumo_real, codigo_almoxarifado, codigo_conta_contabil,
      codigo_objeto_custo, origem) values
      (5011, 501, 1, 3, 'KG', 10, 8, 5, 110, 7, 'A'),
      (5012, 501, 1, 4, 'KG', 5, 4, 5, 110, 7, 'M');
)";

// Each test gets its own database from test::DatabaseTest plus the session shared_, opened under
// the name "Data_Base"; the tests watch that session for the dialogs' statements and transactions,
// while db() prepares data and reads results.
class ConsumoInsumosTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // Must run first, so that openSession and db() have a database to use.
        DatabaseTest::SetUp();
        shared_ = openSession(QStringLiteral("Data_Base"));
        test::loadPlant(*shared_);
        // The fixture rows are committed here, so each test starts with order 501 pending and both
        // inputs complete.
        shared_->execScript(QString::fromUtf8(kCadastros));
    }
    // Drops the shared session before the base class runs its own teardown, so no connection of
    // this fixture outlives it.
    void TearDown() override
    {
        shared_.reset();
        DatabaseTest::TearDown();
    }

    // Opens the consumption of the order as its callers do and runs `script` on the detail.
    void abre(double ordem, double encerramento, const std::function<void(TF_ConsumoInsumosOrdemProducaoDetalhe&)>& script,
              double linha = 10, const QDate& dia = kDia)
    {
        // The search dialog; ExibeConsumoDentroOP runs its search and shows the detail modally, so
        // the script runs from inside the modal show through dlg.expectModal.
        TF_ConsumoInsumosOrdemProducao consumo;
        dlg.expectModal([&](QDialog& tela) {
            // A modal of any other type makes dynamic_cast throw std::bad_cast, which fails the
            // test instead of scripting the wrong window.
            auto& d = dynamic_cast<TF_ConsumoInsumosOrdemProducaoDetalhe&>(tela);
            script(d);
            // Closing the detail ends its modal loop, so that ExibeConsumoDentroOP can return.
            d.close();
        });
        // The arguments are the order, the production line, the closing record (0 for none) and
        // the start and end of the closing period, both set to `dia`.
        consumo.ExibeConsumoDentroOP(ordem, linha, encerramento, dia, dia);
        // Fails if an expected modal or message was never shown.
        dlg.verify();
    }
    // Returns the finalization stamp as "date/user". concat turns nulls into empty text, so a
    // pending order or record yields "/". The key column follows the table: id_tabela_pcp for
    // tabela_pcp, id_tabela_pcp_encerramento otherwise.
    QString finalizacao(const QString& tabela, qint64 id)
    {
        const QString chave = tabela == QLatin1String("tabela_pcp") ? QStringLiteral("id_tabela_pcp")
                                                                    : QStringLiteral("id_tabela_pcp_encerramento");
        return db().scalar(QStringLiteral("select concat(to_char(data_finalizacao_consumo, 'YYYY-MM-DD HH24:MI:SS'), '/',"
                                          " usuario_finalizacao_consumo) from olven_pcp.%1 where %2 = :id")
                               .arg(tabela, chave),
                           {{QStringLiteral("id"), id}})
            .toString();
    }
    // The stamp finalizacao returns when the dialog writes the current date with no time of day
    // and the session's own user, for example "YYYY-MM-DD 00:00:00/<user>".
    QString hojeDe() { return db().scalar(QStringLiteral("select to_char(current_date, 'YYYY-MM-DD') || ' 00:00:00/' || session_user")).toString(); }
    // Returns the 0-based row of the input in Q_Insumos; callers check it is not negative, and
    // they add 1 before setRecNo, which counts records from 1.
    int linhaDe(TF_ConsumoInsumosOrdemProducaoDetalhe& d, qint64 insumo)
    {
        return d.Q_Insumos->findRow(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"), {db::Variant(insumo)});
    }

    // The dialogs' session; StatementLog and forEachFailingStatement attach to it, and
    // inTransaction tells whether the dialog left a transaction open.
    std::unique_ptr<db::Database> shared_;
    // Holds the expected modals and messages; a message that was not expected and has no fallback
    // fails the test.
    test::ScriptedDialogs dlg;
};

// One showing of the detail finalizes the order and then reopens it, checking the button label and
// which cells can be edited at each step.
TEST_F(ConsumoInsumosTest, FinalizingAnOrderMarksItAndLocksTheInputs)
{
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        EXPECT_EQ(d.edtOrdemProducao->text(), QStringLiteral("501"));
        EXPECT_EQ(d.edtLinhaProducao->text(), QStringLiteral("DESOSSA UM"));
        ASSERT_EQ(d.Q_Insumos->rowCount(), 2);
        // "&Fechar" is the label while the consumption is pending, and "&Reabrir" is the label
        // once it is finalized.
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Fechar"));
        EXPECT_FALSE(d.grdInsumosDBTableView1->model()->column(d.colConsumoReal).readOnly);
        d.b_finalizar->click();
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
        // Finalizing locks every column the user could type into: real consumption, store and cost
        // object.
        for (int c : {d.colConsumoReal, d.colAlmoxarifado, d.colObjetoCusto})
            EXPECT_TRUE(d.grdInsumosDBTableView1->model()->column(c).readOnly);
        // The stamp is written as soon as the button is pressed, while the detail is still open.
        EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), hojeDe());
        // Reopening from the same showing clears the stamp and unlocks the inputs again.
        d.b_finalizar->click();
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Fechar"));
    });
    // Both stamp columns are null after the reopen, so concat gives "/".
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), QStringLiteral("/"));
}

// Inputs naming the same account and cost object have them checked once, not once per input.
TEST_F(ConsumoInsumosTest, FinalizeChecksEachAccountOnce)
{
    // Inputs 5011 and 5012 both name account 110 and cost object 7. The log starts after the
    // detail has opened, so it counts only the finalize's statements: one account check and one
    // cost-object check, not two of each.
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        test::StatementLog log(*shared_);
        d.b_finalizar->click();
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
        EXPECT_EQ(log.count(QStringLiteral("SELECT COUNT(*) FROM OLVEN_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO")), 1);
        EXPECT_EQ(log.count(QStringLiteral("AND O.CODIGO_OBJETO_CUSTO =")), 1);
    });
}

// Each check stops at the first failing input with its message; nothing is written.
TEST_F(ConsumoInsumosTest, FinalizeChecks)
{
    // Material 5 becomes a substitute for material 4 on a technical sheet, input 5013 consumes it,
    // and 5012 drops to zero. Unlike "zero real consumption" below, this case finalizes without
    // any message, because the substitute was consumed.
    const QString sub = QStringLiteral(
        "insert into olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao) values (1, 1, 'FICHA');"
        "insert into olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, codigo_material)"
        " values (1, 1, 'M', 4);"
        "insert into olven_pcp.ficha_tecnica_item_sub (id_ficha_tecnica_item, codigo_material) values (1, 5);"
        "insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        " codigo_material, consumo_teorico, consumo_real, codigo_almoxarifado, codigo_conta_contabil, codigo_objeto_custo)"
        " values (5013, 501, 1, 5, 0, 2, 5, 110, 7);"
        "update olven_pcp.item_tabela_pcp_insumo set consumo_real = 0 where id_item_tabela_pcp_insumo = 5012;");
    // tipo and texto give the message the case expects. In "account of another company" account
    // 120 belongs to company 2, while the order belongs to company 1. Account 100 is the parent of
    // 110, so it is not of the last level. Cost object 9 is not linked to the user, and 8 is
    // linked but inactive; both give the same message.
    const struct Caso {
        const char* nome;
        QString preparo;
        ui::MsgType tipo;
        QString texto; // empty: finalized
    } casos[] = {
        {"substitute consumed", sub, ui::MsgType::Warning, {}},
        {"zero real consumption", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set consumo_real = 0 where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Warning, QStringLiteral("ATENÇÃO: O Consumo Real do Material 4 deve ser maior que zero!")},
        {"no store", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_almoxarifado = 0 where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Warning, QStringLiteral("ATENÇÃO: É necessário informar o Almoxarifado do Material 4")},
        {"account required", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_conta_contabil = null where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Information,
         QStringLiteral("ATENÇÃO: O Tipo de Movimentação informado exige que o campo Conta Contábil seja informado para o Material 4.")},
        {"account needs a cost object", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_objeto_custo = null where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Information, QStringLiteral("ATENÇÃO: A Conta Contábil informada necessita de Objeto de Custo para o Material 4.")},
        {"account of another company", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_conta_contabil = 120 where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Warning, QStringLiteral("ATENÇÃO: Conta contábil não cadastrada na Linha de Produção. Por favor, verifique !")},
        {"account not visible", QStringLiteral("update olven_fis.conta_contabil set visivel_financeiro = 0 where codigo_conta_contabil = 110"),
         ui::MsgType::Warning,
         QStringLiteral("ATENÇÃO: Conta contábil cadastrada na Linha de Produção não visível no módulo financeiro. Por favor, verifique !")},
        {"account not of the last level", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_conta_contabil = 100 where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Warning,
         QStringLiteral("ATENÇÃO: Conta contábil cadastrada na Linha de Produção não é do último nível. Por favor, verifique !")},
        {"cost object of another user", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_objeto_custo = 9 where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Warning,
         QStringLiteral("Objeto custo não permitido para usuário OU objeto custo não permitido pra conta informada OU \robjeto custo não está ativo, por favor, verifique !")},
        {"cost object inactive", QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set codigo_objeto_custo = 8 where id_item_tabela_pcp_insumo = 5012"),
         ui::MsgType::Warning,
         QStringLiteral("Objeto custo não permitido para usuário OU objeto custo não permitido pra conta informada OU \robjeto custo não está ativo, por favor, verifique !")},
    };
    // Each case changes 5012 (or account 110), then runs a full finalize. The end of the loop puts
    // every row back, so the cases do not depend on one another.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The case's setup is committed before the detail opens, so the dialogs' session reads it.
        db().execScript(QStringLiteral("begin;") + c.preparo + QStringLiteral(";"));
        db().exec(QStringLiteral("commit"));
        abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
            // The message is expected only for a refused finalize; the substitute case expects
            // none.
            if (!c.texto.isEmpty()) dlg.expectMessage(c.tipo, c.texto);
            d.b_finalizar->click();
            // A refusal leaves the button on "&Fechar", and a success turns it to "&Reabrir".
            EXPECT_EQ(d.b_finalizar->text(), c.texto.isEmpty() ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
        });
        // A refused finalize writes no stamp, so the order still reads "/".
        EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), c.texto.isEmpty() ? hojeDe() : QStringLiteral("/"));
        // Back to the complete inputs, pending.
        db().execScript(QStringLiteral(
            "delete from olven_pcp.ficha_tecnica; delete from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 5013;"
            "update olven_pcp.item_tabela_pcp_insumo set consumo_real = 4, codigo_almoxarifado = 5, codigo_conta_contabil = 110,"
            " codigo_objeto_custo = 7 where id_item_tabela_pcp_insumo = 5012;"
            "update olven_fis.conta_contabil set visivel_financeiro = 1;"
            "update olven_pcp.tabela_pcp set data_finalizacao_consumo = null, usuario_finalizacao_consumo = null;"));
    }
}

// A type-E closing marks only its record, a type-F one the record and the order.
TEST_F(ConsumoInsumosTest, ClosingRecordsByType)
{
    db().execScript(QStringLiteral(
        "update olven_pcp.linha_producao set permite_fechar_op_elaboracao = 1 where id_linha_producao = 10;"
        "insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        " tipo_encerramento) values (61, 501, '2026-04-30', 'E'), (62, 501, '2026-05-10', 'F');"
        "update olven_pcp.item_tabela_pcp_insumo set id_tabela_pcp_encerramento = 61 where id_item_tabela_pcp_insumo = 5011;"
        "update olven_pcp.item_tabela_pcp_insumo set id_tabela_pcp_encerramento = 62 where id_item_tabela_pcp_insumo = 5012;"));
    // Opened for record 61 and that record's day, the detail lists only 5011 and labels the type-E
    // record as production in elaboration.
    abre(501, 61, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        ASSERT_EQ(d.Q_Insumos->rowCount(), 1) << "only the inputs of that closing";
        EXPECT_EQ(d.lblDescricaoElaboracao->text(), QStringLiteral("Produção em Elaboração"));
        d.b_finalizar->click();
    }, 10, QDate(2026, 4, 30));
    // A type-E finalize stamps its record alone; record 62 and order 501 stay pending.
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp_encerramento"), 61), hojeDe());
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp_encerramento"), 62), QStringLiteral("/"));
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), QStringLiteral("/"));
    // A type-F finalize stamps record 62 and order 501 together.
    abre(501, 62, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) { d.b_finalizar->click(); });
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp_encerramento"), 62), hojeDe());
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), hojeDe());
    // Once the closing record is closed its consumption cannot be reopened.
    db().exec(QStringLiteral("update olven_pcp.tabela_pcp_encerramento set data_fechamento = '2026-05-11' where id_tabela_pcp_encerramento = 62"));
    // A closed record still shows "&Reabrir", but pressing it only warns, and the stamp written
    // above remains.
    abre(501, 62, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        ASSERT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("ATENÇÃO: a finalização da digitação dos consumos não poderá ser desfeita, pois a ordem "
                                         "de produção já foi fechada."));
        d.b_finalizar->click();
    });
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), hojeDe());
}

// Order 501 gets a final (type F) closing record, 62, holding both inputs; `finalizado` finalizes
// the consumption of both beforehand.
const char* const kEncerramentoFinal = R"(
    update olven_pcp.linha_producao set permite_fechar_op_elaboracao = 1 where id_linha_producao = 10;
    insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
      tipo_encerramento) values (62, 501, '2026-05-10', 'F');
    update olven_pcp.item_tabela_pcp_insumo set id_tabela_pcp_encerramento = 62;
)";
// The preset stamps use a fixed day and the user 'PLAN', so they differ from any stamp the dialog
// writes, which carries the current date and the session user.
const char* const kFinalizados = R"(
    update olven_pcp.tabela_pcp set data_finalizacao_consumo = '2026-05-11', usuario_finalizacao_consumo = 'PLAN'
     where id_tabela_pcp = 501;
    update olven_pcp.tabela_pcp_encerramento set data_finalizacao_consumo = '2026-05-11', usuario_finalizacao_consumo = 'PLAN'
     where id_tabela_pcp_encerramento = 62;
)";

// Finalizing and reopening a final closing: a failure at any of their statements (the checks'
// reads, the transaction's updates of the order and of its closing record, the commit) says so,
// leaves the order, the record and the inputs as they were and keeps the button's state.
TEST_F(ConsumoInsumosTest, FinalizeAndReopenFailingAtEachStatementWriteNothing)
{
    // Every input now belongs to the final record 62, so finalizing must update both the order and
    // the record in one transaction.
    db().execScript(QString::fromUtf8(kEncerramentoFinal));
    // The tables compared before and after each failing run.
    const QStringList tabelas = {QStringLiteral("olven_pcp.tabela_pcp"), QStringLiteral("olven_pcp.tabela_pcp_encerramento"),
                                 QStringLiteral("olven_pcp.item_tabela_pcp_insumo")};
    abre(501, 62, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        // Each injected failure shows a message whose text depends on the statement, so every
        // message that is not expected is answered with OK.
        dlg.setFallback([](const test::ShownMessage&) { return int(ui::mrOk); });
        // The finalize runs first, because its last successful run turns the button to "&Reabrir",
        // which the reopen then needs.
        for (const bool reabre : {false, true}) {
            SCOPED_TRACE(reabre ? "reopen" : "finalize");
            // The state each failing run must leave unchanged, together with the button label read
            // below.
            const QStringList antes = test::snapshot(db(), tabelas);
            const QString botao = d.b_finalizar->text();
            ASSERT_EQ(botao, reabre ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
            // The click is repeated with the statements failing one at a time, and every failed
            // run is checked. The button change and the stamps asserted after the walk show that
            // the walk ends with a run that succeeds.
            const test::FaultWalk walk = test::forEachFailingStatement(
                *shared_, dlg, [&] { d.b_finalizar->click(); },
                [&](const test::FailedRun& run) {
                    // changes lists the differences between the two snapshots, so an unchanged
                    // state joins to "".
                    EXPECT_EQ(test::changes(antes, test::snapshot(db(), tabelas)).join(u'\n').toStdString(), "") << run;
                    EXPECT_EQ(d.b_finalizar->text(), botao) << run;
                });
            // At least the transaction: its start, both updates and the commit.
            EXPECT_GE(walk.interrupted, 4);
            EXPECT_NE(d.b_finalizar->text(), botao);
            // After the finalize both stamps are today's; after the reopen both are null again.
            const QString esperado = reabre ? QStringLiteral("/") : hojeDe();
            EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), esperado);
            EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp_encerramento"), 62), esperado);
        }
        // Removes the fallback before the detail closes, so later unexpected messages fail again.
        dlg.setFallback({});
    });
}

// Another session finalized the closing record after the detail read it: the order's update,
// already made in the finalizing transaction, is undone with the warning.
TEST_F(ConsumoInsumosTest, FinalizeOverARecordFinalizedMeanwhileWritesNothing)
{
    // Record 62 holds both inputs, so the finalize touches the order first and the record after
    // it.
    db().execScript(QString::fromUtf8(kEncerramentoFinal));
    abre(501, 62, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        // db() stamps record 62 after the detail read it as pending, so the finalize finds the
        // record already finalized.
        db().exec(QStringLiteral("update olven_pcp.tabela_pcp_encerramento set data_finalizacao_consumo = '2026-01-01',"
                                 " usuario_finalizacao_consumo = 'OUTRO' where id_tabela_pcp_encerramento = 62"));
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! A Ordem de Produção >> 501 << foi alterada por outro usuário. Nada foi "
                                         "gravado; feche a tela e abra-a novamente."));
        d.b_finalizar->click();
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Fechar"));
        // The rollback leaves no transaction open on the dialogs' session.
        EXPECT_FALSE(shared_->inTransaction());
    });
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), QStringLiteral("/"));
    // The other session's stamp survives; only the order's update was undone.
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp_encerramento"), 62), QStringLiteral("2026-01-01 00:00:00/OUTRO"));
}

// Another session closes the closing record while the reopen runs: the reopen's update of the
// record waits for that session, then finds the record closed; the order's reopening, already
// made in the same transaction, is undone.
TEST_F(ConsumoInsumosTest, ReopenOverARecordClosedMeanwhileWritesNothing)
{
    // Both stamps are preset, so the detail opens with "&Reabrir".
    db().execScript(QString::fromUtf8(kEncerramentoFinal) + QString::fromUtf8(kFinalizados));
    // The backend of the dialogs' session, whose lock wait the thread below looks for.
    const int pid = shared_->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    // outra holds the competing update; olha polls from a separate connection, outside outra's
    // open transaction.
    PGconn* outra = test::connectRaw(databaseName());
    PGconn* olha = test::connectRaw(databaseName());
    abre(501, 62, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        ASSERT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
        // The update stays uncommitted, so outra keeps the row lock on record 62, and the reopen's
        // own update of that row has to wait for it.
        PQclear(PQexec(outra, "begin; update olven_pcp.tabela_pcp_encerramento set data_fechamento = '2026-05-12'"
                              " where id_tabela_pcp_encerramento = 62"));
        // Commits the closing once the reopen waits for the record's lock.
        bool esperou = false;
        // The thread polls up to 600 times, 50 ms apart (about 30 s), for the dialogs' backend to
        // show a Lock wait. It then commits in every case, so the click can never block forever.
        std::thread fecha([&] {
            for (int i = 0; i < 600 && !esperou; ++i) {
                const QByteArray sql = "select count(*) from pg_stat_activity where wait_event_type = 'Lock' and pid = "
                                       + QByteArray::number(pid);
                PGresult* r = PQexec(olha, sql.constData());
                // The flag is set only when the query succeeded and counted exactly one waiting
                // backend with that pid.
                esperou = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) == "1";
                PQclear(r);
                if (!esperou) QThread::msleep(50);
            }
            // The commit releases the lock, and the reopen's update then finds the record closed.
            PQclear(PQexec(outra, "commit"));
        });
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! A Ordem de Produção >> 501 << foi alterada por outro usuário. Nada foi "
                                         "gravado; feche a tela e abra-a novamente."));
        // The click blocks this thread until the lock is released, which is why the commit has to
        // come from another thread.
        d.b_finalizar->click();
        // Joining first means the flag is read only after the thread has finished writing it.
        fecha.join();
        EXPECT_TRUE(esperou) << "the reopen did not wait for the other session";
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
        EXPECT_FALSE(shared_->inTransaction());
    });
    PQfinish(outra);
    PQfinish(olha);
    // The preset stamps from kFinalizados are unchanged on both the order and the record.
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), QStringLiteral("2026-05-11 00:00:00/PLAN"));
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp_encerramento"), 62), QStringLiteral("2026-05-11 00:00:00/PLAN"));
}

// The requested order is not among the search's rows (its line controls no inputs): nothing
// opens, and no other order found by the search is finalized.
TEST_F(ConsumoInsumosTest, AnOrderOutsideTheSearchOpensNothing)
{
    db().execScript(QStringLiteral(
        "insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, data_programacao, id_linha_producao,"
        " data_encerramento) values (502, 1, 'C', '2026-05-09', 11, '2026-05-10 10:00');"));
    TF_ConsumoInsumosOrdemProducao consumo;
    dlg.expectMessage(ui::MsgType::Warning,
                      QStringLiteral("Atenção! O consumo de insumos da Ordem de Produção >> 502 << não pode ser exibido: ela "
                                     "não está entre as ordens da linha e do período de encerramento que controlam insumos."));
    // A closing record of 0 searches without one, over kDia alone.
    consumo.ExibeConsumoDentroOP(502, 11, 0, kDia, kDia);
    dlg.verify();
    // No detail was shown for any order.
    EXPECT_TRUE(dlg.modalShows().isEmpty());
    // Order 501, of another line, stays pending.
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), QStringLiteral("/"));
}

// Another session finalized the order after the detail opened: a clear warning, nothing more.
TEST_F(ConsumoInsumosTest, AnotherSessionFinalizingMeanwhile)
{
    // db() stamps the order while the detail still holds it as pending.
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        db().exec(QStringLiteral("update olven_pcp.tabela_pcp set data_finalizacao_consumo = '2026-01-01', "
                                 "usuario_finalizacao_consumo = 'OUTRO' where id_tabela_pcp = 501"));
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! A Ordem de Produção >> 501 << foi alterada por outro usuário. Nada foi "
                                         "gravado; feche a tela e abra-a novamente."));
        d.b_finalizar->click();
        // After the warning the button keeps the label it had when the detail was read.
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Fechar"));
    });
    // The other session's stamp is kept, not overwritten by the dialog.
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), QStringLiteral("2026-01-01 00:00:00/OUTRO"));
}

// A real consumption still being typed when "&Fechar" is pressed is written before the checks.
TEST_F(ConsumoInsumosTest, FinalizingOverACellBeingTyped)
{
    // With 5012 at zero, the finalize passes only if the typed 3.5 reaches the database before the
    // zero check; the zero message is not expected.
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set consumo_real = 0 where id_item_tabela_pcp_insumo = 5012"));
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        const int r = linhaDe(d, 5012);
        ASSERT_GE(r, 0);
        // setRecNo counts from 1, and linhaDe counts from 0.
        d.Q_Insumos->setRecNo(r + 1);
        QTreeView* v = d.grdInsumosDBTableView1->view();
        QModelIndex i;
        // The grid's row of the input (grouped by product: under the first group).
        const QModelIndex grupo = v->model()->index(0, 0);
        for (int k = 0; k < v->model()->rowCount(grupo); ++k) {
            const QModelIndex c = v->model()->index(k, d.colConsumoReal, grupo);
            if (c.data(db::QueryModel::ValueRole).isValid() && v->model()->index(k, d.colCodigo, grupo).data().toString() == QLatin1String("4"))
                i = c;
        }
        ASSERT_TRUE(i.isValid());
        v->setCurrentIndex(i);
        // Opens a cell editor; the typed text below stays in the editor and is not committed to
        // the model.
        v->edit(i);
        auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(i));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("3.5"));
        // The press has to commit the open editor before it runs its checks.
        d.b_finalizar->click();
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
    });
    // The typed value was written to the row.
    EXPECT_EQ(db().scalar(QStringLiteral("select consumo_real from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 5012")).toDouble(), 3.5);
    EXPECT_EQ(finalizacao(QStringLiteral("tabela_pcp"), 501), hojeDe());
}

// Traced inputs show the sum of their entries and discarded ones 0; neither takes a typed value.
TEST_F(ConsumoInsumosTest, TracedAndDiscardedInputs)
{
    // 5011 is traced, with entries of 2.5 and 1.25, so it shows 3.75 rather than its stored 8;
    // 5012 is discarded and shows 0.
    db().execScript(QStringLiteral(
        "update olven_pcp.item_tabela_pcp_insumo set insumo_rastreado = 1 where id_item_tabela_pcp_insumo = 5011;"
        "insert into olven_pcp.entrada_insumos_rastreados (id_entrada_insumos_rastreados, id_item_tabela_pcp_insumo, quantidade)"
        " values (1, 5011, 2.5), (2, 5011, 1.25);"
        "update olven_pcp.item_tabela_pcp_insumo set descartar = 1 where id_item_tabela_pcp_insumo = 5012;"));
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        db::QueryModel* m = d.grdInsumosDBTableView1->model();
        d.Q_Insumos->setRecNo(linhaDe(d, 5011) + 1);
        EXPECT_EQ(d.Q_Insumos->fieldByName(QStringLiteral("CONSUMO_REAL")).value().toDouble(), 3.75);
        // A traced input locks only its real consumption; its store can still be changed.
        EXPECT_TRUE(m->column(d.colConsumoReal).readOnly);
        EXPECT_FALSE(m->column(d.colAlmoxarifado).readOnly);
        // Changing its store keeps the stored real consumption.
        d.grdInsumosDBTVColumn6PropertiesValidate(db::Variant(QStringLiteral("5")));
        d.Q_Insumos->setRecNo(linhaDe(d, 5012) + 1);
        EXPECT_EQ(d.Q_Insumos->fieldByName(QStringLiteral("CONSUMO_REAL")).value().toDouble(), 0);
        // A discarded input locks every editable column, and its code is drawn in gray, while the
        // other inputs stay black.
        for (int c : {d.colConsumoReal, d.colAlmoxarifado, d.colObjetoCusto}) EXPECT_TRUE(m->column(c).readOnly);
        EXPECT_EQ(m->cellTextColor(db::RowView(*d.Q_Insumos, linhaDe(d, 5012)), d.colCodigo), QColor(Qt::gray));
        EXPECT_EQ(m->cellTextColor(db::RowView(*d.Q_Insumos, linhaDe(d, 5011)), d.colCodigo), QColor(Qt::black));
    });
    // Drops the messages recorded while the detail was open, before the fixture ends.
    dlg.clearMessages();
    // The stored real consumption of the traced input is still 8.
    EXPECT_EQ(db().scalar(QStringLiteral("select consumo_real from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 5011")).toDouble(), 8);
}

// Store and cost object typed into the grid: each refusal with its message, accepted values
// written at once with their previous-value columns.
TEST_F(ConsumoInsumosTest, StoreAndCostObjectEntries)
{
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        // Every entry below goes to input 5012.
        d.Q_Insumos->setRecNo(linhaDe(d, 5012) + 1);
        const struct {
            const char* valor;
            QString texto;
        } lojas[] = {
            {"", QStringLiteral("Atenção! É necessário informar o almoxarifado.")},
            {"77", QStringLiteral("Atenção! Almoxarifado não cadastrado.")},
            {"6", QStringLiteral("Atenção! Almoxarifado não pertence a mesma Empresa da Linha de Produção.")},
        };
        // Empty text, the unknown store 77 and store 6 of company 2 are each refused with their
        // own message.
        for (const auto& l : lojas) {
            dlg.expectMessage(ui::MsgType::Warning, l.texto);
            d.grdInsumosDBTVColumn6PropertiesValidate(db::Variant(QString::fromLatin1(l.valor)));
        }
        // Cost object 8 exists but is inactive, so it is refused.
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Objeto de Custo não esta Ativo!!"));
        d.grdInsumosDBTVColumn8PropertiesValidate(db::Variant(QStringLiteral("8")));
        // The refusals wrote nothing: 5012 still has store 5 and cost object 7.
        EXPECT_EQ(db().scalar(QStringLiteral("select concat(codigo_almoxarifado, '/', codigo_objeto_custo) from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 5012")).toString(),
                  QStringLiteral("5/7"));
        // Cost object 9 is accepted here with no message, even though it is not the user's; the
        // new value is written to both the current column and the previous-value column.
        d.grdInsumosDBTVColumn8PropertiesValidate(db::Variant(QStringLiteral("9")));
        EXPECT_EQ(db().scalar(QStringLiteral("select concat(codigo_objeto_custo, '/', codigo_objeto_custo_anterior) from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 5012")).toString(),
                  QStringLiteral("9/9"));
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Objeto de Custo não encontrado!!"));
        // An unknown cost object warns and nulls both columns, so concat gives "/".
        d.grdInsumosDBTVColumn8PropertiesValidate(db::Variant(QStringLiteral("99")));
        EXPECT_EQ(db().scalar(QStringLiteral("select concat(codigo_objeto_custo, '/', codigo_objeto_custo_anterior) from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 5012")).toString(),
                  QStringLiteral("/")) << "an unknown cost object clears it";
    });
}

// Without a closing record an input shows when its product was produced: lots of it, or an item
// of a product typed by hand; in joint production any lot or typed item shows every input.
TEST_F(ConsumoInsumosTest, InputsOfProductsProducedOnly)
{
    // Product 2 is weighed ('A') and product 3 is typed by hand ('M'); item 9001 records product
    // 3. Input 5013 belongs to product 2 and input 5014 to product 3.
    db().execScript(QStringLiteral(
        "insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
        " movimentacao_producao) values (2, '2', 'ALCATRA', 1, 'KG', 'A'), (3, '3', 'MIOLO', 1, 'KG', 'M');"
        "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) values (9001, 501, 3);"
        "insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        " codigo_material, consumo_teorico, consumo_real, codigo_almoxarifado) values"
        " (5013, 501, 2, 3, 1, 1, 5), (5014, 501, 3, 4, 1, 1, 5);"));
    const struct {
        const char* nome;
        const char* preparo;
        const char* insumos;
    } casos[] = {
        {"lots of product 1, product 3 typed", "", "5011 5012 5014"},
        {"product 3 weighed", "update olven_ven.produto set movimentacao_producao = 'A' where sequencial_produto = 3",
         "5011 5012"},
        {"joint production", "update olven_pcp.tabela_pcp set producao_conjunta = 1 where id_tabela_pcp = 501",
         "5011 5012 5013 5014"},
        {"joint production, only a typed item",
         "delete from olven_pcp.lote_entrada; update olven_ven.produto set movimentacao_producao = 'M' where sequencial_produto = 3",
         "5011 5012 5013 5014"},
        {"joint production, nothing produced",
         "update olven_ven.produto set movimentacao_producao = 'A' where sequencial_produto = 3", ""},
    };
    // The preparations are never undone, so each case starts from the state the previous case
    // left. The fourth case deletes the lots with joint production still on, and the fifth has
    // neither lots nor a typed item.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first case's preparation is empty and runs nothing.
        db().execScript(QString::fromUtf8(c.preparo));
        abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
            QStringList ids;
            for (int r = 0; r < d.Q_Insumos->rowCount(); ++r)
                ids << QString::number(d.Q_Insumos->valueAt(r, d.Q_Insumos->fieldIndex(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"))).toInt());
            // Sorting makes the check independent of the grid's order; an empty list joins to "",
            // matching the last case.
            ids.sort();
            EXPECT_EQ(ids.join(u' ').toStdString(), c.insumos);
        });
    }
}

// Joint production: one list of all inputs, no product groups.
TEST_F(ConsumoInsumosTest, JointProductionIsNotGrouped)
{
    // Outside joint production the grid is grouped by product, with the group box shown.
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        EXPECT_EQ(d.grdInsumosDBTableView1->groupColumn(), d.colProduto);
        EXPECT_TRUE(d.grdInsumosDBTableView1->isGroupByBoxVisible());
    });
    db().exec(QStringLiteral("update olven_pcp.tabela_pcp set producao_conjunta = 1 where id_tabela_pcp = 501"));
    // With joint production the grid has no group column, hides the group box and hides the
    // product column.
    abre(501, 0, [&](TF_ConsumoInsumosOrdemProducaoDetalhe& d) {
        EXPECT_EQ(d.grdInsumosDBTableView1->groupColumn(), -1);
        EXPECT_FALSE(d.grdInsumosDBTableView1->isGroupByBoxVisible());
        EXPECT_FALSE(d.grdInsumosDBTableView1->model()->column(d.colProduto).visible);
    });
}

} // namespace

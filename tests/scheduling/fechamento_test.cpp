// Closing and reopening orders from the scheduling list: the refusals of the toolbar and of each
// order, the stock a closing consumes and a reopening gives back, a shortage, the documents of
// the integration service and the ERP call, with the audit lines on.
#include "fechamento_fixture.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoInsumosSemEstoque.h"
#include "scheduling/TFechamentoOrdens.h"

#include "platform/ui/language.h"

#include <QAbstractButton>
#include <functional>

using namespace pcp;
using test::FechamentoTest;

namespace {

// The tests compare the question's exact text, so any change to its wording in the form makes
// every closing or reopening test fail at the first message.
const QString kConfirmaFechar = QStringLiteral("Deseja Fechar a(s) Ordem(ns) de Produção selecionada(s) ?");
const QString kConfirmaReabrir = QStringLiteral("Deseja Reabrir a(s) Ordem(ns) de Produção selecionada(s) ?");

// The audit line written for each order that is closed; auditoria() returns these oldest first, so
// the expected lists also give the order in which the walk handled the orders.
QString fechamentoDe(qint64 id)
{
    return QStringLiteral("(Fechamento) - Ordem de Produção: %1").arg(id);
}
QString reaberturaDe(qint64 id)
{
    return QStringLiteral("(Reabertura) - Ordem de Produção: %1").arg(id);
}

} // namespace

// Every refusal of "Fechar"/"Reabrir" shows its message and leaves everything as it was, no audit
// line written.
TEST_F(FechamentoTest, CloseAndReopenRefusals)
{
    // With no stage given, ordem() stores situation C and an end time of eight o'clock today, so
    // 201, 204, 206 and 207 start out as ended but not closed.
    ordem(201);        // ended
    ordem(202, "A");   // not ended
    ordem(203, "F");   // closed this morning
    ordem(204);        // ended, nothing special
    ordem(205, "F");
    ordem(206);
    ordem(207);
    // 205 was closed yesterday; 206 ended three days ago (its production date is today), 207 two
    // days ago; 209 ended with no situation C.
    db().execScript(QStringLiteral(
        "UPDATE olven_pcp.tabela_pcp SET data_fechamento = data_fechamento - interval '1 day' WHERE id_tabela_pcp = 205;"
        "UPDATE olven_pcp.tabela_pcp SET data_encerramento = data_encerramento - interval '3 days' WHERE id_tabela_pcp = 206;"
        "UPDATE olven_pcp.tabela_pcp SET data_encerramento = data_encerramento - interval '2 days' WHERE id_tabela_pcp = 207;"));
    // 209 is made after the shifting script, so its dates stay today's. Its situation is then set
    // back to A while its end date stays, so etapa() still reads E but the closing step does not
    // treat it as ended.
    ordem(209);
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 209"));
    // The list is opened once after every order exists. Each case then calls atualiza() again,
    // which reads any settings the case changed and drops the earlier case's ticks.
    abre();

    // 206's production date is today because ordem() schedules every order for hoje(). 207's end
    // date was moved two days back, so a base whose criterion is the end date points at that day.
    const QString dia206 = hoje().toString(QStringLiteral("dd/MM/yyyy"));
    const QString dia207 = hoje().addDays(-2).toString(QStringLiteral("dd/MM/yyyy"));
    // Each case names the order that sets the button's mode, the orders to tick, and the one
    // refusal that must follow.
    struct Caso {
        const char* nome;
        std::function<void()> prepara; // the line's and the cost's settings
        qint64 corrente;               // the order whose stage the caption shows
        std::initializer_list<qint64> marcadas;
        // Only the per-order checks come after the question. Toolbar refusals, such as no order
        // ticked or a stage mismatch, are shown before any confirmation.
        bool confirma;                 // the question comes before the refusal
        ui::MsgType tipo;
        QString mensagem;
    };
    // The cases run in this order on the same database. Settings made by a prepara stay in force
    // for every later case unless a later prepara clears them.
    const Caso casos[] = {
        {"one not ended among several", {}, 201, {201, 202, 204}, false, ui::MsgType::Error,
         QStringLiteral("Atenção! A(s) Ordem(ns) de Produção 202 não esta(ão) encerrada(s). Por favor, verifique!")},
        {"closing what is closed", {}, 201, {201, 203}, false, ui::MsgType::Error,
         QStringLiteral("Atenção! A(s) Ordem(ns) de Produção 203 selecionadas já estão fechadas. Por favor, verifique!")},
        {"reopening what is open", {}, 203, {203, 201}, false, ui::MsgType::Error,
         QStringLiteral("Atenção! A(s) Ordem(ns) de Produção 201 selecionadas já estão abertas. Por favor, verifique!")},
        {"none ticked", {}, 201, {}, false, ui::MsgType::Error,
         QStringLiteral("Atenção! É necessário selecionar ao menos uma O.P. para Fechar!")},
        {"reopening a day after, no reopening days on the line", {}, 205, {205}, true, ui::MsgType::Error,
         QStringLiteral("Não é possível Reativar a Produção, pois só é permitido reativar produções encerradas a menos de 0 "
                        "dias! Verifique no cadastro de Linha de Produção!")},
        // Two bases in force: the latest one's criterion, the production date; the end date's day
        // is open.
        {"cost day of the production date closed",
         [&] {
             // Base 1 expired long ago. Bases 2 and 3 both cover today, and base 3 starts later,
             // so its 'P' criterion wins. The industrial row for today carries a close, and this
             // gives the dia206 date in the message.
             db().execScript(QStringLiteral(
                 "DELETE FROM olven_cst.base_custo; DELETE FROM olven_cst.industrial; DELETE FROM olven_cst.abate;"
                 "INSERT INTO olven_cst.base_custo (id_base_custo, id_unidade, data_inicial, data_final, criterio_data_op)"
                 "  VALUES (1, 1, current_date - 400, current_date - 300, 'P'),"
                 "         (2, 1, current_date - 100, null, 'E'),"
                 "         (3, 1, current_date - 50, current_date, 'P');"
                 "INSERT INTO olven_cst.industrial VALUES (1, current_date, current_date, 'CUSTOS'),"
                 "  (1, current_date - 1, null, null);"));
         },
         206, {206}, true, ui::MsgType::Error,
         QStringLiteral("A Ordem de Produção não pode ser finalizada pois o custo do dia %1 foi fechado. Entre em contato "
                        "com a área de custos!")
             .arg(dia206)},
        // The base of the company as slaughter unit; another unit's base is not the company's.
        {"cost day of the end date closed, the slaughter unit's base",
         [&] {
             // Base 1 reaches the company through its slaughter unit and uses the end date. 207's
             // end date is two days back, which is the day the abate row closes, and this gives
             // dia207. Every cost table is emptied first, so the rows of the previous case do not
             // count.
             db().execScript(QStringLiteral(
                 "DELETE FROM olven_cst.base_custo; DELETE FROM olven_cst.industrial; DELETE FROM olven_cst.abate;"
                 "INSERT INTO olven_cst.base_custo (id_base_custo, id_unidade, id_unidade_abate, data_inicial, data_final,"
                 "  criterio_data_op) VALUES (1, 2, 1, current_date - 100, null, 'E'),"
                 "  (2, 2, null, current_date - 10, null, 'P');"
                 "INSERT INTO olven_cst.abate VALUES (1, current_date - 2, current_date, 'CUSTOS');"));
         },
         207, {207}, true, ui::MsgType::Error,
         QStringLiteral("A Ordem de Produção não pode ser finalizada pois o custo do dia %1 foi fechado. Entre em contato "
                        "com a área de custos!")
             .arg(dia207)},
        {"production not ended, closing by order", {}, 209, {209}, true, ui::MsgType::Warning,
         QStringLiteral("É Necessário Encerrar a Ordem de Produção!")},
        {"no closing record, closing in elaboration",
         [&] { db().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET permite_fechar_op_elaboracao = 1 WHERE id_linha_producao = 12")); },
         204, {204}, true, ui::MsgType::Warning, QStringLiteral("É Necessário Encerrar a Ordem de Produção!")},
    };
    // Each case is checked against its own snapshot, so a case that wrongly wrote something fails
    // alone and does not hide the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The settings are applied before atualiza(), so the list and the checks it triggers see
        // them.
        if (c.prepara) c.prepara();
        atualiza();
        const QStringList antes = estado();
        const QStringList linhas = auditoria();
        // The current order is set before ticking. Its stage decides the mode, so in the third
        // case 203, which is closed, puts the button in reopen mode, and the ticked 201 is then
        // refused as already open.
        corrente(c.corrente);
        marca(c.marcadas);
        if (c.confirma) {
            // The mode is read from the form's state, not the caption, so the expected question
            // stays correct in any language.
            const bool reabrir = lista->estadoBotaoFechar() == TF_ProgramacaoOrdemProducao::EstadoFechar::Reabrir;
            dlg.expectMessage(ui::MsgType::Confirmation, reabrir ? kConfirmaReabrir : kConfirmaFechar, ui::mrYes);
        }
        // Each expected message must be shown in this order; dlg.verify() fails on a missing,
        // extra or different one.
        dlg.expectMessage(c.tipo, c.mensagem);
        lista->b_fechar->click();
        dlg.verify();
        // An empty list of changes across every table the commands write shows that the refusal
        // left nothing behind.
        EXPECT_EQ(test::changes(antes, estado()), QStringList());
        EXPECT_EQ(auditoria(), linhas);
    }
}

// Closing two orders and reopening them: the inputs leave the stock and come back exactly, each
// order's document goes out ("insert", then "delete"), each step leaves its audit line.
TEST_F(FechamentoTest, ClosingAndReopeningMoveTheStockAndPostTheDocuments)
{
    // The webhook resource is configured before the list opens, so each closing posts one document
    // and takes one queued answer.
    configuraWebhook();
    ordem(301);
    ordem(302);
    // An empty warehouse makes the input draw from the line's warehouse, which the stock checks
    // below show to be 10.
    insumo(3011, 301, 3, {}, 30.5);   // the line's warehouse, 10
    insumo(3012, 301, 2, 20, 12);
    insumo(3021, 302, 3, 10, 20);
    abre();
    // 301 is ended and not closed, so the caption asks to close it before anything is ticked.
    corrente(301);
    ASSERT_EQ(lista->b_fechar->text(), QStringLiteral("&Fechar"));
    marca({301, 302});
    // The walk starts from 302, and the list must return to 302 once it has walked both ticked
    // orders.
    corrente(302);
    // One OK answer is queued for each order's document. An answer left missing would make the
    // service call fail and roll that closing back.
    for (int i = 0; i < 2; ++i) http.enqueue(200, R"({"status":"OK","message":"ok"})");
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaFechar, ui::mrYes);
    lista->b_fechar->click();
    dlg.verify();

    EXPECT_EQ(etapa(301), QStringLiteral("F:") + planejador());
    EXPECT_EQ(etapa(302), QStringLiteral("F:") + planejador());
    // 100 - 30.5 - 20 = 49.5 of material 3 in warehouse 10; 50 - 12 = 38 of material 2 in
    // warehouse 20.
    EXPECT_EQ(saldo(10, 3), QStringLiteral("49.5"));
    EXPECT_EQ(saldo(20, 2), QStringLiteral("38"));
    EXPECT_EQ(auditoria(), (QStringList{fechamentoDe(301), fechamentoDe(302)}));
    EXPECT_EQ(operacoesRecebidas(), (QStringList{QStringLiteral("insert"), QStringLiteral("insert")}));
    EXPECT_EQ(atual(), 302) << "back on the order the walk started from";
    EXPECT_EQ(lista->b_fechar->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(lista->MainTable->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull()) << "the list was read again";

    marca({301, 302});
    for (int i = 0; i < 2; ++i) http.enqueue(200, R"({"status":"OK","message":"ok"})");
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaReabrir, ui::mrYes);
    lista->b_fechar->click();
    dlg.verify();
    EXPECT_EQ(etapa(301), QStringLiteral("E"));
    EXPECT_EQ(etapa(302), QStringLiteral("E"));
    EXPECT_EQ(saldo(10, 3), QStringLiteral("100"));
    EXPECT_EQ(saldo(20, 2), QStringLiteral("50"));
    // The reopening reverses one movement per input closed: 3011, 3012 and 3021, three in all. The
    // stock is back at 100 and 50.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_mat.movimento_estoque WHERE estornado = 1")).toInt(), 3);
    EXPECT_EQ(auditoria(),
              (QStringList{fechamentoDe(301), fechamentoDe(302), reaberturaDe(301), reaberturaDe(302)}));
    EXPECT_EQ(operacoesRecebidas(), (QStringList{QStringLiteral("insert"), QStringLiteral("insert"),
                                                 QStringLiteral("delete"), QStringLiteral("delete")}));
    EXPECT_EQ(lista->b_fechar->text(), QStringLiteral("&Fechar"));
}

// Stock falling short for one order: the message, then the inputs without stock, the order
// stays ended and the stock untouched; the walk goes on and closes the next order.
TEST_F(FechamentoTest, AShortageListsTheInputsAndTheWalkGoesOn)
{
    ordem(401);
    ordem(402);
    // 401 asks for 80 + 70 = 150 of material 3 from warehouse 10, which holds 100, so it falls 50
    // short. 402's 60 fits.
    insumo(4011, 401, 3, 10, 80);
    insumo(4012, 401, 3, {}, 70);   // 150 of SAL from 10, against 100
    insumo(4013, 401, 2, 20, 5);    // CAIXA is there
    insumo(4021, 402, 3, 10, 60);
    abre();
    marca({401, 402});
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaFechar, ui::mrYes);
    dlg.expectMessage(ui::MsgType::Error,
                      QStringLiteral("Não possui estoque disponível para alguns insumos consumidos! Por favor, verifique!"));
    // The shortage dialog is modal, so its rows are checked inside the handler, and the handler
    // must close it for the walk to continue.
    dlg.expectModal([&](QDialog& d) {
        auto& f = dynamic_cast<TF_ProgramacaoOrdemProducaoInsumosSemEstoque&>(d);
        db::Query& q = *f.Q_InsumosSemEstoque;
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(), 3);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("SAL"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(), 10);
        EXPECT_EQ(q.fieldByName(QStringLiteral("QTDE")).asFloat(), 150);
        EXPECT_EQ(q.fieldByName(QStringLiteral("QTDE_ESTOQUE")).asFloat(), 100);
        // The gap is 150 - 100 = 50, the need minus the stock.
        EXPECT_EQ(q.fieldByName(QStringLiteral("DIFERENCA")).asFloat(), 50) << "never negative";
        for (const char* campo : {"QTDE", "QTDE_ESTOQUE", "DIFERENCA"})
            EXPECT_EQ(q.fieldByName(QString::fromLatin1(campo)).displayFormat(), QStringLiteral(",0.00000")) << campo;
        f.B_Sair->click();
    });
    lista->b_fechar->click();
    dlg.verify();

    EXPECT_EQ(etapa(401), QStringLiteral("E"));
    EXPECT_EQ(etapa(402), QStringLiteral("F:") + planejador());
    // Only 402 consumed stock: 100 - 60 = 40. 401's rollback left material 2 in warehouse 20 at
    // 50.
    EXPECT_EQ(saldo(10, 3), QStringLiteral("40"));
    EXPECT_EQ(saldo(20, 2), QStringLiteral("50"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_mat.movimento_estoque WHERE id_tabela_pcp = 401")).toInt(), 0);
    // The temporary list is read on the planner's own session, where the closing ran, to show that
    // the rollback also removed it.
    EXPECT_EQ(shared().scalar(QStringLiteral("SELECT count(*) FROM olven_pcp.temp_item_consumo_sem_estoque")).toInt(), 0)
        << "the list went with the rollback";
    // 401 still has its audit line although its closing was undone, because the audit line is
    // written apart from the rolled-back work.
    EXPECT_EQ(auditoria(), (QStringList{fechamentoDe(401), fechamentoDe(402)}));
    EXPECT_FALSE(shared().inTransaction());
}

// The service refuses the first order's document: its closing is rolled back, the error is
// shown, the walk ends there; the audit line and the exchange's log row stay.
TEST_F(FechamentoTest, ARefusedDocumentUndoesTheClosingAndEndsTheWalk)
{
    configuraWebhook();
    ordem(501);
    ordem(502);
    insumo(5011, 501, 3, 10, 10);
    insumo(5021, 502, 3, 10, 10);
    abre();
    marca({501, 502});
    corrente(502);
    // Only one answer, a refusal, is queued. The single request counted below shows that 502 was
    // never posted.
    http.enqueue(500, R"({"status":"Erro","message":"documento recusado"})");
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaFechar, ui::mrYes);
    // The error ends with text from the service, so it is checked after the click by its type and
    // its start rather than as one exact message.
    dlg.answerNext();
    lista->b_fechar->click();
    dlg.verify();
    ASSERT_FALSE(dlg.messages().empty());
    EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
    EXPECT_TRUE(dlg.messages().back().text.startsWith(QStringLiteral("Erro ao comunicar com o WebHooks \r")))
        << dlg.messages().back().text.toStdString();

    EXPECT_EQ(etapa(501), QStringLiteral("E"));
    EXPECT_EQ(etapa(502), QStringLiteral("E")) << "the walk ended";
    EXPECT_EQ(saldo(10, 3), QStringLiteral("100"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_mat.movimento_estoque")).toInt(), 0);
    EXPECT_EQ(auditoria(), QStringList{fechamentoDe(501)});
    // The log row of the exchange with the service stays for key 501 even though the closing was
    // rolled back.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_mat.integracao_log WHERE chave = '501'")).toInt(), 1);
    EXPECT_EQ(http.requests().size(), 1);
    EXPECT_FALSE(shared().inTransaction());
    EXPECT_EQ(atual(), 502) << "back on the order the walk started from";
    EXPECT_EQ(lista->b_fechar->text(), QStringLiteral("&Fechar"));
}

// The ERP is told after the commit; when it refuses, the opposite operation undoes the closing,
// checks, document and audit line included.
TEST_F(FechamentoTest, AnErpCallThatFailsIsUndoneByTheOppositeOperation)
{
    configuraWebhook();
    // The procedure records each call and then raises for key 602. The raise also undoes that
    // call's own insert, which leaves only 601's row.
    db().execScript(QStringLiteral(
        "CREATE TABLE olven_mat.erp_chamada (chave varchar(20), operacao varchar(1), falha numeric(1));"
        "GRANT SELECT, INSERT ON olven_mat.erp_chamada TO olven_user;"
        "CREATE FUNCTION olven_mat.erp_ordem(p_chave varchar, p_operacao varchar) RETURNS void LANGUAGE plpgsql AS $$"
        " BEGIN"
        "   INSERT INTO olven_mat.erp_chamada (chave, operacao) VALUES (p_chave, p_operacao);"
        "   IF p_chave = '602' THEN RAISE EXCEPTION 'ERP fora do ar'; END IF;"
        " END $$;"
        "INSERT INTO olven_mat.integracao_api (id_integracao_api, nome, url) VALUES (2, 'PROTHEUS', 'http://erp.invalid');"
        "INSERT INTO olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
        "  VALUES (20, 2, 'ABATE', 'olven_mat.erp_ordem');"));
    ordem(601);
    ordem(602);
    insumo(6011, 601, 3, 10, 10);
    insumo(6021, 602, 3, 10, 25);
    abre();
    marca({601, 602});
    // Three OK answers are needed: the insert for 601, the insert for 602, and the delete sent
    // when 602 is reopened after the failure.
    for (int i = 0; i < 3; ++i) http.enqueue(200, R"({"status":"OK","message":"ok"})");
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaFechar, ui::mrYes);
    // The failure of the ERP call is shown with the exception's text as an information message,
    // not as an error.
    dlg.expectMessage(ui::MsgType::Information, QStringLiteral("ERP fora do ar"));
    lista->b_fechar->click();
    dlg.verify();

    EXPECT_EQ(etapa(601), QStringLiteral("F:") + planejador());
    EXPECT_EQ(etapa(602), QStringLiteral("E")) << "reopened";
    // 601 kept its 10: 100 - 10 = 90. The reopening gave back 602's 25.
    EXPECT_EQ(saldo(10, 3), QStringLiteral("90"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(chave || operacao, ',' ORDER BY chave) FROM olven_mat.erp_chamada")).toString(),
              QStringLiteral("601I")) << "the failed call wrote nothing";
    EXPECT_EQ(auditoria(), (QStringList{fechamentoDe(601), fechamentoDe(602), reaberturaDe(602)}));
    EXPECT_EQ(operacoesRecebidas(),
              (QStringList{QStringLiteral("insert"), QStringLiteral("insert"), QStringLiteral("delete")}));
}

// Another session closes the order after the list read it: the step sees it closed, says so,
// and the caption turns to "&Reabrir"; nothing else happens.
TEST_F(FechamentoTest, AnOrderClosedElsewhereIsRefusedAsClosed)
{
    ordem(701);
    insumo(7011, 701, 3, 10, 10);
    abre();
    corrente(701);
    // The closing runs on the fixture's own connection after the list has read the order, so the
    // list's row still shows it as ended.
    db().exec(QStringLiteral("SELECT pkg_tabela_pcp.fechar_ordem_producao(701, 0)"));
    const QStringList antes = estado();
    dlg.expectMessage(ui::MsgType::Information,
                      QStringLiteral("Operação não permitida! A Ordem de Produção >> 701 << ja está fechada. Por favor, verifique!"));
    // The per-order step is called directly with mode F, so no toolbar check or confirmation comes
    // before it. It must return false and change nothing.
    EXPECT_FALSE(lista->FecharReabrirOPOriginal(QStringLiteral("F"), lista->b_fechar));
    dlg.verify();
    EXPECT_EQ(lista->estadoBotaoFechar(), TF_ProgramacaoOrdemProducao::EstadoFechar::Reabrir);
    EXPECT_EQ(test::changes(antes, estado()), QStringList());
    // The audit line is on in this fixture, yet the refused step leaves no line at all.
    EXPECT_EQ(auditoria(), QStringList());
}

// A close and a reopen of the current order outside a walk leave the row as stored: the next
// post of the row is written, not refused as another session's change.
TEST_F(FechamentoTest, TheRowIsReadBackAfterAClose)
{
    ordem(801);
    insumo(8011, 801, 3, 10, 1);
    abre();
    corrente(801);
    // The step is called directly for the current order, so no question is expected.
    lista->FecharReabrirOP(QStringLiteral("F"), lista->b_fechar);
    EXPECT_EQ(etapa(801), QStringLiteral("F:") + planejador());
    EXPECT_FALSE(lista->MainTable->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull());
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("USUARIO_FECHAMENTO")).asString(), planejador());
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("SITUACAO_FECHAMENTO")).asInteger(), 1);
    EXPECT_EQ(lista->b_fechar->text(), QStringLiteral("&Reabrir"));

    // DESCRICAO is edited after the close. The post succeeds only if the list holds the row as it
    // is now stored.
    db::Query* q = lista->MainTable;
    if (q->state() != db::Query::State::Edit) q->edit();
    q->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("FECHADA E RENOMEADA"));
    q->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 801")).toString(),
              QStringLiteral("FECHADA E RENOMEADA"));

    // The reopen is followed by the same check, so the list must also read the row back after
    // reopening.
    lista->FecharReabrirOP(QStringLiteral("R"), lista->b_fechar);
    EXPECT_EQ(etapa(801), QStringLiteral("E"));
    EXPECT_EQ(lista->b_fechar->text(), QStringLiteral("&Fechar"));
    if (q->state() != db::Query::State::Edit) q->edit();
    q->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("REABERTA"));
    q->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 801")).toString(),
              QStringLiteral("REABERTA"));
}

// In Spanish and English the captions differ; the command still follows the stage behind them.
TEST_F(FechamentoTest, TheModeFollowsTheStageInEveryLanguage)
{
    ordem(901, "F");
    abre();
    corrente(901);
    // Volta puts back Portuguese when the test leaves, including an early exit from a failed
    // ASSERT, so later tests find the captions they expect.
    ui::LanguageDispatcher& idioma = lista->siLang_F_EntryGrid5->dispatcher();
    struct Volta {
        ui::LanguageDispatcher& d;
        ~Volta() { d.setActiveLanguage(ui::Portuguese); }
    } volta{idioma};
    // Language 3 is the one whose captions are asserted next in English. The stage behind the
    // caption, not its text, decides the mode.
    idioma.setActiveLanguage(3);
    ASSERT_EQ(lista->b_fechar->text(), QStringLiteral("&Reopen"));
    marca({901});
    // The question is still expected in Portuguese, because the same constant is matched whatever
    // the language of the captions.
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaReabrir, ui::mrYes);
    lista->b_fechar->click();
    dlg.verify();
    EXPECT_EQ(etapa(901), QStringLiteral("E"));
    EXPECT_EQ(lista->b_fechar->text(), QStringLiteral("&Close"));
}

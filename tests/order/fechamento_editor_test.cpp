// The order editor's close command: the list's closing and reopening of the order shown, a
// failure told as "Erro: " + message, and the row as stored afterwards, so that the editor's next
// write of the row is not taken for another session's change.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/http_server.h"
#include "support/test_database.h"

using namespace pcp;
using test::OrderEditorTest;

namespace {

// Adds stock for order 52 before each test, and gives a helper that reads an order's stage as one
// short string.
class FechamentoEditorTest : public OrderEditorTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the admin connection and the demo data exist before the
        // stock insert below depends on them.
        OrderEditorTest::SetUp();
        // Stock enough for what order 52 consumes.
        admin().exec(QStringLiteral(
            "INSERT INTO olven_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade)"
            " SELECT DISTINCT t.codigo_empresa, coalesce(i.codigo_almoxarifado, l.codigo_almoxarifado_insumo), i.codigo_material, 1000000"
            "   FROM olven_pcp.item_tabela_pcp_insumo i"
            "   JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
            "   JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
            "  WHERE i.id_tabela_pcp = 52"
            " ON CONFLICT (codigo_empresa, codigo_almoxarifado, codigo_material) DO UPDATE SET quantidade = 1000000"));
    }
    QString etapa(qint64 id)
    {
        // The CASE checks the closing date before the end date. A closed order therefore reads
        // "F:" plus the closing user, for example "F:PLANEJADOR", even when it is also ended. An
        // ended order that is not closed reads "E", and any other order reads its raw situacao.
        return scalar(QStringLiteral("SELECT CASE WHEN data_fechamento IS NOT NULL THEN 'F:' || usuario_fechamento"
                                     " WHEN data_encerramento IS NOT NULL THEN 'E' ELSE situacao END"
                                     " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1")
                          .arg(id))
            .toString();
    }
};

} // namespace

TEST_F(FechamentoEditorTest, ClosesAndReopensTheOrderShown)
{
    // Order 52 begins ended but not closed, which is the state the close command starts from here.
    ASSERT_EQ(etapa(52), QStringLiteral("E"));
    altera(52, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_EQ(f.B_Fechar->text(), QStringLiteral("&Fechar"));
        ASSERT_TRUE(f.B_Fechar->isEnabled());
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja Fechar a Ordem de Produção 52 ?"), ui::mrYes);
        f.B_Fechar->click();
        dlg.verify();
        // After the confirmation, the stored row carries the closing user, the button offers
        // reopening, and the status query shows the closing date.
        EXPECT_EQ(etapa(52), QStringLiteral("F:PLANEJADOR"));
        EXPECT_EQ(f.B_Fechar->text(), QStringLiteral("&Reabrir"));
        EXPECT_FALSE(f.Q_Status->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull());

        // The row as the closing left it: a change of it is written, not refused.
        test::campo(f, "DESCRICAO").setAsString(QStringLiteral("CARNE MOÍDA E KAFTA - FECHADA"));
        // Post, apply and commit write the new description to the database between the two clicks.
        // edit() then leaves the record in edit state for the rest of the lambda.
        f.MainTable->post();
        f.MainTable->applyUpdates();
        f.MainTable->commitUpdates();
        f.MainTable->edit();

        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja Reabrir a Ordem de Produção 52 ?"), ui::mrYes);
        f.B_Fechar->click();
        dlg.verify();
        EXPECT_EQ(f.B_Fechar->text(), QStringLiteral("&Fechar"));
        EXPECT_TRUE(f.Q_Status->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull());
    });
    // Reopening clears the closing, so the order reads "E" again. The description committed while
    // the order was closed is still stored.
    EXPECT_EQ(etapa(52), QStringLiteral("E"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 52")).toString(),
              QStringLiteral("CARNE MOÍDA E KAFTA - FECHADA"));
    // The LIKE pattern's % matches any word inside the parentheses. Aggregating in id order shows
    // exactly one closing entry followed by one reopening entry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(observacao, ' | ' ORDER BY id_log_olven) FROM olven.log_olven"
                                    " WHERE observacao LIKE '(%) - Ordem de Produção: 52'"))
                  .toString(),
              QStringLiteral("(Fechamento) - Ordem de Produção: 52 | (Reabertura) - Ordem de Produção: 52"));
}

TEST_F(FechamentoEditorTest, AFailureIsToldAsError)
{
    // The integration's URL is pointed at a local HTTP test server, so the close command's webhook
    // call reaches this test.
    test::HttpTestServer http;
    // This variable permits authentication over plain http for the webhook call. It is unset again
    // after the lambda so later tests do not see it.
    qputenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH", "1");
    admin().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = :url WHERE nome = 'BrivantaWebhooks'"),
                 {{QStringLiteral("url"), http.baseUrl()}});
    // The integration session logs in with the host's parameters.
    const test::ServerInfo& s = test::server();
    // The library database gets this test server's host, port, current database and credentials,
    // with company 1.
    DataModule_Library->Database1->setParams(
        {QStringLiteral("SERVER NAME=host=%1 port=%2 dbname=%3").arg(s.host, s.port, scalar(QStringLiteral("SELECT current_database()")).toString()),
         QStringLiteral("USER NAME=") + s.user, QStringLiteral("PASSWORD=") + s.password, QStringLiteral("DEFAULT COMPANY=1")});
    // One reply is queued: status 503 with an error body whose message is "fora do ar".
    http.enqueue(503, R"({"status":"Erro","message":"fora do ar"})");
    altera(52, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja Fechar a Ordem de Produção 52 ?"), ui::mrYes);
        dlg.answerNext();
        f.B_Fechar->click();
        dlg.verify();
        // The last message shown must be an Error whose text starts with "Erro: " followed by the
        // webhook failure text and a carriage return. On a mismatch, the actual text is printed.
        ASSERT_FALSE(dlg.messages().empty());
        EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
        EXPECT_TRUE(dlg.messages().back().text.startsWith(QStringLiteral("Erro: Erro ao comunicar com o WebHooks \r")))
            << dlg.messages().back().text.toStdString();
        // The failed close leaves the button offering "&Fechar".
        EXPECT_EQ(f.B_Fechar->text(), QStringLiteral("&Fechar"));
    });
    qunsetenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
    // The order is still only ended in the database, and the server received exactly one request.
    EXPECT_EQ(etapa(52), QStringLiteral("E"));
    EXPECT_EQ(http.requests().size(), 1);
}

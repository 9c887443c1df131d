// The order and reclassification documents and the dispatch that posts them.

#include "webhook_fixture.h"
#include "webhooks/envia_webhooks.h"
#include "webhooks/ordem_producao.h"
#include "webhooks/reclassificacao.h"

#include <QFile>

using namespace pcp;
using namespace pcp::test;

namespace {

const QByteArray kOk = R"({"status":"OK","message":"recebido"})";

} // namespace

class DocumentosTest : public WebhookTest {
protected:
    void SetUp() override
    {
        WebhookTest::SetUp();
        QFile f(QStringLiteral(PCP_SOURCE_DIR "/tests/webhooks/master_data.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db().execScript(QString::fromUtf8(f.readAll()));
        configureApi(http.baseUrl());
    }

    void sql(const char* script) { db().execScript(QString::fromUtf8(script)); }

    // An order of a line with the given operation; dates fixed.
    void order(int id, int line, const char* operacao = "P", const char* encerramento = "'2024-03-05 18:30:00'",
               const char* origem = "P", const char* familia = "NULL")
    {
        db().execScript(QStringLiteral(
            "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, origem, operacao, id_linha_producao,"
            " id_familia, data_programacao, data_encerramento, data_criacao)"
            " VALUES (%1, 1, '%5', '%3', %2, %6, '2024-03-05', %4, '2024-03-05 07:00:00')")
                            .arg(id).arg(line).arg(QLatin1String(operacao), QLatin1String(encerramento),
                                                   QLatin1String(origem), QLatin1String(familia)));
    }

    // Posts the order document and returns the body the service received.
    QByteArray postOrder(const QString& id, const QString& acao = QStringLiteral("I"))
    {
        http.enqueue(200, kOk);
        const qsizetype before = http.requests().size();
        TOrdem_Producao modulo(db());
        const QString result = modulo.Post_Ordem_Producao(id, acao, QStringLiteral("N"));
        EXPECT_EQ(result, QStringLiteral("OK"));
        const auto got = http.requests();
        if (got.size() != before + 1) {
            ADD_FAILURE() << "nothing was posted";
            return {};
        }
        return got.last().body;
    }

    HttpTestServer http;
};

// A deboning order with raw material, general inputs, products with and without inputs and
// consumption: the whole document, member by member.
TEST_F(DocumentosTest, DeboningOrderDocumentInFull)
{
    order(100, 1);
    sql(R"SQL(
      INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,
                                             id_processo, id_parametro_lote)
        VALUES (1001, 100, 1, 10, 1, 1), (1002, 100, 1, 11, 2, 1);
      INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, sequencial_produto, id_processo)
        VALUES (5001, 100, 1, 1, 1), (5002, 100, 1, 2, 1);
      INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto,
                                          codigo_almoxarifado, peso)
        VALUES (9000, 1, NULL, 1, 30, 80),
               (9001, 1, 100, 10, 30, 12.5), (9002, 1, 100, 10, 30, 13), (9003, 1, 100, 11, 30, 7.25),
               (9004, 1, 100, 12, 30, 5);
      INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,
                                             peso, id_lote_entrada)
        VALUES (1, 5001, 100, 1, 100.5, 9000), (2, 5001, 100, 1, 99.5, NULL), (3, 5002, 100, 2, 50.25, NULL),
               (4, 5002, 100, 2, 0, NULL);
      INSERT INTO olven_mat.requisicao (id_requisicao, codigo_empresa, tipo_requisicao, id_tabela_pcp)
        VALUES (1, 1, 'M', 100), (2, 1, 'D', 100);
      INSERT INTO olven_mat.item_requisicao (id_item_requisicao, id_requisicao, codigo_material, codigo_almoxarifado,
                                             quantidade_retirada)
        VALUES (1, 1, 2001, 20, 4), (2, 1, 2001, 20, 1), (3, 1, 2000, 20, 2), (4, 2, 2002, 20, 9);
      INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
                                                    codigo_material, codigo_almoxarifado, especie, consumo_real, descartar)
        VALUES (1, 100, 10, 2000, 20, 'E', 5, 0), (2, 100, 10, 2001, 20, 'I', 1, 0), (3, 100, 10, 2001, 20, 'I', 1.5, NULL),
               (4, 100, 10, 2002, 20, 'E', 3, 1), (5, 100, 10, 1000, 40, 'M', 7, 0), (6, 100, 10, 2002, 20, 'E', 0, 0),
               (7, 100, 11, 2000, 20, 'E', NULL, 0);
    )SQL");
    EXPECT_EQ(postOrder(QStringLiteral("100")),
              QByteArray(
                  R"({"documento":"OP","operacao":"insert","id_integracao":100,"dados":{)"
                  R"("codigo_empresa":1,"id_linha_producao":1,"numero_op":100,"data_programacao":"2024-03-05 00:00:00",)"
                  R"("data_producao":"2024-03-05 18:30:00","origem":"D","operacao":"P",)"
                  R"("materia_prima":[)"
                  R"({"codigo":1000,"quantidade":2,"peso":200,"almoxarifado":30,"tipo":"M","id_processo":10},)"
                  R"({"codigo":1001,"quantidade":1,"peso":50.25,"almoxarifado":40,"tipo":"M","id_processo":10}],)"
                  R"("insumos_gerais":[)"
                  R"({"codigo":2000,"quantidade":2,"almoxarifado":20,"tipo":"I","id_processo":null},)"
                  R"({"codigo":2001,"quantidade":5,"almoxarifado":20,"tipo":"I","id_processo":null}],)"
                  R"("produtos":[)"
                  R"({"produto":201,"quantidade":2,"peso":25.5,"almoxarifado":30,"id_processo":10,"insumos_produto":[)"
                  R"({"codigo":2000,"quantidade":5,"almoxarifado":20,"tipo":"E"},)"
                  R"({"codigo":2001,"quantidade":2.5,"almoxarifado":20,"tipo":"I"}]},)"
                  R"({"produto":202,"quantidade":1,"peso":7.25,"almoxarifado":30,"id_processo":20}],)"
                  R"("consumo_consolidado":[)"
                  R"({"codigo":1000,"quantidade":2,"peso":200,"almoxarifado":30,"tipo":"M","id_processo":10},)"
                  R"({"codigo":1001,"quantidade":1,"peso":50.25,"almoxarifado":40,"tipo":"M","id_processo":10},)"
                  R"({"codigo":2000,"quantidade":2,"peso":null,"almoxarifado":20,"tipo":"I","id_processo":null},)"
                  R"({"codigo":2001,"quantidade":7.5,"peso":null,"almoxarifado":20,"tipo":"I","id_processo":null},)"
                  R"({"codigo":2000,"quantidade":5,"peso":null,"almoxarifado":20,"tipo":"E","id_processo":null},)"
                  R"({"codigo":2002,"quantidade":3,"peso":null,"almoxarifado":20,"tipo":"E","id_processo":null}]}})"));
    const db::Result log = logRows(QStringLiteral("100"));
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(http.requests().last().target, "/webhooks/ordemproducao");
}

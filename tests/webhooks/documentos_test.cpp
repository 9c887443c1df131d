// The order and reclassification documents and the dispatch that posts them.

#include "webhook_fixture.h"
#include "webhooks/envia_webhooks.h"
#include "webhooks/ordem_producao.h"
#include "webhooks/reclassificacao.h"

#include <QFile>

using namespace pcp;
using namespace pcp::test;

namespace {

// Accepting answer queued before each post that should succeed.
const QByteArray kOk = R"({"status":"OK","message":"recebido"})";

} // namespace

class DocumentosTest : public WebhookTest {
protected:
    // The base fixture is set up first. Then master_data.sql from the source tree runs on the
    // shared connection, and the API is pointed at this fixture's server. A failed ASSERT here
    // ends SetUp, and the test body does not run.
    void SetUp() override
    {
        WebhookTest::SetUp();
        // PCP_SOURCE_DIR is a string literal joined at compile time with the relative path.
        QFile f(QStringLiteral(PCP_SOURCE_DIR "/tests/webhooks/master_data.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db().execScript(QString::fromUtf8(f.readAll()));
        configureApi(http.baseUrl());
    }

    // Runs a multi-statement script on the shared connection.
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
        // One accepting answer per post. The count taken before lets a post that sends nothing be
        // told apart from one that sends.
        http.enqueue(200, kOk);
        const qsizetype before = http.requests().size();
        // A new module on the shared connection for each post, with the last argument fixed at
        // "N".
        TOrdem_Producao modulo(db());
        const QString result = modulo.Post_Ordem_Producao(id, acao, QStringLiteral("N"));
        EXPECT_EQ(result, QStringLiteral("OK"));
        const auto got = http.requests();
        // When nothing was posted, this records a failure and returns an empty array. The caller's
        // comparison then fails too, instead of reading an earlier body.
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
    // Raw material comes from the weighings grouped by product: 1000 is 2 weighings totalling
    // 100.5 + 99.5 = 200, and 1001 is one of 50.25, the zero weighing being left out. General
    // inputs are the items of the 'M' requisition, with 2001 as 4 + 1 = 5; the 'D' requisition's
    // item is absent. Products are the order's lots per item: 201 is 12.5 + 13 = 25.5 and 202 is
    // 7.25. Lot 9004's product has no item, and that lot is absent.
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
    // One log row, INCLUSÃO, posted to the order service path.
    const db::Result log = logRows(QStringLiteral("100"));
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(http.requests().last().target, "/webhooks/ordemproducao");
}

// Orders of the other line types; members of empty queries are left out.
TEST_F(DocumentosTest, OrderDocumentOfEachLineType)
{
    // slaughter: the day's lots of the company's cattle purchases, head counts only
    order(200, 2, "P", "NULL", "M");
    // Only materia_prima and consumo_consolidado appear, because with no products, inputs or
    // requisitions those members are omitted. peso is null since only heads are counted.
    sql(R"SQL(
      INSERT INTO olven_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa) VALUES (1, 1);
      INSERT INTO olven_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado,
                                                    quantidade) VALUES (1, 1, 1, 12);
      INSERT INTO olven_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado, numero_lote, data_abate)
        VALUES (1, 1, 1, 1, '2024-03-05 08:00'), (2, 1, 1, 2, '2024-03-05 10:00'), (3, 1, 1, 3, '2024-03-06 08:00');
      INSERT INTO olven_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_ordem_compra_gado, curral,
                                               quantidade)
        VALUES (1, 1, 1, 'C1', 6), (2, 1, 1, 'C2', 4), (3, 2, 1, 'C3', 2), (4, 3, 1, 'C4', 9);
    )SQL");
    EXPECT_EQ(postOrder(QStringLiteral("200")),
              QByteArray(R"({"documento":"OP","operacao":"insert","id_integracao":200,"dados":{)"
                         R"("codigo_empresa":1,"id_linha_producao":2,"numero_op":200,"data_programacao":"2024-03-05 00:00:00",)"
                         R"("data_producao":null,"origem":"A","operacao":"P",)"
                         R"("materia_prima":[{"codigo":1100,"quantidade":12,"peso":null,"almoxarifado":50,"tipo":"M","id_processo":null}],)"
                         R"("consumo_consolidado":[{"codigo":1100,"quantidade":12,"peso":null,"almoxarifado":50,"tipo":"M","id_processo":null}]}})"));

    // slaughter reprocessing: the weighings, as on other lines
    order(201, 2, "R", "NULL", "M");
    sql(R"SQL(
      INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto, id_processo)
        VALUES (5201, 201, 1, 1);
      INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
        VALUES (201, 5201, 1, 40.125);
    )SQL");
    EXPECT_EQ(postOrder(QStringLiteral("201")),
              QByteArray(R"({"documento":"OP","operacao":"insert","id_integracao":201,"dados":{)"
                         R"("codigo_empresa":1,"id_linha_producao":2,"numero_op":201,"data_programacao":"2024-03-05 00:00:00",)"
                         R"("data_producao":null,"origem":"A","operacao":"R",)"
                         R"("materia_prima":[{"codigo":1000,"quantidade":1,"peso":40.125,"almoxarifado":40,"tipo":"M","id_processo":1}],)"
                         R"("consumo_consolidado":[{"codigo":1000,"quantidade":1,"peso":40.125,"almoxarifado":40,"tipo":"M","id_processo":1}]}})"));

    // quartering: carcasses of the order's records and of its lots' records, not reversed
    order(300, 3);
    // Carcasses 1 and 2 and, through lot 9300, carcass 4 count; the reversed record 3 does not,
    // and record 5 repeats carcass 1, which is counted once. That gives 3 carcasses weighing 238.5
    // + 110 + 179.5 = 528, a missing second weight adding nothing.
    sql(R"SQL(
      INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto,
                                          codigo_almoxarifado, peso) VALUES (9300, 1, 300, 30, 30, 0);
      INSERT INTO olven_pec.carcaca_pesagem (id_carcaca_pesagem, id_especie_gado, codigo_almoxarifado, peso1, peso2)
        VALUES (1, 2, 30, 120, 118.5), (2, 2, 30, 110, NULL), (3, 2, 30, 100, 100), (4, 2, 30, 90.5, 89);
      INSERT INTO olven_pcp.quarteio (id_quarteio, id_tabela_pcp, id_lote_entrada, id_carcaca_pesagem, data_estorno)
        VALUES (1, 300, NULL, 1, NULL), (2, 300, NULL, 2, NULL), (3, 300, NULL, 3, '2024-03-05 12:00'),
               (4, NULL, 9300, 4, NULL), (5, 300, NULL, 1, NULL);
    )SQL");
    EXPECT_EQ(postOrder(QStringLiteral("300")),
              QByteArray(R"({"documento":"OP","operacao":"insert","id_integracao":300,"dados":{)"
                         R"("codigo_empresa":1,"id_linha_producao":3,"numero_op":300,"data_programacao":"2024-03-05 00:00:00",)"
                         R"("data_producao":"2024-03-05 18:30:00","origem":"Q","operacao":"P",)"
                         R"("materia_prima":[{"codigo":401,"quantidade":3,"peso":528,"almoxarifado":30,"tipo":"M","id_processo":null}],)"
                         R"("consumo_consolidado":[{"codigo":401,"quantidade":3,"peso":528,"almoxarifado":30,"tipo":"M","id_processo":null}]}})"));

    // external processing: the shipped invoice items and the produced quantities (an item that
    // produced nothing still counts one)
    order(400, 4);
    // The shipment linked to the order has two invoice items of material 1200, giving raw material
    // of 2 weighing 50.5 + 49.5 = 100. Each produced item becomes one product: 203 with 95.25, and
    // 204 with quantity 1 and weight 0.
    sql(R"SQL(
      INSERT INTO olven_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (1, 1, 'Beneficiadora');
      INSERT INTO olven_fin.cliente (codigo_cliente, id_entidade, razao_social) VALUES (1, 1, 'Beneficiadora');
      INSERT INTO olven_nfe.nota_fiscal (sequencial_nota_fiscal, codigo_empresa, numero) VALUES (1, 1, 555);
      INSERT INTO olven_nfe.item_nota (id_item_nota, sequencial_nota_fiscal, codigo_material, quantidade)
        VALUES (1, 1, 1200, 50.5), (2, 1, 1200, 49.5);
      INSERT INTO olven_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_nota_fiscal, nota_saida)
        VALUES (1, 1, 1, 1, 555);
      INSERT INTO olven_pcp.tabela_pcp_rem_beneficiamento (id_tabela_pcp_rem_benefi, id_tabela_pcp, sequencial_nota_saida)
        VALUES (1, 400, 1);
      INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_processo,
                                             quantidade_produzida)
        VALUES (4001, 400, 12, 1, 95.25), (4002, 400, 13, 1, 0);
    )SQL");
    EXPECT_EQ(postOrder(QStringLiteral("400")),
              QByteArray(R"({"documento":"OP","operacao":"insert","id_integracao":400,"dados":{)"
                         R"("codigo_empresa":1,"id_linha_producao":4,"numero_op":400,"data_programacao":"2024-03-05 00:00:00",)"
                         R"("data_producao":"2024-03-05 18:30:00","origem":"B","operacao":"P",)"
                         R"("materia_prima":[{"codigo":1200,"quantidade":2,"peso":100,"almoxarifado":40,"tipo":"M","id_processo":null}],)"
                         R"("produtos":[{"produto":203,"quantidade":1,"peso":95.25,"almoxarifado":30,"id_processo":5},)"
                         R"({"produto":204,"quantidade":1,"peso":0,"almoxarifado":30,"id_processo":5}],)"
                         R"("consumo_consolidado":[{"codigo":1200,"quantidade":2,"peso":100,"almoxarifado":40,"tipo":"M","id_processo":null}]}})"));

    // a deboning order with nothing consumed yet: only the heading and the products
    order(500, 1, "P", "NULL");
    sql(R"SQL(
      INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_processo)
        VALUES (5001, 500, 14, 2);
      INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto,
                                          codigo_almoxarifado, peso, quantidade) VALUES (9500, 1, 500, 14, 10, 3.3, 1);
    )SQL");
    EXPECT_EQ(postOrder(QStringLiteral("500")),
              QByteArray(R"({"documento":"OP","operacao":"insert","id_integracao":500,"dados":{)"
                         R"("codigo_empresa":1,"id_linha_producao":1,"numero_op":500,"data_programacao":"2024-03-05 00:00:00",)"
                         R"("data_producao":null,"origem":"D","operacao":"P",)"
                         R"("produtos":[{"produto":205,"quantidade":1,"peso":3.3,"almoxarifado":10,"id_processo":20}]}})"));
}

// Products of the yield groups of the order's family on a deboning line, with the two odd
// aggregates kept as the service knows them.
TEST_F(DocumentosTest, YieldGroupProductsOfADeboningOrder)
{
    order(600, 1, "P", "NULL", "P", "1");
    sql(R"SQL(
      INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_parametro_lote,
                                             quantidade_produzida)
        VALUES (6001, 600, 14, 1, 20), (6002, 600, 15, 1, 40);
      INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto)
        VALUES (5601, 600, 1), (5602, 600, 2);
      -- lots: (a) 100 + 50 counted, 70 (group measured by standard yield) and 60 (no yield) not;
      -- (b) the day's leftover 50; (c) an earlier leftover of 30 consumed by a weighing
      INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto,
                                          id_parametro_lote, codigo_almoxarifado, peso)
        VALUES (9601, 1, 600, 14, 1, 10, 100), (9602, 1, 600, 15, 1, 10, 50), (9603, 1, 600, 11, 1, 30, 70),
               (9604, 1, 600, 14, 3, 10, 60), (9605, 1, 600, 14, 2, 10, 50), (9606, 1, NULL, 14, 2, 10, 30);
      -- input weight 1000, each weighing once
      INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso, id_lote_entrada)
        VALUES (601, 5601, 1, 500, NULL), (602, 5602, 2, 300, NULL), (603, 5601, 1, 200, 9606);
    )SQL");
    // real production = 100 + 50 + 50 - 30 + 20 (item of a product without group; the item of a
    // product measured by production does not count) = 190
    // standard weights: group 1 100, group 2 50, complementary groups 0; standard production
    // taken off = (100 + 50 + 0 + 0) * 2 standard groups = 300
    // each complementary group: (1000 - 190 - 300) / 2 = 255
    const Json doc = Json::parse(postOrder(QStringLiteral("600")).toStdString());
    // The first two entries are the order's own lots by product. 205 is three lots of sequence 14
    // (100 + 60 + 50 = 210) and 206 the lot of 50; lot 9606, which belongs to no order, is not
    // among them. The two entries of 255 are the complementary groups.
    EXPECT_EQ(doc["dados"]["produtos"].dump(),
              std::string(R"([{"produto":205,"quantidade":3,"peso":210,"almoxarifado":10,"id_processo":null},)"
                          R"({"produto":206,"quantidade":1,"peso":50,"almoxarifado":10,"id_processo":null},)"
                          R"({"produto":201,"quantidade":1,"peso":255,"almoxarifado":30,"id_processo":null},)"
                          R"({"produto":202,"quantidade":2,"peso":100,"almoxarifado":30,"id_processo":null},)"
                          R"({"produto":203,"quantidade":1,"peso":50,"almoxarifado":30,"id_processo":null},)"
                          R"({"produto":204,"quantidade":1,"peso":255,"almoxarifado":30,"id_processo":null}])"));
}

TEST_F(DocumentosTest, ReopeningPostsTheSameDocumentAsADeletion)
{
    // A closed deboning order with one product lot.
    order(700, 1);
    sql("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (7001, 700, 14);"
        "INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, codigo_almoxarifado, peso)"
        " VALUES (9700, 700, 14, 10, 2)");
    const Json insert = Json::parse(postOrder(QStringLiteral("700")).toStdString());
    // Posting again with "D" sends operacao "delete" with the same dados, still as a POST.
    const Json remove = Json::parse(postOrder(QStringLiteral("700"), QStringLiteral("D")).toStdString());
    EXPECT_EQ(insert["operacao"], "insert");
    EXPECT_EQ(remove["operacao"], "delete");
    EXPECT_EQ(insert["dados"], remove["dados"]);
    EXPECT_EQ(http.requests().last().method, "POST");
    // Two rows, INCLUSÃO then EXCLUSÃO, one per post.
    const db::Result log = logRows(QStringLiteral("700"));
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(log.value(1, QStringLiteral("identificador")).toString(), QStringLiteral("EXCLUSÃO"));
}

TEST_F(DocumentosTest, OrdersWithoutHeadingAndIdsThatAreNotNumbers)
{
    order(800, 5);      // line of type E
    order(801, 1, "C"); // a reclassification order
    // One module serves every id below.
    TOrdem_Producao modulo(db());
    // A line of type E, a reclassification order, a non-numeric id and an empty id all return the
    // same "not found" text with the id appended, without raising.
    for (const char* id : {"800", "801", "12a", ""}) {
        EXPECT_EQ(modulo.Post_Ordem_Producao(QString::fromLatin1(id), QStringLiteral("I"), QStringLiteral("N")),
                  QStringLiteral("Não foi localizado a Ordem de Produção ") + QString::fromLatin1(id));
    }
    // Nothing was posted or logged for any of them.
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(logRows().rowCount(), 0);

    // the dispatch falls back to the list's current order for the weighing check only
    order(802, 1);
    sql("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (5802, 802, 5);"
        "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)"
        " VALUES (802, 5802, 5, 10)");
    // PossuiPesagemDesossa is true for order 802 after the insert and false for 0.
    EXPECT_TRUE(PossuiPesagemDesossa(db(), 802));
    EXPECT_FALSE(PossuiPesagemDesossa(db(), 0));
    try {
        // The text id "x802" cannot be read while the numeric 802 drives the weighing check. The
        // failure is raised as "Erro ao comunicar com o WebHooks", a space, a carriage return and
        // the module's message.
        EnviaWebhooksOP(db(), QStringLiteral("x802"), QStringLiteral("I"), QStringLiteral("P"), 802);
        FAIL() << "an order that cannot be read was accepted";
    } catch (const WebhookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks \rNão foi localizado a Ordem de Produção x802"));
    }
    // Nothing reached the server.
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(DocumentosTest, NothingIsSentForResourcesThatAreNotConfigured)
{
    order(900, 1, "P");
    order(901, 1, "C");
    // Gives order 900 a weighing, so the "P" dispatch has one to find.
    sql("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (5900, 900, 5);"
        "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)"
        " VALUES (900, 5900, 5, 10)");
    // an API without URL, then resources under other names
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = NULL"));
    // With no URL, both dispatches return without raising.
    EnviaWebhooksOP(db(), QStringLiteral("900"), QStringLiteral("I"), QStringLiteral("P"));
    EnviaWebhooksOP(db(), QStringLiteral("901"), QStringLiteral("I"), QStringLiteral("C"));
    // Post_Ordem_Producao even returns "OK" while sending nothing.
    EXPECT_EQ(TOrdem_Producao(db()).Post_Ordem_Producao(QStringLiteral("900"), QStringLiteral("I"), QStringLiteral("N")),
              QStringLiteral("OK"));
    // The URL is restored, but every resource is renamed with the "Antigo" suffix, so none matches
    // the names the dispatch looks for.
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = :url"), {{QStringLiteral("url"), http.baseUrl()}});
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_recurso SET nome_recurso = nome_recurso || 'Antigo'"));
    EnviaWebhooksOP(db(), QStringLiteral("900"), QStringLiteral("I"), QStringLiteral("P"));
    EnviaWebhooksOP(db(), QStringLiteral("901"), QStringLiteral("D"), QStringLiteral("C"));
    // Post_Reclassificacao with type "EP" also returns "OK" without sending.
    EXPECT_EQ(TReclassificacao(db()).Post_Reclassificacao(QStringLiteral("900"), QStringLiteral("I"), QStringLiteral("EP"),
                                                          QStringLiteral("N")),
              QStringLiteral("OK"));
    // Neither setup posted or logged anything.
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(logRows().rowCount(), 0);
}

// A reclassification order: raw material of a material with an EFD item type against the items
// made and their lots.
TEST_F(DocumentosTest, ReclassificationOrderDocument)
{
    // Operation "C" makes this a reclassification order.
    order(1000, 1, "C");
    // The order's product 1 is the origin, 101. Item 10's two lots, 10 + 15.5, give destination
    // 201 with 2 and 25.5 in warehouse 30. Item 11's lots split by warehouse into 202 with 6 in 10
    // and 4 in 30. Item 1 is the origin product itself and is left out.
    sql(R"SQL(
      INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (51000, 1000, 1);
      INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)
        VALUES (10001, 1000, 10), (10002, 1000, 1), (10003, 1000, 11);
      INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, codigo_almoxarifado, peso)
        VALUES (91001, 1000, 10, 30, 10), (91002, 1000, 10, 30, 15.5), (91003, 1000, 1, 30, 8),
               (91004, 1000, 11, 30, 4), (91005, 1000, 11, 10, 6);
    )SQL");
    http.enqueue(200, kOk);
    EnviaWebhooksOP(db(), QStringLiteral("1000"), QStringLiteral("I"), QStringLiteral("C"));
    ASSERT_EQ(http.requests().size(), 1);
    // Posted to the reclassification path. "documento" is "OP" plus the order id and "data" is the
    // order's creation time. Product codes are strings, and each address is a single space.
    EXPECT_EQ(http.requests()[0].target, "/webhooks/reclassificacao");
    EXPECT_EQ(http.requests()[0].body,
              QByteArray(R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":1000,"dados":{)"
                         R"("codigo_empresa":1,"data":"2024-03-05 07:00:00","documento":"OP1000","itens":[)"
                         R"({"codigo_produto_origem":"101","codigo_almoxarifado_origem":30,"id_endereco_origem":" ",)"
                         R"("codigo_produto_destino":"201","codigo_almoxarifado_destino":30,"id_endereco_destino":" ",)"
                         R"("quantidade":2,"peso":25.5},)"
                         R"({"codigo_produto_origem":"101","codigo_almoxarifado_origem":10,"id_endereco_origem":" ",)"
                         R"("codigo_produto_destino":"202","codigo_almoxarifado_destino":10,"id_endereco_destino":" ",)"
                         R"("quantidade":1,"peso":6},)"
                         R"({"codigo_produto_origem":"101","codigo_almoxarifado_origem":30,"id_endereco_origem":" ",)"
                         R"("codigo_produto_destino":"202","codigo_almoxarifado_destino":30,"id_endereco_destino":" ",)"
                         R"("quantidade":1,"peso":4}]}})"));
    const db::Result log = logRows(QStringLiteral("1000"));
    ASSERT_EQ(log.rowCount(), 1);
    // Logged under the reclassification resource.
    EXPECT_EQ(log.value(0, QStringLiteral("id_integracao_recurso")).toInt(), kRecursoReclassificacao);

    // reopening: "delete", logged as a deletion
    http.enqueue(200, kOk);
    // Operation "D" posts "delete" and logs EXCLUSÃO as the second row.
    EnviaWebhooksOP(db(), QStringLiteral("1000"), QStringLiteral("D"), QStringLiteral("C"));
    EXPECT_EQ(Json::parse(http.requests().last().body.toStdString())["operacao"], "delete");
    EXPECT_EQ(logRows(QStringLiteral("1000")).value(1, QStringLiteral("identificador")).toString(), QStringLiteral("EXCLUSÃO"));
}

TEST_F(DocumentosTest, ReclassificationWithoutItemFailsAndSendsNothing)
{
    // the only pair turns a product into itself
    order(1100, 1, "C");
    // The origin and the order's only item share sequence 1.
    sql("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (51100, 1100, 1);"
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (11001, 1100, 1);"
        "INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, codigo_almoxarifado, peso)"
        " VALUES (91101, 1100, 1, 30, 10)");
    // The item check raises with the dispatch prefix and the order id at the end.
    try {
        EnviaWebhooksOP(db(), QStringLiteral("1100"), QStringLiteral("I"), QStringLiteral("C"));
        FAIL() << "a reclassification without item was accepted";
    } catch (const WebhookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks \rNão foi encontrado o item para a "
                                              "Reclassificacao informada: 1100"));
    }
    // raw material of a material without EFD item type: no heading, nothing to send
    order(1101, 1, "C");
    sql("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (51101, 1101, 14);"
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (11011, 1101, 10);"
        "INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, codigo_almoxarifado, peso)"
        " VALUES (91111, 1101, 10, 30, 10)");
    // Returns without raising.
    EnviaWebhooksOP(db(), QStringLiteral("1101"), QStringLiteral("I"), QStringLiteral("C"));
    EXPECT_TRUE(http.requests().isEmpty());
    // Together with the 1100 failure above, nothing was posted or logged at all.
    EXPECT_EQ(logRows().rowCount(), 0);
}

// A production order whose deboning weighed the parent of a composition: the reclassification
// document of type "EP" goes first, read on the shared connection inside the caller's
// transaction; the order document follows, read on the integration session, which sees only
// what was committed.
TEST_F(DocumentosTest, CompositionWeighingsPostTheEpDocumentThenTheOrder)
{
    order(1200, 1, "P", "NULL");
    // The EP document counts movements 1 and 2: quantity 2, weight 30.5 + 20 = 50.5. Movements 3
    // to 6 each differ from those in one column only: movement type, operation, document or
    // quantity.
    sql(R"SQL(
      INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (51200, 1200, 5);
      INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
        VALUES (1201, 51200, 5, 30.5), (1202, 51200, 5, 20), (1203, 51200, 5, 7);
      INSERT INTO olven_ven.conta_corrente_produto (id_conta_corrente_produto, codigo_empresa, codigo_almoxarifado,
          sequencial_produto, codigo_tipo_movimentacao, operacao, documento, quantidade, quantidade2, id_pesagem_desossa)
        VALUES (1, 1, 40, 6, 1, 'S', '1200', 1, 30.5, 1201),
               (2, 1, 40, 6, 1, 'S', '1200', 1, 20, 1202),
               (3, 1, 40, 6, 2, 'S', '1200', 1, 7, 1203),
               (4, 1, 40, 6, 1, 'E', '1200', 1, 7, 1203),
               (5, 1, 40, 6, 1, 'S', '999', 1, 7, 1203),
               (6, 1, 40, 6, 1, 'S', '1200', 0, 7, 1203);
    )SQL");
    // A closing and an earlier creation time are written inside the caller's uncommitted
    // transaction.
    db().startTransaction();
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_encerramento = '2024-03-06 10:00' WHERE id_tabela_pcp = 1200"));
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_criacao = '2024-03-04 06:00' WHERE id_tabela_pcp = 1200"));
    http.enqueue(200, kOk);
    http.enqueue(200, kOk);
    // The dispatch posts both documents inside that transaction, and the rollback afterwards
    // undoes both updates.
    EnviaWebhooksOP(db(), QStringLiteral("1200"), QStringLiteral("I"), QStringLiteral("P"));
    db().rollback();

    const auto got = http.requests();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].target, "/webhooks/reclassificacao");
    // "data" carries the creation time set in the open transaction, and "documento" is "EP" plus
    // the order id.
    EXPECT_EQ(got[0].body,
              QByteArray(R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":1200,"dados":{)"
                         R"("codigo_empresa":1,"data":"2024-03-04 06:00:00","documento":"EP1200","itens":[)"
                         R"({"codigo_produto_origem":"1300","codigo_almoxarifado_origem":40,"id_endereco_origem":" ",)"
                         R"("codigo_produto_destino":"105","codigo_almoxarifado_destino":40,"id_endereco_destino":" ",)"
                         R"("quantidade":2,"peso":50.5}]}})"));
    EXPECT_EQ(got[1].target, "/webhooks/ordemproducao");
    const Json ordem = Json::parse(got[1].body.toStdString());
    EXPECT_EQ(ordem["dados"]["data_producao"], nullptr); // the closing is not committed yet
    // Raw material counts all three weighings of the parent, 30.5 + 20 + 7 = 57.5, not only the
    // two in the EP document.
    EXPECT_EQ(ordem["dados"]["materia_prima"].dump(),
              R"([{"codigo":1001,"quantidade":3,"peso":57.5,"almoxarifado":40,"tipo":"M","id_processo":null}])");
    // both exchanges stay logged although the caller rolled back
    EXPECT_EQ(logRows(QStringLiteral("1200")).rowCount(), 2);

    // weighings of products that are parents of no composition: only the order document
    sql("UPDATE olven_pec.pesagem_desossa SET sequencial_produto = 1 WHERE id_ordem_producao = 51200");
    http.enqueue(200, kOk);
    EnviaWebhooksOP(db(), QStringLiteral("1200"), QStringLiteral("I"), QStringLiteral("P"));
    ASSERT_EQ(http.requests().size(), 3);
    EXPECT_EQ(http.requests()[2].target, "/webhooks/ordemproducao");
}

TEST_F(DocumentosTest, ARefusalRaisesWithTheServiceMessage)
{
    // A closed deboning order with no items.
    order(1300, 1);
    // HTTP 200 that carries a refusal.
    http.enqueue(200, R"({"status":"ERRO","message":"Ordem sem produtos"})");
    db().startTransaction();
    try {
        EnviaWebhooksOP(db(), QStringLiteral("1300"), QStringLiteral("I"), QStringLiteral("P"));
        FAIL() << "the refusal was not raised";
    } catch (const WebhookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks \rOrdem sem produtos"));
    }
    db().rollback();
    // The answered row and the refusal row are both kept after the rollback.
    EXPECT_EQ(logRows(QStringLiteral("1300")).rowCount(), 2);

    // an error status hands the service's body up as the reason
    http.enqueue(500, "servidor fora");
    try {
        // Operation "D" this time. The raised text is the prefix followed by the body.
        EnviaWebhooksOP(db(), QStringLiteral("1300"), QStringLiteral("D"), QStringLiteral("P"));
        FAIL();
    } catch (const WebhookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks \rservidor fora"));
    }
}

// An error status is a refusal for the dispatch too, whatever the body says.
TEST_F(DocumentosTest, AnErrorStatusIsRaisedEvenWithAnAcceptingBody)
{
    order(1400, 1);
    // A 500 with an accepting JSON body and a 503 with a bare "OK".
    const std::pair<int, QByteArray> answers[] = {{500, R"({"status":"OK","message":"aceito"})"}, {503, "OK"}};
    for (const auto& [status, body] : answers) {
        http.enqueue(status, body);
        // Each must raise WebhookError even though the HTTP exchange completed.
        EXPECT_THROW(EnviaWebhooksOP(db(), QStringLiteral("1400"), QStringLiteral("I"), QStringLiteral("P")), WebhookError)
            << status;
    }
    // Both were sent before the status was judged.
    EXPECT_EQ(http.requests().size(), 2);
    const db::Result log = logRows(QStringLiteral("1400"));
    // One row per exchange, unlike the two left by a 200 refusal. The later 503 row stays server
    // pending.
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.value(1, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Pendente (Servidor)"));
    EXPECT_EQ(log.value(1, QStringLiteral("resolve_integracao")).toInt(), 1);
}

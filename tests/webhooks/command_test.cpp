// pcp-db webhook preview|send: the operators' command line.

#include "webhook_fixture.h"

#include <QFile>
#include <QProcess>

using namespace pcp;
using namespace pcp::test;

namespace {

// Result of one pcp-db run. The code stays -1, and out and err stay empty, when the run does not
// end within the minute pcpDb waits.
struct CommandRun {
    int code = -1;
    QString out, err;
};

} // namespace

class WebhookCommandTest : public WebhookTest {
protected:
    void SetUp() override
    {
        WebhookTest::SetUp();
        // Loads master data from the source tree, then sets API credentials pointing at the local
        // HTTP server. It then inserts order 100 with one item of product 14 and one input lot,
        // the order the tests preview and send.
        QFile f(QStringLiteral(PCP_SOURCE_DIR "/tests/webhooks/master_data.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db().execScript(QString::fromUtf8(f.readAll()));
        configureApi(http.baseUrl(), QStringLiteral("operador"), QStringLiteral("Segredo-Do-Servico"));
        db().execScript(QStringLiteral(
            "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, operacao, id_linha_producao, data_programacao)"
            " VALUES (100, 1, 'P', 1, '2024-03-05');"
            "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (1, 100, 14);"
            "INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, codigo_almoxarifado, peso)"
            " VALUES (1, 100, 14, 10, 2.5)"));
    }

    // Runs pcp-db as the cluster admin on this test's clone, with PCP_WEBHOOK_TIMEOUT set to 15 in
    // its environment.
    CommandRun pcpDb(const QStringList& args)
    {
        const ServerInfo& s = server();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), s.password); // the account never travels on the command line
        env.insert(QStringLiteral("PCP_WEBHOOK_TIMEOUT"), QStringLiteral("15"));
        p.setProcessEnvironment(env);
        // Every run goes through the webhook subcommand, with args after it, e.g. preview 100 --op
        // D.
        p.start(QStringLiteral(PCP_BINARY_DIR "/pcp-db"),
                QStringList{QStringLiteral("--db"),
                            QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(s.host, s.port, databaseName(), s.user),
                            QStringLiteral("webhook")} +
                    args);
        CommandRun r;
        if (!p.waitForFinished(60000)) return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    HttpTestServer http;
};

TEST_F(WebhookCommandTest, PreviewPrintsTheDocumentsAndSendsNothing)
{
    // Op D previews a delete. The output is a header line naming the resource, then the JSON
    // document, which is parsed from just after the first newline.
    const CommandRun r = pcpDb({QStringLiteral("preview"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("D")});
    ASSERT_EQ(r.code, 0) << str(r.err);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("# resource OrdemProducao (OP)\n{\n"))) << str(r.out);
    const Json doc = Json::parse(r.out.mid(r.out.indexOf(u'\n') + 1).toStdString());
    EXPECT_EQ(doc["operacao"], "delete");
    EXPECT_EQ(doc["dados"]["produtos"][0]["produto"], 205);
    // Preview must neither reach the server nor write a log row, and the service password must
    // never appear in either stream.
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(logRows().rowCount(), 0);
    EXPECT_FALSE((r.out + r.err).contains(QLatin1String("Segredo")));
}

TEST_F(WebhookCommandTest, SendPostsLogsAndReportsWithoutSecrets)
{
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    CommandRun r = pcpDb({QStringLiteral("send"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("I")});
    ASSERT_EQ(r.code, 0) << str(r.err);
    ASSERT_EQ(http.requests().size(), 1);
    // The service account goes in a Basic header, base64 of user:password, which the output must
    // still never show.
    EXPECT_EQ(http.requests()[0].headers.value("authorization"),
              "Basic " + QByteArray("operador:Segredo-Do-Servico").toBase64());
    EXPECT_TRUE(r.out.contains(QStringLiteral("OrdemProducao INCLUSÃO Integração Concluida"))) << str(r.out);
    EXPECT_EQ(logRows(QStringLiteral("100")).rowCount(), 1);

    // A 403 reply turns into exit code 1, an error message on stderr and a pending status on
    // stdout.
    http.enqueue(403, "");
    r = pcpDb({QStringLiteral("send"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("D")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro ao comunicar com o WebHooks \n"))) << str(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("403 : Permissão negada"))) << str(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("EXCLUSÃO Integração Pendente (Cliente)"))) << str(r.out);
    EXPECT_FALSE((r.out + r.err).contains(QLatin1String("Segredo")));
    EXPECT_FALSE((r.out + r.err).contains(server().password));

    // Order 999, which SetUp does not create, also gives exit code 1; an unknown operation X gives
    // exit code 2, apart from send failures.
    r = pcpDb({QStringLiteral("send"), QStringLiteral("999"), QStringLiteral("--op"), QStringLiteral("I")});
    EXPECT_EQ(r.code, 1);
    r = pcpDb({QStringLiteral("send"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("X")});
    EXPECT_EQ(r.code, 2);
}

// preview prints exactly what send posts: a reclassification order whose "Reclassificacao"
// resource is not enabled posts nothing, so nothing is previewed; once enabled, the document
// previewed is the one posted.
TEST_F(WebhookCommandTest, PreviewShowsWhatSendPosts)
{
    // Order 200 is a reclassification order with one production order, item and lot. Renaming the
    // resource row leaves no resource named Reclassificacao, so neither command has anything to
    // post.
    db().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, operacao, id_linha_producao, data_programacao,"
        " data_criacao) VALUES (200, 1, 'C', 1, '2024-03-05', '2024-03-05 07:00:00');"
        "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (5200, 200, 1);"
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (2001, 200, 10);"
        "INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, codigo_almoxarifado, peso)"
        " VALUES (2001, 200, 10, 30, 12.5);"
        "UPDATE olven_mat.integracao_recurso SET nome_recurso = 'ReclassificacaoAntiga'"
        " WHERE nome_recurso = 'Reclassificacao'"));
    const QStringList preview{QStringLiteral("preview"), QStringLiteral("200"), QStringLiteral("--op"), QStringLiteral("I")};
    const QStringList send{QStringLiteral("send"), QStringLiteral("200"), QStringLiteral("--op"), QStringLiteral("I")};

    // With no resource, preview and send both exit 0 with a one-line notice, and nothing is
    // requested or logged.
    CommandRun r = pcpDb(preview);
    ASSERT_EQ(r.code, 0) << str(r.err);
    EXPECT_EQ(r.out, QStringLiteral("no document would be sent for order 200\n"));
    r = pcpDb(send);
    EXPECT_EQ(r.code, 0) << str(r.err);
    EXPECT_EQ(r.out, QStringLiteral("no document was sent for order 200\n"));
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(logRows().rowCount(), 0);

    // Restoring the name enables the resource again for the second half.
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_recurso SET nome_recurso = 'Reclassificacao'"
                             " WHERE nome_recurso = 'ReclassificacaoAntiga'"));
    r = pcpDb(preview);
    ASSERT_EQ(r.code, 0) << str(r.err);
    const QString cabecalho = QStringLiteral("# resource Reclassificacao (OP)\n");
    ASSERT_TRUE(r.out.startsWith(cabecalho)) << str(r.out);
    // The previewed document is parsed after the header and later compared, re-serialized with
    // jsonText, to the body actually posted.
    const Json previsto = Json::parse(r.out.mid(cabecalho.size()).toStdString());
    EXPECT_EQ(previsto["dados"]["documento"], "OP200");
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    r = pcpDb(send);
    ASSERT_EQ(r.code, 0) << str(r.err);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("webhooks of order 200 (I) accepted\n"))) << str(r.out);
    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_EQ(http.requests()[0].target, "/webhooks/reclassificacao");
    EXPECT_EQ(http.requests()[0].body, jsonText(previsto));
}

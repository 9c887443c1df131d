// TConexao: the request to the integration service, its status classes and the exchange log.

#include "webhook_fixture.h"
#include "webhooks/http_client.h"

using namespace pcp;
using namespace pcp::test;

namespace {

// Builds the document that request posts. id_integracao is the key parsed with std::stoll, so
// every key passed in must be numeric text. The non-ASCII "texto" value means the byte-for-byte
// comparisons of json_envio and of the received body also cover the UTF-8 encoding.
Json documento(const char* id)
{
    Json j = Json::object();
    j["documento"] = "OP";
    j["operacao"] = "insert";
    j["id_integracao"] = std::stoll(id);
    j["texto"] = "ação";
    return j;
}

// Service path of the order resource. The server records it as the request target
// "/webhooks/ordemproducao", and RetornaNomeRecurso maps it back to "OrdemProducao" ignoring case.
const QString kServico = QStringLiteral("webhooks/ordemproducao");
const QString kApiNome = QStringLiteral("BrivantaWebhooks");
// Exact text expected when an answer lacks the "status" and "message" members, including when
// there is no answer body at all. It is checked both as the raised message and as
// mensagem_retorno.
const QString kForaDoPadrao = QStringLiteral(
    "Atenção Json fora do padrão esperado pelo Brivanta ERP! Campos esperados: status e message, por favor verifique!");

// Holds what one exchange produced. result stays empty when RequestJson throws and error stays
// empty when it returns. status starts at -1 so a test can tell that RequestJson wrote the HTTP
// status through its reference parameter.
struct Outcome {
    QString result;
    QString error;
    bool threw = false;
    int status = -1;
};

// Runs one RequestJson call. The log method and operation both default to "I", which is logged as
// INCLUSÃO, and the service defaults to the order path. Only WebhookError is caught, so any other
// exception escapes and fails the test.
Outcome request(TConexao& c, const char* id, const QString& metodoLog = QStringLiteral("I"),
                const QString& operacao = QStringLiteral("I"), const QString& servico = kServico)
{
    Outcome o;
    try {
        // o.status is passed by reference and filled by RequestJson. The document is rebuilt from
        // the same id, so tests can compare json_envio and the received body against
        // documento(key).
        o.result = c.RequestJson(kApiNome, operacao, servico, QString::fromLatin1(id), documento(id), o.status,
                                 metodoLog, QStringLiteral("N"));
    } catch (const WebhookError& e) {
        o.threw = true;
        o.error = e.message();
    }
    return o;
}

} // namespace

// The scripted server is a fixture member, so each test gets a fresh one. Answers queued with
// enqueue are used one per request, in order, and requests() returns everything that arrived.
class ConexaoTest : public WebhookTest {
protected:
    HttpTestServer http;
};

TEST_F(ConexaoTest, OpensItsOwnSessionWithTheHostAccountAndRole)
{
    // Writes the base URL into the API configuration that TConexao reads for every exchange.
    configureApi(http.baseUrl());
    // TConexao opens its own session from db()'s parameters. The checks show the login role, a
    // lock_timeout of 10s, company 1 as the package returns it, and a backend pid different from
    // the shared connection's.
    TConexao c(db());
    EXPECT_EQ(c.Conexao().scalar(QStringLiteral("SELECT current_user")).toString(), QStringLiteral("olven_user"));
    EXPECT_EQ(c.Conexao().scalar(QStringLiteral("SELECT current_setting('lock_timeout')")).toString(), QStringLiteral("10s"));
    EXPECT_EQ(c.Conexao().scalar(QStringLiteral("SELECT pkg_olven.get_empresa()")).toInt(), 1);
    // The different pid is what later tests rely on: log rows outlive a rollback on db() and are
    // still written while db()'s transaction is aborted.
    EXPECT_NE(c.Conexao().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(),
              db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());

    // a wrong password fails the creation, and the message never carries the password
    QStringList params = db().params();
    // replaceInStrings applies the anchored pattern to each parameter separately, so only the
    // PASSWORD entry changes and the other connection parameters stay as they were.
    params.replaceInStrings(QRegularExpression(QStringLiteral("^PASSWORD=.*$")), QStringLiteral("PASSWORD=Wr0ngSecret"));
    db().setParams(params);
    try {
        // Construction itself must throw. Any std::exception is accepted, and the only check is
        // that its text does not carry the wrong password.
        TConexao bad(db());
        FAIL() << "connected with a wrong password";
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1String("Wr0ngSecret")));
    }
}

TEST_F(ConexaoTest, LookupsOfResourcesServicesAndMethods)
{
    configureApi(http.baseUrl());
    addResource(12, QStringLiteral("SemUrl"), QStringLiteral("x/semurl"));
    TConexao c(db());
    // RecursoHabilitado matches the API and resource names ignoring case. It needs the whole
    // resource name, so the prefix "Ordem" fails, and it also fails for an unknown API name.
    EXPECT_TRUE(c.RecursoHabilitado(QStringLiteral("brivanta"), QStringLiteral("ordemproducao")));
    EXPECT_FALSE(c.RecursoHabilitado(QStringLiteral("Outra"), QStringLiteral("OrdemProducao")));
    EXPECT_FALSE(c.RecursoHabilitado(kApiNome, QStringLiteral("Ordem")));
    // RetornaNomeServico turns a resource name, in any case, into its service path. With no match
    // it returns its input unchanged, as "Nenhum" shows.
    EXPECT_EQ(c.RetornaNomeServico(kApiNome, QStringLiteral("RECLASSIFICACAO")), QStringLiteral("webhooks/reclassificacao"));
    EXPECT_EQ(c.RetornaNomeServico(kApiNome, QStringLiteral("Nenhum")), QStringLiteral("Nenhum"));
    // RetornaNomeRecurso is the reverse lookup. It also ignores case and likewise returns an
    // unknown service path as given.
    EXPECT_EQ(c.RetornaNomeRecurso(kApiNome, QStringLiteral("WEBHOOKS/ORDEMPRODUCAO")), QStringLiteral("OrdemProducao"));
    EXPECT_EQ(c.RetornaNomeRecurso(kApiNome, QStringLiteral("webhooks/x")), QStringLiteral("webhooks/x"));

    // With every API URL cleared, the enabled check fails and the service lookup falls back to its
    // input. Both lookups therefore consider only resources whose API has a URL.
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = NULL"));
    EXPECT_FALSE(c.RecursoHabilitado(kApiNome, QStringLiteral("OrdemProducao")));
    EXPECT_EQ(c.RetornaNomeServico(kApiNome, QStringLiteral("OrdemProducao")), QStringLiteral("OrdemProducao"));

    // RetornaOperacao maps "D" to delete and "Inclui" to insert. An unrecognised value such as "x"
    // becomes update.
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("D")), QStringLiteral("delete"));
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("Inclui")), QStringLiteral("insert"));
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("x")), QStringLiteral("update"));
    // Codes traced here are I 0, U 1, G 2, D 3 and P 4. The empty string also yields 4, the same
    // code as "P".
    const std::vector<std::pair<const char*, int>> metodos{{"I", 0}, {"U", 1}, {"G", 2}, {"D", 3}, {"P", 4}, {"", 4}};
    for (const auto& [letra, codigo] : metodos) EXPECT_EQ(TConexao::RetornaMetodo(QString::fromLatin1(letra)), codigo) << letra;

    // RetornaSequencial returns the next positive value. A missing sequence raises WebhookError,
    // and its message repeats the name exactly as passed, uppercase included.
    EXPECT_GT(c.RetornaSequencial(QStringLiteral("OLVEN_MAT.SQ_INTEGRACAO_LOG")), 0);
    try {
        c.RetornaSequencial(QStringLiteral("OLVEN_MAT.SQ_NAO_EXISTE"));
        FAIL();
    } catch (const WebhookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence OLVEN_MAT.SQ_NAO_EXISTE não existe!"));
    }
}

// Every status class: what the caller gets, and the log row and resource message it leaves.
TEST_F(ConexaoTest, StatusClassesAndTheirLogRows)
{
    // A trailing slash is appended to the base URL. The target checked after the loop shows that
    // exactly one slash still separates the URL from the service path.
    configureApi(http.baseUrl() + u'/');
    // For a 403 with a whitespace-only body, the result is a synthesized error document. It has
    // the fixed errorCode "404" and a message built from the status, " : " and a Portuguese
    // reason.
    const QString erro403 = QStringLiteral(R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})");
    const QString pendencias = QStringLiteral("Integração com pendências");
    // key is both the document id and the log key. situacao, resolve (resolve_integracao),
    // jsonRetorno and ultimaMensagem describe the single log row and the resource's last message
    // after that exchange.
    struct Case {
        const char* key;
        int status;
        QByteArray body;
        QString result;        // returned (when it does not throw)
        QString situacao;
        int resolve;
        QString jsonRetorno;   // empty: null
        QString ultimaMensagem;
    };
    // 200, 201 and 299 log "Integração Concluida" with resolve 0. A top-level "status" of OK
    // returns "OK"; 299, which has none, returns the body as is. "mensagem" is stored renamed to
    // "message", and when both are present both keys are stored as "message". Other statuses
    // return the body, the 403 synthesis or, for 414 with an empty body, a null string, and they
    // leave json_retorno null with resolve 1. 3xx and 4xx are client pending except 415, 500 and
    // 511 are server pending, and 415 and 512 are unknown.
    const std::vector<Case> cases{
        {"101", 200, R"({"status":"OK","mensagem":"gravado"})", QStringLiteral("OK"),
         QStringLiteral("Integração Concluida"), 0, QStringLiteral(R"({"status":"OK","message":"gravado"})"),
         QStringLiteral("Integração OK")},
        {"102", 201, R"({"status":"OK","message":"x","mensagem":"y"})", QStringLiteral("OK"),
         QStringLiteral("Integração Concluida"), 0, QStringLiteral(R"({"status":"OK","message":"x","message":"y"})"),
         QStringLiteral("Integração OK")},
        {"103", 299, R"({"message":"sem status","dados":{"status":"x"}})",
         QStringLiteral(R"({"message":"sem status","dados":{"status":"x"}})"), QStringLiteral("Integração Concluida"), 0,
         QStringLiteral(R"({"message":"sem status","dados":{"status":"x"}})"), QStringLiteral("Integração OK")},
        {"104", 301, "movido", QStringLiteral("movido"), QStringLiteral("Integração Pendente (Cliente)"), 1, {}, pendencias},
        {"105", 404, R"({"status":"ERRO","message":"rota"})", QStringLiteral(R"({"status":"ERRO","message":"rota"})"),
         QStringLiteral("Integração Pendente (Cliente)"), 1, {}, pendencias},
        {"106", 403, " \r\n ", erro403, QStringLiteral("Integração Pendente (Cliente)"), 1, {}, pendencias},
        {"107", 403, "negado", QStringLiteral("negado"), QStringLiteral("Integração Pendente (Cliente)"), 1, {}, pendencias},
        {"108", 414, "", QString(), QStringLiteral("Integração Pendente (Cliente)"), 1, {}, pendencias},
        {"109", 415, "tipo", QStringLiteral("tipo"), QStringLiteral("ERRO DESCONHECIDO"), 1, {}, pendencias},
        {"110", 500, "falhou", QStringLiteral("falhou"), QStringLiteral("Integração Pendente (Servidor)"), 1, {}, pendencias},
        {"111", 511, "x", QStringLiteral("x"), QStringLiteral("Integração Pendente (Servidor)"), 1, {}, pendencias},
        {"112", 512, "y", QStringLiteral("y"), QStringLiteral("ERRO DESCONHECIDO"), 1, {}, pendencias},
    };
    // One connection serves every case. Each iteration queues exactly one answer, and distinct
    // keys keep each case's log rows apart.
    TConexao c(db());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        http.enqueue(k.status, k.body);
        const Outcome o = request(c, k.key);
        // None of these statuses raises: a non-2xx status is reported through the result, the
        // status and the log, not as an exception. The ASSERT stops at the first case that throws.
        ASSERT_FALSE(o.threw) << str(o.error);
        EXPECT_EQ(o.result, k.result);
        EXPECT_EQ(o.status, k.status);
        // logRows filters the log by key. Each exchange here leaves exactly one row, tied to the
        // order resource kRecursoOrdem.
        const db::Result rows = logRows(QString::fromLatin1(k.key));
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.value(0, QStringLiteral("id_integracao_recurso")).toInt(), kRecursoOrdem);
        // Comes from the default log method "I".
        EXPECT_EQ(rows.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("INCLUSÃO"));
        EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), k.situacao);
        EXPECT_EQ(rows.value(0, QStringLiteral("resolve_integracao")).toInt(), k.resolve);
        // An empty expected QString stands for a null column, since the null value's toString is
        // empty. mensagem_retorno matches json_retorno in every case of this table.
        EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), k.jsonRetorno);
        EXPECT_EQ(rows.value(0, QStringLiteral("mensagem_retorno")).toString(), k.jsonRetorno);
        // json_envio keeps the sent document in the serialization that jsonText produces, so
        // rebuilding the document from the key must match byte for byte.
        EXPECT_EQ(rows.value(0, QStringLiteral("json_envio")).toString(),
                  QString::fromUtf8(jsonText(documento(k.key))));
        // No row here resolves an earlier one, because every key is new.
        EXPECT_TRUE(rows.value(0, QStringLiteral("id_resolve_integracao")).isNull());
        EXPECT_TRUE(rows.value(0, QStringLiteral("timestamp_log")).toDateTime().isValid());
        // The resource's last message is rewritten after each exchange: "Integração OK" after a
        // 2xx, "Integração com pendências" after the others.
        EXPECT_EQ(resource(kRecursoOrdem).value(0, QStringLiteral("ultima_mensagem")).toString(), k.ultimaMensagem);
    }
    // the URL lost its trailing slash; the service path follows one slash
    const auto got = http.requests();
    // Exactly one request per case, so neither error statuses nor unknown classes are retried.
    ASSERT_EQ(got.size(), qsizetype(cases.size()));
    EXPECT_EQ(got[0].target, "/webhooks/ordemproducao");
    // The configured account travels as a Basic authorization header built from user, colon and
    // password.
    EXPECT_EQ(got[0].headers.value("authorization"), "Basic " + QByteArray("integra:s3nha").toBase64());
    EXPECT_EQ(got[0].body, jsonText(documento("101")));
    // The exchanges also leave a valid timestamp in the resource's ponteiro_integracao.
    EXPECT_TRUE(resource(kRecursoOrdem).value(0, QStringLiteral("ponteiro_integracao")).toDateTime().isValid());
}

TEST_F(ConexaoTest, FailuresAreLoggedAndRaised)
{
    configureApi(http.baseUrl());
    TConexao c(db());

    // the service answers OK at the HTTP level but refuses the document: two rows
    http.enqueue(200, R"({"status":"ERRO","message":"falta"})");
    // The call raises with the service's message exactly as received.
    Outcome o = request(c, "201");
    ASSERT_TRUE(o.threw);
    EXPECT_EQ(o.error, QStringLiteral("falta"));
    db::Result rows = logRows(QStringLiteral("201"));
    // Two rows come from one exchange. The first records the answer as received: Concluida, the
    // raw body and resolve 0. The second records the refusal as client pending with resolve 1,
    // storing the synthesized error document with errorCode "404" and the service's message in
    // both columns.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Concluida"));
    EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), QStringLiteral(R"({"status":"ERRO","message":"falta"})"));
    EXPECT_EQ(rows.value(0, QStringLiteral("resolve_integracao")).toInt(), 0);
    EXPECT_EQ(rows.value(1, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Pendente (Cliente)"));
    EXPECT_EQ(rows.value(1, QStringLiteral("json_retorno")).toString(),
              QStringLiteral(R"({"errorCode":"404","status":"Erro","message":"falta"})"));
    EXPECT_EQ(rows.value(1, QStringLiteral("mensagem_retorno")).toString(),
              QStringLiteral(R"({"errorCode":"404","status":"Erro","message":"falta"})"));
    EXPECT_EQ(rows.value(1, QStringLiteral("resolve_integracao")).toInt(), 1);

    // an answer without "status" and "message": kept as it came, the reason in the message
    http.enqueue(200, R"({"situacao":"OK"})");
    o = request(c, "202");
    ASSERT_TRUE(o.threw);
    EXPECT_EQ(o.error, kForaDoPadrao);
    rows = logRows(QStringLiteral("202"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Pendente (Cliente)"));
    EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), QStringLiteral(R"({"situacao":"OK"})"));
    EXPECT_EQ(rows.value(0, QStringLiteral("mensagem_retorno")).toString(), kForaDoPadrao);

    // words in place but not JSON: logged as answered, then the parse failure
    http.enqueue(200, "status: OK, message: feito");
    o = request(c, "203");
    ASSERT_TRUE(o.threw);
    EXPECT_TRUE(o.error.startsWith(QStringLiteral("Resposta do serviço não é um JSON válido"))) << str(o.error);
    rows = logRows(QStringLiteral("203"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), QStringLiteral("status: OK, message: feito"));
    EXPECT_EQ(rows.value(1, QStringLiteral("json_retorno")).toString(), TConexao::RetornaJsonErro(o.error));

    // a broken HTTP answer is a transport failure
    http.enqueue(ScriptedAnswer{0, {}, {}, {}, "this is not HTTP\r\n\r\n"});
    o = request(c, "204");
    ASSERT_TRUE(o.threw);
    rows = logRows(QStringLiteral("204"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Pendente (Cliente)"));
    EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), TConexao::RetornaJsonErro(o.error));

    // methods that send nothing leave an empty answer, which is out of the expected form
    o = request(c, "205", QStringLiteral("U"), QStringLiteral("G"));
    ASSERT_TRUE(o.threw);
    EXPECT_EQ(o.error, kForaDoPadrao);
    rows = logRows(QStringLiteral("205"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("ALTERAÇÃO"));
    EXPECT_EQ(http.requests().size(), 4);
}

TEST_F(ConexaoTest, RefusedConnectionIsLoggedAsServerOffline)
{
    // closedPort gives a port with nothing listening, so the connection is refused before any HTTP
    // exchange.
    configureApi(QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort()));
    TConexao c(db());
    // Log method "D" is stored as EXCLUSÃO.
    const Outcome o = request(c, "301", QStringLiteral("D"));
    ASSERT_TRUE(o.threw);
    // Compares a fixed five-character slice of the trimmed message with the expected error number.
    EXPECT_EQ(o.error.trimmed().mid(15, 5), QStringLiteral("10061"));
    const db::Result rows = logRows(QStringLiteral("301"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("EXCLUSÃO"));
    // A refused connection gets its own situacao but still resolve 1. The resource gets "Não Houve
    // Integração" instead of the message used after answered failures.
    EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Conexão Recusada (Servidor não está online)"));
    EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), TConexao::RetornaJsonErro(o.error));
    EXPECT_EQ(rows.value(0, QStringLiteral("resolve_integracao")).toInt(), 1);
    EXPECT_EQ(resource(kRecursoOrdem).value(0, QStringLiteral("ultima_mensagem")).toString(), QStringLiteral("Não Houve Integração"));
}

TEST_F(ConexaoTest, MissingUrlOrResourceSendsOrLogsNothing)
{
    // With an empty base URL, no request is made and nothing is logged. The call returns a
    // synthesized error document instead of raising.
    configureApi(QString());
    {
        // The block scope destroys this connection before the log and request counts are read.
        TConexao c(db());
        const Outcome o = request(c, "401");
        ASSERT_FALSE(o.threw);
        EXPECT_EQ(o.result, QStringLiteral(R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})"));
    }
    EXPECT_EQ(logRows().rowCount(), 0);
    EXPECT_TRUE(http.requests().isEmpty());

    // a service path that names no resource: the exchange happens, nothing is logged
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = :url"), {{QStringLiteral("url"), http.baseUrl()}});
    TConexao c(db());
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    // "outro/servico" matches no resource. The call still posts and returns "OK", but writes no
    // log row.
    const Outcome o = request(c, "402", QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("outro/servico"));
    EXPECT_EQ(o.result, QStringLiteral("OK"));
    EXPECT_EQ(http.requests().size(), 1);
    EXPECT_EQ(logRows().rowCount(), 0);
}

TEST_F(ConexaoTest, PendingRowsAreResolvedByTheNextExchange)
{
    configureApi(http.baseUrl());
    TConexao c(db());
    // Both answers are queued up front, and each request consumes the next one.
    http.enqueue(500, "fora");
    http.enqueue(503, "fora");
    ASSERT_EQ(request(c, "501").result, QStringLiteral("fora"));
    const QDateTime ponteiro = resource(kRecursoOrdem).value(0, QStringLiteral("ponteiro_integracao")).toDateTime();
    ASSERT_TRUE(ponteiro.isValid());
    // Clearing the pointer and marking the message lets the final checks show whether a later
    // exchange writes them.
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_recurso SET ponteiro_integracao = NULL, ultima_mensagem = 'marca'"));
    // This second 501 exchange also fails. It finds the first row pending for the same key and
    // method and resolves it.
    ASSERT_EQ(request(c, "501").result, QStringLiteral("fora"));
    // another key and another operation stay pending
    http.enqueue(500, "fora");
    // A new key, then a "D" exchange on key 501. Neither has an earlier pending row with the same
    // key and method, so both stay pending.
    request(c, "502");
    http.enqueue(500, "fora");
    request(c, "501", QStringLiteral("D"));
    // Reset again after those two, because new pending exchanges do write the resource's message
    // and pointer.
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_recurso SET ponteiro_integracao = NULL, ultima_mensagem = 'marca'"));
    // A successful "I" exchange on 501 resolves the remaining pending row of that key and method.
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    ASSERT_EQ(request(c, "501").result, QStringLiteral("OK"));

    const db::Result rows = logRows(QStringLiteral("501"));
    ASSERT_EQ(rows.rowCount(), 4); // 500, 503, D 500, 200
    const qint64 first = rows.value(0, QStringLiteral("id_integracao_log")).toInt();
    const qint64 second = rows.value(1, QStringLiteral("id_integracao_log")).toInt();
    const qint64 last = rows.value(3, QStringLiteral("id_integracao_log")).toInt();
    // Resolution chain: row 0 points at row 1, the 503, which was itself a failure, and row 1
    // points at the final success. A resolved row drops resolve_integracao to 0 and records the id
    // of the exchange that resolved it.
    EXPECT_EQ(rows.value(0, QStringLiteral("resolve_integracao")).toInt(), 0);
    EXPECT_EQ(rows.value(0, QStringLiteral("id_resolve_integracao")).toInt(), second);
    EXPECT_EQ(rows.value(1, QStringLiteral("resolve_integracao")).toInt(), 0);
    EXPECT_EQ(rows.value(1, QStringLiteral("id_resolve_integracao")).toInt(), last);
    // The deletion row stays pending because its operation differs.
    EXPECT_EQ(rows.value(2, QStringLiteral("identificador")).toString(), QStringLiteral("EXCLUSÃO"));
    EXPECT_EQ(rows.value(2, QStringLiteral("resolve_integracao")).toInt(), 1);
    EXPECT_EQ(rows.value(3, QStringLiteral("resolve_integracao")).toInt(), 0);
    // The final success was never pending, so nothing points further from it.
    EXPECT_TRUE(rows.value(3, QStringLiteral("id_resolve_integracao")).isNull());
    // Log ids grow with each exchange.
    EXPECT_GT(last, first);
    // Key 502 was never followed by another exchange, so it is still pending.
    EXPECT_EQ(logRows(QStringLiteral("502")).value(0, QStringLiteral("resolve_integracao")).toInt(), 1);
    // resolving exchanges leave the resource's pointer and message alone
    EXPECT_EQ(resource(kRecursoOrdem).value(0, QStringLiteral("ultima_mensagem")).toString(), QStringLiteral("marca"));
    EXPECT_TRUE(resource(kRecursoOrdem).value(0, QStringLiteral("ponteiro_integracao")).isNull());
}

TEST_F(ConexaoTest, LogRowsSurviveARollbackOfTheCallersTransaction)
{
    configureApi(http.baseUrl());
    // Opens a transaction on the shared connection whose update holds row locks on the API rows
    // until the rollback.
    db().startTransaction();
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET nome = nome"));
    {
        TConexao c(db());
        http.enqueue(500, "fora");
        // The exchange and its log row run on the integration session, and they complete while
        // those locks are held.
        EXPECT_EQ(request(c, "601").result, QStringLiteral("fora"));
    }
    // Rolling back the shared connection leaves the log row in place, because that row was written
    // on the other session.
    db().rollback();
    const db::Result rows = logRows(QStringLiteral("601"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Pendente (Servidor)"));
}

TEST_F(ConexaoTest, ARowLockedByTheCallerFailsAfterTheLockTimeoutInsteadOfWaiting)
{
    configureApi(http.baseUrl());
    // Sets the lock timeout variable before TConexao is built. qputenv changes the process
    // environment, not only this test.
    qputenv("PCP_WEBHOOK_LOCK_TIMEOUT", "1");
    db().startTransaction();
    // The caller's open transaction now locks the resource rows that the exchange has to write.
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_recurso SET ultima_mensagem = 'ocupado'"));
    TConexao c(db());
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    // The answer is OK, yet the call raises because writing the locked row fails once the timeout
    // passes. The message mentions the lock.
    const Outcome o = request(c, "701");
    // Rolling back before the assertions releases the lock even when an ASSERT below ends the
    // test.
    db().rollback();
    ASSERT_TRUE(o.threw);
    EXPECT_TRUE(o.error.contains(QLatin1String("lock"), Qt::CaseInsensitive)) << str(o.error);
}

TEST_F(ConexaoTest, HttpsWithTheConfiguredAuthority)
{
    // A second server, this one in HTTPS mode, with a certificate from a test authority.
    HttpTestServer https(HttpTestServer::Mode::Https);
    configureApi(https.baseUrl());
    {
        TConexao c(db());
        const Outcome o = request(c, "801");
        ASSERT_TRUE(o.threw); // the test authority is not trusted by default
        // The TLS failure is logged as a client pending row, and the server records no request.
        EXPECT_EQ(logRows(QStringLiteral("801")).value(0, QStringLiteral("situacao")).toString(),
                  QStringLiteral("Integração Pendente (Cliente)"));
        EXPECT_TRUE(https.requests().isEmpty());
    }
    // Points the variable at the test authority's file before the next TConexao is built, which
    // makes the same exchange succeed.
    qputenv("PCP_WEBHOOK_CA_FILE", HttpTestServer::caFile().toLocal8Bit());
    TConexao c(db());
    https.enqueue(200, R"({"status":"OK","message":"ok"})");
    const Outcome o = request(c, "801");
    ASSERT_FALSE(o.threw) << str(o.error);
    EXPECT_EQ(o.result, QStringLiteral("OK"));
    const db::Result rows = logRows(QStringLiteral("801"));
    // The success resolves the failed attempt, so row 0 records row 1's id.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("id_resolve_integracao")).toInt(),
              rows.value(1, QStringLiteral("id_integracao_log")).toInt());
}

// The account travels only over https unless plain http is allowed: the refusal comes before
// anything is sent, is logged as a failure and raised with a message that says why.
TEST_F(ConexaoTest, AnAccountIsNotSentOverPlainHttp)
{
    // Plain-http authorization is not allowed, so an API with an account behind an http URL must
    // fail before connecting.
    qunsetenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
    configureApi(http.baseUrl());
    {
        TConexao c(db());
        const Outcome o = request(c, "1101");
        ASSERT_TRUE(o.threw);
        // The raised text is exactly kContaSomenteHttps.
        EXPECT_EQ(o.error, QString::fromUtf8(kContaSomenteHttps));
        // No request reached the server. The refusal is still logged as client pending with
        // resolve 1, and the resource gets the same message as after an answered failure.
        EXPECT_TRUE(http.requests().isEmpty());
        const db::Result rows = logRows(QStringLiteral("1101"));
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Pendente (Cliente)"));
        EXPECT_EQ(rows.value(0, QStringLiteral("json_retorno")).toString(), TConexao::RetornaJsonErro(o.error));
        EXPECT_EQ(rows.value(0, QStringLiteral("resolve_integracao")).toInt(), 1);
        EXPECT_EQ(resource(kRecursoOrdem).value(0, QStringLiteral("ultima_mensagem")).toString(),
                  QStringLiteral("Integração com pendências"));
    }
    // an API without account is reached over http
    db().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET usuario = NULL, senha = '   '"));
    TConexao c(db());
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(request(c, "1102").result, QStringLiteral("OK"));
    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_FALSE(http.requests()[0].headers.contains("authorization"));
}

// Only 2xx accepts a document: any other status is a refusal, even with a body that reads as an
// acceptance, and is logged as pending.
TEST_F(ConexaoTest, AnAnswerOutsideTwoHundredsIsARefusalWhateverItsBodySays)
{
    configureApi(http.baseUrl());
    // A body that reads as an acceptance, reused across the cases.
    const QByteArray aceito = R"({"status":"OK","message":"aceito"})";
    struct Case {
        const char* key;
        int status;
        QByteArray body;
        QString result;
        QString situacao;
    };
    // 101 and 600 fall outside the known classes and log ERRO DESCONHECIDO; 302 is client pending
    // and 500 server pending. The raw body is the result, never "OK". A body that is just "OK",
    // also after trimming " OK\r\n", becomes RetornaJsonErro of the status, " : " and that body.
    const std::vector<Case> cases{
        {"1001", 101, aceito, QString::fromUtf8(aceito), QStringLiteral("ERRO DESCONHECIDO")},
        {"1002", 302, aceito, QString::fromUtf8(aceito), QStringLiteral("Integração Pendente (Cliente)")},
        {"1003", 500, aceito, QString::fromUtf8(aceito), QStringLiteral("Integração Pendente (Servidor)")},
        {"1004", 600, aceito, QString::fromUtf8(aceito), QStringLiteral("ERRO DESCONHECIDO")},
        {"1005", 500, "OK", TConexao::RetornaJsonErro(QStringLiteral("500 : OK")),
         QStringLiteral("Integração Pendente (Servidor)")},
        {"1006", 404, " OK\r\n", TConexao::RetornaJsonErro(QStringLiteral("404 : OK")),
         QStringLiteral("Integração Pendente (Cliente)")},
    };
    TConexao c(db());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        http.enqueue(k.status, k.body);
        const Outcome o = request(c, k.key);
        // None of these raises, and the status comes back through the out parameter.
        ASSERT_FALSE(o.threw) << str(o.error);
        EXPECT_EQ(o.status, k.status);
        EXPECT_NE(o.result, QStringLiteral("OK"));
        EXPECT_EQ(o.result, k.result);
        const db::Result rows = logRows(QString::fromLatin1(k.key));
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), k.situacao);
        // Every one of these rows is left pending.
        EXPECT_EQ(rows.value(0, QStringLiteral("resolve_integracao")).toInt(), 1);
    }
    // One request each, so the status is judged only after the body has been sent.
    EXPECT_EQ(http.requests().size(), qsizetype(cases.size()));
}

// The log row's id is taken on the integration session: a transaction aborted on the shared
// connection does not keep a sent document from being logged.
TEST_F(ConexaoTest, AnAbortedSharedTransactionDoesNotKeepTheExchangeFromTheLog)
{
    configureApi(http.baseUrl());
    // Draws nextval on the shared connection, outside any transaction, so the next two exchanges
    // should get ids one and two above it. This holds only while nothing else draws from the
    // sequence.
    const qint64 anterior = db().scalar(QStringLiteral("SELECT nextval('olven_mat.sq_integracao_log')")).toInt();
    db().startTransaction();
    // Division by zero aborts the transaction, and libpq reports PQTRANS_INERROR. From then on,
    // PostgreSQL rejects every further statement on the shared connection until the rollback.
    EXPECT_THROW(db().exec(QStringLiteral("SELECT 1 / 0")), db::DatabaseError);
    ASSERT_EQ(PQtransactionStatus(db().handle()), PQTRANS_INERROR);
    // The first exchange succeeds and the second fails with a 500.
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    http.enqueue(500, "fora");
    Outcome ok, falha;
    {
        // Both exchanges take their log ids and write their rows on the integration session, so
        // the aborted shared transaction does not stop them.
        TConexao c(db());
        ok = request(c, "1201");
        falha = request(c, "1202");
    }
    db().rollback();
    EXPECT_EQ(ok.result, QStringLiteral("OK")) << str(ok.error);
    EXPECT_EQ(falha.result, QStringLiteral("fora")) << str(falha.error);
    // These two rows are the whole log, and each id is one above the previous value.
    const db::Result rows = logRows();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("chave")).toString(), QStringLiteral("1201"));
    EXPECT_EQ(rows.value(0, QStringLiteral("id_integracao_log")).toInt(), anterior + 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("Integração Concluida"));
    EXPECT_EQ(rows.value(1, QStringLiteral("id_integracao_log")).toInt(), anterior + 2);
    EXPECT_EQ(http.requests().size(), 2);
}

// Users cannot read the password column; the integration session reads it, trimmed, through
// olven_mat.senha_integracao, which runs with its owner's rights.
TEST_F(ConexaoTest, ThePasswordIsReadThroughItsOwnFunction)
{
    // The password is configured with leading and trailing spaces.
    configureApi(http.baseUrl(), QStringLiteral("integra"), QStringLiteral("  s3nha secreta  "));
    // The user keeps read access to every column of the API table except senha.
    db().execScript(QStringLiteral(
        "REVOKE SELECT ON olven_mat.integracao_api FROM olven_user;"
        "GRANT SELECT (id_integracao_api, nome, url, usuario) ON olven_mat.integracao_api TO olven_user;"));
    TConexao c(db());
    // Reading senha directly on the integration session now fails.
    EXPECT_THROW(c.Conexao().exec(QStringLiteral("SELECT senha FROM olven_mat.integracao_api")), db::DatabaseError);
    // The function returns the stored password trimmed, looked up by the configured API id kApi.
    EXPECT_EQ(c.Conexao().scalar(QStringLiteral("SELECT olven_mat.senha_integracao(:id)"), {{QStringLiteral("id"), kApi}})
                  .toString(),
              QStringLiteral("s3nha secreta"));
    // An unknown id yields null rather than an error.
    EXPECT_TRUE(c.Conexao().scalar(QStringLiteral("SELECT olven_mat.senha_integracao(999)")).isNull());
    // nobody but olven_user may call it
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CAST(has_function_privilege('public', "
                                         "'olven_mat.senha_integracao(numeric)', 'EXECUTE') AS integer)"))
                  .toInt(),
              0);

    // The exchange uses the function's value, so the header carries the password with its inner
    // space kept and its outer spaces removed.
    http.enqueue(200, R"({"status":"OK","message":"ok"})");
    const Outcome o = request(c, "1301");
    EXPECT_EQ(o.result, QStringLiteral("OK")) << str(o.error);
    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_EQ(http.requests()[0].headers.value("authorization"),
              "Basic " + QByteArray("integra:s3nha secreta").toBase64());
}

/*
 * Sends JSON documents to an integration API and records each exchange in the integration log, on
 * a database session separate from the shared one. The constructor builds that session from the
 * shared connection's parameters and sets it up on connect. RequestJson reads the API's URL and
 * account, sends the request and interprets the answer. It then calls GravaLogIntegracao, which
 * uses RetornaNomeRecurso, RetornaSequencial and classificaStatus to write the log row, the
 * resolution of earlier pending rows and the resource's pointer in one transaction. The static
 * helpers map operation letters to methods, log words and error documents.
 */
#include "webhooks/conexao.h"

#include "data/utilities.h"
#include "webhooks/http_client.h"

namespace pcp {

namespace {

// Sequence that numbers integracao_log rows; the number is read through RetornaSequencial.
const QString kSequenciaLog = QStringLiteral("OLVEN_MAT.SQ_INTEGRACAO_LOG");

// Parameter lines of the integration session: only the host's account and database.
QStringList sessionParams(const db::Database& shared)
{
    // Only these four keys are copied from the shared connection, and empty ones are left out. Any
    // other parameter of the shared connection is not carried over to the integration session.
    QStringList lines;
    for (const char* name : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY"}) {
        const QString key = QString::fromLatin1(name);
        const QString value = shared.paramValue(key);
        if (!value.isEmpty()) lines << key + u'=' + value;
    }
    // Always appended, so this session is set apart from other sessions under the same account.
    lines << QStringLiteral("application_name=pcpprogramacao-webhooks");
    return lines;
}

// Empty input gives an empty string, so every comparison on it fails and each caller falls back to
// its default branch.
QString firstChar(const QString& s) { return s.left(1); }

} // namespace

TConexao::TConexao(db::Database& shared)
    : shared_(shared), conexao_(std::make_unique<db::Database>(QStringLiteral("Conexao"))),
      settings_(webhookSettings())
{
    // Set before open() so the session connects with these parameters.
    conexao_->setParams(sessionParams(shared));
    // Copied into a local so the connect hook captures a plain value rather than the object.
    const long lockTimeout = settings_.lockTimeoutSeconds;
    // Runs on each connect: it sets the role, a lock timeout in seconds (for example 10 becomes
    // '10s') and the company used by pkg_olven.
    conexao_->afterConnect = [lockTimeout](db::Database& d) {
        d.exec(QStringLiteral("SET ROLE olven_user"));
        // never wait without end for a row held by the screen's own open transaction
        d.exec(QStringLiteral("SELECT set_config('lock_timeout', :v, false)"),
               {{QStringLiteral("v"), QStringLiteral("%1s").arg(lockTimeout)}});
        bool ok = false;
        const double empresa = d.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
        d.exec(QStringLiteral("SELECT pkg_olven.set_empresa(:empresa)"),
               {{QStringLiteral("empresa"), ok ? empresa : 1.0}});
    };
    // Opened here so the hook above has already been installed when the connection is made.
    conexao_->open();
}

TConexao::~TConexao() = default;

bool TConexao::recursoConfigurado(db::Database& database, const QString& nomeApi, const QString& nomeRecurso)
{
    return RecursoIntegracaoConfigurado(database, nomeApi, nomeRecurso);
}

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    return recursoConfigurado(shared_, ANomeApi, ANomeRecurso);
}

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    // Read on the shared connection. The resource name must match exactly (ignoring case), while
    // the API name only needs to be contained in a.nome. Resources without a path are skipped, and
    // the lowest id wins.
    const db::Variant v = shared_.scalar(QStringLiteral(
        "SELECT r.stored_procedure FROM olven_mat.integracao_api a"
        " JOIN olven_mat.integracao_recurso r ON r.id_integracao_api = a.id_integracao_api"
        " WHERE upper(r.nome_recurso) = upper(:nome_recurso)"
        "   AND strpos(upper(a.nome), upper(:nome_api)) > 0"
        "   AND a.url IS NOT NULL AND r.stored_procedure IS NOT NULL"
        " ORDER BY r.id_integracao_recurso LIMIT 1"),
        {{QStringLiteral("nome_recurso"), ANomeRecurso}, {QStringLiteral("nome_api"), ANomeApi}});
    // Without a configured path, the resource name itself serves as the service path.
    return v.isNull() ? ANomeRecurso : v.toString();
}

QString TConexao::RetornaOperacao(const QString& AOperacao)
{
    // Only the first character counts and case matters: "Delete" gives delete, "d" gives update.
    const QString c = firstChar(AOperacao);
    if (c == u"D") return QStringLiteral("delete");
    if (c == u"I") return QStringLiteral("insert");
    return QStringLiteral("update");
}

int TConexao::RetornaMetodo(const QString& AOperacao)
{
    // "G" maps to 2, which RequestJson treats as a method that sends nothing. Empty or unknown
    // input gives 4.
    const QString c = firstChar(AOperacao);
    if (c == u"I") return 0;
    if (c == u"U") return 1;
    if (c == u"G") return 2;
    if (c == u"D") return 3;
    return 4;
}

QString TConexao::palavraOperacao(int metodo)
{
    switch (metodo) {
    case 0: return QStringLiteral("INCLUSÃO");
    case 1: return QStringLiteral("ALTERAÇÃO");
    case 2: return QStringLiteral("CONSULTA");
    case 3: return QStringLiteral("EXCLUSÃO");
    default: return QStringLiteral("PATCH");
    }
}

StatusIntegracao TConexao::classificaStatus(int status)
{
    const QString pendencias = QStringLiteral("Integração com pendências");
    // 2xx marks the row resolved (0). Every other branch leaves it pending (1).
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    // 404 lands here. 415–499 and 512 and above fall through to ERRO DESCONHECIDO.
    if (status >= 300 && status <= 414) return {QStringLiteral("Integração Pendente (Cliente)"), pendencias, 1};
    if (status >= 500 && status <= 511) return {QStringLiteral("Integração Pendente (Servidor)"), pendencias, 1};
    // 10061 is not an HTTP status; RequestJson passes it when the failure text carries that code.
    if (status == 10061)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), pendencias, 1};
}

QString TConexao::RetornaJsonErro(const QString& message)
{
    Json doc = Json::object();
    // errorCode is written as a JSON string, not a number.
    doc["errorCode"] = "404";
    doc["status"] = "Erro";
    doc["message"] = message.toStdString();
    return QString::fromUtf8(jsonText(doc));
}

QString TConexao::RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico)
{
    // Read on the integration session, like the rest of the log path. Unlike RetornaNomeServico,
    // it matches on the path and keeps resources that have no path.
    const db::Variant v = conexao_->scalar(QStringLiteral(
        "SELECT r.nome_recurso FROM olven_mat.integracao_api a"
        " JOIN olven_mat.integracao_recurso r ON r.id_integracao_api = a.id_integracao_api"
        " WHERE upper(r.stored_procedure) = upper(:servico)"
        "   AND strpos(upper(a.nome), upper(:nome_api)) > 0"
        "   AND a.url IS NOT NULL"
        " ORDER BY r.id_integracao_recurso LIMIT 1"),
        {{QStringLiteral("servico"), AServico}, {QStringLiteral("nome_api"), ANomeApi}});
    return v.isNull() ? AServico : v.toString();
}

qint64 TConexao::RetornaSequencial(const QString& nome)
{
    // Any database error and any non-integer result are both turned into the same WebhookError
    // below.
    try {
        const db::Variant v = conexao_->scalar(QStringLiteral("SELECT nextval(CAST(:sequencia AS regclass))"),
                                               {{QStringLiteral("sequencia"), nome}});
        bool ok = false;
        const qint64 n = v.toInt(&ok);
        if (ok) return n;
    } catch (const std::exception&) {
    }
    throw WebhookError(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
}

void TConexao::GravaLogIntegracao(const QString& servico, int metodoLog, const QString& mensagem,
                                  const QString& nomeApi, const QString& prefixo, const QString& retorno,
                                  const QString& envio, const QString& chave, int status)
{
    // An empty prefix gives the bare word, e.g. "INCLUSÃO"; prefix "NF" with method 0 gives "NF
    // INCLUSÃO".
    const QString identificador =
        (prefixo.isEmpty() ? QString() : prefixo + u' ') + palavraOperacao(metodoLog);
    const StatusIntegracao classe = classificaStatus(status);
    // When no message is given, the response body fills mensagem_retorno.
    const QString mensagemRetorno = mensagem.isEmpty() ? retorno : mensagem;

    const QString nomeRecurso = RetornaNomeRecurso(nomeApi, servico);
    // Finds the resource by name plus a path containing the service in upper case; the lowest id
    // wins.
    const db::Variant idRecurso = conexao_->scalar(QStringLiteral(
        "SELECT id_integracao_recurso FROM olven_mat.integracao_recurso"
        " WHERE upper(nome_recurso) = upper(:nome_recurso)"
        "   AND strpos(upper(stored_procedure), upper(:stored_procedure)) > 0"
        " ORDER BY id_integracao_recurso LIMIT 1"),
        {{QStringLiteral("nome_recurso"), nomeRecurso}, {QStringLiteral("stored_procedure"), servico.toUpper()}});
    // A service that names no resource is not logged at all, and no sequence value is taken.
    if (idRecurso.isNull()) return;

    // The id is drawn before the transaction starts, so a rollback still consumes it.
    const qint64 idLog = RetornaSequencial(kSequenciaLog);
    const QDateTime agora = QDateTime::currentDateTime();
    // Milliseconds are dropped, so the log row and the resource pointer carry the same second.
    const QDateTime agoraSegundos(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));

    db::Database& c = *conexao_;
    c.startTransaction();
    try {
        c.exec(QStringLiteral(
            "INSERT INTO olven_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
            " identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno,"
            " resolve_integracao, id_resolve_integracao)"
            " VALUES (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave,"
            " :situacao, :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao, NULL)"),
            {{QStringLiteral("id_integracao_log"), idLog}, {QStringLiteral("id_integracao_recurso"), idRecurso},
             {QStringLiteral("timestamp_log"), agoraSegundos}, {QStringLiteral("identificador"), identificador},
             {QStringLiteral("chave"), chave}, {QStringLiteral("situacao"), classe.situacao},
             {QStringLiteral("json_envio"), envio}, {QStringLiteral("json_retorno"), retorno},
             {QStringLiteral("mensagem_retorno"), mensagemRetorno},
             {QStringLiteral("resolve_integracao"), classe.resolveIntegracao}});
        // earlier pending exchanges of the same resource, operation and key are resolved by this one
        const db::Result resolvidos = c.exec(QStringLiteral(
            "UPDATE olven_mat.integracao_log"
            "   SET id_resolve_integracao = :id_integracao_log, resolve_integracao = 0"
            " WHERE id_integracao_recurso = :id_integracao_recurso"
            "   AND id_integracao_log < :id_integracao_log"
            "   AND identificador = :identificador AND chave = :chave"
            "   AND resolve_integracao = 1"),
            {{QStringLiteral("id_integracao_log"), idLog}, {QStringLiteral("id_integracao_recurso"), idRecurso},
             {QStringLiteral("identificador"), identificador}, {QStringLiteral("chave"), chave}});
        // The resource's pointer and last message move only when this exchange resolved no earlier
        // pending row.
        if (resolvidos.affectedRows() == 0) {
            c.exec(QStringLiteral(
                "UPDATE olven_mat.integracao_recurso"
                "   SET ponteiro_integracao = :ponteiro_integracao, ultima_mensagem = :ultima_mensagem"
                " WHERE id_integracao_recurso = :id_integracao_recurso"),
                {{QStringLiteral("ponteiro_integracao"), agoraSegundos},
                 {QStringLiteral("ultima_mensagem"), classe.ultimaMensagem},
                 {QStringLiteral("id_integracao_recurso"), idRecurso}});
        }
        c.commit();
    } catch (...) {
        if (c.inTransaction()) c.rollback();
        throw;
    }
}

QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const Json& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    // Serialised once; the same text is sent and stored as json_envio.
    const QByteArray corpo = jsonText(AJson);
    const QString envio = QString::fromUtf8(corpo);
    // metodo picks the HTTP verb, while metodoLog picks only the log word, so the two may differ.
    const int metodo = RetornaMetodo(AOperacao);
    const int metodoLog = RetornaMetodo(AMetodoLog);

    // Matches the API name exactly (ignoring case). The CASE drops one trailing '/', so a URL
    // ending in '/' still gets a single slash before the service.
    const db::Result api = conexao_->exec(QStringLiteral(
        "SELECT id_integracao_api, nome,"
        "       CASE WHEN right(url, 1) = '/' THEN left(url, -1) ELSE url END AS url,"
        "       trim(usuario) AS usuario, olven_mat.senha_integracao(id_integracao_api) AS senha"
        "  FROM olven_mat.integracao_api WHERE upper(nome) = :nome_api"
        " ORDER BY id_integracao_api LIMIT 1"),
        {{QStringLiteral("nome_api"), ANomeApi.toUpper()}});
    // Returns without logging and leaves AStatusCode unchanged.
    if (api.rowCount() == 0 || api.isNull(0, api.columnIndex(QStringLiteral("url"))))
        return RetornaJsonErro(QStringLiteral("URL API não informado."));

    bool foraDoPadrao = false;
    QString respostaLembrada;
    try {
        HttpAnswer resposta;
        // Only POST, PUT and DELETE reach the network.
        if (metodo == 0 || metodo == 1 || metodo == 3) {
            HttpRequest pedido;
            pedido.method = metodo == 0 ? "POST" : metodo == 1 ? "PUT" : "DELETE";
            pedido.url = api.value(0, QStringLiteral("url")).toString() + u'/' + AServico;
            pedido.body = corpo;
            pedido.user = api.value(0, QStringLiteral("usuario")).toString();
            pedido.password = api.value(0, QStringLiteral("senha")).toString();
            resposta = sendHttpRequest(pedido, settings_);
            // No answer at all, for example a refused connection, goes to the handler below with
            // the client's failure text.
            if (!resposta.answered) throw WebhookError(resposta.failure);
        } else {
            resposta.answered = true; // nothing is sent for these methods; the answer stays empty
        }

        const bool enviado = metodo == 0 || metodo == 1 || metodo == 3;
        if (enviado && (resposta.status < 200 || resposta.status > 299)) {
            // an answer outside 2xx is a refusal of the service, whatever its body says
            AStatusCode = int(resposta.status);
            const QString corpoErro = QString::fromUtf8(resposta.body);
            QString resultado = corpoErro;
            // An empty 403 body becomes an error document, so the caller still gets JSON.
            if (AStatusCode == 403 && corpoErro.trimmed().isEmpty())
                resultado = RetornaJsonErro(QStringLiteral("403 : Permissão negada"));
            else if (corpoErro.trimmed() == u"OK") // never to be taken for an acceptance
                resultado = RetornaJsonErro(QStringLiteral("%1 : %2").arg(AStatusCode).arg(corpoErro.trimmed()));
            // Logged with empty message and body, so the status alone decides situacao. The result
            // is returned, not thrown.
            GravaLogIntegracao(AServico, metodoLog, QString(), ANomeApi, QString(), QString(), envio,
                               Aid_integracao, AStatusCode);
            return resultado;
        }

        // The status is set before the body checks, so the caller sees it even when those checks
        // throw.
        AStatusCode = int(resposta.status);
        QString retorno = QString::fromUtf8(resposta.body);
        const qsizetype at = retorno.indexOf(QLatin1String("\"mensagem\""));
        // Renames only the first "mensagem" key. Ten characters cover the word and its two quotes.
        if (at >= 0) retorno.replace(at, 10, QStringLiteral("\"message\""));
        // A plain text search: "status" or "message" anywhere in the body, even inside a value,
        // passes this check.
        if (!retorno.contains(QLatin1String("status")) || !retorno.contains(QLatin1String("message"))) {
            foraDoPadrao = true;
            respostaLembrada = retorno;
            throw WebhookError(QStringLiteral("Atenção Json fora do padrão esperado pelo Brivanta ERP! Campos "
                                              "esperados: status e message, por favor verifique!"));
        }
        GravaLogIntegracao(AServico, metodoLog, QString(), ANomeApi, QString(), retorno, envio, Aid_integracao,
                           AStatusCode);
        // Any value other than "N" returns the raw body once it has been logged.
        if (AJsonRetorno != u"N") return retorno;

        Json answer;
        try {
            answer = Json::parse(retorno.toStdString());
        } catch (const std::exception& e) {
            throw WebhookError(QStringLiteral("Resposta do serviço não é um JSON válido: ") + QString::fromUtf8(e.what()));
        }
        if (!answer.is_object())
            throw WebhookError(QStringLiteral("Resposta do serviço não é um objeto JSON."));
        const auto status = answer.find("status");
        if (status == answer.end()) return retorno;
        // Only a string "OK" counts as acceptance. Any other status is thrown with its message,
        // and the handler below writes a further log row for it.
        if (status->is_string() && status->get<std::string>() == "OK") return QStringLiteral("OK");
        const auto message = answer.find("message");
        QString texto;
        if (message != answer.end())
            texto = QString::fromStdString(message->is_string() ? message->get<std::string>() : message->dump());
        throw WebhookError(texto);
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        // For a body outside the pattern, the log keeps the body itself and the message; otherwise
        // it keeps an error document.
        const QString resultado = foraDoPadrao ? respostaLembrada : RetornaJsonErro(mensagem);
        // For example, if characters 16–20 of the trimmed message are "10061", the row is classed
        // as a refused connection. Anything else is logged as 404, i.e. "Integração Pendente
        // (Cliente)".
        const int statusLog = mensagem.trimmed().mid(15, 5) == u"10061" ? 10061 : 404;
        try {
            GravaLogIntegracao(AServico, metodoLog, foraDoPadrao ? mensagem : QString(), ANomeApi, QString(),
                               resultado, envio, Aid_integracao, statusLog);
        } catch (const std::exception& logError) {
            // A failure to log is joined to the original message, so neither error is lost.
            throw WebhookError(mensagem + QStringLiteral("\r\nFalha ao gravar o log de integração: ") +
                               QString::fromUtf8(logError.what()));
        }
        throw WebhookError(mensagem);
    }
}

} // namespace pcp

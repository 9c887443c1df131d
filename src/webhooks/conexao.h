#pragma once
// TConexao: the module's client of the integration service. It opens a database session of its
// own with the host's account (so its log rows are committed at once, whatever becomes of the
// caller's transaction), reads where the service lives from OLVEN_MAT.INTEGRACAO_API and
// INTEGRACAO_RECURSO, sends one JSON document per call and logs every exchange in
// OLVEN_MAT.INTEGRACAO_LOG with its pending/resolved bookkeeping. One object serves one
// webhook call.

#include "platform/db/database.h"
#include "webhooks/json_rows.h"
#include "webhooks/webhook_settings.h"

#include <QString>
#include <memory>

namespace pcp {

// How an answer status is classified in the log and on the resource.
struct StatusIntegracao {
    QString situacao;       // INTEGRACAO_LOG.SITUACAO
    QString ultimaMensagem; // INTEGRACAO_RECURSO.ULTIMA_MENSAGEM
    int resolveIntegracao;  // 0 done, 1 pending
};

class TConexao {
public:
    // Opens the own session from the shared connection's parameters: "SERVER NAME" (a database
    // name or a connection string), "USER NAME", "PASSWORD" and "DEFAULT COMPANY".
    explicit TConexao(db::Database& shared);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // The integration session (configuration, log and the order document's queries).
    db::Database& Conexao() { return *conexao_; }
    // The shared connection of the module.
    db::Database& shared() { return shared_; }

    // A resource of that name (any case) exists for an API whose name contains ANomeApi (any
    // case) and has a URL. Read on the shared connection.
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    // The same test as a free routine on any connection.
    static bool recursoConfigurado(db::Database& database, const QString& nomeApi, const QString& nomeRecurso);
    // The resource's service path (STORED_PROCEDURE); the resource name when there is none.
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    // "delete" for D, "insert" for I, "update" for anything else.
    static QString RetornaOperacao(const QString& AOperacao);
    // I 0 (POST), U 1 (PUT), G 2, D 3 (DELETE), anything else 4.
    static int RetornaMetodo(const QString& AOperacao);
    // The log's operation word of a method code: "INCLUSÃO", "ALTERAÇÃO", "CONSULTA",
    // "EXCLUSÃO", "PATCH".
    static QString palavraOperacao(int metodo);
    static StatusIntegracao classificaStatus(int status);
    // {"errorCode":"404","status":"Erro","message":message}
    static QString RetornaJsonErro(const QString& message);

    // Sends AJson to the API's URL + "/" + AServico and logs the exchange. Returns "OK" when the
    // service accepted it (AJsonRetorno "N"), the error document or the service's error body
    // when the service answered with a status outside 2xx (never "OK", whatever the body
    // says); throws WebhookError on any other failure, after logging it. The API's password
    // is read through olven_mat.senha_integracao; an account is sent only over https unless
    // the settings allow plain http (WebhookSettings::allowHttpAuth), else the request is
    // refused before anything is sent, as a failure.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const Json& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    // NOME_RECURSO of the resource whose path equals AServico (any case) for an API whose name
    // contains ANomeApi and has a URL; AServico itself when there is none. Read on the
    // integration session, like everything the exchange log needs.
    QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);
    // Next value of a sequence, on the integration session (a transaction aborted on the shared
    // connection cannot keep an exchange from being logged); "Sequence " + name + " não existe!"
    // when it cannot be read.
    qint64 RetornaSequencial(const QString& nome);
    // Writes the log row of one exchange and its bookkeeping, committed on the integration
    // session in one transaction. Nothing is logged when the service path names no resource.
    void GravaLogIntegracao(const QString& servico, int metodoLog, const QString& mensagem,
                            const QString& nomeApi, const QString& prefixo, const QString& retorno,
                            const QString& envio, const QString& chave, int status);

private:
    db::Database& shared_;
    std::unique_ptr<db::Database> conexao_;
    WebhookSettings settings_;
};

} // namespace pcp

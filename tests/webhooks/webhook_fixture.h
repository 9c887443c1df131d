#pragma once
// A fresh database whose shared connection carries the host's connection parameters, and the
// integration API "BrivantaWebhooks" with its two resources pointed at a loopback server.

#include "support/http_server.h"
#include "support/test_database.h"
#include "webhooks/conexao.h"

#include <gtest/gtest.h>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace pcp::test {

class WebhookTest : public DatabaseTest {
protected:
    static constexpr int kApi = 1;
    static constexpr int kRecursoOrdem = 10;
    static constexpr int kRecursoReclassificacao = 11;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        const ServerInfo& s = server();
        db().setParams({QStringLiteral("SERVER NAME=host=%1 port=%2 dbname=%3").arg(s.host, s.port, databaseName()),
                        QStringLiteral("USER NAME=") + s.user, QStringLiteral("PASSWORD=") + s.password,
                        QStringLiteral("DEFAULT COMPANY=1"), QStringLiteral("LANGUAGE=1")});
        qputenv("PCP_WEBHOOK_CONNECT_TIMEOUT", "5");
        qputenv("PCP_WEBHOOK_TIMEOUT", "15");
        qunsetenv("PCP_WEBHOOK_CA_FILE");
        qunsetenv("PCP_WEBHOOK_LOCK_TIMEOUT");
        // the loopback server speaks plain http and the API has an account; the tests of the
        // https-only rule switch this off again
        qputenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH", "1");
    }

    void TearDown() override
    {
        qunsetenv("PCP_WEBHOOK_CONNECT_TIMEOUT");
        qunsetenv("PCP_WEBHOOK_TIMEOUT");
        qunsetenv("PCP_WEBHOOK_CA_FILE");
        qunsetenv("PCP_WEBHOOK_LOCK_TIMEOUT");
        qunsetenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
        DatabaseTest::TearDown();
    }

    // The webhook API at url (null: no URL) with the account given, and its two resources.
    void configureApi(const QString& url, const QString& user = QStringLiteral(" integra "),
                      const QString& password = QStringLiteral(" s3nha "))
    {
        db().exec(QStringLiteral("INSERT INTO olven_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
                                 " VALUES (:id, 'BrivantaWebhooks', :url, :usuario, :senha)"),
                  {{QStringLiteral("id"), kApi}, {QStringLiteral("url"), url.isNull() ? db::Variant() : db::Variant(url)},
                   {QStringLiteral("usuario"), user}, {QStringLiteral("senha"), password}});
        addResource(kRecursoOrdem, QStringLiteral("OrdemProducao"), QStringLiteral("webhooks/ordemproducao"));
        addResource(kRecursoReclassificacao, QStringLiteral("Reclassificacao"), QStringLiteral("webhooks/reclassificacao"));
    }

    void addResource(int id, const QString& name, const QString& path)
    {
        db().exec(QStringLiteral("INSERT INTO olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                                 " nome_recurso, stored_procedure) VALUES (:id, :api, :nome, :sp)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("api"), kApi}, {QStringLiteral("nome"), name},
                   {QStringLiteral("sp"), path}});
    }

    // Log rows in id order, read on the test's own session.
    db::Result logRows(const QString& chave = {})
    {
        return db().exec(QStringLiteral(
            "SELECT id_integracao_log, id_integracao_recurso, identificador, chave, situacao, json_envio,"
            " json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao, timestamp_log"
            " FROM olven_mat.integracao_log WHERE (CAST(:chave AS varchar) IS NULL OR chave = CAST(:chave AS varchar))"
            " ORDER BY id_integracao_log"),
            {{QStringLiteral("chave"), chave}});
    }

    db::Result resource(int id)
    {
        return db().exec(QStringLiteral("SELECT ponteiro_integracao, ultima_mensagem FROM olven_mat.integracao_recurso"
                                        " WHERE id_integracao_recurso = :id"),
                         {{QStringLiteral("id"), id}});
    }
};

inline std::string str(const QString& s) { return s.toStdString(); }
inline std::string str(const db::Variant& v) { return v.toString().toStdString(); }

} // namespace pcp::test

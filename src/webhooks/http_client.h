#pragma once
// One HTTP exchange with the integration service over libcurl: HTTP/1.1, http and https only,
// no redirects followed, TLS peer and host verification always on, Basic authentication sent
// with the first request when an account is given. An account goes only to an https address
// unless the settings allow plain http; otherwise the request is refused before anything is
// sent. Blocks until the answer or a failure.

#include "webhooks/webhook_settings.h"

#include <QByteArray>
#include <QString>

namespace pcp {

struct HttpRequest {
    QByteArray method; // "POST", "PUT" or "DELETE"; the body travels with each of them
    QString url;
    QByteArray body;   // sent as it is (already UTF-8)
    QString user;      // Basic authentication when user or password is not empty
    QString password;
};

struct HttpAnswer {
    bool answered = false; // a complete answer with a status line came back
    long status = 0;
    QByteArray body;
    // Why there is no answer. A refused connection reads "Socket Error # 10061" and a line
    // "Connection refused." (the number at characters 16 to 20), a time-out 10060, an unknown
    // host 11001; an account refused for a plain http address reads kContaSomenteHttps; other
    // failures carry the transport's own description.
    QString failure;
};

// The headers every request carries.
inline constexpr const char* kWebhookUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr const char* kWebhookAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// Why a request carrying an account to an address that is not https was not sent.
inline constexpr const char* kContaSomenteHttps =
    "A conta do serviço de integração (usuário e senha) só é enviada por https, e o endereço configurado "
    "não é https. Nada foi enviado. Configure um endereço https para a API ou, numa rede protegida, "
    "permita o envio por http com PCP_WEBHOOK_ALLOW_HTTP_AUTH=1.";

// Answers larger than this are refused as a transport failure.
inline constexpr qsizetype kMaxAnswerBytes = 16 * 1024 * 1024;

HttpAnswer sendHttpRequest(const HttpRequest& request, const WebhookSettings& settings);

} // namespace pcp

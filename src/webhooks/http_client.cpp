/*
 * Performs one blocking libcurl request and reduces it to an HttpAnswer: either answered, with a
 * status and body, or a failure text. The account check runs before libcurl is touched, so a
 * refused request opens no connection. The response body streams through collect into a Sink
 * capped at kMaxAnswerBytes. When the cap trips, the transfer aborts and describeFailure reports
 * the cap, unless the code maps to a socket-style message first. The CURL handle and header list
 * are owned by unique_ptrs with CurlFree, so every early return releases them.
 */
#include "webhooks/http_client.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace pcp {

namespace {

void ensureCurlReady()
{
    // A function-local static runs curl_global_init once, even when several threads make their
    // first call together.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
}

struct Sink {
    QByteArray data;
    bool tooLarge = false;
};

size_t collect(char* ptr, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // The check runs before appending. With 16 MiB minus 10 bytes already stored, a 20-byte chunk
    // is refused and none of it is kept.
    if (sink->data.size() + qsizetype(n) > kMaxAnswerBytes) {
        sink->tooLarge = true;
        return 0; // makes the transfer fail
    }
    sink->data.append(ptr, qsizetype(n));
    return n;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

QString socketError(int number, const char* text)
{
    return QStringLiteral("Socket Error # %1\r\n%2").arg(number).arg(QLatin1String(text));
}

QString describeFailure(CURLcode code, const char* detail, const Sink& sink)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT: return socketError(10061, "Connection refused.");
    case CURLE_OPERATION_TIMEDOUT: return socketError(10060, "Connection timed out.");
    case CURLE_COULDNT_RESOLVE_HOST: return socketError(11001, "Host not found.");
    default: break;
    }
    if (sink.tooLarge)
        return QStringLiteral("Resposta do serviço maior que o limite de %1 bytes.").arg(kMaxAnswerBytes);
    const QString base = QString::fromUtf8(curl_easy_strerror(code));
    const QString more = QString::fromUtf8(detail).trimmed();
    // libcurl's detail text is appended only when it is non-empty and differs from the generic
    // description of the code.
    return more.isEmpty() || more == base ? base : base + QStringLiteral(": ") + more;
}

bool isHttps(const QString& url)
{
    return QUrl(url, QUrl::StrictMode).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

HttpAnswer sendHttpRequest(const HttpRequest& request, const WebhookSettings& settings)
{
    HttpAnswer answer;
    // Basic authentication carries the account in clear: it never goes over plain http unless
    // the operator allowed it
    const bool comConta = !request.user.isEmpty() || !request.password.isEmpty();
    if (comConta && !settings.allowHttpAuth && !isHttps(request.url)) {
        answer.failure = QString::fromUtf8(kContaSomenteHttps);
        return answer;
    }
    ensureCurlReady();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        answer.failure = QStringLiteral("Não foi possível iniciar o cliente HTTP.");
        return answer;
    }
    CURL* c = curl.get();
    // libcurl writes its detailed message here during perform, so the buffer must outlive that
    // call, as this stack array does.
    char errorText[CURL_ERROR_SIZE] = {};
    Sink sink;

    const QByteArray url = request.url.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray caFile = settings.caFile.toLocal8Bit();

    curl_slist* raw = nullptr;
    // An empty "Expect:" header stops libcurl from sending "Expect: 100-continue" and waiting
    // before the body.
    for (const char* h : {"Content-Type: application/json", "Content-Encoding: UTF-8", "Expect:"})
        raw = curl_slist_append(raw, h);
    raw = curl_slist_append(raw, (QByteArray("Accept: ") + kWebhookAccept).constData());
    std::unique_ptr<curl_slist, CurlFree> headers(raw);

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // This keeps libcurl from using signals, which matters when it is called from threads other
    // than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // the account travels only through the user and password options, never inside the URL
    curl_easy_setopt(c, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kWebhookUserAgent);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // An empty file name turns the cookie engine on without reading any file.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""); // cookies accepted for the exchange, kept nowhere
    if (!user.isEmpty() || !password.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
    } else {
        // With a custom method, the POSTFIELDS set below still go out as the body, so PUT and
        // DELETE carry it too.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    // libcurl keeps only this pointer, so request.body must stay unchanged until perform returns.
    // The explicit size above lets an empty body, or one containing zero bytes, go out exactly.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        answer.failure = describeFailure(rc, errorText, sink);
        return answer;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Any status counts as answered, 4xx and 5xx included; judging the status is left to the
    // caller.
    answer.answered = true;
    answer.status = status;
    answer.body = sink.data;
    return answer;
}

} // namespace pcp

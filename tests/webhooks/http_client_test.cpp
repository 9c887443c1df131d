// The HTTP exchange with the integration service against a loopback server.

#include "support/http_server.h"
#include "webhooks/http_client.h"

#include <gtest/gtest.h>

using namespace pcp;
using pcp::test::HttpTestServer;
using pcp::test::ScriptedAnswer;

namespace {

HttpRequest post(const QString& url, const QByteArray& body = R"({"a":1})")
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = body;
    return r;
}

WebhookSettings quick()
{
    WebhookSettings s;
    s.connectTimeoutSeconds = 5;
    s.timeoutSeconds = 10;
    return s;
}

} // namespace

TEST(HttpClient, PostCarriesTheFixedHeadersAndPreemptiveBasicAuthentication)
{
    HttpTestServer server;
    server.enqueue(200, R"({"status":"OK","message":"ok"})");
    HttpRequest r = post(server.baseUrl() + QStringLiteral("/svc/ordem"), "{\"x\":\"ção\"}");
    r.user = QStringLiteral("integra");
    r.password = QStringLiteral("s3cr:et");
    WebhookSettings s = quick();
    s.allowHttpAuth = true; // the loopback server speaks plain http
    const HttpAnswer a = sendHttpRequest(r, s);

    ASSERT_TRUE(a.answered) << a.failure.toStdString();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, R"({"status":"OK","message":"ok"})");
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1);
    const auto& q = got[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.target, "/svc/ordem");
    EXPECT_EQ(q.version, "HTTP/1.1");
    EXPECT_EQ(q.body, "{\"x\":\"ção\"}");
    EXPECT_EQ(q.headers.value("content-type"), "application/json");
    EXPECT_EQ(q.headers.value("content-encoding"), "UTF-8");
    EXPECT_EQ(q.headers.value("accept"), kWebhookAccept);
    EXPECT_EQ(q.headers.value("user-agent"), kWebhookUserAgent);
    EXPECT_EQ(q.headers.value("authorization"), "Basic " + QByteArray("integra:s3cr:et").toBase64());
    EXPECT_FALSE(q.headers.contains("expect"));
}

TEST(HttpClient, MethodsCarryTheBodyAndNoAccountMeansNoAuthorization)
{
    HttpTestServer server;
    for (const QByteArray method : {"PUT", "DELETE"}) {
        server.enqueue(200, "{}");
        HttpRequest r = post(server.baseUrl() + QStringLiteral("/x"), "{\"m\":\"" + method + "\"}");
        r.method = method;
        ASSERT_TRUE(sendHttpRequest(r, quick()).answered);
    }
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].method, "PUT");
    EXPECT_EQ(got[0].body, "{\"m\":\"PUT\"}");
    EXPECT_EQ(got[1].method, "DELETE");
    EXPECT_EQ(got[1].body, "{\"m\":\"DELETE\"}");
    EXPECT_FALSE(got[0].headers.contains("authorization"));
}

TEST(HttpClient, RedirectsAreNotFollowed)
{
    HttpTestServer server;
    server.enqueue(ScriptedAnswer{302, "moved", "text/plain", {{"Location", server.baseUrl().toUtf8() + "/elsewhere"}}, {}});
    server.enqueue(200, R"({"status":"OK","message":"followed"})");
    const HttpAnswer a = sendHttpRequest(post(server.baseUrl() + QStringLiteral("/x")), quick());
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(a.status, 302);
    EXPECT_EQ(a.body, "moved");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpClient, TransportFailuresAreDescribed)
{
    // nothing listens: the refusal carries the number 10061 at characters 16 to 20
    HttpAnswer a = sendHttpRequest(post(QStringLiteral("http://127.0.0.1:%1/x").arg(HttpTestServer::closedPort())), quick());
    EXPECT_FALSE(a.answered);
    EXPECT_EQ(a.failure.trimmed().mid(15, 5), QStringLiteral("10061")) << a.failure.toStdString();

    // only http and https are spoken
    a = sendHttpRequest(post(QStringLiteral("file:///etc/passwd")), quick());
    EXPECT_FALSE(a.answered);
    EXPECT_FALSE(a.failure.isEmpty());

    // an answer that is not HTTP, and an account inside the URL
    HttpTestServer server;
    a = sendHttpRequest(post(QStringLiteral("http://conta:senha@127.0.0.1:%1/x").arg(server.port())), quick());
    EXPECT_FALSE(a.answered);
    EXPECT_FALSE(a.failure.contains(QLatin1String("senha")));
    EXPECT_TRUE(server.requests().isEmpty());
    server.enqueue(ScriptedAnswer{0, {}, {}, {}, "garbage that is not a status line\r\n\r\n"});
    a = sendHttpRequest(post(server.baseUrl() + QStringLiteral("/x")), quick());
    EXPECT_FALSE(a.answered);
    EXPECT_FALSE(a.failure.isEmpty());
}

TEST(HttpClient, HttpsVerifiesTheServerAgainstTheConfiguredAuthority)
{
    HttpTestServer server(HttpTestServer::Mode::Https);
    const QString url = server.baseUrl() + QStringLiteral("/seguro");

    // the system's authorities do not know the test authority: the certificate is refused
    HttpAnswer a = sendHttpRequest(post(url), quick());
    EXPECT_FALSE(a.answered);
    EXPECT_TRUE(a.failure.contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << a.failure.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());

    WebhookSettings s = quick();
    s.caFile = HttpTestServer::caFile();
    server.enqueue(200, R"({"status":"OK","message":"tls"})");
    a = sendHttpRequest(post(url), s);
    ASSERT_TRUE(a.answered) << a.failure.toStdString();
    EXPECT_EQ(a.body, R"({"status":"OK","message":"tls"})");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, R"({"a":1})");

    // the name in the address must match the certificate too (it names 127.0.0.1 only)
    QString otherName = url;
    otherName.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    a = sendHttpRequest(post(otherName), s);
    EXPECT_FALSE(a.answered);
    EXPECT_TRUE(a.failure.contains(QLatin1String("localhost"))) << a.failure.toStdString();
    EXPECT_EQ(server.requests().size(), 1);
}

// Basic authentication shows the account to anyone on the way: without https it is refused
// before anything is sent, unless the settings allow it.
TEST(HttpClient, AnAccountIsSentOnlyOverHttps)
{
    HttpTestServer server;
    const QString url = server.baseUrl() + QStringLiteral("/x");
    const std::pair<const char*, const char*> accounts[] = {{"integra", "s3nha"}, {"", "s3nha"}, {"integra", ""}};
    for (const auto& [user, password] : accounts) {
        HttpRequest r = post(url);
        r.user = QString::fromLatin1(user);
        r.password = QString::fromLatin1(password);
        const HttpAnswer a = sendHttpRequest(r, quick());
        EXPECT_FALSE(a.answered) << user << ":" << password;
        EXPECT_EQ(a.failure, QString::fromUtf8(kContaSomenteHttps));
    }
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing may reach the server";

    // without an account, or with plain http allowed, the request goes
    server.enqueue(200, "{}");
    ASSERT_TRUE(sendHttpRequest(post(url), quick()).answered);
    WebhookSettings permitido = quick();
    permitido.allowHttpAuth = true;
    HttpRequest r = post(url);
    r.user = QStringLiteral("integra");
    r.password = QStringLiteral("s3nha");
    server.enqueue(200, "{}");
    ASSERT_TRUE(sendHttpRequest(r, permitido).answered);
    auto got = server.requests();
    ASSERT_EQ(got.size(), 2);
    EXPECT_FALSE(got[0].headers.contains("authorization"));
    EXPECT_EQ(got[1].headers.value("authorization"), "Basic " + QByteArray("integra:s3nha").toBase64());

    // over https the account goes with the default settings
    HttpTestServer https(HttpTestServer::Mode::Https);
    WebhookSettings seguro = quick();
    seguro.caFile = HttpTestServer::caFile();
    r.url = https.baseUrl().toUpper() + QStringLiteral("/x"); // "HTTPS://": the scheme in any case
    https.enqueue(200, "{}");
    const HttpAnswer a = sendHttpRequest(r, seguro);
    ASSERT_TRUE(a.answered) << a.failure.toStdString();
    got = https.requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].headers.value("authorization"), "Basic " + QByteArray("integra:s3nha").toBase64());
}

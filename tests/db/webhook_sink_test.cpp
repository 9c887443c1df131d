// pcp-db webhook-sink: a stand-in integration service on the loopback interface that answers
// every request with the status asked for and prints what it received, credentials left out.

#include "webhooks/http_client.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace pcp;

namespace {

// A running sink; stopped (and its output collected) by stop() or when it goes away.
class Sink {
public:
    explicit Sink(const QStringList& extra = {}, int port = 0)
    {
        process_.start(QStringLiteral(PCP_BINARY_DIR "/pcp-db"),
                       QStringList{QStringLiteral("webhook-sink"), QStringLiteral("--port"), QString::number(port)} + extra);
        // the first line names the port it listens on
        while (!output_.contains('\n') && process_.waitForReadyRead(30000)) output_ += process_.readAllStandardOutput();
        const QByteArray first = output_.left(output_.indexOf('\n'));
        const QByteArray prefix = "listening on http://127.0.0.1:";
        if (first.startsWith(prefix)) port_ = static_cast<quint16>(first.mid(prefix.size()).split(' ').first().toUInt());
    }
    ~Sink() { stop(); }

    quint16 port() const { return port_; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path); }

    // What it printed, up to its end.
    QString stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(30000);
        }
        output_ += process_.readAllStandardOutput();
        return QString::fromUtf8(output_);
    }

    QProcess& process() { return process_; }

private:
    QProcess process_;
    QByteArray output_;
    quint16 port_ = 0;
};

// One raw exchange over a socket; the whole answer as received.
QByteArray exchange(quint16 port, const QByteArray& request, const QHostAddress& address = QHostAddress::LocalHost)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(30000)) return {};
    socket.write(request);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000)) answer += socket.readAll();
    return answer + socket.readAll();
}

QJsonObject jsonOf(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

} // namespace

TEST(WebhookSink, PrintsTheDocumentAndHeadersAndNeverTheAccount)
{
    Sink sink;
    ASSERT_NE(sink.port(), 0) << sink.stop().toStdString();

    // The module's own client, with an account, as the scheduling screen posts a closing.
    WebhookSettings settings;
    settings.allowHttpAuth = true;
    const QByteArray document = R"({"documento":"OP","operacao":"insert","id_integracao":7,"dados":{"numero_op":7}})";
    const HttpAnswer accepted = sendHttpRequest(
        {"POST", sink.url(QStringLiteral("webhooks/ordemproducao")), document, QStringLiteral("integra"),
         QStringLiteral("s3cr3t-pw")},
        settings);
    ASSERT_TRUE(accepted.answered) << accepted.failure.toStdString();
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(jsonOf(accepted.body).value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    EXPECT_FALSE(jsonOf(accepted.body).value(QStringLiteral("message")).toString().isEmpty());

    // Another integrator's request: cookie, token header and token parameter; escape sequences in
    // the body and in a header must not reach the terminal.
    const QByteArray body = "plain \x1b[2Jtext";
    const QByteArray raw = "PUT /hooks/x?access_token=abc123&order=5 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Cookie: sid=zzz999\r\nX-Api-Token: tkn777\r\nX-Trace: a\x1b]0;b\r\n"
                           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const QByteArray second = exchange(sink.port(), raw);
    EXPECT_TRUE(second.startsWith("HTTP/1.1 200 OK\r\n")) << second.toStdString();

    const QString out = sink.stop();
    for (const char* shown : {"POST /webhooks/ordemproducao HTTP/1.1", "Content-Type: application/json",
                              "Authorization: (not shown)", "\"documento\": \"OP\"", "\"numero_op\": 7",
                              "PUT /hooks/x?access_token=(not shown)&order=5 HTTP/1.1", "Cookie: (not shown)",
                              "X-Api-Token: (not shown)", "X-Trace: a\\x1b]0;b", "plain \\x1b[2Jtext", "--- answered 200"})
        EXPECT_TRUE(out.contains(QLatin1String(shown))) << shown << " missing from:\n" << out.toStdString();
    const QByteArray basic = QByteArray("integra:s3cr3t-pw").toBase64();
    for (const QString& secret : {QStringLiteral("s3cr3t"), QString::fromLatin1(basic), QStringLiteral("abc123"),
                                  QStringLiteral("zzz999"), QStringLiteral("tkn777"), QStringLiteral("\x1b")})
        EXPECT_FALSE(out.contains(secret)) << secret.toStdString() << " printed:\n" << out.toStdString();
}

TEST(WebhookSink, AnswersTheStatusAskedForInTheServicesForm)
{
    struct Case {
        int status;
        const char* expectedStatus;
    };
    for (const Case c : {Case{201, "OK"}, Case{422, "Erro"}, Case{503, "Erro"}}) {
        Sink sink({QStringLiteral("--status"), QString::number(c.status)});
        ASSERT_NE(sink.port(), 0) << sink.stop().toStdString();
        const HttpAnswer a = sendHttpRequest({"POST", sink.url(QStringLiteral("w")), "{}", {}, {}}, WebhookSettings{});
        ASSERT_TRUE(a.answered) << a.failure.toStdString();
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(jsonOf(a.body).value(QStringLiteral("status")).toString(), QLatin1String(c.expectedStatus));
        EXPECT_TRUE(jsonOf(a.body).contains(QStringLiteral("message")));
        EXPECT_TRUE(sink.stop().contains(QStringLiteral("--- answered %1").arg(c.status)));
    }
}

TEST(WebhookSink, RefusesWhatItCannotReadAndListensOnLoopbackOnly)
{
    Sink sink;
    ASSERT_NE(sink.port(), 0) << sink.stop().toStdString();
    // A body without a length, and a body beyond what a document can be.
    EXPECT_TRUE(exchange(sink.port(), "POST /w HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n")
                    .startsWith("HTTP/1.1 411 "));
    EXPECT_TRUE(exchange(sink.port(), "POST /w HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n").startsWith("HTTP/1.1 413 "));
    EXPECT_TRUE(exchange(sink.port(), "garbage\r\n\r\n").startsWith("HTTP/1.1 400 "));

    // Not reachable through any other address of this machine.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) continue;
        QTcpSocket socket;
        socket.connectToHost(address, sink.port());
        EXPECT_FALSE(socket.waitForConnected(30000)) << address.toString().toStdString();
    }

    // A second sink on the same port fails at once.
    Sink taken({}, sink.port());
    if (taken.process().state() != QProcess::NotRunning) taken.process().waitForFinished(30000);
    EXPECT_EQ(taken.process().state(), QProcess::NotRunning);
    EXPECT_EQ(taken.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(taken.process().exitCode(), 1);
    EXPECT_EQ(taken.port(), 0);
    EXPECT_TRUE(sink.stop().contains(QLatin1String("--- refused a request from 127.0.0.1 with 411")));
}

#include "support/http_server.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace pcp::test {

namespace {

// Owns the temporary directory that holds the generated files. The three paths point inside it, so
// they stay valid only while dir lives; pki() never deletes its instance.
struct TestPki {
    QTemporaryDir dir;
    QString caFile, certFile, keyFile;
};

// Runs the openssl tool in workDir. A timeout after 60 seconds, a crash or a nonzero exit aborts
// the whole test process and prints the merged stdout and stderr, so callers never go on with a
// partial set of files.
void openssl(const QStringList& args, const QString& workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "openssl %s failed: %s\n", qPrintable(args.join(u' ')), p.readAll().constData());
        std::abort();
    }
}

// A certificate authority and a server certificate for 127.0.0.1, made once per test binary.
const TestPki& pki()
{
    // A function-local static set by a lambda is initialised once, even with concurrent callers,
    // and the heap object is never freed, so the directory outlives every server. The steps are: a
    // self-signed CA, a key and signing request for the server, an extension file, and then the CA
    // signs the request.
    static TestPki* made = [] {
        auto* p = new TestPki;
        const QString d = p->dir.path();
        // Options shared by both req calls: a fresh EC key on the prime256v1 curve, written
        // without a passphrase (-nodes) so QSslKey can load it without one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                    QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=pcp webhook test CA"),
                                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                d);
        openssl(QStringList{QStringLiteral("req")} + ec +
                    QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                d);
        QFile ext(d + QStringLiteral("/server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) std::abort();
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
        ext.close();
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                 QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                 QStringLiteral("-set_serial"), QStringLiteral("2"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                 QStringLiteral("server.pem")},
                d);
        // Absolute paths are stored, while openssl itself was given names relative to its working
        // directory d.
        p->caFile = d + QStringLiteral("/ca.pem");
        p->certFile = d + QStringLiteral("/server.pem");
        p->keyFile = d + QStringLiteral("/server.key");
        return p;
    }();
    return *made;
}

// Aborts instead of returning empty data, which would otherwise surface later as an unreadable
// certificate or key.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    return f.readAll();
}

// Hands out TLS sockets for incoming connections; the handshake runs in serve().
class TlsServer : public QTcpServer {
public:
    // Filled in by run() before listen(). Each accepted socket takes a copy, so a later change
    // affects only later connections.
    QSslConfiguration config;

protected:
    // Overrides QTcpServer's default so that nextPendingConnection() yields a QSslSocket, which
    // serve() detects with qobject_cast. The socket is parented to the server and deleted by run()
    // after serving. A descriptor the socket cannot adopt is dropped.
    void incomingConnection(qintptr handle) override
    {
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(handle)) {
            delete s;
            return;
        }
        s->setSslConfiguration(config);
        addPendingConnection(s);
    }
};

// Reason phrase for the built status line. A code not listed gets the generic word Status, for
// example 418 gives "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// Generating the certificates before start() keeps the openssl calls on the caller's thread. The
// loop polls every 5 ms until run() stores a nonzero port. If listen() fails, run() returns,
// isFinished() ends the wait with port_ still 0, and the process aborts.
HttpTestServer::HttpTestServer(Mode mode) : mode_(mode)
{
    if (mode_ == Mode::Https) pki();
    start();
    while (port_ == 0 && !isFinished()) QThread::msleep(5);
    if (port_ == 0) {
        std::fprintf(stderr, "the loopback test server could not listen\n");
        std::abort();
    }
}

// run() checks stop_ at least every 50 ms between connections, so wait() returns soon after. A
// connection in progress can hold it for up to serve()'s 10-second timeouts.
HttpTestServer::~HttpTestServer()
{
    stop_ = true;
    wait();
}

QString HttpTestServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(mode_ == Mode::Https ? u"https" : u"http").arg(port_.load());
}

void HttpTestServer::enqueue(const ScriptedAnswer& answer)
{
    QMutexLocker lock(&mutex_);
    answers_.push_back(answer);
}

// Returns a copy taken under the lock, so the caller can go through it while the server thread
// keeps appending.
QList<ReceivedRequest> HttpTestServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return received_;
}

QString HttpTestServer::caFile() { return pki().caFile; }

// Binds an ephemeral loopback port, notes the number the system picked and releases it, so nothing
// listens there after return.
quint16 HttpTestServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) std::abort();
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The listening server and its sockets are created here, so they belong to the server thread.
// Connections are served one after another in arrival order, which keeps the scripted answers in
// step with the requests.
void HttpTestServer::run()
{
    std::unique_ptr<QTcpServer> server;
    if (mode_ == Mode::Https) {
        auto tls = std::make_unique<TlsServer>();
        tls->config = QSslConfiguration::defaultConfiguration();
        tls->config.setLocalCertificate(QSslCertificate(readAll(pki().certFile), QSsl::Pem));
        tls->config.setPrivateKey(QSslKey(readAll(pki().keyFile), QSsl::Ec, QSsl::Pem));
        // The server asks the client for no certificate of its own.
        tls->config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server = std::move(tls);
    } else {
        server = std::make_unique<QTcpServer>();
    }
    // Port 0 lets the system pick a free port. Returning here leaves port_ at 0, which the
    // constructor treats as failure.
    if (!server->listen(QHostAddress::LocalHost, 0)) return;
    port_ = server->serverPort();
    while (!stop_) {
        // The 50 ms timeout bounds how long stop_ goes unchecked.
        if (!server->waitForNewConnection(50)) continue;
        while (QTcpSocket* s = server->nextPendingConnection()) {
            serve(s);
            delete s;
        }
    }
}

// Handles a single request per connection and closes the connection afterwards.
void HttpTestServer::serve(QTcpSocket* socket)
{
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        tls->startServerEncryption();
        // A client that rejects the test CA ends the handshake. The counter lets a test assert on
        // that, and nothing is recorded or dequeued for such a connection.
        if (!tls->waitForEncrypted(10000)) {
            ++failedHandshakes_;
            return;
        }
    }
    QByteArray data;
    // headerEnd becomes the offset of the blank line that ends the headers. Bytes pile up until it
    // appears, and ten silent seconds drop the connection without recording anything.
    qsizetype headerEnd = -1;
    // data may already wait in the buffer (it can arrive with the end of the TLS handshake)
    for (data += socket->readAll(); (headerEnd = data.indexOf("\r\n\r\n")) < 0; data += socket->readAll())
        if (!socket->waitForReadyRead(10000)) return;
    ReceivedRequest req;
    // Lines are split on LF only, and trimmed() removes the CR that CRLF leaves. Example: "POST
    // /hook?a=1 HTTP/1.1" gives method POST, target /hook?a=1 and version HTTP/1.1. A missing part
    // stays empty through value().
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    req.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Only lines with a colon after position 0 count. Names are lower-cased so lookups work
        // whatever case the client sent, and a repeated name keeps its last value.
        if (colon > 0) req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing Content-Length gives length 0, and so does a value that does not parse as a
    // number.
    const qsizetype length = req.headers.value("content-length", "0").toLongLong();
    // Bytes that came after the header block start the body. Reading stops once length is reached
    // or after ten silent seconds; in the second case the short body is still recorded.
    req.body = data.mid(headerEnd + 4);
    while (req.body.size() < length) {
        req.body += socket->readAll();
        if (req.body.size() < length && !socket->waitForReadyRead(10000)) break;
    }

    ScriptedAnswer answer;
    bool scripted = false;
    {
        // Recording and dequeuing happen in one locked section. A test that sees this request in
        // requests() therefore also finds its answer already consumed.
        QMutexLocker lock(&mutex_);
        received_.append(req);
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
            scripted = true;
        }
    }
    // With nothing queued, the client gets a 500 with a JSON error body, so a missing enqueue
    // shows up as a failed call.
    if (!scripted) answer = ScriptedAnswer{500, R"({"status":"ERRO","message":"no scripted answer"})", "application/json", {}, {}};

    QByteArray out;
    // A raw answer goes out byte for byte. Otherwise the code builds a status line, an optional
    // Content-Type, the extra headers, an exact Content-Length and Connection: close. Example:
    // enqueue(404, "{}") yields "HTTP/1.1 404 Not Found", "Content-Type: application/json" and
    // "Content-Length: 2".
    if (!answer.raw.isEmpty()) {
        out = answer.raw;
    } else {
        out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        if (!answer.contentType.isEmpty()) out += "Content-Type: " + answer.contentType + "\r\n";
        for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += answer.body;
    }
    socket->write(out);
    // Blocks until the plain bytes have been handed to the socket, giving up after a ten-second
    // stall.
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(10000)) break;
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // let the encrypted bytes leave before closing
        while (tls->encryptedBytesToWrite() > 0)
            if (!tls->waitForBytesWritten(10000)) break;
    }
    // The disconnect may complete at once. The wait, capped at two seconds, runs only while the
    // socket is still closing.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(2000);
}

} // namespace pcp::test

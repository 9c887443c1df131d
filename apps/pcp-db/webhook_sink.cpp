/*
 * Runs a small HTTP listener that prints what posters send and answers each request with a fixed
 * status. runWebhookSink listens on the loopback address and hands each new connection to a Sink.
 * For each connection, Sink keeps a Request that gathers bytes across readyRead signals. It parses
 * the head once and waits for the body by Content-Length. It then prints the request with
 * credential values and control characters masked, answers, and closes. The function then blocks
 * in the Qt event loop until the application quits.
 */
#include "webhook_sink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace pcp::dbadmin {

namespace {

// Limits on the bytes buffered before the blank line (64 KiB) and on the declared body length (16
// MiB).
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr qsizetype kMaxBody = 16 * 1024 * 1024;
const QString kHidden = QStringLiteral("(not shown)");

// Names of headers and query parameters whose values are credentials.
bool isCredential(QByteArray name)
{
    // Case-insensitive substring match: "X-Api-Key" becomes "x-api-key" and hits "api-key", and
    // "X-Auth-User" hits "auth".
    name = name.trimmed().toLower();
    if (name == "authorization" || name == "proxy-authorization" || name == "cookie" || name == "set-cookie")
        return true;
    for (const char* piece : {"token", "secret", "password", "passwd", "senha", "api-key", "apikey", "api_key",
                              "session", "auth", "signature", "credential"})
        if (name.contains(piece)) return true;
    return false;
}

// The peer's text as it may reach a terminal: control characters written as escapes.
QString printable(const QByteArray& raw, bool keepLineBreaks = false)
{
    const QString text = QString::fromUtf8(raw);
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const bool lineBreak = c == u'\n' || c == u'\t';
        // Control and format characters become escapes, for example ESC becomes "\x1b" and a
        // carriage return "\x0d"; newline and tab pass only when keepLineBreaks is set.
        if ((c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) && !(keepLineBreaks && lineBreak))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// The request target with the values of credential-like query parameters hidden.
QString printableTarget(const QByteArray& target)
{
    const qsizetype q = target.indexOf('?');
    if (q < 0) return printable(target);
    QStringList parameters;
    for (const QByteArray& pair : target.mid(q + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        // The name is percent-decoded before the check, so "api%5Fkey" is caught; a parameter
        // without '=' is printed as it stands.
        if (eq >= 0 && isCredential(QUrl::fromPercentEncoding(name).toUtf8()))
            parameters << printable(name) + u'=' + kHidden;
        else
            parameters << printable(pair);
    }
    return printable(target.left(q)) + u'?' + parameters.join(u'&');
}

QString printableBody(const QByteArray& body)
{
    if (body.isEmpty()) return QStringLiteral("(no body)");
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    // Valid JSON is printed reindented; anything else is printed raw after the parser's error
    // message.
    if (error.error == QJsonParseError::NoError) return printable(json.toJson(QJsonDocument::Indented), true).trimmed();
    return QStringLiteral("(not JSON: %1)\n").arg(error.errorString()) + printable(body, true);
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Any other code still gets a reason phrase, so the status line keeps its three parts.
    default: return "Status";
    }
}

// The service's usual answer: "status" OK for a success, otherwise Erro with the reason.
QByteArray answer(int status, const QString& message)
{
    const bool ok = status >= 200 && status < 300;
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("status"), ok ? QStringLiteral("OK") : QStringLiteral("Erro")},
                                  {QStringLiteral("message"), message}})
            .toJson(QJsonDocument::Compact);
    // Content-Length and Connection: close let the client read the whole answer before the socket
    // closes.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

struct Request {
    QByteArray buffer;
    bool headRead = false;
    qsizetype bodyLength = 0;
    QByteArray requestLine;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class Sink {
public:
    Sink(int status, QTextStream& out) : status_(status), out_(out) {}

    void accept(QTcpSocket* socket)
    {
        // The lambda holds the shared Request, so the Request lives as long as the socket's
        // connection; deleteLater on disconnect frees both.
        auto request = std::make_shared<Request>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] { read(socket, *request); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void refuse(QTcpSocket* socket, int status, const QString& why)
    {
        out_ << "--- refused a request from " << socket->peerAddress().toString() << " with " << status << ": " << why
             << "\n";
        out_.flush();
        finish(socket, answer(status, why));
    }

    static void finish(QTcpSocket* socket, const QByteArray& bytes)
    {
        // Removing the readyRead handlers stops any later bytes from being parsed again after the
        // answer is written.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->write(bytes);
        socket->disconnectFromHost();
    }

    void read(QTcpSocket* socket, Request& r)
    {
        r.buffer += socket->readAll();
        if (!r.headRead) {
            const qsizetype end = r.buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // Until the blank line arrives the head is only buffered, and more than kMaxHead
                // bytes without one is refused.
                if (r.buffer.size() > kMaxHead) refuse(socket, 431, QStringLiteral("cabeçalho grande demais"));
                return;
            }
            // Splitting on '\n' and trimming each part also drops the '\r' of every CRLF.
            const QList<QByteArray> lines = r.buffer.left(end).split('\n');
            // After this the buffer holds only bytes that follow the head, that is, the body.
            r.buffer.remove(0, end + 4);
            r.requestLine = lines.first().trimmed();
            bool chunked = false, lengthOk = true, expectContinue = false;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Lines with no colon, or with an empty name, are skipped.
                if (colon <= 0) continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                r.headers.append({name, value});
                const QByteArray lower = name.toLower();
                // Without Content-Length the body length stays 0, so the request is answered as
                // soon as its head is complete.
                if (lower == "content-length") r.bodyLength = value.toLongLong(&lengthOk);
                else if (lower == "transfer-encoding") chunked = true;
                else if (lower == "expect" && value.toLower() == "100-continue") expectContinue = true;
            }
            // Exactly three words are required, so print can index words 0 to 2 without a check.
            if (r.requestLine.split(' ').size() != 3)
                return refuse(socket, 400, QStringLiteral("linha de pedido malformada"));
            // Any Transfer-Encoding header is refused, since only a declared Content-Length says
            // where the body ends.
            if (chunked || !lengthOk || r.bodyLength < 0)
                return refuse(socket, 411, QStringLiteral("o corpo precisa de Content-Length"));
            if (r.bodyLength > kMaxBody) return refuse(socket, 413, QStringLiteral("corpo grande demais"));
            r.headRead = true;
            // 100 Continue is sent only after the checks, so a refused client gets the error
            // instead.
            if (expectContinue) socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        // Waits for more readyRead signals until the whole declared body is buffered.
        if (r.buffer.size() < r.bodyLength) return;
        // Bytes beyond the declared length are ignored.
        print(socket, r, r.buffer.left(r.bodyLength));
        const bool ok = status_ >= 200 && status_ < 300;
        finish(socket, answer(status_, ok ? QStringLiteral("Documento recebido pelo serviço de demonstração.")
                                          : QStringLiteral("Documento recusado pelo serviço de demonstração (status %1).")
                                                .arg(status_)));
    }

    void print(QTcpSocket* socket, const Request& r, const QByteArray& body)
    {
        const QList<QByteArray> words = r.requestLine.split(' ');
        // Requests are numbered from 1 across all connections of this sink.
        out_ << "--- request " << ++count_ << " from " << socket->peerAddress().toString() << " at "
             << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << "\n"
             << printable(words[0]) << ' ' << printableTarget(words[1]) << ' ' << printable(words[2]) << "\n";
        for (const auto& [name, value] : r.headers)
            out_ << printable(name) << ": " << (isCredential(name) ? kHidden : printable(value)) << "\n";
        out_ << "\n" << printableBody(body) << "\n--- answered " << status_ << "\n";
        out_.flush();
    }

    int status_;
    QTextStream& out_;
    int count_ = 0;
};

} // namespace

int runWebhookSink(int port, int status, QTextStream& out, QTextStream& err)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        err << "pcp-db: cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << "\n";
        return 1;
    }
    Sink sink(status, out);
    // Drains every pending connection on each signal, since one signal may stand for several.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) sink.accept(socket);
    });
    out << "listening on http://127.0.0.1:" << server.serverPort() << " (answering " << status << ")\n";
    out.flush();
    // The server and sink live on this stack frame, so they stay valid for as long as the event
    // loop runs.
    return QCoreApplication::exec();
}

} // namespace pcp::dbadmin

#pragma once
// A loopback HTTP or HTTPS server for webhook tests. It runs on its own thread (the client under
// test blocks the test's thread), answers each request with the next scripted answer and
// records what it received. The HTTPS flavour presents a certificate for 127.0.0.1 signed by a
// throwaway certificate authority made with the openssl tool for this test run (caFile()).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <deque>

namespace pcp::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QByteArray version; // "HTTP/1.1"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct ScriptedAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    // When not empty, written as it is in place of a proper answer.
    QByteArray raw;
};

class HttpTestServer : public QThread {
public:
    enum class Mode { Http, Https };
    explicit HttpTestServer(Mode mode = Mode::Http);
    ~HttpTestServer() override;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", without a trailing slash.
    QString baseUrl() const;

    void enqueue(const ScriptedAnswer& answer);
    void enqueue(int status, const QByteArray& body) { enqueue(ScriptedAnswer{status, body, "application/json", {}, {}}); }

    QList<ReceivedRequest> requests() const;
    // TLS handshakes that failed (the client refused the certificate, for instance).
    int failedHandshakes() const { return failedHandshakes_; }

    // The PEM file of the test certificate authority.
    static QString caFile();
    // A loopback port on which nothing listens.
    static quint16 closedPort();

protected:
    void run() override;

private:
    void serve(QTcpSocket* socket);

    Mode mode_;
    std::atomic<quint16> port_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> failedHandshakes_{0};
    mutable QMutex mutex_;
    std::deque<ScriptedAnswer> answers_;
    QList<ReceivedRequest> received_;
};

} // namespace pcp::test

/*
 * Reads the cluster settings from the environment once and builds connection parameters for
 * db::Database and for raw libpq. It creates and drops per-test clone databases through an admin
 * connection to the postgres database, and it runs the pcp-db program. DatabaseTest creates a
 * ScratchDatabase in SetUp and opens its own session on it; TearDown closes that session before
 * the clone is dropped.
 */
#include "support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace pcp::test {

const ServerInfo& server()
{
    // Built once on first use. The password alone may be empty; any other missing setting ends the
    // process with exit code 2 instead of failing each test.
    static const ServerInfo info = [] {
        ServerInfo s;
        s.host = qEnvironmentVariable("PCP_TEST_HOST");
        s.port = qEnvironmentVariable("PCP_TEST_PORT");
        s.user = qEnvironmentVariable("PCP_TEST_USER");
        s.password = qEnvironmentVariable("PCP_TEST_PASSWORD");
        s.templateName = qEnvironmentVariable("PCP_TEST_TEMPLATE");
        if (s.host.isEmpty() || s.port.isEmpty() || s.user.isEmpty() || s.templateName.isEmpty()) {
            std::fprintf(stderr, "The test database is not set up: run the tests through scripts/run-tests.\n");
            std::exit(2);
        }
        return s;
    }();
    return info;
}

QStringList connectionParams(const QString& dbname, const QString& user, const QString& password)
{
    const ServerInfo& s = server();
    // An empty user selects the cluster's admin account and its password; a password given without
    // a user is ignored.
    return {QStringLiteral("host=") + s.host, QStringLiteral("port=") + s.port,
            QStringLiteral("dbname=") + dbname,
            QStringLiteral("USER NAME=") + (user.isEmpty() ? s.user : user),
            QStringLiteral("PASSWORD=") + (user.isEmpty() ? s.password : password)};
}

PGconn* connectRaw(const QString& dbname, const QString& user, const QString& password)
{
    const ServerInfo& s = server();
    // The byte arrays outlive the call, since libpq reads the keyword and value pointers during
    // PQconnectdbParams; expand_dbname 0 takes dbname literally.
    const QByteArray h = s.host.toUtf8(), p = s.port.toUtf8(), d = dbname.toUtf8(),
                     u = (user.isEmpty() ? s.user : user).toUtf8(),
                     pw = (user.isEmpty() ? s.password : password).toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "application_name", nullptr};
    const char* values[] = {h.constData(), p.constData(), d.constData(), u.constData(), pw.constData(),
                            "pcp-tests", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw db::DatabaseError(QStringLiteral("08001"), msg, msg);
    }
    // Server notices are discarded instead of being printed.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
}

namespace {
void adminExec(const QString& sql)
{
    // One short connection per statement, to the postgres database, since a database cannot be
    // dropped by a session connected to it.
    PGconn* c = connectRaw(QStringLiteral("postgres"));
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    PQfinish(c);
    if (!ok) throw db::DatabaseError(QString(), msg, msg);
}
} // namespace

ScratchDatabase::ScratchDatabase()
{
    static std::atomic<int> counter{0};
    // The process id keeps concurrent test binaries apart and the counter separates clones within
    // one process, e.g. t_4121_1 then t_4121_2. A leftover of the same name is dropped first, with
    // FORCE ending any sessions still on it.
    name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, server().templateName));
}

ScratchDatabase::~ScratchDatabase()
{
    // Failures are only reported, so that an exception never leaves the destructor.
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(name_), e.what());
    }
}

void DatabaseTest::SetUp()
{
    scratch_ = std::make_unique<ScratchDatabase>();
    db_ = std::make_unique<db::Database>(QStringLiteral("Test_Base"));
    db_->setParams(connectionParams(scratch_->name()));
    db_->open();
}

void DatabaseTest::TearDown()
{
    // The session goes first so that the drop finds no connection of this fixture.
    db_.reset();
    scratch_.reset();
}

std::unique_ptr<db::Database> DatabaseTest::openSession(const QString& alias, const QString& user,
                                                        const QString& password)
{
    auto d = std::make_unique<db::Database>(alias);
    d->setParams(connectionParams(scratch_->name(), user, password));
    d->open();
    return d;
}

ProgramRun runPcpDb(const QString& dbname, const QStringList& args)
{
    const ServerInfo& s = server();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PCP_BINARY_DIR "/pcp-db"),
            QStringList{QStringLiteral("--db"),
                        QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host, s.port, s.user, dbname)} +
                args);
    ProgramRun r;
    // Waits at most five minutes. The code stays -1 on a timeout or crash, while whatever output
    // was produced is still returned.
    const bool ended = p.waitForFinished(300000);
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    if (ended && p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
    return r;
}

} // namespace pcp::test

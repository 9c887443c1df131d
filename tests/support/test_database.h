#pragma once
// The throwaway PostgreSQL cluster of a test run. The test command starts it and builds a
// template database from db/; every fixture gets a fresh clone of the template, dropped after.
// Connection details come from PCP_TEST_HOST, PCP_TEST_PORT, PCP_TEST_USER, PCP_TEST_PASSWORD
// and PCP_TEST_TEMPLATE.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace pcp::test {

struct ServerInfo {
    QString host, port, user, password, templateName;
};
// The cluster of this run; aborts the test binary with a clear message when it is not set up.
const ServerInfo& server();

// Parameter lines for db::Database::setParams that reach `dbname` as `user` (default: admin).
QStringList connectionParams(const QString& dbname, const QString& user = {}, const QString& password = {});
// A plain libpq connection, owned by the caller (PQfinish). Throws db::DatabaseError on failure.
PGconn* connectRaw(const QString& dbname, const QString& user = {}, const QString& password = {});

// What a run of one of the project's programs gave.
struct ProgramRun {
    int code = -1; // -1 when it crashed or did not end in time
    QString out, err;
};
// Runs pcp-db as the administrator on `dbname` ("--db" and the account from the cluster; the
// password through the environment, never on the command line) with `args` after "--db CONNINFO".
ProgramRun runPcpDb(const QString& dbname, const QStringList& args);

// A database cloned from the template for as long as the object lives.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Fixture: a fresh database per test and an own connection to it as the cluster's admin.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Database& db() { return *db_; }
    const QString& databaseName() const { return scratch_->name(); }
    // A further independent session on the same database.
    std::unique_ptr<db::Database> openSession(const QString& alias = QStringLiteral("Second"),
                                              const QString& user = {}, const QString& password = {});

private:
    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<db::Database> db_;
};

} // namespace pcp::test

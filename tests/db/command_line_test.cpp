// pcp-db's command line is read before any connection: help and wrong commands need no database.

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct PcpDbRun {
    // -1 is kept when the process did not finish in time.
    int code = -1;
    QString out, err;
};

// pcp-db pointed at a port where nothing listens: any attempt to connect would fail loudly.
PcpDbRun pcpDb(const QStringList& args)
{
    QProcess p;
    // These variables send libpq to an unreachable port with a 2-second connect timeout, so any
    // attempt to connect fails quickly and never reaches a real server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("PGPORT"), QStringLiteral("1"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("2"));
    p.setProcessEnvironment(env);
    // PCP_BINARY_DIR comes from the build and points at the built pcp-db.
    p.start(QStringLiteral(PCP_BINARY_DIR "/pcp-db"), args);
    PcpDbRun r;
    // On a timeout nothing is read, and the -1 code fails every code check.
    if (!p.waitForFinished(30000)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every command of the usage text, with its options.
void expectWholeUsage(const QString& text)
{
    // Pieces are matched as substrings, so the two leading spaces before init and seed-demo must
    // appear exactly as written.
    for (const char* piece : {"usage: pcp-db [--db CONNINFO] COMMAND", "  init ", "  seed-demo ",
                              "seed-bench --orders N [--seed S]", "webhook preview ORDER --op I|D",
                              "webhook send ORDER --op I|D",
                              "webhook-sink --port N [--status S]", "--db CONNINFO", "--help"})
        EXPECT_TRUE(text.contains(QLatin1String(piece))) << piece << " missing from:\n" << text.toStdString();
}

} // namespace

TEST(PcpDbCommandLine, HelpPrintsTheWholeUsageWithoutADatabase)
{
    // --help wins even after a full command with --db, and -h is its short form.
    for (const QStringList& args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                                    QStringList{QStringLiteral("--db"), QStringLiteral("dbname=x"), QStringLiteral("init"),
                                                QStringLiteral("--help")}}) {
        const PcpDbRun r = pcpDb(args);
        // Help goes to standard output with exit code 0 and nothing on standard error.
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString();
        expectWholeUsage(r.out);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(PcpDbCommandLine, WrongCommandsPrintTheWholeUsageWithoutConnecting)
{
    // Each list is malformed: no command, an unknown command or option, --db without a value,
    // extra words, an option belonging to another command, a count that is missing, zero or not a
    // number, a bad or missing operation or order, or a port or status out of range (65536, 199
    // and 600 are all rejected).
    const QList<QStringList> wrong{
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("--db")},
        {QStringLiteral("--nonsense"), QStringLiteral("init")},
        {QStringLiteral("init"), QStringLiteral("extra")},
        {QStringLiteral("init"), QStringLiteral("--orders"), QStringLiteral("5")},
        {QStringLiteral("seed-bench")},
        {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("0")},
        {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("ten")},
        {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("5"), QStringLiteral("--seed"), QStringLiteral("x")},
        {QStringLiteral("webhook")},
        {QStringLiteral("webhook"), QStringLiteral("preview"), QStringLiteral("100")},
        {QStringLiteral("webhook"), QStringLiteral("peek"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("I")},
        {QStringLiteral("webhook"), QStringLiteral("send"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("X")},
        {QStringLiteral("webhook"), QStringLiteral("send"), QStringLiteral("--op"), QStringLiteral("I")},
        {QStringLiteral("webhook-sink")},
        {QStringLiteral("webhook-sink"), QStringLiteral("--port"), QStringLiteral("x")},
        {QStringLiteral("webhook-sink"), QStringLiteral("--port"), QStringLiteral("65536")},
        {QStringLiteral("webhook-sink"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--status"), QStringLiteral("199")},
        {QStringLiteral("webhook-sink"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--status"), QStringLiteral("600")},
        {QStringLiteral("webhook-sink"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("extra")},
        {QStringLiteral("init"), QStringLiteral("--port"), QStringLiteral("5")},
        {QStringLiteral("webhook"), QStringLiteral("preview"), QStringLiteral("100"), QStringLiteral("--op"), QStringLiteral("I"),
         QStringLiteral("--status"), QStringLiteral("200")},
    };
    for (const QStringList& args : wrong) {
        const PcpDbRun r = pcpDb(args);
        // Parse errors exit with code 2 and print the usage text on standard error.
        EXPECT_EQ(r.code, 2) << args.join(u' ').toStdString();
        expectWholeUsage(r.err);
        EXPECT_FALSE(r.err.contains(QLatin1String("pcp-db: "))) << r.err.toStdString(); // no connection error
    }
}

TEST(PcpDbCommandLine, OptionsMayStandAnywhere)
{
    // Well-formed commands get past the parser and fail only at the connection (exit 1).
    for (const QStringList& args :
         {QStringList{QStringLiteral("init")},
          QStringList{QStringLiteral("seed-bench"), QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--orders"),
                      QStringLiteral("10")},
          QStringList{QStringLiteral("webhook"), QStringLiteral("--op"), QStringLiteral("d"), QStringLiteral("preview"),
                      QStringLiteral("100")},
          QStringList{QStringLiteral("init"), QStringLiteral("--db"), QStringLiteral("host=127.0.0.1 port=1")}}) {
        // Options come before, between and after the command words, and a lower-case op is
        // accepted. Exit code 1 without a usage text means parsing succeeded and only the
        // connection failed.
        const PcpDbRun r = pcpDb(args);
        EXPECT_EQ(r.code, 1) << args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("usage:"))) << r.err.toStdString();
    }
}

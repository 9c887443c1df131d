// pcp-db: creates, upgrades and seeds the stand-in host database, and runs the operators'
// webhook commands. The whole command line is read before any connection is made, so --help and
// a wrong command need no database. The usage text below lists every command.
//
// Without --db the usual libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD or
// a password file) says where to connect.

#include "installer.h"
#include "webhook_command.h"
#include "webhook_sink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <optional>

using namespace pcp;

namespace {

// Printed to stdout for --help and to stderr for any command line that parse rejects.
const char* const kUsage =
    "usage: pcp-db [--db CONNINFO] COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  init                          create the host database's schemas, tables and routines,\n"
    "                                or upgrade them to this version (changes nothing when current)\n"
    "  seed-demo                     seed a small demo plant\n"
    "  seed-bench --orders N [--seed S]\n"
    "                                seed N production orders of benchmark data (seed S, default 42)\n"
    "  webhook preview ORDER --op I|D\n"
    "                                print the documents a closing (I) or a reopening (D) of the\n"
    "                                order would post; sends and logs nothing\n"
    "  webhook send ORDER --op I|D   post and log them as the scheduling screen does and print the\n"
    "                                log rows written\n"
    "  webhook-sink --port N [--status S]\n"
    "                                a stand-in integration service on 127.0.0.1:N (0: any free\n"
    "                                port) answering S (200 to 599, default 200); prints each\n"
    "                                request without its credentials; needs no database\n"
    "\n"
    "options:\n"
    "  --db CONNINFO                 libpq connection string (no password: use PGPASSWORD or a\n"
    "                                password file); without it the libpq environment is used\n"
    "  -h, --help                    print this text\n";

// What the command line asks for, read and checked before anything connects.
struct Command {
    // Empty when --db is absent, which leaves the connection to the libpq environment.
    QString conninfo;
    QString name;              // init, seed-demo, seed-bench, webhook
    int orders = 0;            // seed-bench
    QString seed;              // seed-bench
    QStringList webhookArgs;   // webhook: MODE ORDER --op OP
    // -1 until webhook-sink sets it; parse accepts only 0 to 65535.
    int port = -1;             // webhook-sink
    int status = 200;          // webhook-sink
};

// Reads the command line; nullopt for --help or any word that does not fit a command.
std::optional<Command> parse(const QStringList& arguments, bool& help)
{
    QCommandLineParser parser;
    // Lets options follow the command words, as in "webhook send 17 --op I".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption db(QStringLiteral("db"), QString(), QStringLiteral("CONNINFO"));
    const QCommandLineOption orders(QStringLiteral("orders"), QString(), QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("S"));
    const QCommandLineOption op(QStringLiteral("op"), QString(), QStringLiteral("I|D"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption status(QStringLiteral("status"), QString(), QStringLiteral("S"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({db, orders, seed, op, port, status, helpOption});
    help = false;
    // An unknown option or a missing option value fails here and ends as the usage text with exit
    // code 2.
    if (!parser.parse(arguments)) return std::nullopt;
    // Help wins over everything else on the line; the separate flag tells main this nullopt is not
    // an error.
    if (parser.isSet(helpOption)) {
        help = true;
        return std::nullopt;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) return std::nullopt;

    Command c;
    c.conninfo = parser.value(db);
    c.name = words.first();
    const bool takesSeedOptions = c.name == QLatin1String("seed-bench");
    const bool takesOp = c.name == QLatin1String("webhook");
    const bool sink = c.name == QLatin1String("webhook-sink");
    // Rejects options that belong to another command, for example "init --orders 5" or "seed-demo
    // --port 8080".
    if ((!takesSeedOptions && (parser.isSet(orders) || parser.isSet(seed))) || (!takesOp && parser.isSet(op)) ||
        (!sink && (parser.isSet(port) || parser.isSet(status))))
        return std::nullopt;

    if (c.name == QLatin1String("init") || c.name == QLatin1String("seed-demo")) {
        if (words.size() != 1) return std::nullopt;
    } else if (takesSeedOptions) {
        bool ok = false;
        c.orders = parser.value(orders).toInt(&ok);
        // --orders is required and must be a positive integer: "0", "-3" and "abc" are rejected.
        if (words.size() != 1 || !ok || c.orders <= 0) return std::nullopt;
        // The seed stays text for the setting but must parse as a 64-bit integer.
        c.seed = parser.isSet(seed) ? parser.value(seed) : QStringLiteral("42");
        c.seed.toLongLong(&ok);
        if (!ok) return std::nullopt;
    } else if (takesOp) {
        const QString mode = words.value(1);
        // Upper-cased so "--op i" is accepted as I.
        const QString opValue = parser.value(op).toUpper();
        if (words.size() != 3 || (mode != QLatin1String("preview") && mode != QLatin1String("send")) ||
            words[2].trimmed().isEmpty() || (opValue != QLatin1String("I") && opValue != QLatin1String("D")))
            return std::nullopt;
        // Rebuilt in the exact form runWebhookCommand checks, with the op already normalised.
        c.webhookArgs = {mode, words[2], QStringLiteral("--op"), opValue};
    } else if (sink) {
        bool portOk = false, statusOk = true;
        c.port = parser.value(port).toInt(&portOk);
        if (parser.isSet(status)) c.status = parser.value(status).toInt(&statusOk);
        // The sink uses no database, so --db is refused; --status must be 200 to 599.
        if (words.size() != 1 || parser.isSet(db) || !portOk || c.port < 0 || c.port > 65535 || !statusOk ||
            c.status < 200 || c.status > 599)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return c;
}

int run(const Command& c, QTextStream& out, QTextStream& err)
{
    // Both are dispatched before any database object exists; each opens what it needs itself.
    if (c.name == QLatin1String("webhook-sink")) return dbadmin::runWebhookSink(c.port, c.status, out, err);
    if (c.name == QLatin1String("webhook")) return dbadmin::runWebhookCommand(c.conninfo, c.webhookArgs, out, err);

    db::Database database(QStringLiteral("pcp-db"));
    QStringList params{QStringLiteral("application_name=pcp-db")};
    // The --db text goes in as the dbname parameter, placed ahead of application_name.
    if (!c.conninfo.isEmpty()) params.prepend(QStringLiteral("dbname=") + c.conninfo);
    database.setParams(params);

    try {
        database.open();
        // Keeps notices from the scripts out of the output.
        database.exec(QStringLiteral("SET client_min_messages = warning"));
        QElapsedTimer t;
        t.start();
        if (c.name == QLatin1String("init")) {
            // The result is not used; install prints its own line in both cases.
            dbadmin::install(database, out);
        } else if (c.name == QLatin1String("seed-demo")) {
            dbadmin::runSeed(database, QStringLiteral(":/db/seed/demo.sql"), {});
            out << "demo data seeded in " << t.elapsed() << " ms\n";
        } else {
            // The bench script reads these two transaction-local settings.
            dbadmin::runSeed(database, QStringLiteral(":/db/seed/bench.sql"),
                             {{QStringLiteral("pcp.bench_orders"), QString::number(c.orders)},
                              {QStringLiteral("pcp.bench_seed"), c.seed}});
            out << "benchmark data seeded: " << c.orders << " orders in " << t.elapsed() << " ms\n";
        }
    } catch (const std::exception& e) {
        err << "pcp-db: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    bool help = false;
    // Exit codes: 0 after help, 2 for a usage error, otherwise what run returns.
    const std::optional<Command> command = parse(app.arguments(), help);
    if (help) {
        out << kUsage;
        return 0;
    }
    if (!command) {
        err << kUsage;
        return 2;
    }
    return run(*command, out, err);
}

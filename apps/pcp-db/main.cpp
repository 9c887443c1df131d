// pcp-db: creates, upgrades and seeds the stand-in host database.
//
//   pcp-db [--db CONNINFO] init
//   pcp-db [--db CONNINFO] seed-demo
//   pcp-db [--db CONNINFO] seed-bench --orders N [--seed S]
//   pcp-db [--db CONNINFO] webhook preview|send ORDER --op I|D   (see webhook_command.h)
//
// Without --db the usual libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD or
// a password file) says where to connect.

#include "installer.h"
#include "webhook_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace pcp;

namespace {

int usage(QTextStream& err)
{
    err << "usage: pcp-db [--db CONNINFO] init | seed-demo | seed-bench --orders N [--seed S]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments().mid(1);

    QString conninfo;
    if (args.size() >= 2 && args[0] == QLatin1String("--db")) {
        conninfo = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty()) return usage(err);
    const QString command = args.takeFirst();
    if (command == QLatin1String("webhook")) return dbadmin::runWebhookCommand(conninfo, args, out, err);

    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : fallback;
    };

    db::Database database(QStringLiteral("pcp-db"));
    QStringList params{QStringLiteral("application_name=pcp-db")};
    if (!conninfo.isEmpty()) params.prepend(QStringLiteral("dbname=") + conninfo);
    database.setParams(params);

    try {
        database.open();
        database.exec(QStringLiteral("SET client_min_messages = warning"));
        if (command == QLatin1String("init")) {
            dbadmin::install(database, out);
        } else if (command == QLatin1String("seed-demo")) {
            QElapsedTimer t;
            t.start();
            dbadmin::runSeed(database, QStringLiteral(":/db/seed/demo.sql"), {});
            out << "demo data seeded in " << t.elapsed() << " ms\n";
        } else if (command == QLatin1String("seed-bench")) {
            bool ok = false;
            const int orders = option(QStringLiteral("--orders"), QString()).toInt(&ok);
            if (!ok || orders <= 0) return usage(err);
            const QString seed = option(QStringLiteral("--seed"), QStringLiteral("42"));
            QElapsedTimer t;
            t.start();
            dbadmin::runSeed(database, QStringLiteral(":/db/seed/bench.sql"),
                             {{QStringLiteral("pcp.bench_orders"), QString::number(orders)},
                              {QStringLiteral("pcp.bench_seed"), seed}});
            out << "benchmark data seeded: " << orders << " orders in " << t.elapsed() << " ms\n";
        } else {
            return usage(err);
        }
    } catch (const std::exception& e) {
        err << "pcp-db: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}

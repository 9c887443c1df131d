// pcp-host: stands in for the host application. It opens and prepares a database session, hands
// the connection parameters over through OLVEN.OLVEN_SESSION, loads libpcpprogramacao.so and
// calls its entry points in the order the module requires.
//
//   pcp-host [--db CONNINFO] [--language 1|2|3] [--company N] [--modal] [--screenshot FILE]
//
// Without --db the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD or a
// password file) says where to connect.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

using DBSyncFn = void (*)(std::uint32_t, PGconn*, std::uint32_t);
using OpenFn = void (*)(std::uint32_t, std::uint8_t);
using ExitFn = void (*)();

struct Module {
    void* handle = nullptr;
    DBSyncFn dbSync = nullptr;
    OpenFn open = nullptr;
    ExitFn exit = nullptr;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "pcp-host: %s\n", qPrintable(message));
    std::exit(1);
}

void exec(PGconn* conn, const char* sql, std::vector<QByteArray> params = {})
{
    std::vector<const char*> values;
    for (const QByteArray& p : params) values.push_back(p.isNull() ? nullptr : p.constData());
    PGresult* r = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(msg);
}

// A connection-string value in single quotes, as libpq reads it.
QByteArray quoted(const char* value)
{
    QByteArray v(value ? value : "");
    v.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + v + '\'';
}

// The session preparation a host does before the module may work on it.
void prepareSession(PGconn* conn, int company)
{
    exec(conn, "SET client_min_messages = warning");
    // Users are granted the application role; the cluster's owner needs no role switch.
    exec(conn, "DO $$ BEGIN IF pg_has_role(session_user, 'olven_user', 'MEMBER') "
               "AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) "
               "THEN SET ROLE olven_user; END IF; END $$");
    exec(conn, "SELECT olven.set_nls_parameters()");
    exec(conn, "SELECT pkg_olven.set_empresa($1)", {QByteArray::number(company)});
}

// Hand-over rows: read and removed by the module's DBSync. They live in a session-private table.
void writeHandOver(PGconn* conn, int language, int company)
{
    const QByteArray server = "host=" + quoted(PQhost(conn)) + " port=" + quoted(PQport(conn)) +
                              " dbname=" + quoted(PQdb(conn));
    const std::vector<std::pair<QByteArray, QByteArray>> rows{
        {"LANGUAGE", QByteArray::number(language)},
        {"DEFAULT COMPANY", QByteArray::number(company)},
        {"SERVER NAME", server},
        {"USER NAME", QByteArray(PQuser(conn))},
        {"PASSWORD", QByteArray(PQpass(conn) ? PQpass(conn) : "")},
    };
    exec(conn, "DELETE FROM olven.olven_session WHERE name LIKE '*BDE*%'");
    int order = 0;
    for (const auto& [name, value] : rows)
        exec(conn, "INSERT INTO olven.olven_session (name, c_value, n_value) VALUES ($1, $2, $3)",
             {"*BDE*" + name, value, QByteArray::number(++order)});
}

Module loadModule()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PCP_MODULE_FILE));
    Module m;
    m.handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) fail(QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    m.dbSync = reinterpret_cast<DBSyncFn>(dlsym(m.handle, "DBSync"));
    m.open = reinterpret_cast<OpenFn>(dlsym(m.handle, "Ex_F_ProgramacaoOrdemProducao"));
    m.exit = reinterpret_cast<ExitFn>(dlsym(m.handle, "LibExit"));
    if (!m.dbSync || !m.open || !m.exit) fail(QStringLiteral("%1 lacks an entry point").arg(path));
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pcp-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in host of the production scheduling module"));
    parser.addHelpOption();
    QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("libpq connection string"), QStringLiteral("conninfo"));
    QCommandLineOption langOpt(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English"),
                               QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption companyOpt(QStringLiteral("company"), QStringLiteral("current company"), QStringLiteral("n"),
                                  QStringLiteral("1"));
    QCommandLineOption modalOpt(QStringLiteral("modal"), QStringLiteral("open the screen modally"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("render the screen to a PNG and exit"),
                               QStringLiteral("file"));
    parser.addOptions({dbOpt, langOpt, companyOpt, modalOpt, shotOpt});
    parser.process(app);

    const QByteArray conninfo = parser.value(dbOpt).toUtf8();
    const char* keys[] = {"dbname", "application_name", nullptr};
    const char* values[] = {conninfo.constData(), "pcp-host", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) fail(QString::fromUtf8(PQerrorMessage(conn)).trimmed());

    const int language = parser.value(langOpt).toInt();
    const int company = parser.value(companyOpt).toInt();
    prepareSession(conn, company);

    Module module = loadModule();
    auto sync = [&] {
        writeHandOver(conn, language, company);
        module.dbSync(0, conn, 0);
    };
    sync();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Olven - Gestão Industrial"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Produção"));
    QAction* openAction = menu->addAction(QStringLiteral("&Programação de Ordem de Produção"));
    QObject::connect(openAction, &QAction::triggered, &window,
                     [&] { module.open(0, parser.isSet(modalOpt) ? 1 : 0); });
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("&Sair")), &QAction::triggered, &window, &QWidget::close);
    window.resize(1280, 800);
    window.show();

    int rc = 0;
    if (parser.isSet(shotOpt)) {
        module.open(0, 0);
        const QString file = parser.value(shotOpt);
        QTimer::singleShot(300, &app, [&] {
            QWidget* target = QApplication::activeWindow();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != &window && w->objectName().startsWith(QLatin1String("F_"))) target = w;
            if (!target) target = &window;
            if (!target->grab().save(file)) rc = 1;
            app.quit();
        });
        app.exec();
    } else {
        QTimer::singleShot(0, openAction, &QAction::trigger);
        rc = app.exec();
    }

    module.exit();
    dlclose(module.handle);
    PQfinish(conn);
    return rc;
}

// pcp-host: stands in for the host application. It opens and prepares a database session, hands
// the connection parameters over through OLVEN.OLVEN_SESSION, loads libpcpprogramacao.so and
// calls its entry points in the order the module requires.
//
//   pcp-host [--db CONNINFO] [--language 1|2|3] [--company N] [--modal] [--screenshot FILE]
//
// Without --db the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD or a
// password file) says where to connect.

#include "host_session.h"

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

using pcphost::DBSyncFn;
using pcphost::ExitFn;
using pcphost::OpenFn;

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

QString exceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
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
    if (!m.dbSync || !m.open || !m.exit) {
        dlclose(m.handle);
        fail(QStringLiteral("%1 lacks an entry point").arg(path));
    }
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

    // libpq expands the --db connection string itself; the password comes from the environment
    // or a password file, never from connection text put together here.
    const QByteArray conninfo = parser.value(dbOpt).toUtf8();
    const char* keys[] = {"dbname", "application_name", nullptr};
    const char* values[] = {conninfo.constData(), "pcp-host", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) fail(QString::fromUtf8(PQerrorMessage(conn)).trimmed());

    const int language = parser.value(langOpt).toInt();
    const int company = parser.value(companyOpt).toInt();
    try {
        pcphost::prepareSession(conn, company);
    } catch (const pcphost::HostError& e) {
        fail(QString::fromUtf8(e.what()));
    }

    Module module = loadModule();
    bool attached = false;
    QString why;
    try {
        attached = pcphost::handOver(conn, module.dbSync, language, company);
    } catch (...) {
        why = exceptionText(std::current_exception());
        pcphost::removeHandOverRows(conn);
    }
    if (!attached) {
        module.exit();
        dlclose(module.handle);
        PQfinish(conn);
        fail(why.isEmpty() ? QStringLiteral("the module did not take over the database session") : why);
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Olven - Gestão Industrial"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Produção"));
    QAction* openAction = menu->addAction(QStringLiteral("&Programação de Ordem de Produção"));
    // Whatever the module lets out of its entry point is shown here; the host goes on.
    auto openScreen = [&](bool modal) {
        try {
            module.open(0, modal ? 1 : 0);
        } catch (...) {
            QMessageBox::critical(&window, QApplication::applicationName(), exceptionText(std::current_exception()));
        }
    };
    QObject::connect(openAction, &QAction::triggered, &window, [&] { openScreen(parser.isSet(modalOpt)); });
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("&Sair")), &QAction::triggered, &window, &QWidget::close);
    window.resize(1280, 800);
    window.show();

    int rc = 0;
    if (parser.isSet(shotOpt)) {
        openScreen(false);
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

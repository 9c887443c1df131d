// pcp-host: stands in for the host application. It opens and prepares a database session, hands
// the connection parameters over through OLVEN.OLVEN_SESSION, loads libpcpprogramacao.so and
// calls its entry points in the order the module requires.
//
//   pcp-host [--db CONNINFO] [--language 1|2|3] [--company N] [--modal] [--screenshot FILE]
//   pcp-host [--db CONNINFO] [--language 1|2|3] [--company N] --tour DIR
//
// --tour pictures every screen of the module on the database's demo plant into DIR (one PNG per
// screen and language, all three languages unless --language names one, and DIR/index.html);
// it runs the module linked into pcp-host itself (see tour.h) and ends non-zero when a screen
// could not be pictured.
//
// Without --db the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD or a
// password file) says where to connect.

#include "host/entry_points.h"
#include "host_session.h"
#include "tour.h"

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

// The tour runs the module linked in, so that it can reach every screen, not only the entry
// points' one; the session is handed over the same way.
int tour(PGconn* conn, int company, const QString& dir, const QList<int>& languages)
{
    if (!pcphost::handOver(conn, &pcp::host::DBSync, languages.value(0, 1), company)) {
        pcp::host::LibExit();
        fail(QStringLiteral("the module did not take over the database session"));
    }
    int failed = 0;
    int pictures = 0;
    try {
        for (const pcp::tour::Outcome& o : pcp::tour::run(dir, languages)) {
            if (!o.file.isEmpty()) {
                ++pictures;
                continue;
            }
            ++failed;
            std::fprintf(stderr, "pcp-host: %s (%s): %s\n", qPrintable(o.shot), qPrintable(pcp::tour::languageCode(o.language)),
                         qPrintable(o.reason));
        }
    } catch (...) {
        const QString why = exceptionText(std::current_exception());
        pcp::host::LibExit();
        fail(why);
    }
    pcp::host::LibExit();
    std::printf("%d pictures in %s (index.html)%s\n", pictures, qPrintable(dir),
                failed ? qPrintable(QStringLiteral(", %1 screens not pictured").arg(failed)) : "");
    return failed ? 1 : 0;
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
    QCommandLineOption tourOpt(QStringLiteral("tour"),
                               QStringLiteral("picture every screen of the module into a folder and exit"),
                               QStringLiteral("dir"));
    parser.addOptions({dbOpt, langOpt, companyOpt, modalOpt, shotOpt, tourOpt});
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

    if (parser.isSet(tourOpt)) {
        QList<int> languages{1, 2, 3};
        if (parser.isSet(langOpt)) languages = {language};
        const int rc = tour(conn, company, parser.value(tourOpt), languages);
        PQfinish(conn);
        return rc;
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

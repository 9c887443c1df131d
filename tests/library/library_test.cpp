// The built library loaded the way a host loads it: dlopen, the three exports, dlclose.
#include "support/test_database.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

struct Library {
    void* handle = nullptr;
    void (*dbSync)(std::uint32_t, PGconn*, std::uint32_t) = nullptr;
    void (*open)(std::uint32_t, std::uint8_t) = nullptr;
    void (*exit)() = nullptr;

    Library()
    {
        handle = dlopen(PCP_BINARY_DIR "/libpcpprogramacao.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(handle, "DBSync"));
        open = reinterpret_cast<decltype(open)>(dlsym(handle, "Ex_F_ProgramacaoOrdemProducao"));
        exit = reinterpret_cast<decltype(exit)>(dlsym(handle, "LibExit"));
    }
    ~Library()
    {
        if (handle) dlclose(handle);
    }
};

QString query(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                                : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

// Plays the user: closes every modal window the library opens and notes what it showed.
class ModalCloser {
public:
    ModalCloser()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeModal(); });
        timer_.start();
    }
    QStringList shown; // the windows' object names
    QStringList texts; // the error screen's memo, or the message box's text

private:
    void closeModal()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        shown << w->objectName();
        if (auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
            texts << memo->toPlainText();
        else if (auto* box = qobject_cast<QMessageBox*>(w))
            texts << box->text();
        else
            texts << QString();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
    }
    QTimer timer_;
};

// What the library must leave as it found it in the host's application.
struct ApplicationState {
    QLocale locale;
    QSet<QObject*> children;
    QSet<QWidget*> windows;

    static ApplicationState now()
    {
        // Qt makes its gesture manager, a child of the application, the first time a widget asks
        // for gestures: it is Qt's, so it is made before looking.
        QWidget().grabGesture(Qt::PanGesture);
        const QObjectList c = qApp->children();
        const QWidgetList w = QApplication::topLevelWidgets();
        return {QLocale(), QSet<QObject*>(c.begin(), c.end()), QSet<QWidget*>(w.begin(), w.end())};
    }
};

void expectSame(const ApplicationState& before, const ApplicationState& after)
{
    EXPECT_EQ(after.locale, before.locale) << "the process's default locale";
    QStringList left;
    for (QObject* o : after.children - before.children)
        left << QString::fromUtf8(o->metaObject()->className()) + u' ' + o->objectName();
    EXPECT_EQ(after.children, before.children) << "objects (event filters) left in the application: "
                                               << left.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(after.windows, before.windows) << "windows left behind";
}

int widgetsNamed(const QString& name)
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name) ++n;
    return n;
}

} // namespace

TEST(Library, ExportsExactlyTheThreeEntryPoints)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(PCP_BINARY_DIR "/libpcpprogramacao.so")});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList exported;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 3 && (parts[1] == QLatin1String("T") || parts[1] == QLatin1String("D") ||
                                  parts[1] == QLatin1String("B")))
            exported << parts[2];
    }
    exported.sort();
    EXPECT_EQ(exported, (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_ProgramacaoOrdemProducao"),
                                     QStringLiteral("LibExit")}));
}

class LoadedLibrary : public test::DatabaseTest {};

TEST_F(LoadedLibrary, HostSessionSurvivesTheWholeLifecycle)
{
    const ApplicationState before = ApplicationState::now();
    PGconn* host = test::connectRaw(databaseName());
    PQclear(PQexec(host, "select olven.set_nls_parameters(); select pkg_olven.set_empresa(1)"));
    PQclear(PQexec(host, "insert into olven.olven_session (name, c_value, n_value) values "
                         "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));
    {
        Library lib;
        ASSERT_TRUE(lib.handle) << dlerror();
        ASSERT_TRUE(lib.dbSync && lib.open && lib.exit);

        lib.dbSync(0xDEADBEEF, host, 0xFFFFFFFF);
        EXPECT_EQ(query(host, "select count(*) from olven.olven_session"), QStringLiteral("0"));

        // the modal screen opens (server and local clock agree here) and closes
        // The screen's show can take longer than any fixed delay: poll until it is modal, then close
        // it. Past the deadline whatever is open is closed, so a fault fails the test, never hangs it.
        QString shown;
        QTimer closer;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->isVisible()) {
                shown = w->objectName();
                w->close();
                closer.stop();
            } else if (waited.elapsed() > 60000) {
                for (QWidget* t : QApplication::topLevelWidgets()) t->close();
                closer.stop();
            }
        });
        closer.start(20);
        lib.open(0, 1);
        closer.stop();
        EXPECT_EQ(shown, QStringLiteral("F_ProgramacaoOrdemProducao"));

        // a modeless screen stays open after the call, until the module is released
        lib.open(0, 0);
        QWidget* modeless = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_ProgramacaoOrdemProducao") && w->isVisible()) modeless = w;
        ASSERT_NE(modeless, nullptr);
        // the module formats in its own locale; the host's default is untouched
        EXPECT_EQ(modeless->locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
        EXPECT_EQ(QLocale(), before.locale);
        lib.exit();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), QStringLiteral("F_ProgramacaoOrdemProducao"));
    }
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    EXPECT_EQ(query(host, "select pkg_olven.get_empresa()::int"), QStringLiteral("1"));
    PQfinish(host);
    expectSame(before, ApplicationState::now());
}

// Every failure of an entry point ends inside the library: shown to the user by the error
// screen, the call returns to the host, and nothing of the failed work stays behind.
TEST_F(LoadedLibrary, FailuresStayInsideTheLibrary)
{
    const ApplicationState before = ApplicationState::now();
    PGconn* broken = test::connectRaw(databaseName());
    db().exec(QStringLiteral("select pg_terminate_backend(cast(:pid as integer), 30000)"), {{QStringLiteral("pid"), PQbackendPID(broken)}});
    query(broken, "select 1");
    ASSERT_EQ(PQstatus(broken), CONNECTION_BAD);
    PGconn* host = test::connectRaw(databaseName());
    query(host, "select olven.set_nls_parameters()");
    PQclear(PQexec(host, "begin"));
    PQclear(PQexec(host, "select 1/0"));
    ASSERT_EQ(PQtransactionStatus(host), PQTRANS_INERROR);
    {
        Library lib;
        ASSERT_TRUE(lib.handle) << dlerror();
        lib.exit(); // LibExit before anything else
        ModalCloser user;
        lib.dbSync(0, nullptr, 0);
        lib.dbSync(0, broken, 0);
        lib.dbSync(0, host, 0);
        lib.open(0, 1); // the modal screen needs the server's clock: the session cannot answer
        ASSERT_EQ(user.shown.size(), 4) << user.shown.join(u',').toStdString();
        EXPECT_EQ(user.shown, QStringList(4, QStringLiteral("F_Erro")));
        EXPECT_TRUE(user.texts[0].contains(QLatin1String("not an open connection"))) << user.texts[0].toStdString();
        EXPECT_TRUE(user.texts[1].contains(QLatin1String("not an open connection"))) << user.texts[1].toStdString();
        EXPECT_TRUE(user.texts[2].contains(QLatin1String("transaction is aborted"))) << user.texts[2].toStdString();
        EXPECT_TRUE(user.texts[3].contains(QLatin1String("transaction is aborted"))) << user.texts[3].toStdString();
        EXPECT_EQ(widgetsNamed(QStringLiteral("F_ProgramacaoOrdemProducao")), 0);
        EXPECT_EQ(widgetsNamed(QStringLiteral("F_ProgramacaoOrdemProducaoDetalhe")), 0);
        EXPECT_EQ(QLocale(), before.locale);
        lib.exit();
        lib.exit();
    }
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_INERROR) << "the host's transaction stays the host's";
    PQclear(PQexec(host, "rollback"));
    EXPECT_EQ(query(host, "select 1"), QStringLiteral("1"));
    PQfinish(host);
    PQfinish(broken);
    expectSame(before, ApplicationState::now());
}

// The stand-in host: connects, hands over, loads the library and renders the screen it opens.
TEST_F(LoadedLibrary, HostOpensTheScreen)
{
    const test::ServerInfo& s = test::server();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("screen.png"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PCP_BINARY_DIR "/pcp-host"),
               {QStringLiteral("--db"), QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host, s.port, s.user, databaseName()),
                QStringLiteral("--screenshot"), png});
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(s.password)) << "the password is never printed";
    QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 600);
    // the hand-over rows were consumed by the module on the host's session
    db::Result r = db().exec(QStringLiteral("select count(*) from olven.olven_session_dados"));
    EXPECT_EQ(r.value(0, 0).toInt(), 0);
}

// pcp-host that cannot load the module ends with a message and leaves no hand-over row behind.
TEST_F(LoadedLibrary, HostWithoutTheModuleLeavesNoHandOverRows)
{
    const test::ServerInfo& s = test::server();
    QTemporaryDir dir;
    const QString alone = dir.filePath(QStringLiteral("pcp-host"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PCP_BINARY_DIR "/pcp-host"), alone));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(alone, {QStringLiteral("--db"),
                       QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host, s.port, s.user, databaseName())});
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
    EXPECT_EQ(host.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("cannot load"))) << out.toStdString();
    EXPECT_FALSE(out.contains(s.password));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven.olven_session_dados")).toInt(), 0);
}

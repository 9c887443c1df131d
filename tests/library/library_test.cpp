// The built library loaded the way a host loads it: dlopen, the three exports, dlclose.
#include "support/test_database.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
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
        EXPECT_NE(modeless, nullptr);
        lib.exit();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), QStringLiteral("F_ProgramacaoOrdemProducao"));
    }
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    EXPECT_EQ(query(host, "select pkg_olven.get_empresa()::int"), QStringLiteral("1"));
    PQfinish(host);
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

// The built library loaded the way a host loads it: dlopen, the three exports, dlclose.
#include "support/test_database.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>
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
        QString shown;
        QTimer::singleShot(200, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                shown = w->objectName();
                w->close();
            }
        });
        lib.open(0, 1);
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

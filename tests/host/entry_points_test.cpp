// The entry points as the host calls them, run in the test's own process so that the module's
// state can be looked at.
#include "data/DataModule_Library.h"
#include "data/utilities.h"
#include "host/entry_points.h"
#include "host/module.h"
#include "platform/ui/grid_localizer.h"
#include "platform/ui/language.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

using namespace pcp;

class EntryPoints : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        host_ = test::connectRaw(databaseName());
        exec("select olven.set_nls_parameters()");
        exec("select pkg_olven.set_empresa(1)");
    }
    void TearDown() override
    {
        host::LibExit();
        host::setLocalClock({});
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
        PQfinish(host_);
        test::DatabaseTest::TearDown();
    }
    void exec(const char* sql)
    {
        PGresult* r = PQexec(host_, sql);
        ASSERT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r);
        PQclear(r);
    }
    void handOver(const QList<QPair<QString, QString>>& rows)
    {
        int order = 0;
        for (const auto& [name, value] : rows) {
            const QByteArray n = name.toUtf8(), v = value.toUtf8(), o = QByteArray::number(++order);
            const char* values[] = {n.constData(), v.constData(), o.constData()};
            PQclear(PQexecParams(host_, "insert into olven.olven_session (name, c_value, n_value) values ($1, $2, $3)", 3,
                                 nullptr, values, nullptr, nullptr, 0));
        }
    }
    int sessionRows()
    {
        PGresult* r = PQexec(host_, "select count(*) from olven.olven_session");
        const int n = QByteArray(PQgetvalue(r, 0, 0)).toInt();
        PQclear(r);
        return n;
    }
    PGconn* host_ = nullptr;
};

TEST_F(EntryPoints, DBSyncTakesTheHostParametersAndLanguage)
{
    handOver({{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3")},
              {QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=db.local dbname=olven")},
              {QStringLiteral("*BDE*USER *BDE*NAME"), QStringLiteral("PLANEJADOR")}});
    host::DBSync(1, host_, 2);
    EXPECT_EQ(sessionRows(), 0);
    db::Database& d = *DataModule_Library->Database1;
    EXPECT_EQ(d.params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=host=db.local dbname=olven"),
                                       QStringLiteral("USER NAME=PLANEJADOR")}));
    EXPECT_EQ(d.handle(), host_);
    EXPECT_FALSE(d.ownsConnection());
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::English);
    EXPECT_EQ(EmpresaAtual(), 1) << "the host's session state stands: no after-connect steps ran";

    // a second DBSync without fresh rows leaves an empty list and Portuguese
    host::DBSync(0, host_, 0);
    EXPECT_TRUE(d.params().isEmpty());
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::Portuguese);
}

TEST_F(EntryPoints, UnusableLanguageMeansPortuguese)
{
    for (const QString& value : {QStringLiteral("abc"), QStringLiteral("7"), QString()}) {
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Spanish);
        if (!value.isNull()) handOver({{QStringLiteral("*BDE*LANGUAGE"), value}});
        host::DBSync(0, host_, 0);
        EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::Portuguese) << value.toStdString();
    }
}

TEST_F(EntryPoints, ClockDifferenceOfMoreThanThreeHoursKeepsTheModalScreenClosed)
{
    host::DBSync(0, host_, 0);
    // inside a transaction the server's clock stands still, so the boundary is exact
    exec("begin");
    const QDateTime server = DataHoraServidor();
    const qint64 threeHours = 3 * 3600;
    struct Case {
        qint64 offset;
        bool opens;
    } cases[] = {{threeHours, true}, {-threeHours, true}, {threeHours + 1, false}, {-threeHours - 1, false}, {0, true}};
    for (const auto& c : cases) {
        host::setLocalClock([&] { return server.addSecs(c.offset); });
        test::ScriptedDialogs dlg;
        if (c.opens)
            dlg.expectModal([](QDialog& screen) { screen.reject(); });
        else
            dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        host::Ex_F_ProgramacaoOrdemProducao(0, 1);
        EXPECT_EQ(dlg.modalShows().size(), c.opens ? 1 : 0) << c.offset;
    }
    exec("rollback");
}

TEST_F(EntryPoints, LibExitReleasesEverythingButTheHostConnection)
{
    host::DBSync(0, host_, 0);
    ASSERT_TRUE(host::started());
    host::LibExit();
    EXPECT_FALSE(host::started());
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    ASSERT_EQ(PQstatus(host_), CONNECTION_OK);
    exec("select 1");
}

TEST_F(EntryPoints, OwnConnectionRunsTheAfterConnectSteps)
{
    host::LibraryStartup();
    db::Database& d = *DataModule_Library->Database1;
    QStringList params = test::connectionParams(databaseName());
    d.setParams(params);
    EXPECT_EQ(EmpresaAtual(), 1) << "no DEFAULT COMPANY: company 1";
    EXPECT_TRUE(d.ownsConnection());
    EXPECT_EQ(d.scalar(QStringLiteral("select current_user::text")).toString(), QStringLiteral("olven_user"));
    EXPECT_EQ(d.scalar(QStringLiteral("select current_setting('datestyle')")).toString(), QStringLiteral("ISO, DMY"));
    d.close();
    d.setParams(params << QStringLiteral("DEFAULT COMPANY=4"));
    EXPECT_EQ(EmpresaAtual(), 4);
    DataModule_Library->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual(), 2);
}

TEST(GridTexts, TranslationFileBesideTheExecutable)
{
    const QString path = TDataModule_Library::translationFilePath();
    ui::GridLocalizer& localizer = ui::GridLocalizer::instance();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Portuguese]\nsdxGroupByBox=Arraste aqui\n[Spanish]\nsdxGroupByBox=Arrastre aqu\xc3\xad\n");
    }
    { TDataModule_Library module; }
    EXPECT_TRUE(localizer.isActive());
    EXPECT_EQ(localizer.text(QStringLiteral("sdxGroupByBox"), QStringLiteral("Drag here")), QStringLiteral("Arrastre aquí"));
    EXPECT_EQ(localizer.text(QStringLiteral("other"), QStringLiteral("Built-in")), QStringLiteral("Built-in"));

    QFile::remove(path);
    localizer.clear();
    { TDataModule_Library module; }
    EXPECT_FALSE(localizer.isActive());
    EXPECT_EQ(localizer.text(QStringLiteral("sdxGroupByBox"), QStringLiteral("Drag here")), QStringLiteral("Drag here"));
}

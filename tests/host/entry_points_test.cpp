// The entry points as the host calls them, run in the test's own process so that the module's
// state can be looked at.
#include "data/DataModule_Library.h"
#include "data/TF_Erro.h"
#include "data/utilities.h"
#include "framework/TNumEdit.h"
#include "host/entry_points.h"
#include "host/module.h"
#include "platform/db/field.h"
#include "platform/format_locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_localizer.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/toolbar.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QSet>
#include <gtest/gtest.h>

using namespace pcp;

class EntryPoints : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first because databaseName() below names the database it has just
        // prepared.
        test::DatabaseTest::SetUp();
        host_ = test::connectRaw(databaseName());
        // host_ is given its session settings before the module ever sees it, as a host would do,
        // so checks such as EmpresaAtual() == 1 read state that this call made and not the module.
        exec("select olven.set_nls_parameters()");
        exec("select pkg_olven.set_empresa(1)");
    }
    void TearDown() override
    {
        // LibExit runs first so the module drops its use of host_ before PQfinish frees it.
        // LibExit is harmless even when no test started the module.
        host::LibExit();
        // An empty function undoes the clock override that the clock test installs. The clock is
        // process-wide, so a leftover would skew later tests.
        host::setLocalClock({});
        // The language dispatcher is global, and DBSync tests switch it to English or Spanish, so
        // Portuguese is put back for the next test.
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
        PQfinish(host_);
        test::DatabaseTest::TearDown();
    }
    void exec(const char* sql)
    {
        PGresult* r = PQexec(host_, sql);
        // Both statuses count as success because a select returns tuples rather than COMMAND_OK.
        // An ASSERT here only returns from exec itself, not from the calling test.
        ASSERT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r);
        PQclear(r);
    }
    // Writes the rows a host leaves for DBSync, numbering them from 1 in list order: three pairs
    // get n_value 1, 2, 3. The insert's result is cleared without being checked.
    void handOver(const QList<QPair<QString, QString>>& rows)
    {
        int order = 0;
        for (const auto& [name, value] : rows) {
            // The QByteArrays keep the UTF-8 bytes alive until PQexecParams has sent them. Null
            // lengths and formats mean every parameter goes as text.
            const QByteArray n = name.toUtf8(), v = value.toUtf8(), o = QByteArray::number(++order);
            const char* values[] = {n.constData(), v.constData(), o.constData()};
            PQclear(PQexecParams(host_, "insert into olven.olven_session (name, c_value, n_value) values ($1, $2, $3)", 3,
                                 nullptr, values, nullptr, nullptr, 0));
        }
    }
    int sessionRows()
    {
        // The count is taken on host_ itself, the session DBSync read the rows through, so
        // uncommitted rows of that session count too.
        PGresult* r = PQexec(host_, "select count(*) from olven.olven_session");
        const int n = QByteArray(PQgetvalue(r, 0, 0)).toInt();
        PQclear(r);
        return n;
    }
    // A statement that fails on purpose (aborting an open transaction).
    static void failOn(PGconn* c, const char* sql)
    {
        PGresult* r = PQexec(c, sql);
        EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
        PQclear(r);
    }
    // A fresh session of the host, prepared like host_.
    PGconn* anotherHostSession()
    {
        PGconn* c = test::connectRaw(databaseName());
        // Both statements run in one PQexec. Only the last result comes back, and it is discarded
        // unchecked.
        PQclear(PQexec(c, "select olven.set_nls_parameters(); select pkg_olven.set_empresa(1)"));
        return c;
    }
    // Ends a session from outside, as a dropped network or an administrator would.
    void terminate(PGconn* c)
    {
        // This runs on the test's own db() connection, not on c. The 30000 makes the server wait
        // up to 30000 ms for the backend to end, so the next use of c sees it gone.
        db().exec(QStringLiteral("select pg_terminate_backend(cast(:pid as integer), 30000)"), {{QStringLiteral("pid"), PQbackendPID(c)}});
    }
    // Expects the next modal show to be the error screen; closes it and keeps what it said.
    void expectErrorScreen(test::ScriptedDialogs& dlg, QString& shown)
    {
        // The handler runs when the module opens its next modal. Clicking SpeedButton1 ends
        // F_Erro's modal loop so the entry point can return. shown is captured by reference and
        // must stay in scope until the script has run.
        dlg.expectModal([&shown](QDialog& screen) {
            EXPECT_EQ(screen.objectName(), QStringLiteral("F_Erro"));
            shown = F_Erro->Memo1->toPlainText();
            F_Erro->SpeedButton1->click();
        });
    }
    // The application's child objects. Qt makes its gesture manager, a child of the application,
    // the first time a widget asks for gestures: it is Qt's, so it is made before looking.
    static QSet<QObject*> applicationChildren()
    {
        // A temporary widget asking for a gesture is enough to make Qt create its manager before
        // the set is taken.
        QWidget().grabGesture(Qt::PanGesture);
        const QObjectList children = qApp->children();
        return QSet<QObject*>(children.begin(), children.end());
    }
    static int openListScreens()
    {
        int n = 0;
        // allWidgets() also holds hidden widgets, so a list screen that was only hidden, not
        // freed, still counts.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("F_ProgramacaoOrdemProducao") ||
                w->objectName() == QLatin1String("F_ProgramacaoOrdemProducaoDetalhe"))
                ++n;
        return n;
    }
    // Owned by the fixture: opened in SetUp, finished in TearDown.
    PGconn* host_ = nullptr;
};

TEST_F(EntryPoints, DBSyncTakesTheHostParametersAndLanguage)
{
    handOver({{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3")},
              {QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=db.local dbname=olven")},
              {QStringLiteral("*BDE*USER *BDE*NAME"), QStringLiteral("PLANEJADOR")}});
    // DBSync reads the rows through host_ and deletes them. Each name becomes "NAME=value" with
    // every *BDE* removed, in n_value order: "*BDE*USER *BDE*NAME" becomes "USER NAME=PLANEJADOR".
    // LANGUAGE 3 yields English.
    host::DBSync(1, host_, 2);
    EXPECT_EQ(sessionRows(), 0);
    db::Database& d = *DataModule_Library->Database1;
    EXPECT_EQ(d.params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=host=db.local dbname=olven"),
                                       QStringLiteral("USER NAME=PLANEJADOR")}));
    EXPECT_EQ(d.handle(), host_);
    // The handle is adopted, not owned, which is why LibExit leaves host_ open, as the LibExit
    // test shows.
    EXPECT_FALSE(d.ownsConnection());
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::English);
    EXPECT_EQ(EmpresaAtual(), 1) << "the host's session state stands: no after-connect steps ran";

    // a second DBSync without fresh rows leaves an empty list and Portuguese
    host::DBSync(0, host_, 0);
    // Params are replaced, not merged: no rows gives an empty list, and with no LANGUAGE the
    // fallback is Portuguese.
    EXPECT_TRUE(d.params().isEmpty());
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::Portuguese);
}

TEST_F(EntryPoints, UnusableLanguageMeansPortuguese)
{
    for (const QString& value : {QStringLiteral("abc"), QStringLiteral("7"), QString()}) {
        // Each case starts from Spanish so that a fall back to Portuguese is visible. The previous
        // case's row was consumed, so nothing carries over between cases.
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Spanish);
        // The null case hands over no row at all, showing that an absent LANGUAGE also gives
        // Portuguese.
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
    // Read after begin, this equals the server time the module sees during the call, so offsets
    // are exact to the second.
    const QDateTime server = DataHoraServidor();
    const qint64 threeHours = 3 * 3600;
    struct Case {
        qint64 offset;
        bool opens;
    } cases[] = {{threeHours, true}, {-threeHours, true}, {threeHours + 1, false}, {-threeHours - 1, false}, {0, true}};
    for (const auto& c : cases) {
        // The lambda captures c by reference. It is only used inside this iteration's call, while
        // c is alive.
        host::setLocalClock([&] { return server.addSecs(c.offset); });
        test::ScriptedDialogs dlg;
        if (c.opens)
            dlg.expectModal([](QDialog& screen) { screen.reject(); });
        else
            dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        // A second argument of 1 asks for the modal screen; the later tests pass 0 for the
        // modeless one.
        host::Ex_F_ProgramacaoOrdemProducao(0, 1);
        EXPECT_EQ(dlg.modalShows().size(), c.opens ? 1 : 0) << c.offset;
    }
    // The rollback ends the test's transaction so host_ is idle again for TearDown.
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
    // The module's registered database is gone too, not only the global pointers.
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    ASSERT_EQ(PQstatus(host_), CONNECTION_OK);
    // The host's session must still answer after the module is released.
    exec("select 1");
}

// DBSync on a session the module cannot take: the call returns, the error screen tells why (the
// raw text: there is no session to ask for the users' text), the host's session is left as it
// was, and a later DBSync works.
TEST_F(EntryPoints, DBSyncThatFailsShowsTheErrorAndLeavesTheModuleDetached)
{
    struct Case {
        const char* what;
        std::function<PGconn*()> session; // null: the null handle
        const char* shown;                // part of the text the error screen shows
        bool adopted;                     // the handle was taken before the failure
    };
    std::vector<PGconn*> sessions;
    // Builds, for each case, a deferred factory that opens a fresh host session, records it for
    // the PQfinish at the end, then spoils it. It runs inside the loop, after the error screen is
    // expected.
    auto session = [&](std::function<void(PGconn*)> spoil) {
        return [this, &sessions, spoil] {
            PGconn* c = anotherHostSession();
            sessions.push_back(c);
            spoil(c);
            return c;
        };
    };
    // adopted is false where the handle is refused before being taken (null, CONNECTION_BAD). It
    // is true where the handle still looks open and only fails at the module's first statement.
    const Case cases[] = {
        {"null handle", [] { return nullptr; }, "Database handle is not an open connection", false},
        {"broken connection", session([this](PGconn* c) {
             terminate(c);
             PQclear(PQexec(c, "select 1")); // libpq notices the loss
             EXPECT_EQ(PQstatus(c), CONNECTION_BAD);
         }),
         "Database handle is not an open connection", false},
        {"session ended under the module", session([this](PGconn* c) { terminate(c); }), "terminat", true},
        {"aborted transaction", session([](PGconn* c) {
             PQclear(PQexec(c, "begin"));
             // The transaction is left aborted, so every statement the module sends fails with
             // "current transaction is aborted".
             failOn(c, "select 1/0");
         }),
         "current transaction is aborted", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedDialogs dlg;
        QString shown;
        expectErrorScreen(dlg, shown);
        PGconn* handle = c.session();
        host::DBSync(0, handle, 0);
        dlg.verify();
        EXPECT_TRUE(shown.contains(QLatin1String(c.shown), Qt::CaseInsensitive)) << shown.toStdString();
        // Equal texts show that no translation through the database happened; the raw text went
        // straight to the screen.
        EXPECT_EQ(F_Erro->sMensagemTecnica, shown) << "no session to ask: the raw text";
        EXPECT_EQ(DataModule_Library->Database1->handle(), c.adopted ? handle : nullptr);
        // Only handles still open are checked. The aborted one must remain INERROR, which shows
        // the module did not roll back the host's transaction.
        if (handle && PQstatus(handle) == CONNECTION_OK) {
            EXPECT_EQ(PQtransactionStatus(handle), PQTRANS_INERROR) << "the host's transaction is the host's";
        }
    }

    // After all the failures, a good DBSync still adopts host_, consumes its rows and applies the
    // language.
    handOver({{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3")}});
    host::DBSync(0, host_, 0);
    EXPECT_EQ(DataModule_Library->Database1->handle(), host_);
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::English);
    EXPECT_EQ(sessionRows(), 0);
    for (PGconn* c : sessions) PQfinish(c);
}

// Whatever fails while the scheduling list is created or shown, the call returns, the error is
// shown, and the screen is gone with everything it put into the application (its key filter).
TEST_F(EntryPoints, ScreenThatFailsIsFreedAndTheErrorShown)
{
    // Snapshots are taken before the module starts, so that after LibExit anything it added to the
    // application or left as a window shows up.
    const QSet<QObject*> appChildren = applicationChildren();
    const QWidgetList before = QApplication::topLevelWidgets();
    const QSet<QWidget*> windows(before.begin(), before.end());
    host::DBSync(0, host_, 0);
    struct Case {
        const char* what;
        std::function<void(test::ScriptedDialogs&)> script;
        std::function<void()> spoil, repair;
        const char* technical; // the raw text kept by the error screen
    };
    // Three sources of failure: a std::exception from the show, a thrown int reported as "Unknown
    // error", and an aborted transaction that makes the screen's own queries fail.
    const Case cases[] = {
        {"showing throws a library error",
         [](test::ScriptedDialogs& dlg) { dlg.expectModal([](QDialog&) { throw std::runtime_error("vídeo indisponível"); }); },
         {}, {}, "vídeo indisponível"},
        {"showing throws something that is no std::exception",
         [](test::ScriptedDialogs& dlg) { dlg.expectModal([](QDialog&) { throw 42; }); }, {}, {}, "Unknown error"},
        {"the handed-over session's transaction is aborted", {},
         [this] {
             // spoil runs after the error screen is expected and just before the call. repair
             // rolls back afterwards so host_ works for the next case.
             exec("begin");
             failOn(host_, "select 1/0");
         },
         [this] { exec("rollback"); }, "current transaction is aborted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedDialogs dlg;
        // The script is registered before the error screen, matching the order of modals: the
        // list's show first, then F_Erro.
        if (c.script) c.script(dlg);
        QString shown;
        expectErrorScreen(dlg, shown);
        if (c.spoil) c.spoil();
        host::Ex_F_ProgramacaoOrdemProducao(0, 1);
        if (c.repair) c.repair();
        dlg.verify();
        EXPECT_TRUE(F_Erro->sMensagemTecnica.contains(QString::fromUtf8(c.technical))) << F_Erro->sMensagemTecnica.toStdString();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(openListScreens(), 0);
        // The failed screen's global pointer is reset, not left pointing at a freed object.
        EXPECT_EQ(F_ProgramacaoOrdemProducao, nullptr);
    }

    // a modeless list stays until LibExit, which takes it and the rest of the module away
    host::Ex_F_ProgramacaoOrdemProducao(0, 0);
    EXPECT_GT(openListScreens(), 0);
    host::LibExit();
    EXPECT_EQ(openListScreens(), 0);
    // The key filter the screen installed on the application is removed by LibExit, and no window
    // of the module remains.
    EXPECT_EQ(applicationChildren(), appChildren);
    const QWidgetList after = QApplication::topLevelWidgets();
    EXPECT_EQ(QSet<QWidget*>(after.begin(), after.end()), windows);
}

TEST_F(EntryPoints, LibExitWithoutDBSyncOrTwiceIsHarmless)
{
    // With no expectations set, any modal or message the module raises fails the test.
    test::ScriptedDialogs dlg; // any message fails the test
    host::LibExit();
    host::LibExit();
    host::DBSync(0, host_, 0);
    EXPECT_EQ(DataModule_Library->Database1->handle(), host_);
    host::LibExit();
    host::LibExit();
    EXPECT_FALSE(host::started());
    ASSERT_EQ(PQstatus(host_), CONNECTION_OK);
    exec("select 1");
}

// The module's number and date formats are its own; the host's default locale and application
// handler are what the host made them, before, during and after the module's life.
TEST_F(EntryPoints, ModuleFormatsItsOwnWayAndLeavesTheHostAsItFoundIt)
{
    // The original default is kept so the end of the test can restore it. en_US as the host's
    // default makes any leak of the module's formats visible.
    const QLocale original;
    const QLocale hostLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(hostLocale);
    int hostHandlerCalls = 0;
    // setExceptionHandler returns the previous handler, and the test puts it back at the end. The
    // counting handler shows whether an error reached the host.
    const ui::ExceptionHandler saved = ui::setExceptionHandler([&](std::exception_ptr) { ++hostHandlerCalls; });
    const QSet<QObject*> appChildren = applicationChildren();

    host::DBSync(0, host_, 0);
    EXPECT_EQ(QLocale(), hostLocale);
    const QDateTime day(QDate(2026, 12, 15), QTime(0, 0));
    // While attached, the module's formats use a comma for decimals and a dot for grouping: 1234.5
    // with "#,##0.00" gives "1.234,50". After LibExit the en_US default gives "1,234.50".
    EXPECT_EQ(db::Field::formatNumber(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
    EXPECT_EQ(db::Field::formatDateTime(day, QStringLiteral("dd/mm/yyyy")), QStringLiteral("15/12/2026"));
    EXPECT_EQ(formatLocale().toString(day.date(), QLocale::ShortFormat), QStringLiteral("15/12/2026"));
    // plainText uses no grouping but keeps the comma decimal.
    EXPECT_EQ(db::Field::plainText(db::Variant(1234.5)), QStringLiteral("1234,5"));
    {
        // the module's screens and the controls in them
        ui::Screen screen;
        EXPECT_EQ(screen.locale(), formatLocale());
        // Parented to screen, so it is freed when the block ends.
        auto* number = new TNumEdit(&screen);
        number->setDecimals(2);
        number->setShowSeparator(true);
        // The text is parsed with the comma as the decimal separator, giving 1234.5.
        number->setText(QStringLiteral("1234,5"));
        EXPECT_DOUBLE_EQ(number->value(), 1234.5);
        EXPECT_EQ(number->formattedText(), QStringLiteral("1.234,50"));
        auto* date = new ui::DateEdit(&screen);
        EXPECT_EQ(date->locale(), formatLocale());
        EXPECT_EQ(date->calendarWidget()->locale(), formatLocale()) << "the calendar names months in Portuguese";
    }
    // while attached, errors go to the error screen
    {
        test::ScriptedDialogs dlg;
        QString shown;
        expectErrorScreen(dlg, shown);
        // While attached, the module's handler sends the error to F_Erro, and the host's counter
        // stays at 0.
        ui::handleException(std::make_exception_ptr(std::runtime_error("falha qualquer")));
        EXPECT_EQ(hostHandlerCalls, 0);
    }

    host::LibExit();
    EXPECT_EQ(QLocale(), hostLocale);
    // LibExit drops the module's format locale entirely rather than leaving it set.
    EXPECT_FALSE(hasFormatLocale());
    EXPECT_EQ(db::Field::formatNumber(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    ui::handleException(std::make_exception_ptr(std::runtime_error("falha qualquer")));
    EXPECT_EQ(hostHandlerCalls, 1) << "the host's handler is back";
    EXPECT_EQ(applicationChildren(), appChildren);

    // The saved handler and the original locale are restored so that later tests see the process
    // as it was.
    ui::setExceptionHandler(saved);
    QLocale::setDefault(original);
}

TEST_F(EntryPoints, OwnConnectionRunsTheAfterConnectSteps)
{
    // Without DBSync the module starts unattached, and setParams makes it open and own its
    // connection.
    host::LibraryStartup();
    db::Database& d = *DataModule_Library->Database1;
    QStringList params = test::connectionParams(databaseName());
    d.setParams(params);
    EXPECT_EQ(EmpresaAtual(), 1) << "no DEFAULT COMPANY: company 1";
    EXPECT_TRUE(d.ownsConnection());
    EXPECT_EQ(d.scalar(QStringLiteral("select current_user::text")).toString(), QStringLiteral("olven_user"));
    // The module's own connection gets the after-connect steps, including this datestyle, which a
    // handed-over session is spared.
    EXPECT_EQ(d.scalar(QStringLiteral("select current_setting('datestyle')")).toString(), QStringLiteral("ISO, DMY"));
    d.close();
    // After close, new params with DEFAULT COMPANY=4 reconnect and select company 4.
    d.setParams(params << QStringLiteral("DEFAULT COMPANY=4"));
    EXPECT_EQ(EmpresaAtual(), 4);
    // SetEmpresa changes the current company on the open connection.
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
        // One section per language. The Spanish text carries a UTF-8 í, which must come out as
        // "aquí".
        f.write("[Portuguese]\nsdxGroupByBox=Arraste aqui\n[Spanish]\nsdxGroupByBox=Arrastre aqu\xc3\xad\n");
    }
    { TDataModule_Library module; }
    EXPECT_TRUE(localizer.isActive());
    EXPECT_EQ(localizer.text(QStringLiteral("sdxGroupByBox"), QStringLiteral("Drag here")), QStringLiteral("Arrastre aquí"));
    // A key the file lacks falls back to the built-in text.
    EXPECT_EQ(localizer.text(QStringLiteral("other"), QStringLiteral("Built-in")), QStringLiteral("Built-in"));

    QFile::remove(path);
    // The localizer is cleared first, so the next module's result depends only on the file being
    // absent.
    localizer.clear();
    { TDataModule_Library module; }
    EXPECT_FALSE(localizer.isActive());
    EXPECT_EQ(localizer.text(QStringLiteral("sdxGroupByBox"), QStringLiteral("Drag here")), QStringLiteral("Drag here"));
}

#include "host/entry_points.h"

#include "data/DataModule_Library.h"
#include "data/TF_Erro.h"
#include "data/utilities.h"
#include "host/module.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <QPointer>

namespace pcp::host {

namespace {

// Screens opened modelessly: they live on after the call returns, but never past LibExit, when
// the library's code may be unloaded under them.
QList<QPointer<QWidget>>& modelessScreens()
{
    static QList<QPointer<QWidget>> screens;
    return screens;
}

// What the module changed in the host's process, put back by LibExit.
struct HostChanges {
    // The application exception handler that was in place before DBSync installed F_Erro's.
    bool errorScreenInstalled = false;
    ui::ExceptionHandler previousHandler;
    // The application object the module made for a host that had none.
    QApplication* ownApplication = nullptr;
};

HostChanges& hostChanges()
{
    static HostChanges changes;
    return changes;
}

// The module works on the host's application object; a host without one gets one until LibExit.
void ensureApplication()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "pcpprogramacao";
    static char* argv[] = {name, nullptr};
    hostChanges().ownApplication = new QApplication(argc, argv);
}

// From here on an exception that escapes a handler of the module's screens is shown by F_Erro;
// without F_Erro (released) the plain message shows it.
void installErrorScreen()
{
    ui::ExceptionHandler translate = [](std::exception_ptr e) {
        if (!F_Erro) std::rethrow_exception(e);
        F_Erro->Translate(e);
    };
    HostChanges& changes = hostChanges();
    if (changes.errorScreenInstalled) {
        ui::setExceptionHandler(std::move(translate));
        return;
    }
    changes.previousHandler = ui::setExceptionHandler(std::move(translate));
    changes.errorScreenInstalled = true;
}

void restoreErrorHandler()
{
    HostChanges& changes = hostChanges();
    if (!changes.errorScreenInstalled) return;
    ui::setExceptionHandler(std::move(changes.previousHandler));
    changes.previousHandler = {};
    changes.errorScreenInstalled = false;
}

// Nothing may leave an entry point towards the host: every exception, of any type, is shown to
// the user here (F_Erro after DBSync, a plain message before) and ends.
void report() noexcept
{
    ui::handleException(std::current_exception());
}

void attach(PGconn* handle)
{
    db::Database& database = *DataModule_Library->Database1;
    database.close();
    database.adopt(handle);
    const QString lines = ImportaParametrosSessao();
    database.close();
    database.setParams(lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    database.adopt(handle);

    bool ok = false;
    int language = database.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok || language < ui::Portuguese || language > ui::English) language = ui::Portuguese;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

// The scheduling list of one call. Whatever ends the call, a screen that is not handed over to
// the modeless list is freed (with it the application-wide key filter when it was the last
// screen), and F_ProgramacaoOrdemProducao goes back to the list it named before, if that one is
// still open.
class OpenedScreen {
public:
    OpenedScreen() : previous_(F_ProgramacaoOrdemProducao)
    {
        screen_ = new TF_ProgramacaoOrdemProducao(QApplication::activeWindow());
        F_ProgramacaoOrdemProducao = screen_;
    }
    ~OpenedScreen()
    {
        if (!screen_) return;
        if (F_ProgramacaoOrdemProducao == screen_.data()) F_ProgramacaoOrdemProducao = previous_.data();
        delete screen_.data();
    }
    OpenedScreen(const OpenedScreen&) = delete;
    OpenedScreen& operator=(const OpenedScreen&) = delete;

    TF_ProgramacaoOrdemProducao& operator*() const { return *screen_; }
    // The screen stays open after the call.
    void keep()
    {
        modelessScreens().append(screen_.data());
        screen_.clear();
    }

private:
    QPointer<TF_ProgramacaoOrdemProducao> previous_;
    QPointer<TF_ProgramacaoOrdemProducao> screen_;
};

void open(bool modal)
{
    OpenedScreen screen;
    if (!modal) {
        (*screen).show();
        screen.keep();
        return;
    }
    const QDateTime server = DataHoraServidor();
    const QDateTime local = localClock();
    constexpr qint64 threeHours = 3 * 60 * 60;
    if (server.addSecs(-threeHours) > local || server.addSecs(threeHours) < local)
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."), ui::MsgType::Warning,
                       ui::Button::Ok);
    else
        ui::dialogs().showModal(*screen);
}

} // namespace

void DBSync(std::uint32_t, PGconn* handle, std::uint32_t) noexcept
{
    try {
        ensureApplication();
        LibraryStartup();
        installErrorScreen();
        attach(handle);
    } catch (...) {
        report();
    }
}

void Ex_F_ProgramacaoOrdemProducao(std::uint32_t, std::uint8_t modal) noexcept
{
    try {
        ensureApplication();
        LibraryStartup();
        open(modal != 0);
    } catch (...) {
        report();
    }
}

void LibExit() noexcept
{
    try {
        for (const QPointer<QWidget>& screen : modelessScreens()) delete screen.data();
        modelessScreens().clear();
        restoreErrorHandler();
        LibraryRelease();
    } catch (...) {
        report();
    }
    HostChanges& changes = hostChanges();
    if (changes.ownApplication) {
        delete changes.ownApplication;
        changes.ownApplication = nullptr;
    }
}

} // namespace pcp::host

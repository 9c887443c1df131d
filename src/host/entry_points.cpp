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

// The module works on the host's application object; a host without one gets one that lives
// as long as the process.
void ensureApplication()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "pcpprogramacao";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

} // namespace

void DBSync(std::uint32_t, PGconn* handle, std::uint32_t)
{
    ensureApplication();
    LibraryStartup();
    ui::setExceptionHandler([](std::exception_ptr e) {
        if (F_Erro) F_Erro->Translate(e);
    });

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

void Ex_F_ProgramacaoOrdemProducao(std::uint32_t, std::uint8_t modal)
{
    ensureApplication();
    LibraryStartup();
    auto* screen = new TF_ProgramacaoOrdemProducao(QApplication::activeWindow());
    F_ProgramacaoOrdemProducao = screen;
    if (!modal) {
        screen->show();
        modelessScreens().append(screen);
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
    delete screen;
}

void LibExit()
{
    for (const QPointer<QWidget>& screen : modelessScreens()) delete screen.data();
    modelessScreens().clear();
    ui::setExceptionHandler({});
    LibraryRelease();
}

} // namespace pcp::host

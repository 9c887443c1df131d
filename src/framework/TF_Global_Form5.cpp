/*
 * Builds the first base screen from the shared screen frame, which supplies the toolbar strip and
 * the client area below it, sets the title in three languages through the translator, and centres
 * the window on its screen the first time it is shown.
 */
#include "framework/TF_Global_Form5.h"

#include "framework/screen_frame.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QScreen>

namespace pcp {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : ui::Screen(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const ScreenFrame frame = buildScreenFrame(this);
    Panel_ToolBar = frame.strip;
    ClientArea = frame.client;
    ToolBar1 = Panel_ToolBar->toolBar();
    Panel_Separator_1 = Panel_ToolBar->addSeparator(QStringLiteral("Panel_Separator_1"), 4);
    siLang = new ui::Translator(this);
    siLang->caption(this, {"<Inserir um Título>", "<Insertar un Título>", "<Insert a Title>"});
}

void TF_Global_Form5::showEvent(QShowEvent* e)
{
    // centred on the screen the first time it shows
    if (!property("centred").toBool()) {
        // The property marks the window as already centred, so later shows keep it where the user
        // moved it.
        setProperty("centred", true);
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    ui::Screen::showEvent(e);
}

} // namespace pcp

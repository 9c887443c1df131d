/*
 * Builds the dialog base on the shared screen frame. The strip gets OK and Cancela buttons, and
 * each handler clears the active control before setting its modal result. Enter moves focus, memos
 * included, with focus errors swallowed. The context-help title button is removed.
 */
#include "framework/TFilter5.h"

#include "platform/ui/dialogs.h"
#include "framework/screen_frame.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"


namespace pcp {

TFilter5::TFilter5(QWidget* parent) : ui::Screen(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setKeyPreview(true);
    EnterKey enter;
    enter.movesFocus = true;
    enter.memoKeepsEnter = false;
    enter.swallowFocusErrors = true;
    setEnterKey(enter);

    const ScreenFrame frame = buildScreenFrame(this);
    Panel_ToolBar = frame.strip;
    ClientArea = frame.client;
    ToolBar1 = Panel_ToolBar->toolBar();
    SpeedButton2 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton1 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));

    ui::connect(SpeedButton2, &QAbstractButton::clicked, this, &TFilter5::SpeedButton2Click);
    ui::connect(SpeedButton1, &QAbstractButton::clicked, this, &TFilter5::SpeedButton1Click);

    // Captions are registered after the buttons exist, since they are passed by pointer.
    siLang = new ui::Translator(this);
    siLang->caption(SpeedButton2, {"&OK", "&OK", "&OK"});
    siLang->caption(SpeedButton1, {"&Cancela", "&Cancela", "&Cancel"});
}

void TFilter5::SpeedButton2Click()
{
    // If clearing the active control throws, setModalResult is never reached and the dialog keeps
    // its state.
    clearActiveControl();
    setModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click()
{
    clearActiveControl();
    setModalResult(ui::mrCancel);
}

} // namespace pcp

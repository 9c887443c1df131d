#include "framework/TFilter5.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QVBoxLayout>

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::ToolBarStrip(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    ToolBar1 = Panel_ToolBar->toolBar();
    SpeedButton2 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton1 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(ClientArea, 1);

    ui::connect(SpeedButton2, &QAbstractButton::clicked, this, &TFilter5::SpeedButton2Click);
    ui::connect(SpeedButton1, &QAbstractButton::clicked, this, &TFilter5::SpeedButton1Click);

    siLang = new ui::Translator(this);
    siLang->caption(SpeedButton2, {"&OK", "&OK", "&OK"});
    siLang->caption(SpeedButton1, {"&Cancela", "&Cancela", "&Cancel"});
}

void TFilter5::SpeedButton2Click()
{
    clearActiveControl();
    setModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click()
{
    clearActiveControl();
    setModalResult(ui::mrCancel);
}

} // namespace pcp

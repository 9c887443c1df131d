#pragma once
// Base of the module's modal dialogs: "OK" and "Cancela" on the toolbar strip. Both first finish
// the focused edit (its exit handling runs; an error keeps the dialog open and goes to the
// application handler), then close with their modal result. Enter moves to the next control,
// memos included.

#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

namespace pcp {
namespace ui {
class Translator;
}

class TFilter5 : public ui::Screen {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    ui::ToolBarStrip* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::ToolButton* SpeedButton2; // OK
    ui::ToolButton* SpeedButton1; // Cancela
    QWidget* ClientArea;
    ui::Translator* siLang;

    void SpeedButton2Click();
    void SpeedButton1Click();
};

} // namespace pcp

#pragma once
// The first base screen: a single-border window centred on the screen with the white toolbar
// strip across the top.

#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

namespace pcp {
namespace ui {
class Translator;
}

class TF_Global_Form5 : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    ui::ToolBarStrip* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    QWidget* Panel_Separator_1;
    // Where derived screens put their controls, below the toolbar strip.
    QWidget* ClientArea;
    ui::Translator* siLang;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace pcp

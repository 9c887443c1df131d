#pragma once
// The frame every base screen shares: the white toolbar strip across the top and, below it, the
// client area where the screen puts its controls.

#include "platform/ui/toolbar.h"

namespace pcp {

struct ScreenFrame {
    ui::ToolBarStrip* strip;
    QWidget* client;
};

ScreenFrame buildScreenFrame(QWidget* screen);

} // namespace pcp

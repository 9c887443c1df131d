/*
 * Stacks a screen vertically with no margins or gaps: the strip on top, and below it the client
 * widget taking all extra height.
 */
#include "framework/screen_frame.h"

#include <QVBoxLayout>

namespace pcp {

ScreenFrame buildScreenFrame(QWidget* screen)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ScreenFrame f{new ui::ToolBarStrip(screen), new QWidget(screen)};
    f.strip->setObjectName(QStringLiteral("Panel_ToolBar"));
    f.client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(f.strip);
    layout->addWidget(f.client, 1);
    return f;
}

} // namespace pcp

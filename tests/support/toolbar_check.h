#pragma once
// Checks of a screen's tool bars as a user sees them: no two shown children overlap and every
// shown button is at least as wide as its caption.

#include "platform/ui/toolbar.h"

#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace pcp::test {

// The caption as drawn: accelerator marks gone, "&&" a plain "&".
inline QString shownCaption(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(1)));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text;
}

// One line per fault of the tool bars of `screen`'s own window; empty when there is none.
inline QStringList toolbarFaults(QWidget& screen)
{
    QStringList faults;
    for (ui::ToolBar* bar : screen.findChildren<ui::ToolBar*>()) {
        if (bar->window() != screen.window() || !bar->isVisibleTo(&screen)) continue;
        QList<QWidget*> shown;
        for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden()) shown << w;
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(shown[i]->objectName(), shown[j]->objectName());
        for (ui::ToolButton* b : bar->findChildren<ui::ToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (b->isHidden()) continue;
            const QString caption = shownCaption(b->text());
            const int needed = QFontMetrics(b->font()).horizontalAdvance(caption);
            if (b->width() < needed)
                faults << QStringLiteral("%1 \"%2\" is %3 wide, its caption %4").arg(b->objectName(), caption).arg(b->width()).arg(needed);
        }
    }
    return faults;
}

} // namespace pcp::test

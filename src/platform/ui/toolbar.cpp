/*
 * Builds the flat tool bar from hand-placed children: each button, divider or widget goes at the
 * right edge of the right-most visible child, with no layout managing them. The bar's size hint
 * follows those positions, and fitButtons resizes buttons to their captions and pushes whatever
 * lies to their right by the same amount; it runs when the bar is shown and on every layout
 * request. ToolBarStrip stacks a top panel, the tool bar and a bevel panel at fixed heights and
 * re-places them on resize. addMenuItem ties a menu action to a button through a guarded pointer.
 */
#include "platform/ui/toolbar.h"

#include "platform/ui/guard.h"

#include <QAction>
#include <QShortcutEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <QVariant>

namespace pcp::ui {

namespace {
const QColor navy(0, 0, 128);
// Of the strip's 37 pixels, the tool bar takes y 5 to 31 and the bevel panel the last 3 (y 34 to
// 36).
constexpr int topMargin = 5;
constexpr int bottomLine = 3;
} // namespace

int tag(const QObject* o)
{
    // A null object or a missing property both give 0, since an invalid QVariant converts to 0.
    return o ? o->property("tag").toInt() : 0;
}

void setTag(QObject* o, int t)
{
    if (o) o->setProperty("tag", t);
}

ToolButton::ToolButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // Without the focus, clicking a button leaves the focus in the edit that had it.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Navy while usable; a disabled button keeps the style's greyed text.
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::ButtonText, navy);
        p.setColor(g, QPalette::WindowText, navy);
    }
    setPalette(p);
    setFixedHeight(ToolBar::ButtonHeight);
}

bool ToolButton::event(QEvent* e)
{
    // Ambiguous shortcuts fall through to QToolButton's own handling; returning true stops the
    // base class from also acting on a clear one.
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        if (!se->isAmbiguous()) {
            click();
            return true;
        }
    }
    return QToolButton::event(e);
}

QSize ToolButton::sizeHint() const
{
    const QSize s = QToolButton::sizeHint();
    // The style's width plus 12, at least 60: a hint of 40 gives 60 and one of 70 gives 82.
    return {std::max(s.width() + 12, 60), ToolBar::ButtonHeight};
}

ToolBar::ToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setAutoFillBackground(false);
}

int ToolBar::nextX() const
{
    // Hidden children are skipped, so a hidden button's slot is taken by the next child; an empty
    // bar gives 0.
    int x = 0;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isHidden()) continue;
        x = std::max(x, w->x() + w->width());
    }
    return x;
}

void ToolBar::addWidget(QWidget* w, int t)
{
    // The x is read before reparenting, so w itself is not among the children measured.
    const int x = nextX();
    w->setParent(this);
    setTag(w, t);
    w->adjustSize();
    // Centred in the button height: a widget 20 pixels high goes at y 3.
    w->move(x, (ButtonHeight - w->height()) / 2);
    w->show();
    // Lets a parent layout ask again for the wider sizeHint.
    updateGeometry();
}

ToolButton* ToolBar::addButton(const QString& name, const QString& caption, const QString& hint, int t)
{
    auto* b = new ToolButton;
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    const int x = nextX();
    b->setParent(this);
    setTag(b, t);
    b->resize(b->sizeHint());
    b->move(x, 0);
    b->show();
    updateGeometry();
    return b;
}

QWidget* ToolBar::addSeparator(const QString& name, int width, int t)
{
    auto* s = new QWidget;
    s->setObjectName(name);
    const int x = nextX();
    s->setParent(this);
    setTag(s, t);
    // Only this property marks the widget as a divider; paintEvent draws its line.
    s->setProperty("pcpSeparator", true);
    s->setGeometry(x, 0, width, ButtonHeight);
    s->show();
    updateGeometry();
    return s;
}

void ToolBar::fitButtons()
{
    QList<ToolButton*> buttons = findChildren<ToolButton*>(Qt::FindDirectChildrenOnly);
    // Left to right, so each button's own x already includes the shifts from buttons before it;
    // the stable sort keeps children order for equal x.
    std::stable_sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    bool changed = false;
    for (ToolButton* b : buttons) {
        const int delta = b->sizeHint().width() - b->width();
        if (delta == 0) continue;
        // The old right edge: a button at x 0 growing from 60 to 80 moves every child at x 60 or
        // beyond by 20.
        const int right = b->x() + b->width();
        b->resize(b->width() + delta, b->height());
        changed = true;
        // A hidden button takes no room: the layout code places it when it shows.
        if (b->isHidden()) continue;
        for (QObject* o : children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != b && w->x() >= right) w->move(w->x() + delta, w->y());
        }
    }
    if (changed) updateGeometry();
}

bool ToolBar::event(QEvent* e)
{
    // A shown button whose caption or font changed asks its parent for a new layout.
    if (e->type() == QEvent::LayoutRequest) fitButtons();
    return QWidget::event(e);
}

void ToolBar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Captions are often set before the bar is shown, so widths are checked again here.
    fitButtons();
}

QSize ToolBar::sizeHint() const
{
    return {nextX(), ButtonHeight};
}

QSize ToolBar::minimumSizeHint() const
{
    // A zero minimum width lets the bar be squeezed; children past the edge are clipped.
    return {0, ButtonHeight};
}

void ToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Dividers: a thin etched line in the middle of their slot.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Dividers narrower than 4 pixels are left blank, acting as spacers.
        if (!w || w->isHidden() || !w->property("pcpSeparator").toBool() || w->width() < 4) continue;
        const int x = w->x() + w->width() / 2;
        p.setPen(palette().color(QPalette::Mid));
        // A dark line and a light one a pixel to its right, from y 3 to 22.
        p.drawLine(x, 3, x, ButtonHeight - 4);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 3, x + 1, ButtonHeight - 4);
    }
}

ToolBarStrip::ToolBarStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFixedHeight(Height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    top_ = new QWidget(this);
    top_->setObjectName(QStringLiteral("Panel_TopToolBar"));
    toolBar_ = new ToolBar(this);
    bevel_ = new QWidget(this);
    bevel_->setObjectName(QStringLiteral("Bevel_Panel"));
    // Called directly to place the children once; resizeEvent never reads its argument.
    resizeEvent(nullptr);
}

void ToolBarStrip::resizeEvent(QResizeEvent*)
{
    top_->setGeometry(0, 0, width(), topMargin);
    toolBar_->setGeometry(0, topMargin, width(), ToolBar::ButtonHeight);
    bevel_->setGeometry(0, Height - bottomLine, width(), bottomLine);
}

void ToolBarStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The bottom line: an etched bevel.
    p.setPen(palette().color(QPalette::Mid));
    // The bevel lines fall on y 35 and 36.
    p.drawLine(0, Height - bottomLine + 1, width(), Height - bottomLine + 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, Height - bottomLine + 2, width(), Height - bottomLine + 2);
}

QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                     QAbstractButton* button, QWidget* window)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // The shortcut fires anywhere in the window the action is added to, not only while the
        // menu is open.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (menu) menu->addAction(a);
    // Shortcuts of a closed menu only work when the action also belongs to the window.
    if (window) window->addAction(a);
    if (button) {
        // A deleted button leaves the pointer null, so the action does nothing; the connection's
        // context is the action, so it ends with it.
        QPointer<QAbstractButton> target(button);
        connect(a, &QAction::triggered, a, [target] {
            if (target) target->click();
        });
    }
    return a;
}

ToolButton* findButton(const QWidget* bar, const QString& name)
{
    // findChild searches all descendants by default and returns the first match.
    return bar ? bar->findChild<ToolButton*>(name) : nullptr;
}

} // namespace pcp::ui

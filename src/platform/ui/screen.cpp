#include "platform/ui/screen.h"

#include "platform/format_locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace pcp::ui {

namespace {
int suppressDepth = 0;

bool isMemo(QWidget* w)
{
    return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// The enabled command bound to the key on the focused control or on a control around it inside
// the window (a grid's own "Adiciona" on Ins), innermost first; null when none. Commands of the
// whole window are not looked at.
QAction* focusedCommand(QWidget* focus, const QKeyEvent* e)
{
    if (e->key() == 0 || e->key() == Qt::Key_unknown) return nullptr;
    const QKeySequence key(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
        for (QAction* a : w->actions()) {
            if (!a->isEnabled() || !a->isVisible()) continue;
            const Qt::ShortcutContext context = a->shortcutContext();
            const bool here = context == Qt::WidgetWithChildrenShortcut || (context == Qt::WidgetShortcut && w == focus);
            if (!here) continue;
            for (const QKeySequence& k : a->shortcuts())
                if (k.matches(key) == QKeySequence::ExactMatch) return a;
        }
    }
    return nullptr;
}
} // namespace

// ---- ExitControl ------------------------------------------------------------------------------

ExitControl::~ExitControl() = default;

void ExitControl::finishEdit()
{
    commitEdit();
    entered_ = false;
    if (onExit) {
        // A copy: the handler may replace itself.
        const auto handler = onExit;
        try {
            handler(controlWidget());
        } catch (...) {
            // Not finished: the next departure runs the handling again.
            entered_ = true;
            throw;
        }
    }
}

void ExitControl::exitFocusIn(QFocusEvent*)
{
    entered_ = true;
}

void ExitControl::exitFocusOut(QFocusEvent* e)
{
    if (!entered_) return;
    // Another window taking over (a message box, another program) or a popup is no departure.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    QWidget* self = controlWidget();
    // Focus moving between inner parts of this control is no departure either.
    if (QWidget* f = QApplication::focusWidget(); f && (f == self || self->isAncestorOf(f))) return;
    if (ExitSuppressor::active()) {
        entered_ = false;
        return;
    }
    entered_ = false;
    QPointer<QWidget> alive(self);
    const bool ok = guard([&] {
        commitEdit();
        if (onExit) {
            const auto handler = onExit;
            handler(self);
        }
    });
    if (!ok && alive) {
        // The focus stays where it was.
        ExitSuppressor quiet;
        self->setFocus(Qt::OtherFocusReason);
        entered_ = true;
    }
}

ExitSuppressor::ExitSuppressor()
{
    ++suppressDepth;
}

ExitSuppressor::~ExitSuppressor()
{
    --suppressDepth;
}

bool ExitSuppressor::active()
{
    return suppressDepth > 0;
}

ColumnNavigation::~ColumnNavigation() = default;

ExitControl* exitControlOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* c = dynamic_cast<ExitControl*>(w)) return c;
        if (w->isWindow()) break;
    }
    return nullptr;
}

QWidget* controlOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (dynamic_cast<ExitControl*>(p) || dynamic_cast<ColumnNavigation*>(p)) return p;
        if (p->isWindow()) break;
    }
    // Inner viewports and editors of item views belong to the view.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(p)) return p;
        if (p->isWindow()) break;
    }
    return w;
}

// ---- Key preview --------------------------------------------------------------------------------

class KeyPreviewFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        // Only the first delivery: to the focused widget, or to the window when none has focus.
        QWidget* focus = QApplication::focusWidget();
        if (focus ? w != focus : !w->isWindow()) return false;
        // A command of the focused control (or of a control around it) wins over the window's
        // command on the same key: two shortcuts on one key would leave Qt with an ambiguous key
        // that neither gets. The key is taken from the shortcut machinery and triggers the
        // control's command when it arrives.
        if (focus && qobject_cast<Screen*>(w->window())) {
            if (QAction* command = focusedCommand(focus, static_cast<QKeyEvent*>(e))) {
                e->accept();
                if (e->type() == QEvent::KeyPress) guard([&] { command->trigger(); });
                return true;
            }
        }
        if (e->type() != QEvent::KeyPress) return false;
        // A key the first receiver ignores goes on to its parents; when the preview moved the
        // focus to one of them, this is still the same key.
        if (e == lastEvent_ && lastReceiver_ && w != lastReceiver_ && w->isAncestorOf(lastReceiver_)) return false;
        auto* screen = qobject_cast<Screen*>(w->window());
        if (!screen || !screen->keyPreview_) return false;
        bool swallow = false;
        if (!guard([&] { swallow = screen->formKeyPress(static_cast<QKeyEvent*>(e)); })) swallow = true;
        lastEvent_ = swallow ? nullptr : e;
        lastReceiver_ = w;
        return swallow;
    }

private:
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

// ---- Screen -------------------------------------------------------------------------------------

namespace {
// The key preview filter lives while screens do: a library that is unloaded after its last
// screen is gone must leave no filter of its code behind in the application.
QPointer<KeyPreviewFilter> keyPreviewFilter;
int liveScreens = 0;
} // namespace

Screen::Screen(QWidget* parent) : QDialog(parent)
{
    // A window takes the process's default locale, not its parent's: the library's own goes to
    // each screen, and from there to every control in it.
    if (hasFormatLocale()) setLocale(formatLocale());
    ++liveScreens;
    if (!keyPreviewFilter && qApp) {
        keyPreviewFilter = new KeyPreviewFilter(qApp);
        qApp->installEventFilter(keyPreviewFilter);
    }
}

Screen::~Screen()
{
    if (--liveScreens == 0) delete keyPreviewFilter.data();
}

void Screen::setKeyPreview(bool on)
{
    keyPreview_ = on;
}

QWidget* Screen::activeControl() const
{
    QWidget* f = focusWidget();
    if (!f || f == this) return nullptr;
    return controlOf(f);
}

void Screen::clearActiveControl()
{
    QWidget* f = focusWidget();
    if (!f || f == this) return;
    if (ExitControl* c = exitControlOf(f)) c->finishEdit();
    ExitSuppressor quiet;
    if (QWidget* still = focusWidget()) still->clearFocus();
}

void Screen::setActiveControl(QWidget* control)
{
    QWidget* f = focusWidget();
    if (f && f != this) {
        if (ExitControl* c = exitControlOf(f)) c->finishEdit();
    }
    ExitSuppressor quiet;
    if (control) control->setFocus(Qt::OtherFocusReason);
}

QWidget* Screen::nextControl(QWidget* from, bool forward) const
{
    QWidget* start = from ? from : const_cast<Screen*>(this);
    QWidget* w = start;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return nullptr;
        if (w->window() != this || w->isWindow()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        if (!w->isVisibleTo(const_cast<Screen*>(this)) || !w->isEnabled() || w->focusProxy()) continue;
        // Inner parts of the control we come from are not "next".
        if (from && from->isAncestorOf(w)) continue;
        return w;
    }
}

void Screen::selectNext(bool forward)
{
    QWidget* f = focusWidget();
    if (f == this) f = nullptr;
    QWidget* control = f ? controlOf(f) : nullptr;
    QWidget* next = nextControl(control ? control : f, forward);
    if (control) {
        if (ExitControl* c = exitControlOf(control)) c->finishEdit();
    }
    if (!next) return;
    ExitSuppressor quiet;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool Screen::formKeyPress(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return handleEnterKey();
    return false;
}

bool Screen::handleEnterKey()
{
    if (!enterKey_.movesFocus) return false;
    QWidget* f = focusWidget();
    if (!f || f == this) return false;
    QWidget* control = controlOf(f);
    if (auto* grid = dynamic_cast<ColumnNavigation*>(control)) {
        grid->selectNextColumn();
        return enterKey_.swallowInGrid;
    }
    if (qobject_cast<QAbstractItemView*>(control)) return false;
    if (enterKey_.memoKeepsEnter && isMemo(control)) return false;
    if (enterKey_.swallowFocusErrors) {
        try {
            selectNext();
        } catch (...) {
        }
    } else {
        selectNext();
    }
    return true;
}

int Screen::showModal()
{
    return dialogs().showModal(*this);
}

bool Screen::setModalResult(int r)
{
    modalResult_ = r;
    if (!isVisible()) {
        setResult(r);
        return true;
    }
    if (close()) return true;
    modalResult_ = mrNone;
    return false;
}

void Screen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    modalResult_ = mrNone;
    setResult(mrNone);
    guard([&] { formShow(); });
}

void Screen::closeEvent(QCloseEvent* e)
{
    bool allow = false;
    guard([&] { allow = formCloseQuery(); });
    if (!allow) {
        e->ignore();
        return;
    }
    e->accept();
    if (isVisible()) done(modalResult_ != mrNone ? modalResult_ : int(mrCancel));
}

void Screen::keyPressEvent(QKeyEvent* e)
{
    // Not QDialog's: Esc and Enter mean what the screen binds to them, nothing by default.
    QWidget::keyPressEvent(e);
}

} // namespace pcp::ui

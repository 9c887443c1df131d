#pragma once
// The screen: a QDialog with the behaviour every screen of the module shares.
//
// Focus and exit handling. Edits that finish their work when left derive from ExitControl: when
// the focus leaves one, it writes its text where it belongs (its field, for data-aware edits) and
// runs its exit handler `onExit`. When that fails, the error goes to the application handler and
// the focus stays on the edit. Code that must finish the focused edit before it goes on calls
// clearActiveControl(): the edit's work runs at once, exactly once, and its error propagates to
// the caller, with the focus left where it was.
//
// Keys. With key preview on, formKeyPress() sees every key pressed in the screen before the
// focused control. The default handles Enter as setEnterKey() says: the next control in tab order
// (wrapping from the last to the first), or in a grid the next column (wrapping). A command bound
// to a key on the focused control or a control around it (a grid's "Adiciona" on Ins, context
// WidgetShortcut or WidgetWithChildrenShortcut) wins over the window's command on the same key
// ("Novo" on Ins); elsewhere in the window the window's command gets the key.
//
// Modal results. showModal() shows the screen through ui::Dialogs and returns its modal result;
// setModalResult() closes it with that result unless formCloseQuery() refuses. Esc does nothing
// by itself (screens bind it to their exit button).

#include <QDialog>
#include <functional>

class QFocusEvent;
class QKeyEvent;

namespace pcp::ui {

// Mix-in of edit controls that run exit handling when the focus leaves them.
class ExitControl {
public:
    virtual ~ExitControl();

    // The exit handler ("DBEdit1Exit"), with the control as sender.
    std::function<void(QWidget* sender)> onExit;

    // Writes pending input (commitEdit) and runs the exit handler, now. Exceptions propagate.
    void finishEdit();

    virtual QWidget* controlWidget() = 0;

protected:
    // Writes what the user typed where it belongs. May throw (invalid input keeps the focus).
    virtual void commitEdit() {}
    // To be called by the widget's focusInEvent and focusOutEvent, after the base class's.
    void exitFocusIn(QFocusEvent* e);
    void exitFocusOut(QFocusEvent* e);

private:
    bool entered_ = false;
};

// While one exists, focus changes run no exit handling (the focus moves after the handling
// already ran, or goes back after it failed).
class ExitSuppressor {
public:
    ExitSuppressor();
    ~ExitSuppressor();
    ExitSuppressor(const ExitSuppressor&) = delete;
    ExitSuppressor& operator=(const ExitSuppressor&) = delete;
    static bool active();
};

// Controls that take Enter as "next column" (grids).
class ColumnNavigation {
public:
    virtual ~ColumnNavigation();
    // Selects the next visible column of the current row; from the last back to the first.
    virtual void selectNextColumn() = 0;
};

// Nearest ExitControl containing w (w itself, or the control an inner editor belongs to), up to
// the window; null when none.
ExitControl* exitControlOf(QWidget* w);
// The control w belongs to: an ExitControl, a grid (ColumnNavigation), or w itself.
QWidget* controlOf(QWidget* w);

class Screen : public QDialog {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    // The control with the focus in this screen (the edit, not an inner part), or null.
    QWidget* activeControl() const;
    // Finishes the active control (its input and exit handler run once, errors propagate and the
    // focus then stays) and leaves the screen with no focused control.
    void clearActiveControl();
    // Finishes the active control like clearActiveControl, then focuses `control`.
    void setActiveControl(QWidget* control);
    // Finishes the active control, then focuses the next (or previous) control in tab order,
    // wrapping around. Errors propagate and the focus stays.
    void selectNext(bool forward = true);
    // The control that selectNext would focus from `from` (null: from the start).
    QWidget* nextControl(QWidget* from, bool forward = true) const;

    struct EnterKey {
        bool movesFocus = false;          // Enter selects the next control
        bool memoKeepsEnter = true;       // except in a memo, where it breaks the line
        bool swallowFocusErrors = false;  // an exit error while moving keeps the focus quietly
        bool swallowInGrid = false;       // in a grid: next column, and the grid does not see the key
    };
    void setEnterKey(const EnterKey& k) { enterKey_ = k; }
    const EnterKey& enterKey() const { return enterKey_; }

    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on);

    // Shows the screen modally through ui::dialogs() and returns its modal result.
    int showModal();
    // Closes the screen with result r (mrOk, mrCancel, ...); formCloseQuery may refuse, and then
    // the result goes back to mrNone and the screen stays open. True when it closed.
    bool setModalResult(int r);
    int modalResult() const { return modalResult_; }

protected:
    // Key preview: every key press in the screen, before the focused control. True swallows it.
    // Exceptions go to the application handler and the key is swallowed.
    virtual bool formKeyPress(QKeyEvent* e);
    // Enter as setEnterKey() says; true when it swallowed the key.
    bool handleEnterKey();
    // Runs (guarded) each time the screen is shown.
    virtual void formShow() {}
    // Asked (guarded) before the screen closes; false keeps it open. An exception also keeps it.
    virtual bool formCloseQuery() { return true; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class KeyPreviewFilter;
    bool keyPreview_ = false;
    EnterKey enterKey_;
    int modalResult_ = 0;
};

} // namespace pcp::ui

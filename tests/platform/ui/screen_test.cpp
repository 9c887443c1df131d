/*
 * Exercises a Screen's focus and key handling through Qt's test helpers. ScreenTest opens a
 * FormScreen whose edits and memo sit in tab order, attaches onExit handlers, moves the focus or
 * presses keys, and then checks how often the handlers ran and where the focus ended. Message
 * boxes go through a ScriptedDialogs object, so a test queues each expected message before the
 * action that shows it. Further tests cover enableControls on a panel, a DateEdit that may be
 * empty, and a DateEdit treated as a single control for focus exit and Enter.
 */
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/screen.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;

namespace {

// Three edits and a memo in tab order, then a check box.
class FormScreen : public ui::Screen {
public:
    // Default member initializers run in declaration order, so the widgets join Qt's default tab
    // chain as Edit1, Edit2, Memo1, Edit3; the Enter tests walk that order.
    ui::Edit* Edit1 = new ui::Edit(this);
    ui::Edit* Edit2 = new ui::Edit(this);
    QPlainTextEdit* Memo1 = new QPlainTextEdit(this);
    ui::Edit* Edit3 = new ui::Edit(this);
    // Read by formCloseQuery; true makes every close attempt fail.
    bool refuseClose = false;

    FormScreen()
    {
        auto* l = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Edit3)})
            l->addWidget(w);
        // Set for every FormScreen, as the compound-control test also does before its Enter setup;
        // which Enter behaviour applies is left to setEnterKey in each test.
        setKeyPreview(true);
    }
    void open()
    {
        show();
        activateWindow();
        // QApplication::focusWidget, which the tests compare against, follows the active window,
        // so the screen must be active first; a failed wait is a fatal failure, but ASSERT_TRUE
        // returns only from open, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }

protected:
    // Returning false keeps the window open and leaves modalResult at mrNone.
    bool formCloseQuery() override { return !refuseClose; }
};

class ScreenTest : public ::testing::Test {
protected:
    // Declared before s, so it is built first and destroyed last, and it outlives everything the
    // screen shows.
    test::ScriptedDialogs dlg;
    FormScreen s;
    // Incremented by reference from the onExit lambdas; each test reads it to count the departures
    // that ran a handler.
    int exits = 0;
    void SetUp() override { s.open(); }
};

void pressEnter(QWidget* w)
{
    // The key goes to whatever holds the application focus, as a user's key press would; w is only
    // used when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
}

} // namespace

TEST_F(ScreenTest, LeavingAnEditRunsItsExitHandlerOnce)
{
    s.Edit1->onExit = [&](QWidget* sender) {
        EXPECT_EQ(sender, s.Edit1);
        ++exits;
    };
    s.Edit1->setFocus();
    s.Edit2->setFocus(); // the user moves on
    EXPECT_EQ(exits, 1);
    // Edit2 to Edit3 is a departure from Edit2, which has no handler here.
    s.Edit3->setFocus(); // not again: Edit1 was not entered since
    EXPECT_EQ(exits, 1);
    // Another window taking the focus is no departure.
    s.Edit1->setFocus();
    // A separate top-level window; its activation takes the application focus, but Edit1 stays the
    // screen's control, so no exit runs.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(exits, 1);
}

// clearActiveControl counts as a departure. The second call, with no active control, and the later
// move to Edit2 both leave the count at 1.
TEST_F(ScreenTest, ClearActiveControlRunsTheHandlerOnceAndLeavesNoFocus)
{
    s.Edit1->onExit = [&](QWidget*) { ++exits; };
    s.Edit1->setFocus();
    s.clearActiveControl();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(s.activeControl(), nullptr);
    s.clearActiveControl();
    s.Edit2->setFocus();
    EXPECT_EQ(exits, 1);
}

// When clearActiveControl triggers the exit, the handler's error is thrown to the caller instead
// of being shown. Edit1 keeps both the active-control slot and the focus, so the departure is
// still pending.
TEST_F(ScreenTest, ClearActiveControlPropagatesTheErrorAndKeepsTheFocus)
{
    s.Edit1->onExit = [&](QWidget*) {
        ++exits;
        throw std::runtime_error("Código inválido");
    };
    s.Edit1->setFocus();
    try {
        s.clearActiveControl();
        FAIL() << "the exit error did not reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Código inválido");
    }
    EXPECT_EQ(s.activeControl(), s.Edit1);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
    EXPECT_TRUE(dlg.messages().empty()); // the caller decides what to show
    // Still unfinished: the next departure tries again.
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Código inválido"));
    s.Edit2->setFocus();
    EXPECT_EQ(exits, 2);
}

TEST_F(ScreenTest, ExitErrorWhenTheUserLeavesIsShownAndTheFocusStays)
{
    s.Edit1->onExit = [&](QWidget*) { throw std::runtime_error("Produto não encontrado"); };
    int edit2Exits = 0;
    s.Edit2->onExit = [&](QWidget*) { ++edit2Exits; };
    s.Edit1->setFocus();
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Produto não encontrado"));
    s.Edit2->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
    // Focus went back to Edit1 before Edit2 could be left, so Edit2's handler has nothing to
    // report.
    EXPECT_EQ(edit2Exits, 0); // the edit the user tried to reach never really had the focus
}

TEST_F(ScreenTest, AbortFromAnExitHandlerKeepsTheFocusSilently)
{
    s.Edit1->onExit = [&](QWidget*) {
        ++exits;
        // Abort stops the departure like an error does, but with no message.
        throw ui::Abort();
    };
    s.Edit1->setFocus();
    s.Edit2->setFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
    EXPECT_TRUE(dlg.messages().empty());
}

TEST_F(ScreenTest, EnterMovesToTheNextControlAndWrapsToTheFirst)
{
    // Trace: Enter on Edit1 moves to Edit2 and runs Edit1's exit (1). Enter on Edit2 moves to
    // Memo1. Enter on Memo1 inserts a newline. Enter on Edit3 wraps to Edit1 without leaving
    // Edit1, so the count stays 1.
    s.setEnterKey({.movesFocus = true, .memoKeepsEnter = true});
    s.Edit1->onExit = [&](QWidget*) { ++exits; };
    s.Edit1->setFocus();
    pressEnter(&s);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit2);
    EXPECT_EQ(exits, 1);
    pressEnter(&s);
    EXPECT_EQ(QApplication::focusWidget(), s.Memo1);
    pressEnter(&s); // a memo keeps Enter: a new line
    EXPECT_EQ(QApplication::focusWidget(), s.Memo1);
    EXPECT_EQ(s.Memo1->toPlainText(), QStringLiteral("\n"));
    s.Edit3->setFocus();
    pressEnter(&s); // last control: back to the first
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
    EXPECT_EQ(exits, 1);
}

TEST_F(ScreenTest, EnterInAMemoMovesOnWhenMemosAreNotExcluded)
{
    // With memoKeepsEnter false, the memo's Enter moves on like an edit's and leaves its text
    // empty.
    s.setEnterKey({.movesFocus = true, .memoKeepsEnter = false});
    s.Memo1->setFocus();
    pressEnter(&s);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit3);
    EXPECT_TRUE(s.Memo1->toPlainText().isEmpty());
}

TEST_F(ScreenTest, EnterWithAFailingExitShowsTheErrorOrSwallowsIt)
{
    s.Edit1->onExit = [&](QWidget*) { throw std::runtime_error("Data inválida"); };
    s.Edit1->setFocus();

    s.setEnterKey({.movesFocus = true});
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Data inválida"));
    pressEnter(&s);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);

    // swallowFocusErrors keeps the failed move from showing anything; the focus still stays on
    // Edit1.
    s.setEnterKey({.movesFocus = true, .swallowFocusErrors = true});
    pressEnter(&s); // no message queued: none may appear
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
}

TEST_F(ScreenTest, EnterDoesNothingUnlessAsked)
{
    s.Edit1->setFocus();
    pressEnter(&s);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
    // With no setEnterKey call, neither Return nor Escape closes or moves anything.
    EXPECT_TRUE(s.isVisible()); // no QDialog default button or Esc behaviour either
    QTest::keyClick(s.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(s.isVisible());
}

TEST_F(ScreenTest, ModalResultClosesUnlessTheCloseQueryRefuses)
{
    s.refuseClose = true;
    // Trace: a refused close returns false, keeps the window shown and leaves mrNone. An accepted
    // one returns true, hides the window and sets result to mrOk. Closing through close() later
    // gives mrCancel.
    EXPECT_FALSE(s.setModalResult(ui::mrOk));
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.modalResult(), ui::mrNone);
    s.refuseClose = false;
    EXPECT_TRUE(s.setModalResult(ui::mrOk));
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.result(), ui::mrOk);
    s.open();
    s.close(); // the window's close box
    EXPECT_EQ(s.result(), ui::mrCancel);
}

TEST(EnableControls, EditsBecomeReadOnlyAndOtherControlsDisabled)
{
    QWidget panel;
    auto* edit = new ui::Edit(&panel);
    auto* memo = new QPlainTextEdit(&panel);
    auto* box = new QCheckBox(&panel);
    auto* label = new QLabel(QStringLiteral("x"), &panel);
    auto* inner = new QWidget(&panel);
    auto* innerEdit = new QLineEdit(inner);
    auto* date = new ui::DateEdit(inner);
    auto* radios = new ui::RadioGroup(inner);
    radios->setItems({QStringLiteral("A"), QStringLiteral("B")});

    // Line edits, including the one nested in a plain QWidget, become read-only but stay enabled.
    // The memo, check box, date edit and radio group are disabled. The label and the container are
    // untouched, and the DateEdit's own line edit is not walked into.
    ui::enableControls(&panel, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(innerEdit->isReadOnly());
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(date->lineEdit()->isReadOnly()); // compound controls are not walked into
    EXPECT_FALSE(radios->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(inner->isEnabled());

    ui::enableControls(&panel, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_TRUE(date->isEnabled());
}

TEST(DateEditTest, MayBeEmpty)
{
    ui::DateEdit d;
    EXPECT_TRUE(d.isEmpty());
    EXPECT_FALSE(d.value().isValid());
    // Starts valid so the final check passes only if clearing emitted an invalid date.
    QDate seen(2000, 1, 1);
    QObject::connect(&d, &ui::DateEdit::valueChanged, [&](const QDate& v) { seen = v; });
    d.setValue(QDate(2026, 3, 31));
    EXPECT_EQ(d.value(), QDate(2026, 3, 31));
    EXPECT_EQ(seen, QDate(2026, 3, 31));
    EXPECT_EQ(d.text(), QStringLiteral("31/03/2026"));
    d.lineEdit()->selectAll();
    // Deleting the whole selected text empties the value rather than leaving a partial date.
    QTest::keyClick(&d, Qt::Key_Delete);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_FALSE(seen.isValid());
}

TEST(CompoundControls, ADateEditIsOneControlForFocusExitAndEnter)
{
    // Declared before the screen so it is destroyed after it.
    test::ScriptedDialogs dlg;
    ui::Screen s;
    s.setKeyPreview(true);
    s.setEnterKey({.movesFocus = true});
    auto* l = new QVBoxLayout(&s);
    auto* date = new ui::DateEdit(&s);
    auto* after = new ui::Edit(&s);
    l->addWidget(date);
    l->addWidget(after);
    s.show();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    int exits = 0;
    date->onExit = [&](QWidget* sender) {
        EXPECT_EQ(sender, date);
        ++exits;
    };
    date->setFocus();
    EXPECT_EQ(s.activeControl(), date);
    // Moving the cursor inside the DateEdit changes the focus widget within it, but the DateEdit
    // stays the active control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); // moving inside is no exit
    EXPECT_EQ(exits, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(s.activeControl(), after);
    // Enter leaves the DateEdit as a whole; the handler gets the DateEdit itself as sender, not
    // its inner line edit.
    EXPECT_EQ(exits, 1);
}

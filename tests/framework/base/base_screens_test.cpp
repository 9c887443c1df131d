/*
 * Tests for the shared screen bases, built on a small Form that puts two edits around a memo in
 * the base's client area. They check that Enter moves the focus on a single form and on a filter
 * dialog, and that Esc closes through the exit button. They also check that OK and Cancel run the
 * focused edit's exit first, that the login prompt lower-cases the password, and that Enter moves
 * through a grid view's columns. Each test creates a ScriptedDialogs, so modal screens and
 * messages are answered by the test's script.
 */
#include "framework/TCF_Login.h"
#include "framework/TF_Single_Form5.h"
#include "framework/TFilter5.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guard.h"
#include "support/test_database.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;

namespace {

// Any form base with a ClientArea, given Edit1, Memo1 and Edit2 in that order; the Enter tests
// expect focus to move in this order.
template <class Base>
struct Form : Base {
    // this-> is needed because ClientArea belongs to the dependent base; member initializers run
    // after the base's constructor, so ClientArea already exists here.
    ui::Edit* Edit1 = new ui::Edit(this->ClientArea);
    QPlainTextEdit* Memo1 = new QPlainTextEdit(this->ClientArea);
    ui::Edit* Edit2 = new ui::Edit(this->ClientArea);
    Form()
    {
        auto* l = new QVBoxLayout(this->ClientArea);
        l->addWidget(Edit1);
        l->addWidget(Memo1);
        l->addWidget(Edit2);
    }
    // Key events and focus checks need an active window; the ASSERT only leaves open(), so the
    // test carries on after a failure.
    void open()
    {
        this->show();
        this->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }
};

// Sends Return to whatever holds the focus now, so each call follows the focus left by the
// previous one.
void enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace

// From Edit2, the last field, Enter wraps to Edit1. In the memo, Enter stays put and adds a new
// line after the typed "a".
TEST(BaseScreens, SingleFormEnterMovesOnAndWrapsButAMemoKeepsIt)
{
    test::ScriptedDialogs dlg;
    Form<TF_Single_Form5> f;
    f.open();
    f.Edit2->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1) << "from the last field back to the first";
    enter();
    EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
    QTest::keyClicks(f.Memo1, QStringLiteral("a"));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
    EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("a\n")) << "a memo takes the Enter as a new line";
}

// Esc in an edit clicks B_Sair once, and that click hides the form.
TEST(BaseScreens, SingleFormEscClosesThroughSair)
{
    test::ScriptedDialogs dlg;
    Form<TF_Single_Form5> f;
    f.open();
    int clicks = 0;
    QObject::connect(f.B_Sair, &QAbstractButton::clicked, [&] { ++clicks; });
    f.Edit1->setFocus();
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(f.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
}

// Unlike the single form, the filter dialog moves on from the memo to Edit2 and adds nothing to
// it.
TEST(BaseScreens, FilterDialogEnterLeavesTheMemoToo)
{
    test::ScriptedDialogs dlg;
    Form<TFilter5> f;
    f.open();
    f.Memo1->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), f.Edit2);
    EXPECT_TRUE(f.Memo1->toPlainText().isEmpty());
}

// The exit handler throws while refuse is set. The installed exception handler records the text
// instead of showing it, and the previous handler is put back at the end.
TEST(BaseScreens, OkIsRefusedWhileTheFocusedEditFails)
{
    test::ScriptedDialogs dlg;
    Form<TFilter5> f;
    QStringList handled;
    ui::ExceptionHandler previous = ui::setExceptionHandler(
        [&](std::exception_ptr e) { handled << ui::exceptionText(e); });
    bool refuse = true;
    int exits = 0;
    f.Edit1->onExit = [&](QWidget*) {
        ++exits;
        if (refuse) throw std::runtime_error("Lote inválido");
    };
    // The first OK runs the failing exit, and the dialog keeps its result None and the focus. The
    // second OK runs the exit again, now without throwing, and closes with mrOk, which gives exits
    // == 2.
    dlg.expectModal([&](QDialog&) {
        f.Edit1->setFocus();
        f.SpeedButton2->click();
        EXPECT_TRUE(f.isVisible()) << "the dialog stays open";
        EXPECT_EQ(f.modalResult(), ui::mrNone);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        refuse = false;
        f.SpeedButton2->click();
    });
    EXPECT_EQ(f.showModal(), ui::mrOk);
    EXPECT_EQ(handled, QStringList{QStringLiteral("Lote inválido")});
    EXPECT_EQ(exits, 2);
    ui::setExceptionHandler(previous);
}

// Cancel also runs the focused edit's exit, once, before the dialog returns mrCancel.
TEST(BaseScreens, CancelAlsoFinishesTheEditFirst)
{
    test::ScriptedDialogs dlg;
    Form<TFilter5> f;
    int exits = 0;
    f.Edit1->onExit = [&](QWidget*) { ++exits; };
    dlg.expectModal([&](QDialog&) {
        f.Edit1->setFocus();
        f.SpeedButton1->click();
    });
    EXPECT_EQ(f.showModal(), ui::mrCancel);
    EXPECT_EQ(exits, 1);
}

TEST(BaseScreens, LoginPromptTypesThePasswordInLowerCase)
{
    test::ScriptedDialogs dlg;
    TCF_Login login;
    login.show();
    QTest::keyClicks(login.Edit2, QStringLiteral("SeNhA"));
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("senha"));
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.Label1->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
    EXPECT_TRUE(login.Database_Login->hasAlias(QStringLiteral("Database_Login")));
}

// Fixture for the grid test, which needs db() for its query.
class GridEnter : public test::DatabaseTest {};

// The query has two rows of three columns. q.last() puts the grid on row 2, and Enter from column
// 1 goes to 2, then wraps to 0 on that same row.
TEST_F(GridEnter, EnterInTheLastColumnGoesBackToTheFirstOfTheSameRow)
{
    test::ScriptedDialogs dlg;
    TF_Single_Form5 f;
    db::Query q(&db());
    q.setSql(QStringLiteral("select 1 a, 2 b, 3 c union all select 4, 5, 6"));
    db::DataSource ds(&q);
    auto* grid = new ui::GridView(f.ClientArea);
    auto* layout = new QVBoxLayout(f.ClientArea);
    layout->addWidget(grid);
    grid->setDataSource(&ds);
    q.open();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    grid->view()->setFocus();
    q.last();
    grid->setFocusedColumn(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->focusedColumn(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->focusedColumn(), 0) << "from the last column back to the first";
    EXPECT_EQ(q.recNo(), 2) << "same row";
    EXPECT_TRUE(grid->view()->hasFocus());
}

/*
 * Checks TNumEdit, a line edit for numbers, under a Brazilian Portuguese locale where the comma is
 * the decimal separator and the point groups thousands. A table of typing cases sets the decimals,
 * text and caret, plays keys through type(), and compares the text, the caret and the count of
 * beeped signals. Other tests cover how value() parses text, pasting, and plain text while focused
 * against formattedText(). They also cover select-all on entry and refusing to leave when the
 * value is outside setRange.
 */
#include "framework/TNumEdit.h"
#include "platform/ui/guard.h"
#include "browse_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

class NumEditTest : public ::testing::Test {
protected:
    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;

    void SetUp() override
    {
        // All expected texts below use this locale's comma decimal and point grouping.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        auto* l = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        // A second control to move focus to, which triggers the edit's exit behaviour.
        other = new QLineEdit(&window);
        l->addWidget(edit);
        l->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus changes, and so the focus-driven tests, need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Types the keys: '\b' is Backspace, '^' followed by a letter that letter with Ctrl.
    void type(const QString& keys)
    {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QChar k = keys[i];
            if (k == u'\b') {
                QTest::keyClick(edit, Qt::Key_Backspace);
            } else if (k == u'^') {
                // Consumes the next character; only uppercase letters map to the right key, since
                // Key_A plus the offset from 'A' is used.
                const char letter = keys[++i].toLatin1();
                QTest::keyClick(edit, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::ControlModifier);
            } else {
                QTest::keyClick(edit, k.toLatin1());
            }
        }
    }
};

struct TypingCase {
    const char* name;
    int decimals;
    const char* text;  // text before typing
    int cursor;        // caret before typing; -1: the whole text selected
    const char* keys;
    const char* expectText;
    int expectCursor;  // -1: not checked
    int expectBeeps;
};

// For example, '12345' with the caret after '1' and two decimals becomes '1,23': only two digits
// fit behind the new separator, so '45' is cut. In '1,23', with the decimals full, typing 9 right
// after the comma yields '1,92' by dropping the last digit, while typing at the end only beeps.
const TypingCase typingCases[] = {
    {"point types the separator", 3, "0,000", -1, "1.5", "1,5", 3, 0},
    {"comma types the separator", 2, "", 0, "7,25", "7,25", 4, 0},
    {"minus makes a positive value negative", 2, "12", 2, "-", "-12", 3, 0},
    {"minus again makes it positive", 2, "-12", 3, "-", "12", 2, 0},
    {"minus keeps the caret among the digits", 2, "123", 1, "-", "-123", 2, 0},
    {"minus on zero changes nothing", 2, "0,00", 4, "-", "0,00", 4, 0},
    {"minus over the whole text replaces it", 2, "12", -1, "-5", "-5", 2, 0},
    {"letters beep and are dropped", 2, "12", 2, "a x", "12", 2, 3},
    {"separator with no decimals beeps", 0, "12", 2, ",", "12", 2, 1},
    {"separator jumps behind the existing one", 2, "12,34", 1, ".", "12,34", 3, 0},
    {"separator cuts what does not fit behind it", 2, "12345", 1, ",", "1,23", 2, 0},
    {"separator over the whole text replaces it", 2, "12,5", -1, ",5", ",5", 2, 0},
    {"full decimals at the end beep", 2, "1,23", 4, "4", "1,23", 4, 1},
    {"full decimals in the middle drop the last digit", 2, "1,23", 2, "9", "1,92", 3, 0},
    {"full decimals before the last digit", 2, "1,23", 3, "9", "1,29", 4, 0},
    {"backspace at the end of full decimals", 2, "1,23", 4, "\b", "1,2", 3, 0},
    {"backspace inside full decimals removes one digit only", 2, "1,23", 3, "\b", "1,3", 2, 0},
    {"digits in the integer part are free", 2, "1,23", 1, "45", "145,23", 3, 0},
    {"nothing goes before the sign", 2, "-12", 0, "5,", "-12", 0, 0},
    {"other control keys beep", 2, "12", 2, "^A", "12", 2, 1},
};

} // namespace

TEST_F(NumEditTest, TypingSequences)
{
    for (const TypingCase& c : typingCases) {
        SCOPED_TRACE(c.name);
        edit->setFocus();
        edit->setDecimals(c.decimals);
        edit->setText(QString::fromUtf8(c.text));
        if (c.cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.cursor);
        // The spy is created after the setup, so only beeps from the typed keys are counted.
        QSignalSpy beeps(edit, &TNumEdit::beeped);
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.expectText));
        if (c.expectCursor >= 0) {
            EXPECT_EQ(edit->cursorPosition(), c.expectCursor);
        }
        EXPECT_EQ(beeps.count(), c.expectBeeps);
    }
}

TEST_F(NumEditTest, ValueReadsDigitsAndTheFirstSeparator)
{
    // Only the first separator counts, and a minus only at the start: '-1,2,3' reads -1.23 and
    // '12-3' reads 123. Points and letters are skipped.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0}, {"abc", 0}, {"-0", 0}, {",5", 0.5}, {"-1,2,3", -1.23}, {"12-3", 123},
        {"1.234,56", 1234.56}, {"x1y2,3z", 12.3},
    };
    for (const auto& c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit->value(), c.value) << c.text;
    }
    edit->setText(QStringLiteral("-0"));
    // '-0' must give a positive zero, which EXPECT_DOUBLE_EQ cannot tell apart from a negative
    // one.
    EXPECT_FALSE(std::signbit(edit->value()));
}

TEST_F(NumEditTest, PastingTextWithLettersKeepsOnlyTheNumber)
{
    edit->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("ab1,2x3,4"));
    edit->selectAll();
    type(QStringLiteral("^V"));
    // The pasted text is kept as is; value() alone filters it, reading 1, then the separator, then
    // 234.
    EXPECT_EQ(edit->text(), QStringLiteral("ab1,2x3,4"));
    EXPECT_DOUBLE_EQ(edit->value(), 1.234);
}

TEST_F(NumEditTest, FocusedShowsPlainTextOtherwiseFormatted)
{
    edit->setDecimals(3);
    edit->setFocus();
    // Focusing rewrites the empty value with three decimals and selects it, so typing '1.5'
    // replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0,000")); // rewritten and selected on entry
    type(QStringLiteral("1.5"));
    other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
    // Output outside focus is padded to the decimals: 1,5 shows as 1,500.
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1,500"));
    EXPECT_DOUBLE_EQ(edit->value(), 1.5);

    edit->setDecimals(2);
    edit->setValue(-1234567.891);
    // -1234567.891 is cut to two decimals; text() stays plain, and formattedText adds point
    // grouping unless setShowSeparator is off.
    EXPECT_EQ(edit->text(), QStringLiteral("-1234567,89"));
    EXPECT_EQ(edit->formattedText(), QStringLiteral("-1.234.567,89"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->formattedText(), QStringLiteral("-1234567,89"));

    // Entering rewrites the text in fixed notation.
    edit->setText(QStringLiteral("3,1"));
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("3,10"));
    EXPECT_TRUE(edit->selectedText() == edit->text());
}

TEST_F(NumEditTest, MouseClickIntoUnfocusedControlSelectsAll)
{
    edit->setValue(42.5);
    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,50"));
    // A second click in the focused control places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, OutOfRangeKeepsTheFocusAndSkipsTheExitHandler)
{
    int exits = 0;
    edit->onExit = [&](QWidget*) { ++exits; };
    edit->setRange(1, 10);
    edit->setFocus();
    edit->setValue(20);
    // The caret is moved so that the full selection checked after the refusal must come from the
    // edit.
    edit->setCursorPosition(1);
    QSignalSpy beeps(edit, &TNumEdit::beeped);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(exits, 0);

    // With a handler it is called instead of the beep; below the minimum as well.
    int calls = 0;
    // Once set, this handler runs instead of the beep, and 0.5 shows it fires below the minimum
    // too.
    edit->OnOutOfRange = [&](TNumEdit& e) {
        EXPECT_EQ(&e, edit);
        ++calls;
    };
    edit->setValue(0.5);
    other->setFocus();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(edit->hasFocus());

    // Finishing the edit from code refuses the same way, silently.
    EXPECT_THROW(edit->finishEdit(), ui::Abort);
    EXPECT_EQ(calls, 2);

    // Inside the range it leaves normally and the exit handler runs.
    edit->setValue(10);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(calls, 2);

    // Without a range any value leaves.
    edit->setRange(0, 0);
    edit->setFocus();
    edit->setValue(-500);
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 2);
}

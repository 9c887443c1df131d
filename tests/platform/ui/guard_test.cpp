/*
 * Tests the exception guard and the signal adapter in the ui layer. ui::connect lets a handler
 * take all, some or none of a signal's arguments, and ui::guard runs a callable and reports
 * whether it finished. An Abort ends a handler silently, while other exceptions go either to an
 * installed handler or to the default error message, which the ScriptedDialogs fixture captures.
 * The exception handler is global state, so the fixture resets it after every test.
 */
#include "platform/ui/guard.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"

#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;

namespace {

class Receiver : public QObject {
public:
    int plain = 0;
    int lastValue = -1;
    void onClick() { ++plain; }
    void onValue(int v) { lastValue = v; }
    void fails() { throw std::runtime_error("falhou no clique"); }
    void aborts() { throw ui::Abort(); }
};

// Restores the default application handler after each test.
class GuardTest : public ::testing::Test {
protected:
    // Passing an empty handler brings back the default. Several tests install lambdas that capture
    // locals by reference, and those would dangle in later tests without this reset.
    void TearDown() override { ui::setExceptionHandler({}); }
    test::ScriptedDialogs dlg;
};

} // namespace

TEST_F(GuardTest, HandlersTakeAllSomeOrNoneOfTheSignalArguments)
{
    QSpinBox spin;
    Receiver r;
    int lambdaCalls = 0;
    ui::connect(&spin, &QSpinBox::valueChanged, &r, &Receiver::onValue);
    // onClick takes no parameters, so the adapter drops the int argument.
    ui::connect(&spin, &QSpinBox::valueChanged, &r, &Receiver::onClick);
    ui::connect(&spin, &QSpinBox::valueChanged, &r, [&] { ++lambdaCalls; });
    spin.setValue(7);
    EXPECT_EQ(r.lastValue, 7);
    // Each of the three slots runs exactly once for the single emission from setValue(7).
    EXPECT_EQ(r.plain, 1);
    EXPECT_EQ(lambdaCalls, 1);
}

TEST_F(GuardTest, AbortEndsTheHandlerSilentlyAndOtherErrorsReachTheDefaultMessage)
{
    QPushButton quiet, loud;
    Receiver r;
    ui::connect(&quiet, &QPushButton::clicked, &r, &Receiver::aborts);
    ui::connect(&loud, &QPushButton::clicked, &r, &Receiver::fails);

    quiet.click(); // nothing queued: any message would fail the test
    EXPECT_TRUE(dlg.messages().empty());

    // The expected message is queued before the click that shows it.
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("falhou no clique"));
    loud.click();
    EXPECT_EQ(dlg.messages().size(), 1u);
}

TEST_F(GuardTest, InstalledHandlerGetsTheExceptionAndNeverAnAbort)
{
    std::vector<QString> seen;
    ui::setExceptionHandler([&](std::exception_ptr e) { seen.push_back(ui::exceptionText(e)); });
    // guard returns false when the callable throws and true when it completes.
    EXPECT_FALSE(ui::guard([] { throw std::logic_error("um"); }));
    // Abort also yields false but skips the handler, so seen keeps only the one entry checked
    // below.
    EXPECT_FALSE(ui::guard([] { throw ui::Abort(); }));
    EXPECT_TRUE(ui::guard([] {}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringLiteral("um"));
}

TEST_F(GuardTest, HandlerThatFailsItselfFallsBackToThePlainMessage)
{
    ui::setExceptionHandler([](std::exception_ptr) { throw std::runtime_error("handler broke"); });
    // The dialog shows the original exception's text, not the handler's failure.
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("original"));
    ui::guard([] { throw std::runtime_error("original"); });
}

TEST_F(GuardTest, SettingAHandlerReturnsThePreviousOne)
{
    int calls = 0;
    ui::setExceptionHandler([&](std::exception_ptr) { ++calls; });
    // Installing an empty handler restores the default and hands back the counting lambda.
    ui::ExceptionHandler previous = ui::setExceptionHandler({});
    ASSERT_TRUE(previous);
    // The lambda ignores its argument, so nullptr is enough to count one call.
    previous(nullptr);
    EXPECT_EQ(calls, 1);
    // The default is back: the message goes to the dialogs.
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("x"));
    ui::guard([] { throw std::runtime_error("x"); });
}

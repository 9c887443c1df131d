/*
 * Checks the dialog layer from both sides. It covers captions and button texts that follow the
 * language set on ui::LanguageDispatcher, the Escape answer for a set of buttons, and the
 * QtDialogs message box driven from a zero-delay timer. It also covers test::ScriptedDialogs,
 * which, while an instance lives, answers ui::MessageDlg, showModal, file, print, clipboard and
 * wait-cursor calls from queued expectations. Unexpected, mismatched and never-shown calls become
 * non-fatal gtest failures, which EXPECT_NONFATAL_FAILURE captures by their message text.
 */
#include "platform/ui/dialogs.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "platform/ui/controls.h"
#include "platform/ui/guard.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Puts Portuguese back as the active language when it leaves scope, even after a failed EXPECT, so
// a language set by one test does not change the captions seen by later tests such as the
// QtDialogs one, which expects "Confirmação".
struct LanguageReset {
    ~LanguageReset() { ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese); }
};

// A small OK/Cancel dialog with one edit.
class NameDialog : public ui::Screen {
public:
    // The controls are public and parented to the dialog, so modal scripts can reach them through
    // a cast and Qt deletes them with the dialog.
    ui::Edit* Edit1 = new ui::Edit(this);
    QPushButton* B_Ok = new QPushButton(QStringLiteral("&OK"), this);
    QPushButton* B_Cancela = new QPushButton(QStringLiteral("&Cancela"), this);
    NameDialog()
    {
        // ScriptedDialogs names the screen by this object name, both in its "unexpected modal
        // show" failure and in modalShows().
        setObjectName(QStringLiteral("NameDialog"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(Edit1);
        l->addWidget(B_Ok);
        l->addWidget(B_Cancela);
        // OK leaves the active control before setting the result, so Edit1's onExit sees the typed
        // text before the screen closes; DrivesAModalScreenThroughItsScript checks exitSaw for
        // this.
        ui::connect(B_Ok, &QPushButton::clicked, this, [this] {
            clearActiveControl();
            setModalResult(ui::mrOk);
        });
        ui::connect(B_Cancela, &QPushButton::clicked, this, [this] { setModalResult(ui::mrCancel); });
    }
};

} // namespace

TEST(MessageCaptions, FollowTheActiveLanguage)
{
    LanguageReset reset;
    struct Case {
        int language;
        QString confirmation, warning, information, error, yes, no;
    } cases[] = {
        {ui::Portuguese, "Confirmação", "Advertência", "Informação", "Erro", "&Sim", "&Não"},
        {ui::Spanish, "Confirmación", "Advertencia", "Información", "Error", "&Sí", "&No"},
        {ui::English, "Confirmation", "Warning", "Information", "Error", "&Yes", "&No"},
    };
    // Each pass switches the global language and reads the captions again, so messageCaption and
    // buttonCaption must look at the active language on every call.
    for (const Case& c : cases) {
        ui::LanguageDispatcher::global().setActiveLanguage(c.language);
        EXPECT_EQ(ui::messageCaption(ui::MsgType::Confirmation), c.confirmation);
        EXPECT_EQ(ui::messageCaption(ui::MsgType::Warning), c.warning);
        EXPECT_EQ(ui::messageCaption(ui::MsgType::Information), c.information);
        EXPECT_EQ(ui::messageCaption(ui::MsgType::Error), c.error);
        EXPECT_EQ(ui::buttonCaption(ui::Button::Yes), c.yes);
        EXPECT_EQ(ui::buttonCaption(ui::Button::No), c.no);
    }
}

// Escape answers Cancel when that button is offered, otherwise No, and with only OK it gives mrOk;
// modalResultOf must map Yes to the integer 6.
TEST(MessageCaptions, EscapeAnswerPrefersCancelThenNo)
{
    EXPECT_EQ(ui::escapeResult(ui::Button::Yes | ui::Button::No | ui::Button::Cancel), ui::mrCancel);
    EXPECT_EQ(ui::escapeResult(ui::Button::Yes | ui::Button::No), ui::mrNo);
    EXPECT_EQ(ui::escapeResult(ui::Button::Ok), ui::mrOk);
    EXPECT_EQ(ui::modalResultOf(ui::Button::Yes), 6);
}

// The production box: its caption and button texts are the translated ones, and the answer is
// the button clicked.
TEST(QtDialogsTest, MessageBoxShowsTranslatedCaptionsAndReturnsTheButtonClicked)
{
    // No ScriptedDialogs exists here, so the real QMessageBox is shown.
    ui::QtDialogs qt;
    QString caption;
    QStringList buttons;
    // messageDlg blocks in the box's modal loop, so the zero-delay timer fires inside that loop,
    // finds the box as the active modal widget, records its title and button texts and clicks
    // "&Não". The ASSERT only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Não")) b->click();
    });
    const int r = qt.messageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgType::Confirmation,
                                ui::Button::Yes | ui::Button::No);
    EXPECT_EQ(r, ui::mrNo);
    EXPECT_EQ(caption, QStringLiteral("Confirmação"));
    // Sorted so the check does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Não"), QStringLiteral("&Sim")}));
}

TEST(ScriptedDialogsTest, AnswersFromTheQueueAndRecordsEveryMessage)
{
    test::ScriptedDialogs dlg;
    // The queue is consumed in order: a checked Confirmation answered Yes, then answerNext
    // answering the next message whatever its type or text, then a checked Warning with no answer
    // given.
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::mrYes)
        .answerNext(ui::mrNo)
        .expectMessage(ui::MsgType::Warning, QStringLiteral("Campo obrigatório!"));
    EXPECT_EQ(ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgType::Confirmation,
                             ui::Button::Yes | ui::Button::No),
              ui::mrYes);
    EXPECT_EQ(ui::MessageDlg(QStringLiteral("qualquer"), ui::MsgType::Information, ui::Button::Yes | ui::Button::No),
              ui::mrNo);
    // With default buttons and no scripted answer the result is mrOk, and the recorded button set
    // is Ok alone.
    EXPECT_EQ(ui::MessageDlg(QStringLiteral("Campo obrigatório!"), ui::MsgType::Warning), ui::mrOk);
    // Every message is recorded, including the one answered by answerNext, and pending() turns
    // false once the queue is used up.
    ASSERT_EQ(dlg.messages().size(), 3u);
    EXPECT_EQ(dlg.messages()[1].type, ui::MsgType::Information);
    EXPECT_EQ(dlg.messages()[1].text, QStringLiteral("qualquer"));
    EXPECT_EQ(dlg.messages()[2].buttons, ui::Buttons(ui::Button::Ok));
    EXPECT_FALSE(dlg.pending());
}

TEST(ScriptedDialogsTest, UnexpectedWrongAndMissingMessagesFailTheTest)
{
    // Each block builds its own ScriptedDialogs, so its destructor runs inside the macro; the
    // "never shown" case is reported only then.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedDialogs dlg;
            ui::MessageDlg(QStringLiteral("surpresa"), ui::MsgType::Warning);
        },
        "unexpected warning message: \"surpresa\"");
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedDialogs dlg;
            dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("A"));
            ui::MessageDlg(QStringLiteral("B"), ui::MsgType::Warning);
        },
        "expected warning message \"A\" but got warning message \"B\"");
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedDialogs dlg;
            dlg.expectMessage(ui::MsgType::Error, QStringLiteral("nunca"));
        },
        "never shown: \"nunca\"");
    // A modal show with no expectModal queued fails and names the screen by its object name.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedDialogs dlg;
            NameDialog d;
            d.showModal();
        },
        "unexpected modal show of NameDialog");
}

TEST(ScriptedDialogsTest, DrivesAModalScreenThroughItsScript)
{
    test::ScriptedDialogs dlg;
    NameDialog d;
    QString exitSaw;
    d.Edit1->onExit = [&](QWidget*) { exitSaw = d.Edit1->text(); };
    // The script receives the screen while it is shown modally. Focusing Edit1 first gives the OK
    // button's clearActiveControl an active control to leave, which is what fires onExit.
    dlg.expectModal([](QDialog& screen) {
        auto& nd = static_cast<NameDialog&>(screen);
        nd.Edit1->setFocus();
        nd.Edit1->setText(QStringLiteral("Maria"));
        nd.B_Ok->click();
    });
    EXPECT_EQ(d.showModal(), ui::mrOk);
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("Maria"));
    EXPECT_EQ(exitSaw, QStringLiteral("Maria")); // OK finished the edit before closing
    // showModal returns only after the screen is hidden again.
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(dlg.modalShows(), QStringList{QStringLiteral("NameDialog")});

    // Each showModal consumes one queued expectModal, so the second show needs its own script.
    dlg.expectModal([](QDialog& screen) { static_cast<NameDialog&>(screen).B_Cancela->click(); });
    EXPECT_EQ(d.showModal(), ui::mrCancel);
}

TEST(ScriptedDialogsTest, ScriptLeavingTheScreenOpenFailsAndGivesCancel)
{
    NameDialog d;
    // r lives outside the block so the result survives the macro; a script that neither clicks nor
    // closes the screen fails the test, and showModal gives mrCancel.
    int r = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedDialogs dlg;
            dlg.expectModal([](QDialog&) {});
            r = d.showModal();
        },
        "left the modal screen NameDialog open");
    EXPECT_EQ(r, ui::mrCancel);
}

TEST(ScriptedDialogsTest, FileChoicesPrintDialogClipboardAndWaitCursor)
{
    test::ScriptedDialogs dlg;
    // An empty expected file name stands for a declined choice, so openFileName returns an empty
    // string; fileChoices records each dialog's first field, the title, in call order.
    dlg.expectSaveFile(QStringLiteral("/tmp/a.xlsx")).expectOpenFile(QString());
    EXPECT_EQ(ui::dialogs().saveFileName({QStringLiteral("Exportar"), {}, {}, {}, {}}), QStringLiteral("/tmp/a.xlsx"));
    EXPECT_TRUE(ui::dialogs().openFileName({QStringLiteral("Abrir"), {}, {}, {}, {}}).isEmpty());
    EXPECT_EQ(dlg.fileChoices(), (QStringList{QStringLiteral("Exportar"), QStringLiteral("Abrir")}));

    QPrinter printer;
    // The first print dialog accepts and lets the script adjust the printer, which the caller then
    // sees; the second declines.
    dlg.expectPrintDialog(true, [](QPrinter& p) { p.setOutputFileName(QStringLiteral("/tmp/x.pdf")); })
        .expectPrintDialog(false);
    EXPECT_TRUE(ui::dialogs().choosePrinter(printer));
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/x.pdf"));
    EXPECT_FALSE(ui::dialogs().choosePrinter(printer));

    ui::dialogs().setClipboardText(QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(ui::dialogs().clipboardText(), QStringLiteral("linha 1\nlinha 2"));

    // WaitCursor counts nesting: two live ones give depth 2. The exception unwinds both
    // destructors, bringing the depth back to 0, while waitCursorCount keeps counting
    // constructions, 2 here.
    try {
        ui::WaitCursor outer;
        ui::WaitCursor inner;
        EXPECT_EQ(dlg.waitCursorDepth, 2);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dlg.waitCursorDepth, 0);
    EXPECT_EQ(dlg.waitCursorCount, 2);
}

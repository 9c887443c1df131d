/*
 * Implements the dialog seam: the free functions route message boxes, wait cursors and the rest
 * through whatever Dialogs is installed, and fall back to a function-local QtDialogs. QtDialogs
 * builds each message box from the requested Buttons in one fixed order. It tags every push button
 * with its modal result and reads that tag back from the clicked button. Raw print jobs run an
 * external program synchronously through QProcess, and its start, exit and error output are folded
 * into a RawPrintOutcome.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/language.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <algorithm>

namespace pcp::ui {

Dialogs::~Dialogs() = default;

namespace {

// The pointer lives in a function-local static, so it is initialised on first use. It is returned
// by reference so installDialogs can assign through it; null means nothing is installed.
Dialogs*& installed()
{
    static Dialogs* d = nullptr;
    return d;
}

// This order lays out the message box buttons, and the first one present becomes the default.
// Yes|No shows Yes then No, with Yes as the default. It is also the last fallback of escapeResult.
constexpr Button allButtons[] = {Button::Yes, Button::No, Button::Ok, Button::Cancel,
                                 Button::Abort, Button::Retry, Button::Ignore};

} // namespace

int modalResultOf(Button b)
{
    switch (b) {
    case Button::Yes: return mrYes;
    case Button::No: return mrNo;
    case Button::Ok: return mrOk;
    case Button::Cancel: return mrCancel;
    case Button::Abort: return mrAbort;
    case Button::Retry: return mrRetry;
    case Button::Ignore: return mrIgnore;
    }
    // Reached only for a value outside the enumerators, such as several flags cast to one Button.
    return mrNone;
}

int escapeResult(Buttons buttons)
{
    // With Yes|No there is no Cancel, so Esc answers mrNo. With Abort|Retry|Ignore the loop finds
    // Abort first and answers mrAbort. An empty set ends at mrOk, which matches the single OK that
    // messageBox substitutes.
    if (buttons.testFlag(Button::Cancel)) return mrCancel;
    if (buttons.testFlag(Button::No)) return mrNo;
    if (buttons.testFlag(Button::Ok)) return mrOk;
    for (Button b : allButtons)
        if (buttons.testFlag(b)) return modalResultOf(b);
    return mrOk;
}

QString messageCaption(MsgType type)
{
    // The language is read on every call, so switching language affects the next box shown.
    const int l = LanguageDispatcher::global().activeLanguage();
    switch (type) {
    case MsgType::Warning: return Texts("Advertência", "Advertencia", "Warning").in(l);
    case MsgType::Error: return Texts("Erro", "Error", "Error").in(l);
    case MsgType::Information: return Texts("Informação", "Información", "Information").in(l);
    case MsgType::Confirmation: return Texts("Confirmação", "Confirmación", "Confirmation").in(l);
    }
    return {};
}

QString buttonCaption(Button b)
{
    const int l = LanguageDispatcher::global().activeLanguage();
    switch (b) {
    case Button::Yes: return Texts("&Sim", "&Sí", "&Yes").in(l);
    case Button::No: return Texts("&Não", "&No", "&No").in(l);
    case Button::Ok: return Texts("OK", "OK", "OK").in(l);
    case Button::Cancel: return Texts("Cancelar", "Cancelar", "Cancel").in(l);
    case Button::Abort: return Texts("&Abortar", "&Abortar", "&Abort").in(l);
    case Button::Retry: return Texts("&Repetir", "&Reintentar", "&Retry").in(l);
    case Button::Ignore: return Texts("&Ignorar", "&Ignorar", "&Ignore").in(l);
    }
    return {};
}

Dialogs& dialogs()
{
    // Built on the first call and kept until exit. An installed implementation is not owned and
    // must stay alive while it is installed.
    static QtDialogs production;
    Dialogs* d = installed();
    return d ? *d : production;
}

Dialogs* installDialogs(Dialogs* d)
{
    // Returning the previous pointer lets a caller restore it later; installing null makes
    // dialogs() fall back to the production instance.
    Dialogs* previous = installed();
    installed() = d;
    return previous;
}

int MessageDlg(const QString& text, MsgType type, Buttons buttons)
{
    return dialogs().messageDlg(text, type, buttons);
}

int MessageBox(const QString& text, const QString& caption, MsgType type, Buttons buttons)
{
    return dialogs().messageBox(text, caption, type, buttons);
}

WaitCursor::WaitCursor()
{
    dialogs().beginWaitCursor();
}

WaitCursor::~WaitCursor()
{
    dialogs().endWaitCursor();
}

int QtDialogs::messageDlg(const QString& text, MsgType type, Buttons buttons)
{
    return messageBox(text, messageCaption(type), type, buttons);
}

int QtDialogs::messageBox(const QString& text, const QString& caption, MsgType type, Buttons buttons)
{
    // An empty set becomes a single OK, so the box always has a button to close it.
    if (!buttons) buttons = Button::Ok;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (type) {
    case MsgType::Warning: icon = QMessageBox::Warning; break;
    case MsgType::Error: icon = QMessageBox::Critical; break;
    case MsgType::Information: icon = QMessageBox::Information; break;
    case MsgType::Confirmation: icon = QMessageBox::Question; break;
    }
    // The parent is the active window, which may be null.
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QAbstractButton* escape = nullptr;
    bool first = true;
    for (Button b : allButtons) {
        if (!buttons.testFlag(b)) continue;
        // Every button shares AcceptRole, so the role says nothing about the answer; the
        // "pcpResult" property carries it instead.
        QPushButton* pb = box.addButton(buttonCaption(b), QMessageBox::AcceptRole);
        pb->setProperty("pcpResult", modalResultOf(b));
        if (first) box.setDefaultButton(pb);
        first = false;
        // For a non-empty set, escapeResult always names one of the buttons present, so exactly
        // one button becomes the escape button.
        if (modalResultOf(b) == escapeResult(buttons)) escape = pb;
    }
    box.setEscapeButton(escape);
    box.exec();
    // When no button is reported as clicked, the box counts as closed without a button and gives
    // the escape answer.
    if (QAbstractButton* clicked = box.clickedButton()) return clicked->property("pcpResult").toInt();
    return escapeResult(buttons);
}

int QtDialogs::showModal(QDialog& screen)
{
    return screen.exec();
}

QString QtDialogs::saveFileName(const FileChoice& choice)
{
    QFileDialog dlg(QApplication::activeWindow(), choice.title, choice.directory, choice.filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet. An empty result means the user
    // cancelled or nothing was selected.
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!choice.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(choice.defaultSuffix);
    if (!choice.fileName.isEmpty()) dlg.selectFile(choice.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

QString QtDialogs::openFileName(const FileChoice& choice)
{
    QFileDialog dlg(QApplication::activeWindow(), choice.title, choice.directory, choice.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only a file that already exists.
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!choice.fileName.isEmpty()) dlg.selectFile(choice.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

bool QtDialogs::choosePrinter(QPrinter& printer)
{
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    // The chosen printer and options are written into the caller's printer; a cancel returns
    // false.
    return dlg.exec() == QDialog::Accepted;
}

RawPrintOutcome QtDialogs::printRaw(const RawPrintJob& job)
{
    return runRawPrintCommand(job);
}

RawPrintOutcome runRawPrintCommand(const RawPrintJob& job)
{
    RawPrintOutcome out;
    // splitCommand honours double quotes, so "lp -o raw" gives the program lp with arguments -o
    // and raw. The file path is appended as its own argument and no shell sees it. A blank command
    // never launches anything.
    QStringList args = QProcess::splitCommand(job.command);
    if (args.isEmpty()) {
        out.status = RawPrintOutcome::Status::NotStarted;
        out.detail = QStringLiteral("no printer command");
        return out;
    }
    const QString program = args.takeFirst();
    args << job.filePath;
    QProcess p;
    // Input comes from the null device so the program cannot wait for input, and output is
    // discarded. The error channel is kept separate so it can be reported as the detail.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    // If the program is not running after 30 seconds, it is killed and briefly awaited so no
    // half-started process is left behind.
    if (!p.waitForStarted(30000)) {
        out.status = RawPrintOutcome::Status::NotStarted;
        out.detail = program + QStringLiteral(": ") + p.errorString();
        p.kill();
        p.waitForFinished(5000);
        return out;
    }
    // The limit is at least one second: a timeoutSeconds of 0 or -5 waits 1000 ms, and 60 waits
    // 60000 ms.
    const int timeout = std::max(1, job.timeoutSeconds);
    if (!p.waitForFinished(timeout * 1000)) {
        out.status = RawPrintOutcome::Status::TimedOut;
        p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() != QProcess::NormalExit) {
        out.status = RawPrintOutcome::Status::Crashed;
    } else if (p.exitCode() != 0) {
        out.status = RawPrintOutcome::Status::Failed;
    }
    out.exitCode = p.exitCode();
    // Only a failed outcome gets a detail: at most the first 4096 bytes of the error output,
    // decoded in the local 8-bit encoding and trimmed.
    if (!out.printed()) out.detail = QString::fromLocal8Bit(p.readAllStandardError().left(4096)).trimmed();
    return out;
}

void QtDialogs::setClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

QString QtDialogs::clipboardText()
{
    return QApplication::clipboard()->text();
}

void QtDialogs::beginWaitCursor()
{
    // Override cursors stack and each restore pops one, so nested WaitCursors show the normal
    // cursor again only after the outermost one ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtDialogs::endWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace pcp::ui

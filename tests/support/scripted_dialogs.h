#pragma once
// The scripted ui::Dialogs of the screen tests. Installed for its lifetime, it records every
// message box (type, text, buttons, answer) and answers from a queue of expectations, in order:
//
//   test::ScriptedDialogs dlg;
//   dlg.expectMessage(ui::MsgType::Confirmation, "Deseja excluir registro?", ui::mrYes);
//   dlg.expectModal([](QDialog& d) { ...set fields, click OK... });   // instead of blocking
//   dlg.expectSaveFile("/tmp/out.xlsx");
//   dlg.expectPrintDialog(true, [](QPrinter& p) { p.setOutputFileName("/tmp/out.pdf"); });
//   screen.B_ExcluiClick();
//
// A message, modal show, file choice or print dialog with nothing (or something else) queued for it fails the
// test, and so does an expectation still queued when the object is destroyed or verify() runs.
// Clipboard and wait cursor are kept in memory. Raw print jobs are recorded (the file's bytes as
// they were when the job was sent, in sending order) and answered with `rawPrintOutcome`, or
// run for real (ui::runRawPrintCommand) when `realRawPrint` is set.

#include "platform/ui/dialogs.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace pcp::test {

struct RawJob {
    ui::RawPrintJob job;
    QByteArray bytes; // the file's content when the job was sent
};

struct ShownMessage {
    ui::MsgType type;
    QString text;
    ui::Buttons buttons;
    int answer;
    QString caption; // the box's title: the type's own caption unless the box gave one
};

class ScriptedDialogs : public ui::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next message must have this type and text; it is answered with `answer`.
    ScriptedDialogs& expectMessage(ui::MsgType type, const QString& text, int answer = ui::mrOk);
    // The next message may say anything; it is answered with `answer`.
    ScriptedDialogs& answerNext(int answer = ui::mrOk);
    // The next modal show runs `script` with the screen shown (and active) instead of blocking.
    // The script must close the screen (OK, Cancel, Esc...); the show returns its modal result.
    ScriptedDialogs& expectModal(std::function<void(QDialog&)> script);
    // The next save or open file choice returns `path` (empty: the user cancelled).
    ScriptedDialogs& expectSaveFile(const QString& path);
    ScriptedDialogs& expectOpenFile(const QString& path);
    // The next print dialog is confirmed (true) or cancelled; `configure` may set up the printer
    // as the user would (e.g. PDF output to a file).
    ScriptedDialogs& expectPrintDialog(bool accept, std::function<void(QPrinter&)> configure = {});

    // Answers what comes while nothing is queued, instead of failing the test: a message gets the
    // answer `message` returns for it, a modal show runs `modal` (which must close the screen).
    // For an action whose course is not known in advance, such as one a failure may interrupt at
    // any step. Empty functions end the fallback.
    void setFallback(std::function<int(const ShownMessage&)> message, std::function<void(QDialog&)> modal = {});

    // Fails the test for every expectation not consumed yet, then forgets them.
    void verify();
    bool pending() const { return !queue_.empty(); }

    const std::vector<ShownMessage>& messages() const { return messages_; }
    QStringList messageTexts() const;
    void clearMessages() { messages_.clear(); }
    // Every file choice asked for, in order: its title.
    const QStringList& fileChoices() const { return fileChoices_; }
    // Modal shows run so far: the screens' object names.
    const QStringList& modalShows() const { return modalShows_; }

    // Raw print jobs sent so far.
    const std::vector<RawJob>& rawJobs() const { return rawJobs_; }
    void clearRawJobs() { rawJobs_.clear(); }
    // The answer of every recorded raw print job.
    ui::RawPrintOutcome rawPrintOutcome;
    // Raw print jobs run their command (and are still recorded).
    bool realRawPrint = false;

    QString clipboard;
    int waitCursorDepth = 0;
    int waitCursorCount = 0; // how many times the wait cursor was put up

    int messageDlg(const QString& text, ui::MsgType type, ui::Buttons buttons) override;
    int messageBox(const QString& text, const QString& caption, ui::MsgType type, ui::Buttons buttons) override;
    int showModal(QDialog& screen) override;
    QString saveFileName(const ui::FileChoice& choice) override;
    QString openFileName(const ui::FileChoice& choice) override;
    bool choosePrinter(QPrinter& printer) override;
    ui::RawPrintOutcome printRaw(const ui::RawPrintJob& job) override;
    void setClipboardText(const QString& text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    void beginWaitCursor() override;
    void endWaitCursor() override;

private:
    enum class Kind { Message, AnyMessage, Modal, SaveFile, OpenFile, Print };
    struct Expectation {
        Kind kind;
        ui::MsgType type = ui::MsgType::Information;
        QString text;
        int answer = ui::mrOk;
        std::function<void(QDialog&)> script;
        std::function<void(QPrinter&)> printer;
    };
    static const char* kindName(Kind k);
    QString fileChoice(Kind kind, const ui::FileChoice& choice);

    void runModal(QDialog& screen, const QString& name, const std::function<void(QDialog&)>& script);

    std::deque<Expectation> queue_;
    std::function<int(const ShownMessage&)> fallbackMessage_;
    std::function<void(QDialog&)> fallbackModal_;
    std::vector<ShownMessage> messages_;
    QStringList fileChoices_;
    QStringList modalShows_;
    std::vector<RawJob> rawJobs_;
    ui::Dialogs* previous_;
};

const char* msgTypeName(ui::MsgType t);

} // namespace pcp::test

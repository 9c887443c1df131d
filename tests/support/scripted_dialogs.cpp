/*
 * Stands in for the application's dialog layer during tests. Constructing one installs it through
 * ui::installDialogs, and destroying it puts the previous dialogs back after failing the test for
 * any expectations left over. Each dialog call checks the front of one ordered queue, so messages,
 * modal shows, file choices and print dialogs must arrive in the order they were queued. A
 * mismatch is reported with ADD_FAILURE, and the call returns a default answer instead of
 * stopping. With the queue empty, an installed fallback answers messages and modal shows.
 * Messages, file choice titles, modal screen names and raw print jobs are logged for later
 * assertions.
 */
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

namespace pcp::test {

// Gives the words used in failure texts. The trailing return covers a value outside the four
// enumerators the switch handles.
const char* msgTypeName(ui::MsgType t)
{
    switch (t) {
    case ui::MsgType::Warning: return "warning";
    case ui::MsgType::Error: return "error";
    case ui::MsgType::Information: return "information";
    case ui::MsgType::Confirmation: return "confirmation";
    }
    return "?";
}

// Gives a phrase with its article, used in failures such as "expected a modal screen never came".
const char* ScriptedDialogs::kindName(Kind k)
{
    switch (k) {
    case Kind::Message:
    case Kind::AnyMessage: return "a message";
    case Kind::Modal: return "a modal screen";
    case Kind::SaveFile: return "a save-file choice";
    case Kind::OpenFile: return "an open-file choice";
    case Kind::Print: return "a print dialog";
    }
    return "?";
}

// installDialogs returns the dialogs it replaces. They are kept so the destructor can reinstall
// them.
ScriptedDialogs::ScriptedDialogs() : previous_(ui::installDialogs(this)) {}

// Leftover expectations fail the current test before the previous dialogs are reinstalled.
ScriptedDialogs::~ScriptedDialogs()
{
    verify();
    ui::installDialogs(previous_);
}

ScriptedDialogs& ScriptedDialogs::expectMessage(ui::MsgType type, const QString& text, int answer)
{
    queue_.push_back({Kind::Message, type, text, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerNext(int answer)
{
    // The type and empty text stored here are ignored, because messageBox compares them only for
    // Kind::Message.
    queue_.push_back({Kind::AnyMessage, ui::MsgType::Information, {}, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectModal(std::function<void(QDialog&)> script)
{
    // mrNone is only a filler here: showModal returns the screen's own result, not this answer.
    queue_.push_back({Kind::Modal, ui::MsgType::Information, {}, ui::mrNone, std::move(script), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& path)
{
    // The path is kept in text, which fileChoice returns. An empty path reads as a cancelled
    // choice.
    queue_.push_back({Kind::SaveFile, ui::MsgType::Information, path, ui::mrNone, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& path)
{
    queue_.push_back({Kind::OpenFile, ui::MsgType::Information, path, ui::mrNone, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrintDialog(bool accept, std::function<void(QPrinter&)> configure)
{
    // The accept flag is stored as mrOk or mrCancel, and choosePrinter turns it back into true or
    // false.
    Expectation e{Kind::Print, ui::MsgType::Information, {}, accept ? ui::mrOk : ui::mrCancel, {}, {}};
    e.printer = std::move(configure);
    queue_.push_back(std::move(e));
    return *this;
}

// Queued expectations come first: the fallback answers only while the queue is empty.
void ScriptedDialogs::setFallback(std::function<int(const ShownMessage&)> message, std::function<void(QDialog&)> modal)
{
    fallbackMessage_ = std::move(message);
    fallbackModal_ = std::move(modal);
}

// Message expectations are reported with their type and text, the other kinds only by their kind.
void ScriptedDialogs::verify()
{
    for (const Expectation& e : queue_) {
        if (e.kind == Kind::Message)
            ADD_FAILURE() << "expected " << msgTypeName(e.type) << " message was never shown: \""
                          << e.text.toStdString() << "\"";
        else
            ADD_FAILURE() << "expected " << kindName(e.kind) << " never came";
    }
    queue_.clear();
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList l;
    for (const ShownMessage& m : messages_) l << m.text;
    return l;
}

int ScriptedDialogs::messageDlg(const QString& text, ui::MsgType type, ui::Buttons buttons)
{
    // Passes the type's standard caption, so both entry points are matched against the queue in
    // the same way.
    return messageBox(text, ui::messageCaption(type), type, buttons);
}

// The default answer is the one the buttons give for Escape. An empty queue with a fallback asks
// the fallback and passes it that default in ShownMessage.answer. An empty queue without a
// fallback, or a front of another kind, fails the test and leaves the queue untouched. Otherwise
// the front expectation is consumed, and its answer is returned even if the type or text differed.
// Every path records the message with the answer it got.
int ScriptedDialogs::messageBox(const QString& text, const QString& caption, ui::MsgType type, ui::Buttons buttons)
{
    int answer = ui::escapeResult(buttons);
    if (queue_.empty() && fallbackMessage_) {
        answer = fallbackMessage_({type, text, buttons, answer, caption});
    } else if (queue_.empty() || (queue_.front().kind != Kind::Message && queue_.front().kind != Kind::AnyMessage)) {
        ADD_FAILURE() << "unexpected " << msgTypeName(type) << " message: \"" << text.toStdString() << "\""
                      << (queue_.empty() ? "" : " (expected ") << (queue_.empty() ? "" : kindName(queue_.front().kind))
                      << (queue_.empty() ? "" : ")");
    } else {
        const Expectation e = queue_.front();
        queue_.pop_front();
        if (e.kind == Kind::Message && (e.type != type || e.text != text)) {
            ADD_FAILURE() << "expected " << msgTypeName(e.type) << " message \"" << e.text.toStdString()
                          << "\" but got " << msgTypeName(type) << " message \"" << text.toStdString() << "\"";
        }
        answer = e.answer;
    }
    messages_.push_back({type, text, buttons, answer, caption});
    return answer;
}

int ScriptedDialogs::showModal(QDialog& screen)
{
    // The screen's object name, or its class name when it has none, identifies it in modalShows()
    // and in failure texts.
    const QString name = screen.objectName().isEmpty() ? QString::fromUtf8(screen.metaObject()->className())
                                                       : screen.objectName();
    modalShows_ << name;
    // The fallback is copied before it runs, so a script that calls setFallback does not replace
    // the function while it is executing.
    if (queue_.empty() && fallbackModal_) {
        const std::function<void(QDialog&)> script = fallbackModal_;
        runModal(screen, name, script);
        return screen.result();
    }
    if (queue_.empty() || queue_.front().kind != Kind::Modal) {
        ADD_FAILURE() << "unexpected modal show of " << name.toStdString()
                      << (queue_.empty() ? "" : " (expected ") << (queue_.empty() ? "" : kindName(queue_.front().kind))
                      << (queue_.empty() ? "" : ")");
        // The screen is neither shown nor touched, and the caller sees a cancelled show.
        return ui::mrCancel;
    }
    const Expectation e = queue_.front();
    queue_.pop_front();
    runModal(screen, name, e.script);
    return screen.result();
}

void ScriptedDialogs::runModal(QDialog& screen, const QString& name, const std::function<void(QDialog&)>& script)
{
    // The result is reset so that a screen closing without setting one reports mrNone rather than
    // an earlier value.
    screen.setResult(ui::mrNone);
    screen.show();
    // a screen that closes itself as it shows (its preparation failed) ends the show at once
    QCoreApplication::processEvents();
    if (!screen.isVisible()) return;
    screen.activateWindow();
    // Scripts that simulate input expect an active window. A timeout is reported, but the script
    // still runs.
    if (!QTest::qWaitForWindowActive(&screen, 2000))
        ADD_FAILURE() << "modal screen " << name.toStdString() << " did not become active";
    if (script) script(screen);
    // A real modal show returns only once the screen closes. A screen left open is therefore
    // hidden and reported as cancelled.
    if (screen.isVisible()) {
        ADD_FAILURE() << "the script left the modal screen " << name.toStdString()
                      << " open; a real modal show would still be waiting";
        screen.hide();
        screen.setResult(ui::mrCancel);
    }
}

// The title is logged before matching, so fileChoices() lists unexpected choices too. A mismatch
// leaves the queue intact and returns an empty path, the same as a cancelled choice.
QString ScriptedDialogs::fileChoice(Kind kind, const ui::FileChoice& choice)
{
    fileChoices_ << choice.title;
    if (queue_.empty() || queue_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << " \"" << choice.title.toStdString() << "\"";
        return {};
    }
    const QString path = queue_.front().text;
    queue_.pop_front();
    return path;
}

QString ScriptedDialogs::saveFileName(const ui::FileChoice& choice)
{
    return fileChoice(Kind::SaveFile, choice);
}

QString ScriptedDialogs::openFileName(const ui::FileChoice& choice)
{
    return fileChoice(Kind::OpenFile, choice);
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer)
{
    // On a mismatch the printer is left alone and false reports a cancelled dialog. Otherwise the
    // configure function runs on the caller's printer before the stored answer is returned.
    if (queue_.empty() || queue_.front().kind != Kind::Print) {
        ADD_FAILURE() << "unexpected print dialog"
                      << (queue_.empty() ? "" : " (expected ") << (queue_.empty() ? "" : kindName(queue_.front().kind))
                      << (queue_.empty() ? "" : ")");
        return false;
    }
    const Expectation e = queue_.front();
    queue_.pop_front();
    if (e.printer) e.printer(printer);
    return e.answer == ui::mrOk;
}

// The file is read at once, so rawJobs() keeps the bytes as they were at sending even if the file
// changes later. A read failure still records the job, with empty bytes.
ui::RawPrintOutcome ScriptedDialogs::printRaw(const ui::RawPrintJob& job)
{
    RawJob recorded{job, {}};
    QFile f(job.filePath);
    if (f.open(QIODevice::ReadOnly)) recorded.bytes = f.readAll();
    else ADD_FAILURE() << "raw print job of a file that cannot be read: " << job.filePath.toStdString();
    rawJobs_.push_back(std::move(recorded));
    // The job is recorded either way. realRawPrint decides whether the actual command runs or the
    // preset rawPrintOutcome is returned.
    return realRawPrint ? ui::runRawPrintCommand(job) : rawPrintOutcome;
}

void ScriptedDialogs::beginWaitCursor()
{
    // The depth tracks nesting and returns to 0 when begins and ends balance, while the count only
    // grows.
    ++waitCursorDepth;
    ++waitCursorCount;
}

void ScriptedDialogs::endWaitCursor()
{
    // An unmatched end is reported, and the depth stays at 0 instead of going negative.
    if (waitCursorDepth == 0) ADD_FAILURE() << "wait cursor ended more often than begun";
    else --waitCursorDepth;
}

} // namespace pcp::test

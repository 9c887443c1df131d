#pragma once
// The Dialogs seam: everything that would stop a screen to ask the user or talk to the desktop
// goes through the installed ui::Dialogs: message boxes, modal shows, file choices, the print
// dialog, raw print jobs, clipboard and the wait cursor. Production installs nothing and gets
// QtDialogs; tests install a scripted implementation that answers from a queue, drives modal
// screens without blocking and records the raw print jobs instead of printing them.
//
//   if (ui::MessageDlg(tr->str("IDS_0"), ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
//       != ui::mrYes) return;
//   int r = ui::dialogs().showModal(dialog);              // modal result, e.g. ui::mrOk
//   { ui::WaitCursor wait; ...long work... }

#include <QFlags>
#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

namespace pcp::ui {

enum class MsgType { Warning, Error, Information, Confirmation };

enum class Button : unsigned { Yes = 1, No = 2, Ok = 4, Cancel = 8, Abort = 16, Retry = 32, Ignore = 64 };
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

// Modal results, shared by message boxes and modal screens.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The answer a button gives.
int modalResultOf(Button b);
// The answer of a box closed without a button (Esc or the window's close box): Cancel when it
// has one, else No, else OK, else the first button.
int escapeResult(Buttons buttons);

// Captions in the dispatcher's active language: "Confirmação", "Advertência", "Informação",
// "Erro"; buttons "&Sim", "&Não", "OK", "Cancelar" in Portuguese.
QString messageCaption(MsgType type);
QString buttonCaption(Button b);

// A file to choose. `filter` uses Qt's form, "Excel (*.xlsx);;Excel 97 (*.xls)".
struct FileChoice {
    QString title;
    QString directory;
    QString fileName;      // proposed name
    QString filter;
    QString defaultSuffix; // added when the user types a name without one
};

// A file to send as it is (no driver, no conversion) to the workstation's printer: `command` is a
// program with its arguments ("lp -o raw"; double quotes group an argument holding blanks), run
// without a shell with the file appended as its last argument, and awaited for at most
// `timeoutSeconds`.
struct RawPrintJob {
    QString filePath;
    QString command;
    int timeoutSeconds = 60;
};

struct RawPrintOutcome {
    enum class Status { Printed, NotStarted, Failed, Crashed, TimedOut };
    Status status = Status::Printed;
    int exitCode = 0;
    // The reason a command did not start, or what it wrote on its error output.
    QString detail;
    bool printed() const { return status == Status::Printed; }
};

// Runs a raw print job's command and waits for it; a command that runs too long is killed.
RawPrintOutcome runRawPrintCommand(const RawPrintJob& job);

class Dialogs {
public:
    virtual ~Dialogs();

    // A message box; returns the modal result of the button chosen.
    virtual int messageDlg(const QString& text, MsgType type, Buttons buttons) = 0;
    // The same with a caption of its own instead of the type's.
    virtual int messageBox(const QString& text, const QString& caption, MsgType type, Buttons buttons) = 0;
    // Shows a screen modally and returns its modal result.
    virtual int showModal(QDialog& screen) = 0;
    // The chosen file's path, or empty when the user cancelled.
    virtual QString saveFileName(const FileChoice& choice) = 0;
    virtual QString openFileName(const FileChoice& choice) = 0;
    // The print dialog: the user picks the printer and options into `printer`; false: cancelled.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // Sends a file raw to the printer; returns when the job was handed over or failed.
    virtual RawPrintOutcome printRaw(const RawPrintJob& job) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() = 0;
    // Nested: the normal cursor comes back when every begin has its end.
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;
};

// The installed implementation (QtDialogs unless something else was installed).
Dialogs& dialogs();
// Installs an implementation (not owned) and returns the previous one; null restores QtDialogs.
Dialogs* installDialogs(Dialogs* d);

// Shorthand for dialogs().messageDlg.
int MessageDlg(const QString& text, MsgType type, Buttons buttons = Button::Ok);
// Shorthand for dialogs().messageBox: a message box with its own caption.
int MessageBox(const QString& text, const QString& caption, MsgType type, Buttons buttons = Button::Ok);

// The wait cursor for the lifetime of the object, restored also when an exception passes.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The production implementation on Qt: QMessageBox, QDialog::exec, QFileDialog, the system
// clipboard and the application's override cursor. Message boxes are modal to the active window.
class QtDialogs : public Dialogs {
public:
    int messageDlg(const QString& text, MsgType type, Buttons buttons) override;
    int messageBox(const QString& text, const QString& caption, MsgType type, Buttons buttons) override;
    int showModal(QDialog& screen) override;
    QString saveFileName(const FileChoice& choice) override;
    QString openFileName(const FileChoice& choice) override;
    bool choosePrinter(QPrinter& printer) override;
    RawPrintOutcome printRaw(const RawPrintJob& job) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
};

} // namespace pcp::ui

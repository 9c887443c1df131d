#pragma once
// The error screen: every exception that escapes a handler of the module's screens ends in
// Translate, which shows the server's message for users in a borderless window and keeps the raw
// text for support staff. Errors of the online accounting take another road: their
// inconsistencies are recorded, listed and cleared. One instance, F_Erro, lives from the
// library's start to LibExit.

#include "platform/ui/screen.h"

#include <exception>

class QLabel;
class QMenu;
class QPlainTextEdit;

namespace pcp {
namespace ui {
class ToolButton;
class Translator;
}

class TF_Erro : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    ui::ToolButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;
    // The raw message of the last error shown.
    QString sMensagemTecnica;
    ui::Translator* siLang;

    // The application exception handler.
    void Translate(std::exception_ptr error);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
};

} // namespace pcp

#pragma once
// The error screen: shows the message for users of an error that escaped a handler and keeps
// the raw text for support staff. One instance, F_Erro, lives from library load to LibExit.

#include <QDialog>
#include <exception>

namespace pcp {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application exception handler.
    void Translate(std::exception_ptr error);
};

} // namespace pcp

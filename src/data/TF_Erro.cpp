#include "data/TF_Erro.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

namespace pcp {

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
}

void TF_Erro::Translate(std::exception_ptr error)
{
    ui::MessageDlg(ui::exceptionText(error), ui::MsgType::Error);
}

} // namespace pcp

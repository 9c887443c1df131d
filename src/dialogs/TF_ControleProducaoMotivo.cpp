/*
 * Modal dialog that asks for a production-control reason from a fixed list of four. Confirm
 * accepts only a selected item, then sets Confirma to true and the modal result to Ok. Exit sets
 * Confirma to false and the modal result to Cancel, so a caller can read either the result or the
 * flag.
 */
#include "dialogs/TF_ControleProducaoMotivo.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QGridLayout>

namespace pcp {

TF_ControleProducaoMotivo::TF_ControleProducaoMotivo(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ControleProducaoMotivo"));

    // "Confirmar" first, the exit last.
    B_Confirmar2 = Panel_ToolBar->addButton(QStringLiteral("B_Confirmar2"), QStringLiteral("&Confirmar"),
                                            QStringLiteral("Fechar a tela"));
    // Confirm takes the exit button's x position, and exit then moves just to the right of it,
    // with both keeping their own y.
    B_Confirmar2->move(B_Sair->x(), B_Confirmar2->y());
    B_Sair->move(B_Confirmar2->x() + B_Confirmar2->width(), B_Sair->y());
    // Removes every handler this form has on the exit button's click, so only B_SairClick runs and
    // Confirma is always reset.
    QObject::disconnect(B_Sair, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_ControleProducaoMotivo::B_SairClick);
    ui::connect(B_Confirmar2, &QAbstractButton::clicked, this, &TF_ControleProducaoMotivo::B_Confirmar2Click);

    auto* grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 12);
    Label1 = new QLabel(ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(ClientArea);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("Produção Finalizada"), QStringLiteral("Parada para Intervalo (Almoço)"),
                         QStringLiteral("Parada para Manutenção"), QStringLiteral("Parada de Controle")});
    // No item is preselected, so the user must pick one; index -1 is what B_Confirmar2Click
    // rejects.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(260);
    Label1->setBuddy(ComboBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    // Each text is given in Portuguese, Spanish and English.
    siLang->caption(this, {"Controle Produção Motivo", "Control Producción Motivo", "Production Control Reason"});
    siLang->caption(B_Confirmar2, {"&Confirmar", "&Confirmar", "&Confirm"});
    siLang->hint(B_Confirmar2, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"});
    siLang->caption(Label1, {"Motivo", "Motivo", "Reason"});
    siLang->string(QStringLiteral("InformeMotivo"),
                   {"O Motivo precisa ser informado!", "¡El Motivo debe ser informado!", "The Reason must be given!"});
    resize(400, 110);
}

void TF_ControleProducaoMotivo::B_Confirmar2Click()
{
    if (ComboBox1->currentIndex() < 0 || ComboBox1->currentText().isEmpty()) {
        ui::MessageDlg(siLang->str(QStringLiteral("InformeMotivo")), ui::MsgType::Information, ui::Button::Ok);
        // The modal result is never set on this path, so the dialog stays open and Confirma keeps
        // its old value.
        throw ui::Abort();
    }
    Confirma = true;
    setModalResult(ui::mrOk);
}

void TF_ControleProducaoMotivo::B_SairClick()
{
    Confirma = false;
    setModalResult(ui::mrCancel);
}

} // namespace pcp

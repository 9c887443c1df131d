/*
 * Dialog asking for a production order's end date. The exit button is repurposed as OK: it checks
 * that a date is given and then closes with mrOk and vConfirma set. A new Cancel button, and the
 * Sair1 action, close it with mrCancel and vConfirma false.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QGridLayout>

namespace pcp {

TF_ProgramacaoOrdemProducaoDetalheEncerramento::TF_ProgramacaoOrdemProducaoDetalheEncerramento(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheEncerramento"));

    // The exit button confirms ("&Ok"); "&Cancelar" follows it. Esc cancels.
    b_cancelar = Panel_ToolBar->addButton(QStringLiteral("b_cancelar"), QStringLiteral("&Cancelar"),
                                          QStringLiteral("Cancelar"));
    // Removes only this dialog's own handlers from B_Sair, so that clicking it validates instead
    // of simply leaving.
    QObject::disconnect(B_Sair, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheEncerramento::B_SairClick);
    ui::connect(b_cancelar, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalheEncerramento::b_cancelarClick);
    // Every handler on Sair1 is dropped, so its shortcut cancels through b_cancelar instead of
    // confirming.
    QObject::disconnect(Sair1, &QAction::triggered, nullptr, nullptr);
    ui::connect(Sair1, &QAction::triggered, this, [this] { b_cancelar->click(); });

    auto* grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 12);
    Label1 = new QLabel(ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtDataEncerramento = new ui::DateEdit(ClientArea);
    edtDataEncerramento->setObjectName(QStringLiteral("edtDataEncerramento"));
    Label1->setBuddy(edtDataEncerramento);
    Label2 = new QLabel(ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtDataEncerramento, 0, 1);
    // The note spans three columns; the stretch on column 2 and row 2 keeps the date edit compact
    // at the top left.
    grid->addWidget(Label2, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    siLang->caption(this, {"Ordem Produção Data Encerramento", "Orden Producción Fecha Finalización",
                           "Production Order End Date"});
    siLang->caption(B_Sair, {"&Ok", "&Ok", "&Ok"});
    siLang->hint(B_Sair, {"Ok", "Ok", "Ok"});
    siLang->caption(b_cancelar, {"&Cancelar", "&Cancelar", "&Cancel"});
    siLang->hint(b_cancelar, {"Cancelar", "Cancelar", "Cancel"});
    siLang->caption(Label1, {"Data Encerramento", "Fecha Finalización", "End Date"});
    siLang->caption(Label2, {"* Data última movimentação de produção desta O.P.",
                             "* Fecha del último movimiento de producción de esta O.P.",
                             "* Date of this P.O.'s last production movement"});
    siLang->string(QStringLiteral("InformeData"),
                   {"É Necessário Informar uma Data de Encerramento para a Ordem de Produção!",
                    "¡Es Necesario Informar una Fecha de Finalización para la Orden de Producción!",
                    "An End Date Must Be Given for the Production Order!"});
    resize(380, 120);
}

void TF_ProgramacaoOrdemProducaoDetalheEncerramento::FormShow()
{
    // Reset on each show, so a previous confirmation does not carry over.
    vConfirma = false;
    if (edtDataEncerramento->isEnabled()) edtDataEncerramento->setFocus(Qt::OtherFocusReason);
}

void TF_ProgramacaoOrdemProducaoDetalheEncerramento::B_SairClick()
{
    clearActiveControl();
    // Both an empty value and blank edit text count as no date.
    if (edtDataEncerramento->isEmpty() || edtDataEncerramento->lineEdit()->text().trimmed().isEmpty()) {
        ui::MessageDlg(siLang->str(QStringLiteral("InformeData")), ui::MsgType::Warning, ui::Button::Ok);
        // Aborting leaves the modal result unset, so the dialog stays open with vConfirma still
        // false.
        throw ui::Abort();
    }
    vConfirma = true;
    setModalResult(ui::mrOk);
}

void TF_ProgramacaoOrdemProducaoDetalheEncerramento::b_cancelarClick()
{
    vConfirma = false;
    setModalResult(ui::mrCancel);
}

} // namespace pcp

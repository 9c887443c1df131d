/*
 * A modal dialog that asks for a box tare or for clearing it; it writes nothing itself, and the
 * caller reads the entered value and the checkbox after an mrOk result. The constructor adds a
 * confirm button ahead of the toolbar's exit button, rewires the exit to cancel, and lays out the
 * tare field and the checkbox. The checkbox toggles whether the tare can be edited, and confirming
 * passes through one OK/Cancel question before closing.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheTara.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QGridLayout>

namespace pcp {

TF_ProgramacaoOrdemProducaoDetalheTara::TF_ProgramacaoOrdemProducaoDetalheTara(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheTara"));

    // "Confirmar" first, the exit (re-captioned "Cancelar") last.
    B_Confirmar = Panel_ToolBar->addButton(QStringLiteral("B_Confirmar"), QStringLiteral("C&onfirmar"),
                                           QStringLiteral("Confirmar Alteração Tara"));
    // The confirm button takes the exit button's place, and the exit moves right by the confirm
    // button's width.
    B_Confirmar->move(B_Sair->x(), B_Confirmar->y());
    B_Sair->move(B_Confirmar->x() + B_Confirmar->width(), B_Sair->y());
    // The base exit handling is disconnected, so B_SairClick's mrCancel is the only result that
    // button produces.
    QObject::disconnect(B_Sair, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheTara::B_SairClick);
    ui::connect(B_Confirmar, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheTara::B_ConfirmarClick);

    auto* grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 12);
    lblTara = new QLabel(ClientArea);
    lblTara->setObjectName(QStringLiteral("lblTara"));
    edtTara = new TNumEdit(ClientArea);
    edtTara->setObjectName(QStringLiteral("edtTara"));
    // Three decimal places, with a thousands separator shown.
    edtTara->setDecimals(3);
    edtTara->setShowSeparator(true);
    edtTara->setFixedWidth(120);
    lblTara->setBuddy(edtTara);
    ckbLimparConteudo = new QCheckBox(ClientArea);
    ckbLimparConteudo->setObjectName(QStringLiteral("ckbLimparConteudo"));
    grid->addWidget(lblTara, 0, 0);
    grid->addWidget(edtTara, 0, 1);
    grid->addWidget(ckbLimparConteudo, 1, 1);
    // Column 2 and row 2 are empty stretch cells that take the extra space, keeping the field and
    // the checkbox in the top-left corner.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    ui::connect(ckbLimparConteudo, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalheTara::ckbLimparConteudoClick);

    siLang->caption(this, {"Detalhes Programação de Produção - Tara", "Detalles Programación de Producción - Tara",
                           "Production Scheduling Details - Tare"});
    siLang->caption(B_Confirmar, {"C&onfirmar", "C&onfirmar", "C&onfirm"});
    siLang->hint(B_Confirmar, {"Confirmar Alteração Tara", "Confirmar Cambio de Tara", "Confirm Tare Change"});
    siLang->caption(B_Sair, {"&Cancelar", "&Cancelar", "&Cancel"});
    siLang->hint(B_Sair, {"Cancelar Alteração Tara", "Cancelar Cambio de Tara", "Cancel Tare Change"});
    siLang->caption(lblTara, {"Tara da Caixa", "Tara de la Caja", "Box Tare"});
    siLang->caption(ckbLimparConteudo, {"Limpar Conteúdo", "Limpiar Contenido", "Clear Content"});
    siLang->string(QStringLiteral("Confirma"),
                   {"Atenção! Esta operação irá alterar a tara da caixa de todos os registros selecionados! "
                    "Deseja continuar?",
                    "¡Atención! Esta operación cambiará la tara de la caja de todos los registros seleccionados! "
                    "¿Desea continuar?",
                    "Attention! This will change the box tare of every selected record! Do you want to go on?"});
    resize(340, 140);
}

void TF_ProgramacaoOrdemProducaoDetalheTara::editavel(bool on)
{
    edtTara->setReadOnly(!on);
    // Read-only is also shown by painting the field in the button colour; an empty style sheet
    // restores the default look.
    edtTara->setStyleSheet(on ? QString() : QStringLiteral("background-color: palette(button);"));
}

void TF_ProgramacaoOrdemProducaoDetalheTara::FormShow()
{
    // Each show starts unticked and editable, whatever the previous use left.
    ckbLimparConteudo->setChecked(false);
    editavel(true);
    edtTara->setFocus(Qt::OtherFocusReason);
}

void TF_ProgramacaoOrdemProducaoDetalheTara::ckbLimparConteudoClick()
{
    // The tare is emptied on both ticking and unticking, so after unticking the user types a fresh
    // value.
    edtTara->clear();
    editavel(!ckbLimparConteudo->isChecked());
}

void TF_ProgramacaoOrdemProducaoDetalheTara::B_ConfirmarClick()
{
    clearActiveControl();
    // Only OK on the warning closes with mrOk; Cancel returns and the dialog stays open with its
    // values.
    if (ui::MessageDlg(siLang->str(QStringLiteral("Confirma")), ui::MsgType::Confirmation,
                       ui::Button::Ok | ui::Button::Cancel)
        != ui::mrOk)
        return;
    setModalResult(ui::mrOk);
}

void TF_ProgramacaoOrdemProducaoDetalheTara::B_SairClick()
{
    setModalResult(ui::mrCancel);
}

} // namespace pcp

#pragma once
// The box tare of an order's selected items ("Detalhes Programação de Produção - Tara"): asks
// for a tare, or for clearing it, and returns it; the caller applies it. Created for each use.
//
//   TF_ProgramacaoOrdemProducaoDetalheTara d(this);
//   if (d.showModal() == ui::mrOk) { ...d.edtTara->value(), d.ckbLimparConteudo->isChecked()... }

#include "framework/TF_Single_Form5.h"
#include "framework/TNumEdit.h"

#include <QCheckBox>
#include <QLabel>

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalheTara : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheTara(QWidget* owner);

    ui::ToolButton* B_Confirmar;
    QLabel* lblTara;
    TNumEdit* edtTara;
    QCheckBox* ckbLimparConteudo;

    // Unticked, with an editable tare.
    void FormShow();
    // Ticked: the tare empties and locks (the items' tare is to be cleared); unticked: editable.
    void ckbLimparConteudoClick();
    // Asks to go on (OK/Cancel); OK closes with mrOk.
    void B_ConfirmarClick();
    // Closes with mrCancel.
    void B_SairClick();

protected:
    void formShow() override { FormShow(); }

private:
    void editavel(bool on);
};

} // namespace pcp

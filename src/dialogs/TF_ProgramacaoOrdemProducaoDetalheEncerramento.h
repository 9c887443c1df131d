#pragma once
// The end-of-production date of an order ("Ordem Produção Data Encerramento"). The caller fills
// the date (and enables it or not), shows the screen modally and then reads vConfirma and the
// date; created for each use.
//
//   TF_ProgramacaoOrdemProducaoDetalheEncerramento d(this);
//   d.edtDataEncerramento->setValue(proposta);
//   d.showModal();
//   if (d.vConfirma) { ...d.edtDataEncerramento->value()... }
//
// "&Ok" (the base's exit button) confirms a date; "&Cancelar" and Esc leave without one.

#include "framework/TF_Single_Form5.h"
#include "platform/ui/controls.h"

#include <QLabel>

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalheEncerramento : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheEncerramento(QWidget* owner = nullptr);

    QLabel* Label1;
    ui::DateEdit* edtDataEncerramento;
    QLabel* Label2;
    ui::ToolButton* b_cancelar;

    // The user confirmed a date with "&Ok".
    bool vConfirma = false;

    void FormShow();
    // Confirms when a date is given; otherwise warns and stays open.
    void B_SairClick();
    void b_cancelarClick();

protected:
    void formShow() override { FormShow(); }
};

} // namespace pcp

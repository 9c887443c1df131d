#pragma once
// Why an order's production is being stopped ("Controle Produção Motivo"). Created by its caller
// for each stop, shown modally; afterwards the caller reads Confirma and the chosen reason, the
// text of ComboBox1.
//
//   TF_ControleProducaoMotivo d(this);
//   d.showModal();
//   if (d.Confirma) { ...d.ComboBox1->currentText()... }
//
// The reasons are stored as they stand in the list, the same texts in every language.

#include "framework/TF_Single_Form5.h"

#include <QComboBox>
#include <QLabel>

namespace pcp {

class TF_ControleProducaoMotivo : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ControleProducaoMotivo(QWidget* owner = nullptr);

    QLabel* Label1;
    QComboBox* ComboBox1;
    ui::ToolButton* B_Confirmar2;

    // A reason was chosen and confirmed.
    bool Confirma = false;

    // Confirms the chosen reason; without one it tells so and stays open.
    void B_Confirmar2Click();
    // Leaves without a reason.
    void B_SairClick();
};

} // namespace pcp

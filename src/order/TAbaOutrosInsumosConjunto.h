#pragma once
// The order editor's tab "Outros Insumos (Prod. Conjunta)", shown instead of "&Outros Insumos" on
// lines of joint production: the same inputs (Q_Insumos of TAbaInsumos, without product or process
// columns for such orders) with the same commands, on its own grid, buttons, closing selector and
// menu.

#include "order/TAba.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QLabel>

class QAction;
class QMenu;

namespace pcp {

namespace ui {
class Translator;
}

class TAbaInsumos;

class TAbaOutrosInsumosConjunto : public TAba {
    Q_OBJECT
public:
    TAbaOutrosInsumosConjunto(TF_ProgramacaoOrdemProducaoDetalhe& editor, TAbaInsumos& insumos);
    ~TAbaOutrosInsumosConjunto() override;

    TAbaInsumos& insumos() const { return insumos_; }

    ui::GridView* grdOutrosInsumosProdConjunto;
    QWidget* pnlBotoesInsumoConjunta;   // add and delete, hidden while the inputs cannot be computed
    ui::ToolButton* btnAddInsumosProdConjunta;
    ui::ToolButton* btnExcluirInsumosProdConjunta;
    ui::ToolButton* btnAtualizarInsumosProdConjunta;
    QWidget* pnlEncerramentoInsumosConjunta;
    ui::DBLookupComboBox* cmbEncerramentoProdConjunta;
    QWidget* pnlMensagemInsumoConjunta;
    QLabel* lblMensagemConjunta;
    QMenu* PopupMenuInsumosConjunta;
    QAction* AdicionaInsumoConjunta1;
    QAction* ModificaInsumoConjunta1;
    QAction* ExcluiInsumoConjunta1;
    ui::Translator* siLang_TabOutrosInsumosConjunto;

    // --- hooks
    void Criada() override;
    void PaginaAtivada() override;

private:
    TAbaInsumos& insumos_;
};

} // namespace pcp

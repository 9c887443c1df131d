#pragma once
// The inputs a closing could not consume for lack of stock ("Insumos Sem Estoque"): the rows the
// server's closing routine left in this session's OLVEN_PCP.TEMP_ITEM_CONSUMO_SEM_ESTOQUE, inside
// the closing's transaction. The closing step creates the screen, asks VerificaInsumosSemEstoque
// and, when it is true, shows the list before it rolls the closing back (the rows go with it).

#include "framework/TF_Single_Form5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/grid_view.h"

namespace pcp {

class TF_ProgramacaoOrdemProducaoInsumosSemEstoque : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoInsumosSemEstoque(QWidget* owner = nullptr);

    db::Query* Q_InsumosSemEstoque;
    db::DataSource* DS_InsumosSemEstoque;
    ui::GridView* cxGridInsumos;
    QWidget* Panel1;
    ui::ToolButton* btnExportaExcel;

    // Reads the list again; true when the last closing left inputs without stock.
    bool VerificaInsumosSemEstoque();
    void Q_InsumosSemEstoqueAfterOpen();
    // Exports the list to a spreadsheet; an empty list exports nothing.
    void btnExportaExcelClick();
};

} // namespace pcp

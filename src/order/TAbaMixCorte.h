#pragma once
// The order editor's tab "Mix Corte " (lines that use the mix of cuts): how much of each
// registered mix of cuts the order is to produce, one row of OLVEN_PCP.ITEM_TABELA_PCP_MIX each,
// in Q_MixCorte. The server turns the mix rows into the order's items and raw materials
// (PKG_TABELA_PCP.ATUALIZAR_PRODUTOS_MIX).
//
// A mix row is written together with that regeneration, in one transaction: the post's or
// delete's own (a change in the grid, the delete command), committed at once, or the transaction
// a caller opened before posting (the mix inclusion dialog writes its rows through this data set,
// so these events run for each of them), committed by that caller. When the regeneration fails
// nothing of either is kept: on its own transaction the stored row shows again and the error is
// raised. Once the transaction commits, the change counts as stored and the items, raw materials
// and inputs are read again.
//
//   editor->TabMixCorte->Q_MixCorte->append();          // after insert: key and order
//   ...->fieldByName("QUANTIDADE_PROGRAMADA").setValue(10);
//   ...->post();                                         // written and regenerated

#include "order/TAba.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

namespace pcp {

namespace ui {
class Translator;
}

class TAbaMixCorte : public TAba {
    Q_OBJECT
public:
    explicit TAbaMixCorte(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaMixCorte() override;

    // --- data sets
    db::Query* Q_MixCorte;            // the order's mix rows (:id_tabela_pcp), cached updates
    db::UpdateSql* UpdateSQLMixCorte;
    db::DataSource* DS_MixCorte;

    // --- controls
    ui::GridView* cxGridMixCorte;
    ui::ToolButton* SpeedButton4;     // include mixes (the inclusion dialog)
    ui::ToolButton* SpeedButton6;     // delete the current mix row
    ui::Translator* siLang_TabMixCorte;

    // --- commands
    // An order being edited or typed is saved first and stays in edit; then the inclusion dialog
    // runs, and the mix rows are read again.
    void SpeedButton4Click();
    // Deletes the current mix row, without asking.
    void SpeedButton6Click();

    // Opens the mix rows of the order shown (the editor's show, last step).
    void AbreMixCorte();
    // Reads the mix rows again, back on the current one.
    void ReabreMixCorte();
    // The order's items and raw materials regenerated from its mix rows on the server, inside the
    // transaction open on the connection (or as a statement of its own).
    void AtualizaProdutosMix();
    // Mix rows written one after another (the inclusion dialog's OK): while `on`, the items, raw
    // materials and inputs are not read again after each row; switching it off reads them once.
    void AdiaReaberturaProdutos(bool on);

    // --- events of Q_MixCorte
    void Q_MixCorteAfterInsert();
    void Q_MixCorteAfterPost();
    void Q_MixCorteAfterDelete();

    // --- the inclusion dialog (TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte), defined with
    // the dialog's own code: whether the module has it (without it the include command stays
    // disabled), and its modal show, owned by the editor and released after.
    static bool InclusaoMixCorteDisponivel();
    void ExibeInclusaoMixCorte();

    // --- hooks
    void Criada() override;
    void SituacaoAplicada(bool livre) override;

private:
    void criaDados();
    void criaControles();
    void traduz();
    // Writes the cached change of the post or delete and regenerates the products, in the open
    // transaction or one of its own (see above).
    void gravaMix();
    // The items, raw materials and inputs read again: at once, or once the caller's transaction
    // ends when the change went into it.
    void reabreProdutos();
    void reabreProdutosAoFimDaTransacao();
    bool reabrirAoFim_ = false;
    bool adiaReabertura_ = false;
};

} // namespace pcp

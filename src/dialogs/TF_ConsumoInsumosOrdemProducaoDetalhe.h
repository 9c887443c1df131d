#pragma once
// "Detalhes do Consumo dos Insumos da Ordem de Produção": the requisitioned inputs of the order
// (or of one closing record) with their real consumption, store, ledger account and cost
// object. Each change of an input is written as soon as its row is posted. "&Fechar" checks
// every input and then marks the consumption finalized (the order, the closing record, or both
// for a final closing) in one transaction; "&Reabrir" undoes that while the order or closing
// record is not closed. Shown modally by TF_ConsumoInsumosOrdemProducao::ExibeConsumoDentroOP,
// whose current search row is the order context.

#include "framework/TF_Single_Form5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace pcp {

class TF_ConsumoInsumosOrdemProducao;

class TF_ConsumoInsumosOrdemProducaoDetalhe : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsumoInsumosOrdemProducaoDetalhe(TF_ConsumoInsumosOrdemProducao* lista);

    double vIdTabelaPCP = 0;

    // Header, read only, from the context row.
    QLineEdit* edtLinhaProducao;
    QLineEdit* edtOrdemProducao;
    QLineEdit* edtDataProgramacao;
    QLineEdit* edtDataEncerramento;
    QLineEdit* edtProcesso;
    QLineEdit* edtDescricao;
    QLabel* lblDescricaoElaboracao;
    QGroupBox* gbxLegenda;
    ui::ToolButton* b_finalizar;

    db::Query* Q_Insumos;
    db::UpdateSql* U_Insumos;
    db::DataSource* DS_Insumos;
    db::Query* Q_ContaContabil;
    db::Query* Q_BuscaContaGrupo;
    ui::GridView* grdInsumosDBTableView1;

    // Grid columns.
    int colProduto = -1, colCodigo = -1, colConsumoTeorico = -1, colConsumoReal = -1, colAlmoxarifado = -1,
        colConta = -1, colObjetoCusto = -1;

    void FormShow();
    // Enter outside the inputs grid: the screen's handling; inside it the grid's own.
    bool FormKeyPress(QKeyEvent* e);
    void grdInsumosDBTVColumn6PropertiesButtonClick();
    void grdInsumosDBTVColumn6PropertiesValidate(const db::Variant& valor);
    void grdInsumosDBTVColumn8PropertiesButtonClick();
    void grdInsumosDBTVColumn8PropertiesValidate(const db::Variant& valor);
    void Q_InsumosAfterOpen();
    void Q_InsumosBeforePost();
    void Q_InsumosAfterPost();
    void b_finalizarClick();

    // The consumption is finalized: the button offers to reopen it.
    bool finalizado() const { return finalizado_; }
    // Applies the editing rules of the current input to the three editable columns.
    void aplicaEdicao();

protected:
    void formShow() override { FormShow(); }
    bool formKeyPress(QKeyEvent* e) override { return FormKeyPress(e); }

private:
    db::Variant contexto(const char* campo) const;
    double idEncerramento() const;
    // Writes a cell still being typed into its row and posts it.
    void postaEdicao();
    void finaliza();
    void reabre();
    // Runs the write statements in one transaction; a statement that reaches no row means another
    // session changed the state meanwhile: warning, everything rolled back, false.
    bool gravaSituacao(const std::vector<std::pair<QString, db::Params>>& comandos);
    void defineFinalizado(bool on);

    TF_ConsumoInsumosOrdemProducao* lista_;
    bool finalizado_ = false;
};

} // namespace pcp

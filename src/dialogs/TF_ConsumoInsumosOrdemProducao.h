#pragma once
// Consumption of inputs of closed orders ("Consumo Insumos da Ordem de Produção"). Here it holds
// the context of one order: its callers (the scheduling list's inputs command and the order
// editor's closing tab) create it, call ExibeConsumoDentroOP and release it; it is never shown.
//
//   TF_ConsumoInsumosOrdemProducao consumo(this);
//   consumo.ExibeConsumoDentroOP(idOrdem, idLinha, idEncerramento, dataEncerramento, dataEncerramento);
//
// The search finds the orders (one row per closing record) of a line whose end falls in a
// period; the detail works on the row of the requested order and closing record. When that row
// is not among the search's rows the detail does not open (another row would be finalized).

#include "framework/TF_Single_Form5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>

namespace pcp {

class TF_ConsumoInsumosOrdemProducao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsumoInsumosOrdemProducao(QWidget* owner = nullptr);

    db::Query* Q_Linha;
    db::DataSource* DS_Linha;
    db::Query* Q_OrdemProducao;
    db::DataSource* DS_OrdemProducao;

    QComboBox* cmbLinha; // key ID_LINHA_PRODUCAO, text DESCRICAO of Q_Linha
    ui::DateEdit* edtPeriodoIni;
    ui::DateEdit* edtPeriodoFin;
    QCheckBox* cbxPendente;
    QCheckBox* cbxFinalizado;
    ui::ToolButton* B_Executar;

    // Opens the detail of the order (and closing record, 0 for none) modally; the search runs
    // again afterwards.
    void ExibeConsumoDentroOP(double vIdTabelaPCP, double vIdLinhaProducao, double vIdTabelaPCPEncerramento,
                              const QDate& vDataInicio, const QDate& vDataFinal);
    // What both callers do: create the screen, show the consumption of the order, release the
    // screen and then (also after an error) copy the order's stored DATA_FINALIZACAO_CONSUMO and
    // USUARIO_FINALIZACAO_CONSUMO into `linha`, the caller's row of that order, as values read.
    static void ExibeConsumo(QWidget* owner, db::Query* linha, double vIdTabelaPCP, double vIdLinhaProducao,
                             double vIdTabelaPCPEncerramento, const QDate& vDataEncerramento);
    static void CopiaFinalizacaoConsumo(db::Query* linha, double vIdTabelaPCP);

    // The search; false when a warning stopped it.
    bool B_ExecutarClick();
    void cmbLinhaCloseUp();
    void edtPeriodoFinExit();

    // Fills the line chooser from Q_Linha and selects the line (the current row's when 0 is
    // not found).
    void carregaLinhas(double idLinha);
    // The line of the chooser (0 = all).
    double linhaEscolhida() const;

private:
    bool pesquisando_ = false;
};

} // namespace pcp

#pragma once
// The item editor ("Itens Ordem de Produção"): one item to produce of an order, the items tab's
// current row of Q_ItemTabelaPCP, edited through the detail base's entry operations. The order
// editor creates it once (owner: the editor) and the items tab opens it from its add and alter
// commands:
//
//   F_ProgramacaoOrdemProducaoDetalheItem->NovoRegistro(TabItensProduzir->Q_ItemTabelaPCP);
//
// Nothing is written by the dialog itself: the base's save posts the row and the items tab's
// checks run then. What the dialog reads of the order (its row on the list, the order editor's
// line, raw material and memory) comes through the editor handed over at creation. While the
// dialog shows, the items tab's editorItemExibido is set.
//
// The label, date, traceability, storage, pallet and technical-sheet tabs hold their controls,
// bound to the item, and take part in the enabling rules; their own searches and exits are
// empty until their work arrives (their buttons stay disabled).

#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/toolbar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <vector>

namespace pcp {

class DBText;
class TF_ProgramacaoOrdemProducaoDetalhe;

class TF_ProgramacaoOrdemProducaoDetalheItem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheItem(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TF_ProgramacaoOrdemProducaoDetalheItem() override;

    // --- dialog state
    // The product code when the product field was entered (text: any typed code compares);
    // empty when the product came from the search, so that a choice always counts as a change.
    QString vOldProduto;
    bool vDesabilitaTodosCamposParaEdicao = false;
    bool vAtivaCadProdutoSuprimento = false;

    // --- queries
    db::Query* Q_Produto;
    db::Query* Q_Parametros;
    db::Query* Q_Linha;
    db::Query* Q_Layout_Exp_OV;
    db::Query* Q_Valida_Produto;
    db::Query* Q_Idioma;

    db::DataSource* DS_ItemTabelaPCP;

    // --- header
    QLabel* lblProduto;
    ui::DBEdit* DBEdit4;
    ui::ToolButton* b_produto;
    DBText* DBText4;
    QLabel* Label5;
    ui::DBEdit* DBEdit17;
    ui::ToolButton* b_contrato;
    DBText* DBText6;
    QLabel* lblPrioridadeProducao;
    ui::DBEdit* edtPrioridadeProducao;
    QLabel* lblQuantidade;
    ui::DBEdit* DBEdit12;
    ui::DBRadioGroup* AdrockDBRadioGroup2;
    QLabel* lblLote;
    ui::DBEdit* DBEdit1;
    ui::ToolButton* b_lote;
    DBText* DBText1;
    ui::DBRadioGroup* DBRadioSituacao;
    QWidget* pnlProcesso;
    QLabel* lblProcesso;
    ui::DBEdit* edtProcesso;
    ui::ToolButton* btnProcesso;
    DBText* txtProcesso;

    QTabWidget* PgControlDetalhes;
    QWidget* tabDetalhes;
    QWidget* tabParametros;
    QWidget* tabEtiquetas;
    QWidget* tabFichaTecnica;

    // --- "&Detalhes"
    QWidget* Panel3;
    ui::DBDateEdit* AdrockDBDateTimeEdit1;
    ui::DBDateEdit* AdrockDBDateTimeEdit3;
    ui::DBComboBox* DBComboBox1;
    ui::DBCheckBox* DBCheckBox2;
    ui::DBCheckBox* DBCheckBox1;
    QLabel* lbNomeDataValidade;
    QLabel* lbDataValidade;
    QLabel* lblDiasValidade;
    ui::DBEdit* spnDiasValidade;
    QWidget* pnlDataAbate;
    ui::DBDateEdit* AdrockDBDateTimeEdit4;
    ui::DBEdit* DBEdit18;
    QWidget* PnlImprimeDataAbate;
    ui::DBCheckBox* DBCheckDataAbateProducao;
    QWidget* Panel1;
    ui::DBCheckBox* cbIMPRIME_RASTREABILIDADE;
    ui::DBEdit* DBEdit20;
    ui::DBEdit* DBEdit22;
    ui::DBEdit* DBEdit21;
    ui::DBMemo* DBMemo1;
    QLabel* Label24;
    ui::DBEdit* DBEdit5;
    QLabel* lblContraMarca;
    ui::DBEdit* edtContraMarca;
    ui::ToolButton* btnContraMarca;

    // --- "&Parâmetros Adicionais"
    ui::DBEdit* DBEdit7;
    ui::DBRadioGroup* AdrockDBRadioGroup3;
    ui::DBEdit* spnFatorRstDs;
    QGroupBox* GroupBox1;
    ui::DBEdit* DBEdit9;
    ui::DBEdit* DBEdit10;
    ui::DBEdit* DBEdit14;
    ui::DBEdit* DBEdit15;
    QGroupBox* GroupBox2;
    ui::DBEdit* DBEdit_Camara;
    ui::ToolButton* B_Camara;
    DBText* DBText_Camara;
    ui::DBEdit* DBEdit_Endereco;
    ui::ToolButton* B_Endereco;
    DBText* DBText_Endereco;
    ui::DBCheckBox* DBCheckEnderecar;
    QGroupBox* GroupBox3;
    ui::DBCheckBox* ckbGeraConsumoAutomaticoOutraOP;
    ui::DBLookupComboBox* cmbLinhaProducaoDestino;
    ui::DBLookupComboBox* cmbProcessoDestino;
    QGroupBox* grpbxPallet;
    ui::DBRadioGroup* cxDBRdUnidadePallet;
    ui::DBEdit* DBEdt_QtdeProduzidaPallet;
    ui::DBCheckBox* chkPalletDistinto;
    QGroupBox* GroupBox4;
    DBText* txtTaraPrimaria;
    DBText* txtTaraSecundaria;
    DBText* txtTaraTerciaria;
    QGroupBox* GroupBoxModificarTara;
    QCheckBox* chkModificarTara;
    ui::DBEdit* DBEdit11;
    ui::DBEdit* DBEdit13;
    ui::DBCheckBox* DBchkEtiquetaPallet;

    // --- "&Layout Etiquetas"
    QWidget* Panel6;
    QLabel* lbLayoutProducao;
    ui::DBEdit* DBEdit3;
    ui::ToolButton* b_layoutP;
    DBText* DBText3;
    QLabel* lbLayoutEtiquetaSecundaria;
    ui::DBEdit* edtLayoutEtiquetaSecundaria;
    ui::ToolButton* btnLayoutEtiquetaSecundaria;
    DBText* DBText8;
    ui::DBEdit* edtLayoutEtiquetaInterna;
    ui::ToolButton* btnLayoutEtiquetaInterna;
    DBText* DBText7;
    ui::DBEdit* EdtLayoutEtiquetaInternaSecundaria;
    ui::ToolButton* BtnEtiquetaInternaSecundaria;
    DBText* TxtEtiquetaInternaSecundaria;
    ui::DBEdit* DBEdit2;
    ui::ToolButton* b_idioma;
    DBText* DBText2;
    QWidget* pnlEtiquetaReprocesso;
    ui::DBEdit* DBEdit19;
    ui::ToolButton* b_layout_reprocesso;
    DBText* DBText5;
    QWidget* pnlLayoutPallet;
    ui::DBEdit* edtLayoutEtiquetaPallet;
    ui::ToolButton* btnLayoutEtiquetaPallet;
    DBText* txtLayoutEtiquetaPallet;

    // --- "&Ficha Técnica"
    QTreeWidget* TreeList1;

    // Before an add or alter: "new", product and lot open (edits in window colour).
    void LiberaEntrada();

    // --- handlers and operations
    void DBEdit4Enter();
    void DBEdit4Exit();
    void b_produtoClick();
    void b_loteClick();
    void DBEdit1Exit();
    void b_contratoClick();
    void DBEdit17Exit();
    void btnContraMarcaClick();
    void AdrockDBRadioGroup2Click();
    void B_GravaClick();
    void B_NovoClick();
    // Origin and family of the typed product (production orders only); a refusal clears the
    // item's product code and name.
    void ValidaProdutoOrigem();
    // The product list of the search; `codigoProduto` non-empty restricts it to that code. The
    // order's sales order and family and the code go into `params`.
    QString SqlPesquisaProduto(db::Params& params, const QString& codigoProduto = {}) const;
    // The one open (not shipped) sales order holding the product, else 0.
    double OrdemVendaUnicaProduto(const db::Variant& sequencialProduto);
    void AtualizaContraMarca();
    void BloqueiaCamposCadastroProduto();
    void MostraPrioridade(bool visivel);

    // The operations of the label, date and storage tabs called by the rules here.
    void MostraDataValidade() {}
    void AbreDatasAbateOrdem() {}
    void AtualizaDataAbateItem() {}
    void DBCheckDataAbateProducaoClick() {}
    void AtualizaFichaTecnica() {}
    void habilitaGeraConsumoAutomaticoOutraOP(bool) {}
    void HabilitaPallet(bool) {}
    void chkModificarTaraClick() {}
    void AplicaLayoutsProduto() {}
    void DBEdit2Exit() {}
    void DBEdit3Exit() {}
    void edtLayoutEtiquetaSecundariaExit() {}
    void edtLayoutEtiquetaInternaExit() {}
    void EdtLayoutEtiquetaInternaSecundariaExit() {}
    void edtLayoutEtiquetaPalletExit() {}
    void AdrockDBDateTimeEdit4Exit() {}

protected:
    void FormShow() override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaCabecalho(QWidget* area);
    void criaDetalhes();
    void criaParametros();
    void criaEtiquetas();
    void traduz();
    // The order row on the list, the item row.
    db::Variant ordem(const QString& name) const;
    db::Field& item(const QString& name) const;
    bool emEdicao() const;
    bool emInsercao() const;
    // The lot operation of the order: PR, RP or RC.
    QString operacaoLote() const;
    // The filter company of the sales orders: the item's company, or 0 (any).
    db::Variant empresaFiltroOrdemVenda() const;
    void habilitaTestira(bool on);
    // Buttons of the tabs whose searches are still empty: kept disabled.
    void desabilitaPendentes();
    [[noreturn]] void recusa(const QString& texto, ui::MsgType tipo, QWidget* foco);

    TF_ProgramacaoOrdemProducaoDetalhe& editor_;
    std::vector<QWidget*> pendentes_;
};

} // namespace pcp

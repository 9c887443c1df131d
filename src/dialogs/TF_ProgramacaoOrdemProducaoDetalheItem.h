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
// The label, date, traceability, storage, pallet and technical-sheet tabs and the process panel
// keep their work in helper classes of their own, one per tab group (TItemEtiquetas,
// TItemDatas, TItemParametros, TItemFichaTecnica); the handlers and operations below carry the
// screen's names and hand over to them. The process search and check are the raw-material
// editor's (TProcessoLinha).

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
#include <memory>
#include <vector>

namespace pcp {

class DBText;
class TF_ProgramacaoOrdemProducaoDetalhe;
class TItemDatas;
class TItemEtiquetas;
class TItemFichaTecnica;
class TItemParametros;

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

    // --- labels (TItemEtiquetas)
    void b_idiomaClick();
    void DBEdit2Exit();
    void b_layoutPClick();
    void DBEdit3Exit();
    void btnLayoutEtiquetaSecundariaClick();
    void edtLayoutEtiquetaSecundariaExit();
    void btnLayoutEtiquetaInternaClick();
    void edtLayoutEtiquetaInternaExit();
    void BtnEtiquetaInternaSecundariaClick();
    void EdtLayoutEtiquetaInternaSecundariaExit();
    void b_layout_reprocessoClick();
    void DBEdit19Exit();
    void btnLayoutEtiquetaPalletClick();
    void edtLayoutEtiquetaPalletExit();
    void AplicaLayoutsProduto();

    // --- dates and traceability (TItemDatas)
    db::Query* Q_Rastreabilidade;
    db::Query* Q_DataAbateLote;
    void MostraDataValidade();
    void AdrockDBDateTimeEdit3Exit();
    void AdrockDBDateTimeEdit4Exit();
    void spnDiasValidadeExit();
    void AbreDatasAbateOrdem();
    void AtualizaDataAbateItem();
    void CalculaRastreabilidade();
    void cbIMPRIME_RASTREABILIDADEClick();
    void DBCheckDataAbateProducaoClick();

    // --- storage, pallet, tare, destination (TItemParametros)
    db::Query* Q_LinhaProducaoDestino;
    db::Query* Q_ProcessoDestino;
    void B_CamaraClick();
    void DBEdit_CamaraExit();
    void B_EnderecoClick();
    void DBEdit_EnderecoExit();
    void HabilitaPallet(bool habilitar);
    void DBchkEtiquetaPalletClick();
    void cxDBRdUnidadePalletClick();
    void AjustaQuantidadePallet(bool forcar);
    void chkModificarTaraClick();
    void habilitaGeraConsumoAutomaticoOutraOP(bool status);
    void ckbGeraConsumoAutomaticoOutraOPClick();
    void cmbLinhaProducaoDestinoCloseUp();

    // --- process (the raw-material editor's search and check)
    void btnProcessoClick();
    void edtProcessoExit();

    // --- technical sheet (TItemFichaTecnica)
    db::Query* qryFichaTecnica;
    db::Query* Q_Item;
    db::Query* Q_ItemComponente;
    db::Query* Q_Processo;
    db::Query* Q_Unidade;
    QTabWidget* PageControl2;
    QTreeWidgetItem* CurrentNode = nullptr;
    void AtualizaFichaTecnica();
    void GeraSubComponentes();

    TItemDatas& datas() { return *datas_; }
    TItemEtiquetas& etiquetas() { return *etiquetas_; }
    TItemParametros& parametros() { return *parametros_; }
    TItemFichaTecnica& fichaTecnica() { return *ficha_; }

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
    [[noreturn]] void recusa(const QString& texto, ui::MsgType tipo, QWidget* foco);

    // Puts the focus on `w` when it can take it, running no exit on the way.
    void foca(QWidget* w);
    // The item row in edit mode (when it is in neither edit nor insert mode).
    void editaItem();

    friend class TItemDatas;
    friend class TItemEtiquetas;
    friend class TItemFichaTecnica;
    friend class TItemParametros;

    TF_ProgramacaoOrdemProducaoDetalhe& editor_;
    std::unique_ptr<TItemDatas> datas_;
    std::unique_ptr<TItemEtiquetas> etiquetas_;
    std::unique_ptr<TItemParametros> parametros_;
    std::unique_ptr<TItemFichaTecnica> ficha_;
};

} // namespace pcp

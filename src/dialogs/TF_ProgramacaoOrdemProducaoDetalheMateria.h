#pragma once
// The raw-material editor ("Detalhes Matéria-Prima"): one row of an order's raw materials, the
// order editor's Q_MateriaPrima, edited through the detail base's entry operations. The order
// editor creates it once (owner: the editor) and opens it from its raw-material commands:
//
//   F_ProgramacaoOrdemProducaoDetalheMateria->vSobra = false;       // true from the leftovers
//   F_ProgramacaoOrdemProducaoDetalheMateria->NovoRegistro(Q_MateriaPrima);
//
// The row tells what goes into the order: product and quantity, production lot, origin with its
// cost valuation and slaughter date, the supplier's reception with its certificate and traced
// item, and one slaughter lot. Every control is bound to the editor's DS_MateriaPrima; the row
// is stored by the base's save (the raw-material checks run in the data set's own events).
// Besides the row the dialog keeps three lists that hang on the raw material and are written at
// once, each change committed by itself: slaughter lots, weighing terminals and allowed origins.
// To have a stored row to hang them on, adding lots or terminals saves the row first, and
// changing an origin posts and stores it (the dialog stays open, the row in edit).
//
// Leftover mode (vSobra, set by the caller before every show) records a leftover of earlier
// production: leftover lots only, SOBRA and IGNORA_PESAGEM_CONFERENCIA forced to 1.
//
// The raw-material checks read the cost valuation of the row's origin and the row's slaughter-lot
// and terminal lists from here. On a refusal they focus the edit of the origin (DBEdit2), of the
// reception (DBEdit6) or of the slaughter date (AdrockDBDateTimeEdit4) while the editor shows.

#include "framework/TF_DetailGrid5.h"
#include "framework/TNumEdit.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace pcp {

class DBText;
class TF_ProgramacaoOrdemProducaoDetalhe;

class TF_ProgramacaoOrdemProducaoDetalheMateria : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // `owner`: the order editor; `dsMateriaPrima`: its data source of the raw materials.
    TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget* owner, db::DataSource* dsMateriaPrima);
    ~TF_ProgramacaoOrdemProducaoDetalheMateria() override;

    db::DataSource* DS_MateriaPrima;
    // Leftover mode: set by the caller before every show (the leftovers tab's commands).
    bool vSobra = false;
    // The order has production entries (decided at every show): the SIF stays as it is.
    bool vProssuiProducao = false;

    // --- data sets
    // The cost-valuation text of an origin (:ID_PROCEDENCIA): DESCRITIVO_VALORIZACAO_CUSTO.
    db::Query* Q_DescricaoValorizacaoCusto;
    db::DataSource* DS_DescricaoValorizacaoCusto;
    // Slaughter lots and weighing terminals of a raw material (:ID_ORDEM_PRODUCAO).
    db::Query* Q_LoteAbate;
    db::DataSource* dsLoteAbate;
    db::Query* Q_Terminal;
    db::DataSource* dsTerminal;
    // The active origins of type 'P', SELECIONADO 1 for those linked to the raw material (with
    // the link's id), 0 for the others; by priority. Ticks are kept in memory (cached).
    db::Query* Q_Procedencias;
    db::DataSource* DS_Procedencias;
    db::Query* Q_InsereProcedencias;   // links :ID_DESTINO_ABATE to :ID_ORDEM_PRODUCAO, gives the id
    db::Query* Q_DeletaProcedencias;   // removes the link :ID

    // --- controls: everything sits in pnlContainer
    QWidget* pnlContainer;
    QWidget* Panel8;
    QLabel* Label9;
    ui::DBEdit* edtProduto;
    ui::ToolButton* btnProduto;
    DBText* txtProduto;
    QLabel* lblQuantidade;
    ui::DBEdit* DBEdit1;
    DBText* txtUnidadeMedida;
    QLabel* lblLote;
    ui::DBEdit* edtLote;
    ui::ToolButton* b_lote;
    DBText* txtLote;
    QLabel* lblProcedencia;
    ui::DBEdit* DBEdit2;
    ui::ToolButton* b_procedencia;
    DBText* DBText1;
    QLabel* lblValorizacaoCusto;
    DBText* txt_DescritivoValorizacaoCusto;
    QLabel* lblDataAbate;
    ui::DBDateEdit* AdrockDBDateTimeEdit4;

    QWidget* pnlLoteAbate;
    QLabel* lblLoteAbate;
    ui::DBEdit* DBEditLoteAbate;
    ui::ToolButton* b_loteAbate;
    DBText* DBTextLoteAbate;
    QLabel* lblLinhaProducaoAbate;
    ui::DBEdit* DBEditLinhaProducaoAbate;
    ui::ToolButton* b_linhaProducaoAbate;
    DBText* DBTextLinhaProducaoAbate;

    QWidget* pnlRecepcaoProduto;
    QLabel* lblRecepcao;
    ui::DBEdit* DBEdit6;
    ui::ToolButton* b_pesquisarecepcao;
    DBText* DBText2;
    DBText* DBTextPecuarista;

    QWidget* Panel2;
    QLabel* lblPlaca;
    ui::DBEdit* DBEdit3;
    QLabel* lblSif;
    ui::DBEdit* edtSif;
    QLabel* lblTipoCertificado;
    ui::DBEdit* edtNumeroCertificado;
    QLabel* lblRastreamento;
    ui::DBEdit* edtRastreamento;
    ui::ToolButton* btnRastreamento;
    QLabel* lblObservacao;
    ui::DBMemo* DBMemo1;
    QGroupBox* grbProdutoRastreado;
    DBText* txtProdutoRastreado;
    DBText* txtDescricaoProdutoRastreado;
    DBText* txtLoteRastreado;
    DBText* txtDataProducaoRastreado;
    DBText* txtDataValidadeRastreado;

    QWidget* pnlProcesso;
    QLabel* lblProcesso;
    ui::DBEdit* edtProcesso;
    ui::ToolButton* btnProcesso;
    DBText* txtProcesso;

    QTabWidget* PGC_Procedencias;
    QWidget* TBS_Excecao;
    QGroupBox* gpbExcecao;
    ui::DBCheckBox* cbxSobra;
    ui::DBCheckBox* cbxIgnorar;
    ui::DBCheckBox* chkLeituraEtiqueta;
    QWidget* TBS_Procedencias;
    ui::GridView* CXG_Procedencias;
    ui::ToolButton* B_SelecionarTodos;
    ui::ToolButton* B_DesmarcarTodos;
    ui::ToolButton* B_Inverter;

    QTabWidget* pgLoteAbate;
    QWidget* TabLoteAbate;
    ui::GridView* cxGridLoteAbate;
    QLabel* lblLinhaAbate;
    TNumEdit* edtLinhaAbate;
    ui::ToolButton* btnLinhaAbate;
    QLabel* txtLinhaAbate;
    ui::ToolButton* btnAdicionarLoteAbate;
    ui::ToolButton* btnExcluiLoteAbate;
    // Removed from pgLoteAbate for good once a show finds terminal control off.
    QWidget* TabTerminal;
    ui::GridView* cxGridTerminal;
    ui::ToolButton* btnAdicionarTerminal;
    ui::ToolButton* btnExcluirTerminal;

    ui::Translator* siLang_F_ProgramacaoOrdemProducaoDetalheMateria;

    // --- operations the raw-material checks use
    // Opens Q_DescricaoValorizacaoCusto for `idProcedencia` and returns its text; empty without
    // an origin or for an unknown one.
    QString DescritivoValorizacaoCusto(const db::Variant& idProcedencia);
    // Opens the slaughter-lot and terminal lists of the raw material `idOrdemProducao`.
    void AbreListas(const db::Variant& idOrdemProducao);
    // Focuses one of the edits named above while the editor shows.
    void Foca(const QString& edit);

    // --- handlers
    void edtProdutoExit(QWidget* sender);
    void edtLoteExit(QWidget* sender);
    void DBEdit2Exit(QWidget* sender);
    void DBEdit6Exit(QWidget* sender);
    void edtRastreamentoExit(QWidget* sender);
    void DBEditLoteAbateExit(QWidget* sender);
    void DBEditLinhaProducaoAbateExit(QWidget* sender);
    void edtLinhaAbateExit(QWidget* sender);
    void edtProcessoExit(QWidget* sender);
    void btnProdutoClick();
    void b_loteClick();
    void b_procedenciaClick();
    void b_pesquisarecepcaoClick();
    void btnRastreamentoClick();
    void b_loteAbateClick();
    void b_linhaProducaoAbateClick();
    void btnLinhaAbateClick();
    void btnAdicionarLoteAbateClick();
    void btnExcluiLoteAbateClick();
    void btnAdicionarTerminalClick();
    void btnExcluirTerminalClick();
    void btnProcessoClick();
    void B_SelecionarTodosClick();
    void B_DesmarcarTodosClick();
    void B_InverterClick();
    // Saves, starts a new raw material and prepares the screen for it; the quantity takes the focus.
    void B_NovoClick();
    void cbxSobraClick();
    // A selection ticked or unticked in the allowed origins (posted at once).
    void CXG_ProcedenciasDBTableViewSelecionadoPropertiesEditValueChanged();

    // The origin's description and cost rule: the slaughter date and the reception field by the
    // valuation of the origin.
    void AplicaMetodoCusto();
    // A slaughter date typed on a new raw material without slaughter lot is cleared.
    void LimpaDataAbate();
    // The reception edit and the certificate edit by the parameters; `certificado`: the
    // reception brought the certificate.
    void HabilitaRecepcaoCertificado(bool certificado);
    // Switches every control inside `container` on or off (recursively; controls tagged 1 keep
    // their state when switching on); the quantity always stays on.
    void HabilitaContainer(QWidget* container, bool habilita);
    // Ticks (1) or unticks (0) every allowed origin.
    void MarcaProcedencias(int valor);
    // The allowed-origins tab shows for lines that validate origins.
    void ValidaProcedencia();
    // Links an origin to the raw material (the row stored first) and gives the link's id.
    db::Variant InsereProcedencia(const db::Variant& idDestinoAbate, const db::Variant& idOrdemProducao);
    void ExcluiProcedencia(const db::Variant& idOrdemProducaoProcedencia);
    // No entry of the order was produced with the slaughter lot; otherwise the user is told.
    bool PodeExcluirLoteAbate(const db::Variant& idTabelaPcp, const db::Variant& idLoteAbate);

protected:
    void FormShow() override;

private:
    void criaDados();
    void criaControles();
    void criaAbas(QWidget* parent);
    void traduz();
    TF_ProgramacaoOrdemProducaoDetalhe* detalhe() const;
    // The order row (the editor's MainTable) and its fields.
    db::Variant ordem(const QString& name) const;
    // A company parameter of the editor (Q_Parametros), a flag of its line (Q_Linha).
    db::Variant parametro(const QString& name) const;
    db::Variant linha(const QString& name) const;
    db::Query& materia() const;
    db::Field& campo(const QString& name) const;
    // Stores a value in the row unless it already holds it.
    void define(const QString& name, const db::Variant& value);
    // The operation code of the order's lots: "PR", "RP" or "RC".
    QString operacaoLote() const;
    // The family condition and values of the product list; `tendal`: hanging-carcass line.
    QString sqlProdutos(bool tendal, db::Params& params) const;
    // A warning (or error) and the silent abort, the focus on `foco` when given.
    [[noreturn]] void recusa(const QString& texto, ui::MsgType tipo, QWidget* foco = nullptr);
    void foca(QWidget* w);
    // Saves the row when it is being typed and puts it back into edit (before a list changes).
    void gravaLinha();
    // Posts and stores the row when it is being typed, marks it stored, back into edit.
    void postaLinha();
    // Runs one statement of a list and commits it by itself.
    void executaLista(const QString& sql, const db::Params& params);
    void abreProcedencias();
    // The SIF label: "SIF", or the reception's sanitary body; the certificate label: "Número
    // Certificado", or the reception's certificate type.
    void mostraSif(const QString& orgao);
    void mostraTipoCertificado(const QString& tipo);
    void marcaLocal(const db::Variant& selecionado, const db::Variant& idLigacao);

    bool marcando_ = false;
    bool sifPadrao_ = true;
    bool certificadoPadrao_ = true;
};

} // namespace pcp

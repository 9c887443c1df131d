#pragma once
// The production order editor: one order, the scheduling list's current row, edited in place.
//
// The list creates the editor once, handing over its data source DS_MainTable (every header
// control is bound to it, so the header edits the list's very row) and its line selection
// Q_Empresa, and opens it through the detail base's entry operations with its MainTable:
//
//   F_Detalhe = new TF_ProgramacaoOrdemProducaoDetalhe(this, DS_MainTable, Q_Empresa);
//   F_Detalhe->NovoRegistro(MainTable);      // a new order
//   F_Detalhe->AlteraRegistro(MainTable);    // the current order
//
// Every show applies the order's rules from scratch: which tabs exist for its line, operation and
// origin and in which order, which commands its situation and release allow, the header's
// enabling by mode. Saving goes through the base (post, apply the list's cached updates, commit).
//
// Working tabs with their own class (TAba: the items, TAbaItensProduzir; the raw materials,
// TAbaMateriaPrima; the inputs, TAbaInsumos and TAbaOutrosInsumosConjunto; external processing,
// TAbaBeneficiamentoExterno; the mix of cuts, TAbaMixCorte; the leftovers, TAbaSobras) own their
// page; the editor calls their hooks and reaches their controls through them. Commands whose
// dialogs are not there yet follow the situation rules here, but stay disabled until their work
// is attached (LiberaComando); the
// rules' answer for each is kept and can be read (RegraComando).

#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

class QMenu;
class QAction;

namespace pcp {

class TAba;
class TAbaBeneficiamentoExterno;
class TAbaFechamento;
class TAbaInsumos;
class TAbaItensProduzir;
class TAbaMateriaPrima;
class TAbaMixCorte;
class TAbaSobras;
class TAbaOutrosInsumosConjunto;
class TEncerramentoParcial;
class TF_ProgramacaoOrdemProducao;
class TF_ProgramacaoOrdemProducaoDetalheInsumos;
class TF_ProgramacaoOrdemProducaoDetalheMateria;
class TLiberacaoProgramacao;
class TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;

// A data-aware text: shows one field of the current record, read only.
class DBText : public QLabel, public ui::DataControl {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);
};

// The operation choice: a data-aware radio group whose exit runs when the focus leaves all of its
// buttons (or when the screen finishes its active control).
class TcxDBRadioGroup : public ui::DBRadioGroup, public ui::ExitControl {
    Q_OBJECT
public:
    explicit TcxDBRadioGroup(QWidget* parent = nullptr);
    QWidget* controlWidget() override { return this; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
};

class TF_ProgramacaoOrdemProducaoDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_ProgramacaoOrdemProducaoDetalhe(QWidget* owner, db::DataSource* dsMainTable, db::Query* qEmpresa);
    ~TF_ProgramacaoOrdemProducaoDetalhe() override;

    // --- the list's pieces the editor works on
    db::DataSource* DS_MainTable;   // the list's data source of MainTable
    db::Query* Q_Empresa;           // the list's line selection (current record: the chosen line)

    // --- screen state
    double v_versao_controle_estoque = 0;
    db::Variant vFormaEntradaPadrao;
    bool habilitadoUE = false;
    double vid_linha_producao = 0;
    // The order's situation as the list last posted it.
    QString situacao_atual;

    // --- rules (public: the list and the working tabs apply them again after changing the order)
    void ExibeOperacao();
    bool verifica_habilitado_ue();
    void HabilitaTabMateriaPrima();
    void HabilitaTabEscala();
    void HabilitaTabInsumos();
    void OrdenaAbas();
    void ConfiguraLoteAbateEtiqueta();
    void ExibeRecepcaoProduto();
    void ExibeTurnoProducao();
    void AjustaQntdTurnos();
    void VerificaSituacao();
    void HabilitaBotoes();
    void VerificaReprocesso();
    // Marks shift `vTurno` ("TURNO1" ... "TURNO4") with `vValor` (1 or 0) on every item and raw
    // material of order `vOP`, at once; when this editor shows that order, its items and raw
    // materials are read again on the rows they were on, grids expanded.
    void AtualizaTurnoItens(const QString& vTurno, int vValor, double vOP);

    // --- exit rules and searches
    void cxDBRadioGroup1Exit(QWidget* sender);
    void DBEdit6Exit(QWidget* sender);
    void DBEdit1Exit(QWidget* sender);
    void AdrockDBDateTimeEdit1Exit(QWidget* sender);
    void DBEditRecepcaoProdiutoExit(QWidget* sender);
    void b_linhaClick();
    void b_familiaClick();
    void b_pesquisarecepcaoClick();
    void DBCheckBoxObrigatorioLoteAbateClick();
    void chkTurnoClick(int turno);

    // The slaughter schedule of a day, company and family (:data_abate, :codigo_empresa,
    // :id_familia), without an order: its users order it.
    static QString sqlEscalaAbate();

    // --- saving
    // The base's save; while it runs, gravando() is true.
    void Grava() override;
    // The header's save inside a transaction the caller opened (a stored item's): the row is put
    // in edit when it is not, posted and applied, and left in edit again. Nothing is committed
    // here: the row counts as stored once the caller's transaction commits.
    void GravaCabecalho();
    // A save of this screen is running: the list leaves applying and marking its row to it, so
    // that a save failing after the row was posted leaves the row unsaved (and saved again later).
    bool gravando() const { return gravando_; }

    // --- toolbar
    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick();
    // Closes or reopens the order through the list (its failure shown as "Erro: " + message).
    void B_FecharClick();
    // Releases the order's schedule or undoes it (TLiberacaoProgramacao); the list passes its own
    // button btnLiberarOP as `Sender` for each of its marked orders.
    void B_LiberarProgramacaoClick(QObject* Sender);
    TLiberacaoProgramacao* LiberacaoProgramacao = nullptr;

    // The next production priority of a product in an order (the items tab's rule).
    int geraPrioridadeProducao(double idTabelaPcp, double idItemTabelaPcp, double sequencialProduto);
    // The raw-material tab's rules: deboning weighings or slaughter lots on a raw material, an
    // order whose sales orders demand the slaughter date, the balance of a traced reception item.
    bool existePesagemDesossa(double idOrdemProducao);
    bool ExigeDataAbate(double idTabelaPcp);
    bool ExisteLoteAbateMateria(double idOrdemProducao);
    double SaldoRastreamento(double idRecepcaoItemRastreado);
    // The inputs tab's operations: the order's inputs rebuilt from the technical sheets
    // (`encerrando`: at the end of production) and read again; an item of the product in order
    // `idFicha`; an input of the material for the product (null product: 0) in order `idFicha`.
    void atualizaInsumos(bool encerrando);
    bool verificaProdutoExisteFicha(double sequencialProduto, double idFicha);
    bool verificaMaterialExisteFicha(double codigoMaterial, double idFicha, double sequencialProduto);
    // Ending and reactivating production and the closing records (TEncerramentoParcial), and the
    // closing tab's refresh (TAbaFechamento), as the closings dialog reaches them.
    bool encerrarReabrirOP(const QDate& dataEncerramento = {});
    bool inserirEncerramentoParcial(const QString& pTipoEncerramento, const QDate& pData);
    void AtualizaAbaFechamento();

    // The scheduling list that owns the editor (null for another owner).
    TF_ProgramacaoOrdemProducao* lista() const;

    // The slaughter destination's limits of the order's items: `pIdOrdemVenda` not 0 checks the
    // items tab's current item against that sales order (an item being stored); 0 checks every
    // item of the order that has a sales order (a release). A destination that limits lots per
    // order takes only items measured in kilograms, up to its quantity per order; a broken limit
    // is told as an error and aborts (ui::Abort). The result is always true.
    bool validaDestinoOP(const db::Variant& pIdOrdemVenda);

    // A field of the list's current line (Q_Empresa) or of the list's company parameters
    // (Q_Parametros); null when there is none.
    db::Variant CampoLinhaLista(const QString& name) const { return linhaLista(name); }
    db::Variant ParametroLista(const QString& name) const;

    // The row in edit or insert state.
    bool editando() const;

    // --- commands whose work is attached later
    // A command follows the screen's rules; while pending it stays disabled whatever they say.
    void HabilitaComando(QObject* command, bool on);
    // Makes a command pending: it keeps the rules' answer but stays disabled.
    void MarcaPendente(QObject* command);
    // The rules' last answer for a command (its enabled state when it is not pending).
    bool RegraComando(const QObject* command) const;
    bool ComandoPendente(const QObject* command) const;
    // Attaches a command's work: from now on it is enabled exactly when the rules say so.
    void LiberaComando(QObject* command);
    // A grid's editing by the rules (for grids whose data set is attached later).
    void HabilitaEdicaoGrid(ui::GridView* grid, bool editable);
    bool RegraEdicaoGrid(const ui::GridView* grid) const;

    // Shows `page` in PageControl1 (or hides it); its place in the order is kept.
    void setTabVisible(QWidget* page, bool visible);
    bool isTabVisible(QWidget* page) const;
    // The visible pages in their order on screen.
    QList<QWidget*> abasVisiveis() const;

    // --- header (Panel1), bound to the list's DS_MainTable
    QWidget* Panel1;
    TcxDBRadioGroup* cxDBRadioGroup1;
    QLabel* lblJustificativa;
    ui::DBMemo* DBMemo1;
    QLabel* lblLinha;
    ui::DBEdit* DBEdit6;
    ui::ToolButton* b_linha;
    DBText* DBText8;
    QLabel* lblDescricao;
    ui::DBEdit* DBEdit4;
    QLabel* lblProgramacao;
    ui::DBDateEdit* AdrockDBDateTimeEdit1;
    QLabel* lblPrioridade;
    ui::DBEdit* DBEdit5;
    QLabel* lblFamilia;
    ui::DBEdit* DBEdit1;
    ui::ToolButton* b_familia;
    DBText* DBText1;
    QLabel* lblOrdemProducao;
    DBText* DBText4;
    QLabel* lblDataAbertura;
    DBText* DBText6;
    QLabel* lblCor;
    DBText* DBText7;
    QLabel* lblEncerramento;
    DBText* dbtEncerramento;
    QLabel* lblFechamento;
    DBText* dbtFechamento;
    DBText* dbtUserFechamento;
    QWidget* pnlRecepcaoProdutos;
    QLabel* lblRecepcaoProduto;
    ui::DBEdit* DBEditRecepcaoProdiuto;
    ui::ToolButton* b_pesquisarecepcao;
    DBText* DBTextRecepcaoProdutos;
    QWidget* pnlTurnoProducao;
    ui::DBCheckBox* chkTurno1;
    ui::DBCheckBox* chkTurno2;
    ui::DBCheckBox* chkTurno3;
    ui::DBCheckBox* chkTurno4;
    QWidget* pnlLoteAbateEtiqueta;
    ui::DBCheckBox* DBCheckBoxObrigatorioLoteAbate;

    // --- toolbar additions
    QWidget* Separador1;
    ui::ToolButton* B_Fechar;
    ui::ToolButton* b_encerrarOpTendal;
    ui::ToolButton* B_LiberarProgramacao;

    // --- working tabs
    QTabWidget* PageControl1;
    TAbaMixCorte* TabMixCorte;
    TAbaItensProduzir* TabItensProduzir;
    TAbaMateriaPrima* TabMateriaPrima;
    QWidget* TabEscalaAbate;
    TAbaInsumos* tbInsumos = nullptr;
    TAbaOutrosInsumosConjunto* tbOutrosInsumosConjunto = nullptr;
    TAbaFechamento* tbFechamento = nullptr;
    TAbaBeneficiamentoExterno* tb_BeneficiamentoEx = nullptr;
    TAbaSobras* TabSobra;

    // the tabs with their own class, in creation order
    QList<TAba*> abas() const { return abas_; }
    // slaughter schedule
    ui::GridView* cxGridEscalaAbate;
    // closing: ending and reactivating production, closing records (Q_Encerramento, shown by the
    // closings dialog through dsEncerramento)
    TEncerramentoParcial* EncerramentoParcial = nullptr;
    db::Query* Q_Encerramento = nullptr;

    // --- read-only data sets of the screen
    db::Query* Q_Linha;
    db::Query* Q_Parametros;
    db::Query* Q_ParametroMateriais;
    db::Query* Q_Status;
    db::DataSource* Ds_Status;
    db::Query* Q_TipoRetorno;
    db::Query* Q_TipoCusto;
    db::Query* Q_EspecieEmbalagem;
    db::Query* Q_TurnoProducao;
    db::Query* Q_EscalaAbate;
    db::DataSource* DS_EscalaAbate;

    // --- owned sub-dialogs
    // The item editor: edits the items tab's current item (none until its dialog exists).
    TF_DetailGrid5* F_ProgramacaoOrdemProducaoDetalheItem = nullptr;
    // The raw-material editor: edits the raw-material tab's current row.
    TF_ProgramacaoOrdemProducaoDetalheMateria* F_ProgramacaoOrdemProducaoDetalheMateria = nullptr;
    // The manual weighing dialog: edits the raw-material tab's current weighing.
    TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual* F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual = nullptr;
    // The inputs dialog: inserts into the inputs tab's Q_Insumos.
    TF_ProgramacaoOrdemProducaoDetalheInsumos* F_ProgramacaoOrdemProducaoDetalheInsumos = nullptr;

protected:
    void FormShow() override;
    bool FormClose() override;

private:
    void criaCabecalho();
    void criaAbas();
    void criaDadosAuxiliares();
    void traduz();
    // Captions that depend on the order: the operations and the raw-material and items tabs.
    void captionsDaOrdem();
    void Q_LinhaAfterOpen();
    // The list's current row, its fields and its state.
    db::Field& campo(const QString& name) const;
    db::Variant valor(const QString& name) const;
    QString texto(const QString& name) const;
    bool emEdicao() const;
    bool inserindoRegistro() const;
    // The order may change: not concluded, not cancelled, not released.
    bool ordemLivre() const;
    // A field of the list's current line.
    db::Variant linhaLista(const QString& name) const;
    void ativaPagina(QWidget* page);
    void moveAba(QWidget* page, int index);
    void ordemAbas(const QList<QWidget*>& pages);
    void pintaSituacao();
    void posicionaFamilia();
    void habilitaControlesTela(QWidget* container, bool flag);
    void abreAuxiliar(db::Query* q);
    void AtualizaTotalPeso();
    [[noreturn]] void aborta(QWidget* foco);

    QPointer<QWidget> owner_;
    // The page shown last; a show is running.
    QPointer<QWidget> paginaAtual_;
    bool mostrando_ = false;
    QList<TAba*> abas_;
    ui::Translator* siLang_F_ProgramacaoOrdemProducaoDetalhe;
    bool gravando_ = false;
};

} // namespace pcp

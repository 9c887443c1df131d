#pragma once
// The production scheduling list, the module's entry screen ("Programação de Produção").
//
// One list query, MainTable, holds the orders of the chosen production line around a base date
// (plus the line's mother orders). The orders show on one of three tabs:
//   - "Programadas": a week planner of the scheduled orders, one item per order on its day, the
//     mother orders of a day first; an item dragged to another day reschedules its order;
//   - "Genéricas": a grid of the unscheduled orders in the chosen situation (only when the
//     company's parameters use generic orders);
//   - "Industrializados": for lines of the industrialized type, a banded grid over a period.
// The line selector, the tab, the situation radio buttons and the dates are the refresh's inputs;
// every refresh rebuilds the list from the server.
//
// Other screens reach the list through F_ProgramacaoOrdemProducao: the current order is
// MainTable's current record, the selected line Q_Empresa's, the company parameters
// Q_Parametros, the latest closing record Q_StatusEncerramentoParcial.

#include "framework/TF_EntryGrid5.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/week_planner.h"

#include <QList>
#include <functional>
#include <array>
#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace pcp {

class TAbaIndustrializados;
class TF_ProgramacaoOrdemProducaoDetalheMae;
class TFechamentoOrdens;
class TLiberacaoAtivacao;
class TRelatorioProgramacao;

class TF_ProgramacaoOrdemProducao : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducao(QWidget* parent = nullptr);
    ~TF_ProgramacaoOrdemProducao() override;

    // --- screen fields
    bool vAbrindoQuery = false;      // a refresh is running: planner selection events are ignored
    bool v_estoque_on_line = false;  // configuration estoque_on_line = 1
    bool AceitaMotivo = false;       // reset at every show
    // Selection of the industrialized grid: the marked orders in marking order and, parallel to
    // them, the release caption that fits each. Emptied whenever MainTable opens.
    QList<qint64> OPsSelecionadas;
    QStringList CaptionsLiberacao;

    // --- data sets
    db::Query* Q_Empresa;            // lines the user may work with; current record = selected line
    db::DataSource* DS_Linha;
    db::Query* Q_Parametros;         // production parameters of the first line's company
    db::Query* Q_Funcionario;        // ENCERRAR_ORDEM_PRODUCAO of the session user
    db::Query* qryQtde_Produzida;    // produced quantity of one order
    db::Query* Q_StatusEncerramentoParcial; // latest closing record of an order
    db::Query* Q_TabelaMae;          // the mother order of a mother-order row (deleted from the list)
    db::UpdateSql* UPD_TabelaMae;
    // The end, close and reopen commands (with the lot samples' pre-labels, Q_ValidaDestinoPreEtiqueta).
    TFechamentoOrdens* FechamentoOrdens;
    db::Query* Q_ValidaDestinoPreEtiqueta;

    // --- controls
    QLabel* Label20;
    ui::DBLookupComboBox* DBLookupComboBox1;
    QTabWidget* PageControl1;
    QWidget* TabGenerica;
    QWidget* TabProgramada;
    QWidget* TabIndustrializados;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    ui::GridView* cxGrid1DBTableView1;
    QLabel* Label4;
    ui::DateEdit* cxDatePeriodo;
    ui::WeekPlanner* DBPlanner2;
    ui::WeekSource* DBWeekSource1;
    QLabel* Label1;
    ui::DateEdit* edtDataInicio;
    ui::DateEdit* edtDataFinal;
    ui::GridView* cxGrid2DBBandedTableView1;
    QAction* Localiza1;

    // --- toolbar buttons of the list (b_copiar gathers the orders to copy up to its dialog; the
    // other commands arrive with their own screens)
    ui::ToolButton* b_copiar;
    ui::ToolButton* btnOPMae;
    ui::ToolButton* B_Encerrar;
    ui::ToolButton* B_Insumos;
    ui::ToolButton* b_fechar;
    ui::ToolButton* SpeedButton1;
    ui::ToolButton* btnLiberarOP;

    // The order editor, created with the list and used for every order; its line field and line
    // search button are locked while an order is edited.
    TF_ProgramacaoOrdemProducaoDetalhe* F_ProgramacaoOrdemProducaoDetalhe = nullptr;
    TF_ProgramacaoOrdemProducaoDetalheMae* F_ProgramacaoOrdemProducaoDetalheMae = nullptr;
    QPointer<QLineEdit> DBEdit6;
    QPointer<QAbstractButton> b_linha;
    // The order printout ("Imprime"), created with the list.
    TRelatorioProgramacao* RelatorioProgramacao = nullptr;
    // The industrialized tab's marks, and the release, weighing, mother order and inputs commands.
    TAbaIndustrializados* AbaIndustrializados = nullptr;
    TLiberacaoAtivacao* LiberacaoAtivacao = nullptr;

    // --- handlers
    void B_LocalizaClick() override;
    void PageControl1Change();
    void DBLookupComboBox1CloseUp();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void Localiza1Click();
    void MainTableAfterScroll();
    void DS_MainTableStateChange();
    void DBWeekSource1FieldsToItem(const db::RowView& row, ui::PlannerItem& item);
    void DBPlanner2ItemSelect(int index);
    void DBPlanner2ItemDblClick(int index);
    bool DBPlanner2ItemMove(const ui::PlannerItem& item, const QDate& date, int position);
    QColor cxGrid1DBTableView1CustomDrawCell(const db::RowView& row) const;
    void cxGrid1DBTableView1DblClick();
    // Record commands: a new order, the current order (or mother order), its deletion, a copy.
    void B_NovoClick();
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    // The printout of the current order (the list's grids are not listed).
    void B_PrintClick() override;
    void b_copiarClick();
    // Every post of a list row passes these: the defaults of a new order, the checks and derived
    // columns, the write at once (inside the order editor's save, the editor writes).
    void MainTableAfterInsert();
    void MainTableBeforePost();
    void Q_TabelaMaeBeforeDelete();

    // End, close and reopen (TFechamentoOrdens): the toolbar walks over the ticked orders and the
    // steps of one order, the current row, which the order editor calls too.
    void b_fecharClick();
    void B_EncerrarClick();
    void FecharReabrirOP(const QString& operacao, QAbstractButton* btnFechar);
    bool FecharReabrirOPOriginal(const QString& operacao, QAbstractButton* btnFechar);
    // False when a walk is to end with this order.
    bool EncerrarReabrirOP(double vId_Tabela_PCP, const QDate& vDataEncerramentoOP);
    // True when stored and committed; false when refused or stopped (pending samples).
    bool encerrarReatiavarOP(const QString& operacao, QAbstractButton* btnFechar);
    bool OPEncerrada(double vIdTabelaPCP);

    // Marks and release (TAbaIndustrializados, TLiberacaoAtivacao).
    void SelecionarOP(int valor);
    void btnLiberarOPClick();
    void AtivaDesativaEntrada(double vValor, const QString& vMotivo);
    void AtivaDesativaSaida(double vValor, const QString& vMotivo);
    void btnOPMaeClick();
    void Q_TabelaMaeAfterInsert();
    void Q_TabelaMaeAfterPost();
    void B_InsumosClick();
    void SpeedButton1Click();
    // The release button's rule: orders are marked and the current row is no mother order.
    bool liberarPermitido() const;

    // --- methods
    // Places the planner on the month before the base date, the day before it in the first column.
    void ReposicionarCalendario();
    // The current order has production entries (produced quantity above 0).
    bool VerificaProducao();
    // The current order has an item concluded ("C") or paused ("P").
    bool VerificaItensPC();
    // Sets the close/reopen caption of `pFechar` for the current order.
    void setarCaptionBotaoFechar(QAbstractButton* pFechar);
    // Shows the shift columns of the industrialized grid for the shifts 1 to 4 that exist.
    void AjustaQntdTurnos();

    // What b_fechar's caption says, whatever the language.
    enum class EstadoFechar { Fechar, Reabrir, FecharParcial, ReabrirParcial };
    EstadoFechar estadoBotaoFechar() const { return estadoFechar_; }
    // The same for any close button whose caption setarCaptionBotaoFechar set (the order
    // editor's too), and setting it with its caption in the current language.
    EstadoFechar estadoFechar(const QAbstractButton* button) const;
    void setEstadoFechar(QAbstractButton* button, EstadoFechar estado);
    // Whether the rules of the list allow a command of the current row (the button itself stays
    // disabled while its command is not available in this build).
    bool comandoPermitido(const QAbstractButton* button) const;
    bool comandoDisponivel(const QAbstractButton* button) const;

    // --- pieces of the refresh, public for the screens that reuse them
    // "A", "C" or "P" for the checked radio button.
    QString situacaoEscolhida() const;
    bool abaGenericaAtiva() const;
    bool abaIndustrializadosAtiva() const;
    // The selected line's process type ("" when no line).
    QString tipoProcessoLinha() const;
    // The list's own SQL texts (the benchmark runs them raw).
    static QString sqlMainTable();

    // --- browse-base handlers the list extends
    void FormShow() override;
    void MainTableAfterOpen() override;
    void MainTableAfterPost() override;

protected:
    bool formKeyPress(QKeyEvent* e) override;

private:
    friend class TFechamentoOrdens;
    friend class TAbaIndustrializados;
    friend class TLiberacaoAtivacao;
    void FormCreate();
    void buildControls();
    void buildTranslations();
    void setActiveTab(QWidget* tab);
    void habilitaComando(ui::ToolButton* button, bool allowed);
    void aplicaCaptionFechar();
    void aplicaCaptionLiberar(bool desfazer);
    bool linhaMae() const;
    // Closes the list and opens it again with the refresh's parameters.
    void abreLista();
    // Closes and reopens the list with its parameters, back on `id` (an order) when it is there.
    void reabreLista(const db::Variant& id = {});
    // Runs `comando`; when it fails, reopens the list (back on `id`) before the error goes on.
    void reabreSeFalhar(const std::function<void()>& comando, const db::Variant& id = {});
    // Deletes mother order `mae` (its orders detached first) in one transaction.
    void excluiOrdemMae(const db::Variant& mae);
    // Edits the mother order of the current mother-order row; the list is read again after it.
    void alteraOrdemMae();

    EstadoFechar estadoFechar_ = EstadoFechar::Fechar;
    bool liberarDesfaz_ = false;
    bool mudandoAba_ = false;
    bool genericaEscolhida_ = false;
    std::array<bool, 4> turnoExiste_{true, true, true, true};

    // What the planner items read of their rows: the fields, found once, and the two fonts of
    // the items, made once from the planner's item font.
    struct CamposItem {
        db::Field* tabelaMae = nullptr;
        db::Field* liberado = nullptr;
        db::Field* processado = nullptr;
        db::Field* dataFechamento = nullptr;
        db::Field* situacao = nullptr;
    } camposItem_;
    struct FontesItem {
        QFont base, negrito, normal;
    } fontesItem_;
};

} // namespace pcp

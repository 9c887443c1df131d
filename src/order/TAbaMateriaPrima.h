#pragma once
// The order editor's tab "&Matéria-Prima" ("Origem" for reclassification): what the order
// consumes, one row of OLVEN_PCP.ORDEM_PRODUCAO each, in Q_MateriaPrima, and, for installations
// that type carcass weighings by hand, the manual weighings of those raw materials
// (OLVEN_PEC.PESAGEM_DESOSSA) in Q_MateriaPrimaManual.
//
// Rows are edited in the raw-material editor and the manual weighing dialog, whose records are
// these data sets; the checks that guard the tables run in the data sets' events, whichever
// screen posts. The same raw-material set, opened with the leftover flag, lists the leftovers
// (the editor reopens it on every page change: leftovers on the leftovers tab).
//
// A raw material stored with a slaughter date gives every item of the order that date, its SIF
// and the traceability code built from both. That write goes with the raw material's: in the
// transaction of the save that posted the row (the raw-material editor's), or in one of the
// post's own; a refused or failed save changes no item.

#include "order/TAba.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QGroupBox>
#include <optional>

class QAction;
class QMenu;

namespace pcp {

namespace ui {
class Translator;
}

class TF_ProgramacaoOrdemProducaoDetalheMateria;

class TAbaMateriaPrima : public TAba {
    Q_OBJECT
public:
    explicit TAbaMateriaPrima(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaMateriaPrima() override;

    // --- data sets
    db::Query* Q_MateriaPrima;
    db::UpdateSql* Upd_MateriaPrima;
    db::DataSource* DS_MateriaPrima;
    db::Query* Q_MateriaPrimaManual;
    db::UpdateSql* Upd_MateriaPrimaManual;
    db::DataSource* DS_MateriaPrimaManual;
    db::Query* Q_DataAbateItem;   // the order's items' slaughter dates: items per date, dates in all
    db::Query* Q_QtdePesada;      // the order's manual weighings of one product
    db::Query* Q_VerificaFichaTecnica; // the order's item products without a technical sheet

    // --- controls
    ui::GridView* cxGrid3DBTableView1;
    ui::ToolButton* b_addMateria;
    ui::ToolButton* b_modificaMateria;
    ui::ToolButton* b_excluiMateria;
    QWidget* pnlAtualizaMateriaPrima;
    ui::ToolButton* B_AtualizaMateriaPrima;
    QGroupBox* gbMateriaPrimaManual;
    ui::GridView* cxGridMateriaPrimaManual;
    ui::ToolButton* btnAdicionaMateriaPrimaManual;
    ui::ToolButton* btnExcluiMateriaPrimaManual;
    QMenu* PopupMenuMateria;
    QAction* AdicionaMateria1;
    QAction* ModificaMateria1;
    QAction* ExcluiMateria1;
    QMenu* PopupMenuMateriaManual;
    QAction* AdicionaManual1;
    QAction* ExcluiManual1;
    ui::Translator* siLang_TabMateriaPrima;

    // --- commands; `sobra`: run from the leftovers tab (the editor in leftover mode)
    void b_addMateriaClick(bool sobra = false);
    void b_modificaMateriaClick(bool sobra = false);
    void b_excluiMateriaClick(bool sobra = false);
    void btnAdicionaMateriaPrimaManualClick();
    void btnExcluiMateriaPrimaManualClick();
    // Regenerates the raw materials from the technical sheets of the order's items, once confirmed,
    // for an order not running in production control whose item products all have a sheet.
    void B_AtualizaMateriaPrimaClick();

    // --- operations
    // Deboning weighings exist for the raw material.
    bool existePesagemDesossa(double idOrdemProducao);
    // Some item of the order serves a sales order whose slaughter destination demands the
    // slaughter date.
    bool ExigeDataAbate(double idTabelaPcp);
    // Slaughter lots are listed on the raw material.
    bool ExisteLoteAbateMateria(double idOrdemProducao);
    // What is left of a traced reception item: its weight received minus its weight consumed by
    // orders (returns not counted); 0 for an item without entries or one the reception ignores.
    double SaldoRastreamento(double idRecepcaoItemRastreado);
    // The codes of the order's item products without a technical sheet, in code order
    // (Q_VerificaFichaTecnica; the inputs tab asks it too).
    QStringList VerificaFichaTecnica();
    // Rebuilds the generated raw materials on the server and reads them again; an order being
    // edited takes their total quantity.
    void atualizaMateriaPrima();
    // The statement listing traced reception items with that balance ("ID Rastreamento",
    // "Produto", "Descrição", "SIF", "Tipo Doc", "Documento", "Data Produção", "Data Validade",
    // "Lote", "Saldo"), for the items `condicao` picks: a fixed condition of the calling code on
    // the item I, its values bound.
    static QString SqlRastreamento(const QString& condicao);

    // Opens the order's raw materials (`sobra` 1: its leftovers), then its manual weighings.
    void AbreMateriaPrima(int sobra);
    // Reopens them, back on the current row.
    void ReabreMateriaPrima();
    // The SIF of the current raw material (null when none is shown or it has none).
    db::Variant SifAtual() const;
    // Opens the raw material `idOrdemProducao` for alteration, when the alter command may run.
    void AlteraMateriaPrima(const db::Variant& idOrdemProducao);

    // --- events of Q_MateriaPrima
    void Q_MateriaPrimaAfterOpen();
    void Q_MateriaPrimaBeforeInsert();
    void Q_MateriaPrimaAfterInsert();
    void Q_MateriaPrimaBeforePost();
    void Q_MateriaPrimaAfterPost();
    void Q_MateriaPrimaBeforeDelete();
    void Q_MateriaPrimaAfterDelete();
    // --- events of Q_MateriaPrimaManual
    void Q_MateriaPrimaManualAfterOpen();
    void Q_MateriaPrimaManualAfterInsert();
    void Q_MateriaPrimaManualBeforePost();
    void Q_MateriaPrimaManualAfterPost();
    void Q_MateriaPrimaManualAfterDelete();

    // --- hooks
    void Criada() override;
    void AbreDados() override;

private:
    void criaDados();
    void criaControles();
    void traduz();
    db::Field& materia(const QString& name) const;
    TF_ProgramacaoOrdemProducaoDetalheMateria* editorMateria() const;
    bool modoSobra() const;
    // A refusal: the message (a box with its own title), then the silent abort.
    [[noreturn]] void recusa(const QString& texto, ui::MsgType tipo);
    [[noreturn]] void recusaBox(const QString& texto, const QString& titulo, ui::MsgType tipo);
    // The slaughter data the items take once the raw material posted is stored.
    struct DadosAbate {
        db::Variant dataAbate;
        db::Variant sif;
    };
    std::optional<DadosAbate> dadosAbateItens_;
    void AtualizaAbateItens(const DadosAbate& dados);
    void ReabreItensAoFimDaTransacao();
    // With raw materials located in deboning (the list's production parameters), a production
    // order running in production control is refused (ui::Abort after the message).
    void LocalizaMateriaPrimaDesossa();
    // Stores the order header before a command adds to it or takes from it.
    void gravaCabecalho();
    // Writes the cached change of `q` at once when no save surrounds the post or delete.
    void gravaSozinho(db::Query* q, bool excluindo);
};

} // namespace pcp

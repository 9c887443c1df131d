#pragma once
// The order editor's tab "I&tens a Produzir" ("Destino" for reclassification): the products the
// order makes, one row of OLVEN_PCP.ITEM_TABELA_PCP each, in Q_ItemTabelaPCP.
//
// Rows are added and changed through the item editor, whose edited record is this very data
// set, or in the grid's quantity cell; the set's events guard them whichever screen posts. Every
// stored item is applied at once, together with the order header's save and the label
// registration's audit line, in one transaction: the item editor's save when it runs one, else
// the post's own. Deleting, the box tare of the selected items and the grid's selection commands
// are the tab's own commands.

#include "order/TAba.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/toolbar.h"

#include <QColor>

class QAction;
class QMenu;

namespace pcp {

namespace ui {
class Translator;
}

class TF_DetailGrid5;

class TAbaItensProduzir : public TAba {
    Q_OBJECT
public:
    explicit TAbaItensProduzir(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaItensProduzir() override;

    // --- data sets
    db::Query* Q_ItemTabelaPCP;
    db::UpdateSql* Upd_ItemTabelaPCP;
    db::DataSource* DS_ItemTabelaPCP;
    db::Query* Q_Verifica_Item;   // the order's stored items, newest first
    db::Query* Q_Lote;            // a lot parameter by number, company, operation and leftover flag
    db::Query* Q_qtdProduzida;    // produced quantity of the order's items of one product
    db::Query* Q_ValidaFormaPgtoOvDestino; // a sales order's prepayment and its advance payments
    db::Query* Q_ValidaValorAdiantamento;  // the advance a sales order asks, per product
    db::Query* Q_ValidaValorAdPago;        // the advance paid for a sales order

    // --- controls
    ui::GridView* cxGrid1DBBandedTableView1;
    ui::ToolButton* b_addItem;
    ui::ToolButton* b_modificaItem;
    ui::ToolButton* b_excluiItem;
    ui::ToolButton* btnAlterarTara;
    ui::ToolButton* b_imprime_etiqueta;
    ui::ToolButton* btnSelecionarTodos;
    ui::ToolButton* btnDesmarcarTodos;
    ui::ToolButton* btnInverterSelecao;
    QMenu* PopupMenuItens;
    QAction* AdicionaItem1;
    QAction* ModificaItem1;
    QAction* ExcluiItem1;
    QAction* ImprimirItem1;
    QAction* ConsultaItens1;
    ui::Translator* siLang_TabItensProduzir;

    // --- item memory (reset at every show of the editor)
    bool alterou_Item = false;
    // "b_addItem" while the add command runs: only then may a row be inserted.
    QString sender_insert;
    db::Variant distribuiProducaoOrdemVenda;
    // True from the set's before-insert until the next edit or open.
    bool inserindo = false;
    db::Variant quantidade_anterior;
    db::Variant Registro_Rotulo_Anterior;
    db::Variant vIdOrdemVenda;
    db::Variant vEmpresaOrdemVenda;
    // Whether the item editor's sales-order edit, its label and its search may change the item
    // being edited (decided as the item enters edit).
    bool ordemVendaEditavel = true;
    // The item editor is showing: set by it while it shows. The checks of the fields only that
    // screen edits run only then; a post from the grid skips them.
    bool editorItemExibido = false;

    // --- commands
    void b_addItemClick();
    void b_modificaItemClick();
    void b_excluiItemClick();
    void btnAlterarTaraClick();
    void btnSelecionarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterSelecaoClick();
    // The identification label of each selected item's product, in selection order (TImpressaoEtiqueta).
    void b_imprime_etiquetaClick();
    // With the order's slaughter lot required on labels: the order must have slaughter lots and
    // every raw material one; otherwise the user is told and the command stops (ui::Abort).
    void ValidaLoteAbateEtiqueta();

    // The next production priority of a product in an order: the highest priority of the order's
    // other items of that product, plus 1 (1 when none has one).
    int geraPrioridadeProducao(double idTabelaPcp, double idItemTabelaPcp, double sequencialProduto);

    // Reopens the items, back on the current one.
    void ReabreItens();

    // No other item of order `idTabelaPcp` than `idItemTabelaPcp` makes the product with this
    // production priority.
    bool ValidaPrioridadeProducao(const db::Variant& idTabelaPcp, const db::Variant& idItemTabelaPcp,
                                  const db::Variant& sequencialProduto, const db::Variant& prioridade);
    // The allocation of the item being edited or inserted: TOTAL_ALOCADO (what production took on
    // for its sales order and product, with this item's new quantity) and SALDO_CONTRATO (what is
    // left to schedule). The sales order is the order's, else the item's; none gives 0 and 0.
    void AtualizaValoresItem();
    // The slaughter lot number of the order's raw material with the lowest id that has a lot,
    // at least two digits ("07"), never cut; empty when none has one.
    QString NumeroLoteAbateOrdem(const db::Variant& idTabelaPcp);

    // The grid's sales-order cell: a typed value is written into the item (empty clears it);
    // the button (F3) searches the sales orders of the item's product, only when the order has
    // none of its own. Both put the item in edit and recompute its allocation.
    void cxGrid1DBBandedTableView1OrdemVendaValidate(const db::Variant& valor);
    // A shift box of the grid changed to `valor` on the current item: refused (back to 0) unless
    // the order carries shift `turno` (1..4); else the item is stored at once and stays in edit.
    void TurnoItemChange(int turno, const db::Variant& valor);
    void cxGrid1DBBandedTableView1OrdemVendaButtonClick();

    // The order shown by the editor runs in production control: its start/stop history has a
    // running row (situation A, started, not ended). Only answers; the caller tells the user.
    bool OrdemAtivaControleProducao();
    // The process rules of a row of the order, an item or (`materiaPrima`) a raw material, whose
    // process field is `idProcesso`: on a line without production stages, or for a leftover
    // (`modoSobra`), the process is cleared. Otherwise the process is required, must be one of
    // the line's, and must belong to the process group of the order's other rows: the lowest
    // group of the raw materials' processes and of the items' processes, leaving out the row
    // itself (`idLinhaPropria`, its key) among its own kind. For an item (product
    // `sequencialProduto`) whose process follows, in its group, a step with automatic exit
    // weighing, the product's technical sheet must list exactly one raw material. A refusal
    // tells the user and throws ui::Abort.
    void ValidaRegrasProcesso(db::Field& idProcesso, bool materiaPrima, const db::Variant& idLinhaPropria,
                              bool modoSobra, const db::Variant& sequencialProduto);

    // --- events of Q_ItemTabelaPCP
    void Q_ItemTabelaPCPBeforeOpen();
    void Q_ItemTabelaPCPAfterOpen();
    void Q_ItemTabelaPCPBeforeInsert();
    void Q_ItemTabelaPCPAfterInsert();
    void Q_ItemTabelaPCPBeforeEdit();
    // The checks before an item is stored, in their order; each refusal tells the user and
    // aborts the post (ui::Abort), one raises an error for the application handler.
    void Q_ItemTabelaPCPBeforePost();
    void Q_ItemTabelaPCPAfterPost();
    void Q_ItemTabelaPCPAfterDelete();

    // Text colour of a cell by the item's situation.
    QColor corCelula(const db::RowView& row, int column) const;

    // --- hooks
    void Criada() override;
    void AbreDados() override;
    void SituacaoAplicada(bool livre) override;
    void Fechando() override;

private:
    void criaControles();
    void criaDados();
    void traduz();
    // The item row being edited or shown.
    db::Field& item(const QString& name) const;
    // Writes the audit line of a changed label registration of the stored item.
    void GravaLogRegistroRotulo();
    // The walk of the tare dialog's value over the selected items.
    void aplicaTara(const QList<int>& linhas, const db::Variant& tara);
    // The item editor's product, lot and "new" controls, open for an add or alter.
    void liberaEntradaEditor(TF_DetailGrid5* editorItem);
    // The sales-order rule of the item being edited (see ordemVendaEditavel).
    bool permiteAlterarOrdemVenda();
    // The sales-order checks of a stored item (prepayment, advance, distribution, counter-mark),
    // then its allocation.
    void ValidaOrdemVenda();
    // The sales order the sales-order checks and the allocation work on: the order's, else the
    // item's; its company and that company's distribution flag go to the screen memory.
    db::Variant ordemVendaDoItem();
    // A refusal: the message, then ui::Abort.
    [[noreturn]] void recusa(const QString& texto, ui::MsgType tipo);
    [[noreturn]] void recusaBox(const QString& texto, const QString& titulo);
    // The item's stored produced quantity is reset together with its save (its product changed).
    bool zeraQuantidadeProduzida_ = false;
};

} // namespace pcp

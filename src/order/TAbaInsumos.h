#pragma once
// The order editor's tab "&Outros Insumos": the order's inputs (packaging and other consumables),
// rows of OLVEN_PCP.ITEM_TABELA_PCP_INSUMO, in Q_Insumos. The joint-production tab
// (TAbaOutrosInsumosConjunto) shows the same data set with the same commands; this class owns the
// data set, its statements, its events and the commands of both.
//
// Inputs come from the technical sheets of the order's items, rebuilt on the server
// (atualizaInsumos: after an item is stored or deleted, on demand, at the end of production), and
// from the inputs dialog, which inserts into Q_Insumos; the checks before an input is stored run
// in the data set's events, whichever screen posts. A stored input is applied at once.
//
// The list is aggregated: inputs not bound to a closing record one per row, those bound to one
// (closing while production is in elaboration) summed per product and material under the key 0.
// Such a row stands for every input it sums: a change of "Descartar", "Espécie" or "Requisição"
// is written to each of them, and deleting it deletes the manual inputs among them.

#include "order/TAba.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QColor>
#include <QLabel>

class QAction;
class QMenu;

namespace pcp {

namespace ui {
class Translator;
}

class TAbaInsumos : public TAba {
    Q_OBJECT
public:
    explicit TAbaInsumos(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaInsumos() override;

    // --- data sets
    db::Query* Q_Insumos;
    db::UpdateSql* upd_Insumos;
    db::DataSource* DS_Insumos;

    // --- controls
    ui::GridView* cxGridDBTableView1;
    QWidget* pnlBotoesInsumo;          // add and delete, hidden while the inputs cannot be computed
    ui::ToolButton* b_adicionarInsumo;
    ui::ToolButton* b_excluirInsumo;
    ui::ToolButton* b_AtualizaInsumos;
    QWidget* pnlEncerramentoInsumos;
    ui::DBLookupComboBox* cmbSituacaoParcial;
    QWidget* pnlMensagemInsumo;
    QLabel* lblMensagem;
    QMenu* PopupMenuInsumos;
    QAction* AdicionaInsumo1;
    QAction* ModificaInsumo1;
    QAction* ExcluiInsumo1;
    ui::Translator* siLang_TabInsumos;

    // --- operations
    // Rebuilds the order's inputs from its items' technical sheets on the server (`encerrando`:
    // at the end of production) and reads them again. Inside an open transaction the rebuild joins
    // it and the list is read once it ends; otherwise the rebuild is committed on its own.
    void atualizaInsumos(bool encerrando);
    // The order `idFicha` has an item of the product.
    bool verificaProdutoExisteFicha(double sequencialProduto, double idFicha);
    // The order `idFicha` already has an input of the material for the product (no product: 0).
    bool verificaMaterialExisteFicha(double codigoMaterial, double idFicha, double sequencialProduto);
    // Opens the order's inputs with those of the closing record `idEncerramento` (0: of every one).
    void AbreInsumos(const db::Variant& idEncerramento);
    // Reads them again under the same closing choice, back on the current row.
    void ReabreInsumos();
    // The closing choice the inputs were opened with (0: every closing record).
    db::Variant encerramentoSelecionado() const { return encerramento_; }

    // --- commands of both inputs tabs
    void b_adicionarInsumoClick();
    void b_AtualizaInsumosClick();
    void b_excluirInsumoClick();

    // --- events of Q_Insumos
    void Q_InsumosAfterOpen();
    void Q_InsumosAfterInsert();
    void Q_InsumosBeforePost();
    void Q_InsumosAfterPost();
    void Q_InsumosAfterScroll();

    // Text colour of a row: discarded grey, manual blue, changeable green, others black.
    static QColor corLinha(const db::RowView& row);
    // Columns, editing, colours and legend of a grid over Q_Insumos (this tab's and the joint
    // tab's); `legenda` receives the colour legend.
    void preparaGrade(ui::GridView* grade, QWidget* legenda);

    // --- hooks
    void Criada() override;
    void AbreDados() override;
    void PaginaAtivada() override;
    void Fechando() override;

private:
    void criaDados();
    void criaControles();
    void traduz();
    db::Field& insumo(const QString& name) const;
    // One of the inputs tabs is the current page.
    bool abaInsumosAtual() const;
    // The grid of the inputs tab shown as the current page.
    ui::GridView* gradeAtual() const;
    // The grids over Q_Insumos.
    QList<ui::GridView*> grades() const;
    // Shows the inputs (empty message) or, with a message, hides them behind it, on both tabs.
    void mostraMensagem(const QString& texto);
    // "Requisição" editable on the current row only when it is not packaging.
    void ajustaRequisicao();
    // The focus leaves the order's line field before a command runs.
    void saiCampoLinha();
    // The order's line: what the defaults and the checks read of it.
    struct Linha {
        db::Variant id, descricao, empresa, objetoCusto, almoxarifadoInsumo, contaConsumo;
    };
    Linha linha() const;
    [[noreturn]] void recusa(const QString& texto, ui::MsgType tipo, bool cancela);
    // Writes the cached change of Q_Insumos at once when no save surrounds the post.
    void gravaSozinho();
    // Reads the inputs again once the open transaction ends.
    void reabreAoFimDaTransacao();

    db::Variant encerramento_ = db::Variant(0);
    bool reabrirAoFim_ = false;
};

} // namespace pcp

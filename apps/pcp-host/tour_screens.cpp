// The screens of the tour, one line each (see tour.h). A screen added to the module is pictured
// by adding its line here.

#include "tour.h"

#include "data/TF_Erro.h"
#include "data/app_error.h"
#include "data/TF_ProcessarContabilizacaoInconsistencia.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "dialogs/TF_ControleProducaoMotivo.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerrar.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoInsumosSemEstoque.h"
#include "host/module.h"
#include "order/TAbaFechamento.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaMixCorte.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "framework/TF_PesquisaMultiplaSelecao5.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>

namespace pcp::tour {

namespace {

// Conditions picking the demo orders (over tabela_pcp t and linha_producao l).
const QString deboning = QStringLiteral("l.tipo_processo = 'D' AND l.utiliza_mix_corte = 0");
// Situation 'A'; Tour::ordem maps it to RadioButton1.
const QString open = QStringLiteral("t.situacao = 'A'");
// An open order without a schedule date, on the list's grid.
const QString generic = QStringLiteral("t.situacao = 'A' AND t.data_programacao IS NULL");
// Open, not released, not ended: every command of the editor is offered.
const QString editable =
    QStringLiteral("t.situacao = 'A' AND t.liberado = 0 AND t.data_encerramento IS NULL AND t.data_fechamento IS NULL");

// Each side is wrapped in parentheses, so an OR inside either side keeps its meaning: both("a OR
// b", "c") gives "(a OR b) AND (c)".
QString both(const QString& a, const QString& b)
{
    return QStringLiteral("(%1) AND (%2)").arg(a, b);
}

// The list on the line and day of the first order meeting `condition`, each of its tabs.
std::function<void(Tour&)> listTabs(const QString& condition)
{
    // The condition is captured by value because the returned step runs later, long after this
    // function has returned.
    return [condition](Tour& t) {
        t.ordem(t.ordemDemo(condition));
        // One picture per visible, enabled page of the list's PageControl1, with no prefix.
        t.tabs(t.lista(), *t.lista().PageControl1);
    };
}

// The order editor on the first order meeting `condition`, each of its tabs.
std::function<void(Tour&)> editorTabs(const QString& condition)
{
    // t is captured by reference by the editor script. That script runs inside Tour::editor,
    // during this very call, so the Tour is still alive when it does.
    return [condition](Tour& t) {
        t.editor(t.ordemDemo(condition), [&](TF_ProgramacaoOrdemProducaoDetalhe& e) { t.tabs(e, *e.PageControl1); });
    };
}

// A modal screen opened by `command` of the editor on the first order meeting `condition`:
// pictured, with one picture per page of the tab widget `pages` returns (when it returns one).
template <class Dialog>
std::function<void(Tour&)> editorDialog(const QString& condition,
                                        std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)> command,
                                        std::function<QTabWidget*(Dialog&)> pages = {})
{
    // All three arguments are copied into the step, since the table keeps it long after this call.
    return [=](Tour& t) {
        t.editor(t.ordemDemo(condition), [&](TF_ProgramacaoOrdemProducaoDetalhe& e) {
            // This script is queued inside the editor's script, after the editor has taken its
            // own. The dialog that command opens is therefore the next modal show, and it takes
            // this one.
            t.modal([&](QDialog& d) {
                auto* dialog = qobject_cast<Dialog*>(&d);
                // A failed cast, or no pages function, gives a single picture of the whole dialog.
                // With Dialog = QDialog the cast always succeeds, so only pages decides.
                QTabWidget* tabs = dialog && pages ? pages(*dialog) : nullptr;
                if (tabs) t.tabs(d, *tabs);
                else t.shot(d);
            });
            command(e);
        });
    };
}

// A modal screen opened by `command` of the list on the first order meeting `condition`.
std::function<void(Tour&)> listDialog(const QString& condition, std::function<void(TF_ProgramacaoOrdemProducao&)> command)
{
    // The picture script is queued before the command runs, so the first modal show the command
    // makes takes it.
    return [=](Tour& t) {
        t.ordem(t.ordemDemo(condition));
        t.modal([&](QDialog& d) { t.shot(d); });
        command(t.lista());
    };
}

} // namespace

// The table is built on the first call and kept for the rest of the program. The free run() walks
// it once per language.
const std::vector<Screen>& screens()
{
    static const std::vector<Screen> table{
        // The scheduling list.
        {"lista", "Scheduling list", listTabs(both(deboning, open))},
        {"lista-industrializados", "Scheduling list, industrialized line", listTabs(both(QStringLiteral("l.tipo_processo = 'I'"), open))},

        // The order editor, one order of each kind of line, every tab.
        {"editor-desossa", "Order editor, deboning", editorTabs(both(deboning, open))},
        {"editor-mix", "Order editor, deboning by mix of cuts", editorTabs(QStringLiteral("l.utiliza_mix_corte = 1"))},
        {"editor-abate", "Order editor, slaughter and offal", editorTabs(QStringLiteral("l.tipo_processo = 'M'"))},
        {"editor-tendal", "Order editor, quartering", editorTabs(QStringLiteral("l.tipo_processo = 'T'"))},
        {"editor-embutidos", "Order editor, sausages", editorTabs(QStringLiteral("l.tipo_processo = 'E'"))},
        {"editor-industrializados", "Order editor, industrialized", editorTabs(QStringLiteral("l.tipo_processo = 'I'"))},
        {"editor-beneficiamento", "Order editor, external processing", editorTabs(QStringLiteral("l.tipo_processo = 'B'"))},
        {"editor-encerrada", "Order editor, closed order", editorTabs(QStringLiteral("t.data_fechamento IS NOT NULL"))},

        {"editor-nova", "Order editor, a new order",
         [](Tour& t) {
             // Positions the list on a deboning order first; the picture script then serves the
             // modal show that B_NovoClick leads to.
             t.ordem(t.ordemDemo(both(deboning, open)));
             t.modal([&](QDialog& d) { t.shot(d); });
             t.lista().B_NovoClick();
         }},

        // The order editor's dialogs.
        {"item", "Item editor",
         editorDialog<TF_ProgramacaoOrdemProducaoDetalheItem>(
             both(deboning, editable), [](TF_ProgramacaoOrdemProducaoDetalhe& e) { Tour::click(*e.TabItensProduzir->b_modificaItem); },
             [](TF_ProgramacaoOrdemProducaoDetalheItem& d) { return d.PgControlDetalhes; })},
        {"materia-prima", "Raw-material editor",
         editorDialog<TF_ProgramacaoOrdemProducaoDetalheMateria>(
             both(deboning, editable), [](TF_ProgramacaoOrdemProducaoDetalhe& e) { Tour::click(*e.TabMateriaPrima->b_modificaMateria); })},
        {"pesagem-manual", "Manual weighing of a raw material",
         editorDialog<QDialog>(both(deboning, editable), [](TF_ProgramacaoOrdemProducaoDetalhe& e) {
             // Tour::click throws, naming the button, when the order does not offer the command;
             // that message becomes the screen's reason in the index.
             Tour::click(*e.TabMateriaPrima->btnAdicionaMateriaPrimaManual);
         })},
        {"insumo", "Input of an order",
         editorDialog<QDialog>(both(deboning, editable), [](TF_ProgramacaoOrdemProducaoDetalhe& e) {
             // The condition editable is used so the add-input command is enabled.
             Tour::click(*e.tbInsumos->b_adicionarInsumo);
         })},
        {"tara", "Tare of the items",
         editorDialog<QDialog>(both(deboning, editable), [](TF_ProgramacaoOrdemProducaoDetalhe& e) {
             // Here the tare dialog is pictured whole, with no pages function given.
             Tour::click(*e.TabItensProduzir->btnAlterarTara);
         })},

        {"mix-corte", "Mix of cuts of an order",
         editorDialog<QDialog>(both(QStringLiteral("l.utiliza_mix_corte = 1"), editable), [](TF_ProgramacaoOrdemProducaoDetalhe& e) {
             // Picks an editable order on a line using the mix of cuts, so the button on
             // TabMixCorte is offered.
             Tour::click(*e.TabMixCorte->SpeedButton4);
         })},

        {"pesquisa", "Search (products, from the item editor)",
         [](Tour& t) {
             // Three nested shows: the editor takes the editor script, the item editor takes the
             // outer modal script, and the search takes the inner one. The inner one is queued
             // inside the item editor's script just before b_produto is clicked, so it is next in
             // line.
             t.editor(t.ordemDemo(both(deboning, editable)), [&](TF_ProgramacaoOrdemProducaoDetalhe& e) {
                 t.modal([&](QDialog& item) {
                     t.modal([&](QDialog& d) { t.shot(d); });
                     auto* editorItem = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheItem*>(&item);
                     // If some other dialog took the script, the throw reaches Tour::showModal,
                     // which closes that dialog and passes the error on, and the text becomes the
                     // screen's reason.
                     if (!editorItem) throw std::runtime_error("the item editor did not open");
                     Tour::click(*editorItem->b_produto);
                 });
                 Tour::click(*e.TabItensProduzir->b_addItem);
             });
         }},
        {"encerramentos", "Closings of an order",
         [](Tour& t) {
             // The closings dialog is built directly over the editor rather than shown modally.
             // shot() shows it, and it is destroyed when the script's scope ends.
             t.editor(t.ordemDemo(both(QStringLiteral("l.permite_fechar_op_elaboracao = 1"), open)),
                      [&](TF_ProgramacaoOrdemProducaoDetalhe& e) {
                          TF_ProgramacaoOrdemProducaoDetalheEncerrar d(e);
                          t.shot(d);
                      });
         }},

        // The list's dialogs.
        {"copiar", "Copy orders", listDialog(both(deboning, generic), [](TF_ProgramacaoOrdemProducao& l) { l.b_copiarClick(); })},
        {"ordem-mae", "Mother order", listDialog(both(deboning, generic), [](TF_ProgramacaoOrdemProducao& l) { l.btnOPMaeClick(); })},
        {"ordem-mae-membros", "Mother order with its member orders",
         [](Tour& t) {
             // The mother order of the demo order with the most items that has one, from its row
             // in the list.
             const qint64 membro = t.ordemDemo(both(QStringLiteral("t.id_tabela_pcp_mae IS NOT NULL"), QStringLiteral("l.tipo_processo = 'D'")));
             // The mother id is read before the list moves. ordem(membro) brings the list to the
             // member's line and day, where the mother's row is then sought as ID_TABELA_PCP with
             // TABELA_MAE = 1.
             const db::Variant mae = t.db().scalar(QStringLiteral("SELECT id_tabela_pcp_mae FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                                                   {{QStringLiteral("id"), membro}});
             t.ordem(membro);
             TF_ProgramacaoOrdemProducao& l = t.lista();
             if (!l.MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {mae, db::Variant(1)}))
                 throw std::runtime_error("the mother order is not in the list");
             // The mother-order editor is pictured page by page through its pgItens tabs.
             t.modal([&](QDialog& d) {
                 auto* editor = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheMae*>(&d);
                 if (!editor) throw std::runtime_error("the mother-order editor did not open");
                 t.tabs(d, *editor->pgItens);
             });
             // Clicked through Tour::click, so a disabled "Altera" throws with its caption instead
             // of doing nothing.
             Tour::click(*l.B_Altera);
         }},
        {"consumo-insumos", "Consumption of inputs",
         listDialog(both(deboning, QStringLiteral("t.data_encerramento IS NOT NULL AND t.data_fechamento IS NULL AND EXISTS "
                                                  "(SELECT 1 FROM olven_pcp.item_tabela_pcp_insumo n WHERE n.id_tabela_pcp = t.id_tabela_pcp)")),
                    [](TF_ProgramacaoOrdemProducao& l) { l.B_InsumosClick(); })},
        {"consumo-pesquisa", "Consumption of inputs, search",
         [](Tour& t) {
             // The consumption dialog is built directly and filled by hand rather than opened by a
             // command.
             t.ordem(t.ordemDemo(both(deboning, QStringLiteral("t.data_encerramento IS NOT NULL AND t.data_fechamento IS NULL"))));
             TF_ConsumoInsumosOrdemProducao c(&t.lista());
             // The period runs from seven days before the order's schedule date up to that date,
             // so a schedule day of the 10th gives the 3rd through the 10th.
             const QDate dia = t.lista().MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value().toDateTime().date();
             c.carregaLinhas(t.lista().MainTable->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat());
             c.edtPeriodoIni->setValue(dia.addDays(-7));
             c.edtPeriodoFin->setValue(dia);
             c.cbxPendente->setChecked(true);
             t.shot(c);
         }},
        {"impressao", "Order printout", listDialog(both(deboning, generic), [](TF_ProgramacaoOrdemProducao& l) { l.B_PrintClick(); })},
        {"filtro", "Filter", listDialog(both(deboning, generic), [](TF_ProgramacaoOrdemProducao& l) { l.B_FiltroClick(); })},

        // Small dialogs of the end, release and activation commands.
        {"data-encerramento", "End date",
         [](Tour& t) {
             // The end-date field is set to today so the picture shows a filled-in date.
             TF_ProgramacaoOrdemProducaoDetalheEncerramento d(&t.lista());
             d.edtDataEncerramento->setValue(QDate::currentDate());
             t.shot(d);
         }},
        {"motivo", "Reason for stopping production",
         [](Tour& t) {
             // Built over the list and shown by shot() alone; no command opens it.
             TF_ControleProducaoMotivo d(&t.lista());
             t.shot(d);
         }},
        {"permissao-liberacao", "Release permission (login)",
         [](Tour& t) {
             TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao d(&t.lista());
             t.shot(d);
         }},
        {"sem-estoque", "Inputs without stock",
         [](Tour& t) {
             // The rows a refused closing leaves, made in a transaction of their own that is rolled back.
             db::Database& d = t.db();
             // Each demo row asks for round(stock × 1.4 + 20), always more than the stock: a stock
             // of 10 asks for 34. At most three rows are inserted, and the transaction is rolled
             // back on both paths.
             d.startTransaction();
             try {
                 d.exec(QStringLiteral(
                     "INSERT INTO olven_pcp.temp_item_consumo_sem_estoque (codigo_material, descricao, codigo_almoxarifado, "
                     "codigo_unidade_medida, qtde, qtde_estoque) "
                     "SELECT m.codigo_material, m.nome, s.codigo_almoxarifado, m.codigo_unidade_medida, round(s.quantidade * 1.4 + 20), "
                     "s.quantidade FROM olven_mat.saldo_estoque s JOIN olven_mat.material m ON m.codigo_material = s.codigo_material "
                     "WHERE s.codigo_empresa = pkg_olven.get_empresa() AND s.quantidade > 0 ORDER BY m.codigo_material LIMIT 3"));
                 TF_ProgramacaoOrdemProducaoInsumosSemEstoque dialog(&t.lista());
                 // The dialog checks for inputs without stock before the picture script is queued.
                 // The script is queued just before the dialog's own showModal, which is then the
                 // show that takes it.
                 dialog.VerificaInsumosSemEstoque();
                 t.modal([&](QDialog& shown) { t.shot(shown); });
                 dialog.showModal();
             } catch (...) {
                 // On failure the inserted rows are rolled back before the exception reaches
                 // Tour::run.
                 d.rollback();
                 throw;
             }
             d.rollback();
         }},
        {"lotes-abate", "Multiple selection (slaughter lots)",
         [](Tour& t) {
             // The picture script is queued before Open, so the show that Open leads to takes it.
             // The query reads the lots directly.
             TF_PesquisaMultiplaSelecao5 p(&t.lista());
             t.modal([&](QDialog& d) { t.shot(d); });
             p.Open(QStringLiteral("SELECT L.ID_LOTE_ABATE \"Código\", L.NUMERO_LOTE \"Número Lote\", L.SEQUENCIA \"Sequência\" "
                                   "FROM OLVEN_PEC.LOTE_ABATE L ORDER BY 1"),
                    1);
         }},
        {"inconsistencias", "Accounting inconsistencies",
         [](Tour& t) {
             // Built directly over the list and pictured with no data loaded.
             TF_ProcessarContabilizacaoInconsistencia d(&t.lista());
             t.shot(d);
         }},
        {"erro", "Error screen",
         [](Tour& t) {
             // The list is made first, so the error screen opens over a shown list. The queued
             // script serves the modal show that the translated error leads to.
             t.lista();
             t.modal([&](QDialog& d) { t.shot(d); });
             F_Erro->Translate(std::make_exception_ptr(AppError(QStringLiteral("A ordem de produção está encerrada."))));
         }},
    };
    // The same static table is returned on every call.
    return table;
}

} // namespace pcp::tour

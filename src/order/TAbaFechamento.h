#pragma once
// The order editor's tab "Fe&chamento": what the order produced and what raw material it
// consumed. Its inner pages are "Itens Produzidos" (the typed production of manual products and
// the yield rows above, the weighed production below) and "Matéria-Prima Consumida".
//
//   Q_FechamentoAutomatico  items whose production arrives as lots (read only)
//   Q_FechamentoManual      items whose production is typed here (applied at once after each
//                           post, through upd_FechamentoManual), then the yield rows of the
//                           order's family, stored when production ends (TEncerramentoParcial)
//   Q_PesadaSaidaDesossa    the order's output weight, which the complementary yields share
//   Q_MPConsumida           the deboning weighings of the order by process and product
//
// The commands on the tab's right (end or reactivate production, consumption of inputs) are
// TEncerramentoParcial's work; the tab only holds the buttons.

#include "order/TAba.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QColor>
#include <QTabWidget>

class QSplitter;

namespace pcp {

namespace ui {
class Translator;
}

class TAbaFechamento : public TAba {
    Q_OBJECT
public:
    explicit TAbaFechamento(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaFechamento() override;

    // --- data sets
    db::Query* Q_FechamentoAutomatico;
    db::DataSource* DS_FechamentoAutomatico;
    db::Query* Q_FechamentoManual;
    db::UpdateSql* upd_FechamentoManual;
    db::DataSource* DS_FechamentoManual;
    db::Query* Q_PesadaSaidaDesossa;
    db::Query* Q_MPConsumida;
    db::DataSource* DS_MPConsumida;

    // --- controls
    QTabWidget* pgFechamento;
    QWidget* tbItensProduzidos;
    QSplitter* Splitter1;
    QWidget* gbManual;
    QWidget* gbAutomatico;
    ui::GridView* cxTableViewFechamentoManual;
    ui::GridView* cxTableViewFechamentoAutomatico;
    QWidget* tbMPConsumida;
    ui::GridView* cxGridMPConsumida;
    QWidget* pnlBotoesFechamento;
    ui::ToolButton* b_EncerrarFechamento;
    ui::ToolButton* SpeedButton2;
    ui::Translator* siLang_TabFechamento;

    // Reads the whole tab again for the order shown and lays it out by what it holds.
    void AtualizaAbaFechamento();
    // Expands every group of the tab's grids.
    void ExpandeGrupos();

    // --- events of Q_FechamentoManual
    void Q_FechamentoManualAfterOpen();
    void Q_FechamentoManualBeforePost();
    void Q_FechamentoManualAfterPost();
    void Q_FechamentoManualAfterScroll();

    // Text colour of a manual row: blue for typed items, green for yield rows.
    static QColor corLinha(const db::RowView& row);

    // The reads of AtualizaAbaFechamento as they are sent (the benchmark runs them raw).
    static QString sqlFechamentoAutomatico();
    static QString sqlFechamentoManual();
    static QString sqlPesadaSaidaDesossa();
    static QString sqlMPConsumida();

    // --- hooks
    void Criada() override;
    void PaginaAtivada() override;
    void Fechando() override;

private:
    void criaDados();
    void criaControles();
    void traduz();
    db::Field& manual(const char* name) const;
    [[noreturn]] void recusa(const QString& texto);
};

} // namespace pcp

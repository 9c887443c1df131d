#include "scheduling/TAbaIndustrializados.h"

#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <vector>

namespace pcp {

TAbaIndustrializados::TAbaIndustrializados(TF_ProgramacaoOrdemProducao& lista) : QObject(&lista), lista_(lista)
{
    setObjectName(QStringLiteral("AbaIndustrializados"));
    QWidget* aba = lista_.TabIndustrializados;
    auto* barra = new QHBoxLayout;
    b_SelecionarTodos = new ui::ToolButton(aba);
    b_SelecionarTodos->setObjectName(QStringLiteral("b_SelecionarTodos"));
    b_SelecionarTodos->setIcon(aba->style()->standardIcon(QStyle::SP_DialogApplyButton));
    b_SelecionarTodos->setAutoRaise(true);
    b_DesmarcarTodos = new ui::ToolButton(aba);
    b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
    b_DesmarcarTodos->setIcon(aba->style()->standardIcon(QStyle::SP_DialogCancelButton));
    b_DesmarcarTodos->setAutoRaise(true);
    barra->addWidget(b_SelecionarTodos);
    barra->addWidget(b_DesmarcarTodos);
    barra->addStretch();
    if (auto* layout = qobject_cast<QBoxLayout*>(aba->layout())) layout->addLayout(barra);
    ui::connect(b_SelecionarTodos, &QAbstractButton::clicked, this, &TAbaIndustrializados::b_SelecionarTodosClick);
    ui::connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, &TAbaIndustrializados::b_DesmarcarTodosClick);

    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    tr->hint(b_SelecionarTodos, {"Selecionar Todos", "Seleccionar Todos", "Select All"});
    tr->hint(b_DesmarcarTodos, {"Desmarcar Todos", "Desmarcar Todos", "Clear All"});

    // Only the mark box is edited through the grid; it runs the mark handler.
    ui::GridView* g = lista_.cxGrid2DBBandedTableView1;
    db::QueryModel* m = g->model();
    for (int c = 0; c < m->columnCount(); ++c) m->setColumnReadOnly(c, true);
    const int sel = m->columnOfField(QStringLiteral("SELECIONADO"));
    m->setColumnReadOnly(sel, false);
    m->setValidate(sel, [this](const db::Variant& v) { cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(v); });
    g->setReadOnly(false);
}

QString TAbaIndustrializados::CaptionLiberacao(bool liberado) const
{
    return lista_.siLang_F_EntryGrid5->str(liberado ? QStringLiteral("DESFAZER_LIBERACAO") : QStringLiteral("LIBERAR"));
}

void TAbaIndustrializados::LimpaSelecao()
{
    lista_.OPsSelecionadas = {};
    lista_.CaptionsLiberacao = {};
}

void TAbaIndustrializados::AtualizaBotaoLiberar()
{
    db::Query* q = lista_.MainTable;
    if (!lista_.OPsSelecionadas.isEmpty()) {
        const int row = q->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"),
                                   {db::Variant(lista_.OPsSelecionadas.first()), db::Variant(0)});
        if (row >= 0) lista_.aplicaCaptionLiberar(q->valueAt(row, q->fieldIndex(QStringLiteral("LIBERADO"))).toDouble() != 0);
    } else {
        LimpaSelecao();
        if (q->active() && !q->isEmpty())
            lista_.aplicaCaptionLiberar(q->fieldByName(QStringLiteral("LIBERADO")).asFloat() != 0);
    }
    lista_.habilitaComando(lista_.btnLiberarOP, lista_.liberarPermitido());
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(const db::Variant& valor)
{
    db::Query* q = lista_.MainTable;
    if (!q->active() || q->isEmpty()) return;
    // A mother order's id names another order: it is never marked.
    if (q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0) return;
    const int marca = valor.toDouble() == 1 ? 1 : 0;
    if (q->state() != db::Query::State::Edit) q->edit();
    q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(marca);
    q->post();
    const qint64 id = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
    if (marca == 1) {
        lista_.OPsSelecionadas.append(id);
        lista_.CaptionsLiberacao.append(CaptionLiberacao(q->fieldByName(QStringLiteral("LIBERADO")).asFloat() != 0));
    } else {
        const qsizetype at = lista_.OPsSelecionadas.indexOf(id);
        if (at >= 0) {
            lista_.OPsSelecionadas.removeAt(at);
            if (at < lista_.CaptionsLiberacao.size()) lista_.CaptionsLiberacao.removeAt(at);
        }
    }
    AtualizaBotaoLiberar();
}

void TAbaIndustrializados::SelecionarOP(int valor)
{
    db::Query* q = lista_.MainTable;
    if (!q->active()) return;
    if (valor == 1) LimpaSelecao();
    lista_.cxGrid2DBBandedTableView1->expandAll();
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int fMae = q->fieldIndex(QStringLiteral("TABELA_MAE"));
    const int fId = q->fieldIndex(QStringLiteral("ID_TABELA_PCP"));
    const int fLib = q->fieldIndex(QStringLiteral("LIBERADO"));
    const int volta = q->currentRow();
    const bool emEdicao = q->state() == db::Query::State::Edit;
    q->disableControls();
    try {
        // The row in edit goes first (its mark, nothing of the order is written).
        if (q->state() == db::Query::State::Edit) q->post();
        // The rows in the grid's display order: group by group when it groups.
        std::vector<int> linhas;
        ui::GridView* g = lista_.cxGrid2DBBandedTableView1;
        if (g->groupColumn() >= 0) {
            for (int grupo = 0; grupo < g->groupModel()->groupCount(); ++grupo)
                for (const int r : g->groupModel()->groupRows(grupo)) linhas.push_back(r);
        } else {
            for (int r = 0; r < q->rowCount(); ++r) linhas.push_back(r);
        }
        qint64 anterior = 0;
        for (const int r : linhas) {
            if (q->valueAt(r, fMae).toInt() != 0) continue;
            const qint64 id = q->valueAt(r, fId).toInt();
            if (valor == 1 && id != anterior) {
                lista_.OPsSelecionadas.append(id);
                lista_.CaptionsLiberacao.append(CaptionLiberacao(q->valueAt(r, fLib).toDouble() != 0));
            }
            anterior = id;
            if (q->valueAt(r, fSel).toInt() == valor) continue;
            q->setRecNo(r + 1);
            q->edit();
            q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(valor);
            q->post();
        }
    } catch (...) {
        if (valor == 0) LimpaSelecao();
        if (volta >= 0 && volta < q->rowCount()) q->setRecNo(volta + 1);
        q->enableControls();
        AtualizaBotaoLiberar();
        throw;
    }
    if (valor == 0) LimpaSelecao();
    if (volta >= 0 && volta < q->rowCount()) q->setRecNo(volta + 1);
    if (emEdicao && !q->isEmpty()) q->edit();
    q->enableControls();
    AtualizaBotaoLiberar();
}

void TAbaIndustrializados::b_SelecionarTodosClick()
{
    SelecionarOP(1);
}

void TAbaIndustrializados::b_DesmarcarTodosClick()
{
    SelecionarOP(0);
}

} // namespace pcp

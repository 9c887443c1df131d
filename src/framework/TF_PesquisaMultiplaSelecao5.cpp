/*
 * Lets the user mark several rows of the global search. QueryConsulta is the base Query under
 * another name. Open runs the base prepare with the chosen style, shows the screen modally, and on
 * OK returns the result column of the marked rows. Marks are cleared on each reopen, and a search
 * that leaves one row marks it and presses OK.
 */
#include "framework/TF_PesquisaMultiplaSelecao5.h"

#include "platform/db/field.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

namespace pcp {

TF_PesquisaMultiplaSelecao5::TF_PesquisaMultiplaSelecao5(QWidget* parent) : TF_PesquisaGlobal5(parent)
{
    setObjectName(QStringLiteral("F_PesquisaMultiplaSelecao5"));
    // No second query is created: QueryConsulta points at the base's Query, so both names read the
    // same rows.
    QueryConsulta = Query;
    QueryConsulta->setObjectName(QStringLiteral("QueryConsulta"));
    DBGrid1->setMultiSelect(true);
    B_SelecionarTudo = Panel_ToolBar->addButton(QStringLiteral("B_SelecionarTudo"), QStringLiteral("Selecionar &Tudo"));
    siLang->caption(B_SelecionarTudo, {"Selecionar &Tudo", "Seleccionar &Todo", "Select &All"});
    ui::connect(B_SelecionarTudo, &QAbstractButton::clicked, this, &TF_PesquisaMultiplaSelecao5::B_SelecionarTudoClick);
}

std::optional<QStringList> TF_PesquisaMultiplaSelecao5::Open(const QString& sql, int resultColumn,
                                                             const QString& orderColumn, pgStyleMultiplaSelecao style,
                                                             int defaultOperator, int defaultColumn,
                                                             const db::Params& params)
{
    std::optional<QStringList> result;
    try {
        prepare(sql, resultColumn, orderColumn, style == pgWordSearchMultiplaSelecao, defaultOperator, defaultColumn,
                params);
        if (showModal() == ui::mrOk) result = valoresMarcados();
    } catch (...) {
        QueryConsulta->close();
        throw;
    }
    QueryConsulta->close();
    return result;
}

QStringList TF_PesquisaMultiplaSelecao5::valoresMarcados() const
{
    QStringList out;
    if (!QueryConsulta->active()) return out;
    // markedRows() gives the order in which the user marked the rows. A marked row beyond the
    // current row count is skipped instead of being read.
    for (int row : DBGrid1->markedRows())
        if (row < QueryConsulta->rowCount())
            out << db::Field::plainText(QueryConsulta->valueAt(row, resultColumn_ - 1));
    return out;
}

void TF_PesquisaMultiplaSelecao5::B_SelecionarTudoClick()
{
    if (!QueryConsulta->active()) return;
    for (int row = 0; row < QueryConsulta->rowCount(); ++row) DBGrid1->markRow(row);
    // After marking every row, the cursor moves to the last one.
    QueryConsulta->last();
}

void TF_PesquisaMultiplaSelecao5::afterReopen()
{
    // Marks are row numbers, so a reopened result would leave them pointing at different rows;
    // they are cleared.
    DBGrid1->clearMarks();
}

void TF_PesquisaMultiplaSelecao5::escolheLinhaUnica()
{
    // The single remaining row is marked before OK, so valoresMarcados() returns exactly its
    // value.
    DBGrid1->markRow(0);
    B_OK->click();
}

} // namespace pcp

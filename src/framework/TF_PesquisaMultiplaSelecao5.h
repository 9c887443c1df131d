#pragma once
// The search screen that lets the user pick several rows: click marks a row, Ctrl+click adds or
// removes one, Shift+click a range, "Selecionar Tudo" every row. Created and freed by its caller.
//
//   TF_PesquisaMultiplaSelecao5 pesquisa(this);
//   std::optional<QStringList> lotes = pesquisa.Open(sql, 1, QString(), pgWordSearchMultiplaSelecao,
//                                                    3, 2, {{"empresa", empresa}});
//   if (lotes) for (const QString& lote : *lotes) ...      // none: the user cancelled
//
// On OK the result column of every marked row comes back as text, in the order the user marked
// them (no marked row: an empty list). A word search that leaves one row chooses it at once.

#include "framework/TF_PesquisaGlobal5.h"

#include <optional>

namespace pcp {

enum pgStyleMultiplaSelecao { pgSingleMultiplaSelecao, pgWordSearchMultiplaSelecao };

class TF_PesquisaMultiplaSelecao5 : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaMultiplaSelecao5(QWidget* parent = nullptr);

    std::optional<QStringList> Open(const QString& sql, int resultColumn, const QString& orderColumn = {},
                                    pgStyleMultiplaSelecao style = pgWordSearchMultiplaSelecao,
                                    int defaultOperator = 1, int defaultColumn = 1, const db::Params& params = {});

    ui::ToolButton* B_SelecionarTudo;
    // The same query as Query, under the name this screen gives it.
    db::Query* QueryConsulta;

    void B_SelecionarTudoClick();
    // The result column of the marked rows, as the OK button gives them back.
    QStringList valoresMarcados() const;

protected:
    void afterReopen() override;
    void escolheLinhaUnica() override;
};

} // namespace pcp

#pragma once
// The search screen of report filters, created at library load (F_PesquisaGlobal5Report). It
// takes its statement and options from a parameter record; when the rows have an active flag it
// offers "Ativos", "Inativos" and "Todos" (active rows at first); with multiple selection on, a
// check-box column marks the rows to give back.
//
//   TParametrosPesquisaReport p;
//   p.SQL = "SELECT codigo_linha, descricao, ativo FROM olven_pcp.linha_producao WHERE codigo_empresa = :empresa";
//   p.Parametros = {{"empresa", empresa}};
//   p.MultiplaSelecao = true;
//   std::optional<QStringList> linhas = F_PesquisaGlobal5Report->Open(p);   // none: cancelled

#include "framework/TF_PesquisaGlobal5.h"

#include <optional>

namespace pcp {

namespace ui {
class RadioGroup;
}

struct TParametrosPesquisaReport {
    QString SQL;
    int ColunaResultado = 1;
    QString ColunaOrdem;
    pgStyle Estilo = pgWordSearch;
    int OperadorPadrao = 3; // "Contendo"
    int ColunaPadrao = 2;
    bool MultiplaSelecao = false;
    // The result's active-flag column (1 or "S": active). Empty: the column named ATIVO, when
    // the statement mentions ATIVO.
    QString ColunaAtivo;
    db::Params Parametros;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    // OK gives the result column of the rows ticked in the selection column, in row order (with
    // multiple selection), or of the current row (without); as text. Cancel gives none.
    std::optional<QStringList> Open(const TParametrosPesquisaReport& parametros);

    ui::RadioGroup* RadioAtivos; // "Ativos", "Inativos", "Todos"
    static const QString kSelecionado; // "SELECIONADO"

    void RadioAtivosClick();
    // The active-flag column found for the last Open (empty: none).
    const QString& colunaAtivo() const { return colunaAtivo_; }

protected:
    QString filtroAdicional() const override;

private:
    void montaColunas();
    QStringList valores() const;
    QString colunaAtivo_;
    bool multipla_ = false;
};

} // namespace pcp

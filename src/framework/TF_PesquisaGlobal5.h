#pragma once
// The global search screen. A caller passes a complete statement and its bound values; the screen
// shows the rows, lets the user narrow them by a word search on any column (upper case, lower
// case or exact; starting with, ending with, containing, or a comparison) and order them by a
// title click, and gives back one column of the chosen row. One instance, F_PesquisaGlobal5,
// serves every single choice of the module.
//
//   db::Variant codigo;
//   F_PesquisaGlobal5->Open(
//       "SELECT codigo_familia \"Código\", descricao \"Descrição\" FROM olven_pcp.familia\n"
//       "WHERE ativo = 1 AND tipo_processo = :tipo",
//       1, codigo, "Descrição", pgWordSearch, 3, 2, {{"tipo", tipoProcesso}});
//   if (!codigo.isNull()) ...                 // null: the user cancelled
//
// Values never go into the statement's text: the caller's values travel as its ":name"
// parameters, the typed search text as the parameter :VALOR_PESQUISA (a name callers must not
// use), and the searched column's name comes from the result's own column list, quoted.

#include "framework/TF_PesquisaBase.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pcp {

enum pgStyle { pgSingle, pgWordSearch };

// A word-search condition: the SQL text after the column expression and the value bound to it.
struct TPredicado {
    QString Condicao;
    QString Valor;
};

class TF_PesquisaGlobal5 : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Runs the statement and shows its rows modally. resultColumn: 1-based column of the result
    // given back; orderColumn: a column name to order by (may be empty); defaultOperator and
    // defaultColumn: 1-based positions in the operator and column lists. `result` is the chosen
    // row's value, or null when the user cancelled. A statement that fails raises the database
    // error before the screen shows.
    void Open(const QString& sql, int resultColumn, db::Variant& result, const QString& orderColumn = {},
              pgStyle style = pgWordSearch, int defaultOperator = 1, int defaultColumn = 1,
              const db::Params& params = {});

    // Operator (as in the Portuguese list: "Contendo", "Iniciado", "Finalizado", "=", "<", "<=",
    // ">", ">=", "<>") and typed value to condition and bound value; the value is trimmed.
    static TPredicado Predicado(const QString& operador, const QString& valor);
    static const QString kValorPesquisa; // "VALOR_PESQUISA"

    // --- components
    ui::ToolButton* B_Localiza;
    ui::ToolButton* B_Tabela;
    QComboBox* ComboBox1;  // the result's columns
    QComboBox* ComboBox2;  // the operators
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QAction* Pesquisar1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // --- handlers
    void B_LocalizaClick();   // the word search
    void Word_SearchChange();
    void Word_SearchKeyDown(int key);
    void Localizar1Click();   // search, then the grid takes the focus
    void Pesquisar1Click();

    // The operator list in Portuguese, in the order ComboBox2 shows it.
    const QStringList& operadores() const { return operadores_; }

protected:
    TF_PesquisaGlobal5(QWidget* parent, const QStringList& operadores, bool removeRowIdColumn);
    void FormShow();
    void formShow() override { FormShow(); }
    void enterKey() override;
    // Opens the built statement and prepares the screen for the style; the caller shows it.
    void prepare(const QString& sql, int resultColumn, const QString& orderColumn, bool wordSearch,
                 int defaultOperator, int defaultColumn, const db::Params& params);
    // Extra condition joined to the word search with AND (empty: none). Screens with filters of
    // their own give it; it may name only columns of the result, quoted.
    virtual QString filtroAdicional() const { return {}; }
    // Rebuilds the WHERE line from the word search (when `withWord`) and the extra condition.
    void aplicaFiltro(bool withWord);
    // A search that leaves exactly one row chooses it.
    virtual void escolheLinhaUnica();
    int resultColumn_ = 1;

private:
    void build();
    QStringList operadores_;
    bool removeRowIdColumn_ = true;
};

} // namespace pcp

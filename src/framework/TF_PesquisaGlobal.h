#pragma once
// The oldest form of the global search screen, created at library load (F_PesquisaGlobal). The
// caller prepares Query itself: its statement, with a parameter :WordSearch where the search
// text belongs, and any other parameter values. "Pesquisar" puts the typed text, trimmed, in
// upper case and wrapped by "%" as the option says, into :WordSearch and opens the query again.
//
//   F_PesquisaGlobal->Query->setSql("SELECT codigo, nome FROM olven_ven.entidade\n"
//                                   "WHERE upper(nome) LIKE :WordSearch ORDER BY nome");
//   db::Variant codigo;
//   std::vector<db::Variant> linha;
//   F_PesquisaGlobal->Open(1, codigo, linha);   // null and no values when cancelled

#include "framework/TF_PesquisaBase.h"

#include <vector>

class QLineEdit;

namespace pcp {

namespace ui {
class RadioGroup;
}

class TF_PesquisaGlobal : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Opens the prepared query (with :WordSearch "%" when it has no value yet) and shows it
    // modally. On OK `result` is the chosen row's value of the 1-based result column and `row`
    // every value of that row; otherwise null and empty. The query is closed afterwards.
    void Open(int resultColumn, db::Variant& result, std::vector<db::Variant>& row);

    // "Conteúdo", "Iniciado por", "Terminado por".
    static QString padraoPesquisa(const QString& text, int option);

    ui::ToolButton* B_Pesquisar;
    QLineEdit* Word_Search;
    ui::RadioGroup* RadioGroup1;

    void B_PesquisarClick();

protected:
    void FormShow();
    void formShow() override { FormShow(); }
    void enterKey() override;
};

} // namespace pcp

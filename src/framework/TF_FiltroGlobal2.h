#pragma once
// The criteria filter of the browse screens ("Filtro"). The user lists criteria (connector,
// column, operator, one or two values); on OK the browse screen's main query gets the matching
// WHERE clause in place of its previous filter and is reopened with its parameters unchanged.
//
// The clause goes between the statement's marker lines: everything from the last
// "/* Clausula WHERE */" line on is the old filter, and the last "/* Clausula ORDER BY */" line
// with what follows is kept at the end. Column names come only from the main query's own result
// columns (quoted as identifiers); every value is bound as a parameter of the column's type. A
// new clause is first tried on a test query: one that does not run never reaches the main query.
//
//   TF_FiltroGlobal2 f(this);
//   ...copy saved criteria into f.Q_Criterio...
//   f.Filtro(*MainTable);              // shows the dialog; rewrites and reopens MainTable on OK
//   if (f.OK) ...keep f.Q_Criterio's rows...

#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QPointer>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pcp {

class TF_FiltroGlobal2 : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);
    ~TF_FiltroGlobal2() override;

    // Name of the main query's first column: the column of a new criterion.
    QString CampoDefault;
    // The main query's parameters (name, declared type, value) saved while the dialog runs.
    struct SavedParameter {
        QString name;
        db::Variant::Type type;
        db::Variant value;
    };
    std::vector<SavedParameter> ParametersValues;
    // The last Filtro applied a new condition.
    bool OK = false;

    // Connectors, operators and the columns offered, as the criteria rows hold them.
    static const QStringList& conectores();
    static const QStringList& operadores();

    // Shows the criteria and, on OK, rewrites and reopens `mainQuery`. Cancel changes nothing.
    // A date that does not read as dd/mm/yyyy is told and ends in a silent abort; a condition
    // that does not run is told as "Erro no Critério de Seleção!" and leaves the query as it was.
    void Filtro(db::Query& mainQuery);

    // --- handlers
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert(db::Query& q);
    // The operator of criterion `row` (0-based) changed to `operador`.
    void DBComboBox2Change(int row, const QString& operador);
    // Whether the value fields of criterion `row` take input follows its operator.
    void DBEdit1Click(int row);
    void DBEdit2Click(int row);
    // DBNavigator1: a new criterion after the last one; deleting the current one.
    void NovoCriterio();
    void ExcluiCriterio();

    // --- components
    ui::ToolBarStrip* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    QLabel* Label_Criterio;
    QLabel* Label_Campo;
    QLabel* Label_Operador;
    QLabel* Label_Valor;
    QToolButton* DBNavigator1_Insert;
    QToolButton* DBNavigator1_Delete;
    QScrollArea* DBCtrlGrid1;
    db::Query* Q_Criterio;
    db::UpdateSql* Upd_Criterio;
    db::DataSource* DS_Criterio;
    db::Query* QryTeste;
    ui::Translator* siLang_F_FiltroGlobal2;

    // The controls of one criterion row of DBCtrlGrid1.
    struct Linha {
        QWidget* panel;
        QLabel* indicator;
        QComboBox* DBComboBox3; // connector
        QComboBox* DBComboBox1; // column
        QComboBox* DBComboBox2; // operator
        QLineEdit* DBEdit1;     // first value
        QLineEdit* DBEdit2;     // second value
    };
    int linhaCount() const { return int(linhas_.size()); }
    const Linha& linha(int row) const { return linhas_.at(size_t(row)); }

    // The statement that opens an empty criteria table with the columns CONECTOR, CAMPO,
    // OPERADOR, VALOR1 and VALOR2 (shared with the browse screen's saved criteria).
    static QString criteriaSql();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Clause;
    void rebuildLinhas();
    void loadLinha(int row);
    void showCurrent();
    void writeField(int row, const QString& field, const QString& value);
    QString fieldText(int row, const QString& field) const;
    Clause buildClause(const db::Query& mainQuery, QStringList head) const;
    bool testClause(db::Query& mainQuery, const Clause& clause);

    QWidget* rowsHost_;
    QVBoxLayout* rowsLayout_;
    std::vector<Linha> linhas_;
    QStringList columns_;
    bool loading_ = false;
};

} // namespace pcp

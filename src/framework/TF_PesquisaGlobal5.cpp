/*
 * Implements a generic search screen that wraps the caller's SELECT as a subquery and lets the
 * user filter it by one column, an operator and a value. prepare builds the wrapped statement with
 * WHERE and ORDER BY marker lines, opens it, validates the result column and fills the column and
 * operator lists. Open runs prepare and then the modal dialog. Localizar builds a predicate in
 * aplicaFiltro, swaps the lines between the markers and reopens through the base class's
 * restore-on-failure path. The form tag set in prepare tells FormShow where focus starts.
 */
#include "framework/TF_PesquisaGlobal5.h"

#include "data/app_error.h"
#include "framework/sql_markers.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

namespace pcp {

const QString TF_PesquisaGlobal5::kValorPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {

struct Operador {
    const char* pt;
    const char* es;
    const char* en;
};
// Each operator's Portuguese name is its key: operadores_ holds these names, and Predicado and
// isLike compare against them.
const Operador kOperadores[] = {
    {"Iniciado", "Iniciado", "Starts with"}, {"Finalizado", "Finalizado", "Ends with"},
    {"Contendo", "Conteniendo", "Contains"}, {"=", "=", "="},
    {"<", "<", "<"},                         {"<=", "<=", "<="},
    {">", ">", ">"},                         {">=", ">=", ">="},
    {"<>", "<>", "<>"},
};

QStringList operadoresPadrao()
{
    QStringList out;
    // The default list is the table's Portuguese names in table order, so operator 1 is "Iniciado"
    // here.
    for (const Operador& o : kOperadores) out << QString::fromUtf8(o.pt);
    return out;
}

bool isLike(const QString& operador)
{
    // These three become LIKE patterns; all other operators are plain comparisons.
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
        || operador == QLatin1String("Finalizado");
}

} // namespace

// The default screen uses the full operator table and removes ROWID from the searchable columns.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_PesquisaGlobal5(parent, operadoresPadrao(), true) {}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent, const QStringList& operadores, bool removeRowIdColumn)
    : TF_PesquisaBase(parent), operadores_(operadores), removeRowIdColumn_(removeRowIdColumn)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    build();
}

void TF_PesquisaGlobal5::build()
{
    Panel_ToolBar->addSeparator(QStringLiteral("ToolButton1"));
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                          QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = Panel_ToolBar->addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    panelLayout()->addLayout(row);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(14);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // the operators' width follows the language's longest one
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    row->addWidget(ComboBox1);
    row->addWidget(ComboBox2);
    row->addWidget(Word_Search, 1);
    row->addWidget(RadioMaiuscula);
    row->addWidget(RadioMinuscula);
    row->addWidget(RadioIdentico);
    setTabOrder(Word_Search, DBGrid1);

    // F3 is listed on the Localizar item that sits in the grid's popup menu, just before OK.
    Pesquisar1 = ui::addMenuItem(nullptr, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                                 QKeySequence(Qt::Key_F3), B_Localiza, this);
    PopupMenu1->insertAction(OK1, Pesquisar1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    // The Return shortcut is only displayed; enterKey routes Enter from Word_Search to
    // Localizar1Click.
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return)); // Enter in Word_Search (enterKey)
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

    ui::Translator& tr = *siLang;
    tr.caption(this, {"Pesquisa ", "Búsqueda ", "Search "});
    tr.caption(B_Localiza, {"&Localizar", "&Localizar", "&Find"});
    tr.hint(B_Localiza, {"Localiza um registro", "Localiza un registro", "Finds a record"});
    tr.caption(B_Tabela, {"&Tabela", "&Tabla", "&Table"});
    tr.caption(RadioMaiuscula, {"&Maiúsculas", "&Mayúsculas", "&Upper case"});
    tr.caption(RadioMinuscula, {"Mi&núsculas", "Mi&núsculas", "&Lower case"});
    tr.caption(RadioIdentico, {"&Idêntico", "&Idéntico", "&Exact"});
    tr.caption(Pesquisar1, {"&Localizar", "&Localizar", "&Find"});
    tr.caption(Localizar1, {"Localizar", "Localizar", "Find"});
    {
        ui::TextLists lists;
        // The translated lists follow the caller's operator order; a name missing from kOperadores
        // adds no item, which would shift later items against operadores_.
        for (const QString& op : operadores_)
            for (const Operador& o : kOperadores)
                if (op == QString::fromUtf8(o.pt)) {
                    lists.pt << QString::fromUtf8(o.pt);
                    lists.es << QString::fromUtf8(o.es);
                    lists.en << QString::fromUtf8(o.en);
                }
        tr.items(ComboBox2, lists);
    }

    ui::connect(B_Localiza, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    ui::connect(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
    ui::connect(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal5::Localizar1Click);
}

// ---- Open -------------------------------------------------------------------------------------------

void TF_PesquisaGlobal5::prepare(const QString& sql, int resultColumn, const QString& orderColumn, bool wordSearch,
                                 int defaultOperator, int defaultColumn, const db::Params& params)
{
    Query->close();
    // The caller's SQL becomes a subquery named pesquisa, so filter and order lines apply to its
    // output columns; the two marker lines mark where aplicaFiltro puts the WHERE line.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") pesquisa"), kClausulaWhere,
                      kClausulaOrderBy};
    if (!orderColumn.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedIdentifier(queryDatabase(), orderColumn.trimmed());
    Query->setSql(lines);
    // The caller's parameter values are set by name after the statement is in place.
    for (const db::Param& p : params) Query->paramByName(p.name).setValue(p.value);
    Query->open();
    // The first opening counts as a screen-made opening, so afterReopen subclasses see it too.
    afterReopen();
    QStringList columns;
    for (int i = 0; i < Query->fieldCount(); ++i)
        if (Query->field(i).kind() == db::Field::Kind::Data) columns << Query->field(i).fieldName();
    if (resultColumn < 1 || resultColumn > columns.size()) {
        // The query is closed before throwing, so a bad result column never leaves it open.
        Query->close();
        throw AppError(QStringLiteral("Pesquisa: a coluna de resultado %1 não existe no resultado.").arg(resultColumn));
    }
    resultColumn_ = resultColumn;

    B_Localiza->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    // The tag records whether word search is on; FormShow reads it to choose where focus goes.
    ui::setTag(this, wordSearch ? 1 : 0);
    if (wordSearch) {
        ComboBox1->clear();
        ComboBox1->addItems(columns);
        // Defaults are 1-based, and an out-of-range default falls back to the first item:
        // defaultColumn 5 with three columns selects index 0.
        const int column = defaultColumn >= 1 && defaultColumn <= ComboBox1->count() ? defaultColumn - 1 : 0;
        ComboBox1->setCurrentIndex(column);
        if (removeRowIdColumn_)
            for (int i = ComboBox1->count() - 1; i >= 0; --i)
                if (ComboBox1->itemText(i).compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0)
                    ComboBox1->removeItem(i);
        const int op = defaultOperator >= 1 && defaultOperator <= ComboBox2->count() ? defaultOperator - 1 : 0;
        ComboBox2->setCurrentIndex(op);
    }
    // Runs once by hand so B_Localiza's enabled state matches the text already in Word_Search.
    Word_SearchChange();
}

void TF_PesquisaGlobal5::Open(const QString& sql, int resultColumn, db::Variant& result, const QString& orderColumn,
                              pgStyle style, int defaultOperator, int defaultColumn, const db::Params& params)
{
    result = db::Variant();
    try {
        prepare(sql, resultColumn, orderColumn, style == pgWordSearch, defaultOperator, defaultColumn, params);
        const int answer = showModal();
        // The value is read from the row current when OK closes the dialog.
        if (answer == ui::mrOk && Query->active() && !Query->isEmpty())
            result = Query->field(resultColumn_ - 1).value();
    } catch (...) {
        Query->close();
        throw;
    }
    Query->close();
}

// ---- word search ------------------------------------------------------------------------------------

TPredicado TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor)
{
    // The value is trimmed before wrapping; "Iniciado" with "ab " gives the value "ab%" and a LIKE
    // condition on :VALOR_PESQUISA.
    const QString v = valor.trimmed();
    const QString like = QStringLiteral("LIKE :") + kValorPesquisa + QStringLiteral(" ESCAPE ''");
    if (operador == QLatin1String("Contendo")) return {like, u'%' + v + u'%'};
    if (operador == QLatin1String("Iniciado")) return {like, v + u'%'};
    if (operador == QLatin1String("Finalizado")) return {like, u'%' + v};
    static const QStringList comparisons{"=", "<", "<=", ">", ">=", "<>"};
    if (comparisons.contains(operador)) return {operador + QStringLiteral(" :") + kValorPesquisa, v};
    // Any operator name outside the six comparisons and three LIKE forms throws, so a list entry
    // with no match in kOperadores cannot reach the statement.
    throw AppError(QStringLiteral("Operador de pesquisa desconhecido: %1").arg(operador));
}

void TF_PesquisaGlobal5::aplicaFiltro(bool withWord)
{
    const QueryState previous = saveQuery();
    QStringList conditions;
    QString value;
    if (withWord) {
        // An index outside operadores_ falls back to "Contendo".
        const QString operador = operadores_.value(ComboBox2->currentIndex(), QStringLiteral("Contendo"));
        const QString column = quotedIdentifier(queryDatabase(), ComboBox1->currentText());
        QString text = Word_Search->text();
        QString expression;
        // Both modes cast the column to text and change the case on both sides, so "abc" finds
        // "ABC"; exact mode casts only for LIKE operators, so comparisons keep the column's own
        // type.
        if (RadioMaiuscula->isChecked()) {
            expression = QStringLiteral("upper(%1::text)").arg(column);
            text = text.toUpper();
        } else if (RadioMinuscula->isChecked()) {
            expression = QStringLiteral("lower(%1::text)").arg(column);
            text = text.toLower();
        } else {
            expression = isLike(operador) ? column + QStringLiteral("::text") : column;
        }
        const TPredicado p = Predicado(operador, text);
        conditions << expression + u' ' + p.Condicao;
        value = p.Valor;
    }
    // A non-empty extra condition from filtroAdicional is ANDed in and still applies when no word
    // is used.
    if (const QString extra = filtroAdicional(); !extra.isEmpty()) conditions << extra;

    QStringList& sql = Query->sql();
    const int where = lastLineContaining(sql, kClausulaWhere);
    const int order = lastLineContaining(sql, kClausulaOrderBy);
    // A negative index means the marker is absent; the new lines go where the WHERE marker was,
    // else before the ORDER BY marker, else at the end.
    int at = where >= 0 ? where : (order >= 0 ? order : int(sql.size()));
    // Everything from the WHERE marker up to the ORDER BY marker is dropped, which takes the
    // previous WHERE line with it: [.., W, WHERE x, O] becomes [.., W, O] before the new lines go
    // in.
    if (where >= 0 && order > where) sql.erase(sql.begin() + where, sql.begin() + order);
    else if (where >= 0) sql.removeAt(where);
    sql.insert(at, kClausulaWhere);
    // The marker is put back first, so the next search finds it and replaces this WHERE line
    // again.
    if (!conditions.isEmpty()) sql.insert(at + 1, QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")));
    if (withWord) Query->paramByName(kValorPesquisa).setAsString(value);
    // The saved state predates both the statement edit and the parameter, so a failed opening
    // undoes both.
    reopen(previous);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        // The wait cursor ends when this block closes, before a single result is chosen.
        ui::WaitCursor wait;
        aplicaFiltro(true);
    }
    const int rows = Query->recordCount();
    // A single matching row is chosen at once; with two or more, the first row becomes current;
    // with none, the grid simply stays empty.
    if (rows == 1) {
        escolheLinhaUnica();
    } else if (rows >= 2) {
        Query->first();
    }
}

void TF_PesquisaGlobal5::escolheLinhaUnica()
{
    B_OK->click();
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Localizar1Click();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    // Nothing happens without word search (button hidden) or while the text box is empty (button
    // disabled).
    if (!B_Localiza->isEnabled() || B_Localiza->isHidden()) return;
    B_Localiza->click();
    // Clicking may already have closed the dialog through a single-row choice, so focus moves only
    // if the screen is still shown.
    if (isVisible()) DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5::Pesquisar1Click()
{
    B_Localiza->click();
}

void TF_PesquisaGlobal5::FormShow()
{
    // Tag 1, set by prepare for word search, starts in the text box with its text selected;
    // otherwise the grid gets focus.
    if (ui::tag(this) == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::enterKey()
{
    if (focusWidget() == Word_Search) Word_SearchKeyDown(Qt::Key_Return);
    else OK1Click();
}

} // namespace pcp

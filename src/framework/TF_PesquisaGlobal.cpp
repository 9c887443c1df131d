/*
 * Implements the older search screen around a caller-prepared query whose statement has a
 * :WordSearch parameter. Typing text, choosing a match option and pressing Pesquisar (or Enter in
 * the text box) writes a LIKE pattern into that parameter and reopens the query through the base
 * class's saveQuery/reopen pair. Open prepares the parameter, shows the screen modally and copies
 * out the chosen row. The query is closed when Open returns, and also when Open throws.
 */
#include "framework/TF_PesquisaGlobal.h"

#include "data/app_error.h"
#include "platform/ui/controls.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pcp {

namespace {
const QString kWordSearch = QStringLiteral("WordSearch");
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    Panel_ToolBar->addSeparator(QStringLiteral("ToolButton1"));
    B_Pesquisar = Panel_ToolBar->addButton(QStringLiteral("B_Pesquisar"), QStringLiteral("&Pesquisar"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    panelLayout()->addLayout(row);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioGroup1 = new ui::RadioGroup(Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setColumns(3);
    // The item order matches padraoPesquisa's options: 0 contains, 1 starts with, any other index
    // ends with.
    RadioGroup1->setItems({QStringLiteral("Conteúdo"), QStringLiteral("Iniciado por"), QStringLiteral("Terminado por")});
    RadioGroup1->setItemIndex(0);
    row->addWidget(Word_Search, 1);
    row->addWidget(RadioGroup1);
    setTabOrder(Word_Search, DBGrid1);

    siLang->caption(this, {"Pesquisa ", "Búsqueda ", "Search "});
    siLang->caption(B_Pesquisar, {"&Pesquisar", "&Buscar", "&Search"});
    siLang->items(RadioGroup1, {{QStringLiteral("Conteúdo"), QStringLiteral("Iniciado por"), QStringLiteral("Terminado por")},
                                {QStringLiteral("Contenido"), QStringLiteral("Iniciado por"), QStringLiteral("Terminado por")},
                                {QStringLiteral("Contains"), QStringLiteral("Starts with"), QStringLiteral("Ends with")}});

    ui::connect(B_Pesquisar, &QAbstractButton::clicked, this, &TF_PesquisaGlobal::B_PesquisarClick);
}

QString TF_PesquisaGlobal::padraoPesquisa(const QString& text, int option)
{
    // Example: text " abc " with option 1 becomes "ABC%"; option 2, or any index other than 0 and
    // 1, gives "%ABC".
    const QString t = text.trimmed().toUpper();
    switch (option) {
    case 0: return u'%' + t + u'%';
    case 1: return t + u'%';
    default: return u'%' + t;
    }
}

void TF_PesquisaGlobal::Open(int resultColumn, db::Variant& result, std::vector<db::Variant>& row)
{
    result = db::Variant();
    row.clear();
    try {
        Query->close();
        // A missing parameter is skipped, and a value that is already set is kept, so only a null
        // :WordSearch becomes "%" and matches every row.
        if (db::Parameter* p = Query->findParam(kWordSearch); p && p->isNull()) p->setAsString(QStringLiteral("%"));
        Query->open();
        // The result column is 1-based and checked against the opened result, so with three fields
        // only 1 to 3 pass.
        if (resultColumn < 1 || resultColumn > Query->fieldCount())
            throw AppError(QStringLiteral("Pesquisa: a coluna de resultado %1 não existe no resultado.").arg(resultColumn));
        // Values are copied only for OK on an open query that has rows; otherwise result stays
        // null and row stays empty.
        if (showModal() == ui::mrOk && Query->active() && !Query->isEmpty()) {
            result = Query->field(resultColumn - 1).value();
            for (int i = 0; i < Query->fieldCount(); ++i) row.push_back(Query->field(i).value());
        }
    } catch (...) {
        // On any error the query is closed and the exception goes on to the caller.
        Query->close();
        throw;
    }
    Query->close();
}

void TF_PesquisaGlobal::B_PesquisarClick()
{
    ui::WaitCursor wait;
    // The state is saved before the parameter changes, so a failed reopen puts the previous
    // pattern back.
    const QueryState previous = saveQuery();
    Query->paramByName(kWordSearch).setAsString(padraoPesquisa(Word_Search->text(), RadioGroup1->itemIndex()));
    reopen(previous);
}

void TF_PesquisaGlobal::FormShow()
{
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
}

void TF_PesquisaGlobal::enterKey()
{
    // Enter in the text box runs the search and moves focus to the grid, so the next Enter chooses
    // the current row.
    if (focusWidget() == Word_Search) {
        B_Pesquisar->click();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    } else {
        OK1Click();
    }
}

} // namespace pcp

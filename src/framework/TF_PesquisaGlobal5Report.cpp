#include "framework/TF_PesquisaGlobal5Report.h"

#include "framework/sql_markers.h"
#include "platform/db/field.h"
#include "platform/ui/controls.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace pcp {

const QString TF_PesquisaGlobal5Report::kSelecionado = QStringLiteral("SELECIONADO");

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    RadioAtivos = new ui::RadioGroup(Panel1);
    RadioAtivos->setObjectName(QStringLiteral("RadioAtivos"));
    RadioAtivos->setColumns(3);
    RadioAtivos->setItems({QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")});
    RadioAtivos->setItemIndex(0);
    panelLayout()->addWidget(RadioAtivos);
    siLang->items(RadioAtivos, {{QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")},
                                {QStringLiteral("Activos"), QStringLiteral("Inactivos"), QStringLiteral("Todos")},
                                {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")}});
    // The selection column is found by its field name when the language changes, because it is in
    // the grid only while multiple selection is on; without it, c is negative and nothing is
    // renamed.
    siLang->custom({"Sel.", "Sel.", "Sel."}, [this](const QString& caption) {
        if (const int c = GridModel->columnOfField(kSelecionado); c >= 0) GridModel->setColumnCaption(c, caption);
    }, this);

    // The ticks live in memory only: the query's cached changes are never applied.
    Query->setCachedUpdates(true);
    Query->addField(kSelecionado, db::Variant::Type::Integer);
    GridModel->setReadOnly(false);
    // The grid's columns are rebuilt before the base after-open handling runs, so that handling
    // already sees the selection column (if any) and the result's data columns.
    Query->afterOpen = [this](db::Query&) {
        montaColunas();
        QueryAfterOpen();
    };
    ui::connect(RadioAtivos, &ui::RadioGroup::itemIndexChanged, this, &TF_PesquisaGlobal5Report::RadioAtivosClick);
}

void TF_PesquisaGlobal5Report::montaColunas()
{
    // Columns are cleared first because each Open may bring a different statement and a different
    // multiple-selection setting.
    GridModel->clearColumns();
    if (multipla_) {
        const int c = GridModel->addColumn(kSelecionado, QStringLiteral("Sel."), 40);
        // A tick stores 1 and an empty box 0, which is the value valores() tests for.
        GridModel->setCheckBox(c, db::Variant(1LL), db::Variant(0LL), true);
    }
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const db::Field& f = Query->field(i);
        // Only data fields get a grid column, each one read-only, so the tick box is the only cell
        // the user can edit.
        if (f.kind() != db::Field::Kind::Data) continue;
        const int c = GridModel->addColumn(f.fieldName());
        GridModel->setColumnReadOnly(c, true);
    }
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open(const TParametrosPesquisaReport& p)
{
    multipla_ = p.MultiplaSelecao;
    colunaAtivo_.clear();
    std::optional<QStringList> result;
    try {
        prepare(p.SQL, p.ColunaResultado, p.ColunaOrdem, p.Estilo == pgWordSearch, p.OperadorPadrao, p.ColunaPadrao,
                p.Parametros);
        // An explicit ColunaAtivo wins. Otherwise ATIVO is tried only when the statement's text
        // mentions it in any case. For example, with ColunaAtivo empty and "... ativo FROM ...",
        // wanted is "ATIVO", and the field named "ativo" is then matched.
        const QString wanted = !p.ColunaAtivo.trimmed().isEmpty() ? p.ColunaAtivo.trimmed()
                             : p.SQL.contains(QLatin1String("ATIVO"), Qt::CaseInsensitive) ? QStringLiteral("ATIVO")
                                                                                            : QString();
        // The loop does not stop at a match, so with two fields equal up to case, the last one is
        // used. With no match, colunaAtivo_ stays empty and the filter is hidden.
        if (!wanted.isEmpty())
            for (int i = 0; i < Query->fieldCount(); ++i)
                if (Query->field(i).kind() == db::Field::Kind::Data
                    && Query->field(i).fieldName().compare(wanted, Qt::CaseInsensitive) == 0)
                    colunaAtivo_ = Query->field(i).fieldName();
        // The filter shows also without the word search.
        const bool wordSearch = p.Estilo == pgWordSearch;
        for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, Word_Search, RadioMaiuscula,
                                                          RadioMinuscula, RadioIdentico})
            w->setVisible(wordSearch);
        RadioAtivos->setVisible(!colunaAtivo_.isEmpty());
        Panel1->setVisible(wordSearch || !colunaAtivo_.isEmpty());
        if (!colunaAtivo_.isEmpty()) {
            // The blocker keeps RadioAtivosClick from running on this reset; the filter is applied
            // once, explicitly, without the word search.
            const QSignalBlocker quiet(RadioAtivos);
            RadioAtivos->setItemIndex(0);
            aplicaFiltro(false);
        }
        if (showModal() == ui::mrOk) result = valores();
    } catch (...) {
        // The query is closed on failure as well as on success, and the error is passed on to the
        // caller.
        Query->close();
        throw;
    }
    Query->close();
    return result;
}

QStringList TF_PesquisaGlobal5Report::valores() const
{
    QStringList out;
    // With no open query or no rows, even an OK gives back an empty list.
    if (!Query->active() || Query->isEmpty()) return out;
    const int column = resultColumn_ - 1;
    if (!multipla_) {
        // Without multiple selection, the value is read from the query's current row, which is the
        // row the grid points at.
        out << db::Field::plainText(Query->field(column).value());
        return out;
    }
    const int sel = Query->fieldIndex(kSelecionado);
    for (int row = 0; row < Query->rowCount(); ++row)
        if (Query->valueAt(row, sel).toInt() == 1) out << db::Field::plainText(Query->valueAt(row, column));
    return out;
}

QString TF_PesquisaGlobal5Report::filtroAdicional() const
{
    if (colunaAtivo_.isEmpty()) return {};
    // The flag is compared as text, so 1 or 'S' count as active, and a null becomes '0', which
    // counts as inactive.
    const QString flag = QStringLiteral("COALESCE(%1::text, '0') IN ('1', 'S')").arg(quotedIdentifier(queryDatabase(), colunaAtivo_));
    switch (RadioAtivos->itemIndex()) {
    case 0: return flag;
    case 1: return QStringLiteral("NOT ") + flag;
    default: return {};
    }
}

void TF_PesquisaGlobal5Report::RadioAtivosClick()
{
    if (!Query->active()) return;
    ui::WaitCursor wait;
    // The word search is reapplied only when some text was typed, so that changing the radio
    // button keeps the current search.
    aplicaFiltro(!Word_Search->text().isEmpty());
}

} // namespace pcp

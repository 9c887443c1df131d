/*
 * Runs a modal dialog in which the user edits rows of filter criteria (connective, column,
 * operator, one or two values), held in a cached query with no table behind it, and turns them
 * into a parameterised condition for a caller's query. Each criteria row is drawn as a row of
 * combo boxes and line edits that write straight back to the query, while the query's row signals
 * rebuild or reload those widgets. Filtro drives the whole run: it gathers the main query's data
 * columns and current parameters, shows the dialog, builds the condition between the statement's
 * WHERE and ORDER BY markers, and tries it on a test query. Inside an open transaction that test
 * runs under a savepoint. Only after the test passes does Filtro reopen the main query with the
 * condition, going back to the old statement if that open fails; OK tells the caller whether the
 * new statement was applied.
 */
#include "framework/TF_FiltroGlobal2.h"

#include "framework/sql_markers.h"
#include "platform/format_locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pcp {

namespace {

// The criteria area is sized to show eight rows: 8 × (30 + 2) + 8 = 264 pixels tall, where the 2
// matches the rows layout's spacing.
constexpr int kVisibleRows = 8;
constexpr int kRowHeight = 30;

// A value that does not read as a date: told to the user, then a silent cancel.
struct InvalidDate {};
// A criterion that cannot become a condition (unknown column or operator, a value that is no
// number): handled like a condition the server refuses.
struct InvalidCriterion {};

// The last line holding `marker`; a marker on the very first line counts as absent (-1).
int lastMarkerLine(const QStringList& lines, const QString& marker)
{
    const int i = lastLineContaining(lines, marker);
    return i > 0 ? i : -1;
}

QDate readDate(const QString& text)
{
    // Day first, then month, each with one or two digits, then a four-digit year, and the pattern
    // must cover the whole text.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) throw InvalidDate{};
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Text that matches the pattern but names an impossible day, such as a 31st of February, is
    // refused too.
    if (!d.isValid()) throw InvalidDate{};
    return d;
}

db::Variant readNumber(const QString& text, db::Variant::Type columnType)
{
    bool ok = false;
    // The application's number format is tried first, then the C locale with its dot decimal; text
    // that neither reads throws InvalidCriterion.
    double v = formatLocale().toDouble(text, &ok);
    if (!ok) v = QLocale::c().toDouble(text, &ok);
    if (!ok) throw InvalidCriterion{};
    // Integer columns get a whole value as a long long when its magnitude is below 9e15, where a
    // double still holds every integer exactly: "42" binds as 42 while "42.5" stays a double.
    if (columnType == db::Variant::Type::Integer && v == std::floor(v) && std::abs(v) < 9.0e15)
        return db::Variant(static_cast<long long>(v));
    return db::Variant(v);
}

// The value of a criterion in the column's type. `endOfDay` reads a date as its last second.
db::Variant readValue(const QString& text, db::Variant::Type columnType, bool endOfDay = false)
{
    switch (columnType) {
    case db::Variant::Type::Text:
        // Text is used as typed, so the % wildcards of a LIKE pattern survive.
        return db::Variant(text);
    case db::Variant::Type::DateTime: {
        const QDate d = readDate(text);
        // As the upper bound of ENTRE, a date reads as 23:59:59, so rows from any time of that
        // last day still match.
        return db::Variant(QDateTime(d, endOfDay ? QTime(23, 59, 59) : QTime(0, 0)));
    }
    // Every other type, integers included, is read as a number.
    default:
        return readNumber(text, columnType);
    }
}

} // namespace

struct TF_FiltroGlobal2::Clause {
    QStringList lines;                                // the statement up to the condition
    QStringList tail;                                 // the ORDER BY marker and what follows
    std::vector<std::pair<QString, db::Variant>> values; // bound values of the condition
    bool hasCriteria = false;
};

const QStringList& TF_FiltroGlobal2::conectores()
{
    // The stored values of the connector column; buildClause turns OU into OR and anything else
    // into AND.
    static const QStringList list{QStringLiteral("E"), QStringLiteral("OU")};
    return list;
}

const QStringList& TF_FiltroGlobal2::operadores()
{
    // The operator names the rows offer; buildClause maps each to SQL and throws for any name
    // missing from its cases.
    static const QStringList list{
        QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
        QStringLiteral("ENTRE"),    QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
        QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
        QStringLiteral("MENOR"),    QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO"),
    };
    return list;
}

QString TF_FiltroGlobal2::criteriaSql()
{
    // With no FROM and WHERE 1 = 0, opening gives the five typed columns with no rows, an empty
    // set shaped for rows entered locally.
    return QStringLiteral(
        "SELECT CAST(NULL AS varchar(2)) AS CONECTOR, CAST(NULL AS varchar(30)) AS CAMPO,\n"
        "       CAST(NULL AS varchar(15)) AS OPERADOR, CAST(NULL AS varchar(40)) AS VALOR1,\n"
        "       CAST(NULL AS varchar(40)) AS VALOR2\n"
        "WHERE 1 = 0");
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : ui::Screen(owner)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    Panel_ToolBar = new ui::ToolBarStrip(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    main->addWidget(Panel_ToolBar);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* head = new QGridLayout(panel2);
    head->setContentsMargins(8, 6, 8, 2);
    Label_Criterio = new QLabel(panel2);
    QFont bold = Label_Criterio->font();
    bold.setBold(true);
    Label_Criterio->setFont(bold);
    DBNavigator1_Insert = new QToolButton(panel2);
    DBNavigator1_Insert->setObjectName(QStringLiteral("DBNavigator1_Insert"));
    DBNavigator1_Insert->setText(QStringLiteral("+"));
    DBNavigator1_Insert->setFocusPolicy(Qt::NoFocus);
    DBNavigator1_Delete = new QToolButton(panel2);
    DBNavigator1_Delete->setObjectName(QStringLiteral("DBNavigator1_Delete"));
    // The delete button's caption is the Unicode minus sign.
    DBNavigator1_Delete->setText(QStringLiteral("\u2212"));
    DBNavigator1_Delete->setFocusPolicy(Qt::NoFocus);
    Label_Campo = new QLabel(panel2);
    Label_Operador = new QLabel(panel2);
    Label_Valor = new QLabel(panel2);
    head->addWidget(Label_Criterio, 0, 0, 1, 3);
    head->addWidget(DBNavigator1_Insert, 0, 3, Qt::AlignRight);
    head->addWidget(DBNavigator1_Delete, 0, 4, Qt::AlignLeft);
    head->addWidget(Label_Campo, 1, 1);
    head->addWidget(Label_Operador, 1, 2);
    head->addWidget(Label_Valor, 1, 3, 1, 2);
    head->setColumnMinimumWidth(0, 70);
    head->setColumnMinimumWidth(1, 180);
    head->setColumnMinimumWidth(2, 120);
    main->addWidget(panel2);

    DBCtrlGrid1 = new QScrollArea(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setWidgetResizable(true);
    DBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // rowsHost_ holds one panel per criteria row above a trailing stretch, which keeps the rows
    // packed at the top.
    rowsHost_ = new QWidget(DBCtrlGrid1);
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(4, 2, 4, 2);
    rowsLayout_->setSpacing(2);
    rowsLayout_->addStretch(1);
    DBCtrlGrid1->setWidget(rowsHost_);
    // Fixed at the eight-row height computed from kVisibleRows and kRowHeight; more rows scroll.
    DBCtrlGrid1->setFixedHeight(kVisibleRows * (kRowHeight + 2) + 8);
    main->addWidget(DBCtrlGrid1);
    setMinimumWidth(700);

    Q_Criterio = new db::Query(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Q_Criterio->setSql(criteriaSql());
    Q_Criterio->setCachedUpdates(true);
    Upd_Criterio = new db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    // As on the list screen, the update statements are only SQL comments, giving the tableless
    // criteria query an update object for all three kinds of change.
    Upd_Criterio->setModifySql(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio->setInsertSql(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio->setDeleteSql(QStringLiteral("/* inserido para permitir excluir */"));
    Q_Criterio->setUpdateObject(Upd_Criterio);
    // New rows get their defaults from Q_CriterioAfterInsert.
    Q_Criterio->afterInsert = [this](db::Query& q) { Q_CriterioAfterInsert(q); };
    DS_Criterio = new db::DataSource(Q_Criterio, this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));

    QryTeste = new db::Query(this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));

    // Any change in the number of rows rebuilds every row widget, an update to one row reloads
    // only that row, and a change of current row only moves the indicator.
    connect(Q_Criterio, &db::Query::rowsReset, this, [this] { rebuildLinhas(); });
    connect(Q_Criterio, &db::Query::rowInserted, this, [this] { rebuildLinhas(); });
    connect(Q_Criterio, &db::Query::rowRemoved, this, [this] { rebuildLinhas(); });
    connect(Q_Criterio, &db::Query::rowUpdated, this, [this](int row) { loadLinha(row); });
    connect(Q_Criterio, &db::Query::currentRowChanged, this, [this] { showCurrent(); });

    ui::connect(B_OK, &QAbstractButton::clicked, this, &TF_FiltroGlobal2::B_OK1Click);
    ui::connect(B_Cancela, &QAbstractButton::clicked, this, &TF_FiltroGlobal2::B_Cancela1Click);
    ui::connect(DBNavigator1_Insert, &QAbstractButton::clicked, this, &TF_FiltroGlobal2::NovoCriterio);
    ui::connect(DBNavigator1_Delete, &QAbstractButton::clicked, this, &TF_FiltroGlobal2::ExcluiCriterio);

    siLang_F_FiltroGlobal2 = new ui::Translator(this);
    auto* tr = siLang_F_FiltroGlobal2;
    tr->caption(this, {"Filtro", "Filtro", "Filter"});
    tr->caption(B_OK, {"&OK", "&OK", "&OK"});
    tr->caption(B_Cancela, {"&Cancela", "&Cancela", "&Cancel"});
    tr->caption(Label_Criterio, {"Critério de Seleção", "Criterio de Selección", "Selection Criteria"});
    tr->caption(Label_Campo, {"Campo", "Campo", "Field"});
    tr->caption(Label_Operador, {"Operador", "Operador", "Operator"});
    tr->caption(Label_Valor, {"Valor", "Valor", "Value"});
    tr->hint(DBNavigator1_Insert, {"Inserir critério", "Insertar criterio", "Insert criterion"});
    tr->hint(DBNavigator1_Delete, {"Excluir critério", "Borrar criterio", "Delete criterion"});
    tr->string(QStringLiteral("IDS_DATA"), {"Data Inválida!\nFormato válido : DD/MM/AAAA",
                                            "¡Fecha inválida!\nFormato válido : DD/MM/AAAA",
                                            "Invalid date!\nValid format : DD/MM/YYYY"});
    tr->string(QStringLiteral("IDS_CRITERIO"), {"Erro no Critério de Seleção!", "¡Error en el criterio de selección!",
                                                "Error in the selection criteria!"});
}

TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    // The rows go with the screen: no row rebuilding while the queries close.
    Q_Criterio->disconnect(this);
}

// ---- criteria rows --------------------------------------------------------------------------------

QString TF_FiltroGlobal2::fieldText(int row, const QString& field) const
{
    // An unknown field or an out-of-range row gives an empty string.
    const int idx = Q_Criterio->fieldIndex(field);
    if (idx < 0 || row < 0 || row >= Q_Criterio->rowCount()) return {};
    return Q_Criterio->valueAt(row, idx).toString();
}

void TF_FiltroGlobal2::writeField(int row, const QString& field, const QString& value)
{
    // loading_ blocks writes while loadLinha fills a row's widgets, so filling the widgets cannot
    // write back into the query.
    if (loading_ || !Q_Criterio->active() || row < 0 || row >= Q_Criterio->rowCount()) return;
    // setRecNo is one-based: row 2 becomes record 3.
    if (Q_Criterio->currentRow() != row) Q_Criterio->setRecNo(row + 1);
    // Edit mode is entered only from browse, so a row already being inserted or edited keeps its
    // state.
    if (Q_Criterio->state() == db::Query::State::Browse) Q_Criterio->edit();
    db::Field& f = Q_Criterio->fieldByName(field);
    // Empty text clears the field to null instead of storing an empty string.
    if (value.isEmpty())
        f.clear();
    else
        f.setAsString(value);
    // Each change is posted at once; loadLinha only sets an edit's text when it differs from the
    // field, so reloading this row afterwards leaves the text being typed and its caret alone.
    Q_Criterio->post();
}

void TF_FiltroGlobal2::rebuildLinhas()
{
    for (Linha& l : linhas_) {
        // Panels are hidden at once but deleted later, since the rebuild can start from a signal
        // of one of their own widgets.
        l.panel->hide();
        l.panel->deleteLater();
    }
    linhas_.clear();
    // An inactive query shows no rows.
    const int n = Q_Criterio->active() ? Q_Criterio->rowCount() : 0;
    for (int row = 0; row < n; ++row) {
        Linha l{};
        l.panel = new QWidget(rowsHost_);
        l.panel->setFixedHeight(kRowHeight);
        auto* h = new QHBoxLayout(l.panel);
        h->setContentsMargins(0, 0, 0, 0);
        l.indicator = new QLabel(l.panel);
        l.indicator->setFixedWidth(12);
        l.DBComboBox3 = new QComboBox(l.panel);
        l.DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
        l.DBComboBox3->addItems(conectores());
        l.DBComboBox3->setFixedWidth(56);
        l.DBComboBox1 = new QComboBox(l.panel);
        l.DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
        // The column choices come from columns_, which Filtro fills from the main query before the
        // dialog shows.
        l.DBComboBox1->addItems(columns_);
        l.DBComboBox1->setFixedWidth(180);
        l.DBComboBox2 = new QComboBox(l.panel);
        l.DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
        l.DBComboBox2->addItems(operadores());
        l.DBComboBox2->setFixedWidth(120);
        l.DBEdit1 = new QLineEdit(l.panel);
        l.DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
        // 40 characters matches the varchar(40) of VALOR1 and VALOR2.
        l.DBEdit1->setMaxLength(40);
        l.DBEdit2 = new QLineEdit(l.panel);
        l.DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
        l.DBEdit2->setMaxLength(40);
        h->addWidget(l.indicator);
        h->addWidget(l.DBComboBox3);
        h->addWidget(l.DBComboBox1);
        h->addWidget(l.DBComboBox2);
        h->addWidget(l.DBEdit1, 1);
        h->addWidget(l.DBEdit2, 1);
        // Inserted at index `row`, which keeps the trailing stretch below the rows.
        rowsLayout_->insertWidget(row, l.panel);

        for (QWidget* w : {static_cast<QWidget*>(l.DBComboBox3), static_cast<QWidget*>(l.DBComboBox1),
                           static_cast<QWidget*>(l.DBComboBox2), static_cast<QWidget*>(l.DBEdit1),
                           static_cast<QWidget*>(l.DBEdit2)}) {
            // The "criterio" property tells eventFilter which row a widget belongs to.
            w->setProperty("criterio", row);
            w->installEventFilter(this);
        }
        // Each handler captures its row index by value; this holds because any change in the
        // number of rows rebuilds every panel with fresh indices.
        ui::connect(l.DBComboBox3, &QComboBox::textActivated, this,
                    [this, row](const QString& t) { writeField(row, QStringLiteral("CONECTOR"), t); });
        ui::connect(l.DBComboBox1, &QComboBox::textActivated, this,
                    [this, row](const QString& t) { writeField(row, QStringLiteral("CAMPO"), t); });
        ui::connect(l.DBComboBox2, &QComboBox::textActivated, this,
                    [this, row](const QString& t) { DBComboBox2Change(row, t); });
        ui::connect(l.DBEdit1, &QLineEdit::textEdited, this,
                    [this, row](const QString& t) { writeField(row, QStringLiteral("VALOR1"), t); });
        ui::connect(l.DBEdit2, &QLineEdit::textEdited, this,
                    [this, row](const QString& t) { writeField(row, QStringLiteral("VALOR2"), t); });
        linhas_.push_back(l);
        // loadLinha runs after push_back because it looks the row up in linhas_.
        loadLinha(row);
    }
    // Tab order follows the rows.
    QWidget* prev = nullptr;
    for (const Linha& l : linhas_) {
        for (QWidget* w : {static_cast<QWidget*>(l.DBComboBox3), static_cast<QWidget*>(l.DBComboBox1),
                           static_cast<QWidget*>(l.DBComboBox2), static_cast<QWidget*>(l.DBEdit1),
                           static_cast<QWidget*>(l.DBEdit2)}) {
            // Chains every row's five widgets, so Tab runs left to right and then down.
            if (prev) setTabOrder(prev, w);
            prev = w;
        }
    }
    showCurrent();
}

void TF_FiltroGlobal2::loadLinha(int row)
{
    if (row < 0 || row >= int(linhas_.size())) return;
    const Linha& l = linhas_[size_t(row)];
    // loading_ goes back to its previous value on every exit, so a nested load keeps the outer
    // guard in place.
    const QScopedValueRollback<bool> loading(loading_, true);
    auto setCombo = [](QComboBox* c, const QString& text) {
        const int i = c->findText(text);
        // findText returns -1 for text not in the list, such as a null field or a column the
        // current main query doesn't offer, which leaves the combo blank.
        c->setCurrentIndex(i);
    };
    setCombo(l.DBComboBox3, fieldText(row, QStringLiteral("CONECTOR")));
    setCombo(l.DBComboBox1, fieldText(row, QStringLiteral("CAMPO")));
    setCombo(l.DBComboBox2, fieldText(row, QStringLiteral("OPERADOR")));
    const QString v1 = fieldText(row, QStringLiteral("VALOR1"));
    const QString v2 = fieldText(row, QStringLiteral("VALOR2"));
    if (l.DBEdit1->text() != v1) l.DBEdit1->setText(v1);
    if (l.DBEdit2->text() != v2) l.DBEdit2->setText(v2);
    // The read-only state of both edits follows the operator just loaded.
    DBEdit1Click(row);
    DBEdit2Click(row);
}

void TF_FiltroGlobal2::showCurrent()
{
    const int cur = Q_Criterio->active() ? Q_Criterio->currentRow() : -1;
    for (int i = 0; i < int(linhas_.size()); ++i)
        linhas_[size_t(i)].indicator->setText(i == cur ? QStringLiteral("\u25B6") : QString());
    // Delete is possible only while there is at least one row.
    DBNavigator1_Delete->setEnabled(Q_Criterio->active() && !Q_Criterio->isEmpty());
}

bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event)
{
    // Focus and clicks make the widget's row current in Q_Criterio before the widget handles the
    // event, so the delete button acts on the row the user is in.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonDblClick
        || event->type() == QEvent::MouseButtonPress) {
        const QVariant row = watched->property("criterio");
        if (row.isValid()) {
            const int r = row.toInt();
            ui::guard([&] {
                // Converts the zero-based row to the one-based record number, skipping the move
                // when that row is already current or past the end.
                if (Q_Criterio->active() && Q_Criterio->currentRow() != r && r < Q_Criterio->rowCount())
                    Q_Criterio->setRecNo(r + 1);
                if (watched->objectName() == QLatin1String("DBEdit1")) DBEdit1Click(r);
                if (watched->objectName() == QLatin1String("DBEdit2")) DBEdit2Click(r);
            });
        }
    }
    // The event is never consumed here and goes on to normal handling.
    return ui::Screen::eventFilter(watched, event);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::Query& q)
{
    // New rows always start with E and IGUAL; CAMPO gets the first offered column only when it is
    // still null.
    q.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    q.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    if (q.fieldByName(QStringLiteral("CAMPO")).isNull())
        q.fieldByName(QStringLiteral("CAMPO")).setAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change(int row, const QString& operador)
{
    writeField(row, QStringLiteral("OPERADOR"), operador);
    // NULO empties both values, any operator other than ENTRE empties VALOR2, and ENTRE keeps
    // both; loadLinha then redraws the row and relocks the edits.
    if (operador == QLatin1String("NULO")) {
        writeField(row, QStringLiteral("VALOR1"), QString());
        writeField(row, QStringLiteral("VALOR2"), QString());
    } else if (operador != QLatin1String("ENTRE")) {
        writeField(row, QStringLiteral("VALOR2"), QString());
    }
    loadLinha(row);
}

void TF_FiltroGlobal2::DBEdit1Click(int row)
{
    if (row < 0 || row >= int(linhas_.size())) return;
    QLineEdit* e = linhas_[size_t(row)].DBEdit1;
    // VALOR1 is locked only for NULO.
    const bool locked = fieldText(row, QStringLiteral("OPERADOR")) == QLatin1String("NULO");
    e->setReadOnly(locked);
    e->setCursor(locked ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click(int row)
{
    if (row < 0 || row >= int(linhas_.size())) return;
    QLineEdit* e = linhas_[size_t(row)].DBEdit2;
    // VALOR2 is editable only for ENTRE, the one operator that reads a second value.
    const bool locked = fieldText(row, QStringLiteral("OPERADOR")) != QLatin1String("ENTRE");
    e->setReadOnly(locked);
    e->setCursor(locked ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::NovoCriterio()
{
    if (!Q_Criterio->active()) Q_Criterio->open();
    // Appending and posting at once stores an empty row with its defaults; the bounds check covers
    // the case where the rebuilt rows don't include the new current row.
    Q_Criterio->append();
    Q_Criterio->post();
    const int row = Q_Criterio->currentRow();
    if (row >= 0 && row < int(linhas_.size())) {
        linhas_[size_t(row)].DBComboBox1->setFocus();
        DBCtrlGrid1->ensureWidgetVisible(linhas_[size_t(row)].panel);
    }
}

void TF_FiltroGlobal2::ExcluiCriterio()
{
    if (!Q_Criterio->active() || Q_Criterio->isEmpty()) return;
    // The row widgets are rebuilt through the rowRemoved signal.
    Q_Criterio->deleteRecord();
}

void TF_FiltroGlobal2::B_OK1Click()
{
    // Brings the criteria query back to browse before the dialog ends, so buildClause reads
    // settled rows.
    if (Q_Criterio->active()) Q_Criterio->checkBrowseMode();
    setModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click()
{
    // Only an unposted edit is dropped; rows already posted stay, and Filtro returns without
    // touching the main query.
    if (Q_Criterio->active() && Q_Criterio->state() != db::Query::State::Browse) Q_Criterio->cancel();
    setModalResult(ui::mrCancel);
}

// ---- Filtro ------------------------------------------------------------------------------------

TF_FiltroGlobal2::Clause TF_FiltroGlobal2::buildClause(const db::Query& mainQuery, QStringList head) const
{
    Clause c;
    // The ORDER BY marker and everything after it go to the tail, then everything from the WHERE
    // marker on is dropped: with lines SELECT, FROM, WHERE marker, old condition, ORDER BY marker,
    // ORDER BY, `lines` keeps the first two and `tail` the last two. Without a WHERE marker, the
    // new condition follows the whole head.
    const int orderLine = lastMarkerLine(head, kClausulaOrderBy);
    if (orderLine >= 0) {
        c.tail = head.mid(orderLine);
        head = head.mid(0, orderLine);
    }
    const int whereLine = lastMarkerLine(head, kClausulaWhere);
    if (whereLine >= 0) head = head.mid(0, whereLine);
    c.lines = head;

    const int iConector = Q_Criterio->fieldIndex(QStringLiteral("CONECTOR"));
    const int iCampo = Q_Criterio->fieldIndex(QStringLiteral("CAMPO"));
    const int iOperador = Q_Criterio->fieldIndex(QStringLiteral("OPERADOR"));
    const int iValor1 = Q_Criterio->fieldIndex(QStringLiteral("VALOR1"));
    const int iValor2 = Q_Criterio->fieldIndex(QStringLiteral("VALOR2"));
    // Rows are read by position, each value trimmed.
    const int n = Q_Criterio->active() ? Q_Criterio->rowCount() : 0;
    for (int row = 0; row < n; ++row) {
        const QString conector = Q_Criterio->valueAt(row, iConector).toString().trimmed();
        const QString campo = Q_Criterio->valueAt(row, iCampo).toString().trimmed();
        const QString operador = Q_Criterio->valueAt(row, iOperador).toString().trimmed();
        const QString valor1 = Q_Criterio->valueAt(row, iValor1).toString().trimmed();
        const QString valor2 = Q_Criterio->valueAt(row, iValor2).toString().trimmed();

        // Only a column of the main query's own result may be named.
        const db::Field* field = mainQuery.findField(campo);
        // The name typed in a row is only used to look the field up; the SQL gets the field's own
        // name, quoted for the main query's database.
        if (campo.isEmpty() || !field || field->kind() != db::Field::Kind::Data) throw InvalidCriterion{};
        const db::Variant::Type type = field->dataType();

        // Parameter names carry the one-based row: row 0 gives PCP_FILTRO_1, ENTRE adds _1 and _2,
        // and DENTRO numbers its items, so names never collide between rows.
        const QString param = QStringLiteral("PCP_FILTRO_%1").arg(row + 1);
        // bind records the value and returns the placeholder ":name" that goes into the statement.
        auto bind = [&](const QString& name, const db::Variant& v) {
            c.values.emplace_back(name, v);
            return u':' + name;
        };

        QString sqlOperator;
        QString value;
        if (operador == QLatin1String("ENTRE")) {
            sqlOperator = QStringLiteral("BETWEEN");
            // The last day of a date range counts whole.
            value = bind(param + QStringLiteral("_1"), readValue(valor1, type)) + QStringLiteral(" AND ")
                    + bind(param + QStringLiteral("_2"), readValue(valor2, type, true));
        } else if (operador == QLatin1String("INICIADO") || operador == QLatin1String("FINALIZADO")
                   || operador == QLatin1String("CONTENDO")) {
            sqlOperator = QStringLiteral("LIKE");
            // For "abc", INICIADO gives "abc%", FINALIZADO "%abc" and CONTENDO "%abc%"; on a date
            // column the pattern throws InvalidDate and on a numeric one InvalidCriterion, since
            // neither reads the % signs.
            QString pattern = valor1;
            if (operador != QLatin1String("FINALIZADO")) pattern += u'%';
            if (operador != QLatin1String("INICIADO")) pattern.prepend(u'%');
            value = bind(param, readValue(pattern, type));
        } else if (operador == QLatin1String("DENTRO")) {
            sqlOperator = QStringLiteral("IN");
            QStringList items;
            int k = 0;
            // "1, 2,,3" yields three placeholders, _1 to _3, inside one pair of parentheses; blank
            // items are skipped, and a list with none left throws.
            for (const QString& part : valor1.split(u',')) {
                const QString item = part.trimmed();
                if (item.isEmpty()) continue;
                items << bind(param + QStringLiteral("_%1").arg(++k), readValue(item, type));
            }
            if (items.isEmpty()) throw InvalidCriterion{};
            value = u'(' + items.join(QStringLiteral(", ")) + u')';
        } else if (operador == QLatin1String("NULO")) {
            // Nothing is bound, so the row's values are ignored.
            sqlOperator = QStringLiteral("IS NULL");
        } else {
            static const QHash<QString, QString> simple{
                {QStringLiteral("IGUAL"), QStringLiteral("=")},      {QStringLiteral("MAIOR"), QStringLiteral(">")},
                {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")}, {QStringLiteral("MENOR"), QStringLiteral("<")},
                {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")}, {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
            };
            const auto it = simple.find(operador);
            // An unknown operator, an empty one included, throws.
            if (it == simple.end()) throw InvalidCriterion{};
            sqlOperator = it.value();
            value = bind(param, readValue(valor1, type));
        }

        if (!c.hasCriteria) {
            // The marker line and "WHERE " are added once, before the first condition, so the
            // rewritten statement still has its marker for the next filter.
            c.lines << kClausulaWhere << QStringLiteral("WHERE ");
            c.hasCriteria = true;
        }
        // The first row's connector is ignored. Conditions are joined without parentheses, so SQL
        // precedence decides the grouping: a OR b AND c reads as a OR (b AND c).
        const QString connective = row == 0 ? QString() : (conector == QLatin1String("OU") ? QStringLiteral("OR")
                                                                                           : QStringLiteral("AND"));
        // The first row's line starts with two spaces; a NULO line has no value, and the loop
        // below trims its trailing spaces.
        QString line = connective + QStringLiteral("  ") + quotedIdentifier(&mainQuery.database(), field->fieldName()) + u' ' + sqlOperator
                       + u' ' + value;
        while (line.endsWith(u' ')) line.chop(1);
        c.lines << line;
    }
    return c;
}

bool TF_FiltroGlobal2::testClause(db::Query& mainQuery, const Clause& clause)
{
    // The test query is pointed at the main query's database, so the same server judges the
    // condition.
    QryTeste->close();
    QryTeste->setDatabase(&mainQuery.database());
    QStringList lines = clause.lines;
    // An always-false term follows the conditions, or stands alone when there are none, so the
    // server checks the statement with the new condition.
    lines << (clause.hasCriteria ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0"));
    QryTeste->setSql(lines);
    // Each test parameter first gets the main query's saved value, then a filter value of the same
    // name overrides it; names compare case-insensitively, and a parameter with neither stays
    // cleared.
    for (db::Parameter* p : QryTeste->params()) {
        p->clear();
        for (const SavedParameter& s : ParametersValues)
            if (s.name.compare(p->name(), Qt::CaseInsensitive) == 0) {
                p->setDataType(s.type);
                p->setValue(s.value);
            }
        for (const auto& [name, value] : clause.values)
            if (name.compare(p->name(), Qt::CaseInsensitive) == 0) {
                p->setDataType(value.type());
                p->setValue(value);
            }
    }
    // A failing statement inside an open transaction must not abort the transaction.
    db::Database& database = mainQuery.database();
    const bool savepoint = database.inTransaction();
    // On failure the savepoint is rolled back to, and on success it is released, so the
    // surrounding transaction carries on either way.
    if (savepoint) database.exec(QStringLiteral("SAVEPOINT pcp_filtro_teste"));
    bool ok = true;
    try {
        // Any exception from the open counts as the server refusing the condition.
        QryTeste->open();
    } catch (...) {
        ok = false;
    }
    QryTeste->close();
    if (savepoint)
        database.exec(ok ? QStringLiteral("RELEASE SAVEPOINT pcp_filtro_teste")
                         : QStringLiteral("ROLLBACK TO SAVEPOINT pcp_filtro_teste"));
    return ok;
}

void TF_FiltroGlobal2::Filtro(db::Query& mainQuery)
{
    // 1. The columns offered: the main query's own result columns.
    columns_.clear();
    // Only data fields are offered, upper-cased; CampoDefault is the first of them, or empty when
    // there are none.
    for (int i = 0; i < mainQuery.fieldCount(); ++i) {
        const db::Field& f = mainQuery.field(i);
        if (f.kind() == db::Field::Kind::Data) columns_ << f.fieldName().toUpper();
    }
    CampoDefault = columns_.isEmpty() ? QString() : columns_.first();

    // 2. The parameters as they are now.
    ParametersValues.clear();
    // The values are saved so they can be put back on the test query and on the main query once
    // its statement changes.
    for (const db::Parameter* p : mainQuery.params())
        ParametersValues.push_back({p->name(), p->dataType(), p->value()});
    // The destructor empties the saved parameters on every exit, including the early returns and
    // thrown exceptions.
    struct ClearSaved {
        TF_FiltroGlobal2* self;
        ~ClearSaved() { self->ParametersValues.clear(); }
    } clearSaved{this};

    // 3. The dialog.
    const QStringList original = mainQuery.sql();
    if (!Q_Criterio->active()) Q_Criterio->open();
    rebuildLinhas();
    // Making the first row current puts the indicator on it.
    if (!Q_Criterio->isEmpty()) Q_Criterio->first();
    OK = false;
    // OK is cleared before the dialog shows, so every early return leaves it false.
    if (showModal() != ui::mrOk) return;

    // 4.-5. The new statement.
    Clause clause;
    try {
        clause = buildClause(mainQuery, original);
    } catch (const InvalidDate&) {
        ui::MessageDlg(siLang_F_FiltroGlobal2->str(QStringLiteral("IDS_DATA")), ui::MsgType::Error, ui::Button::Ok);
        // Unlike InvalidCriterion, which returns after its message, this leaves by throwing
        // ui::Abort out through the caller.
        throw ui::Abort();
    } catch (const InvalidCriterion&) {
        ui::MessageDlg(siLang_F_FiltroGlobal2->str(QStringLiteral("IDS_CRITERIO")), ui::MsgType::Error,
                       ui::Button::Ok);
        return;
    }

    // 6. Tried first on the test query.
    if (!testClause(mainQuery, clause)) {
        ui::MessageDlg(siLang_F_FiltroGlobal2->str(QStringLiteral("IDS_CRITERIO")), ui::MsgType::Error,
                       ui::Button::Ok);
        return;
    }

    // 7. Applied: the new condition, the kept tail, the same parameters.
    auto restoreParameters = [&] {
        for (const SavedParameter& s : ParametersValues)
            if (db::Parameter* p = mainQuery.findParam(s.name)) {
                p->setDataType(s.type);
                p->setValue(s.value);
            }
    };
    mainQuery.close();
    // The new statement is the head with its conditions, followed by the kept ORDER BY tail.
    mainQuery.setSql(clause.lines + clause.tail);
    restoreParameters();
    for (const auto& [name, value] : clause.values) {
        db::Parameter& p = mainQuery.paramByName(name);
        p.setDataType(value.type());
        p.setValue(value);
    }
    try {
        mainQuery.open();
    } catch (...) {
        // The server took the condition a moment ago; whatever failed now, the query goes back
        // to its previous statement before the error is told.
        mainQuery.close();
        mainQuery.setSql(original);
        restoreParameters();
        try {
            // A failure of the old statement is dropped here, so the error rethrown is the one
            // from the new statement.
            mainQuery.open();
        } catch (...) {
        }
        throw;
    }
    // Set only after the new statement opened.
    OK = true;
}

} // namespace pcp

/*
 * Provides the shared base for search screens: a row-selecting grid that can remember the order in
 * which rows were marked, and a dialog that shows a query read-only with OK and Cancela commands.
 * Data flows from Query through DataSource1 and GridModel into DBGrid1, and each opening of Query
 * runs QueryAfterOpen to hide ROWID columns and limit column widths. Enter, Esc, double clicks and
 * the popup items all end in B_OK or B_Cancela, which set the modal result. Title clicks and
 * subclasses change the statement only after saveQuery, then call reopen, which restores the saved
 * statement and parameter values if the new opening fails.
 */
#include "framework/TF_PesquisaBase.h"

#include "framework/screen_frame.h"
#include "framework/sql_markers.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace pcp {

// ---- SearchGrid -----------------------------------------------------------------------------------

SearchGrid::SearchGrid(QWidget* parent) : QTableView(parent)
{
    // Whole rows, one at a time and read-only; Tab leaves the grid instead of moving between
    // cells.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Rows are six pixels taller than the font, so a 14 px font gives 20 px rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
}

void SearchGrid::setMultiSelect(bool on)
{
    multiSelect_ = on;
    // Switching mode in either direction forgets the marks, because marked_ only tracks order
    // while multi-selection is on.
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    clearMarks();
}

void SearchGrid::markRow(int row)
{
    // Out-of-range rows and a missing model are ignored; a valid row is added to the selection,
    // and in multi mode selectionChanged then appends it to marked_.
    if (!model() || row < 0 || row >= model()->rowCount()) return;
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void SearchGrid::clearMarks()
{
    // The selection is cleared only in multi mode, where the selection is the marks; in single
    // mode it only shows the current row, so it stays.
    if (selectionModel() && multiSelect_) selectionModel()->clearSelection();
    marked_.clear();
}

QItemSelectionModel::SelectionFlags SearchGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // The current record moved by code (an opening, a search) marks no row.
    if (multiSelect_ && !event) return QItemSelectionModel::NoUpdate;
    // With no event (a move made by code) and multi-selection on, the selection is left alone; the
    // first line explains the rule; user clicks and keys keep Qt's normal behaviour.
    return QTableView::selectionCommand(index, event);
}

void SearchGrid::setModel(QAbstractItemModel* m)
{
    QTableView::setModel(m);
    marked_.clear();
    // Row numbers lose their meaning after a reset, so each reset of the new model also empties
    // marked_.
    if (m) connect(m, &QAbstractItemModel::modelReset, this, [this] { marked_.clear(); });
}

void SearchGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!multiSelect_) return;
    // A row leaves marked_ only if it is no longer selected at all, because it may be deselected
    // in one range and still selected in another.
    for (const QItemSelectionRange& r : deselected)
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!selectionModel()->isRowSelected(row, QModelIndex())) marked_.removeAll(row);
    // Rows added in one change are appended in ascending order after the rows already marked, so
    // marked [5] plus a shift-selection of 2..4 becomes [5, 2, 3, 4].
    QList<int> added;
    for (const QItemSelectionRange& r : selected)
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!marked_.contains(row) && !added.contains(row)) added << row;
    std::sort(added.begin(), added.end());
    marked_ << added;
}

// ---- TF_PesquisaBase --------------------------------------------------------------------------------

TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : ui::Screen(parent)
{
    // No context-help button in the title bar; key preview lets formKeyPress see Enter and Esc
    // before the focused control.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setKeyPreview(true);
    resize(620, 420);

    // The frame supplies both the toolbar strip and the client area that the panel and the grid go
    // into.
    const ScreenFrame frame = buildScreenFrame(this);
    Panel_ToolBar = frame.strip;
    ToolBar2 = Panel_ToolBar->toolBar();
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));

    auto* client = new QVBoxLayout(frame.client);
    client->setContentsMargins(4, 4, 4, 4);
    Panel1 = new QWidget(frame.client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Subclasses add their search controls through panelLayout(); the bottom margin of 4 separates
    // them from the grid.
    panelLayout_ = new QVBoxLayout(Panel1);
    panelLayout_->setContentsMargins(0, 0, 0, 4);
    client->addWidget(Panel1);
    DBGrid1 = new SearchGrid(frame.client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // A stretch factor of 1 gives the grid all the height the panel does not use.
    client->addWidget(DBGrid1, 1);

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    // The hook captures this, so the destructor clears it before the screen is taken apart.
    Query->afterOpen = [this](db::Query&) { QueryAfterOpen(); };
    DataSource1 = new db::DataSource(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // With auto-edit off and a read-only model, nothing in the grid can start editing the query's
    // rows.
    DataSource1->setAutoEdit(false);
    GridModel = new db::QueryModel(DataSource1, this);
    GridModel->setReadOnly(true);
    DBGrid1->setModel(GridModel);
    link_ = new db::QueryViewLink(DBGrid1, GridModel);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Enter and Esc are the screen's keys (formKeyPress); the items only show them.
    OK1 = ui::addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return), B_OK,
                          nullptr);
    Cancela1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                               QKeySequence(Qt::Key_Escape), B_Cancela, nullptr);
    // The screen and the grid each show the same popup at the point of the right click, mapped to
    // screen coordinates.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DBGrid1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    siLang = new ui::Translator(this);
    // Each list gives the caption for the three languages, in the same order used across these
    // screens.
    siLang->caption(B_OK, {"&OK", "&OK", "&OK"});
    siLang->caption(B_Cancela, {"&Cancela", "&Cancela", "&Cancel"});
    siLang->caption(OK1, {"OK", "OK", "OK"});
    siLang->caption(Cancela1, {"Cancela", "Cancela", "Cancel"});

    ui::connect(B_OK, &QAbstractButton::clicked, this, &TF_PesquisaBase::B_OKClick);
    ui::connect(B_Cancela, &QAbstractButton::clicked, this, &TF_PesquisaBase::B_CancelaClick);
    ui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TF_PesquisaBase::DBGrid1DblClick);
    ui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TF_PesquisaBase::DBGrid1TitleClick);
}

TF_PesquisaBase::~TF_PesquisaBase()
{
    // Query is a child of this screen and can outlive this body, so an opening during teardown
    // must not call QueryAfterOpen.
    Query->afterOpen = nullptr;
}

void TF_PesquisaBase::B_OKClick()
{
    setModalResult(ui::mrOk);
}

void TF_PesquisaBase::B_CancelaClick()
{
    setModalResult(ui::mrCancel);
}

void TF_PesquisaBase::OK1Click()
{
    // The menu items and the double click go through the buttons, so each of them follows a single
    // path to the modal result.
    B_OK->click();
}

void TF_PesquisaBase::Cancela1Click()
{
    B_Cancela->click();
}

void TF_PesquisaBase::DBGrid1DblClick()
{
    B_OK->click();
}

void TF_PesquisaBase::DBGrid1TitleClick(int column)
{
    // Ignored while the query is closed or when the header reports a section outside the model's
    // columns.
    if (!Query->active() || column < 0 || column >= GridModel->columnCount()) return;
    ui::WaitCursor wait;
    const QueryState previous = saveQuery();
    // The clicked column's field name is quoted for the query's database before the statement's
    // ordering line is rewritten; if reopen fails it restores the old statement and rethrows.
    setOrderByLine(Query->sql(), quotedIdentifier(queryDatabase(), GridModel->column(column).fieldName));
    reopen(previous);
}

void TF_PesquisaBase::QueryAfterOpen()
{
    // The comparison ignores case, so rowid and RowId are hidden as well.
    for (int c = 0; c < GridModel->columnCount(); ++c)
        if (GridModel->column(c).fieldName.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0)
            GridModel->setColumnVisible(c, false);
    // Widths from the rows at hand (Qt looks at a bounded number of them), within reason.
    DBGrid1->resizeColumnsToContents();
    // Columns measured wider than 320 px are cut back to 320 px; narrower ones keep their measured
    // width.
    for (int c = 0; c < GridModel->columnCount(); ++c)
        if (DBGrid1->columnWidth(c) > 320) DBGrid1->setColumnWidth(c, 320);
}

bool TF_PesquisaBase::formKeyPress(QKeyEvent* e)
{
    // Only Shift may be held with the key; with Ctrl, Alt or Meta the key goes on to the focused
    // control.
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        enterKey();
        // Returning true consumes the key, so the focused control never sees it.
        return true;
    }
    if (plain && e->key() == Qt::Key_Escape) {
        Cancela1Click();
        return true;
    }
    return false;
}

void TF_PesquisaBase::enterKey()
{
    OK1Click();
}

TF_PesquisaBase::QueryState TF_PesquisaBase::saveQuery()
{
    QueryState s;
    s.sql = Query->sql();
    // Parameters are saved by name with their current values, so reopen can put them back by name.
    for (db::Parameter* p : Query->params()) s.params.emplace_back(p->name(), p->value());
    return s;
}

void TF_PesquisaBase::reopen(const QueryState& previous)
{
    try {
        Query->close();
        Query->open();
        afterReopen();
    } catch (...) {
        // The statement is restored first, so the saved parameter names apply to the statement
        // they came from.
        Query->sql() = previous.sql;
        try {
            for (const auto& [name, value] : previous.params) Query->paramByName(name).setValue(value);
            Query->close();
            Query->open();
            afterReopen();
        } catch (...) {
            // the first failure is the one to tell
        }
        // The rethrow sends on the exception from the first attempt, whatever happened while
        // restoring.
        throw;
    }
}

const db::Database* TF_PesquisaBase::queryDatabase() const
{
    try {
        // Any exception from asking for the database becomes null, which callers pass on to
        // quotedIdentifier.
        return &Query->database();
    } catch (...) {
        return nullptr;
    }
}

} // namespace pcp

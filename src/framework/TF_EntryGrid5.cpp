/*
 * Builds the base list screen: a toolbar of record commands mirrored by a right-click menu, a main
 * query with cached updates and its data source, and a second query that holds the last confirmed
 * filter criteria. On show, the criteria query opens, the three permission flags are read from the
 * server, then MainTable opens and the command states are recomputed. MainTable's open, post and
 * delete hooks recompute those states again. The filter command copies the kept criteria into a
 * fresh filter dialog and copies them back only when the dialog applied its condition. Print
 * builds a listing from whichever grid pointer is set and previews it, and the two title-click
 * helpers reorder a grid's query by a column and reopen it.
 */
#include "framework/TF_EntryGrid5.h"

#include "data/utilities.h"
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"
#include "framework/sql_markers.h"
#include "platform/db/query_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guard.h"

#include <QAbstractProxyModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace pcp {

namespace {

// Each flag falls back to 0 when the server function yields null, and FormShow treats only the
// value 1 as a restriction, so a missing setting leaves the action allowed.
const QString kPermissoes = QStringLiteral(
    "SELECT COALESCE(pkg_olven.get_no_insert(), 0) AS NO_INSERT, "
    "COALESCE(pkg_olven.get_no_update(), 0) AS NO_UPDATE, "
    "COALESCE(pkg_olven.get_no_delete(), 0) AS NO_DELETE");



// Enter in a plain grid: the next visible column of the same row, from the last to the first.
void selectNextColumn(QAbstractItemView* view)
{
    // A view without a model, without a current cell or without columns leaves the selection where
    // it is.
    QAbstractItemModel* m = view->model();
    if (!m) return;
    const QModelIndex cur = view->currentIndex();
    if (!cur.isValid()) return;
    // Stepping happens in visual order through the header, so a column the user dragged elsewhere
    // is visited where it is shown; without a header, visual and logical positions are taken to be
    // the same.
    QHeaderView* header = db::columnHeaderOf(view);
    const int n = m->columnCount(cur.parent());
    if (n <= 0) return;
    const int visual = header ? header->visualIndex(cur.column()) : cur.column();
    for (int step = 1; step <= n; ++step) {
        // The modulo wraps around: with 5 columns and the current one at visual position 4, step 1
        // gives position 0, so Enter on the last column lands on the first column of the same row.
        // At step n the loop reaches the current column again, so when every other column is
        // hidden the current cell is simply reselected.
        const int v = (visual + step) % n;
        const int logical = header ? header->logicalIndex(v) : v;
        if (header && header->isSectionHidden(logical)) continue;
        view->setCurrentIndex(m->index(cur.row(), logical, cur.parent()));
        return;
    }
}

} // namespace

// Builds every component before FormCreate runs, so derived constructors find MainTable, the
// toolbar and ClientArea ready to configure.
TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // Key preview lets formKeyPress see Enter before the focused control does.
    setKeyPreview(true);
    setEnterKey({.movesFocus = true, .memoKeepsEnter = false, .swallowFocusErrors = false, .swallowInGrid = true});
    resize(800, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::ToolBarStrip(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    layout->addWidget(Panel_ToolBar);
    ToolBar1 = Panel_ToolBar->toolBar();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea, 1);

    // The trailing numbers run from 0 to 10 across buttons and separators, in the order they
    // appear on the toolbar.
    B_Novo = ToolBar1->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), {}, 0);
    B_Altera = ToolBar1->addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), {}, 1);
    B_Exclui = ToolBar1->addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), {}, 2);
    Template_Separator1 = ToolBar1->addSeparator(QStringLiteral("Template_Separator1"), 8, 3);
    B_Localiza = ToolBar1->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), {}, 4);
    B_Pesquisa_Principal = ToolBar1->addButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"), {}, 5);
    B_Filtro = ToolBar1->addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), {}, 6);
    Template_Separator2 = ToolBar1->addSeparator(QStringLiteral("Template_Separator2"), 8, 7);
    B_Print = ToolBar1->addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), {}, 8);
    Template_Separator3 = ToolBar1->addSeparator(QStringLiteral("Template_Separator3"), 8, 9);
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), {}, 10);
    // The search button exists so the translator and derived screens can refer to it, but it
    // starts hidden and no click handler is connected to it here.
    B_Pesquisa_Principal->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu item is tied to its toolbar button; Ativa_Desativa_Botoes later copies the
    // buttons' enabled state onto four of these actions, while Filtro1 and Sair1 are left as they
    // are.
    Novo1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert),
                            B_Novo, this);
    Altera1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                              QKeySequence(Qt::ALT | Qt::Key_Return), B_Altera, this);
    Exclui1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                              QKeySequence(Qt::CTRL | Qt::Key_Delete), B_Exclui, this);
    Filtro1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                              QKeySequence(Qt::CTRL | Qt::Key_F), B_Filtro, this);
    Imprime1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                               QKeySequence(Qt::CTRL | Qt::Key_P), B_Print, this);
    Sair1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                            QKeySequence(Qt::ALT | Qt::Key_F4), B_Sair, this);
    // A right-click anywhere on the screen opens PopupMenu1 at the cursor, mapping the
    // widget-local point to screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    MainTable = new db::Query(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    // MainTable runs with cached updates and UPD_MainTable as its update object; derived screens
    // supply both the SELECT and the update statements.
    MainTable->setCachedUpdates(true);
    UPD_MainTable = new db::UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setUpdateObject(UPD_MainTable);
    // The hooks forward to virtual handlers so derived screens can override them; the base
    // versions only refresh the command states.
    MainTable->afterOpen = [this](db::Query&) { MainTableAfterOpen(); };
    MainTable->afterPost = [this](db::Query&) { MainTableAfterPost(); };
    MainTable->afterDelete = [this](db::Query&) { MainTableAfterDelete(); };
    DS_MainTable = new db::DataSource(MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    Q_Criterio_Filtro2 = new db::Query(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    // Same five-column layout as the filter dialog's Q_Criterio, which copiaCriterios relies on
    // when it copies columns by position.
    Q_Criterio_Filtro2->setSql(TF_FiltroGlobal2::criteriaSql());
    Q_Criterio_Filtro2->setCachedUpdates(true);
    Upd_Criterio = new db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    // The update statements consist only of SQL comments; the criteria SQL selects no table and
    // returns no rows, so these only give the cached query an update object for inserts, edits and
    // deletes.
    Upd_Criterio->setModifySql(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio->setInsertSql(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio->setDeleteSql(QStringLiteral("/* inserido para permitir excluir */"));
    Q_Criterio_Filtro2->setUpdateObject(Upd_Criterio);

    ui::connect(B_Altera, &QAbstractButton::clicked, this, &TF_EntryGrid5::B_AlteraClick);
    ui::connect(B_Exclui, &QAbstractButton::clicked, this, &TF_EntryGrid5::B_ExcluiClick);
    ui::connect(B_Localiza, &QAbstractButton::clicked, this, &TF_EntryGrid5::B_LocalizaClick);
    ui::connect(B_Filtro, &QAbstractButton::clicked, this, &TF_EntryGrid5::B_FiltroClick);
    ui::connect(B_Print, &QAbstractButton::clicked, this, &TF_EntryGrid5::B_PrintClick);
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_EntryGrid5::B_SairClick);

    siLang_F_EntryGrid5 = new ui::Translator(this);
    siLang_F_EntryGrid5->setObjectName(QStringLiteral("siLang_F_EntryGrid5"));
    ui::Translator& tr = *siLang_F_EntryGrid5;
    tr.caption(B_Novo, {"&Novo", "&Nuevo", "&New"});
    tr.hint(B_Novo, {"Cria um novo registro", "Crea un nuevo registro", "Creates a new record"});
    tr.caption(B_Altera, {"&Altera", "&Edita", "&Edit"});
    tr.hint(B_Altera, {"Altera o registro corrente", "Edita el registro actual", "Edits the current record"});
    tr.caption(B_Exclui, {"&Exclui", "&Borra", "&Delete"});
    tr.hint(B_Exclui, {"Exclui o registro corrente", "Borra el registro actual", "Deletes the current record"});
    tr.caption(B_Localiza, {"&Localiza", "En&contra", "&Find"});
    tr.hint(B_Localiza, {"Localiza um registro", "Encuentra un registro", "Finds a record"});
    tr.caption(B_Pesquisa_Principal, {"&Pesquisa", "&Busca", "&Search"});
    tr.hint(B_Pesquisa_Principal, {"Localiza um registro", "Encuentra un registro", "Finds a record"});
    tr.caption(B_Filtro, {"&Filtro", "&Filtro", "&Filter"});
    tr.hint(B_Filtro, {"Filtra os dados", "Filtra los datos", "Filters the data"});
    tr.caption(B_Print, {"&Imprime", "&Imprime", "&Print"});
    tr.hint(B_Print, {"Imprime relatório de conferência", "Imprime informe de conferencia", "Prints a check report"});
    tr.caption(B_Sair, {"&Sair", "&Salir", "E&xit"});
    tr.hint(B_Sair, {"Fechar a janela", "Cerrar la ventana", "Close the window"});
    tr.caption(Novo1, {"&Novo", "&Nuevo", "&New"});
    tr.caption(Altera1, {"&Altera", "&Edita", "&Edit"});
    tr.caption(Exclui1, {"&Exclui", "&Borra", "&Delete"});
    tr.caption(Filtro1, {"&Filtro", "&Filtro", "&Filter"});
    tr.caption(Imprime1, {"&Imprime", "&Imprime", "&Print"});
    tr.caption(Sair1, {"&Sair", "&Salir", "E&xit"});
    // IDS_0 is the prefix of the listing title; only the Portuguese text ends with a space, and
    // B_PrintClick adds a space when the prefix lacks one.
    tr.string(QStringLiteral("IDS_0"), {"Listagem ", "Listado", "Report"});
    // Every button keeps its width for the caption of the active language.
    ui::connect(&tr, &ui::Translator::translated, this, [this] {
        for (ui::ToolButton* b : ToolBar1->findChildren<ui::ToolButton*>()) b->resize(b->sizeHint());
        OrganizaBotoes(ToolBar1);
    });
    // The same sizing runs once at construction so the initial captions are measured as well.
    for (ui::ToolButton* b : ToolBar1->findChildren<ui::ToolButton*>()) b->resize(b->sizeHint());
    OrganizaBotoes(ToolBar1);

    // Runs last, after every component exists.
    FormCreate();
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // MainTable is closed while the screen's members still exist, so close handlers can still
    // reach them.
    FormDestroy();
}

void TF_EntryGrid5::FormCreate()
{
    LogAuditoriaAtivo = true;
}

void TF_EntryGrid5::FormDestroy()
{
    try {
        MainTable->close();
    } catch (...) {
        // A close handler failing while the screen goes away changes nothing any more.
    }
}

// ---- show and close --------------------------------------------------------------------------------

void TF_EntryGrid5::FormShow()
{
    // The criteria query opens empty, since its SQL returns no rows, and it stays open to keep
    // confirmed criteria between filter runs.
    Q_Criterio_Filtro2->open();
    // Lets the screen repaint before the server round trips, without letting user input through
    // yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    {
        // A temporary query, destroyed at the end of this block once the three flags have been
        // read.
        db::Query permissoes;
        permissoes.setSql(kPermissoes);
        permissoes.open();
        // Only an exact 1 restricts; 0, the COALESCE default, or any other value leaves the action
        // allowed.
        NO_Insert = permissoes.fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
        NO_Update = permissoes.fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
        NO_Delete = permissoes.fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
    }
    // Permissions are read before MainTable opens, so the refresh done by its afterOpen hook
    // already sees the new flags.
    MainTable->open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose()
{
    // Closing the criteria query drops the kept criteria; the next FormShow reopens it empty.
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::closeEvent(QCloseEvent* e)
{
    ui::Screen::closeEvent(e);
    // FormClose runs only when the base class accepted the close, so a vetoed close keeps the
    // criteria.
    if (e->isAccepted()) ui::guard([this] { FormClose(); });
}

bool TF_EntryGrid5::formKeyPress(QKeyEvent* e)
{
    // Both the main Return key and the keypad Enter count; Shift is not excluded, so Shift+Enter
    // is treated like Enter too.
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
                       && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!enter) return false;
    QWidget* f = focusWidget();
    // With no focus, or with focus on the screen itself, the key is left to default handling.
    if (!f || f == this) return false;
    QWidget* control = ui::controlOf(f);
    // Item views that implement ui::ColumnNavigation do their own column stepping and go to
    // handleEnterKey with every other control; plain views step to the next column here and the
    // key is consumed.
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && !dynamic_cast<ui::ColumnNavigation*>(control)) {
        selectNextColumn(view);
        return true;
    }
    return handleEnterKey();
}

// ---- commands --------------------------------------------------------------------------------------

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    // Editing and printing need an open query with at least one row.
    const bool temRegistro = MainTable->active() && !MainTable->isEmpty();
    // Hidden buttons keep whatever state they have.
    auto set = [](ui::ToolButton* b, bool on) {
        if (!b->isHidden()) b->setEnabled(on);
    };
    set(B_Altera, temRegistro);
    set(B_Print, temRegistro);
    set(B_Exclui, temRegistro && !NO_Delete);
    // The menu items are set after the buttons because they copy the buttons' final enabled state.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::MainTableAfterOpen()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::B_SairClick()
{
    close();
}

void TF_EntryGrid5::B_AlteraClick() {}

void TF_EntryGrid5::B_ExcluiClick() {}

void TF_EntryGrid5::B_LocalizaClick()
{
    clearActiveControl();
}

void TF_EntryGrid5::copiaCriterios(db::Query& from, db::Query& to)
{
    // Reopening empties `to`, because the criteria SQL returns no rows; each row of `from` is then
    // appended and posted in order.
    to.close();
    to.open();
    // An inactive source leaves `to` open and empty.
    if (!from.active()) return;
    // Columns are copied by position up to the smaller field count; when both queries come from
    // criteriaSql, that means all five columns.
    const int columns = std::min(from.fieldCount(), to.fieldCount());
    for (int row = 0; row < from.rowCount(); ++row) {
        to.append();
        for (int c = 0; c < columns; ++c) to.field(c).setValue(from.valueAt(row, c));
        to.post();
    }
}

void TF_EntryGrid5::B_FiltroClick()
{
    // The scope guard deletes the dialog and nulls the pointer on every exit, including when
    // Filtro throws ui::Abort after an invalid date, so F_FiltroGlobal2 is non-null only while
    // this method runs.
    F_FiltroGlobal2 = new TF_FiltroGlobal2(this);
    const auto release = qScopeGuard([this] {
        delete F_FiltroGlobal2.data();
        F_FiltroGlobal2 = nullptr;
    });
    copiaCriterios(*Q_Criterio_Filtro2, *F_FiltroGlobal2->Q_Criterio);
    // Filtro shows the dialog modally and may rewrite MainTable's statement; its OK flag is true
    // only when the new statement opened.
    F_FiltroGlobal2->Filtro(*MainTable);
    // Criteria are copied back only on success, so a cancelled or refused filter keeps the last
    // confirmed criteria.
    if (F_FiltroGlobal2->OK) copiaCriterios(*F_FiltroGlobal2->Q_Criterio, *Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick()
{
    TF_Listagem5 relatorio;
    // The first grid pointer that is set wins; with none set, nothing is printed.
    if (Grid)
        relatorio.CriaRelatorio(Grid);
    else if (cxGridTV)
        relatorio.CriaRelatorio_2(cxGridTV);
    else if (cxGridBandTV)
        relatorio.CriaRelatorio_3(cxGridBandTV);
    else
        return;
    const QString prefixo = siLang_F_EntryGrid5->str(QStringLiteral("IDS_0"));
    // The title becomes the prefix and the window title: prefix "Report" with title "Clients" gets
    // a space added and gives "Report Clients", while "Listagem " already ends with one and is
    // used as it is.
    relatorio.QRLabel1->caption = prefixo + (prefixo.endsWith(u' ') ? QString() : QStringLiteral(" ")) + windowTitle();
    TF_Preview preview(this);
    preview.Execute(*relatorio.QuickRep);
}

// The menu handlers click the buttons, so a derived screen's button handler runs the same way from
// either place.
void TF_EntryGrid5::Novo1Click() { B_Novo->click(); }
void TF_EntryGrid5::Altera1Click() { B_Altera->click(); }
void TF_EntryGrid5::Exclui1Click() { B_Exclui->click(); }
void TF_EntryGrid5::Filtro1Click() { B_Filtro->click(); }
void TF_EntryGrid5::Imprime1Click() { B_Print->click(); }
void TF_EntryGrid5::Sair1Click() { B_Sair->click(); }

// ---- title sorting ---------------------------------------------------------------------------------

void TF_EntryGrid5::CliqueTitulo(QAbstractItemView* grid, int column)
{
    // Looks up the query model behind the view's model; a null grid or a model with no query
    // behind it ends here.
    db::QueryModel* model = grid ? db::queryModelBehind(grid->model()) : nullptr;
    // A column outside the model's range, or a model without a dataset, leaves the order
    // unchanged.
    if (!model || !model->dataSet() || column < 0 || column >= model->columnCount()) return;
    ui::WaitCursor wait;
    db::Query* q = model->dataSet();
    // No direction is passed here; after setOrderByLine receives the statement and the quoted
    // result-column name, the query is closed and reopened so the new order takes effect.
    setOrderByLine(q->sql(), quotedIdentifier(&q->database(), resultFieldName(*model, column)));
    q->close();
    q->open();
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::GridView* view, int column)
{
    if (!view || !view->model() || !view->dataSource() || !view->dataSource()->dataSet()) return;
    // A column of -1 falls back to the view's focused column, which is itself checked against the
    // column count.
    const int c = column >= 0 ? column : view->focusedColumn();
    if (c < 0 || c >= view->model()->columnCount()) return;
    ui::WaitCursor wait;
    QHeaderView* header = view->view()->header();
    // The column counts as ascending only when the indicator is shown, sits on this same column
    // and points ascending.
    const bool ascendente = header->isSortIndicatorShown() && header->sortIndicatorSection() == c
                            && header->sortIndicatorOrder() == Qt::AscendingOrder;
    const QString direcao = EscolheVariant(db::Variant(ascendente ? 1 : 0), db::Variant(QStringLiteral("DESC")),
                                           db::Variant(QStringLiteral("ASC")))
                                .toString();
    db::Query* q = view->dataSource()->dataSet();
    setOrderByLine(q->sql(), quotedIdentifier(&q->database(), resultFieldName(*view->model(), c)), direcao);
    q->close();
    q->open();
    // The indicator is set from direcao after the reopen, so the next click on the same column
    // reads the order just applied.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(c, direcao == QLatin1String("ASC") ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace pcp

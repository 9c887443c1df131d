/*
 * Runs the modal detail screen. An entry operation points MainTable at the owner's query and shows
 * the screen modally. NovoRegistro and AlteraRegistro first read the insert, update and delete
 * flags and put the record into insert or edit state. Saving runs ExecutaOnExit and then Grava,
 * which posts, applies cached updates, calls OnCommit and commits in one transaction; on failure
 * it rolls back and returns the record to edit. Read-only mode is driven by SaveObjectsNow:
 * AlteraRegistro sets it from NO_Update, FormActivate disables controls and records their states
 * in SavedObjects, and undoReadOnly at the next NovoRegistro or AlteraRegistro gives them back.
 */
#include "framework/TF_DetailGrid5.h"

#include "data/app_error.h"
#include "data/utilities.h"
#include "framework/sql_markers.h"
#include "platform/db/query_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace pcp {

namespace {

// The query returns one row of three flags. COALESCE turns a null into 0, which counts as
// permitted.
const QString kPermissoes = QStringLiteral(
    "SELECT COALESCE(pkg_olven.get_no_insert(), 0) AS no_insert, "
    "COALESCE(pkg_olven.get_no_update(), 0) AS no_update, "
    "COALESCE(pkg_olven.get_no_delete(), 0) AS no_delete");

bool editing(const db::Query* q)
{
    // A null query counts as not editing. Browse and other states also give false.
    return q && (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert);
}


bool isMenuItem(const QAction* a)
{
    const QString name = a->objectName();
    // Separators, unnamed actions and actions named with a qt_ or _q_ prefix are not treated as
    // menu items, so read-only mode leaves them alone.
    return !a->isSeparator() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))
        && !name.startsWith(QLatin1String("_q_"));
}

// True when `o` belongs to another window inside the screen: a dialog the screen owns (an item
// editor, a weighing dialog) rather than the screen's own controls. Popup menus are no such window.
bool inOwnedWindow(const QObject* o, const QWidget* screen)
{
    // The walk stops at the screen, so the screen window itself never counts. A button inside an
    // item editor dialog parented to the screen meets that dialog first and gives true.
    for (const QObject* p = o; p && p != screen; p = p->parent()) {
        if (!p->isWidgetType()) continue;
        const auto* w = static_cast<const QWidget*>(p);
        if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) return true;
    }
    return false;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setKeyPreview(true);
    setEnterKey({.movesFocus = true, .memoKeepsEnter = true, .swallowFocusErrors = false, .swallowInGrid = false});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::ToolBarStrip(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    layout->addWidget(Panel_ToolBar);
    Panel_Client = new QWidget(this);
    Panel_Client->setObjectName(QStringLiteral("Panel_Client"));
    layout->addWidget(Panel_Client, 1);

    B_Novo = Panel_ToolBar->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), {}, 0);
    B_Grava = Panel_ToolBar->addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), {}, 1);
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), {}, 2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert),
                            B_Novo, this);
    Grava1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                             QKeySequence(Qt::CTRL | Qt::Key_S), B_Grava, this);
    Sair1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                            B_Sair, this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    // Derived screens attach this menu to their inner grids; its shortcuts then work there only.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = ui::addMenuItem(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                QKeySequence(Qt::Key_Insert), nullptr, nullptr);
    Modifica1 = ui::addMenuItem(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                QKeySequence(Qt::Key_Return), nullptr, nullptr);
    Exclui1 = ui::addMenuItem(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                              QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr, nullptr);
    for (QAction* a : PopupMenu2->actions()) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    siLang_F_DetailGrid5 = new ui::Translator(this);
    siLang_F_DetailGrid5->setObjectName(QStringLiteral("siLang_F_DetailGrid5"));
    ui::Translator& tr = *siLang_F_DetailGrid5;
    tr.caption(B_Novo, {"&Novo", "&Nuevo", "&New"});
    tr.hint(B_Novo, {"Gravar e inserir um registro", "Grabar e insertar un registro", "Save and insert a record"});
    tr.caption(B_Grava, {"&Grava", "&Graba", "&Save"});
    tr.hint(B_Grava, {"Gravar e fechar a tela", "Grabar y cerrar la pantalla", "Save and close the screen"});
    tr.caption(B_Sair, {"&Sair", "&Salir", "E&xit"});
    tr.hint(B_Sair, {"Fechar a janela", "Cerrar la ventana", "Close the window"});
    tr.caption(Novo1, {"&Novo", "&Nuevo", "&New"});
    tr.caption(Grava1, {"&Grava", "&Graba", "&Save"});
    tr.caption(Sair1, {"&Sair", "&Salir", "E&xit"});
    tr.caption(Adiciona1, {"&Adiciona", "&Agrega", "&Add"});
    tr.caption(Modifica1, {"&Modifica", "&Modifica", "&Modify"});
    tr.caption(Exclui1, {"&Exclui", "&Borra", "&Delete"});
    // IDS_0 is the delete question used by ExcluiRegistro, and IDS_1 is the closing question used
    // by FormClose.
    tr.string(QStringLiteral("IDS_0"), {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    tr.string(QStringLiteral("IDS_1"),
              {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"});

    ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_DetailGrid5::B_NovoClick);
    ui::connect(B_Grava, &QAbstractButton::clicked, this, &TF_DetailGrid5::B_GravaClick);
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_DetailGrid5::B_SairClick);

    // OnCommit starts as a no-op, so the save and delete paths can call it freely. OnShow starts
    // as FormShow and is run by formShow and again after "save and new".
    OnCommit = [](bool) {};
    OnShow = [this] { FormShow(); };
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

// ---- entry operations ---------------------------------------------------------------------------

void TF_DetailGrid5::readPermissions()
{
    // The flags are read through MainTable's own database, so they belong to the session that will
    // save the record.
    db::Query q(&MainTable->database());
    q.setObjectName(QStringLiteral("Q_Permissoes"));
    q.setSql(kPermissoes);
    q.open();
    // Only exactly 1 denies an operation; 0, or a null turned into 0, allows it.
    NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
    NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
    NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
}

void TF_DetailGrid5::undoReadOnly()
{
    // Entry 0 is the show handler; the others are given back last saved first, so that a
    // component saved twice ends with the state it had before.
    if (!SavedObjects.empty() && SavedObjects.front().ClassName == QLatin1String("TForm"))
        OnShow = SavedObjects.front().Event;
    // For a size of 4, i takes the values 3, 2 and 1. Entry 0, the show handler, is handled above.
    for (size_t i = SavedObjects.size(); i-- > 1;) {
        const TSavedObject& s = SavedObjects[i];
        // The QPointer is null when the component was destroyed after its state was saved.
        if (!s.Component) continue;
        if (s.ClassName == QLatin1String("TSpeedButton")) {
            if (auto* b = qobject_cast<QAbstractButton*>(s.Component)) b->setEnabled(s.Enabled);
        } else if (s.ClassName == QLatin1String("TMenuItem")) {
            if (auto* a = qobject_cast<QAction*>(s.Component)) a->setEnabled(s.Enabled);
        } else if (s.ClassName == QLatin1String("TDBGrid")) {
            if (auto* g = qobject_cast<ui::GridView*>(s.Component)) {
                g->setReadOnly(s.ReadOnly);
            } else if (auto* v = qobject_cast<QAbstractItemView*>(s.Component)) {
                v->setEditTriggers(s.EditTriggers);
                if (db::QueryModel* m = db::queryModelBehind(v->model())) m->setReadOnly(s.ModelReadOnly);
            }
        }
    }
    // With SaveObjectsNow cleared, a later activation does not enter read-only mode unless
    // AlteraRegistro asks for it again.
    SavedObjects.clear();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

void TF_DetailGrid5::showAndSettle()
{
    showModal();
    // When the modal loop ends, a record still in insert or edit state is cancelled. This covers
    // both closing without saving and leaving the screen with Escape.
    if (editing(MainTable)) MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(db::Query* query)
{
    if (!query) throw AppError(QStringLiteral("NovoRegistro: nenhuma consulta informada."));
    MainTable = query;
    readPermissions();
    // States taken away by an earlier read-only opening come back before the insert, so a new
    // record gets every command.
    undoReadOnly();
    try {
        Novo();
    } catch (...) {
        // A new record whose defaults could not be given is not left behind half made.
        try {
            if (editing(MainTable)) MainTable->cancel();
        } catch (...) {
        }
        // The error propagates and the screen is never shown.
        throw;
    }
    showAndSettle();
}

void TF_DetailGrid5::AlteraRegistro(db::Query* query)
{
    if (!query) throw AppError(QStringLiteral("AlteraRegistro: nenhuma consulta informada."));
    MainTable = query;
    readPermissions();
    // Whatever an earlier read-only opening took away comes back first, so that a user who may
    // update gets every command, and a second read-only opening saves the real states again.
    undoReadOnly();
    // Read-only mode itself starts later, at the first activation, in FormActivate.
    SaveObjectsNow = NO_Update;
    Altera();
    showAndSettle();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query* query, bool ask, int answer)
{
    // With ask true, the user's answer replaces the one passed in. With ask false, only ui::mrYes
    // goes on, so the default mrNone does nothing.
    if (ask)
        answer = ui::MessageDlg(siLang_F_DetailGrid5->str(QStringLiteral("IDS_0")), ui::MsgType::Confirmation,
                                ui::Button::Yes | ui::Button::No);
    if (answer != ui::mrYes) return;
    if (!query) throw AppError(QStringLiteral("ExcluiRegistro: nenhuma consulta informada."));
    MainTable = query;
    db::Database& d = MainTable->database();
    // A transaction the caller already opened is joined and committed here.
    if (!d.inTransaction()) d.startTransaction();
    try {
        MainTable->deleteRecord();
        // The cached delete is applied inside the transaction, so the commit covers it.
        if (MainTable->cachedUpdates()) MainTable->applyUpdates();
        if (OnCommit) OnCommit(true);
        if (d.inTransaction()) d.commit();
    } catch (...) {
        try {
            // Errors from the rollback and from Cancela are swallowed, so the original error is
            // the one that propagates.
            if (d.inTransaction()) d.rollback();
        } catch (...) {
        }
        try {
            Cancela();
        } catch (...) {
        }
        throw;
    }
    // The cached update log is cleared only after the commit has succeeded; any failure has
    // already rethrown above.
    MainTable->commitUpdates();
}

void TF_DetailGrid5::ConsultaRegistro(db::Query* query)
{
    MainTable = query;
    struct Saved {
        QPointer<QObject> o;
        bool enabled;
    };
    // The states are captured before anything is disabled. They are restored after the modal show
    // whether it returns or throws, and QPointer skips objects deleted in between.
    const std::vector<Saved> saved = {{B_Grava, B_Grava->isEnabled()},
                                      {B_Novo, B_Novo->isEnabled()},
                                      {Grava1, Grava1->isEnabled()},
                                      {Novo1, Novo1->isEnabled()}};
    // Buttons are widgets and menu items are actions, so each kind is switched by its own setter.
    auto setEnabled = [](QObject* o, bool on) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
        else if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(on);
    };
    for (const Saved& s : saved) setEnabled(s.o, false);
    try {
        showModal();
    } catch (...) {
        for (const Saved& s : saved)
            if (s.o) setEnabled(s.o, s.enabled);
        throw;
    }
    for (const Saved& s : saved)
        if (s.o) setEnabled(s.o, s.enabled);
}

// ---- inner operations ---------------------------------------------------------------------------

void TF_DetailGrid5::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid5::Altera()
{
    MainTable->edit();
}

void TF_DetailGrid5::Grava()
{
    db::Database& d = MainTable->database();
    if (!d.inTransaction()) d.startTransaction();
    try {
        // A record that is already posted still has its cached updates applied.
        if (editing(MainTable)) MainTable->post();
        if (MainTable->cachedUpdates()) MainTable->applyUpdates();
        if (OnCommit) OnCommit(false);
        if (d.inTransaction()) d.commit();
    } catch (...) {
        try {
            if (d.inTransaction()) d.rollback();
        } catch (...) {
        }
        // Back into edit with what the user typed, so that it can be corrected.
        try {
            // Edit is re-entered only when there is a current record to edit.
            if (MainTable->active() && !MainTable->isEmpty()) Altera();
        } catch (...) {
        }
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid5::Cancela()
{
    // Without an entry operation there is nothing to cancel.
    if (!MainTable) return;
    MainTable->cancel();
    if (MainTable->cachedUpdates()) MainTable->cancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    // Nothing happens when no widget has focus or the screen itself holds it.
    QWidget* f = focusWidget();
    if (!f || f == this) return;
    ui::ExitControl* edit = ui::exitControlOf(f);
    // The owning control is used even when focus sits in an inner child of it. The QPointer
    // notices if the handler deletes the control.
    QPointer<QWidget> control = edit ? edit->controlWidget() : ui::controlOf(f);
    std::function<void(QWidget*)> handler;
    if (edit) {
        // The handler is taken out so that leaving the control at clearActiveControl does not run
        // it, which keeps the explicit call below as its only run.
        handler = std::move(edit->onExit);
        edit->onExit = nullptr;
    }
    auto restore = [&] {
        if (!control) return;
        // The handler goes back into place unless it installed a new one itself while running.
        if (edit && handler && !edit->onExit) edit->onExit = handler;
        if (control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus) {
            ui::ExitSuppressor quiet;
            control->setFocus(Qt::OtherFocusReason);
        }
    };
    try {
        // Leaving the control makes the edit write its text to the field before the handler sees
        // it.
        clearActiveControl();
        if (handler) handler(control);
    } catch (...) {
        // Focus and the handler come back even when the handler throws.
        restore();
        throw;
    }
    restore();
}

// ---- handlers -------------------------------------------------------------------------------------

void TF_DetailGrid5::B_NovoClick()
{
    // If Grava throws, no new record is inserted and the failed one stays in edit. After the
    // insert, OnShow prepares the controls for the new record.
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    // The screen closes only after a successful save; on error it stays open with the record in
    // edit.
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick()
{
    close();
}

void TF_DetailGrid5::Novo1Click()
{
    // The menu items go through the buttons, so they run the same handlers as the buttons.
    B_Novo->click();
}

void TF_DetailGrid5::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid5::CliqueTitulo(QAbstractItemView* grid, int column)
{
    if (!grid) return;
    db::QueryModel* model = db::queryModelBehind(grid->model());
    // A grid that is not over a QueryModel, or a column out of range, is ignored.
    if (!model || !model->dataSet() || column < 0 || column >= model->columnCount()) return;
    ui::WaitCursor wait;
    db::Query* q = model->dataSet();
    // The ORDER BY line is built from the clicked column's result field name, quoted for the
    // query's database. The close and open then run the query again with that order.
    setOrderByLine(q->sql(), quotedIdentifier(&q->database(), resultFieldName(*model, column)));
    q->close();
    q->open();
}

// ---- screen events --------------------------------------------------------------------------------

void TF_DetailGrid5::FormShow()
{
    // FirstTabField is null when unset or deleted, and a control that cannot take focus is
    // skipped.
    QWidget* w = FirstTabField;
    if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::formShow()
{
    try {
        // In read-only mode OnShow is empty, so nothing is prepared again.
        if (OnShow) OnShow();
    } catch (...) {
        // A record whose screen could not be prepared is not edited: the screen closes as soon
        // as its modal show runs (the error still reaches the user), and the entry operation
        // cancels the record.
        QMetaObject::invokeMethod(
            this, [this] {
                // The queued call runs once the modal loop is running. The isVisible check skips
                // it if the screen is no longer shown by then.
                if (isVisible()) done(ui::mrCancel);
            },
            Qt::QueuedConnection);
        throw;
    }
}

void TF_DetailGrid5::changeEvent(QEvent* e)
{
    ui::Screen::changeEvent(e);
    // The guard keeps errors from FormActivate from escaping the event handler.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) ui::guard([this] { FormActivate(); });
}

void TF_DetailGrid5::FormActivate()
{
    // Runs as the screen becomes the active window: it is already in front.
    if (!SaveObjectsNow) return;
    // The show handler is saved as entry 0 and then emptied; undoReadOnly gives it back.
    SavedObjects.clear();
    TSavedObject form;
    form.Component = this;
    form.ClassName = QStringLiteral("TForm");
    form.Event = OnShow;
    SavedObjects.push_back(std::move(form));
    OnShow = nullptr;
    // findChildren searches all descendants, so it finds nested widgets and actions alike.
    for (QObject* o : findChildren<QObject*>()) {
        // The screen's own dialogs keep their commands: they have their own rules.
        if (inOwnedWindow(o, this)) continue;
        TSavedObject s;
        s.Component = o;
        if (auto* b = qobject_cast<ui::ToolButton*>(o)) {
            // B_Sair and Sair1 stay enabled so the user can still leave the screen.
            if (b == B_Sair) continue;
            s.ClassName = QStringLiteral("TSpeedButton");
            s.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            if (a == Sair1 || !isMenuItem(a)) continue;
            s.ClassName = QStringLiteral("TMenuItem");
            s.Enabled = a->isEnabled();
            a->setEnabled(false);
        } else if (auto* g = qobject_cast<ui::GridView*>(o)) {
            s.ClassName = QStringLiteral("TDBGrid");
            s.ReadOnly = g->isReadOnly();
            g->setReadOnly(true);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(o)) {
            // Headers share their grid's model, a grid view's inner view is the grid view's;
            // combo box lists and other popups are no grids.
            if (qobject_cast<QHeaderView*>(v) || v->window() != this) continue;
            // A view inside a GridView is covered by that GridView's own entry.
            if (qobject_cast<ui::GridView*>(ui::controlOf(v))) continue;
            db::QueryModel* m = db::queryModelBehind(v->model());
            s.ClassName = QStringLiteral("TDBGrid");
            s.EditTriggers = v->editTriggers();
            s.ModelReadOnly = m && m->isReadOnly();
            // For example, NoEditTriggers together with a read-only model records ReadOnly as
            // true; any edit trigger records false.
            s.ReadOnly = s.EditTriggers == QAbstractItemView::NoEditTriggers && (!m || m->isReadOnly());
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
            if (m) m->setReadOnly(true);
        } else {
            continue;
        }
        SavedObjects.push_back(std::move(s));
    }
    // SaveObjectsNow is cleared so that later activations, such as returning from a dialog, do not
    // record the disabled states over the real ones.
    SavedObjectsCount = int(SavedObjects.size());
    SaveObjectsNow = false;
}

bool TF_DetailGrid5::FormClose()
{
    // No question is asked without a record, or when the user may not update it.
    if (!MainTable || NO_Update) return true;
    // The exit handler runs first, so the last value typed counts in the change check below.
    if (editing(MainTable)) ExecutaOnExit();
    const bool pending = MainTable->cachedUpdates() && MainTable->updatesPending();
    // With no pending cached updates and an unchanged record, the screen closes without asking.
    if (!pending && !RegistroAlterado(MainTable)) return true;
    const int answer = ui::MessageDlg(siLang_F_DetailGrid5->str(QStringLiteral("IDS_1")), ui::MsgType::Confirmation,
                                      ui::Button::Yes | ui::Button::No | ui::Button::Cancel);
    if (answer == ui::mrYes) {
        Grava();
        return true;
    }
    if (answer == ui::mrNo) {
        Cancela();
        return true;
    }
    // Cancel, or any other answer, keeps the screen open with the record as it is.
    return false;
}

bool TF_DetailGrid5::formCloseQuery()
{
    return FormClose();
}

} // namespace pcp

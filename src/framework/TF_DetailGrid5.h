#pragma once
// The base of the edit ("detail") screens. An owner hands over the query whose current record is
// to be created, changed, looked at or deleted; the screen edits that record modally and saves
// it in one database transaction together with the query's cached updates.
//
//   F_Detalhe->NovoRegistro(MainTable);        // insert, edit modally; Grava saves, Sair asks
//   F_Detalhe->AlteraRegistro(MainTable);      // edit (read-only when the user may not update)
//   F_Detalhe->ExcluiRegistro(MainTable, true, 0);   // "Deseja excluir registro?", then delete
//
// Derived screens put their controls into clientArea(), bind their own handlers, and override
// FormShow (calling the inherited one first) to prepare the controls and nested queries for the
// record; it runs at every show and again after "save and new", so it must be safe to repeat.
// When it fails as the screen shows, the error reaches the user and the screen closes at once:
// nobody works on a record whose screen was only half prepared (the new record is dropped).
// OnCommit runs inside the save and delete transactions after the updates were applied.
//
// Read-only mode: after AlteraRegistro for a user without update permission, the first
// activation disables every speed button (ui::ToolButton) but B_Sair, every named menu item but
// Sair1 and makes every grid read-only, remembering their states; the next entry operation that
// edits gives them back. Dialogs the screen owns (child windows such as the item editors) are not
// the screen's controls: they keep their own buttons, Esc and grids.

#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QAbstractItemView>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace pcp {

namespace ui {
class Translator;
}

// One state saved by the read-only mode.
struct TSavedObject {
    QPointer<QObject> Component;
    // "TForm" (entry 0: the show handler), "TSpeedButton", "TMenuItem" or "TDBGrid".
    QString ClassName;
    bool Enabled = false;         // a button's or menu item's enabled state
    bool ReadOnly = false;        // a grid's read-only flag
    std::function<void()> Event;  // entry 0: the screen's show handler
    // A plain item view's edit triggers and its model's read-only flag, to give back exactly.
    QAbstractItemView::EditTriggers EditTriggers;
    bool ModelReadOnly = false;
};

class TF_DetailGrid5 : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    // --- entry operations (the argument is the owner's query)
    // Inserts a new record (the query's insert handlers fill its defaults) and edits it modally;
    // a record still in insert or edit state when the screen closes is cancelled, and so is one
    // whose insert handlers failed (the screen does not show).
    void NovoRegistro(db::Query* query);
    // Edits the current record modally; read-only when the user may not update.
    void AlteraRegistro(db::Query* query);
    // Deletes the current record after the question "Deseja excluir registro?" (ask true) or when
    // the caller's answer is ui::mrYes (ask false): delete, apply, OnCommit(true), commit, in one
    // transaction. On failure everything is rolled back, the cached updates are discarded and the
    // error raised.
    void ExcluiRegistro(db::Query* query, bool ask, int answer = ui::mrNone);
    // Shows the current record with the save commands disabled.
    void ConsultaRegistro(db::Query* query);

    // --- inner operations
    virtual void Novo();          // inserts a record into MainTable
    virtual void Altera();        // puts MainTable into edit state
    // Post, apply the cached updates, OnCommit(false), commit, in one transaction (a transaction
    // the caller had opened is committed here too). On failure: roll back, put the record back
    // into edit with the user's input, raise the error.
    virtual void Grava();
    virtual void Cancela();       // discards MainTable's pending record and cached updates
    // Finishes the focused edit before saving: its text reaches the field and its exit handler
    // runs exactly once; errors propagate and the focus comes back to it.
    virtual void ExecutaOnExit();

    // --- handlers
    void B_NovoClick();   // save and start a new record
    void B_GravaClick();  // save and close
    void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();
    // Sorts the grid's query by the clicked column (the query's marker lines are kept).
    void CliqueTitulo(QAbstractItemView* grid, int column);

    // The area under the toolbar strip where derived screens put their controls.
    QWidget* clientArea() const { return Panel_Client; }
    ui::Translator* translator() const { return siLang_F_DetailGrid5; }

    // --- state
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    db::Query* MainTable = nullptr;
    QPointer<QWidget> FirstTabField;
    std::function<void(bool deleting)> OnCommit;
    // The screen's show handler (FormShow unless replaced); the read-only mode takes it away.
    std::function<void()> OnShow;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // --- components
    ui::ToolBarStrip* Panel_ToolBar;
    ui::ToolButton* B_Novo;
    ui::ToolButton* B_Grava;
    ui::ToolButton* B_Sair;
    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Grava1;
    QAction* Sair1;
    // For derived screens' inner grids: items without handlers here.
    QMenu* PopupMenu2;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
    ui::Translator* siLang_F_DetailGrid5;

protected:
    // Focuses FirstTabField when it can take the focus.
    virtual void FormShow();
    // Enters the read-only mode when SaveObjectsNow asks for it.
    virtual void FormActivate();
    // The closing question; false keeps the screen open.
    virtual bool FormClose();

    void formShow() override;
    bool formCloseQuery() override;
    void changeEvent(QEvent* e) override;

private:
    void readPermissions();
    void undoReadOnly();
    void showAndSettle();

    QWidget* Panel_Client;
};

} // namespace pcp

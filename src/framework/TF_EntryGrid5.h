#pragma once
// The base of the list ("browse") screens: a toolbar with the record commands over one main query
// MainTable, the user's permission flags read from the server at every show, Enter moving to the
// next field (in a grid to the next column), the criteria filter (TF_FiltroGlobal2) keeping the
// last confirmed criteria while the screen is open, and a quick printed listing of the screen's
// grid (TF_Listagem5 in the preview).
//
// A derived screen:
//  - sets MainTable's SQL (with the "/* Clausula WHERE */" and "/* Clausula ORDER BY */" marker
//    lines where the filter and the title sorting go) and UPD_MainTable's statements;
//  - puts its controls into ClientArea and sets Grid, cxGridTV or cxGridBandTV to the grid the
//    listing prints;
//  - connects B_Novo to its own handler and overrides B_AlteraClick, B_ExcluiClick,
//    B_LocalizaClick, B_PrintClick, FormShow, MainTableAfterOpen... calling the inherited one
//    first;
//  - calls Ativa_Desativa_Botoes after it changes MainTable itself.

#include "framework/TF_FiltroGlobal2.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QPointer>

class QAbstractItemView;
class QAction;
class QMenu;

namespace pcp {

namespace ui {
class GridView;
}

class TF_EntryGrid5 : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    // --- fields
    // The filter screen while the filter command runs (null otherwise).
    QPointer<TF_FiltroGlobal2> F_FiltroGlobal2;
    // The user may not insert, update, delete (read at every show).
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid the listing command prints: a plain item view over a QueryModel, else a grid
    // view, else a banded grid view (its visible columns).
    QPointer<QAbstractItemView> Grid;
    QPointer<ui::GridView> cxGridTV;
    QPointer<ui::GridView> cxGridBandTV;

    // --- components
    ui::ToolBarStrip* Panel_ToolBar; // Template_Panel1's strip
    ui::ToolBar* ToolBar1;
    ui::ToolButton* B_Novo;
    ui::ToolButton* B_Altera;
    ui::ToolButton* B_Exclui;
    QWidget* Template_Separator1;
    ui::ToolButton* B_Localiza;
    ui::ToolButton* B_Pesquisa_Principal; // hidden
    ui::ToolButton* B_Filtro;
    QWidget* Template_Separator2;
    ui::ToolButton* B_Print;
    QWidget* Template_Separator3;
    ui::ToolButton* B_Sair;
    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* Filtro1;
    QAction* Imprime1;
    QAction* Sair1;
    // Where the derived screen puts its controls, below the toolbar.
    QWidget* ClientArea;
    db::Query* MainTable;
    db::DataSource* DS_MainTable;
    db::UpdateSql* UPD_MainTable;
    // The criteria of the last confirmed filter (columns CONECTOR, CAMPO, OPERADOR, VALOR1,
    // VALOR2), kept while the screen is open.
    db::Query* Q_Criterio_Filtro2;
    db::UpdateSql* Upd_Criterio;
    ui::Translator* siLang_F_EntryGrid5;

    // --- commands
    // Recomputes the enabled state of the record commands from MainTable and the permissions.
    void Ativa_Desativa_Botoes();
    // Sorts the query behind a plain grid by the clicked column.
    void CliqueTitulo(QAbstractItemView* grid, int column);
    // Sorts the query behind a grid view by a column (the focused one when `column` is -1),
    // descending when it is sorted ascending now, else ascending.
    void CliqueTituloCxGrid(ui::GridView* view, int column = -1);

    // --- handlers
    virtual void FormShow();
    virtual void FormClose();
    virtual void B_SairClick();
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

protected:
    void FormCreate();
    void FormDestroy();
    bool formKeyPress(QKeyEvent* e) override;
    void formShow() override { FormShow(); }
    void closeEvent(QCloseEvent* e) override;

private:
    static void copiaCriterios(db::Query& from, db::Query& to);
};

} // namespace pcp

#pragma once
// What the search screens share: the toolbar strip with OK and Cancela, a read-only grid over
// the screen's query (a title click orders by that column; columns named ROWID never show),
// Enter choosing the current row and Esc cancelling.

#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QTableView>

class QMenu;
class QVBoxLayout;

namespace pcp {

namespace ui {
class Translator;
}

// The grid of a search screen. With several rows selectable it remembers the order in which the
// user marked them; moves of the current record made by code mark nothing.
class SearchGrid : public QTableView {
    Q_OBJECT
public:
    explicit SearchGrid(QWidget* parent = nullptr);

    void setMultiSelect(bool on);
    bool isMultiSelect() const { return multiSelect_; }
    // Rows (0-based, as in the query) marked, in the order they were marked.
    const QList<int>& markedRows() const { return marked_; }
    void markRow(int row);
    void clearMarks();
    void setModel(QAbstractItemModel* model) override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    bool multiSelect_ = false;
    QList<int> marked_;
};

class TF_PesquisaBase : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_PesquisaBase(QWidget* parent = nullptr);
    ~TF_PesquisaBase() override;

    // --- components
    ui::ToolBarStrip* Panel_ToolBar;
    ui::ToolBar* ToolBar2;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    // Above the grid; screens with a word search put it here.
    QWidget* Panel1;
    SearchGrid* DBGrid1;
    db::Query* Query;
    db::DataSource* DataSource1;
    db::QueryModel* GridModel;
    QMenu* PopupMenu1;
    QAction* OK1;
    QAction* Cancela1;
    ui::Translator* siLang;

    // --- handlers
    void B_OKClick();
    void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();
    void DBGrid1DblClick();
    // Orders the rows by the clicked column; a word-search condition stays.
    void DBGrid1TitleClick(int column);
    // Hides every grid column whose field is named ROWID in any case.
    void QueryAfterOpen();

protected:
    // Enter chooses the current row, Esc cancels.
    bool formKeyPress(QKeyEvent* e) override;
    // What Enter does in the focused control (default: OK).
    virtual void enterKey();
    // The statement and parameter values of the query, to go back to.
    struct QueryState {
        QStringList sql;
        std::vector<std::pair<QString, db::Variant>> params;
    };
    QueryState saveQuery();
    // Closes and opens the query with its statement as it stands now; when that fails, the
    // previous statement and values come back, the query opens with them and the error is raised.
    void reopen(const QueryState& previous);
    // After each opening the screen itself made (marks are forgotten there).
    virtual void afterReopen() {}
    // The database the query runs on, for quoting names (null when unknown).
    const db::Database* queryDatabase() const;
    QVBoxLayout* panelLayout() const { return panelLayout_; }

private:
    db::QueryViewLink* link_;
    QVBoxLayout* panelLayout_;
};

} // namespace pcp

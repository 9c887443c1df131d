#pragma once
// Grids over a query: a tree view over the QueryModel of a DataSource, with
//  - grouping by one column (usually hidden while it groups), group rows "Caption : value",
//    groups in ascending order of their value, expand-all;
//  - a footer of summaries under the columns (sum, count, min, max, average) with formats such
//    as "Total:,0" or ",0.000";
//  - multi-select, per-cell colour (the model's hooks), check-box and lookup cells (the model's
//    column settings; a check box can post at once);
//  - Enter moving to the next column of the row, from the last back to the first;
//  - banded (two-row) headers: bands spanning adjacent columns above the column captions;
//  - a detail level: each row expands into the rows of a second data set whose key equals its
//    own (a read-only grid of their own columns inside the master row);
//  - a group-by box above the columns (hidden unless asked for): a column header dropped on it
//    groups by that column, the grouping column's caption dragged out of it (or its menu) ends the
//    grouping; a column menu on the header and a summary menu on the footer; a text in an empty
//    grid. Every such text comes from the grid localizer (GridText).
// The view's current row and the query's current record follow each other.
//
//   auto* cxGrid1 = new ui::GridView(this);
//   cxGrid1->setDataSource(DS_MainTable);
//   int c = cxGrid1->model()->addColumn("QUANTIDADE", "Quantidade", 90);
//   cxGrid1->model()->setColumnDisplayFormat(c, ",0.000");
//   cxGrid1->addFooterSummary(c, ui::GridView::Summary::Sum, "Total:,0.000");
//   cxGrid1->setGroupColumn(cxGrid1->model()->addColumn("LINHA", "Linha"));
//   cxGrid1->expandAll();
//
//   cxGridItens->setDataSource(DS_Itens);                      // the detail's columns
//   cxGrid1->setDetailLevel(cxGridItens, "DOCUMENTO", "DOCUMENTO");
//   cxGrid1->expandRow(0);                                     // row 0's items below it

#include "platform/db/data_source.h"
#include "platform/db/query_model.h"
#include "platform/ui/screen.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace pcp::ui {

// Presents the rows of a QueryModel as nested groups: one level per grouping column, in order;
// the groups of a level in ascending order of their value, the rows of the deepest groups in
// source order. With group footers on, every group row is followed by its footer row (a sibling,
// so it shows also while the group is collapsed), whose cells give footerText. Group and footer
// rows map to no source row. Without grouping columns the rows are the source's, flat.
class GroupProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum class RowKind { Data, Group, Footer };

    explicit GroupProxyModel(QObject* parent = nullptr);
    ~GroupProxyModel() override;

    void setSourceModel(QAbstractItemModel* source) override;
    // The grouping columns, outermost first; empty: no grouping.
    void setGroupColumns(const QList<int>& columns);
    const QList<int>& groupColumns() const { return groupColumns_; }
    // One level (-1: none).
    void setGroupColumn(int column);
    // The outermost grouping column, -1 when none.
    int groupColumn() const { return groupColumns_.isEmpty() ? -1 : groupColumns_.first(); }

    // A footer row after every group.
    void setGroupFooters(bool on);
    bool groupFooters() const { return footers_; }
    // The text of a group footer's cell: the column and the source rows of the group.
    std::function<QString(int column, const std::vector<int>& rows)> footerText;
    // The footers' texts are computed again (the data they summarize changed).
    void invalidateFooters();

    // Top-level groups.
    int groupCount() const;
    // "Caption : value" of a top-level group.
    QString groupText(int group) const;
    // Source rows of a top-level group, in display order.
    const std::vector<int>& groupRows(int group) const;
    // The row of a top-level group (column 0).
    QModelIndex groupIndex(int group) const;

    RowKind rowKind(const QModelIndex& index) const;
    bool isGroupIndex(const QModelIndex& index) const { return index.isValid() && rowKind(index) == RowKind::Group; }
    bool isFooterIndex(const QModelIndex& index) const { return index.isValid() && rowKind(index) == RowKind::Footer; }
    // The footer row of a group row (invalid without footers).
    QModelIndex footerIndex(const QModelIndex& group) const;
    // Source rows below a group or footer row, in display order.
    const std::vector<int>& rowsUnder(const QModelIndex& groupOrFooter) const;
    // Every source row in display order (the groups' rows one group after the other).
    const std::vector<int>& displayOrder() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The groups were built again (the view's expansion is lost).
    void regrouped();

private:
    struct Node;
    void regroup();
    void rebuild();
    void build(Node* node);
    bool isLeaf(const Node* node) const;
    int childCount(const Node* node) const;
    Node* groupAt(const Node* parent, int row) const;
    Node* nodeOf(const QModelIndex& groupOrFooter) const;
    QString nodeText(const Node* node) const;
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    QList<int> groupColumns_;
    bool footers_ = false;
    std::vector<std::unique_ptr<Node>> nodes_;
    Node* root_ = nullptr;
    std::vector<Node*> leafOf_;
    std::vector<int> posInLeaf_;
    std::vector<QMetaObject::Connection> connections_;
};

// A header with an optional row of bands above the column captions.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);

    struct Band {
        QString caption;
        int firstColumn, lastColumn; // logical columns, adjacent on screen
    };
    void addBand(const QString& caption, int firstColumn, int lastColumn);
    void setBandCaption(int band, const QString& caption);
    // Asked where a dragged column header is let go (global position); true takes the drop
    // there: the section does not move and droppedOutside is emitted.
    std::function<bool(const QPoint& globalPos)> dropTarget;
    void clearBands();
    const std::vector<Band>& bands() const { return bands_; }
    // The band holding a column, -1 when none.
    int bandOf(int column) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void droppedOutside(int logicalIndex);

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int rowHeight() const;
    std::vector<Band> bands_;
    int pressedSection_ = -1;
    int pressedVisual_ = -1;
};

// Presents the rows of a QueryModel (top level) each with one child row, the place of its detail
// grid (GridView's detail level). The child row has no data and maps to no source row.
class DetailProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit DetailProxyModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    bool isDetailIndex(const QModelIndex& index) const { return index.isValid() && index.internalId() != 0; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<QMetaObject::Connection> connections_;
};

class GridFooter;
class GridView;

// The group-by box: the hint while nothing is grouped, else the captions of the grouping columns,
// outermost first.
class GroupByBox : public QWidget {
    Q_OBJECT
public:
    explicit GroupByBox(GridView* grid);
    // What the box shows: the hint, or the grouping columns' captions joined by ", ".
    QString text() const;
    // Where the caption of a level's grouping column is drawn (empty without that level).
    QRect captionRect(int level = 0) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QString caption(int level) const;
    GridView* grid_;
    int draggingLevel_ = -1;
};

class GridView : public QWidget, public ColumnNavigation {
    Q_OBJECT
public:
    enum class Summary { Sum, Count, Min, Max, Average };

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // The query shown; the model (columns, formats, colours) is kept across a change of source.
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    db::QueryModel* model() const { return model_; }
    QTreeView* view() const { return view_; }
    BandedHeader* header() const { return header_; }

    // Editing through the grid (double click, typing, check boxes); on by default.
    void setReadOnly(bool on);
    bool isReadOnly() const;

    // --- grouping: -1 ends it. The grouping column is hidden while it groups (unless told not to)
    void setGroupColumn(int column, bool hideColumn = true);
    // Nested grouping: one level per column, outermost first; empty ends it. Hidden as above.
    void setGroupColumns(const QList<int>& columns, bool hideColumns = true);
    const QList<int>& groupColumns() const { return groupColumns_; }
    // The outermost grouping column, -1 when none.
    int groupColumn() const { return groupColumns_.isEmpty() ? -1 : groupColumns_.first(); }
    // A level inside the others (the group-by box, the column menu); removing one keeps the rest.
    void addGroupColumn(int column);
    void removeGroupColumn(int column);
    // Every row of the query in the order the grid shows them: group by group, level by level,
    // expanded or not. Group and footer rows are not rows of the query.
    std::vector<int> rowsInDisplayOrder() const;
    void expandAll();
    void collapseAll();
    // Expands every group again after the groups are rebuilt (new rows, a reopen).
    void setAutoExpand(bool on) { autoExpand_ = on; }
    GroupProxyModel* groupModel() const { return group_; }

    // --- detail level: every row expands into the rows of `level`'s data set whose
    // `detailKeyField` equals the row's `masterKeyField`, with `level`'s columns; `level` itself
    // is hidden and only describes them. No row is added or deleted there; the rows are read
    // only while `level` is (otherwise its cells edit as `level`'s would). Null ends it. Not
    // combined with grouping: grouping shows no detail.
    void setDetailLevel(GridView* level, const QString& masterKeyField, const QString& detailKeyField);
    GridView* detailLevel() const { return detailLevel_; }
    // Expands or collapses the detail of a row of the query (0-based).
    void expandRow(int queryRow);
    void collapseRow(int queryRow);
    bool isRowExpanded(int queryRow) const;
    // Collapses the detail of the query's current row.
    void collapseFocusedRow();
    // The grid showing the detail of an expanded row (null when collapsed or without level).
    QAbstractItemView* detailView(int queryRow) const;

    // --- footer
    void addFooterSummary(int column, Summary kind, const QString& format = {});
    void clearFooterSummaries();
    void setFooterVisible(bool on);
    bool isFooterVisible() const;
    // The footer text of a column ("" when it has no summary). Sums skip null values; counts
    // count rows.
    QString footerText(int column) const;
    // The summary's value, null for an empty data set (min, max, average).
    db::Variant footerValue(int column) const;

    // --- group footers: a row after each group with the group's summaries, each in the format of
    // the column's footer summary of the same kind (else the column's display format).
    void addGroupSummary(int column, Summary kind);
    void clearGroupSummaries();
    void setGroupFootersVisible(bool on);
    bool groupFootersVisible() const { return groupFooters_; }
    // The footer text of a column over some rows of the query ("" without a group summary there).
    QString groupFooterText(int column, const std::vector<int>& rows) const;

    // --- bands
    void addBand(const QString& caption, int firstColumn, int lastColumn) { header_->addBand(caption, firstColumn, lastColumn); }

    // --- group-by box, menus, empty text
    void setGroupByBoxVisible(bool on);
    bool isGroupByBoxVisible() const;
    GroupByBox* groupByBox() const { return box_; }
    // The text a grid without rows shows.
    static QString noDataText();
    // The menu of a column's header and the summary menu of a column's footer cell, built in the
    // localizer's language each time they open; the caller owns them.
    QMenu* createColumnMenu(int column, QWidget* parent = nullptr);
    QMenu* createFooterMenu(int column, QWidget* parent = nullptr);

    // --- selection and focus
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // Query rows (0-based) selected, ascending; the current row when nothing is selected, unless
    // `currentWhenNone` is false.
    QList<int> selectedRows(bool currentWhenNone = true) const;

    // Runs the button of the column of the view's current cell (QueryModel::Column::buttonClick),
    // as F3 on the cell or the button of its editor do; false when that column has none.
    bool clickCellButton();
    // Selects every data row, none, or each row that was not selected and no other (group rows
    // are never selected). The current row stays where it is.
    void selectAllRows();
    void clearSelection();
    void invertSelection();
    void setRowSelected(int queryRow, bool selected);
    // Query row of the focused line; -1 on a group row or when empty.
    int currentRow() const;
    int focusedColumn() const;
    void setFocusedColumn(int column);
    // Next visible column in screen order, wrapping to the first, same row.
    void selectNextColumn() override;
    // Enter in the grid, also in a cell being edited, goes to the next cell: the next visible
    // column, from the last one to the first of the next row in display order (the edit is
    // written first). Off by default: the screen's Enter handling rules.
    void setEnterMovesToNextCell(bool on) { enterNextCell_ = on; }
    bool enterMovesToNextCell() const { return enterNextCell_; }
    // Moves the current cell as Enter does then; false on the last cell or off a data row.
    bool selectNextCell();

Q_SIGNALS:
    // The user double-clicked a data row (query row).
    void rowDoubleClicked(int row);

private:
    friend class GroupByBox;
    void rebindView();
    void layoutGroups();
    // The column holding the group branches grows by one indentation per level, so that its
    // cells keep their own width beside the indentation.
    void fitTreeColumn();
    void setFooterSummary(int column, std::optional<Summary> kind);
    bool overGroupByBox(const QPoint& globalPos) const;
    void footerChanged();
    QModelIndex viewIndex(int queryRow, int column) const;

    QPointer<db::DataSource> source_;
    db::QueryModel* model_ = nullptr;
    GroupProxyModel* group_ = nullptr;
    DetailProxyModel* detail_ = nullptr;
    QPointer<GridView> detailLevel_;
    QString masterKeyField_, detailKeyField_;
    void showDetail(const QModelIndex& masterIndex);
    QTreeView* view_;
    BandedHeader* header_;
    GridFooter* footer_;
    GroupByBox* box_;
    db::QueryViewLink* link_ = nullptr;
    QList<int> groupColumns_;
    QList<int> hiddenForGrouping_;
    bool groupFooters_ = false;
    bool enterNextCell_ = false;
    bool autoExpand_ = true;
    bool expanded_ = false;
    bool readOnly_ = false;

    struct FooterItem {
        int column;
        Summary kind;
        QString format;
    };
    std::vector<FooterItem> footerItems_;
    std::vector<FooterItem> groupItems_;
    QString summaryText(const FooterItem& item, const db::Variant& value) const;
    friend class GridFooter;
};

} // namespace pcp::ui

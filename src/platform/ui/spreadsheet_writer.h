#pragma once
// Grids written to spreadsheet files: .xlsx through libxlsxwriter and .xls as a small BIFF
// worksheet stream of our own. Cells keep their kind: numbers are number cells shown with the
// column's decimals and grouping, dates are date cells, check boxes are the numbers 1 and 0, and
// everything else is text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;
class QAbstractItemModel;

namespace pcp::ui {

// How the cells of a column are written.
struct SheetColumn {
    // A spreadsheet number format ("#,##0.000", "dd/mm/yyyy hh:mm"); empty: numbers as they
    // come and dates as day/month/year (with the time when it is not midnight).
    QString format;
};

struct Sheet {
    QStringList headers;
    // One per header; missing ones are plain.
    QList<SheetColumn> columns;
    // Cells: numbers (int, double...), dates (QDate, QDateTime), anything else is written as text;
    // null or invalid values leave the cell empty.
    QList<QList<QVariant>> rows;
};

// The visible columns of a view with their header captions and every row of its model; tree
// models (grouped grids) are written fully expanded, a group row followed by its children. Over a
// grid's query model a cell is the field's value, not its text: numbers and dates keep their
// type and the column's display format becomes the cell format.
Sheet sheetFromView(const QAbstractItemView& view);

// The spreadsheet number format of a display format of our fields (",0.000", "#,0;-#,0",
// "dd/mm/yyyy hh:nn"); empty for an empty one.
QString spreadsheetNumberFormat(const QString& displayFormat);
QString spreadsheetDateFormat(const QString& displayFormat);

// Both throw std::runtime_error when the file cannot be written.
void writeXlsx(const QString& path, const Sheet& sheet);
void writeXls(const QString& path, const Sheet& sheet);

} // namespace pcp::ui

#pragma once
// Reads back the cells of the spreadsheet files the grids export: the first sheet of an .xlsx
// (unzipped with the system's unzip) and a BIFF2 .xls stream, each cell with its kind, its value
// and the number format it is shown with.

#include <QMap>
#include <QString>

namespace pcp::test {

struct SheetCell {
    enum Kind { Number, Text };
    Kind kind = Text;
    QString text;        // the text of a text cell
    double number = 0;   // the value of a number cell (dates are day counts)
    QString format;      // number format: "General", "0", "#,##0.000", "dd/mm/yyyy"...
};

// Cells by their reference ("A1", "C12").
using SheetCells = QMap<QString, SheetCell>;

SheetCells readXlsxCells(const QString& path);
SheetCells readXlsCells(const QString& path);

// "A1" style reference of a 0-based row and column.
QString cellRef(int row, int column);

} // namespace pcp::test

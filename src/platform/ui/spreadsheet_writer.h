#pragma once
// Grids written to spreadsheet files: .xlsx through libxlsxwriter and .xls as a small BIFF
// worksheet stream of our own. Numbers stay numbers, dates become day/month/year texts and
// everything else is text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;
class QAbstractItemModel;

namespace pcp::ui {

struct Sheet {
    QStringList headers;
    QList<QList<QVariant>> rows;
};

// The visible columns of a view with their header captions and every row of its model; tree
// models (grouped grids) are written fully expanded, a group row followed by its children.
Sheet sheetFromView(const QAbstractItemView& view);

// Both throw std::runtime_error when the file cannot be written.
void writeXlsx(const QString& path, const Sheet& sheet);
void writeXls(const QString& path, const Sheet& sheet);

} // namespace pcp::ui

#include "platform/ui/spreadsheet_writer.h"

#include "platform/db/query_model.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QtEndian>
#include <stdexcept>
#include <xlsxwriter.h>

namespace pcp::ui {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString asText(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString();
}

void addRows(const QAbstractItemModel& model, const QModelIndex& parent, const QList<int>& columns, Sheet& sheet)
{
    const int rows = model.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        QList<QVariant> line;
        for (int c : columns) line << model.data(model.index(r, c, parent), Qt::DisplayRole);
        sheet.rows << line;
        const QModelIndex first = model.index(r, 0, parent);
        if (model.hasChildren(first)) addRows(model, first, columns, sheet);
    }
}

} // namespace

Sheet sheetFromView(const QAbstractItemView& view)
{
    Sheet sheet;
    const QAbstractItemModel* model = view.model();
    if (!model) return sheet;
    const QHeaderView* header = db::columnHeaderOf(&view);
    QList<int> columns;
    const int count = model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        const int c = header ? header->logicalIndex(visual) : visual;
        if (header && header->isSectionHidden(c)) continue;
        columns << c;
        sheet.headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    addRows(*model, QModelIndex(), columns, sheet);
    return sheet;
}

void writeXlsx(const QString& path, const Sheet& sheet)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook) throw std::runtime_error("cannot create " + path.toStdString());
    lxw_worksheet* ws = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int c = 0; c < sheet.headers.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), sheet.headers[c].toUtf8().constData(), bold);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QList<QVariant>& line = sheet.rows[r];
        for (int c = 0; c < line.size(); ++c) {
            const QVariant& v = line[c];
            if (v.isNull() || !v.isValid()) continue;
            if (isNumber(v))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), asText(v).toUtf8().constData(), nullptr);
        }
    }
    const lxw_error err = workbook_close(workbook);
    if (err != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + lxw_strerror(err));
}

void writeXls(const QString& path, const Sheet& sheet)
{
    // A BIFF2 worksheet stream: BOF, code page, dimensions, one record per cell, EOF.
    QByteArray out;
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto record = [&](quint16 id, quint16 length) {
        u16(id);
        u16(length);
    };
    const int columns = int(sheet.headers.size());
    const int rows = int(sheet.rows.size()) + 1;
    if (rows > 0xFFFF || columns > 0xFF) throw std::runtime_error("too many rows or columns for an .xls sheet");

    record(0x0009, 4); u16(0x0002); u16(0x0010);           // BOF: BIFF2 worksheet
    record(0x0042, 2); u16(1252);                            // CODEPAGE: Western
    record(0x0000, 8); u16(0); u16(quint16(rows)); u16(0); u16(quint16(columns)); // DIMENSIONS
    auto label = [&](int r, int c, const QString& text) {
        QByteArray chars = text.toLatin1().left(255);
        record(0x0004, quint16(8 + chars.size()));
        u16(quint16(r)); u16(quint16(c));
        out.append(3, '\0');
        out.append(char(quint8(chars.size())));
        out.append(chars);
    };
    auto number = [&](int r, int c, double value) {
        record(0x0003, 15);
        u16(quint16(r)); u16(quint16(c));
        out.append(3, '\0');
        char b[8];
        qToLittleEndian(value, b);
        out.append(b, 8);
    };
    for (int c = 0; c < columns; ++c) label(0, c, sheet.headers[c]);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QList<QVariant>& line = sheet.rows[r];
        for (int c = 0; c < line.size() && c < columns; ++c) {
            const QVariant& v = line[c];
            if (v.isNull() || !v.isValid()) continue;
            if (isNumber(v)) number(r + 1, c, v.toDouble());
            else label(r + 1, c, asText(v));
        }
    }
    record(0x000A, 0);                                       // EOF

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

} // namespace pcp::ui

/*
 * Exports the rows a grid shows into a spreadsheet file, either as .xlsx through libxlsxwriter or
 * as a BIFF2 .xls stream built byte by byte. sheetFromView collects headers and cell formats in
 * the view's visual order, skipping hidden columns. addRows then walks the model tree and fills
 * the Sheet with values. When a query model lies behind the view, its typed values and display
 * formats are used; otherwise cells take the display text. Both writers share isNumber, isDate and
 * cellFormat, so numbers and dates become numeric cells with a number format and everything else
 * becomes text.
 */
#include "platform/ui/spreadsheet_writer.h"

#include "platform/db/query_model.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QtEndian>
#include <stdexcept>
#include <xlsxwriter.h>

namespace pcp::ui {

namespace {

const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kDateTime = QStringLiteral("dd/mm/yyyy hh:mm:ss");

// Only numeric metatypes count; a bool, or a string holding digits, is written as text.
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

// An invalid date is not a date, so it falls through to the text branch.
bool isDate(const QVariant& v)
{
    return (v.metaType().id() == QMetaType::QDate && v.toDate().isValid())
        || (v.metaType().id() == QMetaType::QDateTime && v.toDateTime().isValid());
}

QDateTime dateTimeOf(const QVariant& v)
{
    // A plain date becomes midnight of that day, which cellFormat then treats as date-only.
    return v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

// Days since 30 December 1899, the day-count of spreadsheet dates (1900 date system).
double serialDate(const QDateTime& d)
{
    // Whole days plus the fraction of the day: 1 January 1900 at 12:00 gives 2 + 0.5 = 2.5.
    return double(QDate(1899, 12, 30).daysTo(d.date())) + d.time().msecsSinceStartOfDay() / 86400000.0;
}

// The format a cell is written with: the column's, or for dates without one, the day with the
// time when there is one.
QString cellFormat(const QVariant& v, const SheetColumn& column)
{
    if (!column.format.isEmpty()) return column.format;
    // With no column format, a QDateTime at 14:30 gets kDateTime, while a QDate or a midnight
    // value gets kDate. Non-dates get an empty format, meaning General.
    if (isDate(v)) return dateTimeOf(v).time() == QTime(0, 0) ? kDate : kDateTime;
    return {};
}

QString quotedLiteral(const QString& text)
{
    // Literal text is wrapped in double quotes so the format reads it as text. Embedded double
    // quotes are removed so they cannot end the quoted run early, and empty text adds nothing.
    if (text.isEmpty()) return {};
    QString plain = text;
    plain.remove(u'"');
    return u'"' + plain + u'"';
}

// One section of a numeric display format: literal text around a body of '0', '#', ',' and '.'.
QString numberSection(const QString& section)
{
    auto isBody = [](QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; };
    qsizetype first = 0;
    while (first < section.size() && !isBody(section[first])) ++first;
    // A section with no digit characters at all is pure literal text.
    if (first == section.size()) return quotedLiteral(section);
    qsizetype last = section.size() - 1;
    while (last > first && !isBody(section[last])) --last;
    // The body runs from the first to the last digit character; whatever lies around it is kept as
    // quoted literal text.
    const QString body = section.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString integer = point < 0 ? body : body.left(point);
    QString decimals = point < 0 ? QString() : body.mid(point + 1);
    // Separators after the point are dropped, keeping only the decimal placeholders.
    decimals.remove(u',');
    decimals.remove(u'.');
    const qsizetype zeros = integer.count(u'0');
    QString digits;
    // With a thousands separator, the integer part is rebuilt as at least four places with a comma
    // before the last three. For example, #,##0 has one zero, giving ###0 and then #,##0. Without
    // a separator it becomes the zeros alone, or # when there are none.
    if (integer.contains(u',')) {
        digits = QString(zeros, u'0');
        while (digits.size() < 4) digits.prepend(u'#');
        digits.insert(digits.size() - 3, u',');
    } else {
        digits = zeros > 0 ? QString(zeros, u'0') : QStringLiteral("#");
    }
    if (!decimals.isEmpty()) digits += u'.' + decimals;
    // For example, Total 0.00 becomes "Total "0.00, with the leading words quoted.
    return quotedLiteral(section.left(first)) + digits + quotedLiteral(section.mid(last + 1));
}

// The row of `query` an index of a model stacked on it stands for, -1 when none.
int rowOfQuery(QModelIndex index, const db::QueryModel& query)
{
    // Each proxy maps the index down one level until it reaches the query. A model in the chain
    // that is not a proxy means the row cannot be traced, which gives -1.
    while (index.isValid() && index.model() != &query) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy) return -1;
        index = proxy->mapToSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

void addRows(const QAbstractItemModel& model, const QModelIndex& parent, const QList<int>& columns,
             const db::QueryModel* query, Sheet& sheet)
{
    const int rows = model.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex first = model.index(r, 0, parent);
        // Rows that are no row of the query (a group's caption or footer, a row's detail place)
        // are not data: only the rows below them are written.
        const bool data = query ? rowOfQuery(first, *query) >= 0 : !model.hasChildren(first);
        if (!data) {
            // Non-data rows write nothing themselves, but their children are still visited.
            if (model.hasChildren(first)) addRows(model, first, columns, query, sheet);
            continue;
        }
        QList<QVariant> line;
        for (int c : columns) {
            const QModelIndex i = model.index(r, c, parent);
            // Columns beyond the query's, or every column when there is no query, are written as
            // their display text.
            if (!query || c >= query->columnCount()) {
                line << model.data(i, Qt::DisplayRole);
                continue;
            }
            const db::QueryModel::Column& column = query->column(c);
            if (column.checkBox) {
                // Check boxes become 1 or 0 so they export as numbers, matching the "0" format
                // that columnOf gives them.
                line << QVariant(model.data(i, Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0);
                continue;
            }
            const db::Variant v = model.data(i, db::QueryModel::ValueRole).value<db::Variant>();
            // Lookup columns export their looked-up display text. A null value in any other column
            // gives an invalid QVariant, which both writers leave as an empty cell.
            if (column.lookupSource || v.isNull()) {
                line << (v.isNull() && !column.lookupSource ? QVariant() : model.data(i, Qt::DisplayRole));
                continue;
            }
            // Integers and decimals go out as numbers, and date-times through toWallClock; other
            // types fall back to display text.
            switch (v.type()) {
            case db::Variant::Type::Integer: line << QVariant(v.toInt()); break;
            case db::Variant::Type::Decimal: line << QVariant(v.toDouble()); break;
            case db::Variant::Type::DateTime: line << QVariant(v.toWallClock()); break;
            default: line << model.data(i, Qt::DisplayRole); break;
            }
        }
        sheet.rows << line;
        // Children are written right after their data row, so detail rows land directly below it.
        if (model.hasChildren(first)) addRows(model, first, columns, query, sheet);
    }
}

// The cell format of a column of a grid's query model.
SheetColumn columnOf(const db::QueryModel& query, int c)
{
    SheetColumn out;
    const db::QueryModel::Column& column = query.column(c);
    // Check box columns get the whole-number format "0".
    if (column.checkBox) {
        out.format = QStringLiteral("0");
        return out;
    }
    const db::Field* field = query.fieldOf(c);
    if (column.lookupSource || !field) return out;
    // The column's own display format overrides the field's. It is converted to spreadsheet syntax
    // only for integer, decimal and date-time fields; other types keep General.
    const QString display = column.displayFormat.isEmpty() ? field->displayFormat() : column.displayFormat;
    switch (field->dataType()) {
    case db::Variant::Type::Integer:
    case db::Variant::Type::Decimal:
        out.format = spreadsheetNumberFormat(display);
        break;
    case db::Variant::Type::DateTime:
        out.format = spreadsheetDateFormat(display);
        break;
    default:
        break;
    }
    return out;
}

} // namespace

QString spreadsheetNumberFormat(const QString& displayFormat)
{
    if (displayFormat.isEmpty()) return {};
    QStringList sections;
    // Each ;-separated section (such as positive;negative;zero) is converted on its own and then
    // joined back.
    for (const QString& s : displayFormat.split(u';')) sections << numberSection(s);
    return sections.join(u';');
}

QString spreadsheetDateFormat(const QString& displayFormat)
{
    // The same letters, but minutes are "n" in ours.
    QString out;
    // For example, dd/mm/yyyy hh:nn becomes dd/mm/yyyy hh:mm, while quoted text is copied as it
    // stands.
    QChar quote;
    for (QChar c : displayFormat) {
        // Inside a quote everything is copied unchanged, including the closing quote character.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out += c;
            continue;
        }
        // Any opening quote is written as a double quote. A single-quoted run's closing quote
        // becomes a double quote through the replace below.
        if (c == u'"' || c == u'\'') {
            quote = c;
            out += u'"';
            continue;
        }
        out += c == u'n' || c == u'N' ? QChar(u'm') : c;
    }
    out.replace(u'\'', u'"');
    return out;
}

Sheet sheetFromView(const QAbstractItemView& view)
{
    Sheet sheet;
    const QAbstractItemModel* model = view.model();
    if (!model) return sheet;
    const db::QueryModel* query = db::queryModelBehind(model);
    // A query with a different column count would not line up with the model's columns, so typed
    // export is dropped and display text is used instead.
    if (query && query->columnCount() != model->columnCount()) query = nullptr;
    const QHeaderView* header = db::columnHeaderOf(&view);
    QList<int> columns;
    const int count = model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        // Columns follow the header's visual order, so the file matches what the user sees after
        // moving columns.
        const int c = header ? header->logicalIndex(visual) : visual;
        if (header && header->isSectionHidden(c)) continue;
        columns << c;
        sheet.headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The headers, the columns and each row's values stay parallel, with one entry per visible
        // column.
        sheet.columns << (query ? columnOf(*query, c) : SheetColumn());
    }
    addRows(*model, QModelIndex(), columns, query, sheet);
    return sheet;
}

void writeXlsx(const QString& path, const Sheet& sheet)
{
    // Encoded with the file system's encoding, since the library takes a byte path.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook) throw std::runtime_error("cannot create " + path.toStdString());
    lxw_worksheet* ws = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    QHash<QString, lxw_format*> formats;
    // Each distinct format string gets one workbook format, cached so that repeated cells reuse
    // it.
    auto formatOf = [&](const QString& f) -> lxw_format* {
        if (f.isEmpty()) return nullptr;
        auto it = formats.constFind(f);
        if (it != formats.constEnd()) return *it;
        lxw_format* made = workbook_add_format(workbook);
        format_set_num_format(made, f.toUtf8().constData());
        formats.insert(f, made);
        return made;
    };
    // Headers fill row 0 in bold; data rows start at row 1.
    for (int c = 0; c < sheet.headers.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), sheet.headers[c].toUtf8().constData(), bold);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QList<QVariant>& line = sheet.rows[r];
        for (int c = 0; c < line.size(); ++c) {
            const QVariant& v = line[c];
            // A null or invalid value leaves the cell empty.
            if (v.isNull() || !v.isValid()) continue;
            const SheetColumn column = sheet.columns.value(c);
            const lxw_row_t row = lxw_row_t(r + 1);
            if (isNumber(v)) {
                worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), formatOf(column.format));
            } else if (isDate(v)) {
                const QDateTime d = dateTimeOf(v);
                // Milliseconds go into the fractional seconds.
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                                d.time().second() + d.time().msec() / 1000.0};
                worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, formatOf(cellFormat(v, column)));
            } else {
                worksheet_write_string(ws, row, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    // The file is written only on close, and its error code becomes an exception.
    const lxw_error err = workbook_close(workbook);
    if (err != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + lxw_strerror(err));
}

void writeXls(const QString& path, const Sheet& sheet)
{
    // A BIFF2 worksheet stream: BOF, code page, the number formats, dimensions, one record per
    // cell, EOF. A cell names its number format by index in its attribute bytes.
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
    // The row count includes the header row.
    const int columns = int(sheet.headers.size());
    const int rows = int(sheet.rows.size()) + 1;
    // Limits are checked before anything is built, so on failure no file is written.
    if (rows > 0xFFFF || columns > 0xFF) throw std::runtime_error("too many rows or columns for an .xls sheet");

    // The formats the cells use, "General" first (index 0).
    QStringList formats{QStringLiteral("General")};
    auto formatIndex = [&](const QString& f) -> quint8 {
        if (f.isEmpty()) return 0;
        qsizetype i = formats.indexOf(f);
        if (i < 0) {
            formats << f;
            i = formats.size() - 1;
        }
        return quint8(i);
    };
    // All formats are gathered first because the FORMAT records are written before any cell. Later
    // formatIndex calls only look them up.
    for (const QList<QVariant>& line : sheet.rows)
        for (int c = 0; c < line.size() && c < columns; ++c)
            if (isNumber(line[c]) || isDate(line[c])) formatIndex(cellFormat(line[c], sheet.columns.value(c)));
    // This keeps every index within the six bits that the attribute byte's 0x3F mask keeps.
    if (formats.size() > 0x3F) throw std::runtime_error("too many number formats for an .xls sheet");

    record(0x0009, 4); u16(0x0002); u16(0x0010);           // BOF: BIFF2 worksheet
    record(0x0042, 2); u16(1252);                            // CODEPAGE: Western
    for (const QString& f : formats) {                       // FORMAT
        // Text is stored as Latin-1 with a one-byte length, so it is cut to 255 characters.
        const QByteArray chars = f.toLatin1().left(255);
        record(0x001E, quint16(1 + chars.size()));
        out.append(char(quint8(chars.size())));
        out.append(chars);
    }
    // Row and column extents, from 0 up to the counts, which include the header row.
    record(0x0000, 8); u16(0); u16(quint16(rows)); u16(0); u16(quint16(columns)); // DIMENSIONS
    // Three attribute bytes per cell; the middle one carries the format index in its low six bits.
    auto attributes = [&](quint8 format) {
        out.append('\0');
        out.append(char(format & 0x3F));
        out.append('\0');
    };
    auto label = [&](int r, int c, const QString& text) {
        QByteArray chars = text.toLatin1().left(255);
        // The length covers row and column, three attribute bytes and the length byte (8 bytes),
        // plus the text.
        record(0x0004, quint16(8 + chars.size()));
        u16(quint16(r)); u16(quint16(c));
        attributes(0);
        out.append(char(quint8(chars.size())));
        out.append(chars);
    };
    auto number = [&](int r, int c, double value, quint8 format) {
        // 15 bytes: row and column (4), attributes (3) and a little-endian double (8).
        record(0x0003, 15);
        u16(quint16(r)); u16(quint16(c));
        attributes(format);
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
            const SheetColumn column = sheet.columns.value(c);
            // Dates are written as day serial numbers with their date format, so the spreadsheet
            // shows them as dates.
            if (isNumber(v)) number(r + 1, c, v.toDouble(), formatIndex(cellFormat(v, column)));
            else if (isDate(v)) number(r + 1, c, serialDate(dateTimeOf(v)), formatIndex(cellFormat(v, column)));
            else label(r + 1, c, v.toString());
        }
    }
    record(0x000A, 0);                                       // EOF

    QFile f(path);
    // The whole stream is written at once; a failed open or a short write throws.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

} // namespace pcp::ui

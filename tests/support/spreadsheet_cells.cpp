/*
 * Reads back the cells of a spreadsheet so tests can check values and number formats by references
 * such as B3. For .xlsx files it pulls three parts out of the zip archive with the unzip tool: the
 * shared strings, the styles and the first worksheet. It then resolves each cell's style index to
 * a number format. For .xls files it walks the bytes as a run of records, each a little-endian
 * 16-bit id and 16-bit length followed by the body. Both readers return SheetCells keyed by cell
 * reference.
 */
#include "support/spreadsheet_cells.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtEndian>
#include <stdexcept>

namespace pcp::test {

namespace {

// unzip -p writes the member to standard output without creating files. A nonzero exit or a
// 30-second timeout throws.
QByteArray unzip(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("unzip failed on " + file.toStdString() + " " + member.toStdString());
    return p.readAllStandardOutput();
}

// The formats every spreadsheet knows without writing them down.
QString builtInFormat(int id)
{
    // Only a few ids have a known format. Any other id gives the text "builtin N", for example 10
    // gives "builtin 10", so tests can still tell formats apart.
    static const QHash<int, QString> formats{{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                             {2, QStringLiteral("0.00")},    {3, QStringLiteral("#,##0")},
                                             {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("m/d/yy")}};
    return formats.value(id, QStringLiteral("builtin %1").arg(id));
}

} // namespace

// Turns a zero-based row and column into an A1 reference using letters in bijective base 26.
// Example: column 27 starts with c=28, giving B from (27%26)=1. Then c=27/26=1 gives A, making AB,
// and row 2 adds 3, so the result is AB3.
QString cellRef(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

SheetCells readXlsxCells(const QString& path)
{
    // Shared strings.
    QStringList strings;
    {
        // One shared string item may be split into several text runs, each in its own t element,
        // and they are joined into one entry. The position of an entry in strings is the index
        // that a cell of type s stores.
        QXmlStreamReader xml(unzip(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                strings << current;
                inItem = false;
            }
        }
    }
    // Styles: the number format of each cell style.
    QHash<int, QString> numFmts;
    // xfFormats[i] holds the numFmtId of the i-th xf inside cellXfs, which is what a cell's s
    // attribute indexes. The inCellXfs flag skips xf elements found elsewhere.
    QList<int> xfFormats;
    {
        QXmlStreamReader xml(unzip(path, QStringLiteral("xl/styles.xml")));
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                numFmts.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                               xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
                xfFormats << xml.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    SheetCells cells;
    QXmlStreamReader xml(unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c")) continue;
        const QString ref = xml.attributes().value(QLatin1String("r")).toString();
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        const int style = xml.attributes().value(QLatin1String("s")).toInt();
        QString value;
        // Walks the cell's children up to its end tag and keeps only v, so a formula cell yields
        // its stored value.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) value = xml.readElementText();
            else xml.skipCurrentElement();
        }
        SheetCell cell;
        // A cell without an s attribute reads style 0, and a style past the list falls back to
        // format id 0. Formats declared in the file take precedence over the built-in table.
        const int fmt = xfFormats.value(style, 0);
        cell.format = numFmts.contains(fmt) ? numFmts.value(fmt) : builtInFormat(fmt);
        // Type s holds an index into the shared strings. An empty type or n means a number, and
        // any other type, such as str or b, keeps the raw v text.
        if (type == QLatin1String("s")) {
            cell.text = strings.value(value.toInt());
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            cell.kind = SheetCell::Number;
            cell.number = value.toDouble();
        } else {
            cell.text = value;
        }
        cells.insert(ref, cell);
    }
    return cells;
}

// Throws when the file cannot be opened or a record runs past its end. Records with ids the code
// does not handle are skipped by their length.
SheetCells readXlsCells(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray data = f.readAll();
    QStringList formats;
    SheetCells cells;
    qsizetype pos = 0;
    // Each step reads the 4-byte header, checks that the body fits in the data, and moves on by 4
    // plus len. Fewer than 4 bytes left ends the loop.
    while (pos + 4 <= data.size()) {
        const quint16 id = qFromLittleEndian<quint16>(data.constData() + pos);
        const quint16 len = qFromLittleEndian<quint16>(data.constData() + pos + 2);
        const char* body = data.constData() + pos + 4;
        if (pos + 4 + len > data.size()) throw std::runtime_error("truncated record in " + path.toStdString());
        // Records with id 0x001E add a format string whose first byte gives its length. Their
        // order of appearance is the index that cell records refer to.
        if (id == 0x001E) formats << QString::fromLatin1(body + 1, quint8(body[0]));
        if (id == 0x0004 || id == 0x0003) {
            // Both cell record ids start with a zero-based 16-bit row and column. The low six bits
            // of byte 5 index the formats collected so far, with General used when the index is
            // out of range.
            const QString ref = cellRef(qFromLittleEndian<quint16>(body), qFromLittleEndian<quint16>(body + 2));
            SheetCell cell;
            cell.format = formats.value(quint8(body[5]) & 0x3F, QStringLiteral("General"));
            if (id == 0x0004) {
                // For id 0x0004, byte 7 holds the text length and the Latin-1 text starts at byte
                // 8. For 0x0003, a little-endian double starts at byte 7.
                cell.text = QString::fromLatin1(body + 8, quint8(body[7]));
            } else {
                cell.kind = SheetCell::Number;
                cell.number = qFromLittleEndian<double>(body + 7);
            }
            cells.insert(ref, cell);
        }
        // Reading stops at the first record with id 0x000A, so anything after it is ignored.
        if (id == 0x000A) break;
        pos += 4 + len;
    }
    return cells;
}

} // namespace pcp::test

#pragma once
// The pages of a laid-out report: what each page paints, in report units (1/96 inch), ready to
// go to a printer, a print preview or a PDF file.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;

namespace pcp::ui::report {

struct Primitive {
    enum class Kind { Text, Image, Line, Rect, Check };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    QFont font;
    int flags = 0;          // Qt::Alignment | Qt::TextWordWrap
    QColor color = Qt::black;
    QColor fill;            // invalid: not filled
    QImage image;
    qreal penWidth = 1;
    bool checked = false;
    bool pageCount = false; // the text holds the page-count token, resolved when painted
};

// Stands in a text for the number of pages, known only once the report is laid out.
inline const QString kPageCountToken = QStringLiteral("\x01pages\x01");

struct Page {
    std::vector<Primitive> items;
};

class Document {
public:
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // The page layout the document prints on: its size and orientation, no margins (the report
    // placed everything itself).
    QPageLayout pageLayout() const;
    // Paints page `index` with `painter`, whose device has `dotsPerInch` resolution and whose
    // origin is the paper's top-left corner.
    void paintPage(QPainter& painter, int index, qreal dotsPerInch) const;
    // Prints every page on `printer` (already set up: the document's page layout is applied).
    // False when the printer could not start.
    bool print(QPrinter& printer) const;
    // Writes the pages into a PDF file; false when the file cannot be written.
    bool writePdf(const QString& path) const;
    // Every text of a page, in painting order (page-count tokens resolved).
    QStringList pageTexts(int index) const;
};

} // namespace pcp::ui::report

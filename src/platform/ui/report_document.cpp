/*
 * Turns a laid-out report's pages into paint calls on any QPainter device. paintPage scales each
 * primitive from report units to device dots and draws text, images, lines, rectangles and check
 * boxes in list order. print and writePdf open a painter on a full-page device with the document's
 * zero-margin layout, then call paintPage once per page with a new page between them. Texts
 * flagged with pageCount have the page-count token replaced by pageCount(), both when painted and
 * in pageTexts.
 */
#include "platform/ui/report_document.h"

#include "platform/ui/report_bands.h"

#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

namespace pcp::ui::report {

QPageLayout Document::pageLayout() const
{
    // Zero margins: with full-page painting the device origin is the paper's corner, which the
    // report's positions assume.
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QStringList Document::pageTexts(int index) const
{
    QStringList out;
    // An index out of range gives an empty list.
    if (index < 0 || index >= pageCount()) return out;
    for (const Primitive& p : pages[size_t(index)].items)
        if (p.kind == Primitive::Kind::Text) {
            QString t = p.text;
            if (p.pageCount) t.replace(kPageCountToken, QString::number(pageCount()));
            out << t;
        }
    return out;
}

void Document::paintPage(QPainter& painter, int index, qreal dotsPerInch) const
{
    if (index < 0 || index >= pageCount()) return;
    // Factor from report units to device dots. When dotsPerInch equals kUnitsPerInch it is 1, and
    // a primitive at x = kUnitsPerInch lands one inch in.
    const qreal s = dotsPerInch / kUnitsPerInch;
    auto scaled = [s](const QRectF& r) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); };
    // Saved and restored around the loop, so the pen, brush, font and hints set for each primitive
    // do not leak to the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive& p : pages[size_t(index)].items) {
        switch (p.kind) {
        case Primitive::Kind::Text: {
            const QRectF r = scaled(p.rect);
            if (p.fill.isValid()) painter.fillRect(r, p.fill);
            // A little room at both sides, so that neighbouring columns never touch.
            const QRectF inner = r.adjusted(2 * s, 0, -2 * s, 0);
            QString t = p.text;
            if (p.pageCount) t.replace(kPageCountToken, QString::number(pageCount()));
            painter.setFont(p.font);
            painter.setPen(p.color);
            painter.drawText(inner, p.flags, t);
            break;
        }
        case Primitive::Kind::Image:
            painter.drawImage(scaled(p.rect), p.image);
            break;
        case Primitive::Kind::Line:
            // Pen widths scale with the device but never drop below one dot, so thin lines stay
            // visible at low resolution.
            painter.setPen(QPen(p.color, std::max(1.0, p.penWidth * s)));
            painter.drawLine(QLineF(p.line.p1() * s, p.line.p2() * s));
            break;
        case Primitive::Kind::Rect:
            if (p.fill.isValid()) painter.fillRect(scaled(p.rect), p.fill);
            // A fully transparent outline colour means fill only, with no border.
            if (p.color.alpha() > 0) {
                painter.setPen(QPen(p.color, std::max(1.0, p.penWidth * s)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(scaled(p.rect));
            }
            break;
        case Primitive::Kind::Check: {
            const QRectF r = scaled(p.rect);
            painter.setPen(QPen(p.color, std::max(1.0, s)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (p.checked) {
                QPainterPath tick;
                // The tick points are fractions of the box, so the tick scales with the box.
                tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
                tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
                tick.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.25);
                painter.setPen(QPen(p.color, std::max(1.0, 1.5 * s)));
                painter.drawPath(tick);
            }
            break;
        }
        }
    }
    painter.restore();
}

bool Document::print(QPrinter& printer) const
{
    // Full-page mode puts the origin at the paper corner, as paintPage requires.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const qreal dpi = printer.resolution();
    for (int i = 0; i < pageCount(); ++i) {
        // newPage runs only between pages, because begin() already opened the first.
        if (i > 0) printer.newPage();
        paintPage(painter, i, dpi);
    }
    return painter.end();
}

bool Document::writePdf(const QString& path) const
{
    QPdfWriter writer(path);
    // Fixed at 300 dpi; paintPage scales to whatever resolution the writer reports.
    writer.setResolution(300);
    writer.setPageLayout(pageLayout());
    writer.setCreator(QStringLiteral("pcp"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(painter, i, writer.resolution());
    }
    return painter.end();
}

} // namespace pcp::ui::report

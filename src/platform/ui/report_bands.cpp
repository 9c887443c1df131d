/*
 * Measures and draws the report elements, holds the band and report containers, and lays a Report
 * out into a Document of page primitives. Report::prepare builds a Layouter, which runs the
 * report's beforePrint hook, fixes the page geometry and then walks the data set by row index. It
 * places the title, group headers, detail, group footers and summary, and each placed band has its
 * elements append Primitives to the current page. Page headers, column headers and page footers
 * are placed as each page starts or ends. Sub-reports go on a flow stack so their column headers
 * repeat on new pages, and a missing field name throws DataSetError.
 */
#include "platform/ui/report_bands.h"

#include "platform/db/data_set_error.h"
#include "platform/db/field.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>

namespace pcp::ui::report {

namespace {

// Texts are measured as they print at 96 dots per inch: one dot is one unit.
const QPaintDevice* measureDevice()
{
    // Built once, on first use: 96 / 0.0254 rounds to 3780 dots per metre, so font metrics come
    // out in report units. An 8 pt font measures about 8 / 72 × 96 ≈ 10.7 units.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kUnitsPerInch / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

// The same flags serve measuring and drawing, so the measured height matches the painted text.
int textFlags(const Element& e)
{
    return int(e.alignment) | (e.wordWrap ? int(Qt::TextWordWrap) : 0);
}

// A set format applies only to integers, decimals and date-times; other types ignore it and print
// toString. Without a format the field's own formatting is used, or plainText when there is no
// field.
QString formatted(const db::Variant& v, const QString& format, const db::Field* field)
{
    if (v.isNull()) return {};
    if (format.isEmpty()) return field ? field->formatValue(v) : db::Field::plainText(v);
    switch (v.type()) {
    case db::Variant::Type::Integer:
    case db::Variant::Type::Decimal:
        return db::Field::formatNumber(v.toDouble(), format);
    case db::Variant::Type::DateTime:
        return db::Field::formatDateTime(v.toDateTime(), format);
    default:
        return v.toString();
    }
}

} // namespace

// ---- elements -------------------------------------------------------------------------------------

Element::~Element() = default;

// A wrapped text is measured in a box as wide as the element and practically unbounded in height,
// rounded up plus 2 units, and never below the rectangle. Example: rect height 17 and measured
// 25.3 give 28.
qreal Element::neededHeight(const PrintContext& ctx) const
{
    if (!wordWrap) return rect.height();
    const QString t = text(ctx);
    if (t.isEmpty()) return rect.height();
    QFontMetricsF fm(font, const_cast<QPaintDevice*>(measureDevice()));
    const QRectF r = fm.boundingRect(QRectF(0, 0, rect.width(), 1e6), textFlags(*this), t);
    return std::max(rect.height(), std::ceil(r.height()) + 2);
}

void Element::draw(const PrintContext& ctx, const QRectF& at, std::vector<Primitive>& out) const
{
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.rect = at;
    p.text = text(ctx);
    p.font = font;
    p.flags = textFlags(*this);
    p.color = color;
    if (!transparent) p.fill = background;
    // Marks texts that hold the page-count token, which cannot be known while pages are still
    // being laid out.
    p.pageCount = p.text.contains(kPageCountToken);
    // Nothing is appended when there is neither text nor a valid fill.
    if (p.text.isEmpty() && !p.fill.isValid()) return;
    out.push_back(std::move(p));
}

QString DataText::text(const PrintContext& ctx) const
{
    // No row (an empty data set or a header band) prints nothing; the field is looked up by name
    // on every call.
    if (!ctx.row) return {};
    const db::Query& q = ctx.row->dataSet();
    const int idx = q.fieldIndex(fieldName);
    if (idx < 0)
        throw db::DataSetError(QStringLiteral("%1: field '%2' not found for the report").arg(name, fieldName));
    return formatted(ctx.row->value(idx), displayFormat, &q.field(idx));
}

void Image::draw(const PrintContext&, const QRectF& at, std::vector<Primitive>& out) const
{
    if (picture.isNull()) return;
    // Scaled to fit while keeping proportions, e.g. 200×100 into 80×80 gives 80×40, anchored at
    // the top left unless centred.
    QSizeF size = QSizeF(picture.size()).scaled(at.size(), Qt::KeepAspectRatio);
    QRectF target(at.topLeft(), size);
    if (center) target.moveCenter(at.center());
    Primitive p;
    p.kind = Primitive::Kind::Image;
    p.rect = target;
    p.image = picture;
    out.push_back(std::move(p));
}

void Shape::draw(const PrintContext&, const QRectF& at, std::vector<Primitive>& out) const
{
    Primitive p;
    p.color = color;
    p.penWidth = penWidth;
    // Lines run through the middle of the rectangle; only a rectangle takes a fill.
    switch (kind) {
    case Kind::HorizontalLine:
        p.kind = Primitive::Kind::Line;
        p.line = QLineF(at.left(), at.center().y(), at.right(), at.center().y());
        break;
    case Kind::VerticalLine:
        p.kind = Primitive::Kind::Line;
        p.line = QLineF(at.center().x(), at.top(), at.center().x(), at.bottom());
        break;
    case Kind::Rectangle:
        p.kind = Primitive::Kind::Rect;
        p.rect = at;
        if (!transparent) p.fill = background;
        break;
    }
    out.push_back(std::move(p));
}

QString SysData::text(const PrintContext& ctx) const
{
    switch (kind) {
    case Kind::Date: return prefix + ctx.printTime.toString(QStringLiteral("dd/MM/yyyy"));
    case Kind::Time: return prefix + ctx.printTime.toString(QStringLiteral("HH:mm:ss"));
    case Kind::DateTime: return prefix + ctx.printTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case Kind::PageNumber: return prefix + QString::number(ctx.pageNumber);
    // The page count is written as a token, so "Page " with PageNumberOfCount on page 3 gives
    // "Page 3/" plus the token.
    case Kind::PageCount: return prefix + kPageCountToken;
    case Kind::PageNumberOfCount: return prefix + QString::number(ctx.pageNumber) + u'/' + kPageCountToken;
    }
    return {};
}

void CheckBox::draw(const PrintContext& ctx, const QRectF& at, std::vector<Primitive>& out) const
{
    if (!ctx.row) return;
    const int idx = ctx.row->dataSet().fieldIndex(fieldName);
    if (idx < 0)
        throw db::DataSetError(QStringLiteral("%1: field '%2' not found for the report").arg(name, fieldName));
    // Compared trimmed and case-insensitively, so " s" is ticked with the default list.
    const QString v = db::Field::plainText(ctx.row->value(idx)).trimmed();
    Primitive p;
    p.kind = Primitive::Kind::Check;
    // The box side is at most 11 units, centred in the element's rectangle.
    const qreal side = std::min({at.width(), at.height(), 11.0});
    QRectF box(0, 0, side, side);
    box.moveCenter(at.center());
    p.rect = box;
    p.color = color;
    p.checked = checkedValues.contains(v, Qt::CaseInsensitive);
    out.push_back(std::move(p));
}

// Summarises over the report's data set, not the row view. Count includes null rows, while Min,
// Max and Average use only non-null values. Example: 5, null, 3 give sum 8, count 3, min 3, max 5,
// average 4.
QString Calc::text(const PrintContext& ctx) const
{
    const db::Query* q = ctx.report ? ctx.report->dataSet() : nullptr;
    if (!q || !q->active()) return {};
    const int idx = q->fieldIndex(fieldName);
    if (idx < 0) throw db::DataSetError(QStringLiteral("%1: field '%2' not found for the report").arg(name, fieldName));
    double sum = 0, mn = 0, mx = 0;
    int count = 0, values = 0;
    // Clamps the range to the data set; lastRow -1 (no rows) skips the loop, leaving sum and count
    // at 0.
    const int last = std::min(ctx.lastRow, q->rowCount() - 1);
    for (int r = std::max(0, ctx.firstRow); r <= last; ++r) {
        ++count;
        const db::Variant v = q->valueAt(r, idx);
        if (v.isNull()) continue;
        const double d = v.toDouble();
        if (values == 0 || d < mn) mn = d;
        if (values == 0 || d > mx) mx = d;
        sum += d;
        ++values;
    }
    double result = 0;
    switch (kind) {
    case Kind::Sum: result = sum; break;
    case Kind::Count: result = count; break;
    // With no non-null value, Min, Max and Average print only the prefix.
    case Kind::Min: if (!values) return prefix; result = mn; break;
    case Kind::Max: if (!values) return prefix; result = mx; break;
    case Kind::Average: if (!values) return prefix; result = sum / values; break;
    }
    // The default "#,0.##" drops trailing decimals.
    const QString fmt = displayFormat.isEmpty() ? QStringLiteral("#,0.##") : displayFormat;
    return prefix + db::Field::formatNumber(result, fmt);
}

// Each sub-report owns its own empty Report, filled through report().
SubReport::SubReport(QString name, const QRectF& rect) : Element(std::move(name), rect), report_(std::make_unique<Report>()) {}

SubReport::~SubReport() = default;

// ---- bands and report -------------------------------------------------------------------------------

void Band::remove(Element* e)
{
    // Erasing destroys the element through its unique_ptr; a pointer not in this band is ignored.
    for (auto it = elements_.begin(); it != elements_.end(); ++it)
        if (it->get() == e) {
            elements_.erase(it);
            return;
        }
}

Element* Band::find(const QString& n) const
{
    for (const auto& e : elements_)
        if (e->name == n) return e.get();
    return nullptr;
}

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

QSizeF Report::pageSizeUnits() const
{
    const QSizeF mm = pageSize_.size(QPageSize::Millimeter);
    // A4 is 210×297 mm, about 793.7×1122.5 units; landscape swaps them.
    const QSizeF units(mmToUnits(mm.width()), mmToUnits(mm.height()));
    return orientation_ == QPageLayout::Landscape ? units.transposed() : units;
}

qreal Report::bandWidth() const
{
    // A4 portrait with 10 mm margins: 793.7 − 2 × 37.8 ≈ 718.1 units.
    return pageSizeUnits().width() - mmToUnits(margins_.left()) - mmToUnits(margins_.right());
}

Band* Report::addBand(BandKind kind, qreal height, const QString& name)
{
    // Bands live behind unique_ptr, so returned pointers stay valid as the vector grows.
    bands_.push_back(std::make_unique<Band>(this, kind, height, name));
    return bands_.back().get();
}

Group& Report::addGroup(const QString& fieldName, qreal headerHeight, qreal footerHeight, const QString& name)
{
    Group g;
    g.fieldName = fieldName;
    // Header and footer bands are always created; a given name yields "<name>Header" and
    // "<name>Footer".
    g.header = addBand(BandKind::GroupHeader, headerHeight, name.isEmpty() ? QString() : name + QStringLiteral("Header"));
    g.footer = addBand(BandKind::GroupFooter, footerHeight, name.isEmpty() ? QString() : name + QStringLiteral("Footer"));
    groups_.push_back(g);
    // The reference points into groups_ and is invalidated when a later addGroup reallocates the
    // vector.
    return groups_.back();
}

Band* Report::band(BandKind kind) const
{
    // Only the first band of a kind is returned, so the layouter never prints a second band of the
    // same kind.
    for (const auto& b : bands_)
        if (b->kind == kind) return b.get();
    return nullptr;
}

Band* Report::findBand(const QString& name) const
{
    for (const auto& b : bands_)
        if (b->name == name) return b.get();
    return nullptr;
}

Element* Report::findElement(const QString& name) const
{
    for (const auto& b : bands_)
        if (Element* e = b->find(name)) return e;
    return nullptr;
}

// ---- layout ---------------------------------------------------------------------------------------

class Layouter {
public:
    explicit Layouter(Report& root) : root_(root) {}

    Document run()
    {
        // The hook may still change the page (orientation, margins) and the bands.
        if (root_.beforePrint) root_.beforePrint(root_);
        doc_.pageSize = root_.pageSize();
        doc_.orientation = root_.orientation();
        const QSizeF page = root_.pageSizeUnits();
        const QMarginsF m = root_.margins();
        left_ = mmToUnits(m.left());
        top_ = mmToUnits(m.top());
        // footerTop_ is the lowest y body bands may reach. A4 portrait with a 10 mm margin and a
        // 40-unit footer gives 1122.5 − 37.8 − 40 ≈ 1044.7.
        footerTop_ = page.height() - mmToUnits(m.bottom());
        if (Band* f = root_.band(BandKind::PageFooter); f && f->visible) footerTop_ -= f->height;
        // Taken once, so every page shows the same print time.
        time_ = QDateTime::currentDateTime();

        // The root goes on the flow stack before the first page so its column header prints there.
        flow_.push_back(&root_);
        startPage();
        runBody(root_);
        flow_.pop_back();
        finishPage();
        return std::move(doc_);
    }

private:
    PrintContext context(const Report& r, const db::RowView* row, int first, int last) const
    {
        PrintContext c;
        c.report = &r;
        c.row = row;
        c.firstRow = first;
        c.lastRow = last;
        c.pageNumber = pageNo_;
        c.printTime = time_;
        return c;
    }

    // The root's row for the page bands: the last one printed.
    void placePageBand(Band* b, qreal y)
    {
        if (!b) return;
        // Page bands see the last root row printed, or no row before the first one.
        std::optional<db::RowView> row;
        db::Query* q = root_.dataSet();
        if (q && q->active() && rootRow_ >= 0 && rootRow_ < q->rowCount()) row.emplace(*q, rootRow_);
        const qreal saved = y_;
        y_ = y;
        place(*b, context(root_, row ? &*row : nullptr, 0, q && q->active() ? q->rowCount() - 1 : -1), false);
        // The header advances y_ so the body starts below it, while the footer puts y_ back where
        // the body left it.
        if (b->kind == BandKind::PageFooter) y_ = saved;
    }

    void startPage()
    {
        doc_.pages.emplace_back();
        ++pageNo_;
        y_ = top_;
        placePageBand(root_.band(BandKind::PageHeader), top_);
        for (Report* r : flow_)
            if (Band* ch = r->band(BandKind::ColumnHeader)) place(*ch, context(*r, nullptr, 0, -1), false);
        // A fresh page takes its first body band even if it is too tall, so an oversized band
        // cannot cause endless page breaks.
        bodyEmpty_ = true;
    }

    void finishPage() { placePageBand(root_.band(BandKind::PageFooter), footerTop_); }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Lays out one band at the current position; `body` bands may move to the next page.
    void place(Band& b, const PrintContext& ctx, bool body)
    {
        if (!b.visible) return;
        bool print = true;
        // The hook can drop the band for this row by clearing `print`.
        if (b.beforePrint) b.beforePrint(b, ctx, print);
        if (!print) return;
        qreal h = b.height;
        if (b.stretch)
            for (const auto& e : b.elements())
                if (e->visible && e->wordWrap) h = std::max(h, e->rect.top() + e->neededHeight(ctx));
        // Only body bands break the page, and only when they overflow into the footer area of a
        // page that already holds body content.
        if (body && y_ + h > footerTop_ && !bodyEmpty_) newPage();
        const qreal width = root_.bandWidth();
        std::vector<Primitive>& out = doc_.pages.back().items;
        if (b.background.isValid()) {
            Primitive p;
            p.kind = Primitive::Kind::Rect;
            p.rect = QRectF(left_, y_, width, h);
            p.fill = b.background;
            p.color = Qt::transparent;
            out.push_back(std::move(p));
        }
        std::vector<SubReport*> subs;
        for (const auto& e : b.elements()) {
            if (!e->visible) continue;
            // Sub-reports are held back and run after y_ advances, so they print below their band.
            if (auto* s = dynamic_cast<SubReport*>(e.get())) {
                subs.push_back(s);
                continue;
            }
            QRectF at = e->rect.translated(left_, y_);
            if (b.stretch && e->wordWrap) at.setHeight(e->neededHeight(ctx));
            e->draw(ctx, at, doc_.pages.back().items);
        }
        y_ += h;
        if (body) bodyEmpty_ = false;
        for (SubReport* s : subs) runSub(s->report());
    }

    void runSub(Report& r)
    {
        if (r.beforePrint) r.beforePrint(r);
        flow_.push_back(&r);
        // Placed as a body band, so the sub-report may start on a new page.
        if (Band* ch = r.band(BandKind::ColumnHeader)) place(*ch, context(r, nullptr, 0, -1), true);
        runBody(r);
        // Popping stops later pages from repeating this sub-report's column header.
        flow_.pop_back();
    }

    // Title, rows with their groups, summary.
    void runBody(Report& r)
    {
        db::Query* q = r.dataSet();
        const int n = q && q->active() ? q->rowCount() : 0;
        const bool isRoot = &r == &root_;
        if (Band* t = r.band(BandKind::Title)) place(*t, context(r, nullptr, 0, n - 1), true);

        const std::vector<Group>& groups = r.groups();
        const int G = int(groups.size());
        std::vector<int> groupField(size_t(G), -1), groupStart(size_t(G), 0);
        for (int g = 0; g < G; ++g) {
            // Group fields are resolved before any row, so a missing one throws before rows are
            // printed.
            groupField[size_t(g)] = q ? q->fieldIndex(groups[size_t(g)].fieldName) : -1;
            if (q && groupField[size_t(g)] < 0)
                throw db::DataSetError(QStringLiteral("Report group field '%1' not found").arg(groups[size_t(g)].fieldName));
        }
        auto closeGroups = [&](int from, int lastRow) {
            // Footers close innermost first, each covering its group's row range and ending at the
            // group's last row.
            for (int g = G - 1; g >= from; --g) {
                if (!groups[size_t(g)].footer) continue;
                db::RowView row(*q, lastRow);
                place(*groups[size_t(g)].footer, context(r, &row, groupStart[size_t(g)], lastRow), true);
            }
        };

        Band* detail = r.band(BandKind::Detail);
        for (int i = 0; i < n; ++i) {
            db::RowView row(*q, i);
            int changed = G;
            // The first row opens every group.
            if (i == 0) {
                changed = 0;
            } else {
                // The outermost group whose value differs from the previous row decides, and it
                // and every inner group close and reopen. With groups A, B and rows (1,x),(1,y),
                // row 1 gives changed = 1, so only B closes and reopens.
                for (int g = 0; g < G; ++g)
                    if (q->valueAt(i, groupField[size_t(g)]) != q->valueAt(i - 1, groupField[size_t(g)])) {
                        changed = g;
                        break;
                    }
                if (changed < G) closeGroups(changed, i - 1);
            }
            for (int g = changed; g < G; ++g) {
                groupStart[size_t(g)] = i;
                if (isRoot) rootRow_ = i;
                // Only a group that starts after the first row breaks the page, and only when the
                // page already has body content.
                if (groups[size_t(g)].newPage && i > 0 && !bodyEmpty_) newPage();
                if (groups[size_t(g)].header) place(*groups[size_t(g)].header, context(r, &row, i, i), true);
            }
            if (isRoot) rootRow_ = i;
            if (detail) place(*detail, context(r, &row, i, i), true);
        }
        if (n > 0) closeGroups(0, n - 1);
        // The detail prints once without a row only when there is no data set at all, not for an
        // empty one.
        if (n == 0 && !q && r.printWithoutDataSet && detail) place(*detail, context(r, nullptr, 0, -1), true);
        if (Band* s = r.band(BandKind::Summary)) {
            std::optional<db::RowView> last;
            // The summary sees the last row and the whole row range.
            if (n > 0) last.emplace(*q, n - 1);
            place(*s, context(r, last ? &*last : nullptr, 0, n - 1), true);
        }
    }

    Report& root_;
    Document doc_;
    std::vector<Report*> flow_;
    // startPage increments the page number before use, so the first page is 1.
    int pageNo_ = 0;
    // Stays -1 until the first root row, so page bands before it get no row.
    int rootRow_ = -1;
    qreal left_ = 0, top_ = 0, footerTop_ = 0, y_ = 0;
    bool bodyEmpty_ = true;
    QDateTime time_;
};

Document Report::prepare()
{
    // Each call lays the report out afresh with a new Layouter.
    return Layouter(*this).run();
}

} // namespace pcp::ui::report

#pragma once
// The band-report painter: a report is a page setup, a data set and bands of printable elements.
// Laying it out walks the data set's rows (by index: the current record does not move and no
// scroll event runs) and produces a Document of pages, which can then be painted on a printer, in
// a print preview or into a PDF file.
//
// Positions and sizes are in report units of 1/96 inch (a screen pixel), so grid column widths
// carry over as they are. Fonts keep their point sizes.
//
// Bands, in printing order: the page header at the top of every page, then the column header
// (repeated on every page); the title once, before the first row; for each row its group headers
// (when a group's value changes), the detail band and, when a group ends, its footers; after the
// last row the summary. The page footer sits at the bottom of every page. A band that does not fit
// on the rest of the page moves to the next one. A band with stretch on grows to the height its
// word-wrapped texts need. A SubReport element prints another report (over its own data set) right
// below the band that holds it, flowing over pages; its column header repeats on each new page.
//
//   report::Report rep;
//   rep.setDataSet(Q_Itens);
//   auto* header = rep.addBand(report::BandKind::PageHeader, 40);
//   header->add<report::Label>("QRLabel1", QRectF(0, 0, 300, 20), "Título");
//   auto* detail = rep.addBand(report::BandKind::Detail, 17);
//   detail->add<report::DataText>("QRDBText1", QRectF(0, 0, 80, 17), "QUANTIDADE");
//   report::Document doc = rep.prepare();
//   doc.writePdf("/tmp/x.pdf");

#include "platform/db/query.h"
#include "platform/ui/report_document.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

namespace pcp::ui::report {

constexpr qreal kUnitsPerInch = 96.0;
inline qreal mmToUnits(qreal mm) { return mm * kUnitsPerInch / 25.4; }

class Band;
class Report;
class Layouter;

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// What an element sees while it is laid out.
struct PrintContext {
    const Report* report = nullptr;  // the report (or sub-report) the band belongs to
    const db::RowView* row = nullptr; // the row being printed; null when the data set is empty
    int firstRow = 0, lastRow = -1;  // rows a summary covers (the group's, or all)
    int pageNumber = 1;
    QDateTime printTime;
};

class Element {
public:
    Element(QString name, const QRectF& rect) : name(std::move(name)), rect(rect) {}
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    QString name;
    QRectF rect;              // inside the band
    bool visible = true;
    QFont font{QStringLiteral("Arial"), 8};
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool transparent = true;  // false: the rectangle is filled with `background` first
    QColor background = Qt::white;
    bool wordWrap = false;    // texts: break lines; with a stretching band the element grows
    int tag = 0;

    // The text a text element prints in this context (empty for pictures and shapes).
    virtual QString text(const PrintContext&) const { return {}; }
    // Height the element needs (texts that wrap may need more than their rectangle).
    virtual qreal neededHeight(const PrintContext& ctx) const;
    // Appends what the element paints; `at` is its rectangle on the page, in units.
    virtual void draw(const PrintContext& ctx, const QRectF& at, std::vector<Primitive>& out) const;
};

// A fixed text.
class Label : public Element {
public:
    Label(QString name, const QRectF& rect, QString caption) : Element(std::move(name), rect), caption(std::move(caption)) {}
    QString caption;
    QString text(const PrintContext&) const override { return caption; }
};

// A field of the report's data set, formatted with `displayFormat` (when set) or the field's
// own display format.
class DataText : public Element {
public:
    DataText(QString name, const QRectF& rect, QString fieldName)
        : Element(std::move(name), rect), fieldName(std::move(fieldName)) {}
    QString fieldName;
    QString displayFormat;
    QString text(const PrintContext& ctx) const override;
};

// A picture, scaled into its rectangle keeping its proportions; empty prints nothing.
class Image : public Element {
public:
    Image(QString name, const QRectF& rect) : Element(std::move(name), rect) {}
    QImage picture;
    bool center = false;
    void draw(const PrintContext& ctx, const QRectF& at, std::vector<Primitive>& out) const override;
};

// A line or a frame.
class Shape : public Element {
public:
    enum class Kind { HorizontalLine, VerticalLine, Rectangle };
    Shape(QString name, const QRectF& rect, Kind kind = Kind::HorizontalLine)
        : Element(std::move(name), rect), kind(kind) {}
    Kind kind;
    qreal penWidth = 1;
    void draw(const PrintContext& ctx, const QRectF& at, std::vector<Primitive>& out) const override;
};

// Printing data: the print date and time, the page number, the page count.
class SysData : public Element {
public:
    enum class Kind { Date, Time, DateTime, PageNumber, PageCount, PageNumberOfCount };
    SysData(QString name, const QRectF& rect, Kind kind) : Element(std::move(name), rect), kind(kind) {}
    Kind kind;
    QString prefix;
    QString text(const PrintContext& ctx) const override;
};

// A tick box over a field: ticked when the field's text is one of `checkedValues`.
class CheckBox : public Element {
public:
    CheckBox(QString name, const QRectF& rect, QString fieldName)
        : Element(std::move(name), rect), fieldName(std::move(fieldName)) {}
    QString fieldName;
    QStringList checkedValues{QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("T")};
    void draw(const PrintContext& ctx, const QRectF& at, std::vector<Primitive>& out) const override;
};

// A summary of a field over the rows the band closes (a group footer: the group's rows;
// elsewhere: every row of the data set).
class Calc : public Element {
public:
    enum class Kind { Sum, Count, Min, Max, Average };
    Calc(QString name, const QRectF& rect, QString fieldName, Kind kind = Kind::Sum)
        : Element(std::move(name), rect), fieldName(std::move(fieldName)), kind(kind) {}
    QString fieldName;
    Kind kind;
    QString displayFormat; // a numeric format such as "#,0;-#,0"
    QString prefix;
    QString text(const PrintContext& ctx) const override;
};

// Another report printed below the band that holds it (its page header and footer are not used).
class SubReport : public Element {
public:
    SubReport(QString name, const QRectF& rect);
    ~SubReport() override;
    Report& report() const { return *report_; }

private:
    std::unique_ptr<Report> report_;
};

class Band {
public:
    Band(Report* report, BandKind kind, qreal height, QString name)
        : name(std::move(name)), kind(kind), height(height), report_(report) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    QString name;
    BandKind kind;
    qreal height;
    bool visible = true;
    bool stretch = false;  // grow to fit word-wrapped texts
    QColor background;     // invalid: none

    // Runs before the band is laid out, each time; `print` false leaves it out this time.
    std::function<void(Band& band, const PrintContext& ctx, bool& print)> beforePrint;

    template <class E, class... A>
    E* add(A&&... args)
    {
        auto e = std::make_unique<E>(std::forward<A>(args)...);
        E* raw = e.get();
        elements_.push_back(std::move(e));
        return raw;
    }
    // Removes and destroys an element of this band.
    void remove(Element* e);
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* find(const QString& name) const;
    Report& report() const { return *report_; }

private:
    Report* report_;
    std::vector<std::unique_ptr<Element>> elements_;
};

// A group: a header band when the value of `fieldName` changes, a footer band when it ends.
struct Group {
    QString fieldName;
    Band* header = nullptr;
    Band* footer = nullptr;
    bool newPage = false; // each group (but the first) starts on a new page
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // --- page
    QPageSize pageSize() const { return pageSize_; }
    void setPageSize(const QPageSize& s) { pageSize_ = s; }
    QPageLayout::Orientation orientation() const { return orientation_; }
    void setOrientation(QPageLayout::Orientation o) { orientation_ = o; }
    // Margins in millimetres (default 10 on every side).
    QMarginsF margins() const { return margins_; }
    void setMargins(const QMarginsF& mm) { margins_ = mm; }
    // Page size in units for the current orientation.
    QSizeF pageSizeUnits() const;
    // Width of the bands: the page width inside the margins, in units.
    qreal bandWidth() const;

    // --- data
    db::Query* dataSet() const { return dataSet_; }
    void setDataSet(db::Query* q) { dataSet_ = q; }
    // A report without data set prints its detail band once.
    bool printWithoutDataSet = true;

    // --- bands
    Band* addBand(BandKind kind, qreal height, const QString& name = {});
    // Adds a group inside the groups already added (the first is the outermost).
    Group& addGroup(const QString& fieldName, qreal headerHeight, qreal footerHeight, const QString& name = {});
    Band* band(BandKind kind) const; // the first band of that kind
    Band* findBand(const QString& name) const;
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    const std::vector<Group>& groups() const { return groups_; }
    // The element of that name in any band of this report (not in sub-reports), or null.
    Element* findElement(const QString& name) const;

    // Runs once before each layout, before anything is printed.
    std::function<void(Report&)> beforePrint;

    // Lays the report out: the pages as they print now.
    Document prepare();

private:
    friend class Layouter;
    QPageSize pageSize_{QPageSize::A4};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF margins_{10, 10, 10, 10};
    QPointer<db::Query> dataSet_;
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<Group> groups_;
};

} // namespace pcp::ui::report

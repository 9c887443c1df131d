/*
 * Builds a listing report from a grid's visible columns. Each CriaRelatorio variant walks the
 * grid's header in visual order and collects each column's caption, field, display format and
 * width. It then passes them to build, which lays a bold header label and a data text for each
 * column side by side across the two bands.
 */
#include "framework/TF_Listagem5.h"

#include "platform/db/query_model.h"
#include "platform/ui/grid_view.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace pcp {

using namespace ui::report;

namespace {



} // namespace

TF_Listagem5::TF_Listagem5(QObject* parent) : TF_Relatorio_Default5(parent)
{
    setObjectName(QStringLiteral("F_Listagem5"));
    ColumnHeaderBand1 = QuickRep->addBand(BandKind::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    DetailBand1 = QuickRep->addBand(BandKind::Detail, 16, QStringLiteral("DetailBand1"));
}

void TF_Listagem5::build(db::Query* dataSet, const std::vector<Coluna>& colunas, Align align)
{
    QuickRep->setDataSet(dataSet);
    // The data set is assigned even when it is null; in that case no bands are filled.
    if (!dataSet) return;
    qreal left = 0;
    for (const Coluna& c : colunas) {
        auto* label = ColumnHeaderBand1->add<Label>(QStringLiteral("QRLabel_%1").arg(c.fieldName),
                                                    QRectF(left, 2, c.width, 16), c.caption);
        label->font.setBold(true);
        label->transparent = true;
        auto* text = DetailBand1->add<DataText>(QStringLiteral("QRDBText_%1").arg(c.fieldName),
                                                QRectF(left, 0, c.width, 16), c.fieldName);
        text->displayFormat = c.displayFormat;

        const db::Field* field = dataSet->findField(c.fieldName);
        // A column whose field is not found counts as Null, so it stays left-aligned.
        const db::Variant::Type type = field ? field->dataType() : db::Variant::Type::Null;
        bool right = type == db::Variant::Type::Integer || type == db::Variant::Type::Decimal;
        // NumbersOnly right-aligns only integers and decimals; NumbersTextsDates also right-aligns
        // text and date columns.
        if (align == Align::NumbersTextsDates)
            right = right || type == db::Variant::Type::Text || type == db::Variant::Type::DateTime;
        if (right) {
            label->alignment = Qt::AlignRight | Qt::AlignVCenter;
            text->alignment = Qt::AlignRight | Qt::AlignVCenter;
        }

        const qreal end = left + c.width;
        // The first column that ends past a portrait band turns the page to landscape once and
        // moves the four footer items right by kLandscapeShift. The width is then checked again
        // against the landscape band.
        if (end > QuickRep->bandWidth() && QuickRep->orientation() == QPageLayout::Portrait) {
            QuickRep->setOrientation(QPageLayout::Landscape);
            for (Element* e : {static_cast<Element*>(QRLabel5), static_cast<Element*>(QRSysData1),
                               static_cast<Element*>(QRLabel6), static_cast<Element*>(QRSysData2)})
                e->rect.translate(kLandscapeShift, 0);
        }
        // A column that still overflows loses both its header label and its data text.
        if (end > QuickRep->bandWidth()) {
            ColumnHeaderBand1->remove(label);
            DetailBand1->remove(text);
        }
        // left advances even past a removed column, so every later column also overflows and is
        // removed.
        left = end;
    }
}

void TF_Listagem5::CriaRelatorio(QAbstractItemView* grid)
{
    db::QueryModel* model = grid ? db::queryModelBehind(grid->model()) : nullptr;
    if (!model || !model->dataSet()) return;
    std::vector<Coluna> colunas;
    QHeaderView* header = db::columnHeaderOf(grid);
    const int n = model->columnCount();
    for (int visual = 0; visual < n; ++visual) {
        // A visual position maps to a logical column, so the report follows the user's column
        // order; without a header the model order is used and each width defaults to 64.
        const int c = header ? header->logicalIndex(visual) : visual;
        // A negative logical index means no section at that position, so it is skipped.
        if (c < 0) continue;
        if (header && header->isSectionHidden(c)) continue;
        const int width = header ? header->sectionSize(c) : 64;
        const QString fmt = model->column(c).displayFormat;
        colunas.push_back({model->headerData(c, Qt::Horizontal).toString(), model->column(c).fieldName, fmt, qreal(width)});
    }
    build(model->dataSet(), colunas, Align::NumbersOnly);
}

void TF_Listagem5::CriaRelatorio_2(ui::GridView* view)
{
    if (!view || !view->model() || !view->model()->dataSet()) return;
    db::QueryModel* model = view->model();
    QHeaderView* header = view->view()->header();
    std::vector<Coluna> colunas;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // Unlike CriaRelatorio, this variant assumes the view always has a header.
        const int c = header->logicalIndex(visual);
        if (c < 0 || header->isSectionHidden(c)) continue;
        colunas.push_back({model->headerData(c, Qt::Horizontal).toString(), model->column(c).fieldName,
                           model->column(c).displayFormat, qreal(header->sectionSize(c))});
    }
    build(model->dataSet(), colunas, Align::NumbersTextsDates);
}

void TF_Listagem5::CriaRelatorio_3(ui::GridView* view)
{
    if (!view || !view->model() || !view->model()->dataSet()) return;
    db::QueryModel* model = view->model();
    QHeaderView* header = view->view()->header();
    std::vector<Coluna> colunas;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int c = header->logicalIndex(visual);
        // This variant also skips columns that the model itself marks as not visible, even when
        // their header section is shown.
        if (c < 0 || header->isSectionHidden(c) || !model->column(c).visible) continue;
        colunas.push_back({model->headerData(c, Qt::Horizontal).toString(), model->column(c).fieldName,
                           model->column(c).displayFormat, qreal(header->sectionSize(c))});
    }
    build(model->dataSet(), colunas, Align::NumbersTextsDates);
}

} // namespace pcp

#pragma once
// The quick listing of a browse screen's grid: one column per grid column (its caption, width and
// field), one line per row of the grid's query, under the base report's page header and footer.
// Columns that do not fit a portrait page turn the page to landscape; columns that still do not
// fit are left out.
//
//   TF_Listagem5 rel;
//   rel.CriaRelatorio_2(cxGrid1);                // builds the bands from the grid
//   rel.QRLabel1->caption = "Listagem " + caption;
//   ...preview rel.QuickRep...

#include "framework/TF_Relatorio_Default5.h"

class QAbstractItemView;

namespace pcp {

namespace ui {
class GridView;
}

class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject* parent = nullptr);

    ui::report::Band* ColumnHeaderBand1;
    ui::report::Band* DetailBand1;

    // A plain data grid (an item view over a QueryModel, possibly through proxy models).
    void CriaRelatorio(QAbstractItemView* grid);
    // A grid view (table view).
    void CriaRelatorio_2(ui::GridView* view);
    // A grid view with bands: only its visible columns.
    void CriaRelatorio_3(ui::GridView* view);

    // Distance the footer's date and page items move when the page turns landscape.
    static constexpr qreal kLandscapeShift = 328;

private:
    struct Coluna {
        QString caption;
        QString fieldName;
        QString displayFormat;
        qreal width;
    };
    enum class Align { NumbersOnly, NumbersTextsDates };
    void build(db::Query* dataSet, const std::vector<Coluna>& colunas, Align align);
};

} // namespace pcp

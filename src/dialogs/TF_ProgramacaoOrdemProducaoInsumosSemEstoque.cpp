/*
 * Lists the materials whose stock does not cover the requested quantity, read from a temporary
 * table into a read-only grid that can be exported. VerificaInsumosSemEstoque reopens the query
 * and tells the caller whether any row exists, and the afterOpen hook then formats the quantity
 * columns. The kColunas table drives both the grid's columns and their translated captions,
 * matched by position.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoInsumosSemEstoque.h"

#include "data/utilities.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace pcp {

namespace {

// The list as the closing routine left it; the difference is never negative.
const char* const SQL_INSUMOS_SEM_ESTOQUE = R"SQL(SELECT T.CODIGO_MATERIAL, T.DESCRICAO, T.CODIGO_ALMOXARIFADO, T.CODIGO_UNIDADE_MEDIDA,
       T.QTDE, T.QTDE_ESTOQUE, ABS(T.QTDE - T.QTDE_ESTOQUE) AS DIFERENCA
  FROM OLVEN_PCP.TEMP_ITEM_CONSUMO_SEM_ESTOQUE T)SQL";

// Pairs a result column with its captions in the three languages; the grid starts with the first
// (pt).
struct Coluna {
    const char* campo;
    ui::Texts titulo;
};

// Order matters: a column's position here is its grid index, used for caption updates and for
// widening index 1 (DESCRICAO).
const Coluna kColunas[] = {
    {"CODIGO_MATERIAL", {"Código", "Código", "Code"}},
    {"DESCRICAO", {"Material", "Material", "Material"}},
    {"CODIGO_ALMOXARIFADO", {"Almoxarifado", "Almacén", "Warehouse"}},
    {"CODIGO_UNIDADE_MEDIDA", {"UND", "UND", "UOM"}},
    {"QTDE", {"Requisitado", "Requerido", "Requested"}},
    {"QTDE_ESTOQUE", {"Estoque (Hoje)", "Stock (Hoy)", "Stock (Today)"}},
    {"DIFERENCA", {"Diferença", "Diferencia", "Difference"}},
};

} // namespace

TF_ProgramacaoOrdemProducaoInsumosSemEstoque::TF_ProgramacaoOrdemProducaoInsumosSemEstoque(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoInsumosSemEstoque"));
    // A maximize button lets the wide grid use the whole screen.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    Q_InsumosSemEstoque = new db::Query(this);
    Q_InsumosSemEstoque->setObjectName(QStringLiteral("Q_InsumosSemEstoque"));
    Q_InsumosSemEstoque->setSql(QString::fromUtf8(SQL_INSUMOS_SEM_ESTOQUE));
    // The hook runs after every open, so the display formats are set again each time
    // VerificaInsumosSemEstoque reopens the query.
    Q_InsumosSemEstoque->afterOpen = [this](db::Query&) { Q_InsumosSemEstoqueAfterOpen(); };
    DS_InsumosSemEstoque = new db::DataSource(Q_InsumosSemEstoque, this);
    DS_InsumosSemEstoque->setAutoEdit(false);

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGridInsumos = new ui::GridView(ClientArea);
    cxGridInsumos->setObjectName(QStringLiteral("cxGridInsumos"));
    cxGridInsumos->setDataSource(DS_InsumosSemEstoque);
    cxGridInsumos->setReadOnly(true);
    for (const Coluna& c : kColunas) cxGridInsumos->model()->addColumn(QString::fromLatin1(c.campo), c.titulo.pt);
    cxGridInsumos->header()->setDefaultAlignment(Qt::AlignCenter);
    // the material's name takes the room the figures leave
    cxGridInsumos->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Every section stretches except index 1, DESCRICAO, which starts at 300 pixels and can be
    // resized by the user.
    cxGridInsumos->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    cxGridInsumos->header()->resizeSection(1, 300);
    layout->addWidget(cxGridInsumos, 1);

    Panel1 = new QWidget(ClientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(30);
    auto* rodape = new QHBoxLayout(Panel1);
    rodape->setContentsMargins(4, 2, 4, 2);
    btnExportaExcel = new ui::ToolButton(Panel1);
    btnExportaExcel->setObjectName(QStringLiteral("btnExportaExcel"));
    btnExportaExcel->setAutoRaise(true);
    btnExportaExcel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnExportaExcel->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    rodape->addWidget(btnExportaExcel);
    rodape->addStretch();
    layout->addWidget(Panel1);
    ui::connect(btnExportaExcel, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoInsumosSemEstoque::btnExportaExcelClick);

    siLang->caption(this, {"Insumos Sem Estoque", "Insumos Sin Stock", "Inputs Without Stock"});
    siLang->hint(btnExportaExcel, {"Exportar Dados para o Excel", "Exportar Datos a Excel", "Export Data to Excel"});
    // Each callback captures its column index c, so a translated caption lands on the grid column
    // at the same position in kColunas.
    for (int c = 0; c < int(std::size(kColunas)); ++c)
        siLang->custom(kColunas[c].titulo, [this, c](const QString& t) { cxGridInsumos->model()->setColumnCaption(c, t); },
                       cxGridInsumos);

    // The toolbar height is added so the client area keeps 668 pixels for the grid and the footer.
    resize(1076, 668 + Panel_ToolBar->height());
}

bool TF_ProgramacaoOrdemProducaoInsumosSemEstoque::VerificaInsumosSemEstoque()
{
    // Closing and reopening re-runs the query, so the result reflects the table's current rows,
    // not those of an earlier check; true means at least one material lacks stock.
    Q_InsumosSemEstoque->close();
    Q_InsumosSemEstoque->open();
    return !Q_InsumosSemEstoque->isEmpty();
}

void TF_ProgramacaoOrdemProducaoInsumosSemEstoque::Q_InsumosSemEstoqueAfterOpen()
{
    // Only these three numeric columns get a thousands separator and five decimals; for example
    // 1234.5 shows as 1,234.50000.
    for (const char* campo : {"QTDE", "QTDE_ESTOQUE", "DIFERENCA"})
        if (db::Field* f = Q_InsumosSemEstoque->findField(QString::fromLatin1(campo)))
            f->setDisplayFormat(QStringLiteral(",0.00000"));
}

void TF_ProgramacaoOrdemProducaoInsumosSemEstoque::btnExportaExcelClick()
{
    // Nothing is exported while the query is closed or has no rows; otherwise the grid's view is
    // exported as shown.
    if (!Q_InsumosSemEstoque->active() || Q_InsumosSemEstoque->isEmpty()) return;
    ExportaGridExcel(cxGridInsumos->view());
}

} // namespace pcp

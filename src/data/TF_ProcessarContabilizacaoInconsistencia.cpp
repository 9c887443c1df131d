/*
 * Lists the rows of olven_fis.inconsistencia_contabilizacao in a read-only grid and prints them as
 * a banded report over the same query. The constructor adds a print button to the inherited
 * toolbar, binds the query to the grid through DS_Inconsistencia and registers translated
 * captions. It then builds the report and captures the current company's name and the server's
 * date for the report header. The query is not opened here; the caller opens it. The report copies
 * the captured texts into its header labels just before each print.
 */
#include "data/TF_ProcessarContabilizacaoInconsistencia.h"

#include "data/utilities.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QPrinter>
#include <QVBoxLayout>

namespace pcp {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(820, 460);

    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"));
    B_Sair->move(ToolBar1->nextX(), B_Sair->y()); // "Sair" stays the last button
    // Places Imprime directly before Sair, then moves Sair right after it. For example, if nextX
    // is 200, Sair is 60 wide and Imprime 70, then Sair goes to 200, Imprime to 140 and Sair
    // finally to 210.
    B_Imprime->move(B_Sair->x() - B_Sair->width(), B_Imprime->y());
    B_Sair->move(B_Imprime->x() + B_Imprime->width(), B_Sair->y());

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // SUBSTR caps the description at 250 characters in the DESCRICAO column used by both grid and
    // report. Rows are sorted by date, then by kind.
    Q_Inconsistencia->setSql(QStringLiteral(
        "SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO\n"
        "FROM OLVEN_FIS.INCONSISTENCIA_CONTABILIZACAO I\n"
        "ORDER BY I.DATA, I.ESPECIE"));
    DS_Inconsistencia = new db::DataSource(Q_Inconsistencia, this);

    cxGrid1 = new ui::GridView(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(DS_Inconsistencia);
    cxGrid1->setReadOnly(true);
    db::QueryModel* columns = cxGrid1->model();
    columns->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60);
    columns->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    columns->addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"), 110);
    columns->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 80);
    columns->addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 90);
    columns->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360);
    // Adds a row count in the footer under the first column.
    cxGrid1->addFooterSummary(0, ui::GridView::Summary::Count, QStringLiteral("Total:,0"));
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);

    ui::connect(B_Imprime, &QAbstractButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    siLang->caption(this, {"Inconsistências Contábeis", "Inconsistencias Contables", "Accounting Inconsistencies"});
    siLang->caption(B_Imprime, {"&Imprime", "&Imprime", "&Print"});
    siLang->hint(B_Imprime, {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    const char* const captions[][3] = {{"Empresa", "Empresa", "Company"}, {"Data", "Fecha", "Date"},
                                       {"Chave", "Clave", "Key"},         {"Espécie", "Especie", "Kind"},
                                       {"Documento", "Documento", "Document"}, {"Descrição", "Descripción", "Description"}};
    // Caption rows 0 to 5 follow the addColumn order above, and each lambda writes to column index
    // c. Reordering the columns therefore means reordering this table too.
    for (int c = 0; c < 6; ++c)
        siLang->custom({captions[c][0], captions[c][1], captions[c][2]},
                       [this, c](const QString& t) { cxGrid1->model()->setColumnCaption(c, t); });

    // Must come after Q_Inconsistencia exists, since the report uses it as its dataset.
    buildReport();

    // FormCreate
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    const QString hoje = DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    using namespace ui::report;
    Relatorio = new Report(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->setDataSet(Q_Inconsistencia);
    Relatorio->printWithoutDataSet = false;
    // The hook refills the header labels on every print, so they show the member values at print
    // time, not at build time.
    Relatorio->beforePrint = [this](Report&) { RelatorioBeforePrint(); };
    const qreal width = Relatorio->bandWidth();
    QFont bold(QStringLiteral("Arial"), 10, QFont::Bold);

    Band* header = Relatorio->addBand(BandKind::PageHeader, 64, QStringLiteral("ppHeaderBand1"));
    auto* title = header->add<Label>(QStringLiteral("ppLabel1"), QRectF(0, 0, width, 22),
                                     QStringLiteral("Relação Inconsistências Contabilização"));
    title->font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    title->alignment = Qt::AlignCenter;
    header->add<Label>(QStringLiteral("ppLabel2"), QRectF(0, 26, 60, 16), QStringLiteral("Empresa:"))->font = bold;
    pplbEmpresa = header->add<Label>(QStringLiteral("pplbEmpresa"), QRectF(62, 26, width - 62, 16), QString());
    header->add<Label>(QStringLiteral("ppLabel3"), QRectF(0, 44, 60, 16), QStringLiteral("Período:"))->font = bold;
    pplbPeriodo = header->add<Label>(QStringLiteral("pplbPeriodo"), QRectF(62, 44, width - 62, 16), QString());

    struct Column {
        const char* field;
        const char* caption;
        qreal width;
    };
    const Column columns[] = {{"CODIGO_EMPRESA", "Empresa", 50}, {"DATA", "Data", 70},   {"CHAVE", "Chave", 100},
                              {"ESPECIE", "Espécie", 70},        {"DOCUMENTO", "Documento", 80}, {"DESCRICAO", "Descrição", 0}};
    Band* heads = Relatorio->addBand(BandKind::ColumnHeader, 20, QStringLiteral("ppColumnHeaderBand1"));
    Band* detail = Relatorio->addBand(BandKind::Detail, 16, QStringLiteral("ppDetailBand1"));
    detail->stretch = true;
    qreal x = 0;
    for (const Column& c : columns) {
        // A width of zero marks the last column, which takes the rest of the band. The first five
        // use 50+70+100+70+80 = 370, so the description gets width − 370. Every field is drawn 4
        // narrower than its slot, leaving a gap between columns.
        const qreal w = c.width > 0 ? c.width : width - x;
        heads->add<Label>(QStringLiteral("ppHead_") + QLatin1String(c.field), QRectF(x, 2, w - 4, 16),
                          QString::fromUtf8(c.caption))
            ->font = bold;
        auto* text = detail->add<DataText>(QStringLiteral("ppDB_") + QLatin1String(c.field), QRectF(x, 0, w - 4, 16),
                                           QLatin1String(c.field));
        // Only the description wraps; with the stretching detail band, a long description makes
        // its row taller.
        text->wordWrap = c.width <= 0;
        if (qstrcmp(c.field, "DATA") == 0) text->displayFormat = QStringLiteral("dd/mm/yyyy");
        x += w;
    }
    // Draws a rule at y 19, the bottom of the 20-high column header band, under the headings.
    heads->add<Shape>(QStringLiteral("ppLine1"), QRectF(0, 19, width, 1));

    Band* footer = Relatorio->addBand(BandKind::PageFooter, 22, QStringLiteral("ppFooterBand1"));
    footer->add<Shape>(QStringLiteral("ppLine2"), QRectF(0, 0, width, 1));
    auto* emissao = footer->add<SysData>(QStringLiteral("ppSystemVariable1"), QRectF(0, 4, 200, 16), SysData::Kind::DateTime);
    emissao->prefix = QStringLiteral("Emissão: ");
    auto* pagina = footer->add<SysData>(QStringLiteral("ppSystemVariable2"), QRectF(width - 120, 4, 120, 16),
                                        SysData::Kind::PageNumber);
    pagina->prefix = QStringLiteral("Pag.: ");
    pagina->alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // straight to the printer, without preview
    const ui::report::Document doc = Relatorio->prepare();
    QPrinter printer(QPrinter::HighResolution);
    // Prints straight to the default high-resolution printer with no dialog, and a failed print
    // becomes an AppError.
    if (!doc.print(printer)) throw AppError(QStringLiteral("Não foi possível imprimir o relatório."));
}

} // namespace pcp

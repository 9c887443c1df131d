/*
 * Checks the report engine and the two listing screens built on it. Each test either lays out
 * bands, groups, sub-reports and summaries by hand through rep::Report and inspects the prepared
 * rep::Document page by page, or has TF_Listagem5 build a listing from a grid and reads back the
 * written PDF. The fixture fills a 100-row table in four groups of 25 and opens one query over it,
 * ordered by id, that every test prints from. The last test drives TF_Preview through a scripted
 * modal loop and sends its print to a PDF file in the fixture's temporary directory.
 */
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"
#include "platform/db/data_source.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/report_bands.h"
#include "support/scripted_dialogs.h"

#include "browse_support.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pcp;
namespace rep = pcp::ui::report;

namespace {

// Every test gets a fresh table and an open query. The base fixture supplies db(), and that
// connection must outlive the query.
class ReportTest : public test::BrowseDatabaseTest {
protected:
    // Holds the PDFs the tests write; file() builds paths inside it.
    QTemporaryDir dir;
    // Positioned on the first row after SetUp. The reports read it, and one test checks that
    // printing leaves it on row 1.
    std::unique_ptr<db::Query> itens;

    void SetUp() override
    {
        BrowseDatabaseTest::SetUp();
        // A failed ASSERT here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        // 100 rows in 4 groups of 25; wide texts in eight columns.
        db().execScript(QStringLiteral(
            "create table listagem (id numeric(6), grupo varchar(10), descricao varchar(60), quantidade numeric(12,3),"
            "  data timestamp(0), c5 varchar(20), c6 varchar(20), c7 varchar(20), c8 varchar(20));"
            "insert into listagem select g, 'G' || ((g - 1) / 25 + 1), 'Item ' || g, g * 1.5,"
            "  timestamp '2024-03-01' + (g || ' hours')::interval, 'E' || g, 'F' || g, 'G' || g, 'H' || g"
            "  from generate_series(1, 100) g;"));
        // With grupo computed as (g - 1) / 25 + 1, g = 25 gives 24 / 25 = 0 and so G1, while g =
        // 26 gives 1 and so G2. Each group therefore holds exactly 25 rows.
        itens = std::make_unique<db::Query>(&db());
        itens->setSql(QStringLiteral("select * from listagem order by id"));
        itens->open();
    }
    void TearDown() override
    {
        // The query goes before the base TearDown, which tears down the connection it was built
        // on.
        itens.reset();
        BrowseDatabaseTest::TearDown();
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    // Encodes a solid w by h image as PNG bytes. It stands as the company logo a listing embeds,
    // and pdfImageCount counts it.
    static QByteArray png(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkRed);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    }
    // Inserts company 1 with or without a logo, then makes it the session's current company
    // through the database function. TF_Listagem5 prints the logo from that company.
    void empresaComLogo(bool withLogo)
    {
        db().exec(QStringLiteral("insert into olven_fis.empresa (codigo_empresa, razao_social, logotipo) values (1, 'Frigorífico', :logo)"),
                  {{QStringLiteral("logo"), withLogo ? db::Variant(png(120, 40)) : db::Variant()}});
        db().exec(QStringLiteral("select pkg_olven.set_empresa(1)"));
    }
};

// A grid view over the test rows with the given column widths (fields in table order).
struct Grade {
    // Declared before view, so it is built before the view points at it and destroyed after it.
    db::DataSource source;
    ui::GridView view;
    // cols is a list of field name and pixel width pairs. Captions run "Coluna A", "Coluna B" and
    // so on by position, which lets the tests find each column's title in the PDF text.
    Grade(db::Query* q, const std::vector<std::pair<const char*, int>>& cols)
    {
        source.setDataSet(q);
        view.setDataSource(&source);
        const char* captions = "ABCDEFGH";
        int i = 0;
        for (const auto& [field, width] : cols)
            view.model()->addColumn(QString::fromUtf8(field), QStringLiteral("Coluna %1").arg(QChar(captions[i++])), width);
        // The view takes the widths of columns added after its first one only when told again.
        i = 0;
        for (const auto& [field, width] : cols) view.model()->setColumnWidth(i++, width);
        view.resize(1400, 400);
        view.show();
    }
};

} // namespace

// Builds a report with every kind of band and checks pagination, group breaks, a suppressed group
// header, the sums and the page footer.
TEST_F(ReportTest, BandsGroupsSummariesAndPages)
{
    rep::Report r;
    r.setDataSet(itens.get());
    r.addBand(rep::BandKind::PageHeader, 30)->add<rep::Label>("cab", QRectF(0, 0, 300, 20), QStringLiteral("Cabeçalho"));
    auto* footer = r.addBand(rep::BandKind::PageFooter, 20);
    // Renders as "Pág. n/N". The loop below matches it on every page against doc.pageCount().
    auto* pages = footer->add<rep::SysData>("pag", QRectF(0, 0, 200, 16), rep::SysData::Kind::PageNumberOfCount);
    pages->prefix = QStringLiteral("Pág. ");
    r.addBand(rep::BandKind::Title, 20)->add<rep::Label>("tit", QRectF(0, 0, 300, 20), QStringLiteral("Título único"));
    // The group breaks on changes of GRUPO, and its header and footer bands are reached as
    // g.header and g.footer.
    rep::Group& g = r.addGroup(QStringLiteral("GRUPO"), 20, 20, QStringLiteral("Grupo"));
    // Each of the four groups starts a page, so the document has exactly four pages.
    g.newPage = true;
    g.header->add<rep::DataText>("gh", QRectF(0, 0, 200, 20), QStringLiteral("GRUPO"));
    auto* soma = g.footer->add<rep::Calc>("gf", QRectF(0, 0, 200, 20), QStringLiteral("QUANTIDADE"));
    soma->prefix = QStringLiteral("Soma ");
    // The expected texts "487,5" and "3.300,0" show that grouping uses a dot and decimals use a
    // comma.
    soma->displayFormat = QStringLiteral("#,0.0");
    auto* detail = r.addBand(rep::BandKind::Detail, 16);
    detail->add<rep::DataText>("d1", QRectF(0, 0, 100, 16), QStringLiteral("DESCRICAO"));
    auto* qtd = detail->add<rep::DataText>("d2", QRectF(100, 0, 100, 16), QStringLiteral("QUANTIDADE"));
    qtd->displayFormat = QStringLiteral("#,0.000");
    // Counts the ID values of all rows and expects "Linhas 100".
    auto* total = r.addBand(rep::BandKind::Summary, 20)->add<rep::Calc>("tot", QRectF(0, 0, 200, 20), QStringLiteral("ID"),
                                                                         rep::Calc::Kind::Count);
    total->prefix = QStringLiteral("Linhas ");

    // Each group on a page of its own; the third one's header is left out by its handler.
    int headers = 0;
    // The handler runs for every group header, the suppressed one included. That is why headers
    // reaches 4 even though only three are printed.
    g.header->beforePrint = [&](rep::Band&, const rep::PrintContext& ctx, bool& print) {
        ++headers;
        // An ASSERT inside the lambda only returns from the lambda; the failure is still recorded
        // for the test.
        ASSERT_NE(ctx.row, nullptr);
        print = ctx.row->value(QStringLiteral("GRUPO")).toString() != QLatin1String("G3");
    };
    const rep::Document doc = r.prepare();
    EXPECT_EQ(headers, 4);
    ASSERT_EQ(doc.pageCount(), 4);
    // Pages are indexed from zero. On the second page, text 0 is the page header and text 1 is the
    // group header. The title band sits only on the first page, so that page is not used here.
    EXPECT_EQ(doc.pageTexts(1).at(1), QStringLiteral("G2"));
    // The third page holds G3, whose header was suppressed. Its first text after the page header
    // is therefore the group's first detail row, Item 51 (rows 51 to 75).
    EXPECT_EQ(doc.pageTexts(2).at(1), QStringLiteral("Item 51"));

    QStringList all;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList t = doc.pageTexts(p);
        EXPECT_EQ(t.first(), QStringLiteral("Cabeçalho")) << "page " << p + 1;
        EXPECT_TRUE(t.contains(QStringLiteral("Pág. %1/%2").arg(p + 1).arg(doc.pageCount())));
        all += t;
        // Nothing of the body runs into the footer.
        const qreal footerTop = r.pageSizeUnits().height() - rep::mmToUnits(10) - 20;
        for (const rep::Primitive& prim : doc.pages[size_t(p)].items)
            if (prim.kind == rep::Primitive::Kind::Text && !prim.text.startsWith(QStringLiteral("Pág. "))) {
                // The 0.01 allowance absorbs rounding from converting millimetres to units.
                EXPECT_LE(prim.rect.bottom(), footerTop + 0.01);
            }
    }
    EXPECT_EQ(all.count(QStringLiteral("Título único")), 1);
    EXPECT_TRUE(all.contains(QStringLiteral("G1")));
    EXPECT_FALSE(all.contains(QStringLiteral("G3"))) << "the header left out by its handler";
    // Group sums: rows 1..25 give 1.5 * 325 = 487.5; rows 76..100 give 1.5 * 2200 = 3300.
    EXPECT_TRUE(all.contains(QStringLiteral("Soma 487,5")));
    EXPECT_TRUE(all.contains(QStringLiteral("Soma 3.300,0")));
    EXPECT_TRUE(all.contains(QStringLiteral("Linhas 100")));
    // Row 100 holds 100 * 1.5 = 150, printed with "#,0.000" as "150,000".
    EXPECT_TRUE(all.contains(QStringLiteral("150,000")));
    EXPECT_LT(all.indexOf(QStringLiteral("Item 1")), all.indexOf(QStringLiteral("Item 100")));
    // The data set did not move.
    EXPECT_EQ(itens->recNo(), 1);
}

// A master report over the four groups has a sub-report in its detail band. Each group's items
// print right below its name, and they run on to the next page when they do not fit.
TEST_F(ReportTest, SubReportFlowsBelowItsBandAcrossPages)
{
    auto grupos = std::make_unique<db::Query>(&db());
    grupos->setSql(QStringLiteral("select distinct grupo from listagem order by grupo"));
    grupos->open();

    rep::Report r;
    r.setDataSet(grupos.get());
    r.addBand(rep::BandKind::PageHeader, 20)->add<rep::Label>("cab", QRectF(0, 0, 300, 20), QStringLiteral("Topo"));
    auto* detail = r.addBand(rep::BandKind::Detail, 20);
    detail->add<rep::DataText>("g", QRectF(0, 0, 100, 20), QStringLiteral("GRUPO"));
    // The sub-report sits below the group text and has zero height; the rows it prints decide how
    // far it reaches.
    auto* sub = detail->add<rep::SubReport>("sub", QRectF(0, 20, 500, 0));
    rep::Report& child = sub->report();
    auto filhos = std::make_unique<db::Query>(&db());
    filhos->setSql(QStringLiteral("select * from listagem where grupo = :grupo order by id"));
    child.setDataSet(filhos.get());
    // The child's rows follow the parent's current group.
    QString grupoAtual;
    // The detail handler must run before the child's beforePrint, so that grupoAtual already holds
    // the group being printed when the child reopens its query.
    detail->beforePrint = [&](rep::Band&, const rep::PrintContext& ctx, bool&) {
        grupoAtual = ctx.row->value(QStringLiteral("GRUPO")).toString();
    };
    child.beforePrint = [&](rep::Report&) {
        // The parameter is set with the query closed, and the reopen fetches that group's 25 rows.
        filhos->close();
        filhos->paramByName(QStringLiteral("grupo")).setAsString(grupoAtual);
        filhos->open();
    };
    child.addBand(rep::BandKind::ColumnHeader, 16)->add<rep::Label>("h", QRectF(0, 0, 100, 16), QStringLiteral("Itens"));
    auto* cd = child.addBand(rep::BandKind::Detail, 16);
    cd->add<rep::DataText>("i", QRectF(20, 0, 100, 16), QStringLiteral("DESCRICAO"));
    // Only the row whose ID reads "1" is checked. Across all four groups that gives exactly one
    // ticked box.
    cd->add<rep::CheckBox>("c", QRectF(130, 0, 16, 16), QStringLiteral("ID"))->checkedValues = {QStringLiteral("1")};
    child.addBand(rep::BandKind::Summary, 16)->add<rep::Calc>("s", QRectF(20, 0, 100, 16), QStringLiteral("ID"),
                                                                rep::Calc::Kind::Count);

    const rep::Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    QStringList all;
    for (int p = 0; p < doc.pageCount(); ++p) all += doc.pageTexts(p);
    // G1, its 25 items, its count, then G2...
    const int g1 = int(all.indexOf(QStringLiteral("G1"))), g2 = int(all.indexOf(QStringLiteral("G2")));
    ASSERT_GE(g1, 0);
    EXPECT_LT(g1, all.indexOf(QStringLiteral("Item 1")));
    EXPECT_LT(all.indexOf(QStringLiteral("Item 25")), g2);
    EXPECT_LT(g2, all.indexOf(QStringLiteral("Item 26")));
    // Only the four child summaries print exactly "25"; item texts such as "Item 25" are whole
    // strings that do not match.
    EXPECT_EQ(all.count(QStringLiteral("25")), 4) << "one count per group";
    // The child's column header opens each sub-report and repeats on every page it runs over.
    EXPECT_EQ(all.count(QStringLiteral("Itens")), 5);
    // Text 0 on the second page is the "Topo" page header. The repeated "Itens" straight after it
    // shows the page broke inside G3's items rather than between groups.
    EXPECT_EQ(doc.pageTexts(1).at(1), QStringLiteral("Itens")) << "the third group breaks inside its items";
    int ticks = 0;
    for (const rep::Page& page : doc.pages)
        for (const rep::Primitive& prim : page.items)
            if (prim.kind == rep::Primitive::Kind::Check && prim.checked) ++ticks;
    EXPECT_EQ(ticks, 1);
}

// Three columns of 60 + 200 + 120 pixels fit a portrait page, so the listing stays portrait.
TEST_F(ReportTest, PortraitListingFromAGrid)
{
    empresaComLogo(true);
    Grade grade(itens.get(), {{"ID", 60}, {"DESCRICAO", 200}, {"QUANTIDADE", 120}});
    // Row 1's quantity 1.5 prints with this format as "1,500", which the first page is checked
    // for.
    grade.view.model()->setColumnDisplayFormat(2, QStringLiteral(",0.000"));
    TF_Listagem5 rel;
    rel.CriaRelatorio_2(&grade.view);
    // Set after the report is built; the title band prints the new caption.
    rel.QRLabel1->caption = QStringLiteral("Listagem Ordens");
    EXPECT_EQ(rel.QuickRep->orientation(), QPageLayout::Portrait);
    const rep::Document doc = rel.prepare();
    const QString pdf = file(QStringLiteral("retrato.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));

    const auto sizes = test::pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2u) << "100 lines take two portrait pages";
    for (const QSizeF& s : sizes) EXPECT_LT(s.width(), s.height());
    const QString p1 = test::pdfText(pdf, 1), p2 = test::pdfText(pdf, 2);
    for (const char* t : {"Listagem Ordens", "Coluna A", "Coluna B", "Coluna C", "Item 1", "1,500", "Emissão:", "Página:"})
        EXPECT_TRUE(p1.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(p2.contains(QStringLiteral("Item 100")));
    EXPECT_TRUE(p2.contains(QStringLiteral("150,000")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Coluna A"))) << "column titles on every page";
    // The logo appears once on each page.
    EXPECT_EQ(test::pdfImageCount(pdf, 1), 1) << "the company logo";
    EXPECT_EQ(test::pdfImageCount(pdf, 2), 1);
    // logoLoads counts reads of the company logo. A second prepare on the same object reuses the
    // one it has.
    EXPECT_EQ(rel.logoLoads(), 1);
    rel.prepare();
    EXPECT_EQ(rel.logoLoads(), 1) << "read once per report object";
    TF_Listagem5 outro;
    outro.CriaRelatorio_2(&grade.view);
    outro.prepare();
    EXPECT_EQ(outro.logoLoads(), 1) << "a new report object reads it again";
}

// Eight columns of 150 pixels are too wide for portrait. The listing turns landscape and keeps
// only the first six columns.
TEST_F(ReportTest, WideGridTurnsLandscapeAndLeavesOutWhatStillDoesNotFit)
{
    empresaComLogo(false);
    Grade grade(itens.get(), {{"ID", 150}, {"DESCRICAO", 150}, {"QUANTIDADE", 150}, {"DATA", 150}, {"C5", 150},
                              {"C6", 150}, {"C7", 150}, {"C8", 150}});
    TF_Listagem5 rel;
    // Taken before CriaRelatorio_2, so the check below can measure how far the landscape layout
    // moves the footer's system field.
    const QRectF pagePortrait = rel.QRSysData2->rect;
    rel.CriaRelatorio_2(&grade.view);
    EXPECT_EQ(rel.QuickRep->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(rel.QRSysData2->rect.left(), pagePortrait.left() + TF_Listagem5::kLandscapeShift);
    EXPECT_EQ(rel.ColumnHeaderBand1->elements().size(), 6u);
    EXPECT_EQ(rel.DetailBand1->elements().size(), 6u);
    // Grid-view listings right-align texts and dates as well as numbers.
    for (const auto& e : rel.DetailBand1->elements()) EXPECT_TRUE(e->alignment & Qt::AlignRight) << e->name.toStdString();

    const QString pdf = file(QStringLiteral("paisagem.pdf"));
    ASSERT_TRUE(rel.prepare().writePdf(pdf));
    const auto sizes = test::pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3u) << "100 lines take three landscape pages";
    for (const QSizeF& s : sizes) EXPECT_GT(s.width(), s.height());
    const QString p1 = test::pdfText(pdf, 1);
    // "F1" is row 1's value of C6, the sixth and last column kept.
    for (const char* t : {"Coluna A", "Coluna F", "F1", "01/03/2024 01:00:00"}) EXPECT_TRUE(p1.contains(QString::fromUtf8(t))) << t;
    for (const char* t : {"Coluna G", "Coluna H"}) EXPECT_FALSE(p1.contains(QString::fromUtf8(t))) << t;
    // Matches whole words such as G1 or H17, which only the left-out C7 and C8 columns produce,
    // since GRUPO is not a grid column.
    EXPECT_FALSE(p1.contains(QRegularExpression(QStringLiteral("\\b[GH]\\d+\\b")))) << "no value of the left-out columns";
    EXPECT_EQ(test::pdfImageCount(pdf, 1), 0) << "a company without logo prints none";
    // The footer's page number sits at the right edge of the landscape page.
    EXPECT_TRUE(test::pdfText(pdf, 3).contains(QRegularExpression(QStringLiteral("Página:\\s+3"))));
}

// Builds from a plain QTableView rather than a grid view. Hidden columns are left out, the user's
// column order is kept, and only numbers are right-aligned.
TEST_F(ReportTest, PlainGridRightAlignsNumbersOnly)
{
    db::DataSource source(itens.get());
    db::QueryModel model(&source);
    model.addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200);
    model.addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 100);
    model.addColumn(QStringLiteral("C5"), QStringLiteral("Oculta"), 100);
    QTableView table;
    table.setModel(&model);
    table.setColumnWidth(0, 200);
    table.setColumnWidth(1, 100);
    table.setColumnHidden(2, true);
    // After the move, visual order is Quantidade then Descrição, and the report follows that order
    // rather than the model's.
    table.horizontalHeader()->moveSection(1, 0); // the user dragged Quantidade to the front
    TF_Listagem5 rel;
    rel.CriaRelatorio(&table);
    ASSERT_EQ(rel.DetailBand1->elements().size(), 2u);
    const auto& first = *rel.DetailBand1->elements()[0];
    const auto& second = *rel.DetailBand1->elements()[1];
    EXPECT_EQ(static_cast<const rep::DataText&>(first).fieldName, QStringLiteral("QUANTIDADE"));
    EXPECT_TRUE(first.alignment & Qt::AlignRight);
    // The second column starts where the first ends, at its 100-pixel width.
    EXPECT_EQ(second.rect.left(), 100);
    EXPECT_TRUE(second.alignment & Qt::AlignLeft);
    EXPECT_EQ(rel.QuickRep->orientation(), QPageLayout::Portrait);

    // A grid without a query prints nothing.
    QTableView empty;
    TF_Listagem5 nada;
    nada.CriaRelatorio(&empty);
    // A view with no model gives the report no data set and no columns.
    EXPECT_EQ(nada.QuickRep->dataSet(), nullptr);
    EXPECT_TRUE(nada.ColumnHeaderBand1->elements().empty());
}

// Five 150-pixel columns make a landscape listing of three pages. The scripted modal callback
// drives the preview's page navigation, zoom and printing while Execute blocks.
TEST_F(ReportTest, PreviewPagesZoomAndPrint)
{
    Grade grade(itens.get(), {{"ID", 150}, {"DESCRICAO", 150}, {"QUANTIDADE", 150}, {"DATA", 150}, {"C5", 150}});
    TF_Listagem5 rel;
    rel.CriaRelatorio_2(&grade.view);
    test::ScriptedDialogs dlg;
    const QString printed = file(QStringLiteral("impresso.pdf"));
    dlg.expectModal([&](QDialog& d) {
        auto& p = static_cast<TF_Preview&>(d);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Visualização"));
        // Executed is set once the report has been laid out on show, and the counts below depend
        // on it.
        ASSERT_TRUE(p.Executed) << "the page edit took the focus and laid the report out";
        EXPECT_EQ(p.pageCount(), 3);
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 1 de 3"));
        EXPECT_EQ(p.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(p.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);

        p.NumEdit1->setFocus();
        p.NumEdit1->selectAll();
        // Selecting all first makes the typed 3 replace the current page number; Return then jumps
        // to it.
        QTest::keyClick(p.NumEdit1, Qt::Key_3);
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(p.currentPage(), 3);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 3 de 3"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.currentPage(), 1);
        EXPECT_EQ(p.NumEdit1->value(), 1);
        QTest::keyClick(p.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.currentPage(), 3);
        // From page 3 the four speed buttons step to page 2, then 1, then 2, then 3. Each one is
        // checked from a known page.
        p.SpeedButton4->click();
        EXPECT_EQ(p.currentPage(), 2);
        p.SpeedButton3->click();
        EXPECT_EQ(p.currentPage(), 1);
        p.SpeedButton5->click();
        EXPECT_EQ(p.currentPage(), 2);
        p.SpeedButton6->click();
        EXPECT_EQ(p.currentPage(), 3);
        // An out-of-range page number is clamped to the last page.
        p.gotoPage(99);
        EXPECT_EQ(p.currentPage(), 3);

        p.AdrockComboBox1->setCurrentIndex(5); // 50%
        // The change handler is called explicitly after each index change, and the zoom is then
        // read back from the viewer.
        p.AdrockComboBox1Change();
        EXPECT_DOUBLE_EQ(p.ppViewer1->zoomFactor(), 0.5);
        p.AdrockComboBox1->setCurrentIndex(2); // normal size
        p.AdrockComboBox1Change();
        EXPECT_DOUBLE_EQ(p.ppViewer1->zoomFactor(), 1.0);
        p.AdrockComboBox1->setCurrentIndex(1);
        p.AdrockComboBox1Change();
        EXPECT_EQ(p.ppViewer1->zoomMode(), QPrintPreviewWidget::FitInView);

        // Printing goes through the print dialog: cancelled, nothing; confirmed, every page.
        dlg.expectPrintDialog(false);
        p.B_Imprime->click();
        dlg.expectPrintDialog(true, [&](QPrinter& printer) {
            EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
            // Sending the output to a file lets the test count the printed pages as PDF pages.
            printer.setOutputFileName(printed);
        });
        p.Imprime1->trigger();
        p.B_Sair->click();
    });
    TF_Preview preview;
    // Blocks until the scripted callback clicks B_Sair.
    preview.Execute(*rel.QuickRep);
    EXPECT_FALSE(preview.isVisible());
    const auto sizes = test::pdfPageSizes(printed);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_GT(sizes[0].width(), sizes[0].height());
    // Item 50 on page 2 shows the printed layout breaks pages before row 50.
    EXPECT_TRUE(test::pdfText(printed, 2).contains(QStringLiteral("Item 50")));
}

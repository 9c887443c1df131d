// The widget gallery: every widget of the UI platform on one screen, rendered offscreen to
// build/gallery.png so that a person can look at them.
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"
#include "support/qt_print.h"
#include "support/test_database.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Fixture for the gallery. On top of the test database it creates an order table and a line table,
// opens one query on each and binds them to ds and linesDs. The widgets on the screen read from
// these two data sources.
class GalleryTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // Brazilian Portuguese as the default locale makes ",0.000" print dot thousands and a
        // comma decimal, so 2400.75 shows as "2.400,750". TearDown sets the C locale back.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The orders mix values that reach the forecast with values below it, so both cell colours
        // appear. Some rows have null obs, inicio and embalagem, so controls also show empty
        // values.
        db().execScript(QStringLiteral(
            "create table linha (id numeric(10) primary key, nome varchar(30));"
            "insert into linha values (1, 'Abate'), (2, 'Desossa'), (3, 'Embutidos');"
            "create table ordem (id numeric(10) primary key, linha varchar(20), produto varchar(30),"
            "  previsto numeric(15,3), produzido numeric(15,3), liberado numeric(1), inicio timestamp(0),"
            "  id_linha numeric(10), obs text, unidade varchar(2), embalagem varchar(10));"
            "insert into ordem values"
            "  (1, 'Desossa', 'Picanha', 1000.5, 980.25, 1, '2026-03-02 06:00', 2, 'Primeiro turno', 'KG', 'Caixa'),"
            "  (2, 'Abate', 'Carcaça bovina', 250, 250, 1, '2026-03-02 05:00', 1, null, 'PC', null),"
            "  (3, 'Desossa', 'Alcatra', 300.25, 120, 0, '2026-03-03 06:00', 2, null, 'KG', 'Saco'),"
            "  (4, 'Embutidos', 'Linguiça toscana', 800, 0, 0, null, 3, null, 'KG', 'Bandeja'),"
            "  (5, 'Abate', 'Miúdos', 50, 62.5, 1, '2026-03-02 07:30', 1, null, 'KG', null);"));
        orders = std::make_unique<db::Query>(&db());
        orders->setSql(QStringLiteral("select * from ordem order by id"));
        orders->setCachedUpdates(true);
        orders->open();
        // Display formats sit on the query's fields, and fields are looked up in upper case. Every
        // control and grid column bound to these fields shows the same formatting, for example
        // 1000.5 as "1.000,500".
        orders->fieldByName(QStringLiteral("PREVISTO")).setDisplayFormat(QStringLiteral(",0.000"));
        orders->fieldByName(QStringLiteral("PRODUZIDO")).setDisplayFormat(QStringLiteral(",0.000"));
        orders->fieldByName(QStringLiteral("INICIO")).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
        lines = std::make_unique<db::Query>(&db());
        lines->setSql(QStringLiteral("select id, nome from linha order by id"));
        lines->open();
        // ds over the orders feeds the bound controls and both grids; linesDs feeds the lookup
        // lists.
        ds.setDataSet(orders.get());
        linesDs.setDataSet(lines.get());
    }
    void TearDown() override
    {
        // The queries are released before the base fixture tears down, since both were built on
        // its db().
        orders.reset();
        lines.reset();
        QLocale::setDefault(QLocale::c());
        test::DatabaseTest::TearDown();
    }

    std::unique_ptr<db::Query> orders, lines;
    db::DataSource ds, linesDs;
};

// Returns a grey, unparented label; QFormLayout::addRow and QVBoxLayout::addWidget reparent it
// into the screen.
QLabel* caption(const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setStyleSheet(QStringLiteral("color: #555;"));
    return l;
}

} // namespace

// Builds one screen holding the toolbar strip, plain, data-bound and disabled controls, and a
// grouped and a banded grid. It shows the screen, grabs it into gallery.png and checks a pixel,
// the variety of colours and a footer total.
TEST_F(GalleryTest, RendersEveryWidgetToPng)
{
    ui::Screen screen;
    screen.setWindowTitle(QStringLiteral("Galeria"));
    screen.resize(1100, 860);
    auto* root = new QVBoxLayout(&screen);
    // No top margin, so the strip begins at the top edge; the later pixel check at (width - 5, 10)
    // reads the strip's white background.
    root->setContentsMargins(0, 0, 0, 6);

    // Toolbar strip with a divider, a hidden button closed up and a disabled one.
    auto* strip = new ui::ToolBarStrip;
    strip->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"), 0);
    strip->addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"), 1);
    strip->addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"), 2)
        ->setEnabled(false);
    strip->addSeparator(QStringLiteral("Template_Separator1"), 8, 3);
    strip->addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"), 4);
    strip->addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório"), 5);
    strip->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 6);
    root->addWidget(strip);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    root->addLayout(body);
    auto* top = new QHBoxLayout;
    body->addLayout(top);

    // Plain controls.
    auto* plain = new QGroupBox(QStringLiteral("Controles simples"));
    auto* pf = new QFormLayout(plain);
    auto* edit = new ui::Edit;
    edit->setText(QStringLiteral("Texto livre"));
    pf->addRow(caption("Edit"), edit);
    auto* ro = new ui::Edit;
    ro->setText(QStringLiteral("somente leitura"));
    ro->setReadOnly(true);
    pf->addRow(caption("Edit (read-only)"), ro);
    auto* date = new ui::DateEdit;
    date->setValue(QDate(2026, 3, 31));
    pf->addRow(caption("DateEdit"), date);
    pf->addRow(caption("DateEdit (vazio)"), new ui::DateEdit);
    auto* check = new QCheckBox(QStringLiteral("Marcado"));
    check->setChecked(true);
    pf->addRow(caption("CheckBox"), check);
    auto* radio = new QRadioButton(QStringLiteral("Opção"));
    radio->setChecked(true);
    pf->addRow(caption("RadioButton"), radio);
    auto* group = new ui::RadioGroup;
    group->setTitle(QStringLiteral("RadioGroup"));
    group->setItems({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Ambas")});
    group->setColumns(3);
    // Item indices start at 0, so 2 selects the third item.
    group->setItemIndex(2);
    pf->addRow(group);
    top->addWidget(plain);

    // Data-aware controls over the current order.
    auto* bound = new QGroupBox(QStringLiteral("Controles ligados a dados (ordem 1)"));
    auto* bf = new QFormLayout(bound);
    // A generic lambda, so it binds any data control type; it returns the widget so it can be
    // passed straight to addRow.
    auto bind = [&](auto* w, const char* field) {
        w->setDataSource(&ds);
        w->setDataField(QString::fromUtf8(field));
        return w;
    };
    bf->addRow(caption("DBEdit"), bind(new ui::DBEdit, "PRODUTO"));
    bf->addRow(caption("DBEdit (número)"), bind(new ui::DBEdit, "PREVISTO"));
    auto* memo = bind(new ui::DBMemo, "OBS");
    memo->setFixedHeight(44);
    bf->addRow(caption("DBMemo"), memo);
    auto* box = bind(new ui::DBCheckBox, "LIBERADO");
    box->setText(QStringLiteral("Liberado"));
    bf->addRow(caption("DBCheckBox"), box);
    // Items are the captions and values are what is stored, paired by position, so order 1's
    // UNIDADE "KG" selects the first button.
    auto* unit = new ui::DBRadioGroup;
    unit->setTitle(QStringLiteral("Unidade"));
    unit->setItems({QStringLiteral("Quilo"), QStringLiteral("Peça")});
    unit->setValues({QStringLiteral("KG"), QStringLiteral("PC")});
    unit->setColumns(2);
    bf->addRow(caption("DBRadioGroup"), bind(unit, "UNIDADE"));
    auto* combo = new ui::DBComboBox;
    combo->addItems({QStringLiteral("Caixa"), QStringLiteral("Saco"), QStringLiteral("Bandeja")});
    bf->addRow(caption("DBComboBox"), bind(combo, "EMBALAGEM"));
    // The list comes from linesDs keyed by ID, showing ID and NOME; the selected key is written to
    // the order's ID_LINHA, which is 2 for order 1.
    auto* lookup = new ui::DBLookupComboBox;
    lookup->setListSource(&linesDs);
    lookup->setKeyField(QStringLiteral("ID"));
    lookup->setListField(QStringLiteral("ID;NOME"));
    bf->addRow(caption("DBLookupComboBox"), bind(lookup, "ID_LINHA"));
    bf->addRow(caption("DBDateEdit"), bind(new ui::DBDateEdit, "INICIO"));
    top->addWidget(bound);

    // The same kinds switched off by the enabling rule: edits read-only, the rest disabled.
    auto* off = new QGroupBox(QStringLiteral("Desabilitados (HabilitaControles)"));
    auto* of = new QFormLayout(off);
    auto* offEdit = new ui::Edit;
    offEdit->setText(QStringLiteral("read-only"));
    of->addRow(caption("Edit"), offEdit);
    auto* offDate = new ui::DateEdit;
    offDate->setValue(QDate(2026, 1, 5));
    of->addRow(caption("DateEdit"), offDate);
    of->addRow(caption("CheckBox"), new QCheckBox(QStringLiteral("desabilitado")));
    auto* offMemo = new QPlainTextEdit(QStringLiteral("memo desabilitado"));
    offMemo->setFixedHeight(44);
    of->addRow(caption("Memo"), offMemo);
    auto* offLookup = new ui::DBLookupComboBox;
    offLookup->setListSource(&linesDs);
    offLookup->setKeyField(QStringLiteral("ID"));
    offLookup->setListField(QStringLiteral("NOME"));
    of->addRow(caption("DBLookupComboBox"), bind(offLookup, "ID_LINHA"));
    // Called after every child is in the group box, so the rule reaches them all;
    // HabilitaControles in the title refers to this call.
    ui::enableControls(off, false);
    top->addWidget(off);

    // A grouped grid with footer, check-box cells and cell colours.
    body->addWidget(caption("GridView: agrupado por linha (coluna oculta), rodapé, check-box, cores por célula"));
    auto* grid = new ui::GridView;
    grid->setDataSource(&ds);
    db::QueryModel* m = grid->model();
    // addColumn returns the new column's index, kept for the checkbox, colour, grouping and footer
    // calls below.
    const int cLinha = m->addColumn(QStringLiteral("LINHA"), QStringLiteral("Linha"), 100);
    m->addColumn(QStringLiteral("ID"), QStringLiteral("OP"), 50);
    m->addColumn(QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 200);
    const int cPrev = m->addColumn(QStringLiteral("PREVISTO"), QStringLiteral("Previsto"), 110);
    const int cProd = m->addColumn(QStringLiteral("PRODUZIDO"), QStringLiteral("Produzido"), 110);
    m->addColumn(QStringLiteral("INICIO"), QStringLiteral("Início"), 130);
    const int cLib = m->addColumn(QStringLiteral("LIBERADO"), QStringLiteral("Liberado"), 80);
    // LIBERADO values 1 and 0 show as checked and unchecked cells.
    m->setCheckBox(cLib, 1, 0, true);
    // Other columns get an invalid QColor, which leaves their default background. In PRODUZIDO a
    // row turns green when produced reaches the forecast and yellow otherwise: order 1 (980.25 of
    // 1000.5) is yellow, order 2 (250 of 250) is green.
    m->cellBackground = [cProd](const db::RowView& row, int column) {
        if (column != cProd) return QColor();
        return row.value(QStringLiteral("PRODUZIDO")).toDouble() >= row.value(QStringLiteral("PREVISTO")).toDouble()
                   ? QColor(198, 239, 206)
                   : QColor(255, 235, 156);
    };
    // Grouping by LINHA hides that column and builds three groups; expandAll comes after it so the
    // new group rows start open.
    grid->setGroupColumn(cLinha);
    grid->expandAll();
    // The text before the number pattern is kept as a prefix. The sum is 1000.5 + 250 + 300.25 +
    // 800 + 50 = 2400.75, shown as "Total:2.400,750", which the last check expects.
    grid->addFooterSummary(cPrev, ui::GridView::Summary::Sum, QStringLiteral("Total:,0.000"));
    grid->addFooterSummary(cProd, ui::GridView::Summary::Sum, QStringLiteral("Total:,0.000"));
    // The count is placed in the pattern, so five orders give "5 ordens".
    grid->addFooterSummary(m->columnOfField(QStringLiteral("PRODUTO")), ui::GridView::Summary::Count,
                           QStringLiteral("0 ordens"));
    grid->setMinimumHeight(250);
    body->addWidget(grid);

    // A banded grid.
    body->addWidget(caption("GridView: cabeçalho em bandas"));
    auto* banded = new ui::GridView;
    banded->setDataSource(&ds);
    db::QueryModel* bm = banded->model();
    const int b0 = bm->addColumn(QStringLiteral("ID"), QStringLiteral("OP"), 60);
    const int b1 = bm->addColumn(QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 200);
    const int b2 = bm->addColumn(QStringLiteral("PREVISTO"), QStringLiteral("Previsto"), 110);
    const int b3 = bm->addColumn(QStringLiteral("PRODUZIDO"), QStringLiteral("Produzido"), 110);
    bm->addColumn(QStringLiteral("INICIO"), QStringLiteral("Início"), 130);
    // Each band spans its first and last column; INICIO is left without a band.
    banded->addBand(QStringLiteral("Ordem"), b0, b1);
    banded->addBand(QStringLiteral("Quantidades"), b2, b3);
    banded->setMinimumHeight(150);
    body->addWidget(banded);

    screen.show();
    // Waiting for exposure and then flushing events lets layouts settle and widgets paint before
    // grab() copies the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QApplication::processEvents();
    const QImage image = screen.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // PCP_BINARY_DIR is a string literal joined to the file name at compile time.
    const QString path = QStringLiteral(PCP_BINARY_DIR "/gallery.png");
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();

    // Something was drawn: the strip is white, the grid's group rows carry text, colours differ.
    EXPECT_EQ(image.pixelColor(image.width() - 5, 10), QColor(Qt::white));
    // Samples every seventh pixel in both directions; more than 20 distinct colours shows real
    // widgets were painted rather than an empty fill.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    EXPECT_EQ(grid->footerText(cPrev), QStringLiteral("Total:2.400,750"));
}

// The order printout of the scheduling list: the current order with its raw materials and the
// products to make, in the preview, printed to PDF through the print dialog.
#include "framework/browse/browse_support.h"
#include "plant.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "scheduling/TRelatorioProgramacao.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include "data/utilities.h"
#include "framework/TF_Preview.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace pcp;
namespace rep = pcp::ui::report;

namespace {

const QDate kDia(2026, 3, 10);

// Product lines, products, a lot, a layout, a destination country with its sales order and an
// origin of raw materials, over the scheduling plant.
const char* const kCadastros = R"SQL(
INSERT INTO olven_ven.linha (sequencial_linha, codigo_linha, descricao, origem) VALUES
  (1, 'CB', 'CORTES BOVINOS', 'P'), (2, 'MB', 'MIUDOS BOVINOS', 'M');
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, peso_liquido, dias_validade)
VALUES (10, '1001', 'CONTRAFILE', 1, 20, 90), (11, '1002', 'ALCATRA', 1, 0, 120), (12, '2001', 'FIGADO', 2, 10, 30),
       (13, '1003', 'FRALDINHA', 1, NULL, 60);
INSERT INTO olven_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao)
VALUES (1, 1, 501, 'LOTE 501', 'PR');
INSERT INTO olven_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (7, 'TESTEIRA', 1);
INSERT INTO olven_fis.pais (id_pais, descricao) VALUES (3, 'CHINA');
INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_pais, referencia_cliente,
  referencia_frigorifico) VALUES (50, 1, 'CONTRATO CHINA', 3, 'CLI-9', 'FRI-7');
INSERT INTO olven_pcp.procedencia (id_procedencia, descricao) VALUES (1, 'ABATE PROPRIO'), (2, 'COMPRA TERCEIROS');
)SQL";

struct Item {
    qint64 id;
    qint64 ordem;
    int produto;      // sequencial_produto
    const char* unidade;
    double quantidade;
    bool layout = true;
    qint64 ordemVenda = 0;
    const char* observacao = nullptr;
};

class RelatorioTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        shared_ = openSession(QStringLiteral("Data_Base"));
        test::loadPlant(*shared_);
        shared_->execScript(QString::fromUtf8(kCadastros));
    }
    void TearDown() override
    {
        screen_.reset();
        shared_.reset();
        DatabaseTest::TearDown();
    }
    db::Database& shared() { return *shared_; }

    void item(const Item& i)
    {
        shared().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, "
                                     "  sequencial_produto, id_parametro_lote, id_layout_exp, tipo_unidade_medida, "
                                     "  quantidade_produzir, id_ordem_venda, observacao, data_etiqueta, registro_rotulo, "
                                     "  rastreabilidade) "
                                     "VALUES (:id, :ordem, 1, :produto, 1, :layout, :unidade, :quantidade, :ov, :obs, "
                                     "  '2026-03-12', :rotulo, :rastreabilidade)"),
                      {{QStringLiteral("id"), i.id},
                       {QStringLiteral("ordem"), i.ordem},
                       {QStringLiteral("produto"), i.produto},
                       {QStringLiteral("layout"), i.layout ? db::Variant(7) : db::Variant()},
                       {QStringLiteral("unidade"), QString::fromLatin1(i.unidade)},
                       {QStringLiteral("quantidade"), i.quantidade},
                       {QStringLiteral("ov"), i.ordemVenda ? db::Variant(i.ordemVenda) : db::Variant()},
                       {QStringLiteral("obs"), i.observacao ? QString::fromUtf8(i.observacao) : QString()},
                       {QStringLiteral("rotulo"), QStringLiteral("RR-%1").arg(i.id)},
                       {QStringLiteral("rastreabilidade"), QStringLiteral("RAST-%1").arg(i.id)}});
    }
    void materiaPrima(qint64 id, qint64 ordem, int procedencia, double quantidade, const char* placa, int sobra = 0)
    {
        shared().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, "
                                     "  id_procedencia, quantidade, placa, data, sequencial_produto, sif, sobra) "
                                     "VALUES (:id, :ordem, 1, :procedencia, :quantidade, :placa, '2026-03-09', 1, '101', :sobra)"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("ordem"), ordem},
                       {QStringLiteral("procedencia"), procedencia},
                       {QStringLiteral("quantidade"), quantidade},
                       {QStringLiteral("placa"), QString::fromLatin1(placa)},
                       {QStringLiteral("sobra"), sobra}});
    }

    // A deboning order (origin P) with two raw materials and four items: by weight with a sales
    // order, unlimited in boxes, without layout, by weight of a product without net weight.
    void ordemDesossa(qint64 id)
    {
        test::addOrder(shared(), test::ordem(id, 10, kDia, 1));
        materiaPrima(id * 10 + 1, id, 1, 1200, "ABC1234", 1);
        materiaPrima(id * 10 + 2, id, 2, 800, "XYZ9876");
        item({id * 10 + 1, id, 10, "P", 1000, true, 50, "Embalar a vácuo"});
        item({id * 10 + 2, id, 11, "U", 999999999});
        item({id * 10 + 3, id, 12, "P", 500, false});
        item({id * 10 + 4, id, 13, "P", 300});
    }

    // The list on line 10 at the day of the orders, `id` its current row.
    TF_ProgramacaoOrdemProducao& abre(qint64 id)
    {
        screen_ = std::make_unique<TF_ProgramacaoOrdemProducao>();
        screen_->resize(1200, 800);
        screen_->show();
        QCoreApplication::processEvents();
        screen_->cxDatePeriodo->setValue(kDia);
        screen_->B_LocalizaClick();
        EXPECT_TRUE(screen_->MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(id)));
        return *screen_;
    }

    // Every text the report paints, page by page.
    static QStringList textos(const rep::Document& doc)
    {
        QStringList all;
        for (int p = 0; p < doc.pageCount(); ++p) all << doc.pageTexts(p);
        return all;
    }

    void logo()
    {
        QImage img(120, 40, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        shared().exec(QStringLiteral("UPDATE olven_fis.empresa SET logotipo = :logo WHERE codigo_empresa = 1"),
                      {{QStringLiteral("logo"), png}});
    }

    QTemporaryDir dir_;
    test::ScriptedDialogs dlg;
    std::unique_ptr<db::Database> shared_;
    std::unique_ptr<TF_ProgramacaoOrdemProducao> screen_;
};

} // namespace

// "Imprime" shows the printout of the current order in the preview (and no listing of the
// list's grids before it); printed to PDF it holds the order's header, its raw materials with
// their total and the products grouped by line, the footer on the page; the preview is freed and
// the data sets closed afterwards.
TEST_F(RelatorioTest, DeboningOrderThroughThePreviewIntoAPdf)
{
    ordemDesossa(100);
    test::addOrder(shared(), test::ordem(101, 10, kDia, 2));
    TF_ProgramacaoOrdemProducao& s = abre(100);
    ASSERT_TRUE(s.B_Print->isEnabled());
    const QString pdf = dir_.filePath(QStringLiteral("ordem.pdf"));
    dlg.expectModal([&](QDialog& d) {
        auto& p = static_cast<TF_Preview&>(d);
        ASSERT_TRUE(p.Executed);
        EXPECT_EQ(p.pageCount(), 1);
        dlg.expectPrintDialog(true, [&](QPrinter& printer) {
            EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
            printer.setOutputFileName(pdf);
        });
        p.B_Imprime->click();
        p.B_Sair->click();
    });
    s.B_Print->click();
    EXPECT_EQ(dlg.modalShows(), QStringList{QStringLiteral("F_Preview")}) << "the preview of the printout only";
    EXPECT_TRUE(s.findChildren<TF_Preview*>().isEmpty()) << "the preview is freed";
    for (db::Query* q : {s.RelatorioProgramacao->Q_Relatorio, s.RelatorioProgramacao->Q_Desossa,
                         s.RelatorioProgramacao->Q_ItemProducao})
        EXPECT_FALSE(q->active()) << q->objectName().toStdString();

    const auto sizes = test::pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_GT(sizes[0].width(), sizes[0].height()) << "A4 landscape";
    const QString t = test::pdfText(pdf, 1);
    for (const char* esperado :
         {"Programação Produção", "Linha Produção:", "DESOSSA UM", "Ordem Produção:", "100", "Família:", "BOVINOS",
          "Data Programação:", "10/03/2026", "Matéria-Prima", "Quantidade", "Placa", "Procedência", "Pesagem",
          "Leitura", "ABC1234", "ABATE PROPRIO", "COMPRA TERCEIROS", "1 - PICANHA", "1.200", "800", "Total", "2.000",
          "Produtos a Produzir", "Etiqueta", "Estimat. Cx", "Linha:", "CB - CORTES BOVINOS", "1001", "CONTRAFILE",
          "ME - CHINA", "(CLI-9) FRI-7", "Embalar a vácuo", "1000.000", "Kg", "Ilimitado", "Cx", "90 Dias", "12/03/2026",
          "RR-1001", "RAST-1001", "Emissão:", "Pag.:", "OLVEN - Sistema de Gestão"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("FIGADO"))) << "an item without layout is left out";
    EXPECT_FALSE(t.contains(QStringLiteral("MB - MIUDOS"))) << "its line has no other item";
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+1"))));
    EXPECT_TRUE(t.contains(UsuarioAtual()));
    EXPECT_EQ(test::pdfImageCount(pdf, 1), 0) << "a company without logo prints no picture";
}

// The columns the server computes for the products: the unlimited quantity right-aligned by
// nine blanks, boxes or kilograms, the box estimate of a weight item (a net weight of 0 counts as
// 1, none leaves it blank), destination and sales order of the order or the item.
TEST_F(RelatorioTest, ProductColumnsComputedByTheServer)
{
    ordemDesossa(100);
    // The order's own sales order rules over the item's.
    shared().exec(QStringLiteral("INSERT INTO olven_fis.pais (id_pais, descricao) VALUES (4, 'CHILE')"));
    shared().exec(QStringLiteral("INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_pais, "
                                 "  referencia_cliente, referencia_frigorifico) VALUES (60, 1, 'CONTRATO CHILE', 4, 'C2', 'F2')"));
    test::addOrder(shared(), test::ordem(102, 10, kDia, 2));
    shared().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET id_ordem_venda = 60 WHERE id_tabela_pcp = 102"));
    item({1021, 102, 10, "P", 40, true, 50});
    // An item by weight of a product whose net weight is 0, for the item's sales order.
    item({1005, 100, 11, "P", 7, true, 50});
    TF_ProgramacaoOrdemProducao& s = abre(100);
    TRelatorioProgramacao& r = *s.RelatorioProgramacao;
    const rep::Document doc = r.prepare();
    db::Query* q = r.Q_ItemProducao;
    ASSERT_TRUE(q->active());

    struct Linha {
        const char* produto;
        const char* quantidade;
        const char* unidade;
        const char* estimativa; // nullptr: blank
        const char* destino;
        const char* destinoOrdem;
        const char* ordemVenda; // nullptr: none
        const char* validade;
    };
    const Linha esperado[] = {
        {"1001", "      1000.000", "Kg", "50", "ME - CHINA", "ME", "(CLI-9) FRI-7", "90 Dias"},
        {"1002", "         7.000", "Kg", "7", "ME - CHINA", "ME", "(CLI-9) FRI-7", "120 Dias"},
        {"1002", "         Ilimitado", "Cx", "-", "MI", "MI", nullptr, "120 Dias"},
        {"1003", "       300.000", "Kg", nullptr, "MI", "MI", nullptr, "60 Dias"},
    };
    ASSERT_EQ(q->rowCount(), 4) << "the item without layout is not read";
    // Ordered by line, product, destination.
    for (int i = 0; i < 4; ++i) {
        const db::RowView row(*q, i);
        const Linha& e = esperado[i];
        SCOPED_TRACE(e.produto);
        EXPECT_EQ(row.value(QStringLiteral("CODIGO_PRODUTO")).toString(), QString::fromLatin1(e.produto));
        EXPECT_EQ(row.value(QStringLiteral("QUANTIDADE_PRODUZIR")).toString(), QString::fromLatin1(e.quantidade));
        EXPECT_EQ(row.value(QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString(), QString::fromLatin1(e.unidade));
        if (e.estimativa)
            EXPECT_EQ(row.value(QStringLiteral("ESTIMATIVA")).toString(), QString::fromLatin1(e.estimativa));
        else
            EXPECT_TRUE(row.value(QStringLiteral("ESTIMATIVA")).isNull());
        EXPECT_EQ(row.value(QStringLiteral("DESTINO")).toString(), QString::fromLatin1(e.destino));
        EXPECT_EQ(row.value(QStringLiteral("DESTINO_ORDEM")).toString(), QString::fromLatin1(e.destinoOrdem));
        EXPECT_EQ(row.value(QStringLiteral("ORDEM_VENDA")).toString(), QString::fromLatin1(e.ordemVenda ? e.ordemVenda : ""));
        EXPECT_EQ(row.value(QStringLiteral("DIAS_VALIDADE")).toString(), QString::fromLatin1(e.validade));
        EXPECT_EQ(row.value(QStringLiteral("CODIGO_LINHA")).toString(), QStringLiteral("CB"));
        EXPECT_EQ(row.value(QStringLiteral("LOTE")).toInt(), 501);
        EXPECT_TRUE(row.value(QStringLiteral("CODIGO_EMPRESA")).isNull()) << "the company parameter stays unset";
    }
    EXPECT_TRUE(textos(doc).contains(QStringLiteral("         Ilimitado")));

    // The order's sales order: its destination and references for every item.
    ASSERT_TRUE(s.MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(102)));
    r.Q_Relatorio->close();
    r.prepare();
    ASSERT_EQ(q->rowCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("DESTINO")).asString(), QStringLiteral("ME - CHILE"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ORDEM_VENDA")).asString(), QStringLiteral("(C2) F2"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asInteger(), 60);
}

// A hanging-carcass order (origin T) prints no raw-material section, even with raw materials;
// its products print.
TEST_F(RelatorioTest, HangingCarcassOrderHasNoRawMaterialSection)
{
    test::Order o = test::ordem(200, 10, kDia);
    o.origem = QStringLiteral("T");
    test::addOrder(shared(), o);
    materiaPrima(2001, 200, 1, 500, "TND0001");
    item({2001, 200, 10, "P", 100});
    TF_ProgramacaoOrdemProducao& s = abre(200);
    TRelatorioProgramacao& r = *s.RelatorioProgramacao;
    const QStringList t = textos(r.prepare());
    EXPECT_FALSE(t.contains(QStringLiteral("Matéria-Prima")));
    EXPECT_FALSE(t.contains(QStringLiteral("Total")));
    EXPECT_FALSE(t.contains(QStringLiteral("TND0001")));
    EXPECT_TRUE(t.contains(QStringLiteral("Produtos a Produzir")));
    EXPECT_TRUE(t.contains(QStringLiteral("CONTRAFILE")));
    EXPECT_EQ(r.Q_ItemProducao->fieldByName(QStringLiteral("ESTIMATIVA")).asString(), QStringLiteral("5"))
        << "100 kg over net weight 20";
}

// An order whose products take two pages: the page number and the user on both, the heads of
// the products repeated, the company's logo on every page but read once per list screen.
TEST_F(RelatorioTest, TwoPageOrderCarriesPageNumberUserAndLogoOnEveryPage)
{
    logo();
    test::addOrder(shared(), test::ordem(300, 10, kDia));
    shared().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, "
                                 "  sequencial_produto, id_parametro_lote, id_layout_exp, tipo_unidade_medida, quantidade_produzir) "
                                 "SELECT 3000 + n, 300, 1, 10, 1, 7, 'U', n FROM generate_series(1, 60) n"));
    TF_ProgramacaoOrdemProducao& s = abre(300);
    TRelatorioProgramacao& r = *s.RelatorioProgramacao;
    const rep::Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    const QString pdf = dir_.filePath(QStringLiteral("duas.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    const QString usuario = UsuarioAtual();
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        const QString t = test::pdfText(pdf, p);
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+%1\\b").arg(p)))) << t.toStdString();
        EXPECT_TRUE(t.contains(usuario));
        EXPECT_TRUE(t.contains(QStringLiteral("Programação Produção")));
        EXPECT_TRUE(t.contains(QStringLiteral("Estimat. Cx"))) << "the heads of the products on every page";
        EXPECT_EQ(test::pdfImageCount(pdf, p), 1) << "the logo";
    }
    EXPECT_TRUE(test::pdfText(pdf, 2).contains(QRegularExpression(QStringLiteral("\\b60\\.000\\b"))));
    EXPECT_EQ(r.logoLoads(), 1);
    r.prepare();
    EXPECT_EQ(r.logoLoads(), 1) << "read once per list screen";
}

// A failure while the preview lays the report out: the user is told, the preview closes and is
// freed, the data sets are closed.
TEST_F(RelatorioTest, FailureInThePreviewFreesItAndClosesTheDataSets)
{
    ordemDesossa(100);
    TF_ProgramacaoOrdemProducao& s = abre(100);
    shared().beforeStatement = [](const QString& sql) {
        if (sql.contains(QStringLiteral("OLVEN_PCP.PARAMETRO_LOTE PL")))
            throw db::DatabaseError(QStringLiteral("XX000"), QStringLiteral("falha simulada"), QStringLiteral("falha simulada"));
    };
    dlg.expectModal([&](QDialog& d) {
        auto& p = static_cast<TF_Preview&>(d);
        EXPECT_FALSE(p.Executed);
        p.B_Sair->click();
    });
    // The preview tries again as its page edit takes the focus.
    dlg.setFallback([](const test::ShownMessage&) { return int(ui::mrOk); });
    s.B_Print->click();
    ASSERT_FALSE(dlg.messages().empty());
    for (const test::ShownMessage& m : dlg.messages()) {
        EXPECT_EQ(m.type, ui::MsgType::Error);
        EXPECT_EQ(m.text, QStringLiteral("falha simulada"));
    }
    shared().beforeStatement = nullptr;
    EXPECT_TRUE(s.findChildren<TF_Preview*>().isEmpty());
    for (db::Query* q : {s.RelatorioProgramacao->Q_Relatorio, s.RelatorioProgramacao->Q_Desossa,
                         s.RelatorioProgramacao->Q_ItemProducao})
        EXPECT_FALSE(q->active()) << q->objectName().toStdString();
}

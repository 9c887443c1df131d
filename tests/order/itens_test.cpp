// The order editor's items tab on the demo plant: the items' derived columns, the defaults of a
// new item, the add command's refusals, deleting, the box tare walk, what follows a stored item
// (header save and audit line in one transaction) and the tab as it shows.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheTara.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

using namespace pcp;
using test::OrderEditorTest;

namespace {

const QString kItensPulados = QStringLiteral(" Algum(ns) item(ns) não foram excluído(s), pois já estão produzidos.!");
const QString kConfirmaExclusao = QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?");
const QString kLoteAbate = QStringLiteral("Atenção! Para esta OP é obrigatório informar Lote Abate na Aba \"Matéria Prima\"");

class ItensTest : public OrderEditorTest {
protected:
    TAbaItensProduzir& itens() { return *editor->TabItensProduzir; }
    db::Query& Q() { return *itens().Q_ItemTabelaPCP; }

    // A field of item `id` as the tab's data set holds it.
    db::Variant valor(qint64 id, const char* campo)
    {
        const int r = Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(static_cast<long long>(id))});
        if (r < 0) {
            ADD_FAILURE() << "item " << id << " is not in the tab";
            return {};
        }
        return db::RowView(Q(), r).value(QString::fromLatin1(campo));
    }
    bool listado(qint64 id)
    {
        return Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(static_cast<long long>(id))}) >= 0;
    }
    // Selects exactly these items in the grid.
    void seleciona(std::initializer_list<qint64> ids)
    {
        ui::GridView& g = *itens().cxGrid1DBBandedTableView1;
        g.clearSelection();
        for (qint64 id : ids) {
            const int r = Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(static_cast<long long>(id))});
            ASSERT_GE(r, 0) << "item " << id;
            g.setRowSelected(r, true);
        }
    }
    // A copy of order `de` (same line and day) without items, raw materials or mother order.
    void copiaOrdem(qint64 de, qint64 para, const QString& ajuste = {})
    {
        admin().execScript(QStringLiteral("CREATE TEMP TABLE copia AS SELECT * FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1;"
                                          "UPDATE copia SET id_tabela_pcp = %2, id_tabela_pcp_mae = NULL;"
                                          "INSERT INTO olven_pcp.tabela_pcp SELECT * FROM copia; DROP TABLE copia;")
                               .arg(de)
                               .arg(para));
        if (!ajuste.isEmpty())
            admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET %1 WHERE id_tabela_pcp = %2").arg(ajuste).arg(para));
    }
    void produzido(qint64 item, double peso, int producao = 1)
    {
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, "
                                    "sequencial_produto, producao, peso) SELECT codigo_empresa, id_tabela_pcp, "
                                    "id_item_tabela_pcp, sequencial_produto, :producao, :peso FROM olven_pcp.item_tabela_pcp "
                                    "WHERE id_item_tabela_pcp = :item"),
                     {{QStringLiteral("producao"), producao}, {QStringLiteral("peso"), peso}, {QStringLiteral("item"), item}});
    }
    // The item editor: a detail screen over the tab's items, as the order editor owns it.
    TF_DetailGrid5& editorItem()
    {
        if (!editor->F_ProgramacaoOrdemProducaoDetalheItem) {
            auto* e = new TF_DetailGrid5(editor);
            e->setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheItem"));
            editor->F_ProgramacaoOrdemProducaoDetalheItem = e;
        }
        return *editor->F_ProgramacaoOrdemProducaoDetalheItem;
    }
    // The add and alter commands, with the item editor attached.
    void comEditorItem()
    {
        editorItem();
        editor->LiberaComando(itens().b_addItem);
        editor->LiberaComando(itens().b_modificaItem);
    }
    db::Field& item(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    QStringList mensagensDesde(size_t n)
    {
        return dlg.messageTexts().mid(qsizetype(n));
    }
};

} // namespace

// The derived columns of the items: sales order (the item's, else the order's), allocated and to
// allocate with and without the company's production distribution, produced quantities from the
// item's own entries (none for a generic order), and the company filter of the sales orders.
TEST_F(ItensTest, DerivedColumnsOfTheItems)
{
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao) VALUES (9, 2, 'OV RIO VERDE');"
        "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade)"
        "  VALUES (90, 9, 1, 100);"
        "UPDATE olven_pcp.item_tabela_pcp SET id_ordem_venda = 9 WHERE id_item_tabela_pcp = 101;"
        // Another company's order serves the same sales order and product.
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,"
        "  situacao, quantidade_produzir, tipo_unidade_medida, id_ordem_venda) VALUES (8201, 82, 2, 3, 'A', 777, 'P', 3);"
        // Entries of an item of the order's product that is not the item count for nobody.
        "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, peso) VALUES (1, 10, 2, 7);"));
    produzido(102, 10.5);
    produzido(102, 20.25);
    produzido(102, 99, 0);
    produzido(581, 2.016);
    produzido(581, 2.016);
    produzido(581, 2.016, 0);
    produzido(151, 12);
    const double q111 = scalar(QStringLiteral("select quantidade_produzir from olven_pcp.item_tabela_pcp where id_item_tabela_pcp = 111")).toDouble();
    const double q112 = scalar(QStringLiteral("select quantidade_produzir from olven_pcp.item_tabela_pcp where id_item_tabela_pcp = 112")).toDouble();

    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // The item's own sales order; then one through the order.
        EXPECT_EQ(valor(111, "ID_ORDEM_VENDA").toInt(), 3);
        EXPECT_EQ(valor(111, "TOTAL_ALOCAR").toDouble(), 6000);
        EXPECT_EQ(valor(111, "TOTAL_ALOCADO").toDouble(), q111 + 777) << "every company without distribution";
        EXPECT_EQ(valor(111, "SALDO_CONTRATO").toDouble(), 6000 - q111 - 777);
        EXPECT_EQ(valor(111, "DESCRICAO_ORDEM_VENDA").toString(), QStringLiteral("OV 3/2025 - GLOBAL MEAT - CHINA"));
        EXPECT_EQ(valor(112, "ID_ORDEM_VENDA").toInt(), 3);
        EXPECT_EQ(valor(112, "TOTAL_ALOCAR").toDouble(), 0) << "the product is no item of the sales order";
        EXPECT_EQ(valor(112, "TOTAL_ALOCADO").toDouble(), q112);
        EXPECT_EQ(valor(112, "SALDO_CONTRATO").toDouble(), -q112);
        EXPECT_EQ(valor(111, "UNIDADE_MEDIDA").toString(), QStringLiteral("KG"));
        EXPECT_EQ(valor(111, "DESCRICAO_SITUACAO").toString(), QStringLiteral("Ativo"));
        EXPECT_EQ(valor(111, "SEQUENCIA_PROCESSO").toInt(), 3);
        EXPECT_DOUBLE_EQ(valor(111, "TARA_PRIMARIA").toDouble(), 0.02 * 10 + 0.85);
        EXPECT_EQ(valor(111, "CALCULA_VALIDADE_SOBRE").toString(), QStringLiteral("E"));
        EXPECT_EQ(itens().cxGrid1DBBandedTableView1->model()->displayText(
                      Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(111)}), 7),
                  QStringLiteral("2.160,000"));
    });
    // With distribution: the quota of the line's company, and only that company's allocation.
    admin().execScript(QStringLiteral(
        "UPDATE olven_ven.parametro_exportacao SET distribui_producao_encomendada = 1 WHERE codigo_empresa = 1;"
        "INSERT INTO olven_ven.item_distribuicao_producao (id_item_distribuicao_producao, id_ordem_venda, codigo_empresa,"
        "  sequencial_produto, quantidade) VALUES (1, 3, 1, 3, 5000);"));
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_EQ(valor(111, "TOTAL_ALOCAR").toDouble(), 5000);
        EXPECT_EQ(valor(111, "TOTAL_ALOCADO").toDouble(), q111);
        EXPECT_EQ(valor(111, "SALDO_CONTRATO").toDouble(), 5000 - q111);
        EXPECT_EQ(valor(112, "TOTAL_ALOCAR").toDouble(), 0) << "no quota of the product";
    });
    admin().exec(QStringLiteral("UPDATE olven_ven.parametro_exportacao SET distribui_producao_encomendada = 0"));
    // No sales order; produced weight of the item's own entries; the company filter hides the
    // items of another company's sales order only.
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_TRUE(valor(102, "ID_ORDEM_VENDA").isNull());
        EXPECT_EQ(valor(102, "TOTAL_ALOCADO").toDouble(), 0);
        EXPECT_EQ(valor(102, "TOTAL_ALOCAR").toDouble(), 0);
        EXPECT_EQ(valor(102, "SALDO_CONTRATO").toDouble(), 0);
        EXPECT_DOUBLE_EQ(valor(102, "QUANTIDADE_PRODUZIDA_P").toDouble(), 30.75);
        EXPECT_EQ(valor(102, "QUANTIDADE_PRODUZIDA_U").toDouble(), 0);
        EXPECT_DOUBLE_EQ(valor(102, "QUANTIDADE_PRODUZIDA").toDouble(), 30.75);
        EXPECT_EQ(valor(103, "QUANTIDADE_PRODUZIDA").toDouble(), 0);
        EXPECT_TRUE(listado(101));
        EXPECT_EQ(valor(101, "TOTAL_ALOCAR").toDouble(), 100);
    });
    admin().exec(QStringLiteral("UPDATE olven_pcp.parametros SET filtrar_ordem_venda_linha = 1 WHERE codigo_empresa = 1"));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_FALSE(listado(101)) << "a sales order of company 2";
        EXPECT_TRUE(listado(102)) << "no sales order: always listed";
        EXPECT_EQ(Q().recordCount(), 3);
    });
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) { EXPECT_TRUE(listado(111)) << "the order's company"; });
    // Units count the item's produced entries.
    altera(58, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_EQ(valor(581, "UNIDADE_MEDIDA").toString(), QStringLiteral("CX"));
        EXPECT_EQ(valor(581, "QUANTIDADE_PRODUZIDA_U").toDouble(), 2);
        EXPECT_EQ(valor(581, "QUANTIDADE_PRODUZIDA").toDouble(), 2);
    });
    // A generic order counts nothing produced.
    abreLinha(1, {});
    lista->PageControl1->setCurrentWidget(lista->TabGenerica);
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(15)));
    dlg.expectModal([&](QDialog&) {
        EXPECT_EQ(valor(151, "QUANTIDADE_PRODUZIDA").toDouble(), 0);
        EXPECT_EQ(valor(151, "QUANTIDADE_PRODUZIDA_P").toDouble(), 0);
        sair(*editor);
    });
    editor->AlteraRegistro(MainTable);
}

// The defaults of a new item: a first item of an order, then one copied from it with the
// product's next priority; the SIF of the raw material or the company, with and without the
// European Union control. A row never enters but through the add command.
TEST_F(ItensTest, DefaultsOfAFirstAndACopiedItem)
{
    copiaOrdem(10, 900, QStringLiteral("lote_abate_etiqueta = 0, turno1 = 1, turno2 = 0, turno3 = 1, turno4 = 0"));
    comEditorItem();
    auto adiciona = [&](const std::function<void()>& noEditor) {
        dlg.expectModal([&](QDialog&) {
            EXPECT_EQ(Q().state(), db::Query::State::Insert);
            noEditor();
            if (editorItem().isVisible()) {
                dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                  ui::mrNo);
                editorItem().B_Sair->click();
            }
        });
        itens().b_addItem->click();
    };
    altera(900, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ASSERT_EQ(Q().recordCount(), 0);
        adiciona([&] {
            EXPECT_GT(item("ID_ITEM_TABELA_PCP").asInteger(), 0);
            EXPECT_EQ(item("ID_TABELA_PCP").asInteger(), 900);
            EXPECT_EQ(item("CODIGO_EMPRESA").asInteger(), 1);
            EXPECT_EQ(item("SITUACAO").asString(), QStringLiteral("A"));
            for (const char* c : {"LIMITE_MINIMO_PESO", "LIMITE_MAXIMO_PESO", "PERCENTUAL_VARIACAO_EMBALAGEM",
                                  "PALLET_DISTINTO", "TOLERANCIA", "PERCENTUAL_DESOSSA", "IMPRIMIR_DATA_ABATE_REPROCESSO",
                                  "GERA_CONSUMO_AUTO_OP_DESTINO", "IMPRIME_ETIQUETA_PALLET", "ENDERECAR_AUTOMATICAMENTE"}) {
                EXPECT_FALSE(item(c).isNull()) << c;
                EXPECT_EQ(item(c).asFloat(), 0) << c;
            }
            EXPECT_EQ(item("UNIDADE_PRODUZIDA_PALLET").asString(), QStringLiteral("C"));
            EXPECT_EQ(item("TIPO_UNIDADE_MEDIDA").asString(), QStringLiteral("P"));
            EXPECT_EQ(item("QUANTIDADE_PRODUZIR").asFloat(), 999999999);
            EXPECT_EQ(item("FORMATO_DATA_ETIQUETA").asString(), QStringLiteral("DD/MM/YYYY"));
            for (const char* c : {"IMPRIME_VALIDADE", "IMPRIME_DATA_PRODUCAO", "IMPRIME_RASTREABILIDADE"})
                EXPECT_EQ(item(c).asInteger(), 1) << c;
            EXPECT_EQ(item("QTD_MINIMA_PECAS").asInteger(), 0) << "the line asks for pieces";
            EXPECT_EQ(item("QTD_MAXIMA_PECAS").asInteger(), 999999999);
            EXPECT_TRUE(item("SEQUENCIAL_PRODUTO").isNull()) << "nothing to copy on a first item";
            EXPECT_TRUE(item("PRIORIDADE_PRODUCAO").isNull());
            EXPECT_EQ(item("SIF").asString(), QStringLiteral("1234")) << "the company's";
            EXPECT_TRUE(item("DATA_PRODUCAO").isNull());
            EXPECT_EQ(item("TURNO1").asInteger(), 1) << "the order's shifts";
            EXPECT_EQ(item("TURNO2").asInteger(), 0);
            EXPECT_EQ(item("TURNO3").asInteger(), 1);
            EXPECT_EQ(item("TURNO4").asInteger(), 0);
            // The item editor fills the rest and saves.
            item("SEQUENCIAL_PRODUTO").setValue(1);
            item("CODIGO_PRODUTO").setValue(QStringLiteral("6001"));
            item("NUMERO_LOTE").setValue(101);
            item("ID_PARAMETRO_LOTE").setValue(1);
            item("ID_LAYOUT_EXP").setValue(1);
            item("ID_IDIOMA").setValue(1);
            item("ID_PROCESSO").setValue(3);
            item("PRIORIDADE_PRODUCAO").setValue(1);
            item("QUANTIDADE_PRODUZIR").setValue(500);
            item("QTD_MINIMA_PECAS").setValue(1);
            item("LIMITE_MINIMO_PESO").setValue(1.9);
            item("LIMITE_MAXIMO_PESO").setValue(2.1);
            editorItem().B_Grava->click();
        });
        EXPECT_EQ(Q().recordCount(), 1) << "reopened with the stored item";
        EXPECT_EQ(valor(Q().fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), "NOME_PRODUTO").toString(),
                  QStringLiteral("PICANHA BOVINA RESFRIADA"));
        // The next item copies the newest one and takes the product's next priority.
        adiciona([&] {
            EXPECT_EQ(item("SEQUENCIAL_PRODUTO").asInteger(), 1);
            EXPECT_EQ(item("CODIGO_PRODUTO").asString(), QStringLiteral("6001"));
            EXPECT_EQ(item("NOME_PRODUTO").asString(), QStringLiteral("PICANHA BOVINA RESFRIADA"));
            EXPECT_EQ(item("ID_PARAMETRO_LOTE").asInteger(), 1);
            EXPECT_FALSE(item("NUMERO_LOTE").isNull());
            EXPECT_EQ(item("ID_IDIOMA").asInteger(), 1);
            EXPECT_EQ(item("ID_PROCESSO").asInteger(), 3);
            EXPECT_FALSE(item("DESCRICAO_PROCESSO").isNull());
            EXPECT_EQ(item("FATOR_RASTREABILIDADE_DESOSSA").asFloat(), 1) << "the product's factor";
            EXPECT_EQ(item("PRIORIDADE_PRODUCAO").asInteger(), 2);
        });
    });
    const db::Result r = admin().exec(QStringLiteral(
        "select sequencial_produto, quantidade_produzir, fator_rastreabilidade_desossa, sif, prioridade_producao, "
        "unidade_produzida_pallet, imprime_etiqueta_pallet from olven_pcp.item_tabela_pcp where id_tabela_pcp = 900"));
    ASSERT_EQ(r.rowCount(), 1) << "the second item was left without saving";
    EXPECT_EQ(r.value(0, 0).toInt(), 1);
    EXPECT_EQ(r.value(0, 1).toDouble(), 500);
    EXPECT_EQ(r.value(0, 2).toDouble(), 0) << "an empty factor is stored as 0";
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("1234"));
    EXPECT_EQ(r.value(0, 5).toString(), QStringLiteral("C"));

    // With the European Union control the current raw material's SIF wins, else the company's.
    admin().execScript(QStringLiteral(
        "UPDATE olven_pec.parametros SET habilitado_ue = 1 WHERE codigo_empresa = 1;"
        "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,"
        "  sequencial_produto, sif) VALUES (90001, 900, 1, 1, 91, NULL);"));
    altera(900, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        adiciona([&] { EXPECT_EQ(item("SIF").asString(), QStringLiteral("1234")); });
    });
    admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET sif = '5555' WHERE id_ordem_producao = 90001"));
    altera(900, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        adiciona([&] { EXPECT_EQ(item("SIF").asString(), QStringLiteral("5555")); });
    });
    // Without it, only the company's, and nothing when the company has none.
    admin().execScript(QStringLiteral("UPDATE olven_pec.parametros SET habilitado_ue = 0 WHERE codigo_empresa = 1;"
                                      "UPDATE olven_fis.empresa SET sif = NULL WHERE codigo_empresa = 1;"));
    altera(900, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        adiciona([&] { EXPECT_TRUE(item("SIF").isNull()); });
        // Not through the add command: refused, the row never appears.
        const int antes = Q().rowCount();
        EXPECT_THROW(Q().append(), ui::Abort);
        EXPECT_EQ(Q().rowCount(), antes);
        EXPECT_EQ(Q().state(), db::Query::State::Browse);
    });
}

// The add command on hanging-carcass and deboning lines without stages under the European Union
// control asks for the raw material first; an order whose labels need the slaughter lot asks for
// its lots (none at all, or a raw material without one).
TEST_F(ItensTest, AddRefusalsAndSlaughterLotMessages)
{
    const QString materiaPrimeiro = QStringLiteral("Para esta linha  de Produção é Necessário Primeiro informar a Matéria-Prima");
    comEditorItem();
    admin().execScript(QStringLiteral("UPDATE olven_pec.parametros SET habilitado_ue = 1 WHERE codigo_empresa = 1;"
                                      "UPDATE olven_pcp.linha_producao SET possui_etapas_producao = 0 WHERE id_linha_producao = 1;"));
    copiaOrdem(34, 903);
    copiaOrdem(10, 904, QStringLiteral("lote_abate_etiqueta = 0"));
    for (qint64 ordem : {903, 904}) {
        SCOPED_TRACE(ordem);
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            const size_t n = dlg.messages().size();
            const qsizetype modais = dlg.modalShows().size();
            dlg.expectMessage(ui::MsgType::Warning, materiaPrimeiro);
            itens().b_addItem->click();
            ASSERT_EQ(dlg.messages().size(), n + 1);
            EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Atenção"));
            EXPECT_EQ(dlg.modalShows().size(), modais) << "the item editor did not open";
        });
    }
    // With a raw material the item editor opens.
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, "
                                "sequencial_produto) VALUES (90401, 904, 1, 91)"));
    auto saiSemGravar = [&](QDialog&) {
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editorItem().B_Sair->click();
    };
    altera(904, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        dlg.expectModal(saiSemGravar);
        itens().b_addItem->click();
    });
    // Without the control nothing is asked.
    admin().exec(QStringLiteral("UPDATE olven_pec.parametros SET habilitado_ue = 0 WHERE codigo_empresa = 1"));
    altera(903, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        dlg.expectModal(saiSemGravar);
        itens().b_addItem->click();
    });

    // Slaughter lot on labels: no lot at all, then a raw material without one (either answer
    // stops the command), for adding and for altering.
    admin().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET possui_etapas_producao = 1 WHERE id_linha_producao = 1"));
    copiaOrdem(10, 905, QStringLiteral("lote_abate_etiqueta = 1"));
    altera(905, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        dlg.expectMessage(ui::MsgType::Warning, kLoteAbate);
        itens().b_addItem->click();
    });
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, sequencial_produto)"
        "  VALUES (90501, 905, 1, 91), (90502, 905, 1, 92);"
        "INSERT INTO olven_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_lote_abate)"
        "  SELECT 90501, 90501, MIN(id_lote_abate) FROM olven_pec.lote_abate;"
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto)"
        "  VALUES (90510, 905, 1, 1);"));
    const QString pergunta = kLoteAbate + QStringLiteral("\rDeseja informar Lote Abate para a Matéria-Prima 1002-DIANTEIRO BOVINO ?");
    altera(905, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        const qsizetype modais = dlg.modalShows().size();
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrYes);
        itens().b_addItem->click();
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrNo);
        itens().b_addItem->click();
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrNo);
        itens().b_modificaItem->click();
        EXPECT_EQ(dlg.modalShows().size(), modais) << "the item editor did not open";
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 905")), 1);
}

// Deleting: nothing selected, one produced item, three with two produced (one goes, the others
// are reported), printed internal labels, and one of two items of a product (its manual inputs
// stay while another item makes the product).
TEST_F(ItensTest, DeletingItems)
{
    produzido(102, 20);
    produzido(103, 20);
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.impressao_etiqueta_interna (id_impressao_etiqueta_interna, id_item_tabela_pcp, usuario)"
        "  VALUES (90001, 104, 'PLANEJADOR');"
        // A second item of product 1 (item 101's), one of product 8, and the inputs of both products.
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto)"
        "  VALUES (105, 10, 1, 1), (106, 10, 1, 8);"
        "DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 10;"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, origem) SELECT 90000 + s.p * 10 + o.n, 10, s.p, m.codigo_material, o.origem"
        "  FROM (VALUES (1), (8)) s(p), (VALUES (1, 'M'), (2, 'A')) o(n, origem),"
        "       (SELECT MIN(codigo_material) codigo_material FROM olven_mat.material WHERE tipo_material = 'E') m;"));
    const QString itensDaOrdem = QStringLiteral(
        "select string_agg(id_item_tabela_pcp::text, ',' order by id_item_tabela_pcp) from olven_pcp.item_tabela_pcp "
        "where id_tabela_pcp = 10");
    const QString insumos = QStringLiteral(
        "select string_agg(id_item_tabela_pcp_insumo::text, ',' order by id_item_tabela_pcp_insumo) from olven_pcp.item_tabela_pcp_insumo "
        "where id_tabela_pcp = 10");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ui::GridView& g = *itens().cxGrid1DBBandedTableView1;
        ASSERT_TRUE(itens().b_excluiItem->isEnabled());
        // Nothing selected.
        g.clearSelection();
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral("É necessário selecionar o(s) item(s) a ser(em) excluídos!"));
        itens().b_excluiItem->click();
        // No to the question.
        seleciona({101});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrNo);
        itens().b_excluiItem->click();
        // One produced item.
        seleciona({102});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral(" Exclusão não permitida, item já produzido!"));
        itens().b_excluiItem->click();
        // Printed internal labels.
        seleciona({104, 106});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral(" Exclusão não permitida, existem etiquetas internas impressas!"));
        itens().b_excluiItem->click();
        EXPECT_EQ(scalar(itensDaOrdem).toString(), QStringLiteral("101,102,103,104,105,106"));
        // One of two items of product 1: its manual input stays; product 8's only item goes with
        // its manual input (the generated one stays for the technical sheet's rebuild).
        seleciona({105, 106});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        itens().b_excluiItem->click();
        EXPECT_EQ(scalar(itensDaOrdem).toString(), QStringLiteral("101,102,103,104"));
        EXPECT_EQ(scalar(insumos).toString(), QStringLiteral("90011,90012,90082"));
        EXPECT_FALSE(listado(105));
        // Three with two produced: one goes, the skipped ones are reported.
        seleciona({101, 102, 103});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Information, kItensPulados);
        itens().b_excluiItem->click();
        EXPECT_EQ(scalar(itensDaOrdem).toString(), QStringLiteral("102,103,104"));
        EXPECT_EQ(Q().recordCount(), 3);
        EXPECT_EQ(scalar(insumos).toString(), QStringLiteral("90012,90082")) << "no item makes product 1 any more";
        // One skipped is reported too.
        seleciona({102, 104});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral(" Exclusão não permitida, existem etiquetas internas impressas!"));
        itens().b_excluiItem->click();
        admin().exec(QStringLiteral("DELETE FROM olven_pcp.impressao_etiqueta_interna WHERE id_item_tabela_pcp = 104"));
        seleciona({102, 104});
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Information, kItensPulados);
        itens().b_excluiItem->click();
        EXPECT_EQ(scalar(itensDaOrdem).toString(), QStringLiteral("102,103"));
    });
}

// The box tare of the selected items: each row in its own savepoint, so a row the server refuses
// is reported and the others are stored; "Limpar Conteúdo" clears the tare.
TEST_F(ItensTest, TareWalkWithAFailingRowAndClearing)
{
    admin().execScript(QStringLiteral(
        "CREATE FUNCTION public.recusa_tara() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'tara recusada para o item %', new.id_item_tabela_pcp; END $$;"
        "CREATE TRIGGER recusa_tara BEFORE UPDATE OF tara_ordem_producao ON olven_pcp.item_tabela_pcp"
        "  FOR EACH ROW WHEN (new.id_item_tabela_pcp = 102 AND new.tara_ordem_producao IS NOT NULL)"
        "  EXECUTE FUNCTION public.recusa_tara();"));
    const QString taras = QStringLiteral(
        "select string_agg(id_item_tabela_pcp || '=' || coalesce(tara_ordem_producao::text, '-'), ',' order by id_item_tabela_pcp) "
        "from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10");
    const QString concluido = QStringLiteral("Processo de alteração da Tara Caixa Concluído!");
    // The dialog filled by `preenche` and confirmed; then the messages `depois` (warnings first).
    auto tara = [&](const std::function<void(TF_ProgramacaoOrdemProducaoDetalheTara&)> preenche,
                    const QStringList& avisos) {
        dlg.expectModal([&, preenche, avisos](QDialog& d) {
            auto& t = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheTara&>(d);
            EXPECT_FALSE(t.ckbLimparConteudo->isChecked());
            EXPECT_FALSE(t.edtTara->isReadOnly());
            preenche(t);
            dlg.expectMessage(ui::MsgType::Confirmation,
                              QStringLiteral("Atenção! Esta operação irá alterar a tara da caixa de todos os registros "
                                             "selecionados! Deseja continuar?"),
                              ui::mrOk);
            for (const QString& a : avisos) dlg.expectMessage(ui::MsgType::Warning, a);
            dlg.expectMessage(ui::MsgType::Information, concluido);
            t.B_Confirmar->click();
        });
        itens().btnAlterarTara->click();
    };
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        seleciona({101, 102, 103});
        tara([](TF_ProgramacaoOrdemProducaoDetalheTara& t) { t.edtTara->setValue(1.25); },
             {QStringLiteral("Falha ao atualizar a tara dos itens selecionados. Erro: tara recusada para o item 102")});
        EXPECT_EQ(scalar(taras).toString(), QStringLiteral("101=1.250,102=-,103=1.250,104=-"));
        EXPECT_EQ(valor(101, "TARA_ORDEM_PRODUCAO").toDouble(), 1.25) << "the items were read again";
        EXPECT_FALSE(editor->findChild<TF_ProgramacaoOrdemProducaoDetalheTara*>()) << "the dialog is released";

        // Clearing: the edit empties and locks; every selected row loses its tare.
        itens().btnSelecionarTodos->click();
        tara(
            [](TF_ProgramacaoOrdemProducaoDetalheTara& t) {
                t.edtTara->setValue(3);
                t.ckbLimparConteudo->click();
                EXPECT_TRUE(t.edtTara->text().isEmpty());
                EXPECT_TRUE(t.edtTara->isReadOnly());
            },
            {});
        EXPECT_EQ(scalar(taras).toString(), QStringLiteral("101=-,102=-,103=-,104=-"));

        // Cancelled: nothing changes, the dialog goes all the same.
        seleciona({103});
        dlg.expectModal([&](QDialog& d) { dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheTara&>(d).B_Sair->click(); });
        itens().btnAlterarTara->click();
        EXPECT_EQ(scalar(taras).toString(), QStringLiteral("101=-,102=-,103=-,104=-"));
    });
}

// The selection commands under the grid.
TEST_F(ItensTest, SelectAllNoneAndInvert)
{
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ui::GridView& g = *itens().cxGrid1DBBandedTableView1;
        itens().btnSelecionarTodos->click();
        EXPECT_EQ(g.selectedRows(false).size(), 4);
        seleciona({101, 103});
        itens().btnInverterSelecao->click();
        QList<qint64> ids;
        for (int r : g.selectedRows(false)) ids << db::RowView(Q(), r).value(QStringLiteral("ID_ITEM_TABELA_PCP")).toInt();
        EXPECT_EQ(ids, (QList<qint64>{102, 104}));
        itens().btnDesmarcarTodos->click();
        EXPECT_TRUE(g.selectedRows(false).isEmpty());
    });
}

// A stored item with a changed label registration leaves one audit line (field, old and new
// value) when the configuration's audit switch is 0; not for another change, not for a first
// registration, not with the switch on.
TEST_F(ItensTest, AuditLineOfTheLabelRegistration)
{
    const QString linhas = QStringLiteral(
        "select count(*) from olven.log_olven where campo = 'REGISTRO_ROTULO'");
    struct Caso {
        const char* descricao;
        qint64 item;
        const char* antes;   // the stored registration (null: none)
        const char* depois;  // null: the quantity changes instead
        int ativa;
        int linhas;
    } casos[] = {
        {"changed registration, switch 0", 101, "SIF/DIPOA 1001/2024", "SIF/DIPOA 9999/2025", 0, 1},
        {"the quantity only", 102, "SIF/DIPOA 1002/2024", nullptr, 0, 0},
        {"a first registration", 103, nullptr, "SIF/DIPOA 7777/2025", 0, 0},
        {"switch on", 104, "SIF/DIPOA 1006/2024", "SIF/DIPOA 8888/2025", 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        admin().exec(QStringLiteral("UPDATE olven.config_olven SET ativa_log_auditoria = %1").arg(c.ativa));
        admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET registro_rotulo = :r WHERE id_item_tabela_pcp = :i"),
                     {{QStringLiteral("r"), c.antes ? db::Variant(QString::fromUtf8(c.antes)) : db::Variant()},
                      {QStringLiteral("i"), c.item}});
        const qint64 antes = count(linhas);
        altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(static_cast<long long>(c.item))));
            Q().edit();
            if (c.depois) item("REGISTRO_ROTULO").setValue(QString::fromUtf8(c.depois));
            else item("QUANTIDADE_PRODUZIR").setValue(1234);
            Q().post();
        });
        EXPECT_EQ(count(linhas) - antes, c.linhas);
        if (c.depois) {
            EXPECT_EQ(scalar(QStringLiteral("select registro_rotulo from olven_pcp.item_tabela_pcp where id_item_tabela_pcp = %1")
                                 .arg(c.item))
                          .toString(),
                      QString::fromUtf8(c.depois));
        }
    }
    const db::Result r = admin().exec(QStringLiteral(
        "select usuario, form, action, observacao, valor_anterior, valor_atual from olven.log_olven "
        "where campo = 'REGISTRO_ROTULO'"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("PLANEJADOR"));
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("F_ProgramacaoOrdemProducaoDetalhe"));
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("UPDATE"));
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("Ordem de Produção: 10; Produto: 6001 - PICANHA BOVINA RESFRIADA"));
    EXPECT_EQ(r.value(0, 4).toString(), QStringLiteral("SIF/DIPOA 1001/2024"));
    EXPECT_EQ(r.value(0, 5).toString(), QStringLiteral("SIF/DIPOA 9999/2025"));
}

// The header's save failing after the item was applied: neither item, header nor audit line is
// stored, the item stays in edit with what the user typed, the header keeps its change; once
// the cause is gone the same post stores everything. Through a post of its own and through the
// item editor's save (one transaction, committed once by that save).
TEST_F(ItensTest, AHeaderSaveFailingAfterTheItemLeavesNothingStored)
{
    admin().execScript(QStringLiteral(
        "CREATE FUNCTION public.recusa_ordem() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'ordem recusada'; END $$;"
        "CREATE TRIGGER recusa_ordem BEFORE UPDATE ON olven_pcp.tabela_pcp"
        "  FOR EACH ROW WHEN (new.descricao = 'CABECALHO RECUSADO') EXECUTE FUNCTION public.recusa_ordem();"));
    const QStringList tabelas = {QStringLiteral("olven_pcp.tabela_pcp"), QStringLiteral("olven_pcp.item_tabela_pcp"),
                                 QStringLiteral("olven.log_olven")};
    const QString descricao = QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 10");
    const QString quantidade =
        QStringLiteral("select quantidade_produzir from olven_pcp.item_tabela_pcp where id_item_tabela_pcp = 101");
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 10"));
    const QStringList antes = test::snapshot(admin(), tabelas);
    comEditorItem();
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.MainTable->fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("CABECALHO RECUSADO"));
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(101)));
        Q().edit();
        item("QUANTIDADE_PRODUZIR").setValue(4321);
        item("REGISTRO_ROTULO").setValue(QStringLiteral("SIF/DIPOA 5555/2025"));
        EXPECT_THROW(Q().post(), db::DatabaseError);
        EXPECT_FALSE(DataModule_Library->Database1->inTransaction());
        EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList());
        EXPECT_EQ(Q().state(), db::Query::State::Edit) << "the item stays in edit";
        EXPECT_EQ(item("QUANTIDADE_PRODUZIR").asFloat(), 4321);
        EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("CABECALHO RECUSADO"));

        // Through the item editor's save: the error reaches the user, the editor stays open.
        dlg.expectModal([&](QDialog&) {
            dlg.answerNext();
            editorItem().B_Grava->click();
            ASSERT_FALSE(dlg.messages().empty());
            EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
            EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("ordem recusada")))
                << dlg.messages().back().text.toStdString();
            EXPECT_TRUE(editorItem().isVisible());
            EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList());
            EXPECT_EQ(Q().state(), db::Query::State::Edit);
            // The cause goes; the same save stores everything, once.
            f.MainTable->fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("CABECALHO ACEITO"));
            test::StatementLog log(*DataModule_Library->Database1);
            editorItem().B_Grava->click();
            EXPECT_FALSE(editorItem().isVisible());
            EXPECT_EQ(log.count(QStringLiteral("INSERT INTO OLVEN_PCP.ITEM_TABELA_PCP")), 0);
            EXPECT_EQ(log.count(QStringLiteral("UPDATE OLVEN_PCP.ITEM_TABELA_PCP")), 1);
            EXPECT_EQ(log.count(QStringLiteral("COMMIT")), 1) << "committed once, by the editor's save";
        });
        itens().b_modificaItem->click();
        EXPECT_FALSE(f.MainTable->updatesPending());
        EXPECT_FALSE(Q().updatesPending());
    });
    EXPECT_EQ(scalar(descricao).toString(), QStringLiteral("CABECALHO ACEITO"));
    EXPECT_EQ(scalar(quantidade).toDouble(), 4321);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven.log_olven where campo = 'REGISTRO_ROTULO'")), 1);
}

// The tab as it shows, rendered to a PNG file in the build folder (looked at by eye).
TEST_F(ItensTest, Screenshot)
{
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'P' WHERE id_item_tabela_pcp = 112;"
        "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 113;"));
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.PageControl1->setCurrentWidget(f.TabItensProduzir);
        seleciona({112});
        QCoreApplication::processEvents();
        const QImage img = f.grab().toImage();
        EXPECT_TRUE(img.save(QStringLiteral(PCP_BINARY_DIR "/order_items_tab.png")));
        // Colours by situation: active blue, concluded black, paused red; to schedule red.
        db::QueryModel* m = itens().cxGrid1DBBandedTableView1->model();
        auto cor = [&](qint64 id, int coluna) {
            const int r = Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(static_cast<long long>(id))});
            return m->data(m->index(r, coluna), Qt::ForegroundRole).value<QColor>();
        };
        EXPECT_EQ(cor(111, 2), QColor(Qt::blue));
        EXPECT_EQ(cor(111, 6), QColor(Qt::red));
        EXPECT_EQ(cor(113, 2), QColor(Qt::black));
        EXPECT_EQ(cor(113, 6), QColor(Qt::red));
        EXPECT_EQ(cor(112, 2), QColor(Qt::red));
    });
}

// The tare dialog alone: "Limpar Conteúdo" empties and locks the tare, unticking gives an empty
// editable field; Cancel on the confirmation keeps the dialog open; "Cancelar" closes with Cancel.
TEST_F(ItensTest, TareDialog)
{
    TF_ProgramacaoOrdemProducaoDetalheTara t(nullptr);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Detalhes Programação de Produção - Tara"));
    EXPECT_EQ(t.B_Confirmar->text(), QStringLiteral("C&onfirmar"));
    EXPECT_EQ(t.B_Sair->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(t.edtTara->decimals(), 3);
    const QString confirma = QStringLiteral(
        "Atenção! Esta operação irá alterar a tara da caixa de todos os registros selecionados! Deseja continuar?");
    dlg.expectModal([&](QDialog&) {
        EXPECT_FALSE(t.ckbLimparConteudo->isChecked());
        t.edtTara->setValue(1.5);
        t.ckbLimparConteudo->click();
        EXPECT_TRUE(t.edtTara->text().isEmpty());
        EXPECT_TRUE(t.edtTara->isReadOnly());
        t.ckbLimparConteudo->click();
        EXPECT_TRUE(t.edtTara->text().isEmpty());
        EXPECT_FALSE(t.edtTara->isReadOnly());
        dlg.expectMessage(ui::MsgType::Confirmation, confirma, ui::mrCancel);
        t.B_Confirmar->click();
        EXPECT_TRUE(t.isVisible()) << "Cancel keeps the dialog open";
        t.B_Sair->click();
    });
    EXPECT_EQ(t.showModal(), ui::mrCancel);
    // Shown again: unticked and editable whatever it was left with.
    t.ckbLimparConteudo->setChecked(true);
    dlg.expectModal([&](QDialog&) {
        EXPECT_FALSE(t.ckbLimparConteudo->isChecked());
        EXPECT_FALSE(t.edtTara->isReadOnly());
        t.edtTara->setValue(0.75);
        dlg.expectMessage(ui::MsgType::Confirmation, confirma, ui::mrOk);
        t.B_Confirmar->click();
    });
    EXPECT_EQ(t.showModal(), ui::mrOk);
    EXPECT_EQ(t.edtTara->value(), 0.75);
}

// An item deleted from the set itself is stored at once; when that fails it comes back.
TEST_F(ItensTest, ARowDeletedFromTheSetIsStoredOrComesBack)
{
    admin().execScript(QStringLiteral(
        "CREATE FUNCTION public.recusa_exclusao() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'exclusão recusada'; END $$;"
        "CREATE TRIGGER recusa_exclusao BEFORE DELETE ON olven_pcp.item_tabela_pcp"
        "  FOR EACH ROW WHEN (old.id_item_tabela_pcp = 103) EXECUTE FUNCTION public.recusa_exclusao();"));
    const QString itensDaOrdem = QStringLiteral(
        "select string_agg(id_item_tabela_pcp::text, ',' order by id_item_tabela_pcp) from olven_pcp.item_tabela_pcp "
        "where id_tabela_pcp = 10");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(104)));
        Q().deleteRecord();
        EXPECT_EQ(scalar(itensDaOrdem).toString(), QStringLiteral("101,102,103"));
        EXPECT_FALSE(Q().updatesPending());
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(103)));
        EXPECT_THROW(Q().deleteRecord(), db::DatabaseError);
        EXPECT_FALSE(DataModule_Library->Database1->inTransaction());
        EXPECT_TRUE(listado(103)) << "back in the set";
        EXPECT_FALSE(Q().updatesPending());
        EXPECT_EQ(scalar(itensDaOrdem).toString(), QStringLiteral("101,102,103"));
    });
}

// Marking a shift of the order writes the items' shifts with its own statement: the items are
// read again, so that an item stored next is not refused as changed by another session.
TEST_F(ItensTest, AnItemStoredAfterAShiftIsMarked)
{
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.chkTurno2->click();
        ASSERT_EQ(valor(101, "TURNO2").toInt(), 1);
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(101)));
        Q().edit();
        item("QUANTIDADE_PRODUZIR").setValue(1111);
        EXPECT_NO_THROW(Q().post());
    });
    EXPECT_EQ(scalar(QStringLiteral("select quantidade_produzir || ';' || turno2 from olven_pcp.item_tabela_pcp "
                                    "where id_item_tabela_pcp = 101"))
                  .toString(),
              QStringLiteral("1111.000;1"));
}

// Whether the item editor may change an item's sales order, decided as the item enters edit: not
// for a paused or concluded item; an active one only while nothing of its product was produced
// for the order.
TEST_F(ItensTest, SalesOrderOfAnItemMayChangeByItsSituationAndProduction)
{
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'P' WHERE id_item_tabela_pcp = 103;"
        "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 104;"
        // Another item of product 2 was produced: item 102 makes product 2 too.
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,"
        "  tipo_unidade_medida) VALUES (105, 10, 1, 2, 'P');"
        "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso)"
        "  VALUES (1, 10, 105, 2, 15);"));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        const std::pair<qint64, bool> casos[] = {{101, true}, {102, false}, {103, false}, {104, false}};
        for (const auto& [id, editavel] : casos) {
            ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(static_cast<long long>(id))));
            Q().edit();
            EXPECT_EQ(itens().ordemVendaEditavel, editavel) << "item " << id;
            EXPECT_FALSE(itens().inserindo);
            EXPECT_EQ(itens().quantidade_anterior, item("QUANTIDADE_PRODUZIR").oldValue());
            Q().cancel();
        }
    });
}

// A quantity typed in the grid is stored when the grid leaves the row. Flags an item holds as
// null read as their defaults, and the sales order of an item without one reads as the order's:
// storing another change leaves the table's values as they are (and is no conflict), while a
// change of them is written.
TEST_F(ItensTest, AQuantityTypedInTheGridKeepsWhatTheTableHolds)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = NULL, "
                                "unidade_produzida_pallet = NULL, enderecar_automaticamente = NULL "
                                "WHERE id_item_tabela_pcp IN (111, 112)"));
    // What the checks of a stored item ask of these items: the sales orders have their products,
    // the destination of sales order 3 takes items without a counter-mark, pallet labels go with
    // a line (and order) without the slaughter lot on labels.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade)"
        "  VALUES (90, 3, 4, 5000), (91, 1, 3, 5000);"
        "UPDATE olven_pec.destino_abate SET exige_controle_contra_marca = 0 WHERE id_destino_abate = 3;"
        "UPDATE olven_pcp.linha_producao SET lote_abate_etiqueta = 0 WHERE id_linha_producao = 1;"
        "UPDATE olven_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 11;"));
    const QString lidos = QStringLiteral(
        "select concat_ws(';', quantidade_produzir, coalesce(id_ordem_venda::text, '-'), "
        "coalesce(imprime_etiqueta_pallet::text, '-'), coalesce(unidade_produzida_pallet, '-'), "
        "coalesce(enderecar_automaticamente::text, '-')) from olven_pcp.item_tabela_pcp where id_item_tabela_pcp = %1");
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_EQ(valor(112, "ID_ORDEM_VENDA").toInt(), 3) << "the order's sales order";
        EXPECT_EQ(valor(112, "IMPRIME_ETIQUETA_PALLET").toInt(), 0);
        EXPECT_EQ(valor(112, "UNIDADE_PRODUZIDA_PALLET").toString(), QStringLiteral("C"));
        db::QueryModel* m = itens().cxGrid1DBBandedTableView1->model();
        const int linha = Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(112)});
        const int coluna = m->columnOfField(QStringLiteral("QUANTIDADE_PRODUZIR"));
        ASSERT_TRUE(m->setData(m->index(linha, coluna), QStringLiteral("1234,5")));
        EXPECT_EQ(Q().state(), db::Query::State::Edit);
        Q().first();
        EXPECT_EQ(Q().state(), db::Query::State::Browse);
        EXPECT_EQ(scalar(lidos.arg(112)).toString(), QStringLiteral("1234.500;-;-;-;-"));
        EXPECT_FALSE(Q().updatesPending());
        // Changed, they are written.
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(111)));
        Q().edit();
        item("IMPRIME_ETIQUETA_PALLET").setValue(1);
        item("QUANTIDADE_PRODUZIDA_PALLET").setValue(48);
        item("UNIDADE_PRODUZIDA_PALLET").setValue(QStringLiteral("P"));
        item("ID_ORDEM_VENDA").setValue(1);
        Q().post();
        EXPECT_TRUE(scalar(lidos.arg(111)).toString().endsWith(QStringLiteral(";1;1;P;-")))
            << scalar(lidos.arg(111)).toString().toStdString();
        // And stored again without a conflict.
        Q().edit();
        item("QUANTIDADE_PRODUZIR").setValue(2000);
        EXPECT_NO_THROW(Q().post());
    });
    EXPECT_EQ(scalar(lidos.arg(111)).toString(), QStringLiteral("2000.000;1;1;P;-"));
}

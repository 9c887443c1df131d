// The technical-sheet routines of pkg_tabela_pcp: the explosion of an item's sheet, the inputs an
// order consumes (for the order and for its closing records), the raw materials generated from
// the sheets, the ledger account of an input and the products without a sheet.
#include "application_user.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Company 1 with three lines: 10 (sausages: stages, units of measure, input warehouse 10, cost
// object 500), 20 (uses the mix of cuts), 30 (its own consumption account 3009, no input
// warehouse). Sheets, per unit of product:
//   100 LINGUICA (KG, FATOR 100): group EMBALAGENS { 801 x4, 802 x2, group SECUNDARIA { 802 x1 } },
//       component MASSA x80, raw material 701 x10
//   200 MASSA (component, KG, FATOR 50): 701 x40, 803 x1, group TEMPEROS { 804 x0.5 }
//     so 100 takes 701 0.74, 801 0.04, 802 0.03, 803 0.016, 804 0.008
//   300 HAMBURGUER (KG, CX = 20 KG): 801 x0.05, 702 x1     400 KIT (per CX): 802 x1
//   500 TORRESMO (KG, FATOR 10): 803 x1                     600 LINGUICA EXPORTACAO (KG): 801 x0.1
//   800 ALMONDEGA (UN, CX = 12 UN): 804 x1
//   700 -> 710 -> 700, 720 -> 720 and 730 -> 700 come back through their components.
// Products 1..4 and 8 use those sheets; 5 has none; 6 names a sheet that does not exist; 71, 72
// and 73 are made of the raw materials 701 and 702 (two products of 702).
const char* const kCadastros = R"(
    insert into olven_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Matriz', '123');
    insert into olven_mat.unidade_medida values ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade');
    insert into olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome)
      values (10, 1, 'Insumos da linha'), (20, 1, 'Insumos gerais');
    insert into olven_ger.objeto_custo (codigo_objeto_custo, descricao) values (500, 'Embutidos'), (501, 'Tendal');
    insert into olven_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao) values
      (3001, 1, '3.1.01', 'Embalagens'), (3002, 1, '3.1.02', 'Insumos'), (3003, 1, '3.1.03', 'Geral'),
      (3004, 1, '3.1.04', 'Embalagens embutidos'), (3009, 1, '3.1.09', 'Consumo do tendal');
    insert into olven_pcp.processo (id_processo, descricao) values (1, 'MOAGEM'), (2, 'EMBUTIMENTO');
    insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo,
      codigo_almoxarifado_insumo, codigo_objeto_custo, possui_etapas_producao, utiliza_un_medida_insumo_cons,
      utiliza_mix_corte, codigo_conta_contabil_consumo) values
      (10, 1, 'EMBUTIDOS', 'E', 10, 500, 1, 1, 0, null),
      (20, 1, 'DESOSSA MIX', 'D', 10, 500, 0, 0, 1, null),
      (30, 1, 'TENDAL', 'T', null, 501, 0, 0, 0, 3009);
    insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_almoxarifado) values
      (601, 'LINGUICA', 'P', 'KG', null), (602, 'HAMBURGUER', 'P', 'KG', null), (603, 'KIT', 'P', 'CX', null),
      (604, 'TORRESMO', 'P', 'KG', null), (605, 'COSTELA', 'P', 'KG', null), (606, 'CUPIM', 'P', 'KG', null),
      (608, 'ALMONDEGA', 'P', 'UN', null),
      (701, 'CARNE SUINA', 'M', 'KG', 20), (702, 'TOUCINHO', 'M', 'KG', 20), (709, 'SEM PRODUTO', 'M', 'KG', 20),
      (801, 'CAIXA', 'E', 'UN', 20), (802, 'FILME', 'E', 'UN', 20), (803, 'SAL', 'I', 'KG', 20),
      (804, 'TRIPA', 'I', 'UN', null);
    insert into olven_pcp.conta_contabil_insumo (id_conta_contabil_insumo, codigo_empresa, codigo_material,
      codigo_objeto_custo, codigo_conta_contabil) values (1, 1, null, null, 3003), (2, 1, 801, null, 3001);
    insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,
      movimentacao_producao, id_ficha_tecnica) values
      (1, '6001', 'LINGUICA', 601, 'KG', 'A', 100), (2, '6002', 'HAMBURGUER', 602, 'KG', 'A', 300),
      (3, '6003', 'KIT', 603, 'CX', 'A', 400), (4, '6004', 'TORRESMO', 604, 'KG', 'M', 500),
      (5, '6005', 'COSTELA', 605, 'KG', 'A', null), (6, '6006', 'CUPIM', 606, 'KG', 'A', 999),
      (8, '6008', 'ALMONDEGA', 608, 'UN', 'A', 800),
      (71, '7001', 'CARNE SUINA', 701, 'KG', 'A', null), (72, '7002', 'TOUCINHO', 702, 'KG', 'A', null),
      (73, '7003', 'TOUCINHO EM CUBOS', 702, 'UN', 'A', null);
    insert into olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, codigo_unidade_medida, fator) values
      (100, 1, 'LINGUICA', 'P', 'KG', 100), (200, 1, 'MASSA', 'C', 'KG', 50), (300, 1, 'HAMBURGUER', 'P', 'KG', 1),
      (400, 1, 'KIT', 'P', 'CX', 1), (500, 1, 'TORRESMO', 'P', 'KG', 10), (600, 1, 'LINGUICA EXPORTACAO', 'P', 'KG', 1),
      (700, 1, 'CICLO A', 'C', 'KG', 1), (710, 1, 'CICLO B', 'C', 'KG', 1), (720, 1, 'CICLO PROPRIO', 'C', 'KG', 1),
      (730, 1, 'COM CICLO', 'P', 'KG', 1), (800, 1, 'ALMONDEGA', 'P', 'UN', 1);
    insert into olven_pcp.ficha_tecnica_unidade values (300, 'CX', 20), (800, 'CX', 12);
    insert into olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, id_ficha_tecnica_item_pai, tipo,
      sequencia, descricao, id_ficha_tecnica_componente, codigo_material, especie, quantidade, codigo_unidade_medida,
      id_processo, permite_alteracao, requisicao) values
      (1001, 100, null, 'G', 1, 'EMBALAGENS', null, null, null, 99, null, null, 0, 1),
      (1002, 100, 1001, 'M', 1, null, null, 801, 'E', 4, 'UN', null, 0, 1),
      (1003, 100, 1001, 'M', 2, null, null, 802, 'E', 2, null, null, 1, 0),
      (1006, 100, 1001, 'G', 3, 'SECUNDARIA', null, null, null, null, null, null, 0, 1),
      (1007, 100, 1006, 'M', 1, null, null, 802, 'I', 1, 'UN', null, 0, 1),
      (1004, 100, null, 'C', 2, 'MASSA', 200, null, null, 80, 'KG', null, 0, 1),
      (1005, 100, null, 'M', 3, null, null, 701, 'M', 10, 'KG', 1, 0, 1),
      (2001, 200, null, 'M', 1, null, null, 701, 'M', 40, 'KG', 2, 0, 1),
      (2002, 200, null, 'M', 2, null, null, 803, 'I', 1, 'KG', null, 1, 1),
      (2003, 200, null, 'G', 3, 'TEMPEROS', null, null, null, null, null, null, 0, 1),
      (2004, 200, 2003, 'M', 1, null, null, 804, 'I', 0.5, null, null, 0, 1),
      (3001, 300, null, 'M', 1, null, null, 801, 'E', 0.05, 'UN', null, 0, 1),
      (3002, 300, null, 'M', 2, null, null, 702, 'M', 1, 'KG', 2, 0, 0),
      (4001, 400, null, 'M', 1, null, null, 802, 'E', 1, 'UN', null, 0, 1),
      (5001, 500, null, 'M', 1, null, null, 803, 'I', 1, 'KG', null, 0, 1),
      (6001, 600, null, 'M', 1, null, null, 801, 'E', 0.1, 'UN', null, 0, 1),
      (7001, 700, null, 'C', 1, null, 710, null, null, 1, null, null, 0, 1),
      (7002, 700, null, 'M', 2, null, null, 803, 'I', 1, null, null, 0, 1),
      (7101, 710, null, 'C', 1, null, 700, null, null, 1, null, null, 0, 1),
      (7201, 720, null, 'C', 1, null, 720, null, null, 1, null, null, 0, 1),
      (7301, 730, null, 'M', 1, null, null, 803, 'I', 1, null, null, 0, 1),
      (7302, 730, null, 'C', 2, null, 700, null, null, 1, null, null, 0, 1),
      (8001, 800, null, 'M', 1, null, null, 804, 'I', 1, 'UN', null, 0, 1);
    insert into olven_ven.ordem_venda (id_ordem_venda, codigo_empresa) values (900, 1), (901, 1);
    insert into olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade, id_ficha_tecnica)
      values (9001, 900, 1, 1000, 600), (9011, 901, 1, 1000, null), (9012, 901, 2, 1000, 999);
)";

class FichaTecnica : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        db().execScript(QString::fromUtf8(kCadastros));
    }

    // A statement's one value as UTF-8 text, so that a failure prints it readably.
    std::string text(const QString& sql) { return db().scalar(sql).toString().toStdString(); }

    // The message a statement is refused with; "accepted" when it runs.
    std::string refusal(const QString& sql)
    {
        try {
            db().exec(sql);
        } catch (const db::DatabaseError& e) {
            return e.serverMessage().toStdString();
        }
        return "accepted";
    }

    // An order of company 1 on a line, optionally serving a sales order.
    void ordem(int id, int linha = 10, const char* ordemVenda = "null")
    {
        db().exec(QStringLiteral("insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
                                 " data_programacao, id_ordem_venda) values (%1, 1, %2, '2026-03-10', %3)")
                      .arg(id)
                      .arg(linha)
                      .arg(QLatin1String(ordemVenda)));
    }

    // The automatic inputs of an order bound to a record (0: none), "product material
    // planned/theoretical" in product and material order.
    std::string insumos(int ordem, int encerramento = 0)
    {
        return text(QStringLiteral("select coalesce(string_agg(concat(sequencial_produto, ' ', codigo_material, ' ',"
                                   "   trim_scale(consumo_previsto), '/', trim_scale(consumo_teorico)), ', '"
                                   "   order by sequencial_produto, codigo_material, id_item_tabela_pcp_insumo), '')"
                                   "  from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = %1 and origem = 'A'"
                                   "   and coalesce(id_tabela_pcp_encerramento, 0) = %2")
                        .arg(ordem)
                        .arg(encerramento));
    }

    // Every input row of the order as it stands, for comparing before and after.
    std::string snapshot(int ordem)
    {
        return text(QStringLiteral("select coalesce(string_agg(n::text, E'\\n' order by n.id_item_tabela_pcp_insumo), '')"
                                   "  from olven_pcp.item_tabela_pcp_insumo n where n.id_tabela_pcp = %1")
                        .arg(ordem));
    }
};

} // namespace

// Per unit of a sheet's product, per material: groups lead to their children (nested too) with
// factor 1, components open their sheet, and each line's quantity counts over its own sheet's FATOR.
TEST_F(FichaTecnica, ExplosionFollowsGroupsAndComponents)
{
    struct Case {
        int ficha;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {100, "701 0.74, 801 0.04, 802 0.03, 803 0.016, 804 0.008",
         "groups (one inside another), a component over its own FATOR, the same material on two paths"},
        {200, "701 0.8, 803 0.02, 804 0.01", "a component sheet on its own"},
        {300, "702 1, 801 0.05", "plain lines"},
        {600, "801 0.1", "another sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(text(QStringLiteral("select string_agg(concat(codigo_material, ' ', trim_scale(q)), ', ' order by codigo_material)"
                                      "  from (select codigo_material, sum(quantidade_unitaria) q"
                                      "          from pkg_tabela_pcp.explosao_ficha_tecnica(array[%1]) group by 1) x")
                           .arg(c.ficha)),
                  c.expected);
    }

    // The first line of a material gives its attributes: 802 comes first as packaging from group
    // EMBALAGENS (no unit of its own, no requisition, may change), before the SECUNDARIA line.
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat_ws(' ', id_ficha_tecnica_item, especie, coalesce(codigo_unidade_medida, '-'),"
                                  "   requisicao, permite_alteracao), ', ' order by ordem)"
                                  "  from pkg_tabela_pcp.explosao_ficha_tecnica(array[100]) where codigo_material = 802")),
              "1003 E - 0 1, 1007 I UN 1 0");

    struct Cycle {
        int ficha;
        const char* message;
    };
    const Cycle cycles[] = {
        {700, "A Ficha Técnica 700 - CICLO A é componente de si mesma (pelo componente da Ficha Técnica 710 - CICLO B)."},
        {720, "A Ficha Técnica 720 - CICLO PROPRIO é componente de si mesma (pelo componente da Ficha Técnica 720 - CICLO PROPRIO)."},
        {730, "A Ficha Técnica 700 - CICLO A é componente de si mesma (pelo componente da Ficha Técnica 710 - CICLO B)."},
    };
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(c.ficha);
        EXPECT_EQ(refusal(QStringLiteral("select count(*) from pkg_tabela_pcp.explosao_ficha_tecnica(array[%1])").arg(c.ficha)),
                  std::string(c.message) + " Por favor verifique.");
    }
}

// The inputs an item's sheet gives, from its planned and produced bases: weight, box and
// hand-moved items, sheets per KG, per CX and per unit, the sales order's sheet.
TEST_F(FichaTecnica, InputsFollowEachKindOfItem)
{
    struct Case {
        int id;
        const char* why;
        const char* setup; // the order's items and lots; the order exists on line 10 (sales order: ov)
        const char* ov;
        const char* expected;
    };
    const Case cases[] = {
        {1, "weight item on a KG sheet: produced = summed weight of produced, not cancelled lots",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir) values (11, 1, 1, 'P', 500);"
         "insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso, producao, cancelado) values"
         "  (11, 1, 100, 1, 0), (11, 1, 150, 1, 0), (11, 1, 999, 1, 1), (11, 1, 777, 0, 0);",
         "null", "1 701 370/185, 1 801 20/10, 1 802 15/7.5, 1 803 8/4, 1 804 4/2"},
        {2, "box item on a KG sheet: planned boxes times CX, produced weight",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir) values (21, 2, 2, 'U', 10);"
         "insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso) values (21, 2, 18), (21, 2, 21);",
         "null", "2 702 200/39, 2 801 10/1.95"},
        {3, "box item on a sheet per CX: boxes planned, labels counted",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir) values (31, 3, 3, 'U', 7);"
         "insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso) values (31, 3, 5), (31, 3, 5), (31, 3, 5);",
         "null", "3 802 7/3"},
        {4, "box item on a sheet per unit: planned and counted boxes times CX",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir) values (41, 4, 8, 'U', 2);"
         "insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso) values (41, 8, 5), (41, 8, 5), (41, 8, 5);",
         "null", "8 804 24/36"},
        {5, "product moved by hand: the item's produced quantity, its lots ignored",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir, quantidade_produzida) values (51, 5, 4, 'P', 50, 30);"
         "insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso) values (51, 4, 1000);",
         "null", "4 803 5/3"},
        {6, "the sheet of the item's own sales order",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir, id_ordem_venda) values (61, 6, 1, 'P', 500, 900);",
         "null", "1 801 50/0"},
        {7, "the sheet of the order's sales order",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir) values (71, 7, 1, 'P', 500);",
         "900", "1 801 50/0"},
        {8, "the item's own sales order gives no sheet (none, or one that does not exist): the product's",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir, id_ordem_venda) values (81, 8, 1, 'P', 100, 901), (82, 8, 2, 'P', 100, 901);",
         "900", "1 701 74/0, 1 801 4/0, 1 802 3/0, 1 803 1.6/0, 1 804 0.8/0, 2 702 100/0, 2 801 5/0"},
        {9, "two items of one product add up; products without a sheet give nothing",
         "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
         "  quantidade_produzir) values (91, 9, 3, 'U', 1), (92, 9, 3, 'U', 2), (93, 9, 5, 'P', 10), (94, 9, 6, 'P', 10);",
         "null", "3 802 3/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ordem(c.id, 10, c.ov);
        db().execScript(QString::fromLatin1(c.setup));
        db().exec(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(%1)").arg(c.id));
        EXPECT_EQ(insumos(c.id), c.expected);
    }

    // The attributes of the inputs: unit, requisition, change permission and species from the
    // first sheet line (else the material's unit); the line's warehouse and cost object; the
    // account from the inputs' account table; the session user; automatic origin.
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat_ws(' ', codigo_material, codigo_unidade_medida, requisicao,"
                                  "   permite_alteracao, especie, codigo_almoxarifado, codigo_objeto_custo,"
                                  "   codigo_conta_contabil, descartar, coalesce(consumo_real::text, '-'), insumo_rastreado,"
                                  "   usuario = session_user, origem), ', ' order by codigo_material)"
                                  "  from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp in (1, 2) and sequencial_produto in (1, 2)"
                                  "   and codigo_material in (702, 801, 802)")),
              "702 KG 0 0 M 10 500 3003 0 - 0 t A, 801 UN 1 0 E 10 500 3001 0 - 0 t A, "
                             "801 UN 1 0 E 10 500 3001 0 - 0 t A, 802 UN 0 1 E 10 500 3003 0 - 0 t A");

    // A box item whose sheet has no CX conversion is refused, naming the sheet and the product.
    ordem(10);
    db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                             " tipo_unidade_medida, quantidade_produzir) values (101, 10, 1, 'U', 3)"));
    EXPECT_EQ(refusal(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(10)")),
              "A Ficha Técnica 100 - LINGUICA do produto 6001 - LINGUICA não possui a conversão da unidade CX, "
                             "necessária para itens em caixas. Por favor verifique.");
    // A sheet that comes back through its components is refused by name.
    db().exec(QStringLiteral("update olven_ven.produto set id_ficha_tecnica = 730 where sequencial_produto = 1"));
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp set tipo_unidade_medida = 'P' where id_item_tabela_pcp = 101"));
    EXPECT_EQ(refusal(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(10)")),
              "A Ficha Técnica 700 - CICLO A é componente de si mesma (pelo componente da Ficha Técnica 710 - "
                             "CICLO B). Por favor verifique.");
}

// One product made by two sheets (items with and without a sales order that names another sheet):
// the consumptions of both add up, and a material both sheets name takes its attributes from the
// sheet of the item with the lowest key, whichever sheet that is and however the keys interleave.
TEST_F(FichaTecnica, ItemsOfOneProductOnTwoSheets)
{
    db().execScript(QStringLiteral(
        "insert into olven_ven.ordem_venda (id_ordem_venda, codigo_empresa) values (902, 1);"
        "insert into olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade,"
        "  id_ficha_tecnica) values (9021, 902, 1, 1000, 400);"));
    struct Case {
        int id;
        const char* items; // key, sales order (902: sheet 400, else the product's sheet 100), quantity
        const char* primeira; // material 802's requisition and change permission
    };
    const Case cases[] = {
        {1, "(11, 1, 1, 'P', 10, 902), (12, 1, 1, 'P', 100, null), (13, 1, 1, 'P', 5, 902)", "1 0"},
        {2, "(21, 2, 1, 'P', 100, null), (22, 2, 1, 'P', 10, 902), (23, 2, 1, 'P', 5, 902)", "0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ordem(c.id);
        db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                                 " sequencial_produto, tipo_unidade_medida, quantidade_produzir, id_ordem_venda) values %1")
                      .arg(QLatin1String(c.items)));
        db().exec(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(%1)").arg(c.id));
        EXPECT_EQ(insumos(c.id), "1 701 74/0, 1 801 4/0, 1 802 18/0, 1 803 1.6/0, 1 804 0.8/0");
        EXPECT_EQ(text(QStringLiteral("select concat(requisicao, ' ', permite_alteracao) from olven_pcp.item_tabela_pcp_insumo"
                                      " where id_tabela_pcp = %1 and codigo_material = 802")
                           .arg(c.id)),
                  c.primeira);
    }
}

// Line 30 has its own consumption account and no input warehouse: inputs take the account of the
// line and the material's warehouse. The account table: the most specific row of the company.
TEST_F(FichaTecnica, AccountAndWarehouseOfNewInputs)
{
    ordem(1, 30);
    db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                             " tipo_unidade_medida, quantidade_produzir) values (11, 1, 2, 'P', 10)"));
    db().exec(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1)"));
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat_ws(' ', codigo_material, codigo_almoxarifado, codigo_objeto_custo,"
                                  "   codigo_conta_contabil), ', ' order by codigo_material)"
                                  "  from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 1")),
              "702 20 501 3009, 801 20 501 3009");

    db().execScript(QStringLiteral(R"(
        insert into olven_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial');
        insert into olven_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao) values (4001, 2, '3.1.01', 'Filial');
        insert into olven_pcp.conta_contabil_insumo (id_conta_contabil_insumo, codigo_empresa, codigo_material,
          codigo_objeto_custo, codigo_conta_contabil) values
          (3, 1, 801, 500, 3004), (4, 1, null, 501, 3002), (5, 2, 801, null, 4001);
    )"));
    struct Case {
        const char* material;
        const char* objeto;
        const char* empresa;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {"801", "500", "1", "3004", "material and cost object"},
        {"801", "501", "1", "3001", "the material's row before the cost object's"},
        {"802", "501", "1", "3002", "the cost object's row"},
        {"802", "500", "1", "3003", "the company's own row"},
        {"801", "null", "1", "3001", "no cost object: the material's row"},
        {"802", "null", "1", "3003", "no cost object, another material: the company's"},
        {"801", "500", "2", "4001", "another company's rows"},
        {"802", "500", "2", "0", "no row covers it"},
        {"801", "500", "3", "0", "a company without rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(text(QStringLiteral("select pkg_tabela_pcp.conta_contabil_insumo(%1, %2, %3)")
                           .arg(QLatin1String(c.material), QLatin1String(c.objeto), QLatin1String(c.empresa))),
                  c.expected);
    }
}

// A rebuild changes only the two computed columns of the rows it made: what the user set on them
// stays, manual inputs stay untouched, rows keep their keys, and an unchanged order writes nothing.
TEST_F(FichaTecnica, ARebuildKeepsWhatUsersSet)
{
    ordem(1);
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 2, 'P', 100);
        select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1);
        -- The user discards the box, changes species, requisition, warehouse, account, cost object and
        -- the previous values, types a real consumption and marks the fat as traced; adds a manual input.
        update olven_pcp.item_tabela_pcp_insumo set descartar = 1, especie = 'I', requisicao = 0, codigo_almoxarifado = 20,
               codigo_conta_contabil = 3002, codigo_objeto_custo = 501, codigo_almoxarifado_anterior = 10,
               codigo_objeto_custo_anterior = 500, consumo_real = 4.5, usuario = 'OUTRO'
         where id_tabela_pcp = 1 and codigo_material = 801;
        update olven_pcp.item_tabela_pcp_insumo set insumo_rastreado = 1 where id_tabela_pcp = 1 and codigo_material = 702;
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
          codigo_material, origem, consumo_previsto, consumo_teorico, consumo_real, requisicao)
          values (900, 1, 2, 801, 'M', 1, 2, 3, 1);
    )"));
    const QString usuario = QStringLiteral("select string_agg(concat_ws(' ', id_item_tabela_pcp_insumo, codigo_material, descartar,"
                                           "   especie, requisicao, codigo_almoxarifado, codigo_conta_contabil, codigo_objeto_custo,"
                                           "   codigo_almoxarifado_anterior, codigo_objeto_custo_anterior, consumo_real, usuario,"
                                           "   insumo_rastreado), ', ' order by id_item_tabela_pcp_insumo)"
                                           "  from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 1 and origem = 'A'");
    const std::string before = text(usuario);
    const QString manual = QStringLiteral("select concat_ws(' ', consumo_previsto, consumo_teorico, consumo_real, origem)"
                                          "  from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 900");
    EXPECT_EQ(insumos(1), "2 702 100/0, 2 801 5/0");

    // A second automatic row of the same product and material (left by an earlier version) goes.
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
          codigo_material, origem, consumo_previsto, consumo_teorico) values (901, 1, 2, 702, 'A', 9, 9);
        update olven_pcp.item_tabela_pcp set quantidade_produzir = 300 where id_item_tabela_pcp = 11;
        insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso) values (11, 2, 40);
        select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1);
    )"));
    EXPECT_EQ(insumos(1), "2 702 300/40, 2 801 15/2");
    EXPECT_EQ(text(usuario), before) << "same rows, same keys, users' columns as they were";
    EXPECT_EQ(text(manual), "1.000000 2.000000 3.000000 M");

    // Nothing changed: nothing is written.
    const QString versions = QStringLiteral("select string_agg(xmin::text, ',' order by id_item_tabela_pcp_insumo)"
                                            "  from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 1");
    const std::string written = text(versions);
    db().exec(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1)"));
    EXPECT_EQ(text(versions), written);
}

// Rows the items no longer give (a deleted item, a line taken off a sheet, a second row of the same
// product and material) go, unless they hold real consumption or traced entries: those stay with
// both computed columns 0. Manual rows stay.
TEST_F(FichaTecnica, RowsNoLongerDerivedGo)
{
    ordem(1);
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 2, 'P', 100), (12, 1, 4, 'P', 50), (13, 1, 3, 'U', 10);
        select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1);
        -- an old second row of the box of product 2, and a manual input of product 4
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
          codigo_material, origem, consumo_previsto, consumo_teorico) values
          (900, 1, 2, 801, 'A', 7, 7), (901, 1, 4, 803, 'M', 1, 1);
        -- product 2's fat has a real consumption, product 4's salt a traced entry
        update olven_pcp.item_tabela_pcp_insumo set consumo_real = 0 where id_tabela_pcp = 1 and codigo_material = 702;
        insert into olven_pcp.entrada_insumos_rastreados (id_entrada_insumos_rastreados, id_item_tabela_pcp_insumo, quantidade)
          select 1, id_item_tabela_pcp_insumo, 2 from olven_pcp.item_tabela_pcp_insumo
           where id_tabela_pcp = 1 and codigo_material = 803 and origem = 'A';
    )"));
    EXPECT_EQ(insumos(1), "2 702 100/0, 2 801 5/0, 2 801 7/7, 3 802 10/0, 4 803 5/0");

    db().execScript(QStringLiteral(R"(
        delete from olven_pcp.item_tabela_pcp where id_item_tabela_pcp in (11, 12);
        delete from olven_pcp.ficha_tecnica_item where id_ficha_tecnica_item = 4001;
        insert into olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, codigo_material,
          especie, quantidade) values (4002, 400, 'M', 2, 804, 'I', 2);
        select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1);
    )"));
    EXPECT_EQ(insumos(1), "2 702 0/0, 3 804 20/0, 4 803 0/0");
    EXPECT_EQ(text(QStringLiteral("select count(*) from olven_pcp.entrada_insumos_rastreados")), "1");
    EXPECT_EQ(text(QStringLiteral("select string_agg(id_item_tabela_pcp_insumo::text, ',') from olven_pcp.item_tabela_pcp_insumo"
                                  " where origem = 'M'")),
              "901");
}

// Closing records split the order: an E record takes the lots produced after the day of the
// previous record up to its own day, with no planned consumption; the F record takes the rest of
// the order, late-dated lots included, so that the records add up to the order. The order's
// unbound manual inputs go to the record computed. A closing then consumes the requisitioned, not
// discarded inputs of its record: real consumption, else theoretical.
TEST_F(FichaTecnica, ClosingRecordsAddUpToTheOrder)
{
    ordem(1);
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 2, 'P', 100), (12, 1, 3, 'U', 10), (13, 1, 4, 'P', 50);
        update olven_pcp.item_tabela_pcp set quantidade_produzida = 20 where id_item_tabela_pcp = 13;
        insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso, data_producao) values
          (11, 2, 10, '2026-03-30 06:00'), (11, 2, 12, '2026-03-31 23:30'), (11, 2, 14, '2026-04-01 00:00'),
          (12, 3, 1, '2026-03-31 10:00'), (12, 3, 1, '2026-04-15 10:00'), (12, 3, 1, '2026-04-29 10:00');
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
          codigo_material, origem, requisicao, consumo_real) values (900, 1, 2, 803, 'M', 1, 0.5);
        insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
          tipo_encerramento) values (1, 1, '2026-03-31', 'E');
        select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 1);
    )"));
    EXPECT_EQ(insumos(1, 1), "2 702 0/22, 2 801 0/1.1, 3 802 0/1");
    EXPECT_EQ(text(QStringLiteral("select id_tabela_pcp_encerramento from olven_pcp.item_tabela_pcp_insumo"
                                  " where id_item_tabela_pcp_insumo = 900")),
              "1")
        << "the manual input goes to the record";

    db().execScript(QStringLiteral(R"(
        update olven_pcp.tabela_pcp_encerramento set data_fechamento = '2026-04-01', usuario_fechamento = 'SUPERVISOR'
         where id_tabela_pcp_encerramento = 1;
        insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
          tipo_encerramento) values (2, 1, '2026-04-30', 'E');
        -- a lot dated within the first record's days, recorded after it was computed
        insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso, data_producao) values
          (11, 2, 100, '2026-03-20 10:00');
        select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 1);
        select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 2);
    )"));
    EXPECT_EQ(insumos(1, 2), "2 702 0/14, 2 801 0/0.7, 3 802 0/2");
    EXPECT_EQ(insumos(1, 1), "2 702 0/22, 2 801 0/1.1, 3 802 0/1") << "a closed record keeps its inputs";

    db().execScript(QStringLiteral(R"(
        update olven_pcp.tabela_pcp_encerramento set data_fechamento = '2026-05-01', usuario_fechamento = 'SUPERVISOR'
         where id_tabela_pcp_encerramento = 2;
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
          codigo_material, origem, requisicao, consumo_real) values (901, 1, 3, 804, 'M', 1, 3);
        insert into olven_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso, data_producao) values
          (11, 2, 4, '2026-05-03 10:00');
        update olven_pcp.tabela_pcp set situacao = 'C', data_encerramento = '2026-05-04 17:00' where id_tabela_pcp = 1;
        insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
          tipo_encerramento) values (3, 1, '2026-05-04', 'F');
        select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 3);
        select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 1, 3);
    )"));
    // The order: planned 100 kg of 2, 10 boxes of 3, 50 kg of 4; produced 140 kg of 2, 3 boxes of 3,
    // 20 kg of 4 by hand. 702 x1, 801 x0.05 per kg of 2; 802 x1 per box of 3; 803 x0.1 per kg of 4.
    EXPECT_EQ(insumos(1, 3), "2 702 100/104, 2 801 5/5.2, 3 802 10/0, 4 803 5/2");
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat(sequencial_produto, ' ', codigo_material, ' ', trim_scale(p), '/',"
                                  "   trim_scale(t)), ', ' order by sequencial_produto, codigo_material)"
                                  "  from (select sequencial_produto, codigo_material, sum(consumo_previsto) p,"
                                  "               sum(consumo_teorico) t from olven_pcp.item_tabela_pcp_insumo"
                                  "         where id_tabela_pcp = 1 and origem = 'A' group by 1, 2) x")),
              "2 702 100/140, 2 801 5/7, 3 802 10/3, 4 803 5/2")
        << "the records add up to the order";
    EXPECT_EQ(text(QStringLiteral("select id_tabela_pcp_encerramento from olven_pcp.item_tabela_pcp_insumo"
                                  " where id_item_tabela_pcp_insumo = 901")),
              "3");

    // What closing record 3 consumes: requisitioned (the fat's sheet line asks for none), not
    // discarded inputs, real consumption where typed, else theoretical.
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp_insumo set descartar = 1"
                             " where id_tabela_pcp_encerramento = 3 and codigo_material = 803 and origem = 'A'"));
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat(codigo_material, ' ', codigo_almoxarifado, ' ',"
                                  "   trim_scale(coalesce(consumo_real, consumo_teorico))), ', '"
                                  "   order by codigo_material, consumo_real nulls first)"
                                  "  from olven_pcp.item_tabela_pcp_insumo"
                                  " where id_tabela_pcp_encerramento = 3 and requisicao = 1 and descartar = 0")),
              "801 10 5.2, 802 10 0, 804  3");
}

// Closed or consumption-finalized orders and records keep their inputs, manual bindings included.
TEST_F(FichaTecnica, FrozenStagesKeepTheirInputs)
{
    struct Case {
        const char* freeze;
        const char* call;
        const char* why;
    };
    const Case cases[] = {
        {"update olven_pcp.tabela_pcp set data_fechamento = '2026-03-12', usuario_fechamento = 'SUPERVISOR'",
         "select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1)", "closed order"},
        {"update olven_pcp.tabela_pcp set data_finalizacao_consumo = '2026-03-12'",
         "select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1)", "finalized consumption"},
        {"update olven_pcp.tabela_pcp set data_fechamento = '2026-03-12', usuario_fechamento = 'SUPERVISOR'",
         "select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 1)", "closed order, partial routine"},
        {"update olven_pcp.tabela_pcp_encerramento set data_fechamento = '2026-03-12', usuario_fechamento = 'SUPERVISOR'",
         "select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 1)", "closed record"},
        {"update olven_pcp.tabela_pcp_encerramento set data_finalizacao_consumo = '2026-03-12'",
         "select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 1)", "record with finalized consumption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        db().execScript(QStringLiteral(R"(
            delete from olven_pcp.item_tabela_pcp_insumo;
            delete from olven_pcp.tabela_pcp_encerramento;
            delete from olven_pcp.tabela_pcp;
            insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_encerramento)
              values (1, 1, 10, '2026-03-11');
            insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
              tipo_encerramento) values (1, 1, '2026-03-11', 'F');
            insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
              quantidade_produzir) values (11, 1, 2, 'P', 100);
            insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
              codigo_material, origem, consumo_previsto, consumo_teorico, id_tabela_pcp_encerramento) values
              (900, 1, 2, 801, 'A', 1, 1, null), (901, 1, 2, 801, 'A', 2, 2, 1), (902, 1, 2, 803, 'M', 3, 3, null);
        )"));
        db().exec(QString::fromLatin1(c.freeze));
        const std::string before = snapshot(1);
        db().exec(QString::fromLatin1(c.call));
        EXPECT_EQ(snapshot(1), before);
    }
}

TEST_F(FichaTecnica, Refusals)
{
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao) values (1, 1, 10), (2, 1, 10);
        insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
          tipo_encerramento) values (5, 2, '2026-03-31', 'E'), (6, 1, '2026-03-31', 'E');
    )"));
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consumido(3)", "Ordem de Produção 3 não encontrada."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consumido(null)", "Ordem de Produção (nula) não encontrada."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(3, 0, 5)", "Ordem de Produção 3 não encontrada."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(3)", "Ordem de Produção 3 não encontrada."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 5)",
         "O encerramento 5 é da Ordem de Produção 2, não da Ordem de Produção 1."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 7)", "Encerramento 7 da Ordem de Produção 1 não encontrado."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1, 1)",
         "A Ordem de Produção 1 não está encerrada: os insumos do encerramento da produção não podem ser calculados."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 1, 6)",
         "A Ordem de Produção 1 não está encerrada: os insumos do encerramento da produção não podem ser calculados."},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1, 0)", "accepted"},
        {"select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 6)", "accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(refusal(QString::fromLatin1(c.call)), c.message);
    }
}

// What the raw materials and inputs tabs list before regenerating: the codes of the order's item
// products without a sheet, once each, in code order.
TEST_F(FichaTecnica, ProductsWithoutSheet)
{
    ordem(1, 10, "901");
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
          id_ordem_venda) values (11, 1, 6, 1, null), (12, 1, 5, 1, null), (13, 1, 1, 1, null), (14, 1, 5, 1, 900),
          (15, 1, 2, 1, null);
    )"));
    EXPECT_EQ(text(QStringLiteral("select string_agg(codigo_produto, ', ') from pkg_tabela_pcp.produtos_sem_ficha_tecnica(1)")),
              "6005, 6006");
    db().exec(QStringLiteral("update olven_ven.ordem_venda_item set id_ficha_tecnica = 300 where id_ordem_venda_item = 9012"));
    db().exec(QStringLiteral("update olven_ven.produto set id_ficha_tecnica = 500 where sequencial_produto = 6"));
    db().exec(QStringLiteral("insert into olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto,"
                             " quantidade, id_ficha_tecnica) values (9002, 900, 5, 10, 500)"));
    EXPECT_EQ(text(QStringLiteral("select string_agg(codigo_produto, ', ') from pkg_tabela_pcp.produtos_sem_ficha_tecnica(1)")),
              "6005")
        << "item 14's sales order gives product 5 a sheet; item 12 still has none";
}

// An application user (a planner) runs the routines with the rights the module has.
TEST_F(FichaTecnica, APlannerRunsTheRoutines)
{
    ordem(1);
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) values (1, 'CUSTO MEDIO', 'CMP');
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 2, 'P', 100);
        insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
          tipo_encerramento) values (1, 1, '2026-03-31', 'F');
    )"));
    test::ApplicationUser planner(db(), QStringLiteral("PLANEJADOR_FT"));
    auto session = openSession(QStringLiteral("Planner"), planner.name(), planner.password());
    session->exec(QStringLiteral("set role olven_user"));
    for (const char* sql : {"select pkg_tabela_pcp.calc_ficha_tecnica_consumido(1)",
                            "select pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(1, 0, 1)",
                            "select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1)",
                            "select pkg_tabela_pcp.conta_contabil_insumo(801, 500, 1)",
                            "select * from pkg_tabela_pcp.produtos_sem_ficha_tecnica(1)"}) {
        SCOPED_TRACE(sql);
        EXPECT_NO_THROW(session->exec(QString::fromLatin1(sql)));
    }
    session.reset();
    EXPECT_EQ(insumos(1), "2 702 100/0, 2 801 5/0");
    EXPECT_EQ(insumos(1, 1), "2 702 100/0, 2 801 5/0");
    EXPECT_EQ(text(QStringLiteral("select string_agg(distinct usuario, ',') from olven_pcp.item_tabela_pcp_insumo")),
              planner.name().toStdString());
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', sequencial_produto, trim_scale(quantidade), usuario)"
                                  "  from olven_pcp.ordem_producao")),
              "72 100 " + planner.name().toStdString());
}

// Raw materials from the sheets' raw-material lines (species M): created, updated in place and
// deleted, only ever on the rows the routine generated; what the user entered stays the user's.
TEST_F(FichaTecnica, RawMaterialsFollowTheItems)
{
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) values
          (1, 'NOTA FISCAL', 'NF'), (2, 'CUSTO MEDIO', 'CMP'), (3, 'CUSTO MEDIO 2', 'CMP');
        insert into olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, certificado_sanitario)
          values (40, 1, 'CERT-40');
        insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,
          id_recepcao_produto, turno1, turno3) values (1, 1, 10, '2026-03-10', 40, 1, 1);
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 1, 'P', 500), (12, 1, 2, 'P', 100), (13, 1, 3, 'U', 4);
        -- the user's raw material of product 73 (its origin is the order's first) and a leftover of product 72
        insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,
          sequencial_produto, quantidade, sobra) values (1, 1, 1, 1, 73, 50, 0), (2, 1, 1, 3, 72, 5, 1);
        select setval('olven_pcp.sq_ordem_producao', 100);
    )"));
    const QString linhas = QStringLiteral(
        "select string_agg(concat_ws(' ', id_ordem_producao, sequencial_produto, trim_scale(quantidade), gerada_ficha_tecnica),"
        "   ', ' order by id_ordem_producao) from olven_pcp.ordem_producao where id_tabela_pcp = 1");

    // 701 x0.74 per kg of product 1 gives product 71; 702 x1 per kg of product 2 gives 72, the
    // first of its two products. Product 3's sheet has no raw material.
    db().exec(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1)"));
    EXPECT_EQ(text(linhas), "1 73 50 0, 2 72 5 0, 101 71 370 1, 102 72 100 1");
    // The defaults of a new raw material: company, schedule date, situation, user, origin of the
    // order's first raw material, reception and certificate, the company's SIF, shifts; the
    // process of the first sheet line (line with stages), the product's unit (line keeps units).
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', codigo_empresa, data, situacao, usuario = session_user, id_procedencia,"
                                  "   id_recepcao_produto, numero_certificado, sif, turno1, turno2, turno3, turno4, sobra,"
                                  "   ignora_pesagem_conferencia, ignora_leitura_etiqueta, id_processo, codigo_unidade_medida)"
                                  "  from olven_pcp.ordem_producao where id_ordem_producao = 101")),
              "1 2026-03-10 00:00:00 P t 1 40 CERT-40 123 1 0 1 0 0 0 0 2 KG");

    // Updating: only the quantity of the generated row changes; what the user set on it stays.
    db().execScript(QStringLiteral(R"(
        update olven_pcp.ordem_producao set id_procedencia = 2, observacao = 'lote do fornecedor A' where id_ordem_producao = 101;
        update olven_pcp.item_tabela_pcp set quantidade_produzir = 1000 where id_item_tabela_pcp = 11;
        update olven_pcp.ordem_producao set quantidade = 60 where id_ordem_producao = 1;
        select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1);
    )"));
    EXPECT_EQ(text(linhas), "1 73 60 0, 2 72 5 0, 101 71 740 1, 102 72 100 1");
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', id_procedencia, observacao) from olven_pcp.ordem_producao"
                                  " where id_ordem_producao = 101")),
              "2 lote do fornecedor A");
    const QString versions = QStringLiteral("select string_agg(xmin::text, ',' order by id_ordem_producao)"
                                            "  from olven_pcp.ordem_producao where id_tabela_pcp = 1");
    const std::string written = text(versions);
    db().exec(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1)"));
    EXPECT_EQ(text(versions), written) << "nothing changed, nothing written";

    // Deleting: a generated row no longer derived goes, unless weighings or slaughter lots hang on
    // it; the user's rows stay whatever the items say.
    db().execScript(QStringLiteral(R"(
        insert into olven_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa) values (1, 1);
        insert into olven_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado, numero_lote, data_abate)
          values (1, 1, 1, 15, '2026-03-09');
        insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,
          sequencial_produto, quantidade, gerada_ficha_tecnica) values (201, 1, 1, 2, 72, 1, 1), (202, 1, 1, 2, 71, 1, 1);
        insert into olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, peso) values (1, 101, 250);
        insert into olven_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_lote_abate) values (1, 202, 1);
        delete from olven_pcp.item_tabela_pcp where id_item_tabela_pcp in (11, 12, 13);
        select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1);
    )"));
    EXPECT_EQ(text(linhas), "1 73 60 0, 2 72 5 0, 101 71 0 1, 202 71 0 1");

    // A product the user entered as a raw material is the user's: no generated row beside it.
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,
          sequencial_produto, quantidade) values (3, 1, 1, 1, 71, 8);
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (14, 1, 1, 'P', 100), (15, 1, 2, 'P', 30);
        select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1);
    )"));
    EXPECT_EQ(text(linhas), "1 73 60 0, 2 72 5 0, 3 71 8 0, 101 71 0 1, 103 72 30 1, 202 71 0 1");
}

// Defaults that depend on the line and the order, and the origin when the order has none.
TEST_F(FichaTecnica, RawMaterialDefaultsOfOtherLines)
{
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) values
          (1, 'NOTA FISCAL', 'NF'), (3, 'CUSTO MEDIO', 'CMP'), (2, 'CUSTO MEDIO ANTIGO', 'CMP');
        insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, operacao)
          values (1, 1, 30, 'T', 'R');
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 2, 'P', 10);
        select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(1);
    )"));
    // Hanging carcass reprocessing ignores label reading; no stages, no units on line 30; no raw
    // material with an origin yet: the first origin at weighted average cost.
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', sequencial_produto, trim_scale(quantidade), id_procedencia,"
                                  "   ignora_leitura_etiqueta, coalesce(id_processo::text, '-'),"
                                  "   coalesce(codigo_unidade_medida, '-'), coalesce(data::text, '-'), turno1)"
                                  "  from olven_pcp.ordem_producao where id_tabela_pcp = 1")),
              "72 10 2 1 - - - 0");
}

TEST_F(FichaTecnica, RawMaterialRefusals)
{
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_fechamento, usuario_fechamento)
          values (1, 1, 10, null, null), (2, 1, 10, '2026-03-12', 'SUPERVISOR'), (3, 1, 20, null, null), (4, 1, 10, null, null);
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,
          quantidade_produzir) values (11, 1, 2, 'P', 10), (21, 2, 2, 'P', 10), (31, 3, 2, 'P', 10), (41, 4, 3, 'U', 1);
    )"));
    struct Step {
        const char* setup;
        int ordem;
        const char* message;
    };
    const Step steps[] = {
        {"", 1,
         "Não foi possível gerar as Matérias-Primas da Ordem de Produção 1: nenhuma matéria-prima da ordem tem Procedência e "
         "não há Procedência cadastrada com custo médio ponderado (CMP)."},
        {"", 4, "accepted"}, // nothing to create, no origin needed
        {"insert into olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) values (1, 'CUSTO MEDIO', 'CMP')", 1,
         "accepted"},
        {"", 2, "A Ordem de Produção 2 está fechada: as Matérias-Primas não podem ser atualizadas."},
        {"", 3,
         "A Linha de Produção 20 - DESOSSA MIX utiliza Mix de Corte: as Matérias-Primas da Ordem de Produção 3 vêm do mix, não "
         "da Ficha Técnica."},
        {"insert into olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, codigo_material,"
         " especie, quantidade) values (3003, 300, 'M', 3, 709, 'M', 1)",
         1, "A matéria-prima 709 - SEM PRODUTO da Ficha Técnica 300 - HAMBURGUER não está vinculada a nenhum produto. Por favor verifique."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        if (*s.setup) db().exec(QString::fromLatin1(s.setup));
        EXPECT_EQ(refusal(QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(%1)").arg(s.ordem)), s.message);
    }
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat(id_tabela_pcp, ' ', sequencial_produto, ' ', trim_scale(quantidade)), ', ')"
                                  "  from olven_pcp.ordem_producao")),
              "1 72 10")
        << "only the accepted run wrote";
}

// The day's theoretical consumption: every order of the company scheduled that day, neither
// cancelled nor closed, gets its automatic inputs recomputed; other days, companies and stages
// keep theirs.
TEST_F(FichaTecnica, TheoreticalConsumptionOfTheDay)
{
    db().execScript(QStringLiteral(
        "insert into olven_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial');"
        "insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)"
        "  values (40, 2, 'FILIAL', 'E');"
        "insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,"
        "  data_fechamento) values"
        "  (1, 1, 10, 'A', '2026-03-10 08:00', null), (2, 1, 10, 'X', '2026-03-10 09:00', null),"
        "  (3, 1, 10, 'C', '2026-03-10 10:00', '2026-03-10 18:00'), (4, 1, 10, 'A', '2026-03-11 08:00', null),"
        "  (5, 2, 40, 'A', '2026-03-10 08:00', null);"
        "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tipo_unidade_medida,"
        "  quantidade_produzir, quantidade_produzida) select 10 + g, g, 4, 'P', 50, 30 from generate_series(1, 5) g;"));
    db().exec(QStringLiteral("select pkg_ficha_tecnica.consumo_teorico(1, timestamp '2026-03-10 00:00')"));
    for (int ordem : {1, 2, 3, 4, 5}) EXPECT_EQ(insumos(ordem), ordem == 1 ? "4 803 5/3" : "") << ordem;
    EXPECT_NE(refusal(QStringLiteral("select pkg_ficha_tecnica.consumo_teorico(null, null)")), "accepted");
}

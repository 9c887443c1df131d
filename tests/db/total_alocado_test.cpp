// pkg_ordem_venda.total_alocado: how much of a product the production orders already took on for
// a sales order, as the order items tab and the item editor read it.
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

class TotalAlocado : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the database exists before the data script.
        test::DatabaseTest::SetUp();
        // Sales orders 700, 800 and 810. Orders of company 1: 10 (none of its own), 20 (serves
        // 700), 30 (serves 700, cancelled); of company 2: 40 (none, concluded), 50 (serves 700,
        // awaiting approval).
        db().execScript(QStringLiteral(R"(
            insert into olven_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz'), (2, 'Filial'), (3, 'Sem ordens');
            insert into olven_mat.unidade_medida values ('KG', 'Quilograma');
            insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida)
              values (601, 'PICANHA', 'P', 'KG'), (602, 'FRALDINHA', 'P', 'KG'), (603, 'MAMINHA', 'P', 'KG');
            insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material)
              values (1, '6001', 'PICANHA', 601), (2, '6002', 'FRALDINHA', 602), (3, '6003', 'MAMINHA', 603);
            insert into olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao)
              values (700, 1, 'OV 700'), (800, 1, 'OV 800'), (810, 2, 'OV 810');
            insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, id_ordem_venda) values
              (10, 1, 'A', null), (20, 1, 'P', 700), (30, 1, 'X', 700), (40, 2, 'C', null), (50, 2, 'W', 700);
            insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,
              id_ordem_venda, quantidade_produzir) values
              (101, 10, 1, 1, 700, 100),      -- its own sales order
              (102, 10, 1, 2, 700, 7),        -- its own, another product
              (103, 10, 1, 1, null, 1000),    -- no sales order at all
              (201, 20, 1, 1, null, 20),      -- the order's sales order
              (202, 20, 1, 1, 800, 3000),     -- its own sales order before the order's
              (203, 20, 1, 1, null, null),    -- the order's, no quantity
              (204, 20, 1, 2, 810, null),     -- its own, no quantity
              (301, 30, 1, 1, null, 50000),   -- cancelled order
              (302, 30, 1, 1, 700, 60000),    -- cancelled order, its own sales order
              (401, 40, 2, 1, 700, 4),        -- another company
              (501, 50, 2, 1, null, 0.5),     -- another company, the order's sales order
              (502, 50, 2, 3, 800, 9);        -- another company, its own sales order
        )"));
    }

    // The routine's result, as text so that a failure shows it; "null" when it gave none.
    QString total(const db::Variant& ordemVenda, const db::Variant& produto, const db::Variant& empresa)
    {
        // trim_scale drops trailing zeros, so 124.500 compares as "124.5". coalesce turns a NULL
        // result into "null", which differs from "0".
        return db().scalar(QStringLiteral("select coalesce(trim_scale(pkg_ordem_venda.total_alocado(:ov, :produto, :empresa))::text,"
                                          " 'null')"),
                           {{QStringLiteral("ov"), ordemVenda},
                            {QStringLiteral("produto"), produto},
                            {QStringLiteral("empresa"), empresa}})
            .toString();
    }
};

} // namespace

TEST_F(TotalAlocado, SumsTheItemsServingTheSalesOrder)
{
    // Each case gives the sales order, product and company passed to the routine, the expected
    // total, and why. Take 700, product 1, company 0: 101 (100) + 401 (4) + 201 (20) + 501 (0.5) =
    // 124.5. Item 203 has no quantity. Item 202 counts for 800, and 301 and 302 drop out because
    // order 30 is 'X'.
    struct Case {
        db::Variant ordemVenda, produto, empresa;
        const char* expected;
        const char* why;
    };
    // A default Variant, bound as a null parameter.
    const db::Variant none;
    const Case cases[] = {
        {700, 1, 0, "124.5", "own (101, 401), the order's (201, 501, 203 without quantity); any company"},
        {700, 1, 1, "120", "company 1: 101 and 201"},
        {700, 1, 2, "4.5", "company 2: 401 and 501"},
        {700, 1, 3, "0", "a company without orders"},
        {700, 2, 0, "7", "another product of the same sales order"},
        {700, 3, 0, "0", "a product no item of the sales order makes"},
        {800, 1, 0, "3000", "the item's own sales order, not its order's"},
        {800, 1, 2, "0", "that item is of company 1"},
        {800, 3, 2, "9", "own sales order of an order that serves another"},
        {810, 2, 0, "0", "its only item has no quantity"},
        {900, 1, 0, "0", "a sales order nothing serves"},
        {none, 1, 0, "0", "no sales order"},
        {700, none, 0, "0", "no product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(total(c.ordemVenda, c.produto, c.empresa), QString::fromLatin1(c.expected));
    }
}

// The result follows the orders and items as they are now: a cancelled order stops counting, an
// item that gives up its own sales order counts for its order's, a reactivated order counts again.
TEST_F(TotalAlocado, FollowsCancellingAndMovingItems)
{
    // The steps build on one another. Cancelling order 20 leaves only 101 (100) for 700 and drops
    // 202 from 800 (0). Reactivating it restores 120 and 3000. Clearing 202's own sales order
    // makes it count for its order's 700: 120 + 3000 = 3120. Reactivating order 30 adds 301 and
    // 302: 3120 + 50000 + 60000 = 113120. Moving order 30 to 800 takes 301 with it, while 302
    // keeps its own 700: 63120 and 50000.
    struct Step {
        const char* sql;
        const char* ov700; // company 1, product 1
        const char* ov800;
    };
    // "select 1" changes nothing, so the first step checks the starting totals.
    const Step steps[] = {
        {"select 1", "120", "3000"},
        {"update olven_pcp.tabela_pcp set situacao = 'X' where id_tabela_pcp = 20", "100", "0"},
        {"update olven_pcp.tabela_pcp set situacao = 'A' where id_tabela_pcp = 20", "120", "3000"},
        {"update olven_pcp.item_tabela_pcp set id_ordem_venda = null where id_item_tabela_pcp = 202", "3120", "0"},
        {"update olven_pcp.tabela_pcp set situacao = 'A' where id_tabela_pcp = 30", "113120", "0"},
        {"update olven_pcp.tabela_pcp set id_ordem_venda = 800 where id_tabela_pcp = 30", "63120", "50000"},
    };
    // Each step's change stays in place, and both totals are read after it for company 1 and
    // product 1.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sql);
        db().exec(QString::fromLatin1(s.sql));
        EXPECT_EQ(total(700, 1, 1), QString::fromLatin1(s.ov700));
        EXPECT_EQ(total(800, 1, 1), QString::fromLatin1(s.ov800));
    }
}

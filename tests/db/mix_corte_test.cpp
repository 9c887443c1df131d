// pkg_tabela_pcp.atualizar_produtos_mix: an order's items and raw materials regenerated from the
// mixes of cuts it is to produce.
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Company 1, line 20 using the mix of cuts, line 10 not. Mixes per unit:
//   1 TRASEIRO A: items 1 x0.2, 2 x0.3; raw material 71 x1 (process 1)
//   2 TRASEIRO B: items 2 x0.1, 3 x0.5; raw material 71 x1 (process 2)
// Product 1 has a sheet taking 1 box (801) per KG, so its items consume inputs.
const char* const kCadastros = R"(
    insert into olven_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Matriz', '123');
    insert into olven_mat.unidade_medida values ('KG', 'Quilograma'), ('UN', 'Unidade');
    insert into olven_pcp.processo (id_processo, descricao) values (1, 'DESOSSA'), (2, 'REFILE');
    insert into olven_pcp.procedencia (id_procedencia, descricao) values (1, 'PROPRIA'), (2, 'TERCEIROS');
    insert into olven_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao)
      values (1, 1, 11, 'LOTE 11', 'PR'), (2, 1, 12, 'LOTE 12', 'PR');
    insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo,
      utiliza_mix_corte, informar_qtde_pecas, data_producao_igual_program) values
      (10, 1, 'EMBUTIDOS', 'E', 0, 0, 0), (20, 1, 'DESOSSA MIX', 'D', 1, 1, 1);
    insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) values
      (601, 'PICANHA', 'P', 'KG'), (602, 'ALCATRA', 'P', 'KG'), (603, 'MAMINHA', 'P', 'KG'),
      (701, 'TRASEIRO', 'M', 'KG'), (702, 'DIANTEIRO', 'M', 'KG'), (801, 'CAIXA', 'E', 'UN');
    insert into olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, codigo_unidade_medida, fator)
      values (100, 1, 'PICANHA', 'P', 'KG', 1);
    insert into olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, codigo_material,
      especie, quantidade, codigo_unidade_medida, permite_alteracao, requisicao)
      values (1001, 100, 'M', 1, 801, 'E', 1, 'UN', 0, 1);
    insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,
      id_ficha_tecnica) values
      (1, '6001', 'PICANHA', 601, 'KG', 100), (2, '6002', 'ALCATRA', 602, 'KG', null),
      (3, '6003', 'MAMINHA', 603, 'KG', null), (71, '7001', 'TRASEIRO', 701, 'KG', null),
      (72, '7002', 'DIANTEIRO', 702, 'KG', null);
    insert into olven_pcp.mix_corte (id_mix_corte, codigo_empresa, descricao) values (1, 1, 'TRASEIRO A'), (2, 1, 'TRASEIRO B');
    insert into olven_pcp.mix_corte_item (id_mix_corte_item, id_mix_corte, tipo, sequencial_produto, fator, id_processo) values
      (11, 1, 'I', 1, 0.2, null), (12, 1, 'I', 2, 0.3, null), (13, 1, 'M', 71, 1, 1),
      (21, 2, 'I', 2, 0.1, null), (22, 2, 'I', 3, 0.5, null), (23, 2, 'M', 71, 1, 2);
    insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, turno2)
      values (10, 1, 20, '2026-03-10', 1), (11, 1, 10, '2026-03-10', 0);
    insert into olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte, id_procedencia,
      id_parametro_lote, data_abate, quantidade_programada) values
      (501, 10, 1, 1, 1, '2026-03-01', 100), (502, 10, 2, 2, 2, '2026-03-02', 50);
)";

class MixCorte : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        db().execScript(QString::fromUtf8(kCadastros));
    }

    std::string text(const QString& sql) { return db().scalar(sql).toString().toStdString(); }

    std::string refusal(const QString& sql)
    {
        try {
            db().exec(sql);
        } catch (const db::DatabaseError& e) {
            return e.serverMessage().toStdString();
        }
        return "accepted";
    }

    void regenerar(int ordem = 10)
    {
        db().exec(QStringLiteral("select pkg_tabela_pcp.atualizar_produtos_mix(%1)").arg(ordem));
    }

    // The order's items made by the mixes: "product quantity lot date" in product order.
    std::string itens()
    {
        return text(QStringLiteral(
            "select coalesce(string_agg(concat_ws(' ', sequencial_produto, trim_scale(quantidade_produzir),"
            "   id_parametro_lote, to_char(data_abate, 'DD/MM')), ', ' order by sequencial_produto), '')"
            "  from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10 and gerado_mix_corte = 1"));
    }

    // The order's raw materials made by the mixes: "product quantity lot origin date process".
    std::string materias()
    {
        return text(QStringLiteral(
            "select coalesce(string_agg(concat_ws(' ', sequencial_produto, trim_scale(quantidade), id_parametro_lote,"
            "   id_procedencia, to_char(data_abate, 'DD/MM'), id_processo), ', ' order by sequencial_produto), '')"
            "  from olven_pcp.ordem_producao where id_tabela_pcp = 10 and gerada_mix_corte = 1"));
    }

    // Rows users entered, leftovers included, as they stand.
    std::string doUsuario()
    {
        return text(QStringLiteral(
            "select concat((select string_agg(i::text, E'\\n' order by i.id_item_tabela_pcp)"
            "                 from olven_pcp.item_tabela_pcp i where i.id_tabela_pcp = 10 and i.gerado_mix_corte = 0),"
            "              E'\\n', (select string_agg(m::text, E'\\n' order by m.id_ordem_producao)"
            "                 from olven_pcp.ordem_producao m where m.id_tabela_pcp = 10 and m.gerada_mix_corte = 0))"));
    }
};

} // namespace

// Two mixes sharing an item and a raw material add up; lot, origin and date come from the
// highest mix row; the new rows take the defaults of new items and raw materials; the inputs
// follow the items.
TEST_F(MixCorte, ProductsAddUpOverTheMixes)
{
    regenerar();
    EXPECT_EQ(itens(), "1 20 1 01/03, 2 35 2 02/03, 3 25 2 02/03");
    EXPECT_EQ(materias(), "71 150 2 2 02/03 2");

    EXPECT_EQ(text(QStringLiteral(
                  "select string_agg(concat_ws(' ', situacao, codigo_empresa, tipo_unidade_medida, formato_data_etiqueta,"
                  "   imprime_validade, imprime_rastreabilidade, qtd_minima_pecas, qtd_maxima_pecas, prioridade_producao,"
                  "   to_char(data_producao, 'DD/MM'), turno1, turno2), ', ' order by sequencial_produto)"
                  "  from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10")),
              "A 1 P DD/MM/YYYY 1 1 0 999999999 1 10/03 0 1, A 1 P DD/MM/YYYY 1 1 0 999999999 1 10/03 0 1, "
              "A 1 P DD/MM/YYYY 1 1 0 999999999 1 10/03 0 1");
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', situacao, codigo_empresa, to_char(data, 'DD/MM'), sobra,"
                                  "   ignora_pesagem_conferencia, ignora_leitura_etiqueta, turno1, turno2)"
                                  "  from olven_pcp.ordem_producao where id_tabela_pcp = 10")),
              "P 1 10/03 0 0 0 0 1");
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat(sequencial_produto, ' ', codigo_material, ' ',"
                                  "   trim_scale(consumo_previsto)), ', ') from olven_pcp.item_tabela_pcp_insumo"
                                  " where id_tabela_pcp = 10 and origem = 'A'")),
              "1 801 20");

    // Run again with nothing changed: the same rows, the same keys.
    const std::string chaves = text(QStringLiteral(
        "select string_agg(id_item_tabela_pcp::text, ' ' order by id_item_tabela_pcp) from olven_pcp.item_tabela_pcp"));
    regenerar();
    EXPECT_EQ(text(QStringLiteral("select string_agg(id_item_tabela_pcp::text, ' ' order by id_item_tabela_pcp)"
                                  "  from olven_pcp.item_tabela_pcp")),
              chaves);
    EXPECT_EQ(itens(), "1 20 1 01/03, 2 35 2 02/03, 3 25 2 02/03");
}

// A lowered mix changes the quantity in place: the item keeps its key and what the user set on it;
// a mix row at 0 or below counts 0.
TEST_F(MixCorte, ChangesAreMadeInPlace)
{
    regenerar();
    const std::string antes = text(QStringLiteral(
        "select concat_ws(' ', id_item_tabela_pcp, registro_rotulo, imprime_validade) from olven_pcp.item_tabela_pcp"
        " where id_tabela_pcp = 10 and sequencial_produto = 1"));
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp set registro_rotulo = 'RR 55', imprime_validade = 0"
                             " where id_tabela_pcp = 10 and sequencial_produto = 1"));
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp_mix set quantidade_programada = 50 where id_item_tabela_pcp_mix = 501"));
    regenerar();
    EXPECT_EQ(itens(), "1 10 1 01/03, 2 20 2 02/03, 3 25 2 02/03");
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', id_item_tabela_pcp, registro_rotulo, imprime_validade)"
                                  "  from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10 and sequencial_produto = 1")),
              antes.substr(0, antes.find(' ')) + " RR 55 0");

    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp_mix set quantidade_programada = -5 where id_item_tabela_pcp_mix = 501"));
    regenerar();
    EXPECT_EQ(itens(), "1 0 1 01/03, 2 5 2 02/03, 3 25 2 02/03");
    EXPECT_EQ(materias(), "71 50 2 2 02/03 2");
}

// A mix taken off the order removes what only it asked for, unless production hangs from it;
// rows users entered and leftovers never change.
TEST_F(MixCorte, RemovedMixDropsItsProductsButKeepsProduction)
{
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir)
          values (9001, 10, 2, 7);
        insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto, quantidade, sobra)
          values (9001, 10, 71, 3, 1), (9002, 10, 72, 4, 0);
    )"));
    const std::string usuario = doUsuario();
    regenerar();
    EXPECT_EQ(itens(), "1 20 1 01/03, 2 35 2 02/03, 3 25 2 02/03");
    EXPECT_EQ(doUsuario(), usuario);

    // Labels were produced for product 3: its item stays with nothing to produce.
    db().exec(QStringLiteral("insert into olven_pcp.lote_entrada (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto)"
                             " select 10, id_item_tabela_pcp, 3 from olven_pcp.item_tabela_pcp"
                             "  where id_tabela_pcp = 10 and sequencial_produto = 3 and gerado_mix_corte = 1"));
    db().exec(QStringLiteral("delete from olven_pcp.item_tabela_pcp_mix where id_item_tabela_pcp_mix = 502"));
    regenerar();
    EXPECT_EQ(itens(), "1 20 1 01/03, 2 30 1 01/03, 3 0 2 02/03");
    EXPECT_EQ(materias(), "71 100 1 1 01/03 2") << "the process stays as generated";
    EXPECT_EQ(doUsuario(), usuario);

    // No mix left: the raw material and the items without production go.
    db().exec(QStringLiteral("delete from olven_pcp.item_tabela_pcp_mix where id_tabela_pcp = 10"));
    regenerar();
    EXPECT_EQ(itens(), "3 0 2 02/03");
    EXPECT_EQ(materias(), "");
    EXPECT_EQ(doUsuario(), usuario);
    EXPECT_EQ(text(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 10")), "0");
}

// The orders the regeneration refuses, and an order naming a mix twice.
TEST_F(MixCorte, Refusals)
{
    struct Case {
        const char* preparo;
        int ordem;
        const char* message;
    };
    const Case cases[] = {
        {"", 999, "Ordem de Produção 999 não encontrada."},
        {"", 11, "A Linha de Produção da Ordem de Produção 11 não utiliza Mix de Corte."},
        {"update olven_pcp.tabela_pcp set data_encerramento = '2026-03-11' where id_tabela_pcp = 10", 10,
         "A Ordem de Produção 10 está encerrada: os produtos do Mix de Corte não podem ser atualizados."},
        {"update olven_pcp.tabela_pcp set data_fechamento = '2026-03-12' where id_tabela_pcp = 10", 10,
         "A Ordem de Produção 10 está fechada: os produtos do Mix de Corte não podem ser atualizados."},
        {"update olven_pcp.tabela_pcp set situacao = 'X' where id_tabela_pcp = 10", 10,
         "A Ordem de Produção 10 está cancelada: os produtos do Mix de Corte não podem ser atualizados."},
        {"update olven_pcp.tabela_pcp set liberado = 1 where id_tabela_pcp = 10", 10,
         "A Ordem de Produção 10 está liberada: os produtos do Mix de Corte não podem ser atualizados."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        db().exec(QStringLiteral("update olven_pcp.tabela_pcp set data_encerramento = null, data_fechamento = null,"
                                 " situacao = 'A', liberado = 0"));
        if (*c.preparo)
            db().exec(QString::fromUtf8(c.preparo));
        EXPECT_EQ(refusal(QStringLiteral("select pkg_tabela_pcp.atualizar_produtos_mix(%1)").arg(c.ordem)), c.message);
        EXPECT_EQ(text(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp")), "0");
    }
    EXPECT_NE(refusal(QStringLiteral("insert into olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp,"
                                     " id_mix_corte, quantidade_programada) values (503, 10, 1, 5)")),
              "accepted");
}

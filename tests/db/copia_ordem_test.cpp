// pkg_tabela_pcp.copiar_ordem_producao: copies of orders into new orders of a line, with the items,
// raw materials, inputs and mixes they take, and the products a copy leaves out.
#include "application_user.h"
#include "support/test_database.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Company 1 (SIF 123) and company 2. Lines: 10 deboning (D) and 20 sausages (E, joint production,
// company 2), both the test user's; 30 inactive; 40 not the user's; 50 offal (M).
// Products (family of their group in brackets):
//   1 PICANHA [1]  2 COSTELA [2]  3 CUPIM [2, several families]  4 ACEM (no group)
//   5 SEBO (raw material, never copied from a production order)  6 PATINHO (product line of no
//   production origin)  7 FRALDINHA [1]
// Sheet 100 (product 1): packaging 801 x2 per unit. Sales order 900 holds products 1, 3 and 7.
const char* const kCadastros = R"(
    insert into olven_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Matriz', '123'), (2, 'Filial', '456');
    insert into olven_mat.unidade_medida values ('KG', 'Quilograma'), ('UN', 'Unidade');
    insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,
      producao_conjunta) values
      (10, 1, 'DESOSSA', 'D', 1, 0), (20, 2, 'EMBUTIDOS', 'E', 1, 1), (30, 1, 'DESATIVADA', 'D', 0, 0),
      (40, 1, 'DE OUTROS', 'D', 1, 0), (50, 1, 'MIUDOS', 'M', 1, 0);
    insert into olven_pcp.usuario_linha_producao (usuario, id_linha_producao)
      select btrim(session_user), l from unnest(array[10, 20, 30, 50]) l;
    insert into olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao) values
      (1, 1, 'BOV', 'Bovinos'), (2, 1, 'SUI', 'Suinos');
    insert into olven_pcp.grupo (id_grupo, id_familia, descricao) values (1, 1, 'Cortes bovinos'), (2, 2, 'Cortes suinos');
    insert into olven_ven.linha (sequencial_linha, codigo_linha, descricao, origem) values
      (1, 'CORTES', 'Cortes', 'P'), (2, 'REVENDA', 'Revenda', null);
    insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) values
      (601, 'PICANHA', 'P', 'KG'), (602, 'COSTELA', 'P', 'KG'), (603, 'CUPIM', 'P', 'KG'), (604, 'ACEM', 'P', 'KG'),
      (605, 'SEBO', 'M', 'KG'), (606, 'PATINHO', 'P', 'KG'), (607, 'FRALDINHA', 'P', 'KG'),
      (801, 'CAIXA', 'E', 'UN'), (802, 'FILME', 'E', 'UN'), (803, 'SAL', 'I', 'KG');
    insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha,
      id_grupo, pertence_varias_familias, id_ficha_tecnica) values
      (1, '1001', 'PICANHA', 601, 1, 1, 0, 100), (2, '1002', 'COSTELA', 602, 1, 2, 0, null),
      (3, '1003', 'CUPIM', 603, 1, 2, 1, null), (4, '1004', 'ACEM', 604, 1, null, 0, null),
      (5, '1005', 'SEBO', 605, 1, 1, 0, null), (6, '1006', 'PATINHO', 606, 2, 1, 0, null),
      (7, '1007', 'FRALDINHA', 607, 1, 1, 0, null);
    insert into olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, codigo_unidade_medida, fator)
      values (100, 1, 'PICANHA', 'P', 'KG', 1);
    insert into olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia,
      codigo_material, especie, quantidade) values (1001, 100, 'M', 1, 801, 'E', 2);
    insert into olven_ven.ordem_venda (id_ordem_venda, codigo_empresa) values (900, 1);
    insert into olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade)
      values (9001, 900, 1, 10), (9003, 900, 3, 10), (9007, 900, 7, 10);
    insert into olven_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, nome_alias) values
      (1, 1, 'BALANCA 1'), (2, 1, 'BALANCA 2');
    insert into olven_pec.destino_abate (id_destino_abate, sigla, descricao) values (1, 'MI', 'Mercado interno');
    insert into olven_pcp.mix_corte (id_mix_corte, codigo_empresa, descricao) values (1, 1, 'MIX TRASEIRO');
    insert into olven_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa) values (1, 1);
    insert into olven.config_olven (id_config_olven, utiliza_rendimento) values (1, 0);
)";

// Each test starts from the master data in kCadastros. Copies are found by key, so they are told
// apart from origins by the sequence jump in SetUp.
class CopiaOrdem : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first because it provides the connection that db() returns.
        test::DatabaseTest::SetUp();
        // The master data is loaded again for each test, so cases in different tests never share
        // rows.
        db().execScript(QString::fromUtf8(kCadastros));
        // copies get keys above the origins'
        db().exec(QStringLiteral("select setval('olven_pcp.sq_tabela_pcp', 1000)"));
    }

    // Reads the first column of the first row as std::string, so a failed EXPECT_EQ prints both
    // values readably.
    std::string text(const QString& sql) { return db().scalar(sql).toString().toStdString(); }
    // Reads the first column of the first row as an int.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // An order of line 10 with one item of each product given (with SIF 123) and no children else.
    void ordem(int id, const QList<int>& produtos, const char* extra = "")
    {
        db().exec(QStringLiteral("insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
                                 " descricao, data_programacao, prioridade) values (%1, 1, 10, 'ORIGEM %1',"
                                 " '2026-03-10', 5)")
                      .arg(id));
        // extra is a raw SQL set clause applied after the insert, so it can override any column
        // just written. The empty default skips the update.
        if (*extra) db().exec(QStringLiteral("update olven_pcp.tabela_pcp set %1 where id_tabela_pcp = %2")
                                  .arg(QString::fromUtf8(extra))
                                  .arg(id));
        // Item keys are id*100+n. For example, order 101 with products {1, 2} gets items 10101 and
        // 10102. A product listed twice gets two separate items.
        int n = 0;
        for (int p : produtos)
            db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa,"
                                     " sequencial_produto, quantidade_produzir, tipo_unidade_medida, sif) values (%1, %2, 1, %3, 10, 'P', '123')")
                          .arg(id * 100 + ++n)
                          .arg(id)
                          .arg(p));
    }

    // Runs the copy; its arguments as SQL literals.
    void copia(const QString& ordemId, const QString& linha = QStringLiteral("10"), const QString& quantidade = QStringLiteral("1"),
               const QString& materiaPrima = QStringLiteral("1"),
               const QString& datas = QStringLiteral("'2026-04-02', '2026-04-01', '2026-04-03', %1, '2026-04-04'"))
    {
        // The call takes eight arguments: the order, then five values from datas (production date,
        // slaughter date, scheduling date, line, label date), then the raw-material flag and the
        // copy count. An ordemId of 0 copies this session's orders marked under key 11.
        db().exec(QStringLiteral("select pkg_tabela_pcp.copiar_ordem_producao(%1, %2, %3, %4)")
                      .arg(ordemId, datas.arg(linha), materiaPrima, quantidade));
    }

    // Turns the outcome into a string, so each case compares the server's exact message, or
    // "accepted" when the call succeeds.
    std::string refusal(const QString& ordemId, const QString& linha, const QString& quantidade = QStringLiteral("1"))
    {
        try {
            // Uses the default dates and raw-material flag, so a refusal comes only from the
            // order, the line or the quantity.
            copia(ordemId, linha, quantidade);
        } catch (const db::DatabaseError& e) {
            return e.serverMessage().toStdString();
        }
        return "accepted";
    }

    // The orders created by copies (every order above the origins' ids), in key order.
    QList<int> copias()
    {
        // SetUp moves the sequence to 1000, so copies get keys from 1001 while origins stay in the
        // hundreds. The 'ORIGEM%' filter also leaves out order 1, which has no such description.
        QList<int> ids;
        const db::Result r = db().exec(QStringLiteral("select id_tabela_pcp from olven_pcp.tabela_pcp"
                                                      " where descricao like 'ORIGEM%' and id_tabela_pcp > 999"
                                                      " order by id_tabela_pcp"));
        for (int i = 0; i < r.rowCount(); ++i) ids << r.value(i, 0).toInt();
        return ids;
    }

    // The product codes of an order's items, in code order.
    std::string produtos(int ordemId)
    {
        // Gives '' for an order with no items, so a copy that dropped everything still compares as
        // a string.
        return text(QStringLiteral("select coalesce(string_agg(p.codigo_produto, ' ' order by p.codigo_produto), '')"
                                   "  from olven_pcp.item_tabela_pcp i join olven_ven.produto p using (sequencial_produto)"
                                   " where i.id_tabela_pcp = %1")
                        .arg(ordemId));
    }
};

} // namespace

// Every column of a copied order, copied from its origin or reset, for origins in every stage:
// new, ended, closed, consumption finalized, released with weighing on, on a mother order with a
// reception.
TEST_F(CopiaOrdem, OrderColumnsAreCopiedOrResetWhateverTheOriginsStage)
{
    db().exec(QStringLiteral("insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, prioridade)"
                             " values (1, 2, 20, 7)"));
    // Each stage is applied after comum, so it overrides any column they share and brings the
    // origin to one lifecycle state.
    const char* const estagios[] = {
        "situacao = 'A'",
        "situacao = 'C', data_encerramento = '2026-03-11 10:00'",
        "situacao = 'C', data_encerramento = '2026-03-11', data_fechamento = '2026-03-12', usuario_fechamento = 'ANA'",
        "situacao = 'C', data_encerramento = '2026-03-11', data_finalizacao_consumo = '2026-03-12',"
        " usuario_finalizacao_consumo = 'ANA'",
        "situacao = 'P', liberado = 1, data_liberado = '2026-03-10', usuario_liberado = 'ANA', ativa_entrada = 1,"
        " ativa_saida = 1",
        "situacao = 'W', id_tabela_pcp_mae = 1, id_recepcao_produto = 55",
    };
    // Sets the columns the copy must keep, and also origem, producao_conjunta and creation dates
    // that the copy must replace with the target line's values and the current time.
    const char* const comum =
        "operacao = 'R', justificativa_reprocesso = 'RETRABALHO', id_familia = 1, quantidade = 12.5, id_ordem_venda = 900,"
        " lote_abate_etiqueta = 1, turno1 = 1, turno3 = 1, id_entidade_terceira = 33, finaliza_ordem_automatico = 1,"
        " origem = 'P', producao_conjunta = 0, data_abertura = '2026-01-01', data_criacao = '2026-01-01'";
    // column: what the copy must hold, o being the origin and n the copy
    const std::pair<const char*, const char*> colunas[] = {
        {"descricao", "o.descricao"}, {"operacao", "o.operacao"},
        {"justificativa_reprocesso", "o.justificativa_reprocesso"}, {"id_familia", "o.id_familia"},
        {"quantidade", "o.quantidade"}, {"id_ordem_venda", "o.id_ordem_venda"},
        {"lote_abate_etiqueta", "o.lote_abate_etiqueta"}, {"turno1", "o.turno1"}, {"turno2", "o.turno2"},
        {"turno3", "o.turno3"}, {"turno4", "o.turno4"}, {"id_entidade_terceira", "o.id_entidade_terceira"},
        {"finaliza_ordem_automatico", "o.finaliza_ordem_automatico"},
        {"id_linha_producao", "20"}, {"codigo_empresa", "2"}, {"origem", "'E'"}, {"producao_conjunta", "1"},
        {"situacao", "'A'"}, {"data_programacao", "'2026-04-03'"},
        {"data_abertura", "localtimestamp(0)"}, {"data_criacao", "localtimestamp(0)"},
        {"data_encerramento", "null"}, {"data_fechamento", "null"}, {"usuario_fechamento", "null"},
        {"data_finalizacao_consumo", "null"}, {"usuario_finalizacao_consumo", "null"}, {"liberado", "0"},
        {"data_liberado", "null"}, {"usuario_liberado", "null"}, {"ativa_entrada", "0"}, {"ativa_saida", "0"},
        {"id_recepcao_produto", "null"}, {"id_tabela_pcp_mae", "null"},
    };
    int id = 100;
    int prioridade = 7;
    for (const char* estagio : estagios) {
        SCOPED_TRACE(estagio);
        ++id;
        ordem(id, {1}, comum);
        // The stage runs after ordem has applied comum, so its situacao and dates win.
        db().exec(QStringLiteral("update olven_pcp.tabela_pcp set %1 where id_tabela_pcp = %2").arg(QString::fromUtf8(estagio)).arg(id));
        // Inside one transaction, PostgreSQL's localtimestamp stays at the transaction's start.
        // The expected localtimestamp(0) therefore equals the time the copy stored.
        db().startTransaction(); // the copy opens the order at the transaction's time
        copia(QString::number(id), QStringLiteral("20"));
        // Copies are listed in key order, so the last one is the copy just made.
        const int nova = copias().constLast();
        for (const auto& [coluna, esperado] : colunas) {
            // "is not distinct from" makes null match null, so reset columns expected as null
            // pass.
            const bool igual = db().scalar(QStringLiteral("select (n.%1 is not distinct from %2)::int from olven_pcp.tabela_pcp n,"
                                                          " olven_pcp.tabela_pcp o where n.id_tabela_pcp = %3 and o.id_tabela_pcp = %4")
                                               .arg(QString::fromUtf8(coluna), QString::fromUtf8(esperado))
                                               .arg(nova)
                                               .arg(id))
                                   .toInt() == 1;
            // On a mismatch, prints the copy's actual value, with 'null' for null.
            EXPECT_TRUE(igual) << coluna << " = " << text(QStringLiteral("select coalesce(%1::text, 'null') from olven_pcp.tabela_pcp"
                                                                      " where id_tabela_pcp = %2").arg(QString::fromUtf8(coluna)).arg(nova));
        }
        // Commits so that the next stage opens a new transaction with a new time.
        db().commit();
        EXPECT_EQ(count(QStringLiteral("select prioridade from olven_pcp.tabela_pcp where id_tabela_pcp = %1").arg(nova)), ++prioridade);
    }
    // A deboning line gives its copies origin P.
    copia(QStringLiteral("101"), QStringLiteral("10"));
    // For a line-10 copy, origin, company and joint production come from the target line: P,
    // company 1, no joint production.
    EXPECT_EQ(text(QStringLiteral("select concat(origem, ' ', codigo_empresa, ' ', producao_conjunta) from olven_pcp.tabela_pcp"
                                  " where id_tabela_pcp = %1").arg(copias().constLast())),
              "P 1 0");
}

// The products a copy leaves out: those of repeated items always, the ineligible ones only when a
// single production order is copied. What the copy leaves out is exactly what the screen's two
// questions announce.
TEST_F(CopiaOrdem, ItemsLeaveOutRepeatedAndIneligibleProducts)
{
    // One case per way of choosing which products the copy leaves out.
    struct Caso {
        const char* nome;
        int rendimento;
        const char* ordemExtra; // the origin's family, sales order, line
        bool marcadas;          // copied through key 11
        const char* copiados;
    };
    // The origin always holds products {7,1,2,3,4,5,6,7}, so 1007 is repeated. Take the case of
    // family 1 with yield families on. Family-1 groups hold products 1, 5, 6 and 7. Product 3
    // belongs to several families. Products 2 (family 2) and 4 (no group) drop out. So do 5 (raw
    // material), 6 (line with no production origin) and 7 (repeated), leaving 1001 and 1003. In
    // the marked and offal cases only 1007 drops out.
    const Caso casos[] = {
        {"no yield families", 0, "", false, "1001 1002 1003 1004"},
        {"yield families, order of family 1", 1, "id_familia = 1", false, "1001 1003"},
        {"yield families, order without family", 1, "", false, "1001 1002 1003"},
        {"sales order", 0, "id_ordem_venda = 900", false, "1001 1003"},
        {"sales order and family 1 with yield families", 1, "id_ordem_venda = 900, id_familia = 1", false, "1001 1003"},
        {"marked orders: repeated products only", 1, "id_familia = 1, id_ordem_venda = 900", true,
         "1001 1002 1003 1004 1005 1006"},
        {"offal order: repeated products only", 1, "id_familia = 1, origem = 'M', id_linha_producao = 50", false,
         "1001 1002 1003 1004 1005 1006"},
    };
    int id = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        // The single config row persists across iterations, so every case sets the yield flag
        // itself.
        db().exec(QStringLiteral("update olven.config_olven set utiliza_rendimento = %1").arg(c.rendimento));
        ordem(id, {7, 1, 2, 3, 4, 5, 6, 7}, c.ordemExtra);
        // Marks from the previous case are cleared, so only this case's order is marked.
        db().exec(QStringLiteral("delete from olven.clausula_in"));
        if (c.marcadas) db().exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, %1)").arg(id));
        // With marks, 0 copies the marked orders; otherwise the order's own id is passed.
        const QString argumento = c.marcadas ? QStringLiteral("0") : QString::number(id);

        // What the screen announces, before the copy.
        const std::string anunciados =
            text(QStringLiteral("select coalesce(string_agg(codigo_produto, ' ' order by codigo_produto), '') from ("
                                " select codigo_produto from pkg_tabela_pcp.produtos_repetidos_copia(%1)"
                                " union select codigo_produto from pkg_tabela_pcp.produtos_inelegiveis_copia(%2)) x")
                     .arg(argumento, c.marcadas ? QStringLiteral("0") : QString::number(id)));
        copia(argumento);
        const int nova = copias().constLast();
        EXPECT_EQ(produtos(nova), c.copiados);
        // copied and announced are the origin's products, each in exactly one of the two
        QSet<QString> todos;
        // Each code may appear once across copied and announced. A duplicate means a product was
        // both copied and announced, or announced twice.
        for (const QString& p : QString::fromStdString(produtos(nova) + " " + anunciados).split(u' ', Qt::SkipEmptyParts)) {
            EXPECT_FALSE(todos.contains(p)) << p.toStdString() << " both copied and announced";
            todos.insert(p);
        }
        // Seven is the number of distinct products on the origin (1001 to 1007). So every product
        // is either copied or announced, and none is lost.
        EXPECT_EQ(todos.size(), 7);
    }
}

// The dates come from the call (none stays none); the traceability code is rebuilt from the
// item's SIF and the new slaughter date; the copy has produced nothing yet.
TEST_F(CopiaOrdem, ItemDatesTraceabilityAndProduction)
{
    // Two items are needed so that one can keep its SIF and the other lose it.
    ordem(101, {1, 2});
    // Puts the origin's items into a produced, closed state. The copy must not carry any of this
    // over.
    db().exec(QStringLiteral(
        "update olven_pcp.item_tabela_pcp set situacao = 'C', data_producao = '2026-03-10', data_abate = '2026-03-09',"
        " data_etiqueta = '2026-03-10', rastreabilidade = '0123090326ØØØØ', quantidade_produzida = 8, pecas_produzidas = 3,"
        " quantidade_produzida_pallet = 2, unidade_produzida_pallet = 'U', inicio_producao = '2026-03-10 08:00',"
        " quantidade_produzir = 42, observacao = 'OBS', tara_embalagem = 0.4 where id_tabela_pcp = 101"));
    // The product-2 item loses its SIF, so no traceability code can be rebuilt for its copy.
    db().exec(QStringLiteral("update olven_pcp.item_tabela_pcp set sif = null where sequencial_produto = 2"));

    copia(QStringLiteral("101"), QStringLiteral("20"));
    copia(QStringLiteral("101"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("null, null, '2026-04-03', %1, null"));
    // Copies come back in key order, so novas[0] is the line-20 copy.
    const QList<int> novas = copias();
    ASSERT_EQ(novas.size(), 2);
    // concat_ws skips nulls, so a null date or traceability drops its field instead of showing it.
    // That is why the expected rows differ in length.
    const QString linhas = QStringLiteral(
        "select string_agg(concat_ws(' | ', i.codigo_empresa, i.situacao, to_char(i.data_producao, 'DD/MM'),"
        " to_char(i.data_abate, 'DD/MM'), to_char(i.data_etiqueta, 'DD/MM'), i.rastreabilidade, i.sif,"
        " coalesce(i.quantidade_produzida::text, '-'), coalesce(i.pecas_produzidas::text, '-'),"
        " coalesce(i.quantidade_produzida_pallet::text, '-'), coalesce(i.unidade_produzida_pallet, '-'),"
        " coalesce(i.inicio_producao::text, '-'), trim_scale(i.quantidade_produzir), i.observacao, trim_scale(i.tara_embalagem)),"
        " ' / ' order by i.sequencial_produto) from olven_pcp.item_tabela_pcp i where i.id_tabela_pcp = %1");
    EXPECT_EQ(text(linhas.arg(novas[0])),
              "2 | A | 02/04 | 01/04 | 04/04 | 0123010426ØØØØ | 123 | - | - | - | - | - | 42 | OBS | 0.4 / "
              "2 | A | 02/04 | 01/04 | 04/04 | - | - | - | - | - | 42 | OBS | 0.4");
    // The line-10 copy had null dates, so its rows carry no dates and no traceability code.
    EXPECT_EQ(text(linhas.arg(novas[1])), "1 | A | 123 | - | - | - | - | - | 42 | OBS | 0.4 / 1 | A | - | - | - | - | - | 42 | OBS | 0.4");
    // the origin is untouched
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 101 and situacao = 'C'"
                                   " and quantidade_produzida = 8")),
              2);
}

// Raw materials go with the copy only when asked: every row, leftovers too, with terminals and
// allowed origins, new dates and user, but without lots, weighings, reception or traced item.
TEST_F(CopiaOrdem, RawMaterialsOnlyWhenAsked)
{
    // One order with a single item; the raw-material rows are attached to it next.
    ordem(101, {1});
    // Row 501 has a reception, a lot, a traced item, two terminals, one allowed origin and a
    // deboning weighing. Row 502 is a leftover (sobra 1) with no plate or slaughter date and one
    // terminal.
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia, quantidade,
          placa, data, situacao, usuario, observacao, numero_certificado, data_abate, sif, id_recepcao_produto, id_lote_abate,
          id_linha_producao_abate, sequencial_produto, sobra, ignora_pesagem_conferencia, id_recepcao_item_rastreado, turno2)
        values (501, 101, 1, 1, 100, 'ABC1234', '2026-03-10', 'P', 'ANA', 'PRIMEIRA', 'CERT-9', '2026-03-09', '123', 77, 88,
                 10, 1, 0, 1, 99, 1),
               (502, 101, 1, 1, 20, null, '2026-03-10', 'P', 'ANA', 'SOBRA', 'CERT-1', null, '123', null, null,
                 null, 1, 1, 0, null, 0);
        insert into olven_pcp.ordem_producao_terminal values (901, 501, 1), (902, 501, 2), (903, 502, 2);
        insert into olven_pcp.ordem_producao_procedencia values (901, 501, 1);
        insert into olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, peso) values (1, 501, 101, 30);
    )"));
    // A raw-material flag of 0 gives a copy with no ordem_producao rows.
    copia(QStringLiteral("101"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0"));
    const int sem = copias().constLast();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.ordem_producao where id_tabela_pcp = %1").arg(sem)), 0);

    copia(QStringLiteral("101"), QStringLiteral("20"));
    const int com = copias().constLast();
    // Both rows move to company 2. Their date is the scheduling date (03/04) and their slaughter
    // date the given one (01/04), and the user is the session user. Reception, lot and traced item
    // are cleared. Terminals and allowed origins follow each row, weighings do not. The placa
    // field is missing from row 502 because it is null there. Row 501's certificate comes back
    // empty, while the leftover keeps CERT-1.
    EXPECT_EQ(text(QStringLiteral(
                  "select string_agg(concat_ws(' | ', m.codigo_empresa, m.id_procedencia, trim_scale(m.quantidade), m.placa,"
                  " to_char(m.data, 'DD/MM'), m.situacao, m.usuario = btrim(session_user), m.observacao,"
                  " coalesce(m.numero_certificado, '-'), to_char(m.data_abate, 'DD/MM'), m.sif,"
                  " coalesce(m.id_recepcao_produto::text, '-'), coalesce(m.id_lote_abate::text, '-'),"
                  " coalesce(m.id_recepcao_item_rastreado::text, '-'), m.sobra, m.ignora_pesagem_conferencia, m.turno2,"
                  " (select string_agg(t.id_parametro_balanca::text, ',' order by t.id_parametro_balanca)"
                  "    from olven_pcp.ordem_producao_terminal t where t.id_ordem_producao = m.id_ordem_producao),"
                  " (select count(*) from olven_pcp.ordem_producao_procedencia d where d.id_ordem_producao = m.id_ordem_producao),"
                  " (select count(*) from olven_pec.pesagem_desossa w where w.id_ordem_producao = m.id_ordem_producao)),"
                  " ' / ' order by m.id_ordem_producao) from olven_pcp.ordem_producao m where m.id_tabela_pcp = %1")
                  .arg(com)),
              "2 | 1 | 100 | ABC1234 | 03/04 | P | t | PRIMEIRA | - | 01/04 | 123 | - | - | - | 0 | 1 | 1 | 1,2 | 1 | 0 / "
              "2 | 1 | 20 | 03/04 | P | t | SOBRA | CERT-1 | 01/04 | 123 | - | - | - | 1 | 0 | 0 | 2 | 0 | 0");
}

// Automatic inputs are rebuilt from the sheets for the copied items; manual ones of the order and
// of copied products come with their planned consumption only; mixes come along.
TEST_F(CopiaOrdem, InputsAndMixes)
{
    // With yield on, an order of family 1 keeps only family-1 products, so product 2 is left out
    // of the copy.
    db().exec(QStringLiteral("update olven.config_olven set utiliza_rendimento = 1"));
    ordem(101, {1, 2}, "id_familia = 1");
    // Input 901 is automatic for product 1. 902 is manual for product 1. 903 is manual for the
    // whole order. 904 is manual for product 2, which the copy leaves out.
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
          codigo_material, descartar, requisicao, consumo_previsto, consumo_teorico, consumo_real, codigo_almoxarifado,
          origem, especie, usuario) values
          (901, 101, 1, 801, 1, 1, 99, 50, 49, 7, 'A', 'E', 'ANA'),
          (902, 101, 1, 803, 0, 0, 5, 3, 4, 7, 'M', 'I', 'ANA'),
          (903, 101, null, 802, 0, 1, 6, 2, 2, null, 'M', 'E', 'ANA'),
          (904, 101, 2, 803, 0, 1, 7, 1, 1, null, 'M', 'I', 'ANA');
        insert into olven_pcp.item_tabela_pcp_mix values (901, 101, 1, 1, null, '2026-03-09', 250);
    )"));
    copia(QStringLiteral("101"));
    const int nova = copias().constLast();
    EXPECT_EQ(produtos(nova), "1001");
    // The automatic row comes from sheet 100: 2 boxes per unit times the item's 10 gives 20. The
    // manual rows keep only their planned consumption (5 and 6) and their warehouse. Input 904 is
    // gone with product 2. Ascending order puts the row with a null product last.
    EXPECT_EQ(text(QStringLiteral(
                  "select string_agg(concat_ws(' ', origem, coalesce(sequencial_produto::text, '-'), codigo_material, descartar,"
                  " requisicao, trim_scale(consumo_previsto), coalesce(trim_scale(consumo_teorico)::text, '-'),"
                  " coalesce(consumo_real::text, '-'), coalesce(codigo_almoxarifado::text, '-'), especie,"
                  " usuario = btrim(session_user)), ' / ' order by origem, sequencial_produto, codigo_material)"
                  "  from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = %1")
                  .arg(nova)),
              "A 1 801 0 1 20 0 - - E t / M 1 803 0 0 5 - - 7 I t / M - 802 0 1 6 - - - E t");
    // The mix keeps its cut, origin and planned 250, and takes the new slaughter date.
    EXPECT_EQ(text(QStringLiteral("select concat_ws(' ', id_mix_corte, id_procedencia, to_char(data_abate, 'DD/MM'),"
                                  " trim_scale(quantidade_programada)) from olven_pcp.item_tabela_pcp_mix where id_tabela_pcp = %1")
                       .arg(nova)),
              "1 1 01/04 250");
}

// Three copies of each marked order of this session, in ascending order of the origins, with
// rising priorities on the line; the other session's marks are not copied.
TEST_F(CopiaOrdem, QuantityAndThisSessionsMarkedOrders)
{
    ordem(101, {1});
    ordem(102, {2});
    ordem(103, {3});
    db().exec(QStringLiteral("update olven_pcp.tabela_pcp set prioridade = 9 where id_tabela_pcp = 103"));
    // A mark made in another session must not be copied by this session.
    std::unique_ptr<db::Database> outra = openSession();
    outra->exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 101)"));
    // Marks go in out of order to show that the copy sorts origins ascending. Order 101 is marked
    // only under key 12, so it is not copied.
    db().exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 103), (11, 102), (12, 101)"));

    copia(QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3"));
    // Order 102 is copied three times at priorities 10 to 12, then order 103 at 13 to 15.
    EXPECT_EQ(text(QStringLiteral("select string_agg(concat(descricao, ':', prioridade), ' ' order by id_tabela_pcp)"
                                  "  from olven_pcp.tabela_pcp where id_tabela_pcp > 999")),
              "ORIGEM 102:10 ORIGEM 102:11 ORIGEM 102:12 ORIGEM 103:13 ORIGEM 103:14 ORIGEM 103:15");
    // Each origin has one item, so the six copies hold six items.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp > 999")), 6);
}

// A failure on the third copy leaves nothing of the first two.
TEST_F(CopiaOrdem, AFailureLeavesNothingCopied)
{
    // The origin has items, a raw-material row and a manual input, so any partial copy would leave
    // rows in all four tables.
    ordem(101, {1, 2});
    db().exec(QStringLiteral("insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa,"
                             " quantidade) values (501, 101, 1, 10)"));
    db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp,"
                             " codigo_material, origem) values (901, 101, 803, 'M')"));
    db().execScript(QStringLiteral(R"(
        create function public.recusa_terceira() returns trigger language plpgsql as $$
        begin
          if new.prioridade = 8 then raise exception 'terceira cópia recusada'; end if;
          return new;
        end $$;
        create trigger recusa_terceira before insert on olven_pcp.tabela_pcp
          for each row execute function public.recusa_terceira();
    )"));
    // Row counts of the four tables the copy writes to.
    const QString contagem = QStringLiteral(
        "select concat_ws(' ', (select count(*) from olven_pcp.tabela_pcp), (select count(*) from olven_pcp.item_tabela_pcp),"
        " (select count(*) from olven_pcp.ordem_producao), (select count(*) from olven_pcp.item_tabela_pcp_insumo))");
    const std::string antes = text(contagem);
    // The server message is the trigger's own text.
    EXPECT_EQ(refusal(QStringLiteral("101"), QStringLiteral("10"), QStringLiteral("3")), "terceira cópia recusada");
    // The counts are unchanged, so the first two copies were undone along with the failing call.
    EXPECT_EQ(text(contagem), antes);
    // Two copies stop at priority 7, so the trigger lets them pass.
    copia(QStringLiteral("101"), QStringLiteral("10"), QStringLiteral("2"));
    EXPECT_EQ(copias().size(), 2);
}

// Each refusal compares the server's exact message. A mark on 101 from another session must not
// turn the 0 argument into a copy.
TEST_F(CopiaOrdem, Refusals)
{
    ordem(101, {1});
    // A case holds the order, line and quantity as SQL literals, plus the expected message.
    const struct {
        const char* ordem;
        const char* linha;
        const char* quantidade;
        const char* mensagem;
    } casos[] = {
        {"999", "10", "1", "Ordem de Produção 999 não encontrada."},
        {"0", "10", "1", "Nenhuma Ordem de Produção foi selecionada para a cópia."},
        {"101", "77", "1", "Linha de Produção 77 não existe, está desativada ou não é permitida ao usuário."},
        {"101", "30", "1", "Linha de Produção 30 não existe, está desativada ou não é permitida ao usuário."},
        {"101", "40", "1", "Linha de Produção 40 não existe, está desativada ou não é permitida ao usuário."},
        {"101", "null", "1", "Linha de Produção (nula) não existe, está desativada ou não é permitida ao usuário."},
        {"101", "10", "0", "Quantidade de cópias inválida (0): informe um número inteiro a partir de 1."},
        {"101", "10", "null", "Quantidade de cópias inválida (nula): informe um número inteiro a partir de 1."},
        {"101", "10", "1.5", "Quantidade de cópias inválida (1.5): informe um número inteiro a partir de 1."},
    };
    // key 11 of another session is not this session's
    openSession()->exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 101)"));
    // Every case must fail, so none of them adds an order.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        EXPECT_EQ(refusal(QString::fromUtf8(c.ordem), QString::fromUtf8(c.linha), QString::fromUtf8(c.quantidade)), c.mensagem);
    }
    // a marked order that no longer exists
    db().exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 101), (11, 555)"));
    // Order 101 exists, but a marked order that is missing makes the whole call refuse and name
    // 555.
    EXPECT_EQ(refusal(QStringLiteral("0"), QStringLiteral("10")), "Ordem de Produção 555 não encontrada.");
    // Only the origin 101 remains after all the refusals.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp")), 1);
}

// An application user (a planner) copies with the rights the module has; the line must be his.
TEST_F(CopiaOrdem, APlannerCopiesOrders)
{
    ordem(101, {1, 2});
    // The origin has every child kind the planner's copy must write: raw material, terminal,
    // allowed origin, manual input and mix.
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, quantidade) values (501, 101, 1, 10);
        insert into olven_pcp.ordem_producao_terminal values (901, 501, 1);
        insert into olven_pcp.ordem_producao_procedencia values (901, 501, 1);
        insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material, origem)
          values (901, 101, 803, 'M');
        insert into olven_pcp.item_tabela_pcp_mix values (901, 101, 1, 1, null, null, 5);
    )"));
    // Creates an application user, whose name and password open the planner's session.
    test::ApplicationUser planner(db(), QStringLiteral("PLANEJADOR_CP"));
    auto session = openSession(QStringLiteral("Planner"), planner.name(), planner.password());
    // The planner works through the olven_user role.
    session->exec(QStringLiteral("set role olven_user"));
    // The mark is made in the planner's own session, because marks are read per session.
    session->exec(QStringLiteral("insert into olven.clausula_in (chave, numero) values (11, 101)"));
    try {
        session->exec(QStringLiteral("select pkg_tabela_pcp.copiar_ordem_producao(0, null, null, '2026-04-03', 10, null, 1, 2)"));
        ADD_FAILURE() << "a line that is not the planner's was taken";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.serverMessage().toStdString(),
                  "Linha de Produção 10 não existe, está desativada ou não é permitida ao usuário.");
    }
    db().exec(QStringLiteral("insert into olven_pcp.usuario_linha_producao (usuario, id_linha_producao) values (:u, 10)"),
              {{QStringLiteral("u"), planner.name()}});
    EXPECT_NO_THROW(session->exec(
        QStringLiteral("select pkg_tabela_pcp.copiar_ordem_producao(0, null, null, '2026-04-03', 10, null, 1, 2)")));
    // Closes the planner's session before the counts are read.
    session.reset();
    // The joins repeat rows, so only distinct keys are counted. Two copies hold two items each,
    // one raw-material row each and one mix each, and the raw material's user is the planner.
    EXPECT_EQ(text(QStringLiteral(
                  "select concat_ws(' ', count(distinct t.id_tabela_pcp), count(distinct i.id_item_tabela_pcp),"
                  " count(distinct m.id_ordem_producao), count(distinct x.id_item_tabela_pcp_mix),"
                  " string_agg(distinct m.usuario, ','))"
                  "  from olven_pcp.tabela_pcp t"
                  "  join olven_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp"
                  "  join olven_pcp.ordem_producao m on m.id_tabela_pcp = t.id_tabela_pcp"
                  "  join olven_pcp.item_tabela_pcp_mix x on x.id_tabela_pcp = t.id_tabela_pcp"
                  " where t.id_tabela_pcp > 999")),
              "2 4 2 2 " + planner.name().toStdString());
    // Each copy's raw material brings the origin's one terminal, giving 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.ordem_producao_terminal where id_ordem_producao <> 501")), 2);
    // The origin's manual input has no user, so both matching rows are the copies', owned by the
    // planner.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where origem = 'M'"
                                   " and usuario = '%1'").arg(planner.name())), 2);
}

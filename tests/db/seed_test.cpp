// The demo plant and the benchmark data: what pcp-db seed-demo and seed-bench put into a fresh
// database, and that both can run again.
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Runs the pcp-db program against a database by name and counts rows, either through the fixture's
// connection or through a given one.
class Seeds : public test::DatabaseTest {
protected:
    // Runs pcp-db on `dbname` with the given command line; returns its exit code.
    int pcpDb(const QString& dbname, const QStringList& args, QString* err = nullptr)
    {
        // The error output is handed back only when the caller passes a place for it. Checks that
        // expect a refusal leave err null.
        const test::ProgramRun r = test::runPcpDb(dbname, args);
        if (err) *err = r.err;
        return r.code;
    }

    // Used for counts and also for nextval and max results. The second overload queries another
    // database's connection.
    qint64 count(const QString& sql) { return db().scalar(sql).toInt(); }
    qint64 count(db::Database& d, const QString& sql) { return d.scalar(sql).toInt(); }
};

// A fingerprint of the benchmark rows that leaves out the day they were seeded.
const char* const kBenchFingerprint =
    "select md5(string_agg(x, '|' order by x)) from ("
    " select concat_ws(',', t.id_tabela_pcp, t.id_linha_producao, t.situacao, t.operacao, t.quantidade, t.prioridade,"
    "        t.liberado, t.id_ordem_venda, extract(day from t.data_programacao - date_trunc('day', localtimestamp(0)))) as x"
    "   from olven_pcp.tabela_pcp t where t.codigo_empresa = 90"
    " union all select concat_ws(',', i.id_item_tabela_pcp, i.id_tabela_pcp, i.sequencial_produto, i.quantidade_produzir,"
    "        i.quantidade_produzida, i.situacao, i.id_ordem_venda)"
    "   from olven_pcp.item_tabela_pcp i where i.codigo_empresa = 90"
    " union all select concat_ws(',', n.id_item_tabela_pcp_insumo, n.codigo_material, n.consumo_previsto, n.consumo_real)"
    "   from olven_pcp.item_tabela_pcp_insumo n where n.id_tabela_pcp >= 50000000"
    " union all select concat_ws(',', v.id_ordem_venda_item, v.id_ordem_venda, v.sequencial_produto, v.quantidade)"
    "   from olven_ven.ordem_venda_item v where v.id_ordem_venda >= 90000000) s";

} // namespace

// Seeds the demo plant and checks it from several sides: the planner's access, line types, order
// situations and dates around today, children, stages, and sequences placed past the demo keys. A
// second run must leave the counts and the stock total unchanged.
TEST_F(Seeds, DemoPlantHasEveryLineTypeAndOrdersInEverySituation)
{
    QString err;
    // pcp-db's error output goes into the failure message when the exit code is not 0.
    ASSERT_EQ(pcpDb(databaseName(), {QStringLiteral("seed-demo")}, &err), 0) << err.toStdString();

    // The planner works for company 1 only, on every active line of it, one of each process type.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(codigo_empresa::text, ',') from olven.empresa_usuario"
                                         " where usuario = 'PLANEJADOR'")).toString(),
              QStringLiteral("1"));
    // Joins the planner's active lines to the companies the planner may use. The distinct process
    // types, sorted and concatenated, must be exactly "BDEIMT".
    EXPECT_EQ(db().scalar(QStringLiteral(
                  "select string_agg(distinct l.tipo_processo, '' order by l.tipo_processo)"
                  "  from olven_pcp.linha_producao l"
                  "  join olven_pcp.usuario_linha_producao u on u.id_linha_producao = l.id_linha_producao"
                  "  join olven.empresa_usuario e on e.codigo_empresa = l.codigo_empresa and e.usuario = u.usuario"
                  " where u.usuario = 'PLANEJADOR' and l.ativa = 1")).toString(),
              QStringLiteral("BDEIMT"));
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.linha_producao_processo")), 10);
    // Three roles that are members of olven_user and have no password stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_authid r where rolname in ('PLANEJADOR', 'SUPERVISOR', 'OPERADOR')"
                                   " and pg_has_role(r.oid, 'olven_user', 'MEMBER') and r.rolpassword is null")), 3);

    // Orders of company 1 around today, in every situation, each with its items; the lines that
    // consume raw material have it, the ones with technical sheets have inputs.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(distinct situacao, '' order by situacao) from olven_pcp.tabela_pcp"
                                         " where codigo_empresa = 1")).toString(),
              QStringLiteral("ACPWX"));
    // The date checks want more than five orders before today, more than five after tomorrow
    // begins, more than five today, and at least one with no scheduled date.
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where codigo_empresa = 1")), 30);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_programacao < date_trunc('day', localtimestamp(0))")), 5);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_programacao > date_trunc('day', localtimestamp(0)) + interval '1 day'")), 5);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_programacao >= date_trunc('day', localtimestamp(0))"
                                   " and data_programacao < date_trunc('day', localtimestamp(0)) + interval '1 day'")), 5);
    EXPECT_GE(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_programacao is null")), 1);
    // Every order has at least one item.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp t where not exists"
                                   " (select 1 from olven_pcp.item_tabela_pcp i where i.id_tabela_pcp = t.id_tabela_pcp)")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp t join olven_pcp.linha_producao l using (id_linha_producao)"
                                   " where l.tipo_processo in ('D', 'T', 'E', 'I') and not exists"
                                   " (select 1 from olven_pcp.ordem_producao m where m.id_tabela_pcp = t.id_tabela_pcp)")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp t join olven_pcp.linha_producao l using (id_linha_producao)"
                                   " where l.tipo_processo in ('D', 'E', 'I') and t.operacao <> 'C' and not exists"
                                   " (select 1 from olven_pcp.item_tabela_pcp_insumo n where n.id_tabela_pcp = t.id_tabela_pcp)")), 0);
    // Stages: closed, ended, running (history open), released, mother orders.
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_fechamento is not null and usuario_fechamento is not null")), 2);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_encerramento is not null and data_fechamento is null")), 2);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.historico_horas_tabela_pcp where data_fim is null")), 2);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where liberado = 1 and data_encerramento is null")), 2);
    // Exactly two distinct mother orders are referenced.
    EXPECT_EQ(count(QStringLiteral("select count(distinct id_tabela_pcp_mae) from olven_pcp.tabela_pcp where id_tabela_pcp_mae is not null")), 2);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pec.lote_abate")), 10);

    // New keys start after the demo rows.
    EXPECT_GT(count(QStringLiteral("select nextval('olven_pcp.sq_tabela_pcp')")),
              count(QStringLiteral("select max(id_tabela_pcp) from olven_pcp.tabela_pcp")));
    EXPECT_GT(count(QStringLiteral("select nextval('olven_pcp.sq_item_tabela_pcp')")),
              count(QStringLiteral("select max(id_item_tabela_pcp) from olven_pcp.item_tabela_pcp")));

    // Seeding again changes nothing.
    const QString before = db().scalar(QStringLiteral(
        "select concat_ws(',', (select count(*) from olven_pcp.tabela_pcp), (select count(*) from olven_pcp.item_tabela_pcp),"
        " (select count(*) from olven_pcp.lote_entrada), (select count(*) from olven_pcp.item_tabela_pcp_insumo),"
        " (select sum(quantidade) from olven_mat.saldo_estoque))")).toString();
    ASSERT_EQ(pcpDb(databaseName(), {QStringLiteral("seed-demo")}, &err), 0) << err.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral(
        "select concat_ws(',', (select count(*) from olven_pcp.tabela_pcp), (select count(*) from olven_pcp.item_tabela_pcp),"
        " (select count(*) from olven_pcp.lote_entrada), (select count(*) from olven_pcp.item_tabela_pcp_insumo),"
        " (select sum(quantidade) from olven_mat.saldo_estoque))")).toString(),
              before);
}

// Seeds 300 benchmark orders with seed 7 under company 90, then checks the counts, the links to
// sales orders, technical sheets, raw material origins and weighings. It then shows that the same
// seed gives the same rows in another database and that another seed gives different ones.
TEST_F(Seeds, BenchmarkDataFollowsTheSeed)
{
    // The seeding rebuilds the item table's indexes: they are the schema's, before and after.
    const QString indexesSql = QStringLiteral("select string_agg(indexdef, '; ' order by indexname) from pg_indexes"
                                              " where schemaname = 'olven_pcp' and tablename = 'item_tabela_pcp'");
    // Index definitions are ordered by name, so the string compares equal after seeding only if
    // each index is back as it was.
    const QString indexes = db().scalar(indexesSql).toString();
    // Makes sure the snapshot holds the schema's indexes before seeding runs.
    ASSERT_TRUE(indexes.contains(QLatin1String("item_tabela_pcp_ordem_venda_idx")));

    QString err;
    ASSERT_EQ(pcpDb(databaseName(), {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("300"),
                                     QStringLiteral("--seed"), QStringLiteral("7")}, &err), 0)
        << err.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where codigo_empresa = 90")), 300);
    // Five items per order: 300 orders give 1500 items. There are 600 input rows on orders with
    // keys at or above 50000000.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where codigo_empresa = 90")), 1500);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp >= 50000000")), 600);
    // The orders span all six process types and five situations.
    EXPECT_EQ(count(QStringLiteral("select count(distinct tipo_processo) from olven_pcp.linha_producao l join olven_pcp.tabela_pcp t"
                                   " using (id_linha_producao) where t.codigo_empresa = 90")), 6);
    EXPECT_EQ(count(QStringLiteral("select count(distinct situacao) from olven_pcp.tabela_pcp where codigo_empresa = 90")), 5);

    // Sales orders: four large ones and three small ones per line (a hundredth of the orders, at
    // least one), each with an item for every product of the lines it serves. Items serve one of
    // them, by their own or their order's; each such sales order has the item's product.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_ven.ordem_venda where codigo_empresa = 90")), 4 + 30);
    // Large orders carry 10 items each and small ones 4: 4 × 10 + 30 × 4 = 160.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_ven.ordem_venda_item v join olven_ven.ordem_venda c"
                                   " using (id_ordem_venda) where c.codigo_empresa = 90")),
              4 * 10 + 30 * 4);
    // Each item serves a sales order, its own or else its order's. That sales order must have an
    // item for the same product in company 90, and no item may break this.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from olven_pcp.item_tabela_pcp i join olven_pcp.tabela_pcp t using (id_tabela_pcp)"
                  " where i.codigo_empresa = 90 and coalesce(i.id_ordem_venda, t.id_ordem_venda) is not null"
                  "   and not exists (select 1 from olven_ven.ordem_venda_item v join olven_ven.ordem_venda c using (id_ordem_venda)"
                  "                    where v.id_ordem_venda = coalesce(i.id_ordem_venda, t.id_ordem_venda)"
                  "                      and v.sequencial_produto = i.sequencial_produto and c.codigo_empresa = 90)")),
              0);
    // Columns: items naming their own sales order, items taking it from their order, items with
    // both, and the distinct served sales orders with keys below 90001000.
    const db::Result servidos = db().exec(QStringLiteral(
        "select count(*) filter (where i.id_ordem_venda is not null),"
        "       count(*) filter (where i.id_ordem_venda is null and t.id_ordem_venda is not null),"
        "       count(*) filter (where i.id_ordem_venda is not null and t.id_ordem_venda is not null),"
        "       count(distinct coalesce(i.id_ordem_venda, t.id_ordem_venda)) filter (where coalesce(i.id_ordem_venda, t.id_ordem_venda) < 90001000)"
        "  from olven_pcp.item_tabela_pcp i join olven_pcp.tabela_pcp t using (id_tabela_pcp) where i.codigo_empresa = 90"));
    // More than a quarter (375) and more than a twentieth (75) of the 1500 items, respectively.
    EXPECT_GT(servidos.value(0, 0).toInt(), 1500 / 4) << "items naming their own sales order";
    EXPECT_GT(servidos.value(0, 1).toInt(), 1500 / 20) << "items serving their order's sales order";
    EXPECT_EQ(servidos.value(0, 2).toInt(), 0) << "items of an order with a sales order name none of their own";
    EXPECT_EQ(servidos.value(0, 3).toInt(), 4) << "every large sales order is served";
    // The seeding left the item table's indexes exactly as the schema defines them.
    EXPECT_EQ(db().scalar(indexesSql).toString(), indexes);

    // Technical sheets: every item's product has one; the seasoning is reached only through the
    // mass, a component inside the product sheet's component; the large sales orders give their
    // items the export variant.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp t"
                                   " cross join lateral pkg_tabela_pcp.produtos_sem_ficha_tecnica(t.id_tabela_pcp)"
                                   " where t.codigo_empresa = 90")),
              0);
    // Exploding from 90101 must reach materials 900206 and 900207 once each, at a path (ordem) of
    // length 6.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pkg_tabela_pcp.explosao_ficha_tecnica(array[90101])"
                                   " where codigo_material in (900206, 900207) and cardinality(ordem) = 6")),
              2);
    // All 40 items of the large sales orders use the sheet 90200 + sequencial_produto − 900000.
    // For example, product 900003 gives sheet 90203.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_ven.ordem_venda_item where id_ordem_venda <= 90000004"
                                   "   and id_ordem_venda >= 90000000 and id_ficha_tecnica = 90200 + sequencial_produto - 900000")),
              4 * 10);

    // Every raw material has its origin (the order editor lists raw materials by it); one in ten
    // is bought from a traced reception item, which then has something left; the deboning ones of
    // the orders that started have their weighings (one typed each), slaughter lot and terminals.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.ordem_producao where codigo_empresa = 90"
                                   " and id_procedencia is null")),
              0);
    // Three receptions for company 90.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_ven.recepcao_produto where codigo_empresa = 90")), 3);
    EXPECT_GT(count(QStringLiteral("select count(*) from olven_pcp.ordem_producao where codigo_empresa = 90"
                                   " and id_recepcao_item_rastreado is not null")),
              0);
    // Entries from a reception item count positive and all others negative. No traced item may end
    // at zero or below. An item with no entries gives a null sum, which the comparison does not
    // count.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from olven_pcp.recepcao_item_rastreado i"
                  " where i.id_recepcao_produto >= 90000000"
                  "   and (select sum(case when e.id_item_recepcao_produto is not null then e.peso else -e.peso end)"
                  "          from olven_pcp.lote_entrada e where e.id_rastreio_origem = i.id_recepcao_item_rastreado) <= 0")),
              0);
    // Columns: production orders weighed, weighings, weighings typed ('M'), lot links, and
    // terminal links. The last two are taken over production order keys at or above 100000000.
    const db::Result pesagens = db().exec(QStringLiteral(
        "select count(distinct m.id_ordem_producao), count(*), count(*) filter (where w.forma_entrada = 'M'),"
        "       (select count(*) from olven_pcp.ordem_producao_lote l where l.id_ordem_producao >= 100000000),"
        "       (select count(*) from olven_pcp.ordem_producao_terminal x where x.id_ordem_producao >= 100000000)"
        "  from olven_pec.pesagem_desossa w join olven_pcp.ordem_producao m using (id_ordem_producao)"
        " where m.codigo_empresa = 90"));
    EXPECT_GT(pesagens.value(0, 0).toInt(), 0);
    // Four weighings, one typed, one lot and two terminals per weighed order. For example, 12
    // orders need 48, 12, 12 and 24.
    EXPECT_EQ(pesagens.value(0, 1).toInt(), 4 * pesagens.value(0, 0).toInt());
    EXPECT_EQ(pesagens.value(0, 2).toInt(), pesagens.value(0, 0).toInt());
    EXPECT_EQ(pesagens.value(0, 3).toInt(), pesagens.value(0, 0).toInt());
    EXPECT_EQ(pesagens.value(0, 4).toInt(), 2 * pesagens.value(0, 0).toInt());
    // The fingerprint of the rows seeded here, to compare with the other database.
    const QString first = db().scalar(QString::fromLatin1(kBenchFingerprint)).toString();

    // The same seed in another database gives the same rows; another seed does not.
    test::ScratchDatabase other;
    // A separate connection to the scratch database, so its rows can be read after each pcp-db run
    // there.
    db::Database o(QStringLiteral("Other"));
    o.setParams(test::connectionParams(other.name()));
    ASSERT_EQ(pcpDb(other.name(), {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("300"),
                                   QStringLiteral("--seed"), QStringLiteral("7")}, &err), 0)
        << err.toStdString();
    // The fingerprint leaves out the seeding day, so runs on different days can still match.
    EXPECT_EQ(o.scalar(QString::fromLatin1(kBenchFingerprint)).toString(), first);
    ASSERT_EQ(pcpDb(other.name(), {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("300"),
                                   QStringLiteral("--seed"), QStringLiteral("8")}, &err), 0)
        << err.toStdString();
    // The different seed yields a different fingerprint.
    EXPECT_NE(o.scalar(QString::fromLatin1(kBenchFingerprint)).toString(), first);
    // Seeding again replaced the earlier benchmark orders instead of adding to them.
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_pcp.tabela_pcp where codigo_empresa = 90")), 300);
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_ven.ordem_venda where codigo_empresa = 90")), 34);
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_ven.ordem_venda_item where id_ordem_venda >= 90000000")), 160);
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_ven.recepcao_produto where codigo_empresa = 90")), 3);
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_pcp.recepcao_item_rastreado where id_recepcao_produto >= 90000000")),
              15);
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_pcp.lote_entrada where id_rastreio_origem >= 900000000")), 45);
    EXPECT_EQ(count(o, QStringLiteral("select count(*) from olven_pec.lote_abate where codigo_empresa = 90")), 731);
    // Closes the connection while the scratch database still exists.
    o.close();

    // A bad order count is refused and leaves nothing behind.
    EXPECT_NE(pcpDb(databaseName(), {QStringLiteral("seed-bench"), QStringLiteral("--orders"), QStringLiteral("0")}), 0);
    // The refused run with 0 orders left the 300 orders seeded earlier in this database.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where codigo_empresa = 90")), 300);
}

// Opening the items of an order of 50 items in the order editor's items tab, as the editor does
// when it shows an order (the tab's AbreDados: its items and the copy source of a new item),
// against the items statement with the same bound values run and read whole with raw libpq.
//
// The benchmark plant of `pcp-db seed-bench` has five items per order, so the benchmark makes its
// own order of 50 items on the first deboning line (a copy of the list's first order there,
// deleted again at the end and before a new one is made): ten serve the sales-order product
// served by the most items of the plant (some thousands), thirty serve other sales orders, ten
// serve none.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...) and must hold the benchmark plant with its sales orders; without it the
// benchmark says so and exits cleanly.
//
// Before measuring, the plan of the items statement is checked: no sequential scan of the items,
// the orders, the entries or the sales orders. Time is wall time per iteration; the ratio is the
// median of pairs run side by side (which goes first alternates).

#include "bench_support.h"
#include "order/TAbaItensProduzir.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <string>

namespace {

using pcp::TAbaItensProduzir;
using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;

constexpr int kLinha = 9001; // the first deboning line of the benchmark plant
constexpr int kPairs = 21;
const char* const kMarca = "Benchmark: ordem de 50 itens";

PGconn* g_raw = nullptr;
TAbaItensProduzir* g_tab = nullptr;
bench::BoundStatement g_stmt;

bool execOk(PGconn* c, const char* sql)
{
    return bench::execOk(c, sql, "itens_bench");
}

std::string scalar(const std::string& sql)
{
    PGresult* r = PQexec(g_raw, sql.c_str());
    std::string v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
    else std::fprintf(stderr, "itens_bench: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

bool apagaOrdem()
{
    return execOk(g_raw, (std::string("DELETE FROM olven_pcp.tabela_pcp WHERE descricao = '") + kMarca + "'").c_str());
}

// The order of 50 items, a copy of order `origem` (same line and day, so that the list shows it).
// Returns its id, or an empty text.
std::string criaOrdem(const std::string& origem)
{
    const std::string sql = R"SQL(
BEGIN;
CREATE TEMP TABLE bench_ordem ON COMMIT DROP AS SELECT * FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = )SQL" + origem + R"SQL(;
UPDATE bench_ordem SET id_tabela_pcp = nextval('olven_pcp.sq_tabela_pcp'), descricao = ')SQL" + kMarca + R"SQL(',
       id_ordem_venda = NULL, situacao = 'A', data_fechamento = NULL;
INSERT INTO olven_pcp.tabela_pcp SELECT * FROM bench_ordem;
-- The sales-order product served by the most items of the plant.
CREATE TEMP TABLE bench_servido ON COMMIT DROP AS
SELECT coalesce(i.id_ordem_venda, t.id_ordem_venda) AS ov, i.sequencial_produto AS produto
  FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)
 WHERE t.codigo_empresa = 90 AND coalesce(i.id_ordem_venda, t.id_ordem_venda) IS NOT NULL
 GROUP BY 1, 2 ORDER BY count(*) DESC LIMIT 1;
CREATE TEMP TABLE bench_itens ON COMMIT DROP AS
(SELECT i.* FROM olven_pcp.item_tabela_pcp i, bench_servido s
  WHERE i.id_ordem_venda = s.ov AND i.sequencial_produto = s.produto ORDER BY i.id_item_tabela_pcp LIMIT 10)
UNION ALL
(SELECT i.* FROM olven_pcp.item_tabela_pcp i, bench_servido s
  WHERE i.id_ordem_venda IS NOT NULL AND i.id_ordem_venda <> s.ov
    AND i.id_tabela_pcp BETWEEN (SELECT min(id_tabela_pcp) FROM olven_pcp.tabela_pcp) AND
                                (SELECT min(id_tabela_pcp) + 2000 FROM olven_pcp.tabela_pcp)
  ORDER BY i.id_item_tabela_pcp LIMIT 30)
UNION ALL
(SELECT i.* FROM olven_pcp.item_tabela_pcp i
  WHERE i.id_ordem_venda IS NULL AND i.id_tabela_pcp >= )SQL" + origem + R"SQL(
  ORDER BY i.id_tabela_pcp, i.id_item_tabela_pcp LIMIT 10);
UPDATE bench_itens SET id_item_tabela_pcp = nextval('olven_pcp.sq_item_tabela_pcp'),
       id_tabela_pcp = (SELECT id_tabela_pcp FROM bench_ordem);
INSERT INTO olven_pcp.item_tabela_pcp SELECT * FROM bench_itens;
COMMIT;
)SQL";
    if (!execOk(g_raw, sql.c_str())) {
        execOk(g_raw, "ROLLBACK");
        return {};
    }
    return scalar(std::string("SELECT id_tabela_pcp FROM olven_pcp.tabela_pcp WHERE descricao = '") + kMarca + "'");
}

int rawRun()
{
    const int rows = bench::readAll(g_raw, g_stmt, "itens_bench");
    if (rows < 0) std::exit(1);
    return rows;
}

// The tab's opening, then every value of every item read through the data set.
int screenRun()
{
    g_tab->AbreDados();
    pcp::db::Query& q = *g_tab->Q_ItemTabelaPCP;
    size_t sum = 0;
    for (q.first(); !q.eof(); q.next())
        for (int c = 0; c < q.fieldCount(); ++c) sum += size_t(q.field(c).value().isNull());
    benchmark::DoNotOptimize(sum);
    return q.rowCount();
}

void BM_Itens_SideBySide(benchmark::State& state)
{
    bench::sideBySide(state, rawRun, screenRun);
    state.counters["rows"] = g_tab->Q_ItemTabelaPCP->rowCount();
}

void BM_Itens_RawLibpq(benchmark::State& state)
{
    for (auto _ : state) rawRun();
}

void BM_Itens_Screen(benchmark::State& state)
{
    for (auto _ : state) screenRun();
}

// The plan of the items statement: every table it reads by index.
bool checkPlan()
{
    PGresult* r = g_stmt.exec(g_raw, "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) ");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "itens_bench: %s\n", PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    bool seq = false;
    std::printf("itens_bench: plan of the items statement:\n");
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString line = QString::fromUtf8(PQgetvalue(r, i, 0));
        std::printf("  %s\n", qPrintable(line));
        for (const char* big : {" on item_tabela_pcp", " on tabela_pcp", " on lote_entrada", " on ordem_venda "})
            seq = seq || (line.contains(QLatin1String("Seq Scan")) && line.contains(QLatin1String(big)));
    }
    PQclear(r);
    if (seq) std::fprintf(stderr, "itens_bench: the items statement reads a large table sequentially\n");
    return !seq;
}

int runScreen()
{
    PGconn* screenConn = PQconnectdb("");
    PQsetClientEncoding(screenConn, "UTF8");
    execOk(screenConn, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(screenConn);
    int rc = 0;
    {
        auto lista = std::make_unique<TF_ProgramacaoOrdemProducao>();
        lista->resize(1280, 800);
        lista->show();
        QCoreApplication::processEvents();
        const int row = lista->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(kLinha)});
        if (row < 0) {
            std::fprintf(stderr, "itens_bench: line %d is not offered to the session user\n", kLinha);
            return 1;
        }
        lista->DBLookupComboBox1->setCurrentIndex(row);
        lista->DBLookupComboBox1CloseUp();
        if (lista->MainTable->isEmpty()) {
            std::fprintf(stderr, "itens_bench: the list of line %d is empty\n", kLinha);
            return 1;
        }
        const std::string origem = lista->MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asString().toStdString();
        const std::string ordem = criaOrdem(origem);
        if (ordem.empty()) return 1;
        lista->B_LocalizaClick();
        if (!lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP"), Variant(std::stoll(ordem)))) {
            std::fprintf(stderr, "itens_bench: order %s is not in the list\n", ordem.c_str());
            apagaOrdem();
            return 1;
        }
        // The editor edits the list's current row, as its opening sets it.
        lista->F_ProgramacaoOrdemProducaoDetalhe->MainTable = lista->MainTable;
        g_tab = lista->F_ProgramacaoOrdemProducaoDetalhe->TabItensProduzir;
        screenRun();
        g_stmt = bench::BoundStatement::of(g_tab->Q_ItemTabelaPCP->sqlText(), *g_tab->Q_ItemTabelaPCP);
        std::printf("itens_bench: order %s, %d items, %s of them on the most served sales-order product\n",
                    ordem.c_str(), g_tab->Q_ItemTabelaPCP->rowCount(),
                    scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.item_tabela_pcp j"
                           " ON j.id_ordem_venda = i.id_ordem_venda AND j.sequencial_produto = i.sequencial_produto"
                           " WHERE i.id_tabela_pcp = " + ordem + " AND j.id_tabela_pcp = " + ordem +
                           " AND i.id_item_tabela_pcp = (SELECT min(id_item_tabela_pcp) FROM olven_pcp.item_tabela_pcp"
                           " WHERE id_tabela_pcp = " + ordem + " AND id_ordem_venda IS NOT NULL)").c_str());
        if (g_tab->Q_ItemTabelaPCP->rowCount() != 50 || !checkPlan()) rc = 1;
        if (rc == 0) {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            auto& c = reporter.counters["BM_Itens_SideBySide/iterations:" + std::to_string(kPairs) + "/manual_time"];
            if (!c.empty())
                std::printf("\nitems tab / raw libpq, side by side (medians of %d pairs): %.2fx (%.1f ms / %.1f ms)\n",
                            kPairs, c["ratio"], c["screen_ms"], c["raw_ms"]);
        }
        g_tab = nullptr;
        apagaOrdem();
    }
    shared.close();
    PQfinish(screenConn);
    return rc;
}

} // namespace

BENCHMARK(BM_Itens_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(kPairs)->UseManualTime();
BENCHMARK(BM_Itens_RawLibpq)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Itens_Screen)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("itens_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long vendas = std::atol(scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90"
                                         " AND id_ordem_venda IS NOT NULL").c_str());
    if (vendas < 1000) {
        std::printf("itens_bench: skipped: the database holds no benchmark plant with sales orders; seed it with "
                    "`pcp-db seed-bench --orders 200000` first\n");
        PQfinish(g_raw);
        return 0;
    }
    int rc = 1;
    if (apagaOrdem() && bench::planejadorDaCarga(g_raw, "itens_bench"))
        rc = runScreen();
    PQfinish(g_raw);
    benchmark::Shutdown();
    return rc;
}

// The technical-sheet routines of pkg_tabela_pcp on the benchmark plant of `pcp-db seed-bench`: an
// order of 100 items (the forty benchmark products, each with a sheet of two groups and two
// components, one of them holding a third; half the items in boxes, a tenth served by a large
// sales order that gives them the export sheet, products moved by hand among them) with 20
// produced lots per item, a closing record of type E and one of type F. Measured, as the screens
// call them (one statement each):
//   - CALC_FICHA_TECNICA_CONSUMIDO recomputing the order's inputs when nothing changed (the call
//     after every stored item), and after a change of every item's quantity and lots;
//   - the same building the inputs from none (every row inserted);
//   - CALC_FICHA_TECNICA_CONSUM_PARC on the F record (the rest of the order after the E record);
//   - CALC_FICHA_TECNICA_MAT_PRIMA regenerating the raw materials.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD,
// ...) and must hold the benchmark plant with its technical sheets; without it the benchmark says
// so and exits cleanly. The order is created under key 49999001 (company 90) before measuring and
// deleted afterwards.
//
// Before measuring, each routine runs a dozen times in one transaction (past the calls after
// which PL/pgSQL may switch to generic plans) and the transaction's statistics are read: no large
// table may have been read by a sequential scan, and (when the session may count routine calls)
// every inner routine must have run once per call, whatever the number of items.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

PGconn* g_conn = nullptr;
const char* const kOrdem = "49999001";

PGresult* exec(const char* sql, bool quiet = false)
{
    PGresult* r = PQexec(g_conn, sql);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
        if (!quiet) std::fprintf(stderr, "ficha_tecnica_bench: %s\n%s\n", PQresultErrorMessage(r), sql);
        PQclear(r);
        return nullptr;
    }
    return r;
}

void run(const char* sql)
{
    PGresult* r = exec(sql);
    if (!r) std::exit(1);
    PQclear(r);
}

std::string scalar(const char* sql)
{
    PGresult* r = exec(sql);
    if (!r) std::exit(1);
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

// The routines as the screens call them.
const char* const kConsumido = "SELECT pkg_tabela_pcp.calc_ficha_tecnica_consumido(49999001, 0)";
const char* const kParcial = "SELECT pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(49999001, 0, 49999002)";
const char* const kMateriaPrima = "SELECT pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(49999001)";

void removeOrder()
{
    run("DELETE FROM olven_pcp.lote_entrada WHERE id_tabela_pcp = 49999001");
    run("DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 49999001");
}

// The order of 100 items with its lots and closing records, from the benchmark products.
void createOrder()
{
    run("BEGIN");
    removeOrder();
    run("INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, origem, descricao, operacao,"
        "  data_programacao, id_linha_producao, id_familia, quantidade, liberado)"
        " VALUES (49999001, 90, 'A', 'E', 'ORDEM DE CARGA DAS FICHAS TÉCNICAS', 'P',"
        "  date_trunc('day', localtimestamp(0)) - interval '40 days', 9005, 9003, 100, 1)");
    run("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,"
        "  situacao, tipo_unidade_medida, quantidade_produzir, quantidade_produzida, id_ordem_venda)"
        " SELECT 4999900100 + i, 49999001, 90, 900001 + i % 40, 'A', CASE WHEN i % 2 = 0 THEN 'U' ELSE 'P' END,"
        "        CASE WHEN i % 2 = 0 THEN 20 + i ELSE 400 + 10 * i END,"
        "        CASE WHEN (i % 40 + 1) % 10 = 0 THEN 100 + i END,"
        "        CASE WHEN i % 10 = 0 AND (i % 40) / 4 IN (0, 4, 8) THEN 90000001 END"
        "   FROM generate_series(0, 99) i");
    run("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso,"
        "  data_producao)"
        " SELECT 90, 49999001, i.id_item_tabela_pcp, i.sequencial_produto, 15 + (i.id_item_tabela_pcp + n) % 10,"
        "        date_trunc('day', localtimestamp(0)) - interval '40 days' + n * interval '1 day'"
        "   FROM olven_pcp.item_tabela_pcp i CROSS JOIN generate_series(1, 20) n WHERE i.id_tabela_pcp = 49999001");
    run("INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        "  tipo_encerramento) VALUES"
        " (49999001, 49999001, date_trunc('day', localtimestamp(0)) - interval '30 days', 'E'),"
        " (49999002, 49999001, date_trunc('day', localtimestamp(0)) - interval '10 days', 'F')");
    run("SELECT pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(49999001, 0, 49999001)");
    run("COMMIT");
    run("ANALYZE olven_pcp.lote_entrada");
}

// A dozen calls of each routine in one transaction: no sequential scan of a large table, and
// every inner routine once per call.
bool checkPlans()
{
    bool ok = true;
    run("BEGIN");
    PGresult* set = exec("SET LOCAL track_functions = 'all'", true);
    const bool countCalls = set != nullptr;
    PQclear(set);
    if (!countCalls) {
        run("ROLLBACK");
        run("BEGIN");
        std::printf("ficha_tecnica_bench: this session may not count routine calls; only table scans are checked\n");
    }
    const char* const counters =
        "SELECT relname, seq_scan, idx_scan FROM pg_stat_xact_user_tables"
        " WHERE relid IN ('olven_pcp.item_tabela_pcp'::regclass, 'olven_pcp.tabela_pcp'::regclass,"
        "                 'olven_pcp.lote_entrada'::regclass, 'olven_pcp.item_tabela_pcp_insumo'::regclass,"
        "                 'olven_pcp.ordem_producao'::regclass, 'olven_ven.ordem_venda_item'::regclass)"
        " ORDER BY relname";
    PGresult* before = exec(counters);
    for (int i = 0; i < 12; ++i)
        for (const char* sql : {kConsumido, kParcial, kMateriaPrima}) run(sql);
    PGresult* after = exec(counters);
    if (!before || !after || PQntuples(before) != PQntuples(after)) {
        std::fprintf(stderr, "ficha_tecnica_bench: no table statistics\n");
        ok = false;
    } else {
        for (int i = 0; i < PQntuples(after); ++i) {
            const long seq = std::atol(PQgetvalue(after, i, 1)) - std::atol(PQgetvalue(before, i, 1));
            const long idx = std::atol(PQgetvalue(after, i, 2)) - std::atol(PQgetvalue(before, i, 2));
            std::printf("ficha_tecnica_bench: %s read %ld times by index, %ld by sequential scan in 36 calls\n",
                        PQgetvalue(after, i, 0), idx, seq);
            if (seq != 0) {
                std::fprintf(stderr, "ficha_tecnica_bench: %s is read by a sequential scan\n", PQgetvalue(after, i, 0));
                ok = false;
            }
        }
    }
    PQclear(before);
    PQclear(after);
    if (countCalls) {
        PGresult* calls = exec("SELECT funcname, calls FROM pg_stat_xact_user_functions"
                               " WHERE schemaname = 'pkg_tabela_pcp' ORDER BY funcname");
        if (!calls) std::exit(1);
        for (int i = 0; i < PQntuples(calls); ++i) {
            const std::string name = PQgetvalue(calls, i, 0);
            const long n = std::atol(PQgetvalue(calls, i, 1));
            std::printf("ficha_tecnica_bench: pkg_tabela_pcp.%s called %ld times\n", name.c_str(), n);
            // conta_contabil_insumo runs once per material of the rows inserted.
            if (n > 36 && name != "conta_contabil_insumo") {
                std::fprintf(stderr, "ficha_tecnica_bench: %s runs more than once per call\n", name.c_str());
                ok = false;
            }
        }
        PQclear(calls);
    }
    run("COMMIT");
    return ok;
}

void BM_Consumido_NothingChanged(benchmark::State& state)
{
    run(kConsumido);
    for (auto _ : state) run(kConsumido);
}

// Every item's quantity and a lot of each item change before each call: every row is updated.
void BM_Consumido_EveryItemChanged(benchmark::State& state)
{
    run(kConsumido);
    long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        run(("UPDATE olven_pcp.item_tabela_pcp SET quantidade_produzir = quantidade_produzir + " + std::to_string(n % 2 ? 1 : -1)
             + " WHERE id_tabela_pcp = 49999001").c_str());
        run(("UPDATE olven_pcp.lote_entrada SET peso = peso + " + std::to_string(n % 2 ? 1 : -1)
             + " WHERE id_tabela_pcp = 49999001"
               " AND data_producao = date_trunc('day', localtimestamp(0)) - interval '21 days'").c_str());
        state.ResumeTiming();
        run(kConsumido);
    }
}

// The order's automatic inputs are deleted before each call: every row is inserted.
void BM_Consumido_FromNone(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        run("DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 49999001 AND origem = 'A'"
            " AND id_tabela_pcp_encerramento IS NULL");
        state.ResumeTiming();
        run(kConsumido);
    }
    state.counters["rows"] = std::atof(scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp_insumo"
                                              " WHERE id_tabela_pcp = 49999001 AND id_tabela_pcp_encerramento IS NULL")
                                           .c_str());
}

void BM_ConsumParc_RecordF(benchmark::State& state)
{
    run(kParcial);
    for (auto _ : state) run(kParcial);
}

void BM_MatPrima_NothingChanged(benchmark::State& state)
{
    run(kMateriaPrima);
    for (auto _ : state) run(kMateriaPrima);
}

} // namespace

BENCHMARK(BM_Consumido_NothingChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Consumido_EveryItemChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Consumido_FromNone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ConsumParc_RecordF)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MatPrima_NothingChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_conn = PQconnectdb("");
    if (PQstatus(g_conn) != CONNECTION_OK) {
        std::printf("ficha_tecnica_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_conn));
        PQfinish(g_conn);
        return 0;
    }
    PGresult* r = PQexec(g_conn, "SELECT (SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90),"
                                 " (SELECT count(*) FROM olven_ven.produto WHERE sequencial_produto BETWEEN 900001 AND 900040"
                                 "    AND id_ficha_tecnica IS NOT NULL)");
    const bool read = PQresultStatus(r) == PGRES_TUPLES_OK;
    const long orders = read ? std::atol(PQgetvalue(r, 0, 0)) : 0;
    const long sheets = read ? std::atol(PQgetvalue(r, 0, 1)) : 0;
    PQclear(r);
    if (orders < 1000 || sheets < 40) {
        std::printf("ficha_tecnica_bench: skipped: the database holds %ld benchmark orders and %ld benchmark products with a"
                    " technical sheet; seed it with this version's `pcp-db seed-bench --orders 200000` first\n",
                    orders, sheets);
        PQfinish(g_conn);
        return 0;
    }
    std::printf("ficha_tecnica_bench: %ld benchmark orders\n", orders);
    createOrder();
    std::printf("ficha_tecnica_bench: order %s: %s items, %s lots\n", kOrdem,
                scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 49999001").c_str(),
                scalar("SELECT count(*) FROM olven_pcp.lote_entrada WHERE id_tabela_pcp = 49999001").c_str());
    const bool ok = checkPlans();
    std::printf("ficha_tecnica_bench: %s automatic inputs (%s of them on the F record), %s generated raw materials\n",
                scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 49999001"
                       " AND origem = 'A'").c_str(),
                scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp_encerramento = 49999002")
                    .c_str(),
                scalar("SELECT count(*) FROM olven_pcp.ordem_producao WHERE id_tabela_pcp = 49999001").c_str());
    if (ok) {
        benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular); // plain text: the figures go into docs
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    run("BEGIN");
    removeOrder();
    run("COMMIT");
    PQfinish(g_conn);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}

// pkg_ordem_venda.total_alocado on the benchmark plant of `pcp-db seed-bench` (200,000 orders,
// 1,000,000 items, nearly half of them serving a sales order): the quantity already scheduled for
// the sales-order product served by the most items (some thousands) and for one served by a single
// item, for every company (0) and for the benchmark company (90), as the order items tab asks it
// once per item row.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...) and must hold the benchmark plant with its sales orders; without it the
// benchmark says so and exits cleanly.
//
// Before measuring, each case is called a dozen times in one transaction (past the calls after
// which PL/pgSQL may switch to a generic plan) and the transaction's own table statistics are
// read: neither the items nor the orders may have been read by a sequential scan. Each result is
// also compared with the same sum written as one plain query.
//
// Time is wall time per call: one round trip, `SELECT pkg_ordem_venda.total_alocado($1, $2, $3)`.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

PGconn* g_conn = nullptr;

struct Case {
    std::string ordemVenda, produto;
    long itens = 0;
};
Case g_shared, g_rare;

PGresult* call(const Case& c, const char* empresa)
{
    const char* values[] = {c.ordemVenda.c_str(), c.produto.c_str(), empresa};
    return PQexecParams(g_conn, "SELECT pkg_ordem_venda.total_alocado($1::numeric, $2::numeric, $3::numeric)", 3,
                        nullptr, values, nullptr, nullptr, 0);
}

std::string value(PGresult* r)
{
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "alocado_bench: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    std::string v = PQgetvalue(r, 0, 0);
    PQclear(r);
    return v;
}

std::string scalar(const char* sql, const std::vector<const char*>& params = {})
{
    return value(PQexecParams(g_conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
}

void run(benchmark::State& state, const Case& c, const char* empresa)
{
    std::string total;
    for (auto _ : state) total = value(call(c, empresa));
    state.counters["items"] = double(c.itens);
    state.SetLabel("total " + total);
}

void BM_TotalAlocado_Shared_AnyCompany(benchmark::State& state) { run(state, g_shared, "0"); }
void BM_TotalAlocado_Shared_Company90(benchmark::State& state) { run(state, g_shared, "90"); }
void BM_TotalAlocado_Rare_AnyCompany(benchmark::State& state) { run(state, g_rare, "0"); }
void BM_TotalAlocado_Rare_Company90(benchmark::State& state) { run(state, g_rare, "90"); }

// The sales-order products served by the most and by the fewest items of the benchmark company.
bool pickCases()
{
    PGresult* r = PQexec(g_conn,
                         "WITH servidos AS ("
                         "  SELECT coalesce(i.id_ordem_venda, t.id_ordem_venda) AS ov, i.sequencial_produto AS produto,"
                         "         count(*) AS itens"
                         "    FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)"
                         "   WHERE t.codigo_empresa = 90 AND coalesce(i.id_ordem_venda, t.id_ordem_venda) IS NOT NULL"
                         "   GROUP BY 1, 2)"
                         "(SELECT ov, produto, itens FROM servidos ORDER BY itens DESC, ov, produto LIMIT 1)"
                         " UNION ALL "
                         "(SELECT ov, produto, itens FROM servidos ORDER BY itens, ov, produto LIMIT 1)");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 2) {
        if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "alocado_bench: %s\n", PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    Case* cases[] = {&g_shared, &g_rare};
    for (int i = 0; i < 2; ++i) {
        cases[i]->ordemVenda = PQgetvalue(r, i, 0);
        cases[i]->produto = PQgetvalue(r, i, 1);
        cases[i]->itens = std::atol(PQgetvalue(r, i, 2));
    }
    PQclear(r);
    return g_shared.itens >= 1000;
}

// Every case gives the plain sum, and a dozen calls of each in one transaction read neither the
// items nor the orders by a sequential scan.
bool checkResultsAndPlans()
{
    bool ok = true;
    for (const Case* c : {&g_shared, &g_rare})
        for (const char* empresa : {"0", "90"}) {
            const std::string got = value(call(*c, empresa));
            const std::string expected = scalar(
                "SELECT coalesce(sum(i.quantidade_produzir), 0)"
                "  FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)"
                " WHERE coalesce(i.id_ordem_venda, t.id_ordem_venda) = $1::numeric AND i.sequencial_produto = $2::numeric"
                "   AND t.situacao <> 'X' AND ($3::numeric = 0 OR t.codigo_empresa = $3::numeric)",
                {c->ordemVenda.c_str(), c->produto.c_str(), empresa});
            std::printf("alocado_bench: sales order %s, product %s (%ld items), company %s: total %s\n",
                        c->ordemVenda.c_str(), c->produto.c_str(), c->itens, empresa, got.c_str());
            if (got != expected) {
                std::fprintf(stderr, "alocado_bench: total_alocado gave %s, the plain sum is %s\n", got.c_str(),
                             expected.c_str());
                ok = false;
            }
        }

    // The transaction's counters may still hold earlier transactions' scans not yet reported
    // (PostgreSQL 15): what counts is their growth over the calls.
    PQclear(PQexec(g_conn, "BEGIN"));
    const char* const counters = "SELECT relname, seq_scan, idx_scan FROM pg_stat_xact_user_tables"
                                 " WHERE relid IN ('olven_pcp.item_tabela_pcp'::regclass, 'olven_pcp.tabela_pcp'::regclass)"
                                 " ORDER BY relname";
    PGresult* before = PQexec(g_conn, counters);
    for (int i = 0; i < 12; ++i)
        for (const Case* c : {&g_shared, &g_rare})
            for (const char* empresa : {"0", "90"}) value(call(*c, empresa));
    PGresult* after = PQexec(g_conn, counters);
    if (PQresultStatus(before) != PGRES_TUPLES_OK || PQresultStatus(after) != PGRES_TUPLES_OK || PQntuples(before) != 2
        || PQntuples(after) != 2) {
        std::fprintf(stderr, "alocado_bench: no table statistics: %s\n", PQresultErrorMessage(after));
        ok = false;
    } else {
        for (int i = 0; i < 2; ++i) {
            const long seq = std::atol(PQgetvalue(after, i, 1)) - std::atol(PQgetvalue(before, i, 1));
            const long idx = std::atol(PQgetvalue(after, i, 2)) - std::atol(PQgetvalue(before, i, 2));
            std::printf("alocado_bench: %s read %ld times by index, %ld by sequential scan in 48 calls\n",
                        PQgetvalue(after, i, 0), idx, seq);
            if (seq != 0 || idx == 0) {
                std::fprintf(stderr, "alocado_bench: %s is not read by index only\n", PQgetvalue(after, i, 0));
                ok = false;
            }
        }
    }
    PQclear(before);
    PQclear(after);
    PQclear(PQexec(g_conn, "COMMIT"));
    return ok;
}

} // namespace

BENCHMARK(BM_TotalAlocado_Shared_AnyCompany)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TotalAlocado_Shared_Company90)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TotalAlocado_Rare_AnyCompany)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TotalAlocado_Rare_Company90)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_conn = PQconnectdb("");
    if (PQstatus(g_conn) != CONNECTION_OK) {
        std::printf("alocado_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_conn));
        PQfinish(g_conn);
        return 0;
    }
    PGresult* r = PQexec(g_conn, "SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90");
    const long orders = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    if (orders < 100000) {
        std::printf("alocado_bench: skipped: the database holds %ld benchmark orders; seed it with "
                    "`pcp-db seed-bench --orders 200000` first\n", orders);
        PQfinish(g_conn);
        return 0;
    }
    if (!pickCases()) {
        std::printf("alocado_bench: skipped: the benchmark items serve no sales order shared by a thousand items; "
                    "seed them again with this version's `pcp-db seed-bench --orders 200000`\n");
        PQfinish(g_conn);
        return 0;
    }
    std::printf("alocado_bench: %ld benchmark orders\n", orders);
    if (!checkResultsAndPlans()) {
        PQfinish(g_conn);
        return 1;
    }

    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular); // plain text: the figures go into docs
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PQfinish(g_conn);
    benchmark::Shutdown();
    return 0;
}

// The copy of production orders (pkg_tabela_pcp.copiar_ordem_producao) on the benchmark plant of
// `pcp-db seed-bench`: 20 orders of the sausage line 9005 marked in this session's key 11, each
// with 50 items (12 products with technical sheets and 38 without), 20 raw materials (each with a
// weighing terminal and an allowed origin) and 200 inputs (those of the sheets, the rest manual,
// of the items and of the order), copied 3 times each onto the same line, with raw materials: 60
// orders with 3,000 items, 1,200 raw materials and 12,000 inputs (the automatic ones built from
// the sheets, the manual ones copied). Measured as the
// copy dialog runs it: one statement; each copy runs in a transaction rolled back afterwards, so
// the data stays the same from one iteration to the next.
//
// Before measuring, one copy runs with the statistics of its transaction read: no large table
// (over 10,000 rows) may be read by a sequential scan, and every routine the copy calls must run once per copied order
// (none per row).
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD,
// ...) and must hold the benchmark plant; without it the benchmark says so and exits cleanly. The
// orders are created under keys 49998001-49998020 before measuring and deleted afterwards, with
// the products 49998101-49998138 and the session user's permission on line 9005 when the
// benchmark had to give it.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>

namespace {

PGconn* g_conn = nullptr;
bool g_permissao = false; // the benchmark gave the session user line 9005

PGresult* exec(const char* sql, bool quiet = false)
{
    PGresult* r = PQexec(g_conn, sql);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
        if (!quiet) std::fprintf(stderr, "copia_ordem_bench: %s\n%s\n", PQresultErrorMessage(r), sql);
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

// The copy as the dialog runs it: the marked orders, three times each, with raw materials.
const char* const kCopia =
    "SELECT pkg_tabela_pcp.copiar_ordem_producao(0, date_trunc('day', localtimestamp(0)),"
    " date_trunc('day', localtimestamp(0)) - interval '1 day', date_trunc('day', localtimestamp(0)), 9005,"
    " date_trunc('day', localtimestamp(0)), 1, 3)";

void removeOrders()
{
    run("DELETE FROM olven.clausula_in WHERE chave = 11");
    run("DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp BETWEEN 49998001 AND 49998020");
    run("DELETE FROM olven_ven.produto WHERE sequencial_produto BETWEEN 49998101 AND 49998138");
    if (g_permissao)
        run("DELETE FROM olven_pcp.usuario_linha_producao WHERE usuario = btrim(session_user) AND id_linha_producao = 9005");
}

void createOrders()
{
    run("BEGIN");
    removeOrders();
    g_permissao = scalar("SELECT count(*) FROM olven_pcp.usuario_linha_producao"
                         " WHERE usuario = btrim(session_user) AND id_linha_producao = 9005") == "0";
    if (g_permissao)
        run("INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES (btrim(session_user), 9005)");
    run("INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
        " SELECT 49998100 + k, 'COPIA' || k, 'PRODUTO SEM FICHA ' || k, 900001, 'KG' FROM generate_series(1, 38) k");
    run("INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, operacao,"
        "  data_programacao, id_linha_producao, id_familia, quantidade, liberado)"
        " SELECT 49998000 + o, 90, 'A', 1, 'E', 'ORDEM DE CARGA DA CÓPIA ' || o, 'P',"
        "        date_trunc('day', localtimestamp(0)) - interval '40 days', 9005, 9003, 100, 1"
        "   FROM generate_series(1, 20) o");
    run("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,"
        "  situacao, tipo_unidade_medida, quantidade_produzir, sif)"
        " SELECT 4999800000 + o * 100 + i, 49998000 + o, 90, CASE WHEN i <= 12 THEN 900000 + i ELSE 49998100 + i - 12 END,"
        "        'A', 'P', 400 + 10 * i, '77'"
        "   FROM generate_series(1, 20) o CROSS JOIN generate_series(1, 50) i");
    run("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia, quantidade,"
        "  data, situacao, usuario, sequencial_produto, sobra)"
        " SELECT 4999800000 + o * 100 + m, 49998000 + o, 90, 9003, 100 + m, localtimestamp(0), 'P', 'CARGA',"
        "        900100 + 1 + m % 5, CASE WHEN m > 18 THEN 1 ELSE 0 END"
        "   FROM generate_series(1, 20) o CROSS JOIN generate_series(1, 20) m");
    run("INSERT INTO olven_pcp.ordem_producao_terminal (id_ordem_producao_terminal, id_ordem_producao, id_parametro_balanca)"
        " SELECT id_ordem_producao, id_ordem_producao, 9001 FROM olven_pcp.ordem_producao"
        "  WHERE id_tabela_pcp BETWEEN 49998001 AND 49998020");
    run("INSERT INTO olven_pcp.ordem_producao_procedencia (id_ordem_producao_procedencia, id_ordem_producao, id_destino_abate)"
        " SELECT m.id_ordem_producao, m.id_ordem_producao, d.id_destino_abate"
        "   FROM olven_pcp.ordem_producao m"
        "  CROSS JOIN (SELECT min(id_destino_abate) id_destino_abate FROM olven_pec.destino_abate) d"
        "  WHERE m.id_tabela_pcp BETWEEN 49998001 AND 49998020 AND d.id_destino_abate IS NOT NULL");
    // the automatic inputs of the sheets, then manual ones of the items and of the order up to 200
    run("SELECT pkg_tabela_pcp.calc_ficha_tecnica_consumido(49998000 + o) FROM generate_series(1, 20) o");
    run("INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, consumo_previsto, consumo_teorico, origem, especie, usuario)"
        " SELECT 4999800000 + o * 1000 + x.n, 49998000 + o, x.produto, x.material, 2 + x.n % 5, 1, 'M', 'I', 'CARGA'"
        "   FROM generate_series(1, 20) o"
        "  CROSS JOIN LATERAL (SELECT row_number() OVER (ORDER BY i, k) n, 900201 + k material,"
        "                             CASE WHEN i = 0 THEN NULL WHEN i <= 12 THEN 900000 + i ELSE 49998100 + i - 12 END produto"
        "                        FROM generate_series(0, 50) i CROSS JOIN generate_series(0, 9) k"
        "                       ORDER BY i, k"
        "                       LIMIT 200 - (SELECT count(*) FROM olven_pcp.item_tabela_pcp_insumo n"
        "                                     WHERE n.id_tabela_pcp = 49998000 + o)) x");
    run("INSERT INTO olven.clausula_in (chave, numero) SELECT 11, 49998000 + o FROM generate_series(1, 20) o");
    run("COMMIT");
    run("ANALYZE olven_pcp.tabela_pcp");
    run("ANALYZE olven_pcp.ordem_producao_procedencia");
}

// One copy with its transaction's statistics: no sequential scan of a large table, and every
// routine once per copied order at most.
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
        std::printf("copia_ordem_bench: this session may not count routine calls; only table scans are checked\n");
    }
    const char* const counters =
        "SELECT s.relname, s.seq_scan, s.idx_scan, c.reltuples FROM pg_stat_xact_user_tables s"
        "  JOIN pg_class c ON c.oid = s.relid"
        " WHERE s.relid IN ('olven_pcp.item_tabela_pcp'::regclass, 'olven_pcp.tabela_pcp'::regclass,"
        "                 'olven_pcp.ordem_producao'::regclass, 'olven_pcp.item_tabela_pcp_insumo'::regclass,"
        "                 'olven_pcp.ordem_producao_terminal'::regclass, 'olven_pcp.ordem_producao_procedencia'::regclass,"
        "                 'olven_pcp.lote_entrada'::regclass, 'olven_ven.ordem_venda_item'::regclass)"
        " ORDER BY s.relname";
    PGresult* before = exec(counters);
    run(kCopia);
    PGresult* after = exec(counters);
    if (!before || !after || PQntuples(before) != PQntuples(after)) {
        std::fprintf(stderr, "copia_ordem_bench: no table statistics\n");
        ok = false;
    } else {
        for (int i = 0; i < PQntuples(after); ++i) {
            const long seq = std::atol(PQgetvalue(after, i, 1)) - std::atol(PQgetvalue(before, i, 1));
            const long idx = std::atol(PQgetvalue(after, i, 2)) - std::atol(PQgetvalue(before, i, 2));
            std::printf("copia_ordem_bench: %s read %ld times by index, %ld by sequential scan in one copy\n",
                        PQgetvalue(after, i, 0), idx, seq);
            // a table of a few hundred rows may be read whole; a large one never
            if (seq != 0 && std::atof(PQgetvalue(after, i, 3)) > 10000) {
                std::fprintf(stderr, "copia_ordem_bench: %s is read by a sequential scan\n", PQgetvalue(after, i, 0));
                ok = false;
            }
        }
    }
    PQclear(before);
    PQclear(after);
    if (countCalls) {
        PGresult* calls = exec("SELECT schemaname || '.' || funcname, calls, round(total_time), round(self_time)"
                               "  FROM pg_stat_xact_user_functions"
                               " WHERE schemaname IN ('pkg_tabela_pcp', 'pkg_parametros') ORDER BY 1");
        if (!calls) std::exit(1);
        for (int i = 0; i < PQntuples(calls); ++i) {
            const std::string name = PQgetvalue(calls, i, 0);
            const long n = std::atol(PQgetvalue(calls, i, 1));
            std::printf("copia_ordem_bench: %s called %ld times, %s ms in all, %s ms in itself\n", name.c_str(), n,
                        PQgetvalue(calls, i, 2), PQgetvalue(calls, i, 3));
            // per copied order (60), per origin (20) or once; the traceability code is an
            // expression of each item, and the accounts of new inputs come once per material
            const bool porLinha = name == "pkg_parametros.formata_cod_rastreabilidade"
                                  || name == "pkg_tabela_pcp.conta_contabil_insumo";
            if (n > 60 && !porLinha) {
                std::fprintf(stderr, "copia_ordem_bench: %s runs more than once per copied order\n", name.c_str());
                ok = false;
            }
        }
        PQclear(calls);
    }
    std::printf("copia_ordem_bench: one copy made %s orders, %s items, %s raw materials, %s inputs\n",
                scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE true"
                       " AND descricao LIKE 'ORDEM DE CARGA DA CÓPIA%' AND data_criacao = localtimestamp(0)").c_str(),
                scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)"
                       " WHERE t.descricao LIKE 'ORDEM DE CARGA DA CÓPIA%'"
                       "   AND t.data_criacao = localtimestamp(0)").c_str(),
                scalar("SELECT count(*) FROM olven_pcp.ordem_producao m JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)"
                       " WHERE t.descricao LIKE 'ORDEM DE CARGA DA CÓPIA%'"
                       "   AND t.data_criacao = localtimestamp(0)").c_str(),
                scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp_insumo n JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)"
                       " WHERE t.descricao LIKE 'ORDEM DE CARGA DA CÓPIA%'"
                       "   AND t.data_criacao = localtimestamp(0)").c_str());
    run("ROLLBACK");
    return ok;
}

void BM_Copia20Ordens3Vezes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        run("BEGIN");
        state.ResumeTiming();
        run(kCopia);
        state.PauseTiming();
        run("ROLLBACK");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Copia20Ordens3Vezes)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_conn = PQconnectdb("");
    if (PQstatus(g_conn) != CONNECTION_OK) {
        std::printf("copia_ordem_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_conn));
        PQfinish(g_conn);
        return 0;
    }
    PGresult* r = PQexec(g_conn, "SELECT (SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90),"
                                 " (SELECT count(*) FROM olven_ven.produto WHERE sequencial_produto BETWEEN 900001 AND 900040"
                                 "    AND id_ficha_tecnica IS NOT NULL),"
                                 " (SELECT count(*) FROM olven_pcp.linha_producao WHERE id_linha_producao = 9005)");
    const bool read = PQresultStatus(r) == PGRES_TUPLES_OK;
    const long orders = read ? std::atol(PQgetvalue(r, 0, 0)) : 0;
    const long sheets = read ? std::atol(PQgetvalue(r, 0, 1)) : 0;
    const long line = read ? std::atol(PQgetvalue(r, 0, 2)) : 0;
    PQclear(r);
    if (orders < 1000 || sheets < 40 || line < 1) {
        std::printf("copia_ordem_bench: skipped: the database holds %ld benchmark orders and %ld benchmark products with a"
                    " technical sheet; seed it with this version's `pcp-db seed-bench --orders 200000` first\n",
                    orders, sheets);
        PQfinish(g_conn);
        return 0;
    }
    std::printf("copia_ordem_bench: %ld benchmark orders, %s on line 9005\n", orders,
                scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE id_linha_producao = 9005").c_str());
    createOrders();
    const bool ok = checkPlans();
    if (ok) {
        benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular); // plain text: the figures go into docs
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    run("BEGIN");
    removeOrders();
    run("COMMIT");
    PQfinish(g_conn);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}

// The data-set layer against raw libpq on the same statement: 100,000 rows of a 30-column table
// shaped like the scheduling list, opened and read whole; and a grid over it paging through.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...). The table is a temporary one of the benchmark's own session, filled at start
// and gone when it ends. Without a reachable database the benchmark says so and exits cleanly.
//
// Time is wall time per iteration. "bytes" is what the process holds on the heap after the rows
// are in (raw: the PGresult; Query: the PGresult, its row index and whatever reading created).
// At the end both ratios (Query over raw) are printed side by side from this one run.

#include "bench_support.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <random>

namespace {

using pcp::db::Database;
using pcp::db::Field;
using pcp::db::Query;

constexpr int kRows = 100000;
constexpr int kPairs = 21;
const char* const kSelect = "select * from bench_order_list order by id_tabela_pcp";

PGconn* g_conn = nullptr;
Database* g_db = nullptr;

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

bool execOk(PGconn* c, const char* sql)
{
    return bench::execOk(c, sql, "query_bench");
}

// The 30 columns of the scheduling list that matter for its size: keys and numbers as numeric,
// dates as timestamp(0), descriptions as varchar, the dates the list shows as text, a few
// mostly-null columns as in real data.
bool createTable(PGconn* c)
{
    return execOk(c, R"(
create temporary table bench_order_list (
  tipo varchar(1), operacao varchar(1), justificativa_reprocesso varchar(200),
  id_tabela_pcp numeric(10) primary key, codigo_empresa numeric(5), id_ordem_venda numeric(10),
  situacao varchar(1), prioridade numeric(5), origem varchar(1), descricao varchar(100),
  data_programacao timestamp(0), id_familia numeric(10), quantidade numeric(15,3),
  descricao_situacao varchar(20), descricao_ordem_venda varchar(100), data_abertura varchar(19),
  data_encerramento varchar(19), descricao_origem varchar(20), numero_descricao_op varchar(200),
  codigo_familia varchar(10), descricao_familia varchar(60), peso_medio numeric(15,3),
  peso_total numeric(15,3), peso_liquido numeric(15,3), id_linha_producao numeric(10),
  descricao_linha varchar(60), data_fechamento timestamp(0), usuario_fechamento varchar(30),
  selecionado numeric(1), turno1 varchar(1))
)") && execOk(c, R"(
insert into bench_order_list
select 'P', (array['P','R','C'])[1 + g % 3], case when g % 17 = 0 then 'Reprocesso de lote devolvido' end,
  g, 1 + g % 4, case when g % 5 = 0 then null else 500000 + g / 3 end,
  (array['A','C','P','W'])[1 + g % 4], 1 + g % 20, (array['P','M','T','E'])[1 + g % 4],
  'Ordem de produção ' || g || ' - desossa traseiro bovino',
  timestamp '2026-01-01' + (g % 365) * interval '1 day' + (g % 24) * interval '1 hour',
  1 + g % 250, (g % 997) * 12.5, (array['Ativa','Concluída','Pausa','Ag.Aprovação'])[1 + g % 4],
  case when g % 5 = 0 then null else 'Pedido ' || (500000 + g / 3) end,
  to_char(timestamp '2026-01-01' + (g % 365) * interval '1 day', 'DD/MM/YYYY HH24:MI:SS'),
  case when g % 4 = 1 then to_char(timestamp '2026-01-02' + (g % 365) * interval '1 day', 'DD/MM/YYYY HH24:MI:SS') end,
  (array['Produção','Miúdos','Tendal','Embutidos'])[1 + g % 4],
  'OP: ' || g || chr(10) || 'Processo: Desossa' || chr(10) || chr(10) || 'Ordem de produção ' || g,
  'F' || (1 + g % 250), 'Família de cortes ' || (1 + g % 250), 20 + (g % 50) * 0.125,
  (g % 997) * 12.5 * (20 + (g % 50) * 0.125), (g % 997) * 12.5 * (20 + (g % 50) * 0.125) * 0.72,
  1 + g % 12, 'Linha de desossa ' || (1 + g % 12),
  case when g % 4 = 1 then timestamp '2026-01-03' + (g % 365) * interval '1 day' end,
  case when g % 4 = 1 then 'SUPERVISOR' || (g % 7) end, 0, (g % 2)::text
from generate_series(1, 100000) g
)") && execOk(c, "analyze bench_order_list");
}

// Raw libpq: run the statement, touch every value. Returns the bytes the result holds.
size_t rawRun()
{
    const size_t before = heapInUse();
    PGresult* r = PQexec(g_conn, kSelect);
    const size_t bytes = heapInUse() - before;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "query_bench: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    bench::touchAll(r);
    PQclear(r);
    return bytes;
}

// The data set: open, walk every record and read every field's typed value. Returns the bytes
// held while it is open, after the reading.
size_t queryRun(Query& q)
{
    const size_t before = heapInUse();
    q.open();
    std::vector<Field*> fields;
    for (int f = 0; f < q.fieldCount(); ++f) fields.push_back(&q.field(f));
    size_t sum = 0;
    for (q.first(); !q.eof(); q.next())
        for (Field* f : fields) {
            const pcp::db::Variant v = f->value();
            sum += size_t(v.type());
            benchmark::DoNotOptimize(v);
        }
    const size_t bytes = heapInUse() - before;
    benchmark::DoNotOptimize(sum);
    q.close();
    return bytes;
}

void BM_RawLibpq(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) bytes = rawRun();
    state.counters["bytes"] = double(bytes);
    state.counters["rows"] = kRows;
}

void BM_QueryOpenAndReadAll(benchmark::State& state)
{
    size_t bytes = 0;
    Query q(g_db);
    q.setSql(QString::fromLatin1(kSelect));
    for (auto _ : state) bytes = queryRun(q);
    state.counters["bytes"] = double(bytes);
    state.counters["rows"] = kRows;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

using bench::median;

// Both in turn within each iteration, so that both meet the same machine load (which side goes
// first alternates); the time ratio is the median of the pairs' wall-time ratios. The client's
// own CPU time (this process only, the server excluded) is given beside it.
void BM_SideBySide(benchmark::State& state)
{
    Query q(g_db);
    q.setSql(QString::fromLatin1(kSelect));
    std::vector<double> timeRatios, cpuRatios, rawTimes, queryTimes;
    size_t rawBytes = 0, queryBytes = 0;
    int pair = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        double raw = 0, query = 0, rawCpu = 0, queryCpu = 0;
        for (int side = 0; side < 2; ++side) {
            const bool doRaw = (side == 0) == (pair % 2 == 0);
            const auto t0 = clock::now();
            const double c0 = cpuSeconds();
            if (doRaw) rawBytes = rawRun();
            else queryBytes = queryRun(q);
            const double wall = std::chrono::duration<double>(clock::now() - t0).count();
            const double cpu = cpuSeconds() - c0;
            (doRaw ? raw : query) = wall;
            (doRaw ? rawCpu : queryCpu) = cpu;
        }
        ++pair;
        rawTimes.push_back(raw);
        queryTimes.push_back(query);
        timeRatios.push_back(query / raw);
        cpuRatios.push_back(queryCpu / rawCpu);
        state.SetIterationTime(raw + query);
    }
    state.counters["raw_ms"] = median(rawTimes) * 1e3;
    state.counters["query_ms"] = median(queryTimes) * 1e3;
    state.counters["time_ratio"] = median(timeRatios);
    state.counters["client_cpu_ratio"] = median(cpuRatios);
    state.counters["raw_bytes"] = double(rawBytes);
    state.counters["query_bytes"] = double(queryBytes);
    state.counters["bytes_ratio"] = double(queryBytes) / double(rawBytes);
}

// A grid over the whole list: jump to a random page and paint it, as a scroll-bar drag does.
void BM_GridPaintRandomPage(benchmark::State& state)
{
    Query q(g_db);
    q.setSql(QString::fromLatin1(kSelect));
    q.open();
    q.fieldByName(QStringLiteral("QUANTIDADE")).setDisplayFormat(QStringLiteral(",0"));
    q.fieldByName(QStringLiteral("PESO_TOTAL")).setDisplayFormat(QStringLiteral(",0.000"));
    pcp::db::DataSource ds(&q);
    pcp::db::QueryModel model(&ds);
    model.rowTextColor = [](const pcp::db::RowView& r) {
        const QString s = r.value(QStringLiteral("SITUACAO")).toString();
        return s == QLatin1String("A") ? QColor(Qt::blue) : s == QLatin1String("C") ? QColor(Qt::black) : QColor(Qt::red);
    };
    QTableView view;
    view.setModel(&model);
    pcp::db::QueryViewLink link(&view, &model);
    view.resize(1280, 800);
    view.show();
    QPixmap canvas(view.viewport()->size());
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pick(0, kRows - 1);
    for (auto _ : state) {
        view.verticalScrollBar()->setValue(pick(rng));
        view.viewport()->render(&canvas);
    }
    state.counters["rows"] = kRows;
}

// Keeps every run's figures for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            Figures& f = figures[r.benchmark_name()];
            f.seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [name, counter] : r.counters) f.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Figures {
        double seconds = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> figures;
};

} // namespace

BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(kPairs)->UseManualTime();
BENCHMARK(BM_RawLibpq)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_QueryOpenAndReadAll)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_GridPaintRandomPage)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_conn = PQconnectdb("");
    if (PQstatus(g_conn) != CONNECTION_OK) {
        std::printf("query_bench: skipped: no database reachable through the libpq environment "
                    "(PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD): %s\n",
                    PQerrorMessage(g_conn));
        PQfinish(g_conn);
        return 0;
    }
    PQsetClientEncoding(g_conn, "UTF8");
    std::printf("query_bench: filling a temporary table of %d rows x 30 columns...\n", kRows);
    if (!createTable(g_conn)) {
        PQfinish(g_conn);
        return 1;
    }
    Database db(QStringLiteral("Data_Base"));
    db.adopt(g_conn); // the same session: the temporary table is visible to both sides
    g_db = &db;

    RatioReporter reporter; // plain text, no colours: the figures go into docs
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, f] : reporter.figures) {
        if (name.rfind("BM_SideBySide", 0) != 0) continue;
        auto c = f.counters;
        std::printf("\nQuery / raw libpq, side by side in this run (medians of %d pairs): time %.2fx "
                    "(%.1f ms / %.1f ms), client CPU %.2fx, bytes %.2fx (%.1f MB / %.1f MB)\n",
                    kPairs, c["time_ratio"], c["query_ms"], c["raw_ms"], c["client_cpu_ratio"], c["bytes_ratio"],
                    c["query_bytes"] / 1048576.0, c["raw_bytes"] / 1048576.0);
    }
    db.close();
    PQfinish(g_conn);
    benchmark::Shutdown();
    return 0;
}

// The scheduling list's refresh: one deboning line over its two-month window among the orders of
// `pcp-db seed-bench` (200,000 orders), as the screen runs it (the list query, its rows fetched
// into MainTable, the planner filled from them, the toolbar and the calendar set), against the
// same SQL with the same bound values run and read whole with raw libpq.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...) and must hold the benchmark plant; without it the benchmark says so and exits
// cleanly. The session user is given the benchmark company's lines (olven.empresa_usuario and
// olven_pcp.usuario_linha_producao), so that the list offers them.
//
// Before measuring, the plan of the list query is checked: the orders must be read through the
// line-and-date index of olven_pcp.tabela_pcp, never by a sequential scan.
//
// Time is wall time per iteration. At the end the ratio (screen over raw libpq, medians of
// pairs run side by side) is printed, and where the screen's time goes: the refresh is run with
// a db::PhaseClock, which the screen and the platform layer feed (the list query's fetch, the
// planner fill, the grids following the list, the data-aware controls of the order editor's
// header, the calendar query, the toolbar rules); what no phase claims is "other".

#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/phase_clock.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <memory>

namespace {

using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;

constexpr int kLinha = 9001; // the first deboning line of the benchmark plant
constexpr int kPairs = 15;

PGconn* g_raw = nullptr;          // raw libpq's own session
TF_ProgramacaoOrdemProducao* g_screen = nullptr;

bench::BoundStatement g_stmt;

using bench::median;

// Raw libpq: run the statement, touch every value.
int rawRun()
{
    const int rows = bench::readAll(g_raw, g_stmt, "scheduling_bench");
    if (rows < 0) std::exit(1);
    return rows;
}

// The screen's refresh (the "Localiza" command): query, fetch, planner fill, toolbar, calendar.
int screenRun()
{
    g_screen->B_LocalizaClick();
    return g_screen->MainTable->rowCount();
}

void BM_Refresh_RawLibpq(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) rows = rawRun();
    state.counters["rows"] = rows;
}

void BM_Refresh_Screen(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) rows = screenRun();
    state.counters["rows"] = rows;
    state.counters["planner_items"] = g_screen->DBPlanner2->itemCount();
}

void BM_Refresh_SideBySide(benchmark::State& state)
{
    bench::sideBySide(state, rawRun, screenRun);
}

// The refresh with its time split by phase (medians over the runs); raw libpq runs alternate with
// it so that both meet the same load.
const char* const kPhases[] = {"fetch", "planner", "grids", "data controls", "calendar", "toolbar"};

void BM_Refresh_Phases(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    std::map<std::string, std::vector<double>> times;
    std::vector<double> raws;
    for (auto _ : state) {
        const auto r0 = clock::now();
        rawRun();
        raws.push_back(std::chrono::duration<double>(clock::now() - r0).count());
        pcp::db::PhaseClock phases;
        const auto t0 = clock::now();
        screenRun();
        const double total = std::chrono::duration<double>(clock::now() - t0).count();
        state.SetIterationTime(total);
        double claimed = 0;
        for (const char* p : kPhases) {
            times[p].push_back(phases.seconds(p));
            claimed += phases.seconds(p);
        }
        times["other"].push_back(total - claimed);
        times["total"].push_back(total);
    }
    for (auto& [phase, v] : times) state.counters[phase + "_ms"] = median(v) * 1e3;
    state.counters["raw_ms"] = median(raws) * 1e3;
}

// The planner with 3,000 items in its twelve weeks: one full repaint of what is in view.
void BM_Planner_Paint3000(benchmark::State& state)
{
    pcp::ui::WeekPlanner planner;
    planner.resize(1280, 700);
    std::vector<pcp::ui::PlannerItem> items;
    for (int i = 0; i < 3000; ++i) {
        pcp::ui::PlannerItem it;
        it.key = i;
        it.date = planner.startDate().addDays(i % planner.dayCount());
        it.position = i / planner.dayCount();
        it.text = QStringLiteral("OP: %1\nProcesso: Desossa\n\nORDEM DE CARGA %1").arg(i);
        it.color = i % 3 ? QColor(255, 255, 128) : QColor(207, 251, 200);
        items.push_back(std::move(it));
    }
    planner.setItems(std::move(items));
    planner.show();
    QPixmap canvas(planner.viewport()->size());
    int col = 0;
    for (auto _ : state) {
        planner.setFirstVisibleColumn(col);
        col = (col + 7) % 70;
        planner.viewport()->render(&canvas);
    }
    state.counters["items"] = 3000;
}

bool execOk(PGconn* c, const char* sql)
{
    return bench::execOk(c, sql, "scheduling_bench");
}

// The plan of the list query for the bound values: the orders come through the line-and-date
// index, never a sequential scan of the order table.
bool checkPlan()
{
    PGresult* r = g_stmt.exec(g_raw, "EXPLAIN ");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "scheduling_bench: %s\n", PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    bool index = false, seq = false;
    std::printf("scheduling_bench: plan nodes on olven_pcp.tabela_pcp:\n");
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString line = QString::fromUtf8(PQgetvalue(r, i, 0));
        if (line.contains(QLatin1String(" on tabela_pcp "))) {
            std::printf("  %s\n", qPrintable(line.trimmed()));
            seq = seq || line.contains(QLatin1String("Seq Scan"));
        }
        index = index || line.contains(QLatin1String("tabela_pcp_linha_data_idx"));
    }
    PQclear(r);
    if (seq || !index) std::fprintf(stderr, "scheduling_bench: the list query does not read the orders by index\n");
    return index && !seq;
}

} // namespace

BENCHMARK(BM_Refresh_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(kPairs)->UseManualTime();
BENCHMARK(BM_Refresh_Phases)->Unit(benchmark::kMillisecond)->Iterations(kPairs)->UseManualTime();
BENCHMARK(BM_Refresh_RawLibpq)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Refresh_Screen)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Planner_Paint3000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("scheduling_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    {
        PGresult* r = PQexec(g_raw, "SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90");
        const long orders = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(r, 0, 0)) : 0;
        PQclear(r);
        if (orders < 100000) {
            std::printf("scheduling_bench: skipped: the database holds %ld benchmark orders; seed it with "
                        "`pcp-db seed-bench --orders 200000` first\n", orders);
            PQfinish(g_raw);
            return 0;
        }
        std::printf("scheduling_bench: %ld benchmark orders\n", orders);
    }
    if (!execOk(g_raw, "INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) "
                       "ON CONFLICT DO NOTHING")
        || !execOk(g_raw, "INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) "
                          "SELECT session_user, id_linha_producao FROM olven_pcp.linha_producao "
                          "WHERE codigo_empresa = 90 ON CONFLICT DO NOTHING")) {
        PQfinish(g_raw);
        return 1;
    }

    // The screen on its own session, the module's shared connection.
    PGconn* screenConn = PQconnectdb("");
    PQsetClientEncoding(screenConn, "UTF8");
    execOk(screenConn, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(screenConn);

    {
        auto screen = std::make_unique<TF_ProgramacaoOrdemProducao>();
        g_screen = screen.get();
        screen->resize(1280, 800);
        screen->show();
        QCoreApplication::processEvents();
        const int row = screen->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(kLinha)});
        if (row < 0) {
            std::fprintf(stderr, "scheduling_bench: line %d is not offered to the session user\n", kLinha);
            return 1;
        }
        screen->DBLookupComboBox1->setCurrentIndex(row);
        screen->DBLookupComboBox1CloseUp();
        std::printf("scheduling_bench: line %d, base date %s: %d rows, %d planner items\n", kLinha,
                    qPrintable(screen->cxDatePeriodo->value().toString(QStringLiteral("dd/MM/yyyy"))),
                    screen->MainTable->rowCount(), screen->DBPlanner2->itemCount());
        g_stmt = bench::BoundStatement::of(TF_ProgramacaoOrdemProducao::sqlMainTable(), *g_screen->MainTable);
        if (!checkPlan()) return 1;

        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        auto& c = reporter.counters["BM_Refresh_SideBySide/iterations:" + std::to_string(kPairs) + "/manual_time"];
        if (!c.empty())
            std::printf("\nscreen / raw libpq, side by side (medians of %d pairs): %.2fx (%.1f ms / %.1f ms)\n", kPairs,
                        c["ratio"], c["screen_ms"], c["raw_ms"]);
        auto& p = reporter.counters["BM_Refresh_Phases/iterations:" + std::to_string(kPairs) + "/manual_time"];
        if (!p.empty()) {
            std::printf("\nwhere the screen's refresh goes (medians of %d runs; raw libpq %.1f ms alongside):\n", kPairs,
                        p["raw_ms"]);
            const std::pair<const char*, const char*> rows[] = {
                {"fetch", "list query and fetch into MainTable"},
                {"planner", "planner fill (rows read, items built)"},
                {"grids", "grids following the list"},
                {"data controls", "order editor's header (data-aware controls)"},
                {"calendar", "calendar query and placement"},
                {"toolbar", "toolbar rules, tabs, captions"},
                {"other", "other (focus, notifications)"},
            };
            for (const auto& [phase, what] : rows)
                std::printf("  %-46s %7.2f ms\n", what, p[std::string(phase) + "_ms"]);
            std::printf("  %-46s %7.2f ms\n", "total", p["total_ms"]);
        }
        g_screen = nullptr;
    }
    shared.close();
    PQfinish(screenConn);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return 0;
}

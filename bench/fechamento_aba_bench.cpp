// The order editor's closing tab (TAbaFechamento::AtualizaAbaFechamento: the weighed production,
// the consumed raw material, the output weight, the typed production with the yield rows, the
// grids laid out) of a large order among the orders of `pcp-db seed-bench`, against the same four
// statements with raw libpq.
//
// The benchmark adds its order (id 990000003, a deboning line of the benchmark plant, a family
// with a standard and a complementary yield group) with 10 items, 20,000 entry lots (1,000 of
// them leftovers), 50 raw materials with 5,000 deboning weighings (500 of them taking leftover
// lots of another order), and beside it 100,000 entry lots and 50,000 weighings of other
// benchmark orders, so that the tables the tab reads are large. Running it again replaces them.
//
// The database comes from the libpq environment and must hold the benchmark plant; without it the
// benchmark says so and exits cleanly. Before measuring, the four statements run once in a
// transaction whose table statistics are read: none of the lot, weighing, raw-material and item
// tables may have been read by a sequential scan.

#include "bench_support.h"
#include "order/TAbaFechamento.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;

// The order the plant script inserts; the script and the two counts in the benchmark spell this id
// as a literal, so changing it means changing them as well.
constexpr qint64 kOrdem = 990000003;
// Must match the id_linha_producao the plant script gives the order, or the order is not in the
// list that main searches after choosing this line.
constexpr int kLinha = 9001; // the first deboning line of the benchmark plant
// Each iteration runs both the raw reads and the screen's refresh once, so 20 iterations give 20
// pairs.
constexpr int kIteracoes = 20;

// Raw connection for seeding, counting and the raw side of each pair, kept apart from the
// connection the screen adopts.
PGconn* g_raw = nullptr;
// Set only while main's screen is alive; editor() dereferences it, so the benchmark may run only
// inside that scope.
TF_ProgramacaoOrdemProducao* g_screen = nullptr;

// Counts the messages the screen shows instead of blocking on them; the benchmark compares its
// count before and after.
bench::CountingDialogs g_mensagens{"fechamento_aba_bench"};

// Any failing setup statement ends the process with status 1.
void execOrDie(const char* sql)
{
    if (!bench::execOk(g_raw, sql, "fechamento_aba_bench")) std::exit(1);
}

// First column of the first row as a number; -1 when the statement fails or returns no rows, e.g.
// a count of 20000 rows gives 20000.
long scalar(const char* sql)
{
    PGresult* r = PQexec(g_raw, sql);
    const long v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? std::atol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return v;
}

// The deletes come first so a second run replaces the plant instead of colliding on ids. SET LOCAL
// lasts only for preparaPlanta's transaction. Every 20th lot (1,000 of 20,000) takes the leftover
// parameter; lots cycle over items 1 to 9, so item 10 has only its typed quantity (350, 12
// pieces). Every 10th weighing takes leftover lot 9200100000 + i/10: i=10 gives 9200100001, i=5000
// gives 9200100500, so 500 of the 1000 lots. The tail adds 1,000 orders × 100 lots and 500
// production orders × 100 weighings.
const char* const kPlanta = R"SQL(
SET LOCAL jit = off;
DELETE FROM olven_pec.pesagem_desossa WHERE id_pesagem_desossa >= 9200000000;
DELETE FROM olven_pcp.lote_entrada WHERE id_lote_entrada >= 9200000000;
DELETE FROM olven_pcp.ordem_producao WHERE id_ordem_producao >= 9200000000;
DELETE FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 990000003;
DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 990000003;
DELETE FROM olven_pcp.grupo_materia_prima WHERE id_grupo IN (990001, 990002);
DELETE FROM olven_pcp.grupo WHERE id_grupo IN (990001, 990002);
DELETE FROM olven_pcp.familia WHERE id_familia = 990001;
DELETE FROM olven_pcp.parametro_lote WHERE id_parametro_lote IN (990001, 990002);

INSERT INTO olven_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, origem, operacao, rendimento,
  sobra_producao)
VALUES (990001, 90, 9901, 'LOTE DE CARGA', 'P', 'PR', 1, 0), (990002, 90, 9902, 'SOBRAS DE CARGA', 'P', 'PR', 1, 1);
INSERT INTO olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao, tipo_processo, ativo)
VALUES (990001, 90, '9901', 'CARGA RENDIMENTO', 'D', 1);
INSERT INTO olven_pcp.grupo (id_grupo, id_familia, codigo_grupo, descricao, apuracao_rendimento, rendimento_padrao,
  sequencial_produto)
VALUES (990001, 990001, 'R', 'PADRÃO DE CARGA', 'R', 70, 900039), (990002, 990001, 'D', 'COMPLEMENTO DE CARGA', 'D', 0, 900038);
INSERT INTO olven_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (990001, 900101);

INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, data_programacao,
  quantidade, id_linha_producao, id_familia, liberado)
VALUES (990000003, 90, 'A', 1, 'P', 'FECHAMENTO DA ABA DE CARGA', CAST(current_date AS timestamp), 100, 9001, 990001, 1);
INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,
  id_parametro_lote, id_processo, tipo_unidade_medida, quantidade_produzir, quantidade_produzida, pecas_produzidas)
SELECT 9900000030 + k, 990000003, 90, 900000 + k, 990001, 9001, CASE WHEN k % 2 = 0 THEN 'U' ELSE 'P' END, 5000,
       CASE WHEN k = 10 THEN 350 END, CASE WHEN k = 10 THEN 12 END
  FROM generate_series(1, 10) k;
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
  id_parametro_lote, data_producao, quantidade, peso)
SELECT 9200000000 + i, 90, 990000003, 9900000030 + (i % 9) + 1, 900000 + (i % 9) + 1,
       CASE WHEN i % 20 = 0 THEN 990002 ELSE 990001 END, CAST(current_date AS timestamp) + interval '7 hours', 1, 20 + i % 5
  FROM generate_series(1, 20000) i;
INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, sequencial_produto,
  codigo_unidade_medida, id_processo)
SELECT 9200000000 + m, 990000003, 90, 900100 + (m % 5) + 1, 'KG', 9001 FROM generate_series(1, 50) m;
-- Leftover lots of another order, half of which this order weighs as raw material.
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto, id_parametro_lote,
  data_producao, quantidade, peso)
SELECT 9200100000 + i, 90, (SELECT min(id_tabela_pcp) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90),
       900001, 990002, CAST(current_date AS timestamp) - interval '1 day', 1, 15
  FROM generate_series(1, 1000) i;
INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,
  id_parametro_lote, peso, data_movimento, id_lote_entrada)
SELECT 9200000000 + i, 9200000000 + (i % 50) + 1, 990000003, 900100 + ((i % 50) % 5) + 1, 990001, 100 + i % 30,
       CAST(current_date AS timestamp) + interval '6 hours', CASE WHEN i % 10 = 0 THEN 9200100000 + i / 10 END
  FROM generate_series(1, 5000) i;

-- The tables the tab reads, large around it.
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto, data_producao, peso)
SELECT 9201000000 + (t.n - 1) * 100 + g, 90, t.id_tabela_pcp, 900001, t.data_programacao, 20
  FROM (SELECT id_tabela_pcp, data_programacao, row_number() OVER (ORDER BY id_tabela_pcp) AS n
          FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90 AND data_programacao IS NOT NULL
         ORDER BY id_tabela_pcp LIMIT 1000) t
 CROSS JOIN generate_series(1, 100) g;
INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto, peso)
SELECT 9201000000 + (o.n - 1) * 100 + g, o.id_ordem_producao, o.id_tabela_pcp, 900101, 100
  FROM (SELECT id_ordem_producao, id_tabela_pcp, row_number() OVER (ORDER BY id_ordem_producao) AS n
          FROM olven_pcp.ordem_producao WHERE id_ordem_producao < 9200000000 ORDER BY id_ordem_producao LIMIT 500) o
 CROSS JOIN generate_series(1, 100) g;
)SQL";

// The script runs as one transaction, and ANALYZE follows its commit so the planner's row counts
// include the added rows before the scan check.
void preparaPlanta()
{
    execOrDie("BEGIN");
    execOrDie(kPlanta);
    execOrDie("COMMIT");
    for (const char* t : {"olven_pcp.lote_entrada", "olven_pec.pesagem_desossa", "olven_pcp.ordem_producao",
                          "olven_pcp.item_tabela_pcp", "olven_pcp.grupo", "olven_pcp.parametro_lote"}) {
        const QByteArray sql = QByteArray("ANALYZE ") + t;
        execOrDie(sql.constData());
    }
    execOrDie("INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) ON CONFLICT DO NOTHING");
    execOrDie("INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) SELECT session_user, id_linha_producao"
              " FROM olven_pcp.linha_producao WHERE codigo_empresa = 90 ON CONFLICT DO NOTHING");
}

// The tab's four statements with the values the screen bound last.
struct Leituras {
    // One entry per statement, holding its SQL and the parameter values copied from the screen's
    // query.
    std::vector<bench::BoundStatement> comandos;
    // Reads the values the queries hold now, so it must follow a run of AtualizaAbaFechamento, as
    // main does.
    void prepara(pcp::TAbaFechamento& aba)
    {
        comandos = {bench::BoundStatement::of(pcp::TAbaFechamento::sqlFechamentoAutomatico(), *aba.Q_FechamentoAutomatico),
                    bench::BoundStatement::of(pcp::TAbaFechamento::sqlMPConsumida(), *aba.Q_MPConsumida),
                    bench::BoundStatement::of(pcp::TAbaFechamento::sqlPesadaSaidaDesossa(), *aba.Q_PesadaSaidaDesossa),
                    bench::BoundStatement::of(pcp::TAbaFechamento::sqlFechamentoManual(), *aba.Q_FechamentoManual)};
    }
    // Reads every statement's result fully and stops at the first failure; the benchmark ignores
    // the result, while verificaIndices exits on it.
    bool executa() const
    {
        for (const bench::BoundStatement& s : comandos)
            if (bench::readAll(g_raw, s, "fechamento_aba_bench") < 0) return false;
        return true;
    }
};
Leituras g_leituras;

// pg_stat_xact_user_tables counts only the current transaction's scans, hence the BEGIN and the
// before/after difference; the rollback leaves nothing behind.
bool verificaIndices()
{
    execOrDie("BEGIN");
    // grupo and parametro_lote are analysed but not checked here.
    const char* varreduras = "SELECT coalesce(sum(seq_scan), 0) FROM pg_stat_xact_user_tables"
                             " WHERE relname IN ('lote_entrada', 'pesagem_desossa', 'ordem_producao', 'item_tabela_pcp')";
    const long antes = scalar(varreduras);
    if (!g_leituras.executa()) std::exit(1);
    const long depois = scalar(varreduras);
    execOrDie("ROLLBACK");
    std::printf("fechamento_aba_bench: sequential scans of the lot, weighing, raw-material and item tables: %ld\n",
                depois - antes);
    return depois == antes;
}

// The order editor owned by the list screen; valid only while g_screen is set.
pcp::TF_ProgramacaoOrdemProducaoDetalhe* editor()
{
    return g_screen->F_ProgramacaoOrdemProducaoDetalhe;
}

// The raw reads are passed first and the screen's refresh second; the counters are read after the
// timed pairs and only report the order's size.
void BM_AtualizaAbaFechamento(benchmark::State& state)
{
    pcp::TAbaFechamento& aba = *editor()->tbFechamento;
    const int antes = g_mensagens.vistas;
    bench::sideBySide(
        state, [] { g_leituras.executa(); }, [&aba] { aba.AtualizaAbaFechamento(); });
    // Only messages shown during the timed pairs fail the run; earlier ones were counted before
    // `antes` was taken.
    if (g_mensagens.vistas != antes) state.SkipWithError("the screen showed a message (see above)");
    state.counters["lotes"] = double(scalar("SELECT count(*) FROM olven_pcp.lote_entrada WHERE id_tabela_pcp = 990000003"));
    state.counters["pesagens"] =
        double(scalar("SELECT count(*) FROM olven_pec.pesagem_desossa WHERE id_tabela_pcp = 990000003"));
}

} // namespace

// With UseManualTime the library reports the iteration times set by the benchmark, not the loop's
// own wall time.
BENCHMARK(BM_AtualizaAbaFechamento)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();

int main(int argc, char** argv)
{
    // An explicit platform in the environment wins; otherwise the widgets run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // An empty connection string takes every setting from the libpq environment variables and
    // defaults.
    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("fechamento_aba_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long ordens = scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90");
    // Fewer than 10,000 orders for company 90 means an unseeded database, which is reported as a
    // skip with status 0.
    if (ordens < 10000) {
        std::printf("fechamento_aba_bench: skipped: the database holds %ld benchmark orders; seed it with "
                    "`pcp-db seed-bench --orders 20000` (or more) first\n",
                    ordens);
        PQfinish(g_raw);
        return 0;
    }
    std::printf("fechamento_aba_bench: %ld benchmark orders\n", ordens);
    // Seeded and committed before the screen connects, so the screen's first search already sees
    // the order.
    preparaPlanta();

    // The screen's own connection; the session settings' results are discarded, and Database takes
    // it over through adopt.
    PGconn* conexaoTela = PQconnectdb("");
    PQsetClientEncoding(conexaoTela, "UTF8");
    {
        PGresult* r = PQexec(conexaoTela, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
        PQclear(r);
    }
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(conexaoTela);
    // Installed before the screen is built so no dialog can block a run without a display.
    pcp::ui::installDialogs(&g_mensagens);
    int resultado = 0;
    {
        auto screen = std::make_unique<TF_ProgramacaoOrdemProducao>();
        g_screen = screen.get();
        screen->resize(1280, 800);
        screen->show();
        QCoreApplication::processEvents();
        const int row = screen->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(kLinha)});
        if (row < 0) {
            std::fprintf(stderr, "fechamento_aba_bench: line %d is not offered to the session user\n", kLinha);
            return 1;
        }
        screen->DBLookupComboBox1->setCurrentIndex(row);
        // Emitted as a user's pick would be, so the screen's handlers for the chosen line run
        // before the search.
        Q_EMIT screen->DBLookupComboBox1->activated(row);
        screen->B_LocalizaClick();
        // Leaves MainTable positioned on the order's own row (TABELA_MAE 0), which the editor then
        // reads.
        if (!screen->MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {Variant(kOrdem), Variant(0)})) {
            std::fprintf(stderr, "fechamento_aba_bench: order %lld is not in the list\n", static_cast<long long>(kOrdem));
            return 1;
        }
        // The editor on the list's row, with its line (the grids' grouping) as its show reads it.
        pcp::TF_ProgramacaoOrdemProducaoDetalhe* f = editor();
        // The editor shares the list's dataset, so it must be detached again before the screen is
        // destroyed.
        f->MainTable = screen->MainTable;
        f->Q_Linha->close();
        // The grids' grouping comes from this line, so Q_Linha is reopened with it before the
        // first refresh.
        f->Q_Linha->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(Variant(kLinha));
        f->Q_Linha->open();
        // This first refresh binds the queries' parameters, which prepara copies on the next line.
        f->tbFechamento->AtualizaAbaFechamento();
        g_leituras.prepara(*f->tbFechamento);
        std::printf("fechamento_aba_bench: %d weighed items, %d typed and yield rows, %d consumed raw materials\n",
                    f->tbFechamento->Q_FechamentoAutomatico->rowCount(), f->tbFechamento->Q_FechamentoManual->rowCount(),
                    f->tbFechamento->Q_MPConsumida->rowCount());
        // Timing runs only when no statement scanned its tables sequentially; otherwise the
        // process returns 1.
        if (!verificaIndices()) {
            std::fprintf(stderr, "fechamento_aba_bench: a statement reads its tables by a sequential scan\n");
            resultado = 1;
        } else {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        f->MainTable = nullptr;
        g_screen = nullptr;
    }
    // Uninstalled after the screen's scope has ended, so no widget can still reach the counting
    // dialogs.
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexaoTela);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return resultado;
}

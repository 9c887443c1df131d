// Closing, reopening and ending a large order among the orders of `pcp-db seed-bench` (200,000
// orders), as the scheduling list runs them (TFechamentoOrdens: checks, server routine, shortage
// check, webhook configuration, commit, the row read back; for the end, the last production, the
// lot sample pass and the end transaction), against the same statements run with raw libpq.
//
//   closing / reopening   an ended order with 1,000 inputs of 200 materials (half from their
//                         own warehouse, half from the line's);
//   ending                an active order with 5,000 entry lots and 2,000 pre-labels in 40
//                         separation lots of a market that samples them (first, last and three
//                         random boxes; the samples already collected, so each end goes through).
//
// The benchmark adds these two orders (ids 990000001 and 990000002) to the benchmark plant, and
// beside them rows that make the tables they read large: 200,000 entry lots, 100,000 pre-labels
// and 200,000 stock movements of other benchmark orders. Running it again replaces them.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...) and must hold the benchmark plant; without it the benchmark says so and exits
// cleanly. Before measuring, one closing and one pass of the end's reads run in a transaction
// whose own table statistics are read: none of the order, input, entry-lot, pre-label and
// movement tables may have been read by a sequential scan.
//
// Time is wall time per step; the counters are medians over the iterations.

#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/sql_parameters.h"
#include "platform/ui/dialogs.h"
#include "scheduling/TFechamentoOrdens.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>

namespace {

using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;
using Clock = std::chrono::steady_clock;

constexpr qint64 kFechar = 990000001;
constexpr qint64 kEncerrar = 990000002;
constexpr int kLinha = 9007; // the first industrialized line of the benchmark plant
constexpr int kIteracoes = 15;

PGconn* g_raw = nullptr;
TF_ProgramacaoOrdemProducao* g_screen = nullptr;
int g_comandos = 0; // statements the screen sent

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Every message the screen shows is a failure of the benchmark's set-up: it is printed and
// answered so that nothing waits for a user.
bench::CountingDialogs g_mensagens{"fechamento_bench"};

bool exec(const char* sql)
{
    PGresult* r = PQexec(g_raw, sql);
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "fechamento_bench: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

void execOrDie(const char* sql)
{
    if (!exec(sql)) std::exit(1);
}

long scalar(const char* sql)
{
    PGresult* r = PQexec(g_raw, sql);
    const long v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? std::atol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return v;
}

// The two orders and the rows around them (see the head comment), replacing an earlier run's.
const char* const kPlanta = R"SQL(
SET LOCAL jit = off;
DELETE FROM olven_mat.movimento_estoque WHERE id_movimento_estoque >= 9000000000 OR id_tabela_pcp IN (990000001, 990000002);
DELETE FROM olven_pcp.pre_etiqueta WHERE id_pre_etiqueta >= 9000000000;
DELETE FROM olven_pcp.lote_separacao WHERE id_lote_separacao >= 990000;
DELETE FROM olven_pcp.lote_entrada WHERE id_lote_entrada >= 9000000000;
DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp IN (990000001, 990000002);
DELETE FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp IN (990000001, 990000002);
DELETE FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp IN (990000001, 990000002);
DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp IN (990000001, 990000002);
DELETE FROM olven_ven.ordem_venda WHERE id_ordem_venda = 990000001;
DELETE FROM olven_mat.saldo_estoque WHERE codigo_material BETWEEN 990001 AND 990200;

INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida)
SELECT 990000 + m, 'INSUMO DE CARGA ' || m, 'I', 'KG' FROM generate_series(1, 200) m
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,
  utiliza_pre_pesagem)
VALUES (990001, '990001', 'PRODUTO PRÉ-PESADO DE CARGA', 990001, 'KG', 1)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.destino_abate (id_destino_abate, sigla, descricao, utiliza_coleta_lote, coleta_primeira_caixa_lote,
  coleta_aleatoria_caixa_lote, coleta_ultima_caixa_lote, qtde_caixa_coleta_lote)
VALUES (990001, 'CARGA', 'MERCADO DE CARGA', 1, 1, 1, 1, 3)
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_destino_abate)
VALUES (990000001, 90, 'CONTRATO DE CARGA', 990001);
INSERT INTO olven_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade)
SELECT 90, 9002, 990000 + m, 1000000000 FROM generate_series(1, 200) m;

INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, data_programacao,
  quantidade, id_linha_producao, liberado, data_encerramento)
VALUES (990000001, 90, 'C', 1, 'I', 'FECHAMENTO DE CARGA', CAST(current_date AS timestamp), 1000, 9007, 1,
        CAST(current_date AS timestamp) + interval '8 hours'),
       (990000002, 90, 'A', 2, 'I', 'ENCERRAMENTO DE CARGA', CAST(current_date AS timestamp), 1000, 9007, 1, NULL);
INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material, codigo_almoxarifado,
  consumo_teorico, consumo_real, requisicao, descartar, origem)
SELECT 9900000010000 + i, 990000001, 990000 + (i % 200) + 1, CASE WHEN i % 2 = 0 THEN 9002 END, (i % 7 + 1) * 0.5,
       CASE WHEN i % 3 = 0 THEN i % 5 + 1 END, 1, 0, 'M'
  FROM generate_series(1, 1000) i;
INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto, id_ordem_venda,
  situacao) VALUES (9900000021, 990000002, 90, 990001, 990000001, 'A'), (9900000022, 990000002, 90, 990001, NULL, 'A');
INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, usuario_inicio, situacao)
VALUES (990000002, CAST(current_date AS timestamp) + interval '6 hours', 'CARGA', 'A');
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
  data_producao, peso)
SELECT 9000000000 + i, 90, 990000002, 9900000021, 990001,
       CAST(current_date AS timestamp) - make_interval(days => i % 3) + interval '7 hours', 20
  FROM generate_series(1, 5000) i;
INSERT INTO olven_pcp.lote_separacao (id_lote_separacao, codigo_empresa, descricao, peso_limite_lote)
SELECT 990000 + l, 90, 'LOTE DE CARGA ' || l, 1000 FROM generate_series(1, 40) l;
INSERT INTO olven_pcp.pre_etiqueta (id_pre_etiqueta, id_tabela_pcp, sequencial_produto, id_lote_separacao, sequencia_etiqueta,
  ultima_etiqueta_lote, peso_liquido)
SELECT 9000000000 + i, 990000002, 990001, 990000 + (i - 1) / 50 + 1, (i - 1) % 50 + 1, 50, 20 + i % 7 + 0.5
  FROM generate_series(1, 2000) i;

-- The tables the steps read, large around them.
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto, data_producao, peso)
SELECT 9100000000 + (t.n - 1) * 100 + g, 90, t.id_tabela_pcp, 990001, t.data_programacao, 20
  FROM (SELECT id_tabela_pcp, data_programacao, row_number() OVER (ORDER BY id_tabela_pcp) AS n
          FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90 AND data_programacao IS NOT NULL
         ORDER BY id_tabela_pcp LIMIT 2000) t
 CROSS JOIN generate_series(1, 100) g;
INSERT INTO olven_pcp.pre_etiqueta (id_pre_etiqueta, id_tabela_pcp, sequencial_produto, sequencia_etiqueta, peso_liquido)
SELECT 9100000000 + (t.n - 1) * 100 + g, t.id_tabela_pcp, 990001, g, 20
  FROM (SELECT id_tabela_pcp, row_number() OVER (ORDER BY id_tabela_pcp DESC) AS n
          FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90 ORDER BY id_tabela_pcp DESC LIMIT 1000) t
 CROSS JOIN generate_series(1, 100) g;
INSERT INTO olven_mat.movimento_estoque (id_movimento_estoque, codigo_empresa, codigo_almoxarifado, codigo_material,
  quantidade, id_tabela_pcp, estornado)
SELECT 9100000000 + (t.n - 1) * 100 + g, 90, 9002, 990000 + g % 200 + 1, -1, t.id_tabela_pcp, 0
  FROM (SELECT id_tabela_pcp, row_number() OVER (ORDER BY id_tabela_pcp) AS n
          FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90 ORDER BY id_tabela_pcp OFFSET 5000 LIMIT 2000) t
 CROSS JOIN generate_series(1, 100) g;
)SQL";

void preparaPlanta()
{
    const auto t0 = Clock::now();
    execOrDie("BEGIN");
    execOrDie(kPlanta);
    execOrDie("COMMIT");
    for (const char* t : {"olven_pcp.lote_entrada", "olven_pcp.pre_etiqueta", "olven_mat.movimento_estoque",
                          "olven_pcp.item_tabela_pcp_insumo", "olven_mat.saldo_estoque", "olven_pcp.lote_separacao"}) {
        const QByteArray sql = QByteArray("ANALYZE ") + t;
        execOrDie(sql.constData());
    }
    // The session user works on the benchmark lines and may end orders.
    execOrDie("INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) ON CONFLICT DO NOTHING");
    execOrDie("INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) SELECT session_user, id_linha_producao"
              " FROM olven_pcp.linha_producao WHERE codigo_empresa = 90 ON CONFLICT DO NOTHING");
    execOrDie("INSERT INTO olven_rh.funcionario (id_funcionario, nome, username, encerrar_ordem_producao)"
              " VALUES (990001, 'Carga', session_user, 1)"
              " ON CONFLICT (username) DO UPDATE SET encerrar_ordem_producao = 1");
    std::printf("fechamento_bench: orders and surrounding rows prepared in %.1f s\n", seconds(t0));
}

// Sequential scans of the steps' tables in this transaction so far.
long varreduras()
{
    return scalar("SELECT coalesce(sum(seq_scan), 0) FROM pg_stat_xact_user_tables"
                  " WHERE relname IN ('tabela_pcp', 'item_tabela_pcp', 'item_tabela_pcp_insumo', 'lote_entrada',"
                  " 'pre_etiqueta', 'movimento_estoque')");
}

// A statement of the screen with its one order parameter, as libpq runs it.
bool execComOrdem(const QString& sqlTela, qint64 ordem, bool mostra = false)
{
    const pcp::db::TranslatedSql t = pcp::db::translateParameters(sqlTela);
    std::vector<QByteArray> textos;
    for (const QString& nome : t.names)
        textos.push_back(nome == QLatin1String("ORDENS") ? QByteArray("{") + QByteArray::number(ordem) + "}"
                                                         : QByteArray::number(ordem));
    std::vector<const char*> valores;
    for (const QByteArray& v : textos) valores.push_back(v.constData());
    PGresult* r = PQexecParams(g_raw, (QByteArray(mostra ? "EXPLAIN " : "") + t.sql).constData(), int(valores.size()),
                               nullptr, valores.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "fechamento_bench: %s\n", PQresultErrorMessage(r));
    if (ok && mostra)
        for (int i = 0; i < PQntuples(r); ++i) std::printf("  %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
    return ok;
}

// The closing routine and the end's two reads in one transaction: no sequential scan.
bool verificaIndices()
{
    execOrDie("BEGIN");
    const long antes = varreduras();
    execOrDie("SELECT pkg_tabela_pcp.fechar_ordem_producao(990000001, 0)");
    const long fechamento = varreduras() - antes;
    execOrDie("SELECT pkg_tabela_pcp.reabrir_ordem_producao(990000001, 0)");
    const long reabertura = varreduras() - antes - fechamento;
    if (!execComOrdem(pcp::TFechamentoOrdens::sqlUltimaProducao(), kEncerrar)
        || !execComOrdem(pcp::TFechamentoOrdens::sqlValidaDestinoPreEtiqueta(), kEncerrar))
        std::exit(1);
    const long leituras = varreduras() - antes - fechamento - reabertura;
    execOrDie("ROLLBACK");
    std::printf("fechamento_bench: sequential scans of the order, input, lot, label and movement tables: closing %ld,"
                " reopening %ld, end reads %ld\n",
                fechamento, reabertura, leituras);
    if (fechamento + reabertura + leituras == 0) return true;
    std::printf("fechamento_bench: plans of the end's reads:\n");
    execComOrdem(pcp::TFechamentoOrdens::sqlUltimaProducao(), kEncerrar, true);
    execComOrdem(pcp::TFechamentoOrdens::sqlValidaDestinoPreEtiqueta(), kEncerrar, true);
    return false;
}

// The screen's current row on an order (the list refreshed first).
void naOrdem(qint64 ordem)
{
    g_screen->B_LocalizaClick();
    if (!g_screen->MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {Variant(ordem), Variant(0)})) {
        std::fprintf(stderr, "fechamento_bench: order %lld is not in the list\n", static_cast<long long>(ordem));
        std::exit(1);
    }
}

void falhaSeMensagem(benchmark::State& state, int antes)
{
    if (g_mensagens.vistas != antes) state.SkipWithError("the screen showed a message (see above)");
}

void BM_FecharReabrir_Tela(benchmark::State& state)
{
    naOrdem(kFechar);
    std::vector<double> fechar, reabrir;
    const int antes = g_mensagens.vistas;
    std::vector<double> comandosFechar, comandosReabrir;
    for (auto _ : state) {
        g_comandos = 0;
        auto t0 = Clock::now();
        const bool fechou = g_screen->FecharReabrirOPOriginal(QStringLiteral("F"), g_screen->b_fechar);
        fechar.push_back(seconds(t0));
        comandosFechar.push_back(g_comandos);
        g_comandos = 0;
        t0 = Clock::now();
        const bool reabriu = g_screen->FecharReabrirOPOriginal(QStringLiteral("R"), g_screen->b_fechar);
        reabrir.push_back(seconds(t0));
        comandosReabrir.push_back(g_comandos);
        state.SetIterationTime(fechar.back() + reabrir.back());
        if (!fechou || !reabriu) state.SkipWithError("the order was not closed and reopened");
    }
    falhaSeMensagem(state, antes);
    state.counters["fechar_ms"] = median(fechar) * 1e3;
    state.counters["reabrir_ms"] = median(reabrir) * 1e3;
    state.counters["comandos_fechar"] = median(comandosFechar);
    state.counters["comandos_reabrir"] = median(comandosReabrir);
    state.counters["insumos"] = double(scalar("SELECT count(*) FROM olven_mat.movimento_estoque WHERE id_tabela_pcp = 990000001"))
                                / double(std::max<size_t>(fechar.size(), 1));
}

void BM_FecharReabrir_Libpq(benchmark::State& state)
{
    std::vector<double> fechar, reabrir;
    for (auto _ : state) {
        auto t0 = Clock::now();
        execOrDie("BEGIN; SELECT pkg_tabela_pcp.fechar_ordem_producao(990000001, 0); COMMIT");
        fechar.push_back(seconds(t0));
        t0 = Clock::now();
        execOrDie("BEGIN; SELECT pkg_tabela_pcp.reabrir_ordem_producao(990000001, 0); COMMIT");
        reabrir.push_back(seconds(t0));
        state.SetIterationTime(fechar.back() + reabrir.back());
    }
    state.counters["fechar_ms"] = median(fechar) * 1e3;
    state.counters["reabrir_ms"] = median(reabrir) * 1e3;
}

// Back to active (not timed): the order, its items and a running history period.
void reativa()
{
    execOrDie("BEGIN;"
              "UPDATE olven_pcp.tabela_pcp SET situacao = 'A', data_encerramento = NULL, ativa_entrada = 1, ativa_saida = 1"
              " WHERE id_tabela_pcp = 990000002;"
              "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 990000002;"
              "INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, usuario_inicio, situacao)"
              " VALUES (990000002, localtimestamp(0), 'CARGA', 'A');"
              "COMMIT");
}

void BM_Encerrar_Tela(benchmark::State& state)
{
    std::vector<double> tempos, comandos;
    const int antes = g_mensagens.vistas;
    const QDate hoje = QDate::currentDate();
    for (auto _ : state) {
        reativa();
        naOrdem(kEncerrar);
        g_comandos = 0;
        const auto t0 = Clock::now();
        const bool segue = g_screen->EncerrarReabrirOP(double(kEncerrar), hoje);
        tempos.push_back(seconds(t0));
        comandos.push_back(g_comandos);
        state.SetIterationTime(tempos.back());
        if (!segue || scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 990000002 AND situacao = 'C'") != 1)
            state.SkipWithError("the order was not ended");
    }
    falhaSeMensagem(state, antes);
    state.counters["encerrar_ms"] = median(tempos) * 1e3;
    state.counters["comandos"] = median(comandos);
}

// The same statements with raw libpq: the last production, the pre-labels read whole, the lots'
// situation, and the end's writes in one transaction.
void BM_Encerrar_Libpq(benchmark::State& state)
{
    std::vector<double> tempos;
    for (auto _ : state) {
        reativa();
        const auto t0 = Clock::now();
        execComOrdem(pcp::TFechamentoOrdens::sqlUltimaProducao(), kEncerrar);
        execComOrdem(pcp::TFechamentoOrdens::sqlValidaDestinoPreEtiqueta(), kEncerrar);
        execComOrdem(pcp::TFechamentoOrdens::sqlValidaDestinoPreEtiqueta(), kEncerrar);
        execOrDie("UPDATE olven_pcp.lote_separacao SET situacao = 'F' WHERE id_lote_separacao BETWEEN 990001 AND 990040");
        execOrDie("BEGIN;"
                  "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_tabela_pcp = 990000002 AND situacao <> 'C';"
                  "UPDATE olven_pcp.historico_horas_tabela_pcp SET data_fim = localtimestamp(0), usuario_fim = session_user,"
                  " situacao = 'P' WHERE id_tabela_pcp = 990000002 AND data_fim IS NULL AND usuario_fim IS NULL;"
                  "UPDATE olven_pcp.tabela_pcp SET ativa_entrada = 0, ativa_saida = 0, situacao = 'C',"
                  " data_encerramento = CAST(current_date AS timestamp) WHERE id_tabela_pcp = 990000002;"
                  "COMMIT");
        tempos.push_back(seconds(t0));
        state.SetIterationTime(tempos.back());
    }
    state.counters["encerrar_ms"] = median(tempos) * 1e3;
}

} // namespace

BENCHMARK(BM_FecharReabrir_Tela)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();
BENCHMARK(BM_FecharReabrir_Libpq)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();
BENCHMARK(BM_Encerrar_Tela)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();
BENCHMARK(BM_Encerrar_Libpq)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("fechamento_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long ordens = scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90");
    if (ordens < 100000) {
        std::printf("fechamento_bench: skipped: the database holds %ld benchmark orders; seed it with "
                    "`pcp-db seed-bench --orders 200000` first\n",
                    ordens);
        PQfinish(g_raw);
        return 0;
    }
    std::printf("fechamento_bench: %ld benchmark orders\n", ordens);
    preparaPlanta();
    if (!verificaIndices()) {
        std::fprintf(stderr, "fechamento_bench: a step reads its tables by a sequential scan\n");
        PQfinish(g_raw);
        return 1;
    }

    // The list on its own session, the module's shared connection, on the benchmark's
    // industrialized line for today.
    PGconn* conexaoTela = PQconnectdb("");
    PQsetClientEncoding(conexaoTela, "UTF8");
    {
        PGresult* r = PQexec(conexaoTela, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
        PQclear(r);
    }
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(conexaoTela);
    shared.beforeStatement = [](const QString&) { ++g_comandos; };
    pcp::ui::installDialogs(&g_mensagens);
    {
        auto screen = std::make_unique<TF_ProgramacaoOrdemProducao>();
        g_screen = screen.get();
        screen->resize(1280, 800);
        screen->show();
        QCoreApplication::processEvents();
        const int row = screen->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(kLinha)});
        if (row < 0) {
            std::fprintf(stderr, "fechamento_bench: line %d is not offered to the session user\n", kLinha);
            return 1;
        }
        screen->DBLookupComboBox1->setCurrentIndex(row);
        Q_EMIT screen->DBLookupComboBox1->activated(row);

        // The samples the market asks for, chosen once and collected, so that each end goes through.
        naOrdem(kEncerrar);
        g_mensagens.esperadas = true; // the samples are pending: the pass says so
        screen->FechamentoOrdens->validaColetaAmostras(Variant(kEncerrar));
        g_mensagens.esperadas = false;
        g_mensagens.vistas = 0;
        execOrDie("UPDATE olven_pcp.pre_etiqueta SET data_coleta_amostra = localtimestamp(0)"
                  " WHERE id_tabela_pcp = 990000002 AND amostra = 'S'");
        std::printf("fechamento_bench: %ld samples in 40 lots\n",
                    scalar("SELECT count(*) FROM olven_pcp.pre_etiqueta WHERE id_tabela_pcp = 990000002 AND amostra = 'S'"));

        benchmark::RunSpecifiedBenchmarks();
        g_screen = nullptr;
    }
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexaoTela);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return 0;
}

// The mix of cuts on the benchmark plant of `pcp-db seed-bench`: the server's regeneration of an
// order's items and raw materials from its mix rows (pkg_tabela_pcp.atualizar_produtos_mix), and
// OK of the mix inclusion dialog, which writes each of the order's mix rows through the order
// editor, each row with its regeneration and commit.
//
// The benchmark builds its own mix line on the plant (line 9090 of company 90, a production lot,
// 33 mixes) and two orders on it, committed, and deletes all of it at the end:
// - 49998001: 30 mixes, each made of the 40 benchmark products and consuming the 5 raw materials,
//   over 160 items of the order's own: 200 items once the 40 generated are there;
// - 49998002: 3 mixes of 4 products and 1 raw material each, nothing else.
// Before measuring, one regeneration of each order runs with every statement logged
// (auto_explain, nested statements; the session must be allowed to load it): both must run the
// same number of statements, whatever the number of mixes and products.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD,
// ...) and must hold the benchmark plant; without it the benchmark says so and exits cleanly.
// Time is wall time: per regeneration (the quantities changed before it, committed after it, are
// not counted); per OK of the dialog, from the click until the dialog closes (the 30 rows, and the
// editor's items, raw materials and inputs read once at the end); the rest of the include command
// (the header's save, the dialog's show, the mix rows read again) is the counter rest_ms. Beside
// them, one reading of the editor's items, raw materials and inputs, which a row written on its
// own (a grid edit) costs after its regeneration.

#include "bench_support.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaMixCorte.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <QDialog>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <string>

namespace {

using pcp::db::Variant;
using Clock = std::chrono::steady_clock;

bench::ScriptedDialogs g_dialogs;
PGconn* g_raw = nullptr;
pcp::TF_ProgramacaoOrdemProducaoDetalhe* g_editor = nullptr;

bool run(const char* sql)
{
    return bench::execOk(g_raw, sql, "mix_corte_bench");
}

std::string scalar(const char* sql)
{
    PGresult* r = PQexec(g_raw, sql);
    std::string v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
    else if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "mix_corte_bench: %s", PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

const char* const kRemove[] = {
    "DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp IN (49998001, 49998002)",
    "DELETE FROM olven_pcp.mix_corte WHERE id_mix_corte BETWEEN 99001 AND 99033",
    "DELETE FROM olven_pcp.usuario_linha_producao WHERE id_linha_producao = 9090",
    "DELETE FROM olven_pcp.linha_producao_processo WHERE id_linha_producao = 9090",
    "DELETE FROM olven_pcp.linha_producao WHERE id_linha_producao = 9090",
    "DELETE FROM olven_pcp.parametro_lote WHERE id_parametro_lote = 99001",
};

bool remove()
{
    for (const char* sql : kRemove)
        if (!run(sql)) return false;
    return true;
}

// The line, lot, mixes and the two orders, committed.
bool create()
{
    const char* const script[] = {
        "BEGIN",
        "INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,"
        "  codigo_almoxarifado_producao, codigo_almoxarifado_insumo, pesagem, controlar_insumo, utiliza_mix_corte)"
        " VALUES (9090, 90, 'CARGA MIX DE CORTES', 'D', 1, 9001, 9002, 1, 1, 1)",
        "INSERT INTO olven_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, sequencia, id_processo)"
        " VALUES (9090, 9090, 1, 9001)",
        "INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao)"
        " VALUES ('PLANEJADOR', 9090), (session_user, 9090) ON CONFLICT DO NOTHING",
        "INSERT INTO olven_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, origem, operacao,"
        "  rendimento, sobra_producao) VALUES (99001, 90, 9901, 'LOTE CARGA MIX', 'P', 'PR', 0, 0)",
        "INSERT INTO olven_pcp.mix_corte (id_mix_corte, codigo_empresa, descricao)"
        " SELECT 99000 + k, 90, 'MIX DE CARGA ' || k FROM generate_series(1, 33) k",
        // 30 mixes of the 40 products and the 5 raw materials; 3 of 4 products and 1 raw material.
        "INSERT INTO olven_pcp.mix_corte_item (id_mix_corte_item, id_mix_corte, tipo, sequencial_produto, fator, id_processo)"
        " SELECT 99000000 + m * 100 + p, 99000 + m, 'I', 900000 + p, round(0.01 + (m * p % 7) * 0.003, 6), 9001"
        "   FROM generate_series(1, 30) m CROSS JOIN generate_series(1, 40) p"
        " UNION ALL"
        " SELECT 99000000 + m * 100 + 50 + r, 99000 + m, 'M', 900100 + r, 0.2 + r * 0.01, 9001"
        "   FROM generate_series(1, 30) m CROSS JOIN generate_series(1, 5) r"
        " UNION ALL"
        " SELECT 99000000 + m * 100 + p, 99000 + m, 'I', 900000 + (m - 31) * 4 + p, 0.25, 9001"
        "   FROM generate_series(31, 33) m CROSS JOIN generate_series(1, 4) p"
        " UNION ALL"
        " SELECT 99000000 + m * 100 + 51, 99000 + m, 'M', 900101 + (m - 31), 1.05, 9001 FROM generate_series(31, 33) m",
        "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, origem, descricao, operacao,"
        "  data_programacao, id_linha_producao, id_familia, quantidade, liberado)"
        " SELECT 49998000 + k, 90, 'A', 'E', 'ORDEM DE CARGA DO MIX DE CORTES ' || k, 'P',"
        "        date_trunc('day', localtimestamp(0)) + interval '20 days', 9090, 9001, 100, 0"
        "   FROM generate_series(1, 2) k",
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,"
        "  situacao, tipo_unidade_medida, quantidade_produzir, id_processo)"
        " SELECT 4999800100 + i, 49998001, 90, 900001 + i % 40, 'A', 'P', 100 + i, 9001 FROM generate_series(0, 159) i",
        "INSERT INTO olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte, id_procedencia,"
        "  id_parametro_lote, data_abate, quantidade_programada)"
        " SELECT 99000 + m, CASE WHEN m <= 30 THEN 49998001 ELSE 49998002 END, 99000 + m, 9001, 99001,"
        "        date_trunc('day', localtimestamp(0)) + interval '19 days', 1000 + m"
        "   FROM generate_series(1, 33) m",
        "COMMIT",
        "ANALYZE olven_pcp.mix_corte_item",
        "ANALYZE olven_pcp.item_tabela_pcp_mix",
    };
    for (const char* sql : script)
        if (!run(sql)) {
            run("ROLLBACK");
            return false;
        }
    return true;
}

// ---- statements of one regeneration ------------------------------------------------------------

int g_logged = 0;

void countPlans(void*, const PGresult* r)
{
    // The statements of the routines; the foreign keys' checks of the rows they write are not.
    const char* msg = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (msg && std::strstr(msg, "duration:") && std::strstr(msg, "plan:") && !std::strstr(msg, "FOR KEY SHARE OF"))
        ++g_logged;
}

// Statements run by one regeneration of `ordem` (the routine's own call included), after its
// quantities changed; -1 when the session may not log them.
int statementsOf(const char* ordem)
{
    const std::string changeSql = std::string("UPDATE olven_pcp.item_tabela_pcp_mix SET quantidade_programada = "
                                              "quantidade_programada + 1 WHERE id_tabela_pcp = ")
                                  + ordem;
    const std::string call = std::string("SELECT pkg_tabela_pcp.atualizar_produtos_mix(") + ordem + ")";
    if (!run("BEGIN") || !run(changeSql.c_str())) return -1;
    PGresult* load = PQexec(g_raw, "LOAD 'auto_explain'");
    const bool loaded = PQresultStatus(load) == PGRES_COMMAND_OK;
    PQclear(load);
    if (!loaded) {
        run("ROLLBACK");
        return -1;
    }
    run("SET LOCAL auto_explain.log_min_duration = 0");
    run("SET LOCAL auto_explain.log_nested_statements = on");
    run("SET LOCAL auto_explain.log_level = notice");
    PQnoticeReceiver previous = PQsetNoticeReceiver(g_raw, &countPlans, nullptr);
    g_logged = 0;
    const bool ok = run(call.c_str());
    PQsetNoticeReceiver(g_raw, previous, nullptr);
    run("SET LOCAL auto_explain.log_min_duration = -1");
    run("ROLLBACK");
    return ok ? g_logged : -1;
}

// ---- measures ------------------------------------------------------------------------------------

// The 30 mixes' quantities changed (alternating), then the regeneration of their 40 products
// over the order's 200 items.
void BM_Regeneracao_30Mixes40Produtos(benchmark::State& state)
{
    int passo = 0;
    for (auto _ : state) {
        const char* change = (passo++ % 2 == 0)
                                 ? "UPDATE olven_pcp.item_tabela_pcp_mix SET quantidade_programada = quantidade_programada + 1"
                                   " WHERE id_tabela_pcp = 49998001"
                                 : "UPDATE olven_pcp.item_tabela_pcp_mix SET quantidade_programada = quantidade_programada - 1"
                                   " WHERE id_tabela_pcp = 49998001";
        run("BEGIN");
        run(change);
        const auto t0 = Clock::now();
        const bool ok = run("SELECT pkg_tabela_pcp.atualizar_produtos_mix(49998001)");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        run("COMMIT");
        if (!ok) {
            state.SkipWithError("the regeneration failed");
            break;
        }
    }
    state.counters["items"] = std::atof(scalar("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 49998001").c_str());
}

// The inclusion dialog opened from the editor's mix tab, the 30 quantities typed (alternating),
// then OK: 30 rows, each written with its regeneration and committed.
void BM_DialogoOk_30Linhas(benchmark::State& state)
{
    // The rows as stored now (the regenerations measured before changed them on another session).
    g_editor->TabMixCorte->ReabreMixCorte();
    int passo = 0;
    double reabre = 0;
    int vezes = 0;
    for (auto _ : state) {
        const int delta = (passo++ % 2 == 0) ? 7 : -7;
        double ok = 0;
        g_dialogs.script = [&](QDialog& tela) {
            auto& d = static_cast<pcp::TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte&>(tela);
            pcp::db::Query* q = d.Q_MixCorteItens;
            for (int r = 1; r <= q->rowCount(); ++r) {
                q->setRecNo(r);
                const double atual = q->fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).asFloat();
                if (atual <= 0) continue;
                q->edit();
                q->fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).setValue(atual + delta);
                q->post();
            }
            const auto t0 = Clock::now();
            d.SpeedButton2->click();
            ok = std::chrono::duration<double>(Clock::now() - t0).count();
        };
        const auto t0 = Clock::now();
        g_editor->TabMixCorte->SpeedButton4Click();
        reabre += std::chrono::duration<double>(Clock::now() - t0).count() - ok;
        ++vezes;
        state.SetIterationTime(ok);
    }
    state.counters["rest_ms"] = vezes ? reabre / vezes * 1e3 : 0;
    state.counters["messages"] = g_dialogs.messages;
}

// What the editor reads again after each row the dialog writes: its items, raw materials and
// inputs.
void BM_ReabreProdutos(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g_editor->TabMateriaPrima->ReabreMateriaPrima();
        g_editor->TabItensProduzir->ReabreItens();
        if (g_editor->tbInsumos && g_editor->tbInsumos->Q_Insumos->active()) g_editor->tbInsumos->ReabreInsumos();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

} // namespace

BENCHMARK(BM_ReabreProdutos)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_Regeneracao_30Mixes40Produtos)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_DialogoOk_30Linhas)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("mix_corte_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const std::string ordens = scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90");
    if (std::atol(ordens.c_str()) < 100000) {
        std::printf("mix_corte_bench: skipped: the database holds %s benchmark orders; seed it with "
                    "`pcp-db seed-bench --orders 200000` first\n", ordens.c_str());
        PQfinish(g_raw);
        return 0;
    }
    if (!remove() || !create()
        || !run("INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) ON CONFLICT DO NOTHING")) {
        remove();
        PQfinish(g_raw);
        return 1;
    }
    int resultado = 0;
    // First regenerations: the generated rows come into being.
    if (!run("SELECT pkg_tabela_pcp.atualizar_produtos_mix(49998001)")
        || !run("SELECT pkg_tabela_pcp.atualizar_produtos_mix(49998002)"))
        resultado = 1;

    if (resultado == 0) {
        const int grande = statementsOf("49998001");
        const int pequena = statementsOf("49998002");
        if (grande < 0 || pequena < 0) {
            std::printf("mix_corte_bench: this session may not load auto_explain; statements not counted\n");
        } else {
            std::printf("mix_corte_bench: statements of one regeneration: %d for 30 mixes x 40 products over 200 items,"
                        " %d for 3 mixes x 4 products\n", grande, pequena);
            if (grande != pequena) {
                std::fprintf(stderr, "mix_corte_bench: the regeneration's statements grow with the products\n");
                resultado = 1;
            }
        }
    }

    PGconn* screenConn = PQconnectdb("");
    PQsetClientEncoding(screenConn, "UTF8");
    bench::execOk(screenConn, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)", "mix_corte_bench");
    pcp::db::Database shared(QStringLiteral("Data_Base"));
    shared.adopt(screenConn);
    pcp::ui::Dialogs* anteriores = pcp::ui::installDialogs(&g_dialogs);
    if (resultado == 0) {
        auto lista = std::make_unique<pcp::TF_ProgramacaoOrdemProducao>();
        lista->resize(1280, 800);
        lista->show();
        QCoreApplication::processEvents();
        const QDate dia = QDate::currentDate().addDays(20);
        lista->cxDatePeriodo->setValue(dia);
        lista->edtDataInicio->setValue(dia);
        lista->edtDataFinal->setValue(dia);
        const int linha = lista->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(9090)});
        if (linha < 0) {
            std::fprintf(stderr, "mix_corte_bench: line 9090 is not offered to the session user\n");
            resultado = 1;
        } else {
            lista->DBLookupComboBox1->setCurrentIndex(linha);
            lista->DBLookupComboBox1CloseUp();
        }
        if (resultado == 0 && !lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP"), Variant(49998001))) {
            std::fprintf(stderr, "mix_corte_bench: order 49998001 is not in the list\n");
            resultado = 1;
        }
        if (resultado == 0) {
            g_editor = lista->F_ProgramacaoOrdemProducaoDetalhe;
            g_dialogs.script = [&](QDialog&) {
                if (g_editor->TabMixCorte->Q_MixCorte->rowCount() != 30) {
                    std::fprintf(stderr, "mix_corte_bench: the editor shows %d mix rows\n",
                                 g_editor->TabMixCorte->Q_MixCorte->rowCount());
                    resultado = 1;
                    return;
                }
                benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
                benchmark::RunSpecifiedBenchmarks(&reporter);
                if (g_dialogs.messages != 0) {
                    std::fprintf(stderr, "mix_corte_bench: a message came up: %s\n", qPrintable(g_dialogs.lastMessage));
                    resultado = 1;
                }
            };
            g_editor->AlteraRegistro(lista->MainTable);
            g_editor = nullptr;
        }
    }
    pcp::ui::installDialogs(anteriores);
    shared.close();
    PQfinish(screenConn);
    if (!remove()) resultado = 1;
    PQfinish(g_raw);
    benchmark::Shutdown();
    return resultado;
}

// The mother-order editor's refresh (TF_ProgramacaoOrdemProducaoDetalheMae::atualizaGrids: the
// members' raw materials, leftovers, items and inputs added up) for a mother order of 50 member
// orders with 50 items, 10 raw materials (2 of them leftovers, each with 20 deboning weighings)
// and 100 inputs each, among the orders of `pcp-db seed-bench`.
//
// The benchmark adds its mother order (id 990000050) and members (990000101-990000150, on the
// first deboning line of the benchmark plant, one in ten of the items serving one of the plant's
// small sales orders, four production entries per item); running it again replaces them. Before
// measuring, one refresh runs with the statements it sends counted (one per data set, none per
// member), and its statements run again with raw libpq in a transaction whose table statistics are
// read: none of the order, item, raw-material, input, weighing and entry-lot tables may have been
// read by a sequential scan.
//
// The database comes from the libpq environment and must hold the benchmark plant; without it the
// benchmark says so and exits cleanly.

#include "bench_support.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;

constexpr qint64 kMae = 990000050;
constexpr int kIteracoes = 20;

PGconn* g_raw = nullptr;
pcp::TF_ProgramacaoOrdemProducaoDetalheMae* g_editor = nullptr;
int g_comandos = 0;

bench::CountingDialogs g_mensagens{"ordem_mae_bench"};

void execOrDie(const char* sql)
{
    if (!bench::execOk(g_raw, sql, "ordem_mae_bench")) std::exit(1);
}

long scalar(const char* sql)
{
    PGresult* r = PQexec(g_raw, sql);
    const long v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? std::atol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return v;
}

const char* const kPlanta = R"SQL(
SET LOCAL jit = off;
DELETE FROM olven_pec.pesagem_desossa WHERE id_pesagem_desossa BETWEEN 9500000000 AND 9599999999;
DELETE FROM olven_pcp.lote_entrada WHERE id_lote_entrada BETWEEN 9500000000 AND 9599999999;
DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp BETWEEN 990000101 AND 990000150;
DELETE FROM olven_pcp.ordem_producao WHERE id_tabela_pcp BETWEEN 990000101 AND 990000150;
DELETE FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp BETWEEN 990000101 AND 990000150;
DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp BETWEEN 990000101 AND 990000150;
DELETE FROM olven_pcp.tabela_pcp_mae WHERE id_tabela_pcp_mae = 990000050;

INSERT INTO olven_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa, descricao, id_linha_producao, data_programacao,
  id_familia, data_criacao, usuario_criacao)
VALUES (990000050, 90, 'MÃE DE CARGA', 9001, CAST(current_date AS timestamp), 9001, localtimestamp(0), 'CARGA');
INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, operacao,
  data_programacao, quantidade, id_linha_producao, id_familia, liberado, id_tabela_pcp_mae)
SELECT 990000100 + o, 90, 'A', 1, 'P', 'MEMBRO DE CARGA ' || o, 'P', CAST(current_date AS timestamp), 100, 9001, 9001, 1,
       990000050
  FROM generate_series(1, 50) o;
INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,
  id_processo, tipo_unidade_medida, quantidade_produzir, sif, turno1, id_ordem_venda)
SELECT 9500000000 + o * 100 + i, 990000100 + o, 90, 900000 + 1 + i % 12, 9001, CASE WHEN i % 2 = 0 THEN 'U' ELSE 'P' END,
       400 + i, '77', i % 2, CASE WHEN i % 10 = 0 THEN (SELECT min(id_ordem_venda) FROM olven_ven.ordem_venda
                                                        WHERE id_ordem_venda >= 90001000) END
  FROM generate_series(1, 50) o CROSS JOIN generate_series(1, 50) i;
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
  producao, data_producao, quantidade, peso)
SELECT 9500000000 + (i.id_item_tabela_pcp - 9500000000) * 10 + n, 90, i.id_tabela_pcp, i.id_item_tabela_pcp,
       i.sequencial_produto, 1, CAST(current_date AS timestamp) + interval '7 hours', 1, 20
  FROM olven_pcp.item_tabela_pcp i CROSS JOIN generate_series(1, 4) n
 WHERE i.id_tabela_pcp BETWEEN 990000101 AND 990000150;
INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia, quantidade, data,
  situacao, usuario, sequencial_produto, sobra, id_processo, codigo_unidade_medida)
SELECT 9500000000 + o * 100 + m, 990000100 + o, 90, 9001, 100 + m, localtimestamp(0), 'P', 'CARGA', 900100 + 1 + m % 5,
       CASE WHEN m > 8 THEN 1 ELSE 0 END, 9001, 'KG'
  FROM generate_series(1, 50) o CROSS JOIN generate_series(1, 10) m;
INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto, peso)
SELECT 9500000000 + (m.id_ordem_producao - 9500000000) * 100 + n, m.id_ordem_producao, m.id_tabela_pcp,
       m.sequencial_produto, 100
  FROM olven_pcp.ordem_producao m CROSS JOIN generate_series(1, 20) n
 WHERE m.id_tabela_pcp BETWEEN 990000101 AND 990000150;
INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
  codigo_material, consumo_previsto, consumo_teorico, origem, especie, usuario)
SELECT 9500000000 + o * 1000 + k, 990000100 + o, 900000 + 1 + k % 12, 900201 + k % 10, 2 + k % 5, 1, 'M', 'I', 'CARGA'
  FROM generate_series(1, 50) o CROSS JOIN generate_series(1, 100) k;
)SQL";

void preparaPlanta()
{
    execOrDie("BEGIN");
    execOrDie(kPlanta);
    execOrDie("COMMIT");
    for (const char* t : {"olven_pcp.tabela_pcp", "olven_pcp.item_tabela_pcp", "olven_pcp.ordem_producao",
                          "olven_pcp.item_tabela_pcp_insumo", "olven_pec.pesagem_desossa", "olven_pcp.lote_entrada"}) {
        const QByteArray sql = QByteArray("ANALYZE ") + t;
        execOrDie(sql.constData());
    }
    execOrDie("INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) ON CONFLICT DO NOTHING");
}

// One refresh with its statements counted, then the same statements with the values the screen
// bound, run in one transaction of the benchmark's own connection whose table statistics are read.
bool verificaIndices()
{
    g_comandos = 0;
    g_editor->atualizaGrids();
    const int comandos = g_comandos;
    std::vector<bench::BoundStatement> leituras;
    for (pcp::db::Query* q : {g_editor->Q_MateriaPrima, g_editor->Q_Sobras, g_editor->Q_ItensOP, g_editor->Q_Insumos})
        leituras.push_back(bench::BoundStatement::of(q->sqlText(), *q));
    execOrDie("BEGIN");
    const char* varreduras =
        "SELECT coalesce(sum(seq_scan), 0) FROM pg_stat_xact_user_tables WHERE relname IN ('tabela_pcp',"
        " 'item_tabela_pcp', 'ordem_producao', 'item_tabela_pcp_insumo', 'pesagem_desossa', 'lote_entrada')";
    const long antes = scalar(varreduras);
    for (const bench::BoundStatement& l : leituras)
        if (bench::readAll(g_raw, l, "ordem_mae_bench") < 0) std::exit(1);
    const long depois = scalar(varreduras);
    execOrDie("ROLLBACK");
    std::printf("ordem_mae_bench: %d statements per refresh; sequential scans of the order tables: %ld\n", comandos,
                depois - antes);
    return comandos == int(leituras.size()) && depois == antes;
}

void BM_AtualizaGrids(benchmark::State& state)
{
    const int antes = g_mensagens.vistas;
    for (auto _ : state) g_editor->atualizaGrids();
    if (g_mensagens.vistas != antes) state.SkipWithError("the screen showed a message (see above)");
    state.counters["itens"] = double(g_editor->Q_ItensOP->rowCount());
    state.counters["insumos"] = double(g_editor->Q_Insumos->rowCount());
}

} // namespace

BENCHMARK(BM_AtualizaGrids)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("ordem_mae_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long ordens = scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90");
    if (ordens < 10000) {
        std::printf("ordem_mae_bench: skipped: the database holds %ld benchmark orders; seed it with "
                    "`pcp-db seed-bench --orders 20000` (or more) first\n",
                    ordens);
        PQfinish(g_raw);
        return 0;
    }
    std::printf("ordem_mae_bench: %ld benchmark orders\n", ordens);
    preparaPlanta();

    PGconn* conexaoTela = PQconnectdb("");
    PQsetClientEncoding(conexaoTela, "UTF8");
    {
        PGresult* r = PQexec(conexaoTela, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
        PQclear(r);
    }
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(conexaoTela);
    pcp::ui::installDialogs(&g_mensagens);
    int resultado = 0;
    {
        auto screen = std::make_unique<TF_ProgramacaoOrdemProducao>();
        screen->resize(1280, 800);
        screen->show();
        QCoreApplication::processEvents();
        // The editor on the mother order, as the list opens it for a mother-order row.
        pcp::db::Query* mae = screen->Q_TabelaMae;
        mae->close();
        mae->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setValue(Variant(kMae));
        mae->open();
        g_editor = screen->F_ProgramacaoOrdemProducaoDetalheMae;
        g_editor->MainTable = mae;
        g_editor->vTipo = QStringLiteral("P");
        g_editor->habilitaCampos(false);
        shared.beforeStatement = [](const QString&) { ++g_comandos; };
        if (!verificaIndices()) {
            std::fprintf(stderr, "ordem_mae_bench: a statement per member or a sequential scan (see above)\n");
            resultado = 1;
        } else {
            std::printf("ordem_mae_bench: %d item rows, %d raw-material rows, %d leftover rows, %d input rows\n",
                        g_editor->Q_ItensOP->rowCount(), g_editor->Q_MateriaPrima->rowCount(),
                        g_editor->Q_Sobras->rowCount(), g_editor->Q_Insumos->rowCount());
            benchmark::RunSpecifiedBenchmarks();
        }
        shared.beforeStatement = {};
        g_editor->MainTable = nullptr;
        g_editor = nullptr;
    }
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexaoTela);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return resultado;
}

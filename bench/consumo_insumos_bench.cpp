// The consumption of inputs' search (TF_ConsumoInsumosOrdemProducao::B_ExecutarClick over all
// lines, pending and finalized) for one day and for one month among the orders of `pcp-db
// seed-bench`, against the same statement with raw libpq; and the detail of one large order
// (1,000 inputs, 20,000 production lots) opened and painted, against its `Q_Insumos` with raw
// libpq, with the statements the opening sends counted.
//
// The benchmark makes every line of the benchmark company control inputs (so that the search has
// rows to read), gives a quarter of the ended orders a closing record, and takes the newest end date of its orders as the day searched. The database
// comes from the libpq environment; without the benchmark plant the benchmark says so and exits
// cleanly. Before measuring, the plan of the month's search is read: the orders table must not be
// read by a sequential scan.

#include "bench_support.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

using pcp::db::Database;

constexpr int kIteracoes = 20;

PGconn* g_raw = nullptr;
pcp::TF_ConsumoInsumosOrdemProducao* g_tela = nullptr;
QDate g_dia;

class Mensagens : public bench::QuietDialogs {
public:
    int messageDlg(const QString& text, pcp::ui::MsgType, pcp::ui::Buttons) override
    {
        std::fprintf(stderr, "consumo_insumos_bench: message: %s\n", qPrintable(text));
        return pcp::ui::mrOk;
    }
    int messageBox(const QString& text, const QString&, pcp::ui::MsgType t, pcp::ui::Buttons b) override
    {
        return messageDlg(text, t, b);
    }
    // A screen shown modally is shown and painted once, then closed.
    int showModal(QDialog& tela) override
    {
        tela.show();
        benchmark::DoNotOptimize(tela.grab());
        tela.hide();
        return pcp::ui::mrCancel;
    }
};
Mensagens g_dialogos;

QString texto(const char* sql)
{
    PGresult* r = PQexec(g_raw, sql);
    QString v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i) v += QString::fromUtf8(PQgetvalue(r, i, 0)) + u'\n';
    PQclear(r);
    return v;
}

// Sets the period and runs the screen's search once; gives the statement it bound.
// Every line controls inputs; a quarter of the ended orders have a month-end closing record the
// day before their end (keys from 9300000000 on, replaced on each run).
const char* const kPlanta = R"SQL(
UPDATE olven_pcp.linha_producao SET controlar_insumo = 1 WHERE codigo_empresa = 90;
DELETE FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp_encerramento >= 9300000000;
INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento, tipo_encerramento)
SELECT 9300000000 + t.id_tabela_pcp, t.id_tabela_pcp, t.data_encerramento - interval '1 day', 'E'
  FROM olven_pcp.tabela_pcp t
 WHERE t.codigo_empresa = 90 AND t.data_encerramento IS NOT NULL AND t.id_tabela_pcp % 4 = 0;
ANALYZE olven_pcp.tabela_pcp;
ANALYZE olven_pcp.tabela_pcp_encerramento;
)SQL";

// The large order: 1,000 inputs over 40 products (every tenth traced with three entries, every
// fiftieth discarded) and 20,000 production lots of 30 of those products, so that the inputs of
// the other ten are left out. It ends on the newest end date of the benchmark orders.
constexpr qint64 kOrdemGrande = 9400000001;
const char* const kOrdemGrandeSql = R"SQL(
DELETE FROM olven_pcp.lote_entrada WHERE id_tabela_pcp = 9400000001;
DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 9400000001;
DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 9400000001;
INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, descricao, data_programacao, id_linha_producao,
  data_encerramento)
SELECT 9400000001, 90, 'C', 'ORDEM DE MIL INSUMOS', date_trunc('day', max(data_encerramento)), 9001, max(data_encerramento)
  FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90;
INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto, codigo_material,
  codigo_unidade_medida, descartar, requisicao, consumo_teorico, consumo_real, codigo_almoxarifado, codigo_conta_contabil,
  origem, insumo_rastreado)
SELECT 94000000000 + k, 9400000001, 900001 + k % 40, 900201 + k % 10, 'UN', CASE WHEN k % 50 = 0 THEN 1 ELSE 0 END, 1,
       10 + k % 7, 9 + k % 5, 9002, 900001, 'A', CASE WHEN k % 10 = 3 THEN 1 ELSE 0 END
  FROM generate_series(1, 1000) k;
INSERT INTO olven_pcp.entrada_insumos_rastreados (id_entrada_insumos_rastreados, id_item_tabela_pcp_insumo, quantidade)
SELECT 94000000000 + k * 3 + j, 94000000000 + k, 1.5 + j FROM generate_series(1, 1000) k CROSS JOIN generate_series(0, 2) j
 WHERE k % 10 = 3;
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto, peso)
SELECT 9400000000 + n, 90, 9400000001, 900001 + n % 30, 10 + n % 9 FROM generate_series(1, 20000) n;
ANALYZE olven_pcp.item_tabela_pcp_insumo;
ANALYZE olven_pcp.lote_entrada;
)SQL";

pcp::TF_ConsumoInsumosOrdemProducao* g_lista = nullptr;
PGconn* g_conexaoTela = nullptr;

// Opens the detail on the large order as ExibeConsumoDentroOP does once the search found it:
// built, shown (its inputs read, the grid grouped and expanded) and painted.
void abreDetalhe(bench::BoundStatement* insumos = nullptr)
{
    pcp::TF_ConsumoInsumosOrdemProducaoDetalhe detalhe(g_lista);
    detalhe.vIdTabelaPCP = double(kOrdemGrande);
    detalhe.showModal();
    if (insumos) *insumos = bench::BoundStatement::of(detalhe.Q_Insumos->sqlText(), *detalhe.Q_Insumos);
}

void BM_DetalheInsumos(benchmark::State& state)
{
    bench::BoundStatement insumos;
    abreDetalhe(&insumos);
    int linhas = 0;
    bench::sideBySide(
        state, [&] { linhas = bench::readAll(g_raw, insumos, "consumo_insumos_bench"); }, [] { abreDetalhe(); });
    state.counters["linhas"] = linhas;
}

// The statements the screen's connection sends while the detail opens (libpq's trace of the
// messages to the server: a simple query or a parse each).
QStringList comandosAoAbrir()
{
    char* buffer = nullptr;
    size_t tamanho = 0;
    FILE* f = open_memstream(&buffer, &tamanho);
    PQtrace(g_conexaoTela, f);
    PQsetTraceFlags(g_conexaoTela, PQTRACE_SUPPRESS_TIMESTAMPS);
    abreDetalhe();
    PQuntrace(g_conexaoTela);
    std::fclose(f);
    QStringList comandos;
    for (const QString& linha : QString::fromUtf8(buffer, qsizetype(tamanho)).split(u'\n'))
        if (linha.startsWith(QLatin1String("F\t")) && (linha.contains(QLatin1String("\tQuery\t")) || linha.contains(QLatin1String("\tParse\t"))))
            comandos << linha.simplified().left(140);
    std::free(buffer);
    return comandos;
}

bench::BoundStatement prepara(int dias)
{
    g_tela->edtPeriodoIni->setValue(g_dia.addDays(1 - dias));
    g_tela->edtPeriodoFin->setValue(g_dia);
    g_tela->B_ExecutarClick();
    return bench::BoundStatement::of(g_tela->Q_OrdemProducao->sqlText(), *g_tela->Q_OrdemProducao);
}

void BM_Pesquisa(benchmark::State& state)
{
    const bench::BoundStatement s = prepara(int(state.range(0)));
    int linhas = 0;
    bench::sideBySide(
        state, [&] { linhas = bench::readAll(g_raw, s, "consumo_insumos_bench"); },
        [] { g_tela->B_ExecutarClick(); });
    state.counters["linhas"] = linhas;
    state.counters["linhas_tela"] = g_tela->Q_OrdemProducao->rowCount();
}

} // namespace

BENCHMARK(BM_Pesquisa)->Arg(1)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();
BENCHMARK(BM_DetalheInsumos)->Unit(benchmark::kMillisecond)->Iterations(kIteracoes)->UseManualTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("consumo_insumos_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long ordens = texto("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90").trimmed().toLong();
    if (ordens < 10000) {
        std::printf("consumo_insumos_bench: skipped: the database holds %ld benchmark orders; seed it with "
                    "`pcp-db seed-bench` first\n",
                    ordens);
        PQfinish(g_raw);
        return 0;
    }
    if (!bench::execOk(g_raw, kPlanta, "consumo_insumos_bench")) return 1;
    if (!bench::execOk(g_raw, kOrdemGrandeSql, "consumo_insumos_bench")) return 1;
    g_dia = QDate::fromString(
        texto("SELECT to_char(max(data_encerramento), 'YYYY-MM-DD') FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90").trimmed(),
        Qt::ISODate);
    if (!g_dia.isValid()) {
        std::fprintf(stderr, "consumo_insumos_bench: no benchmark order has ended\n");
        return 1;
    }
    std::printf("consumo_insumos_bench: %ld benchmark orders, searching up to %s\n", ordens, qPrintable(g_dia.toString(Qt::ISODate)));

    PGconn* conexaoTela = PQconnectdb("");
    g_conexaoTela = conexaoTela;
    PQsetClientEncoding(conexaoTela, "UTF8");
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(conexaoTela);
    pcp::ui::installDialogs(&g_dialogos);
    int resultado = 0;
    {
        auto tela = std::make_unique<pcp::TF_ConsumoInsumosOrdemProducao>();
        g_tela = tela.get();
        tela->cbxPendente->setChecked(true);
        tela->cbxFinalizado->setChecked(true);
        const bench::BoundStatement mes = prepara(31);
        const QByteArray explicar = "EXPLAIN " + mes.sql;
        bench::BoundStatement plano = mes;
        plano.sql = explicar;
        PGresult* r = plano.exec(g_raw);
        QString texto;
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            texto += QString::fromUtf8(PQgetvalue(r, i, 0)) + u'\n';
        PQclear(r);
        // The detail's list: the search of the large order's line and day, on the order.
        auto lista = std::make_unique<pcp::TF_ConsumoInsumosOrdemProducao>();
        g_lista = lista.get();
        lista->ExibeConsumoDentroOP(double(kOrdemGrande), 9001, 0, g_dia, g_dia);
        const bool naLista = lista->Q_OrdemProducao->locate(QStringLiteral("ID_TABELA_PCP"), pcp::db::Variant(kOrdemGrande));
        bench::BoundStatement insumos;
        if (naLista) abreDetalhe(&insumos);
        bench::BoundStatement planoInsumos = insumos;
        planoInsumos.sql = "EXPLAIN (ANALYZE, COSTS OFF) " + insumos.sql;
        PGresult* ri = planoInsumos.exec(g_raw);
        QString textoInsumos;
        for (int i = 0; PQresultStatus(ri) == PGRES_TUPLES_OK && i < PQntuples(ri); ++i)
            textoInsumos += QString::fromUtf8(PQgetvalue(ri, i, 0)) + u'\n';
        PQclear(ri);
        std::printf("consumo_insumos_bench: plan of Q_Insumos for order %lld:\n%s\n", kOrdemGrande, qPrintable(textoInsumos));
        const QStringList comandos = naLista ? comandosAoAbrir() : QStringList();
        std::printf("consumo_insumos_bench: %lld statements sent while the detail opens:\n%s\n", qlonglong(comandos.size()),
                    qPrintable(comandos.join(u'\n')));
        if (texto.contains(QStringLiteral("Seq Scan on tabela_pcp "))) {
            std::fprintf(stderr, "consumo_insumos_bench: the search reads the orders by a sequential scan:\n%s\n",
                         qPrintable(texto));
            resultado = 1;
        } else if (!naLista) {
            std::fprintf(stderr, "consumo_insumos_bench: the search of its day does not find the large order\n");
            resultado = 1;
        } else if (comandos.size() > 10) {
            std::fprintf(stderr, "consumo_insumos_bench: opening the detail sends a statement per row\n");
            resultado = 1;
        } else {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        g_tela = nullptr;
        g_lista = nullptr;
    }
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexaoTela);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return resultado;
}

// The consumption of inputs' search (TF_ConsumoInsumosOrdemProducao::B_ExecutarClick over all
// lines, pending and finalized) for one day and for one month among the orders of `pcp-db
// seed-bench`, against the same statement with raw libpq.
//
// The benchmark makes every line of the benchmark company control inputs (so that the search has
// rows to read), gives a quarter of the ended orders a closing record, and takes the newest end date of its orders as the day searched. The database
// comes from the libpq environment; without the benchmark plant the benchmark says so and exits
// cleanly. Before measuring, the plan of the month's search is read: the orders table must not be
// read by a sequential scan.

#include "bench_support.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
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
    int showModal(QDialog&) override { return pcp::ui::mrCancel; }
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
    g_dia = QDate::fromString(
        texto("SELECT to_char(max(data_encerramento), 'YYYY-MM-DD') FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90").trimmed(),
        Qt::ISODate);
    if (!g_dia.isValid()) {
        std::fprintf(stderr, "consumo_insumos_bench: no benchmark order has ended\n");
        return 1;
    }
    std::printf("consumo_insumos_bench: %ld benchmark orders, searching up to %s\n", ordens, qPrintable(g_dia.toString(Qt::ISODate)));

    PGconn* conexaoTela = PQconnectdb("");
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
        if (texto.contains(QStringLiteral("Seq Scan on tabela_pcp "))) {
            std::fprintf(stderr, "consumo_insumos_bench: the search reads the orders by a sequential scan:\n%s\n",
                         qPrintable(texto));
            resultado = 1;
        } else {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        g_tela = nullptr;
    }
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexaoTela);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return resultado;
}

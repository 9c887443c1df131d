// The industrialized tab's entry box ("Ent") clicked over 50 marked orders of an industrialized
// line among the orders of `pcp-db seed-bench`: the walk of the marked orders (each order's fresh
// state, the check for another order running on the same raw material, the switch itself) and
// the list read again, against the very statements the walk sent, recorded from the screen's
// connection and run again with raw libpq (every value of every result read).
//
// The benchmark adds its 50 orders to the line (copies of the list's first order there, released,
// neither started nor ended), deleted again at the end and before new ones are made. Each walk
// runs inside a transaction of the screen's session that is rolled back afterwards (the walk
// joins a transaction it finds open), so that every walk starts the same 50 entries; the raw
// statements run inside a rolled-back transaction as well.
//
// The database comes from the libpq environment and must hold the benchmark plant; without it the
// benchmark says so and exits cleanly. The session's user is made a planner of the plant. Before measuring, the plan of the exit's destination check
// (`Q_VerificaOpDestino`) is printed for one of the orders, its items given a destination line
// for the time of the plan; it must not read the orders or the items by a sequential scan.

#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/sql_parameters.h"
#include "scheduling/TAbaIndustrializados.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <string>

namespace {

using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;

constexpr int kLinha = 9007;   // the first industrialized line of the benchmark plant
constexpr int kLinhaDestino = 9008;
constexpr int kOrdens = 50;
constexpr int kPares = 15;
const char* const kMarca = "Benchmark: entrada de 50 ordens";

PGconn* g_raw = nullptr;
Database* g_shared = nullptr;
TF_ProgramacaoOrdemProducao* g_lista = nullptr;
std::vector<qint64> g_ordens;
std::vector<bench::SentStatement> g_comandos;
int g_mensagens = 0;

class Mensagens : public bench::QuietDialogs {
public:
    int messageDlg(const QString& text, pcp::ui::MsgType, pcp::ui::Buttons) override
    {
        ++g_mensagens;
        std::fprintf(stderr, "entrada_industrializados_bench: message: %s\n", qPrintable(text));
        return pcp::ui::mrOk;
    }
    int messageBox(const QString& text, const QString&, pcp::ui::MsgType t, pcp::ui::Buttons b) override
    {
        return messageDlg(text, t, b);
    }
    int showModal(QDialog&) override { return pcp::ui::mrCancel; }
};
Mensagens g_dialogos;

std::string scalar(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    std::string v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
    else if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "entrada_industrializados_bench: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

bool apagaOrdens()
{
    return bench::execOk(g_raw,
                         (std::string("DELETE FROM olven_pcp.tabela_pcp WHERE descricao = '") + kMarca + "'").c_str(),
                         "entrada_industrializados_bench");
}

// The 50 orders, copies of order `origem` (same line and day, so that the list shows them).
bool criaOrdens(const std::string& origem)
{
    const std::string sql = R"SQL(
BEGIN;
CREATE TEMP TABLE bench_ordem ON COMMIT DROP AS
SELECT t.* FROM olven_pcp.tabela_pcp t CROSS JOIN generate_series(1, )SQL" + std::to_string(kOrdens) + R"SQL() k
 WHERE t.id_tabela_pcp = )SQL" + origem + R"SQL(;
UPDATE bench_ordem SET id_tabela_pcp = nextval('olven_pcp.sq_tabela_pcp'), descricao = ')SQL" + kMarca + R"SQL(',
       id_ordem_venda = NULL, situacao = 'A', liberado = 1, data_encerramento = NULL, data_fechamento = NULL,
       ativa_entrada = 0, ativa_saida = 0, id_tabela_pcp_mae = NULL;
INSERT INTO olven_pcp.tabela_pcp SELECT * FROM bench_ordem;
INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto, id_processo,
  quantidade_produzir)
SELECT nextval('olven_pcp.sq_item_tabela_pcp'), o.id_tabela_pcp, i.codigo_empresa, i.sequencial_produto, i.id_processo,
       i.quantidade_produzir
  FROM bench_ordem o, olven_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = )SQL" + origem + R"SQL(;
COMMIT;
)SQL";
    if (!bench::execOk(g_raw, sql.c_str(), "entrada_industrializados_bench")) {
        bench::execOk(g_raw, "ROLLBACK", "entrada_industrializados_bench");
        return false;
    }
    return true;
}

// Ticks the 50 orders on the grid, as the planner does before clicking.
void marca()
{
    pcp::db::Query* q = g_lista->MainTable;
    for (const qint64 id : g_ordens) {
        if (!q->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {Variant(id), Variant(0)})) continue;
        if (q->state() != pcp::db::Query::State::Edit) q->edit();
        q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
        q->post();
    }
    q->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {Variant(g_ordens.front()), Variant(0)});
}

// One walk of the screen inside a rolled-back transaction; its wall time.
double passoTela(bench::StatementTrace* trace = nullptr)
{
    marca();
    g_shared->startTransaction();
    if (trace) trace->start(g_shared->handle());
    const auto t0 = std::chrono::steady_clock::now();
    g_lista->AbaIndustrializados->cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(Variant(1));
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (trace) g_comandos = trace->stop();
    g_shared->rollback();
    // The list read inside the transaction showed the entries started.
    g_lista->B_LocalizaClick();
    return t;
}

double passoRaw()
{
    bench::execOk(g_raw, "BEGIN", "entrada_industrializados_bench");
    const auto t0 = std::chrono::steady_clock::now();
    if (!bench::runAgain(g_raw, g_comandos, "entrada_industrializados_bench")) std::exit(1);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bench::execOk(g_raw, "ROLLBACK", "entrada_industrializados_bench");
    return t;
}

void BM_Entrada_SideBySide(benchmark::State& state)
{
    std::vector<double> ratios, raws, telas;
    int par = 0;
    for (auto _ : state) {
        double raw = 0, tela = 0;
        if (par++ % 2 == 0) {
            raw = passoRaw();
            tela = passoTela();
        } else {
            tela = passoTela();
            raw = passoRaw();
        }
        raws.push_back(raw);
        telas.push_back(tela);
        ratios.push_back(tela / raw);
        state.SetIterationTime(raw + tela);
    }
    state.counters["raw_ms"] = bench::median(raws) * 1e3;
    state.counters["screen_ms"] = bench::median(telas) * 1e3;
    state.counters["ratio"] = bench::median(ratios);
    state.counters["statements"] = double(g_comandos.size());
}

// The exit's destination check for the first bench order, its items sent to the second
// industrialized line's first process for the time of the plan. False on a sequential scan of
// the orders or the items.
bool planoDestino()
{
    const QString sql = g_lista->AbaIndustrializados->Q_VerificaOpDestino->sqlText();
    const pcp::db::TranslatedSql t = pcp::db::translateParameters(sql);
    std::vector<QByteArray> textos;
    for (const QString& nome : t.names)
        textos.push_back(nome.compare(QLatin1String("CODIGO_EMPRESA"), Qt::CaseInsensitive) == 0
                             ? QByteArray("90")
                             : QByteArray::number(g_ordens.front()));
    std::vector<const char*> valores;
    for (const QByteArray& v : textos) valores.push_back(v.constData());
    const std::string destino = "UPDATE olven_pcp.item_tabela_pcp SET id_linha_producao_destino = " + std::to_string(kLinhaDestino) +
                                ", id_processo_destino = 9001 WHERE id_tabela_pcp = " + std::to_string(g_ordens.front());
    bench::execOk(g_raw, "BEGIN", "entrada_industrializados_bench");
    bench::execOk(g_raw, destino.c_str(), "entrada_industrializados_bench");
    const QByteArray explicar = "EXPLAIN (ANALYZE, COSTS OFF) " + t.sql;
    PGresult* r = PQexecParams(g_raw, explicar.constData(), int(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0);
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "entrada_industrializados_bench: %s\n", PQresultErrorMessage(r));
    std::printf("entrada_industrializados_bench: plan of Q_VerificaOpDestino (order %lld, destination line %d):\n",
                qlonglong(g_ordens.front()), kLinhaDestino);
    for (int i = 0; ok && i < PQntuples(r); ++i) {
        const QString linha = QString::fromUtf8(PQgetvalue(r, i, 0));
        std::printf("  %s\n", qPrintable(linha));
        if (linha.contains(QLatin1String("Seq Scan"))
            && (linha.contains(QLatin1String(" on tabela_pcp ")) || linha.contains(QLatin1String(" on item_tabela_pcp "))))
            ok = false;
    }
    PQclear(r);
    bench::execOk(g_raw, "ROLLBACK", "entrada_industrializados_bench");
    if (!ok) std::fprintf(stderr, "entrada_industrializados_bench: the destination check reads a large table sequentially\n");
    return ok;
}

int mede()
{
    PGconn* conexaoTela = PQconnectdb("");
    PQsetClientEncoding(conexaoTela, "UTF8");
    bench::execOk(conexaoTela, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)", "entrada_industrializados_bench");
    bench::execOk(g_raw, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)", "entrada_industrializados_bench");
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(conexaoTela);
    g_shared = &shared;
    pcp::ui::installDialogs(&g_dialogos);
    int rc = 0;
    {
        auto lista = std::make_unique<TF_ProgramacaoOrdemProducao>();
        g_lista = lista.get();
        lista->resize(1280, 800);
        lista->show();
        QCoreApplication::processEvents();
        const int linha = lista->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(kLinha)});
        if (linha < 0) {
            std::fprintf(stderr, "entrada_industrializados_bench: line %d is not offered to the session user\n", kLinha);
            return 1;
        }
        lista->DBLookupComboBox1->setCurrentIndex(linha);
        lista->DBLookupComboBox1CloseUp();
        apagaOrdens();
        lista->B_LocalizaClick();
        if (lista->MainTable->isEmpty()) {
            std::fprintf(stderr, "entrada_industrializados_bench: the list of line %d is empty\n", kLinha);
            return 1;
        }
        const std::string origem = lista->MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asString().toStdString();
        if (!criaOrdens(origem)) return 1;
        lista->B_LocalizaClick();
        const int fId = lista->MainTable->fieldIndex(QStringLiteral("ID_TABELA_PCP"));
        const int fDescricao = lista->MainTable->fieldIndex(QStringLiteral("DESCRICAO"));
        for (int r = 0; r < lista->MainTable->rowCount(); ++r)
            if (lista->MainTable->valueAt(r, fDescricao).toString() == QLatin1String(kMarca))
                g_ordens.push_back(lista->MainTable->valueAt(r, fId).toInt());
        std::printf("entrada_industrializados_bench: line %d, %d rows in the list, %d bench orders (copies of %s)\n", kLinha,
                    lista->MainTable->rowCount(), int(g_ordens.size()), origem.c_str());
        if (int(g_ordens.size()) != kOrdens || !lista->abaIndustrializadosAtiva()) {
            std::fprintf(stderr, "entrada_industrializados_bench: the bench orders are not all on the industrialized tab\n");
            rc = 1;
        }
        if (rc == 0 && !planoDestino()) rc = 1;
        if (rc == 0) {
            // One walk recorded; every entry must have started, without a message.
            bench::StatementTrace trace;
            passoTela(&trace);
            marca();
            g_shared->startTransaction();
            g_lista->AbaIndustrializados->cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(Variant(1));
            const std::string ids = [] {
                std::string s;
                for (const qint64 id : g_ordens) s += (s.empty() ? "" : ",") + std::to_string(id);
                return s;
            }();
            PGresult* r = PQexec(g_shared->handle(),
                                 ("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE ativa_entrada = 1 AND id_tabela_pcp IN (" + ids + ")").c_str());
            const int ativas = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
            PQclear(r);
            g_shared->rollback();
            g_lista->B_LocalizaClick();
            std::printf("entrada_industrializados_bench: one walk sends %d statements and starts %d entries\n",
                        int(g_comandos.size()), ativas);
            if (ativas != kOrdens || g_mensagens > 0) {
                std::fprintf(stderr, "entrada_industrializados_bench: the walk did not start every entry\n");
                rc = 1;
            }
        }
        if (rc == 0) {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            auto& c = reporter.counters["BM_Entrada_SideBySide/iterations:" + std::to_string(kPares) + "/manual_time"];
            if (!c.empty())
                std::printf("\nentry walk / raw libpq, side by side (medians of %d pairs): %.2fx (%.1f ms / %.1f ms)\n", kPares,
                            c["ratio"], c["screen_ms"], c["raw_ms"]);
        }
        g_lista = nullptr;
        apagaOrdens();
    }
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexaoTela);
    return rc;
}

} // namespace

BENCHMARK(BM_Entrada_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(kPares)->UseManualTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("entrada_industrializados_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long ordens = std::atol(scalar(g_raw, "SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90").c_str());
    if (ordens < 10000) {
        std::printf("entrada_industrializados_bench: skipped: the database holds %ld benchmark orders; seed it with "
                    "`pcp-db seed-bench` first\n",
                    ordens);
        PQfinish(g_raw);
        return 0;
    }
    if (!bench::planejadorDaCarga(g_raw, "entrada_industrializados_bench")) return 1;
    const int rc = mede();
    PQfinish(g_raw);
    benchmark::Shutdown();
    return rc;
}

// A grid post of an order item that serves a large sales order, on the benchmark plant of
// `pcp-db seed-bench` (200,000 orders, 1,000,000 items; each large sales order served by thousands
// of items): the item's quantity typed in the items grid and stored, as the order editor does it
// (every check before the item is stored, the allocation, the item's update, the order header's
// save).
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...) and must hold the benchmark plant; without it the benchmark says so and exits
// cleanly. Everything runs in one transaction on the editor's session that is rolled back at the
// end, so the plant is left as it was: in it the benchmark company's language is given to the
// item's product (the benchmark products have none, which the checks refuse), and the session
// user is given the company's lines.
//
// Two cases: the sales order asks no advance payment (as the benchmark plant has it), and it asks
// a 30% advance before production, paid in full (the advance check then sums what every item
// serving the sales order is to produce). Before measuring, a dozen posts of each are made and
// the transaction's table statistics read: no table of more than a thousand rows may have been
// read by a sequential scan, and no check may have refused. With PCP_BENCH_PLANS=1 the plans of
// every statement of one post of the second case are printed (auto_explain; the session must be
// allowed to load it).
//
// Time is wall time per post.

#include "bench_support.h"
#include "order/TAbaItensProduzir.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <QDialog>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <string>

namespace {

using pcp::db::Variant;

bench::ScriptedDialogs g_dialogs;
PGconn* g_raw = nullptr;
pcp::db::Database* g_shared = nullptr;
pcp::TAbaItensProduzir* g_itens = nullptr;
int g_post = 0;

struct Alvo {
    std::string item, ordem, linha, data, ordemVenda, produto;
    long servidos = 0;
};
Alvo g_alvo;

bool execOk(PGconn* c, const char* sql, std::string* out = nullptr)
{
    PGresult* r = PQexec(c, sql);
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "item_post_bench: %s\n", PQresultErrorMessage(r));
    if (ok && out && st == PGRES_TUPLES_OK && PQntuples(r) > 0) *out = PQgetvalue(r, 0, 0);
    PQclear(r);
    return ok;
}

// The item: of an editable order (active, not released, scheduled ahead) on a deboning line,
// naming the large sales order of its line, which thousands of items serve.
bool escolheAlvo()
{
    PGresult* r = PQexec(g_raw,
                         "SELECT i.id_item_tabela_pcp, t.id_tabela_pcp, t.id_linha_producao,"
                         "       to_char(t.data_programacao, 'YYYY-MM-DD'), i.id_ordem_venda, i.sequencial_produto,"
                         "       pkg_ordem_venda.total_alocado(i.id_ordem_venda, i.sequencial_produto, 0)"
                         "  FROM olven_pcp.tabela_pcp t"
                         "  JOIN olven_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"
                         "  JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
                         " WHERE t.codigo_empresa = 90 AND t.situacao = 'A' AND t.liberado = 0 AND l.tipo_processo = 'D'"
                         "   AND t.data_programacao > localtimestamp(0) + interval '3 days'"
                         "   AND i.id_ordem_venda BETWEEN 90000001 AND 90000004"
                         " ORDER BY t.data_programacao, i.id_item_tabela_pcp LIMIT 1");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    if (ok) {
        g_alvo = {PQgetvalue(r, 0, 0), PQgetvalue(r, 0, 1), PQgetvalue(r, 0, 2), PQgetvalue(r, 0, 3),
                  PQgetvalue(r, 0, 4), PQgetvalue(r, 0, 5)};
        PQclear(r);
        std::string servidos;
        const std::string sql = "SELECT count(*) FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t"
                                " USING (id_tabela_pcp) WHERE coalesce(i.id_ordem_venda, t.id_ordem_venda) = "
                                + g_alvo.ordemVenda + " AND i.sequencial_produto = " + g_alvo.produto;
        execOk(g_raw, sql.c_str(), &servidos);
        g_alvo.servidos = std::atol(servidos.c_str());
        return true;
    }
    PQclear(r);
    return false;
}

// One post: the quantity typed in the grid's cell (alternating), stored as the grid leaves the row.
void posta()
{
    pcp::db::Query* q = g_itens->Q_ItemTabelaPCP;
    q->edit();
    q->fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).setValue(1000 + (g_post++ % 2));
    q->post();
}

void BM_ItemPost_Grid(benchmark::State& state)
{
    for (auto _ : state) posta();
    state.counters["items_served"] = double(g_alvo.servidos);
    state.counters["messages"] = g_dialogs.messages;
}

// The same with the sales order asking a 30% advance before production (paid in full): the advance
// check then sums what every item serving the sales order is to produce, product by product.
void pedeAdiantamento()
{
    g_shared->exec(QStringLiteral(
        "INSERT INTO olven_ven.forma_pagamento_exportacao (id_forma_pagamento_exportacao, descricao, "
        "percentual_adiantamento) VALUES (9001, '30% ANTECIPADO (CARGA)', 30) ON CONFLICT DO NOTHING"));
    g_shared->exec(QStringLiteral("UPDATE olven_ven.ordem_venda SET pre_pagamento = 'P', id_forma_pagamento_exportacao = 9001 "
                                  "WHERE id_ordem_venda = :ov"),
                   {{QStringLiteral("ov"), Variant(std::atoll(g_alvo.ordemVenda.c_str()))}});
    g_shared->exec(QStringLiteral("INSERT INTO olven_fin.ordem_pagamento_item (id_ordem_pagamento_item, id_ordem_venda, tipo, "
                                  "total_valor_vinculado) VALUES (900000001, :ov, 'A', 9999999999999) ON CONFLICT DO NOTHING"),
                   {{QStringLiteral("ov"), Variant(std::atoll(g_alvo.ordemVenda.c_str()))}});
}

void BM_ItemPost_Grid_AdvanceAsked(benchmark::State& state)
{
    pedeAdiantamento();
    for (auto _ : state) posta();
    state.counters["items_served"] = double(g_alvo.servidos);
    state.counters["messages"] = g_dialogs.messages;
}

// A dozen posts read no table of more than a thousand rows by a sequential scan (the counters of
// the editor's session's transaction, before and after), and no check refused them.
bool verificaLeituras()
{
    const char* const contadores =
        "SELECT coalesce(string_agg(x.relname || ':' || x.seq_scan || ':' || x.idx_scan, ',' ORDER BY x.relname), '')"
        "  FROM pg_stat_xact_user_tables x JOIN pg_class c ON c.oid = x.relid"
        " WHERE c.reltuples > 1000";
    auto le = [&]() {
        pcp::db::Variant v = g_shared->scalar(QString::fromLatin1(contadores));
        std::map<std::string, std::pair<long, long>> m;
        for (const QString& parte : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList p = parte.split(QLatin1Char(':'));
            m[p[0].toStdString()] = {p[1].toLong(), p[2].toLong()};
        }
        return m;
    };
    const auto antes = le();
    for (int i = 0; i < 12; ++i) posta();
    const auto depois = le();
    bool ok = g_dialogs.messages == 0;
    if (!ok) std::fprintf(stderr, "item_post_bench: a check refused the post: %s\n", qPrintable(g_dialogs.lastMessage));
    std::printf("item_post_bench: tables of more than 1,000 rows read in 12 posts (index / sequential):\n");
    for (const auto& [tabela, d] : depois) {
        const auto a = antes.count(tabela) ? antes.at(tabela) : std::pair<long, long>{0, 0};
        const long seq = d.first - a.first, idx = d.second - a.second;
        if (seq == 0 && idx == 0) continue;
        std::printf("  %-34s %6ld / %ld\n", tabela.c_str(), idx, seq);
        if (seq != 0) {
            std::fprintf(stderr, "item_post_bench: %s read by a sequential scan\n", tabela.c_str());
            ok = false;
        }
    }
    return ok;
}

void noticeToStdout(void*, const char* message)
{
    std::printf("%s", message);
}

} // namespace

BENCHMARK(BM_ItemPost_Grid)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ItemPost_Grid_AdvanceAsked)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("item_post_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    std::string ordens;
    execOk(g_raw, "SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90", &ordens);
    if (std::atol(ordens.c_str()) < 100000) {
        std::printf("item_post_bench: skipped: the database holds %s benchmark orders; seed it with "
                    "`pcp-db seed-bench --orders 200000` first\n", ordens.c_str());
        PQfinish(g_raw);
        return 0;
    }
    if (!escolheAlvo()) {
        std::printf("item_post_bench: skipped: no editable deboning order ahead has an item of a large sales order\n");
        PQfinish(g_raw);
        return 0;
    }
    std::printf("item_post_bench: %s benchmark orders; item %s of order %s (line %s, %s), sales order %s, "
                "product %s served by %ld items\n",
                ordens.c_str(), g_alvo.item.c_str(), g_alvo.ordem.c_str(), g_alvo.linha.c_str(), g_alvo.data.c_str(),
                g_alvo.ordemVenda.c_str(), g_alvo.produto.c_str(), g_alvo.servidos);
    if (!execOk(g_raw, "INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) "
                       "ON CONFLICT DO NOTHING")
        || !execOk(g_raw, "INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) "
                          "SELECT session_user, id_linha_producao FROM olven_pcp.linha_producao "
                          "WHERE codigo_empresa = 90 ON CONFLICT DO NOTHING")) {
        PQfinish(g_raw);
        return 1;
    }

    PGconn* screenConn = PQconnectdb("");
    PQsetClientEncoding(screenConn, "UTF8");
    execOk(screenConn, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
    pcp::db::Database shared(QStringLiteral("Data_Base"));
    shared.adopt(screenConn);
    g_shared = &shared;
    pcp::ui::Dialogs* anteriores = pcp::ui::installDialogs(&g_dialogs);
    int resultado = 0;
    {
        auto lista = std::make_unique<pcp::TF_ProgramacaoOrdemProducao>();
        lista->resize(1280, 800);
        lista->show();
        QCoreApplication::processEvents();
        const QDate dia = QDate::fromString(QString::fromStdString(g_alvo.data), QStringLiteral("yyyy-MM-dd"));
        lista->cxDatePeriodo->setValue(dia);
        lista->edtDataInicio->setValue(dia);
        lista->edtDataFinal->setValue(dia);
        const int linha = lista->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"),
                                                    {Variant(std::atol(g_alvo.linha.c_str()))});
        if (linha < 0) {
            std::fprintf(stderr, "item_post_bench: line %s is not offered to the session user\n", g_alvo.linha.c_str());
            return 1;
        }
        lista->DBLookupComboBox1->setCurrentIndex(linha);
        lista->DBLookupComboBox1CloseUp();
        if (!lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP"), Variant(std::atol(g_alvo.ordem.c_str())))) {
            std::fprintf(stderr, "item_post_bench: order %s is not in the list\n", g_alvo.ordem.c_str());
            return 1;
        }
        pcp::TF_ProgramacaoOrdemProducaoDetalhe* editor = lista->F_ProgramacaoOrdemProducaoDetalhe;
        g_dialogs.script = [&](QDialog&) {
            g_itens = editor->TabItensProduzir;
            pcp::db::Query* q = g_itens->Q_ItemTabelaPCP;
            if (!q->locate(QStringLiteral("ID_ITEM_TABELA_PCP"), Variant(std::atoll(g_alvo.item.c_str())))) {
                std::fprintf(stderr, "item_post_bench: item %s is not in the items tab\n", g_alvo.item.c_str());
                resultado = 1;
                return;
            }
            shared.startTransaction();
            try {
                shared.exec(QStringLiteral("INSERT INTO olven_pcp.idioma (id_idioma, descricao) VALUES (1, 'PORTUGUÊS') "
                                           "ON CONFLICT DO NOTHING"));
                shared.exec(QStringLiteral("UPDATE olven_ven.produto SET id_idioma_etiqueta = 1 "
                                           "WHERE sequencial_produto = :p"),
                            {{QStringLiteral("p"), Variant(std::atoll(g_alvo.produto.c_str()))}});
            } catch (const std::exception& e) {
                std::fprintf(stderr, "item_post_bench: %s (the benchmark needs to change the plant in its "
                                     "transaction; run it as the database's owner)\n", e.what());
                shared.rollback();
                resultado = 1;
                return;
            }
            // Both cases, the second undone before measuring.
            bool leituras = verificaLeituras();
            shared.exec(QStringLiteral("SAVEPOINT pcp_bench_adiantamento"));
            pedeAdiantamento();
            std::printf("item_post_bench: with the sales order asking an advance:\n");
            leituras = verificaLeituras() && leituras;
            const bool planos = qEnvironmentVariableIntValue("PCP_BENCH_PLANS") == 1;
            if (!planos) shared.exec(QStringLiteral("ROLLBACK TO SAVEPOINT pcp_bench_adiantamento"));
            if (!leituras) {
                shared.rollback();
                resultado = 1;
                return;
            }
            if (planos) {
                PQsetNoticeProcessor(screenConn, &noticeToStdout, nullptr);
                shared.exec(QStringLiteral("LOAD 'auto_explain'"));
                shared.exec(QStringLiteral("SET LOCAL auto_explain.log_min_duration = 0"));
                shared.exec(QStringLiteral("SET LOCAL auto_explain.log_analyze = on"));
                shared.exec(QStringLiteral("SET LOCAL auto_explain.log_buffers = on"));
                shared.exec(QStringLiteral("SET LOCAL auto_explain.log_nested_statements = on"));
                shared.exec(QStringLiteral("SET LOCAL auto_explain.log_level = notice"));
                std::printf("item_post_bench: plans of one post\n");
                posta();
                shared.exec(QStringLiteral("SET LOCAL auto_explain.log_min_duration = -1"));
                std::printf("item_post_bench: end of the plans\n");
                shared.exec(QStringLiteral("ROLLBACK TO SAVEPOINT pcp_bench_adiantamento"));
            }
            benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            if (g_dialogs.messages != 0) {
                std::fprintf(stderr, "item_post_bench: a check refused the post: %s\n",
                             qPrintable(g_dialogs.lastMessage));
                resultado = 1;
            }
            shared.rollback();
            // What the posts applied went with the transaction.
            g_itens->Q_ItemTabelaPCP->cancelUpdates();
        };
        editor->AlteraRegistro(lista->MainTable);
        g_itens = nullptr;
    }
    pcp::ui::installDialogs(anteriores);
    shared.close();
    PQfinish(screenConn);
    PQfinish(g_raw);
    benchmark::Shutdown();
    return resultado;
}

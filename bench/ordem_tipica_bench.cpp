// The typical order's commands on an order of 50 items among the orders of `pcp-db seed-bench`:
// the order editor opened on it from the list (every tab's data read, the screen shown), "Grava"
// without a change, then, the order ended, the list's "Fechar" and "Reabrir". For each command:
// its wall time, the statements the screen's connection sent (libpq's trace) and, run again with
// raw libpq inside a rolled-back transaction, the time of all of them and of the calls of server
// routines (statements that are a `pkg_` call); the largest number of statements of one text tells whether
// a command sends a statement per row.
//
// The order is the benchmark's own (a copy of the list's first order of line 9001 with 50 items:
// ten serve the sales-order product served most, thirty other sales orders, ten none), deleted
// again at the end and before a new one is made. The database comes from the libpq environment
// and must hold the benchmark plant with its sales orders; the benchmark says "skipped" and
// exits 0 otherwise. The session's user is made a user of company 90, a planner of its lines and
// an employee allowed to end orders.

#include "bench_support.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <string>

namespace {

using pcp::TF_ProgramacaoOrdemProducao;
using pcp::db::Database;
using pcp::db::Variant;
using clock_ = std::chrono::steady_clock;

constexpr int kLinha = 9001;
constexpr int kRepeticoes = 5;
const char* const kMarca = "Benchmark: ordem tipica";

PGconn* g_raw = nullptr;
std::function<void(QDialog&)> g_modal;

bool execOk(PGconn* c, const char* sql)
{
    return bench::execOk(c, sql, "ordem_tipica_bench");
}

std::string scalar(const std::string& sql)
{
    PGresult* r = PQexec(g_raw, sql.c_str());
    std::string v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
    else std::fprintf(stderr, "ordem_tipica_bench: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

bool apagaOrdem()
{
    return execOk(g_raw, (std::string("DELETE FROM olven_pcp.tabela_pcp WHERE descricao = '") + kMarca + "'").c_str());
}

// The order of 50 items, a copy of order `origem` (same line and day, so that the list shows it).
// Returns its id, or an empty text.
std::string criaOrdem(const std::string& origem)
{
    const std::string sql = R"SQL(
BEGIN;
CREATE TEMP TABLE bench_ordem ON COMMIT DROP AS SELECT * FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = )SQL" + origem + R"SQL(;
UPDATE bench_ordem SET id_tabela_pcp = nextval('olven_pcp.sq_tabela_pcp'), descricao = ')SQL" + kMarca + R"SQL(',
       id_ordem_venda = NULL, situacao = 'A', data_fechamento = NULL, ativa_entrada = 0, ativa_saida = 0,
       liberado = 0, data_liberado = NULL, usuario_liberado = NULL;
INSERT INTO olven_pcp.tabela_pcp SELECT * FROM bench_ordem;
-- The sales-order product served by the most items of the plant.
CREATE TEMP TABLE bench_servido ON COMMIT DROP AS
SELECT coalesce(i.id_ordem_venda, t.id_ordem_venda) AS ov, i.sequencial_produto AS produto
  FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t USING (id_tabela_pcp)
 WHERE t.codigo_empresa = 90 AND coalesce(i.id_ordem_venda, t.id_ordem_venda) IS NOT NULL
 GROUP BY 1, 2 ORDER BY count(*) DESC LIMIT 1;
CREATE TEMP TABLE bench_itens ON COMMIT DROP AS
(SELECT i.* FROM olven_pcp.item_tabela_pcp i, bench_servido s
  WHERE i.id_ordem_venda = s.ov AND i.sequencial_produto = s.produto ORDER BY i.id_item_tabela_pcp LIMIT 10)
UNION ALL
(SELECT i.* FROM olven_pcp.item_tabela_pcp i, bench_servido s
  WHERE i.id_ordem_venda IS NOT NULL AND i.id_ordem_venda <> s.ov
    AND i.id_tabela_pcp BETWEEN (SELECT min(id_tabela_pcp) FROM olven_pcp.tabela_pcp) AND
                                (SELECT min(id_tabela_pcp) + 2000 FROM olven_pcp.tabela_pcp)
  ORDER BY i.id_item_tabela_pcp LIMIT 30)
UNION ALL
(SELECT i.* FROM olven_pcp.item_tabela_pcp i
  WHERE i.id_ordem_venda IS NULL AND i.id_tabela_pcp >= )SQL" + origem + R"SQL(
  ORDER BY i.id_tabela_pcp, i.id_item_tabela_pcp LIMIT 10);
UPDATE bench_itens SET id_item_tabela_pcp = nextval('olven_pcp.sq_item_tabela_pcp'),
       id_tabela_pcp = (SELECT id_tabela_pcp FROM bench_ordem);
INSERT INTO olven_pcp.item_tabela_pcp SELECT * FROM bench_itens;
COMMIT;
)SQL";
    if (!execOk(g_raw, sql.c_str())) {
        execOk(g_raw, "ROLLBACK");
        return {};
    }
    return scalar(std::string("SELECT id_tabela_pcp FROM olven_pcp.tabela_pcp WHERE descricao = '") + kMarca + "'");
}

// Confirmations are answered yes; other messages are printed; a modal screen runs g_modal.
class Respostas : public bench::QuietDialogs {
public:
    int messageDlg(const QString& text, pcp::ui::MsgType t, pcp::ui::Buttons) override
    {
        if (t == pcp::ui::MsgType::Confirmation) return pcp::ui::mrYes;
        std::fprintf(stderr, "ordem_tipica_bench: message: %s\n", qPrintable(text));
        return pcp::ui::mrOk;
    }
    int messageBox(const QString& text, const QString&, pcp::ui::MsgType t, pcp::ui::Buttons b) override
    {
        return messageDlg(text, t, b);
    }
    int showModal(QDialog& tela) override
    {
        tela.show();
        QCoreApplication::processEvents();
        if (g_modal) g_modal(tela);
        if (tela.isVisible()) tela.hide();
        return tela.result();
    }
};
Respostas g_dialogos;

struct Medida {
    std::vector<double> tela, raw, rotinas;
    int comandos = 0, maiorRepeticao = 0;
    std::string maisRepetido;
    double maisLento = 0;
    std::string lento;
};
std::map<std::string, Medida> g_medidas;

// A statement that is a call of a server routine ("SELECT pkg_x.y(...)"), not a query that uses one.
bool chamaRotina(const QByteArray& sql)
{
    QByteArray t = sql.trimmed().toUpper();
    if (t.startsWith("/*")) t = t.mid(t.indexOf("*/") + 2).trimmed();
    return (t.startsWith("SELECT PKG_") || t.startsWith("CALL ")) && !t.contains(" FROM ");
}

std::vector<bench::SentStatement> semTransacao(const std::vector<bench::SentStatement>& comandos)
{
    std::vector<bench::SentStatement> fora;
    for (const auto& c : comandos) {
        const QByteArray t = c.sql.trimmed().toUpper();
        if (t == "BEGIN" || t == "COMMIT" || t == "ROLLBACK" || t.startsWith("START TRANSACTION")) continue;
        fora.push_back(c);
    }
    return fora;
}

// Runs the statements again inside a rolled-back transaction: all, and those calling a routine.
// `antes` runs first in the same transaction, not measured (the state the command started from).
void repete(const std::vector<bench::SentStatement>& todos, Medida& m, const std::vector<bench::SentStatement>& antes = {})
{
    const std::vector<bench::SentStatement> comandos = todos;
    const std::vector<bench::SentStatement> semTransacao = ::semTransacao(todos);
    double rotinas = 0;
    execOk(g_raw, "BEGIN");
    bench::runAgain(g_raw, ::semTransacao(antes), "ordem_tipica_bench");
    const auto t0 = clock_::now();
    for (const auto& c : semTransacao) {
        const auto s0 = clock_::now();
        bench::runAgain(g_raw, {c}, "ordem_tipica_bench");
        const double d = std::chrono::duration<double>(clock_::now() - s0).count();
        if (chamaRotina(c.sql)) rotinas += d;
        if (d > m.maisLento) {
            m.maisLento = d;
            m.lento = QString::fromUtf8(c.sql).simplified().left(110).toStdString();
        }
    }
    m.raw.push_back(std::chrono::duration<double>(clock_::now() - t0).count());
    m.rotinas.push_back(rotinas);
    execOk(g_raw, "ROLLBACK");
    std::map<QByteArray, int> vezes;
    for (const auto& c : comandos) ++vezes[c.sql];
    m.comandos = int(comandos.size());
    m.maiorRepeticao = 0;
    for (const auto& [sql, n] : vezes)
        if (n > m.maiorRepeticao) {
            m.maiorRepeticao = n;
            m.maisRepetido = QString::fromUtf8(sql).simplified().left(100).toStdString();
        }
}

// Runs `acao` with the screen's connection traced, recording its time under `nome`; its
// statements run again at once unless `repetir` is false (they are returned).
std::vector<bench::SentStatement> mede(const char* nome, PGconn* conexao, const std::function<void()>& acao, bool repetir = true)
{
    bench::StatementTrace trace;
    trace.start(conexao);
    const auto t0 = clock_::now();
    acao();
    const double t = std::chrono::duration<double>(clock_::now() - t0).count();
    const std::vector<bench::SentStatement> comandos = trace.stop();
    Medida& m = g_medidas[nome];
    m.tela.push_back(t);
    if (repetir) repete(comandos, m);
    return comandos;
}

int executa()
{
    PGconn* conexao = PQconnectdb("");
    PQsetClientEncoding(conexao, "UTF8");
    execOk(conexao, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
    execOk(g_raw, "SELECT olven.set_nls_parameters(); SELECT pkg_olven.set_empresa(90)");
    Database shared(QStringLiteral("Data_Base"));
    shared.adopt(conexao);
    pcp::ui::installDialogs(&g_dialogos);
    int rc = 0;
    {
        auto lista = std::make_unique<TF_ProgramacaoOrdemProducao>();
        lista->resize(1280, 800);
        lista->show();
        QCoreApplication::processEvents();
        const int row = lista->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {Variant(kLinha)});
        if (row < 0) {
            std::fprintf(stderr, "ordem_tipica_bench: line %d is not offered to the session user\n", kLinha);
            return 1;
        }
        lista->DBLookupComboBox1->setCurrentIndex(row);
        lista->DBLookupComboBox1CloseUp();
        const std::string origem = lista->MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asString().toStdString();
        for (int i = 0; i < kRepeticoes && rc == 0; ++i) {
            apagaOrdem();
            const std::string ordem = criaOrdem(origem);
            if (ordem.empty()) return 1;
            const Variant id(qint64(std::stoll(ordem)));
            auto localiza = [&] {
                lista->B_LocalizaClick();
                return lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP"), id);
            };
            if (!localiza()) {
                std::fprintf(stderr, "ordem_tipica_bench: order %s is not in the list\n", ordem.c_str());
                rc = 1;
                break;
            }
            // The order current and ticked, as the planner leaves it before "Fechar".
            auto marca = [&] {
                localiza();
                pcp::db::Query* q = lista->MainTable;
                q->edit();
                q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
                q->post();
                lista->setarCaptionBotaoFechar(lista->b_fechar);
            };
            auto* editor = lista->F_ProgramacaoOrdemProducaoDetalhe;
            // The editor opened and left with its exit button.
            g_modal = [&](QDialog&) { editor->B_Sair->click(); };
            mede("open the editor", conexao, [&] { editor->AlteraRegistro(lista->MainTable); });
            // Opened again (not measured), "Grava" measured.
            localiza();
            g_modal = [&](QDialog&) {
                if (!editor->B_Grava->isEnabled()) std::fprintf(stderr, "ordem_tipica_bench: \"Grava\" is disabled\n");
                mede("save (Grava)", conexao, [&] { editor->B_Grava->click(); });
            };
            editor->AlteraRegistro(lista->MainTable);
            g_modal = {};
            // Ended as the host's production entries end it, then closed and reopened from the list.
            execOk(g_raw, ("UPDATE olven_pcp.tabela_pcp SET situacao = 'C', data_encerramento = localtimestamp(0)"
                           " WHERE id_tabela_pcp = " + ordem).c_str());
            marca();
            const auto fecha = mede("close (Fechar)", conexao, [&] { lista->b_fechar->click(); }, false);
            const std::string fechada = scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE data_fechamento IS NOT NULL AND id_tabela_pcp = " + ordem);
            marca();
            const auto reabre = mede("reopen (Reabrir)", conexao, [&] { lista->b_fechar->click(); }, false);
            // Raw: the closing from the reopened order, the reopening from the order closed again.
            repete(fecha, g_medidas["close (Fechar)"]);
            repete(reabre, g_medidas["reopen (Reabrir)"], fecha);
            const std::string aberta = scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE data_fechamento IS NULL AND id_tabela_pcp = " + ordem);
            if (fechada != "1" || aberta != "1") {
                std::fprintf(stderr, "ordem_tipica_bench: order %s was not closed and reopened (%s, %s)\n", ordem.c_str(),
                             fechada.c_str(), aberta.c_str());
                rc = 1;
            }
        }
        apagaOrdem();
    }
    pcp::ui::installDialogs(nullptr);
    shared.close();
    PQfinish(conexao);
    if (rc != 0) return rc;
    std::printf("\n%-20s %10s %10s %10s %8s %8s  %s\n", "command", "screen_ms", "raw_ms", "routines", "stmts", "max_same",
                "most repeated statement");
    for (const char* nome : {"open the editor", "save (Grava)", "close (Fechar)", "reopen (Reabrir)"}) {
        Medida& m = g_medidas[nome];
        std::printf("%-20s %10.1f %10.1f %10.1f %8d %8d  %s\n", nome, bench::median(m.tela) * 1e3, bench::median(m.raw) * 1e3,
                    bench::median(m.rotinas) * 1e3, m.comandos, m.maiorRepeticao, m.maisRepetido.c_str());
    }
    std::printf("\nslowest statement of each command (largest single time over the runs):\n");
    for (const char* nome : {"open the editor", "save (Grava)", "close (Fechar)", "reopen (Reabrir)"})
        std::printf("%-20s %8.1f ms  %s\n", nome, g_medidas[nome].maisLento * 1e3, g_medidas[nome].lento.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_raw = PQconnectdb("");
    if (PQstatus(g_raw) != CONNECTION_OK) {
        std::printf("ordem_tipica_bench: skipped: no database reachable through the libpq environment: %s\n", PQerrorMessage(g_raw));
        PQfinish(g_raw);
        return 0;
    }
    PQsetClientEncoding(g_raw, "UTF8");
    const long vendas = std::atol(scalar("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90"
                                         " AND id_ordem_venda IS NOT NULL").c_str());
    if (vendas < 1000) {
        std::printf("ordem_tipica_bench: skipped: the database holds no benchmark plant with sales orders; seed it with "
                    "`pcp-db seed-bench --orders 200000` first\n");
        PQfinish(g_raw);
        return 0;
    }
    int rc = 1;
    if (apagaOrdem() && bench::planejadorDaCarga(g_raw, "ordem_tipica_bench", true))
        rc = executa();
    PQfinish(g_raw);
    return rc;
}

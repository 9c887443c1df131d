// The item editor's technical-sheet tree built for a generated sheet of about 2,000 items over
// five levels of component sheets, by the editor's builder (TArvoreFichaTecnica: each component
// sheet read once, parents found by item id through a hash) and, side by side, by the plain
// reading of the building steps (parents found by scanning the tree from its first node, each
// component node reading its sheet, the expansion scan restarting from the first node after each
// component). Both must give the same tree, column for column.
//
// The sheet: the root holds 20 groups of 20 raw materials and one component; each component
// sheet of levels 1 to 4 holds 12 raw materials and three components of the next level; the
// sheets of level 5 hold 12 raw materials. It is written inside a transaction on the benchmark's
// own connection and rolled back at the end, so the database keeps nothing.
//
// The database comes from the libpq environment (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD, ...) and must hold the schema of `pcp-db init` with the demo materials (`pcp-db
// seed-demo`); without it the benchmark says so and exits cleanly. Time is wall time per build.

#include "bench_support.h"
#include "dialogs/TItemFichaTecnica.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <string>

namespace {

using pcp::TArvoreFichaTecnica;
using pcp::db::Query;

constexpr int kRaiz = 8800000;
constexpr int kPairs = 15;

PGconn* g_conn = nullptr;
std::unique_ptr<Query> g_item, g_componente;
std::unique_ptr<QTreeWidget> g_arvore, g_literal;
std::unique_ptr<TArvoreFichaTecnica> g_builder;
int g_consultasLiteral = 0;

// The generated sheet: ids 8800000 (root) and 8800001.. (component sheets, level by level).
const char* const kGera = R"SQL(
BEGIN;
INSERT INTO olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, codigo_unidade_medida, fator)
SELECT 8800000 + n, 1, CASE WHEN n = 0 THEN 'FICHA GERADA' ELSE 'COMPONENTE GERADO ' || n END,
       CASE WHEN n = 0 THEN 'P' ELSE 'C' END, 'KG', 1
  FROM generate_series(0, 5) n;
-- Root: 20 groups of 20 raw materials, one component of level 1.
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, descricao)
SELECT 880000000 + g, 8800000, 'G', g, 'GRUPO ' || g FROM generate_series(1, 20) g;
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, id_ficha_tecnica_item_pai, tipo,
  sequencia, codigo_material, quantidade, consumo_real, codigo_unidade_medida)
SELECT 880001000 + g * 100 + m, 8800000, 880000000 + g, 'M', m, 3001 + m % 3, 0.001 * m, CASE WHEN m % 2 = 0 THEN 0.5 END, 'UN'
  FROM generate_series(1, 20) g CROSS JOIN generate_series(1, 20) m;
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia,
  id_ficha_tecnica_componente, quantidade, codigo_unidade_medida)
VALUES (880009999, 8800000, 'C', 99, 8800001, 1, 'KG');
-- Levels 1 to 5: twelve raw materials; levels 1 to 4 also three components of the next level.
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, codigo_material,
  quantidade, codigo_unidade_medida)
SELECT 881000000 + l * 1000 + m, 8800000 + l, 'M', m, 4001 + m % 2, 0.01 * m, 'KG'
  FROM generate_series(1, 5) l CROSS JOIN generate_series(1, 12) m;
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia,
  id_ficha_tecnica_componente, quantidade, codigo_unidade_medida)
SELECT 881000000 + l * 1000 + 500 + c, 8800000 + l, 'C', 20 + c, 8800000 + l + 1, 0.5, 'KG'
  FROM generate_series(1, 4) l CROSS JOIN generate_series(1, 3) c;
)SQL";

// ---- the building steps read plainly ----------------------------------------------------------------

enum Papel { Id = Qt::UserRole, Tipo, Componente, Nivel };

QTreeWidgetItem* primeiro(QTreeWidget& t, double id)
{
    for (QTreeWidgetItemIterator it(&t); *it; ++it)
        if ((*it)->data(0, Id).toDouble() == id) return *it;
    return nullptr;
}

void adicionaLiteral(QTreeWidget& t, QTreeWidgetItem* pai, const Query& q, const char* nivel)
{
    auto* n = new QTreeWidgetItem;
    auto valor = [&](const char* c) {
        const pcp::db::Field* f = q.findField(QString::fromLatin1(c));
        return f ? f->value() : pcp::db::Variant();
    };
    n->setText(0, valor("DESCRICAO_ITEM").toString());
    n->setText(1, TArvoreFichaTecnica::formataQuantidade(valor("QUANTIDADE").toDouble()));
    n->setText(2, TArvoreFichaTecnica::formataQuantidade(valor("CONSUMO_REAL").toDouble()));
    n->setText(3, valor("CODIGO_UNIDADE_MEDIDA").toString());
    n->setText(4, valor("DESCRICAO_COR").toString());
    n->setData(0, Id, valor("ID_FICHA_TECNICA_ITEM").toDouble());
    n->setData(0, Tipo, valor("TIPO").toString());
    n->setData(0, Componente, valor("ID_FICHA_TECNICA_COMPONENTE").toDouble());
    n->setData(0, Nivel, valor(nivel).toDouble());
    if (pai) pai->addChild(n);
    else t.addTopLevelItem(n);
}

void literal(QTreeWidget& t)
{
    t.clear();
    g_consultasLiteral = 0;
    Query& item = *g_item;
    for (item.first(); !item.eof(); item.next()) {
        const double pai = item.fieldByName(QStringLiteral("ID_FICHA_TECNICA_ITEM_PAI")).value().toDouble();
        QTreeWidgetItem* no = primeiro(t, pai);
        if ((pai == 0 && !no) || (pai != 0 && no)) adicionaLiteral(t, no, item, "LEVEL");
    }
    Query& comp = *g_componente;
    bool adicionou = true;
    while (adicionou) {
        adicionou = false;
        for (QTreeWidgetItemIterator it(&t); *it; ++it) {
            QTreeWidgetItem* no = *it;
            if (no->data(0, Tipo).toString() != QLatin1String("C") || no->childCount() > 0) continue;
            comp.close();
            comp.paramByName(QStringLiteral("id_ficha_tecnica")).setValue(no->data(0, Componente).toDouble());
            comp.paramByName(QStringLiteral("parametro_level")).setValue(no->data(0, Nivel).toDouble());
            comp.open();
            ++g_consultasLiteral;
            if (comp.isEmpty()) continue;
            for (comp.first(); !comp.eof(); comp.next()) {
                QTreeWidgetItem* pai =
                    primeiro(t, comp.fieldByName(QStringLiteral("ID_FICHA_TECNICA_ITEM_PAI")).value().toDouble());
                adicionaLiteral(t, pai ? pai : no, comp, "LEVEL#2");
            }
            adicionou = true;
            break;
        }
    }
}

// ---- runs -------------------------------------------------------------------------------------------

void abreItens()
{
    g_item->close();
    g_item->paramByName(QStringLiteral("id_ficha_tecnica")).setValue(kRaiz);
    g_item->open();
}

int editor()
{
    abreItens();
    g_builder->Monta();
    return g_arvore->topLevelItemCount();
}

int plain()
{
    abreItens();
    literal(*g_literal);
    return g_literal->topLevelItemCount();
}

QString desenho(QTreeWidget& t, int& nos)
{
    QString s;
    nos = 0;
    for (QTreeWidgetItemIterator it(&t); *it; ++it) {
        int nivel = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++nivel;
        s += QString(nivel, QLatin1Char('.'));
        for (int c = 0; c < 5; ++c) s += (*it)->text(c) + QLatin1Char('|');
        s += QLatin1Char('\n');
        ++nos;
    }
    return s;
}

void BM_ArvoreFichaTecnica_SideBySide(benchmark::State& state)
{
    bench::sideBySide(state, plain, editor);
    int nos = 0;
    desenho(*g_arvore, nos);
    state.counters["nodes"] = nos;
    state.counters["sheet_reads"] = g_builder->consultasComponentes;
    state.counters["plain_sheet_reads"] = g_consultasLiteral;
}

void BM_ArvoreFichaTecnica_Editor(benchmark::State& state)
{
    for (auto _ : state) editor();
}

} // namespace

BENCHMARK(BM_ArvoreFichaTecnica_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(kPairs)->UseManualTime();
BENCHMARK(BM_ArvoreFichaTecnica_Editor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_conn = PQconnectdb("");
    if (PQstatus(g_conn) != CONNECTION_OK) {
        std::printf("arvore_ficha_tecnica_bench: skipped: no database reachable through the libpq environment: %s\n",
                    PQerrorMessage(g_conn));
        PQfinish(g_conn);
        return 0;
    }
    PQsetClientEncoding(g_conn, "UTF8");
    PGresult* materiais = PQexec(g_conn, "SELECT 1 FROM olven_mat.material WHERE codigo_material IN (3001, 3002, 3003, "
                                         "4001, 4002) HAVING count(*) = 5");
    const bool demo = PQresultStatus(materiais) == PGRES_TUPLES_OK && PQntuples(materiais) == 1;
    PQclear(materiais);
    if (!demo || !bench::execOk(g_conn, kGera, "arvore_ficha_tecnica_bench")) {
        std::printf("arvore_ficha_tecnica_bench: skipped: the database has no demo materials or takes no sheet\n");
        PQfinish(g_conn);
        return 0;
    }
    int rc = 0;
    {
        pcp::db::Database shared(QStringLiteral("Data_Base"));
        shared.adopt(g_conn);
        g_item = std::make_unique<Query>();
        g_item->setSql(TArvoreFichaTecnica::SqlItem());
        g_componente = std::make_unique<Query>();
        g_componente->setSql(TArvoreFichaTecnica::SqlItemComponente());
        g_arvore = std::make_unique<QTreeWidget>();
        g_arvore->setColumnCount(5);
        g_literal = std::make_unique<QTreeWidget>();
        g_literal->setColumnCount(5);
        g_builder = std::make_unique<TArvoreFichaTecnica>(g_arvore.get(), g_item.get(), g_componente.get());

        editor();
        plain();
        int nosEditor = 0, nosLiteral = 0;
        const QString a = desenho(*g_arvore, nosEditor), b = desenho(*g_literal, nosLiteral);
        std::printf("arvore_ficha_tecnica_bench: %d nodes; the editor read %d component sheets, the plain steps %d\n",
                    nosEditor, g_builder->consultasComponentes, g_consultasLiteral);
        if (a != b || nosEditor != nosLiteral) {
            std::fprintf(stderr, "arvore_ficha_tecnica_bench: the two builds differ (%d and %d nodes)\n", nosEditor,
                         nosLiteral);
            rc = 1;
        } else {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            auto& c = reporter.counters["BM_ArvoreFichaTecnica_SideBySide/iterations:" + std::to_string(kPairs) +
                                        "/manual_time"];
            if (!c.empty())
                std::printf("\neditor's tree / plain steps, side by side (medians of %d pairs): %.3fx (%.1f ms / %.1f ms)\n",
                            kPairs, c["ratio"], c["screen_ms"], c["raw_ms"]);
        }
        g_builder.reset();
        g_arvore.reset();
        g_literal.reset();
        g_item.reset();
        g_componente.reset();
        bench::execOk(g_conn, "ROLLBACK", "arvore_ficha_tecnica_bench");
        shared.close();
    }
    PQfinish(g_conn);
    return rc;
}

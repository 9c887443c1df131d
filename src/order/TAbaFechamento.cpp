/*
 * Builds and runs the production-closing tab of the order editor: a page of produced items split
 * into a typed ("Manual") grid and a read-only lot-based ("Automático") grid, and a page of
 * consumed raw material. AtualizaAbaFechamento reloads everything on each activation. It reads the
 * order's output weight first, because that weight becomes the :peso_saida parameter of the manual
 * query's yield rows, and then arranges groups, grouping and the shift column from the order's
 * line. Edits to manual rows go through Q_FechamentoManualBeforePost, which can refuse the row by
 * cancelling it and throwing ui::Abort. They then go through Q_FechamentoManualAfterPost, which
 * writes the cached change through upd_FechamentoManual. Fechando posts a pending edit so it
 * passes the same checks and write.
 */
#include "order/TAbaFechamento.h"

#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace pcp {

namespace {

using State = db::Query::State;

// Items of the order whose production arrives as lots: automatic products, and manual products
// that nevertheless have lots. An order processed outside (origin B) has none.
const char* const SQL_FECHAMENTO_AUTOMATICO = R"SQL(/*PRG# 7666*/
SELECT P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO,
       CAST(CASE I.TIPO_UNIDADE_MEDIDA WHEN 'U' THEN 'CX' ELSE 'KG' END AS VARCHAR(2)) AS UNIDADE_MEDIDA,
       DATE_TRUNC('day', COALESCE(I.DATA_PRODUCAO, I.DATA_ETIQUETA)) AS DATA_PRODUCAO_ETIQUETA,
       I.QUANTIDADE_PRODUZIR AS PROGRAMADO,
       L.PRODUZIDO AS QUANTIDADE_PRODUZIDA,
       COALESCE(I.QUANTIDADE_PRODUZIR, 0) - L.PRODUZIDO AS QUANTIDADE_PRODUZIR,
       CASE WHEN PR.ID_PROCESSO IS NOT NULL THEN CONCAT(LPP.SEQUENCIA, ' - ', PR.DESCRICAO) END AS DESCRICAO_PROCESSO,
       I.ID_ITEM_TABELA_PCP
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = I.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
  CROSS JOIN LATERAL (
        SELECT CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN CAST(COUNT(*) AS NUMERIC)
                    ELSE COALESCE(SUM(LE.PESO), 0) END AS PRODUZIDO
          FROM OLVEN_PCP.LOTE_ENTRADA LE
         WHERE LE.ID_TABELA_PCP = I.ID_TABELA_PCP
           AND LE.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
           AND LE.PRODUCAO = 1) L
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp
   AND COALESCE(T.ORIGEM, ' ') <> 'B'
   AND (P.MOVIMENTACAO_PRODUCAO = 'A' OR L.PRODUZIDO > 0)
 ORDER BY LPP.SEQUENCIA NULLS LAST, I.ID_ITEM_TABELA_PCP)SQL";

// The order's typed production (manual products; every item of an order processed outside),
// then one row per yield group of the family :codigo_familia, standard before complementary.
//
// Yields come from the entry of the order: its deboning weighings that have a lot parameter,
// each counted once. They reach the yield groups only when one of the family's yield groups is a
// raw-material group of a weighed product; otherwise the yield rows stay empty.
//   standard row g:       q(g) = entry x RENDIMENTO_PADRAO(g) / 100, to 4 decimals
//   complementary row:    (entry - :peso_saida - T) / nD
// with nD the complementary rows, nR the standard rows and T = nR x (the sum of q over all yield
// rows), which is what the yield rule of the plant states (QUANTIDADE_PRODUZIDA_PADRAO of a
// standard row holds that sum, T adds it up over the rows).
const char* const SQL_FECHAMENTO_MANUAL = R"SQL(/*PRG# 7174*/
WITH ENTRADA AS (
  SELECT SUM(PD.PESO) AS PESO, COUNT(*) AS PECAS
    FROM OLVEN_PCP.ORDEM_PRODUCAO OP
    JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
    JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = PD.ID_PARAMETRO_LOTE
   WHERE OP.ID_TABELA_PCP = :id_tabela_pcp
), GRUPOS AS (
  SELECT G.ID_GRUPO, G.APURACAO_RENDIMENTO, COALESCE(G.RENDIMENTO_PADRAO, 0) AS RENDIMENTO_PADRAO,
         G.SEQUENCIAL_PRODUTO
    FROM OLVEN_PCP.FAMILIA F
    JOIN OLVEN_PCP.GRUPO G ON G.ID_FAMILIA = F.ID_FAMILIA
   WHERE F.CODIGO_FAMILIA = :codigo_familia
     AND G.APURACAO_RENDIMENTO IN ('R', 'D')
), PESADO AS (
  SELECT 1 AS SIM
   WHERE EXISTS (SELECT 1
                   FROM OLVEN_PCP.ORDEM_PRODUCAO OP
                   JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
                   JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = PD.ID_PARAMETRO_LOTE
                   JOIN OLVEN_PCP.GRUPO_MATERIA_PRIMA GM
                     ON GM.SEQUENCIAL_PRODUTO = COALESCE(PD.SEQUENCIAL_PRODUTO, OP.SEQUENCIAL_PRODUTO)
                   JOIN GRUPOS G ON G.ID_GRUPO = GM.ID_GRUPO
                  WHERE OP.ID_TABELA_PCP = :id_tabela_pcp)
), PADRAO AS (
  SELECT G.*, CASE WHEN PS.SIM IS NOT NULL THEN ROUND(E.PESO * G.RENDIMENTO_PADRAO / 100, 4) END AS Q,
         E.PESO AS PESO_ENTRADA
    FROM GRUPOS G
    CROSS JOIN ENTRADA E
    LEFT JOIN PESADO PS ON true
), TOTAIS AS (
  SELECT SUM(Q) AS SOMA_Q,
         COUNT(*) FILTER (WHERE APURACAO_RENDIMENTO = 'R') AS NR,
         COUNT(*) FILTER (WHERE APURACAO_RENDIMENTO = 'D') AS ND
    FROM PADRAO
)
SELECT X.* FROM (
SELECT P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO,
       CAST(CASE I.TIPO_UNIDADE_MEDIDA WHEN 'U' THEN 'CX' ELSE 'KG' END AS VARCHAR(6)) AS UNIDADE_MEDIDA,
       I.QUANTIDADE_PRODUZIDA, I.PECAS_PRODUZIDAS, I.ID_ITEM_TABELA_PCP, CAST('M' AS VARCHAR(1)) AS TIPO,
       I.SEQUENCIAL_PRODUTO, CAST(0 AS NUMERIC) AS QUANTIDADE_PRODUZIDA_PADRAO, PR.DESCRICAO AS DESCRICAO_PROCESSO,
       I.ID_TURNO_PRODUCAO, 0 AS ORDEM
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = I.ID_PROCESSO
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp
   AND (P.MOVIMENTACAO_PRODUCAO = 'M' OR T.ORIGEM = 'B')
UNION ALL
SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA,
       CASE WHEN G.APURACAO_RENDIMENTO = 'R' THEN G.Q
            ELSE (G.PESO_ENTRADA - CAST(:peso_saida AS NUMERIC) - T.NR * T.SOMA_Q) / NULLIF(T.ND, 0) END,
       0, CAST(0 AS NUMERIC), CAST(G.APURACAO_RENDIMENTO AS VARCHAR(1)), G.SEQUENCIAL_PRODUTO,
       CASE WHEN G.APURACAO_RENDIMENTO = 'R' THEN T.SOMA_Q ELSE 0 END, NULL, NULL,
       CASE WHEN G.APURACAO_RENDIMENTO = 'R' THEN 1 ELSE 2 END
  FROM PADRAO G
  CROSS JOIN TOTAIS T
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = G.SEQUENCIAL_PRODUTO
) X
 ORDER BY X.ORDEM, X.ID_ITEM_TABELA_PCP, X.CODIGO_PRODUTO)SQL";

// The order's output weight for its yields: production and leftover lots of the order, less the
// leftover lots its weighings took as raw material, plus the typed production of manual products;
// all of the order's family (:codigo_familia), under lot parameters of production that count for
// yield, of products outside the yield groups.
const char* const SQL_PESADA_SAIDA_DESOSSA = R"SQL(/*PRG# 7174*/
WITH ORDEM AS (
  SELECT T.ID_TABELA_PCP
    FROM OLVEN_PCP.TABELA_PCP T
    JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
   WHERE T.ID_TABELA_PCP = :id_tabela_pcp
     AND F.CODIGO_FAMILIA = :codigo_familia
), LINHAS AS (
  SELECT LE.SEQUENCIAL_PRODUTO, 1 AS CAIXAS, LE.QUANTIDADE AS PECAS, LE.PESO
    FROM ORDEM O
    JOIN OLVEN_PCP.LOTE_ENTRADA LE ON LE.ID_TABELA_PCP = O.ID_TABELA_PCP
    JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE
   WHERE PL.ORIGEM = 'P' AND PL.RENDIMENTO = 1 AND PL.SOBRA_PRODUCAO IN (0, 1)
  UNION ALL
  SELECT LE.SEQUENCIAL_PRODUTO, -1, -LE.QUANTIDADE, -LE.PESO
    FROM ORDEM O
    JOIN OLVEN_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = O.ID_TABELA_PCP
    JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
    JOIN OLVEN_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA
    JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE
   WHERE PL.ORIGEM = 'P' AND PL.RENDIMENTO = 1 AND PL.SOBRA_PRODUCAO = 1
  UNION ALL
  SELECT I.SEQUENCIAL_PRODUTO, 1, I.PECAS_PRODUZIDAS, I.QUANTIDADE_PRODUZIDA
    FROM ORDEM O
    JOIN OLVEN_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = O.ID_TABELA_PCP
    JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
    JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE
   WHERE P.MOVIMENTACAO_PRODUCAO = 'M' AND I.QUANTIDADE_PRODUZIDA > 0
     AND PL.ORIGEM = 'P' AND PL.RENDIMENTO = 1 AND PL.SOBRA_PRODUCAO = 0
), PRODUTOS AS (
  SELECT L.SEQUENCIAL_PRODUTO, G.ID_FAMILIA, G.ID_GRUPO, G.CODIGO_GRUPO, G.RENDIMENTO_PADRAO,
         SUM(L.CAIXAS) AS CAIXAS, SUM(L.PECAS) AS PECAS, SUM(L.PESO) AS PESO
    FROM LINHAS L
    JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
    LEFT JOIN OLVEN_PCP.GRUPO G ON G.ID_GRUPO = P.ID_GRUPO
   WHERE G.ID_GRUPO IS NULL OR G.APURACAO_RENDIMENTO IS NULL OR G.APURACAO_RENDIMENTO = 'P'
   GROUP BY L.SEQUENCIAL_PRODUTO, G.ID_FAMILIA, G.ID_GRUPO, G.CODIGO_GRUPO, G.RENDIMENTO_PADRAO
)
SELECT COALESCE(SUM(PESO), 0) AS PESO_SAIDA, COALESCE(SUM(PECAS), 0) AS PECAS_SAIDA,
       COALESCE(SUM(CAIXAS), 0) AS CAIXAS_SAIDA
  FROM PRODUTOS)SQL";

// Raw material the order consumed: its deboning weighings by the raw material's process, product
// and unit.
const char* const SQL_MP_CONSUMIDA = R"SQL(/*PRG# 7174*/
SELECT CASE WHEN PR.ID_PROCESSO IS NOT NULL THEN CONCAT(LPP.SEQUENCIA, ' - ', PR.DESCRICAO) END AS PROCESSO,
       P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO, OP.CODIGO_UNIDADE_MEDIDA,
       SUM(PD.PESO) AS QUANTIDADE,
       CASE WHEN OP.ID_PROCESSO IS NOT NULL THEN 1 ELSE 0 END AS POSSUI_PROCESSO
  FROM OLVEN_PCP.TABELA_PCP T
  JOIN OLVEN_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = T.ID_TABELA_PCP
  JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = COALESCE(PD.SEQUENCIAL_PRODUTO, OP.SEQUENCIAL_PRODUTO)
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = OP.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = OP.ID_PROCESSO
 WHERE T.ID_TABELA_PCP = :id_tabela_pcp
 GROUP BY PR.ID_PROCESSO, LPP.SEQUENCIA, PR.DESCRICAO, OP.ID_PROCESSO, P.CODIGO_PRODUTO, P.DESCRICAO,
          OP.CODIGO_UNIDADE_MEDIDA
 ORDER BY LPP.SEQUENCIA NULLS LAST, P.CODIGO_PRODUTO)SQL";

// Writes the three typed fields of one item row, keyed by its old id. Yield rows of
// Q_FechamentoManual carry ID_ITEM_TABELA_PCP 0 and are kept read only by
// Q_FechamentoManualAfterScroll, so only typed item rows reach this statement with edits.
const char* const SQL_UPD_FECHAMENTO_MANUAL = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_PCP.ITEM_TABELA_PCP
   SET QUANTIDADE_PRODUZIDA = :QUANTIDADE_PRODUZIDA,
       PECAS_PRODUZIDAS = :PECAS_PRODUZIDAS,
       ID_TURNO_PRODUCAO = :ID_TURNO_PRODUCAO
 WHERE ID_ITEM_TABELA_PCP = :OLD_ID_ITEM_TABELA_PCP)SQL";

// A lot of the order, not cancelled, of a product made of the row's product code as material.
const char* const SQL_PESAGEM_DO_PRODUTO = R"SQL(/*PRG# 7174*/
SELECT 1
  FROM OLVEN_PCP.LOTE_ENTRADA LE
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO
 WHERE LE.ID_TABELA_PCP = :id_tabela_pcp
   AND LE.CANCELADO = 0
   AND CAST(P.CODIGO_MATERIAL AS VARCHAR) = CAST(:codigo_produto AS VARCHAR)
 LIMIT 1)SQL";

// Null or empty values count as 0, so a missing flag compares unequal to 1 and a missing quantity
// equals 0 in the checks below.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// Row text colours chosen by corLinha: blue for typed item rows (TIPO 'M'), green for the computed
// yield rows.
const QColor kAzul(0, 0, 255);
const QColor kVerde(0, 128, 0);

} // namespace

// Each of these four returns the exact text its query runs, so the same SQL can be reused outside
// the tab.
QString TAbaFechamento::sqlFechamentoAutomatico()
{
    return QString::fromUtf8(SQL_FECHAMENTO_AUTOMATICO);
}

QString TAbaFechamento::sqlFechamentoManual()
{
    return QString::fromUtf8(SQL_FECHAMENTO_MANUAL);
}

QString TAbaFechamento::sqlPesadaSaidaDesossa()
{
    return QString::fromUtf8(SQL_PESADA_SAIDA_DESOSSA);
}

QString TAbaFechamento::sqlMPConsumida()
{
    return QString::fromUtf8(SQL_MP_CONSUMIDA);
}

// ---- construction ---------------------------------------------------------------------------------

TAbaFechamento::TAbaFechamento(TF_ProgramacaoOrdemProducaoDetalhe& editor) : TAba(editor, QStringLiteral("tbFechamento"))
{
    // Data comes first because criaControles binds the grids to the data sources. traduz comes
    // last because its translator captures the buttons, group boxes and grids built there.
    criaDados();
    criaControles();
    traduz();
}

TAbaFechamento::~TAbaFechamento() = default;

void TAbaFechamento::criaDados()
{
    // Creates a query owned by the tab (Qt parent), named for lookup and loaded with its SQL;
    // parameters are filled in AtualizaAbaFechamento.
    auto query = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_FechamentoAutomatico = query("Q_FechamentoAutomatico", SQL_FECHAMENTO_AUTOMATICO);
    Q_FechamentoAutomatico->setCachedUpdates(true);
    // Runs on every open, so the format holds after each reload.
    Q_FechamentoAutomatico->afterOpen = [](db::Query& q) {
        q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).setDisplayFormat(QStringLiteral(",0.000"));
    };
    DS_FechamentoAutomatico = new db::DataSource(Q_FechamentoAutomatico, this);
    DS_FechamentoAutomatico->setObjectName(QStringLiteral("DS_FechamentoAutomatico"));

    Q_FechamentoManual = query("Q_FechamentoManual", SQL_FECHAMENTO_MANUAL);
    Q_FechamentoManual->setCachedUpdates(true);
    // With cached updates, an edited manual row is not written by post itself;
    // upd_FechamentoManual runs only when Q_FechamentoManualAfterPost applies the cache.
    upd_FechamentoManual = new db::UpdateSql(this);
    upd_FechamentoManual->setObjectName(QStringLiteral("upd_FechamentoManual"));
    upd_FechamentoManual->setModifySql(QString::fromUtf8(SQL_UPD_FECHAMENTO_MANUAL));
    Q_FechamentoManual->setUpdateObject(upd_FechamentoManual);
    // The four hooks tie the query to this tab: formats and read-only state on open and scroll,
    // validation before post, the database write after post.
    Q_FechamentoManual->afterOpen = [this](db::Query&) { Q_FechamentoManualAfterOpen(); };
    Q_FechamentoManual->beforePost = [this](db::Query&) { Q_FechamentoManualBeforePost(); };
    Q_FechamentoManual->afterPost = [this](db::Query&) { Q_FechamentoManualAfterPost(); };
    Q_FechamentoManual->afterScroll = [this](db::Query&) { Q_FechamentoManualAfterScroll(); };
    DS_FechamentoManual = new db::DataSource(Q_FechamentoManual, this);
    DS_FechamentoManual->setObjectName(QStringLiteral("DS_FechamentoManual"));

    // No data source or grid: AtualizaAbaFechamento opens it only to read PESO_SAIDA from its
    // single aggregate row.
    Q_PesadaSaidaDesossa = query("Q_PesadaSaidaDesossa", SQL_PESADA_SAIDA_DESOSSA);
    Q_PesadaSaidaDesossa->setCachedUpdates(true);

    // Not cached and never edited; its grid is read only.
    Q_MPConsumida = query("Q_MPConsumida", SQL_MP_CONSUMIDA);
    DS_MPConsumida = new db::DataSource(Q_MPConsumida, this);
    DS_MPConsumida->setObjectName(QStringLiteral("DS_MPConsumida"));
}

void TAbaFechamento::criaControles()
{
    // The tab is a horizontal row: the two-page QTabWidget stretching on the left and a narrow
    // button column on the right.
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    pgFechamento = new QTabWidget(this);
    pgFechamento->setObjectName(QStringLiteral("pgFechamento"));

    tbItensProduzidos = new QWidget(pgFechamento);
    tbItensProduzidos->setObjectName(QStringLiteral("tbItensProduzidos"));
    auto* il = new QVBoxLayout(tbItensProduzidos);
    il->setContentsMargins(0, 0, 0, 0);
    // The vertical splitter holds the manual group first and the automatic group second.
    // AtualizaAbaFechamento relies on that order for setSizes and for handle(1), the handle
    // between them.
    Splitter1 = new QSplitter(Qt::Vertical, tbItensProduzidos);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    il->addWidget(Splitter1);
    // Makes one titled group box inside the splitter with a grid filling it, storing the grid
    // through the reference and returning the box.
    auto grupo = [this](const char* name, ui::GridView*& grid, const char* gridName) {
        auto* g = new QGroupBox(Splitter1);
        g->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(2, 2, 2, 2);
        grid = new ui::GridView(g);
        grid->setObjectName(QString::fromLatin1(gridName));
        l->addWidget(grid);
        return g;
    };
    // Created before gbAutomatico so it takes the splitter's first slot, the one given 150 in
    // AtualizaAbaFechamento.
    gbManual = grupo("gbManual", cxTableViewFechamentoManual, "cxTableViewFechamentoManual");
    gbAutomatico = grupo("gbAutomatico", cxTableViewFechamentoAutomatico, "cxTableViewFechamentoAutomatico");
    pgFechamento->addTab(tbItensProduzidos, QStringLiteral("Itens Produzidos"));

    tbMPConsumida = new QWidget(pgFechamento);
    tbMPConsumida->setObjectName(QStringLiteral("tbMPConsumida"));
    auto* ml = new QVBoxLayout(tbMPConsumida);
    ml->setContentsMargins(0, 0, 0, 0);
    cxGridMPConsumida = new ui::GridView(tbMPConsumida);
    cxGridMPConsumida->setObjectName(QStringLiteral("cxGridMPConsumida"));
    ml->addWidget(cxGridMPConsumida);
    pgFechamento->addTab(tbMPConsumida, QStringLiteral("Matéria-Prima Consumida"));
    h->addWidget(pgFechamento, 1);

    pnlBotoesFechamento = new QWidget(this);
    pnlBotoesFechamento->setObjectName(QStringLiteral("pnlBotoesFechamento"));
    auto* c = new QVBoxLayout(pnlBotoesFechamento);
    c->setContentsMargins(4, 0, 0, 0);
    c->addStretch(1);
    h->addWidget(pnlBotoesFechamento);
    b_EncerrarFechamento = comando(c, pnlBotoesFechamento, QStringLiteral("b_EncerrarFechamento"),
                                   QStringLiteral("&Encerrar Produção"), QStringLiteral("Encerrar/Reativar Produção"));
    SpeedButton2 = comando(c, pnlBotoesFechamento, QStringLiteral("SpeedButton2"), QStringLiteral("Consumo Insumos"),
                           QStringLiteral("Fechar/Reabri Consumo de Insumos"));

    // Automatic: read only, with the sums of what was programmed, produced and is left.
    {
        ui::GridView* g = cxTableViewFechamentoAutomatico;
        g->setDataSource(DS_FechamentoAutomatico);
        db::QueryModel* m = g->model();
        m->addColumn(QStringLiteral("DESCRICAO_PROCESSO"), QStringLiteral("Processo"), 150);
        m->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 80);
        m->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 280);
        m->addColumn(QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("Und"), 40);
        m->addColumn(QStringLiteral("DATA_PRODUCAO_ETIQUETA"), QStringLiteral("Data Etiqueta / Produção"), 180);
        m->addColumn(QStringLiteral("PROGRAMADO"), QStringLiteral("Programado"), 100);
        m->addColumn(QStringLiteral("QUANTIDADE_PRODUZIDA"), QStringLiteral("Produzido"), 100);
        m->addColumn(QStringLiteral("QUANTIDADE_PRODUZIR"), QStringLiteral("A Produzir"), 100);
        // Column 0, the process, is hidden as a plain column; AtualizaAbaFechamento makes it the
        // grouping column when the line has production steps.
        m->setColumnVisible(0, false);
        m->setColumnDisplayFormat(m->columnOfField(QStringLiteral("DATA_PRODUCAO_ETIQUETA")), QStringLiteral("dd/mm/yyyy"));
        // Footer totals of programmed, produced and still-to-produce quantities across all rows,
        // with three decimals.
        for (const char* f : {"PROGRAMADO", "QUANTIDADE_PRODUZIDA", "QUANTIDADE_PRODUZIR"})
            g->addFooterSummary(m->columnOfField(QString::fromLatin1(f)), ui::GridView::Summary::Sum,
                                QStringLiteral("#,0.000"));
        g->setFooterVisible(true);
        g->setReadOnly(true);
    }
    // Manual: quantity, pieces and shift are typed on the item rows only.
    {
        ui::GridView* g = cxTableViewFechamentoManual;
        g->setDataSource(DS_FechamentoManual);
        db::QueryModel* m = g->model();
        m->addColumn(QStringLiteral("DESCRICAO_PROCESSO"), QStringLiteral("Processo"), 150);
        m->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 80);
        m->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 280);
        m->addColumn(QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("Und"), 40);
        m->addColumn(QStringLiteral("QUANTIDADE_PRODUZIDA"), QStringLiteral("Quantidade Produzida"), 150);
        m->addColumn(QStringLiteral("PECAS_PRODUZIDAS"), QStringLiteral("Peças Produzidas"), 110);
        m->addColumn(QStringLiteral("ID_TURNO_PRODUCAO"), QStringLiteral("Turno"), 160);
        m->setColumnVisible(0, false);
        // These descriptive columns are always read only; quantity, pieces and shift are switched
        // per row in Q_FechamentoManualAfterScroll.
        for (const char* f : {"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "UNIDADE_MEDIDA"})
            m->setColumnReadOnly(m->columnOfField(QString::fromLatin1(f)), true);
        // Colours each row by its TIPO through corLinha, so typed items and yield rows stand
        // apart.
        m->rowTextColor = [](const db::RowView& row) { return corLinha(row); };
        // The selected row: white on dark blue.
        QPalette p = g->view()->palette();
        // Set for both Active and Inactive groups so the selection keeps its colours when the grid
        // loses focus.
        for (QPalette::ColorGroup cg : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(cg, QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
            p.setColor(cg, QPalette::HighlightedText, Qt::white);
        }
        g->view()->setPalette(p);
    }
    // Consumed raw material: read only, grouped by process, with the total consumed.
    {
        ui::GridView* g = cxGridMPConsumida;
        g->setDataSource(DS_MPConsumida);
        db::QueryModel* m = g->model();
        m->addColumn(QStringLiteral("PROCESSO"), QStringLiteral("Processo"), 150);
        m->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 80);
        m->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 300);
        m->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 40);
        m->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Consumido"), 110);
        m->setColumnDisplayFormat(m->columnOfField(QStringLiteral("QUANTIDADE")), QStringLiteral(",0.000"));
        g->addFooterSummary(m->columnOfField(QStringLiteral("QUANTIDADE")), ui::GridView::Summary::Sum,
                            QStringLiteral("#,0.000"));
        g->setFooterVisible(true);
        g->setReadOnly(true);
        // Always grouped by process and expanded; AtualizaAbaFechamento only decides whether the
        // group-by box is shown.
        g->setGroupColumn(0);
        g->setAutoExpand(true);
    }
}

void TAbaFechamento::traduz()
{
    // Each entry holds three texts, in the order Portuguese, Spanish, English, and either a
    // control whose caption it sets or a setter lambda. Nothing changes on screen until
    // translate() runs in Criada.
    siLang_TabFechamento = new ui::Translator(this);
    siLang_TabFechamento->setObjectName(QStringLiteral("siLang_TabFechamento"));
    ui::Translator* tr = siLang_TabFechamento;
    tr->caption(b_EncerrarFechamento, {"&Encerrar Produção", "&Finalizar Producción", "&End Production"});
    tr->caption(SpeedButton2, {"Consumo Insumos", "Consumo Insumos", "Input Consumption"});
    tr->custom({"Itens Produzidos", "Ítems Producidos", "Produced Items"},
               [this](const QString& s) { pgFechamento->setTabText(pgFechamento->indexOf(tbItensProduzidos), s); });
    tr->custom({"Matéria-Prima Consumida", "Materia Prima Consumida", "Consumed Raw Material"},
               [this](const QString& s) { pgFechamento->setTabText(pgFechamento->indexOf(tbMPConsumida), s); });
    tr->custom({"Manual", "Manual", "Manual"}, [this](const QString& s) { static_cast<QGroupBox*>(gbManual)->setTitle(s); });
    tr->custom({"Automático", "Automático", "Automatic"},
               [this](const QString& s) { static_cast<QGroupBox*>(gbAutomatico)->setTitle(s); });
    // One caption entry per grid column, found by field name rather than by position, so column
    // order in criaControles can change freely.
    const struct {
        ui::GridView* grade;
        const char* campo;
        const char* textos[3];
    } titulos[] = {
        {cxTableViewFechamentoAutomatico, "CODIGO_PRODUTO", {"Produto", "Producto", "Product"}},
        {cxTableViewFechamentoAutomatico, "DESCRICAO_PRODUTO", {"Descrição", "Descripción", "Description"}},
        {cxTableViewFechamentoAutomatico, "UNIDADE_MEDIDA", {"Und", "Und", "Unit"}},
        {cxTableViewFechamentoAutomatico, "DATA_PRODUCAO_ETIQUETA",
         {"Data Etiqueta / Produção", "Fecha Etiqueta / Producción", "Label / Production Date"}},
        {cxTableViewFechamentoAutomatico, "PROGRAMADO", {"Programado", "Programado", "Planned"}},
        {cxTableViewFechamentoAutomatico, "QUANTIDADE_PRODUZIDA", {"Produzido", "Producido", "Produced"}},
        {cxTableViewFechamentoAutomatico, "QUANTIDADE_PRODUZIR", {"A Produzir", "A Producir", "To Produce"}},
        {cxTableViewFechamentoAutomatico, "DESCRICAO_PROCESSO", {"Processo", "Proceso", "Process"}},
        {cxTableViewFechamentoManual, "CODIGO_PRODUTO", {"Código", "Código", "Code"}},
        {cxTableViewFechamentoManual, "DESCRICAO_PRODUTO", {"Descrição", "Descripción", "Description"}},
        {cxTableViewFechamentoManual, "UNIDADE_MEDIDA", {"Und", "Und", "Unit"}},
        {cxTableViewFechamentoManual, "QUANTIDADE_PRODUZIDA",
         {"Quantidade Produzida", "Cantidad Producida", "Produced Quantity"}},
        {cxTableViewFechamentoManual, "PECAS_PRODUZIDAS", {"Peças Produzidas", "Piezas Producidas", "Produced Pieces"}},
        {cxTableViewFechamentoManual, "ID_TURNO_PRODUCAO", {"Turno", "Turno", "Shift"}},
        {cxTableViewFechamentoManual, "DESCRICAO_PROCESSO", {"Processo", "Proceso", "Process"}},
        {cxGridMPConsumida, "PROCESSO", {"Processo", "Proceso", "Process"}},
        {cxGridMPConsumida, "CODIGO_PRODUTO", {"Produto", "Producto", "Product"}},
        {cxGridMPConsumida, "DESCRICAO_PRODUTO", {"Descrição", "Descripción", "Description"}},
        {cxGridMPConsumida, "CODIGO_UNIDADE_MEDIDA", {"Und", "Und", "Unit"}},
        {cxGridMPConsumida, "QUANTIDADE", {"Consumido", "Consumido", "Consumed"}}};
    // g and campo are captured by value because the table is local to traduz, while the lambda
    // runs later on each translate().
    for (const auto& t : titulos) {
        ui::GridView* g = t.grade;
        const QString campo = QString::fromLatin1(t.campo);
        tr->custom({t.textos[0], t.textos[1], t.textos[2]},
                   [g, campo](const QString& s) { g->model()->setColumnCaption(g->model()->columnOfField(campo), s); });
    }
    // Named strings fetched with tr->str. The two production captions are kept for the
    // end-production button. The others are the refusals raised in Q_FechamentoManualBeforePost.
    tr->string(QStringLiteral("EncerrarProducao"), {"&Encerrar Produção", "&Finalizar Producción", "&End Production"});
    tr->string(QStringLiteral("ReativarProducao"),
               {"&Reativar Produção", "&Reactivar Producción", "&Reactivate Production"});
    tr->string(QStringLiteral("JaPesado"),
               {"\"Operação não permitida! Já existe pesagem registrada para este produto nesta Ordem de Produção!",
                "\"¡Operación no permitida! ¡Ya existe pesaje registrado para este producto en esta Orden de Producción!",
                "\"Operation not allowed! A weighing of this product is already recorded on this Production Order!"});
    tr->string(QStringLiteral("PecasSemQuantidade"),
               {"Operação não permitida! Antes de informar as Peças Produzidas deve ser informado a Quantidade "
                "Produzida!",
                "¡Operación no permitida! ¡Antes de informar las Piezas Producidas debe informarse la Cantidad "
                "Producida!",
                "Operation not allowed! Enter the Produced Quantity before the Produced Pieces!"});
    tr->string(QStringLiteral("TurnoObrigatorio"),
               {"É obrigatório informar o Turno de Produção!", "¡Es obligatorio informar el Turno de Producción!",
                "The Production Shift is required!"});
}

// ---- hooks -----------------------------------------------------------------------------------------

void TAbaFechamento::Criada()
{
    // The shift shows the editor's list of shifts.
    db::QueryModel* m = cxTableViewFechamentoManual->model();
    // The shift column shows DESCRICAO of the editor's Q_TurnoProducao row whose ID_TURNO_PRODUCAO
    // matches the item's value.
    m->setLookup(m->columnOfField(QStringLiteral("ID_TURNO_PRODUCAO")), editor().Q_TurnoProducao,
                 QStringLiteral("ID_TURNO_PRODUCAO"), QStringLiteral("DESCRICAO"));
    // Applies the captions and strings registered in traduz in the current language.
    siLang_TabFechamento->translate();
}

void TAbaFechamento::PaginaAtivada()
{
    // Every activation reloads all four queries, so lots and weighings recorded since the last
    // visit show up.
    AtualizaAbaFechamento();
}

void TAbaFechamento::Fechando()
{
    // Only Edit or Insert is posted. Posting runs the checks of Q_FechamentoManualBeforePost, so a
    // refusal there throws ui::Abort out of Fechando after showing its message.
    const State s = Q_FechamentoManual->state();
    if (s == State::Edit || s == State::Insert) Q_FechamentoManual->post();
}

// ---- the tab's data ----------------------------------------------------------------------------------

void TAbaFechamento::AtualizaAbaFechamento()
{
    const db::Variant id = ordem(QStringLiteral("ID_TABELA_PCP"));
    const db::Variant familia = ordem(QStringLiteral("CODIGO_FAMILIA"));
    // 1.-2.
    for (db::Query* q : {Q_FechamentoAutomatico, Q_MPConsumida}) {
        // Closed before the parameter changes so the reopen runs with the current order's id.
        q->close();
        q->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
        q->open();
    }
    // 3.
    Q_PesadaSaidaDesossa->close();
    // The output weight must be read before Q_FechamentoManual opens, because the complementary
    // yield rows subtract it.
    Q_PesadaSaidaDesossa->paramByName(QStringLiteral("codigo_familia")).setValue(familia);
    Q_PesadaSaidaDesossa->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    Q_PesadaSaidaDesossa->open();
    // The query aggregates without GROUP BY and wraps its sums in COALESCE, so it yields one row
    // with 0 when nothing matches; the empty check is a further guard.
    const db::Variant pesoSaida = Q_PesadaSaidaDesossa->isEmpty()
                                      ? db::Variant(0)
                                      : Q_PesadaSaidaDesossa->fieldByName(QStringLiteral("PESO_SAIDA")).value();
    // 4.
    Q_FechamentoManual->close();
    Q_FechamentoManual->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    Q_FechamentoManual->paramByName(QStringLiteral("codigo_familia")).setValue(familia);
    // Example: entry 1000 with one standard group at RENDIMENTO_PADRAO 20 gives q 200, sum 200, nR
    // 1. With two complementary groups and peso_saida 300, each complementary row gets (1000 - 300
    // - 1 x 200) / 2 = 250. When no family group has a weighed raw material, q is null and so is
    // every yield quantity.
    Q_FechamentoManual->paramByName(QStringLiteral("peso_saida")).setValue(pesoSaida.isNull() ? db::Variant(0) : pesoSaida);
    Q_FechamentoManual->open();

    // 5.-6. Both groups, the manual one 150 high; a group without rows gives way to the other.
    const bool automaticos = !Q_FechamentoAutomatico->isEmpty();
    const bool manuais = !Q_FechamentoManual->isEmpty();
    // Both groups and the handle are shown again first, since a previous refresh may have hidden
    // one of them.
    gbManual->setVisible(true);
    gbAutomatico->setVisible(true);
    Splitter1->handle(1)->setVisible(true);
    // Manual group 150 high, the automatic one the rest of the splitter, never below 1.
    Splitter1->setSizes({150, qMax(1, Splitter1->height() - 150)});
    pgFechamento->setCurrentWidget(tbItensProduzidos);
    // Only automatic rows: the manual group is hidden. Otherwise, with no automatic rows, the
    // automatic group is hidden even when the manual one is empty too. So with both empty the
    // empty manual grid stays on screen.
    if (automaticos && !manuais) {
        gbManual->setVisible(false);
        Splitter1->handle(1)->setVisible(false);
    } else if (!automaticos) {
        gbAutomatico->setVisible(false);
        Splitter1->handle(1)->setVisible(false);
    }

    // 7.-8. Grouping by process on lines with production steps; the shift on lines with shifts.
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // Reads a numeric flag of the editor's production line, giving 0 when the line query is closed
    // or has no row, so the feature stays off.
    const auto linha = [&f](const char* campo) {
        return f.Q_Linha->active() && !f.Q_Linha->isEmpty()
                   ? numero(f.Q_Linha->fieldByName(QString::fromLatin1(campo)).value())
                   : 0.0;
    };
    // On lines with production steps both item grids group by their process column 0; otherwise
    // grouping is removed with -1.
    const bool etapas = linha("POSSUI_ETAPAS_PRODUCAO") == 1;
    for (ui::GridView* g : {cxTableViewFechamentoAutomatico, cxTableViewFechamentoManual}) {
        g->setGroupByBoxVisible(etapas);
        g->setGroupColumn(etapas ? 0 : -1);
    }
    cxGridMPConsumida->setGroupByBoxVisible(etapas);
    cxGridMPConsumida->setGroupColumn(0);
    // Run after grouping is settled, so every grid that now groups opens fully expanded.
    ExpandeGrupos();
    db::QueryModel* m = cxTableViewFechamentoManual->model();
    // The shift column is shown only for lines whose UTILIZA_TURNO_PRODUCAO is 1, the same
    // condition under which Q_FechamentoManualBeforePost demands a shift.
    m->setColumnVisible(m->columnOfField(QStringLiteral("ID_TURNO_PRODUCAO")), linha("UTILIZA_TURNO_PRODUCAO") == 1);
}

void TAbaFechamento::ExpandeGrupos()
{
    // Grids without a grouping column (groupColumn below 0) are skipped.
    for (ui::GridView* g : {cxTableViewFechamentoAutomatico, cxTableViewFechamentoManual, cxGridMPConsumida})
        if (g->groupColumn() >= 0) g->expandAll();
}

// A field of the manual query's current row, by name.
db::Field& TAbaFechamento::manual(const char* name) const
{
    return Q_FechamentoManual->fieldByName(QString::fromLatin1(name));
}

QColor TAbaFechamento::corLinha(const db::RowView& row)
{
    // Only TIPO 'M' is blue. Yield rows carry 'R' or 'D' from APURACAO_RENDIMENTO and are green,
    // as is any other value.
    return row.value(QStringLiteral("TIPO")).toString() == QLatin1String("M") ? kAzul : kVerde;
}

void TAbaFechamento::Q_FechamentoManualAfterOpen()
{
    // Quantity with three decimals, pieces as whole numbers with grouping.
    manual("QUANTIDADE_PRODUZIDA").setDisplayFormat(QStringLiteral(",0.000"));
    manual("PECAS_PRODUZIDAS").setDisplayFormat(QStringLiteral(",0"));
    // Sets the read-only state for the row current right after opening, without waiting for the
    // user to scroll.
    Q_FechamentoManualAfterScroll();
}

void TAbaFechamento::Q_FechamentoManualAfterScroll()
{
    // Only the typed items take a quantity; the yield rows are computed.
    const bool item = !Q_FechamentoManual->isEmpty() && manual("TIPO").asString() == QLatin1String("M");
    db::QueryModel* m = cxTableViewFechamentoManual->model();
    for (const char* f : {"QUANTIDADE_PRODUZIDA", "PECAS_PRODUZIDAS", "ID_TURNO_PRODUCAO"})
        m->setColumnReadOnly(m->columnOfField(QString::fromLatin1(f)), !item);
}

void TAbaFechamento::recusa(const QString& texto)
{
    // The message comes first. cancel() then drops the row's edit, and ui::Abort, thrown from
    // within BeforePost, stops the post and unwinds to whoever called post().
    ui::MessageDlg(texto, ui::MsgType::Warning, ui::Button::Ok);
    Q_FechamentoManual->cancel();
    cxTableViewFechamentoManual->setFocus();
    throw ui::Abort();
}

// Three checks in order; the first that fails shows its message through recusa and ends the post.
// So a row that is already weighed is refused before its pieces or shift are looked at.
void TAbaFechamento::Q_FechamentoManualBeforePost()
{
    ui::Translator* tr = siLang_TabFechamento;
    // 1. Production of the product already weighed on the order.
    const db::Variant pesado = Q_FechamentoManual->database().scalar(
        QString::fromUtf8(SQL_PESAGEM_DO_PRODUTO),
        {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))},
         {QStringLiteral("codigo_produto"), manual("CODIGO_PRODUTO").value()}});
    if (!pesado.isNull()) recusa(tr->str(QStringLiteral("JaPesado")));
    // 2. Pieces need a quantity.
    if (numero(manual("PECAS_PRODUZIDAS").value()) != 0 && numero(manual("QUANTIDADE_PRODUZIDA").value()) == 0)
        recusa(tr->str(QStringLiteral("PecasSemQuantidade")));
    // 3. The shift, on lines with shifts.
    db::Query* linha = editor().Q_Linha;
    // The shift is demanded only when the line query is open, has a row and its
    // UTILIZA_TURNO_PRODUCAO is 1; an empty or null shift then refuses the row.
    const bool turnos = linha->active() && !linha->isEmpty()
                        && numero(linha->fieldByName(QStringLiteral("UTILIZA_TURNO_PRODUCAO")).value()) == 1;
    if (turnos && manual("ID_TURNO_PRODUCAO").value().isNullOrEmpty())
        recusa(tr->str(QStringLiteral("TurnoObrigatorio")));
}

void TAbaFechamento::Q_FechamentoManualAfterPost()
{
    db::Database& d = Q_FechamentoManual->database();
    // Inside an open transaction the change joins it; otherwise it is written on its own. A
    // failure keeps the row's cached change and reaches the error screen.
    d.runInTransaction([&] { Q_FechamentoManual->applyUpdates(); });
    Q_FechamentoManual->commitUpdates();
}

} // namespace pcp

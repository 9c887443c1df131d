/*
 * Shows and edits a production order's inputs in the order editor, sharing one query with the grid
 * of TAbaOutrosInsumosConjunto. Q_Insumos reads the inputs through SQL_INSUMOS, with the order and
 * a closing choice as parameters (AbreInsumos, ReabreInsumos), and keeps edits cached.
 * Q_InsumosAfterInsert fills a new row's defaults and its closing record, and Q_InsumosBeforePost
 * refuses bad rows by throwing ui::Abort. Q_InsumosAfterPost writes the cache through upd_Insumos
 * at once, unless a transaction is already running. The insert, modify and delete statements are
 * built from the column tables below; condicaoDaLinha lets a row of key 0 reach all the inputs it
 * sums. atualizaInsumos has the database recompute consumption and then rereads the list, waiting
 * for an outer transaction to end when one is running.
 */
#include "order/TAbaInsumos.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheInsumos.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaOutrosInsumosConjunto.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/data_set_error.h"
#include "platform/db/field.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pcp {

namespace {

using State = db::Query::State;

// The order's inputs (:ID_TABELA_PCP) with those of the closing record :ID_TABELA_PCP_ENCERRAMENTO
// (0: of every one), in four aggregated branches chosen by the order's joint production: inputs
// no closing record holds one per row, those bound to one summed per product and material under
// the key 0; joint production shows no product or process. The product's process is its first
// item's, so that an input is listed once however many items make its product.
// ENCERRAMENTO_SELECIONADO keeps the closing choice the row was read under: a row of key 0 stands
// for the bound inputs of that choice.
const char* const SQL_INSUMOS = R"SQL(/*PRG# 7174*/
WITH N AS (
SELECT I.ID_ITEM_TABELA_PCP_INSUMO, I.ID_TABELA_PCP, I.SEQUENCIAL_PRODUTO, I.CODIGO_MATERIAL, I.CODIGO_UNIDADE_MEDIDA,
       I.DESCARTAR, I.REQUISICAO, I.CONSUMO_PREVISTO, I.CONSUMO_TEORICO, I.CONSUMO_REAL, I.CODIGO_ALMOXARIFADO,
       I.CODIGO_CONTA_CONTABIL, I.CODIGO_OBJETO_CUSTO, I.ORIGEM, I.USUARIO, I.DATA_CRIACAO, I.ESPECIE,
       I.PERMITE_ALTERACAO, I.CODIGO_ALMOXARIFADO_ANTERIOR, I.CODIGO_OBJETO_CUSTO_ANTERIOR,
       I.ID_TABELA_PCP_ENCERRAMENTO, COALESCE(I.INSUMO_RASTREADO, 0) INSUMO_RASTREADO,
       COALESCE(T.PRODUCAO_CONJUNTA, 0) <> 0 CONJUNTA, T.ID_LINHA_PRODUCAO,
       M.NOME MATERIAL, P.CODIGO_PRODUTO, P.DESCRICAO PRODUTO, IT.ID_PROCESSO, PR.DESCRICAO DESCRICAO_PROCESSO
  FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO I
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN LATERAL (SELECT X.ID_PROCESSO FROM OLVEN_PCP.ITEM_TABELA_PCP X
                      WHERE X.ID_TABELA_PCP = I.ID_TABELA_PCP AND X.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                      ORDER BY X.ID_ITEM_TABELA_PCP LIMIT 1) IT ON true
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = IT.ID_PROCESSO
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
   AND (I.ID_TABELA_PCP_ENCERRAMENTO IS NULL
        OR COALESCE(CAST(:ID_TABELA_PCP_ENCERRAMENTO AS numeric), 0) = 0
        OR I.ID_TABELA_PCP_ENCERRAMENTO = CAST(:ID_TABELA_PCP_ENCERRAMENTO AS numeric))
), Q AS (
-- 1. not joint production, no closing record
SELECT substr(CASE WHEN N.SEQUENCIAL_PRODUTO IS NOT NULL THEN concat(N.CODIGO_PRODUTO, ' - ', N.PRODUTO) END, 1, 255)
         DESCRICAO_PRODUTO,
       substr(concat(N.CODIGO_MATERIAL, ' - ', N.MATERIAL), 1, 255) DESCRICAO_MATERIAL,
       N.CODIGO_PRODUTO, N.PRODUTO, N.MATERIAL, N.ID_PROCESSO, N.ID_LINHA_PRODUCAO, N.DESCRICAO_PROCESSO,
       N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO, SUM(N.CONSUMO_PREVISTO) CONSUMO_PREVISTO,
       SUM(N.CONSUMO_TEORICO) CONSUMO_TEORICO, SUM(N.CONSUMO_REAL) CONSUMO_REAL, N.CODIGO_ALMOXARIFADO,
       MAX(N.CODIGO_CONTA_CONTABIL) CODIGO_CONTA_CONTABIL, MAX(N.CODIGO_OBJETO_CUSTO) CODIGO_OBJETO_CUSTO, N.ORIGEM,
       MAX(N.USUARIO) USUARIO, MAX(N.DATA_CRIACAO) DATA_CRIACAO, N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO,
       N.SEQUENCIAL_PRODUTO, N.CODIGO_ALMOXARIFADO_ANTERIOR, N.CODIGO_OBJETO_CUSTO_ANTERIOR,
       N.ID_ITEM_TABELA_PCP_INSUMO, MAX(N.INSUMO_RASTREADO) INSUMO_RASTREADO
  FROM N
 WHERE NOT N.CONJUNTA AND N.ID_TABELA_PCP_ENCERRAMENTO IS NULL
 GROUP BY N.CODIGO_PRODUTO, N.PRODUTO, N.MATERIAL, N.ID_PROCESSO, N.ID_LINHA_PRODUCAO, N.DESCRICAO_PROCESSO,
          N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO, N.CODIGO_ALMOXARIFADO, N.ORIGEM,
          N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO, N.SEQUENCIAL_PRODUTO, N.CODIGO_ALMOXARIFADO_ANTERIOR,
          N.CODIGO_OBJETO_CUSTO_ANTERIOR, N.ID_ITEM_TABELA_PCP_INSUMO
UNION ALL
-- 2. not joint production, bound to the closing choice
SELECT substr(CASE WHEN N.SEQUENCIAL_PRODUTO IS NOT NULL THEN concat(N.CODIGO_PRODUTO, ' - ', N.PRODUTO) END, 1, 255),
       substr(concat(N.CODIGO_MATERIAL, ' - ', N.MATERIAL), 1, 255),
       N.CODIGO_PRODUTO, N.PRODUTO, N.MATERIAL, N.ID_PROCESSO, N.ID_LINHA_PRODUCAO, N.DESCRICAO_PROCESSO,
       N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO, SUM(N.CONSUMO_PREVISTO),
       SUM(N.CONSUMO_TEORICO), SUM(N.CONSUMO_REAL), N.CODIGO_ALMOXARIFADO,
       MAX(N.CODIGO_CONTA_CONTABIL), MAX(N.CODIGO_OBJETO_CUSTO), N.ORIGEM,
       MAX(N.USUARIO), MAX(N.DATA_CRIACAO), N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO,
       N.SEQUENCIAL_PRODUTO, N.CODIGO_ALMOXARIFADO_ANTERIOR, N.CODIGO_OBJETO_CUSTO_ANTERIOR,
       CAST(0 AS numeric), MAX(N.INSUMO_RASTREADO)
  FROM N
 WHERE NOT N.CONJUNTA AND N.ID_TABELA_PCP_ENCERRAMENTO IS NOT NULL
 GROUP BY N.CODIGO_PRODUTO, N.PRODUTO, N.MATERIAL, N.ID_PROCESSO, N.ID_LINHA_PRODUCAO, N.DESCRICAO_PROCESSO,
          N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO, N.CODIGO_ALMOXARIFADO, N.ORIGEM,
          N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO, N.SEQUENCIAL_PRODUTO, N.CODIGO_ALMOXARIFADO_ANTERIOR,
          N.CODIGO_OBJETO_CUSTO_ANTERIOR
UNION ALL
-- 3. joint production, no closing record
SELECT NULL, substr(concat(N.CODIGO_MATERIAL, ' - ', N.MATERIAL), 1, 255),
       NULL, NULL, N.MATERIAL, NULL, N.ID_LINHA_PRODUCAO, NULL,
       N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO, SUM(N.CONSUMO_PREVISTO),
       SUM(N.CONSUMO_TEORICO), SUM(N.CONSUMO_REAL), N.CODIGO_ALMOXARIFADO,
       MAX(N.CODIGO_CONTA_CONTABIL), MAX(N.CODIGO_OBJETO_CUSTO), N.ORIGEM,
       MAX(N.USUARIO), MAX(N.DATA_CRIACAO), N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO,
       N.SEQUENCIAL_PRODUTO, N.CODIGO_ALMOXARIFADO_ANTERIOR, N.CODIGO_OBJETO_CUSTO_ANTERIOR,
       N.ID_ITEM_TABELA_PCP_INSUMO, MAX(N.INSUMO_RASTREADO)
  FROM N
 WHERE N.CONJUNTA AND N.ID_TABELA_PCP_ENCERRAMENTO IS NULL
 GROUP BY N.MATERIAL, N.ID_LINHA_PRODUCAO, N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO,
          N.CODIGO_ALMOXARIFADO, N.ORIGEM, N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO, N.SEQUENCIAL_PRODUTO,
          N.CODIGO_ALMOXARIFADO_ANTERIOR, N.CODIGO_OBJETO_CUSTO_ANTERIOR, N.ID_ITEM_TABELA_PCP_INSUMO
UNION ALL
-- 4. joint production, bound to the closing choice
SELECT NULL, substr(concat(N.CODIGO_MATERIAL, ' - ', N.MATERIAL), 1, 255),
       NULL, NULL, N.MATERIAL, NULL, N.ID_LINHA_PRODUCAO, NULL,
       N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO, SUM(N.CONSUMO_PREVISTO),
       SUM(N.CONSUMO_TEORICO), SUM(N.CONSUMO_REAL), N.CODIGO_ALMOXARIFADO,
       MAX(N.CODIGO_CONTA_CONTABIL), MAX(N.CODIGO_OBJETO_CUSTO), N.ORIGEM,
       MAX(N.USUARIO), MAX(N.DATA_CRIACAO), N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO,
       N.SEQUENCIAL_PRODUTO, N.CODIGO_ALMOXARIFADO_ANTERIOR, N.CODIGO_OBJETO_CUSTO_ANTERIOR,
       CAST(0 AS numeric), MAX(N.INSUMO_RASTREADO)
  FROM N
 WHERE N.CONJUNTA AND N.ID_TABELA_PCP_ENCERRAMENTO IS NOT NULL
 GROUP BY N.MATERIAL, N.ID_LINHA_PRODUCAO, N.CODIGO_MATERIAL, N.CODIGO_UNIDADE_MEDIDA, N.DESCARTAR, N.REQUISICAO,
          N.CODIGO_ALMOXARIFADO, N.ORIGEM, N.ESPECIE, N.ID_TABELA_PCP, N.PERMITE_ALTERACAO, N.SEQUENCIAL_PRODUTO,
          N.CODIGO_ALMOXARIFADO_ANTERIOR, N.CODIGO_OBJETO_CUSTO_ANTERIOR
)
SELECT Q.*,
       CASE WHEN Q.ID_PROCESSO IS NOT NULL THEN concat(LPP.SEQUENCIA, ' - ', Q.DESCRICAO_PROCESSO) END PROCESSO,
       CAST(0 AS numeric) ID_TABELA_PCP_ENCERRAMENTO,
       COALESCE(CAST(:ID_TABELA_PCP_ENCERRAMENTO AS numeric), 0) ENCERRAMENTO_SELECIONADO
  FROM Q
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         ON LPP.ID_LINHA_PRODUCAO = Q.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = Q.ID_PROCESSO
 ORDER BY Q.CONSUMO_REAL DESC, Q.DESCRICAO_PRODUTO, Q.DESCRICAO_MATERIAL, Q.ID_ITEM_TABELA_PCP_INSUMO)SQL";

// The columns the insert stores, in its order.
const char* const kColunasInsert[] = {
    "ID_ITEM_TABELA_PCP_INSUMO", "CODIGO_MATERIAL", "CODIGO_UNIDADE_MEDIDA", "DESCARTAR", "REQUISICAO",
    "CONSUMO_PREVISTO", "CONSUMO_TEORICO", "CONSUMO_REAL", "CODIGO_ALMOXARIFADO", "CODIGO_CONTA_CONTABIL",
    "CODIGO_OBJETO_CUSTO", "ORIGEM", "USUARIO", "DATA_CRIACAO", "ESPECIE", "ID_TABELA_PCP", "PERMITE_ALTERACAO",
    "SEQUENCIAL_PRODUTO", "ID_TABELA_PCP_ENCERRAMENTO"};

// What the modify writes: the insert's columns but the key, the real consumption and the closing
// record, with their SQL types. A row of key 0 sums several inputs: the columns it shows summed or
// as their highest value (`somado`) keep each input's own value there.
struct ColunaModify {
    // The column's name, used both as the column written and as its :name parameter.
    const char* nome;
    // The SQL type the new value is cast to; only the CASE form of a summed column uses it.
    const char* tipo;
    // True: a row of key 0 leaves this column as each input holds it. False: every input the row
    // stands for gets the row's value.
    bool somado;
};
// CONSUMO_REAL, the key and ID_TABELA_PCP_ENCERRAMENTO are absent, so the modify never changes
// them. Example: two bound inputs with CONSUMO_PREVISTO 2 and 3 show as one key-0 row holding 5.
// Writing 5 to both would store 10 in all, so the CASE keeps 2 and 3.
const ColunaModify kColunasModify[] = {
    {"CODIGO_MATERIAL", "numeric", false},       {"CODIGO_UNIDADE_MEDIDA", "varchar", false},
    {"DESCARTAR", "numeric", false},             {"REQUISICAO", "numeric", false},
    {"CONSUMO_PREVISTO", "numeric", true},       {"CONSUMO_TEORICO", "numeric", true},
    {"CODIGO_ALMOXARIFADO", "numeric", false},   {"CODIGO_CONTA_CONTABIL", "numeric", true},
    {"CODIGO_OBJETO_CUSTO", "numeric", true},    {"ORIGEM", "varchar", false},
    {"USUARIO", "varchar", true},                {"DATA_CRIACAO", "timestamp(0)", true},
    {"ESPECIE", "varchar", false},               {"ID_TABELA_PCP", "numeric", false},
    {"PERMITE_ALTERACAO", "numeric", false},     {"SEQUENCIAL_PRODUTO", "numeric", false}};

// The columns a row groups by (besides order and key), each compared with the value read.
const std::pair<const char*, const char*> kColunasGrupo[] = {
    {"SEQUENCIAL_PRODUTO", "numeric"},     {"CODIGO_MATERIAL", "numeric"},
    {"CODIGO_UNIDADE_MEDIDA", "varchar"},  {"DESCARTAR", "numeric"},
    {"REQUISICAO", "numeric"},             {"CODIGO_ALMOXARIFADO", "numeric"},
    {"ORIGEM", "varchar"},                 {"ESPECIE", "varchar"},
    {"PERMITE_ALTERACAO", "numeric"},      {"CODIGO_ALMOXARIFADO_ANTERIOR", "numeric"},
    {"CODIGO_OBJETO_CUSTO_ANTERIOR", "numeric"}};

// The inputs a row of the list stands for, as read (:OLD_ names): the input of its key, or, for
// the key 0, the inputs of the order bound to the closing choice with the row's grouping values.
QString condicaoDaLinha()
{
    QStringList grupo;
    // Each grouping column gets an IS NOT DISTINCT FROM test, so a NULL read (such as the product
    // of a joint-production row) matches a NULL stored, which "=" would not. Example: the pair
    // SEQUENCIAL_PRODUTO/numeric yields "SEQUENCIAL_PRODUTO IS NOT DISTINCT FROM
    // CAST(:OLD_SEQUENCIAL_PRODUTO AS numeric)".
    for (const auto& [coluna, tipo] : kColunasGrupo)
        grupo << QStringLiteral("%1 IS NOT DISTINCT FROM CAST(:OLD_%1 AS %2)").arg(QLatin1String(coluna), QLatin1String(tipo));
    // A nonzero key reaches one input. Key 0 reaches the order's bound inputs of the closing
    // choice, or of any closing record when the choice is 0, the same filter SQL_INSUMOS applied.
    // The grouping tests then apply to both. An input whose grouping values changed since the read
    // is no longer reached, and the statement affects no row.
    return QStringLiteral(
               "ID_TABELA_PCP = :OLD_ID_TABELA_PCP\n"
               "   AND (ID_ITEM_TABELA_PCP_INSUMO = :OLD_ID_ITEM_TABELA_PCP_INSUMO\n"
               "        OR (CAST(:OLD_ID_ITEM_TABELA_PCP_INSUMO AS numeric) = 0 AND ID_TABELA_PCP_ENCERRAMENTO IS NOT NULL\n"
               "            AND (CAST(:OLD_ENCERRAMENTO_SELECIONADO AS numeric) = 0\n"
               "                 OR ID_TABELA_PCP_ENCERRAMENTO = CAST(:OLD_ENCERRAMENTO_SELECIONADO AS numeric))))\n"
               "   AND ")
           + grupo.join(QStringLiteral("\n   AND "));
}

// Builds "INSERT ... (ID_ITEM_TABELA_PCP_INSUMO, CODIGO_MATERIAL, ...) VALUES
// (:ID_ITEM_TABELA_PCP_INSUMO, :CODIGO_MATERIAL, ...)" from kColunasInsert, so the column list and
// the parameter list always share one order. INSUMO_RASTREADO is not among them.
QString sqlInsert()
{
    QStringList colunas, valores;
    for (const char* c : kColunasInsert) {
        colunas << QString::fromLatin1(c);
        valores << QLatin1Char(':') + QString::fromLatin1(c);
    }
    return QStringLiteral("/*PRG# 7174*/\nINSERT INTO OLVEN_PCP.ITEM_TABELA_PCP_INSUMO\n  (%1)\nVALUES\n  (%2)")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// The modify names its own RETURNING: a row of key 0 writes several inputs, whose values differ
// in the summed columns, so no single input's values are taken as the row's stored ones; every
// write checks against the values read.
QString sqlModify()
{
    QStringList sets;
    for (const ColunaModify& c : kColunasModify) {
        const QString nome = QString::fromLatin1(c.nome);
        // A summed column becomes "X = CASE WHEN CAST(:OLD_ID_ITEM_TABELA_PCP_INSUMO AS numeric) =
        // 0 THEN X ELSE CAST(:X AS type) END", so only a row that stands for one input writes it.
        // Any other column becomes "X = :X", written to every input the row reaches.
        sets << (c.somado ? QStringLiteral("%1 = CASE WHEN CAST(:OLD_ID_ITEM_TABELA_PCP_INSUMO AS numeric) = 0 THEN %1 "
                                           "ELSE CAST(:%1 AS %2) END")
                                .arg(nome, QLatin1String(c.tipo))
                          : QStringLiteral("%1 = :%1").arg(nome));
    }
    // The WHERE is condicaoDaLinha, so a row of key 0 updates each bound input of its group in one
    // statement.
    return QStringLiteral("/*PRG# 7174*/\nUPDATE OLVEN_PCP.ITEM_TABELA_PCP_INSUMO SET\n  %1\n WHERE %2\nRETURNING "
                          "ID_ITEM_TABELA_PCP_INSUMO")
        .arg(sets.join(QStringLiteral(",\n  ")), condicaoDaLinha());
}

// Deleting a row deletes the manual inputs it stands for.
QString sqlExclusao()
{
    // ORIGEM is also a grouping column, so the inputs a key-0 row sums share one origin. With this
    // clause, a row of the technical sheet reaches no input.
    return QStringLiteral("/*PRG# 7174*/\nDELETE FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO\n WHERE ORIGEM = 'M'\n   AND ")
           + condicaoDaLinha();
}

// Finds a row when the product is one of the order's items; verificaProdutoExisteFicha only tests
// whether a row came back.
const char* const SQL_PRODUTO_NA_ORDEM = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND SEQUENCIAL_PRODUTO = CAST(:sequencial_produto AS numeric)
 LIMIT 1)SQL";

// Finds an input of the order with the same material for the same product. COALESCE makes a
// missing product equal to 0, so under joint production two inputs without a product count as
// repeats.
const char* const SQL_MATERIAL_NA_ORDEM = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND CODIGO_MATERIAL = :codigo_material
   AND COALESCE(SEQUENCIAL_PRODUTO, 0) = COALESCE(CAST(:sequencial_produto AS numeric), 0)
 LIMIT 1)SQL";

// The order's production line; linha() reads its columns by position, in this order.
const char* const SQL_LINHA = R"SQL(/*PRG# 7174*/
SELECT ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO, CODIGO_ALMOXARIFADO_INSUMO,
       CODIGO_CONTA_CONTABIL_CONSUMO
  FROM OLVEN_PCP.LINHA_PRODUCAO
 WHERE ID_LINHA_PRODUCAO = :id_linha_producao)SQL";

// The ledger account from PKG_TABELA_PCP.CONTA_CONTABIL_INSUMO, with NULL turned into 0. It is
// asked for only when the line has no consumption account.
const char* const SQL_CONTA_INSUMO = R"SQL(/*PRG# 7174*/
SELECT COALESCE(PKG_TABELA_PCP.CONTA_CONTABIL_INSUMO(:codigo_material, :codigo_objeto_custo, :codigo_empresa), 0))SQL";

// Production recorded on the order for a product made of the material.
const char* const SQL_PESAGEM_DO_MATERIAL = R"SQL(/*PRG# 7174*/
SELECT 1
  FROM OLVEN_PCP.LOTE_ENTRADA LE
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO
 WHERE LE.ID_TABELA_PCP = :id_tabela_pcp
   AND COALESCE(LE.CANCELADO, 0) = 0
   AND P.CODIGO_MATERIAL = :codigo_material
 LIMIT 1)SQL";

// Recomputes the order's consumption in the database. Used when the company's
// PERMITE_FECHAR_OP_ELABORACAO is not 1.
const char* const SQL_CONSUMIDO = R"SQL(/*PRG# 7994*/
SELECT PKG_TABELA_PCP.CALC_FICHA_TECNICA_CONSUMIDO(:id_tabela_pcp, :encerrando))SQL";

// Recomputes consumption for one closing record. Used when that company flag is 1.
const char* const SQL_CONSUMO_PARCIAL = R"SQL(/*PRG# 7994*/
SELECT PKG_TABELA_PCP.CALC_FICHA_TECNICA_CONSUM_PARC(:id_tabela_pcp, :encerrando, :id_tabela_pcp_encerramento))SQL";

// NULL or empty counts as 0, so tests such as "== 1" treat a missing value as off. Example:
// DESCARTAR NULL gives 0, and the row is not greyed.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// The row colours and the legend labels in preparaGrade use these same constants, so the legend
// always matches the rows.
const QColor kAzul(0, 0, 255);
const QColor kVerde(0, 128, 0);
const QColor kCinza(128, 128, 128);

} // namespace

// ---- construction ---------------------------------------------------------------------------------

TAbaInsumos::TAbaInsumos(TF_ProgramacaoOrdemProducaoDetalhe& editor) : TAba(editor, QStringLiteral("tbInsumos"))
{
    // Data sets come first because preparaGrade binds the grid to DS_Insumos. traduz comes last
    // because it captions the buttons and menu items criaControles makes.
    criaDados();
    criaControles();
    traduz();
}

TAbaInsumos::~TAbaInsumos() = default;

void TAbaInsumos::criaDados()
{
    Q_Insumos = new db::Query(this);
    Q_Insumos->setObjectName(QStringLiteral("Q_Insumos"));
    Q_Insumos->setSql(QString::fromUtf8(SQL_INSUMOS));
    // Posts stay in the query's cache until gravaSozinho applies them, or until the running
    // transaction's owner does.
    Q_Insumos->setCachedUpdates(true);
    upd_Insumos = new db::UpdateSql(this);
    upd_Insumos->setObjectName(QStringLiteral("upd_Insumos"));
    upd_Insumos->setInsertSql(sqlInsert());
    upd_Insumos->setModifySql(sqlModify());
    // Only insert and modify statements are given. Deletion is sent directly by
    // b_excluirInsumoClick.
    Q_Insumos->setUpdateObject(upd_Insumos);
    DS_Insumos = new db::DataSource(Q_Insumos, this);
    DS_Insumos->setObjectName(QStringLiteral("DS_Insumos"));
    // Each event forwards to a member, so the joint tab's grid, which shows this same query, goes
    // through the same checks.
    Q_Insumos->afterOpen = [this](db::Query&) { Q_InsumosAfterOpen(); };
    Q_Insumos->afterInsert = [this](db::Query&) { Q_InsumosAfterInsert(); };
    Q_Insumos->beforePost = [this](db::Query&) { Q_InsumosBeforePost(); };
    Q_Insumos->afterPost = [this](db::Query&) { Q_InsumosAfterPost(); };
    Q_Insumos->afterScroll = [this](db::Query&) { Q_InsumosAfterScroll(); };
}

void TAbaInsumos::criaControles()
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    auto* esquerda = new QWidget(this);
    auto* el = new QVBoxLayout(esquerda);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(2);
    pnlMensagemInsumo = new QWidget(esquerda);
    pnlMensagemInsumo->setObjectName(QStringLiteral("pnlMensagemInsumo"));
    auto* ml = new QVBoxLayout(pnlMensagemInsumo);
    lblMensagem = new QLabel(pnlMensagemInsumo);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    ml->addWidget(lblMensagem);
    // Hidden until mostraMensagem is given a text, which also hides the grid and the add and
    // delete buttons.
    pnlMensagemInsumo->setVisible(false);
    el->addWidget(pnlMensagemInsumo);
    cxGridDBTableView1 = new ui::GridView(esquerda);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    el->addWidget(cxGridDBTableView1, 1);
    auto* legenda = new QWidget(esquerda);
    legenda->setObjectName(QStringLiteral("pnlLegendaInsumo"));
    el->addWidget(legenda);
    l->addWidget(esquerda, 1);

    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("tbInsumos_Comandos"));
    auto* c = new QVBoxLayout(comandos);
    c->setContentsMargins(4, 0, 0, 0);
    c->setSpacing(2);
    pnlBotoesInsumo = new QWidget(comandos);
    pnlBotoesInsumo->setObjectName(QStringLiteral("pnlBotoesInsumo"));
    auto* bl = new QVBoxLayout(pnlBotoesInsumo);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(2);
    b_adicionarInsumo = comando(bl, pnlBotoesInsumo, QStringLiteral("b_adicionarInsumo"), QStringLiteral("Adiciona Insumo"));
    b_excluirInsumo = comando(bl, pnlBotoesInsumo, QStringLiteral("b_excluirInsumo"), QStringLiteral("Exclui Insumo"));
    c->addWidget(pnlBotoesInsumo);
    b_AtualizaInsumos = comando(c, comandos, QStringLiteral("b_AtualizaInsumos"), QStringLiteral("&Atualizar Insumos"));
    pnlEncerramentoInsumos = new QWidget(comandos);
    pnlEncerramentoInsumos->setObjectName(QStringLiteral("pnlEncerramentoInsumos"));
    auto* pl = new QVBoxLayout(pnlEncerramentoInsumos);
    pl->setContentsMargins(0, 8, 0, 0);
    auto* lbl = new QLabel(pnlEncerramentoInsumos);
    lbl->setObjectName(QStringLiteral("lblEncerramentoInsumos"));
    lbl->setText(QStringLiteral("Encerramento"));
    pl->addWidget(lbl);
    cmbSituacaoParcial = new ui::DBLookupComboBox(pnlEncerramentoInsumos);
    cmbSituacaoParcial->setObjectName(QStringLiteral("cmbSituacaoParcial"));
    pl->addWidget(cmbSituacaoParcial);
    c->addWidget(pnlEncerramentoInsumos);
    c->addStretch(1);
    l->addWidget(comandos);

    // Called after the legend widget exists, because preparaGrade fills it.
    preparaGrade(cxGridDBTableView1, legenda);
    // The inputs grouped by the product they are consumed for.
    cxGridDBTableView1->setGroupColumn(cxGridDBTableView1->model()->columnOfField(QStringLiteral("DESCRICAO_PRODUTO")));

    PopupMenuInsumos = new QMenu(this);
    PopupMenuInsumos->setObjectName(QStringLiteral("PopupMenuInsumos"));
    ui::GridView* g = cxGridDBTableView1;
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's point is in viewport coordinates, so it is mapped from the viewport to place
    // the menu under the cursor.
    connect(g->view(), &QWidget::customContextMenuRequested, PopupMenuInsumos,
            [this, g](const QPoint& p) { PopupMenuInsumos->popup(g->view()->viewport()->mapToGlobal(p)); });
    // Each menu item is tied to a button and to the grid's view. The shortcut context keeps Insert
    // and Ctrl+Delete from acting while focus is outside that widget and its children.
    auto item = [&](const QString& name, const QString& caption, const QKeySequence& key, QAbstractButton* target) {
        QAction* a = ui::addMenuItem(PopupMenuInsumos, name, caption, key, target, g->view());
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    AdicionaInsumo1 = item(QStringLiteral("AdicionaInsumo1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert),
                           b_adicionarInsumo);
    ModificaInsumo1 = item(QStringLiteral("ModificaInsumo1"), QStringLiteral("&Modifica"), QKeySequence(), nullptr);
    // Has no button and stays hidden; it exists only to carry a translated caption.
    ModificaInsumo1->setVisible(false);
    ExcluiInsumo1 = item(QStringLiteral("ExcluiInsumo1"), QStringLiteral("&Exclui"),
                         QKeySequence(Qt::CTRL | Qt::Key_Delete), b_excluirInsumo);

    // The menu items reach the same handlers through their target buttons.
    ui::connect(b_adicionarInsumo, &QAbstractButton::clicked, this, &TAbaInsumos::b_adicionarInsumoClick);
    ui::connect(b_AtualizaInsumos, &QAbstractButton::clicked, this, &TAbaInsumos::b_AtualizaInsumosClick);
    ui::connect(b_excluirInsumo, &QAbstractButton::clicked, this, &TAbaInsumos::b_excluirInsumoClick);
}

// Binds a grid to DS_Insumos with the inputs' columns, colours and legend.
void TAbaInsumos::preparaGrade(ui::GridView* g, QWidget* legenda)
{
    g->setDataSource(DS_Insumos);
    db::QueryModel* m = g->model();
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {{"PROCESSO", "Processo", 120},
                   {"DESCRICAO_PRODUTO", "Produto", 200},
                   {"DESCRICAO_MATERIAL", "Descrição", 260},
                   {"CODIGO_UNIDADE_MEDIDA", "Und", 40},
                   {"ESPECIE", "Espécie", 80},
                   {"DESCARTAR", "Descartar", 65},
                   {"REQUISICAO", "Requisição", 70},
                   {"INSUMO_RASTREADO", "Rastreado", 70},
                   {"CONSUMO_PREVISTO", "Consumo Previsto", 110},
                   {"CONSUMO_TEORICO", "Consumo Teórico", 110},
                   {"CONSUMO_REAL", "Consumo Real", 110},
                   {"PERMITE_ALTERACAO", "Permite Alteração", 60},
                   {"ORIGEM", "Origem", 50}};
    for (const auto& col : colunas) m->addColumn(QString::fromLatin1(col.campo), QString::fromUtf8(col.titulo), col.largura);
    // Every column is made read only first; only Espécie, Descartar and Requisição are opened
    // again below.
    for (int c = 0; c < m->columnCount(); ++c) m->setColumnReadOnly(c, true);
    // These four are loaded for grouping, colouring and checks rather than for display;
    // DESCRICAO_PRODUTO is the group column.
    for (const char* oculta : {"PROCESSO", "DESCRICAO_PRODUTO", "PERMITE_ALTERACAO", "ORIGEM"})
        m->setColumnVisible(m->columnOfField(QString::fromLatin1(oculta)), false);
    // "Espécie", "Descartar" and "Requisição" are written as soon as they change.
    const int especie = m->columnOfField(QStringLiteral("ESPECIE"));
    m->setColumnReadOnly(especie, false);
    // Posting at once fires Q_InsumosAfterPost, which writes the change to the database.
    m->setPostAtOnce(especie, true);
    for (const char* caixa : {"DESCARTAR", "REQUISICAO"}) {
        const int c = m->columnOfField(QString::fromLatin1(caixa));
        // Checked stores 1, unchecked stores 0, which matches the "== 1" tests in corLinha and
        // Q_InsumosBeforePost.
        m->setCheckBox(c, 1, 0, true);
        m->setColumnReadOnly(c, false);
    }
    // Shown as a check box but left read only; INSUMO_RASTREADO is not among the columns the
    // insert and modify write.
    m->setCheckBox(m->columnOfField(QStringLiteral("INSUMO_RASTREADO")), 1, 0);
    // Five decimals for consumption; Q_InsumosAfterOpen sets the same format on the fields.
    for (const char* consumo : {"CONSUMO_PREVISTO", "CONSUMO_TEORICO", "CONSUMO_REAL"})
        m->setColumnDisplayFormat(m->columnOfField(QString::fromLatin1(consumo)), QStringLiteral(",0.00000"));
    m->rowTextColor = [](const db::RowView& row) { return corLinha(row); };
    // Selected rows white on dark blue, whatever the row's colour.
    QPalette p = g->view()->palette();
    // Both groups are set, so a selected row keeps its look when the grid loses focus.
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Highlight, QColor(10, 36, 106));
        p.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    g->view()->setPalette(p);

    // The legend of the colours.
    auto* ll = new QHBoxLayout(legenda);
    ll->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* nome;
        const char* texto;
        QColor cor;
    } itens[] = {{"lblLegendaManual", "Inseridos Manualmente", kAzul},
                 {"lblLegendaPermiteAlteracao", "Permite Alteração", kVerde},
                 {"lblLegendaDescartado", "Descartado", kCinza}};
    // One bold label per colour. Each label is named so traduz can find it again in this tab and
    // in the joint tab.
    for (const auto& i : itens) {
        auto* lbl = new QLabel(QString::fromUtf8(i.texto), legenda);
        lbl->setObjectName(QString::fromLatin1(i.nome));
        lbl->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(i.cor.name()));
        ll->addWidget(lbl);
    }
    ll->addStretch(1);
}

void TAbaInsumos::traduz()
{
    // Each entry gives three texts, Portuguese, Spanish and English, in that order.
    siLang_TabInsumos = new ui::Translator(this);
    siLang_TabInsumos->setObjectName(QStringLiteral("siLang_TabInsumos"));
    ui::Translator* tr = siLang_TabInsumos;
    tr->caption(b_adicionarInsumo, {"Adiciona Insumo", "Agrega Insumo", "Add Input"});
    tr->caption(b_excluirInsumo, {"Exclui Insumo", "Borra Insumo", "Delete Input"});
    tr->caption(b_AtualizaInsumos, {"&Atualizar Insumos", "&Actualizar Insumos", "&Update Inputs"});
    tr->caption(AdicionaInsumo1, {"&Adiciona", "&Agrega", "&Add"});
    tr->caption(ModificaInsumo1, {"&Modifica", "&Modifica", "&Modify"});
    tr->caption(ExcluiInsumo1, {"&Exclui", "&Borra", "&Delete"});
    // The label is not kept as a member, so it is found by the object name criaControles gave it.
    if (auto* lbl = findChild<QLabel*>(QStringLiteral("lblEncerramentoInsumos")))
        tr->caption(lbl, {"Encerramento", "Cierre", "Closing"});

    tr->string(QStringLiteral("ConfirmaAtualizacao"),
               {"Deseja Atualizar os Insumos?", "¿Desea Actualizar los Insumos?", "Update the Inputs?"});
    // %1 gets the names of the products without a technical sheet, joined by ", ", from
    // b_AtualizaInsumosClick.
    tr->string(QStringLiteral("SemFicha"),
               {"Não foi Possível gerar os Insumos pois o(s) Produto(s) \r%1\r não possuem Ficha Técnica.",
                "No fue Posible generar los Insumos pues el(los) Producto(s) \r%1\r no tienen Ficha Técnica.",
                "The Inputs could not be generated because the Product(s) \r%1\r have no Technical Sheet."});
    tr->string(QStringLiteral("SelecioneInsumos"),
               {"É necessário selecionar o(s) insumo(s) a ser(em) excluído(s)!",
                "¡Es necesario seleccionar el(los) insumo(s) a borrar!", "Select the input(s) to delete!"});
    tr->string(QStringLiteral("ConfirmaExclusao"),
               {"Deseja excluir o(s) registro(s) selecionado(s)?", "¿Desea borrar el(los) registro(s) seleccionado(s)?",
                "Delete the selected record(s)?"});
    tr->string(QStringLiteral("InsumoDaFicha"),
               {"Não é permitido excluir um insumo inserido pela Ficha Técnica!",
                "¡No se permite borrar un insumo insertado por la Ficha Técnica!",
                "An input inserted by the Technical Sheet cannot be deleted!"});
    tr->string(QStringLiteral("InformeEncerramento"),
               {"Operação não permitida! Informe o Encerramento!", "¡Operación no permitida! ¡Informe el Cierre!",
                "Operation not allowed! Enter the Closing!"});
    tr->string(QStringLiteral("SemPermissao"),
               {"Operação não permitida! Este item não possui permissão para sofrer alteração na produção no seu "
                "cadastro da ficha técnica.",
                "¡Operación no permitida! Este ítem no tiene permiso para ser cambiado en la producción en su registro "
                "de la ficha técnica.",
                "Operation not allowed! Its technical sheet does not allow this item to be changed in production."});
    tr->string(QStringLiteral("InformeProduto"),
               {"ATENÇÃO! É necessário informar um produto.", "¡ATENCIÓN! Es necesario informar un producto.",
                "ATTENTION! A product must be entered."});
    tr->string(QStringLiteral("InformeMaterial"),
               {"ATENÇÃO! É necessário informar um material.", "¡ATENCIÓN! Es necesario informar un material.",
                "ATTENTION! A material must be entered."});
    tr->string(QStringLiteral("ProdutoForaDaLista"),
               {"ATENÇÃO! Este produto não está relacionado na lista de \"Produtos a Produzir\".",
                "¡ATENCIÓN! Este producto no está relacionado en la lista de \"Productos a Producir\".",
                "ATTENTION! This product is not on the list of \"Products to Produce\"."});
    // %1 and %2 get the row's CODIGO_PRODUTO and PRODUTO in Q_InsumosBeforePost.
    tr->string(QStringLiteral("MaterialRepetido"),
               {"ATENÇÃO! Material já relacionado como insumo para o produto %1-%2",
                "¡ATENCIÓN! Material ya relacionado como insumo para el producto %1-%2",
                "ATTENTION! The material is already an input of the product %1-%2"});
    tr->string(QStringLiteral("SemConta"),
               {"Conta Contábil não Cadastrada! Verifique o Cadastro de Linha de Produção.",
                "¡Cuenta Contable no Registrada! Verifique el Registro de Línea de Producción.",
                "No Ledger Account set up! Check the Production Line setup."});
    tr->string(QStringLiteral("JaPesado"),
               {"\"Operação não permitida! Já existe pesagem registrada para este produto nesta Ordem de Produção!",
                "\"¡Operación no permitida! ¡Ya existe pesaje registrado para este producto en esta Orden de Producción!",
                "\"Operation not allowed! A weighing of this product is already recorded on this Production Order!"});
    // %1 and %2 get the production line's id and description from linha().
    tr->string(QStringLiteral("SemAlmoxarifado"),
               {"Almoxarifado de Insumos não preenchido na Linha Produção: %1 - %2. Por favor Verifique!",
                "Almacén de Insumos no informado en la Línea Producción: %1 - %2. ¡Por favor Verifique!",
                "No Input Warehouse on the Production Line: %1 - %2. Please Check!"});

    // Grid captions, by field (the joint tab's grid has the same columns).
    const struct {
        const char* campo;
        const char* textos[3];
    } titulos[] = {{"PROCESSO", {"Processo", "Proceso", "Process"}},
                   {"DESCRICAO_PRODUTO", {"Produto", "Producto", "Product"}},
                   {"DESCRICAO_MATERIAL", {"Descrição", "Descripción", "Description"}},
                   {"CODIGO_UNIDADE_MEDIDA", {"Und", "Und", "Unit"}},
                   {"ESPECIE", {"Espécie", "Especie", "Kind"}},
                   {"DESCARTAR", {"Descartar", "Descartar", "Discard"}},
                   {"REQUISICAO", {"Requisição", "Requisición", "Requisition"}},
                   {"INSUMO_RASTREADO", {"Rastreado", "Rastreado", "Traced"}},
                   {"CONSUMO_PREVISTO", {"Consumo Previsto", "Consumo Previsto", "Planned Consumption"}},
                   {"CONSUMO_TEORICO", {"Consumo Teórico", "Consumo Teórico", "Theoretical Consumption"}},
                   {"CONSUMO_REAL", {"Consumo Real", "Consumo Real", "Real Consumption"}},
                   {"PERMITE_ALTERACAO", {"Permite Alteração", "Permite Cambio", "May Change"}},
                   {"ORIGEM", {"Origem", "Origen", "Origin"}}};
    for (const auto& t : titulos) {
        const QString campo = QString::fromLatin1(t.campo);
        // The callback looks up grades() each time it runs, so it captions the joint tab's grid as
        // well when that tab exists then. A field missing from a grid gives whatever columnOfField
        // returns for it.
        tr->custom({t.textos[0], t.textos[1], t.textos[2]}, [this, campo](const QString& s) {
            for (ui::GridView* g : grades()) g->model()->setColumnCaption(g->model()->columnOfField(campo), s);
        });
    }
    const struct {
        const char* nome;
        const char* textos[3];
    } legendas[] = {{"lblLegendaManual", {"Inseridos Manualmente", "Insertados Manualmente", "Added by Hand"}},
                    {"lblLegendaPermiteAlteracao", {"Permite Alteração", "Permite Cambio", "May Change"}},
                    {"lblLegendaDescartado", {"Descartado", "Descartado", "Discarded"}}};
    for (const auto& lg : legendas) {
        const QString nome = QString::fromLatin1(lg.nome);
        // Labels are found by name in this tab and in the joint tab, so both legends change
        // language together.
        tr->custom({lg.textos[0], lg.textos[1], lg.textos[2]}, [this, nome](const QString& s) {
            QList<QLabel*> rotulos = findChildren<QLabel*>(nome);
            if (TAbaOutrosInsumosConjunto* conjunta = editor().tbOutrosInsumosConjunto)
                rotulos += conjunta->findChildren<QLabel*>(nome);
            for (QLabel* lbl : rotulos) lbl->setText(s);
        });
    }
}

// ---- hooks -----------------------------------------------------------------------------------------

void TAbaInsumos::Criada()
{
    // Runs once the editor has set the tab up.
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // "Espécie" shows the kinds of the editor's fixed list.
    for (ui::GridView* g : grades()) {
        db::QueryModel* m = g->model();
        m->setLookup(m->columnOfField(QStringLiteral("ESPECIE")), f.Q_EspecieEmbalagem, QStringLiteral("CODIGO"),
                     QStringLiteral("DESCRICAO"));
    }
    // The grid, the update and the delete are the tab's own, the closing choice the closing
    // records' (TEncerramentoParcial); adding opens the inputs dialog.
    for (QObject* c : std::initializer_list<QObject*>{cxGridDBTableView1, b_AtualizaInsumos, b_excluirInsumo, ExcluiInsumo1,
                                                      cmbSituacaoParcial, b_adicionarInsumo, AdicionaInsumo1})
        f.LiberaComando(c);
    // Captions are applied here rather than in the constructor. The callbacks from traduz reach
    // the joint tab's grid and labels only if that tab exists when they run.
    siLang_TabInsumos->translate();
}

// An empty text hides the message panel and shows the grid and buttons on both tabs.
void TAbaInsumos::AbreDados()
{
    // A new order shown starts with its inputs in view.
    mostraMensagem(QString());
}

void TAbaInsumos::PaginaAtivada()
{
    // The grid is grouped by product, so expanding shows every input when the page comes up.
    cxGridDBTableView1->expandAll();
}

void TAbaInsumos::Fechando()
{
    // A pending edit is posted so it goes through the checks and gets written before the editor
    // closes; a refusal throws out of here.
    const State s = Q_Insumos->state();
    if (s == State::Edit || s == State::Insert) Q_Insumos->post();
}

// ---- helpers -----------------------------------------------------------------------------------------

db::Field& TAbaInsumos::insumo(const QString& name) const
{
    // Shorthand for a field of the current row of Q_Insumos.
    return Q_Insumos->fieldByName(name);
}

// Both tabs act on Q_Insumos, so the commands run only when one of them is the editor's current
// page; with no current page the result is false.
bool TAbaInsumos::abaInsumosAtual() const
{
    QWidget* atual = editor().PageControl1->currentWidget();
    return atual && (atual == this || atual == editor().tbOutrosInsumosConjunto);
}

// The joint tab's grid only while its page is current; on any other page, this tab's grid.
ui::GridView* TAbaInsumos::gradeAtual() const
{
    TAbaOutrosInsumosConjunto* conjunta = editor().tbOutrosInsumosConjunto;
    if (conjunta && editor().PageControl1->currentWidget() == conjunta) return conjunta->grdOutrosInsumosProdConjunto;
    return cxGridDBTableView1;
}

// This tab's grid first, then the joint tab's grid when that tab exists; the captions, lookups,
// expansion and Requisição lock loop over both.
QList<ui::GridView*> TAbaInsumos::grades() const
{
    QList<ui::GridView*> out{cxGridDBTableView1};
    if (TAbaOutrosInsumosConjunto* conjunta = editor().tbOutrosInsumosConjunto) out << conjunta->grdOutrosInsumosProdConjunto;
    return out;
}

void TAbaInsumos::mostraMensagem(const QString& texto)
{
    // "mostra" means the grid is shown. Example: a nonempty text gives false, so the message panel
    // appears while the grid and the add and delete buttons hide, on both tabs.
    const bool mostra = texto.isEmpty();
    lblMensagem->setText(texto);
    pnlMensagemInsumo->setVisible(!mostra);
    cxGridDBTableView1->setVisible(mostra);
    pnlBotoesInsumo->setVisible(mostra);
    if (TAbaOutrosInsumosConjunto* conjunta = editor().tbOutrosInsumosConjunto) {
        conjunta->lblMensagemConjunta->setText(texto);
        conjunta->pnlMensagemInsumoConjunta->setVisible(!mostra);
        conjunta->grdOutrosInsumosProdConjunto->setVisible(mostra);
        conjunta->pnlBotoesInsumoConjunta->setVisible(mostra);
    }
}

void TAbaInsumos::saiCampoLinha()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // The add and update commands call this before anything else, to take focus off the editor's
    // DBEdit6 when it holds it.
    if (ui::controlOf(f.focusWidget()) == f.DBEdit6) f.clearActiveControl();
}

TAbaInsumos::Linha TAbaInsumos::linha() const
{
    Linha l;
    // Read again at each call, so a change to the order's line counts at once.
    const db::Result r = Q_Insumos->database().exec(QString::fromUtf8(SQL_LINHA),
                                                    {{QStringLiteral("id_linha_producao"), ordem(QStringLiteral("ID_LINHA_PRODUCAO"))}});
    // With no such line, only the id is kept and the other values stay empty. The warehouse check
    // in Q_InsumosBeforePost then refuses the post, naming that id.
    if (r.rowCount() == 0) {
        l.id = ordem(QStringLiteral("ID_LINHA_PRODUCAO"));
        return l;
    }
    // Positions follow SQL_LINHA: 0 id, 1 description, 2 company, 3 cost object, 4 input
    // warehouse, 5 consumption account.
    l.id = r.value(0, 0);
    l.descricao = r.value(0, 1);
    l.empresa = r.value(0, 2);
    l.objetoCusto = r.value(0, 3);
    l.almoxarifadoInsumo = r.value(0, 4);
    l.contaConsumo = r.value(0, 5);
    return l;
}

// Never returns, so the events use it as an early exit. With cancela false the row stays in edit
// for the user to correct; with true the insert or change is dropped.
void TAbaInsumos::recusa(const QString& texto, ui::MsgType tipo, bool cancela)
{
    ui::MessageDlg(texto, tipo, ui::Button::Ok);
    // The input being entered or changed is given up: what was typed is lost.
    if (cancela) Q_Insumos->cancel();
    throw ui::Abort();
}

// Precedence is discarded, then manual, then "may change". Example: a manual input marked
// discarded is grey, not blue.
QColor TAbaInsumos::corLinha(const db::RowView& row)
{
    if (numero(row.value(QStringLiteral("DESCARTAR"))) == 1) return kCinza;
    if (row.value(QStringLiteral("ORIGEM")).toString() == QLatin1String("M")) return kAzul;
    if (numero(row.value(QStringLiteral("PERMITE_ALTERACAO"))) == 1) return kVerde;
    return QColor(Qt::black);
}

void TAbaInsumos::ajustaRequisicao()
{
    // Only an input of kind "E" locks Requisição. With the query closed or empty the column stays
    // editable.
    const bool embalagem = Q_Insumos->active() && !Q_Insumos->isEmpty()
                           && insumo(QStringLiteral("ESPECIE")).asString() == QLatin1String("E");
    // Decided for the current row only, so it is run again on open, on scroll and after each post.
    for (ui::GridView* g : grades()) {
        db::QueryModel* m = g->model();
        m->setColumnReadOnly(m->columnOfField(QStringLiteral("REQUISICAO")), embalagem);
    }
}

// ---- opening and recomputing -------------------------------------------------------------------------

void TAbaInsumos::AbreInsumos(const db::Variant& idEncerramento)
{
    // A NULL or empty closing choice becomes 0, which SQL_INSUMOS reads as every closing record;
    // the choice is kept for ReabreInsumos.
    encerramento_ = idEncerramento.isNullOrEmpty() ? db::Variant(0) : idEncerramento;
    // Closed first, so with no order shown the list stays closed instead of showing the previous
    // order's inputs.
    Q_Insumos->close();
    if (ordem(QStringLiteral("ID_TABELA_PCP")).isNull()) return;
    Q_Insumos->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_Insumos->paramByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).setValue(encerramento_);
    Q_Insumos->open();
}

void TAbaInsumos::ReabreInsumos()
{
    // A closed list is opened with the closing choice kept from the last AbreInsumos.
    if (!Q_Insumos->active()) {
        AbreInsumos(encerramento_);
        return;
    }
    // The order shown may be another one than the inputs were read for.
    Q_Insumos->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    // The closing parameter is left as it was; only the order changes.
    ReabreMantendoPosicao(Q_Insumos, QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"));
}

void TAbaInsumos::reabreAoFimDaTransacao()
{
    // One pending reread is enough, so a second call while one waits connects nothing more.
    if (reabrirAoFim_) return;
    reabrirAoFim_ = true;
    // Read once the transaction ends, whichever way: the list then shows what the table holds.
    QObject::connect(
        &Q_Insumos->database(), &db::Database::transactionEnded, this,
        [this](bool) {
            // Cleared before the reread, so a later call inside a new transaction can connect
            // again.
            reabrirAoFim_ = false;
            // Inside the transaction's end: a failure is told, the outcome stands.
            ui::guard([this] { ReabreInsumos(); });
        },
        Qt::SingleShotConnection);
}

void TAbaInsumos::atualizaInsumos(bool encerrando)
{
    // 1.
    const State s = Q_Insumos->state();
    // Posting runs the checks and, outside a transaction, writes the pending change, so the
    // recomputation works from it.
    if (s == State::Edit || s == State::Insert) Q_Insumos->post();
    const db::Variant op = ordem(QStringLiteral("ID_TABELA_PCP"));
    db::Database& d = Q_Insumos->database();
    // A transaction is opened, committed or rolled back here only when none was running. Inside a
    // caller's transaction, the caller decides the outcome.
    const bool propria = !d.inTransaction();
    // 2. Reclassification orders have no inputs of their own to compute.
    if (!op.isNull() && ordem(QStringLiteral("OPERACAO")).toString() != QLatin1String("C")) {
        TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
        db::Query* empresa = f.Q_Empresa;
        // The partial computation needs the company query open, not empty, and its flag equal to
        // 1; otherwise the full computation runs.
        const bool elaboracao = empresa && empresa->active() && !empresa->isEmpty()
                                && numero(empresa->fieldByName(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO")).value()) == 1;
        if (propria) d.startTransaction();
        try {
            if (!elaboracao) {
                // 3.
                d.exec(QString::fromUtf8(SQL_CONSUMIDO),
                       {{QStringLiteral("id_tabela_pcp"), op}, {QStringLiteral("encerrando"), encerrando ? 1 : 0}});
            } else if (TF_ProgramacaoOrdemProducao* l = f.lista()) {
                // 4. On the order's latest closing record; without one nothing is computed.
                db::Query* status = l->Q_StatusEncerramentoParcial;
                // Reread for this order each time, because the latest closing record may have
                // changed since the last read.
                status->close();
                status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(op);
                status->open();
                if (!status->isEmpty())
                    d.exec(QString::fromUtf8(SQL_CONSUMO_PARCIAL),
                           {{QStringLiteral("id_tabela_pcp"), op},
                            {QStringLiteral("encerrando"), encerrando ? 1 : 0},
                            {QStringLiteral("id_tabela_pcp_encerramento"),
                             status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).value()}});
            }
            if (propria) d.commit();
        } catch (...) {
            if (propria) {
                try {
                    if (d.inTransaction()) d.rollback();
                } catch (...) {
                }
            }
            throw;
        }
    }
    // 5.
    if (d.inTransaction()) reabreAoFimDaTransacao();
    else ReabreInsumos();
}

bool TAbaInsumos::verificaProdutoExisteFicha(double sequencialProduto, double idFicha)
{
    // The product goes as integer text that the SQL casts to numeric. Example: 1234.0 is sent as
    // "1234".
    return !Q_Insumos->database()
                .scalar(QString::fromUtf8(SQL_PRODUTO_NA_ORDEM),
                        {{QStringLiteral("id_tabela_pcp"), idFicha},
                         {QStringLiteral("sequencial_produto"), QString::number(qint64(sequencialProduto))}})
                .isNull();
}

bool TAbaInsumos::verificaMaterialExisteFicha(double codigoMaterial, double idFicha, double sequencialProduto)
{
    // A product of 0 matches inputs without a product through the COALESCE in
    // SQL_MATERIAL_NA_ORDEM.
    return !Q_Insumos->database()
                .scalar(QString::fromUtf8(SQL_MATERIAL_NA_ORDEM),
                        {{QStringLiteral("id_tabela_pcp"), idFicha},
                         {QStringLiteral("codigo_material"), codigoMaterial},
                         {QStringLiteral("sequencial_produto"), sequencialProduto}})
                .isNull();
}

// ---- events of Q_Insumos -------------------------------------------------------------------------------

void TAbaInsumos::Q_InsumosAfterOpen()
{
    for (const char* f : {"CONSUMO_PREVISTO", "CONSUMO_TEORICO", "CONSUMO_REAL"})
        insumo(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral(",0.00000"));
    // Expanded on each open, because reopening collapses nothing back on its own only if the grid
    // keeps state; this makes every product group show.
    for (ui::GridView* g : grades()) g->expandAll();
    // The first row after opening may be of kind "E".
    ajustaRequisicao();
}

void TAbaInsumos::Q_InsumosAfterScroll()
{
    ajustaRequisicao();
}

void TAbaInsumos::Q_InsumosAfterInsert()
{
    auto define = [this](const char* campo, const db::Variant& v) { insumo(QString::fromLatin1(campo)).setValue(v); };
    // Read once, for both the cost object and the warehouse.
    const Linha l = linha();
    // The key is taken from the sequence as the row starts, so the insert writes it along with the
    // rest.
    define("ID_ITEM_TABELA_PCP_INSUMO", qint64(ProximoSequencial(QStringLiteral("olven_pcp.sq_item_tabela_pcp_insumo"))));
    for (const char* c : {"DESCARTAR", "CONSUMO_PREVISTO", "CONSUMO_TEORICO", "CONSUMO_REAL", "REQUISICAO"}) define(c, 0);
    // "M" makes the row blue and lets b_excluirInsumoClick delete it.
    define("ORIGEM", QStringLiteral("M"));
    // A new input may always be changed, so the "Descartar" and "Espécie" check in
    // Q_InsumosBeforePost never blocks it.
    define("PERMITE_ALTERACAO", 1);
    define("ESPECIE", QStringLiteral("I"));
    define("ID_TABELA_PCP", ordem(QStringLiteral("ID_TABELA_PCP")));
    define("CODIGO_OBJETO_CUSTO", l.objetoCusto);
    define("CODIGO_ALMOXARIFADO", l.almoxarifadoInsumo);
    // The closing record the input belongs to: the order's latest while it is open. Once that one
    // is closed (or its consumption finalized) nothing would consume the input there: it stays
    // unbound, for the next closing record to take.
    db::Variant encerramento;
    // Without the list form, the input stays unbound (NULL).
    if (TF_ProgramacaoOrdemProducao* lista = editor().lista()) {
        db::Query* status = lista->Q_StatusEncerramentoParcial;
        status->close();
        status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
        status->open();
        if (!status->isEmpty()) {
            const db::Variant id = status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).value();
            // A closing record without an id is refused, and the insert is dropped.
            if (numero(id) == 0) recusa(siLang_TabInsumos->str(QStringLiteral("InformeEncerramento")), ui::MsgType::Warning, true);
            const bool fechado = !status->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull()
                                 || !status->fieldByName(QStringLiteral("DATA_FINALIZACAO_CONSUMO")).isNull();
            // Example: the latest record has DATA_FECHAMENTO set, so "fechado" is true, the
            // variable stays NULL, and the input is unbound. Once reread, a bound input appears
            // summed into its group's row of key 0 instead of as its own row.
            if (!fechado) encerramento = id;
        }
    }
    define("ID_TABELA_PCP_ENCERRAMENTO", encerramento);
}

void TAbaInsumos::Q_InsumosBeforePost()
{
    ui::Translator* tr = siLang_TabInsumos;
    db::Database& d = Q_Insumos->database();
    // Read before any check, because recusa with cancela true leaves Insert state.
    const bool novo = Q_Insumos->state() == State::Insert;
    // A change of "Descartar" or "Espécie" on an input whose technical sheet does not allow it:
    // the cell goes back to what it held.
    if (!novo && numero(insumo(QStringLiteral("PERMITE_ALTERACAO")).value()) == 0) {
        // Compared with the values the row was read with, so even a change typed back to its
        // original value passes.
        const bool mudou = !(insumo(QStringLiteral("DESCARTAR")).value() == insumo(QStringLiteral("DESCARTAR")).oldValue())
                           || !(insumo(QStringLiteral("ESPECIE")).value() == insumo(QStringLiteral("ESPECIE")).oldValue());
        if (mudou) recusa(tr->str(QStringLiteral("SemPermissao")), ui::MsgType::Warning, true);
    }

    // Joint production stores inputs without a product, so the product checks below are skipped
    // for it.
    const bool conjunta = numero(ordem(QStringLiteral("PRODUCAO_CONJUNTA"))) != 0;
    const double idOrdem = numero(ordem(QStringLiteral("ID_TABELA_PCP")));
    const double produto = numero(insumo(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
    const double material = numero(insumo(QStringLiteral("CODIGO_MATERIAL")).value());
    // 1.
    if (produto == 0 && !conjunta) recusa(tr->str(QStringLiteral("InformeProduto")), ui::MsgType::Information, false);
    // 2.
    if (material <= 0) recusa(tr->str(QStringLiteral("InformeMaterial")), ui::MsgType::Information, false);
    // 3.
    if (!conjunta && !verificaProdutoExisteFicha(produto, idOrdem))
        recusa(tr->str(QStringLiteral("ProdutoForaDaLista")), ui::MsgType::Information, false);
    // 4.
    if (novo && verificaMaterialExisteFicha(material, idOrdem, produto))
        recusa(tr->str(QStringLiteral("MaterialRepetido"))
                   .arg(insumo(QStringLiteral("CODIGO_PRODUTO")).asString(), insumo(QStringLiteral("PRODUTO")).asString()),
               ui::MsgType::Information, false);
    // 5. The account of the input's consumption.
    const Linha l = linha();
    // The line's own consumption account wins; the database function is asked only when that
    // account is 0 or missing.
    db::Variant conta = l.contaConsumo;
    if (numero(conta) == 0)
        conta = d.scalar(QString::fromUtf8(SQL_CONTA_INSUMO), {{QStringLiteral("codigo_material"), material},
                                                               {QStringLiteral("codigo_objeto_custo"), l.objetoCusto},
                                                               {QStringLiteral("codigo_empresa"), l.empresa}});
    if (numero(conta) == 0) recusa(tr->str(QStringLiteral("SemConta")), ui::MsgType::Warning, true);
    // 6.
    db::Field& campoConta = insumo(QStringLiteral("CODIGO_CONTA_CONTABIL"));
    // For a row of key 0, CODIGO_CONTA_CONTABIL is a summed column, so the modify leaves each
    // input's stored account as it was.
    if (numero(campoConta.value()) != numero(conta) || campoConta.isNull()) campoConta.setValue(conta);
    // A manual input that is not discarded is refused once a lot not cancelled is recorded on the
    // order for a product made of that material.
    if (insumo(QStringLiteral("ORIGEM")).asString() == QLatin1String("M")
        && numero(insumo(QStringLiteral("DESCARTAR")).value()) != 1) {
        const bool pesado = !d.scalar(QString::fromUtf8(SQL_PESAGEM_DO_MATERIAL),
                                      {{QStringLiteral("id_tabela_pcp"), idOrdem}, {QStringLiteral("codigo_material"), material}})
                                 .isNull();
        if (pesado) recusa(tr->str(QStringLiteral("JaPesado")), ui::MsgType::Warning, true);
    }
    // 7.
    db::Field& objetoCusto = insumo(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    // A cost object of 0 is stored as NULL, not as 0.
    if (!objetoCusto.isNull() && numero(objetoCusto.value()) == 0) objetoCusto.clear();
    // The warehouse comes from the production line in Q_InsumosAfterInsert, so a line without an
    // input warehouse is caught here.
    if (numero(insumo(QStringLiteral("CODIGO_ALMOXARIFADO")).value()) == 0)
        recusa(tr->str(QStringLiteral("SemAlmoxarifado")).arg(db::Field::plainText(l.id), db::Field::plainText(l.descricao)),
               ui::MsgType::Warning, true);
}

void TAbaInsumos::Q_InsumosAfterPost()
{
    // Written first, so the Requisição lock reflects the row as stored.
    gravaSozinho();
    ajustaRequisicao();
}

void TAbaInsumos::gravaSozinho()
{
    db::Database& d = Q_Insumos->database();
    // Inside a save (the inputs dialog's) the save writes it.
    if (d.inTransaction()) return;
    d.startTransaction();
    try {
        // Sends the cached inserts and modifies through upd_Insumos's statements.
        Q_Insumos->applyUpdates();
        d.commit();
    } catch (...) {
        try {
            if (d.inTransaction()) d.rollback();
        } catch (...) {
        }
        // Back into edit with what was entered; it is written by the next post.
        try {
            Q_Insumos->edit();
        } catch (...) {
        }
        // The caller sees the original error after the rollback and the return to edit.
        throw;
    }
    // The cache is cleared only after the commit. After a failure the change stays cached and is
    // applied again by the next post.
    Q_Insumos->commitUpdates();
}

// ---- commands ----------------------------------------------------------------------------------------

void TAbaInsumos::b_adicionarInsumoClick()
{
    saiCampoLinha();
    // Does nothing unless this tab or the joint tab is the current page.
    if (!abaInsumosAtual()) return;
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // An order being typed is stored first: the input hangs from it.
    if (f.editando()) {
        // The order is stored and put back into edit, so the editor stays in the state the user
        // left it.
        f.Grava();
        f.MainTable->edit();
    }
    TF_ProgramacaoOrdemProducaoDetalheInsumos* dialogo = f.F_ProgramacaoOrdemProducaoDetalheInsumos;
    // Without the inputs dialog there is nothing to add with.
    if (!dialogo) return;
    // The dialog starts from the product of the current input.
    dialogo->setCodigoProduto(Q_Insumos->active() && !Q_Insumos->isEmpty()
                                  ? insumo(QStringLiteral("CODIGO_PRODUTO")).asString()
                                  : QString());
    dialogo->NovoRegistro(Q_Insumos);
    // After the dialog, consumption is recomputed and the list reread, so the new input shows in
    // its group.
    atualizaInsumos(false);
}

void TAbaInsumos::b_AtualizaInsumosClick()
{
    saiCampoLinha();
    if (!abaInsumosAtual()) return;
    ui::Translator* tr = siLang_TabInsumos;
    // Anything but Yes leaves the inputs as they are.
    if (ui::MessageDlg(tr->str(QStringLiteral("ConfirmaAtualizacao")), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    // A nonempty list of products stops the update. Example: two products without a sheet, "A" and
    // "B", show "A, B" in the message, and the grid stays hidden until a later update succeeds or
    // another order opens.
    const QStringList semFicha = editor().TabMateriaPrima->VerificaFichaTecnica();
    if (!semFicha.isEmpty()) {
        mostraMensagem(tr->str(QStringLiteral("SemFicha")).arg(semFicha.join(QStringLiteral(", "))));
        return;
    }
    // Clears a message left by an earlier refusal, showing the grid again on both tabs.
    mostraMensagem(QString());
    atualizaInsumos(false);
}

void TAbaInsumos::b_excluirInsumoClick()
{
    ui::Translator* tr = siLang_TabInsumos;
    ui::GridView* grade = gradeAtual();
    // Looks at the grid of the current page, this tab's or the joint tab's; the deletion acts on
    // Q_Insumos's current row.
    if (!Q_Insumos->active() || Q_Insumos->isEmpty() || grade->selectedRows(false).isEmpty()) {
        ui::MessageDlg(tr->str(QStringLiteral("SelecioneInsumos")), ui::MsgType::Information, ui::Button::Ok);
        grade->view()->setFocus(Qt::OtherFocusReason);
        // Focus goes back to the grid so the user can select a row; Abort ends the command without
        // another message.
        throw ui::Abort();
    }
    if (ui::MessageDlg(tr->str(QStringLiteral("ConfirmaExclusao")), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    const State s = Q_Insumos->state();
    // A pending edit is posted first, so the row's origin and values are settled before the
    // checks.
    if (s == State::Edit || s == State::Insert) Q_Insumos->post();
    if (insumo(QStringLiteral("ORIGEM")).asString() != QLatin1String("M")) {
        ui::MessageDlg(tr->str(QStringLiteral("InsumoDaFicha")), ui::MsgType::Warning, ui::Button::Ok);
        throw ui::Abort();
    }
    // The current row as read: its input, or the manual inputs a row of key 0 sums.
    db::Params p;
    // Every value is the one read (oldValue), so the delete reaches only the inputs that still
    // match the row as it was listed.
    for (const char* c : {"ID_TABELA_PCP", "ID_ITEM_TABELA_PCP_INSUMO", "ENCERRAMENTO_SELECIONADO"})
        p.push_back({QStringLiteral("OLD_") + QLatin1String(c), insumo(QString::fromLatin1(c)).oldValue()});
    for (const auto& [coluna, tipo] : kColunasGrupo)
        p.push_back({QStringLiteral("OLD_") + QLatin1String(coluna), insumo(QString::fromLatin1(coluna)).oldValue()});
    // Sent directly rather than through upd_Insumos, which has no delete statement; the cached row
    // is not touched, and the reread drops it.
    const db::Result r = Q_Insumos->database().exec(sqlExclusao(), p);
    // Nothing reached: another session changed or removed the input since it was read.
    if (r.affectedRows() == 0) {
        // Reread before the error, so the list shows what the table holds now.
        ReabreInsumos();
        throw db::StaleRecordError(Q_Insumos->objectName());
    }
    // The reread drops the deleted row, or the key-0 row whose manual inputs were all removed.
    ReabreInsumos();
}

} // namespace pcp

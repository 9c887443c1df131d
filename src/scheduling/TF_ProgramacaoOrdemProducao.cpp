/*
 * Lists the production orders of one production line in three views and keeps the toolbar in step
 * with the current row. A single list query (MainTable), a union of ordinary, industrialized and
 * mother-order rows, feeds the generic grid, the week planner and the banded industrialized grid
 * through DS_MainTable. The current row of Q_Empresa is the chosen line: it sets the line
 * parameter, decides which tabs show and enables the commands. Every reload runs through
 * B_LocalizaClick, which calls abreLista and then rebuilds tabs and buttons; MainTableAfterScroll
 * repeats the per-row enabling. Posts pass the checks of MainTableBeforePost, and
 * MainTableAfterPost applies the cached change under the stage-column guard. Closing, release,
 * weighing and marks are handed to TFechamentoOrdens, TLiberacaoAtivacao and TAbaIndustrializados,
 * and failed commands reopen the list through reabreSeFalhar.
 */
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoCopiar.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "scheduling/TRelatorioProgramacao.h"

#include "data/utilities.h"
#include "scheduling/TAbaIndustrializados.h"
#include "scheduling/TFechamentoOrdens.h"
#include "scheduling/TLiberacaoAtivacao.h"
#include "platform/db/phase_clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAbstractButton>
#include <limits>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pcp {

namespace {

// Reads a literal as UTF-8, so the accented Portuguese captions and messages of this file become
// correct QStrings.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// The key of the list query's order within a day (its ORDER BY): time of programming, mother
// orders first, priority (nulls last, as the server sorts), number. Read from the row's own
// fields, so a row changed since the refresh sorts by its new values.
std::vector<double> ordemNoDia(const db::RowView& r)
{
    // Infinity stands for a null: it sorts after every value, and negated it sorts before every
    // value. Example: an order with priority 3 gets the key part 3 and one without a priority gets
    // infinity, so the first stands earlier in its day, as it would after the server's ORDER BY.
    constexpr double nulo = std::numeric_limits<double>::infinity();
    auto numero = [](const db::Variant& v) { return v.isNull() ? nulo : v.toDouble(); };
    const QDateTime quando = r.value(QStringLiteral("DATA_PROGRAMACAO")).toWallClock();
    // TABELA_MAE is 1 on mother-order rows and 0 on orders, as the three query branches deliver
    // it.
    const db::Variant mae = r.value(QStringLiteral("TABELA_MAE"));
    const bool ehMae = mae.toInt() != 0;
    // Example: two orders programmed at the same instant, one with priority 2 and id 10, the other
    // with no priority and id 5, give the keys (t, 0, 2, 10) and (t, 0, inf, 5), so the first
    // stands first. A mother row at t gets (t, -1, 0, id) and stands ahead of both.
    return {quando.isValid() ? double(quando.toMSecsSinceEpoch()) : nulo,
            mae.isNull() ? -nulo : -mae.toDouble(), // descending: nulls first, as the server sorts
            numero(r.value(ehMae ? QStringLiteral("CAMPO_ORDER2") : QStringLiteral("PRIORIDADE"))),
            numero(r.value(QStringLiteral("ID_TABELA_PCP")))};
}

// --- SQL of the list ---------------------------------------------------------------------------

// One branch per kind of row; every branch delivers the same columns in the same order. The
// scheduled kind ("P") takes the date window, the generic kind ("G") the unscheduled orders of
// the chosen situation. The outer layer numbers the rows of each day (the planner position).
const char* const SQL_MAIN_TABLE = R"SQL(/*PRG# 7173*/
SELECT X.*,
       ROW_NUMBER() OVER (PARTITION BY DATE_TRUNC('day', X.DATA_PROGRAMACAO)
                          ORDER BY X.CAMPO_ORDER1, X.TABELA_MAE DESC, X.CAMPO_ORDER2, X.ID_TABELA_PCP) - 1 AS CAMPO_RESOURCE
  FROM (
/* Ordens das linhas não industrializadas */
SELECT CAST(:TIPO AS VARCHAR(1)) AS TIPO,
       T.OPERACAO, T.JUSTIFICATIVA_REPROCESSO, T.ID_TABELA_PCP, T.CODIGO_EMPRESA, T.ID_ORDEM_VENDA, T.SITUACAO,
       T.PRIORIDADE, T.ORIGEM, T.DESCRICAO, T.FINALIZA_ORDEM_AUTOMATICO, T.DATA_PROGRAMACAO, T.ID_FAMILIA, T.QUANTIDADE,
       CAST(CASE T.SITUACAO WHEN 'A' THEN 'Ativa' WHEN 'C' THEN 'Concluída' WHEN 'P' THEN 'Pausa'
                            WHEN 'W' THEN 'Ag.Aprovação' WHEN 'X' THEN 'Cancelada' END AS VARCHAR(20)) AS DESCRICAO_SITUACAO,
       OV.DESCRICAO AS DESCRICAO_ORDEM_VENDA,
       CAST(TO_CHAR(T.DATA_ABERTURA, 'DD/MM/YYYY HH24:MI:SS') AS VARCHAR(19)) AS DATA_ABERTURA,
       CAST(TO_CHAR(T.DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') AS VARCHAR(19)) AS DATA_ENCERRAMENTO,
       CAST(CASE T.ORIGEM WHEN 'P' THEN 'Produção' WHEN 'M' THEN 'Miúdos' WHEN 'T' THEN 'Tendal'
                          WHEN 'E' THEN 'Embutidos' END AS VARCHAR(20)) AS DESCRICAO_ORIGEM,
       CAST(CONCAT('OP: ', T.ID_TABELA_PCP, CHR(10), 'Processo: ', TP.DESCRICAO, CHR(10), CHR(10),
                   SUBSTR(T.DESCRICAO, 1, 60)) AS VARCHAR(400)) AS NUMERO_DESCRICAO_OP,
       CASE WHEN :TIPO = 'P' THEN T.DATA_PROGRAMACAO END AS CAMPO_ORDER1,
       T.PRIORIDADE AS CAMPO_ORDER2,
       F.CODIGO_FAMILIA, F.DESCRICAO AS DESCRICAO_FAMILIA, F.PESO_MEDIO, F.RENDIMENTO_TOTAL,
       T.QUANTIDADE * F.PESO_MEDIO AS PESO_TOTAL,
       T.QUANTIDADE * F.PESO_MEDIO * F.RENDIMENTO_TOTAL / 100 AS PESO_LIQUIDO,
       COALESCE((SELECT MAX(NB.PROCESSADO)
                   FROM OLVEN_PCP.ITEM_TABELA_PCP I
                   JOIN OLVEN_PCP.NECESSIDADE_BRUTA NB ON NB.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP
                  WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP), 0) AS PROCESSADO,
       T.ID_LINHA_PRODUCAO, L.DESCRICAO AS DESCRICAO_LINHA, L.TIPO_PROCESSO, L.CODIGO_EMPRESA AS CODIGO_EMPRESA_LINHA,
       L.PESAGEM, L.GERA_REQUISICAO_AUTOMATICA, L.CODIGO_ALMOXARIFADO_INSUMO, L.CODIGO_OBJETO_CUSTO,
       L.FORMA_ENTRADA_PADRAO, L.DATA_PRODUCAO_IGUAL_PROGRAM, L.VALIDA_DATA_ENCERRAMENTO_OP,
       L.DIAS_LIMITE_DATA_ABATE, L.OBRIGA_ORDEM_RECEBIMENTO_OP,
       TP.DESCRICAO AS DESC_TIPO_PROCESSO,
       T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_FINALIZACAO_CONSUMO, T.DATA_ENCERRAMENTO AS DT_ENC_EXIBICAO,
       COALESCE(T.LOTE_ABATE_ETIQUETA, 0) AS LOTE_ABATE_ETIQUETA,
       CAST(SUBSTR(H.SITUACAO_TEXTO, 1, 30) AS VARCHAR(30)) AS D_SITUACAO_TABELA_PCP,
       H.SITUACAO_LETRA AS SITUACAO_HISTORICO,
       CAST(' ' AS VARCHAR(100)) AS PROCESSO,
       0 AS SELECIONADO,
       T.TURNO1, T.TURNO2, T.TURNO3, T.TURNO4,
       0 AS SITUACAO_ENCERRADO, 0 AS SITUACAO_FECHAMENTO, 0 AS SITUACAO_INSUMOS, 0 AS POSSUI_INSUMOS,
       0 AS ATIVA_ENTRADA, 0 AS ATIVA_SAIDA,
       E.CODIGO_ENTIDADE AS CODIGO_ENTIDADE_TERC, E.NOME_FANTASIA, T.ID_ENTIDADE_TERCEIRA,
       T.LIBERADO, T.DATA_LIBERADO, T.USUARIO_LIBERADO, T.ID_RECEPCAO_PRODUTO,
       FORN.NOME AS NOME_FORNECEDOR, RP.CERTIFICADO_SANITARIO,
       T.ID_TABELA_PCP_MAE, T.PRODUCAO_CONJUNTA,
       CAST(' ' AS VARCHAR(10)) AS DESC_POSSUI_INSUMOS,
       CAST(CASE WHEN H.SITUACAO_TEXTO = 'Iniciada' AND COALESCE(H.SITUACAO_LETRA, ' ') NOT IN ('A', 'E')
                 THEN 'Programada' ELSE H.SITUACAO_TEXTO END AS VARCHAR(30)) AS SITUACAO_TABELA_PCP,
       0 AS TABELA_MAE
  FROM OLVEN_PCP.TABELA_PCP T
  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO
  LEFT JOIN (VALUES ('D', 'Desossa'), ('M', 'Miúdos'), ('T', 'Tendal'), ('E', 'Embutidos'), ('I', 'Industrializado'))
       AS TP (TIPO, DESCRICAO) ON TP.TIPO = L.TIPO_PROCESSO
  LEFT JOIN OLVEN_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = T.ID_ORDEM_VENDA
  LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE_TERCEIRA
  LEFT JOIN OLVEN_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = T.ID_RECEPCAO_PRODUTO
  LEFT JOIN OLVEN_VEN.ENTIDADE FORN ON FORN.ID_ENTIDADE = RP.ID_ENTIDADE
 CROSS JOIN LATERAL (SELECT PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) AS SITUACAO_TEXTO,
                            PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) AS SITUACAO_LETRA) H
 WHERE T.ORIGEM <> 'I'
   AND (T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO OR :ID_LINHA_PRODUCAO = 0)
   AND ((:TIPO = 'G' AND T.SITUACAO = :SITUACAO AND T.DATA_PROGRAMACAO IS NULL)
     OR (:TIPO = 'P' AND T.DATA_PROGRAMACAO BETWEEN OLVEN.ADD_MONTHS(:DATA_BASE, -1) AND OLVEN.ADD_MONTHS(:DATA_BASE, 1)))
UNION ALL
/* Ordens industrializadas */
SELECT CAST(:TIPO AS VARCHAR(1)) AS TIPO,
       T.OPERACAO, T.JUSTIFICATIVA_REPROCESSO, T.ID_TABELA_PCP, T.CODIGO_EMPRESA, T.ID_ORDEM_VENDA, T.SITUACAO,
       T.PRIORIDADE, T.ORIGEM, T.DESCRICAO, T.FINALIZA_ORDEM_AUTOMATICO, T.DATA_PROGRAMACAO, T.ID_FAMILIA, T.QUANTIDADE,
       CASE T.SITUACAO WHEN 'A' THEN 'Ativa' WHEN 'C' THEN 'Concluída' WHEN 'P' THEN 'Pausa'
                       WHEN 'W' THEN 'Ag.Aprovação' WHEN 'X' THEN 'Cancelada' END,
       OV.DESCRICAO,
       TO_CHAR(T.DATA_ABERTURA, 'DD/MM/YYYY HH24:MI:SS'),
       TO_CHAR(T.DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS'),
       CASE T.ORIGEM WHEN 'P' THEN 'Produção' WHEN 'M' THEN 'Miúdos' WHEN 'T' THEN 'Tendal' WHEN 'E' THEN 'Embutidos' END,
       CONCAT('OP: ', T.ID_TABELA_PCP, CHR(10), 'Processo: ', TP.DESCRICAO, CHR(10), CHR(10), SUBSTR(T.DESCRICAO, 1, 60)),
       CASE WHEN :TIPO = 'P' THEN T.DATA_PROGRAMACAO END,
       T.PRIORIDADE,
       F.CODIGO_FAMILIA, F.DESCRICAO, F.PESO_MEDIO, F.RENDIMENTO_TOTAL,
       T.QUANTIDADE * F.PESO_MEDIO,
       T.QUANTIDADE * F.PESO_MEDIO * F.RENDIMENTO_TOTAL / 100,
       COALESCE((SELECT MAX(NB.PROCESSADO)
                   FROM OLVEN_PCP.ITEM_TABELA_PCP I
                   JOIN OLVEN_PCP.NECESSIDADE_BRUTA NB ON NB.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP
                  WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP), 0),
       T.ID_LINHA_PRODUCAO, L.DESCRICAO, L.TIPO_PROCESSO, L.CODIGO_EMPRESA,
       L.PESAGEM, L.GERA_REQUISICAO_AUTOMATICA, L.CODIGO_ALMOXARIFADO_INSUMO, L.CODIGO_OBJETO_CUSTO,
       L.FORMA_ENTRADA_PADRAO, L.DATA_PRODUCAO_IGUAL_PROGRAM, L.VALIDA_DATA_ENCERRAMENTO_OP,
       L.DIAS_LIMITE_DATA_ABATE, L.OBRIGA_ORDEM_RECEBIMENTO_OP,
       TP.DESCRICAO,
       T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_FINALIZACAO_CONSUMO, T.DATA_ENCERRAMENTO,
       COALESCE(T.LOTE_ABATE_ETIQUETA, 0),
       SUBSTR(H.SITUACAO_TEXTO, 1, 30),
       H.SITUACAO_LETRA,
       (SELECT CONCAT(LPP.SEQUENCIA, ' - ', PR.DESCRICAO)
          FROM OLVEN_PCP.ITEM_TABELA_PCP I
          JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
            ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
          JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = I.ID_PROCESSO
         WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP
         ORDER BY I.ID_ITEM_TABELA_PCP
         LIMIT 1),
       0,
       T.TURNO1, T.TURNO2, T.TURNO3, T.TURNO4,
       CASE WHEN T.DATA_ENCERRAMENTO IS NOT NULL THEN 1 ELSE 0 END,
       CASE WHEN T.DATA_FECHAMENTO IS NOT NULL AND T.USUARIO_FECHAMENTO IS NOT NULL THEN 1 ELSE 0 END,
       CASE WHEN T.DATA_FINALIZACAO_CONSUMO IS NOT NULL AND T.USUARIO_FINALIZACAO_CONSUMO IS NOT NULL THEN 1 ELSE 0 END,
       CASE WHEN EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO N WHERE N.ID_TABELA_PCP = T.ID_TABELA_PCP)
            THEN 1 ELSE 0 END,
       T.ATIVA_ENTRADA, T.ATIVA_SAIDA,
       E.CODIGO_ENTIDADE, E.NOME_FANTASIA, T.ID_ENTIDADE_TERCEIRA,
       T.LIBERADO, T.DATA_LIBERADO, T.USUARIO_LIBERADO, T.ID_RECEPCAO_PRODUTO,
       FORN.NOME, RP.CERTIFICADO_SANITARIO,
       T.ID_TABELA_PCP_MAE, T.PRODUCAO_CONJUNTA,
       CASE WHEN EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO N WHERE N.ID_TABELA_PCP = T.ID_TABELA_PCP)
            THEN 'Possui' ELSE '-' END,
       CASE WHEN T.DATA_ENCERRAMENTO IS NOT NULL AND T.DATA_FECHAMENTO IS NULL THEN 'Encerrada'
            WHEN T.DATA_ENCERRAMENTO IS NOT NULL AND T.DATA_FECHAMENTO IS NOT NULL THEN 'Fechada'
            WHEN H.SITUACAO_TEXTO = 'Iniciada' AND H.SITUACAO_LETRA IN ('A', 'E', 'S') THEN 'Ativa'
            WHEN H.SITUACAO_TEXTO = 'Finalizada' AND H.SITUACAO_LETRA = 'P' THEN 'Desativada'
            ELSE H.SITUACAO_TEXTO END,
       0
  FROM OLVEN_PCP.TABELA_PCP T
  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO
  LEFT JOIN (VALUES ('D', 'Desossa'), ('M', 'Miúdos'), ('T', 'Tendal'), ('E', 'Embutidos'), ('I', 'Industrializado'))
       AS TP (TIPO, DESCRICAO) ON TP.TIPO = L.TIPO_PROCESSO
  LEFT JOIN OLVEN_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = T.ID_ORDEM_VENDA
  LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE_TERCEIRA
  LEFT JOIN OLVEN_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = T.ID_RECEPCAO_PRODUTO
  LEFT JOIN OLVEN_VEN.ENTIDADE FORN ON FORN.ID_ENTIDADE = RP.ID_ENTIDADE
 CROSS JOIN LATERAL (SELECT PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) AS SITUACAO_TEXTO,
                            PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) AS SITUACAO_LETRA) H
 WHERE T.ORIGEM = 'I'
   AND (T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO OR :ID_LINHA_PRODUCAO = 0)
   AND ((:TIPO = 'G' AND T.SITUACAO = :SITUACAO AND T.DATA_PROGRAMACAO IS NULL)
     OR (:TIPO = 'P' AND T.DATA_PROGRAMACAO >= CAST(:DATA_INICIO AS TIMESTAMP)
                     AND T.DATA_PROGRAMACAO < CAST(:DATA_FINAL AS TIMESTAMP) + INTERVAL '1 day'))
UNION ALL
/* Ordens mãe */
SELECT CAST(:TIPO AS VARCHAR(1)) AS TIPO,
       NULL, NULL, M.ID_TABELA_PCP_MAE, M.CODIGO_EMPRESA, NULL, NULL,
       NULL, NULL, M.DESCRICAO, NULL, M.DATA_PROGRAMACAO, M.ID_FAMILIA, 0,
       NULL, NULL, NULL, NULL, NULL,
       CONCAT('OP Mãe: ', M.ID_TABELA_PCP_MAE, CHR(10), 'Processo: ', TP.DESCRICAO, CHR(10), CHR(10),
              SUBSTR(M.DESCRICAO, 1, 60)),
       M.DATA_PROGRAMACAO,
       0,
       F.CODIGO_FAMILIA, F.DESCRICAO, F.PESO_MEDIO, F.RENDIMENTO_TOTAL,
       0, 0, 0,
       M.ID_LINHA_PRODUCAO, L.DESCRICAO, L.TIPO_PROCESSO, L.CODIGO_EMPRESA,
       L.PESAGEM, L.GERA_REQUISICAO_AUTOMATICA, L.CODIGO_ALMOXARIFADO_INSUMO, L.CODIGO_OBJETO_CUSTO,
       L.FORMA_ENTRADA_PADRAO, L.DATA_PRODUCAO_IGUAL_PROGRAM, L.VALIDA_DATA_ENCERRAMENTO_OP,
       L.DIAS_LIMITE_DATA_ABATE, L.OBRIGA_ORDEM_RECEBIMENTO_OP,
       TP.DESCRICAO,
       NULL, NULL, NULL, NULL,
       NULL,
       NULL,
       NULL,
       (SELECT CONCAT(LPP.SEQUENCIA, ' - ', PR.DESCRICAO)
          FROM OLVEN_PCP.TABELA_PCP FI
          JOIN OLVEN_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = FI.ID_TABELA_PCP
          JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
            ON LPP.ID_LINHA_PRODUCAO = FI.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
          JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = I.ID_PROCESSO
         WHERE FI.ID_TABELA_PCP_MAE = M.ID_TABELA_PCP_MAE
         ORDER BY FI.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP
         LIMIT 1),
       0,
       0, 0, 0, 0,
       0, 0, 0, 0,
       0, 0,
       NULL, NULL, NULL,
       0, NULL, NULL, 0,
       NULL, NULL,
       M.ID_TABELA_PCP_MAE, 0,
       ' ',
       NULL,
       1
  FROM OLVEN_PCP.TABELA_PCP_MAE M
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = M.ID_LINHA_PRODUCAO
  LEFT JOIN (VALUES ('D', 'Desossa'), ('M', 'Miúdos'), ('T', 'Tendal'), ('E', 'Embutidos'), ('I', 'Industrializado'))
       AS TP (TIPO, DESCRICAO) ON TP.TIPO = L.TIPO_PROCESSO
  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = M.ID_FAMILIA
 WHERE (M.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO OR :ID_LINHA_PRODUCAO = 0)
   AND ((L.TIPO_PROCESSO = 'I' AND M.DATA_PROGRAMACAO >= CAST(:DATA_INICIO AS TIMESTAMP)
                               AND M.DATA_PROGRAMACAO < CAST(:DATA_FINAL AS TIMESTAMP) + INTERVAL '1 day')
     OR (COALESCE(L.TIPO_PROCESSO, ' ') <> 'I'
         AND M.DATA_PROGRAMACAO BETWEEN OLVEN.ADD_MONTHS(:DATA_BASE, -1) AND OLVEN.ADD_MONTHS(:DATA_BASE, 1)))
       ) X
 ORDER BY X.CAMPO_ORDER1, X.TABELA_MAE DESC, X.CAMPO_ORDER2, X.ID_TABELA_PCP)SQL";

// Returns the active lines the session user is linked to, limited to the permitted companies, with
// the lines of the session's company first (CAMPO_ORDEM 1) and then by description. The current
// row of this query is the line for the whole screen: line parameter, process type, shift use and
// partial closing all come from it.
const char* const SQL_EMPRESA = R"SQL(/*PRG# 7173*/
SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.CODIGO_ALMOXARIFADO_PRODUCAO, L.UTILIZA_TURNO_PRODUCAO,
       L.TIPO_PROCESSO, L.OPERACAO_PRODUCAO, L.OPERACAO_REPROCESSO, L.OPERACAO_RECLASSIFICACAO,
       L.POSSUI_ETAPAS_PRODUCAO, L.DIAS_LIMITE_DATA_ABATE, L.DIAS_FUTURO_DATA_ETIQUETA,
       L.PERMITE_FECHAR_OP_ELABORACAO, E.UF, E.SIF,
       CASE WHEN L.CODIGO_EMPRESA = PKG_OLVEN.GET_EMPRESA() THEN 1 ELSE 2 END AS CAMPO_ORDEM
  FROM OLVEN_PCP.LINHA_PRODUCAO L
  JOIN OLVEN_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA
  JOIN OLVEN_PCP.USUARIO_LINHA_PRODUCAO U
    ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO AND U.USUARIO = TRIM(SESSION_USER)
 WHERE L.ATIVA = 1
   AND L.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS P)
 ORDER BY CAMPO_ORDEM, L.DESCRICAO)SQL";

// Returns the parameters of one company. Callers check isEmpty and treat a missing row as "not
// set" rather than failing.
const char* const SQL_PARAMETROS = R"SQL(SELECT FINALIZA_ORDEM_AUTOMATICO, USA_ORDEM_PRODUCAO_GENERICA, FILTRAR_ORDEM_VENDA_LINHA,
       LOCALIZA_MATERIA_PRIMA_DESOSSA, DIAS_LIMITE_PROD_RETROATIVA
  FROM OLVEN_PCP.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

// Returns the end-production permission of the employee whose user name is the session user; it is
// reopened at every show.
const char* const SQL_FUNCIONARIO = R"SQL(SELECT ENCERRAR_ORDEM_PRODUCAO
  FROM OLVEN_RH.FUNCIONARIO
 WHERE USERNAME = TRIM(SESSION_USER))SQL";

const char* const SQL_QTDE_PRODUZIDA = R"SQL(SELECT COALESCE(SUM(CASE I.TIPO_UNIDADE_MEDIDA
                         WHEN 'U' THEN (SELECT COUNT(*) FROM OLVEN_PCP.LOTE_ENTRADA LE
                                         WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1)
                         WHEN 'P' THEN (SELECT COALESCE(SUM(LE.PESO), 0) FROM OLVEN_PCP.LOTE_ENTRADA LE
                                         WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1)
                         ELSE 0 END), 0) AS QTDE_PRODUZIDA
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp)SQL";

// Returns only the newest closing record of an order (the greatest id). An order with no record
// returns no row, which setarCaptionBotaoFechar reads as "partial close available".
const char* const SQL_STATUS_ENCERRAMENTO = R"SQL(SELECT E.DATA_ENCERRAMENTO, E.DATA_FECHAMENTO, E.ID_TABELA_PCP_ENCERRAMENTO,
       E.DATA_FINALIZACAO_CONSUMO, E.TIPO_ENCERRAMENTO
  FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E
 WHERE E.ID_TABELA_PCP = :id_tabela_pcp
   AND E.ID_TABELA_PCP_ENCERRAMENTO = (SELECT MAX(E2.ID_TABELA_PCP_ENCERRAMENTO)
                                         FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E2
                                        WHERE E2.ID_TABELA_PCP = :id_tabela_pcp))SQL";

// Write statements of the list's rows (table OLVEN_PCP.TABELA_PCP).
const char* const SQL_UPD_INSERT = R"SQL(/*PRG# 7173*/
INSERT INTO OLVEN_PCP.TABELA_PCP
  (ID_TABELA_PCP, CODIGO_EMPRESA, SITUACAO, PRIORIDADE, ORIGEM, DESCRICAO, DATA_ENCERRAMENTO, FINALIZA_ORDEM_AUTOMATICO,
   DATA_PROGRAMACAO, ID_FAMILIA, QUANTIDADE, ID_LINHA_PRODUCAO, OPERACAO, JUSTIFICATIVA_REPROCESSO, LOTE_ABATE_ETIQUETA,
   TURNO1, TURNO2, TURNO3, TURNO4, ATIVA_ENTRADA, ATIVA_SAIDA, ID_ENTIDADE_TERCEIRA, LIBERADO, ID_RECEPCAO_PRODUTO,
   PRODUCAO_CONJUNTA)
VALUES
  (:ID_TABELA_PCP, :CODIGO_EMPRESA, :SITUACAO, :PRIORIDADE, :ORIGEM, :DESCRICAO,
   TO_TIMESTAMP(:DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS'), :FINALIZA_ORDEM_AUTOMATICO,
   :DATA_PROGRAMACAO, :ID_FAMILIA, :QUANTIDADE, :ID_LINHA_PRODUCAO, :OPERACAO, :JUSTIFICATIVA_REPROCESSO,
   :LOTE_ABATE_ETIQUETA, :TURNO1, :TURNO2, :TURNO3, :TURNO4, :ATIVA_ENTRADA, :ATIVA_SAIDA, :ID_ENTIDADE_TERCEIRA,
   :LIBERADO, :ID_RECEPCAO_PRODUTO, :PRODUCAO_CONJUNTA))SQL";

// Identifies the row by its old id, since the id itself is never rewritten. LIBERADO,
// ATIVA_ENTRADA, ATIVA_SAIDA and DATA_FECHAMENTO are left out of the SET, so a post from the list
// never overwrites them.
const char* const SQL_UPD_MODIFY = R"SQL(/*PRG# 7173*/
UPDATE OLVEN_PCP.TABELA_PCP
   SET SITUACAO = :SITUACAO,
       PRIORIDADE = :PRIORIDADE,
       ORIGEM = :ORIGEM,
       DESCRICAO = :DESCRICAO,
       OPERACAO = :OPERACAO,
       JUSTIFICATIVA_REPROCESSO = :JUSTIFICATIVA_REPROCESSO,
       DATA_ENCERRAMENTO = TO_TIMESTAMP(:DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS'),
       FINALIZA_ORDEM_AUTOMATICO = :FINALIZA_ORDEM_AUTOMATICO,
       DATA_PROGRAMACAO = :DATA_PROGRAMACAO,
       ID_FAMILIA = :ID_FAMILIA,
       QUANTIDADE = :QUANTIDADE,
       ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO,
       CODIGO_EMPRESA = :CODIGO_EMPRESA,
       LOTE_ABATE_ETIQUETA = :LOTE_ABATE_ETIQUETA,
       TURNO1 = :TURNO1,
       TURNO2 = :TURNO2,
       TURNO3 = :TURNO3,
       TURNO4 = :TURNO4,
       ID_ENTIDADE_TERCEIRA = :ID_ENTIDADE_TERCEIRA,
       ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO,
       PRODUCAO_CONJUNTA = :PRODUCAO_CONJUNTA
 WHERE ID_TABELA_PCP = :OLD_ID_TABELA_PCP)SQL";

// The constructor appends the stage-column guard to this statement, as it does to the modify.
const char* const SQL_UPD_DELETE = R"SQL(/*PRG# 7173*/
DELETE FROM OLVEN_PCP.TABELA_PCP
 WHERE ID_TABELA_PCP = :OLD_ID_TABELA_PCP)SQL";

// The modify and delete statements also require every column the modify writes to hold the
// value read (the data-set layer's check); this adds the stage columns the list never writes, so
// that a closing or a release another session made since is neither overwritten nor deleted
// over. Code of this screen that writes one of these columns, or a written one, with its own
// statement must read the row again (reopen the list) before the row is posted, or its own
// change counts as someone else's.
const char* const SQL_ETAPA_COMO_LIDA = R"SQL(
   AND DATA_FECHAMENTO IS NOT DISTINCT FROM :OLD_DATA_FECHAMENTO
   AND LIBERADO IS NOT DISTINCT FROM :OLD_LIBERADO)SQL";

// The mother order of a mother-order row, with its line and family.
const char* const SQL_TABELA_MAE = R"SQL(SELECT M.*, L.DESCRICAO AS DESCRICAO_LINHA, L.TIPO_PROCESSO, L.POSSUI_ETAPAS_PRODUCAO,
       F.DESCRICAO AS DESCRICAO_FAMILIA, F.CODIGO_FAMILIA
  FROM OLVEN_PCP.TABELA_PCP_MAE M
  JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = M.ID_LINHA_PRODUCAO
  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = M.ID_FAMILIA
 WHERE M.ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE)SQL";

// Deletes only the mother order. Q_TabelaMaeBeforeDelete first detaches its orders, so they
// survive without a mother.
const char* const SQL_UPD_TABELA_MAE_DELETE = R"SQL(DELETE FROM OLVEN_PCP.TABELA_PCP_MAE
 WHERE ID_TABELA_PCP_MAE = :OLD_ID_TABELA_PCP_MAE)SQL";

// Planner item colours of the list (Delphi's $00BBGGRR values as RGB).
const QColor corFonteMae(255, 143, 32);       // orange
// Font of orders not yet released in the planner; such items keep the default background.
const QColor corFonteNaoLiberada(128, 128, 128);
// Background of released orders whose items are not yet processed.
const QColor corLiberada(255, 255, 128);      // light yellow
// Background of processed orders, which also take the regular rather than bold font.
const QColor corProcessada(207, 251, 200);    // light green
// These four font colours mark a closed order (green) and the situations 'A' (blue), 'C' (black)
// and 'P' (red). The generic grid paints every situation other than 'A' and 'C' red.
const QColor corVerde(0, 128, 0);
const QColor corAzul(0, 0, 255);
const QColor corPreta(0, 0, 0);
const QColor corVermelha(255, 0, 0);

// A field's value in a row, read by position: the field is looked up once (a data set keeps its
// field objects across reopens, each knowing its position in the open result).
db::Variant valorCampo(const db::RowView& row, db::Field*& campo, const char* nome)
{
    // Refreshes the cached field when none is cached yet or when it belongs to another data set.
    // The pointer is taken by reference, so the cache held in camposItem_ survives between calls.
    if (!campo || &campo->dataSet() != &row.dataSet()) campo = row.dataSet().findField(QLatin1String(nome));
    // Falls back to a lookup by name when the field is unknown or has no position in the open
    // result (index below 0).
    return campo && campo->index() >= 0 ? row.value(campo->index()) : row.value(QLatin1String(nome));
}

} // namespace

// Gives the same statement text the constructor sets on MainTable.
QString TF_ProgramacaoOrdemProducao::sqlMainTable()
{
    return QString::fromUtf8(SQL_MAIN_TABLE);
}

// --- creation ------------------------------------------------------------------------------------

TF_ProgramacaoOrdemProducao::TF_ProgramacaoOrdemProducao(QWidget* parent) : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducao"));
    resize(1100, 720);

    // Lines of the user, shown in the line combo through DS_Linha. Auto-edit is off because that
    // list is only browsed and never edited.
    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setSql(QString::fromUtf8(SQL_EMPRESA));
    DS_Linha = new db::DataSource(Q_Empresa, this);
    DS_Linha->setAutoEdit(false);
    DS_Linha->setObjectName(QStringLiteral("DS_Linha"));

    Q_Parametros = new db::Query(this);
    Q_Parametros->setObjectName(QStringLiteral("Q_Parametros"));
    Q_Parametros->setSql(QString::fromUtf8(SQL_PARAMETROS));
    Q_Funcionario = new db::Query(this);
    Q_Funcionario->setObjectName(QStringLiteral("Q_Funcionario"));
    Q_Funcionario->setSql(QString::fromUtf8(SQL_FUNCIONARIO));
    qryQtde_Produzida = new db::Query(this);
    qryQtde_Produzida->setObjectName(QStringLiteral("qryQtde_Produzida"));
    qryQtde_Produzida->setSql(QString::fromUtf8(SQL_QTDE_PRODUZIDA));
    Q_StatusEncerramentoParcial = new db::Query(this);
    Q_StatusEncerramentoParcial->setObjectName(QStringLiteral("Q_StatusEncerramentoParcial"));
    Q_StatusEncerramentoParcial->setSql(QString::fromUtf8(SQL_STATUS_ENCERRAMENTO));
    Q_TabelaMae = new db::Query(this);
    Q_TabelaMae->setObjectName(QStringLiteral("Q_TabelaMae"));
    Q_TabelaMae->setSql(QString::fromUtf8(SQL_TABELA_MAE));
    // The parameter gets its type before any value is bound, so an id that arrives as a generic
    // variant or as null still binds as an integer.
    Q_TabelaMae->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setDataType(db::Variant::Type::Integer);
    // With cached updates, excluiOrdemMae's deleteRecord waits until applyUpdates runs inside its
    // transaction. It is then either committed or cancelled together with that transaction.
    Q_TabelaMae->setCachedUpdates(true);
    UPD_TabelaMae = new db::UpdateSql(this);
    UPD_TabelaMae->setObjectName(QStringLiteral("UPD_TabelaMae"));
    UPD_TabelaMae->setDeleteSql(QString::fromUtf8(SQL_UPD_TABELA_MAE_DELETE));
    Q_TabelaMae->setUpdateObject(UPD_TabelaMae);
    // The delete hook runs on deleteRecord, before the cached delete is sent. That is where the
    // orders are detached from their mother.
    Q_TabelaMae->beforeDelete = [this](db::Query&) { Q_TabelaMaeBeforeDelete(); };
    // Built before the controls, unlike the other helpers. Its destination query is shared with
    // the screen as Q_ValidaDestinoPreEtiqueta.
    FechamentoOrdens = new TFechamentoOrdens(*this);
    Q_ValidaDestinoPreEtiqueta = FechamentoOrdens->Q_ValidaDestinoPreEtiqueta;

    MainTable->setSql(QString::fromUtf8(SQL_MAIN_TABLE));
    // Every branch of the union reuses the same named parameters. Fixing their types here lets a
    // null date or line still bind with the right type.
    MainTable->paramByName(QStringLiteral("TIPO")).setDataType(db::Variant::Type::Text);
    MainTable->paramByName(QStringLiteral("SITUACAO")).setDataType(db::Variant::Type::Text);
    MainTable->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setDataType(db::Variant::Type::Integer);
    MainTable->paramByName(QStringLiteral("DATA_BASE")).setDataType(db::Variant::Type::DateTime);
    MainTable->paramByName(QStringLiteral("DATA_INICIO")).setDataType(db::Variant::Type::DateTime);
    MainTable->paramByName(QStringLiteral("DATA_FINAL")).setDataType(db::Variant::Type::DateTime);
    UPD_MainTable->setInsertSql(QString::fromUtf8(SQL_UPD_INSERT));
    // Both statements end in a WHERE on the old id, so the appended text only adds AND conditions.
    // Example: another session sets LIBERADO from 0 to 1 after the read; :OLD_LIBERADO is 0, no
    // row matches, and the resulting stale-record error is handled in MainTableAfterPost.
    UPD_MainTable->setModifySql(QString::fromUtf8(SQL_UPD_MODIFY) + QString::fromUtf8(SQL_ETAPA_COMO_LIDA));
    UPD_MainTable->setDeleteSql(QString::fromUtf8(SQL_UPD_DELETE) + QString::fromUtf8(SQL_ETAPA_COMO_LIDA));
    // These three hooks are cleared again in the destructor, before the base tears down MainTable.
    MainTable->afterScroll = [this](db::Query&) { MainTableAfterScroll(); };
    MainTable->beforePost = [this](db::Query&) { MainTableBeforePost(); };
    MainTable->afterInsert = [this](db::Query&) { MainTableAfterInsert(); };

    // Order matters here. buildTranslations looks up the grid columns and buttons that
    // buildControls creates, and FormCreate builds editors and helpers that need the whole screen
    // in place.
    buildControls();
    buildTranslations();
    FormCreate();
}

TF_ProgramacaoOrdemProducao::~TF_ProgramacaoOrdemProducao()
{
    // The base closes MainTable when this part of the screen is gone already: nothing of this
    // part may hear of it.
    MainTable->afterScroll = nullptr;
    MainTable->beforePost = nullptr;
    MainTable->afterInsert = nullptr;
    // Stops DS_MainTableStateChange from running while the base closes the list after this part of
    // the screen is already gone.
    disconnect(DS_MainTable, nullptr, this, nullptr);
    // The editors and the week source are deleted here and their members set to null. Nothing can
    // then reach freed objects through these members during the base's teardown.
    delete F_ProgramacaoOrdemProducaoDetalhe;
    F_ProgramacaoOrdemProducaoDetalhe = nullptr;
    delete F_ProgramacaoOrdemProducaoDetalheMae;
    F_ProgramacaoOrdemProducaoDetalheMae = nullptr;
    delete DBWeekSource1;
    DBWeekSource1 = nullptr;
}

bool TF_ProgramacaoOrdemProducao::formKeyPress(QKeyEvent* e)
{
    // In the planner Enter opens the selected order instead of moving on.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* f = focusWidget();
    // Returning false keeps Enter away from the base's key handling whenever focus is on the
    // planner or inside it, so the planner gets the key.
    if (enter && f && (f == DBPlanner2 || DBPlanner2->isAncestorOf(f))) return false;
    return TF_EntryGrid5::formKeyPress(e);
}

void TF_ProgramacaoOrdemProducao::FormCreate()
{
    // The order editor works on the list's own data source and the line query. Its line edit and
    // line button are kept here so DS_MainTableStateChange can lock them while an order is edited.
    F_ProgramacaoOrdemProducaoDetalhe = new TF_ProgramacaoOrdemProducaoDetalhe(this, DS_MainTable, Q_Empresa);
    DBEdit6 = F_ProgramacaoOrdemProducaoDetalhe->DBEdit6;
    b_linha = F_ProgramacaoOrdemProducaoDetalhe->b_linha;
    F_ProgramacaoOrdemProducaoDetalheMae = new TF_ProgramacaoOrdemProducaoDetalheMae(*this);
    // Both selection lists start empty; MainTableAfterOpen empties them again at every reload.
    OPsSelecionadas.clear();
    CaptionsLiberacao.clear();
    OrganizaBotoes(ToolBar1);
    RelatorioProgramacao = new TRelatorioProgramacao(*this);
    // The marks helper and the release/activation helper are built after the editors, since both
    // take the complete screen.
    AbaIndustrializados = new TAbaIndustrializados(*this);
    LiberacaoAtivacao = new TLiberacaoAtivacao(*this);
    // These four buttons are connected here; the other command buttons are connected in
    // buildControls.
    ui::connect(btnLiberarOP, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::btnLiberarOPClick);
    ui::connect(btnOPMae, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::btnOPMaeClick);
    ui::connect(B_Insumos, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::B_InsumosClick);
    ui::connect(SpeedButton1, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::SpeedButton1Click);
}

void TF_ProgramacaoOrdemProducao::B_PrintClick()
{
    TF_EntryGrid5::B_PrintClick(); // no grid of the list is set for a listing: it prints nothing
    RelatorioProgramacao->B_PrintClick();
}

void TF_ProgramacaoOrdemProducao::buildControls()
{
    auto* client = new QVBoxLayout(ClientArea);
    client->setContentsMargins(6, 6, 6, 6);

    // Line selector
    auto* top = new QHBoxLayout;
    // Line selector: the combo lists Q_Empresa through DS_Linha, keyed by line id and showing the
    // description.
    Label20 = new QLabel(S("Linha Produção"), ClientArea);
    Label20->setObjectName(QStringLiteral("Label20"));
    DBLookupComboBox1 = new ui::DBLookupComboBox(ClientArea);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(320);
    DBLookupComboBox1->setListSource(DS_Linha);
    DBLookupComboBox1->setKeyField(QStringLiteral("ID_LINHA_PRODUCAO"));
    DBLookupComboBox1->setListField(QStringLiteral("DESCRICAO"));
    Label20->setBuddy(DBLookupComboBox1);
    top->addWidget(Label20);
    top->addWidget(DBLookupComboBox1);
    top->addStretch();
    client->addLayout(top);

    // The tabs are added in a fixed order (generic, scheduled, industrialized). Their visibility
    // is switched by FormShow and B_LocalizaClick.
    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    client->addWidget(PageControl1, 1);

    // Generic orders
    TabGenerica = new QWidget;
    TabGenerica->setObjectName(QStringLiteral("TabGenerica"));
    auto* gen = new QVBoxLayout(TabGenerica);
    auto* radios = new QHBoxLayout;
    RadioButton1 = new QRadioButton(S("Ativa"), TabGenerica);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(S("Concluída"), TabGenerica);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(S("Pausa"), TabGenerica);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addWidget(RadioButton3);
    radios->addStretch();
    gen->addLayout(radios);
    // Read-only list of the unscheduled orders. Double-clicking a row opens the order through
    // B_Altera.
    cxGrid1DBTableView1 = new ui::GridView(TabGenerica);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataSource(DS_MainTable);
    cxGrid1DBTableView1->setReadOnly(true);
    {
        db::QueryModel* m = cxGrid1DBTableView1->model();
        m->addColumn(QStringLiteral("ID_TABELA_PCP"), S("O.P."), 70);
        m->addColumn(QStringLiteral("DATA_ABERTURA"), S("Data Abertura"), 130);
        m->addColumn(QStringLiteral("DESCRICAO"), S("Descrição"), 300);
        m->addColumn(QStringLiteral("DESCRICAO_FAMILIA"), S("Família"), 160);
        m->addColumn(QStringLiteral("QUANTIDADE"), S("Quantidade"), 90);
        m->addColumn(QStringLiteral("PRIORIDADE"), S("Prioridade"), 70);
        m->addColumn(QStringLiteral("DESCRICAO_ORIGEM"), S("Origem"), 100);
        m->addColumn(QStringLiteral("DATA_ENCERRAMENTO"), S("Data Fechamento"), 130);
        // SITUACAO stays hidden but must remain a column, because the row colour of this grid is
        // taken from it.
        const int sit = m->addColumn(QStringLiteral("SITUACAO"), S("Situação"), 60);
        m->setColumnVisible(sit, false);
        m->rowTextColor = [this](const db::RowView& row) { return cxGrid1DBTableView1CustomDrawCell(row); };
    }
    gen->addWidget(cxGrid1DBTableView1, 1);
    PageControl1->addTab(TabGenerica, S("Genéricas"));

    // Scheduled orders: the planner
    TabProgramada = new QWidget;
    TabProgramada->setObjectName(QStringLiteral("TabProgramada"));
    auto* prog = new QVBoxLayout(TabProgramada);
    auto* dateBar = new QHBoxLayout;
    Label4 = new QLabel(S("Data Base"), TabProgramada);
    Label4->setObjectName(QStringLiteral("Label4"));
    cxDatePeriodo = new ui::DateEdit(TabProgramada);
    cxDatePeriodo->setObjectName(QStringLiteral("cxDatePeriodo"));
    Label4->setBuddy(cxDatePeriodo);
    dateBar->addWidget(Label4);
    dateBar->addWidget(cxDatePeriodo);
    dateBar->addStretch();
    prog->addLayout(dateBar);
    // The planner uses a 7-point font, and each row holds four text lines plus 10 pixels. That
    // fits NUMERO_DESCRICAO_OP, which has four lines ("OP", "Processo", an empty line, the
    // description). Example: a line spacing of 11 pixels gives rows of 54 pixels.
    DBPlanner2 = new ui::WeekPlanner(TabProgramada);
    DBPlanner2->setObjectName(QStringLiteral("DBPlanner2"));
    {
        QFont f = DBPlanner2->font();
        f.setPointSize(7);
        DBPlanner2->setItemFont(f);
        const int line = QFontMetrics(f).lineSpacing();
        DBPlanner2->setRowHeight(4 * line + 10);
        DBPlanner2->setColumnWidth(150);
    }
    prog->addWidget(DBPlanner2, 1);
    // The planner items come from DS_MainTable: date from DATA_PROGRAMACAO, key from
    // ID_TABELA_PCP, position from CAMPO_RESOURCE and text from NUMERO_DESCRICAO_OP. Twelve weeks
    // are shown, starting from the month that ReposicionarCalendario sets.
    DBWeekSource1 = new ui::WeekSource(DBPlanner2, DS_MainTable, this);
    DBWeekSource1->setObjectName(QStringLiteral("DBWeekSource1"));
    DBWeekSource1->setFields(QStringLiteral("DATA_PROGRAMACAO"), QStringLiteral("ID_TABELA_PCP"),
                             QStringLiteral("CAMPO_RESOURCE"), QStringLiteral("NUMERO_DESCRICAO_OP"));
    DBWeekSource1->setWeeks(12);
    DBWeekSource1->fieldsToItem = [this](const db::RowView& row, ui::PlannerItem& item) {
        DBWeekSource1FieldsToItem(row, item);
    };
    // A drop is accepted only when DBPlanner2ItemMove returns true. The position inside the day is
    // ignored there, because positionKey decides it.
    DBWeekSource1->itemMove = [this](const ui::PlannerItem& item, const QDate& date, int position) {
        return DBPlanner2ItemMove(item, date, position);
    };
    // A day's orders stand in the list query's order: after a move or a post they stand where the
    // next refresh puts them, not where the stored rank of the old list put them.
    DBWeekSource1->positionKey = &ordemNoDia;
    PageControl1->addTab(TabProgramada, S("Programadas"));

    // Industrialized orders
    TabIndustrializados = new QWidget;
    TabIndustrializados->setObjectName(QStringLiteral("TabIndustrializados"));
    auto* ind = new QVBoxLayout(TabIndustrializados);
    auto* period = new QHBoxLayout;
    Label1 = new QLabel(S("Período"), TabIndustrializados);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtDataInicio = new ui::DateEdit(TabIndustrializados);
    edtDataInicio->setObjectName(QStringLiteral("edtDataInicio"));
    edtDataFinal = new ui::DateEdit(TabIndustrializados);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    Label1->setBuddy(edtDataInicio);
    period->addWidget(Label1);
    period->addWidget(edtDataInicio);
    period->addWidget(edtDataFinal);
    period->addStretch();
    ind->addLayout(period);
    // The grid of the industrialized tab. The mark box and the Ent, Saí and shift boxes are
    // checkbox columns whose clicks are handled by TAbaIndustrializados.
    cxGrid2DBBandedTableView1 = new ui::GridView(TabIndustrializados);
    cxGrid2DBBandedTableView1->setObjectName(QStringLiteral("cxGrid2DBBandedTableView1"));
    cxGrid2DBBandedTableView1->setDataSource(DS_MainTable);
    cxGrid2DBBandedTableView1->setReadOnly(true);
    {
        ui::GridView* g = cxGrid2DBBandedTableView1;
        db::QueryModel* m = g->model();
        // The mark column has no caption.
        db::QueryModel::Column marca;
        marca.fieldName = QStringLiteral("SELECIONADO");
        marca.width = 28;
        marca.captionHidden = true;
        const int sel = m->addColumn(marca);
        m->setCheckBox(sel);
        // The mother-order id stays hidden and serves as the first grouping column.
        const int mae = m->addColumn(QStringLiteral("ID_TABELA_PCP_MAE"), S("OP Mãe"), 70);
        m->setColumnVisible(mae, false);
        const int op = m->addColumn(QStringLiteral("ID_TABELA_PCP"), S("O. P."), 70);
        m->addColumn(QStringLiteral("DATA_PROGRAMACAO"), S("Programação"), 90);
        const int desc = m->addColumn(QStringLiteral("DESCRICAO"), S("Descrição"), 280);
        // The process text stays hidden and serves as the second grouping column. It is the first
        // item's step of the order, or of the mother order's first order.
        const int proc = m->addColumn(QStringLiteral("PROCESSO"), S("Processo"), 120);
        m->setColumnVisible(proc, false);
        const int ent = m->addColumn(QStringLiteral("ATIVA_ENTRADA"), S("Ent"), 40);
        m->setCheckBox(ent);
        const int sai = m->addColumn(QStringLiteral("ATIVA_SAIDA"), S("Saí"), 40);
        m->setCheckBox(sai);
        const int sit = m->addColumn(QStringLiteral("SITUACAO_TABELA_PCP"), S("Situação"), 100);
        int turno[4];
        for (int i = 0; i < 4; ++i) {
            // TURNO1 to TURNO4 are added one after another. AjustaQntdTurnos and B_LocalizaClick
            // reach them as the column of TURNO1 plus 0 to 3, so they must stay adjacent.
            turno[i] = m->addColumn(QStringLiteral("TURNO%1").arg(i + 1), QStringLiteral("%1o.").arg(i + 1), 36);
            m->setCheckBox(turno[i]);
        }
        const int ins = m->addColumn(QStringLiteral("DESC_POSSUI_INSUMOS"), S("Insumos"), 60);
        const int enc = m->addColumn(QStringLiteral("SITUACAO_ENCERRADO"), S("Encerrada"), 70);
        m->setCheckBox(enc);
        const int cins = m->addColumn(QStringLiteral("SITUACAO_INSUMOS"), S("Insumos"), 60);
        m->setCheckBox(cins);
        const int fec = m->addColumn(QStringLiteral("SITUACAO_FECHAMENTO"), S("Fechada"), 60);
        m->setCheckBox(fec);
        // LIBERADO and TABELA_MAE are present as hidden, narrow columns and are never shown.
        const int lib = m->addColumn(QStringLiteral("LIBERADO"), QString(), 10);
        m->setColumnVisible(lib, false);
        const int tm = m->addColumn(QStringLiteral("TABELA_MAE"), QString(), 10);
        m->setColumnVisible(tm, false);
        // The bands take indices 0 to 5 in this order. buildTranslations captions bands 1, 3 and 5
        // by index, so inserting a band here shifts those captions.
        g->addBand(QString(), sel, desc);
        g->addBand(S("Ativação"), ent, sai);
        g->addBand(QString(), sit, sit);
        g->addBand(S("Turno"), turno[0], turno[3]);
        g->addBand(QString(), ins, ins);
        g->addBand(S("Controle Produção"), enc, fec);
        const QColor amarelo(255, 255, 187);
        // The lambda captures the column indices by value, since they are locals of this block.
        // Only the boxes a user can click (Ent, Saí, the shifts) get the pale yellow background.
        m->cellBackground = [=](const db::RowView&, int column) {
            if (column == ent || column == sai || (column >= turno[0] && column <= turno[3])) return amarelo;
            return QColor();
        };
        Q_UNUSED(op);
        // Orders under their mother order, then by process; every group open.
        g->setGroupColumns({mae, proc});
        g->expandAll();
    }
    ind->addWidget(cxGrid2DBBandedTableView1, 1);
    PageControl1->addTab(TabIndustrializados, S("Industrializados"));

    // Toolbar buttons of the list, before "Sair".
    b_copiar = Panel_ToolBar->addButton(QStringLiteral("b_copiar"), S("C&opiar"), S("Copiar uma O.P."));
    btnOPMae = Panel_ToolBar->addButton(QStringLiteral("btnOPMae"), S("N&ova OP Mãe"));
    B_Encerrar = Panel_ToolBar->addButton(QStringLiteral("B_Encerrar"), S("Encerrar"), S("Encerrar/Reativar Produção"));
    B_Insumos = Panel_ToolBar->addButton(QStringLiteral("B_Insumos"), S("Insumos"), S("Finalizar o Consumo de Insumos"));
    b_fechar = Panel_ToolBar->addButton(QStringLiteral("b_fechar"), S("&Fechar"), S("Fechar Ordem de Produção"));
    SpeedButton1 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton1"), S("&Gerar Consumo"));
    btnLiberarOP = Panel_ToolBar->addButton(QStringLiteral("btnLiberarOP"), S("&Liberar OP"));
    // The release button shows only while the industrialized tab is current, as B_LocalizaClick
    // sets it.
    btnLiberarOP->hide();
    {
        // Example: a base bar [Novo, Altera, Exclui, separator, Sair] becomes [Novo, Altera,
        // Exclui, the seven buttons of the list, separator, Sair]. Each widget's tag is then set
        // to its new position. Without a Sair button the buttons go at the end.
        QList<QWidget*> order = ToolBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        std::stable_sort(order.begin(), order.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        const QList<QWidget*> mine{b_copiar, btnOPMae, B_Encerrar, B_Insumos, b_fechar, SpeedButton1, btnLiberarOP};
        for (QWidget* w : mine) order.removeAll(w);
        const qsizetype sair = order.indexOf(B_Sair);
        // the separator before "Sair" stays with it
        qsizetype at = sair < 0 ? order.size() : sair;
        if (at > 0 && !qobject_cast<QAbstractButton*>(order.at(at - 1))) --at;
        for (qsizetype i = 0; i < mine.size(); ++i) order.insert(at + i, mine.at(i));
        for (qsizetype i = 0; i < order.size(); ++i) ui::setTag(order.at(i), int(i));
    }
    // All command buttons except the mother-order one start disabled until the first row arrives.
    // The planner and per-row enabling then go through habilitaComando.
    for (ui::ToolButton* b : {b_copiar, B_Encerrar, B_Insumos, b_fechar, SpeedButton1, btnLiberarOP})
        b->setEnabled(false);

    Localiza1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Localiza1"), S("&Localiza"), QKeySequence(Qt::Key_F9),
                                B_Localiza, this);

    // Handlers
    ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::B_NovoClick);
    ui::connect(b_copiar, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::b_copiarClick);
    ui::connect(b_fechar, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::b_fecharClick);
    ui::connect(B_Encerrar, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducao::B_EncerrarClick);
    // Tab changes made by setActiveTab set mudandoAba_ and are ignored here. Only a tab the user
    // picks records the choice and reloads the list.
    ui::connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!mudandoAba_) PageControl1Change();
    });
    ui::connect(DBLookupComboBox1, &QComboBox::activated, this, &TF_ProgramacaoOrdemProducao::DBLookupComboBox1CloseUp);
    ui::connect(RadioButton1, &QRadioButton::clicked, this, &TF_ProgramacaoOrdemProducao::RadioButton1Click);
    ui::connect(RadioButton2, &QRadioButton::clicked, this, &TF_ProgramacaoOrdemProducao::RadioButton2Click);
    ui::connect(RadioButton3, &QRadioButton::clicked, this, &TF_ProgramacaoOrdemProducao::RadioButton3Click);
    ui::connect(DBPlanner2, &ui::WeekPlanner::itemSelected, this, &TF_ProgramacaoOrdemProducao::DBPlanner2ItemSelect);
    ui::connect(DBPlanner2, &ui::WeekPlanner::itemDoubleClicked, this,
                &TF_ProgramacaoOrdemProducao::DBPlanner2ItemDblClick);
    ui::connect(cxGrid1DBTableView1, &ui::GridView::rowDoubleClicked, this,
                &TF_ProgramacaoOrdemProducao::cxGrid1DBTableView1DblClick);
    // Lets DS_MainTableStateChange lock the line controls of the editor while an order is being
    // edited.
    ui::connect(DS_MainTable, &db::DataSource::stateChanged, this,
                &TF_ProgramacaoOrdemProducao::DS_MainTableStateChange);
}

void TF_ProgramacaoOrdemProducao::buildTranslations()
{
    // Each text triple is ordered Portuguese, Spanish, English, and the translator applies the one
    // for the current language.
    ui::Translator* tr = siLang_F_EntryGrid5;
    tr->caption(this, {"Programação de Produção", "Programación de Producción", "Production Scheduling"});
    tr->caption(Label20, {"Linha Produção", "Línea de Producción", "Production Line"});
    tr->caption(TabGenerica, {"Genéricas", "Genéricas", "Generic"});
    tr->caption(TabProgramada, {"Programadas", "Programadas", "Scheduled"});
    tr->caption(TabIndustrializados, {"Industrializados", "Industrializados", "Industrialized"});
    tr->caption(RadioButton1, {"Ativa", "Activa", "Active"});
    tr->caption(RadioButton2, {"Concluída", "Concluida", "Completed"});
    tr->caption(RadioButton3, {"Pausa", "Pausa", "Paused"});
    tr->caption(Label4, {"Data Base", "Fecha Base", "Base Date"});
    tr->caption(Label1, {"Período", "Período", "Period"});
    tr->caption(Localiza1, {"&Localiza", "En&contra", "&Find"});
    tr->caption(b_copiar, {"C&opiar", "C&opiar", "C&opy"});
    tr->hint(b_copiar, {"Copiar uma O.P.", "Copiar una O.P.", "Copy a P.O."});
    tr->caption(btnOPMae, {"N&ova OP Mãe", "N&ueva OP Madre", "N&ew Mother P.O."});
    tr->caption(B_Encerrar, {"Encerrar", "Finalizar", "End"});
    tr->hint(B_Encerrar, {"Encerrar/Reativar Produção", "Finalizar/Reactivar Producción", "End/Reactivate Production"});
    tr->caption(B_Insumos, {"Insumos", "Insumos", "Inputs"});
    tr->hint(B_Insumos, {"Finalizar o Consumo de Insumos", "Finalizar el Consumo de Insumos", "Finish the Input Consumption"});
    tr->hint(b_fechar, {"Fechar Ordem de Produção", "Cerrar Orden de Producción", "Close Production Order"});
    tr->caption(SpeedButton1, {"&Gerar Consumo", "&Generar Consumo", "&Generate Consumption"});
    tr->string(QStringLiteral("FECHAR"), {"&Fechar", "&Cerrar", "&Close"});
    tr->string(QStringLiteral("REABRIR"), {"&Reabrir", "&Reabrir", "&Reopen"});
    tr->string(QStringLiteral("FECHAR_PARCIAL"), {"&Fechar Parcial", "&Cerrar Parcial", "&Partial Close"});
    tr->string(QStringLiteral("REABRIR_PARCIAL"), {"&Reabrir Parcial", "&Reabrir Parcial", "Reopen &Partial"});
    tr->string(QStringLiteral("LIBERAR"), {"&Liberar OP", "&Liberar OP", "&Release P.O."});
    tr->string(QStringLiteral("ENCERRAR_PRODUCAO"), {"&Encerrar Produção", "&Finalizar Producción", "&End Production"});
    tr->string(QStringLiteral("REATIVAR_PRODUCAO"), {"&Reativar Produção", "&Reactivar Producción", "&Reactivate Production"});
    tr->string(QStringLiteral("DESFAZER_LIBERACAO"), {"&Desfazer Liberação", "&Deshacer Liberación", "&Undo Release"});
    // The day names arrive as one text joined with ';' and go to the planner as a list of seven
    // names.
    tr->custom({"Domingo;Segunda;Terça;Quarta;Quinta;Sexta;Sábado", "Domingo;Lunes;Martes;Miércoles;Jueves;Viernes;Sábado",
                "Sunday;Monday;Tuesday;Wednesday;Thursday;Friday;Saturday"},
               [this](const QString& names) { DBPlanner2->setDayNames(names.split(u';')); }, DBPlanner2);

    struct Col {
        ui::GridView* grid;
        const char* field;
        ui::Texts texts;
    };
    const Col cols[] = {
        {cxGrid1DBTableView1, "ID_TABELA_PCP", {"O.P.", "O.P.", "P.O."}},
        {cxGrid1DBTableView1, "DATA_ABERTURA", {"Data Abertura", "Fecha Apertura", "Opening Date"}},
        {cxGrid1DBTableView1, "DESCRICAO", {"Descrição", "Descripción", "Description"}},
        {cxGrid1DBTableView1, "DESCRICAO_FAMILIA", {"Família", "Familia", "Family"}},
        {cxGrid1DBTableView1, "QUANTIDADE", {"Quantidade", "Cantidad", "Quantity"}},
        {cxGrid1DBTableView1, "PRIORIDADE", {"Prioridade", "Prioridad", "Priority"}},
        {cxGrid1DBTableView1, "DESCRICAO_ORIGEM", {"Origem", "Origen", "Origin"}},
        {cxGrid1DBTableView1, "DATA_ENCERRAMENTO", {"Data Fechamento", "Fecha Cierre", "Closing Date"}},
        {cxGrid2DBBandedTableView1, "ID_TABELA_PCP_MAE", {"OP Mãe", "OP Madre", "Mother P.O."}},
        {cxGrid2DBBandedTableView1, "ID_TABELA_PCP", {"O. P.", "O. P.", "P. O."}},
        {cxGrid2DBBandedTableView1, "DATA_PROGRAMACAO", {"Programação", "Programación", "Schedule"}},
        {cxGrid2DBBandedTableView1, "DESCRICAO", {"Descrição", "Descripción", "Description"}},
        {cxGrid2DBBandedTableView1, "PROCESSO", {"Processo", "Proceso", "Process"}},
        {cxGrid2DBBandedTableView1, "ATIVA_ENTRADA", {"Ent", "Ent", "In"}},
        {cxGrid2DBBandedTableView1, "ATIVA_SAIDA", {"Saí", "Sal", "Out"}},
        {cxGrid2DBBandedTableView1, "SITUACAO_TABELA_PCP", {"Situação", "Situación", "Status"}},
        {cxGrid2DBBandedTableView1, "DESC_POSSUI_INSUMOS", {"Insumos", "Insumos", "Inputs"}},
        {cxGrid2DBBandedTableView1, "SITUACAO_ENCERRADO", {"Encerrada", "Finalizada", "Ended"}},
        {cxGrid2DBBandedTableView1, "SITUACAO_INSUMOS", {"Insumos", "Insumos", "Inputs"}},
        {cxGrid2DBBandedTableView1, "SITUACAO_FECHAMENTO", {"Fechada", "Cerrada", "Closed"}},
    };
    // Captions are found by field name through columnOfField. Each field listed must have a column
    // in its grid; the two "Insumos" captions belong to different fields.
    for (const Col& c : cols) {
        db::QueryModel* m = c.grid->model();
        const int column = m->columnOfField(QString::fromUtf8(c.field));
        tr->custom(c.texts, [m, column](const QString& t) { m->setColumnCaption(column, t); }, c.grid);
    }

    {
        ui::BandedHeader* h = cxGrid2DBBandedTableView1->header();
        // Band indices 1, 3 and 5 are the Ativação, Turno and Controle Produção bands, as added in
        // buildControls.
        tr->custom({"Ativação", "Activación", "Activation"}, [h](const QString& t) { h->setBandCaption(1, t); }, h);
        tr->custom({"Turno", "Turno", "Shift"}, [h](const QString& t) { h->setBandCaption(3, t); }, h);
        tr->custom({"Controle Produção", "Control Producción", "Production Control"},
                   [h](const QString& t) { h->setBandCaption(5, t); }, h);
    }
    // The close and release captions depend on state and are chosen by key. After a language
    // change they are re-read with the remembered state: estadoFechar_ and liberarDesfaz_.
    ui::connect(tr, &ui::Translator::translated, this, [this] {
        aplicaCaptionFechar();
        aplicaCaptionLiberar(liberarDesfaz_);
    });
    aplicaCaptionFechar();
    aplicaCaptionLiberar(false);
}

} // namespace pcp

namespace pcp {

// --- show and refresh ----------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducao::FormShow()
{
    TF_EntryGrid5::FormShow();

    // The lines are read again at every show, so lines linked to or unlinked from the user since
    // then are taken into account.
    Q_Empresa->close();
    Q_Empresa->open();
    v_estoque_on_line = ValorConfiguracao(QStringLiteral("estoque_on_line")).toInt() == 1;

    // The company parameters are those of the first line; they stay when the line changes.
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(Q_Empresa->isEmpty() ? db::Variant() : Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_Parametros->open();

    // The combo shows the line the reopened Q_Empresa stands on, its first row.
    DBLookupComboBox1->setCurrentIndex(Q_Empresa->currentRow());

    Q_Funcionario->close();
    Q_Funcionario->open();

    // The generic tab is shown only when the company parameter asks for generic orders. The signal
    // stays blocked so that hiding or showing the tab does not reload the list.
    const bool generica =
        !Q_Parametros->isEmpty() && Q_Parametros->fieldByName(QStringLiteral("USA_ORDEM_PRODUCAO_GENERICA")).asInteger() == 1;
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setTabVisible(PageControl1->indexOf(TabGenerica), generica);
    }
    setActiveTab(generica ? TabGenerica : TabProgramada);
    genericaEscolhida_ = false; // the list opens on the planner until the user picks the generic tab

    // All three dates start at the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    cxDatePeriodo->setValue(hoje);
    edtDataInicio->setValue(hoje);
    edtDataFinal->setValue(hoje);

    // First load. B_LocalizaClick then moves to the planner tab, because genericaEscolhida_ is
    // false.
    B_LocalizaClick();

    setarCaptionBotaoFechar(b_fechar);
    // The period parameters of the industrialized branches are filled at once. abreLista sets them
    // again on every load of an industrialized line.
    MainTable->paramByName(QStringLiteral("DATA_INICIO")).setValue(QDateTime(edtDataInicio->value(), QTime(0, 0)));
    MainTable->paramByName(QStringLiteral("DATA_FINAL")).setValue(QDateTime(edtDataFinal->value(), QTime(0, 0)));
    // An empty process type (no line) also counts as not industrialized here.
    if (tipoProcessoLinha() != QLatin1String("I")) b_fechar->hide();

    // Generating the theoretical consumption is shown where the configuration asks for it.
    SpeedButton1->setVisible(ValorConfiguracao(QStringLiteral("GERAR_CONSUMO_TEORICO")).toInt() == 1);
    // Enabling the consumption button follows its visibility, so a hidden button also records "not
    // permitted".
    habilitaComando(SpeedButton1, SpeedButton1->isVisibleTo(this));
    OrganizaBotoes(ToolBar1);

    // Shift columns reflect the shifts that exist in the database; B_LocalizaClick also hides them
    // for lines that do not use shifts.
    AjustaQntdTurnos();
    AceitaMotivo = false;
}

void TF_ProgramacaoOrdemProducao::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    // While this flag is set, DBPlanner2ItemSelect ignores the selection changes caused by the
    // reload.
    vAbrindoQuery = true;
    // The flag always comes down, also when a query fails (the error still reaches the handler).
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{vAbrindoQuery};

    // The views over the list (planner, grids, the order editor's header) follow once, when the
    // new rows are in, instead of emptying at the close and filling again at the open.
    MainTable->disableControls();
    try {
        abreLista();
    } catch (...) {
        MainTable->enableControls();
        throw;
    }
    MainTable->enableControls();

    // The planner's month follows the base date after every load.
    ReposicionarCalendario();
    const db::PhaseScope phase("toolbar");
    setarCaptionBotaoFechar(b_fechar);

    const bool industrializada = tipoProcessoLinha() == QLatin1String("I");
    const bool generica = abaGenericaAtiva() && genericaEscolhida_ && !industrializada;
    const int abaProgramada = PageControl1->indexOf(TabProgramada);
    const int abaIndustrializados = PageControl1->indexOf(TabIndustrializados);
    // Non-industrialized line: the planner tab is shown, the industrialized tab hidden, and the
    // end, inputs and close commands are hidden.
    if (!industrializada) {
        {
            const QSignalBlocker block(PageControl1);
            PageControl1->setTabVisible(abaProgramada, true);
            PageControl1->setTabVisible(abaIndustrializados, false);
        }
        // The generic tab stays while it is shown and chosen.
        setActiveTab(generica ? TabGenerica : TabProgramada);
        B_Encerrar->hide();
        B_Insumos->hide();
        b_fechar->hide();
        DBWeekSource1->setActive(true);
    } else {
        {
            const QSignalBlocker block(PageControl1);
            PageControl1->setTabVisible(abaIndustrializados, true);
        }
        setActiveTab(TabIndustrializados);
        {
            const QSignalBlocker block(PageControl1);
            PageControl1->setTabVisible(abaProgramada, false);
        }
        B_Encerrar->show();
        B_Insumos->show();
        b_fechar->show();
        // Shift columns show only when the line uses shifts and that shift exists, as
        // AjustaQntdTurnos recorded it.
        const int turno = cxGrid2DBBandedTableView1->model()->columnOfField(QStringLiteral("TURNO1"));
        const bool usaTurno = Q_Empresa->fieldByName(QStringLiteral("UTILIZA_TURNO_PRODUCAO")).asInteger() == 1;
        for (int i = 0; i < 4; ++i)
            cxGrid2DBBandedTableView1->model()->setColumnVisible(turno + i, usaTurno && turnoExiste_[size_t(i)]);
        DBWeekSource1->setActive(false);
        cxGrid2DBBandedTableView1->expandAll();
        if (!MainTable->isEmpty()) MainTable->edit();
        // End, inputs and close need an order row; a mother row or an empty list disables them.
        // Release further needs marks, as liberarPermitido checks.
        const bool naoMae = !MainTable->isEmpty() && MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() == 0;
        habilitaComando(B_Insumos, naoMae);
        habilitaComando(B_Encerrar, naoMae);
        habilitaComando(b_fechar, naoMae);
        habilitaComando(btnLiberarOP, liberarPermitido());
    }
    btnLiberarOP->setVisible(abaIndustrializadosAtiva());
    OrganizaBotoes(ToolBar1);
}

void TF_ProgramacaoOrdemProducao::abreLista()
{
    const db::PhaseScope phase("fetch");
    MainTable->close();
    const bool industrializada = tipoProcessoLinha() == QLatin1String("I");
    // The generic list while the user has the generic tab chosen; an industrialized line always
    // shows its own tab, with the scheduled orders of the period.
    const bool generica = abaGenericaAtiva() && genericaEscolhida_ && !industrializada;
    // The situation is always bound, but only the generic branches ('G') read it.
    MainTable->paramByName(QStringLiteral("SITUACAO")).setAsString(situacaoEscolhida());
    MainTable->paramByName(QStringLiteral("TIPO")).setAsString(generica ? QStringLiteral("G") : QStringLiteral("P"));
    // Only the date parameters of the shown view are refreshed. An empty date binds null, and
    // every date comparison against null matches nothing, so that view lists no rows.
    if (!industrializada) {
        MainTable->paramByName(QStringLiteral("DATA_BASE")).setValue(
            cxDatePeriodo->isEmpty() ? db::Variant() : db::Variant(QDateTime(cxDatePeriodo->value(), QTime(0, 0))));
    } else {
        MainTable->paramByName(QStringLiteral("DATA_INICIO")).setValue(
            edtDataInicio->isEmpty() ? db::Variant() : db::Variant(QDateTime(edtDataInicio->value(), QTime(0, 0))));
        MainTable->paramByName(QStringLiteral("DATA_FINAL")).setValue(
            edtDataFinal->isEmpty() ? db::Variant() : db::Variant(QDateTime(edtDataFinal->value(), QTime(0, 0))));
    }
    // No permitted line: no line matches.
    MainTable->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(
        Q_Empresa->active() && !Q_Empresa->isEmpty() ? Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value()
                                                     : db::Variant(-1));
    // Only the lines the planner shows fill it.
    DBWeekSource1->setActive(!industrializada);
    MainTable->open();
}

void TF_ProgramacaoOrdemProducao::PageControl1Change()
{
    // Records whether the user picked the generic tab. abreLista loads generic orders only while
    // this choice holds.
    genericaEscolhida_ = PageControl1->currentWidget() == TabGenerica;
    B_LocalizaClick();
}

void TF_ProgramacaoOrdemProducao::DBLookupComboBox1CloseUp()
{
    const db::Variant linha = DBLookupComboBox1->keyValue();
    // A null key means nothing was chosen, so the list is not reloaded.
    if (linha.isNull()) return;
    // Moving Q_Empresa is what changes the line: its current row drives the parameters, tabs and
    // commands of the reload.
    Q_Empresa->locate(QStringLiteral("ID_LINHA_PRODUCAO"), linha);
    B_LocalizaClick();
}

void TF_ProgramacaoOrdemProducao::RadioButton1Click()
{
    B_LocalizaClick();
}

void TF_ProgramacaoOrdemProducao::RadioButton2Click()
{
    B_LocalizaClick();
}

void TF_ProgramacaoOrdemProducao::RadioButton3Click()
{
    B_LocalizaClick();
}

void TF_ProgramacaoOrdemProducao::Localiza1Click()
{
    // Goes through the button's click, so the base's handling and its enabling apply just as for a
    // direct click.
    B_Localiza->click();
}

QString TF_ProgramacaoOrdemProducao::situacaoEscolhida() const
{
    // With neither other button checked the situation is 'A', which matches RadioButton1, checked
    // at creation.
    if (RadioButton2->isChecked()) return QStringLiteral("C");
    if (RadioButton3->isChecked()) return QStringLiteral("P");
    return QStringLiteral("A");
}

bool TF_ProgramacaoOrdemProducao::abaGenericaAtiva() const
{
    // The generic tab counts as active only while it is both current and visible; FormShow hides
    // it when generic orders are not used.
    return PageControl1->currentWidget() == TabGenerica && PageControl1->isTabVisible(PageControl1->indexOf(TabGenerica));
}

bool TF_ProgramacaoOrdemProducao::abaIndustrializadosAtiva() const
{
    return PageControl1->currentWidget() == TabIndustrializados;
}

QString TF_ProgramacaoOrdemProducao::tipoProcessoLinha() const
{
    // Returns an empty string without an open line row, so callers comparing with "I" treat this
    // case as not industrialized.
    if (!Q_Empresa->active() || Q_Empresa->isEmpty()) return {};
    return Q_Empresa->fieldByName(QStringLiteral("TIPO_PROCESSO")).asString();
}

void TF_ProgramacaoOrdemProducao::setActiveTab(QWidget* tab)
{
    // The flag keeps the currentChanged handler from treating this programmatic change as the
    // user's choice.
    mudandoAba_ = true;
    PageControl1->setCurrentWidget(tab);
    mudandoAba_ = false;
}

// --- the list query ------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducao::MainTableAfterOpen()
{
    const db::PhaseScope phase("toolbar");
    TF_EntryGrid5::MainTableAfterOpen();
    auto format = [this](const char* field, const char* fmt) {
        if (db::Field* f = MainTable->findField(QString::fromUtf8(field))) f->setDisplayFormat(QString::fromUtf8(fmt));
    };
    // Display formats are set after each open: quantities are whole numbers with separators,
    // weights have three decimals.
    format("QUANTIDADE", ",0");
    format("PESO_MEDIO", ",0.000");
    format("PESO_TOTAL", ",0.000");
    format("PESO_LIQUIDO", ",0.000");
    cxGrid2DBBandedTableView1->expandAll();
    // A fresh result has every mark at 0, so the selection lists are emptied to match.
    OPsSelecionadas = {};
    CaptionsLiberacao = {};
    // An empty result produces no scroll, so the per-row enabling is applied here directly: every
    // row command ends up disabled.
    if (MainTable->isEmpty()) MainTableAfterScroll(); // no record to scroll to: nothing applies
}

void TF_ProgramacaoOrdemProducao::MainTableAfterScroll()
{
    const db::PhaseScope phase("toolbar");
    // With no marks, the release caption follows the current row: "undo" for a released order,
    // "release" otherwise. Once orders are marked, the caption stays as the marks set it.
    if (OPsSelecionadas.isEmpty())
        aplicaCaptionLiberar(!MainTable->isEmpty() && MainTable->fieldByName(QStringLiteral("LIBERADO")).asInteger() != 0);
    // Copy, print, inputs, end and close need an order row; a mother row or an empty list disables
    // them.
    const bool naoMae = !MainTable->isEmpty() && MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() == 0;
    habilitaComando(b_copiar, naoMae);
    habilitaComando(B_Print, naoMae);
    habilitaComando(B_Insumos, naoMae);
    habilitaComando(B_Encerrar, naoMae);
    habilitaComando(b_fechar, naoMae);
    habilitaComando(btnLiberarOP, liberarPermitido());
}

void TF_ProgramacaoOrdemProducao::DS_MainTableStateChange()
{
    // The line of an order being edited stays as it is; a new order chooses its line.
    const bool emEdicao = MainTable->state() == db::Query::State::Edit;
    if (DBEdit6) DBEdit6->setReadOnly(emEdicao);
    if (b_linha) b_linha->setEnabled(!emEdicao);
}

bool TF_ProgramacaoOrdemProducao::VerificaProducao()
{
    // Runs the produced-quantity query for the current row's order. The result is true only when
    // that order has produced something (more than 0).
    qryQtde_Produzida->close();
    qryQtde_Produzida->paramByName(QStringLiteral("id_tabela_pcp"))
        .setValue(MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
    qryQtde_Produzida->open();
    return qryQtde_Produzida->fieldByName(QStringLiteral("QTDE_PRODUZIDA")).asFloat() > 0;
}

bool TF_ProgramacaoOrdemProducao::VerificaItensPC()
{
    // True when the current order has at least one item in situation 'C' or 'P'.
    return MainTable->database()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM OLVEN_PCP.ITEM_TABELA_PCP "
                                      "WHERE ID_TABELA_PCP = :ID_TABELA_PCP AND SITUACAO IN ('C', 'P')"),
                       {{QStringLiteral("ID_TABELA_PCP"), MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value()}})
               .toInt() > 0;
}

// --- toolbar state -------------------------------------------------------------------------------

bool TF_ProgramacaoOrdemProducao::comandoDisponivel(const QAbstractButton* button) const
{
    // The listing, the copy (up to its dialog), the end, the close/reopen, the release, the inputs'
    // checks and the theoretical consumption are the commands of these buttons this build
    // carries; the mother order comes with its editor.
    return button == B_Print || button == b_copiar || button == B_Encerrar || button == b_fechar || button == btnLiberarOP
           || button == B_Insumos || button == SpeedButton1;
}

bool TF_ProgramacaoOrdemProducao::comandoPermitido(const QAbstractButton* button) const
{
    // Returns the permission that habilitaComando last stored. A button never passed there has no
    // property, so it reads as false.
    return button->property("permitido").toBool();
}

void TF_ProgramacaoOrdemProducao::habilitaComando(ui::ToolButton* button, bool allowed)
{
    // The permission is stored apart from the enabled state. A command this build does not carry
    // stays disabled, but its permission is still recorded.
    button->setProperty("permitido", allowed);
    if (button == B_Print) {
        // the browse base's rule: only a visible print button follows the list
        if (B_Print->isVisibleTo(this)) B_Print->setEnabled(allowed && MainTable->active() && !MainTable->isEmpty());
        Imprime1->setEnabled(B_Print->isEnabled());
        return;
    }
    button->setEnabled(allowed && comandoDisponivel(button));
}

void TF_ProgramacaoOrdemProducao::setarCaptionBotaoFechar(QAbstractButton* pFechar)
{
    // Without a partial-closing line and without an order row, the caption stays "Fechar".
    auto estado = EstadoFechar::Fechar;
    const bool temOrdem = MainTable->active() && !MainTable->isEmpty()
        && MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() == 0;
    if (Q_Empresa->active() && !Q_Empresa->isEmpty()
        && Q_Empresa->fieldByName(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO")).asInteger() == 1) {
        Q_StatusEncerramentoParcial->close();
        Q_StatusEncerramentoParcial->paramByName(QStringLiteral("id_tabela_pcp"))
            .setValue(temOrdem ? MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value() : db::Variant());
        Q_StatusEncerramentoParcial->open();
        // Cases of the newest closing record: none means partial close. Type 'E' gives partial
        // reopen when it has a closing date, partial close otherwise. Type 'F' gives reopen when
        // closed, close otherwise. Any other type gives reopen. Example: type 'E' with
        // DATA_FECHAMENTO set gives ReabrirParcial.
        if (Q_StatusEncerramentoParcial->isEmpty()) {
            estado = EstadoFechar::FecharParcial;
        } else {
            const QString tipo = Q_StatusEncerramentoParcial->fieldByName(QStringLiteral("TIPO_ENCERRAMENTO")).asString();
            const bool fechada = !Q_StatusEncerramentoParcial->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull();
            if (tipo == QLatin1String("E")) estado = fechada ? EstadoFechar::ReabrirParcial : EstadoFechar::FecharParcial;
            else if (tipo != QLatin1String("F")) estado = EstadoFechar::Reabrir;
            else estado = fechada ? EstadoFechar::Reabrir : EstadoFechar::Fechar;
        }
    } else if (temOrdem) {
        // On lines without partial closing the row's own DATA_FECHAMENTO decides between close and
        // reopen.
        estado = MainTable->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull() ? EstadoFechar::Fechar
                                                                                    : EstadoFechar::Reabrir;
    }
    setEstadoFechar(pFechar, estado);
}

TF_ProgramacaoOrdemProducao::EstadoFechar TF_ProgramacaoOrdemProducao::estadoFechar(const QAbstractButton* button) const
{
    // The state of b_fechar lives in estadoFechar_. Any other button keeps it in a dynamic
    // property, and a button without one reads as "Fechar".
    if (button == b_fechar) return estadoFechar_;
    const QVariant estado = button ? button->property("estadoFechar") : QVariant();
    return estado.isValid() ? EstadoFechar(estado.toInt()) : EstadoFechar::Fechar;
}

void TF_ProgramacaoOrdemProducao::setEstadoFechar(QAbstractButton* button, EstadoFechar estado)
{
    if (!button) return;
    if (button == b_fechar) {
        estadoFechar_ = estado;
        aplicaCaptionFechar();
        return;
    }
    // The array is indexed by the enum value, so the enum must keep the order Fechar, Reabrir,
    // FecharParcial, ReabrirParcial.
    static const char* const nomes[] = {"FECHAR", "REABRIR", "FECHAR_PARCIAL", "REABRIR_PARCIAL"};
    button->setProperty("estadoFechar", int(estado));
    // The caption is looked up by key in the current language. Unlike b_fechar, such a button is
    // not re-captioned after a language change.
    button->setText(siLang_F_EntryGrid5->str(QString::fromLatin1(nomes[int(estado)])));
}

// --- end, close and reopen -----------------------------------------------------------------------

void TF_ProgramacaoOrdemProducao::b_fecharClick()
{
    FechamentoOrdens->b_fecharClick();
}

void TF_ProgramacaoOrdemProducao::B_EncerrarClick()
{
    FechamentoOrdens->B_EncerrarClick();
}

void TF_ProgramacaoOrdemProducao::FecharReabrirOP(const QString& operacao, QAbstractButton* btnFechar)
{
    FechamentoOrdens->FecharReabrirOP(operacao, btnFechar);
}

bool TF_ProgramacaoOrdemProducao::FecharReabrirOPOriginal(const QString& operacao, QAbstractButton* btnFechar)
{
    return FechamentoOrdens->FecharReabrirOPOriginal(operacao, btnFechar);
}

bool TF_ProgramacaoOrdemProducao::EncerrarReabrirOP(double vId_Tabela_PCP, const QDate& vDataEncerramentoOP)
{
    return FechamentoOrdens->EncerrarReabrirOP(vId_Tabela_PCP, vDataEncerramentoOP);
}

bool TF_ProgramacaoOrdemProducao::encerrarReatiavarOP(const QString& operacao, QAbstractButton* btnFechar)
{
    // Only the step result Feito counts as success; every other step result gives false.
    return FechamentoOrdens->encerrarReatiavarOP(operacao, btnFechar) == TFechamentoOrdens::Passo::Feito;
}

bool TF_ProgramacaoOrdemProducao::OPEncerrada(double vIdTabelaPCP)
{
    return FechamentoOrdens->OPEncerrada(vIdTabelaPCP);
}

// --- marks, release, weighing, mother order, inputs ----------------------------------------------

void TF_ProgramacaoOrdemProducao::SelecionarOP(int valor)
{
    AbaIndustrializados->SelecionarOP(valor);
}

void TF_ProgramacaoOrdemProducao::btnLiberarOPClick()
{
    LiberacaoAtivacao->btnLiberarOPClick();
}

void TF_ProgramacaoOrdemProducao::AtivaDesativaEntrada(double vValor, const QString& vMotivo)
{
    LiberacaoAtivacao->AtivaDesativaEntrada(vValor, vMotivo);
}

void TF_ProgramacaoOrdemProducao::AtivaDesativaSaida(double vValor, const QString& vMotivo)
{
    LiberacaoAtivacao->AtivaDesativaSaida(vValor, vMotivo);
}

void TF_ProgramacaoOrdemProducao::btnOPMaeClick()
{
    LiberacaoAtivacao->btnOPMaeClick();
}

void TF_ProgramacaoOrdemProducao::Q_TabelaMaeAfterInsert()
{
    LiberacaoAtivacao->Q_TabelaMaeAfterInsert();
}

void TF_ProgramacaoOrdemProducao::Q_TabelaMaeAfterPost()
{
    LiberacaoAtivacao->Q_TabelaMaeAfterPost();
}

void TF_ProgramacaoOrdemProducao::B_InsumosClick()
{
    LiberacaoAtivacao->B_InsumosClick();
}

void TF_ProgramacaoOrdemProducao::SpeedButton1Click()
{
    LiberacaoAtivacao->SpeedButton1Click();
}

bool TF_ProgramacaoOrdemProducao::liberarPermitido() const
{
    // Release needs at least one marked order and a current row that is an order, not a mother
    // order.
    return !OPsSelecionadas.isEmpty() && MainTable->active() && !MainTable->isEmpty()
           && MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() == 0;
}

void TF_ProgramacaoOrdemProducao::aplicaCaptionFechar()
{
    static const char* const nomes[] = {"FECHAR", "REABRIR", "FECHAR_PARCIAL", "REABRIR_PARCIAL"};
    // Indexed by estadoFechar_ with the same key order as in setEstadoFechar.
    b_fechar->setText(siLang_F_EntryGrid5->str(QString::fromLatin1(nomes[int(estadoFechar_)])));
}

void TF_ProgramacaoOrdemProducao::aplicaCaptionLiberar(bool desfazer)
{
    // The mode is remembered so that the translator's re-caption after a language change keeps
    // "undo" or "release".
    liberarDesfaz_ = desfazer;
    btnLiberarOP->setText(siLang_F_EntryGrid5->str(desfazer ? QStringLiteral("DESFAZER_LIBERACAO") : QStringLiteral("LIBERAR")));
}

void TF_ProgramacaoOrdemProducao::AjustaQntdTurnos()
{
    const db::Result r = MainTable->database().exec(
        QStringLiteral("SELECT ID_TURNO_PRODUCAO FROM OLVEN_PCP.TURNO_PRODUCAO ORDER BY ID_TURNO_PRODUCAO"));
    // Only shift ids 1 to 4 set a column; other ids are ignored. Example: shifts 1, 2 and 5 show
    // the columns 1o. and 2o. only.
    turnoExiste_.fill(false);
    for (int i = 0; i < r.rowCount(); ++i) {
        const qint64 id = r.value(i, 0).toInt();
        if (id >= 1 && id <= 4) turnoExiste_[size_t(id - 1)] = true;
    }
    const int turno = cxGrid2DBBandedTableView1->model()->columnOfField(QStringLiteral("TURNO1"));
    for (int i = 0; i < 4; ++i) cxGrid2DBBandedTableView1->model()->setColumnVisible(turno + i, turnoExiste_[size_t(i)]);
}

// --- planner -------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducao::ReposicionarCalendario()
{
    // Without a base date the planner keeps the month and column it has.
    if (cxDatePeriodo->isEmpty()) return;
    const db::PhaseScope phase("calendar");
    // All values are read from the month before the base date: month, year, weekday of its first
    // day (DOW plus 1, so Sunday gives 1), its last day, and the day number of the base date.
    const db::Result r = MainTable->database().exec(QStringLiteral(
        "SELECT EXTRACT(MONTH FROM OLVEN.ADD_MONTHS(:DATA, -1)) AS MES, "
        "       EXTRACT(YEAR FROM OLVEN.ADD_MONTHS(:DATA, -1)) AS ANO, "
        "       EXTRACT(DOW FROM DATE_TRUNC('month', OLVEN.ADD_MONTHS(:DATA, -1))) + 1 AS DIA_SEMANA, "
        "       EXTRACT(DAY FROM DATE_TRUNC('month', OLVEN.ADD_MONTHS(:DATA, -1)) + INTERVAL '1 month' "
        "                        - INTERVAL '1 day') AS ULTIMO_DIA, "
        "       EXTRACT(DAY FROM CAST(:DATA AS TIMESTAMP)) AS DIA"),
        {{QStringLiteral("DATA"), QDateTime(cxDatePeriodo->value(), QTime(0, 0))}});
    const int mes = int(r.value(0, 0).toInt());
    const int ano = int(r.value(0, 1).toInt());
    const int w = int(r.value(0, 2).toInt());
    const int l = int(r.value(0, 3).toInt());
    const int a = int(r.value(0, 4).toInt());
    // The planner starts at that earlier month. Rows of non-industrialized lines reach from one
    // month before the base date to one month after it.
    DBWeekSource1->setMonth(ano, mes);
    // Example: a previous month of 30 days whose first day is a Tuesday (w = 3) and base day 10
    // give 30 + 10 + 3 - 3 = 40. With w = 1 the same month gives 30 + 10 + 1 + 4 = 45, and with w
    // = 2 it gives 30 + 10 - 1 = 39.
    const int coluna = w == 1 ? l + a + w + 4 : (w == 2 ? l + a - 1 : l + a + w - 3);
    DBPlanner2->setFirstVisibleColumn(coluna);
}

void TF_ProgramacaoOrdemProducao::DBWeekSource1FieldsToItem(const db::RowView& row, ui::PlannerItem& item)
{
    // Every item takes one of two shared fonts (a font changed item by item would copy its data
    // for each item).
    if (!(item.font == fontesItem_.base)) {
        fontesItem_.base = item.font;
        fontesItem_.negrito = item.font;
        fontesItem_.negrito.setPointSize(7);
        fontesItem_.negrito.setBold(true);
        fontesItem_.normal = fontesItem_.negrito;
        fontesItem_.normal.setBold(false);
    }
    item.font = fontesItem_.negrito;
    // The cached field slots in camposItem_ are filled on first use and reused for every item.
    if (valorCampo(row, camposItem_.tabelaMae, "TABELA_MAE").toInt() != 0) {
        // Mother orders are moved with their own editor, never by dragging.
        item.fontColor = corFonteMae;
        item.readOnly = true;
        return;
    }
    // An unreleased order gets only the grey font. No background and no situation colour apply.
    if (valorCampo(row, camposItem_.liberado, "LIBERADO").toInt() == 0) {
        item.fontColor = corFonteNaoLiberada;
        return;
    }
    // Released orders: yellow with bold text until PROCESSADO is 1, then green with regular text.
    if (valorCampo(row, camposItem_.processado, "PROCESSADO").toInt() != 1) {
        item.color = corLiberada;
    } else {
        item.color = corProcessada;
        item.font = fontesItem_.normal;
    }
    // A closed order shows green whatever its situation.
    if (!valorCampo(row, camposItem_.dataFechamento, "DATA_FECHAMENTO").isNull()) {
        item.fontColor = corVerde;
        return;
    }
    const QString situacao = valorCampo(row, camposItem_.situacao, "SITUACAO").toString();
    // Situations other than 'A', 'C' and 'P' keep the item's default font colour.
    if (situacao == QLatin1String("A")) item.fontColor = corAzul;
    else if (situacao == QLatin1String("C")) item.fontColor = corPreta;
    else if (situacao == QLatin1String("P")) item.fontColor = corVermelha;
}

void TF_ProgramacaoOrdemProducao::DBPlanner2ItemSelect(int)
{
    // During a reload the planner reselects items; the close caption is set once by
    // B_LocalizaClick instead.
    if (vAbrindoQuery) return;
    setarCaptionBotaoFechar(b_fechar);
}

void TF_ProgramacaoOrdemProducao::DBPlanner2ItemDblClick(int)
{
    // Opens the order through B_Altera, and only when it is enabled, so the base's permission
    // rules decide.
    if (B_Altera->isEnabled()) B_Altera->click();
}

bool TF_ProgramacaoOrdemProducao::DBPlanner2ItemMove(const ui::PlannerItem& item, const QDate& date, int)
{
    // Mother items are read-only and are refused, as is a drop on an empty list.
    if (item.readOnly || MainTable->isEmpty()) return false;
    MainTable->edit();
    try {
        // The order takes midnight of the day it was dropped on. The post runs
        // MainTableBeforePost, which recomputes CAMPO_RESOURCE, and then MainTableAfterPost, which
        // writes the row.
        MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).setAsDateTime(QDateTime(date, QTime(0, 0)));
        MainTable->post();
    } catch (...) {
        // A refused or failed move leaves the order as it was.
        if (MainTable->state() != db::Query::State::Browse) MainTable->cancel();
        if (MainTable->updatesPending()) MainTable->revertRecord();
        throw;
    }
    return true;
}

// --- generic grid --------------------------------------------------------------------------------

QColor TF_ProgramacaoOrdemProducao::cxGrid1DBTableView1CustomDrawCell(const db::RowView& row) const
{
    // Blue for 'A', black for 'C', red for any other situation, including 'P'.
    const QString situacao = row.value(QStringLiteral("SITUACAO")).toString();
    if (situacao == QLatin1String("A")) return corAzul;
    if (situacao == QLatin1String("C")) return corPreta;
    return corVermelha;
}

void TF_ProgramacaoOrdemProducao::cxGrid1DBTableView1DblClick()
{
    // Same path as a planner double-click: through B_Altera, when enabled.
    if (B_Altera->isEnabled()) B_Altera->click();
}

// --- rows posted by the list ---------------------------------------------------------------------

void TF_ProgramacaoOrdemProducao::MainTableBeforePost()
{
    db::Database& base = MainTable->database();
    auto campo = [this](const char* nome) -> db::Field& { return MainTable->fieldByName(QString::fromUtf8(nome)); };
    // A failed check shows its message and cancels the post silently; the row stays as edited.
    auto recusa = [](const QString& mensagem, ui::MsgType tipo = ui::MsgType::Error) {
        ui::MessageDlg(mensagem, tipo, ui::Button::Ok);
        throw ui::Abort();
    };
    TF_ProgramacaoOrdemProducaoDetalhe* editor = F_ProgramacaoOrdemProducaoDetalhe;
    // "In the editor" means the order editor is visible. Several family checks below apply only
    // then.
    const bool editorAberto = editor && editor->isVisible();
    // Outside the order editor, a post that changes only what the list keeps for itself or
    // writes with its own statements (the marks, the weighing boxes, the consumption
    // finalization, the release) writes nothing and checks nothing of the order. A post that
    // changes nothing at all is checked as any other.
    if (!editorAberto && MainTable->state() == db::Query::State::Edit) {
        static const QSet<QString> daLista{QStringLiteral("SELECIONADO"), QStringLiteral("ATIVA_ENTRADA"),
                                           QStringLiteral("ATIVA_SAIDA"), QStringLiteral("DATA_FINALIZACAO_CONSUMO"),
                                           QStringLiteral("LIBERADO"), QStringLiteral("DATA_LIBERADO"),
                                           QStringLiteral("USUARIO_LIBERADO")};
        bool daOrdem = false, soDaLista = false;
        // Calculated fields and unchanged values are skipped, and the loop stops at the first
        // changed order field. Example: only SELECIONADO changed gives soDaLista true and daOrdem
        // false, so no check or lookup runs. SELECIONADO and DESCRICAO changed gives daOrdem true,
        // so every check runs.
        for (int i = 0; i < MainTable->fieldCount() && !daOrdem; ++i) {
            const db::Field& f = MainTable->field(i);
            if (f.isCalculated() || f.value() == f.oldValue()) continue;
            // Names are compared in upper case, so a field named in another case still counts as
            // list-only.
            if (daLista.contains(f.fieldName().toUpper())) soDaLista = true;
            else daOrdem = true;
        }
        if (soDaLista && !daOrdem) return;
    }
    const bool inserindo = MainTable->state() == db::Query::State::Insert;
    const bool editando = MainTable->state() == db::Query::State::Edit;
    const QString semFamilia = S("ATENÇÃO: É necessário informar a família !");

    // The family: required in the editor for a new order and for an order that still has none.
    db::Field& codigoFamilia = campo("CODIGO_FAMILIA");
    const bool familiaVazia = codigoFamilia.value().isNullOrEmpty();
    // In the editor, a new order needs a family, and so does an edited order whose family code is
    // empty and unchanged.
    if (inserindo && familiaVazia && editorAberto) recusa(semFamilia);
    if (editando && familiaVazia && editorAberto && codigoFamilia.value() == codigoFamilia.oldValue()) recusa(semFamilia);
    // ID_FAMILIA is looked up from the family code on every post, so it always follows the code
    // shown.
    campo("ID_FAMILIA").setValue(BuscaCampo(QStringLiteral("olven_pcp.familia"), QStringLiteral("id_familia"),
                                            QStringLiteral("codigo_familia"), {}, codigoFamilia.value()));
    if (editor) editor->situacao_atual = campo("SITUACAO").asString();
    // Orders of 'T' lines need a family even outside the editor. The check reads the row's process
    // type as it stands before the line lookup below.
    if (campo("TIPO_PROCESSO").asString() == QLatin1String("T") && familiaVazia) recusa(semFamilia);

    // The order's line decides its type, company and origin; a deactivated line takes no order.
    const db::Result linha = base.exec(QStringLiteral("/*PRG# 7173*/ SELECT DESCRICAO, TIPO_PROCESSO, CODIGO_EMPRESA, ATIVA "
                                                      "FROM OLVEN_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :ID"),
                                       {{QStringLiteral("ID"), campo("ID_LINHA_PRODUCAO").value()}});
    // No line row, or a line with ATIVA 0, refuses the post.
    if (linha.rowCount() == 0 || linha.value(0, 3).toInt() == 0)
        recusa(S("ATENÇÃO: A linha de produção informada está desativada !"));
    const QString tipo = linha.value(0, 1).toString();
    campo("TIPO_PROCESSO").setValue(tipo);
    campo("CODIGO_EMPRESA").setValue(linha.value(0, 2));
    campo("CODIGO_EMPRESA_LINHA").setValue(linha.value(0, 2));
    if (!tipo.isEmpty()) {
        // Origin follows the line's type, with 'D' stored as 'P'. Example: a 'M' line gives ORIGEM
        // 'M' and the description "Miúdos".
        campo("ORIGEM").setAsString(tipo == QLatin1String("D") ? QStringLiteral("P") : tipo);
        static const QHash<QString, QString> tipos{{"D", S("Desossa")}, {"M", S("Miúdos")}, {"T", S("Tendal")},
                                                   {"E", S("Embutidos")}, {"I", S("Industrializado")}};
        campo("DESC_TIPO_PROCESSO").setValue(tipos.value(tipo));
        static const QHash<QString, QString> situacoes{{"A", S("Ativa")}, {"C", S("Concluida")}, {"P", S("Pausa")},
                                                       {"W", S("Ag.Aprovação")}, {"X", S("Cancelado")}};
        // An unknown situation letter gives an empty description, the default of QHash::value.
        campo("DESCRICAO_SITUACAO").setValue(situacoes.value(campo("SITUACAO").asString()));
    }

    const bool usaGenerica = Q_Parametros->active() && !Q_Parametros->isEmpty()
                             && Q_Parametros->fieldByName(QStringLiteral("USA_ORDEM_PRODUCAO_GENERICA")).asInteger() == 1;
    // Without generic orders every order needs a programming date. With them an order may stay
    // unscheduled and appear in the generic list.
    if (!usaGenerica && campo("DATA_PROGRAMACAO").isNull())
        recusa(S("ATENÇÃO: É necessário informar a data de programação !"));

    // The planner position: the other orders of that day come first.
    campo("CAMPO_RESOURCE").setValue(
        base.scalar(QStringLiteral("/*PRG# 7184*/ SELECT COUNT(*) FROM OLVEN_PCP.TABELA_PCP "
                                   "WHERE DATA_PROGRAMACAO = :DATA AND ID_TABELA_PCP <> :ID"),
                    {{QStringLiteral("DATA"), campo("DATA_PROGRAMACAO").value()},
                     {QStringLiteral("ID"), campo("ID_TABELA_PCP").value()}}));
    // Same four-line layout as the list query's NUMERO_DESCRICAO_OP, built from the type
    // description set above.
    campo("NUMERO_DESCRICAO_OP").setAsString(QStringLiteral("OP: ") + QString::number(campo("ID_TABELA_PCP").asInteger())
                                             + QStringLiteral("\nProcesso: ") + campo("DESC_TIPO_PROCESSO").asString()
                                             + QStringLiteral("\n\n") + campo("DESCRICAO").asString());

    // The labels' slaughter lot stays mandatory once slaughter lots were weighed for the order.
    db::Field& loteAbate = campo("LOTE_ABATE_ETIQUETA");
    // Only the switch from 1 to 0 on an existing order is checked, and only when slaughter lots
    // are already recorded for it.
    if (editando && loteAbate.asInteger() == 0 && loteAbate.oldValue().toInt() == 1
        && base.exec(QStringLiteral("SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE L "
                                    "JOIN OLVEN_PCP.ORDEM_PRODUCAO O ON O.ID_ORDEM_PRODUCAO = L.ID_ORDEM_PRODUCAO "
                                    "WHERE O.ID_TABELA_PCP = :ID LIMIT 1"),
                     {{QStringLiteral("ID"), campo("ID_TABELA_PCP").value()}})
                   .rowCount()
               > 0) {
        ui::MessageDlg(S("Não é permitido alterar o parâmetro \"Obrigatório Lote Abate nas Etiquetas produzidas\", "
                         "existem Lotes de Abate informados na aba \"Pesagem Matéria-Prima\""),
                       ui::MsgType::Warning, ui::Button::Ok);
        // The flag is put back to 1 before the post is abandoned, so the row keeps the rule's
        // value.
        loteAbate.setValue(1);
        throw ui::Abort();
    }

    // The outside firm of an external processing, by its code; no code, no firm.
    if (campo("CODIGO_ENTIDADE_TERC").asInteger() == 0) {
        campo("ID_ENTIDADE_TERCEIRA").clear();
    } else {
        const db::Variant entidade = BuscaCampo(QStringLiteral("OLVEN_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                                QStringLiteral("CODIGO_ENTIDADE"), {}, campo("CODIGO_ENTIDADE_TERC").value());
        if (entidade.isNull())
            recusa(S("ATENÇÃO: Entidade %1 não cadastrada !").arg(campo("CODIGO_ENTIDADE_TERC").asInteger()),
                   ui::MsgType::Warning);
        campo("ID_ENTIDADE_TERCEIRA").setValue(entidade);
    }

    // Filled only when empty, as on a new row, with the same expression the first branch of the
    // list query uses.
    if (campo("SITUACAO_TABELA_PCP").value().isNullOrEmpty()) {
        campo("SITUACAO_TABELA_PCP").setValue(base.scalar(
            QStringLiteral("SELECT CASE WHEN H.TEXTO = 'Iniciada' AND COALESCE(H.LETRA, ' ') NOT IN ('A', 'E') "
                           "            THEN 'Programada' ELSE H.TEXTO END "
                           "  FROM (SELECT PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(:ID) AS TEXTO, "
                           "               PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(:ID) AS LETRA) H"),
            {{QStringLiteral("ID"), campo("ID_TABELA_PCP").value()}}));
    }

    // The reception the order works on: of the order's company, with its supplier and certificate.
    if (campo("ID_RECEPCAO_PRODUTO").value().isNullOrEmpty()) {
        campo("NOME_FORNECEDOR").clear();
        campo("CERTIFICADO_SANITARIO").clear();
    } else {
        // The reception must belong to the order's company, which the line lookup above has just
        // set. A match copies its supplier name and certificate into the row.
        const db::Result recepcao = base.exec(
            QStringLiteral("/*PRG #7179*/ SELECT E.NOME, R.CERTIFICADO_SANITARIO FROM OLVEN_VEN.RECEPCAO_PRODUTO R "
                           "JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE "
                           "WHERE R.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            {{QStringLiteral("ID_RECEPCAO"), campo("ID_RECEPCAO_PRODUTO").value()},
             {QStringLiteral("CODIGO_EMPRESA"), campo("CODIGO_EMPRESA").value()}});
        if (recepcao.rowCount() == 0) {
            ui::MessageBox(S("Recepção não cadastrada ou não pertence a Empresa da Ordem de Produção!"), S("Atenção"),
                           ui::MsgType::Warning, ui::Button::Ok);
            throw ui::Abort();
        }
        campo("NOME_FORNECEDOR").setValue(recepcao.value(0, 0));
        campo("CERTIFICADO_SANITARIO").setValue(recepcao.value(0, 1));
    }
}

void TF_ProgramacaoOrdemProducao::MainTableAfterInsert()
{
    auto campo = [this](const char* nome) -> db::Field& { return MainTable->fieldByName(QString::fromUtf8(nome)); };
    db::Database& base = MainTable->database();
    const db::Variant linha = Q_Empresa->isEmpty() ? db::Variant() : Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value();
    // The id comes from the order sequence, before the row is posted.
    campo("ID_TABELA_PCP").setAsInteger(qint64(ProximoSequencial(QStringLiteral("olven_pcp.sq_tabela_pcp"))));
    // Company and line come from the current line. With no line both stay null, and the line check
    // in MainTableBeforePost then refuses the post.
    campo("CODIGO_EMPRESA").setValue(Q_Empresa->isEmpty() ? db::Variant()
                                                          : Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    campo("SITUACAO").setAsString(QStringLiteral("A"));
    campo("ID_LINHA_PRODUCAO").setValue(linha);
    const QDateTime agora = DataHoraServidor();
    const QDateTime hoje(agora.date(), QTime(0, 0));
    // The programming date is midnight of the server's day.
    campo("DATA_PROGRAMACAO").setAsDateTime(hoje);
    campo("OPERACAO").setAsString(QStringLiteral("P"));
    campo("LIBERADO").setAsInteger(0);
    // Example: the line's highest priority is 7, so the new order gets 8. A line with no orders
    // gives 1.
    campo("PRIORIDADE").setValue(base.scalar(QStringLiteral("SELECT COALESCE(MAX(PRIORIDADE), 0) + 1 FROM OLVEN_PCP.TABELA_PCP "
                                                            "WHERE ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
                                             {{QStringLiteral("ID_LINHA_PRODUCAO"), linha}}));
    campo("ORIGEM").setAsString(QStringLiteral("P"));
    campo("FINALIZA_ORDEM_AUTOMATICO")
        .setValue(Q_Parametros->isEmpty() ? db::Variant()
                                          : Q_Parametros->fieldByName(QStringLiteral("FINALIZA_ORDEM_AUTOMATICO")).value());
    campo("QUANTIDADE").setAsInteger(0);
    // Opening time is written as text in the day/month/year form the list query delivers for
    // DATA_ABERTURA.
    campo("DATA_ABERTURA").setAsString(agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    for (const char* turno : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"}) campo(turno).setAsInteger(0);
    // Counts the orders programmed at midnight of that day, as a first position value.
    campo("CAMPO_RESOURCE").setValue(base.scalar(QStringLiteral("/*PRG# 7184*/ SELECT COUNT(*) FROM OLVEN_PCP.TABELA_PCP "
                                                                "WHERE DATA_PROGRAMACAO = :DATA"),
                                                 {{QStringLiteral("DATA"), hoje}}));
    // The operation is chosen only while the order is new.
    if (F_ProgramacaoOrdemProducaoDetalhe && F_ProgramacaoOrdemProducaoDetalhe->isVisible())
        F_ProgramacaoOrdemProducaoDetalhe->cxDBRadioGroup1->setEnabled(true);
}

void TF_ProgramacaoOrdemProducao::MainTableAfterPost()
{
    TF_EntryGrid5::MainTableAfterPost();
    TF_ProgramacaoOrdemProducaoDetalhe* editor = F_ProgramacaoOrdemProducaoDetalhe;
    // Once the row is stored, the operation can no longer be chosen in the editor.
    if (editor && editor->isVisible()) editor->cxDBRadioGroup1->setEnabled(false);
    // The order editor's save applies the row and marks it stored itself, after its commit:
    // marked here, a save failing after the post would leave the row looking stored while the
    // database rolled it back, and the next save would write nothing.
    if (editor && editor->gravando()) return;
    try {
        // Sends the cached change through the modify or insert statement. commitUpdates below then
        // marks it stored.
        MainTable->applyUpdates();
    } catch (const db::StaleRecordError&) {
        // Someone else changed the order meanwhile. While the editor shows the row, the error
        // reaches the editor and the list is reopened when it closes; otherwise this change is
        // dropped and the list shows the order as it is now.
        if (editor && editor->isVisible()) throw;
        // The cached change is discarded first, so that reopening the list does not send it again.
        MainTable->cancelUpdates();
        // The list is reopened on the same order, so the user sees its current stored values.
        reabreLista(MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
        ui::MessageDlg(S("A ordem de produção foi alterada por outro usuário depois de lida: a alteração não foi gravada. "
                         "A lista foi atualizada."),
                       ui::MsgType::Warning, ui::Button::Ok);
        throw ui::Abort();
    }
    MainTable->commitUpdates();
}

// --- record commands -----------------------------------------------------------------------------

bool TF_ProgramacaoOrdemProducao::linhaMae() const
{
    // True only for a mother-order row of an open, non-empty list.
    return MainTable->active() && !MainTable->isEmpty()
           && MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0;
}

void TF_ProgramacaoOrdemProducao::reabreLista(const db::Variant& id)
{
    MainTable->close();
    MainTable->open();
    // The search uses TABELA_MAE 0 as well, because a mother order may share its number with an
    // order. A null id leaves the list where the open placed it.
    if (!id.isNull()) MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {id, db::Variant(0)});
}

void TF_ProgramacaoOrdemProducao::reabreSeFalhar(const std::function<void()>& comando, const db::Variant& id)
{
    try {
        comando();
    } catch (...) {
        // Whatever failed, the list shows what the database holds before the error goes on.
        try {
            // Errors of the reopen are swallowed, so the command's own error is the one that goes
            // on.
            reabreLista(id);
        } catch (...) {
        }
        throw;
    }
}

void TF_ProgramacaoOrdemProducao::B_NovoClick()
{
    // Without an id the reopen after a failure does not move to any particular order.
    reabreSeFalhar([this] { F_ProgramacaoOrdemProducaoDetalhe->NovoRegistro(MainTable); });
    // Back on the new order when it was saved, else where the list was.
    reabreLista(MainTable->active() && !MainTable->isEmpty() ? MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value()
                                                              : db::Variant());
}

void TF_ProgramacaoOrdemProducao::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    if (!MainTable->active() || MainTable->isEmpty()) return;
    if (linhaMae()) {
        // Mother rows are edited in their own editor, not the order editor.
        alteraOrdemMae();
        return;
    }
    // The id is read before the editor runs, so the list returns to this order whatever row the
    // editor leaves current.
    const db::Variant id = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    reabreSeFalhar([this] { F_ProgramacaoOrdemProducaoDetalhe->AlteraRegistro(MainTable); }, id);
    reabreLista(id);
}

void TF_ProgramacaoOrdemProducao::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    if (!MainTable->active() || MainTable->isEmpty()) return;
    if (!linhaMae()) {
        reabreSeFalhar([this] { F_ProgramacaoOrdemProducaoDetalhe->ExcluiRegistro(MainTable, true); },
                       MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
        return;
    }
    const db::Variant mae = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value();
    // Deleting a mother order needs a confirmation; its orders stay and lose only their link to
    // it.
    if (ui::MessageDlg(S("Deseja excluir a OP Mãe ") + QString::number(mae.toInt()) + QStringLiteral("?"),
                       ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    excluiOrdemMae(mae);
    reabreLista();
}

void TF_ProgramacaoOrdemProducao::alteraOrdemMae()
{
    const db::Variant mae = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value();
    // The row's list kind ('G' or 'P') is passed to the mother editor.
    const QString tipo = MainTable->fieldByName(QStringLiteral("TIPO")).asString();
    reabreSeFalhar([&] {
        Q_TabelaMae->close();
        Q_TabelaMae->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setValue(mae);
        Q_TabelaMae->open();
        if (Q_TabelaMae->isEmpty()) return; // deleted meanwhile
        F_ProgramacaoOrdemProducaoDetalheMae->vTipo = tipo;
        F_ProgramacaoOrdemProducaoDetalheMae->AlteraRegistro(Q_TabelaMae);
    });
    reabreLista();
    // The search uses TABELA_MAE 1, so the list lands on the mother row and not on an order with
    // the same number.
    MainTable->locate(QStringLiteral("ID_TABELA_PCP_MAE;TABELA_MAE"), {mae, db::Variant(1)});
}

void TF_ProgramacaoOrdemProducao::excluiOrdemMae(const db::Variant& mae)
{
    Q_TabelaMae->close();
    Q_TabelaMae->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setValue(mae);
    Q_TabelaMae->open();
    if (Q_TabelaMae->isEmpty()) return; // deleted meanwhile
    db::Database& base = Q_TabelaMae->database();
    // A transaction is started, committed or rolled back here only when none is already open. An
    // outer transaction stays with its owner.
    const bool propria = !base.inTransaction();
    if (propria) base.startTransaction();
    try {
        // deleteRecord runs Q_TabelaMaeBeforeDelete, which detaches the orders at once inside this
        // transaction. applyUpdates then sends the delete, so a rollback undoes both.
        Q_TabelaMae->deleteRecord();
        Q_TabelaMae->applyUpdates();
        if (propria) base.commit();
    } catch (...) {
        if (propria && base.inTransaction()) {
            try {
                base.rollback();
            } catch (...) {
            }
        }
        // The cached delete is dropped on any failure, so Q_TabelaMae does not send it again
        // later.
        Q_TabelaMae->cancelUpdates();
        throw;
    }
    // Marked stored only after the commit.
    Q_TabelaMae->commitUpdates();
}

void TF_ProgramacaoOrdemProducao::Q_TabelaMaeBeforeDelete()
{
    // Its orders stay, without a mother order.
    Q_TabelaMae->database().exec(
        QStringLiteral("UPDATE OLVEN_PCP.TABELA_PCP SET ID_TABELA_PCP_MAE = NULL WHERE ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE"),
        {{QStringLiteral("ID_TABELA_PCP_MAE"), MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value()}});
}

void TF_ProgramacaoOrdemProducao::b_copiarClick()
{
    QString numero;
    if (PageControl1->currentWidget() == TabProgramada) {
        // The order of the planner's selected item, from its first line ("OP: 123").
        const int item = DBPlanner2->selectedItem();
        if (item >= 0) {
            // Takes the digits of the item's first line. Example: "OP: 123" gives "123". No
            // selected item leaves the text empty, which reads as 0 and shows the message.
            for (const QChar c : DBPlanner2->item(item).text.section(u'\n', 0, 0))
                if (c.isDigit()) numero += c;
        }
        if (numero.toLongLong() == 0) {
            ui::MessageDlg(S("Atenção! \n\nSelecione uma OP Válida..."), ui::MsgType::Error, ui::Button::Ok);
            return;
        }
    }
    if (!MainTable->active() || MainTable->isEmpty()) return;
    // The copy dialog is owned here and freed when the method ends.
    const std::unique_ptr<TF_ProgramacaoOrdemProducaoCopiar> copiar = std::make_unique<TF_ProgramacaoOrdemProducaoCopiar>(this);
    // On the industrialized tab the single-order controls are hidden, because the marked orders
    // are copied instead.
    const bool marcadas = abaIndustrializadosAtiva();
    for (QWidget* w : std::initializer_list<QWidget*>{copiar->EdOrdemOrigem, copiar->Label1, copiar->b_ordem,
                                                      copiar->lbDescricaoOrdem})
        w->setHidden(marcadas);
    if (marcadas) {
        // The orders ticked on the industrialized tab are copied together.
        LimpaClausulaIn(11);
        MainTable->disableControls();
        const db::Bookmark onde = MainTable->bookmark();
        try {
            for (MainTable->first(); !MainTable->eof(); MainTable->next())
                if (MainTable->fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 1)
                    InsereClausulaIn(11, QVariant(MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat()));
        } catch (...) {
            if (MainTable->bookmarkValid(onde)) MainTable->gotoBookmark(onde);
            MainTable->enableControls();
            throw;
        }
        if (MainTable->bookmarkValid(onde)) MainTable->gotoBookmark(onde);
        MainTable->enableControls();
    } else {
        // The source order is the planner's selected item on the planner tab, and the current row
        // elsewhere.
        copiar->EdOrdemOrigem->setValue(PageControl1->currentWidget() == TabProgramada
                                            ? numero.toDouble()
                                            : MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat());
    }
    copiar->lbDescricaoOrdem->setText(MainTable->fieldByName(QStringLiteral("DESCRICAO")).asString());
    // Only a confirmed copy reloads the list, so the new orders appear.
    if (copiar->showModal() == ui::mrOk) reabreLista();
}

} // namespace pcp

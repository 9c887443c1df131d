#include "order/TAbaItensProduzir.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheTara.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TImpressaoEtiqueta.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace pcp {

namespace {

using State = db::Query::State;

// The order's items with everything the tab, the item editor and the checks read of them.
// Items without a sales order are always listed; those with one only when its company is the
// one asked for (:codigo_empresa, 0 for any). Produced quantities count the item's own entries.
// The quantity already scheduled for a sales order is asked once per sales order and product
// (ALOCACAO): items of one order often serve the same one, and each call sums all its items.
const char* const SQL_ITENS = R"SQL(/*PRG# 7174*/
WITH ALOCACAO AS MATERIALIZED (
SELECT K.ID_ORDEM_VENDA, K.SEQUENCIAL_PRODUTO,
       COALESCE(CASE WHEN COALESCE(PE.DISTRIBUI_PRODUCAO_ENCOMENDADA, 0) = 1
                     THEN PKG_ORDEM_VENDA.TOTAL_ALOCADO(K.ID_ORDEM_VENDA, K.SEQUENCIAL_PRODUTO, LO.CODIGO_EMPRESA)
                     ELSE PKG_ORDEM_VENDA.TOTAL_ALOCADO(K.ID_ORDEM_VENDA, K.SEQUENCIAL_PRODUTO, 0) END, 0) TOTAL_ALOCADO,
       COALESCE(CASE WHEN COALESCE(PE.DISTRIBUI_PRODUCAO_ENCOMENDADA, 0) = 1
                     THEN (SELECT SUM(D.QUANTIDADE) FROM OLVEN_VEN.ITEM_DISTRIBUICAO_PRODUCAO D
                            WHERE D.ID_ORDEM_VENDA = K.ID_ORDEM_VENDA AND D.CODIGO_EMPRESA = LO.CODIGO_EMPRESA
                              AND D.SEQUENCIAL_PRODUTO = K.SEQUENCIAL_PRODUTO)
                     ELSE (SELECT SUM(V.QUANTIDADE) FROM OLVEN_VEN.ORDEM_VENDA_ITEM V
                            WHERE V.ID_ORDEM_VENDA = K.ID_ORDEM_VENDA
                              AND V.SEQUENCIAL_PRODUTO = K.SEQUENCIAL_PRODUTO) END, 0) TOTAL_ALOCAR
  FROM (SELECT DISTINCT OV.ID_ORDEM_VENDA, I.SEQUENCIAL_PRODUTO
          FROM OLVEN_PCP.ITEM_TABELA_PCP I
          JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
          JOIN OLVEN_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA)
         WHERE I.ID_TABELA_PCP = :id_tabela_pcp AND I.SEQUENCIAL_PRODUTO IS NOT NULL) K
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LO ON LO.ID_LINHA_PRODUCAO = CAST(:id_linha_producao AS numeric)
  LEFT JOIN OLVEN_VEN.PARAMETRO_EXPORTACAO PE ON PE.CODIGO_EMPRESA = LO.CODIGO_EMPRESA)
SELECT I.ID_ITEM_TABELA_PCP, I.ID_TABELA_PCP, I.ID_PARAMETRO_LOTE, I.CODIGO_EMPRESA, I.ID_IDIOMA, I.ID_LAYOUT_EXP,
       I.SEQUENCIAL_PRODUTO, I.CONTRA_MARCA, I.SITUACAO, I.DATA_PRODUCAO, I.DIAS_CONGELAMENTO, I.LIMITE_MINIMO_PESO,
       I.LIMITE_MAXIMO_PESO, I.TARA_EMBALAGEM, I.PERCENTUAL_VARIACAO_EMBALAGEM, I.TARA_ORDEM_PRODUCAO,
       I.QTD_MINIMA_PECAS, I.QTD_MAXIMA_PECAS, I.QUANTIDADE_CAIXAS_PA, I.QUANTIDADE_PRODUZIR, I.TIPO_UNIDADE_MEDIDA,
       I.VALOR_UNITARIO_DOLAR, I.ESPECIFICACAO_PRODUTO, I.INICIO_PRODUCAO, I.TOLERANCIA, I.RASTREABILIDADE,
       I.DATA_ETIQUETA, I.FORMATO_DATA_ETIQUETA, I.IMPRIME_VALIDADE, I.IMPRIME_DATA_PRODUCAO,
       I.ID_LAYOUT_EXP_REPROCESSO, I.DATA_ABATE, I.SEXO, COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA) ID_ORDEM_VENDA,
       I.PERCENTUAL_DESOSSA, I.OBSERVACAO, I.IMPRIME_RASTREABILIDADE, I.SIF, I.REGISTRO_ROTULO,
       I.FATOR_RASTREABILIDADE_DESOSSA, I.CODIGO_LOGISTICA, I.IMPRIMIR_DATA_ABATE_REPROCESSO, I.ID_LAYOUT_ETQ_INTERNA,
       I.PRIORIDADE_PRODUCAO, I.ID_LAYOUT_EXP_SECUNDARIO, I.ID_LAYOUT_ETQ_INTERNA_SEC,
       COALESCE(I.IMPRIME_ETIQUETA_PALLET, 0) IMPRIME_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET,
       COALESCE(I.UNIDADE_PRODUZIDA_PALLET, 'C') UNIDADE_PRODUZIDA_PALLET,
       COALESCE(I.ENDERECAR_AUTOMATICAMENTE, 0) ENDERECAR_AUTOMATICAMENTE, I.ID_ENDERECO_ALMOXARIFADO, I.ID_PROCESSO,
       I.ID_LAYOUT_ETIQUETA_PALLET, I.GERA_CONSUMO_AUTO_OP_DESTINO, I.ID_LINHA_PRODUCAO_DESTINO, I.ID_PROCESSO_DESTINO,
       I.TURNO1, I.TURNO2, I.TURNO3, I.TURNO4, I.PALLET_DISTINTO, I.DIAS_VALIDADE, I.ID_OV_CONTRA_MARCA_ITEM,
       I.PECAS_PRODUZIDAS, I.ID_TURNO_PRODUCAO,
       COALESCE(LPP.SEQUENCIA, 0) SEQUENCIA_PROCESSO,
       CASE WHEN PR.ID_PROCESSO IS NOT NULL
            THEN concat(lpad(COALESCE(LPP.SEQUENCIA, 0)::text, greatest(2, length(COALESCE(LPP.SEQUENCIA, 0)::text)), '0'),
                        ' - ', PR.DESCRICAO) END PROCESSO,
       PR.DESCRICAO DESCRICAO_PROCESSO,
       CASE I.SITUACAO WHEN 'A' THEN 'Ativo' WHEN 'C' THEN 'Concluído' WHEN 'P' THEN 'Pausa' END DESCRICAO_SITUACAO,
       date_trunc('day', COALESCE(I.DATA_PRODUCAO, I.DATA_ETIQUETA)) DATA_PRODUCAO_ETIQUETA,
       CASE I.TIPO_UNIDADE_MEDIDA WHEN 'U' THEN 'CX' WHEN 'P' THEN 'KG' END UNIDADE_MEDIDA,
       A.TOTAL_ALOCADO, A.TOTAL_ALOCAR, A.TOTAL_ALOCAR - A.TOTAL_ALOCADO SALDO_CONTRATO,
       Q.QUANTIDADE_PRODUZIDA_U, Q.QUANTIDADE_PRODUZIDA_P,
       COALESCE(Q.QUANTIDADE_PRODUZIDA_U, 0) + COALESCE(Q.QUANTIDADE_PRODUZIDA_P, 0) QUANTIDADE_PRODUZIDA,
       (SELECT COUNT(*) FROM OLVEN_PCP.IMPRESSAO_ETIQUETA_INTERNA EI
         WHERE EI.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP) QTDE_ETIQUETA_INTERNA,
       COALESCE(P.EMBALAGEM_INDIVIDUAL, 0) * COALESCE(P.QUANTIDADE_EMBALAGEM, 0) + COALESCE(P.EMBALAGEM_COLETIVA, 0)
         TARA_PRIMARIA,
       COALESCE(EM.PESO, 0) TARA_SECUNDARIA,
       COALESCE(P.TARA_GANCHEIRA, 0) + COALESCE(P.TARA_CARRETILHA, 0) + COALESCE(P.TARA_VARA, 0) TARA_TERCIARIA,
       COALESCE(P.CALCULA_VALIDADE_SOBRE, 'E') CALCULA_VALIDADE_SOBRE,
       COALESCE(P.RENDIMENTO_PADRAO, 0) RENDIMENTO_PRODUTO,
       P.CODIGO_PRODUTO, P.DESCRICAO NOME_PRODUTO, P.FORMA_MOVIMENTACAO, P.MOVIMENTACAO_PRODUCAO,
       LP.DESCRICAO DESCRICAO_LINHA_PRODUTO, G.DESCRICAO DESCRICAO_GRUPO,
       PL.NUMERO_LOTE, PL.DESCRICAO DESCRICAO_LOTE, IDI.DESCRICAO DESCRICAO_IDIOMA,
       LY.DESCRICAO DESCRICAO_LAYOUT, LYR.DESCRICAO DESCRICAO_LAYOUT_REPROCESSO,
       LYI.DESCRICAO DESCRICAO_LAYOUT_ETQ_INTERNA, LYIS.DESCRICAO DESCRICAO_LAYOUT_ETQ_INTERNA_SEC,
       LYS.DESCRICAO DESCRICAO_LAYOUT_SECUNDARIO, LYP.DESCRICAO DESCRICAO_LAYOUT_PALLET,
       EA.BUSCA BUSCA_ENDERECO, EA.DESCRICAO DESCRICAO_ENDERECO, CA.CODIGO_CAMARA, CA.DESCRICAO DESCRICAO_CAMARA,
       LD.DESCRICAO DESCRICAO_LINHA_DESTINO, PD.DESCRICAO DESCRICAO_PROCESSO_DESTINO,
       OV.DESCRICAO DESCRICAO_ORDEM_VENDA, OV.CODIGO_EMPRESA CODIGO_EMPRESA_ORDEM_VENDA,
       DA.EXIGE_CONTROLE_CONTRA_MARCA
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LO ON LO.ID_LINHA_PRODUCAO = CAST(:id_linha_producao AS numeric)
  LEFT JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE
  LEFT JOIN OLVEN_PCP.IDIOMA IDI ON IDI.ID_IDIOMA = I.ID_IDIOMA
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_VEN.LINHA LP ON LP.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
  LEFT JOIN OLVEN_PCP.GRUPO G ON G.ID_GRUPO = P.ID_GRUPO
  LEFT JOIN OLVEN_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = P.ID_EMBALAGEM
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LY ON LY.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LYR ON LYR.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_REPROCESSO
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LYI ON LYI.ID_LAYOUT_EXP = I.ID_LAYOUT_ETQ_INTERNA
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LYIS ON LYIS.ID_LAYOUT_EXP = I.ID_LAYOUT_ETQ_INTERNA_SEC
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LYS ON LYS.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_SECUNDARIO
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LYP ON LYP.ID_LAYOUT_EXP = I.ID_LAYOUT_ETIQUETA_PALLET
  LEFT JOIN OLVEN_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = I.ID_ENDERECO_ALMOXARIFADO
  LEFT JOIN OLVEN_MAT.CAMARA CA ON CA.ID_CAMARA = EA.ID_CAMARA
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = I.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         ON LPP.ID_LINHA_PRODUCAO = LO.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LD ON LD.ID_LINHA_PRODUCAO = I.ID_LINHA_PRODUCAO_DESTINO
  LEFT JOIN OLVEN_PCP.PROCESSO PD ON PD.ID_PROCESSO = I.ID_PROCESSO_DESTINO
  LEFT JOIN OLVEN_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA)
  LEFT JOIN OLVEN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
 LEFT JOIN ALOCACAO AL ON AL.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA AND AL.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 CROSS JOIN LATERAL (
       SELECT COALESCE(AL.TOTAL_ALOCADO, 0) TOTAL_ALOCADO, COALESCE(AL.TOTAL_ALOCAR, 0) TOTAL_ALOCAR) A
 CROSS JOIN LATERAL (
       SELECT CASE WHEN COALESCE(CAST(:tipo_ordem AS varchar(1)), 'P') = 'G' OR I.TIPO_UNIDADE_MEDIDA <> 'U' THEN 0
                   ELSE (SELECT COUNT(*) FROM OLVEN_PCP.LOTE_ENTRADA LE
                          WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1) END QUANTIDADE_PRODUZIDA_U,
              CASE WHEN COALESCE(CAST(:tipo_ordem AS varchar(1)), 'P') = 'G' OR I.TIPO_UNIDADE_MEDIDA <> 'P' THEN 0
                   ELSE (SELECT COALESCE(SUM(LE.PESO), 0) FROM OLVEN_PCP.LOTE_ENTRADA LE
                          WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1) END QUANTIDADE_PRODUZIDA_P) Q
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp
   AND (OV.ID_ORDEM_VENDA IS NULL OR CAST(:codigo_empresa AS numeric) = 0
        OR OV.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric))
 ORDER BY COALESCE(LPP.SEQUENCIA, 0), I.ID_ITEM_TABELA_PCP)SQL";

// The order's stored items, newest first: what a new item copies.
const char* const SQL_VERIFICA_ITEM = R"SQL(/*PRG# 7174*/
SELECT I.ID_ITEM_TABELA_PCP, I.ID_PARAMETRO_LOTE, PL.NUMERO_LOTE, PL.DESCRICAO DESCRICAO_LOTE, I.ID_IDIOMA,
       IDI.DESCRICAO DESCRICAO_IDIOMA, I.ID_LAYOUT_EXP, LY.DESCRICAO DESCRICAO_LAYOUT, I.SEQUENCIAL_PRODUTO,
       P.CODIGO_PRODUTO, P.DESCRICAO NOME_PRODUTO, P.FATOR_RASTREABILIDADE_DESOSSA, I.ID_PROCESSO,
       PR.DESCRICAO DESCRICAO_PROCESSO, I.ID_LAYOUT_ETQ_INTERNA, I.ID_LAYOUT_EXP_SECUNDARIO, I.ID_LAYOUT_ETIQUETA_PALLET
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  LEFT JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE
  LEFT JOIN OLVEN_PCP.IDIOMA IDI ON IDI.ID_IDIOMA = I.ID_IDIOMA
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LY ON LY.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = I.ID_PROCESSO
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp
 ORDER BY I.ID_ITEM_TABELA_PCP DESC)SQL";

const char* const SQL_LOTE = R"SQL(/*PRG# 7180*/
SELECT ID_PARAMETRO_LOTE, NUMERO_LOTE, DESCRICAO, CODIGO_EMPRESA, ORIGEM, OPERACAO, RENDIMENTO, SOBRA_PRODUCAO
  FROM OLVEN_PCP.PARAMETRO_LOTE
 WHERE NUMERO_LOTE = :numero_lote
   AND CODIGO_EMPRESA = :codigo_empresa
   AND (COALESCE(CAST(:operacao AS varchar(2)), '') = '' OR OPERACAO = CAST(:operacao AS varchar(2)))
   AND SOBRA_PRODUCAO = COALESCE(CAST(:sobra AS numeric), 0))SQL";

const char* const SQL_QTD_PRODUZIDA = R"SQL(/*PRG# 7174*/
SELECT COALESCE(SUM(CASE I.TIPO_UNIDADE_MEDIDA
                    WHEN 'U' THEN (SELECT COUNT(*) FROM OLVEN_PCP.LOTE_ENTRADA LE
                                    WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1)
                    WHEN 'P' THEN (SELECT COALESCE(SUM(LE.PESO), 0) FROM OLVEN_PCP.LOTE_ENTRADA LE
                                    WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1)
                    ELSE 0 END), 0) QTDE_PRODUZIDA
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp
   AND I.SEQUENCIAL_PRODUTO = :sequencial_produto)SQL";

// A running row of the order's start/stop history: the order is active in production control.
const char* const SQL_ATIVA_CONTROLE_PRODUCAO = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP
 WHERE ID_TABELA_PCP = :id_tabela_pcp AND SITUACAO = 'A' AND DATA_INICIO IS NOT NULL AND DATA_FIM IS NULL
 LIMIT 1)SQL";

// The group of a process on the order's line, with the lowest groups of the processes of the
// order's raw materials and of its items; the row being checked is left out of its own kind
// (:id_ordem_producao, :id_item_tabela_pcp; null leaves nothing out). No row: the process is
// not one of the line's.
const char* const SQL_GRUPOS_PROCESSO = R"SQL(/*PRG# 7174*/
SELECT LP.AGRUPAR,
       (SELECT MIN(LO.AGRUPAR) FROM OLVEN_PCP.ORDEM_PRODUCAO O
          JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LO
            ON LO.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND LO.ID_PROCESSO = O.ID_PROCESSO
         WHERE O.ID_TABELA_PCP = :id_tabela_pcp
           AND O.ID_ORDEM_PRODUCAO IS DISTINCT FROM CAST(:id_ordem_producao AS numeric)) AGRUPAR_OP,
       (SELECT MIN(LI.AGRUPAR) FROM OLVEN_PCP.ITEM_TABELA_PCP I
          JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LI
            ON LI.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND LI.ID_PROCESSO = I.ID_PROCESSO
         WHERE I.ID_TABELA_PCP = :id_tabela_pcp
           AND I.ID_ITEM_TABELA_PCP IS DISTINCT FROM CAST(:id_item_tabela_pcp AS numeric)) AGRUPAR_ITEM
  FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LP
 WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao AND LP.ID_PROCESSO = :id_processo)SQL";

// A product whose process follows, in its group on the line, a step with automatic exit
// weighing, with the number of raw materials its technical sheet lists. No row: no such step.
const char* const SQL_FICHA_MATERIA_PRIMA = R"SQL(/*PRG# 7174*/
SELECT P.CODIGO_PRODUTO, P.DESCRICAO,
       (SELECT COUNT(*) FROM OLVEN_PCP.FICHA_TECNICA_ITEM FI
         WHERE FI.ID_FICHA_TECNICA = P.ID_FICHA_TECNICA AND FI.ESPECIE = 'M') QTDE_MATERIA_PRIMA
  FROM OLVEN_VEN.PRODUTO P
 WHERE P.SEQUENCIAL_PRODUTO = :sequencial_produto
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LP
                 JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO ANT
                   ON ANT.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND ANT.AGRUPAR = LP.AGRUPAR
                  AND ANT.SEQUENCIA < LP.SEQUENCIA AND ANT.PESAGEM_SAIDA = 'A'
                WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao AND LP.ID_PROCESSO = :id_processo))SQL";

// ---- what the checks before an item is stored read --------------------------------------------------

// The product of the item by its code: what the checks read of it, its material's latest
// blocking (BLOQUEADO 1 when that row blocks) and whether its line is an export line.
const char* const SQL_PRODUTO_ITEM = R"SQL(/*PRG# 7174*/
SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.FORMA_MOVIMENTACAO, P.MOVIMENTACAO_PRODUCAO,
       COALESCE(P.RENDIMENTO_PADRAO, 0) RENDIMENTO_PADRAO, COALESCE(L.PRODUTO_EXPORTACAO, 0) PRODUTO_EXPORTACAO,
       CASE WHEN (SELECT H.TIPO FROM OLVEN_MAT.HISTORICO_BLOQUEIO_MATERIAL H
                   WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                   ORDER BY H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1) = 'B' THEN 1 ELSE 0 END BLOQUEADO
  FROM OLVEN_VEN.PRODUTO P
  LEFT JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
 WHERE P.CODIGO_PRODUTO = :codigo_produto)SQL";

// Another item of the order making the product with the same production priority.
const char* const SQL_PRIORIDADE = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP
 WHERE ID_TABELA_PCP = :id_tabela_pcp AND SEQUENCIAL_PRODUTO = :sequencial_produto
   AND PRIORIDADE_PRODUCAO = :prioridade_producao
   AND ID_ITEM_TABELA_PCP IS DISTINCT FROM CAST(:id_item_tabela_pcp AS numeric)
 LIMIT 1)SQL";

// A blocked address: one in situation B whose latest blocking history row blocks, with the
// reason of that row.
const char* const SQL_ENDERECO_BLOQUEADO = R"SQL(/*PRG# 7174*/
SELECT M.DESCRICAO
  FROM OLVEN_MAT.ENDERECO_ALMOXARIFADO E
  JOIN LATERAL (SELECT H.TIPO, H.ID_MOTIVO_BLOQUEIO_ENDERECO FROM OLVEN_MAT.HISTORICO_BLOQUEIO_ENDERECO H
                 WHERE H.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO
                 ORDER BY H.ID_HISTORICO_BLOQUEIO_ENDERECO DESC LIMIT 1) H ON H.TIPO = 'B'
  LEFT JOIN OLVEN_MAT.MOTIVO_BLOQUEIO_ENDERECO M ON M.ID_MOTIVO_BLOQUEIO_ENDERECO = H.ID_MOTIVO_BLOQUEIO_ENDERECO
 WHERE E.ID_ENDERECO_ALMOXARIFADO = :id_endereco_almoxarifado AND E.SITUACAO = 'B')SQL";

// The label language and whether the product takes it (its production language or its label
// language).
const char* const SQL_IDIOMA_PRODUTO = R"SQL(/*PRG# 7174*/
SELECT (SELECT IDI.DESCRICAO FROM OLVEN_PCP.IDIOMA IDI WHERE IDI.ID_IDIOMA = :id_idioma) DESCRICAO,
       CASE WHEN EXISTS (SELECT 1 FROM OLVEN_VEN.PRODUTO_PCP PP
                          WHERE PP.SEQUENCIAL_PRODUTO = :sequencial_produto AND PP.ID_IDIOMA = :id_idioma)
              OR EXISTS (SELECT 1 FROM OLVEN_VEN.PRODUTO P
                          WHERE P.SEQUENCIAL_PRODUTO = :sequencial_produto AND P.ID_IDIOMA_ETIQUETA = :id_idioma)
            THEN 1 ELSE 0 END PERMITIDO)SQL";

// The item's sales order: shipped, and whether it has the product among its items.
const char* const SQL_ORDEM_VENDA_PRODUTO = R"SQL(/*PRG# 7174*/
SELECT COALESCE(OV.SITUACAO_CONCLUSAO_EXPEDICAO, 0) SITUACAO_CONCLUSAO_EXPEDICAO,
       CASE WHEN EXISTS (SELECT 1 FROM OLVEN_VEN.ORDEM_VENDA_ITEM V
                          WHERE V.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA AND V.SEQUENCIAL_PRODUTO = :sequencial_produto)
            THEN 1 ELSE 0 END TEM_PRODUTO
  FROM OLVEN_VEN.ORDEM_VENDA OV
 WHERE OV.ID_ORDEM_VENDA = :id_ordem_venda)SQL";

// How a process of a line weighs what enters it.
const char* const SQL_PESAGEM_ENTRADA = R"SQL(/*PRG# 7174*/
SELECT PESAGEM_ENTRADA FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO
 WHERE ID_LINHA_PRODUCAO = :id_linha_producao AND ID_PROCESSO = :id_processo)SQL";

// The production quota of a sales-order product for a producing company.
const char* const SQL_DISTRIBUICAO = R"SQL(/*PRG# 7174*/
SELECT QUANTIDADE FROM OLVEN_VEN.ITEM_DISTRIBUICAO_PRODUCAO
 WHERE ID_ORDEM_VENDA = :id_ordem_venda AND CODIGO_EMPRESA = :codigo_empresa
   AND SEQUENCIAL_PRODUTO = :sequencial_produto)SQL";

// A sales order's prepayment (not set counts as P), whether it asks an advance before production,
// and the kinds of its payment items (one row with none when it has none).
const char* const SQL_VALIDA_FORMA_PGTO = R"SQL(/*PRG# 7174*/
SELECT OV.ID_ORDEM_VENDA, COALESCE(OV.PRE_PAGAMENTO, 'P') PRE_PAGAMENTO,
       PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(OV.ID_ORDEM_VENDA) VALIDA_PRE_PAGTO,
       OPI.TIPO TIPO_ORDEM_PAGAMENTO
  FROM OLVEN_VEN.ORDEM_VENDA OV
  LEFT JOIN OLVEN_FIN.ORDEM_PAGAMENTO_ITEM OPI ON OPI.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA
 WHERE OV.ID_ORDEM_VENDA = :id_ordem_venda)SQL";

// The advance a sales order asks, per product: the quantity production took on for it (an
// item's produced quantity when its situation is 'f', else its quantity to produce; the item
// being stored with its new values instead of its stored ones), the unit value, the payment
// form's percentage and the advance rounded to cents, with the total over the products. Items
// are found as pkg_ordem_venda.total_alocado finds them: naming the sales order, or taking their
// order's. A payment form without an advance asks nothing whatever the quantities: they are not
// read then (a large contract is served by thousands of items).
const char* const SQL_VALIDA_VALOR_ADIANTAMENTO = R"SQL(/*prg #7313*/
SELECT V.SEQUENCIAL_PRODUTO, Q.QUANTIDADE, V.VALOR_UNITARIO, F.PERCENTUAL_ADIANTAMENTO,
       ROUND(Q.QUANTIDADE * COALESCE(V.VALOR_UNITARIO, 0) * COALESCE(F.PERCENTUAL_ADIANTAMENTO, 0) / 100, 2)
         VALOR_ADIANTAMENTO_ITEM,
       SUM(ROUND(Q.QUANTIDADE * COALESCE(V.VALOR_UNITARIO, 0) * COALESCE(F.PERCENTUAL_ADIANTAMENTO, 0) / 100, 2))
         OVER () TOTAL_ADIANTAMENTO
  FROM OLVEN_VEN.ORDEM_VENDA OV
  JOIN (SELECT VI.SEQUENCIAL_PRODUTO, MAX(VI.VALOR_UNITARIO) VALOR_UNITARIO FROM OLVEN_VEN.ORDEM_VENDA_ITEM VI
         WHERE VI.ID_ORDEM_VENDA = :id_ordem_venda GROUP BY VI.SEQUENCIAL_PRODUTO) V ON true
  LEFT JOIN OLVEN_VEN.FORMA_PAGAMENTO_EXPORTACAO F
         ON F.ID_FORMA_PAGAMENTO_EXPORTACAO = OV.ID_FORMA_PAGAMENTO_EXPORTACAO
 CROSS JOIN LATERAL (
       SELECT COALESCE(SUM(X.QUANTIDADE), 0) QUANTIDADE FROM (
         SELECT CASE WHEN I.SITUACAO = 'f' THEN I.QUANTIDADE_PRODUZIDA ELSE I.QUANTIDADE_PRODUZIR END QUANTIDADE
           FROM OLVEN_PCP.ITEM_TABELA_PCP I
           JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
          WHERE I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA AND I.SEQUENCIAL_PRODUTO = V.SEQUENCIAL_PRODUTO
            AND T.SITUACAO <> 'X' AND I.ID_ITEM_TABELA_PCP IS DISTINCT FROM CAST(:id_item_tabela_pcp AS numeric)
            AND COALESCE(F.PERCENTUAL_ADIANTAMENTO, 0) > 0
         UNION ALL
         SELECT CASE WHEN I.SITUACAO = 'f' THEN I.QUANTIDADE_PRODUZIDA ELSE I.QUANTIDADE_PRODUZIR END
           FROM OLVEN_PCP.TABELA_PCP T
           JOIN OLVEN_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP
          WHERE T.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA AND T.SITUACAO <> 'X'
            AND I.ID_ORDEM_VENDA IS NULL AND I.SEQUENCIAL_PRODUTO = V.SEQUENCIAL_PRODUTO
            AND I.ID_ITEM_TABELA_PCP IS DISTINCT FROM CAST(:id_item_tabela_pcp AS numeric)
            AND COALESCE(F.PERCENTUAL_ADIANTAMENTO, 0) > 0
         UNION ALL
         SELECT CASE WHEN CAST(:situacao AS varchar(1)) = 'f' THEN CAST(:quantidade_produzida AS numeric)
                     ELSE CAST(:quantidade_produzir AS numeric) END
          WHERE V.SEQUENCIAL_PRODUTO = CAST(:sequencial_produto AS numeric)) X) Q
 WHERE OV.ID_ORDEM_VENDA = :id_ordem_venda
 ORDER BY V.SEQUENCIAL_PRODUTO)SQL";

// The advance paid for a sales order: its payment items of type A.
const char* const SQL_VALIDA_VALOR_AD_PAGO = R"SQL(/*PRG# 7174*/
SELECT SUM(TOTAL_VALOR_VINCULADO) TOTAL_VALOR_VINCULADO FROM OLVEN_FIN.ORDEM_PAGAMENTO_ITEM
 WHERE ID_ORDEM_VENDA = :id_ordem_venda AND TIPO = 'A')SQL";

// A counter-mark item: its quantity, sales order and product, and what the other items using it
// are to produce.
const char* const SQL_CONTRA_MARCA = R"SQL(/*PRG# 7174*/
SELECT CMI.QUANTIDADE, CM.ID_ORDEM_VENDA, OVI.SEQUENCIAL_PRODUTO,
       (SELECT COALESCE(SUM(I.QUANTIDADE_PRODUZIR), 0) FROM OLVEN_PCP.ITEM_TABELA_PCP I
         WHERE I.ID_OV_CONTRA_MARCA_ITEM = CMI.ID_OV_CONTRA_MARCA_ITEM
           AND I.ID_ITEM_TABELA_PCP IS DISTINCT FROM CAST(:id_item_tabela_pcp AS numeric)) QUANTIDADE_OUTROS
  FROM OLVEN_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI
  JOIN OLVEN_VEN.ORDEM_VENDA_CONTRA_MARCA CM ON CM.ID_ORDEM_VENDA_CONTRA_MARCA = CMI.ID_ORDEM_VENDA_CONTRA_MARCA
  JOIN OLVEN_VEN.ORDEM_VENDA_ITEM OVI ON OVI.ID_ORDEM_VENDA_ITEM = CMI.ID_ORDEM_VENDA_ITEM
 WHERE CMI.ID_OV_CONTRA_MARCA_ITEM = :id_ov_contra_marca_item)SQL";

// What production took on for a sales order and product (AtualizaValoresItem) and what it is to
// take on: the company's quota with distribution, else the sales order's quantity.
const char* const SQL_VALORES_ITEM = R"SQL(/*PRG# 7174*/
SELECT PKG_ORDEM_VENDA.TOTAL_ALOCADO(CAST(:id_ordem_venda AS numeric), P.SEQUENCIAL_PRODUTO,
                                     CAST(:codigo_empresa AS numeric)) ALOCADO,
       CASE WHEN CAST(:distribui AS numeric) = 1
            THEN (SELECT SUM(D.QUANTIDADE) FROM OLVEN_VEN.ITEM_DISTRIBUICAO_PRODUCAO D
                   WHERE D.ID_ORDEM_VENDA = :id_ordem_venda AND D.CODIGO_EMPRESA = :codigo_empresa
                     AND D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
            ELSE (SELECT SUM(V.QUANTIDADE) FROM OLVEN_VEN.ORDEM_VENDA_ITEM V
                   WHERE V.ID_ORDEM_VENDA = :id_ordem_venda AND V.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) END ALOCAR
  FROM OLVEN_VEN.PRODUTO P
 WHERE P.CODIGO_PRODUTO = :codigo_produto)SQL";

// The slaughter lot of the order's raw material with the lowest id that has one.
const char* const SQL_NUMERO_LOTE_ABATE = R"SQL(/*PRG# 7174*/
SELECT L.NUMERO_LOTE FROM OLVEN_PCP.ORDEM_PRODUCAO OP
  JOIN OLVEN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = OP.ID_LOTE_ABATE
 WHERE OP.ID_TABELA_PCP = :id_tabela_pcp
 ORDER BY OP.ID_ORDEM_PRODUCAO
 LIMIT 1)SQL";

// The sales orders a grid item may take: not shipped, with the item's product; of the order's
// company when the company parameters filter them.
const char* const SQL_PESQUISA_ORDEM_VENDA = R"SQL(/*PRG# 7180*/
SELECT OV.ID_ORDEM_VENDA "Código", OV.DESCRICAO "Descrição"
  FROM OLVEN_VEN.ORDEM_VENDA OV
 WHERE COALESCE(OV.SITUACAO_CONCLUSAO_EXPEDICAO, 0) = 0
   AND (CAST(:codigo_empresa AS numeric) = 0 OR OV.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric))
   AND EXISTS (SELECT 1 FROM OLVEN_VEN.ORDEM_VENDA_ITEM V
                WHERE V.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA AND V.SEQUENCIAL_PRODUTO = :sequencial_produto)
)SQL";

// The columns the item statements write, in the order the insert names them.
const char* const kColunasGravadas[] = {
    "ID_ITEM_TABELA_PCP", "ID_TABELA_PCP", "ID_PARAMETRO_LOTE", "CODIGO_EMPRESA", "ID_IDIOMA", "ID_LAYOUT_EXP",
    "SEQUENCIAL_PRODUTO", "CONTRA_MARCA", "SITUACAO", "DATA_PRODUCAO", "DIAS_CONGELAMENTO", "LIMITE_MINIMO_PESO",
    "LIMITE_MAXIMO_PESO", "TARA_EMBALAGEM", "PERCENTUAL_VARIACAO_EMBALAGEM", "TARA_ORDEM_PRODUCAO", "QTD_MINIMA_PECAS",
    "QTD_MAXIMA_PECAS", "QUANTIDADE_CAIXAS_PA", "QUANTIDADE_PRODUZIR", "TIPO_UNIDADE_MEDIDA", "VALOR_UNITARIO_DOLAR",
    "ESPECIFICACAO_PRODUTO", "INICIO_PRODUCAO", "TOLERANCIA", "RASTREABILIDADE", "DATA_ETIQUETA",
    "FORMATO_DATA_ETIQUETA", "IMPRIME_VALIDADE", "IMPRIME_DATA_PRODUCAO", "ID_LAYOUT_EXP_REPROCESSO", "DATA_ABATE",
    "SEXO", "ID_ORDEM_VENDA", "PERCENTUAL_DESOSSA", "OBSERVACAO", "IMPRIME_RASTREABILIDADE", "SIF", "REGISTRO_ROTULO",
    "FATOR_RASTREABILIDADE_DESOSSA", "CODIGO_LOGISTICA", "IMPRIMIR_DATA_ABATE_REPROCESSO", "ID_LAYOUT_ETQ_INTERNA",
    "PRIORIDADE_PRODUCAO", "ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_ETQ_INTERNA_SEC", "IMPRIME_ETIQUETA_PALLET",
    "QUANTIDADE_PRODUZIDA_PALLET", "UNIDADE_PRODUZIDA_PALLET", "ENDERECAR_AUTOMATICAMENTE", "ID_ENDERECO_ALMOXARIFADO",
    "ID_PROCESSO", "ID_LAYOUT_ETIQUETA_PALLET", "GERA_CONSUMO_AUTO_OP_DESTINO", "ID_LINHA_PRODUCAO_DESTINO",
    "ID_PROCESSO_DESTINO", "TURNO1", "TURNO2", "TURNO3", "TURNO4", "PALLET_DISTINTO", "DIAS_VALIDADE",
    "ID_OV_CONTRA_MARCA_ITEM"};

// Columns the data set reads with a stand-in for what the table holds (the order's sales order
// for an item without one, a default for a null flag): a modify writes them only when the user
// changed them, and otherwise leaves the table's value as it is. Column and SQL type.
const std::pair<const char*, const char*> kColunasLidasComPadrao[] = {{"ID_ORDEM_VENDA", "numeric"},
                                                                       {"IMPRIME_ETIQUETA_PALLET", "numeric"},
                                                                       {"UNIDADE_PRODUZIDA_PALLET", "varchar(1)"},
                                                                       {"ENDERECAR_AUTOMATICAMENTE", "numeric"}};

QString sqlInsert()
{
    QStringList colunas, valores;
    for (const char* c : kColunasGravadas) {
        const QString nome = QString::fromLatin1(c);
        colunas << nome;
        valores << (nome == QLatin1String("FATOR_RASTREABILIDADE_DESOSSA")
                        ? QStringLiteral("COALESCE(CAST(:FATOR_RASTREABILIDADE_DESOSSA AS numeric), 0)")
                        : QLatin1Char(':') + nome);
    }
    return QStringLiteral("/*PRG# 7174*/\nINSERT INTO OLVEN_PCP.ITEM_TABELA_PCP\n  (%1)\nVALUES\n  (%2)")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

QString sqlModify()
{
    QStringList sets;
    for (const char* c : kColunasGravadas) {
        const QString nome = QString::fromLatin1(c);
        if (nome == QLatin1String("ID_ITEM_TABELA_PCP")) continue;
        QString valor = QLatin1Char(':') + nome;
        for (const auto& [coluna, tipo] : kColunasLidasComPadrao)
            if (nome == QLatin1String(coluna))
                valor = QStringLiteral("(CASE WHEN CAST(:%1 AS %2) IS NOT DISTINCT FROM CAST(:OLD_%1 AS %2) THEN %1 "
                                       "ELSE CAST(:%1 AS %2) END)")
                            .arg(nome, QLatin1String(tipo));
        sets << nome + QStringLiteral(" = ") + valor;
    }
    return QStringLiteral("/*PRG# 7174*/\nUPDATE OLVEN_PCP.ITEM_TABELA_PCP SET\n  %1\nWHERE ID_ITEM_TABELA_PCP = "
                          ":OLD_ID_ITEM_TABELA_PCP")
        .arg(sets.join(QStringLiteral(",\n  ")));
}

double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// A quantity in a message, in the module's number format.
QString quantidadeTexto(const db::Variant& v)
{
    return db::Field::formatNumber(numero(v), QStringLiteral(",0.000"));
}

// Three decimals, halves to the even neighbour.
double arredonda3(double v)
{
    return std::nearbyint(v * 1000) / 1000;
}

} // namespace

// ---- construction ---------------------------------------------------------------------------------

TAbaItensProduzir::TAbaItensProduzir(TF_ProgramacaoOrdemProducaoDetalhe& editor)
    : TAba(editor, QStringLiteral("TabItensProduzir"))
{
    criaDados();
    criaControles();
    traduz();
}

TAbaItensProduzir::~TAbaItensProduzir() = default;

void TAbaItensProduzir::criaDados()
{
    Q_ItemTabelaPCP = new db::Query(this);
    Q_ItemTabelaPCP->setObjectName(QStringLiteral("Q_ItemTabelaPCP"));
    Q_ItemTabelaPCP->setSql(QString::fromUtf8(SQL_ITENS));
    Q_ItemTabelaPCP->setCachedUpdates(true);
    Upd_ItemTabelaPCP = new db::UpdateSql(this);
    Upd_ItemTabelaPCP->setObjectName(QStringLiteral("Upd_ItemTabelaPCP"));
    Upd_ItemTabelaPCP->setInsertSql(sqlInsert());
    Upd_ItemTabelaPCP->setModifySql(sqlModify());
    Upd_ItemTabelaPCP->setDeleteSql(QStringLiteral("/*PRG# 7174*/\nDELETE FROM OLVEN_PCP.ITEM_TABELA_PCP\n"
                                                   "WHERE ID_ITEM_TABELA_PCP = :OLD_ID_ITEM_TABELA_PCP"));
    Q_ItemTabelaPCP->setUpdateObject(Upd_ItemTabelaPCP);
    DS_ItemTabelaPCP = new db::DataSource(Q_ItemTabelaPCP, this);
    DS_ItemTabelaPCP->setObjectName(QStringLiteral("DS_ItemTabelaPCP"));

    Q_ItemTabelaPCP->beforeOpen = [this](db::Query&) { Q_ItemTabelaPCPBeforeOpen(); };
    Q_ItemTabelaPCP->afterOpen = [this](db::Query&) { Q_ItemTabelaPCPAfterOpen(); };
    Q_ItemTabelaPCP->beforeInsert = [this](db::Query&) { Q_ItemTabelaPCPBeforeInsert(); };
    Q_ItemTabelaPCP->afterInsert = [this](db::Query&) { Q_ItemTabelaPCPAfterInsert(); };
    Q_ItemTabelaPCP->beforeEdit = [this](db::Query&) { Q_ItemTabelaPCPBeforeEdit(); };
    Q_ItemTabelaPCP->beforePost = [this](db::Query&) { Q_ItemTabelaPCPBeforePost(); };
    Q_ItemTabelaPCP->afterPost = [this](db::Query&) { Q_ItemTabelaPCPAfterPost(); };
    Q_ItemTabelaPCP->afterDelete = [this](db::Query&) { Q_ItemTabelaPCPAfterDelete(); };

    auto consulta = [this](const QString& name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(name);
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_Verifica_Item = consulta(QStringLiteral("Q_Verifica_Item"), SQL_VERIFICA_ITEM);
    Q_Lote = consulta(QStringLiteral("Q_Lote"), SQL_LOTE);
    Q_qtdProduzida = consulta(QStringLiteral("Q_qtdProduzida"), SQL_QTD_PRODUZIDA);
    Q_ValidaFormaPgtoOvDestino = consulta(QStringLiteral("Q_ValidaFormaPgtoOvDestino"), SQL_VALIDA_FORMA_PGTO);
    Q_ValidaValorAdiantamento = consulta(QStringLiteral("Q_ValidaValorAdiantamento"), SQL_VALIDA_VALOR_ADIANTAMENTO);
    Q_ValidaValorAdPago = consulta(QStringLiteral("Q_ValidaValorAdPago"), SQL_VALIDA_VALOR_AD_PAGO);
}

void TAbaItensProduzir::criaControles()
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    auto* grade = new QWidget(this);
    auto* gl = new QVBoxLayout(grade);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(2);
    cxGrid1DBBandedTableView1 = new ui::GridView(grade);
    cxGrid1DBBandedTableView1->setObjectName(QStringLiteral("cxGrid1DBBandedTableView1"));
    gl->addWidget(cxGrid1DBBandedTableView1, 1);
    auto* selecao = new QHBoxLayout;
    selecao->setSpacing(2);
    auto botao = [&](const QString& name, const QString& caption) {
        auto* b = new ui::ToolButton(grade);
        b->setObjectName(name);
        b->setText(caption);
        selecao->addWidget(b);
        return b;
    };
    btnSelecionarTodos = botao(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"));
    btnDesmarcarTodos = botao(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    btnInverterSelecao = botao(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"));
    selecao->addStretch(1);
    gl->addLayout(selecao);
    l->addWidget(grade, 1);

    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("TabItensProduzir_Comandos"));
    auto* c = new QVBoxLayout(comandos);
    c->setContentsMargins(4, 0, 0, 0);
    c->setSpacing(2);
    c->addStretch(1);
    l->addWidget(comandos);
    b_addItem = comando(c, comandos, QStringLiteral("b_addItem"), QStringLiteral("Inclui Item"));
    b_modificaItem = comando(c, comandos, QStringLiteral("b_modificaItem"), QStringLiteral("Altera Item"));
    b_excluiItem = comando(c, comandos, QStringLiteral("b_excluiItem"), QStringLiteral("Exclui Item"));
    btnAlterarTara = comando(c, comandos, QStringLiteral("btnAlterarTara"), QStringLiteral("Alterar Tara"),
                             QStringLiteral("Alterar Tara da Caixa"));
    b_imprime_etiqueta = comando(c, comandos, QStringLiteral("b_imprime_etiqueta"), QStringLiteral("Imprime Etiqueta"),
                                 QStringLiteral("Imprime Etiqueta de Identificação"));

    // The grid: item, sales order, quantity and shift bands over the real fields.
    ui::GridView* g = cxGrid1DBBandedTableView1;
    g->setDataSource(DS_ItemTabelaPCP);
    g->setMultiSelect(true);
    db::QueryModel* m = g->model();
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {{"PROCESSO", "Processo", 120},        {"CODIGO_PRODUTO", "Produto", 80},
                   {"NOME_PRODUTO", "Descrição", 199},    {"UNIDADE_MEDIDA", "Und", 36},
                   {"ID_ORDEM_VENDA", "Ordem Venda", 92}, {"TOTAL_ALOCADO", "Programado", 84},
                   {"SALDO_CONTRATO", "A Programar", 84}, {"QUANTIDADE_PRODUZIR", "Quantidade", 84},
                   {"SIF", "SIF", 44},                    {"TURNO1", "1o.", 30},
                   {"TURNO2", "2o.", 30},                 {"TURNO3", "3o.", 30},
                   {"TURNO4", "4o.", 30}};
    for (const auto& col : colunas)
        m->addColumn(QString::fromLatin1(col.campo), QString::fromUtf8(col.titulo), col.largura);
    m->setColumnVisible(0, false);
    for (int col = 0; col < m->columnCount(); ++col)
        m->setColumnReadOnly(col, m->column(col).fieldName != QLatin1String("QUANTIDADE_PRODUZIR")
                                      && m->column(col).fieldName != QLatin1String("ID_ORDEM_VENDA"));
    // The sales-order cell: what is typed is validated into the item; its button (F3) searches.
    const int ordemVenda = m->columnOfField(QStringLiteral("ID_ORDEM_VENDA"));
    m->setValidate(ordemVenda, [this](const db::Variant& v) { cxGrid1DBBandedTableView1OrdemVendaValidate(v); });
    m->setButtonClick(ordemVenda, [this] { cxGrid1DBBandedTableView1OrdemVendaButtonClick(); });
    for (int col = 9; col <= 12; ++col) {
        m->setCheckBox(col, 1, 0);
        m->setColumnReadOnly(col, false);
        const int turno = col - 8;
        m->setValidate(col, [this, turno](const db::Variant& v) { TurnoItemChange(turno, v); });
    }
    g->addBand(QStringLiteral("Item"), 1, 3);
    g->addBand(QStringLiteral("Ordem de Venda"), 4, 6);
    g->addBand(QStringLiteral("Quantidade"), 7, 8);
    g->addBand(QStringLiteral("Turno"), 9, 12);
    m->cellTextColor = [this](const db::RowView& row, int column) { return corCelula(row, column); };
    // Selected rows white on dark blue, whatever the item's colour.
    QPalette p = g->view()->palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Highlight, QColor(10, 36, 106));
        p.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    g->view()->setPalette(p);

    // The grid's menu; double click alters.
    PopupMenuItens = new QMenu(this);
    PopupMenuItens->setObjectName(QStringLiteral("PopupMenuItens"));
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, PopupMenuItens,
            [this, g](const QPoint& pos) { PopupMenuItens->popup(g->view()->viewport()->mapToGlobal(pos)); });
    auto item = [&](const QString& name, const QString& caption, const QKeySequence& key, QAbstractButton* target) {
        QAction* a = ui::addMenuItem(PopupMenuItens, name, caption, key, target, g->view());
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    AdicionaItem1 = item(QStringLiteral("AdicionaItem1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert),
                         b_addItem);
    ModificaItem1 = item(QStringLiteral("ModificaItem1"), QStringLiteral("&Modifica"),
                         QKeySequence(Qt::ALT | Qt::Key_Return), b_modificaItem);
    ExcluiItem1 = item(QStringLiteral("ExcluiItem1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                       b_excluiItem);
    ImprimirItem1 = item(QStringLiteral("ImprimirItem1"), QStringLiteral("&Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_I),
                         b_imprime_etiqueta);
    // "Consulta Itens" has no action of its own: shown, never enabled.
    ConsultaItens1 = item(QStringLiteral("ConsultaItens1"), QStringLiteral("&Consulta Itens"),
                          QKeySequence(Qt::CTRL | Qt::Key_O), nullptr);
    ConsultaItens1->setEnabled(false);
    ui::connect(g, &ui::GridView::rowDoubleClicked, this, [this] {
        if (b_modificaItem->isEnabled()) b_modificaItem->click();
    });

    ui::connect(b_addItem, &QAbstractButton::clicked, this, &TAbaItensProduzir::b_addItemClick);
    ui::connect(b_modificaItem, &QAbstractButton::clicked, this, &TAbaItensProduzir::b_modificaItemClick);
    ui::connect(b_excluiItem, &QAbstractButton::clicked, this, &TAbaItensProduzir::b_excluiItemClick);
    ui::connect(btnAlterarTara, &QAbstractButton::clicked, this, &TAbaItensProduzir::btnAlterarTaraClick);
    ui::connect(btnSelecionarTodos, &QAbstractButton::clicked, this, &TAbaItensProduzir::btnSelecionarTodosClick);
    ui::connect(btnDesmarcarTodos, &QAbstractButton::clicked, this, &TAbaItensProduzir::btnDesmarcarTodosClick);
    ui::connect(btnInverterSelecao, &QAbstractButton::clicked, this, &TAbaItensProduzir::btnInverterSelecaoClick);
    ui::connect(b_imprime_etiqueta, &QAbstractButton::clicked, this, &TAbaItensProduzir::b_imprime_etiquetaClick);
}

void TAbaItensProduzir::traduz()
{
    siLang_TabItensProduzir = new ui::Translator(this);
    siLang_TabItensProduzir->setObjectName(QStringLiteral("siLang_TabItensProduzir"));
    ui::Translator* tr = siLang_TabItensProduzir;
    tr->caption(b_addItem, {"Inclui Item", "Incluye Ítem", "Add Item"});
    tr->caption(b_modificaItem, {"Altera Item", "Modifica Ítem", "Change Item"});
    tr->caption(b_excluiItem, {"Exclui Item", "Borra Ítem", "Delete Item"});
    tr->caption(btnAlterarTara, {"Alterar Tara", "Cambiar Tara", "Change Tare"});
    tr->hint(btnAlterarTara, {"Alterar Tara da Caixa", "Cambiar Tara de la Caja", "Change the Box Tare"});
    tr->caption(b_imprime_etiqueta, {"Imprime Etiqueta", "Imprime Etiqueta", "Print Label"});
    tr->hint(b_imprime_etiqueta, {"Imprime Etiqueta de Identificação", "Imprime Etiqueta de Identificación",
                                  "Print Identification Label"});
    tr->caption(btnSelecionarTodos, {"Selecionar Todos", "Seleccionar Todos", "Select All"});
    tr->caption(btnDesmarcarTodos, {"Desmarcar Todos", "Desmarcar Todos", "Select None"});
    tr->caption(btnInverterSelecao, {"Inverter Seleção", "Invertir Selección", "Invert Selection"});
    tr->caption(AdicionaItem1, {"&Adiciona", "&Agrega", "&Add"});
    tr->caption(ModificaItem1, {"&Modifica", "&Modifica", "&Modify"});
    tr->caption(ExcluiItem1, {"&Exclui", "&Borra", "&Delete"});
    tr->caption(ImprimirItem1, {"&Imprimir", "&Imprimir", "&Print"});
    tr->caption(ConsultaItens1, {"&Consulta Itens", "&Consulta Ítems", "&Query Items"});
    db::QueryModel* m = cxGrid1DBBandedTableView1->model();
    const char* const titulos[][3] = {{"Processo", "Proceso", "Process"},
                                      {"Produto", "Producto", "Product"},
                                      {"Descrição", "Descripción", "Description"},
                                      {"Und", "Und", "Unit"},
                                      {"Ordem Venda", "Orden Venta", "Sales Order"},
                                      {"Programado", "Programado", "Scheduled"},
                                      {"A Programar", "A Programar", "To Schedule"},
                                      {"Quantidade", "Cantidad", "Quantity"},
                                      {"SIF", "SIF", "SIF"}};
    for (int c = 0; c < 9; ++c)
        tr->custom({titulos[c][0], titulos[c][1], titulos[c][2]}, [m, c](const QString& t) { m->setColumnCaption(c, t); });
    const char* const bandas[][3] = {{"Item", "Ítem", "Item"},
                                     {"Ordem de Venda", "Orden de Venta", "Sales Order"},
                                     {"Quantidade", "Cantidad", "Quantity"},
                                     {"Turno", "Turno", "Shift"}};
    for (int b = 0; b < 4; ++b)
        tr->custom({bandas[b][0], bandas[b][1], bandas[b][2]},
                   [this, b](const QString& t) { cxGrid1DBBandedTableView1->header()->setBandCaption(b, t); });
    tr->string(QStringLiteral("MateriaPrimaPrimeiro"),
               {"Para esta linha  de Produção é Necessário Primeiro informar a Matéria-Prima",
                "Para esta línea  de Producción es Necesario Primero informar la Materia Prima",
                "For this production  line the Raw Material must be entered first"});
    tr->string(QStringLiteral("Atencao"), {"Atenção", "Atención", "Attention"});
    tr->string(QStringLiteral("LoteAbate"),
               {"Atenção! Para esta OP é obrigatório informar Lote Abate na Aba \"Matéria Prima\"",
                "¡Atención! Para esta OP es obligatorio informar Lote de Faena en la Pestaña \"Materia Prima\"",
                "Attention! This PO requires a Slaughter Lot on the \"Raw Material\" tab"});
    tr->string(QStringLiteral("LoteAbateMateria"),
               {"\rDeseja informar Lote Abate para a Matéria-Prima %1-%2 ?",
                "\r¿Desea informar Lote de Faena para la Materia Prima %1-%2 ?",
                "\rDo you want to enter a Slaughter Lot for the Raw Material %1-%2 ?"});
    tr->string(QStringLiteral("SelecioneItens"),
               {"É necessário selecionar o(s) item(s) a ser(em) excluídos!",
                "¡Es necesario seleccionar el(los) ítem(s) a borrar!", "Select the item(s) to delete!"});
    tr->string(QStringLiteral("ConfirmaExclusao"),
               {"Deseja excluir o(s) registro(s) selecionado(s)?", "¿Desea borrar el(los) registro(s) seleccionado(s)?",
                "Delete the selected record(s)?"});
    tr->string(QStringLiteral("ItemProduzido"),
               {" Exclusão não permitida, item já produzido!", " Borrado no permitido, ¡ítem ya producido!",
                " Deletion not allowed, the item was already produced!"});
    tr->string(QStringLiteral("EtiquetasInternas"),
               {" Exclusão não permitida, existem etiquetas internas impressas!",
                " Borrado no permitido, ¡existen etiquetas internas impresas!",
                " Deletion not allowed, internal labels were printed!"});
    tr->string(QStringLiteral("ItensPulados"),
               {" Algum(ns) item(ns) não foram excluído(s), pois já estão produzidos.!",
                " Algún(os) ítem(s) no fue(ron) borrado(s), pues ya están producidos.!",
                " Some item(s) were not deleted, as they were already produced.!"});
    tr->string(QStringLiteral("FalhaTara"),
               {"Falha ao atualizar a tara dos itens selecionados. Erro: ",
                "Falla al actualizar la tara de los ítems seleccionados. Error: ",
                "Could not change the tare of the selected items. Error: "});
    tr->string(QStringLiteral("ProcessoObrigatorio"),
               {"Operação não permitida! É obrigatório informar o Processo. Por favor verifique.",
                "¡Operación no permitida! Es obligatorio informar el Proceso. Por favor verifique.",
                "Operation not allowed! The Process is required. Please check."});
    tr->string(QStringLiteral("ProcessoNaoLocalizado"),
               {"ATENÇÃO! Processo não localizado ou não parametrizado na Linha de Produção. Por favor verifique.",
                "¡ATENCIÓN! Proceso no localizado o no parametrizado en la Línea de Producción. Por favor verifique.",
                "ATTENTION! Process not found or not set up on the Production Line. Please check."});
    tr->string(QStringLiteral("GrupoProcessoItens"),
               {"OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) iten(s) a produzir para o Grupo de Processo \"%1\", "
                "somente é permitido incluír processos pertencentes a este grupo. Por favor verifique.",
                "¡OPERACIÓN NO PERMITIDA! Ya fue(ron) incluido(s) ítem(s) a producir para el Grupo de Proceso \"%1\", "
                "solamente se permite incluir procesos pertenecientes a este grupo. Por favor verifique.",
                "OPERATION NOT ALLOWED! Item(s) to produce were already added for the Process Group \"%1\", "
                "only processes of this group may be added. Please check."});
    tr->string(QStringLiteral("GrupoProcessoMateriaPrima"),
               {"OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) matéria(s)-prima(s) para o Grupo de Processo \"%1\", "
                "somente é permitido incluír processos pertencentes a este grupo. Por favor verifique.",
                "¡OPERACIÓN NO PERMITIDA! Ya fue(ron) incluida(s) materia(s) prima(s) para el Grupo de Proceso \"%1\", "
                "solamente se permite incluir procesos pertenecientes a este grupo. Por favor verifique.",
                "OPERATION NOT ALLOWED! Raw material(s) were already added for the Process Group \"%1\", "
                "only processes of this group may be added. Please check."});
    tr->string(QStringLiteral("FichaProduto"),
               {"OPERAÇÃO NÃO PERMITIDA! O Produto %1 - %2", "¡OPERACIÓN NO PERMITIDA! El Producto %1 - %2",
                "OPERATION NOT ALLOWED! The Product %1 - %2"});
    tr->string(QStringLiteral("TurnoForaDaOrdem"),
               {"Atenção! Somente é possivel alterar os Turnos informados na Ordem Produção.",
                "¡Atención! Solamente es posible alterar los Turnos informados en la Orden de Producción.",
                "Attention! Only the Shifts set on the Production Order can be changed."});
    tr->string(QStringLiteral("FichaSemMateriaPrima"),
               {" não possui nenhum item configurado como \"Matéria-Prima\" dentro da Ficha Técnica. Por favor verifique.",
                " no posee ningún ítem configurado como \"Materia Prima\" en la Ficha Técnica. Por favor verifique.",
                " has no item set up as \"Raw Material\" in the Technical Sheet. Please check."});
    tr->string(QStringLiteral("FichaVariasMateriasPrimas"),
               {" possui mais de um item configurado como \"Matéria-Prima\" dentro da Ficha Técnica. Por favor verifique.",
                " posee más de un ítem configurado como \"Materia Prima\" en la Ficha Técnica. Por favor verifique.",
                " has more than one item set up as \"Raw Material\" in the Technical Sheet. Please check."});
    tr->string(QStringLiteral("Advertencia"), {".:: Advertência ::.", ".:: Advertencia ::.", ".:: Warning ::."});
    tr->string(QStringLiteral("ContraMarcaObrigatoria"),
               {"ATENÇÃO!  É necessário informar a Contra Marca. Por favor verifique.",
                "¡ATENCIÓN!  Es necesario informar la Contramarca. Por favor verifique.",
                "ATTENTION!  The Counter Mark is required. Please check."});
    tr->string(QStringLiteral("PrioridadeObrigatoria"),
               {"ATENÇÃO!  É necessário informar a prioridade de produção. Por favor verifique.",
                "¡ATENCIÓN!  Es necesario informar la prioridad de producción. Por favor verifique.",
                "ATTENTION!  The production priority is required. Please check."});
    tr->string(QStringLiteral("PrioridadeRepetida"),
               {"ATENÇÃO! Já existe um produto \"%1\" com a prioridade \"%2\" cadastrado para está ordem de produção. "
                "Por favor verifique.",
                "¡ATENCIÓN! Ya existe un producto \"%1\" con la prioridad \"%2\" registrado para esta orden de producción. "
                "Por favor verifique.",
                "ATTENTION! A product \"%1\" with the priority \"%2\" is already registered for this production order. "
                "Please check."});
    tr->string(QStringLiteral("QtdMinimaPecas"),
               {"Atenção! Quantidade mínima peças não informada na Aba Parâmetros Adicionais",
                "¡Atención! Cantidad mínima de piezas no informada en la Pestaña Parámetros Adicionales",
                "Attention! Minimum pieces not given on the Additional Parameters tab"});
    tr->string(QStringLiteral("QtdMaximaPecas"),
               {"Atenção! Quantidade máxima peças não informada na Aba Parâmetros Adicionais",
                "¡Atención! Cantidad máxima de piezas no informada en la Pestaña Parámetros Adicionales",
                "Attention! Maximum pieces not given on the Additional Parameters tab"});
    tr->string(QStringLiteral("LimitePesoMinimo"),
               {"Atenção! Limite Peso Mínimo não informado na Aba Parâmetros Adicionais.",
                "¡Atención! Límite de Peso Mínimo no informado en la Pestaña Parámetros Adicionales.",
                "Attention! Minimum Weight Limit not given on the Additional Parameters tab."});
    tr->string(QStringLiteral("LimitePesoMaximo"),
               {"Atenção! Limite Peso Máximo não informado na Aba Parâmetros Adicionais.",
                "¡Atención! Límite de Peso Máximo no informado en la Pestaña Parámetros Adicionales.",
                "Attention! Maximum Weight Limit not given on the Additional Parameters tab."});
    tr->string(QStringLiteral("DataEtiquetaAbate"),
               {"Atenção! Data Etiqueta inválida! A Data deve ser igual ou maior que a Data de Abate.",
                "¡Atención! ¡Fecha Etiqueta inválida! La Fecha debe ser igual o mayor que la Fecha de Faena.",
                "Attention! Invalid Label Date! The Date must be on or after the Slaughter Date."});
    tr->string(QStringLiteral("DataProducaoAbate"),
               {"Atenção! Data de Produção inválida! A Data deve ser igual ou maior que a Data de Abate.",
                "¡Atención! ¡Fecha de Producción inválida! La Fecha debe ser igual o mayor que la Fecha de Faena.",
                "Attention! Invalid Production Date! The Date must be on or after the Slaughter Date."});
    tr->string(QStringLiteral("PalletLoteAbate"),
               {"Atenção! Não é possível utilizar impressão de etiqueta Pallet em uma Linha de Produção com o Controle de "
                "Lote Abate ativo!",
                "¡Atención! ¡No es posible utilizar impresión de etiqueta Pallet en una Línea de Producción con el Control "
                "de Lote de Faena activo!",
                "Attention! Pallet labels cannot be printed on a Production Line with Slaughter Lot Control on!"});
    tr->string(QStringLiteral("PalletQuantidade"),
               {"Atenção! Foi marcado para gerar Etiqueta Pallet porém não foi informado a quantidade de produção!",
                "¡Atención! ¡Se marcó generar Etiqueta Pallet pero no se informó la cantidad de producción!",
                "Attention! Pallet Labels were ticked but the production quantity was not given!"});
    tr->string(QStringLiteral("EnderecoNaoInformado"),
               {"Atenção! Foi marcado para Endereçar Automaticamente porém não foi informado o Endereço!",
                "¡Atención! ¡Se marcó Direccionar Automáticamente pero no se informó la Dirección!",
                "Attention! Automatic Addressing was ticked but the Address was not given!"});
    tr->string(QStringLiteral("EnderecarNaoMarcado"),
               {"Atenção! Foi informado o Endereço porém não foi marcado para Endereçar Automaticamente!",
                "¡Atención! ¡Se informó la Dirección pero no se marcó Direccionar Automáticamente!",
                "Attention! An Address was given but Automatic Addressing was not ticked!"});
    tr->string(QStringLiteral("EnderecoBloqueado"),
               {"ATENÇÃO!  Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"%1\" !",
                "¡ATENCIÓN!  La Dirección no puede utilizarse porque está bloqueada por el Motivo: \"%1\" !",
                "ATTENTION!  The Address cannot be used because it is blocked for the Reason: \"%1\" !"});
    tr->string(QStringLiteral("DataEtiquetaFutura"),
               {"Data Etiqueta não pode ser maior que ( %1) dias da Data Produção, conforme parametrizado na Linha de "
                "Produção. Verifique! ",
                "La Fecha Etiqueta no puede ser mayor que ( %1) días de la Fecha Producción, según lo parametrizado en la "
                "Línea de Producción. ¡Verifique! ",
                "The Label Date cannot be more than ( %1) days after the Production Date, as set on the Production "
                "Line. Check! "});
    tr->string(QStringLiteral("IdiomaObrigatorio"),
               {"Atenção! Informe o Idioma na aba \"Layout Etiquetas\"",
                "¡Atención! Informe el Idioma en la pestaña \"Layout Etiquetas\"",
                "Attention! Give the Language on the \"Label Layouts\" tab"});
    tr->string(QStringLiteral("IdiomaProduto"),
               {" Operação não permitida!\rÉ necessário cadastrar o idioma %1 no cadastro de produtos.",
                " ¡Operación no permitida!\rEs necesario registrar el idioma %1 en el registro de productos.",
                " Operation not allowed!\rThe language %1 must be registered for the product."});
    tr->string(QStringLiteral("SemDistribuicao"),
               {"Não existe Distribuição de Produção cadastrada para a empresa (%1)\rAcesse os cadastros de \"Ordem de "
                "Venda\" e \"Distribuição de Produção de Venda\" para poder continuar.",
                "No existe Distribución de Producción registrada para la empresa (%1)\rAcceda a los registros de \"Orden "
                "de Venta\" y \"Distribución de Producción de Venta\" para poder continuar.",
                "No Production Distribution is registered for the company (%1)\rGo to \"Sales Order\" and \"Sales "
                "Production Distribution\" to go on."});
    tr->string(QStringLiteral("DistribuicaoMenor"),
               {"A quantidade distribuida na Ordem de Venda (%1) é menor do que a quantidade a produzir informada(%2)",
                "La cantidad distribuida en la Orden de Venta (%1) es menor que la cantidad a producir informada(%2)",
                "The quantity distributed in the Sales Order (%1) is less than the quantity to produce given(%2)"});
    tr->string(QStringLiteral("SemOrdemAdiantamento"),
               {"Ordem Venda (%1) está utilizando o Pré-Pagamento como \"Produção\" e a mesma não possui uma ordem de "
                "pagamento de adiantamento vinculada!",
                "¡Orden Venta (%1) está utilizando el Prepago como \"Producción\" y no posee una orden de pago de anticipo "
                "vinculada!",
                "Sales Order (%1) uses Prepayment as \"Production\" and has no advance payment order tied to it!"});
    tr->string(QStringLiteral("AdiantamentoInsuficiente"),
               {"Ordem Venda de Destino, esta utilizando o Pré-Pagamento como \"Produção\" e o valor referente ao "
                "Adiantamento pago não corresponde aos %1% conforme condição de pagamento! Valor Adiantamento Calculado "
                "R$%2 Valor Adiantamento Pago R$%3",
                "¡Orden Venta de Destino, está utilizando el Prepago como \"Producción\" y el valor del Anticipo pagado no "
                "corresponde al %1% según la condición de pago! Valor Anticipo Calculado R$%2 Valor Anticipo Pagado R$%3",
                "Destination Sales Order uses Prepayment as \"Production\" and the advance paid does not reach the %1% "
                "of the payment terms! Calculated Advance R$%2 Paid Advance R$%3"});
    tr->string(QStringLiteral("ContraMarcaSoma"),
               {"Atenção! A Soma dos Itens a Produzir %1 %2, não pode ser maior que %3 %2 Informado na contra marca! ",
                "¡Atención! ¡La Suma de los Ítems a Producir %1 %2, no puede ser mayor que %3 %2 Informado en la "
                "contramarca! ",
                "Attention! The Sum of the Items to Produce %1 %2 cannot exceed %3 %2 Given on the counter mark! "});
    tr->string(QStringLiteral("ContraMarcaProduto"),
               {"Atenção! Produto informado no item é diferente do produto da contra marca! ",
                "¡Atención! ¡El producto informado en el ítem es diferente del producto de la contramarca! ",
                "Attention! The item's product differs from the counter mark's product! "});
    tr->string(QStringLiteral("ContraMarcaOrdemVenda"),
               {"Atenção! Ordem de Venda informada no item é diferente do produto da contra marca! ",
                "¡Atención! ¡La Orden de Venta informada en el ítem es diferente de la de la contramarca! ",
                "Attention! The item's Sales Order differs from the counter mark's! "});
    tr->string(QStringLiteral("SaldoNegativo"),
               {"A quantidade a produzir ultrapassou a quantidade programada para esta Ordem de Venda!\rProgramado: %1 "
                "A Programar: %2",
                "¡La cantidad a producir superó la cantidad programada para esta Orden de Venta!\rProgramado: %1 "
                "A Programar: %2",
                "The quantity to produce exceeds the quantity scheduled for this Sales Order!\rScheduled: %1 "
                "To Schedule: %2"});
    tr->string(QStringLiteral("OrdemVendaProduzida"),
               {"Não é possível alterar a \"Ordem de Venda\", pois já existem itens Produzidos !!!",
                "No es posible cambiar la \"Orden de Venta\", pues ya existen ítems Producidos !!!",
                "The \"Sales Order\" cannot change: items were already Produced !!!"});
    tr->string(QStringLiteral("ProdutoNaoCadastrado"),
               {"Produto não cadastrado. Informe um produto para inclusão da ordem de produção.",
                "Producto no registrado. Informe un producto para incluir la orden de producción.",
                "Product not registered. Give a product for the production order."});
    tr->string(QStringLiteral("ProdutoBloqueado"),
               {"Operação não permitida. Este produto esta bloqueado: \r\nVerifique o cadastro de produtos.",
                "Operación no permitida. Este producto está bloqueado: \r\nVerifique el registro de productos.",
                "Operation not allowed. This product is blocked: \r\nCheck the product registration."});
    tr->string(QStringLiteral("QuantidadeMenorProduzida"),
               {" Atenção: Quantidade à produzir menor que Quantidade produzida! ",
                " Atención: ¡Cantidad a producir menor que Cantidad producida! ",
                " Attention: Quantity to produce below the Quantity produced! "});
    tr->string(QStringLiteral("ProdutoForaOrdemVenda"),
               {"Produto inexistente nesta ordem de venda !", "Producto inexistente en esta orden de venta !",
                "The product is not in this sales order !"});
    tr->string(QStringLiteral("OrdemVendaExpedida"),
               {"Operação não Permitida!\r\nOrdem de Venda Expedida.", "¡Operación no Permitida!\r\nOrden de Venta Expedida.",
                "Operation not Allowed!\r\nSales Order Shipped."});
    tr->string(QStringLiteral("LotePR"),
               {"Lote não permitido! Utilize lotes que sejam do tipo \"Produção\".",
                "¡Lote no permitido! Utilice lotes que sean del tipo \"Producción\".",
                "Lot not allowed! Use lots of the \"Production\" kind."});
    tr->string(QStringLiteral("LoteRP"),
               {"Lote não permitido! Utilize lotes que sejam do tipo \"Reprocesso\".",
                "¡Lote no permitido! Utilice lotes que sean del tipo \"Reproceso\".",
                "Lot not allowed! Use lots of the \"Reprocessing\" kind."});
    tr->string(QStringLiteral("LoteRC"),
               {"Lote não permitido! Utilize lotes que sejam do tipo \"Reclassificação\".",
                "¡Lote no permitido! Utilice lotes que sean del tipo \"Reclasificación\".",
                "Lot not allowed! Use lots of the \"Reclassification\" kind."});
    tr->string(QStringLiteral("CodigoLogistica"),
               {"O valor do Campo Código Logística só pode assumir os valores de 0 à 9! ",
                "¡El valor del Campo Código Logística solo puede asumir los valores de 0 a 9! ",
                "The Logistics Code may only be 0 to 9! "});
    tr->string(QStringLiteral("DataAbateReprocesso"),
               {"Não é permitido alterar o parâmetro \"Imprime data abate na saída da produção para ordens de "
                "reprocesso\" , pois existem  %1 peças produzidas.",
                "No se permite cambiar el parámetro \"Imprime fecha faena en la salida de producción para órdenes de "
                "reproceso\" , pues existen  %1 piezas producidas.",
                "The setting \"Print slaughter date at production exit for reprocessing orders\" cannot change, as "
                " %1 pieces were produced."});
    tr->string(QStringLiteral("DataProducaoRetroativa"),
               {"Operação não permitida!\r\nInforme uma data de produção maior ou igual a %1 (data de programação menos "
                "%2 dias)",
                "¡Operación no permitida!\r\nInforme una fecha de producción mayor o igual a %1 (fecha de programación "
                "menos %2 días)",
                "Operation not allowed!\r\nGive a production date on or after %1 (schedule date minus %2 days)"});
    tr->string(QStringLiteral("LayoutPadraoObrigatorio"),
               {"Atenção! Layout Etiqueta Testeita Padrão não informado! ",
                "¡Atención! ¡Layout Etiqueta Testera Estándar no informado! ",
                "Attention! Standard Head Label Layout not given! "});
    tr->string(QStringLiteral("LayoutInativo"),
               {"O Layout (%1) encontra-se inativo! Por favor, verifique! ",
                "¡El Layout (%1) se encuentra inactivo! ¡Por favor, verifique! ",
                "The Layout (%1) is inactive! Please check! "});
    tr->string(QStringLiteral("LayoutPalletInativo"),
               {"O Layout Etiqueta Pallet (%1) encontra-se inativo! Por favor, verifique! ",
                "¡El Layout Etiqueta Pallet (%1) se encuentra inactivo! ¡Por favor, verifique! ",
                "The Pallet Label Layout (%1) is inactive! Please check! "});
    tr->string(QStringLiteral("ProdutoAgrupadoLote"),
               {"Atenção! Este produto está configurado para gerar movimentação \"Agrupada por Lote\". Obrigatório "
                "marcar para gerar etiqueta pallet nos parametros adicionais. Verifique!",
                "¡Atención! Este producto está configurado para generar movimiento \"Agrupado por Lote\". Es obligatorio "
                "marcar generar etiqueta pallet en los parámetros adicionales. ¡Verifique!",
                "Attention! This product moves \"Grouped by Lot\". Pallet labels must be ticked in the additional "
                "parameters. Check!"});
    tr->string(QStringLiteral("LayoutSecundarioSemPadrao"),
               {"Não é permitido informar o Layout Testeira Secundário sem informar o Layout Testeira Padrão! Por favor, "
                "verifique! ",
                "¡No se permite informar el Layout Testera Secundario sin informar el Layout Testera Estándar! ¡Por "
                "favor, verifique! ",
                "A Secondary Head Label Layout needs a Standard Head Label Layout! Please check! "});
    tr->string(QStringLiteral("LayoutSecundarioIgual"),
               {"Não é permitido informar o Layout Testeira Secundário igual ao Layout Testeira Padrão! Por favor, "
                "verifique! ",
                "¡No se permite informar el Layout Testera Secundario igual al Layout Testera Estándar! ¡Por favor, "
                "verifique! ",
                "The Secondary Head Label Layout cannot be the Standard one! Please check! "});
    tr->string(QStringLiteral("LinhaDestinoObrigatoria"),
               {"Operação não permitida! É obrigatório informar a Linha Produção Destino. Por favor verifique.",
                "¡Operación no permitida! Es obligatorio informar la Línea Producción Destino. Por favor verifique.",
                "Operation not allowed! The Destination Production Line is required. Please check."});
    tr->string(QStringLiteral("ProcessoDestinoObrigatorio"),
               {"Operação não permitida! É obrigatório informar o Processo Destino. Por favor verifique.",
                "¡Operación no permitida! Es obligatorio informar el Proceso Destino. Por favor verifique.",
                "Operation not allowed! The Destination Process is required. Please check."});
    tr->string(QStringLiteral("ProcessoDestinoManual"),
               {"Operação não permitida! O Processo Destino informado não está configurado como Entrada Automática. "
                "Por favor verifique.",
                "¡Operación no permitida! El Proceso Destino informado no está configurado como Entrada Automática. "
                "Por favor verifique.",
                "Operation not allowed! The Destination Process does not enter automatically. Please check."});
    tr->string(QStringLiteral("AtivaControleProducao"),
               {"Operação não Permitida! Esta O.P. esta Ativa no Controle de Produção.",
                "¡Operación no Permitida! Esta O.P. está Activa en el Control de Producción.",
                "Operation not Allowed! This P.O. is Active in Production Control."});
    tr->string(QStringLiteral("ProdutoExportacao"),
               {"O Produto %1 pertence a uma linha de exportação, sendo obrigatório informar a Ordem de Venda para "
                "produção!",
                "¡El Producto %1 pertenece a una línea de exportación, siendo obligatorio informar la Orden de Venta "
                "para producción!",
                "The Product %1 belongs to an export line: a Sales Order is required for production!"});
    tr->string(QStringLiteral("TaraConcluida"),
               {"Processo de alteração da Tara Caixa Concluído!", "¡Proceso de cambio de Tara Caja Concluido!",
                "Box tare change finished!"});
}

// ---- hooks -----------------------------------------------------------------------------------------

void TAbaItensProduzir::Criada()
{
}

void TAbaItensProduzir::AbreDados()
{
    Q_ItemTabelaPCP->close();
    Q_ItemTabelaPCP->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_ItemTabelaPCP->paramByName(QStringLiteral("id_linha_producao"))
        .setValue(ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_ItemTabelaPCP->paramByName(QStringLiteral("tipo_ordem")).setValue(ordem(QStringLiteral("TIPO")));
    Q_ItemTabelaPCP->open();
    Q_Verifica_Item->close();
    Q_Verifica_Item->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_Verifica_Item->open();
}

void TAbaItensProduzir::SituacaoAplicada(bool)
{
    // The shift cells are marked through the order's shift boxes (the header) for now.
    db::QueryModel* m = cxGrid1DBBandedTableView1->model();
    for (int c = 9; c <= 12; ++c) m->setColumnReadOnly(c, true);
}

void TAbaItensProduzir::Fechando()
{
    const State s = Q_ItemTabelaPCP->state();
    if (s == State::Edit || s == State::Insert) Q_ItemTabelaPCP->post();
}

// ---- helpers -----------------------------------------------------------------------------------------

db::Field& TAbaItensProduzir::item(const QString& name) const
{
    return Q_ItemTabelaPCP->fieldByName(name);
}

void TAbaItensProduzir::ReabreItens()
{
    ReabreMantendoPosicao(Q_ItemTabelaPCP, QStringLiteral("ID_ITEM_TABELA_PCP"));
}

QColor TAbaItensProduzir::corCelula(const db::RowView& row, int column) const
{
    const QString situacao = row.value(QStringLiteral("SITUACAO")).toString();
    const bool aProgramar = cxGrid1DBBandedTableView1->model()->column(column).fieldName == QLatin1String("SALDO_CONTRATO");
    if (situacao == QLatin1String("P")) return Qt::red;
    if (situacao == QLatin1String("A")) return aProgramar ? QColor(Qt::red) : QColor(Qt::blue);
    if (situacao == QLatin1String("C")) return aProgramar ? QColor(Qt::red) : QColor(Qt::black);
    return {};
}

int TAbaItensProduzir::geraPrioridadeProducao(double idTabelaPcp, double idItemTabelaPcp, double sequencialProduto)
{
    const db::Variant v = Q_ItemTabelaPCP->database().scalar(
        QStringLiteral("/*PRG# 7174*/ SELECT COALESCE(MAX(PRIORIDADE_PRODUCAO), 0) + 1 FROM OLVEN_PCP.ITEM_TABELA_PCP\n"
                       " WHERE ID_TABELA_PCP = :id_tabela_pcp AND SEQUENCIAL_PRODUTO = :sequencial_produto\n"
                       "   AND ID_ITEM_TABELA_PCP <> :id_item_tabela_pcp AND PRIORIDADE_PRODUCAO IS NOT NULL"),
        {{QStringLiteral("id_tabela_pcp"), idTabelaPcp},
         {QStringLiteral("sequencial_produto"), sequencialProduto},
         {QStringLiteral("id_item_tabela_pcp"), idItemTabelaPcp}});
    return int(v.toInt());
}

bool TAbaItensProduzir::OrdemAtivaControleProducao()
{
    return !Q_ItemTabelaPCP->database()
                .scalar(QString::fromUtf8(SQL_ATIVA_CONTROLE_PRODUCAO),
                        {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}})
                .isNull();
}

void TAbaItensProduzir::ValidaRegrasProcesso(db::Field& idProcesso, bool materiaPrima,
                                             const db::Variant& idLinhaPropria, bool modoSobra,
                                             const db::Variant& sequencialProduto)
{
    ui::Translator* tr = siLang_TabItensProduzir;
    db::Query* linha = editor().Q_Linha;
    const bool etapas = linha && linha->active() && !linha->isEmpty()
                        && numero(linha->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).value()) == 1;
    if (!etapas || modoSobra) {
        if (!idProcesso.isNull()) idProcesso.clear();
        return;
    }
    // 1.
    const db::Variant processo = idProcesso.value();
    if (processo.isNullOrEmpty())
        recusa(tr->str(QStringLiteral("ProcessoObrigatorio")), ui::MsgType::Warning);
    // 2.
    db::Database& d = Q_ItemTabelaPCP->database();
    const db::Variant idOrdem = ordem(QStringLiteral("ID_TABELA_PCP"));
    const db::Variant idLinha = ordem(QStringLiteral("ID_LINHA_PRODUCAO"));
    const db::Result grupos = d.exec(QString::fromUtf8(SQL_GRUPOS_PROCESSO),
                                     {{QStringLiteral("id_tabela_pcp"), idOrdem},
                                      {QStringLiteral("id_linha_producao"), idLinha},
                                      {QStringLiteral("id_processo"), processo},
                                      {QStringLiteral("id_ordem_producao"), materiaPrima ? idLinhaPropria : db::Variant()},
                                      {QStringLiteral("id_item_tabela_pcp"), materiaPrima ? db::Variant() : idLinhaPropria}});
    if (grupos.rowCount() == 0)
        recusa(tr->str(QStringLiteral("ProcessoNaoLocalizado")), ui::MsgType::Warning);
    const db::Variant agrupar = grupos.value(0, 0);
    const db::Variant agruparOp = grupos.value(0, 1);
    const db::Variant agruparItem = grupos.value(0, 2);
    // 3., 4.
    if (!agruparItem.isNull() && agruparItem != agrupar)
        recusa(tr->str(QStringLiteral("GrupoProcessoItens")).arg(db::Field::plainText(agruparItem)), ui::MsgType::Error);
    if (!agruparOp.isNull() && agruparOp != agrupar)
        recusa(tr->str(QStringLiteral("GrupoProcessoMateriaPrima")).arg(db::Field::plainText(agruparOp)),
               ui::MsgType::Error);
    // 5. Items only: a product weighed out automatically before its step takes one raw material.
    if (materiaPrima) return;
    const db::Result ficha = d.exec(QString::fromUtf8(SQL_FICHA_MATERIA_PRIMA),
                                    {{QStringLiteral("sequencial_produto"), sequencialProduto},
                                     {QStringLiteral("id_linha_producao"), idLinha},
                                     {QStringLiteral("id_processo"), processo}});
    if (ficha.rowCount() == 0) return;
    const qint64 materias = ficha.value(0, 2).toInt();
    if (materias == 1) return;
    recusa(tr->str(QStringLiteral("FichaProduto")).arg(ficha.value(0, 0).toString(), ficha.value(0, 1).toString())
               + tr->str(materias == 0 ? QStringLiteral("FichaSemMateriaPrima") : QStringLiteral("FichaVariasMateriasPrimas")),
           ui::MsgType::Error);
}

void TAbaItensProduzir::TurnoItemChange(int turno, const db::Variant& valor)
{
    const QString coluna = QStringLiteral("TURNO%1").arg(turno);
    const bool pendente = Q_ItemTabelaPCP->state() != db::Query::State::Browse && Q_ItemTabelaPCP->modified();
    Q_ItemTabelaPCP->edit();
    item(coluna).setValue(valor);
    ui::DBCheckBox* caixas[] = {editor().chkTurno1, editor().chkTurno2, editor().chkTurno3, editor().chkTurno4};
    if (!caixas[turno - 1]->isChecked()) {
        ui::MessageDlg(siLang_TabItensProduzir->str(QStringLiteral("TurnoForaDaOrdem")), ui::MsgType::Error, ui::Button::Ok);
        item(coluna).setValue(0);
        // Nothing else was being changed on the row: it goes back to what is stored.
        if (!pendente) Q_ItemTabelaPCP->cancel();
        throw ui::Abort();
    }
    // Stored at once: the item's checks and what follows a stored item run.
    if (Q_ItemTabelaPCP->modified()) Q_ItemTabelaPCP->post();
    Q_ItemTabelaPCP->applyUpdates();
    Q_ItemTabelaPCP->edit();
}

void TAbaItensProduzir::recusa(const QString& texto, ui::MsgType tipo)
{
    ui::MessageDlg(texto, tipo, ui::Button::Ok);
    throw ui::Abort();
}

void TAbaItensProduzir::recusaBox(const QString& texto, const QString& titulo)
{
    ui::MessageBox(texto, titulo, ui::MsgType::Warning, ui::Button::Ok);
    throw ui::Abort();
}

bool TAbaItensProduzir::ValidaPrioridadeProducao(const db::Variant& idTabelaPcp, const db::Variant& idItemTabelaPcp,
                                                 const db::Variant& sequencialProduto, const db::Variant& prioridade)
{
    return Q_ItemTabelaPCP->database()
        .scalar(QString::fromUtf8(SQL_PRIORIDADE), {{QStringLiteral("id_tabela_pcp"), idTabelaPcp},
                                                    {QStringLiteral("id_item_tabela_pcp"), idItemTabelaPcp},
                                                    {QStringLiteral("sequencial_produto"), sequencialProduto},
                                                    {QStringLiteral("prioridade_producao"), prioridade}})
        .isNull();
}

QString TAbaItensProduzir::NumeroLoteAbateOrdem(const db::Variant& idTabelaPcp)
{
    const db::Variant lote = Q_ItemTabelaPCP->database().scalar(QString::fromUtf8(SQL_NUMERO_LOTE_ABATE),
                                                                {{QStringLiteral("id_tabela_pcp"), idTabelaPcp}});
    if (lote.isNullOrEmpty()) return {};
    // At least two digits; a longer number stays whole, so that two lots never give one code.
    return db::Field::plainText(lote).rightJustified(2, QLatin1Char('0'));
}

db::Variant TAbaItensProduzir::ordemVendaDoItem()
{
    db::Variant ov = ordem(QStringLiteral("ID_ORDEM_VENDA"));
    if (ov.isNullOrEmpty() || numero(ov) == 0) ov = item(QStringLiteral("ID_ORDEM_VENDA")).value();
    if (ov.isNullOrEmpty() || numero(ov) == 0) {
        vIdOrdemVenda = {};
        vEmpresaOrdemVenda = {};
        distribuiProducaoOrdemVenda = 0;
        return {};
    }
    vIdOrdemVenda = ov;
    vEmpresaOrdemVenda = BuscaCampo(QStringLiteral("OLVEN_VEN.ORDEM_VENDA"), QStringLiteral("CODIGO_EMPRESA"),
                                    QStringLiteral("ID_ORDEM_VENDA"), {}, ov);
    const db::Variant distribui =
        vEmpresaOrdemVenda.isNull()
            ? db::Variant()
            : BuscaCampo(QStringLiteral("OLVEN_VEN.PARAMETRO_EXPORTACAO"), QStringLiteral("DISTRIBUI_PRODUCAO_ENCOMENDADA"),
                         QStringLiteral("CODIGO_EMPRESA"), {}, vEmpresaOrdemVenda);
    distribuiProducaoOrdemVenda = distribui.isNullOrEmpty() ? 0 : numero(distribui);
    return ov;
}

void TAbaItensProduzir::AtualizaValoresItem()
{
    const db::Variant ov = ordemVendaDoItem();
    db::Field& alocado = item(QStringLiteral("TOTAL_ALOCADO"));
    db::Field& saldo = item(QStringLiteral("SALDO_CONTRATO"));
    if (ov.isNull()) {
        alocado.setValue(0);
        saldo.setValue(0);
        return;
    }
    const bool distribui = numero(distribuiProducaoOrdemVenda) == 1;
    const db::Variant empresa = distribui ? editor().CampoLinhaLista(QStringLiteral("CODIGO_EMPRESA")) : db::Variant(0);
    const db::Result r = Q_ItemTabelaPCP->database().exec(
        QString::fromUtf8(SQL_VALORES_ITEM), {{QStringLiteral("id_ordem_venda"), ov},
                                              {QStringLiteral("codigo_empresa"), empresa},
                                              {QStringLiteral("distribui"), distribui ? 1 : 0},
                                              {QStringLiteral("codigo_produto"), item(QStringLiteral("CODIGO_PRODUTO")).value()}});
    const double jaAlocado = r.rowCount() ? numero(r.value(0, 0)) : 0;
    const double aAlocar = r.rowCount() ? numero(r.value(0, 1)) : 0;
    const double quantidade = numero(item(QStringLiteral("QUANTIDADE_PRODUZIR")).value());
    // What the server counts holds this item as stored: a new item, or one now serving another
    // sales order or product, is not in it; otherwise its stored quantity gives way to the new.
    auto mudou = [this](const char* campo) {
        const db::Field& f = item(QString::fromLatin1(campo));
        return f.value() != f.oldValue();
    };
    const bool novo = Q_ItemTabelaPCP->state() == State::Insert;
    const double total = novo || mudou("ID_ORDEM_VENDA") || mudou("SEQUENCIAL_PRODUTO")
                             ? jaAlocado + quantidade
                             : jaAlocado - numero(quantidade_anterior) + quantidade;
    alocado.setValue(total);
    saldo.setValue(aAlocar - total);
}

void TAbaItensProduzir::ValidaOrdemVenda()
{
    ui::Translator* tr = siLang_TabItensProduzir;
    db::Database& d = Q_ItemTabelaPCP->database();
    const QString advertencia = tr->str(QStringLiteral("Advertencia"));
    const db::Variant idItem = item(QStringLiteral("ID_ITEM_TABELA_PCP")).value();
    const db::Variant produto = item(QStringLiteral("SEQUENCIAL_PRODUTO")).value();
    const db::Variant quantidade = item(QStringLiteral("QUANTIDADE_PRODUZIR")).value();
    // 1. The sales order, its company and that company's distribution.
    const db::Variant ov = ordemVendaDoItem();
    if (!ov.isNull()) {
        // 2. The quota of the order's line company.
        if (numero(distribuiProducaoOrdemVenda) == 1) {
            db::Query* linha = editor().Q_Linha;
            const db::Variant empresaLinha = linha && linha->active() && !linha->isEmpty()
                                                 ? linha->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()
                                                 : db::Variant();
            const db::Result cota = d.exec(QString::fromUtf8(SQL_DISTRIBUICAO),
                                           {{QStringLiteral("id_ordem_venda"), ov},
                                            {QStringLiteral("codigo_empresa"), empresaLinha},
                                            {QStringLiteral("sequencial_produto"), produto}});
            if (cota.rowCount() == 0 || cota.value(0, 0).isNull())
                recusaBox(tr->str(QStringLiteral("SemDistribuicao")).arg(db::Field::plainText(empresaLinha)), advertencia);
            if (numero(quantidade) > numero(cota.value(0, 0)))
                recusaBox(tr->str(QStringLiteral("DistribuicaoMenor"))
                              .arg(quantidadeTexto(cota.value(0, 0)), quantidadeTexto(quantidade)),
                          advertencia);
        }
        // 3. A prepayment tied to production needs an advance payment order.
        Q_ValidaFormaPgtoOvDestino->close();
        Q_ValidaFormaPgtoOvDestino->paramByName(QStringLiteral("id_ordem_venda")).setValue(ov);
        Q_ValidaFormaPgtoOvDestino->open();
        bool formaValida = false;
        const int colValida = Q_ValidaFormaPgtoOvDestino->fieldIndex(QStringLiteral("VALIDA_PRE_PAGTO"));
        const int colPre = Q_ValidaFormaPgtoOvDestino->fieldIndex(QStringLiteral("PRE_PAGAMENTO"));
        const int colTipo = Q_ValidaFormaPgtoOvDestino->fieldIndex(QStringLiteral("TIPO_ORDEM_PAGAMENTO"));
        for (int r = 0; r < Q_ValidaFormaPgtoOvDestino->rowCount() && !formaValida; ++r) {
            const double valida = numero(Q_ValidaFormaPgtoOvDestino->valueAt(r, colValida));
            const QString pre = Q_ValidaFormaPgtoOvDestino->valueAt(r, colPre).toString();
            const QString tipo = Q_ValidaFormaPgtoOvDestino->valueAt(r, colTipo).toString();
            formaValida = (valida == 1 && pre == QLatin1String("P") && tipo == QLatin1String("A")) || valida == 0
                          || pre == QLatin1String("F");
        }
        if (!formaValida)
            recusaBox(tr->str(QStringLiteral("SemOrdemAdiantamento")).arg(db::Field::plainText(ov)), advertencia);
        // 4. The advance paid covers what the sales order's payment form asks, with this item's
        // quantity.
        {
            Q_ValidaValorAdiantamento->close();
            for (const auto& [nome, valor] :
                 std::initializer_list<std::pair<const char*, db::Variant>>{
                     {"id_ordem_venda", ov},
                     {"id_item_tabela_pcp", idItem},
                     {"situacao", item(QStringLiteral("SITUACAO")).value()},
                     {"quantidade_produzida", item(QStringLiteral("QUANTIDADE_PRODUZIDA")).value()},
                     {"quantidade_produzir", quantidade},
                     {"sequencial_produto", produto}})
                Q_ValidaValorAdiantamento->paramByName(QString::fromLatin1(nome)).setValue(valor);
            Q_ValidaValorAdiantamento->open();
            Q_ValidaValorAdPago->close();
            Q_ValidaValorAdPago->paramByName(QStringLiteral("id_ordem_venda")).setValue(ov);
            Q_ValidaValorAdPago->open();
            if (!Q_ValidaValorAdiantamento->isEmpty()) {
                Q_ValidaValorAdiantamento->first();
                const db::Variant calculado = Q_ValidaValorAdiantamento->fieldByName(QStringLiteral("TOTAL_ADIANTAMENTO")).value();
                const db::Variant pago = Q_ValidaValorAdPago->isEmpty()
                                             ? db::Variant()
                                             : Q_ValidaValorAdPago->fieldByName(QStringLiteral("TOTAL_VALOR_VINCULADO")).value();
                if (numero(calculado) > numero(pago)) {
                    const db::Variant percentual =
                        Q_ValidaValorAdiantamento->fieldByName(QStringLiteral("PERCENTUAL_ADIANTAMENTO")).value();
                    recusaBox(tr->str(QStringLiteral("AdiantamentoInsuficiente"))
                                  .arg(db::Field::formatNumber(numero(percentual), QStringLiteral("0.##")),
                                       db::Field::formatNumber(numero(calculado), QStringLiteral(",0.00")),
                                       pago.isNull() ? QStringLiteral("0")
                                                     : db::Field::formatNumber(numero(pago), QStringLiteral(",0.00"))),
                              advertencia);
                }
            }
        }
        // 5. The counter-mark: its quantity, its sales order and its product.
        const db::Variant contraMarca = item(QStringLiteral("ID_OV_CONTRA_MARCA_ITEM")).value();
        if (!contraMarca.isNullOrEmpty()) {
            const db::Result cm = d.exec(QString::fromUtf8(SQL_CONTRA_MARCA),
                                         {{QStringLiteral("id_ov_contra_marca_item"), contraMarca},
                                          {QStringLiteral("id_item_tabela_pcp"), idItem}});
            if (cm.rowCount() > 0) {
                const double soma = numero(quantidade) + numero(cm.value(0, 3));
                const QString unidade = item(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString() == QLatin1String("P")
                                            ? QStringLiteral("Kg")
                                            : QStringLiteral("Caixas");
                if (soma > numero(cm.value(0, 0)))
                    recusa(tr->str(QStringLiteral("ContraMarcaSoma"))
                               .arg(db::Field::formatNumber(soma, QStringLiteral("##0.00")), unidade,
                                    db::Field::formatNumber(numero(cm.value(0, 0)), QStringLiteral("##0.00"))),
                           ui::MsgType::Error);
                if (cm.value(0, 2) != produto)
                    recusa(tr->str(QStringLiteral("ContraMarcaProduto")), ui::MsgType::Error);
                if (cm.value(0, 1) != ov) recusa(tr->str(QStringLiteral("ContraMarcaOrdemVenda")), ui::MsgType::Error);
            }
        }
    }
    // The allocation, and its information when production overran a distributed quota.
    AtualizaValoresItem();
    if (numero(distribuiProducaoOrdemVenda) == 1 && numero(item(QStringLiteral("SALDO_CONTRATO")).value()) < 0)
        ui::MessageDlg(tr->str(QStringLiteral("SaldoNegativo"))
                           .arg(quantidadeTexto(item(QStringLiteral("TOTAL_ALOCADO")).value()),
                                quantidadeTexto(numero(quantidade) + numero(item(QStringLiteral("SALDO_CONTRATO")).value()))),
                       ui::MsgType::Information, ui::Button::Ok);
}

void TAbaItensProduzir::Q_ItemTabelaPCPBeforePost()
{
    ui::Translator* tr = siLang_TabItensProduzir;
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    db::Database& d = Q_ItemTabelaPCP->database();
    const QString atencao = tr->str(QStringLiteral("Atencao"));
    const bool editando = Q_ItemTabelaPCP->state() == State::Edit;
    auto valor = [this](const char* campo) { return item(QString::fromLatin1(campo)).value(); };
    auto vazio = [&valor](const char* campo) { return valor(campo).isNullOrEmpty(); };
    auto zeroOuVazio = [&valor](const char* campo) { return numero(valor(campo)) == 0; };
    auto mudou = [this](const char* campo) {
        const db::Field& c = item(QString::fromLatin1(campo));
        return c.value() != c.oldValue();
    };
    auto linha = [&f](const char* campo) {
        db::Query* l = f.Q_Linha;
        return l && l->active() && !l->isEmpty() ? l->fieldByName(QString::fromLatin1(campo)).value() : db::Variant();
    };
    zeraQuantidadeProduzida_ = false;

    // 1. The sales order's destination demands a counter-mark.
    if (numero(valor("EXIGE_CONTROLE_CONTRA_MARCA")) == 1 && vazio("ID_OV_CONTRA_MARCA_ITEM"))
        recusa(tr->str(QStringLiteral("ContraMarcaObrigatoria")), ui::MsgType::Warning);
    // 2.
    if (editorItemExibido && vazio("PRIORIDADE_PRODUCAO"))
        recusa(tr->str(QStringLiteral("PrioridadeObrigatoria")), ui::MsgType::Warning);
    // 3.
    if (!vazio("PRIORIDADE_PRODUCAO")
        && !ValidaPrioridadeProducao(ordem(QStringLiteral("ID_TABELA_PCP")), valor("ID_ITEM_TABELA_PCP"),
                                     valor("SEQUENCIAL_PRODUTO"), valor("PRIORIDADE_PRODUCAO")))
        recusa(tr->str(QStringLiteral("PrioridadeRepetida"))
                   .arg(item(QStringLiteral("CODIGO_PRODUTO")).asString(),
                        db::Field::plainText(valor("PRIORIDADE_PRODUCAO"))),
               ui::MsgType::Error);
    // 4.-7.
    if (zeroOuVazio("QTD_MINIMA_PECAS")) recusaBox(tr->str(QStringLiteral("QtdMinimaPecas")), atencao);
    if (zeroOuVazio("QTD_MAXIMA_PECAS")) recusaBox(tr->str(QStringLiteral("QtdMaximaPecas")), atencao);
    if (zeroOuVazio("LIMITE_MINIMO_PESO")) recusaBox(tr->str(QStringLiteral("LimitePesoMinimo")), atencao);
    if (zeroOuVazio("LIMITE_MAXIMO_PESO")) recusaBox(tr->str(QStringLiteral("LimitePesoMaximo")), atencao);
    // 8., 9. Label and production on or after the slaughter.
    const db::Variant abate = valor("DATA_ABATE");
    if (!abate.isNull() && !vazio("DATA_ETIQUETA") && abate.toWallClock() > valor("DATA_ETIQUETA").toWallClock())
        recusaBox(tr->str(QStringLiteral("DataEtiquetaAbate")), atencao);
    if (!abate.isNull() && !vazio("DATA_PRODUCAO") && abate.toWallClock() > valor("DATA_PRODUCAO").toWallClock())
        recusaBox(tr->str(QStringLiteral("DataProducaoAbate")), atencao);
    // 10., 11. Pallet labels.
    const bool pallet = numero(valor("IMPRIME_ETIQUETA_PALLET")) == 1;
    if (pallet && numero(linha("LOTE_ABATE_ETIQUETA")) == 1) recusaBox(tr->str(QStringLiteral("PalletLoteAbate")), atencao);
    if (pallet && zeroOuVazio("QUANTIDADE_PRODUZIDA_PALLET")) recusaBox(tr->str(QStringLiteral("PalletQuantidade")), atencao);
    // 12.-14. Automatic addressing needs an address that is not blocked.
    const bool enderecar = numero(valor("ENDERECAR_AUTOMATICAMENTE")) == 1;
    const bool endereco = !vazio("ID_ENDERECO_ALMOXARIFADO");
    if (enderecar && !endereco) recusaBox(tr->str(QStringLiteral("EnderecoNaoInformado")), atencao);
    if (endereco && !enderecar) recusaBox(tr->str(QStringLiteral("EnderecarNaoMarcado")), atencao);
    if (endereco) {
        const db::Result bloqueio = d.exec(QString::fromUtf8(SQL_ENDERECO_BLOQUEADO),
                                           {{QStringLiteral("id_endereco_almoxarifado"), valor("ID_ENDERECO_ALMOXARIFADO")}});
        if (bloqueio.rowCount() > 0)
            recusa(tr->str(QStringLiteral("EnderecoBloqueado")).arg(bloqueio.value(0, 0).toString()), ui::MsgType::Warning);
    }
    // 15. The label date at most the line's days after production (or the schedule).
    const db::Variant diasFuturo = f.CampoLinhaLista(QStringLiteral("DIAS_FUTURO_DATA_ETIQUETA"));
    if (!diasFuturo.isNullOrEmpty() && !vazio("DATA_ETIQUETA")) {
        const db::Variant base = vazio("DATA_PRODUCAO") ? ordem(QStringLiteral("DATA_PROGRAMACAO")) : valor("DATA_PRODUCAO");
        if (!base.isNullOrEmpty()
            && valor("DATA_ETIQUETA").toDate() > base.toDate().addDays(qint64(numero(diasFuturo))))
            recusaBox(tr->str(QStringLiteral("DataEtiquetaFutura")).arg(db::Field::plainText(diasFuturo)), atencao);
    }
    // 16., 17. A language the product's labels take.
    if (vazio("ID_IDIOMA")) recusa(tr->str(QStringLiteral("IdiomaObrigatorio")), ui::MsgType::Warning);
    {
        const db::Result idioma = d.exec(QString::fromUtf8(SQL_IDIOMA_PRODUTO),
                                         {{QStringLiteral("id_idioma"), valor("ID_IDIOMA")},
                                          {QStringLiteral("sequencial_produto"), valor("SEQUENCIAL_PRODUTO")}});
        if (numero(idioma.value(0, 1)) != 1) {
            const QString nome = idioma.value(0, 0).isNullOrEmpty() ? db::Field::plainText(valor("ID_IDIOMA"))
                                                                    : idioma.value(0, 0).toString();
            recusaBox(tr->str(QStringLiteral("IdiomaProduto")).arg(nome), tr->str(QStringLiteral("Advertencia")));
        }
    }
    // 18.
    ValidaOrdemVenda();
    // 19. The sales order of an item with production stays.
    if (editando && mudou("ID_ORDEM_VENDA") && numero(valor("QUANTIDADE_PRODUZIDA")) > 0)
        throw AppError(tr->str(QStringLiteral("OrdemVendaProduzida")));
    // 20., 21. The product, by the row's code.
    const db::Result produto = d.exec(QString::fromUtf8(SQL_PRODUTO_ITEM),
                                      {{QStringLiteral("codigo_produto"), valor("CODIGO_PRODUTO")}});
    if (produto.rowCount() == 0) recusa(tr->str(QStringLiteral("ProdutoNaoCadastrado")), ui::MsgType::Error);
    auto doProduto = [&produto](const char* campo) { return produto.value(0, QString::fromLatin1(campo)); };
    if (numero(doProduto("BLOQUEADO")) == 1) recusa(tr->str(QStringLiteral("ProdutoBloqueado")), ui::MsgType::Error);
    // 22. Never less to produce than produced.
    if (editando && arredonda3(numero(valor("QUANTIDADE_PRODUZIDA"))) > arredonda3(numero(valor("QUANTIDADE_PRODUZIR"))))
        recusa(tr->str(QStringLiteral("QuantidadeMenorProduzida")), ui::MsgType::Information);
    // 23., 24. The item's sales order has the product and, once shipped, is not taken anew.
    const db::Variant ov = valor("ID_ORDEM_VENDA");
    if (!ov.isNullOrEmpty() && numero(ov) != 0) {
        const db::Result venda = d.exec(QString::fromUtf8(SQL_ORDEM_VENDA_PRODUTO),
                                        {{QStringLiteral("id_ordem_venda"), ov},
                                         {QStringLiteral("sequencial_produto"), valor("SEQUENCIAL_PRODUTO")}});
        if (venda.rowCount() == 0 || numero(venda.value(0, 1)) != 1)
            recusa(tr->str(QStringLiteral("ProdutoForaOrdemVenda")), ui::MsgType::Error);
        if (numero(venda.value(0, 0)) == 1 && editando && mudou("ID_ORDEM_VENDA")) {
            ui::MessageDlg(tr->str(QStringLiteral("OrdemVendaExpedida")), ui::MsgType::Warning, ui::Button::Ok);
            Q_ItemTabelaPCP->cancel();
            if (!f.editando()) f.MainTable->edit();
            throw ui::Abort();
        }
    }
    // The deboning share of the order's weight, and the traceability of the slaughter.
    const double rendimento = numero(doProduto("RENDIMENTO_PADRAO"));
    if (numero(valor("PERCENTUAL_DESOSSA")) != 0 && rendimento != 0)
        item(QStringLiteral("QUANTIDADE_PRODUZIR"))
            .setValue(numero(valor("PERCENTUAL_DESOSSA")) / 100 * (numero(ordem(QStringLiteral("PESO_TOTAL"))) * rendimento / 100));
    if (abate.isNull()) {
        if (!vazio("RASTREABILIDADE")) item(QStringLiteral("RASTREABILIDADE")).clear();
    } else if (vazio("RASTREABILIDADE")) {
        item(QStringLiteral("RASTREABILIDADE"))
            .setValue(d.scalar(QStringLiteral("/*PRG# 7180*/ SELECT PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE("
                                              ":codigo_empresa, :sif, :data_abate, :numero_lote) RASTREABILIDADE"),
                               {{QStringLiteral("codigo_empresa"), valor("CODIGO_EMPRESA")},
                                {QStringLiteral("sif"), valor("SIF")},
                                {QStringLiteral("data_abate"), abate},
                                {QStringLiteral("numero_lote"), NumeroLoteAbateOrdem(ordem(QStringLiteral("ID_TABELA_PCP")))}}));
    }
    // 25.-31. What only the item editor changes.
    if (editorItemExibido) {
        // 25. A lot of the order's kind.
        const QString operacao = ordem(QStringLiteral("OPERACAO")).toString();
        const QString tipoLote = operacao == QLatin1String("P")   ? QStringLiteral("PR")
                                 : operacao == QLatin1String("R") ? QStringLiteral("RP")
                                                                  : QStringLiteral("RC");
        Q_Lote->close();
        Q_Lote->paramByName(QStringLiteral("numero_lote")).setValue(valor("NUMERO_LOTE"));
        Q_Lote->paramByName(QStringLiteral("codigo_empresa")).setValue(linha("CODIGO_EMPRESA"));
        Q_Lote->paramByName(QStringLiteral("operacao")).setValue(tipoLote);
        Q_Lote->paramByName(QStringLiteral("sobra")).setValue(0);
        Q_Lote->open();
        if (vazio("NUMERO_LOTE") || Q_Lote->isEmpty())
            recusa(tr->str(QStringLiteral("Lote") + tipoLote), ui::MsgType::Warning);
        // 26.
        if (!vazio("CODIGO_LOGISTICA")) {
            bool ok = false;
            const double logistica = item(QStringLiteral("CODIGO_LOGISTICA")).asString().trimmed().toDouble(&ok);
            if (!ok || logistica < 0 || logistica > 9)
                recusa(tr->str(QStringLiteral("CodigoLogistica")), ui::MsgType::Information);
        }
        AtualizaValoresItem();
        // 27.
        if (numero(valor("QUANTIDADE_PRODUZIDA")) > 0 && mudou("IMPRIMIR_DATA_ABATE_REPROCESSO"))
            recusa(tr->str(QStringLiteral("DataAbateReprocesso"))
                       .arg(db::Field::formatNumber(numero(valor("QUANTIDADE_PRODUZIDA")), QStringLiteral(",0.###"))),
                   ui::MsgType::Warning);
        // 28. No production date further back than the company allows.
        const db::Variant diasRetroativa = f.ParametroLista(QStringLiteral("DIAS_LIMITE_PROD_RETROATIVA"));
        const db::Variant programacao = ordem(QStringLiteral("DATA_PROGRAMACAO"));
        if (numero(ValorConfiguracao(QStringLiteral("ESTOQUE_ON_LINE"))) == 1 && !vazio("DATA_PRODUCAO")
            && !diasRetroativa.isNullOrEmpty() && !programacao.isNullOrEmpty()
            && (item(QStringLiteral("SITUACAO")).asString() == QLatin1String("A") || (editando && mudou("DATA_PRODUCAO")))) {
            const QDate limite = programacao.toDate().addDays(-qint64(numero(diasRetroativa)));
            if (valor("DATA_PRODUCAO").toDate() < limite)
                recusa(tr->str(QStringLiteral("DataProducaoRetroativa"))
                           .arg(limite.toString(QStringLiteral("dd/MM/yyyy")), db::Field::plainText(diasRetroativa)),
                       ui::MsgType::Warning);
        }
        // A new product starts with nothing produced: stored with the item, in its save.
        if (editando && mudou("SEQUENCIAL_PRODUTO")) zeraQuantidadeProduzida_ = true;
        // 29.-31. Layouts and pallet labels the product's movement needs.
        const QString forma = doProduto("FORMA_MOVIMENTACAO").toString();
        if (forma == QLatin1String("C") && doProduto("MOVIMENTACAO_PRODUCAO").toString() == QLatin1String("A")
            && zeroOuVazio("ID_LAYOUT_EXP"))
            recusa(tr->str(QStringLiteral("LayoutPadraoObrigatorio")), ui::MsgType::Error);
        for (const char* campo : {"ID_LAYOUT_EXP", "ID_LAYOUT_EXP_REPROCESSO", "ID_LAYOUT_ETIQUETA_PALLET"}) {
            if (zeroOuVazio(campo) || LayoutExportacaoAtivo(numero(valor(campo))) != 0) continue;
            const bool dePallet = QLatin1String(campo) == QLatin1String("ID_LAYOUT_ETIQUETA_PALLET");
            recusa(tr->str(dePallet ? QStringLiteral("LayoutPalletInativo") : QStringLiteral("LayoutInativo"))
                       .arg(db::Field::plainText(valor(campo))),
                   ui::MsgType::Error);
        }
        if (forma == QLatin1String("L") && !pallet) recusa(tr->str(QStringLiteral("ProdutoAgrupadoLote")), ui::MsgType::Warning);
    }
    // 32. The secondary head label goes with a different standard one.
    if (!zeroOuVazio("ID_LAYOUT_EXP_SECUNDARIO")) {
        const db::Variant secundario = valor("ID_LAYOUT_EXP_SECUNDARIO");
        if (LayoutExportacaoAtivo(numero(secundario)) == 0)
            recusa(tr->str(QStringLiteral("LayoutInativo")).arg(db::Field::plainText(secundario)), ui::MsgType::Error);
        if (zeroOuVazio("ID_LAYOUT_EXP")) recusa(tr->str(QStringLiteral("LayoutSecundarioSemPadrao")), ui::MsgType::Error);
        if (numero(secundario) == numero(valor("ID_LAYOUT_EXP")))
            recusa(tr->str(QStringLiteral("LayoutSecundarioIgual")), ui::MsgType::Error);
    }
    // 33. The raw-material editor's leftover mode counts here as off.
    ValidaRegrasProcesso(item(QStringLiteral("ID_PROCESSO")), false, valor("ID_ITEM_TABELA_PCP"), false,
                         valor("SEQUENCIAL_PRODUTO"));
    // 34. Automatic consumption in another order needs where it goes, entering automatically.
    if (numero(valor("GERA_CONSUMO_AUTO_OP_DESTINO")) == 1) {
        if (vazio("ID_LINHA_PRODUCAO_DESTINO")) recusa(tr->str(QStringLiteral("LinhaDestinoObrigatoria")), ui::MsgType::Warning);
        if (vazio("ID_PROCESSO_DESTINO")) recusa(tr->str(QStringLiteral("ProcessoDestinoObrigatorio")), ui::MsgType::Warning);
        const db::Variant entrada = d.scalar(QString::fromUtf8(SQL_PESAGEM_ENTRADA),
                                             {{QStringLiteral("id_linha_producao"), valor("ID_LINHA_PRODUCAO_DESTINO")},
                                              {QStringLiteral("id_processo"), valor("ID_PROCESSO_DESTINO")}});
        if (entrada.toString() != QLatin1String("A"))
            recusa(tr->str(QStringLiteral("ProcessoDestinoManual")), ui::MsgType::Warning);
    }
    // 35. What production control runs on stays while it runs.
    if (editando && (mudou("SEQUENCIAL_PRODUTO") || mudou("GERA_CONSUMO_AUTO_OP_DESTINO") || mudou("ID_PROCESSO"))
        && OrdemAtivaControleProducao())
        recusa(tr->str(QStringLiteral("AtivaControleProducao")), ui::MsgType::Error);
    // 36. Export products go to a sales order.
    if (numero(doProduto("PRODUTO_EXPORTACAO")) == 1 && (ov.isNullOrEmpty() || numero(ov) == 0))
        recusa(tr->str(QStringLiteral("ProdutoExportacao")).arg(doProduto("CODIGO_PRODUTO").toString()),
               ui::MsgType::Warning);
    // 37. The limits of the sales order's slaughter destination.
    if (!ov.isNullOrEmpty() && numero(ov) != 0) f.validaDestinoOP(ov);
}

void TAbaItensProduzir::cxGrid1DBBandedTableView1OrdemVendaValidate(const db::Variant& valor)
{
    if (Q_ItemTabelaPCP->isEmpty()) return;
    const State s = Q_ItemTabelaPCP->state();
    if (s != State::Edit && s != State::Insert) Q_ItemTabelaPCP->edit();
    db::Field& ordemVenda = item(QStringLiteral("ID_ORDEM_VENDA"));
    if (valor.isNullOrEmpty())
        ordemVenda.clear();
    else
        ordemVenda.setValue(valor);
    AtualizaValoresItem();
}

void TAbaItensProduzir::cxGrid1DBBandedTableView1OrdemVendaButtonClick()
{
    // The order's own sales order holds for all its items.
    if (numero(ordem(QStringLiteral("ID_ORDEM_VENDA"))) != 0 || Q_ItemTabelaPCP->isEmpty()) return;
    db::Variant escolhida;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ORDEM_VENDA), 1, escolhida, QStringLiteral("Código"),
                            pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_empresa"), Q_ItemTabelaPCP->paramByName(QStringLiteral("codigo_empresa")).value()},
                             {QStringLiteral("sequencial_produto"), item(QStringLiteral("SEQUENCIAL_PRODUTO")).value()}});
    if (escolhida.isNull()) return;
    const State s = Q_ItemTabelaPCP->state();
    if (s != State::Edit && s != State::Insert) Q_ItemTabelaPCP->edit();
    item(QStringLiteral("ID_ORDEM_VENDA")).setValue(escolhida);
    AtualizaValoresItem();
}

// ---- events of the item set ------------------------------------------------------------------------------

void TAbaItensProduzir::Q_ItemTabelaPCPBeforeOpen()
{
    // Only sales orders of the order's company, when the company's parameters say so.
    db::Query* p = editor().Q_Parametros;
    const bool filtra = p && p->active() && !p->isEmpty()
                        && numero(p->fieldByName(QStringLiteral("FILTRAR_ORDEM_VENDA_LINHA")).value()) == 1;
    Q_ItemTabelaPCP->paramByName(QStringLiteral("codigo_empresa"))
        .setValue(filtra ? db::Variant(numero(ordem(QStringLiteral("CODIGO_EMPRESA")))) : db::Variant(0));
}

void TAbaItensProduzir::Q_ItemTabelaPCPAfterOpen()
{
    for (const char* f : {"TARA_EMBALAGEM", "TARA_ORDEM_PRODUCAO", "QUANTIDADE_PRODUZIR", "QUANTIDADE_PRODUZIDA",
                          "TOTAL_ALOCADO", "SALDO_CONTRATO", "TARA_PRIMARIA", "TARA_SECUNDARIA", "TARA_TERCIARIA"})
        item(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral(",0.000"));
    for (const char* f : {"PERCENTUAL_VARIACAO_EMBALAGEM", "LIMITE_MINIMO_PESO", "LIMITE_MAXIMO_PESO",
                          "VALOR_UNITARIO_DOLAR", "TOLERANCIA", "RENDIMENTO_PRODUTO", "PERCENTUAL_DESOSSA"})
        item(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral(",0.00"));
    for (const char* f : {"DATA_PRODUCAO", "INICIO_PRODUCAO"})
        item(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    inserindo = false;
    cxGrid1DBBandedTableView1->expandAll();
}

void TAbaItensProduzir::Q_ItemTabelaPCPBeforeInsert()
{
    inserindo = true;
    quantidade_anterior = {};
    Registro_Rotulo_Anterior = {};
}

void TAbaItensProduzir::Q_ItemTabelaPCPAfterInsert()
{
    // Items are only added by the add command (through the item editor), never from the grid.
    if (sender_insert != QLatin1String("b_addItem")) {
        Q_ItemTabelaPCP->cancel();
        throw ui::Abort();
    }
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    auto define = [this](const char* campo, const db::Variant& v) { item(QString::fromLatin1(campo)).setValue(v); };

    // 1. Key, order, company, situation.
    define("ID_ITEM_TABELA_PCP", qint64(ProximoSequencial(QStringLiteral("olven_pcp.sq_item_tabela_pcp"))));
    define("ID_TABELA_PCP", ordem(QStringLiteral("ID_TABELA_PCP")));
    define("CODIGO_EMPRESA", ordem(QStringLiteral("CODIGO_EMPRESA")));
    define("SITUACAO", QStringLiteral("A"));
    // 2. Limits, flags, unit, quantity, label formats.
    for (const char* c : {"LIMITE_MINIMO_PESO", "LIMITE_MAXIMO_PESO", "PERCENTUAL_VARIACAO_EMBALAGEM", "PALLET_DISTINTO",
                          "TOLERANCIA", "PERCENTUAL_DESOSSA", "IMPRIMIR_DATA_ABATE_REPROCESSO",
                          "GERA_CONSUMO_AUTO_OP_DESTINO", "IMPRIME_ETIQUETA_PALLET", "ENDERECAR_AUTOMATICAMENTE"})
        define(c, 0);
    define("UNIDADE_PRODUZIDA_PALLET", QStringLiteral("C"));
    define("TIPO_UNIDADE_MEDIDA", QStringLiteral("P"));
    define("QUANTIDADE_PRODUZIR", 999999999);
    define("FORMATO_DATA_ETIQUETA", QStringLiteral("DD/MM/YYYY"));
    for (const char* c : {"IMPRIME_VALIDADE", "IMPRIME_DATA_PRODUCAO", "IMPRIME_RASTREABILIDADE"}) define(c, 1);
    // 3. Pieces.
    db::Query* linha = f.Q_Linha;
    const bool informaPecas = linha && linha->active() && !linha->isEmpty()
                              && numero(linha->fieldByName(QStringLiteral("INFORMAR_QTDE_PECAS")).value()) != 0;
    define("QTD_MINIMA_PECAS", informaPecas ? 0 : 1);
    define("QTD_MAXIMA_PECAS", informaPecas ? 999999999 : 1);
    // 4. What the order's most recent item used.
    Q_Verifica_Item->close();
    Q_Verifica_Item->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_Verifica_Item->open();
    bool copiouProduto = false;
    if (!Q_Verifica_Item->isEmpty()) {
        Q_Verifica_Item->first();
        auto anterior = [this](const char* campo) {
            return Q_Verifica_Item->fieldByName(QString::fromLatin1(campo)).value();
        };
        for (const char* c : {"NUMERO_LOTE", "ID_PARAMETRO_LOTE", "ID_IDIOMA", "ID_LAYOUT_EXP", "CODIGO_PRODUTO",
                              "SEQUENCIAL_PRODUTO", "ID_PROCESSO", "DESCRICAO_PROCESSO", "DESCRICAO_LOTE",
                              "DESCRICAO_IDIOMA", "NOME_PRODUTO", "DESCRICAO_LAYOUT", "FATOR_RASTREABILIDADE_DESOSSA"})
            define(c, anterior(c));
        for (const char* c : {"ID_LAYOUT_ETQ_INTERNA", "ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_ETIQUETA_PALLET"})
            if (numero(anterior(c)) != 0) define(c, anterior(c));
        copiouProduto = !anterior("SEQUENCIAL_PRODUTO").isNull();
    }
    // 5. SIF: the current raw material's, else the company's (with the European Union control);
    // the company's otherwise.
    const db::Variant empresa =
        f.Q_Empresa && f.Q_Empresa->active() && !f.Q_Empresa->isEmpty()
            ? f.Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()
            : db::Variant();
    const db::Variant sifEmpresa = BuscaCampo(QStringLiteral("OLVEN_FIS.EMPRESA"), QStringLiteral("SIF"),
                                              QStringLiteral("CODIGO_EMPRESA"), {}, empresa);
    if (f.habilitadoUE) {
        const db::Variant sifMateria = f.TabMateriaPrima->SifAtual();
        define("SIF", sifMateria.isNullOrEmpty() ? sifEmpresa : sifMateria);
    } else if (!sifEmpresa.isNullOrEmpty()) {
        define("SIF", sifEmpresa);
    }
    // 6. The product's next priority.
    if (copiouProduto)
        define("PRIORIDADE_PRODUCAO",
               geraPrioridadeProducao(numero(item(QStringLiteral("ID_TABELA_PCP")).value()),
                                      numero(item(QStringLiteral("ID_ITEM_TABELA_PCP")).value()),
                                      numero(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value())));
    // 7. Production on the schedule date.
    if (numero(ordem(QStringLiteral("DATA_PRODUCAO_IGUAL_PROGRAM"))) == 1)
        define("DATA_PRODUCAO", ordem(QStringLiteral("DATA_PROGRAMACAO")));
    // 8. The order's shifts.
    for (const char* c : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"})
        define(c, numero(ordem(QString::fromLatin1(c))) == 1 ? 1 : 0);
}

void TAbaItensProduzir::Q_ItemTabelaPCPBeforeEdit()
{
    // The values as stored: a change posted but not stored yet (a failed save) is not one.
    quantidade_anterior = item(QStringLiteral("QUANTIDADE_PRODUZIR")).oldValue();
    Registro_Rotulo_Anterior = item(QStringLiteral("REGISTRO_ROTULO")).oldValue();
    inserindo = false;
    ordemVendaEditavel = permiteAlterarOrdemVenda();
}

bool TAbaItensProduzir::permiteAlterarOrdemVenda()
{
    const QString situacao = item(QStringLiteral("SITUACAO")).asString();
    const bool a = situacao == QLatin1String("A"), p = situacao == QLatin1String("P"), c = situacao == QLatin1String("C");
    if (ordem(QStringLiteral("DATA_PROGRAMACAO")).isNullOrEmpty()) return !a && !p && !c;
    if (c || p) return false;
    if (!a) return true;
    // Active: only while nothing of the product was produced for the order.
    Q_qtdProduzida->close();
    Q_qtdProduzida->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_qtdProduzida->paramByName(QStringLiteral("sequencial_produto"))
        .setValue(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
    Q_qtdProduzida->open();
    return numero(Q_qtdProduzida->fieldByName(QStringLiteral("QTDE_PRODUZIDA")).value()) == 0;
}

void TAbaItensProduzir::Q_ItemTabelaPCPAfterPost()
{
    // The item, the order header's save, the inputs rebuilt for it and the audit line are stored
    // together: inside the transaction of the save that posted the item (the item editor's), or in
    // one of their own.
    db::Database& d = Q_ItemTabelaPCP->database();
    const bool propria = !d.inTransaction();
    try {
        d.runInTransaction([&] {
            Q_ItemTabelaPCP->applyUpdates();
            // A product changed: what was produced belonged to the former one.
            if (zeraQuantidadeProduzida_)
                d.exec(QStringLiteral("/*PRG# 7174*/ UPDATE OLVEN_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIDA = NULL\n"
                                      " WHERE ID_ITEM_TABELA_PCP = :id_item_tabela_pcp"),
                       {{QStringLiteral("id_item_tabela_pcp"), item(QStringLiteral("ID_ITEM_TABELA_PCP")).value()}});
            editor().GravaCabecalho();
            editor().atualizaInsumos(false);
            GravaLogRegistroRotulo();
        });
    } catch (...) {
        if (propria) {
            // Back into edit with what the user typed; it is stored by the next post.
            try {
                Q_ItemTabelaPCP->edit();
            } catch (...) {
            }
        }
        throw;
    }
    if (propria) Q_ItemTabelaPCP->commitUpdates();
}

void TAbaItensProduzir::GravaLogRegistroRotulo()
{
    const db::Variant anterior = Registro_Rotulo_Anterior;
    const db::Variant atual = item(QStringLiteral("REGISTRO_ROTULO")).value();
    if (anterior.isNullOrEmpty() || atual.toString() == anterior.toString()) return;
    const db::Variant ativa = ValorConfiguracao(QStringLiteral("ATIVA_LOG_AUDITORIA"));
    if (ativa.isNullOrEmpty() || ativa.toDouble() != 0) return;
    const QString observacao = QStringLiteral("Ordem de Produção: %1; Produto: %2 - %3")
                                   .arg(db::Field::plainText(item(QStringLiteral("ID_TABELA_PCP")).value()),
                                        item(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                        item(QStringLiteral("NOME_PRODUTO")).asString());
    Q_ItemTabelaPCP->database().exec(
        QStringLiteral("INSERT INTO OLVEN.LOG_OLVEN (USUARIO, DATA, FORM, ACTION, OBSERVACAO, CAMPO, VALOR_ANTERIOR, "
                       "VALOR_ATUAL)\nVALUES (session_user, localtimestamp(0), :form, :action, :observacao, :campo, "
                       ":valor_anterior, :valor_atual)"),
        {{QStringLiteral("form"), QStringLiteral("F_ProgramacaoOrdemProducaoDetalhe").left(50)},
         {QStringLiteral("action"), QStringLiteral("UPDATE").left(50)},
         {QStringLiteral("observacao"), observacao.left(2000)},
         {QStringLiteral("campo"), QStringLiteral("REGISTRO_ROTULO")},
         {QStringLiteral("valor_anterior"), anterior},
         {QStringLiteral("valor_atual"), atual}});
}

void TAbaItensProduzir::Q_ItemTabelaPCPAfterDelete()
{
    db::Database& d = Q_ItemTabelaPCP->database();
    const bool propria = !d.inTransaction();
    try {
        // The item goes with the inputs rebuilt without it.
        d.runInTransaction([&] {
            Q_ItemTabelaPCP->applyUpdates();
            editor().atualizaInsumos(false);
        });
    } catch (...) {
        // The row comes back: it was not deleted.
        if (propria) Q_ItemTabelaPCP->cancelUpdates();
        throw;
    }
    if (propria) Q_ItemTabelaPCP->commitUpdates();
}

// ---- commands ----------------------------------------------------------------------------------------

void TAbaItensProduzir::ValidaLoteAbateEtiqueta()
{
    if (numero(ordem(QStringLiteral("LOTE_ABATE_ETIQUETA"))) != 1) return;
    ui::Translator* tr = siLang_TabItensProduzir;
    db::Database& d = Q_ItemTabelaPCP->database();
    const db::Params op = {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}};
    const bool temLote = !d.scalar(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE L\n"
                                                  "  JOIN OLVEN_PCP.ORDEM_PRODUCAO O ON O.ID_ORDEM_PRODUCAO = L.ID_ORDEM_PRODUCAO\n"
                                                  " WHERE O.ID_TABELA_PCP = :id_tabela_pcp LIMIT 1"),
                                   op)
                              .isNull();
    if (!temLote) {
        ui::MessageDlg(tr->str(QStringLiteral("LoteAbate")), ui::MsgType::Warning, ui::Button::Ok);
        throw ui::Abort();
    }
    const db::Result semLote = d.exec(
        QStringLiteral("/*PRG# 7174*/ SELECT P.CODIGO_PRODUTO, P.DESCRICAO, O.ID_ORDEM_PRODUCAO FROM OLVEN_PCP.ORDEM_PRODUCAO O\n"
                       "  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO\n"
                       " WHERE O.ID_TABELA_PCP = :id_tabela_pcp AND COALESCE(O.SOBRA, 0) = 0\n"
                       "   AND NOT EXISTS (SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE L\n"
                       "                    WHERE L.ID_ORDEM_PRODUCAO = O.ID_ORDEM_PRODUCAO)\n"
                       " ORDER BY O.ID_ORDEM_PRODUCAO LIMIT 1"),
        op);
    if (semLote.rowCount() == 0) return;
    const int resposta = ui::MessageDlg(tr->str(QStringLiteral("LoteAbate"))
                                            + tr->str(QStringLiteral("LoteAbateMateria"))
                                                  .arg(semLote.value(0, 0).toString(), semLote.value(0, 1).toString()),
                                        ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No);
    // Either answer stops the command; "Yes" opens that raw material for alteration.
    if (resposta == ui::mrYes) editor().TabMateriaPrima->AlteraMateriaPrima(semLote.value(0, 2));
    throw ui::Abort();
}

void TAbaItensProduzir::b_addItemClick()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    ui::Translator* tr = siLang_TabItensProduzir;
    // 1. Hanging-carcass and deboning lines without stages take their raw material first.
    db::Query* linha = f.Q_Linha;
    const bool semEtapas = linha && linha->active() && !linha->isEmpty()
                           && numero(linha->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).value()) == 0;
    const QString tipo = ordem(QStringLiteral("TIPO_PROCESSO")).toString();
    if (f.habilitadoUE && semEtapas && ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("P")
        && (tipo == QLatin1String("T") || tipo == QLatin1String("D"))) {
        const bool temMateria = !Q_ItemTabelaPCP->database()
                                     .scalar(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO\n"
                                                            " WHERE ID_TABELA_PCP = :id_tabela_pcp LIMIT 1"),
                                             {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}})
                                     .isNull();
        if (!temMateria) {
            ui::MessageBox(tr->str(QStringLiteral("MateriaPrimaPrimeiro")), tr->str(QStringLiteral("Atencao")),
                           ui::MsgType::Warning, ui::Button::Ok);
            throw ui::Abort();
        }
    }
    // 2.
    ValidaLoteAbateEtiqueta();
    // 3. An item always belongs to a stored order.
    if (f.editando()) {
        f.Grava();
        f.MainTable->edit();
    }
    // 4.
    f.HabilitaBotoes();
    TF_DetailGrid5* editorItem = f.F_ProgramacaoOrdemProducaoDetalheItem;
    liberaEntradaEditor(editorItem);
    // 5. The item editor inserts; only this command may.
    struct Remetente {
        QString& s;
        explicit Remetente(QString& r) : s(r) { s = QStringLiteral("b_addItem"); }
        ~Remetente() { s.clear(); }
    };
    {
        Remetente remetente(sender_insert);
        if (editorItem) editorItem->NovoRegistro(Q_ItemTabelaPCP);
    }
    ReabreItens();
}

void TAbaItensProduzir::liberaEntradaEditor(TF_DetailGrid5* editorItem)
{
    if (!editorItem) return;
    editorItem->B_Novo->setEnabled(true);
    if (auto* d = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheItem*>(editorItem)) d->LiberaEntrada();
}

void TAbaItensProduzir::b_modificaItemClick()
{
    ValidaLoteAbateEtiqueta();
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    f.HabilitaBotoes();
    TF_DetailGrid5* editorItem = f.F_ProgramacaoOrdemProducaoDetalheItem;
    if (!editorItem || Q_ItemTabelaPCP->isEmpty()) return;
    liberaEntradaEditor(editorItem);
    editorItem->AlteraRegistro(Q_ItemTabelaPCP);
}

void TAbaItensProduzir::b_excluiItemClick()
{
    ui::Translator* tr = siLang_TabItensProduzir;
    editor().HabilitaBotoes();
    // 1.
    const QList<int> linhas = cxGrid1DBBandedTableView1->selectedRows(false);
    if (linhas.isEmpty()) {
        ui::MessageDlg(tr->str(QStringLiteral("SelecioneItens")), ui::MsgType::Information, ui::Button::Ok);
        cxGrid1DBBandedTableView1->view()->setFocus(Qt::OtherFocusReason);
        throw ui::Abort();
    }
    // 2.
    constexpr int kChave = 99;
    LimpaClausulaIn(kChave);
    if (ui::MessageDlg(tr->str(QStringLiteral("ConfirmaExclusao")), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    // 3. Produced items stay.
    const int campoId = Q_ItemTabelaPCP->fieldIndex(QStringLiteral("ID_ITEM_TABELA_PCP"));
    const int campoProduzido = Q_ItemTabelaPCP->fieldIndex(QStringLiteral("QUANTIDADE_PRODUZIDA"));
    QList<double> ids;
    int pulados = 0;
    for (int linha : linhas) {
        if (numero(Q_ItemTabelaPCP->valueAt(linha, campoProduzido)) != 0) {
            if (linhas.size() == 1) {
                ui::MessageDlg(tr->str(QStringLiteral("ItemProduzido")), ui::MsgType::Information, ui::Button::Ok);
                throw ui::Abort();
            }
            ++pulados;
            continue;
        }
        ids << numero(Q_ItemTabelaPCP->valueAt(linha, campoId));
    }
    if (!ids.isEmpty()) {
        db::Database& d = sharedDatabase();
        const db::Params op = {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}};
        d.startTransaction();
        try {
            // Plain numbers: the IN-list takes no 64-bit integers.
            for (double id : ids) InsereClausulaIn(kChave, QVariant(id));
            // 4. Items whose internal labels were printed stay.
            const bool etiquetas = !d.scalar(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PCP.IMPRESSAO_ETIQUETA_INTERNA E\n"
                                                            " WHERE E.ID_ITEM_TABELA_PCP IN (SELECT C.NUMERO FROM OLVEN.CLAUSULA_IN C\n"
                                                            "                                 WHERE C.CHAVE = 99)\n"
                                                            " LIMIT 1"))
                                        .isNull();
            if (etiquetas) {
                d.rollback();
                ui::MessageDlg(tr->str(QStringLiteral("EtiquetasInternas")), ui::MsgType::Information, ui::Button::Ok);
                throw ui::Abort();
            }
            // 5. The manual inputs of a product no remaining item of the order makes, then the items.
            d.exec(QStringLiteral(
                       "/*PRG# 7174*/ DELETE FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO N\n"
                       " WHERE N.ID_TABELA_PCP = :id_tabela_pcp AND N.ORIGEM = 'M'\n"
                       "   AND N.SEQUENCIAL_PRODUTO IN (SELECT I.SEQUENCIAL_PRODUTO FROM OLVEN_PCP.ITEM_TABELA_PCP I\n"
                       "                                 WHERE I.ID_TABELA_PCP = :id_tabela_pcp\n"
                       "                                   AND I.ID_ITEM_TABELA_PCP IN (SELECT C.NUMERO FROM OLVEN.CLAUSULA_IN C\n"
                       "                                                                 WHERE C.CHAVE = 99))\n"
                       "   AND NOT EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP O\n"
                       "                    WHERE O.ID_TABELA_PCP = N.ID_TABELA_PCP\n"
                       "                      AND O.SEQUENCIAL_PRODUTO = N.SEQUENCIAL_PRODUTO\n"
                       "                      AND NOT EXISTS (SELECT 1 FROM OLVEN.CLAUSULA_IN C\n"
                       "                                       WHERE C.CHAVE = 99 AND C.NUMERO = O.ID_ITEM_TABELA_PCP))"),
                   op);
            d.exec(QStringLiteral("/*PRG# 7174*/ DELETE FROM OLVEN_PCP.ITEM_TABELA_PCP I\n"
                                  " WHERE I.ID_TABELA_PCP = :id_tabela_pcp\n"
                                  "   AND I.ID_ITEM_TABELA_PCP IN (SELECT C.NUMERO FROM OLVEN.CLAUSULA_IN C\n"
                                  "                                 WHERE C.CHAVE = 99)"),
                   op);
            d.commit();
        } catch (...) {
            try {
                if (d.inTransaction()) d.rollback();
            } catch (...) {
            }
            throw;
        }
    }
    // 6.
    ReabreItens();
    if (pulados > 0)
        ui::MessageDlg(tr->str(QStringLiteral("ItensPulados")), ui::MsgType::Information, ui::Button::Ok);
}

void TAbaItensProduzir::btnAlterarTaraClick()
{
    if (!btnAlterarTara->isEnabled()) return;
    ui::Translator* tr = siLang_TabItensProduzir;
    // The items chosen, read before anything moves.
    const QList<int> linhas = cxGrid1DBBandedTableView1->selectedRows(false);
    std::unique_ptr<TF_ProgramacaoOrdemProducaoDetalheTara> dialogo(new TF_ProgramacaoOrdemProducaoDetalheTara(&editor()));
    try {
        if (dialogo->showModal() == ui::mrOk) {
            const db::Variant tara =
                dialogo->ckbLimparConteudo->isChecked() ? db::Variant() : db::Variant(dialogo->edtTara->value());
            aplicaTara(linhas, tara);
            ui::MessageDlg(tr->str(QStringLiteral("TaraConcluida")), ui::MsgType::Information, ui::Button::Ok);
        }
    } catch (...) {
        dialogo.reset();
        try {
            ReabreItens();
        } catch (...) {
        }
        throw;
    }
    dialogo.reset();
    ReabreItens();
}

void TAbaItensProduzir::aplicaTara(const QList<int>& linhas, const db::Variant& tara)
{
    ui::Translator* tr = siLang_TabItensProduzir;
    const int campoId = Q_ItemTabelaPCP->fieldIndex(QStringLiteral("ID_ITEM_TABELA_PCP"));
    QList<db::Variant> ids;
    for (int linha : linhas) ids << Q_ItemTabelaPCP->valueAt(linha, campoId);
    // One transaction; each row in a savepoint of its own, so that a row that fails leaves the
    // others to go on. The failures are told once the others are stored (no question waits
    // while the transaction holds the rows).
    db::Database& d = sharedDatabase();
    QStringList falhas;
    d.startTransaction();
    try {
        for (const db::Variant& id : ids) {
            d.exec(QStringLiteral("SAVEPOINT pcp_tara_item"));
            try {
                d.exec(QStringLiteral("/*PRG# 7174*/ UPDATE OLVEN_PCP.ITEM_TABELA_PCP SET TARA_ORDEM_PRODUCAO = "
                                      "CAST(:tara AS numeric)\n WHERE ID_ITEM_TABELA_PCP = :id_item_tabela_pcp"),
                       {{QStringLiteral("tara"), tara}, {QStringLiteral("id_item_tabela_pcp"), id}});
                d.exec(QStringLiteral("RELEASE SAVEPOINT pcp_tara_item"));
            } catch (const db::DatabaseError& e) {
                d.exec(QStringLiteral("ROLLBACK TO SAVEPOINT pcp_tara_item"));
                d.exec(QStringLiteral("RELEASE SAVEPOINT pcp_tara_item"));
                falhas << e.serverMessage();
            }
        }
        d.commit();
    } catch (...) {
        try {
            if (d.inTransaction()) d.rollback();
        } catch (...) {
        }
        throw;
    }
    for (const QString& falha : falhas)
        ui::MessageDlg(tr->str(QStringLiteral("FalhaTara")) + falha, ui::MsgType::Warning, ui::Button::Ok);
}

void TAbaItensProduzir::btnSelecionarTodosClick()
{
    cxGrid1DBBandedTableView1->selectAllRows();
}

void TAbaItensProduzir::btnDesmarcarTodosClick()
{
    cxGrid1DBBandedTableView1->clearSelection();
}

void TAbaItensProduzir::btnInverterSelecaoClick()
{
    cxGrid1DBBandedTableView1->invertSelection();
}

void TAbaItensProduzir::b_imprime_etiquetaClick()
{
    TImpressaoEtiqueta impressao(ordem(QStringLiteral("CODIGO_EMPRESA")));
    const int produto = Q_ItemTabelaPCP->fieldIndex(QStringLiteral("CODIGO_PRODUTO"));
    for (int linha : cxGrid1DBBandedTableView1->selectedRows())
        impressao.ImprimeEtiqueta(db::Field::plainText(Q_ItemTabelaPCP->valueAt(linha, produto)));
}

} // namespace pcp

#include "order/TAbaItensProduzir.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheTara.h"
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
       EA.BUSCA BUSCA_ENDERECO, EA.DESCRICAO DESCRICAO_ENDERECO, CA.DESCRICAO DESCRICAO_CAMARA,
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

ui::ToolButton* comando(QVBoxLayout* coluna, QWidget* parent, const QString& name, const QString& caption,
                        const QString& hint = {})
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setMinimumWidth(150);
    coluna->insertWidget(coluna->count() - 1, b);
    return b;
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
                   {"ID_ORDEM_VENDA", "Ordem Venda", 84}, {"TOTAL_ALOCADO", "Programado", 84},
                   {"SALDO_CONTRATO", "A Programar", 84}, {"QUANTIDADE_PRODUZIR", "Quantidade", 84},
                   {"SIF", "SIF", 44},                    {"TURNO1", "1o.", 30},
                   {"TURNO2", "2o.", 30},                 {"TURNO3", "3o.", 30},
                   {"TURNO4", "4o.", 30}};
    for (const auto& col : colunas)
        m->addColumn(QString::fromLatin1(col.campo), QString::fromUtf8(col.titulo), col.largura);
    m->setColumnVisible(0, false);
    for (int col = 0; col < m->columnCount(); ++col)
        m->setColumnReadOnly(col, m->column(col).fieldName != QLatin1String("QUANTIDADE_PRODUZIR"));
    for (int col = 9; col <= 12; ++col) m->setCheckBox(col, 1, 0);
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
    tr->string(QStringLiteral("FichaSemMateriaPrima"),
               {" não possui nenhum item configurado como \"Matéria-Prima\" dentro da Ficha Técnica. Por favor verifique.",
                " no posee ningún ítem configurado como \"Materia Prima\" en la Ficha Técnica. Por favor verifique.",
                " has no item set up as \"Raw Material\" in the Technical Sheet. Please check."});
    tr->string(QStringLiteral("FichaVariasMateriasPrimas"),
               {" possui mais de um item configurado como \"Matéria-Prima\" dentro da Ficha Técnica. Por favor verifique.",
                " posee más de un ítem configurado como \"Materia Prima\" en la Ficha Técnica. Por favor verifique.",
                " has more than one item set up as \"Raw Material\" in the Technical Sheet. Please check."});
    tr->string(QStringLiteral("TaraConcluida"),
               {"Processo de alteração da Tara Caixa Concluído!", "¡Proceso de cambio de Tara Caja Concluido!",
                "Box tare change finished!"});
}

// ---- hooks -----------------------------------------------------------------------------------------

void TAbaItensProduzir::Criada()
{
    // The add and alter commands open the item editor: they follow the rules but stay disabled
    // until it arrives.
    for (QObject* c : std::initializer_list<QObject*>{b_addItem, b_modificaItem})
        editor().MarcaPendente(c);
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

db::Variant TAbaItensProduzir::ordem(const QString& name) const
{
    db::Query* q = editor().MainTable;
    if (!q || !q->active() || q->isEmpty()) return {};
    const db::Field* f = q->findField(name);
    return f ? f->value() : db::Variant();
}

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
    auto recusa = [](const QString& texto, ui::MsgType tipo) {
        ui::MessageDlg(texto, tipo, ui::Button::Ok);
        throw ui::Abort();
    };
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
    if (propria) d.startTransaction();
    try {
        Q_ItemTabelaPCP->applyUpdates();
        editor().GravaCabecalho();
        editor().atualizaInsumos(false);
        GravaLogRegistroRotulo();
        if (propria) d.commit();
    } catch (...) {
        if (propria) {
            try {
                if (d.inTransaction()) d.rollback();
            } catch (...) {
            }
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
    if (propria) d.startTransaction();
    try {
        // The item goes with the inputs rebuilt without it.
        Q_ItemTabelaPCP->applyUpdates();
        editor().atualizaInsumos(false);
        if (propria) d.commit();
    } catch (...) {
        if (propria) {
            try {
                if (d.inTransaction()) d.rollback();
            } catch (...) {
            }
            // The row comes back: it was not deleted.
            Q_ItemTabelaPCP->cancelUpdates();
        }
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
    if (editorItem) editorItem->B_Novo->setEnabled(true);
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

void TAbaItensProduzir::b_modificaItemClick()
{
    ValidaLoteAbateEtiqueta();
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    f.HabilitaBotoes();
    TF_DetailGrid5* editorItem = f.F_ProgramacaoOrdemProducaoDetalheItem;
    if (!editorItem || Q_ItemTabelaPCP->isEmpty()) return;
    editorItem->B_Novo->setEnabled(true);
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

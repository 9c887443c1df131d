/*
 * Shows a production order's raw materials, or its leftovers, and their manual deboning weighings,
 * each held in a cached-update query with its own insert, modify and delete statements. The add,
 * modify and delete commands first store the order header when needed, then hand the row to the
 * editor's raw-material or weighing dialog, which posts into these queries. The before-insert and
 * before-post events run the checks, and any refusal shows a message and throws ui::Abort. After a
 * post or delete, the change is either left to the save that is already in a transaction or stored
 * on its own. A stored, dated raw material that is not a leftover also writes its slaughter date
 * and SIF onto every item of the order, and the items tab is then read again. The regeneration
 * command rebuilds the raw materials through a database function once no item product lacks a
 * technical sheet, then copies their total quantity into the header.
 */
#include "order/TAbaMateriaPrima.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual.h"
#include "order/TAbaItensProduzir.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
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
#include <QVBoxLayout>
#include <utility>

namespace pcp {

namespace {

using State = db::Query::State;

// The order's raw materials (or its leftovers, :SOBRA 1) with what the tab, the raw-material
// editor and the checks read of them. The origin is required; everything else is optional.
const char* const SQL_MATERIA_PRIMA = R"SQL(/*PRG# 7174*/
SELECT OP.ID_ORDEM_PRODUCAO, OP.ID_PROCEDENCIA, OP.CODIGO_EMPRESA, OP.QUANTIDADE, OP.PLACA, OP.DATA, OP.SITUACAO,
       OP.USUARIO, OP.OBSERVACAO, OP.ID_TABELA_PCP, OP.NUMERO_CERTIFICADO, OP.DATA_ABATE, OP.SIF,
       OP.ID_RECEPCAO_PRODUTO, OP.ID_LOTE_ABATE, OP.ID_LINHA_PRODUCAO_ABATE, OP.SEQUENCIAL_PRODUTO, OP.SOBRA,
       OP.IGNORA_PESAGEM_CONFERENCIA, OP.IGNORA_LEITURA_ETIQUETA, OP.ID_PARAMETRO_LOTE, OP.ID_PROCESSO,
       OP.CODIGO_UNIDADE_MEDIDA, OP.TURNO1, OP.TURNO2, OP.TURNO3, OP.TURNO4, OP.ID_RECEPCAO_ITEM_RASTREADO,
       PRC.DESCRICAO DESCRICAO_PROCEDENCIA, PRC.METODO_CUSTO_MP,
       substr(OP.OBSERVACAO, 1, 250) OBSERVACAO_REDUZIDA,
       FORN.NOME NOME_FORNECEDOR,
       LA.NUMERO_LOTE,
       LPA.DESCRICAO DESCRICAO_LINHA_PRODUCAO_ABATE,
       CASE WHEN LA.ID_LOTE_ABATE IS NOT NULL
            THEN concat(' Fornecedor: ', EA.CODIGO_ENTIDADE, '-', EA.NOME,
                        CASE WHEN DA.ID_DESTINO_ABATE IS NOT NULL THEN concat('Procedência: ', DA.SIGLA) END) END
         DESCRICAO_LOTE_ABATE,
       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,
       PL.DESCRICAO DESCRICAO_LOTE, PL.NUMERO_LOTE NUMERO_LOTE_PRODUCAO,
       CASE WHEN PC.CODIGO_PECUARISTA IS NOT NULL THEN concat(PC.CODIGO_PECUARISTA, ' - ', PC.NOME) ELSE PC.NOME END
         PECUARISTA,
       PC.NOME PECUARISTA_GRID,
       CASE WHEN PR.ID_PROCESSO IS NOT NULL THEN concat(LPP.SEQUENCIA, ' - ', PR.DESCRICAO) END DESCRICAO_PROCESSO,
       UM.DESCRICAO DESCRICAO_UNIDADE_MEDIDA,
       COALESCE(LPP.SEQUENCIA, 0) SEQUENCIA_PROCESSO,
       SUM(OP.QUANTIDADE) OVER () QTDE_TOTAL,
       PRR.CODIGO_PRODUTO CODIGO_PRODUTO_RASTREADO, PRR.DESCRICAO DESCRICAO_PRODUTO_RASTREADO,
       IR.SIF SIF_RASTREADO, COALESCE(IR.DOCUMENTO, RP.CERTIFICADO_SANITARIO) DOCUMENTO_RASTREADO,
       IR.DATA_PRODUCAO DATA_PRODUCAO_RASTREADO, IR.DATA_VALIDADE DATA_VALIDADE_RASTREADO, IR.LOTE LOTE_RASTREADO
  FROM OLVEN_PCP.ORDEM_PRODUCAO OP
  JOIN OLVEN_PCP.PROCEDENCIA PRC ON PRC.ID_PROCEDENCIA = OP.ID_PROCEDENCIA
  LEFT JOIN OLVEN_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = OP.ID_RECEPCAO_PRODUTO
  LEFT JOIN OLVEN_VEN.ENTIDADE FORN ON FORN.ID_ENTIDADE = RP.ID_ENTIDADE
  LEFT JOIN OLVEN_PEC.PECUARISTA PC ON PC.ID_PECUARISTA = RP.ID_PECUARISTA
  LEFT JOIN OLVEN_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = OP.ID_LOTE_ABATE
  LEFT JOIN OLVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
  LEFT JOIN OLVEN_VEN.ENTIDADE EA ON EA.ID_ENTIDADE = OC.ID_ENTIDADE
  LEFT JOIN OLVEN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = LA.ID_DESTINO_ABATE
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LPA ON LPA.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO_ABATE
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = OP.ID_PARAMETRO_LOTE
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = OP.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         ON LPP.ID_LINHA_PRODUCAO = CAST(:ID_LINHA_PRODUCAO AS numeric) AND LPP.ID_PROCESSO = OP.ID_PROCESSO
  LEFT JOIN OLVEN_MAT.UNIDADE_MEDIDA UM ON UM.CODIGO_UNIDADE_MEDIDA = OP.CODIGO_UNIDADE_MEDIDA
  LEFT JOIN OLVEN_PCP.RECEPCAO_ITEM_RASTREADO IR ON IR.ID_RECEPCAO_ITEM_RASTREADO = OP.ID_RECEPCAO_ITEM_RASTREADO
  LEFT JOIN OLVEN_VEN.PRODUTO PRR ON PRR.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO
 WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP
   AND COALESCE(OP.SOBRA, 0) = COALESCE(CAST(:SOBRA AS numeric), 0)
 ORDER BY COALESCE(LPP.SEQUENCIA, 0), OP.ID_ORDEM_PRODUCAO)SQL";

// The columns the raw-material statements write, in the order the insert names them; the
// insert writes the session user, the modify leaves key, user and order as they are.
const char* const kColunasMateria[] = {
    "ID_ORDEM_PRODUCAO", "ID_PROCEDENCIA", "CODIGO_EMPRESA", "QUANTIDADE", "PLACA", "DATA", "SITUACAO", "USUARIO",
    "OBSERVACAO", "ID_TABELA_PCP", "NUMERO_CERTIFICADO", "DATA_ABATE", "SIF", "ID_RECEPCAO_PRODUTO", "ID_LOTE_ABATE",
    "ID_LINHA_PRODUCAO_ABATE", "SEQUENCIAL_PRODUTO", "SOBRA", "IGNORA_PESAGEM_CONFERENCIA", "IGNORA_LEITURA_ETIQUETA",
    "ID_PARAMETRO_LOTE", "ID_PROCESSO", "CODIGO_UNIDADE_MEDIDA", "TURNO1", "TURNO2", "TURNO3", "TURNO4",
    "ID_RECEPCAO_ITEM_RASTREADO"};

// The manual weighings of the order's raw materials, by product and number.
const char* const SQL_MATERIA_PRIMA_MANUAL = R"SQL(/*PRG# 7174*/
SELECT PD.ID_PESAGEM_DESOSSA, PD.ID_TIPIFICACAO_GADO, PD.ID_ESPECIE_GADO, PD.ID_QUALIDADE_CARCACA, PD.ID_ORDEM_PRODUCAO,
       PD.NUMERO, PD.PESO, PD.USUARIO, PD.SEQUENCIAL_PRODUTO, PD.ID_PARAMETRO_LOTE, PD.DATA_MOVIMENTO,
       PD.ID_LOCAL_PRODUCAO, PD.FORMA_ENTRADA, PD.ID_ENDERECO_ALMOXARIFADO, PD.ID_LOTE_ENTRADA, PD.ID_REGISTRO_ABATE,
       PD.ETIQUETA_RASTREABILIDADE, PD.BANDA, PD.TARA_GANCHEIRA, PD.TARA_CARRETILHA, PD.TARA_GANCHEIRA_PRODUTO,
       PD.TARA_CARRETILHA_PRODUTO,
       COALESCE(OP.ID_TABELA_PCP, CAST(:ID_TABELA_PCP AS numeric)) ID_TABELA_PCP, OP.ID_LOTE_ABATE,
       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, OP.DATA, PL.NUMERO_LOTE, PL.DESCRICAO DESCRICAO_LOTE,
       COUNT(*) OVER (PARTITION BY PD.SEQUENCIAL_PRODUTO) QTDE_TOTAL_PESADAS,
       CASE WHEN PR.ID_PROCESSO IS NOT NULL THEN concat(LPP.SEQUENCIA, ' - ', PR.DESCRICAO) END DESCRICAO_PROCESSO
  FROM OLVEN_PEC.PESAGEM_DESOSSA PD
  JOIN OLVEN_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = PD.ID_PARAMETRO_LOTE
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = OP.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = OP.ID_PROCESSO
 WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP
   AND PD.FORMA_ENTRADA = 'M'
 ORDER BY P.CODIGO_PRODUTO, PD.NUMERO, PD.ID_PESAGEM_DESOSSA)SQL";

const char* const kColunasManual[] = {
    "ID_PESAGEM_DESOSSA", "ID_TIPIFICACAO_GADO", "ID_ESPECIE_GADO", "ID_QUALIDADE_CARCACA", "ID_ORDEM_PRODUCAO",
    "NUMERO", "PESO", "USUARIO", "SEQUENCIAL_PRODUTO", "ID_PARAMETRO_LOTE", "DATA_MOVIMENTO", "ID_LOCAL_PRODUCAO",
    "FORMA_ENTRADA", "ID_ENDERECO_ALMOXARIFADO", "ID_LOTE_ENTRADA", "ID_REGISTRO_ABATE", "ETIQUETA_RASTREABILIDADE",
    "BANDA", "TARA_GANCHEIRA", "TARA_CARRETILHA", "TARA_GANCHEIRA_PRODUTO", "TARA_CARRETILHA_PRODUTO"};

// The order's items with a slaughter date: per day, how many items, and how many days in all.
const char* const SQL_DATA_ABATE_ITEM = R"SQL(/*PRG# 7174*/
SELECT date_trunc('day', I.DATA_ABATE) DATA_ABATE, COUNT(*) QTDE_ITENS, COUNT(*) OVER () QTDE_DATAS
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
   AND I.DATA_ABATE IS NOT NULL
 GROUP BY date_trunc('day', I.DATA_ABATE)
 ORDER BY 1)SQL";

// Counts the order's manual weighings of one product. The manual before-post uses this count to
// keep the number of weighings within the raw material's quantity of pieces.
const char* const SQL_QTDE_PESADA = R"SQL(/*PRG# 7174*/
SELECT COUNT(*) QTDE_PESADA
  FROM OLVEN_PEC.PESAGEM_DESOSSA PD
  JOIN OLVEN_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
 WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP
   AND PD.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO
   AND PD.FORMA_ENTRADA = 'M')SQL";

// The codes of the order's item products without a technical sheet (the sheet of the sales-order
// item of the product, else the product's own), in code order.
const char* const SQL_VERIFICA_FICHA_TECNICA = R"SQL(/*PRG# 7174*/
SELECT CODIGO_PRODUTO FROM PKG_TABELA_PCP.PRODUTOS_SEM_FICHA_TECNICA(:ID_TABELA_PCP))SQL";

// Calls the package function with the order's id. atualizaMateriaPrima runs it in a transaction
// and then reopens the list, so the tab sees whatever rows the function left in ORDEM_PRODUCAO.
const char* const SQL_MATERIA_PRIMA_FICHA = R"SQL(/*PRG# 7994*/
SELECT PKG_TABELA_PCP.CALC_FICHA_TECNICA_MAT_PRIMA(:id_tabela_pcp))SQL";

// Traced reception items and what is left of each: the weight its entries brought in with the
// reception, less the weight production consumed (entries of an order that are no return). %1:
// the condition on the item (I) that picks the items.
const char* const SQL_RASTREAMENTO = R"SQL(/*PRG# 7174*/
SELECT I.ID_RECEPCAO_ITEM_RASTREADO "ID Rastreamento", P.CODIGO_PRODUTO "Produto", substr(P.DESCRICAO, 1, 40) "Descrição",
       I.SIF "SIF", COALESCE(I.TIPO_DOCUMENTO, R.TIPO_CERTIFICADO) "Tipo Doc",
       COALESCE(I.DOCUMENTO, R.CERTIFICADO_SANITARIO) "Documento", I.DATA_PRODUCAO "Data Produção",
       I.DATA_VALIDADE "Data Validade", I.LOTE "Lote",
       COALESCE(SUM(CASE WHEN LE.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN LE.PESO END), 0)
       - COALESCE(SUM(CASE WHEN LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL AND LE.ID_TABELA_PCP IS NOT NULL
                            AND LE.ID_ITEM_LOTE_DEVOLUCAO IS NULL THEN LE.PESO END), 0) "Saldo"
  FROM OLVEN_PCP.RECEPCAO_ITEM_RASTREADO I
  JOIN OLVEN_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN OLVEN_PCP.LOTE_ENTRADA LE ON LE.ID_RASTREIO_ORIGEM = I.ID_RECEPCAO_ITEM_RASTREADO
 WHERE %1
   AND COALESCE(I.IGNORAR_RECEPCAO, 0) = 0
 GROUP BY I.ID_RECEPCAO_ITEM_RASTREADO, P.CODIGO_PRODUTO, P.DESCRICAO, I.SIF, I.TIPO_DOCUMENTO, R.TIPO_CERTIFICADO,
          I.DOCUMENTO, R.CERTIFICADO_SANITARIO, I.DATA_PRODUCAO, I.DATA_VALIDADE, I.LOTE)SQL";

// The slaughter data of a raw material on every item of its order; the traceability code is
// the SIF in four digits, the slaughter day as DDMMYY and four 'Ø'.
const char* const SQL_ABATE_ITENS = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_PCP.ITEM_TABELA_PCP
   SET DATA_ABATE = CAST(:data_abate AS timestamp(0)),
       SIF = CAST(:sif AS varchar(10)),
       RASTREABILIDADE = trim(concat(to_char(CAST(:sif AS numeric), '0000'),
                                     to_char(CAST(:data_abate AS timestamp(0)), 'DDMMYY'), 'ØØØØ'))
 WHERE ID_TABELA_PCP = :id_tabela_pcp)SQL";

// The checks' look-ups.
const char* const SQL_LOTE_ABATE_DO_DIA = R"SQL(/*PRG# 7174*/
SELECT LA.ID_LOTE_ABATE
  FROM OLVEN_PEC.LOTE_ABATE LA
  JOIN OLVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
 WHERE LA.NUMERO_LOTE = :numero_lote
   AND LA.DATA_ABATE >= date_trunc('day', CAST(:data_abate AS timestamp))
   AND LA.DATA_ABATE < date_trunc('day', CAST(:data_abate AS timestamp)) + interval '1 day'
   AND OC.ID_LINHA_PRODUCAO = :id_linha_producao_abate
 ORDER BY LA.DATA_ABATE DESC
 LIMIT 1)SQL";

// Looks up a product by its code. The before-post reads the result by column position (0
// sequential, 1 unit code, 2 unit description), so the select order must stay as it is.
const char* const SQL_PRODUTO = R"SQL(/*PRG# 7174*/
SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_UNIDADE_MEDIDA, UM.DESCRICAO
  FROM OLVEN_VEN.PRODUTO P
  LEFT JOIN OLVEN_MAT.UNIDADE_MEDIDA UM ON UM.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA
 WHERE P.CODIGO_PRODUTO = :codigo_produto)SQL";

// Another raw material (or leftover) of the order with the product; with :por_lote 1 only one
// on the same slaughter lot.
const char* const SQL_PRODUTO_REPETIDO = R"SQL(/*PRG# 7174*/
SELECT 1
  FROM OLVEN_PCP.ORDEM_PRODUCAO
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND ID_ORDEM_PRODUCAO <> :id_ordem_producao
   AND SEQUENCIAL_PRODUTO = :sequencial_produto
   AND COALESCE(SOBRA, 0) = :sobra
   AND (CAST(:por_lote AS numeric) = 0 OR ID_LOTE_ABATE IS NOT DISTINCT FROM CAST(:id_lote_abate AS numeric))
 LIMIT 1)SQL";

// Tells whether the company's lot with this number belongs to the order's family. It is asked only
// when the UTILIZA_RENDIMENTO configuration is 1 and the order's origin is not T.
const char* const SQL_LOTE_DA_FAMILIA = R"SQL(/*PRG #5107*/
SELECT 1
  FROM OLVEN_PCP.PARAMETRO_LOTE PL
  JOIN OLVEN_PCP.FAMILIA_LOTE FL ON FL.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE
 WHERE PL.CODIGO_EMPRESA = :codigo_empresa
   AND PL.NUMERO_LOTE = :numero_lote
   AND FL.ID_FAMILIA = :id_familia
 LIMIT 1)SQL";

// Another raw material of the order with a reception (%1: the column, reception or traced item)
// other than :valor.
const char* const SQL_OUTRA_DA_ORDEM = R"SQL(/*PRG# 7174*/
SELECT %1
  FROM OLVEN_PCP.ORDEM_PRODUCAO
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND ID_ORDEM_PRODUCAO <> :id_ordem_producao
   AND COALESCE(%1, 0) <> 0
   AND %1 <> CAST(:valor AS numeric)
 ORDER BY ID_ORDEM_PRODUCAO
 LIMIT 1)SQL";

// Reads the reception's two traceability flags in this order. The before-post requires a traced
// item only when the first flag is 1 and the second is 'P'.
const char* const SQL_RASTREABILIDADE_RECEPCAO = R"SQL(/*PRG# 7174*/
SELECT UTILIZA_RASTREABILIDADE_ABATE, TIPO_RASTREABILIDADE
  FROM OLVEN_VEN.RECEPCAO_PRODUTO
 WHERE ID_RECEPCAO_PRODUTO = :id_recepcao_produto)SQL";

// Gets the product code of a traced item, but only when that item belongs to the given reception.
// No row means the traced item is unknown for that reception, and the before-post refuses it.
const char* const SQL_PRODUTO_RASTREADO = R"SQL(/*PRG# 7174*/
SELECT P.CODIGO_PRODUTO
  FROM OLVEN_PCP.RECEPCAO_ITEM_RASTREADO I
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.ID_RECEPCAO_ITEM_RASTREADO = :id_recepcao_item_rastreado
   AND I.ID_RECEPCAO_PRODUTO = :id_recepcao_produto)SQL";

// Treats null or empty as 0. This keeps numeric tests and comparisons from tripping on missing
// values: an empty header quantity and a total of 0 both read as 0.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// A reception or traced item counts only when it is neither empty nor 0.
bool informado(const db::Variant& v)
{
    return numero(v) != 0;
}

// Compares the value being edited with the value before the edit. The callers pair it with `novo`:
// a new row never counts as a changed date, and it always counts as a changed product.
bool mudou(const db::Field& f)
{
    return !(f.value() == f.oldValue());
}

// Gives the plain text of a value, which is put into the %1 of refusal messages.
QString texto(const db::Variant& v)
{
    return db::Field::plainText(v);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------------

TAbaMateriaPrima::TAbaMateriaPrima(TF_ProgramacaoOrdemProducaoDetalhe& editor)
    : TAba(editor, QStringLiteral("TabMateriaPrima"))
{
    // The data sets come first because the grids bind to DS_MateriaPrima and
    // DS_MateriaPrimaManual. The translator comes last because it captions buttons, actions and
    // grid columns that must already exist.
    criaDados();
    criaControles();
    traduz();
}

TAbaMateriaPrima::~TAbaMateriaPrima() = default;

void TAbaMateriaPrima::criaDados()
{
    Q_MateriaPrima = new db::Query(this);
    Q_MateriaPrima->setObjectName(QStringLiteral("Q_MateriaPrima"));
    Q_MateriaPrima->setSql(QString::fromUtf8(SQL_MATERIA_PRIMA));
    // With cached updates a post only keeps the row in memory. It reaches the table when
    // applyUpdates runs, either in AfterPost, in gravaSozinho or inside the save that is already
    // running.
    Q_MateriaPrima->setCachedUpdates(true);
    Upd_MateriaPrima = new db::UpdateSql(this);
    Upd_MateriaPrima->setObjectName(QStringLiteral("Upd_MateriaPrima"));
    {
        // Builds the insert's column and value lists and the modify's SET list from
        // kColunasMateria, so that all three follow the same 28 columns.
        QStringList colunas, valores, sets;
        for (const char* c : kColunasMateria) {
            const QString nome = QString::fromLatin1(c);
            colunas << nome;
            // USUARIO is inserted as session_user rather than bound from the row, so the database
            // account that runs the insert becomes the author whatever the field holds.
            valores << (nome == QLatin1String("USUARIO") ? QStringLiteral("session_user") : QLatin1Char(':') + nome);
            // The modify leaves out the key, the author and ID_TABELA_PCP: an update can never
            // move a raw material to another order or change who created it, and 25 of the 28
            // columns are rewritten.
            if (nome != QLatin1String("ID_ORDEM_PRODUCAO") && nome != QLatin1String("USUARIO")
                && nome != QLatin1String("ID_TABELA_PCP"))
                sets << nome + QStringLiteral(" = :") + nome;
        }
        Upd_MateriaPrima->setInsertSql(QStringLiteral("/*PRG# 7174*/\nINSERT INTO OLVEN_PCP.ORDEM_PRODUCAO\n  (%1)\n"
                                                      "VALUES\n  (%2)")
                                           .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
        // The update finds the row by OLD_ID_ORDEM_PRODUCAO, the key as it was read, so a key
        // changed in memory would still update the stored row.
        Upd_MateriaPrima->setModifySql(QStringLiteral("/*PRG# 7174*/\nUPDATE OLVEN_PCP.ORDEM_PRODUCAO SET\n  %1\n"
                                                      "WHERE ID_ORDEM_PRODUCAO = :OLD_ID_ORDEM_PRODUCAO")
                                           .arg(sets.join(QStringLiteral(",\n  "))));
    }
    Upd_MateriaPrima->setDeleteSql(QStringLiteral("/*PRG# 7174*/\nDELETE FROM OLVEN_PCP.ORDEM_PRODUCAO\n"
                                                  "WHERE ID_ORDEM_PRODUCAO = :OLD_ID_ORDEM_PRODUCAO"));
    Q_MateriaPrima->setUpdateObject(Upd_MateriaPrima);
    DS_MateriaPrima = new db::DataSource(Q_MateriaPrima, this);
    DS_MateriaPrima->setObjectName(QStringLiteral("DS_MateriaPrima"));
    // Open, insert, post and delete are hooked; no before-edit is. Every check of an edited raw
    // material therefore runs in Q_MateriaPrimaBeforePost.
    Q_MateriaPrima->afterOpen = [this](db::Query&) { Q_MateriaPrimaAfterOpen(); };
    Q_MateriaPrima->beforeInsert = [this](db::Query&) { Q_MateriaPrimaBeforeInsert(); };
    Q_MateriaPrima->afterInsert = [this](db::Query&) { Q_MateriaPrimaAfterInsert(); };
    Q_MateriaPrima->beforePost = [this](db::Query&) { Q_MateriaPrimaBeforePost(); };
    Q_MateriaPrima->afterPost = [this](db::Query&) { Q_MateriaPrimaAfterPost(); };
    Q_MateriaPrima->beforeDelete = [this](db::Query&) { Q_MateriaPrimaBeforeDelete(); };
    Q_MateriaPrima->afterDelete = [this](db::Query&) { Q_MateriaPrimaAfterDelete(); };

    Q_MateriaPrimaManual = new db::Query(this);
    Q_MateriaPrimaManual->setObjectName(QStringLiteral("Q_MateriaPrimaManual"));
    Q_MateriaPrimaManual->setSql(QString::fromUtf8(SQL_MATERIA_PRIMA_MANUAL));
    // The weighings are also cached. Their post and delete are stored by gravaSozinho unless a
    // save's transaction is open.
    Q_MateriaPrimaManual->setCachedUpdates(true);
    Upd_MateriaPrimaManual = new db::UpdateSql(this);
    Upd_MateriaPrimaManual->setObjectName(QStringLiteral("Upd_MateriaPrimaManual"));
    {
        QStringList colunas, valores;
        for (const char* c : kColunasManual) {
            colunas << QString::fromLatin1(c);
            valores << QLatin1Char(':') + QString::fromLatin1(c);
        }
        Upd_MateriaPrimaManual->setInsertSql(QStringLiteral("/*PRG# 7174*/\nINSERT INTO OLVEN_PEC.PESAGEM_DESOSSA\n"
                                                            "  (%1)\nVALUES\n  (%2)")
                                                 .arg(colunas.join(QStringLiteral(", ")),
                                                      valores.join(QStringLiteral(", "))));
    }
    // A stored weighing can only change its weight. Every other column keeps what the insert
    // wrote.
    Upd_MateriaPrimaManual->setModifySql(QStringLiteral("/*PRG# 7174*/\nUPDATE OLVEN_PEC.PESAGEM_DESOSSA SET\n"
                                                        "  PESO = :PESO\n"
                                                        "WHERE ID_PESAGEM_DESOSSA = :OLD_ID_PESAGEM_DESOSSA"));
    Upd_MateriaPrimaManual->setDeleteSql(QStringLiteral("/*PRG# 7174*/\nDELETE FROM OLVEN_PEC.PESAGEM_DESOSSA\n"
                                                        "WHERE ID_PESAGEM_DESOSSA = :OLD_ID_PESAGEM_DESOSSA"));
    Q_MateriaPrimaManual->setUpdateObject(Upd_MateriaPrimaManual);
    DS_MateriaPrimaManual = new db::DataSource(Q_MateriaPrimaManual, this);
    DS_MateriaPrimaManual->setObjectName(QStringLiteral("DS_MateriaPrimaManual"));
    // The weighings hook no before-insert and no before-delete, so adding and deleting them are
    // guarded only by the commands and by the before-post.
    Q_MateriaPrimaManual->afterOpen = [this](db::Query&) { Q_MateriaPrimaManualAfterOpen(); };
    Q_MateriaPrimaManual->afterInsert = [this](db::Query&) { Q_MateriaPrimaManualAfterInsert(); };
    Q_MateriaPrimaManual->beforePost = [this](db::Query&) { Q_MateriaPrimaManualBeforePost(); };
    Q_MateriaPrimaManual->afterPost = [this](db::Query&) { Q_MateriaPrimaManualAfterPost(); };
    Q_MateriaPrimaManual->afterDelete = [this](db::Query&) { Q_MateriaPrimaManualAfterDelete(); };

    // Builds a look-up query with no update object. These queries are only read: their parameters
    // are set and they are opened when a check needs them.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_DataAbateItem = consulta("Q_DataAbateItem", SQL_DATA_ABATE_ITEM);
    Q_QtdePesada = consulta("Q_QtdePesada", SQL_QTDE_PESADA);
    Q_VerificaFichaTecnica = consulta("Q_VerificaFichaTecnica", SQL_VERIFICA_FICHA_TECNICA);
}

void TAbaMateriaPrima::criaControles()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    // Raw materials: the grid, the commands on its right, the regeneration below them.
    auto* topo = new QWidget(this);
    // The raw-material panel takes 3 parts of the tab's height and the weighing group below it
    // takes 2, so the raw materials get three fifths of the space.
    topo->setObjectName(QStringLiteral("pnlMateriaPrima"));
    auto* l = new QHBoxLayout(topo);
    l->setContentsMargins(4, 4, 4, 4);
    cxGrid3DBTableView1 = new ui::GridView(topo);
    cxGrid3DBTableView1->setObjectName(QStringLiteral("cxGrid3DBTableView1"));
    l->addWidget(cxGrid3DBTableView1, 1);
    auto* comandos = new QWidget(topo);
    comandos->setObjectName(QStringLiteral("pnlMateriaPrima_Comandos"));
    auto* c = new QVBoxLayout(comandos);
    c->setContentsMargins(4, 0, 0, 0);
    c->setSpacing(2);
    c->addStretch(1);
    l->addWidget(comandos);
    b_addMateria = comando(c, comandos, QStringLiteral("b_addMateria"), QStringLiteral("Inclui Matéria-Prima"));
    b_modificaMateria = comando(c, comandos, QStringLiteral("b_modificaMateria"), QStringLiteral("Altera Matéria-Prima"));
    b_excluiMateria = comando(c, comandos, QStringLiteral("b_excluiMateria"), QStringLiteral("Exclui Matéria-Prima"));
    pnlAtualizaMateriaPrima = new QWidget(comandos);
    pnlAtualizaMateriaPrima->setObjectName(QStringLiteral("pnlAtualizaMateriaPrima"));
    auto* pl = new QVBoxLayout(pnlAtualizaMateriaPrima);
    pl->setContentsMargins(0, 8, 0, 0);
    B_AtualizaMateriaPrima = new ui::ToolButton(pnlAtualizaMateriaPrima);
    B_AtualizaMateriaPrima->setObjectName(QStringLiteral("B_AtualizaMateriaPrima"));
    B_AtualizaMateriaPrima->setText(QStringLiteral("&Atualizar Matéria-Prima"));
    pl->addWidget(B_AtualizaMateriaPrima);
    // The regeneration button sits in its own panel inside the command column. Hiding
    // pnlAtualizaMateriaPrima also switches the command off, because B_AtualizaMateriaPrimaClick
    // returns while the panel is hidden.
    c->insertWidget(c->count() - 1, pnlAtualizaMateriaPrima);
    v->addWidget(topo, 3);

    ui::GridView* g = cxGrid3DBTableView1;
    g->setDataSource(DS_MateriaPrima);
    db::QueryModel* m = g->model();
    // The order of this array fixes the column indexes used below: 0 is the process (hidden), and
    // 5 and 6 are the two ignore flags. The caption table in traduz has to keep the same order.
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {{"DESCRICAO_PROCESSO", "Processo", 120},     {"CODIGO_PRODUTO", "Código", 85},
                   {"DESCRICAO_PRODUTO", "Descrição Produto", 240}, {"QUANTIDADE", "Quantidade", 80},
                   {"CODIGO_UNIDADE_MEDIDA", "Und.", 40},       {"IGNORA_PESAGEM_CONFERENCIA", "Ignorar Pesagem", 105},
                   {"IGNORA_LEITURA_ETIQUETA", "Ignorar Leitura", 100}, {"DESCRICAO_LOTE", "Descrição Lote", 150},
                   {"DESCRICAO_PROCEDENCIA", "Procedência", 120}, {"DATA_ABATE", "Data Abate", 80},
                   {"PLACA", "Placa", 70},                      {"OBSERVACAO_REDUZIDA", "Observação", 150},
                   {"ID_RECEPCAO_PRODUTO", "Código Recepção", 70}, {"NOME_FORNECEDOR", "Fornecedor", 150},
                   {"PECUARISTA_GRID", "Pecuarista", 150}};
    for (const auto& col : colunas)
        m->addColumn(QString::fromLatin1(col.campo), QString::fromUtf8(col.titulo), col.largura);
    // DESCRICAO_PROCESSO is kept as a hidden column 0. The rows still come sorted by process
    // sequence from the query.
    m->setColumnVisible(0, false);
    // The ignore-weighing and ignore-label flags are drawn as check boxes over the values 1 and 0,
    // the values Q_MateriaPrimaAfterInsert writes and the before-post tests.
    m->setCheckBox(5, 1, 0);
    m->setCheckBox(6, 1, 0);
    // The grid does no editing of its own. Rows change only through the raw-material dialog opened
    // by the commands.
    g->setReadOnly(true);

    // Manual weighings.
    gbMateriaPrimaManual = new QGroupBox(this);
    // The weighing group's visibility controls whether Q_MateriaPrimaAfterOpen reloads the
    // weighings. While the group is hidden, the weighings are not read again.
    gbMateriaPrimaManual->setObjectName(QStringLiteral("gbMateriaPrimaManual"));
    gbMateriaPrimaManual->setTitle(QStringLiteral("Matéria-Prima"));
    auto* gl = new QHBoxLayout(gbMateriaPrimaManual);
    cxGridMateriaPrimaManual = new ui::GridView(gbMateriaPrimaManual);
    cxGridMateriaPrimaManual->setObjectName(QStringLiteral("cxGridMateriaPrimaManual"));
    gl->addWidget(cxGridMateriaPrimaManual, 1);
    auto* mc = new QWidget(gbMateriaPrimaManual);
    auto* ml = new QVBoxLayout(mc);
    ml->setContentsMargins(4, 0, 0, 0);
    ml->addStretch(1);
    btnAdicionaMateriaPrimaManual = comando(ml, mc, QStringLiteral("btnAdicionaMateriaPrimaManual"),
                                            QStringLiteral("Adiciona Pesagem"));
    btnExcluiMateriaPrimaManual = comando(ml, mc, QStringLiteral("btnExcluiMateriaPrimaManual"),
                                          QStringLiteral("Exclui Pesagem"));
    gl->addWidget(mc);
    v->addWidget(gbMateriaPrimaManual, 2);
    cxGridMateriaPrimaManual->setDataSource(DS_MateriaPrimaManual);
    db::QueryModel* mm = cxGridMateriaPrimaManual->model();
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunasManual[] = {{"DESCRICAO_PROCESSO", "Processo", 120}, {"ID_TABELA_PCP", "OP", 60},
                         {"NUMERO_LOTE", "Lote", 60},              {"CODIGO_PRODUTO", "Produto", 70},
                         {"DESCRICAO_PRODUTO", "Descrição", 250},  {"NUMERO", "Número", 60},
                         {"PESO", "Peso", 80}};
    for (const auto& col : colunasManual)
        mm->addColumn(QString::fromLatin1(col.campo), QString::fromUtf8(col.titulo), col.largura);
    // The process column of the weighings is hidden in the same way as in the raw-material grid.
    mm->setColumnVisible(0, false);
    cxGridMateriaPrimaManual->setReadOnly(true);

    // Menus and double click run their command while it is enabled.
    auto menu = [this](ui::GridView* grid, const QString& name) {
        // Each grid gets its own pop-up menu, shown at the clicked point mapped to screen
        // coordinates.
        auto* pm = new QMenu(this);
        pm->setObjectName(name);
        grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid->view(), &QWidget::customContextMenuRequested, pm,
                [pm, grid](const QPoint& p) { pm->popup(grid->view()->viewport()->mapToGlobal(p)); });
        return pm;
    };
    auto item = [](QMenu* pm, ui::GridView* grid, const QString& name, const QString& caption, const QKeySequence& key,
                   QAbstractButton* target) {
        // Both menus use the same keys (Insert, Ctrl+Delete). Limiting each action to its grid's
        // widget and children makes a key press reach only the menu of the grid that has focus.
        QAction* a = ui::addMenuItem(pm, name, caption, key, target, grid->view());
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    PopupMenuMateria = menu(cxGrid3DBTableView1, QStringLiteral("PopupMenuMateria"));
    AdicionaMateria1 = item(PopupMenuMateria, cxGrid3DBTableView1, QStringLiteral("AdicionaMateria1"),
                            QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert), b_addMateria);
    ModificaMateria1 = item(PopupMenuMateria, cxGrid3DBTableView1, QStringLiteral("ModificaMateria1"),
                            QStringLiteral("&Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), b_modificaMateria);
    ExcluiMateria1 = item(PopupMenuMateria, cxGrid3DBTableView1, QStringLiteral("ExcluiMateria1"),
                          QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), b_excluiMateria);
    PopupMenuMateriaManual = menu(cxGridMateriaPrimaManual, QStringLiteral("PopupMenuMateriaManual"));
    AdicionaManual1 = item(PopupMenuMateriaManual, cxGridMateriaPrimaManual, QStringLiteral("AdicionaManual1"),
                           QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert), btnAdicionaMateriaPrimaManual);
    ExcluiManual1 = item(PopupMenuMateriaManual, cxGridMateriaPrimaManual, QStringLiteral("ExcluiManual1"),
                         QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), btnExcluiMateriaPrimaManual);
    // A double click behaves like the modify command and is ignored while that command is
    // disabled.
    ui::connect(cxGrid3DBTableView1, &ui::GridView::rowDoubleClicked, this, [this] {
        if (b_modificaMateria->isEnabled()) b_modificaMateria->click();
    });

    ui::connect(b_addMateria, &QAbstractButton::clicked, this, [this] { b_addMateriaClick(); });
    ui::connect(b_modificaMateria, &QAbstractButton::clicked, this, [this] { b_modificaMateriaClick(); });
    ui::connect(b_excluiMateria, &QAbstractButton::clicked, this, [this] { b_excluiMateriaClick(); });
    ui::connect(btnAdicionaMateriaPrimaManual, &QAbstractButton::clicked, this,
                &TAbaMateriaPrima::btnAdicionaMateriaPrimaManualClick);
    ui::connect(btnExcluiMateriaPrimaManual, &QAbstractButton::clicked, this,
                &TAbaMateriaPrima::btnExcluiMateriaPrimaManualClick);
    ui::connect(B_AtualizaMateriaPrima, &QAbstractButton::clicked, this, &TAbaMateriaPrima::B_AtualizaMateriaPrimaClick);
}

void TAbaMateriaPrima::traduz()
{
    // Each entry lists Portuguese, Spanish and English in that order. Messages are later fetched
    // by key with str().
    siLang_TabMateriaPrima = new ui::Translator(this);
    siLang_TabMateriaPrima->setObjectName(QStringLiteral("siLang_TabMateriaPrima"));
    ui::Translator* tr = siLang_TabMateriaPrima;
    tr->caption(b_addMateria, {"Inclui Matéria-Prima", "Incluye Materia Prima", "Add Raw Material"});
    tr->caption(b_modificaMateria, {"Altera Matéria-Prima", "Modifica Materia Prima", "Change Raw Material"});
    tr->caption(b_excluiMateria, {"Exclui Matéria-Prima", "Borra Materia Prima", "Delete Raw Material"});
    tr->caption(B_AtualizaMateriaPrima, {"&Atualizar Matéria-Prima", "&Actualizar Materia Prima", "&Update Raw Materials"});
    tr->caption(gbMateriaPrimaManual, {"Matéria-Prima", "Materia Prima", "Raw Material"});
    tr->caption(btnAdicionaMateriaPrimaManual, {"Adiciona Pesagem", "Agrega Pesaje", "Add Weighing"});
    tr->caption(btnExcluiMateriaPrimaManual, {"Exclui Pesagem", "Borra Pesaje", "Delete Weighing"});
    for (QAction* a : {AdicionaMateria1, AdicionaManual1}) tr->caption(a, {"&Adiciona", "&Agrega", "&Add"});
    tr->caption(ModificaMateria1, {"&Modifica", "&Modifica", "&Modify"});
    for (QAction* a : {ExcluiMateria1, ExcluiManual1}) tr->caption(a, {"&Exclui", "&Borra", "&Delete"});
    db::QueryModel* m = cxGrid3DBTableView1->model();
    const char* const titulos[][3] = {{"Processo", "Proceso", "Process"},
                                      {"Código", "Código", "Code"},
                                      {"Descrição Produto", "Descripción Producto", "Product Description"},
                                      {"Quantidade", "Cantidad", "Quantity"},
                                      {"Und.", "Und.", "Unit"},
                                      {"Ignorar Pesagem", "Ignorar Pesaje", "Ignore Weighing"},
                                      {"Ignorar Leitura", "Ignorar Lectura", "Ignore Reading"},
                                      {"Descrição Lote", "Descripción Lote", "Lot Description"},
                                      {"Procedência", "Procedencia", "Origin"},
                                      {"Data Abate", "Fecha Faena", "Slaughter Date"},
                                      {"Placa", "Placa", "Plate"},
                                      {"Observação", "Observación", "Remarks"},
                                      {"Código Recepção", "Código Recepción", "Reception Code"},
                                      {"Fornecedor", "Proveedor", "Supplier"},
                                      {"Pecuarista", "Ganadero", "Rancher"}};
    // The 15 titles are applied to grid columns 0 to 14 by index, so they must follow the order of
    // the columns added in criaControles.
    for (int i = 0; i < 15; ++i)
        tr->custom({titulos[i][0], titulos[i][1], titulos[i][2]}, [m, i](const QString& t) { m->setColumnCaption(i, t); });
    db::QueryModel* mm = cxGridMateriaPrimaManual->model();
    const char* const titulosManual[][3] = {{"Processo", "Proceso", "Process"}, {"OP", "OP", "PO"},
                                            {"Lote", "Lote", "Lot"},            {"Produto", "Producto", "Product"},
                                            {"Descrição", "Descripción", "Description"},
                                            {"Número", "Número", "Number"},      {"Peso", "Peso", "Weight"}};
    // The same is done for the seven weighing columns.
    for (int i = 0; i < 7; ++i)
        tr->custom({titulosManual[i][0], titulosManual[i][1], titulosManual[i][2]},
                   [mm, i](const QString& t) { mm->setColumnCaption(i, t); });

    tr->string(QStringLiteral("Atencao"), {"Atenção", "Atención", "Attention"});
    tr->string(QStringLiteral("Advertencia"), {".:: Advertência ::.", ".:: Advertencia ::.", ".:: Warning ::."});
    tr->string(QStringLiteral("AdvertenciaData"), {".:: Advertência  ::.", ".:: Advertencia  ::.", ".:: Warning  ::."});
    tr->string(QStringLiteral("Informacao"), {".:: Informação ::.", ".:: Información ::.", ".:: Information ::."});
    tr->string(QStringLiteral("UmaOrigem"),
               {"Atenção! Para reclassificação de Produtos só é permitido um produto de origem para cada Ordem de "
                "Produção!",
                "¡Atención! Para reclasificación de Productos sólo se permite un producto de origen por cada Orden de "
                "Producción!",
                "Attention! A product reclassification allows a single source product per Production Order!"});
    tr->string(QStringLiteral("Excluir"), {"Excluir!", "¡Borrar!", "Delete!"});
    tr->string(QStringLiteral("ExcluirItens"),
               {"Necessário excluir os Itens", "Necesario borrar los Ítems", "The Items must be deleted"});
    tr->string(QStringLiteral("LotesVinculados"),
               {"É Necessário excluir os Lotes Vinculados a Matéria-Prima",
                "Es Necesario borrar los Lotes Vinculados a la Materia Prima",
                "The Lots linked to the Raw Material must be deleted"});
    tr->string(QStringLiteral("TerminaisVinculados"),
               {"É Necessário excluir os Terminais Vinculados a Matéria-Prima",
                "Es Necesario borrar los Terminales Vinculados a la Materia Prima",
                "The Terminals linked to the Raw Material must be deleted"});
    tr->string(QStringLiteral("PesagemExclusao"),
               {"Atenção! Pesagem Matéria-Prima não pode ser excluída, existe pesagem da Desossa!",
                "¡Atención! Pesaje Materia Prima no puede ser borrado, ¡existe pesaje del Deshuese!",
                "Attention! The Raw Material cannot be deleted, deboning weighings exist!"});
    tr->string(QStringLiteral("ControleProducao"),
               {"Operação não Permitida! Esta O.P. esta Ativa no Controle de Produção.",
                "¡Operación no Permitida! Esta O.P. está Activa en el Control de Producción.",
                "Operation not Allowed! This P.O. is Active in Production Control."});
    tr->string(QStringLiteral("DataAbatePesagem"),
               {"Atenção! A Data de Abate da Pesagem Matéria-Prima não pode ser alterada, existe pesagem da Desossa!",
                "¡Atención! La Fecha de Faena del Pesaje Materia Prima no puede ser cambiada, ¡existe pesaje del "
                "Deshuese!",
                "Attention! The Slaughter Date of the Raw Material cannot change, deboning weighings exist!"});
    tr->string(QStringLiteral("DataAbateLotes"),
               {"Não é permitido alterar a Data de Abate, existem lotes de abate informados!",
                "No se permite cambiar la Fecha de Faena, ¡existen lotes de faena informados!",
                "The Slaughter Date cannot change, slaughter lots were entered!"});
    tr->string(QStringLiteral("DatasItens"),
               {"Existem itens à produzir com \"data de abate\" diferentes.\rAcerte os itens para deixar com uma data "
                "de abate única!",
                "Existen ítems a producir con \"fecha de faena\" diferentes.\rAjuste los ítems para dejar una fecha de "
                "faena única!",
                "Items to produce have different \"slaughter dates\".\rCorrect the items to a single slaughter date!"});
    tr->string(QStringLiteral("DataItens"),
               {"A \"data de abate\" informada é diferente da cadastrada nos itens à serem produzidos.\rTodos os itens "
                "possuem data de abate \"%1\"!",
                "La \"fecha de faena\" informada es diferente de la registrada en los ítems a producir.\rTodos los "
                "ítems tienen fecha de faena \"%1\"!",
                "The \"slaughter date\" entered differs from the one of the items to produce.\rEvery item has the "
                "slaughter date \"%1\"!"});
    tr->string(QStringLiteral("ExigeDataAbate"),
               {"Operação não realizada! Data Abate não foi informada. Por favor Verifique!",
                "¡Operación no realizada! Fecha Faena no fue informada. ¡Por favor Verifique!",
                "Operation not done! The Slaughter Date was not entered. Please Check!"});
    tr->string(QStringLiteral("SemProcedencia"),
               {"Operação não realizada! Procedência não foi informada.",
                "¡Operación no realizada! Procedencia no fue informada.", "Operation not done! No Origin was entered."});
    tr->string(QStringLiteral("SemRecepcao"),
               {"Operação não realizada! Ordem de Recebimento deve ser informada.",
                "¡Operación no realizada! Orden de Recepción debe ser informada.",
                "Operation not done! The Receiving Order must be entered."});
    tr->string(QStringLiteral("SemDataAbate"),
               {"Operação não realizada! Data do Abate deve ser informada.",
                "¡Operación no realizada! Fecha de Faena debe ser informada.",
                "Operation not done! The Slaughter Date must be entered."});
    tr->string(QStringLiteral("InformeDataAbate"),
               {"Atenção, informe a data do Abate!", "¡Atención, informe la fecha de Faena!",
                "Attention, enter the Slaughter date!"});
    tr->string(QStringLiteral("InformeProduto"),
               {"É Necessário Informar o Produto!", "¡Es Necesario Informar el Producto!", "The Product must be entered!"});
    tr->string(QStringLiteral("ProdutoCadastrado"),
               {"Produto Informado já Cadastrado para Esta O.P.", "Producto Informado ya Registrado para Esta O.P.",
                "The Product is already registered for this P.O."});
    tr->string(QStringLiteral("LoteFamilia"),
               {"Este Lote não pertence à Família %1!", "¡Este Lote no pertenece a la Familia %1!",
                "This Lot does not belong to the Family %1!"});
    tr->string(QStringLiteral("LoteProducao"),
               {"Lote não permitido! Utilize lotes que sejam do tipo \"Produção\".",
                "¡Lote no permitido! Utilice lotes que sean del tipo \"Producción\".",
                "Lot not allowed! Use lots of the \"Production\" kind."});
    tr->string(QStringLiteral("LoteReprocesso"),
               {"Lote não permitido! Utilize lotes que sejam do tipo \"Reprocesso\".",
                "¡Lote no permitido! Utilice lotes que sean del tipo \"Reproceso\".",
                "Lot not allowed! Use lots of the \"Reprocessing\" kind."});
    tr->string(QStringLiteral("LoteReclassificacao"),
               {"Lote não permitido! Utilize lotes que sejam do tipo \"Reclassificação\".",
                "¡Lote no permitido! Utilice lotes que sean del tipo \"Reclasificación\".",
                "Lot not allowed! Use lots of the \"Reclassification\" kind."});
    tr->string(QStringLiteral("InformeLote"),
               {"É Necessário Informar o Lote!", "¡Es Necesario Informar el Lote!", "The Lot must be entered!"});
    tr->string(QStringLiteral("IgnoraAmbos"),
               {"Operação não Permitida! É Necessário informar somente um dos campos \"Ignorar Pesagem Conferência\" "
                "ou \"Ignorar Leitura Etiqueta\"!",
                "¡Operación no Permitida! Es Necesario informar solamente uno de los campos \"Ignorar Pesaje "
                "Conferencia\" o \"Ignorar Lectura Etiqueta\"!",
                "Operation not Allowed! Only one of \"Ignore Check Weighing\" or \"Ignore Label Reading\" may be "
                "set!"});
    tr->string(QStringLiteral("LimiteDataAbate"),
               {"OPERAÇÃO NÃO PERMITIDA! A Data do Abate tem que ser maior ou igual a %1",
                "¡OPERACIÓN NO PERMITIDA! La Fecha de Faena tiene que ser mayor o igual a %1",
                "OPERATION NOT ALLOWED! The Slaughter Date must be on or after %1"});
    tr->string(QStringLiteral("ObrigaRecepcao"),
               {"Necessário informar o campo Ordem Recebimento!", "¡Necesario informar el campo Orden Recepción!",
                "The Receiving Order must be entered!"});
    tr->string(QStringLiteral("RecepcaoDivergente"),
               {"Operação não Permitida! Esta O.P já possui uma Matéria-Prima com a Ordem de Recebimento ( %1 ), "
                "divergente da que esta inserindo!",
                "¡Operación no Permitida! Esta O.P ya tiene una Materia Prima con la Orden de Recepción ( %1 ), "
                "¡diferente de la que está insertando!",
                "Operation not Allowed! This P.O already has a Raw Material with the Receiving Order ( %1 ), other "
                "than the one being entered!"});
    tr->string(QStringLiteral("ObrigaRastreamento"),
               {"Atenção é Obrigatório informar o ID Rastreamento para Ordens de Recebimento com Rastreabilidade "
                "Produto Acabado! Verifique.",
                "¡Atención es Obligatorio informar el ID Rastreo para Órdenes de Recepción con Rastreabilidad "
                "Producto Terminado! Verifique.",
                "Attention, the Tracking ID is required for Receiving Orders traced as Finished Product! Check."});
    tr->string(QStringLiteral("SemSaldo"),
               {"Atenção! O ID Rastreamento não possui saldo a produzir",
                "¡Atención! El ID Rastreo no tiene saldo a producir", "Attention! The Tracking ID has no balance left"});
    tr->string(QStringLiteral("RastreamentoDivergente"),
               {"ID Rastreamento não pode ser diferente do Inserido Inicialmente ( %1 ) ! Verifique.",
                "¡ID Rastreo no puede ser diferente del Insertado Inicialmente ( %1 ) ! Verifique.",
                "The Tracking ID cannot differ from the one entered first ( %1 ) ! Check."});
    tr->string(QStringLiteral("ProdutoRastreamento"),
               {"Produto informado no Rastreamento divergênte do produto da Matéria-Prima! Verifique.",
                "¡Producto informado en el Rastreo diferente del producto de la Materia Prima! Verifique.",
                "The Tracking product differs from the Raw Material's product! Check."});
    tr->string(QStringLiteral("RastreamentoDesconhecido"),
               {"ID Rastreamento não cadastrado para a Ordem Recebimento Informado! Verifique.",
                "¡ID Rastreo no registrado para la Orden Recepción Informada! Verifique.",
                "The Tracking ID is not registered for the Receiving Order entered! Check."});
    tr->string(QStringLiteral("ProducaoEncerrada"),
               {"Operação não permitida! Esta Ordem de Produção já está com a Produção Encerrada. Por favor "
                "verifique.",
                "¡Operación no permitida! Esta Orden de Producción ya tiene la Producción Finalizada. Por favor "
                "verifique.",
                "Operation not allowed! The production of this Production Order has ended. Please check."});
    tr->string(QStringLiteral("ProdutoNaoMateria"),
               {"Este produto não está cadastrado como Matéria-Prima para esta Ordem de Produção! Verifique!",
                "¡Este producto no está registrado como Materia Prima para esta Orden de Producción! ¡Verifique!",
                "This product is not a Raw Material of this Production Order! Check!"});
    tr->string(QStringLiteral("ConfirmaAtualizacao"),
               {"Deseja Atualizar as Matérias-Primas?", "¿Desea Actualizar las Materias Primas?",
                "Update the Raw Materials?"});
    tr->string(QStringLiteral("SemFicha"),
               {"Não foi Possível gerar as Matérias-Primas pois o(s) Produto(s) \r%1\r não possuem Ficha Técnica.",
                "No fue Posible generar las Materias Primas pues el(los) Producto(s) \r%1\r no tienen Ficha Técnica.",
                "The Raw Materials could not be generated because the Product(s) \r%1\r have no Technical Sheet."});
    tr->string(QStringLiteral("PecasInformadas"),
               {"ATENÇÃO!  Já foi informado a quantidade total de peças para a Matéria-Prima %1.",
                "¡ATENCIÓN!  Ya fue informada la cantidad total de piezas para la Materia Prima %1.",
                "ATTENTION!  The total number of pieces of the Raw Material %1 was already entered."});
}

// ---- hooks -----------------------------------------------------------------------------------------

void TAbaMateriaPrima::Criada()
{
    // The manual weighings open the weighing dialog: they follow the rules.
    for (QObject* c : std::initializer_list<QObject*>{btnAdicionaMateriaPrimaManual,
                                                      btnExcluiMateriaPrimaManual})
        editor().LiberaComando(c);
}

void TAbaMateriaPrima::AbreDados()
{
    // Opens the raw materials proper (SOBRA 0). Leftovers are shown only when AbreMateriaPrima is
    // called with 1.
    AbreMateriaPrima(0);
}

// ---- helpers -----------------------------------------------------------------------------------------

db::Field& TAbaMateriaPrima::materia(const QString& name) const
{
    // Returns a field of the current row of Q_MateriaPrima: the row being inserted or edited
    // during the events.
    return Q_MateriaPrima->fieldByName(name);
}

TF_ProgramacaoOrdemProducaoDetalheMateria* TAbaMateriaPrima::editorMateria() const
{
    // May return null. Every caller tests it before using the dialog.
    return editor().F_ProgramacaoOrdemProducaoDetalheMateria;
}

bool TAbaMateriaPrima::modoSobra() const
{
    // Leftover mode is the raw-material dialog's vSobra flag, which the commands set before
    // handing the dialog a row. Without the dialog it is false.
    return editorMateria() && editorMateria()->vSobra;
}

void TAbaMateriaPrima::recusa(const QString& texto, ui::MsgType tipo)
{
    // The message is shown first; the throw then stops the event and the command that caused it.
    ui::MessageDlg(texto, tipo, ui::Button::Ok);
    throw ui::Abort();
}

void TAbaMateriaPrima::recusaBox(const QString& texto, const QString& titulo, ui::MsgType tipo)
{
    ui::MessageBox(texto, titulo, tipo, ui::Button::Ok);
    throw ui::Abort();
}

void TAbaMateriaPrima::AbreMateriaPrima(int sobra)
{
    // An order without an id has no raw materials to show, so the set is left untouched, whether
    // closed or still showing what it held.
    if (ordem(QStringLiteral("ID_TABELA_PCP")).isNull()) return;
    Q_MateriaPrima->close();
    Q_MateriaPrima->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    // The order's line feeds the join on the line's processes, so the process captions,
    // SEQUENCIA_PROCESSO and the row order follow the order's production line.
    Q_MateriaPrima->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
    // 0 selects the raw materials and 1 the leftovers. A reopen through ReabreMateriaPrima keeps
    // whichever was set last.
    Q_MateriaPrima->paramByName(QStringLiteral("SOBRA")).setValue(sobra);
    Q_MateriaPrima->open();
}

void TAbaMateriaPrima::ReabreMateriaPrima()
{
    // Reopens with the same parameters, keyed on ID_ORDEM_PRODUCAO so that ReabreMantendoPosicao
    // can return to the row the user was on.
    ReabreMantendoPosicao(Q_MateriaPrima, QStringLiteral("ID_ORDEM_PRODUCAO"));
}

db::Variant TAbaMateriaPrima::SifAtual() const
{
    // Gives null both when there is no current row and when the current row's SIF is empty, so
    // callers cannot tell these two cases apart.
    if (!Q_MateriaPrima->active() || Q_MateriaPrima->isEmpty()) return {};
    const db::Variant sif = materia(QStringLiteral("SIF")).value();
    return sif.isNullOrEmpty() ? db::Variant() : sif;
}

void TAbaMateriaPrima::AlteraMateriaPrima(const db::Variant& idOrdemProducao)
{
    // Works only while the modify command is enabled and the set is open. An id not found among
    // the rows leaves everything as it is.
    if (!b_modificaMateria->isEnabled() || !Q_MateriaPrima->active()) return;
    if (!Q_MateriaPrima->locate(QStringLiteral("ID_ORDEM_PRODUCAO"), idOrdemProducao)) return;
    b_modificaMateriaClick();
}

// ---- operations -------------------------------------------------------------------------------------

bool TAbaMateriaPrima::existePesagemDesossa(double idOrdemProducao)
{
    // Looks for any deboning weighing of the raw material, whatever its entry form, so automatic
    // weighings block the change as well as manual ones.
    return !Q_MateriaPrima->database()
                .scalar(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PEC.PESAGEM_DESOSSA\n"
                                       " WHERE ID_ORDEM_PRODUCAO = :id_ordem_producao LIMIT 1"),
                        {{QStringLiteral("id_ordem_producao"), idOrdemProducao}})
                .isNull();
}

bool TAbaMateriaPrima::ExigeDataAbate(double idTabelaPcp)
{
    // Answers true when any item of the order has a sales order whose slaughter destination is
    // flagged DATA_ABATE = 1. Only the row count is used; the selected columns are never read.
    const db::Result r = Q_MateriaPrima->database().exec(
        QStringLiteral("/*PRG# 7174*/ SELECT DA.SIGLA, DA.DESCRICAO, DA.DATA_ABATE, OV.ID_ORDEM_VENDA, OV.CODIGO_EMPRESA\n"
                       "  FROM OLVEN_PCP.ITEM_TABELA_PCP I\n"
                       "  JOIN OLVEN_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
                       "  JOIN OLVEN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
                       " WHERE I.ID_TABELA_PCP = :id_tabela_pcp AND DA.DATA_ABATE = 1\n"
                       " LIMIT 1"),
        {{QStringLiteral("id_tabela_pcp"), idTabelaPcp}});
    return r.rowCount() > 0;
}

bool TAbaMateriaPrima::ExisteLoteAbateMateria(double idOrdemProducao)
{
    // True when the raw material has at least one row in ORDEM_PRODUCAO_LOTE.
    return !Q_MateriaPrima->database()
                .scalar(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE\n"
                                       " WHERE ID_ORDEM_PRODUCAO = :id_ordem_producao LIMIT 1"),
                        {{QStringLiteral("id_ordem_producao"), idOrdemProducao}})
                .isNull();
}

QString TAbaMateriaPrima::SqlRastreamento(const QString& condicao)
{
    // The condition text goes into the WHERE unquoted. Callers pass a condition with named
    // parameters and bind those parameters in the same call.
    return QString::fromUtf8(SQL_RASTREAMENTO).arg(condicao);
}

double TAbaMateriaPrima::SaldoRastreamento(double idRecepcaoItemRastreado)
{
    // Saldo is the weight the item's entries brought in with the reception, less the weight order
    // entries consumed that are not returns. For example, 500 in and 320 consumed gives 180.
    const db::Result r = Q_MateriaPrima->database().exec(
        SqlRastreamento(QStringLiteral("I.ID_RECEPCAO_ITEM_RASTREADO = :id_recepcao_item_rastreado")),
        {{QStringLiteral("id_recepcao_item_rastreado"), idRecepcaoItemRastreado}});
    // An item without any LOTE_ENTRADA row, or one flagged IGNORAR_RECEPCAO, returns no row
    // because of the inner join and the filter. It then reads as 0, and step 22 refuses it as
    // having no balance.
    if (r.rowCount() == 0) return 0;
    return numero(r.value(0, r.columnIndex(QStringLiteral("Saldo"))));
}

// ---- events of the raw materials -----------------------------------------------------------------

void TAbaMateriaPrima::Q_MateriaPrimaAfterOpen()
{
    // Quantities show with thousands separators and no decimals.
    materia(QStringLiteral("QUANTIDADE")).setDisplayFormat(QStringLiteral(",0"));
    cxGrid3DBTableView1->expandAll();
    // The manual weighings follow the raw materials while their group shows.
    if (!gbMateriaPrimaManual->isHidden()) {
        // The weighings are reloaded each time the raw materials open, so after any add, modify or
        // delete they show the same order's current state.
        Q_MateriaPrimaManual->close();
        Q_MateriaPrimaManual->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
        Q_MateriaPrimaManual->open();
    }
}

// recordCount counts the rows the set holds, which are raw materials or leftovers as last opened.
// In an order with operation C, a second source row is therefore refused before any row is
// inserted.
void TAbaMateriaPrima::Q_MateriaPrimaBeforeInsert()
{
    // One source product per reclassification order.
    if (ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("C") && Q_MateriaPrima->recordCount() > 0)
        recusa(siLang_TabMateriaPrima->str(QStringLiteral("UmaOrigem")), ui::MsgType::Error);
}

void TAbaMateriaPrima::Q_MateriaPrimaAfterInsert()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // Each default is written into the new row before the dialog shows it. The key is taken from
    // the sequence now, so the row already has its id during the before-post checks that exclude
    // the row itself.
    auto define = [this](const char* campo, const db::Variant& v) { materia(QString::fromLatin1(campo)).setValue(v); };
    // 1.
    define("ID_ORDEM_PRODUCAO", qint64(ProximoSequencial(QStringLiteral("olven_pcp.sq_ordem_producao"))));
    define("CODIGO_EMPRESA", ordem(QStringLiteral("CODIGO_EMPRESA")));
    define("ID_TABELA_PCP", ordem(QStringLiteral("ID_TABELA_PCP")));
    define("DATA", ordem(QStringLiteral("DATA_PROGRAMACAO")));
    // A new row always starts with situation P, SOBRA 0 and the weighing check on, whether or not
    // the dialog is in leftover mode.
    define("SITUACAO", QStringLiteral("P"));
    define("SOBRA", 0);
    define("IGNORA_PESAGEM_CONFERENCIA", 0);
    // 2. Hanging carcasses being reprocessed are not read by label.
    const bool tendalReprocesso = ordem(QStringLiteral("ORIGEM")).toString() == QLatin1String("T")
                                  && ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("R");
    // For example, origin T with operation R gives 1 (label reading ignored). Any other pair, such
    // as T with P, gives 0.
    define("IGNORA_LEITURA_ETIQUETA", tendalReprocesso ? 1 : 0);
    // 3. SIF: the current item's, else the company's of the list's line; a leftover without one
    // takes the order's first raw material's.
    db::Variant sif;
    // The SIF comes from the items tab's current item first. Only if that is empty is the company
    // row's SIF used.
    db::Query* itens = f.TabItensProduzir->Q_ItemTabelaPCP;
    if (itens->active() && !itens->isEmpty()) sif = itens->fieldByName(QStringLiteral("SIF")).value();
    if (sif.isNullOrEmpty() && f.Q_Empresa && f.Q_Empresa->active() && !f.Q_Empresa->isEmpty())
        sif = f.Q_Empresa->fieldByName(QStringLiteral("SIF")).value();
    // For a leftover whose SIF is still empty or "0", the SIF of the order's non-leftover raw
    // material with the lowest id is used. If that one is empty too, the value found so far stays.
    if (modoSobra() && (sif.isNullOrEmpty() || sif.toString().trimmed() == QLatin1String("0"))) {
        const db::Variant primeira = Q_MateriaPrima->database().scalar(
            QStringLiteral("/*PRG# 7174*/ SELECT SIF FROM OLVEN_PCP.ORDEM_PRODUCAO\n"
                           " WHERE ID_TABELA_PCP = :id_tabela_pcp AND COALESCE(SOBRA, 0) = 0\n"
                           " ORDER BY ID_ORDEM_PRODUCAO LIMIT 1"),
            {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}});
        if (!primeira.isNullOrEmpty()) sif = primeira;
    }
    // An empty result is not written, so the new row's SIF is then left as the insert created it.
    // A "0" found for a raw material is written.
    if (!sif.isNullOrEmpty()) define("SIF", sif);
    // 4. The order's shifts, reception and its certificate.
    for (const char* c : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"})
        define(c, numero(ordem(QString::fromLatin1(c))) == 1 ? 1 : 0);
    // The four shift flags above were set to 1 only where the header's shift is exactly 1, so null
    // or 0 gives 0. The reception and the sanitary certificate are copied from the header as they
    // are.
    define("ID_RECEPCAO_PRODUTO", ordem(QStringLiteral("ID_RECEPCAO_PRODUTO")));
    define("NUMERO_CERTIFICADO", ordem(QStringLiteral("CERTIFICADO_SANITARIO")));
}

void TAbaMateriaPrima::Q_MateriaPrimaBeforePost()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    ui::Translator* tr = siLang_TabMateriaPrima;
    TF_ProgramacaoOrdemProducaoDetalheMateria* dlg = editorMateria();
    db::Database& d = Q_MateriaPrima->database();
    // The slaughter data for the items are cleared at the start and set only on the last line. A
    // post refused by any check therefore leaves AfterPost nothing to write.
    dadosAbateItens_.reset();

    // A row is new until it was stored, also when a failed save put it back into edit.
    const bool novo = Q_MateriaPrima->state() == State::Insert
                      || Q_MateriaPrima->updateStatus() == db::Query::UpdateStatus::Inserted;
    const bool sobra = modoSobra();
    const db::Variant idOrdem = ordem(QStringLiteral("ID_TABELA_PCP"));
    const db::Variant idMateria = materia(QStringLiteral("ID_ORDEM_PRODUCAO")).value();
    db::Field& dataAbate = materia(QStringLiteral("DATA_ABATE"));
    // Only a stored row can have a changed date. Steps 1 and 2 never block a new row.
    const bool dataMudou = !novo && mudou(dataAbate);
    // Parameters read as 0 when the editor's Q_Parametros is missing, closed or empty, so every
    // rule switched on by a parameter is then off.
    auto parametro = [&f](const char* campo) {
        db::Query* p = f.Q_Parametros;
        return p && p->active() && !p->isEmpty() ? numero(p->fieldByName(QString::fromLatin1(campo)).value()) : 0.0;
    };

    // 1, 2. The slaughter date stays while deboning weighings or slaughter lots hang on it.
    if (dataMudou && existePesagemDesossa(numero(idMateria)))
        recusa(tr->str(QStringLiteral("DataAbatePesagem")), ui::MsgType::Warning);
    // Weighings are tested before slaughter lots, so a row that has both gets the weighing
    // message.
    if (dataMudou && ExisteLoteAbateMateria(numero(idMateria)))
        recusa(tr->str(QStringLiteral("DataAbateLotes")), ui::MsgType::Warning);

    // 3, 4. Once the selected item produced, the items' one slaughter date rules.
    db::Query* itens = f.TabItensProduzir->Q_ItemTabelaPCP;
    // Only the items tab's current item is looked at: the items' date rule applies once that item
    // has a produced quantity above 0, not when some other item has.
    const bool itemProduzido = itens->active() && !itens->isEmpty()
                               && numero(itens->fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).value()) > 0;
    if (!dataAbate.isNull() && itemProduzido) {
        Q_DataAbateItem->close();
        Q_DataAbateItem->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(idOrdem);
        Q_DataAbateItem->open();
        if (!Q_DataAbateItem->isEmpty()) {
            // QTDE_DATAS is the number of distinct slaughter days among the items. Items dated on
            // two different days give 2, and the post is refused until the items agree on one day.
            if (numero(Q_DataAbateItem->fieldByName(QStringLiteral("QTDE_DATAS")).value()) > 1)
                recusaBox(tr->str(QStringLiteral("DatasItens")), tr->str(QStringLiteral("Advertencia")),
                          ui::MsgType::Error);
            const QDate dataItens = Q_DataAbateItem->fieldByName(QStringLiteral("DATA_ABATE")).asDateTime().date();
            // Only days are compared, not times. A raw material dated later on the same day as the
            // items passes, while one dated the day before is refused with the items' day in the
            // message.
            if (dataAbate.asDateTime().date() != dataItens)
                recusaBox(tr->str(QStringLiteral("DataItens")).arg(dataItens.toString(QStringLiteral("dd/MM/yyyy"))),
                          tr->str(QStringLiteral("Advertencia")), ui::MsgType::Error);
        }
    }
    // The short observation is recomputed at every post, so the grid column matches the first 250
    // characters, just as the query computes them when the set is read.
    materia(QStringLiteral("OBSERVACAO_REDUZIDA"))
        .setValue(materia(QStringLiteral("OBSERVACAO")).asString().left(250));

    // 5. Without slaughter date (or for a leftover) the order must not need one; otherwise the
    // items take the raw material's slaughter data once it is stored.
    if (dataAbate.isNull() || sobra) {
        // The refusal applies when there is no date, and also to any leftover even if it has a
        // date, whenever an item's sales order destination requires a slaughter date.
        if (ExigeDataAbate(numero(idOrdem)))
            recusaBox(tr->str(QStringLiteral("ExigeDataAbate")), tr->str(QStringLiteral("AdvertenciaData")),
                      ui::MsgType::Information);
    }
    // Only a dated raw material that is not a leftover sends its date and SIF to the items after
    // it is stored.
    const bool atualizaItens = !dataAbate.isNull() && !sobra;

    // 6. The origin and its cost valuation.
    if (materia(QStringLiteral("ID_PROCEDENCIA")).value().isNullOrEmpty()) {
        // The dialog's control named DBEdit2 gets the focus before the abort, so the user is put
        // back on the missing value. Without the dialog only the message shows.
        ui::MessageBox(tr->str(QStringLiteral("SemProcedencia")), tr->str(QStringLiteral("Informacao")),
                       ui::MsgType::Information, ui::Button::Ok);
        if (dlg) dlg->Foca(QStringLiteral("DBEdit2"));
        throw ui::Abort();
    }
    // Without the dialog the valuation text is empty, so neither step 7 nor step 8 can refuse.
    const QString valorizacao =
        dlg ? dlg->DescritivoValorizacaoCusto(materia(QStringLiteral("ID_PROCEDENCIA")).value()) : QString();
    // 7.
    if (valorizacao == QLatin1String("NOTA FISCAL DE COMPRA")
        && !informado(materia(QStringLiteral("ID_RECEPCAO_PRODUTO")).value())) {
        // With this valuation a reception id of empty or 0 is refused, and the focus goes to the
        // dialog's DBEdit6.
        ui::MessageBox(tr->str(QStringLiteral("SemRecepcao")), tr->str(QStringLiteral("Informacao")),
                       ui::MsgType::Information, ui::Button::Ok);
        if (dlg) dlg->Foca(QStringLiteral("DBEdit6"));
        throw ui::Abort();
    }
    // 8.
    if (valorizacao == QLatin1String("ABATE DO DIA SELECIONADO") && dataAbate.isNull()) {
        // With this valuation the slaughter date is required, and the focus goes to the dialog's
        // date control.
        ui::MessageBox(tr->str(QStringLiteral("SemDataAbate")), tr->str(QStringLiteral("Informacao")),
                       ui::MsgType::Information, ui::Button::Ok);
        if (dlg) dlg->Foca(QStringLiteral("AdrockDBDateTimeEdit4"));
        throw ui::Abort();
    }

    // 9. The slaughter lot of that number, day and slaughter line.
    const db::Variant loteAnterior = materia(QStringLiteral("ID_LOTE_ABATE")).oldValue();
    // The lot stored before this edit is held so that step 11 can tell whether step 9 changed it.
    const db::Variant numeroLoteAbate = materia(QStringLiteral("NUMERO_LOTE")).value();
    // Without a lot number the slaughter lot id is cleared, so no stale lot stays on the row.
    if (numeroLoteAbate.isNullOrEmpty()) {
        if (!materia(QStringLiteral("ID_LOTE_ABATE")).isNull()) materia(QStringLiteral("ID_LOTE_ABATE")).clear();
    } else {
        if (dataAbate.isNull()) recusa(tr->str(QStringLiteral("InformeDataAbate")), ui::MsgType::Warning);
        // Takes the lot with this number slaughtered on the raw material's day, whose cattle
        // purchase order belongs to the chosen slaughter line; the latest one wins if there are
        // several. When nothing matches, the lookup gives null, which clears the lot id without a
        // refusal.
        const db::Variant lote = d.scalar(
            QString::fromUtf8(SQL_LOTE_ABATE_DO_DIA),
            {{QStringLiteral("numero_lote"), numeroLoteAbate},
             {QStringLiteral("data_abate"), dataAbate.value()},
             {QStringLiteral("id_linha_producao_abate"), materia(QStringLiteral("ID_LINHA_PRODUCAO_ABATE")).value()}});
        db::Field& idLote = materia(QStringLiteral("ID_LOTE_ABATE"));
        // Written only when it differs from what the row holds.
        if (!(idLote.value() == lote)) idLote.setValue(lote);
    }

    // 10. The product: required with stock control version 2 or by the parameters; its unit.
    db::Field& codigo = materia(QStringLiteral("CODIGO_PRODUTO"));
    // A new row always counts as a product change, so it always gets its unit and the duplicate
    // check.
    const bool produtoMudou = novo || mudou(codigo);
    // The product is required when the EXIGE_PRODUCT parameter EXIGE_PRODUTO_MATERIA_PRIMA_OP is 1
    // or the editor's stock-control version is 2.
    if ((parametro("EXIGE_PRODUTO_MATERIA_PRIMA_OP") == 1 || f.v_versao_controle_estoque == 2) && codigo.isNull())
        recusa(tr->str(QStringLiteral("InformeProduto")), ui::MsgType::Warning);
    if (!codigo.isNull()) {
        const db::Result produto =
            d.exec(QString::fromUtf8(SQL_PRODUTO), {{QStringLiteral("codigo_produto"), codigo.value()}});
        // A code that matches no product gives a null sequential. That null is written, which also
        // skips step 11 and leaves the unit as it was.
        const db::Variant sequencial = produto.rowCount() > 0 ? produto.value(0, 0) : db::Variant();
        if (!(materia(QStringLiteral("SEQUENCIAL_PRODUTO")).value() == sequencial))
            materia(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(sequencial);
        // The unit is copied from the product only when the product is new or changed, so editing
        // other fields keeps the unit already stored.
        if (produtoMudou && produto.rowCount() > 0) {
            materia(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setValue(produto.value(0, 1));
            materia(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA")).setValue(produto.value(0, 2));
        }
        db::Query* linha = f.Q_Linha;
        // When the order's line does not use consumption units (no line row, or the flag is 0),
        // any unit is cleared, even one just copied from the product.
        const bool usaUnidade = linha && linha->active() && !linha->isEmpty()
                                && numero(linha->fieldByName(QStringLiteral("UTILIZA_UN_MEDIDA_INSUMO_CONS")).value()) != 0;
        if (!usaUnidade && !materia(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).isNull()) {
            materia(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).clear();
            materia(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA")).clear();
        }
    } else if (!materia(QStringLiteral("SEQUENCIAL_PRODUTO")).isNull()) {
        materia(QStringLiteral("SEQUENCIAL_PRODUTO")).clear();
    }

    // 11. A product once per order (per slaughter lot when the labels print it).
    const bool porLote = parametro("IMPRIME_LOTE_ABATE_TESTEIRA") == 1;
    // A new row always counts as a lot change. That matters only when porLote is on.
    const bool loteMudou = !(materia(QStringLiteral("ID_LOTE_ABATE")).value() == loteAnterior) || novo;
    db::Field& sequencial = materia(QStringLiteral("SEQUENCIAL_PRODUTO"));
    // For example, with per-lot labels on and product 10 already on slaughter lot 5: a new row
    // with product 10 on lot 6 passes, and on lot 5 it is refused. Raw materials and leftovers are
    // checked separately through `sobra`, and the row excludes itself by its id.
    if ((produtoMudou || (porLote && loteMudou)) && !sequencial.isNull()) {
        const db::Params p = {
            {QStringLiteral("id_tabela_pcp"), idOrdem},
            {QStringLiteral("id_ordem_producao"), idMateria},
            {QStringLiteral("sequencial_produto"), sequencial.value()},
            {QStringLiteral("sobra"), numero(materia(QStringLiteral("SOBRA")).value())},
            {QStringLiteral("por_lote"), porLote ? 1 : 0},
            {QStringLiteral("id_lote_abate"), materia(QStringLiteral("ID_LOTE_ABATE")).value()}};
        if (!d.scalar(QString::fromUtf8(SQL_PRODUTO_REPETIDO), p).isNull())
            recusa(tr->str(QStringLiteral("ProdutoCadastrado")), ui::MsgType::Warning);
    }

    // 12-14. The production lot: of the order's company, among leftover lots only for a
    // leftover, of the operation's kind.
    const QString operacao = ordem(QStringLiteral("OPERACAO")).toString();
    // Operation P asks for lots of kind PR and R for RP. Every other operation asks for RC, and
    // step 14 picks the message that names the matching lot type.
    const QString tipoLote = operacao == QLatin1String("P")   ? QStringLiteral("PR")
                             : operacao == QLatin1String("R") ? QStringLiteral("RP")
                                                              : QStringLiteral("RC");
    const db::Variant numeroLote = materia(QStringLiteral("NUMERO_LOTE_PRODUCAO")).value();
    // The items tab's lot query is reused. Its parameters are overwritten here, and it stays open
    // on the lot found so that step 14 can read its OPERACAO.
    db::Query* qLote = f.TabItensProduzir->Q_Lote;
    auto procuraLote = [&](const QString& tipo) {
        qLote->close();
        qLote->paramByName(QStringLiteral("numero_lote")).setValue(numeroLote);
        qLote->paramByName(QStringLiteral("codigo_empresa")).setValue(ordem(QStringLiteral("CODIGO_EMPRESA")));
        qLote->paramByName(QStringLiteral("operacao")).setValue(tipo);
        qLote->paramByName(QStringLiteral("sobra")).setValue(sobra ? 1 : 0);
        qLote->open();
        return !qLote->isEmpty();
    };
    bool achouLote = false;
    // The number is searched first with the operation's kind, then with an empty operation. The
    // search stops at the first one that returns a row, and an empty lot number searches nothing.
    if (!numeroLote.isNullOrEmpty()) achouLote = procuraLote(tipoLote) || procuraLote(QString());
    if (achouLote) {
        // The family check runs only when this configuration value is 1 and the order's origin is
        // not T.
        const bool rendimento = numero(ValorConfiguracao(QStringLiteral("UTILIZA_RENDIMENTO"))) == 1;
        if (rendimento && ordem(QStringLiteral("ORIGEM")).toString() != QLatin1String("T")) {
            const db::Params p = {{QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))},
                                  {QStringLiteral("numero_lote"), numeroLote},
                                  {QStringLiteral("id_familia"), ordem(QStringLiteral("ID_FAMILIA"))}};
            const bool daFamilia = !d.scalar(QString::fromUtf8(SQL_LOTE_DA_FAMILIA), p).isNull();
            if (!daFamilia)
                recusa(tr->str(QStringLiteral("LoteFamilia")).arg(ordem(QStringLiteral("DESCRICAO_FAMILIA")).toString()),
                       ui::MsgType::Error);
        }
        // A lot found only by the second search whose OPERACAO is not the expected kind is refused
        // here with that kind's message.
        if (qLote->fieldByName(QStringLiteral("OPERACAO")).asString() != tipoLote)
            recusa(tr->str(tipoLote == QLatin1String("PR")   ? QStringLiteral("LoteProducao")
                           : tipoLote == QLatin1String("RP") ? QStringLiteral("LoteReprocesso")
                                                             : QStringLiteral("LoteReclassificacao")),
                   ui::MsgType::Warning);
    } else if (f.v_versao_controle_estoque == 2) {
        recusa(tr->str(QStringLiteral("InformeLote")), ui::MsgType::Warning);
    }

    // 15.
    if (numero(materia(QStringLiteral("IGNORA_PESAGEM_CONFERENCIA")).value()) == 1
        && numero(materia(QStringLiteral("IGNORA_LEITURA_ETIQUETA")).value()) == 1)
        recusa(tr->str(QStringLiteral("IgnoraAmbos")), ui::MsgType::Warning);

    // 16. With raw materials located in deboning, an order running in production control keeps
    // its products.
    if (novo || produtoMudou) LocalizaMateriaPrimaDesossa();
    // 17. The process rules of the line and of the order's other rows.
    f.TabItensProduzir->ValidaRegrasProcesso(materia(QStringLiteral("ID_PROCESSO")), true, idMateria, sobra,
                                             materia(QStringLiteral("SEQUENCIAL_PRODUTO")).value());

    // 18. A hanging-carcass order's new slaughter date keeps within the line's days.
    const bool dataNova = novo || dataAbate.oldValue().isNull() || mudou(dataAbate);
    // The limit is the server's day minus the company row's DIAS_LIMITE_DATA_ABATE. With 3 days, a
    // date 4 days back is refused and one 3 days back passes. With no company row the limit is the
    // server's current day.
    if (ordem(QStringLiteral("ORIGEM")).toString() == QLatin1String("T") && !dataAbate.isNull() && dataNova) {
        const db::Variant dias = f.Q_Empresa && f.Q_Empresa->active() && !f.Q_Empresa->isEmpty()
                                     ? f.Q_Empresa->fieldByName(QStringLiteral("DIAS_LIMITE_DATA_ABATE")).value()
                                     : db::Variant();
        const QDate limite = DataHoraServidor().date().addDays(-qint64(numero(dias)));
        if (dataAbate.asDateTime().date() < limite)
            recusa(tr->str(QStringLiteral("LimiteDataAbate")).arg(limite.toString(QStringLiteral("dd/MM/yyyy"))),
                   ui::MsgType::Error);
    }

    // 19-25. A line that demands the reception: one reception per order, its traced item.
    if (numero(ordem(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1) {
        // On a line that demands the reception, a reception of empty or 0 is refused before any
        // other reception check.
        const db::Variant recepcao = materia(QStringLiteral("ID_RECEPCAO_PRODUTO")).value();
        if (!informado(recepcao)) recusa(tr->str(QStringLiteral("ObrigaRecepcao")), ui::MsgType::Error);
        const db::Params outras = {{QStringLiteral("id_tabela_pcp"), idOrdem},
                                   {QStringLiteral("id_ordem_producao"), idMateria},
                                   {QStringLiteral("valor"), db::Variant()}};
        // Copies the shared parameters and replaces the last one, `valor`. This relies on `valor`
        // staying last in `outras`.
        auto outra = [&](const char* coluna, const db::Variant& valor) {
            db::Params p = outras;
            p.back().value = valor;
            return d.scalar(QString::fromUtf8(SQL_OUTRA_DA_ORDEM).arg(QLatin1String(coluna)), p);
        };
        // 20.
        const db::Variant outraRecepcao = outra("ID_RECEPCAO_PRODUTO", recepcao);
        // Any other row of the order that carries a different non-zero reception blocks this one,
        // and the message shows the reception already in use.
        if (!outraRecepcao.isNull())
            recusa(tr->str(QStringLiteral("RecepcaoDivergente")).arg(texto(outraRecepcao)), ui::MsgType::Warning);
        // 21.
        db::Field& rastreado = materia(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"));
        // A reception without a row reads as not traced, so the traced item is not required.
        const db::Result r = d.exec(QString::fromUtf8(SQL_RASTREABILIDADE_RECEPCAO),
                                    {{QStringLiteral("id_recepcao_produto"), recepcao}});
        // Traced as finished product means the first flag is 1 and the type is 'P'. Only then is
        // an empty or 0 traced item refused.
        const bool rastreada = r.rowCount() > 0 && numero(r.value(0, 0)) == 1
                               && r.value(0, 1).toString() == QLatin1String("P");
        if (rastreada && !informado(rastreado.value()))
            recusa(tr->str(QStringLiteral("ObrigaRastreamento")), ui::MsgType::Error);
        // The traced-item checks run whenever one is entered, whatever the reception's flags say.
        if (informado(rastreado.value())) {
            // 22.
            if ((novo || mudou(rastreado)) && SaldoRastreamento(numero(rastreado.value())) <= 0)
                recusa(tr->str(QStringLiteral("SemSaldo")), ui::MsgType::Error);
            // 23.
            const db::Variant outroRastreado = outra("ID_RECEPCAO_ITEM_RASTREADO", rastreado.value());
            // Another row of the order with a different non-zero traced item is refused, so the
            // order keeps the traced item entered first.
            if (!outroRastreado.isNull())
                recusa(tr->str(QStringLiteral("RastreamentoDivergente")).arg(texto(outroRastreado)), ui::MsgType::Error);
            // 24, 25.
            const db::Result item = d.exec(QString::fromUtf8(SQL_PRODUTO_RASTREADO),
                                           {{QStringLiteral("id_recepcao_item_rastreado"), rastreado.value()},
                                            {QStringLiteral("id_recepcao_produto"), recepcao}});
            // The traced item's product code is compared as text with the row's product code, so a
            // row without a product is refused whenever the traced item has one.
            if (item.rowCount() > 0 && item.value(0, 0).toString() != codigo.asString())
                recusa(tr->str(QStringLiteral("ProdutoRastreamento")), ui::MsgType::Error);
            if (item.rowCount() == 0) recusa(tr->str(QStringLiteral("RastreamentoDesconhecido")), ui::MsgType::Error);
        }
    }

    // Set last, so the slaughter data reach AfterPost only from a post that passed every check
    // above.
    if (atualizaItens) dadosAbateItens_ = DadosAbate{dataAbate.value(), materia(QStringLiteral("SIF")).value()};
}

void TAbaMateriaPrima::Q_MateriaPrimaAfterPost()
{
    // Taking the value and clearing it in one step means a repeated AfterPost cannot write the
    // items twice.
    const std::optional<DadosAbate> dados = std::exchange(dadosAbateItens_, std::nullopt);
    db::Database& d = Q_MateriaPrima->database();
    // Stored with the items' slaughter data: inside the transaction of the save that posted the
    // row (the raw-material editor's), or in one of the post's own.
    const bool propria = !d.inTransaction();
    // When the post has its own transaction, the row and the items' slaughter data are applied
    // together in it, so both are stored or neither is.
    try {
        d.runInTransaction([&] {
            if (propria) Q_MateriaPrima->applyUpdates();
            if (dados) AtualizaAbateItens(*dados);
        });
    } catch (...) {
        if (propria) {
            // Back into edit with what the user typed; it is stored by the next post.
            try {
                Q_MateriaPrima->edit();
            } catch (...) {
            }
        }
        // The error goes on to the caller after the row is put back into edit, so the post is
        // reported as failed and no items are reopened.
        throw;
    }
    // The cache is marked as stored only for an apply of its own, and only after its transaction
    // succeeded.
    if (propria) Q_MateriaPrima->commitUpdates();
    // Without slaughter data the items did not change, so they are not read again.
    if (!dados) return;
    // An apply of its own has already committed, so the items reopen at once. Inside someone
    // else's save they are read only once that save's transaction has ended.
    if (propria) {
        TAbaItensProduzir* itens = editor().TabItensProduzir;
        if (itens->Q_ItemTabelaPCP->active()) itens->ReabreItens();
    } else {
        ReabreItensAoFimDaTransacao();
    }
}

void TAbaMateriaPrima::AtualizaAbateItens(const DadosAbate& dados)
{
    // Every item of the order gets the date, the SIF and a traceability code. For example, SIF 123
    // gives the four digits 0123, followed by the date's DDMMYY and the four 'Ø'. The trim removes
    // the sign space that to_char puts before a formatted number.
    Q_MateriaPrima->database().exec(QString::fromUtf8(SQL_ABATE_ITENS),
                                    {{QStringLiteral("data_abate"), dados.dataAbate},
                                     {QStringLiteral("sif"), dados.sif},
                                     {QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}});
}

void TAbaMateriaPrima::ReabreItensAoFimDaTransacao()
{
    // The items are read again once the save's transaction ends, whichever way: they then show
    // what the table holds.
    QObject::connect(
        &Q_MateriaPrima->database(), &db::Database::transactionEnded, this,
        [this](bool) {
            // Inside the save's end: a failure is told, the save's outcome stands.
            ui::guard([this] {
                // The items reopen whether the transaction committed or rolled back, because the
                // bool is ignored. The single-shot connection fires only for the next end, so each
                // such post schedules one reopen.
                TAbaItensProduzir* itens = editor().TabItensProduzir;
                if (itens->Q_ItemTabelaPCP->active()) itens->ReabreItens();
            });
        },
        Qt::SingleShotConnection);
}

void TAbaMateriaPrima::Q_MateriaPrimaBeforeDelete()
{
    ui::Translator* tr = siLang_TabMateriaPrima;
    // Any deboning weighing of the row blocks its deletion before the production-control rule is
    // asked.
    if (existePesagemDesossa(numero(materia(QStringLiteral("ID_ORDEM_PRODUCAO")).value())))
        recusa(tr->str(QStringLiteral("PesagemExclusao")), ui::MsgType::Warning);
    LocalizaMateriaPrimaDesossa();
}

void TAbaMateriaPrima::LocalizaMateriaPrimaDesossa()
{
    // The production parameters of the list (of the editor when it has no list).
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // The list's parameters are used when the editor has a list, otherwise the editor's own.
    db::Query* p = f.lista() ? f.lista()->Q_Parametros : f.Q_Parametros;
    const bool localiza = p && p->active() && !p->isEmpty()
                          && numero(p->fieldByName(QStringLiteral("LOCALIZA_MATERIA_PRIMA_DESOSSA")).value()) == 1;
    // The refusal applies only when the parameter is 1, the order's origin is P and the items tab
    // finds the order running in production control. Any other combination lets the change or
    // deletion through.
    if (localiza && ordem(QStringLiteral("ORIGEM")).toString() == QLatin1String("P")
        && f.TabItensProduzir->OrdemAtivaControleProducao())
        recusa(siLang_TabMateriaPrima->str(QStringLiteral("ControleProducao")), ui::MsgType::Error);
}

void TAbaMateriaPrima::Q_MateriaPrimaAfterDelete()
{
    // The deletion is stored right away unless a save's transaction is already open, in which case
    // that save writes it.
    gravaSozinho(Q_MateriaPrima, true);
}

void TAbaMateriaPrima::gravaSozinho(db::Query* q, bool excluindo)
{
    db::Database& d = q->database();
    // Inside a save the save writes it.
    if (d.inTransaction()) return;
    // Stores the set's pending changes in a transaction of its own, so a failure leaves the table
    // as it was.
    d.startTransaction();
    try {
        q->applyUpdates();
        d.commit();
    } catch (...) {
        try {
            // The rollback runs only if the transaction is still open, and its own failure is
            // swallowed so the first error is the one rethrown.
            if (d.inTransaction()) d.rollback();
        } catch (...) {
        }
        try {
            // A row that was not deleted comes back; one not stored goes back into edit.
            if (excluindo) q->cancelUpdates();
            else q->edit();
        } catch (...) {
        }
        // The caller sees the original error after the set has been put back.
        throw;
    }
    // The cache is marked as stored only after the commit succeeded.
    q->commitUpdates();
}

// ---- events of the manual weighings -----------------------------------------------------------------

void TAbaMateriaPrima::Q_MateriaPrimaManualAfterOpen()
{
    // Weights show three decimals with thousands separators. Numbers are padded to four digits, so
    // 7 shows as 0007.
    Q_MateriaPrimaManual->fieldByName(QStringLiteral("PESO")).setDisplayFormat(QStringLiteral(",0.000"));
    Q_MateriaPrimaManual->fieldByName(QStringLiteral("NUMERO")).setDisplayFormat(QStringLiteral("0000"));
    cxGridMateriaPrimaManual->expandAll();
}

void TAbaMateriaPrima::Q_MateriaPrimaManualAfterInsert()
{
    auto define = [this](const char* campo, const db::Variant& v) {
        Q_MateriaPrimaManual->fieldByName(QString::fromLatin1(campo)).setValue(v);
    };
    define("ID_PESAGEM_DESOSSA", qint64(ProximoSequencial(QStringLiteral("olven_pec.sq_pesagem_desossa"))));
    // Unlike the raw-material insert, which takes session_user in SQL, the weighing's author is
    // written as a value here and is stored through the :USUARIO parameter.
    define("USUARIO", UsuarioAtual());
    define("DATA_MOVIMENTO", DataHoraServidor());
    define("FORMA_ENTRADA", QStringLiteral("M"));
    define("ID_TABELA_PCP", ordem(QStringLiteral("ID_TABELA_PCP")));
    // The weighing dialog's editing rules, and the lot and product of the previous weighing.
    TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual* dlg = editor().F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    // Without the weighing dialog only the defaults above are set.
    if (!dlg) return;
    dlg->desabilitaEdicao();
    // The previous weighing's lot and product are carried into the new one. The dialog's exit
    // handlers are called as if the user had left those fields, so whatever those handlers fill in
    // follows as well.
    if (!dlg->vLoteAnterior.isNullOrEmpty()) {
        define("NUMERO_LOTE", dlg->vLoteAnterior);
        dlg->edtLoteExit(nullptr);
    }
    if (!dlg->vProdutoAnterior.isNullOrEmpty()) {
        define("CODIGO_PRODUTO", dlg->vProdutoAnterior);
        dlg->edtProdutoExit(nullptr);
    }
}

void TAbaMateriaPrima::Q_MateriaPrimaManualBeforePost()
{
    ui::Translator* tr = siLang_TabMateriaPrima;
    db::Query* q = Q_MateriaPrimaManual;
    // The located raw material becomes the current row of Q_MateriaPrima, and the steps below take
    // its sequential, key and quantity from it.
    const QString codigo = q->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
    // The weighing's product is one of the order's raw materials, which becomes the current one.
    if (codigo.isEmpty() || !Q_MateriaPrima->active()
        || !Q_MateriaPrima->locate(QStringLiteral("CODIGO_PRODUTO"), db::Variant(codigo)))
        recusa(tr->str(QStringLiteral("ProdutoNaoMateria")), ui::MsgType::Error);
    const bool novo = q->state() == State::Insert || q->updateStatus() == db::Query::UpdateStatus::Inserted;
    if (novo) {
        // No more weighings than the raw material's pieces.
        Q_QtdePesada->close();
        // The count covers the order's manual weighings of the product that are already stored,
        // not the one being posted.
        Q_QtdePesada->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
        Q_QtdePesada->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
            .setValue(materia(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
        Q_QtdePesada->open();
        const qint64 pesadas = Q_QtdePesada->fieldByName(QStringLiteral("QTDE_PESADA")).asInteger();
        // Only new weighings are counted. With a quantity of 10 and 10 already weighed, 10 < 11
        // refuses the new one; with 9 weighed it passes.
        if (materia(QStringLiteral("QUANTIDADE")).asInteger() < pesadas + 1)
            recusa(tr->str(QStringLiteral("PecasInformadas")).arg(codigo), ui::MsgType::Error);
        // A new weighing hangs from the located raw material and takes its product sequential. A
        // stored weighing keeps the raw material it was inserted under.
        q->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO")).setValue(materia(QStringLiteral("ID_ORDEM_PRODUCAO")).value());
        q->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(materia(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
    }
    // The lot parameter of the weighing's lot number, among the order's company's lots.
    const db::Variant numeroLote = q->fieldByName(QStringLiteral("NUMERO_LOTE")).value();
    // The lot parameter is the company's one with this number and the lowest id. An empty number,
    // or one with no match, gives null, which clears the weighing's lot.
    const db::Variant lote =
        numeroLote.isNullOrEmpty()
            ? db::Variant()
            : q->database().scalar(QStringLiteral("/*PRG# 7174*/ SELECT ID_PARAMETRO_LOTE FROM OLVEN_PCP.PARAMETRO_LOTE\n"
                                                  " WHERE NUMERO_LOTE = :numero_lote AND CODIGO_EMPRESA = :codigo_empresa\n"
                                                  " ORDER BY ID_PARAMETRO_LOTE LIMIT 1"),
                                   {{QStringLiteral("numero_lote"), numeroLote},
                                    {QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))}});
    db::Field& idLote = q->fieldByName(QStringLiteral("ID_PARAMETRO_LOTE"));
    if (!(idLote.value() == lote)) idLote.setValue(lote);
}

// A failed store puts the weighing back into edit with what was typed.
void TAbaMateriaPrima::Q_MateriaPrimaManualAfterPost()
{
    gravaSozinho(Q_MateriaPrimaManual, false);
}

void TAbaMateriaPrima::Q_MateriaPrimaManualAfterDelete()
{
    // A failed delete brings the weighing back through cancelUpdates.
    gravaSozinho(Q_MateriaPrimaManual, true);
}

// ---- commands ----------------------------------------------------------------------------------------

void TAbaMateriaPrima::gravaCabecalho()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // Outside edit mode nothing is stored and the commands go on with the header as it is.
    if (!f.editando()) return;
    // An order being typed is stored first: what the tab adds hangs from it. An unchanged one has
    // nothing to store.
    db::Query* t = f.MainTable;
    // A header being inserted, changed or holding cached changes is saved before the tab adds rows
    // to it. It is then put back into edit so the user keeps editing the order.
    if (t->state() == State::Insert || t->modified() || (t->cachedUpdates() && t->updatesPending())) {
        f.Grava();
        t->edit();
    }
}

void TAbaMateriaPrima::b_addMateriaClick(bool sobra)
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    TF_ProgramacaoOrdemProducaoDetalheMateria* dlg = editorMateria();
    // The header is stored first, so a new order has the ID_TABELA_PCP that
    // Q_MateriaPrimaAfterInsert copies into the row.
    gravaCabecalho();
    f.HabilitaBotoes();
    if (!dlg) return;
    // The mode is set before the dialog gets the row, because modoSobra reads it during the insert
    // and post events.
    dlg->vSobra = sobra;
    dlg->NovoRegistro(Q_MateriaPrima);
    // The list is read again once the dialog returns, whether the row was stored or abandoned.
    ReabreMateriaPrima();
}

void TAbaMateriaPrima::b_modificaMateriaClick(bool sobra)
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    TF_ProgramacaoOrdemProducaoDetalheMateria* dlg = editorMateria();
    f.HabilitaBotoes();
    // Modify stores no header and needs a current row, and the mode is again set before the dialog
    // runs.
    if (!dlg || !Q_MateriaPrima->active() || Q_MateriaPrima->isEmpty()) return;
    dlg->vSobra = sobra;
    dlg->AlteraRegistro(Q_MateriaPrima);
    ReabreMateriaPrima();
}

void TAbaMateriaPrima::b_excluiMateriaClick(bool sobra)
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    TF_ProgramacaoOrdemProducaoDetalheMateria* dlg = editorMateria();
    ui::Translator* tr = siLang_TabMateriaPrima;
    // Under the European Union control the items go first; the user is told, the deletion goes on.
    db::Query* itens = f.TabItensProduzir->Q_ItemTabelaPCP;
    // With the European Union control on and items present, the user is only warned. The deletion
    // goes on.
    if (f.habilitadoUE && itens->active() && itens->recordCount() > 0)
        ui::MessageBox(tr->str(QStringLiteral("ExcluirItens")), tr->str(QStringLiteral("Excluir")), ui::MsgType::Warning,
                       ui::Button::Ok);
    f.HabilitaBotoes();
    if (!dlg || !Q_MateriaPrima->active() || Q_MateriaPrima->isEmpty()) return;
    // The slaughter lots and terminals of the row being deleted (the delete would take them along).
    dlg->AbreListas(materia(QStringLiteral("ID_ORDEM_PRODUCAO")).value());
    // Raw materials with linked slaughter lots, or with linked terminals, cannot be deleted until
    // those links are removed. The lots are checked first.
    if (!dlg->Q_LoteAbate->isEmpty())
        recusaBox(tr->str(QStringLiteral("LotesVinculados")), tr->str(QStringLiteral("Atencao")), ui::MsgType::Warning);
    if (!dlg->Q_Terminal->isEmpty())
        recusaBox(tr->str(QStringLiteral("TerminaisVinculados")), tr->str(QStringLiteral("Atencao")),
                  ui::MsgType::Warning);
    dlg->vSobra = sobra;
    dlg->ExcluiRegistro(Q_MateriaPrima, true);
    ReabreMateriaPrima();
}

void TAbaMateriaPrima::btnAdicionaMateriaPrimaManualClick()
{
    // The enabled state is tested again here, so the command keeps the editor's rules however it
    // is reached.
    if (!btnAdicionaMateriaPrimaManual->isEnabled()) return;
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    gravaCabecalho();
    // An order with a closing date takes no new weighing. This is checked after the header is
    // stored and before the dialog opens.
    if (!ordem(QStringLiteral("DATA_FECHAMENTO")).isNullOrEmpty())
        recusa(siLang_TabMateriaPrima->str(QStringLiteral("ProducaoEncerrada")), ui::MsgType::Warning);
    f.HabilitaBotoes();
    TF_DetailGrid5* dlg = f.F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    if (!dlg) return;
    dlg->NovoRegistro(Q_MateriaPrimaManual);
    // Reopening the raw materials also reloads the weighings through Q_MateriaPrimaAfterOpen while
    // their group shows.
    ReabreMateriaPrima();
}

void TAbaMateriaPrima::btnExcluiMateriaPrimaManualClick()
{
    if (!btnExcluiMateriaPrimaManual->isEnabled()) return;
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    gravaCabecalho();
    if (!ordem(QStringLiteral("DATA_FECHAMENTO")).isNullOrEmpty())
        recusa(siLang_TabMateriaPrima->str(QStringLiteral("ProducaoEncerrada")), ui::MsgType::Warning);
    f.HabilitaBotoes();
    TF_DetailGrid5* dlg = f.F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    // Needs a current weighing. The deletion is stored by Q_MateriaPrimaManualAfterDelete, so the
    // lists are not reopened here.
    if (!dlg || !Q_MateriaPrimaManual->active() || Q_MateriaPrimaManual->isEmpty()) return;
    dlg->ExcluiRegistro(Q_MateriaPrimaManual, true);
}

// ---- regeneration from the technical sheets -----------------------------------------------------------

QStringList TAbaMateriaPrima::VerificaFichaTecnica()
{
    // Collects the codes of the item products without a technical sheet in the order the query
    // returns them. The query is closed afterwards.
    Q_VerificaFichaTecnica->close();
    Q_VerificaFichaTecnica->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_VerificaFichaTecnica->open();
    QStringList codigos;
    for (Q_VerificaFichaTecnica->first(); !Q_VerificaFichaTecnica->eof(); Q_VerificaFichaTecnica->next())
        codigos << Q_VerificaFichaTecnica->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
    Q_VerificaFichaTecnica->close();
    return codigos;
}

void TAbaMateriaPrima::B_AtualizaMateriaPrimaClick()
{
    // While the regeneration panel is hidden the command does nothing.
    if (pnlAtualizaMateriaPrima->isHidden()) return;
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    if (ui::controlOf(f.focusWidget()) == f.DBEdit6) f.clearActiveControl();
    ui::Translator* tr = siLang_TabMateriaPrima;
    // 1.
    if (ui::MessageDlg(tr->str(QStringLiteral("ConfirmaAtualizacao")), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    // 2.
    if (f.TabItensProduzir->OrdemAtivaControleProducao())
        recusa(tr->str(QStringLiteral("ControleProducao")), ui::MsgType::Error);
    // 3.
    const QStringList semFicha = VerificaFichaTecnica();
    // If any item product lacks a sheet, the codes are listed, for example "10, 22", and nothing
    // is regenerated.
    if (!semFicha.isEmpty()) {
        ui::MessageDlg(tr->str(QStringLiteral("SemFicha")).arg(semFicha.join(QStringLiteral(", "))), ui::MsgType::Warning,
                       ui::Button::Ok);
        return;
    }
    // 4.
    atualizaMateriaPrima();
}

void TAbaMateriaPrima::atualizaMateriaPrima()
{
    const State s = Q_MateriaPrima->state();
    // A row still in edit or insert is posted first, so one of its refusals stops the regeneration
    // before the database function runs.
    if (s == State::Edit || s == State::Insert) Q_MateriaPrima->post();
    db::Database& d = Q_MateriaPrima->database();
    // The function runs in its own transaction, and the list is read again afterwards to show its
    // result.
    d.runInTransaction([&] {
        d.exec(QString::fromUtf8(SQL_MATERIA_PRIMA_FICHA), {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}});
    });
    ReabreMateriaPrima();
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    if (f.editando() && Q_MateriaPrima->active() && !Q_MateriaPrima->isEmpty()) {
        const db::Variant total = materia(QStringLiteral("QTDE_TOTAL")).value();
        db::Field& quantidade = f.MainTable->fieldByName(QStringLiteral("QUANTIDADE"));
        // The header quantity takes the total of the rows the set holds, raw materials or
        // leftovers as last opened. For example, 1200 against 1000 is written, and a null header
        // against a total of 0 becomes 0, while both null stays unchanged.
        if (numero(quantidade.value()) != numero(total) || quantidade.isNull() != total.isNull()) quantidade.setValue(total);
    }
}

} // namespace pcp

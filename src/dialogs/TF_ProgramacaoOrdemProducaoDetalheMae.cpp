/*
 * Shows and edits a mother production order: a header bound to the list's mother-order table, plus
 * six tab pages whose read-only grids show the member orders and the member rows summed by the
 * queries below. The constructor builds widgets, queries, grid columns and event hooks, and calls
 * traduz last. FormShow reopens the members, locks the family and date while any member exists,
 * and reloads every grid. Linking goes through the search dialog and a guarded UPDATE in
 * btnAddOPClick; unlinking posts a cleared mother id to the cached member set. Both commands end
 * in depoisDeVincular. A family code becomes a description and id in edtFamiliaExit, which runs
 * from the search button, from F3 and on leaving the field.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"

#include "data/utilities.h"
#include "framework/MaiusculasValidator.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <iterator>

namespace pcp {

namespace {

// Member orders that have a family; linking and unlinking write through the modify statement,
// which refuses a member another session moved meanwhile.
const char* const SQL_OP_RELACIONADAS = R"SQL(SELECT T.ID_TABELA_PCP, T.ID_TABELA_PCP_MAE, F.CODIGO_FAMILIA,
       F.DESCRICAO AS DESCRICAO_FAMILIA, T.DATA_PROGRAMACAO, T.DESCRICAO
  FROM OLVEN_PCP.TABELA_PCP T
  JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
 WHERE T.ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE
 ORDER BY T.ID_TABELA_PCP)SQL";

// The old values guard the write: IS NOT DISTINCT FROM lets a null old mother id match a null
// column. A member whose mother changed since it was read matches no row, so nothing is written
// for it.
const char* const SQL_OP_RELACIONADAS_MODIFY = R"SQL(UPDATE OLVEN_PCP.TABELA_PCP
   SET ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE
 WHERE ID_TABELA_PCP = :OLD_ID_TABELA_PCP
   AND ID_TABELA_PCP_MAE IS NOT DISTINCT FROM :OLD_ID_TABELA_PCP_MAE)SQL";

// Raw materials of the members (leftovers or not, by :SOBRA), added up; the supplier and the
// rancher are the product reception's.
const char* const SQL_MATERIA_PRIMA = R"SQL(SELECT concat(LPP.SEQUENCIA, ' - ', P.DESCRICAO) AS PROCESSO,
       PR.CODIGO_PRODUTO, PR.DESCRICAO AS DESCRICAO_PRODUTO, O.CODIGO_UNIDADE_MEDIDA,
       SUM(O.QUANTIDADE) AS QUANTIDADE,
       SUM((SELECT count(*) FROM OLVEN_PEC.PESAGEM_DESOSSA PD WHERE PD.ID_ORDEM_PRODUCAO = O.ID_ORDEM_PRODUCAO))
         AS QUANTIDADE_CONSUMIDA,
       O.IGNORA_PESAGEM_CONFERENCIA, O.IGNORA_LEITURA_ETIQUETA, PL.DESCRICAO AS DESCRICAO_LOTE,
       PC.DESCRICAO AS PROCEDENCIA, O.DATA_ABATE, O.PLACA, substr(O.OBSERVACAO, 1, 250) AS OBSERVACAO,
       O.ID_RECEPCAO_PRODUTO, FORN.NOME AS NOME_FORNECEDOR,
       PKG_LOTE_ABATE.NOME_PECUARISTA(O.ID_RECEPCAO_PRODUTO) AS PECUARISTA, LPP.SEQUENCIA
  FROM OLVEN_PCP.TABELA_PCP T
  JOIN OLVEN_PCP.ORDEM_PRODUCAO O ON O.ID_TABELA_PCP = T.ID_TABELA_PCP
  JOIN OLVEN_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_PCP.PROCESSO P ON P.ID_PROCESSO = O.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
    ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = O.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = O.ID_PARAMETRO_LOTE
  LEFT JOIN OLVEN_PCP.PROCEDENCIA PC ON PC.ID_PROCEDENCIA = O.ID_PROCEDENCIA
  LEFT JOIN OLVEN_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = O.ID_RECEPCAO_PRODUTO
  LEFT JOIN OLVEN_VEN.ENTIDADE FORN ON FORN.ID_ENTIDADE = RP.ID_ENTIDADE
 WHERE T.ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE
   AND COALESCE(O.SOBRA, 0) = :SOBRA
 GROUP BY LPP.SEQUENCIA, P.DESCRICAO, PR.CODIGO_PRODUTO, PR.DESCRICAO, O.CODIGO_UNIDADE_MEDIDA,
          O.IGNORA_PESAGEM_CONFERENCIA, O.IGNORA_LEITURA_ETIQUETA, PL.DESCRICAO, PC.DESCRICAO, O.DATA_ABATE,
          O.PLACA, substr(O.OBSERVACAO, 1, 250), O.ID_RECEPCAO_PRODUTO, FORN.NOME
 ORDER BY LPP.SEQUENCIA, PR.CODIGO_PRODUTO)SQL";

// Items of the members, per item first (allocated, to allocate, produced), then added up. The
// allocated quantity is asked of the sales-order package once per sales order, product and
// company, not once per item: the members' items repeat the same few products.
const char* const SQL_ITENS_OP = R"SQL(WITH X AS MATERIALIZED (
  SELECT concat(LPP.SEQUENCIA, ' - ', P.DESCRICAO) AS PROCESSO, LPP.SEQUENCIA,
         PR.CODIGO_PRODUTO, PR.DESCRICAO AS DESCRICAO_PRODUTO, I.SEQUENCIAL_PRODUTO,
         CASE I.TIPO_UNIDADE_MEDIDA WHEN 'U' THEN 'CX' WHEN 'P' THEN 'KG' END AS UND,
         COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA) AS ID_ORDEM_VENDA, I.SIF,
         I.TURNO1, I.TURNO2, I.TURNO3, I.TURNO4, I.QUANTIDADE_PRODUZIR,
         CASE WHEN PE.DISTRIBUI_PRODUCAO_ENCOMENDADA = 1 THEN L.CODIGO_EMPRESA ELSE 0 END AS EMPRESA_ALOCADO,
         COALESCE(CASE WHEN PE.DISTRIBUI_PRODUCAO_ENCOMENDADA = 1 THEN
                    (SELECT SUM(D.QUANTIDADE) FROM OLVEN_VEN.ITEM_DISTRIBUICAO_PRODUCAO D
                      WHERE D.ID_ORDEM_VENDA = COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA)
                        AND D.CODIGO_EMPRESA = L.CODIGO_EMPRESA
                        AND D.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
                  ELSE (SELECT SUM(V.QUANTIDADE) FROM OLVEN_VEN.ORDEM_VENDA_ITEM V
                         WHERE V.ID_ORDEM_VENDA = COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA)
                           AND V.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) END, 0) AS A_ALOCAR,
         CASE WHEN :tipo_ordem = 'G' THEN 0
              WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN
                (SELECT count(*) FROM OLVEN_PCP.LOTE_ENTRADA E
                  WHERE E.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND E.PRODUCAO = 1)
              ELSE COALESCE((SELECT SUM(E.PESO) FROM OLVEN_PCP.LOTE_ENTRADA E
                              WHERE E.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND E.PRODUCAO = 1), 0)
         END AS PRODUZIDO
    FROM OLVEN_PCP.TABELA_PCP T
    JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO
    JOIN OLVEN_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP
    JOIN OLVEN_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
    LEFT JOIN OLVEN_PCP.PROCESSO P ON P.ID_PROCESSO = I.ID_PROCESSO
    LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
      ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
    LEFT JOIN OLVEN_VEN.PARAMETRO_EXPORTACAO PE ON PE.CODIGO_EMPRESA = L.CODIGO_EMPRESA
   WHERE T.ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE),
A AS MATERIALIZED (
  SELECT K.ID_ORDEM_VENDA, K.SEQUENCIAL_PRODUTO, K.EMPRESA_ALOCADO,
         COALESCE(PKG_ORDEM_VENDA.TOTAL_ALOCADO(K.ID_ORDEM_VENDA, K.SEQUENCIAL_PRODUTO, K.EMPRESA_ALOCADO), 0) AS ALOCADO
    FROM (SELECT DISTINCT ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, EMPRESA_ALOCADO FROM X WHERE ID_ORDEM_VENDA IS NOT NULL) K)
SELECT X.PROCESSO, X.CODIGO_PRODUTO, X.DESCRICAO_PRODUTO, X.UND, X.ID_ORDEM_VENDA, X.SIF,
       X.TURNO1, X.TURNO2, X.TURNO3, X.TURNO4,
       SUM(COALESCE(A.ALOCADO, 0)) AS TOTAL_ALOCADO, SUM(X.A_ALOCAR - COALESCE(A.ALOCADO, 0)) AS SALDO_CONTRATO,
       SUM(X.QUANTIDADE_PRODUZIR) AS QUANTIDADE_PRODUZIR, SUM(X.PRODUZIDO) AS QUANTIDADE_PRODUZIDA
  FROM X
  LEFT JOIN A ON A.ID_ORDEM_VENDA = X.ID_ORDEM_VENDA AND A.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO
             AND A.EMPRESA_ALOCADO = X.EMPRESA_ALOCADO
 GROUP BY X.SEQUENCIA, X.PROCESSO, X.CODIGO_PRODUTO, X.DESCRICAO_PRODUTO, X.UND, X.ID_ORDEM_VENDA, X.SIF,
          X.TURNO1, X.TURNO2, X.TURNO3, X.TURNO4
 ORDER BY X.SEQUENCIA, X.CODIGO_PRODUTO, X.ID_ORDEM_VENDA)SQL";

// Inputs of the members, added up, each under the process of its product's item (the first item
// when the order makes the product more than once: an input counts once).
const char* const SQL_INSUMOS = R"SQL(SELECT LPP.SEQUENCIA, concat(LPP.SEQUENCIA, ' - ', P.DESCRICAO) AS PROCESSO,
       substr(concat(PR.CODIGO_PRODUTO, ' - ', PR.DESCRICAO), 1, 255) AS PRODUTO,
       substr(concat(M.CODIGO_MATERIAL, ' - ', M.NOME), 1, 255) AS MATERIAL,
       N.CODIGO_UNIDADE_MEDIDA, N.ESPECIE, N.DESCARTAR, N.REQUISICAO, N.PERMITE_ALTERACAO, N.ORIGEM,
       SUM(N.CONSUMO_PREVISTO) AS CONSUMO_PREVISTO, SUM(N.CONSUMO_TEORICO) AS CONSUMO_TEORICO,
       SUM(N.CONSUMO_REAL) AS CONSUMO_REAL
  FROM OLVEN_PCP.TABELA_PCP T
  JOIN OLVEN_PCP.ITEM_TABELA_PCP_INSUMO N ON N.ID_TABELA_PCP = T.ID_TABELA_PCP
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = N.CODIGO_MATERIAL
  LEFT JOIN LATERAL (SELECT I.ID_PROCESSO FROM OLVEN_PCP.ITEM_TABELA_PCP I
                      WHERE I.ID_TABELA_PCP = N.ID_TABELA_PCP AND I.SEQUENCIAL_PRODUTO = N.SEQUENCIAL_PRODUTO
                      ORDER BY I.ID_ITEM_TABELA_PCP LIMIT 1) I ON true
  LEFT JOIN OLVEN_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = N.SEQUENCIAL_PRODUTO
  LEFT JOIN OLVEN_PCP.PROCESSO P ON P.ID_PROCESSO = I.ID_PROCESSO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
    ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
 WHERE T.ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE
 GROUP BY LPP.SEQUENCIA, P.DESCRICAO, PR.CODIGO_PRODUTO, PR.DESCRICAO, M.CODIGO_MATERIAL, M.NOME,
          N.CODIGO_UNIDADE_MEDIDA, N.ESPECIE, N.DESCARTAR, N.REQUISICAO, N.PERMITE_ALTERACAO, N.ORIGEM
 ORDER BY LPP.SEQUENCIA, PRODUTO, MATERIAL)SQL";

// Free orders of the mother order's day, family, company and line.
const char* const SQL_PESQUISA_ORDENS = R"SQL(SELECT ID_TABELA_PCP "Código", DESCRICAO "Descrição"
  FROM OLVEN_PCP.TABELA_PCP
 WHERE DATA_PROGRAMACAO >= date_trunc('day', CAST(:data_programacao AS timestamp))
   AND DATA_PROGRAMACAO < date_trunc('day', CAST(:data_programacao AS timestamp)) + interval '1 day'
   AND ID_FAMILIA = :id_familia
   AND CODIGO_EMPRESA = :codigo_empresa
   AND ID_LINHA_PRODUCAO = :id_linha_producao
   AND ID_TABELA_PCP_MAE IS NULL)SQL";

// The link writes only an order still free and matching.
const char* const SQL_VINCULA = R"SQL(UPDATE OLVEN_PCP.TABELA_PCP
   SET ID_TABELA_PCP_MAE = :id_tabela_pcp_mae
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND ID_TABELA_PCP_MAE IS NULL
   AND DATA_PROGRAMACAO >= date_trunc('day', CAST(:data_programacao AS timestamp))
   AND DATA_PROGRAMACAO < date_trunc('day', CAST(:data_programacao AS timestamp)) + interval '1 day'
   AND ID_FAMILIA = :id_familia
   AND CODIGO_EMPRESA = :codigo_empresa
   AND ID_LINHA_PRODUCAO = :id_linha_producao
RETURNING ID_TABELA_PCP)SQL";

// When :tipo_processo is null, every family is listed; otherwise only families of that process
// type are listed. The callers pass a type only when it is "D" or "M".
const char* const SQL_PESQUISA_FAMILIA = R"SQL(SELECT codigo_familia "Código", descricao "Descrição", rendimento_total "Rendimento %"
  FROM olven_pcp.familia
 WHERE (CAST(:tipo_processo AS varchar) IS NULL OR tipo_processo = :tipo_processo) /*PRG# 7174*/)SQL";

// edtFamiliaExit reads this result by position: column 0 is the description and column 3 is
// id_familia. Reordering the select list would store the wrong values.
const char* const SQL_FAMILIA = R"SQL(SELECT descricao, peso_medio, rendimento_total, id_familia
  FROM olven_pcp.familia
 WHERE codigo_familia = :codigo_familia
   AND (CAST(:tipo_processo AS varchar) IS NULL OR tipo_processo = :tipo_processo) /*PRG# 7174*/)SQL";

// A grid column: its field, its caption in the three languages and its width.
struct Coluna {
    // The field name must match a column the grid's query returns, because columnOfField looks
    // columns up by this name. traduz skips any name the grid does not have.
    const char* campo;
    // Index 0 is the caption set at construction. traduz registers all three with the translator,
    // which then replaces the caption.
    const char* titulo[3];
    // Passed as the column width to addColumn.
    int largura;
};

// The member grid shows the order, its description, its schedule date and its family, in this
// order.
const Coluna kColunasOp[] = {
    {"ID_TABELA_PCP", {"OP", "OP", "P.O."}, 70},
    {"DESCRICAO", {"Descrição", "Descripción", "Description"}, 300},
    {"DATA_PROGRAMACAO", {"Programação", "Programación", "Schedule"}, 100},
    {"DESCRICAO_FAMILIA", {"Família", "Familia", "Family"}, 200}};

// Raw materials and leftovers (the leftovers without the consumed quantity).
const Coluna kColunasMateria[] = {
    {"PROCESSO", {"Processo", "Proceso", "Process"}, 150},
    {"CODIGO_PRODUTO", {"Código", "Código", "Code"}, 100},
    {"DESCRICAO_PRODUTO", {"Descrição Produto", "Descripción Producto", "Product Description"}, 220},
    {"QUANTIDADE", {"Quantidade", "Cantidad", "Quantity"}, 80},
    {"QUANTIDADE_CONSUMIDA", {"Qtde Consumida", "Cant. Consumida", "Consumed Qty"}, 110},
    {"CODIGO_UNIDADE_MEDIDA", {"Und.", "Und.", "Unit"}, 40},
    {"IGNORA_PESAGEM_CONFERENCIA", {"Ignorar Pesagem", "Ignorar Pesaje", "Ignore Weighing"}, 110},
    {"IGNORA_LEITURA_ETIQUETA", {"Ignorar Leitura", "Ignorar Lectura", "Ignore Reading"}, 105},
    {"DESCRICAO_LOTE", {"Descrição Lote", "Descripción Lote", "Lot Description"}, 170},
    {"PROCEDENCIA", {"Procedência", "Procedencia", "Origin"}, 170},
    {"DATA_ABATE", {"Data Abate", "Fecha Faena", "Slaughter Date"}, 95},
    {"PLACA", {"Placa", "Placa", "Plate"}, 70},
    {"OBSERVACAO", {"Observação", "Observación", "Remarks"}, 200},
    {"ID_RECEPCAO_PRODUTO", {"Código Recepção", "Código Recepción", "Reception Code"}, 115},
    {"NOME_FORNECEDOR", {"Fornecedor", "Proveedor", "Supplier"}, 180},
    {"PECUARISTA", {"Pecuarista", "Ganadero", "Rancher"}, 180}};

// The position of each entry is its column number, and kBandasItens spans columns by these
// numbers. Moving an entry means moving the band limits with it; for example, band 5..7 covers
// ID_ORDEM_VENDA, TOTAL_ALOCADO and SALDO_CONTRATO.
const Coluna kColunasItens[] = {
    {"PROCESSO", {"Processo", "Proceso", "Process"}, 150},
    {"CODIGO_PRODUTO", {"Produto", "Producto", "Product"}, 80},
    {"DESCRICAO_PRODUTO", {"Descrição", "Descripción", "Description"}, 220},
    {"UND", {"Und", "Und", "Unit"}, 40},
    {"SIF", {"SIF", "SIF", "SIF"}, 45},
    {"ID_ORDEM_VENDA", {"Ordem Venda", "Orden Venta", "Sales Order"}, 90},
    {"TOTAL_ALOCADO", {"Programado", "Programado", "Scheduled"}, 90},
    {"SALDO_CONTRATO", {"A Programar", "A Programar", "To Schedule"}, 95},
    {"QUANTIDADE_PRODUZIR", {"Quantidade", "Cantidad", "Quantity"}, 90},
    {"QUANTIDADE_PRODUZIDA", {"Qtde Produzida", "Cant. Producida", "Produced Qty"}, 110},
    {"TURNO1", {"1o.", "1o.", "1st"}, 32},
    {"TURNO2", {"2o.", "2o.", "2nd"}, 32},
    {"TURNO3", {"3o.", "3o.", "3rd"}, 32},
    {"TURNO4", {"4o.", "4o.", "4th"}, 32}};

// The bands over the items' columns, by column number.
struct Banda {
    // One caption per language, in the same order as Coluna::titulo.
    const char* titulo[3];
    // Both limits are inclusive column numbers in kColunasItens.
    int primeira, ultima;
};
// The four bands cover columns 0 through 13 with no gap. Bands with blank captions leave those
// columns without a heading. Each band's position in this array is also the band index that traduz
// uses to set its caption.
const Banda kBandasItens[] = {{{"", "", ""}, 0, 4},
                              {{"Ordem de Venda", "Orden de Venta", "Sales Order"}, 5, 7},
                              {{"", "", ""}, 8, 9},
                              {{"Turno", "Turno", "Shift"}, 10, 13}};

// PROCESSO and PRODUTO are used as the two grouping columns of the inputs grid, so they must stay
// present.
const Coluna kColunasInsumos[] = {
    {"PROCESSO", {"Processo", "Proceso", "Process"}, 150},
    {"PRODUTO", {"Produto", "Producto", "Product"}, 280},
    {"MATERIAL", {"Descrição", "Descripción", "Description"}, 260},
    {"CODIGO_UNIDADE_MEDIDA", {"Und", "Und", "Unit"}, 40},
    {"ESPECIE", {"Espécie", "Especie", "Kind"}, 60},
    {"DESCARTAR", {"Descartar", "Descartar", "Discard"}, 70},
    {"REQUISICAO", {"Requisição", "Requisición", "Requisition"}, 85},
    {"CONSUMO_PREVISTO", {"Consumo Previsto", "Consumo Previsto", "Planned Consumption"}, 135},
    {"CONSUMO_TEORICO", {"Consumo Teórico", "Consumo Teórico", "Theoretical Consumption"}, 160},
    {"CONSUMO_REAL", {"Consumo Real", "Consumo Real", "Real Consumption"}, 115}};

// The field names must match those returned by the slaughter-schedule SQL borrowed from
// TF_ProgramacaoOrdemProducaoDetalhe.
const Coluna kColunasEscala[] = {
    {"SEQUENCIA", {"Sequência", "Secuencia", "Sequence"}, 80},
    {"NUMERO_LOTE", {"Lote", "Lote", "Lot"}, 50},
    {"CURRAIS", {"Curral", "Corral", "Pen"}, 70},
    {"ID_ORDEM_COMPRA_GADO", {"O.C.", "O.C.", "Purch. Ord."}, 85},
    {"NOME_PECUARISTA", {"Pecuarista", "Ganadero", "Rancher"}, 190},
    {"OBSERVACAO_CURRAIS", {"Observação", "Observación", "Remarks"}, 180},
    {"ESPECIE", {"Espécie", "Especie", "Species"}, 170},
    {"CABECAS", {"Quantidade", "Cantidad", "Quantity"}, 85},
    {"RASTREADO", {"Rastreado", "Rastreado", "Traced"}, 75},
    {"DESTINO", {"Destino", "Destino", "Destination"}, 80},
    {"PREVISAO_INICIO", {"Previsão Início", "Previsión Inicio", "Expected Start"}, 125}};

// The columns of `tabela` in its order, but `menos`.
template <std::size_t N>
void colunas(db::QueryModel* m, const Coluna (&tabela)[N], const char* menos = nullptr)
{
    // Adds the columns in table order and skips only the column whose field equals `menos`. For
    // example, the leftovers grid passes QUANTIDADE_CONSUMIDA, which leaves 15 of the 16 material
    // columns.
    for (const Coluna& c : tabela)
        if (!menos || qstrcmp(c.campo, menos) != 0)
            m->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo[0]), c.largura);
}

// Fills a tab page with a single read-only grid in a vertical layout with 2-pixel margins. It
// names the grid so it can be found by object name, and returns it for data binding.
ui::GridView* grade(QWidget* page, const QString& name)
{
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(2, 2, 2, 2);
    auto* g = new ui::GridView(page);
    g->setObjectName(name);
    g->setReadOnly(true);
    l->addWidget(g);
    return g;
}

// Places an empty label in the header grid. Its text comes later from traduz, which finds labels
// by this object name, so the name must match a name listed there.
QLabel* rotulo(QWidget* parent, QGridLayout* grid, int row, int col, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    grid->addWidget(l, row, col);
    return l;
}

} // namespace

// The build order matters. Grids exist before fonte binds them, columns exist before checkboxes
// and bands refer to them by number, and traduz runs last because it finds labels by name and
// columns by field.
TF_ProgramacaoOrdemProducaoDetalheMae::TF_ProgramacaoOrdemProducaoDetalheMae(TF_ProgramacaoOrdemProducao& lista)
    : TF_DetailGrid5(&lista), lista_(lista)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMae"));
    // The header reads and writes the list's mother-order query through this source.
    dsTabelaMae = new db::DataSource(lista.Q_TabelaMae, this);
    dsTabelaMae->setObjectName(QStringLiteral("dsTabelaMae"));
    // A local alias, captured by reference in the edit lambda, so that every editable header field
    // binds to the mother source.
    db::DataSource* ds = dsTabelaMae;

    auto* raiz = new QVBoxLayout(clientArea());
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* cab = new QWidget(clientArea());
    cab->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* g = new QGridLayout(cab);
    // Builds a display-only text bound to any source. The closing user uses this to read from the
    // list's main table instead of the mother source.
    auto texto = [&](const QString& name, db::DataSource* s, const QString& field) {
        auto* t = new DBText(cab);
        t->setObjectName(name);
        t->setDataSource(s);
        t->setDataField(field);
        t->setMinimumWidth(90);
        return t;
    };
    // Generic over the widget type, so the same lambda binds plain edits and the date edit to ds.
    auto edit = [&](auto* w, const QString& name, const QString& field) {
        w->setObjectName(name);
        w->setDataSource(ds);
        w->setDataField(field);
        return w;
    };
    rotulo(cab, g, 0, 0, QStringLiteral("lblOpMae"));
    txtOpMae = texto(QStringLiteral("txtOpMae"), ds, QStringLiteral("ID_TABELA_PCP_MAE"));
    g->addWidget(txtOpMae, 0, 1);
    rotulo(cab, g, 0, 2, QStringLiteral("lblDataCriacao"));
    txtDataCriacao = texto(QStringLiteral("txtDataCriacao"), ds, QStringLiteral("DATA_CRIACAO"));
    g->addWidget(txtDataCriacao, 0, 3);
    rotulo(cab, g, 0, 4, QStringLiteral("lblUsuarioCriacao"));
    txtUsuarioCriacao = texto(QStringLiteral("txtUsuarioCriacao"), ds, QStringLiteral("USUARIO_CRIACAO"));
    g->addWidget(txtUsuarioCriacao, 0, 5);
    rotulo(cab, g, 0, 6, QStringLiteral("lblUserFechamento"));
    // Only this header field reads from lista.DS_MainTable; every other header field reads from
    // the mother source.
    dbtUserFechamento = texto(QStringLiteral("dbtUserFechamento"), lista.DS_MainTable, QStringLiteral("USUARIO_FECHAMENTO"));
    g->addWidget(dbtUserFechamento, 0, 7);

    // A code, its search button and its description side by side in one cell of the grid.
    auto codigo = [&](int row, int col, int span, QWidget* edt, QWidget* botao, QWidget* descricao) {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        edt->setFixedWidth(70);
        botao->setFixedSize(24, 22);
        h->addWidget(edt);
        h->addWidget(botao);
        h->addSpacing(4);
        h->addWidget(descricao, 1);
        // Each description beside a code shows in navy bold.
        descricao->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
        g->addLayout(h, row, col, 1, span);
    };
    rotulo(cab, g, 1, 0, QStringLiteral("lblLinha"));
    edtLinha = edit(new ui::DBEdit(cab), QStringLiteral("edtLinha"), QStringLiteral("ID_LINHA_PRODUCAO"));
    // The line code and its button stay disabled. habilitaCampos toggles only the family and the
    // date.
    edtLinha->setEnabled(false);
    b_linha = new ui::ToolButton(cab);
    b_linha->setObjectName(QStringLiteral("b_linha"));
    b_linha->setText(QStringLiteral("..."));
    b_linha->setEnabled(false);
    txtLinha = texto(QStringLiteral("txtLinha"), ds, QStringLiteral("DESCRICAO_LINHA"));
    codigo(1, 1, 7, edtLinha, b_linha, txtLinha);

    rotulo(cab, g, 2, 0, QStringLiteral("lblDescricao"));
    edtDescricao = edit(new ui::DBEdit(cab), QStringLiteral("edtDescricao"), QStringLiteral("DESCRICAO"));
    edtDescricao->setValidator(new MaiusculasValidator(edtDescricao));
    g->addWidget(edtDescricao, 2, 1, 1, 7);

    rotulo(cab, g, 3, 0, QStringLiteral("lblProgramacao"));
    edtDataProgramacao =
        edit(new ui::DBDateEdit(cab), QStringLiteral("edtDataProgramacao"), QStringLiteral("DATA_PROGRAMACAO"));
    edtDataProgramacao->setFixedWidth(120);
    g->addWidget(edtDataProgramacao, 3, 1);
    rotulo(cab, g, 3, 2, QStringLiteral("lblFamilia"));
    edtFamilia = edit(new ui::DBEdit(cab), QStringLiteral("edtFamilia"), QStringLiteral("CODIGO_FAMILIA"));
    b_familia = new ui::ToolButton(cab);
    b_familia->setObjectName(QStringLiteral("b_familia"));
    b_familia->setText(QStringLiteral("..."));
    txtFamilia = texto(QStringLiteral("txtFamilia"), ds, QStringLiteral("DESCRICAO_FAMILIA"));
    codigo(3, 3, 5, edtFamilia, b_familia, txtFamilia);
    g->setHorizontalSpacing(10);
    // Column 7 takes all extra width, so the codes and labels keep their size.
    g->setColumnStretch(7, 1);
    raiz->addWidget(cab);

    pgItens = new QTabWidget(clientArea());
    pgItens->setObjectName(QStringLiteral("pgItens"));
    // Stretch 1 gives the tab pages all spare height, while the header keeps its natural height.
    raiz->addWidget(pgItens, 1);
    auto pagina = [&](const QString& name, const QString& caption) {
        auto* w = new QWidget(pgItens);
        w->setObjectName(name);
        pgItens->addTab(w, caption);
        return w;
    };
    // These Portuguese captions are shown only until traduz registers them with the translator.
    tabOps = pagina(QStringLiteral("tabOps"), QStringLiteral("OPs Relacionadas"));
    tabMateriaPrima = pagina(QStringLiteral("tabMateriaPrima"), QStringLiteral("Matéria-Prima"));
    tabEscala = pagina(QStringLiteral("tabEscala"), QStringLiteral("Escala de Abate"));
    tabSobras = pagina(QStringLiteral("tabSobras"), QStringLiteral("Sobras"));
    tabItensProduzir = pagina(QStringLiteral("tabItensProduzir"), QStringLiteral("Itens a Produzir"));
    tabOutrosInsumos = pagina(QStringLiteral("tabOutrosInsumos"), QStringLiteral("Outros Insumos"));

    // Member orders, with their two commands.
    {
        auto* l = new QVBoxLayout(tabOps);
        l->setContentsMargins(2, 2, 2, 2);
        auto* barra = new QHBoxLayout;
        btnAddOP = new ui::ToolButton(tabOps);
        btnAddOP->setObjectName(QStringLiteral("btnAddOP"));
        btnAddOP->setText(QStringLiteral("+"));
        btnExcluiOP = new ui::ToolButton(tabOps);
        btnExcluiOP->setObjectName(QStringLiteral("btnExcluiOP"));
        btnExcluiOP->setText(QStringLiteral("-"));
        // Both command buttons get the same fixed size.
        for (ui::ToolButton* b : {btnAddOP, btnExcluiOP}) b->setFixedSize(28, 24);
        barra->addWidget(btnAddOP);
        barra->addWidget(btnExcluiOP);
        barra->addStretch(1);
        l->addLayout(barra);
        grdOP = new ui::GridView(tabOps);
        grdOP->setObjectName(QStringLiteral("grdOP"));
        grdOP->setReadOnly(true);
        l->addWidget(grdOP, 1);
    }
    grdMateriaPrima = grade(tabMateriaPrima, QStringLiteral("grdMateriaPrima"));
    grdEscala = grade(tabEscala, QStringLiteral("grdEscala"));
    grdSobras = grade(tabSobras, QStringLiteral("grdSobras"));
    cxGrid1DBBandedTableView1 = grade(tabItensProduzir, QStringLiteral("cxGrid1DBBandedTableView1"));
    cxGridDBTableView1 = grade(tabOutrosInsumos, QStringLiteral("cxGridDBTableView1"));

    // Every query built here takes the mother id as ID_TABELA_PCP_MAE, typed as Integer before any
    // value is set. The slaughter schedule does not use this lambda because its parameters differ.
    auto consulta = [&](const QString& name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(name);
        q->setSql(QString::fromUtf8(sql));
        q->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setDataType(db::Variant::Type::Integer);
        return q;
    };
    Q_OpRelacionadas = consulta(QStringLiteral("Q_OpRelacionadas"), SQL_OP_RELACIONADAS);
    // With cached updates, an edited member row stays in the set until Q_OpRelacionadasAfterPost
    // applies it through UPD_OpRelacionadas.
    Q_OpRelacionadas->setCachedUpdates(true);
    UPD_OpRelacionadas = new db::UpdateSql(this);
    UPD_OpRelacionadas->setObjectName(QStringLiteral("UPD_OpRelacionadas"));
    UPD_OpRelacionadas->setModifySql(QString::fromUtf8(SQL_OP_RELACIONADAS_MODIFY));
    Q_OpRelacionadas->setUpdateObject(UPD_OpRelacionadas);
    // Every post on the member set goes straight on to apply the cached change.
    Q_OpRelacionadas->afterPost = [this](db::Query&) { Q_OpRelacionadasAfterPost(); };
    Q_MateriaPrima = consulta(QStringLiteral("Q_MateriaPrima"), SQL_MATERIA_PRIMA);
    // Raw material and leftovers share one SQL and differ only by :SOBRA. The SQL uses COALESCE,
    // so an order with a null SOBRA counts as 0 and appears under raw material.
    Q_MateriaPrima->paramByName(QStringLiteral("SOBRA")).setValue(0);
    Q_Sobras = consulta(QStringLiteral("Q_Sobras"), SQL_MATERIA_PRIMA);
    Q_Sobras->paramByName(QStringLiteral("SOBRA")).setValue(1);
    Q_ItensOP = consulta(QStringLiteral("Q_ItensOP"), SQL_ITENS_OP);
    // Typed as text here; atualizaGrids sets the value from vTipo before each open. When the value
    // is 'G', the SQL makes every produced quantity 0.
    Q_ItensOP->paramByName(QStringLiteral("tipo_ordem")).setDataType(db::Variant::Type::Text);
    Q_Insumos = consulta(QStringLiteral("Q_Insumos"), SQL_INSUMOS);
    // This query takes data_abate, codigo_empresa and id_familia instead of the mother id. ORDER
    // BY is appended to the borrowed SQL so that lots appear by sequence and lot number.
    Q_EscalaAbate = new db::Query(this);
    Q_EscalaAbate->setObjectName(QStringLiteral("Q_EscalaAbate"));
    Q_EscalaAbate->setSql(TF_ProgramacaoOrdemProducaoDetalhe::sqlEscalaAbate()
                          + QStringLiteral("\n ORDER BY E.SEQUENCIA, E.NUMERO_LOTE"));

    // Display formats, set as each set opens.
    auto formatos = [](db::Query& q, std::initializer_list<const char*> campos, const char* formato) {
        for (const char* c : campos) q.fieldByName(QString::fromLatin1(c)).setDisplayFormat(QString::fromLatin1(formato));
    };
    // Set on each open, so the formats are reapplied after every reopen in atualizaGrids.
    Q_ItensOP->afterOpen = [formatos](db::Query& q) {
        formatos(q, {"TOTAL_ALOCADO", "SALDO_CONTRATO", "QUANTIDADE_PRODUZIR", "QUANTIDADE_PRODUZIDA"}, ",0.000");
    };
    Q_MateriaPrima->afterOpen = [formatos](db::Query& q) {
        formatos(q, {"QUANTIDADE", "QUANTIDADE_CONSUMIDA"}, ",0");
    };
    Q_Sobras->afterOpen = [formatos](db::Query& q) { formatos(q, {"QUANTIDADE"}, ",0"); };
    Q_EscalaAbate->afterOpen = [](db::Query& q) {
        q.fieldByName(QStringLiteral("PREVISAO_INICIO")).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    };
    Q_Insumos->afterOpen = [formatos](db::Query& q) {
        formatos(q, {"CONSUMO_PREVISTO", "CONSUMO_TEORICO", "CONSUMO_REAL"}, ",0.00000");
    };

    // Creates a data source named after the query without its first two characters, so Q_ItensOP
    // gives DS_ItensOP. It binds the source to the grid and returns the grid's model for column
    // setup.
    auto fonte = [this](db::Query* q, ui::GridView* grid) {
        auto* s = new db::DataSource(q, this);
        s->setObjectName(QStringLiteral("DS_") + q->objectName().mid(2));
        grid->setDataSource(s);
        return grid->model();
    };
    colunas(fonte(Q_OpRelacionadas, grdOP), kColunasOp);
    colunas(fonte(Q_MateriaPrima, grdMateriaPrima), kColunasMateria);
    // The leftovers grid leaves out the consumed quantity. traduz's columnOfField lookup therefore
    // skips that field for this grid.
    colunas(fonte(Q_Sobras, grdSobras), kColunasMateria, "QUANTIDADE_CONSUMIDA");
    // Both material grids show the two ignore flags as checkboxes. This runs after colunas, so the
    // lookup by field finds the columns.
    for (db::QueryModel* m : {grdMateriaPrima->model(), grdSobras->model()})
        for (const char* caixa : {"IGNORA_PESAGEM_CONFERENCIA", "IGNORA_LEITURA_ETIQUETA"})
            m->setCheckBox(m->columnOfField(QString::fromLatin1(caixa)));
    {
        db::QueryModel* m = fonte(Q_ItensOP, cxGrid1DBBandedTableView1);
        colunas(m, kColunasItens);
        for (const char* turno : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"})
            m->setCheckBox(m->columnOfField(QString::fromLatin1(turno)));
        // Bands are added after the columns because they refer to column numbers.
        for (const Banda& b : kBandasItens) cxGrid1DBBandedTableView1->addBand(QString::fromUtf8(b.titulo[0]), b.primeira, b.ultima);
    }
    {
        db::QueryModel* m = fonte(Q_Insumos, cxGridDBTableView1);
        colunas(m, kColunasInsumos);
        // The discard and requisition flags appear as checkboxes.
        for (const char* caixa : {"DESCARTAR", "REQUISICAO"}) m->setCheckBox(m->columnOfField(QString::fromLatin1(caixa)));
        // Process, then product: both shown only as the groups' captions.
        cxGridDBTableView1->setGroupColumns(
            {m->columnOfField(QStringLiteral("PROCESSO")), m->columnOfField(QStringLiteral("PRODUTO"))});
    }
    // The slaughter schedule grid shows all of its columns, with no checkboxes or groups.
    colunas(fonte(Q_EscalaAbate, grdEscala), kColunasEscala);

    ui::connect(btnAddOP, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheMae::btnAddOPClick);
    ui::connect(btnExcluiOP, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheMae::btnExcluiOPClick);
    ui::connect(b_familia, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheMae::b_familiaClick);
    // Leaving the family field turns the typed code into its description and id.
    edtFamilia->onExit = [this](QWidget* s) { edtFamiliaExit(s); };
    // Lets eventFilter catch F3 in the family field.
    edtFamilia->installEventFilter(this);
    // FirstTabField points at the description edit.
    FirstTabField = edtDescricao;
    traduz();
    resize(1060, 640);
}

// Registers every caption in the three languages with the translator. It handles header labels
// found by name, tab captions, column and band captions through callbacks, button hints, and
// message strings under keys that the click handlers later read with tr.str.
void TF_ProgramacaoOrdemProducaoDetalheMae::traduz()
{
    ui::Translator& tr = *translator();
    tr.caption(this, {"Ordem de Produção Mãe", "Orden de Producción Madre", "Mother Production Order"});
    auto rot = [&](const char* name, const ui::Texts& t) {
        // A label that is not found by name is skipped instead of failing.
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name))) tr.caption(l, t);
    };
    rot("lblOpMae", {"OP Mãe", "OP Madre", "Mother P.O."});
    rot("lblDataCriacao", {"Data Criação", "Fecha Creación", "Creation Date"});
    rot("lblUsuarioCriacao", {"Usuário Criação", "Usuario Creación", "Created By"});
    rot("lblUserFechamento", {"Usuário Fechamento", "Usuario Cierre", "Closed By"});
    rot("lblLinha", {"Linha", "Línea", "Line"});
    rot("lblDescricao", {"Descrição", "Descripción", "Description"});
    rot("lblProgramacao", {"Programação", "Programación", "Schedule"});
    rot("lblFamilia", {"Família", "Familia", "Family"});
    tr.caption(tabOps, {"OPs Relacionadas", "OPs Relacionadas", "Linked P.O.s"});
    tr.caption(tabMateriaPrima, {"Matéria-Prima", "Materia Prima", "Raw Material"});
    tr.caption(tabEscala, {"Escala de Abate", "Escala de Faena", "Slaughter Schedule"});
    tr.caption(tabSobras, {"Sobras", "Sobras", "Leftovers"});
    tr.caption(tabItensProduzir, {"Itens a Produzir", "Ítems a Producir", "Items to Produce"});
    tr.caption(tabOutrosInsumos, {"Outros Insumos", "Otros Insumos", "Other Inputs"});
    // For each grid, registers a caption callback per column. The callback captures the model and
    // the column number found at this moment.
    const auto titulos = [&tr](ui::GridView* grade, const auto& tabela) {
        db::QueryModel* m = grade->model();
        for (const Coluna& c : tabela) {
            const int coluna = m->columnOfField(QString::fromLatin1(c.campo));
            // A field that is not in the grid is skipped; for example, QUANTIDADE_CONSUMIDA in
            // grdSobras.
            if (coluna < 0) continue;
            tr.custom({c.titulo[0], c.titulo[1], c.titulo[2]}, [m, coluna](const QString& t) { m->setColumnCaption(coluna, t); },
                      grade);
        }
    };
    titulos(grdOP, kColunasOp);
    titulos(grdMateriaPrima, kColunasMateria);
    titulos(grdSobras, kColunasMateria);
    titulos(cxGrid1DBBandedTableView1, kColunasItens);
    titulos(cxGridDBTableView1, kColunasInsumos);
    titulos(grdEscala, kColunasEscala);
    // The band index b matches the order in which the constructor added the bands from the same
    // array.
    for (int b = 0; b < int(std::size(kBandasItens)); ++b) {
        const Banda& banda = kBandasItens[b];
        tr.custom({banda.titulo[0], banda.titulo[1], banda.titulo[2]},
                  [this, b](const QString& t) { cxGrid1DBBandedTableView1->header()->setBandCaption(b, t); },
                  cxGrid1DBBandedTableView1);
    }
    tr.hint(btnAddOP, {"Inclui Item", "Incluye Ítem", "Add Item"});
    tr.hint(btnExcluiOP, {"Exclui Item", "Excluye Ítem", "Delete Item"});
    // The keys registered below are the ones btnAddOPClick, btnExcluiOPClick and edtFamiliaExit
    // look up.
    tr.string(QStringLiteral("InformeData"), {"É necessário informar a data de programação!",
                                               "¡Es necesario informar la fecha de programación!",
                                               "The schedule date must be given!"});
    tr.string(QStringLiteral("InformeFamilia"),
              {"É necessário informar a Família!", "¡Es necesario informar la Familia!", "The family must be given!"});
    tr.string(QStringLiteral("ExcluiRegistro"), {"Deseja excluir o registro selecionado?",
                                                  "¿Desea excluir el registro seleccionado?",
                                                  "Do you want to delete the selected record?"});
    tr.string(QStringLiteral("FamiliaNaoCadastrada"),
              {"Atenção! Família de rendimento não cadastrada no Sistema!",
               "¡Atención! Familia de rendimiento no registrada en el Sistema!",
               "Attention! Yield family not registered in the System!"});
    tr.string(QStringLiteral("OrdemAlterada"),
              {"A ordem de produção foi alterada por outro usuário e não foi vinculada. Consulte novamente.",
               "La orden de producción fue cambiada por otro usuario y no fue vinculada. Consulte de nuevo.",
               "The production order was changed by another user and was not linked. Search again."});
}

// Returns an empty string when there is no MainTable. Callers compare the result with "M"
// (slaughter tab) and with "D" or "M" (family filter).
QString TF_ProgramacaoOrdemProducaoDetalheMae::tipoProcesso() const
{
    return MainTable ? MainTable->fieldByName(QStringLiteral("TIPO_PROCESSO")).asString() : QString();
}

// True only when the field holds exactly 1. False when there is no MainTable.
bool TF_ProgramacaoOrdemProducaoDetalheMae::possuiEtapas() const
{
    return MainTable && MainTable->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).asInteger() == 1;
}

// Any member at all locks the family and date in habilitaCampos. For example, one linked order
// with no family gives 1 here, even though the member grid shows nothing.
qint64 TF_ProgramacaoOrdemProducaoDetalheMae::membros() const
{
    // The grid leaves out members without a family; the lock counts them all.
    return MainTable->database()
        .scalar(QStringLiteral("SELECT count(*) FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP_MAE = :mae"),
                {{QStringLiteral("mae"), MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value()}})
        .toInt();
}

// The set is closed before the parameter changes and then reopened, so it reads the members of the
// current mother id.
void TF_ProgramacaoOrdemProducaoDetalheMae::reabreMembros()
{
    Q_OpRelacionadas->close();
    Q_OpRelacionadas->paramByName(QStringLiteral("ID_TABELA_PCP_MAE"))
        .setValue(MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value());
    Q_OpRelacionadas->open();
}

// habilitaCampos must run before atualizaGrids. It decides whether the slaughter tab is visible,
// and atualizaGrids opens the schedule only when that tab is visible.
void TF_ProgramacaoOrdemProducaoDetalheMae::FormShow()
{
    TF_DetailGrid5::FormShow();
    reabreMembros();
    // Each show starts on the member orders tab.
    pgItens->setCurrentWidget(tabOps);
    habilitaCampos(membros() == 0);
    atualizaGrids();
}

// Called with true only when the mother has no members. The family edit's background switches
// between the base and button palette colors to show whether it can be edited.
void TF_ProgramacaoOrdemProducaoDetalheMae::habilitaCampos(bool pHabilita)
{
    edtFamilia->setEnabled(pHabilita);
    b_familia->setEnabled(pHabilita);
    edtDataProgramacao->setEnabled(pHabilita);
    edtFamilia->setStyleSheet(pHabilita ? QStringLiteral("background-color: palette(base);")
                                        : QStringLiteral("background-color: palette(button);"));
    // Process type "M" shows the slaughter schedule and hides raw material; any other type,
    // including empty, does the reverse.
    const bool abate = tipoProcesso() == QLatin1String("M");
    pgItens->setTabVisible(pgItens->indexOf(tabEscala), abate);
    pgItens->setTabVisible(pgItens->indexOf(tabMateriaPrima), !abate);
    const bool etapas = possuiEtapas();
    // With production steps, these three grids group by column 0, which is PROCESSO in each of
    // them, and show the group box. Without steps, -1 removes the grouping.
    for (ui::GridView* grid : {cxGrid1DBBandedTableView1, grdSobras, grdMateriaPrima}) {
        grid->setGroupByBoxVisible(etapas);
        grid->setGroupColumn(etapas ? 0 : -1, etapas);
    }
    // The inputs stay grouped by process and product, with steps or without.
    db::QueryModel* insumos = cxGridDBTableView1->model();
    // The two grouping columns of the inputs are set again on every call, whether or not the order
    // has steps.
    cxGridDBTableView1->setGroupColumns(
        {insumos->columnOfField(QStringLiteral("PROCESSO")), insumos->columnOfField(QStringLiteral("PRODUTO"))});
}

// Reloads every member-based set for the current mother id. The slaughter schedule is filtered
// instead by the mother's date, company and family. Afterwards every grouped grid is expanded.
void TF_ProgramacaoOrdemProducaoDetalheMae::atualizaGrids()
{
    const db::Variant mae = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value();
    for (db::Query* q : {Q_MateriaPrima, Q_Sobras, Q_ItensOP, Q_Insumos}) {
        q->close();
        q->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setValue(mae);
        // Only the items query has the order-type parameter.
        if (q == Q_ItensOP) q->paramByName(QStringLiteral("tipo_ordem")).setValue(vTipo);
        q->open();
    }
    // The schedule is always closed first, so a hidden tab does not keep rows from an earlier
    // mother.
    Q_EscalaAbate->close();
    if (pgItens->isTabVisible(pgItens->indexOf(tabEscala))) {
        Q_EscalaAbate->paramByName(QStringLiteral("data_abate"))
            .setValue(MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value());
        Q_EscalaAbate->paramByName(QStringLiteral("codigo_empresa"))
            .setValue(MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
        Q_EscalaAbate->paramByName(QStringLiteral("id_familia"))
            .setValue(MainTable->fieldByName(QStringLiteral("ID_FAMILIA")).value());
        Q_EscalaAbate->open();
    }
    // Expands all groups so the grouped rows show without extra clicks.
    for (ui::GridView* grid : {grdSobras, cxGrid1DBBandedTableView1, grdMateriaPrima, cxGridDBTableView1})
        grid->expandAll();
}

// gravando_ is true only while the base Grava runs. It is reset on both the normal and the
// exception path, and the exception is rethrown unchanged.
void TF_ProgramacaoOrdemProducaoDetalheMae::Grava()
{
    gravando_ = true;
    try {
        TF_DetailGrid5::Grava();
    } catch (...) {
        gravando_ = false;
        throw;
    }
    gravando_ = false;
}

// Posts any pending header change so the mother row is stored before members are pointed at it. It
// then puts the row back into edit mode; a row in browse state is left alone.
void TF_ProgramacaoOrdemProducaoDetalheMae::gravaMae()
{
    if (MainTable->state() == db::Query::State::Insert || MainTable->state() == db::Query::State::Edit) {
        MainTable->post();
        MainTable->edit();
    }
}

// Runs after every link or unlink attempt, whether it succeeded, was cancelled or failed. It
// rereads the members, reloads the grids and re-evaluates the lock on family and date.
void TF_ProgramacaoOrdemProducaoDetalheMae::depoisDeVincular()
{
    reabreMembros();
    atualizaGrids();
    habilitaCampos(membros() == 0);
}

// Needs a schedule date and a family, because both filter the search and the link. The mother is
// saved, the user picks a free order, and the UPDATE links it only if it still matches.
void TF_ProgramacaoOrdemProducaoDetalheMae::btnAddOPClick()
{
    ui::Translator& tr = *translator();
    // Checked before anything is saved or searched; a missing date shows a message and returns.
    if (MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value().isNullOrEmpty()) {
        ui::MessageDlg(tr.str(QStringLiteral("InformeData")), ui::MsgType::Information, ui::Button::Ok);
        return;
    }
    if (MainTable->fieldByName(QStringLiteral("ID_FAMILIA")).value().isNullOrEmpty()) {
        ui::MessageDlg(tr.str(QStringLiteral("InformeFamilia")), ui::MsgType::Information, ui::Button::Ok);
        return;
    }
    try {
        gravaMae();
        // The same four filters feed the search and the UPDATE. An order that changed day, family,
        // company or line after the search is therefore not linked.
        const db::Params params{
            {QStringLiteral("data_programacao"), MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value()},
            {QStringLiteral("id_familia"), MainTable->fieldByName(QStringLiteral("ID_FAMILIA")).value()},
            {QStringLiteral("codigo_empresa"), MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()},
            {QStringLiteral("id_linha_producao"), MainTable->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value()}};
        db::Variant escolhido;
        F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ORDENS), 1, escolhido, {}, pgWordSearch, 3, 2, params);
        // A null choice means the search was cancelled. Nothing is written, but the grids are
        // still refreshed.
        if (!escolhido.isNull()) {
            db::Params p = params;
            p.push_back({QStringLiteral("id_tabela_pcp"), escolhido});
            p.push_back({QStringLiteral("id_tabela_pcp_mae"),
                         MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value()});
            db::Database& base = MainTable->database();
            // Opens and commits its own transaction only when none is open. Inside a caller's
            // transaction, the write joins it and nothing is committed here.
            const bool propria = !base.inTransaction();
            if (propria) base.startTransaction();
            int escritas = 0;
            try {
                escritas = base.exec(QString::fromUtf8(SQL_VINCULA), p).rowCount();
                if (propria) base.commit();
            } catch (...) {
                // Rolls back only a transaction opened here. Errors from the rollback are
                // swallowed, so the original exception is the one that propagates.
                if (propria && base.inTransaction()) {
                    try {
                        base.rollback();
                    } catch (...) {
                    }
                }
                throw;
            }
            // Zero rows written means the order was no longer free or no longer matched; for
            // example, another user linked it first. The user is warned instead of getting an
            // error.
            if (escritas == 0)
                ui::MessageDlg(tr.str(QStringLiteral("OrdemAlterada")), ui::MsgType::Warning, ui::Button::Ok);
        }
    } catch (...) {
        // Refreshes on the failure path as well, then rethrows.
        depoisDeVincular();
        throw;
    }
    depoisDeVincular();
}

// Unlinks the current member by clearing its mother id. The post fires Q_OpRelacionadasAfterPost,
// which writes through the modify SQL guarded by the old values.
void TF_ProgramacaoOrdemProducaoDetalheMae::btnExcluiOPClick()
{
    try {
        // Acts only on an open, non-empty set and only after the user answers Yes. Otherwise it
        // falls through to the refresh.
        if (Q_OpRelacionadas->active() && !Q_OpRelacionadas->isEmpty()
            && ui::MessageDlg(translator()->str(QStringLiteral("ExcluiRegistro")), ui::MsgType::Confirmation,
                              ui::Button::Yes | ui::Button::No)
                   == ui::mrYes) {
            Q_OpRelacionadas->edit();
            Q_OpRelacionadas->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).clear();
            Q_OpRelacionadas->post();
        }
    } catch (...) {
        depoisDeVincular();
        throw;
    }
    depoisDeVincular();
}

// Applies the cached change to the database. If that fails, the change is discarded and the error
// rethrown; on success, commitUpdates clears the cache. Without cancelUpdates, the failed change
// would stay pending in the set.
void TF_ProgramacaoOrdemProducaoDetalheMae::Q_OpRelacionadasAfterPost()
{
    try {
        Q_OpRelacionadas->applyUpdates();
    } catch (...) {
        Q_OpRelacionadas->cancelUpdates();
        throw;
    }
    Q_OpRelacionadas->commitUpdates();
}

void TF_ProgramacaoOrdemProducaoDetalheMae::b_familiaClick()
{
    // Focuses the family field first, but only when it is enabled and visible.
    if (edtFamilia->isEnabled() && edtFamilia->isVisible()) edtFamilia->setFocus(Qt::OtherFocusReason);
    const QString tipo = tipoProcesso();
    // The family list is limited by process type only for types "D" and "M"; any other type passes
    // null and gets every family.
    const bool limita = tipo == QLatin1String("D") || tipo == QLatin1String("M");
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_FAMILIA), 1, escolhido, {}, pgWordSearch, 3, 2,
                            {{QStringLiteral("tipo_processo"), limita ? db::Variant(tipo) : db::Variant()}});
    if (escolhido.isNull()) return;
    // A browsing row is put into edit mode so the chosen code can be written.
    if (MainTable->state() != db::Query::State::Insert && MainTable->state() != db::Query::State::Edit)
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_FAMILIA")).setValue(escolhido);
    // Resolves the new code at once instead of waiting for the field to lose focus.
    edtFamiliaExit(edtFamilia);
}

// Works only while the mother row is being inserted or edited. Text that is empty or numeric and
// not above zero, such as "0" or "-5", clears the description and id; any other text is looked up.
void TF_ProgramacaoOrdemProducaoDetalheMae::edtFamiliaExit(QWidget*)
{
    if (MainTable->state() != db::Query::State::Insert && MainTable->state() != db::Query::State::Edit) return;
    db::Field& codigo = MainTable->fieldByName(QStringLiteral("CODIGO_FAMILIA"));
    db::Field& descricao = MainTable->fieldByName(QStringLiteral("DESCRICAO_FAMILIA"));
    db::Field& id = MainTable->fieldByName(QStringLiteral("ID_FAMILIA"));
    const QString texto = codigo.asString().trimmed();
    bool numerico = false;
    // numerico reports whether the whole trimmed text parses as a number; non-numeric text goes to
    // the lookup.
    const double valor = texto.toDouble(&numerico);
    if (texto.isEmpty() || (numerico && valor <= 0)) {
        descricao.clear();
        id.clear();
        return;
    }
    const QString tipo = tipoProcesso();
    const bool limita = tipo == QLatin1String("D") || tipo == QLatin1String("M");
    const db::Result r = MainTable->database().exec(
        QString::fromUtf8(SQL_FAMILIA),
        {{QStringLiteral("codigo_familia"), texto}, {QStringLiteral("tipo_processo"), limita ? db::Variant(tipo) : db::Variant()}});
    // An unknown code, or one that does not fit the process type, shows a warning and clears the
    // code, description and id.
    if (r.rowCount() == 0) {
        ui::MessageDlg(translator()->str(QStringLiteral("FamiliaNaoCadastrada")), ui::MsgType::Warning, ui::Button::Ok);
        descricao.clear();
        id.clear();
        codigo.clear();
        return;
    }
    // Takes the description from column 0 and the family id from column 3 of the first row.
    descricao.setValue(r.value(0, 0));
    id.setValue(r.value(0, 3));
}

// F3 in the family field opens the family search through the button and consumes the key. Every
// other event goes to the base filter.
bool TF_ProgramacaoOrdemProducaoDetalheMae::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtFamilia && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        // A disabled button ignores click(), so F3 does nothing while the family is locked.
        b_familia->click();
        return true;
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

} // namespace pcp

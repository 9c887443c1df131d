/*
 * Shows the requisitioned inputs of one production order and lets the user record their real
 * consumption, warehouse and cost object, then finalize or reopen that consumption. Every value
 * that describes the order (ids, company, movement type, closing type, finalization date) is read
 * from the current row of the list's Q_OrdemProducao, so that row must stay on the order while
 * this screen is open. Q_Insumos holds the inputs with cached updates; each post fires
 * Q_InsumosBeforePost, which prepares the stored values, and Q_InsumosAfterPost, which writes that
 * one row in its own transaction. The toolbar button calls finaliza or reabre depending on
 * finalizado_, and both write through gravaSituacao. FormShow must run first, since it opens
 * Q_Insumos and sets finalizado_, which aplicaEdicao uses to decide which cells are editable.
 */
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"

#include "data/utilities.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>
#include <utility>

namespace pcp {

namespace {

// The requisitioned inputs of the order (of one closing record, or of any when 0). Without a
// closing record only inputs of products that were produced (lots, or a product typed by hand)
// show; for joint production any product counts. The per-product tests stand apart from the
// joint-production one so that each is one index probe of the order's lots or items. The real
// consumption of a discarded input is 0 and that of a traced input the sum of its traced
// entries; CONSUMO_REAL_GRAVADO is what the row holds and what a post writes.
const char* const SQL_INSUMOS = R"SQL(/*PRG# 9091*/
SELECT I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP_INSUMO, I.CODIGO_MATERIAL, M.NOME AS DESCRICAO_MATERIAL,
       I.CODIGO_UNIDADE_MEDIDA, I.CONSUMO_TEORICO,
       CASE WHEN COALESCE(I.DESCARTAR, 0) = 1 THEN 0
            WHEN COALESCE(I.INSUMO_RASTREADO, 0) = 1 THEN
              (SELECT COALESCE(SUM(R.QUANTIDADE), 0) FROM OLVEN_PCP.ENTRADA_INSUMOS_RASTREADOS R
                WHERE R.ID_ITEM_TABELA_PCP_INSUMO = I.ID_ITEM_TABELA_PCP_INSUMO)
            ELSE I.CONSUMO_REAL END AS CONSUMO_REAL,
       I.CONSUMO_REAL AS CONSUMO_REAL_GRAVADO,
       I.CODIGO_ALMOXARIFADO, I.CODIGO_CONTA_CONTABIL, I.CODIGO_OBJETO_CUSTO, I.ORIGEM,
       C.CONTA, COALESCE(C.POSSUI_CENTRO_CUSTO, 0) AS POSSUI_CENTRO_CUSTO,
       concat(P.CODIGO_PRODUTO, ' - ', P.DESCRICAO) AS DESCRICAO_PRODUTO,
       I.CODIGO_ALMOXARIFADO_ANTERIOR, I.CODIGO_OBJETO_CUSTO_ANTERIOR,
       COALESCE(I.DESCARTAR, 0) AS DESCARTAR, COALESCE(I.INSUMO_RASTREADO, 0) AS INSUMO_RASTREADO
  FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO I
  JOIN OLVEN_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = I.ID_TABELA_PCP
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  LEFT JOIN OLVEN_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
   AND I.REQUISICAO = 1
   AND (:ID_TABELA_PCP_ENCERRAMENTO = 0 OR I.ID_TABELA_PCP_ENCERRAMENTO = :ID_TABELA_PCP_ENCERRAMENTO)
   AND (:ID_TABELA_PCP_ENCERRAMENTO <> 0
     OR EXISTS (SELECT 1 FROM OLVEN_PCP.LOTE_ENTRADA LE
                 WHERE LE.ID_TABELA_PCP = I.ID_TABELA_PCP AND LE.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
     OR EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP IT
                  JOIN OLVEN_VEN.PRODUTO PM ON PM.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                 WHERE IT.ID_TABELA_PCP = I.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                   AND PM.MOVIMENTACAO_PRODUCAO = 'M')
     OR (COALESCE(TP.PRODUCAO_CONJUNTA, 0) = 1
         AND (EXISTS (SELECT 1 FROM OLVEN_PCP.LOTE_ENTRADA LE WHERE LE.ID_TABELA_PCP = I.ID_TABELA_PCP)
           OR EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP IT
                        JOIN OLVEN_VEN.PRODUTO PM ON PM.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                       WHERE IT.ID_TABELA_PCP = I.ID_TABELA_PCP AND PM.MOVIMENTACAO_PRODUCAO = 'M'))))
 ORDER BY DESCRICAO_PRODUTO, I.CODIGO_MATERIAL, I.ID_ITEM_TABELA_PCP_INSUMO)SQL";

// The update object's modify statement. It stores CONSUMO_REAL from CONSUMO_REAL_GRAVADO and not
// from the displayed CONSUMO_REAL, so the 0 shown for a discarded input or the traced sum shown
// for a traced input never overwrites what the row holds. The row is found by the key value it had
// before the edit.
const char* const SQL_INSUMOS_MODIFY = R"SQL(/*PRG# 9091*/
UPDATE OLVEN_PCP.ITEM_TABELA_PCP_INSUMO SET
  CONSUMO_REAL = :CONSUMO_REAL_GRAVADO,
  CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,
  CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL,
  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,
  CODIGO_ALMOXARIFADO_ANTERIOR = :CODIGO_ALMOXARIFADO_ANTERIOR,
  CODIGO_OBJETO_CUSTO_ANTERIOR = :CODIGO_OBJETO_CUSTO_ANTERIOR
 WHERE ID_ITEM_TABELA_PCP_INSUMO = :OLD_ID_ITEM_TABELA_PCP_INSUMO)SQL";

// An account of the company or of the company it is a branch of, with a commitment.
const char* const SQL_CONTA_CONTABIL = R"SQL(/*PRG# 9092*/
SELECT C.POSSUI_CENTRO_CUSTO AS possui_centro_custo,
       (SELECT COUNT(*) FROM OLVEN_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
         WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) AS possui_objeto_custo,
       (SELECT MIN(CO.CODIGO_OBJETO_CUSTO) FROM OLVEN_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
         WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1) AS codigo_objeto_custo,
       C.CODIGO_CONTA_CONTABIL AS codigo_conta_contabil, C.CONTA AS conta
  FROM OLVEN_FIS.CONTA_CONTABIL C
 WHERE C.CODIGO_CONTA_CONTABIL = :codigo_conta_contabil
   AND (C.CODIGO_EMPRESA = :codigo_empresa
     OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_MATRIZ FROM OLVEN_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = :codigo_empresa))
   AND EXISTS (SELECT 1 FROM OLVEN_GER.EMPENHO EM WHERE EM.CONTA = C.CONTA))SQL";

// Looks up an active account of the order's company or of that company's head company for
// finaliza. No row means "not registered". finaliza treats ULTIMO_NIVEL = 0 as last level and
// VISIVEL_FINANCEIRO = 0 as not visible.
const char* const SQL_BUSCA_CONTA_GRUPO = R"SQL(/*PRG# 9092*/
SELECT C.CONTA, PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) AS ULTIMO_NIVEL, C.VISIVEL_FINANCEIRO, C.ATIVA
  FROM OLVEN_FIS.CONTA_CONTABIL C
 WHERE C.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL
   AND C.ATIVA = 1
   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA
     OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_MATRIZ FROM OLVEN_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = :CODIGO_EMPRESA)))SQL";

// The list behind the warehouse search button, limited to the warehouses of one company. Its first
// column is the code that is written into the row.
const char* const SQL_PESQUISA_ALMOXARIFADO = R"SQL(/*PRG# 9092*/
SELECT A.CODIGO_ALMOXARIFADO "Código", A.NOME "Almoxarifado"
  FROM OLVEN_MAT.V_ALMOXARIFADO A
 WHERE A.CODIGO_EMPRESA = :codigo_empresa)SQL";

// Gives the company of one warehouse. No row means the code does not exist; otherwise the
// validator compares this company with the line's.
const char* const SQL_ALMOXARIFADO = R"SQL(/*PRG# 9092*/
SELECT A.CODIGO_EMPRESA FROM OLVEN_MAT.V_ALMOXARIFADO A WHERE A.CODIGO_ALMOXARIFADO = :codigo_almoxarifado)SQL";

// The active cost objects of the logged-on user; with :QTDE_CONTA above 1 only those linked to
// the account.
const char* const SQL_OBJETOS_USUARIO = R"SQL(
  FROM OLVEN_GER.OBJETO_CUSTO O
 WHERE O.ATIVO = 1
   AND EXISTS (SELECT 1 FROM OLVEN_GER.OBJETO_CUSTO_FUNCIONARIO OF
                 JOIN OLVEN_RH.FUNCIONARIO F ON F.ID_FUNCIONARIO = OF.ID_FUNCIONARIO
                WHERE OF.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND F.USERNAME = :USUARIO)
   AND (:QTDE_CONTA <= 1
     OR EXISTS (SELECT 1 FROM OLVEN_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
                 WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL
                   AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)))SQL";

// Reads one cost object's active flag and description. The validator reads only the first column,
// and 0 or null there counts as inactive.
const char* const SQL_OBJETO_CUSTO = R"SQL(/*PRG# 9092*/
SELECT ATIVO, DESCRICAO FROM OLVEN_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :codigo_objeto_custo)SQL";

// Yields 1 when the order has an end date or when any of its closing records has one, and 0
// otherwise. finaliza refuses to continue on 0.
const char* const SQL_ENCERRADA = R"SQL(/*PRG# 9092*/
SELECT COUNT(*) FROM OLVEN_PCP.TABELA_PCP TP
 WHERE TP.ID_TABELA_PCP = :id_tabela_pcp
   AND (TP.DATA_ENCERRAMENTO IS NOT NULL
     OR EXISTS (SELECT 1 FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E
                 WHERE E.ID_TABELA_PCP = TP.ID_TABELA_PCP AND E.DATA_ENCERRAMENTO IS NOT NULL)))SQL";

// The CONTABILIZAR flag of the line's movement type. When it is exactly 1, finaliza requires an
// account on every input, and a cost object as well when that account has a cost centre.
const char* const SQL_CONTABILIZAR = R"SQL(/*PRG# 9092*/
SELECT CONTABILIZAR FROM OLVEN_MAT.TIPO_MOVIMENTACAO WHERE CODIGO_TIPO_MOVIMENTACAO = :codigo)SQL";

// Real consumption of the order's inputs that are substitutes of a technical-sheet item of the material.
const char* const SQL_CONSUMO_SUBSTITUTOS = R"SQL(/*PRG# 9092*/
SELECT COALESCE(SUM(I.CONSUMO_REAL), 0) FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO I
 WHERE I.ID_TABELA_PCP = :id_tabela_pcp
   AND I.CODIGO_MATERIAL IN (SELECT S.CODIGO_MATERIAL FROM OLVEN_PCP.FICHA_TECNICA_ITEM_SUB S
                               JOIN OLVEN_PCP.FICHA_TECNICA_ITEM FI ON FI.ID_FICHA_TECNICA_ITEM = S.ID_FICHA_TECNICA_ITEM
                              WHERE FI.CODIGO_MATERIAL = :codigo_material))SQL";

// Finalizing: each statement requires the consumption to be still pending.
const char* const SQL_FINALIZA_ORDEM = R"SQL(/*PRG# 9092*/
UPDATE OLVEN_PCP.TABELA_PCP SET DATA_FINALIZACAO_CONSUMO = CURRENT_DATE::timestamp(0), USUARIO_FINALIZACAO_CONSUMO = :usuario
 WHERE ID_TABELA_PCP = :id_tabela_pcp AND DATA_FINALIZACAO_CONSUMO IS NULL)SQL";
// The closing-record counterpart of SQL_FINALIZA_ORDEM. Because of the IS NULL guard, a record
// that is already finalized is not touched, so the statement affects 0 rows and gravaSituacao
// reports a change by another user.
const char* const SQL_FINALIZA_ENCERRAMENTO = R"SQL(/*PRG# 9092*/
UPDATE OLVEN_PCP.TABELA_PCP_ENCERRAMENTO SET DATA_FINALIZACAO_CONSUMO = CURRENT_DATE::timestamp(0),
       USUARIO_FINALIZACAO_CONSUMO = :usuario
 WHERE ID_TABELA_PCP_ENCERRAMENTO = :id_tabela_pcp_encerramento AND DATA_FINALIZACAO_CONSUMO IS NULL)SQL";

// Reopening: each statement requires the order or closing record to be still open.
const char* const SQL_FECHAMENTO_ENCERRAMENTO = R"SQL(/*PRG# 9092*/
SELECT DATA_FECHAMENTO FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO WHERE ID_TABELA_PCP_ENCERRAMENTO = :id_tabela_pcp_encerramento)SQL";
// Used by reabre when there is no closing record: a non-null DATA_FECHAMENTO on the order blocks
// reopening.
const char* const SQL_FECHAMENTO_ORDEM = R"SQL(/*PRG# 9092*/
SELECT DATA_FECHAMENTO FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp)SQL";
// Clears the order's finalization, but only while the given closing record has no DATA_FECHAMENTO.
// reabre uses this when the closing type is "F".
const char* const SQL_REABRE_ORDEM_ENCERRAMENTO = R"SQL(/*PRG# 9092*/
UPDATE OLVEN_PCP.TABELA_PCP SET DATA_FINALIZACAO_CONSUMO = NULL, USUARIO_FINALIZACAO_CONSUMO = NULL
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E
                WHERE E.ID_TABELA_PCP_ENCERRAMENTO = :id_tabela_pcp_encerramento AND E.DATA_FECHAMENTO IS NULL))SQL";
// Clears the closing record's finalization, but only while that record has no DATA_FECHAMENTO.
const char* const SQL_REABRE_ENCERRAMENTO = R"SQL(/*PRG# 9092*/
UPDATE OLVEN_PCP.TABELA_PCP_ENCERRAMENTO SET DATA_FINALIZACAO_CONSUMO = NULL, USUARIO_FINALIZACAO_CONSUMO = NULL
 WHERE ID_TABELA_PCP_ENCERRAMENTO = :id_tabela_pcp_encerramento AND DATA_FECHAMENTO IS NULL)SQL";
// Clears the order's finalization when there is no closing record, but only while the order has no
// DATA_FECHAMENTO.
const char* const SQL_REABRE_ORDEM = R"SQL(/*PRG# 9092*/
UPDATE OLVEN_PCP.TABELA_PCP SET DATA_FINALIZACAO_CONSUMO = NULL, USUARIO_FINALIZACAO_CONSUMO = NULL
 WHERE ID_TABELA_PCP = :id_tabela_pcp AND DATA_FECHAMENTO IS NULL)SQL";

// Turns a null or empty value into 0, so ids and flags can be compared as numbers. For example, a
// null DESCARTAR reads as 0, meaning not discarded, and a missing closing id reads as 0, meaning
// none.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// The background of the cells the user fills in (real consumption, warehouse, account and cost
// object).
const QColor kAmarelo(255, 255, 168);

} // namespace

// Builds the queries, the update object, the grid and the translated texts. lista_ keeps the list
// screen; contexto and empresaDaLinha read the order's data through it.
TF_ConsumoInsumosOrdemProducaoDetalhe::TF_ConsumoInsumosOrdemProducaoDetalhe(TF_ConsumoInsumosOrdemProducao* lista)
    : TF_Single_Form5(lista), lista_(lista)
{
    setObjectName(QStringLiteral("F_ConsumoInsumosOrdemProducaoDetalhe"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    Q_Insumos = new db::Query(this);
    Q_Insumos->setObjectName(QStringLiteral("Q_Insumos"));
    Q_Insumos->setSql(QString::fromUtf8(SQL_INSUMOS));
    // With cached updates an edit stays in the query until Q_InsumosAfterPost applies it.
    Q_Insumos->setCachedUpdates(true);
    U_Insumos = new db::UpdateSql(this);
    U_Insumos->setModifySql(QString::fromUtf8(SQL_INSUMOS_MODIFY));
    Q_Insumos->setUpdateObject(U_Insumos);
    // The hooks connect opening, posting and row changes to the methods below.
    Q_Insumos->afterOpen = [this](db::Query&) { Q_InsumosAfterOpen(); };
    Q_Insumos->beforePost = [this](db::Query&) { Q_InsumosBeforePost(); };
    Q_Insumos->afterPost = [this](db::Query&) { Q_InsumosAfterPost(); };
    // Editability depends on the current row (discarded, traced), so it is worked out again on
    // every scroll.
    Q_Insumos->afterScroll = [this](db::Query&) { aplicaEdicao(); };
    DS_Insumos = new db::DataSource(Q_Insumos, this);
    // Used only by the cost-object search button, to count the objects linked to the row's
    // account.
    Q_ContaContabil = new db::Query(this);
    Q_ContaContabil->setObjectName(QStringLiteral("Q_ContaContabil"));
    Q_ContaContabil->setSql(QString::fromUtf8(SQL_CONTA_CONTABIL));
    // Used only by finaliza, to check each distinct account once.
    Q_BuscaContaGrupo = new db::Query(this);
    Q_BuscaContaGrupo->setObjectName(QStringLiteral("Q_BuscaContaGrupo"));
    Q_BuscaContaGrupo->setSql(QString::fromUtf8(SQL_BUSCA_CONTA_GRUPO));

    // The caption given here is soon replaced: defineFinalizado sets it to the "Fechar" or
    // "Reabrir" string, depending on the state.
    b_finalizar = ToolBar1->addButton(QStringLiteral("b_finalizar"), QStringLiteral("&Fechar"),
                                      QStringLiteral("Finalizar Consumos"));
    ui::connect(b_finalizar, &QAbstractButton::clicked, this, &TF_ConsumoInsumosOrdemProducaoDetalhe::b_finalizarClick);

    auto* layout = new QVBoxLayout(ClientArea);
    auto* topo = new QHBoxLayout;
    auto* cab = new QGridLayout;
    // Every header field is read-only; FormShow fills them from the list's current order row.
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(ClientArea);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    edtLinhaProducao = campo("edtLinhaProducao");
    edtOrdemProducao = campo("edtOrdemProducao");
    edtDataProgramacao = campo("edtDataProgramacao");
    edtDataEncerramento = campo("edtDataEncerramento");
    edtProcesso = campo("edtProcesso");
    edtDescricao = campo("edtDescricao");
    lblDescricaoElaboracao = new QLabel(ClientArea);
    lblDescricaoElaboracao->setObjectName(QStringLiteral("lblDescricaoElaboracao"));
    struct Rotulo {
        QLabel* label;
        ui::Texts textos;
    };
    std::vector<Rotulo> rotulos;
    // Puts the label in grid column c*2 and the field in c*2+1. For example, (1, 1) puts "Data
    // Encerramento" in column 2 and its field in column 3. Each label is kept so it can be
    // translated further below.
    auto linha = [&](int r, int c, QLineEdit* e, ui::Texts t) {
        auto* l = new QLabel(t.pt, ClientArea);
        cab->addWidget(l, r, c * 2);
        cab->addWidget(e, r, c * 2 + 1);
        rotulos.push_back({l, t});
    };
    linha(0, 0, edtLinhaProducao, {"Linha Produção", "Línea Producción", "Production Line"});
    linha(0, 1, edtOrdemProducao, {"Ordem Produção", "Orden Producción", "Production Order"});
    linha(1, 0, edtDataProgramacao, {"Data Programação", "Fecha Programación", "Schedule Date"});
    linha(1, 1, edtDataEncerramento, {"Data Encerramento", "Fecha Cierre", "End Date"});
    linha(2, 0, edtProcesso, {"Processo", "Proceso", "Process"});
    linha(2, 1, edtDescricao, {"Descrição", "Descripción", "Description"});
    // The elaboration description takes the whole row 3, across all four columns.
    cab->addWidget(lblDescricaoElaboracao, 3, 0, 1, 4);
    topo->addLayout(cab, 1);
    gbxLegenda = new QGroupBox(QStringLiteral("Legenda"), ClientArea);
    gbxLegenda->setObjectName(QStringLiteral("gbxLegenda"));
    auto* leg = new QVBoxLayout(gbxLegenda);
    auto* lblManual = new QLabel(QStringLiteral("Inseridos Manualmente"), gbxLegenda);
    lblManual->setStyleSheet(QStringLiteral("color: blue"));
    auto* lblFicha = new QLabel(QStringLiteral("Inserido Através de Ficha Técnica"), gbxLegenda);
    lblFicha->setStyleSheet(QStringLiteral("color: black"));
    leg->addWidget(lblManual);
    leg->addWidget(lblFicha);
    topo->addWidget(gbxLegenda);
    layout->addLayout(topo);

    grdInsumosDBTableView1 = new ui::GridView(ClientArea);
    grdInsumosDBTableView1->setObjectName(QStringLiteral("grdInsumosDBTableView1"));
    grdInsumosDBTableView1->setDataSource(DS_Insumos);
    db::QueryModel* m = grdInsumosDBTableView1->model();
    colProduto = m->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Produto"), 250);
    colCodigo = m->addColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código"), 70);
    const int colDescricao = m->addColumn(QStringLiteral("DESCRICAO_MATERIAL"), QStringLiteral("Descrição"), 230);
    const int colUnd = m->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 40);
    colConsumoTeorico = m->addColumn(QStringLiteral("CONSUMO_TEORICO"), QStringLiteral("Consumo Teórico"), 160);
    colConsumoReal = m->addColumn(QStringLiteral("CONSUMO_REAL"), QStringLiteral("Consumo Real"), 125);
    colAlmoxarifado = m->addColumn(QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), 90);
    colConta = m->addColumn(QStringLiteral("CONTA"), QStringLiteral("Conta Contábil"), 110);
    colObjetoCusto = m->addColumn(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 90);
    const int colOrigem = m->addColumn(QStringLiteral("ORIGEM"), QStringLiteral("ORIGEM"));
    const int colDescartar = m->addColumn(QStringLiteral("DESCARTAR"), QStringLiteral("DESCARTAR"));
    // The product column stays hidden; FormShow uses it as the grouping column instead, except for
    // joint production.
    m->setColumnVisible(colProduto, false);
    m->setColumnVisible(colOrigem, false);
    m->setColumnVisible(colDescartar, false);
    // Real consumption, warehouse and cost object are left out of this list, so they can be
    // edited, but aplicaEdicao locks them row by row. The account column stays read-only even
    // though it is painted yellow.
    for (int c : {colProduto, colCodigo, colDescricao, colUnd, colConsumoTeorico, colConta, colOrigem, colDescartar})
        m->setColumnReadOnly(c, true);
    // A change in real consumption is posted at once, so it passes through Q_InsumosBeforePost and
    // Q_InsumosAfterPost and reaches the database without leaving the row.
    m->setPostAtOnce(colConsumoReal, true);
    // For warehouse and cost object, a typed value goes to the Validate handler and the cell
    // button opens a search. Both paths end in a post.
    m->setValidate(colAlmoxarifado, [this](const db::Variant& v) { grdInsumosDBTVColumn6PropertiesValidate(v); });
    m->setButtonClick(colAlmoxarifado, [this] { grdInsumosDBTVColumn6PropertiesButtonClick(); });
    m->setValidate(colObjetoCusto, [this](const db::Variant& v) { grdInsumosDBTVColumn8PropertiesValidate(v); });
    m->setButtonClick(colObjetoCusto, [this] { grdInsumosDBTVColumn8PropertiesButtonClick(); });
    // Painting: discarded inputs grey, manual ones blue, the others black; the cells the user
    // fills light yellow; the selected row white on dark blue.
    m->cellTextColor = [](const db::RowView& row, int) -> QColor {
        // Discarded comes before manual origin: a discarded input whose ORIGEM is "M" is painted
        // grey, not blue.
        if (numero(row.value(QStringLiteral("DESCARTAR"))) == 1) return QColor(Qt::gray);
        if (row.value(QStringLiteral("ORIGEM")).toString() == QLatin1String("M")) return QColor(Qt::blue);
        return QColor(Qt::black);
    };
    // The colour depends only on the column, not on whether the row is locked.
    m->cellBackground = [this](const db::RowView&, int c) -> QColor {
        return c == colConsumoReal || c == colAlmoxarifado || c == colConta || c == colObjetoCusto ? kAmarelo : QColor();
    };
    // The selected row is drawn white on dark blue.
    QPalette pal = grdInsumosDBTableView1->view()->palette();
    pal.setColor(QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    grdInsumosDBTableView1->view()->setPalette(pal);
    // The totals use the same five-decimal format that Q_InsumosAfterOpen gives the fields.
    grdInsumosDBTableView1->addFooterSummary(colConsumoTeorico, ui::GridView::Summary::Sum, QStringLiteral(",0.00000"));
    grdInsumosDBTableView1->addFooterSummary(colConsumoReal, ui::GridView::Summary::Sum, QStringLiteral(",0.00000"));
    grdInsumosDBTableView1->setFooterVisible(true);
    // Each product's group footer sums the same columns, in the footer's format.
    grdInsumosDBTableView1->addGroupSummary(colConsumoTeorico, ui::GridView::Summary::Sum);
    grdInsumosDBTableView1->addGroupSummary(colConsumoReal, ui::GridView::Summary::Sum);
    // Enter in the grid goes to the next cell (the screen's Enter handling stays outside it).
    grdInsumosDBTableView1->setEnterMovesToNextCell(true);
    layout->addWidget(grdInsumosDBTableView1, 1);

    // Each siLang call registers the texts for each language; the first text of each set is
    // Portuguese.
    siLang->caption(this, {"Detalhes do Consumo dos Insumos da Ordem de Produção",
                           "Detalles del Consumo de los Insumos de la Orden de Producción",
                           "Production Order Input Consumption Details"});
    // The header labels collected by the linha lambda are translated here.
    for (const Rotulo& r : rotulos) siLang->caption(r.label, r.textos);
    siLang->caption(gbxLegenda, {"Legenda", "Leyenda", "Legend"});
    siLang->caption(lblManual, {"Inseridos Manualmente", "Insertados Manualmente", "Entered by Hand"});
    siLang->caption(lblFicha, {"Inserido Através de Ficha Técnica", "Insertado a Través de Ficha Técnica",
                               "Entered from the Technical Sheet"});
    siLang->hint(b_finalizar, {"Finalizar Consumos", "Finalizar Consumos", "Finalize Consumption"});
    const std::pair<int, ui::Texts> titulos[] = {
        {colProduto, {"Produto", "Producto", "Product"}},
        {colCodigo, {"Código", "Código", "Code"}},
        {colDescricao, {"Descrição", "Descripción", "Description"}},
        {colUnd, {"Und", "Und", "UOM"}},
        {colConsumoTeorico, {"Consumo Teórico", "Consumo Teórico", "Theoretical Consumption"}},
        {colConsumoReal, {"Consumo Real", "Consumo Real", "Real Consumption"}},
        {colAlmoxarifado, {"Almoxarifado", "Almacén", "Warehouse"}},
        {colConta, {"Conta Contábil", "Cuenta Contable", "Ledger Account"}},
        {colObjetoCusto, {"Objeto Custo", "Objeto Costo", "Cost Object"}},
    };
    // The column index is copied into the lambda, because a structured binding cannot be captured
    // directly before C++20. The callback renames the grid column when the language changes.
    for (const auto& [c, t] : titulos)
        siLang->custom(t, [this, c = c](const QString& s) { grdInsumosDBTableView1->model()->setColumnCaption(c, s); },
                       grdInsumosDBTableView1);
    // Read by defineFinalizado for the button caption in each state.
    siLang->string(QStringLiteral("Fechar"), {"&Fechar", "&Cerrar", "&Close"});
    siLang->string(QStringLiteral("Reabrir"), {"&Reabrir", "&Reabrir", "&Reopen"});
    siLang->string(QStringLiteral("AlmoxarifadoVazio"), {"Atenção! É necessário informar o almoxarifado.",
                                                         "¡Atención! Es necesario informar el almacén.",
                                                         "Attention! The warehouse must be given."});
    siLang->string(QStringLiteral("AlmoxarifadoInexistente"), {"Atenção! Almoxarifado não cadastrado.",
                                                               "¡Atención! Almacén no registrado.",
                                                               "Attention! Warehouse not registered."});
    siLang->string(QStringLiteral("AlmoxarifadoOutraEmpresa"),
                   {"Atenção! Almoxarifado não pertence a mesma Empresa da Linha de Produção.",
                    "¡Atención! El almacén no pertenece a la misma Empresa de la Línea de Producción.",
                    "Attention! The warehouse does not belong to the Production Line's company."});
    siLang->string(QStringLiteral("ObjetoInexistente"), {"Objeto de Custo não encontrado!!", "¡¡Objeto de Costo no encontrado!!",
                                                         "Cost Object not found!!"});
    siLang->string(QStringLiteral("ObjetoInativo"), {"Objeto de Custo não esta Ativo!!", "¡¡Objeto de Costo no está Activo!!",
                                                     "Cost Object is not Active!!"});
    siLang->string(QStringLiteral("NaoEncerrada"), {"Operação não permitida! Ordem de Produção não esta Encerrada.",
                                                    "¡Operación no permitida! La Orden de Producción no está Cerrada.",
                                                    "Operation not allowed! The Production Order has not ended."});
    siLang->string(QStringLiteral("SemTipoMovimentacao"),
                   {"Atenção Tipo de Movimentação não informado na Linha de Produção - Aba \"Matéria-Prima / Insumos\" - Grupo "
                    "\"Insumos\". Por Favor, verifique!",
                    "Atención Tipo de Movimiento no informado en la Línea de Producción - Pestaña \"Materia Prima / Insumos\" - "
                    "Grupo \"Insumos\". ¡Por Favor, verifique!",
                    "Attention Movement Type not given on the Production Line - Tab \"Raw Material / Inputs\" - Group "
                    "\"Inputs\". Please check!"});
    // The %1 in these messages receives the material code that finaliza formats.
    siLang->string(QStringLiteral("ConsumoZero"), {"ATENÇÃO: O Consumo Real do Material %1 deve ser maior que zero!",
                                                   "ATENCIÓN: ¡El Consumo Real del Material %1 debe ser mayor que cero!",
                                                   "ATTENTION: The Real Consumption of Material %1 must be above zero!"});
    siLang->string(QStringLiteral("SemAlmoxarifado"), {"ATENÇÃO: É necessário informar o Almoxarifado do Material %1",
                                                       "ATENCIÓN: Es necesario informar el Almacén del Material %1",
                                                       "ATTENTION: The Warehouse of Material %1 must be given"});
    siLang->string(QStringLiteral("ContaObrigatoria"),
                   {"ATENÇÃO: O Tipo de Movimentação informado exige que o campo Conta Contábil seja informado para o Material %1.",
                    "ATENCIÓN: El Tipo de Movimiento informado exige que el campo Cuenta Contable sea informado para el Material %1.",
                    "ATTENTION: The Movement Type given requires the Ledger Account of Material %1."});
    siLang->string(QStringLiteral("ContaExigeObjeto"),
                   {"ATENÇÃO: A Conta Contábil informada necessita de Objeto de Custo para o Material %1.",
                    "ATENCIÓN: La Cuenta Contable informada necesita Objeto de Costo para el Material %1.",
                    "ATTENTION: The Ledger Account given needs a Cost Object for Material %1."});
    siLang->string(QStringLiteral("ContaNaoCadastrada"),
                   {"ATENÇÃO: Conta contábil não cadastrada na Linha de Produção. Por favor, verifique !",
                    "ATENCIÓN: Cuenta contable no registrada en la Línea de Producción. ¡Por favor, verifique !",
                    "ATTENTION: Ledger account not registered on the Production Line. Please check !"});
    siLang->string(QStringLiteral("ContaNaoVisivel"),
                   {"ATENÇÃO: Conta contábil cadastrada na Linha de Produção não visível no módulo financeiro. Por favor, verifique !",
                    "ATENCIÓN: Cuenta contable registrada en la Línea de Producción no visible en el módulo financiero. ¡Por "
                    "favor, verifique !",
                    "ATTENTION: Ledger account registered on the Production Line not visible in the financial module. Please "
                    "check !"});
    siLang->string(QStringLiteral("ContaNaoUltimoNivel"),
                   {"ATENÇÃO: Conta contábil cadastrada na Linha de Produção não é do último nível. Por favor, verifique !",
                    "ATENCIÓN: Cuenta contable registrada en la Línea de Producción no es del último nivel. ¡Por favor, verifique !",
                    "ATTENTION: Ledger account registered on the Production Line is not of the last level. Please check !"});
    // The \r inside the message forces a line break in the dialog.
    siLang->string(QStringLiteral("ObjetoNaoPermitido"),
                   {"Objeto custo não permitido para usuário OU objeto custo não permitido pra conta informada OU \robjeto custo "
                    "não está ativo, por favor, verifique !",
                    "Objeto costo no permitido para usuario O objeto costo no permitido para la cuenta informada O \robjeto "
                    "costo no está activo, por favor, ¡verifique !",
                    "Cost object not allowed for the user OR cost object not allowed for the account given OR \rcost object "
                    "is not active, please check !"});
    siLang->string(QStringLiteral("JaFechada"),
                   {"ATENÇÃO: a finalização da digitação dos consumos não poderá ser desfeita, pois a ordem de produção já foi "
                    "fechada.",
                    "ATENCIÓN: la finalización de la digitación de los consumos no podrá deshacerse, pues la orden de producción "
                    "ya fue cerrada.",
                    "ATTENTION: the finalization of the consumption entry cannot be undone, since the production order has "
                    "already been closed."});
    // %1 receives the order id as an integer, filled in by gravaSituacao.
    siLang->string(QStringLiteral("AlteradaPorOutro"),
                   {"Atenção! A Ordem de Produção >> %1 << foi alterada por outro usuário. Nada foi gravado; feche a tela e "
                    "abra-a novamente.",
                    "¡Atención! La Orden de Producción >> %1 << fue modificada por otro usuario. Nada fue grabado; cierre la "
                    "pantalla y ábrala nuevamente.",
                    "Attention! Production Order >> %1 << was changed by another user. Nothing was saved; close the screen "
                    "and open it again."});
    // The height includes the toolbar, so the client area itself stays 600 pixels high.
    resize(1000, 600 + Panel_ToolBar->height());
}

// Reads a field of the list's current order row. Moving that row while this screen is open would
// change every value read here.
db::Variant TF_ConsumoInsumosOrdemProducaoDetalhe::contexto(const char* campo) const
{
    return lista_->Q_OrdemProducao->fieldByName(QString::fromLatin1(campo)).value();
}

// The order's closing-record id, or 0 when the row has none. 0 means the whole order in both the
// query and the finalize and reopen statements.
double TF_ConsumoInsumosOrdemProducaoDetalhe::idEncerramento() const
{
    return numero(contexto("ID_TABELA_PCP_ENCERRAMENTO"));
}

namespace {
// The company of the context line; with "all lines" chosen, the order's.
db::Variant empresaDaLinha(TF_ConsumoInsumosOrdemProducao* lista)
{
    // When the chooser holds a real line (id other than 0), the line's company is used; with "all
    // lines" (id 0) or an empty Q_Linha, the order row's company is used instead.
    if (!lista->Q_Linha->isEmpty() && numero(lista->Q_Linha->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value()) != 0)
        return lista->Q_Linha->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    return lista->Q_OrdemProducao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}
} // namespace

void TF_ConsumoInsumosOrdemProducaoDetalhe::FormShow()
{
    // Uses displayText, so dates and numbers appear in the fields' display format rather than as
    // raw values.
    auto texto = [this](const char* campo) { return lista_->Q_OrdemProducao->fieldByName(QString::fromLatin1(campo)).displayText(); };
    edtLinhaProducao->setText(texto("LINHA_PRODUCAO"));
    edtOrdemProducao->setText(texto("ID_TABELA_PCP"));
    edtDataProgramacao->setText(texto("DATA_PROGRAMACAO"));
    edtDataEncerramento->setText(texto("DATA_ENCERRAMENTO"));
    edtProcesso->setText(texto("PROCESSO"));
    edtDescricao->setText(texto("DESCRICAO"));
    lblDescricaoElaboracao->setText(texto("DESCRICAO_ELABORACAO"));
    // A text longer than its box shows from its start.
    for (QLineEdit* e : {edtLinhaProducao, edtOrdemProducao, edtDataProgramacao, edtDataEncerramento, edtProcesso, edtDescricao})
        e->setCursorPosition(0);
    // 1.
    Q_Insumos->close();
    // An order id set on this screen takes priority; 0 falls back to the list row's order.
    Q_Insumos->paramByName(QStringLiteral("ID_TABELA_PCP"))
        .setValue(db::Variant(vIdTabelaPCP != 0 ? vIdTabelaPCP : numero(contexto("ID_TABELA_PCP"))));
    // 0 loads the inputs of every closing record, limited to products that were produced (or, for
    // joint production, to orders that produced anything).
    Q_Insumos->paramByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).setValue(db::Variant(idEncerramento()));
    Q_Insumos->open();
    // 2.
    defineFinalizado(!contexto("DATA_FINALIZACAO_CONSUMO").isNullOrEmpty());
    // 3. Joint production: one list, no product groups nor their footers.
    if (numero(contexto("PRODUCAO_CONJUNTA")) != 0) {
        grdInsumosDBTableView1->setGroupColumn(-1);
        grdInsumosDBTableView1->setGroupFootersVisible(false);
        grdInsumosDBTableView1->setGroupByBoxVisible(false);
        grdInsumosDBTableView1->model()->setColumnVisible(colProduto, false);
    } else {
        // Other orders group by product, with a footer per group that sums theoretical and real
        // consumption.
        grdInsumosDBTableView1->setGroupColumn(colProduto);
        grdInsumosDBTableView1->setGroupFootersVisible(true);
        grdInsumosDBTableView1->setGroupByBoxVisible(true);
    }
    // Every product group starts expanded, so all inputs are visible at once.
    grdInsumosDBTableView1->expandAll();
}

bool TF_ConsumoInsumosOrdemProducaoDetalhe::FormKeyPress(QKeyEvent* e)
{
    // In the inputs grid the grid's own Enter (next cell) rules; elsewhere the screen's.
    QWidget* foco = QApplication::focusWidget();
    // When the focus is on the grid or on a child of it, such as an open cell editor, the key is
    // not handled here, so the grid's Enter (move to the next cell) applies.
    if (foco && (foco == grdInsumosDBTableView1 || grdInsumosDBTableView1->isAncestorOf(foco))) return false;
    return TF_Single_Form5::formKeyPress(e);
}

void TF_ConsumoInsumosOrdemProducaoDetalhe::Q_InsumosAfterOpen()
{
    // Five decimals, matching the footer totals. This must be set on every open, because the
    // fields are built again each time.
    for (const char* f : {"CONSUMO_TEORICO", "CONSUMO_REAL"})
        Q_Insumos->fieldByName(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral(",0.00000"));
    // Locks or unlocks the columns for the first row, because no scroll happens on open.
    aplicaEdicao();
}

// Editability for the current row: an empty query, a finalized order or a discarded input locks
// all three columns; a traced input locks only real consumption, since its value is the sum of
// traced entries. For example, a traced input of an open order keeps warehouse and cost object
// editable.
void TF_ConsumoInsumosOrdemProducaoDetalhe::aplicaEdicao()
{
    db::QueryModel* m = grdInsumosDBTableView1->model();
    const bool vazio = !Q_Insumos->active() || Q_Insumos->isEmpty();
    const bool bloqueado = vazio || finalizado_ || numero(Q_Insumos->fieldByName(QStringLiteral("DESCARTAR")).value()) == 1;
    const bool rastreado = !vazio && numero(Q_Insumos->fieldByName(QStringLiteral("INSUMO_RASTREADO")).value()) == 1;
    m->setColumnReadOnly(colConsumoReal, bloqueado || rastreado);
    m->setColumnReadOnly(colAlmoxarifado, bloqueado);
    m->setColumnReadOnly(colObjetoCusto, bloqueado);
}

// Sets the state, the button caption ("Reabrir" when finalized, "Fechar" when pending) and the
// editable columns together, so they always agree.
void TF_ConsumoInsumosOrdemProducaoDetalhe::defineFinalizado(bool on)
{
    finalizado_ = on;
    b_finalizar->setText(siLang->str(on ? QStringLiteral("Reabrir") : QStringLiteral("Fechar")));
    aplicaEdicao();
}

// ---- store ---------------------------------------------------------------------------------------

void TF_ConsumoInsumosOrdemProducaoDetalhe::grdInsumosDBTVColumn6PropertiesButtonClick()
{
    // The same read-only state that aplicaEdicao gave the column also stops the search.
    // checkBrowseMode posts any pending edit first, so the search starts from a saved row.
    if (Q_Insumos->isEmpty() || grdInsumosDBTableView1->model()->column(colAlmoxarifado).readOnly) return;
    Q_Insumos->checkBrowseMode();
    db::Variant escolhido;
    // The search lists only the warehouses of the line's company, as empresaDaLinha chooses it.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ALMOXARIFADO), 1, escolhido, {}, pgWordSearch, 1, 1,
                            {{QStringLiteral("codigo_empresa"), empresaDaLinha(lista_)}});
    // A null result means the search was cancelled, and the row stays as it was.
    if (escolhido.isNull()) return;
    Q_Insumos->edit();
    Q_Insumos->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(escolhido);
    // The post goes through Q_InsumosBeforePost and Q_InsumosAfterPost, so the chosen warehouse is
    // written at once.
    Q_Insumos->post();
}

void TF_ConsumoInsumosOrdemProducaoDetalhe::grdInsumosDBTVColumn6PropertiesValidate(const db::Variant& valor)
{
    // An empty query has no row to write into.
    if (Q_Insumos->isEmpty()) return;
    // An empty value only triggers a warning; nothing is posted.
    if (valor.isNullOrEmpty()) {
        ui::MessageDlg(siLang->str(QStringLiteral("AlmoxarifadoVazio")), ui::MsgType::Warning, ui::Button::Ok);
        return;
    }
    bool ok = false;
    // Surrounding spaces are trimmed before conversion. For example, " 12 " gives 12, while "12a"
    // fails and is reported as not registered without any query being run.
    const double codigo = valor.toString().trimmed().toDouble(&ok);
    const db::Result r = ok ? Q_Insumos->database().exec(QString::fromUtf8(SQL_ALMOXARIFADO),
                                                         {{QStringLiteral("codigo_almoxarifado"), db::Variant(codigo)}})
                            : db::Result();
    if (!ok || r.rowCount() == 0) {
        ui::MessageDlg(siLang->str(QStringLiteral("AlmoxarifadoInexistente")), ui::MsgType::Warning, ui::Button::Ok);
        return;
    }
    // Both sides go through numero. For example, a warehouse of company 3 is refused when the
    // line's company is 5.
    if (numero(r.value(0, 0)) != numero(empresaDaLinha(lista_))) {
        ui::MessageDlg(siLang->str(QStringLiteral("AlmoxarifadoOutraEmpresa")), ui::MsgType::Warning, ui::Button::Ok);
        return;
    }
    // Calls edit only when the row is not already being edited by the grid.
    if (Q_Insumos->state() != db::Query::State::Edit) Q_Insumos->edit();
    Q_Insumos->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(db::Variant(codigo));
    Q_Insumos->post();
}

// ---- cost object ---------------------------------------------------------------------------------

void TF_ConsumoInsumosOrdemProducaoDetalhe::grdInsumosDBTVColumn8PropertiesButtonClick()
{
    // The read-only state of the column also stops this search; checkBrowseMode posts any pending
    // edit first.
    if (Q_Insumos->isEmpty() || grdInsumosDBTableView1->model()->column(colObjetoCusto).readOnly) return;
    Q_Insumos->checkBrowseMode();
    const db::Variant conta = Q_Insumos->fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).value();
    db::Variant escolhido;
    // Without an account, QTDE_CONTA is 0, so every active cost object of the user is listed.
    if (conta.isNullOrEmpty()) {
        F_PesquisaGlobal5->Open(QStringLiteral("/*PRG# 9092*/\nSELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\"")
                                    + QString::fromUtf8(SQL_OBJETOS_USUARIO),
                                2, escolhido, {}, pgWordSearch, 1, 1,
                                {{QStringLiteral("USUARIO"), UsuarioAtual()},
                                 {QStringLiteral("QTDE_CONTA"), db::Variant(0)},
                                 {QStringLiteral("CODIGO_CONTA_CONTABIL"), db::Variant(0)}});
    } else {
        // With an account, Q_ContaContabil counts the objects linked to it within the order's
        // company. An empty result (the account is not of that company, or has no commitment)
        // gives 0.
        Q_ContaContabil->close();
        Q_ContaContabil->paramByName(QStringLiteral("codigo_conta_contabil")).setValue(conta);
        Q_ContaContabil->paramByName(QStringLiteral("codigo_empresa")).setValue(contexto("CODIGO_EMPRESA"));
        Q_ContaContabil->open();
        // Only a count above 1 limits the list to linked objects. For example, with 1 linked
        // object, or with an empty lookup, the list shows all of the user's active objects.
        const double qtde =
            Q_ContaContabil->isEmpty() ? 0 : numero(Q_ContaContabil->fieldByName(QStringLiteral("possui_objeto_custo")).value());
        F_PesquisaGlobal5->Open(
            QStringLiteral("/*PRG# 9092*/\nSELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Objeto de Custo\"")
                + QString::fromUtf8(SQL_OBJETOS_USUARIO),
            2, escolhido, {}, pgWordSearch, 1, 1,
            {{QStringLiteral("USUARIO"), UsuarioAtual()},
             {QStringLiteral("QTDE_CONTA"), db::Variant(qtde)},
             {QStringLiteral("CODIGO_CONTA_CONTABIL"), conta}});
    }
    // A null result means the search was cancelled, and the cost object stays as it was.
    if (escolhido.isNull()) return;
    Q_Insumos->edit();
    Q_Insumos->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(escolhido);
    Q_Insumos->post();
}

void TF_ConsumoInsumosOrdemProducaoDetalhe::grdInsumosDBTVColumn8PropertiesValidate(const db::Variant& valor)
{
    // An empty query has no row to write into.
    if (Q_Insumos->isEmpty()) return;
    db::Variant aceito;
    // Empty text skips the checks and leaves aceito null, so the cost object is cleared and
    // posted.
    if (!valor.isNullOrEmpty()) {
        bool ok = false;
        const double codigo = valor.toString().trimmed().toDouble(&ok);
        const db::Result r = ok ? Q_Insumos->database().exec(QString::fromUtf8(SQL_OBJETO_CUSTO),
                                                             {{QStringLiteral("codigo_objeto_custo"), db::Variant(codigo)}})
                                : db::Result();
        // A code that is not numeric or not found is warned about, and the field is cleared and
        // posted, so the bad value does not stay in the row.
        if (!ok || r.rowCount() == 0) {
            ui::MessageDlg(siLang->str(QStringLiteral("ObjetoInexistente")), ui::MsgType::Warning, ui::Button::Ok);
            if (Q_Insumos->state() != db::Query::State::Edit) Q_Insumos->edit();
            Q_Insumos->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
            Q_Insumos->post();
            return;
        }
        // An inactive object only triggers a warning; the row keeps what it had and nothing is
        // posted.
        if (numero(r.value(0, 0)) == 0) {
            ui::MessageDlg(siLang->str(QStringLiteral("ObjetoInativo")), ui::MsgType::Warning, ui::Button::Ok);
            return;
        }
        aceito = db::Variant(codigo);
    }
    if (Q_Insumos->state() != db::Query::State::Edit) Q_Insumos->edit();
    Q_Insumos->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(aceito);
    Q_Insumos->post();
}

// ---- posting -------------------------------------------------------------------------------------

void TF_ConsumoInsumosOrdemProducaoDetalhe::Q_InsumosBeforePost()
{
    // Prepares the row that U_Insumos writes: the stored real consumption and the two *_ANTERIOR
    // fields. It runs on every post, from the grid, the searches or the validators.
    auto campo = [this](const char* nome) -> db::Field& { return Q_Insumos->fieldByName(QString::fromLatin1(nome)); };
    // A discarded or traced input keeps the real consumption it holds; the grid shows 0 or the
    // sum of its traced entries.
    if (numero(campo("DESCARTAR").value()) != 1 && numero(campo("INSUMO_RASTREADO").value()) != 1)
        campo("CONSUMO_REAL_GRAVADO").setValue(campo("CONSUMO_REAL").value());
    // The row being posted, whose current values are compared with those it held before the edit.
    const int linha = Q_Insumos->currentRow();
    // True when the field's current value differs from the value the row held when it was read or
    // last applied.
    auto mudou = [&](const char* nome) {
        const int f = Q_Insumos->fieldIndex(QString::fromLatin1(nome));
        return Q_Insumos->valueAt(linha, f) != Q_Insumos->oldValueAt(linha, f);
    };
    // Each *_ANTERIOR field is written only when its field changed in this edit; an untouched
    // field leaves it as it was read.
    if (mudou("CODIGO_ALMOXARIFADO")) campo("CODIGO_ALMOXARIFADO_ANTERIOR").setValue(campo("CODIGO_ALMOXARIFADO").value());
    if (mudou("CODIGO_OBJETO_CUSTO")) campo("CODIGO_OBJETO_CUSTO_ANTERIOR").setValue(campo("CODIGO_OBJETO_CUSTO").value());
}

// Writes each posted row at once: applyUpdates runs inside a transaction, then commitUpdates
// empties the cache so the same change is not sent again on the next post.
void TF_ConsumoInsumosOrdemProducaoDetalhe::Q_InsumosAfterPost()
{
    db::Database& d = Q_Insumos->database();
    d.runInTransaction([&] { Q_Insumos->applyUpdates(); });
    Q_Insumos->commitUpdates();
}

void TF_ConsumoInsumosOrdemProducaoDetalhe::postaEdicao()
{
    // Toolbar buttons take no focus: a cell still being typed is written into its row here.
    QTreeView* v = grdInsumosDBTableView1->view();
    if (QWidget* editor = v->indexWidget(v->currentIndex())) {
        // commitData and closeEditor are protected in QAbstractItemView, so they are called by
        // name. A direct connection makes the typed value reach the model before the next line
        // runs.
        QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    // Posts the row, which fires Q_InsumosBeforePost and Q_InsumosAfterPost, so finaliza checks
    // and the database hold the typed value.
    Q_Insumos->checkBrowseMode();
}

// ---- finalize and reopen -------------------------------------------------------------------------

void TF_ConsumoInsumosOrdemProducaoDetalhe::b_finalizarClick()
{
    // Must come before the branch, so a value still being typed is saved and checked.
    postaEdicao();
    if (finalizado_)
        reabre();
    else
        finaliza();
}

// Runs the statements in order and requires each to affect exactly one row; 0 rows means the
// record changed in the meantime. Returns false after warning, so the caller keeps its state. When
// a transaction is already open it neither starts, commits nor rolls back: that is left to the one
// that opened it.
bool TF_ConsumoInsumosOrdemProducaoDetalhe::gravaSituacao(const std::vector<std::pair<QString, db::Params>>& comandos)
{
    db::Database& d = Q_Insumos->database();
    // Only a transaction started here is committed or rolled back here.
    const bool propria = !d.inTransaction();
    if (propria) d.startTransaction();
    try {
        for (const auto& [sql, params] : comandos) {
            // The guards in the statements (pending, or still open) make a second attempt affect 0
            // rows, which is treated as a change by another user.
            if (d.exec(sql, params).affectedRows() == 1) continue;
            if (propria) d.rollback();
            // The order id is printed as an integer, for example 1520 rather than 1520.0.
            ui::MessageDlg(siLang->str(QStringLiteral("AlteradaPorOutro")).arg(qint64(numero(contexto("ID_TABELA_PCP")))),
                           ui::MsgType::Warning, ui::Button::Ok);
            return false;
        }
        if (propria) d.commit();
    } catch (...) {
        if (propria) {
            try {
                // A failed rollback is swallowed, so the exception that is rethrown is the
                // original one.
                if (d.inTransaction()) d.rollback();
            } catch (...) {
            }
        }
        // Database errors go on to the caller after the cleanup.
        throw;
    }
    return true;
}

// Checks that the order has ended and that the line has a movement type, then checks every input;
// the first failure shows its message and stops. Only when all inputs pass are the order and/or
// closing record marked finalized in one transaction, and the screen switches to the finalized
// state.
void TF_ConsumoInsumosOrdemProducaoDetalhe::finaliza()
{
    db::Database& d = Q_Insumos->database();
    // The same order id that FormShow loaded: the screen's own id when it is not 0, otherwise the
    // list row's.
    const db::Variant ordem = db::Variant(vIdTabelaPCP != 0 ? vIdTabelaPCP : numero(contexto("ID_TABELA_PCP")));
    // The optional argument replaces %1 in the message; a null QString leaves the text untouched.
    auto aviso = [this](const QString& nome, const QString& arg = {}, ui::MsgType tipo = ui::MsgType::Warning) {
        QString t = siLang->str(nome);
        if (!arg.isNull()) t = t.arg(arg);
        ui::MessageDlg(t, tipo, ui::Button::Ok);
    };
    // 1-3.
    if (d.scalar(QString::fromUtf8(SQL_ENCERRADA), {{QStringLiteral("id_tabela_pcp"), ordem}}).toInt() == 0) {
        aviso(QStringLiteral("NaoEncerrada"));
        return;
    }
    const db::Variant tipoMovimentacao = contexto("CODIGO_TIPO_MOVIMENTACAO");
    if (tipoMovimentacao.isNullOrEmpty()) {
        aviso(QStringLiteral("SemTipoMovimentacao"));
        return;
    }
    // Only an exact 1 counts; a null flag reads as 0, so accounts are then not required.
    const bool contabilizar =
        numero(d.scalar(QString::fromUtf8(SQL_CONTABILIZAR), {{QStringLiteral("codigo"), tipoMovimentacao}})) == 1;
    // Accounts and cost objects are checked against the order row's company.
    const db::Variant empresa = contexto("CODIGO_EMPRESA");
    // 4. Every input; the first failure stops. An account and an account with a cost object are
    // looked up once however many inputs name them.
    struct Conta {
        bool achada = false, visivel = false, ultimoNivel = false;
        double vinculados = 0;
    };
    // contas caches one lookup per account code (as text), including accounts that were not found;
    // objetos caches one permission per account and cost-object pair.
    std::map<QString, Conta> contas;
    std::map<std::pair<QString, QString>, bool> objetos;
    // Reads rows by index without moving the current row, so the per-row editability is left
    // alone.
    auto valor = [this](int r, const char* f) { return Q_Insumos->valueAt(r, Q_Insumos->fieldIndex(QString::fromLatin1(f))); };
    for (int r = 0; r < Q_Insumos->rowCount(); ++r) {
        const db::Variant material = valor(r, "CODIGO_MATERIAL");
        // The material code as an integer for the messages; for example, 4410.0 becomes "4410".
        const QString codigo = QString::number(qint64(numero(material)));
        const bool descartado = numero(valor(r, "DESCARTAR")) == 1;
        // Uses the displayed CONSUMO_REAL, so a traced input counts with the sum of its entries. A
        // positive theoretical consumption with no real consumption passes only when the order's
        // substitutes of that material consumed something. For example, theoretical 2.5, real 0
        // and substitutes 3 passes, while substitutes 0 stops with ConsumoZero.
        if (numero(valor(r, "CONSUMO_TEORICO")) > 0 && numero(valor(r, "CONSUMO_REAL")) <= 0 && !descartado) {
            const double substitutos = numero(d.scalar(QString::fromUtf8(SQL_CONSUMO_SUBSTITUTOS),
                                                       {{QStringLiteral("id_tabela_pcp"), ordem},
                                                        {QStringLiteral("codigo_material"), material}}));
            if (substitutos <= 0) {
                aviso(QStringLiteral("ConsumoZero"), codigo);
                return;
            }
        }
        // A null, empty or 0 warehouse fails.
        if (numero(valor(r, "CODIGO_ALMOXARIFADO")) == 0) {
            aviso(QStringLiteral("SemAlmoxarifado"), codigo);
            return;
        }
        const db::Variant conta = valor(r, "CODIGO_CONTA_CONTABIL");
        const bool temConta = !conta.isNullOrEmpty();
        const bool temObjeto = !valor(r, "CODIGO_OBJETO_CUSTO").isNullOrEmpty();
        if (contabilizar) {
            if (!temConta) {
                aviso(QStringLiteral("ContaObrigatoria"), codigo, ui::MsgType::Information);
                return;
            }
            // POSSUI_CENTRO_CUSTO comes from the account as it was joined when the grid was
            // loaded.
            if (numero(valor(r, "POSSUI_CENTRO_CUSTO")) == 1 && !temObjeto) {
                aviso(QStringLiteral("ContaExigeObjeto"), codigo, ui::MsgType::Information);
                return;
            }
        }
        // An input without an account passes once the movement type does not require one; no
        // account or cost-object checks apply to it.
        if (!temConta) continue;
        const QString chaveConta = conta.toString();
        auto c = contas.find(chaveConta);
        // An account seen for the first time is looked up. Its count of linked objects is read
        // only when the account is found.
        if (c == contas.end()) {
            Conta lida;
            Q_BuscaContaGrupo->close();
            Q_BuscaContaGrupo->paramByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).setValue(conta);
            Q_BuscaContaGrupo->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
            Q_BuscaContaGrupo->open();
            lida.achada = !Q_BuscaContaGrupo->isEmpty();
            if (lida.achada) {
                lida.visivel = numero(Q_BuscaContaGrupo->fieldByName(QStringLiteral("VISIVEL_FINANCEIRO")).value()) != 0;
                // ULTIMO_NIVEL is taken as last level when it is 0.
                lida.ultimoNivel = numero(Q_BuscaContaGrupo->fieldByName(QStringLiteral("ULTIMO_NIVEL")).value()) == 0;
                lida.vinculados = numero(d.scalar(
                    QStringLiteral("/*PRG# 9092*/\nSELECT COUNT(*) FROM OLVEN_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                                   " WHERE CO.CODIGO_CONTA_CONTABIL = :conta"),
                    {{QStringLiteral("conta"), conta}}));
            }
            // An account that was not found is cached too, so later rows with it fail from the
            // cache without another query.
            c = contas.emplace(chaveConta, lida).first;
        }
        // The checks run in the order registered, visible and last level; the first one that fails
        // stops the loop.
        if (!c->second.achada) {
            aviso(QStringLiteral("ContaNaoCadastrada"));
            return;
        }
        if (!c->second.visivel) {
            aviso(QStringLiteral("ContaNaoVisivel"));
            return;
        }
        if (!c->second.ultimoNivel) {
            aviso(QStringLiteral("ContaNaoUltimoNivel"));
            return;
        }
        // Without a cost object there is nothing more to check for this input.
        if (!temObjeto) continue;
        const std::pair<QString, QString> chaveObjeto(chaveConta, valor(r, "CODIGO_OBJETO_CUSTO").toString());
        auto o = objetos.find(chaveObjeto);
        if (o == objetos.end()) {
            // Uses the same filter as the search list, plus this one object. Passing the account's
            // link count as QTDE_CONTA restricts the check to linked objects only when there are
            // more than one. For example, with 2 linked objects and this one not among them, the
            // count is 0 and the input is refused.
            const int n = d.scalar(QStringLiteral("/*PRG# 9092*/\nSELECT COUNT(*)") + QString::fromUtf8(SQL_OBJETOS_USUARIO)
                                       + QStringLiteral("\n   AND O.CODIGO_OBJETO_CUSTO = :OBJETO"),
                                   {{QStringLiteral("USUARIO"), UsuarioAtual()},
                                    {QStringLiteral("QTDE_CONTA"), db::Variant(c->second.vinculados)},
                                    {QStringLiteral("CODIGO_CONTA_CONTABIL"), conta},
                                    {QStringLiteral("OBJETO"), valor(r, "CODIGO_OBJETO_CUSTO")}})
                              .toInt();
            o = objetos.emplace(chaveObjeto, n != 0).first;
        }
        // A cached false is refused just like a fresh 0.
        const int permitido = o->second ? 1 : 0;
        if (permitido == 0) {
            aviso(QStringLiteral("ObjetoNaoPermitido"));
            return;
        }
    }
    // 5. One transaction; each statement requires the consumption still pending.
    const db::Variant usuario = UsuarioAtual();
    // Built so that every statement needed runs in one transaction through gravaSituacao.
    std::vector<std::pair<QString, db::Params>> comandos;
    const double encerramento = idEncerramento();
    // With a closing record, a closing type of "F" also finalizes the order, before the closing
    // record; otherwise only the closing record is finalized. Without a closing record, only the
    // order is. For example, type "F" gives two statements, and each must affect one row.
    if (encerramento != 0) {
        if (contexto("TIPO_ENCERRAMENTO").toString() == QLatin1String("F"))
            comandos.push_back({QString::fromUtf8(SQL_FINALIZA_ORDEM),
                                {{QStringLiteral("usuario"), usuario}, {QStringLiteral("id_tabela_pcp"), ordem}}});
        comandos.push_back({QString::fromUtf8(SQL_FINALIZA_ENCERRAMENTO),
                            {{QStringLiteral("usuario"), usuario},
                             {QStringLiteral("id_tabela_pcp_encerramento"), db::Variant(encerramento)}}});
    } else {
        comandos.push_back({QString::fromUtf8(SQL_FINALIZA_ORDEM),
                            {{QStringLiteral("usuario"), usuario}, {QStringLiteral("id_tabela_pcp"), ordem}}});
    }
    // On failure the screen stays pending and the button keeps its caption.
    if (!gravaSituacao(comandos)) return;
    // 6.
    defineFinalizado(true);
}

// Refuses to reopen when the closing record, or the order when there is none, already has
// DATA_FECHAMENTO. Otherwise it clears the finalization with the same choice of statements as
// finaliza, in one transaction, and then switches the screen back to pending.
void TF_ConsumoInsumosOrdemProducaoDetalhe::reabre()
{
    db::Database& d = Q_Insumos->database();
    const db::Variant ordem = db::Variant(vIdTabelaPCP != 0 ? vIdTabelaPCP : numero(contexto("ID_TABELA_PCP")));
    const double encerramento = idEncerramento();
    std::vector<std::pair<QString, db::Params>> comandos;
    // 1-2.
    const db::Variant fechamento =
        encerramento != 0 ? d.scalar(QString::fromUtf8(SQL_FECHAMENTO_ENCERRAMENTO),
                                     {{QStringLiteral("id_tabela_pcp_encerramento"), db::Variant(encerramento)}})
                          : d.scalar(QString::fromUtf8(SQL_FECHAMENTO_ORDEM), {{QStringLiteral("id_tabela_pcp"), ordem}});
    // Any date stops the reopening, before any statement runs.
    if (!fechamento.isNullOrEmpty()) {
        ui::MessageDlg(siLang->str(QStringLiteral("JaFechada")), ui::MsgType::Warning, ui::Button::Ok);
        return;
    }
    // With a closing record of type "F", the order is reopened first, guarded by that closing
    // record still being open; then the closing record itself is reopened.
    if (encerramento != 0) {
        if (contexto("TIPO_ENCERRAMENTO").toString() == QLatin1String("F"))
            comandos.push_back({QString::fromUtf8(SQL_REABRE_ORDEM_ENCERRAMENTO),
                                {{QStringLiteral("id_tabela_pcp"), ordem},
                                 {QStringLiteral("id_tabela_pcp_encerramento"), db::Variant(encerramento)}}});
        comandos.push_back({QString::fromUtf8(SQL_REABRE_ENCERRAMENTO),
                            {{QStringLiteral("id_tabela_pcp_encerramento"), db::Variant(encerramento)}}});
    } else {
        comandos.push_back({QString::fromUtf8(SQL_REABRE_ORDEM), {{QStringLiteral("id_tabela_pcp"), ordem}}});
    }
    // On failure, for example when the record was closed after the check above, the screen stays
    // finalized.
    if (!gravaSituacao(comandos)) return;
    // 3.
    defineFinalizado(false);
}

} // namespace pcp

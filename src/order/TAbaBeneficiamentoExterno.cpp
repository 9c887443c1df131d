/*
 * The external-processing tab of the order editor. It links the order to an outside firm, to the
 * exit documents that shipped goods to that firm, and to the entry documents that brought them
 * back, and it lists each document's items below it. Shipments, returns and return items use
 * cached updates written through their UpdateSql objects. Their after-post handlers apply and
 * commit at once, so a link is stored when its row is posted, not when the order is saved. The
 * editor drives the tab through its hooks: Criada attaches lookups and translates, AbreDados opens
 * returns and shipments (their after-open handlers open the item lists), SituacaoAplicada locks or
 * frees the tab, and Fechando posts pending rows. A refusal is shown to the user and then raised
 * as ui::Abort.
 */
#include "order/TAbaBeneficiamentoExterno.h"

#include "data/utilities.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace pcp {

namespace {

using State = db::Query::State;

// Caption of the error boxes shown by erro.
const char* const kTitulo = "Programação da Produção";

// The situation texts of exit documents.
const char* const kSituacaoSaida = R"SQL(CASE NS.SITUACAO WHEN 'G' THEN 'Gerada' WHEN 'I' THEN 'Autorizada'
              WHEN 'C' THEN 'Cancelada' WHEN 'R' THEN 'Denegada' ELSE 'Divergente' END)SQL";

// The exit document's columns a shipment shows (document NS, its client C, its invoice NF, its
// order category CP).
const char* const kColunasSaida = R"SQL(COALESCE(NF.CODIGO_MODELO, CP.CODIGO_MODELO) CODIGO, NS.ESPECIE, NS.SERIE, NS.NOTA_SAIDA,
       NS.SITUACAO, %1 DESCRICAO_SITUACAO,
       NS.SEQUENCIAL_CATEGORIA_PEDIDO, NS.CODIGO_CLIENTE, C.RAZAO_SOCIAL, NS.DATA_EMISSAO, NS.DATA_SAIDA,
       CAST(substr(OLVEN_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO), 1, 100) AS varchar(100)) MODO,
       C.ID_ENTIDADE ID_ENTIDADE_CLIENTE)SQL";

// The client is an inner join, so an exit document whose client row is missing yields no row. The
// invoice and the order category are left joins, so CODIGO takes the invoice's model and falls
// back to the category's model when there is no invoice or it has no model.
const char* const kJuncaoSaida = R"SQL(  JOIN OLVEN_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE
  LEFT JOIN OLVEN_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA_FISCAL = NS.SEQUENCIAL_NOTA_FISCAL
  LEFT JOIN OLVEN_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO)SQL";

// The entry document's columns a return shows (document NE, its supplier F, its invoice NF, its
// entry category CE); `%1` is the situation text of 'V'.
const char* const kColunasEntrada = R"SQL(COALESCE(NF.CODIGO_MODELO, CE.CODIGO_MODELO) CODIGO, NE.ESPECIE, NE.SERIE, NE.NOTA_ENTRADA,
       NE.SITUACAO,
       CASE NE.SITUACAO WHEN 'A' THEN 'Aberta' WHEN 'C' THEN 'Cancelada' WHEN 'R' THEN 'Denegada'
                        WHEN 'D' THEN 'Divergente' WHEN 'V' THEN '%1' ELSE 'Fechada' END DESCRICAO_SITUACAO,
       NE.SEQUENCIAL_CATEGORIA_ENTRADA, NE.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, NE.DATA_EMISSAO, NE.DATA_ENTRADA,
       CAST(substr(OLVEN_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO), 1, 100) AS varchar(100)) MODO)SQL";

// The supplier is an inner join, so an entry document without a supplier row yields no row. The
// entry category and the invoice are left joins that only feed CODIGO and MODO.
const char* const kJuncaoEntrada = R"SQL(  JOIN OLVEN_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
  LEFT JOIN OLVEN_MAT.CATEGORIA_ENTRADA CE ON CE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN OLVEN_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA_FISCAL = NE.SEQUENCIAL_NOTA_FISCAL)SQL";

// Lists the order's shipment links, each with its exit document, for the order and company set as
// parameters before opening, sorted by document and then by link id. The inner arg fills the
// column list's own %1 with the situation text before the outer arg puts the columns in as %1 and
// the joins as %2. The multi-argument arg does not rescan what it inserts, so that order is
// required.
QString sqlRemessa()
{
    return QStringLiteral("/*PRG# 7174*/\n"
                          "SELECT R.ID_TABELA_PCP_REM_BENEFI, R.ID_TABELA_PCP, R.SEQUENCIAL_NOTA_SAIDA, R.USUARIO, "
                          "R.DATA_CRIACAO,\n       %1\n"
                          "  FROM OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO R\n"
                          "  JOIN OLVEN_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n%2\n"
                          " WHERE R.ID_TABELA_PCP = :id_tabela_pcp\n"
                          "   AND NS.CODIGO_EMPRESA = :codigo_empresa\n"
                          " ORDER BY R.SEQUENCIAL_NOTA_SAIDA, R.ID_TABELA_PCP_REM_BENEFI")
        .arg(QString::fromUtf8(kColunasSaida).arg(QString::fromUtf8(kSituacaoSaida)), QString::fromUtf8(kJuncaoSaida));
}

// One exit document read as a shipment shows it.
QString sqlNotaSaida()
{
    // The same columns and joins as sqlRemessa, for a single exit document by its key.
    // NotaSaidaEscolhida copies every one of these columns by name into the shipment row, so a
    // column added here must be added to its list too.
    return QStringLiteral("/*PRG# 7174*/\nSELECT %1\n  FROM OLVEN_MAT.NOTA_SAIDA NS\n%2\n"
                          " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida")
        .arg(QString::fromUtf8(kColunasSaida).arg(QString::fromUtf8(kSituacaoSaida)), QString::fromUtf8(kJuncaoSaida));
}

// Lists the order's return links, each with its entry document and its TIPO_RETORNO, for the order
// and company parameters, sorted by document and then by link id. Its situation column takes the
// 'V' text given here.
QString sqlRetorno()
{
    return QStringLiteral("/*PRG# 7174*/\n"
                          "SELECT R.ID_TABELA_PCP_RET_BENEFI, R.ID_TABELA_PCP, R.SEQUENCIAL_NOTA_ENTRADA, R.TIPO_RETORNO, "
                          "R.USUARIO, R.DATA_CRIACAO,\n       %1\n"
                          "  FROM OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO R\n"
                          "  JOIN OLVEN_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA\n%2\n"
                          " WHERE R.ID_TABELA_PCP = :id_tabela_pcp\n"
                          "   AND NE.CODIGO_EMPRESA = :codigo_empresa\n"
                          " ORDER BY R.SEQUENCIAL_NOTA_ENTRADA, R.ID_TABELA_PCP_RET_BENEFI")
        .arg(QString::fromUtf8(kColunasEntrada).arg(QStringLiteral("Advertencia")), QString::fromUtf8(kJuncaoEntrada));
}

// One entry document read for a return being typed ('V' reads "Adventencia" there).
QString sqlNotaEntrada()
{
    // NotaEntradaEscolhida copies these twelve columns by name into the return row. The link
    // columns and TIPO_RETORNO are not read here, so they keep whatever the row already holds.
    return QStringLiteral("/*PRG# 7174*/\nSELECT %1\n  FROM OLVEN_MAT.NOTA_ENTRADA NE\n%2\n"
                          " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada")
        .arg(QString::fromUtf8(kColunasEntrada).arg(QStringLiteral("Adventencia")), QString::fromUtf8(kJuncaoEntrada));
}

// Holds the items of every shipment of the order in one set, not one document at a time. The
// grid's detail level splits them by SEQUENCIAL_NOTA_SAIDA, which is why that column is selected.
// Items come through the document's invoice by an inner join, so a document without an invoice
// shows no items. The only parameter is id_tabela_pcp, set by abreItens.
const char* const SQL_REMESSA_ITENS = R"SQL(/*PRG# 7174*/
SELECT I.CODIGO_MATERIAL, M.NOME, I.QUANTIDADE, I.UNIDADE_MEDIDA, I.CFOP, R.ID_TABELA_PCP, R.SEQUENCIAL_NOTA_SAIDA,
       I.ID_ITEM_NOTA
  FROM OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO R
  JOIN OLVEN_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
  JOIN OLVEN_NFE.ITEM_NOTA I ON I.SEQUENCIAL_NOTA_FISCAL = NS.SEQUENCIAL_NOTA_FISCAL
  LEFT JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE R.ID_TABELA_PCP = :id_tabela_pcp
 ORDER BY R.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA)SQL";

// Holds the items of every return of the order in one set, split per document by
// SEQUENCIAL_NOTA_ENTRADA. ID_ITEM_NOTA is the key that upd_RetornoItens' modify statement reads
// as OLD_ID_ITEM_NOTA.
const char* const SQL_RETORNO_ITENS = R"SQL(/*PRG# 7174*/
SELECT I.ID_ITEM_NOTA, I.TIPO_RETORNO_PRODUCAO_EXTERNA, I.CODIGO_MATERIAL, M.NOME, I.QUANTIDADE, I.UNIDADE_MEDIDA,
       I.CFOP, R.ID_TABELA_PCP, R.SEQUENCIAL_NOTA_ENTRADA
  FROM OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO R
  JOIN OLVEN_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA
  JOIN OLVEN_NFE.ITEM_NOTA I ON I.SEQUENCIAL_NOTA_FISCAL = NE.SEQUENCIAL_NOTA_FISCAL
  LEFT JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE R.ID_TABELA_PCP = :id_tabela_pcp
 ORDER BY R.SEQUENCIAL_NOTA_ENTRADA, I.ID_ITEM_NOTA)SQL";

// The order's returned items without a cost type become raw material.
const char* const SQL_CLASSIFICA_MP = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_NFE.ITEM_NOTA I SET TIPO_RETORNO_PRODUCAO_EXTERNA = 'MP'
 WHERE I.TIPO_RETORNO_PRODUCAO_EXTERNA IS NULL
   AND I.SEQUENCIAL_NOTA_FISCAL IN (SELECT NE.SEQUENCIAL_NOTA_FISCAL
                                      FROM OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO R
                                      JOIN OLVEN_MAT.NOTA_ENTRADA NE
                                        ON NE.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA
                                     WHERE R.ID_TABELA_PCP = :id_tabela_pcp))SQL";

// Active entities that are clients or suppliers.
const char* const SQL_PESQUISA_ENTIDADE = R"SQL(/*PRG# 7174*/
SELECT DISTINCT E.CODIGO_ENTIDADE "Código", E.NOME "Nome"
  FROM OLVEN_VEN.ENTIDADE E
 WHERE E.ATIVA = 1
   AND (EXISTS (SELECT 1 FROM OLVEN_FIN.CLIENTE C WHERE C.ID_ENTIDADE = E.ID_ENTIDADE)
        OR EXISTS (SELECT 1 FROM OLVEN_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = E.ID_ENTIDADE))
 ORDER BY "Nome")SQL";

// Authorized exit documents of the company, of an external-processing order category, to the
// order's outside firm.
const char* const SQL_PESQUISA_SAIDA = R"SQL(/*PRG# 7174*/
SELECT NS.NOTA_SAIDA "Nota Saída", NS.DATA_EMISSAO "Data Emissão", C.RAZAO_SOCIAL "Razão Social",
       NS.SEQUENCIAL_NOTA_SAIDA "Código"
  FROM OLVEN_MAT.NOTA_SAIDA NS
  JOIN OLVEN_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE
  JOIN OLVEN_VEN.PEDIDO P ON P.ID_PEDIDO = NS.ID_PEDIDO
  JOIN OLVEN_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE CP.BENEFICIAMENTO_EXTERNO = 1
   AND NS.SITUACAO = 'I'
   AND C.ID_ENTIDADE = CAST(:id_entidade AS numeric)
   AND NS.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric))SQL";

// Closed entry documents of the company from the shipment's firm, not returned to any order yet.
const char* const SQL_PESQUISA_ENTRADA = R"SQL(/*PRG# 7174*/
SELECT NE.NOTA_ENTRADA "Nota Entrada", NE.DATA_EMISSAO "Data Emissão", F.RAZAO_SOCIAL "Razão Social",
       NE.SEQUENCIAL_NOTA_ENTRADA "Código"
  FROM OLVEN_MAT.NOTA_ENTRADA NE
  JOIN OLVEN_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
  LEFT JOIN OLVEN_MAT.CATEGORIA_ENTRADA CE ON CE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN OLVEN_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA_FISCAL = NE.SEQUENCIAL_NOTA_FISCAL
 WHERE NE.SITUACAO = 'F'
   AND F.ID_ENTIDADE = CAST(:id_entidade AS numeric)
   AND NE.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric)
   AND NOT EXISTS (SELECT 1 FROM OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO R
                    WHERE R.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA))SQL";

// Finds another link of the same order to the same exit document. The row's own link id is
// excluded, so a re-post of a stored link does not find itself. A new link's id comes from the
// sequence and matches no stored row.
const char* const SQL_NOTA_JA_LANCADA = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND ID_TABELA_PCP_REM_BENEFI <> :id_tabela_pcp_rem_benefi
 LIMIT 1)SQL";

// edtEntidadeTerceiraExit takes the first column of the first row and stores it in the order's
// NOME_FANTASIA.
const char* const SQL_NOME_ENTIDADE = R"SQL(/*PRG# 7174*/
SELECT NOME FROM OLVEN_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :codigo_entidade)SQL";

// Null and empty both count as 0. A blank entity code and code 0 are therefore treated alike, as
// no entity.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// Highlighted cells: the ones the user fills.
const QColor kDestaque(255, 255, 204);

// One grid column: its field, a caption that traduz later replaces with the current language, and
// its width.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};

// Every listed column starts read-only. The few the user fills are unlocked afterwards through the
// index columnOfField finds for their field.
void colunas(ui::GridView* g, std::initializer_list<Coluna> lista)
{
    db::QueryModel* m = g->model();
    for (const Coluna& c : lista) {
        const int i = m->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
        m->setColumnReadOnly(i, true);
    }
}

} // namespace

// ---- construction ---------------------------------------------------------------------------------

TAbaBeneficiamentoExterno::TAbaBeneficiamentoExterno(TF_ProgramacaoOrdemProducaoDetalhe& editor)
    : TAba(editor, QStringLiteral("tb_BeneficiamentoEx"))
{
    // The data sets come first because the controls bind to the DS_ sources, and traduz needs the
    // controls to exist.
    criaDados();
    criaControles();
    traduz();
}

TAbaBeneficiamentoExterno::~TAbaBeneficiamentoExterno() = default;

void TAbaBeneficiamentoExterno::criaDados()
{
    // Each query has the tab as its QObject parent, so the tab owns it.
    auto query = [this](const QString& name, const QString& sql) {
        auto* q = new db::Query(this);
        q->setObjectName(name);
        q->setSql(sql);
        return q;
    };
    auto fonte = [this](db::Query* q, const QString& name) {
        auto* ds = new db::DataSource(q, this);
        ds->setObjectName(name);
        return ds;
    };

    Q_Remessa = query(QStringLiteral("Q_Remessa"), sqlRemessa());
    // With cached updates, a post only keeps the shipment in the set. Q_RemessaAfterPost writes it
    // through upd_Remessa.
    Q_Remessa->setCachedUpdates(true);
    upd_Remessa = new db::UpdateSql(this);
    upd_Remessa->setObjectName(QStringLiteral("upd_Remessa"));
    upd_Remessa->setUpdateMode(db::UpdateSql::UpdateMode::AsWritten);
    upd_Remessa->setInsertSql(QStringLiteral(
        "/*PRG# 7174*/\nINSERT INTO OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO\n"
        "  (ID_TABELA_PCP_REM_BENEFI, ID_TABELA_PCP, SEQUENCIAL_NOTA_SAIDA, USUARIO, DATA_CRIACAO)\n"
        "VALUES\n  (:ID_TABELA_PCP_REM_BENEFI, :ID_TABELA_PCP, :SEQUENCIAL_NOTA_SAIDA, :USUARIO, :DATA_CRIACAO)"));
    // The WHERE uses the OLD_ value of the key, so the stored row is found by the id it was read
    // with.
    upd_Remessa->setModifySql(QStringLiteral(
        "/*PRG# 7174*/\nUPDATE OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO SET\n"
        "  ID_TABELA_PCP = :ID_TABELA_PCP,\n  SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA,\n"
        "  USUARIO = :USUARIO,\n  DATA_CRIACAO = :DATA_CRIACAO\n"
        " WHERE ID_TABELA_PCP_REM_BENEFI = :OLD_ID_TABELA_PCP_REM_BENEFI"));
    upd_Remessa->setDeleteSql(QStringLiteral("/*PRG# 7174*/\nDELETE FROM OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO\n"
                                             " WHERE ID_TABELA_PCP_REM_BENEFI = :OLD_ID_TABELA_PCP_REM_BENEFI"));
    Q_Remessa->setUpdateObject(upd_Remessa);
    DS_Remessa = fonte(Q_Remessa, QStringLiteral("DS_Remessa"));
    // beforeInsert can refuse a new shipment before onNewRecord fills in its id and defaults.
    Q_Remessa->beforeInsert = [this](db::Query&) { Q_RemessaBeforeInsert(); };
    Q_Remessa->onNewRecord = [this](db::Query&) { Q_RemessaNewRecord(); };
    Q_Remessa->beforePost = [this](db::Query&) { Q_RemessaBeforePost(); };
    Q_Remessa->afterPost = [this](db::Query&) { Q_RemessaAfterPost(); };
    // Every open of the shipments reopens their items and reapplies the entity lock.
    Q_Remessa->afterOpen = [this](db::Query&) { Q_RemessaAfterOpen(); };

    // A plain query with no update object: shipment items are only shown, and their grid is
    // read-only.
    Q_RemessaItens = query(QStringLiteral("Q_RemessaItens"), QString::fromUtf8(SQL_REMESSA_ITENS));
    DS_RemessaItens = fonte(Q_RemessaItens, QStringLiteral("DS_RemessaItens"));

    Q_Retorno = query(QStringLiteral("Q_Retorno"), sqlRetorno());
    Q_Retorno->setCachedUpdates(true);
    upd_Retorno = new db::UpdateSql(this);
    upd_Retorno->setObjectName(QStringLiteral("upd_Retorno"));
    upd_Retorno->setUpdateMode(db::UpdateSql::UpdateMode::AsWritten);
    upd_Retorno->setInsertSql(QStringLiteral(
        "/*PRG# 7174*/\nINSERT INTO OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO\n"
        "  (ID_TABELA_PCP_RET_BENEFI, ID_TABELA_PCP, SEQUENCIAL_NOTA_ENTRADA, TIPO_RETORNO, USUARIO, DATA_CRIACAO)\n"
        "VALUES\n  (:ID_TABELA_PCP_RET_BENEFI, :ID_TABELA_PCP, :SEQUENCIAL_NOTA_ENTRADA, :TIPO_RETORNO, :USUARIO, "
        ":DATA_CRIACAO)"));
    upd_Retorno->setModifySql(QStringLiteral(
        "/*PRG# 7174*/\nUPDATE OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO SET\n"
        "  ID_TABELA_PCP = :ID_TABELA_PCP,\n  SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,\n"
        "  TIPO_RETORNO = :TIPO_RETORNO,\n  USUARIO = :USUARIO,\n  DATA_CRIACAO = :DATA_CRIACAO\n"
        " WHERE ID_TABELA_PCP_RET_BENEFI = :OLD_ID_TABELA_PCP_RET_BENEFI"));
    upd_Retorno->setDeleteSql(QStringLiteral("/*PRG# 7174*/\nDELETE FROM OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO\n"
                                             " WHERE ID_TABELA_PCP_RET_BENEFI = :OLD_ID_TABELA_PCP_RET_BENEFI"));
    Q_Retorno->setUpdateObject(upd_Retorno);
    DS_Retorno = fonte(Q_Retorno, QStringLiteral("DS_Retorno"));
    Q_Retorno->onNewRecord = [this](db::Query&) { Q_RetornoNewRecord(); };
    Q_Retorno->beforePost = [this](db::Query&) { Q_RetornoBeforePost(); };
    // true means a failed write puts the return back into edit. A delete calls gravaRetorno with
    // false.
    Q_Retorno->afterPost = [this](db::Query&) { gravaRetorno(true); };
    Q_Retorno->afterOpen = [this](db::Query&) { Q_RetornoAfterOpen(); };

    Q_RetornoItens = query(QStringLiteral("Q_RetornoItens"), QString::fromUtf8(SQL_RETORNO_ITENS));
    // Item edits are cached as well. upd_RetornoItens has only a modify statement, which writes
    // TIPO_RETORNO_PRODUCAO_EXTERNA alone, so inserts and deletes of items have no statement here.
    Q_RetornoItens->setCachedUpdates(true);
    upd_RetornoItens = new db::UpdateSql(this);
    upd_RetornoItens->setObjectName(QStringLiteral("upd_RetornoItens"));
    upd_RetornoItens->setModifySql(QStringLiteral(
        "/*PRG# 7174*/\nUPDATE OLVEN_NFE.ITEM_NOTA SET\n"
        "  TIPO_RETORNO_PRODUCAO_EXTERNA = :TIPO_RETORNO_PRODUCAO_EXTERNA\n WHERE ID_ITEM_NOTA = :OLD_ID_ITEM_NOTA"));
    Q_RetornoItens->setUpdateObject(upd_RetornoItens);
    DS_RetornoItens = fonte(Q_RetornoItens, QStringLiteral("DS_RetornoItens"));
    // Every posted change of a cost type is written and committed at once.
    Q_RetornoItens->afterPost = [this](db::Query&) { Q_RetornoItensAfterPost(); };
}

void TAbaBeneficiamentoExterno::criaControles()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);

    // The outside firm.
    pnlEntidadeTerceira = new QWidget(this);
    pnlEntidadeTerceira->setObjectName(QStringLiteral("pnlEntidadeTerceira"));
    // The panel's children are placed by fixed geometry rather than by a layout, so the panel
    // needs its own fixed height to keep them visible in the column.
    pnlEntidadeTerceira->setFixedHeight(28);
    lblEntidadeTerceira = new QLabel(pnlEntidadeTerceira);
    lblEntidadeTerceira->setObjectName(QStringLiteral("lblEntidadeTerceira"));
    lblEntidadeTerceira->setGeometry(0, 6, 105, 16);
    edtEntidadeTerceira = new ui::DBEdit(pnlEntidadeTerceira);
    edtEntidadeTerceira->setObjectName(QStringLiteral("edtEntidadeTerceira"));
    // Bound to the editor's order row: the entity code is stored with the order, not by this tab.
    edtEntidadeTerceira->setDataSource(f.DS_MainTable);
    edtEntidadeTerceira->setDataField(QStringLiteral("CODIGO_ENTIDADE_TERC"));
    edtEntidadeTerceira->setGeometry(110, 2, 70, 22);
    btnEntidadeTerceira = new ui::ToolButton(pnlEntidadeTerceira);
    btnEntidadeTerceira->setObjectName(QStringLiteral("btnEntidadeTerceira"));
    btnEntidadeTerceira->setText(QStringLiteral("..."));
    btnEntidadeTerceira->setGeometry(182, 2, 24, 22);
    txtEntidadeTerceira = new DBText(pnlEntidadeTerceira);
    txtEntidadeTerceira->setObjectName(QStringLiteral("txtEntidadeTerceira"));
    txtEntidadeTerceira->setDataSource(f.DS_MainTable);
    // Shows the name that edtEntidadeTerceiraExit copies into the order row after a valid code.
    txtEntidadeTerceira->setDataField(QStringLiteral("NOME_FANTASIA"));
    txtEntidadeTerceira->setGeometry(212, 4, 500, 18);
    txtEntidadeTerceira->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    v->addWidget(pnlEntidadeTerceira);

    splBeneficiamento = new QSplitter(Qt::Vertical, this);
    splBeneficiamento->setObjectName(QStringLiteral("splBeneficiamento"));
    // Stretch 1 lets the splitter take all the height below the entity panel.
    v->addWidget(splBeneficiamento, 1);

    // A group: the documents' grid with their items below it, the commands on the right.
    auto grupo = [this](const QString& nome, const QString& titulo, ui::GridView*& grade, const QString& nomeGrade,
                        ui::GridView*& itens, const QString& nomeItens, ui::ToolButton*& inclui,
                        const QString& nomeInclui, ui::ToolButton*& exclui, const QString& nomeExclui) {
        // Builds one group and returns its grids and buttons through the reference parameters, so
        // the shipment and return groups get the same shape.
        auto* g = new QGroupBox(titulo, splBeneficiamento);
        g->setObjectName(nome);
        auto* h = new QHBoxLayout(g);
        h->setContentsMargins(4, 4, 4, 4);
        auto* grades = new QSplitter(Qt::Vertical, g);
        grades->setObjectName(nome + QStringLiteral("_Grades"));
        grade = new ui::GridView(grades);
        grade->setObjectName(nomeGrade);
        itens = new ui::GridView(grades);
        itens->setObjectName(nomeItens);
        // The documents' grid and the items' grid share extra height 3 to 2 when the splitter
        // grows.
        grades->setStretchFactor(0, 3);
        grades->setStretchFactor(1, 2);
        h->addWidget(grades, 1);
        auto* comandos = new QWidget(g);
        comandos->setObjectName(nome + QStringLiteral("_Comandos"));
        auto* c = new QVBoxLayout(comandos);
        c->setContentsMargins(4, 0, 0, 0);
        c->setSpacing(2);
        // The stretch is added first so that comando inserts each button before it, keeping the
        // buttons at the top of the column.
        c->addStretch(1);
        inclui = comando(c, comandos, nomeInclui, QStringLiteral("Inclui Item"));
        exclui = comando(c, comandos, nomeExclui, QStringLiteral("Exclui Item"));
        h->addWidget(comandos);
        return g;
    };
    gbRemessa = grupo(QStringLiteral("gbRemessa"), QStringLiteral("Remessa"), cxGridRemessa, QStringLiteral("cxGridRemessa"),
                      cxGridRemessaItens, QStringLiteral("cxGridRemessaItens"), btnAdicionaRemessa,
                      QStringLiteral("btnAdicionaRemessa"), btnExcluiRemessa, QStringLiteral("btnExcluiRemessa"));
    gbRetorno = grupo(QStringLiteral("gbRetorno"), QStringLiteral("Retorno"), cxGridRetorno, QStringLiteral("cxGridRetorno"),
                      cxGridRetornoItens, QStringLiteral("cxGridRetornoItens"), btnAdicionaRetorno,
                      QStringLiteral("btnAdicionaRetorno"), btnExcluiRetorno, QStringLiteral("btnExcluiRetorno"));
    splBeneficiamento->addWidget(gbRemessa);
    splBeneficiamento->addWidget(gbRetorno);

    // Shipments: only "Documento" is typed in (through its button).
    cxGridRemessa->setDataSource(DS_Remessa);
    colunas(cxGridRemessa, {{"CODIGO", "Mod.", 60},
                            {"ESPECIE", "Esp.", 45},
                            {"SERIE", "Série", 40},
                            {"NOTA_SAIDA", "Documento", 90},
                            {"DESCRICAO_SITUACAO", "Situação", 80},
                            {"MODO", "Modo", 120},
                            {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria", 65},
                            {"CODIGO_CLIENTE", "Destinatário", 80},
                            {"RAZAO_SOCIAL", "Razão Social", 220},
                            {"DATA_EMISSAO", "Emissão", 80}});
    {
        db::QueryModel* m = cxGridRemessa->model();
        const int doc = m->columnOfField(QStringLiteral("NOTA_SAIDA"));
        // Only the document column is unlocked, and it is filled through its button's search. The
        // lambda captures doc by value, and kDestaque marks the cell to fill.
        m->setColumnReadOnly(doc, false);
        m->setButtonClick(doc, [this] { btnDocumentoRemessaClick(); });
        m->cellBackground = [doc](const db::RowView&, int c) { return c == doc ? kDestaque : QColor(); };
    }
    cxGridRemessaItens->setDataSource(DS_RemessaItens);
    cxGridRemessaItens->setReadOnly(true);
    colunas(cxGridRemessaItens, {{"CODIGO_MATERIAL", "Cód. Material", 90},
                                 {"NOME", "Descrição", 260},
                                 {"QUANTIDADE", "Quantidade", 90},
                                 {"UNIDADE_MEDIDA", "Und.", 45},
                                 {"CFOP", "CFOP", 55}});
    // Quantities are shown with grouping and two decimals.
    cxGridRemessaItens->model()->setColumnDisplayFormat(
        cxGridRemessaItens->model()->columnOfField(QStringLiteral("QUANTIDADE")), QStringLiteral(",0.00"));

    // Returns: "Documento" through its button, "Tipo Retorno" chosen from the return types.
    cxGridRetorno->setDataSource(DS_Retorno);
    colunas(cxGridRetorno, {{"CODIGO", "Mod.", 60},
                            {"ESPECIE", "Esp.", 45},
                            {"SERIE", "Série", 40},
                            {"NOTA_ENTRADA", "Documento", 90},
                            {"DESCRICAO_SITUACAO", "Situação", 80},
                            {"MODO", "Modo", 120},
                            {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria", 65},
                            {"CODIGO_FORNECEDOR", "Remetente", 80},
                            {"RAZAO_SOCIAL", "Razão Social", 220},
                            {"DATA_EMISSAO", "Emissão", 80},
                            {"DATA_ENTRADA", "Entrada", 80},
                            {"TIPO_RETORNO", "Tipo Retorno", 100}});
    {
        db::QueryModel* m = cxGridRetorno->model();
        const int doc = m->columnOfField(QStringLiteral("NOTA_ENTRADA"));
        const int tipo = m->columnOfField(QStringLiteral("TIPO_RETORNO"));
        m->setColumnReadOnly(doc, false);
        m->setButtonClick(doc, [this] { btnDocumentoRetornoClick(); });
        m->setColumnReadOnly(tipo, false);
        // With post at once, a chosen return type posts the row at once, which runs
        // Q_RetornoBeforePost and, on success, gravaRetorno.
        m->setPostAtOnce(tipo, true);
        m->cellBackground = [doc, tipo](const db::RowView&, int c) {
            return c == doc || c == tipo ? kDestaque : QColor();
        };
    }
    cxGridRetornoItens->setDataSource(DS_RetornoItens);
    colunas(cxGridRetornoItens, {{"CODIGO_MATERIAL", "Cód. Material", 90},
                                 {"NOME", "Descrição", 260},
                                 {"QUANTIDADE", "Quantidade", 90},
                                 {"UNIDADE_MEDIDA", "Und.", 45},
                                 {"CFOP", "CFOP", 55},
                                 {"TIPO_RETORNO_PRODUCAO_EXTERNA", "Tipo Custo", 110}});
    {
        db::QueryModel* m = cxGridRetornoItens->model();
        m->setColumnDisplayFormat(m->columnOfField(QStringLiteral("QUANTIDADE")), QStringLiteral(",0.00"));
        const int custo = m->columnOfField(QStringLiteral("TIPO_RETORNO_PRODUCAO_EXTERNA"));
        m->setColumnReadOnly(custo, false);
        // With post at once, a chosen cost type posts the item at once, and
        // Q_RetornoItensAfterPost writes it.
        m->setPostAtOnce(custo, true);
    }

    // Each document expands into its items; the returned items' cost type is chosen there.
    cxGridRemessa->setDetailLevel(cxGridRemessaItens, QStringLiteral("SEQUENCIAL_NOTA_SAIDA"),
                                  QStringLiteral("SEQUENCIAL_NOTA_SAIDA"));
    // Detail rows are matched by SEQUENCIAL_NOTA_ENTRADA in both sets, which is why the item query
    // selects it.
    cxGridRetorno->setDetailLevel(cxGridRetornoItens, QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
                                  QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));

    // Leaving the code box validates the code and fills the name. A code that no entity has aborts
    // from there.
    edtEntidadeTerceira->onExit = [this](QWidget*) { edtEntidadeTerceiraExit(); };
    SearchKey::bind(edtEntidadeTerceira, btnEntidadeTerceira);
    ui::connect(btnEntidadeTerceira, &QAbstractButton::clicked, this, &TAbaBeneficiamentoExterno::btnEntidadeTerceiraClick);
    ui::connect(btnAdicionaRemessa, &QAbstractButton::clicked, this, &TAbaBeneficiamentoExterno::btnAdicionaRemessaClick);
    ui::connect(btnExcluiRemessa, &QAbstractButton::clicked, this, &TAbaBeneficiamentoExterno::btnExcluiRemessaClick);
    ui::connect(btnAdicionaRetorno, &QAbstractButton::clicked, this, &TAbaBeneficiamentoExterno::btnAdicionaRetornoClick);
    ui::connect(btnExcluiRetorno, &QAbstractButton::clicked, this, &TAbaBeneficiamentoExterno::btnExcluiRetornoClick);
}

void TAbaBeneficiamentoExterno::traduz()
{
    // Every text is given as a Portuguese, Spanish and English triple. translate(), called from
    // Criada, applies the current language.
    siLang_TabBeneficiamento = new ui::Translator(this);
    siLang_TabBeneficiamento->setObjectName(QStringLiteral("siLang_TabBeneficiamento"));
    ui::Translator* tr = siLang_TabBeneficiamento;
    tr->caption(lblEntidadeTerceira, {"Entidade Terceira", "Entidad Tercera", "Outside Entity"});
    tr->caption(gbRemessa, {"Remessa", "Envío", "Shipment"});
    tr->caption(gbRetorno, {"Retorno", "Retorno", "Return"});
    for (ui::ToolButton* b : {btnAdicionaRemessa, btnAdicionaRetorno}) tr->caption(b, {"Inclui Item", "Agrega Ítem", "Add Item"});
    for (ui::ToolButton* b : {btnExcluiRemessa, btnExcluiRetorno}) tr->caption(b, {"Exclui Item", "Borra Ítem", "Delete Item"});
    // The messages are stored under keys that the handlers read back with str(), so a key here
    // must match its str() call exactly.
    tr->string(QStringLiteral("EntidadeNaoCadastrada"),
               {"Entidade não cadastrada como Fornecedor ou Cliente!", "¡Entidad no registrada como Proveedor o Cliente!",
                "Entity not registered as Supplier or Client!"});
    tr->string(QStringLiteral("InformeEntidade"),
               {"É Necessário informar a entidade de terceiro!", "¡Es Necesario informar la entidad de tercero!",
                "The outside entity must be entered!"});
    tr->string(QStringLiteral("InformeNotaSaida"),
               {"É necessario informar a Nota de Saída.", "Es necesario informar la Nota de Salida.",
                "The Exit Document must be entered."});
    tr->string(QStringLiteral("NotaJaLancada"),
               {"Atenção! Esta nota já esta lançada para esta O.P!", "¡Atención! ¡Esta nota ya está lanzada para esta O.P!",
                "Attention! This document is already entered for this P.O!"});
    tr->string(QStringLiteral("InformeRemessas"),
               {"É Necessário Informar as Notas de Remessa!", "¡Es Necesario Informar las Notas de Envío!",
                "The Shipment Documents must be entered!"});
    tr->string(QStringLiteral("InformeNotaEntrada"),
               {"É necessario informar a Nota de Entrada.", "Es necesario informar la Nota de Entrada.",
                "The Entry Document must be entered."});
    tr->string(QStringLiteral("InformeTipoRetorno"),
               {"É necessario informar o Tipo de Retorno", "Es necesario informar el Tipo de Retorno",
                "The Return Type must be entered"});
    // Each entry names a grid and a field. When translation runs, the caption goes to the column
    // columnOfField finds for that field, so the order of the list does not matter.
    const struct {
        ui::GridView* grade;
        const char* campo;
        const char* textos[3];
    } titulos[] = {
        {cxGridRemessa, "CODIGO", {"Mod.", "Mod.", "Mod."}},
        {cxGridRemessa, "ESPECIE", {"Esp.", "Esp.", "Kind"}},
        {cxGridRemessa, "SERIE", {"Série", "Serie", "Series"}},
        {cxGridRemessa, "NOTA_SAIDA", {"Documento", "Documento", "Document"}},
        {cxGridRemessa, "DESCRICAO_SITUACAO", {"Situação", "Situación", "Situation"}},
        {cxGridRemessa, "MODO", {"Modo", "Modo", "Mode"}},
        {cxGridRemessa, "SEQUENCIAL_CATEGORIA_PEDIDO", {"Categoria", "Categoría", "Category"}},
        {cxGridRemessa, "CODIGO_CLIENTE", {"Destinatário", "Destinatario", "Addressee"}},
        {cxGridRemessa, "RAZAO_SOCIAL", {"Razão Social", "Razón Social", "Company Name"}},
        {cxGridRemessa, "DATA_EMISSAO", {"Emissão", "Emisión", "Issued"}},
        {cxGridRetorno, "CODIGO", {"Mod.", "Mod.", "Mod."}},
        {cxGridRetorno, "ESPECIE", {"Esp.", "Esp.", "Kind"}},
        {cxGridRetorno, "SERIE", {"Série", "Serie", "Series"}},
        {cxGridRetorno, "NOTA_ENTRADA", {"Documento", "Documento", "Document"}},
        {cxGridRetorno, "DESCRICAO_SITUACAO", {"Situação", "Situación", "Situation"}},
        {cxGridRetorno, "MODO", {"Modo", "Modo", "Mode"}},
        {cxGridRetorno, "SEQUENCIAL_CATEGORIA_ENTRADA", {"Categoria", "Categoría", "Category"}},
        {cxGridRetorno, "CODIGO_FORNECEDOR", {"Remetente", "Remitente", "Sender"}},
        {cxGridRetorno, "RAZAO_SOCIAL", {"Razão Social", "Razón Social", "Company Name"}},
        {cxGridRetorno, "DATA_EMISSAO", {"Emissão", "Emisión", "Issued"}},
        {cxGridRetorno, "DATA_ENTRADA", {"Entrada", "Entrada", "Entry"}},
        {cxGridRetorno, "TIPO_RETORNO", {"Tipo Retorno", "Tipo Retorno", "Return Type"}},
        {cxGridRemessaItens, "CODIGO_MATERIAL", {"Cód. Material", "Cód. Material", "Material Code"}},
        {cxGridRemessaItens, "NOME", {"Descrição", "Descripción", "Description"}},
        {cxGridRemessaItens, "QUANTIDADE", {"Quantidade", "Cantidad", "Quantity"}},
        {cxGridRemessaItens, "UNIDADE_MEDIDA", {"Und.", "Und.", "Unit"}},
        {cxGridRetornoItens, "CODIGO_MATERIAL", {"Cód. Material", "Cód. Material", "Material Code"}},
        {cxGridRetornoItens, "NOME", {"Descrição", "Descripción", "Description"}},
        {cxGridRetornoItens, "QUANTIDADE", {"Quantidade", "Cantidad", "Quantity"}},
        {cxGridRetornoItens, "UNIDADE_MEDIDA", {"Und.", "Und.", "Unit"}},
        {cxGridRetornoItens, "TIPO_RETORNO_PRODUCAO_EXTERNA", {"Tipo Custo", "Tipo Costo", "Cost Type"}},
    };
    // The grid pointer and field name are copied into the lambda, because it runs after this
    // loop's variables are gone.
    for (const auto& t : titulos) {
        ui::GridView* g = t.grade;
        const QString campo = QString::fromLatin1(t.campo);
        tr->custom({t.textos[0], t.textos[1], t.textos[2]},
                   [g, campo](const QString& s) { g->model()->setColumnCaption(g->model()->columnOfField(campo), s); });
    }
}

// ---- hooks -----------------------------------------------------------------------------------------

void TAbaBeneficiamentoExterno::Criada()
{
    // "Tipo Retorno" and "Tipo Custo" show the editor's fixed lists.
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // The editor's Q_TipoRetorno and Q_TipoCusto exist only once its construction ends, so the
    // lookups are set here and not in criaControles.
    db::QueryModel* m = cxGridRetorno->model();
    m->setLookup(m->columnOfField(QStringLiteral("TIPO_RETORNO")), f.Q_TipoRetorno, QStringLiteral("CODIGO"),
                 QStringLiteral("DESCRICAO"));
    m = cxGridRetornoItens->model();
    m->setLookup(m->columnOfField(QStringLiteral("TIPO_RETORNO_PRODUCAO_EXTERNA")), f.Q_TipoCusto, QStringLiteral("CODIGO"),
                 QStringLiteral("DESCRICAO"));
    // traduz only registers the texts. They are applied here, once the editor is complete.
    siLang_TabBeneficiamento->translate();
}

void TAbaBeneficiamentoExterno::AbreDados()
{
    // Read from the order row the editor shows. They are null when there is no row, so the sets
    // open empty.
    const db::Variant ordemId = ordem(QStringLiteral("ID_TABELA_PCP"));
    const db::Variant empresa = ordem(QStringLiteral("CODIGO_EMPRESA"));
    // Returns are opened before shipments. Each open fires its afterOpen, which reopens that set's
    // items, and for shipments it also reapplies the entity lock.
    for (db::Query* q : {Q_Retorno, Q_Remessa}) {
        q->close();
        q->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordemId);
        q->paramByName(QStringLiteral("codigo_empresa")).setValue(empresa);
        q->open();
    }
}

void TAbaBeneficiamentoExterno::SituacaoAplicada(bool livre)
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // The buttons go through the editor's HabilitaComando rather than a direct setEnabled.
    for (QObject* c : std::initializer_list<QObject*>{btnAdicionaRemessa, btnExcluiRemessa, btnAdicionaRetorno, btnExcluiRetorno})
        f.HabilitaComando(c, livre);
    // cxGridRemessaItens is left out: it was made read-only for good in criaControles.
    for (ui::GridView* g : {cxGridRemessa, cxGridRetorno, cxGridRetornoItens}) g->setReadOnly(!livre);
}

void TAbaBeneficiamentoExterno::Fechando()
{
    PostaPendentes();
}

void TAbaBeneficiamentoExterno::PostaPendentes()
{
    // The items first: a return stored reads them again.
    posta(Q_RetornoItens);
    // A post that fails its checks throws ui::Abort, and the posts after it do not run.
    posta(Q_Remessa);
    posta(Q_Retorno);
}

// Posts a pending cost-type edit first so the scan sees it. The first row with an empty cost type
// becomes the current one and false is returned. setRecNo is 1-based, so row 0 becomes record 1. A
// closed set counts as filled.
bool TAbaBeneficiamentoExterno::TipoCustoRetornoPreenchido()
{
    posta(Q_RetornoItens);
    if (!Q_RetornoItens->active()) return true;
    for (int r = 0; r < Q_RetornoItens->rowCount(); ++r) {
        const int campo = Q_RetornoItens->fieldIndex(QStringLiteral("TIPO_RETORNO_PRODUCAO_EXTERNA"));
        if (Q_RetornoItens->valueAt(r, campo).isNullOrEmpty()) {
            Q_RetornoItens->setRecNo(r + 1);
            return false;
        }
    }
    return true;
}

// ---- helpers -----------------------------------------------------------------------------------------

bool TAbaBeneficiamentoExterno::editando(const db::Query* q)
{
    // Edit and Insert are the states in which a row holds unposted changes.
    return q->state() == State::Edit || q->state() == State::Insert;
}

bool TAbaBeneficiamentoExterno::posta(db::Query* q)
{
    // Returns whether a post happened, so a caller can put the row back into edit with posta(q)
    // followed by q->edit(). A post refused by a beforePost check throws ui::Abort instead of
    // returning.
    if (!editando(q)) return false;
    q->post();
    return true;
}

void TAbaBeneficiamentoExterno::abreItens(db::Query* q)
{
    q->close();
    // The order id is read from the order row on every call, so the items follow the order shown.
    q->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    q->open();
}

void TAbaBeneficiamentoExterno::erro(const QString& texto)
{
    ui::MessageBox(texto, QString::fromUtf8(kTitulo), ui::MsgType::Error, ui::Button::Ok);
    // Throwing after the message stops the post or action that called erro.
    throw ui::Abort();
}

void TAbaBeneficiamentoExterno::gravaOrdem()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // Nothing to store when the order is not being edited.
    if (!f.editando()) return;
    db::Query* m = f.MainTable;
    m->post();
    // The list writes its row when it is posted; a row posted elsewhere is written here.
    if (m->cachedUpdates() && m->updatesPending() && !m->database().inTransaction()) {
        m->applyUpdates();
        m->commitUpdates();
    }
    // Back into edit, so the order stays editable after a shipment or return is added.
    m->edit();
}

// ---- the outside firm ------------------------------------------------------------------------------

void TAbaBeneficiamentoExterno::edtEntidadeTerceiraExit()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    if (!f.editando()) return;
    db::Field& codigo = f.MainTable->fieldByName(QStringLiteral("CODIGO_ENTIDADE_TERC"));
    // A code of 0 or blank leaves the name as it is. A code that no entity has shows a warning,
    // puts focus back in the box and aborts.
    if (numero(codigo.value()) == 0) return;
    const db::Result r = f.MainTable->database().exec(QString::fromUtf8(SQL_NOME_ENTIDADE),
                                                      {{QStringLiteral("codigo_entidade"), codigo.value()}});
    if (r.rowCount() == 0) {
        ui::MessageDlg(siLang_TabBeneficiamento->str(QStringLiteral("EntidadeNaoCadastrada")), ui::MsgType::Warning);
        edtEntidadeTerceira->setFocus();
        throw ui::Abort();
    }
    // The first column of the lookup, the entity's name, goes into NOME_FANTASIA.
    f.MainTable->fieldByName(QStringLiteral("NOME_FANTASIA")).setValue(r.value(0, 0));
}

void TAbaBeneficiamentoExterno::btnEntidadeTerceiraClick()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    edtEntidadeTerceira->setFocus();
    db::Variant escolhida;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ENTIDADE), 1, escolhida, {}, pgWordSearch, 3, 2);
    // A search closed without a choice leaves escolhida null, and nothing changes.
    if (escolhida.isNull()) return;
    // The order goes into edit so the code can be set. The code is then validated exactly like a
    // typed one.
    if (!f.editando()) f.MainTable->edit();
    f.MainTable->fieldByName(QStringLiteral("CODIGO_ENTIDADE_TERC")).setValue(escolhida);
    edtEntidadeTerceiraExit();
}

void TAbaBeneficiamentoExterno::AplicaTravaEntidade()
{
    // The firm is locked as soon as the shipment set has a row, because shipments are searched by
    // that firm's entity. It is unlocked again when the last shipment is deleted, or when the set
    // is closed.
    const bool travada = Q_Remessa->active() && Q_Remessa->recordCount() > 0;
    edtEntidadeTerceira->setReadOnly(travada);
    edtEntidadeTerceira->setStyleSheet(travada ? QStringLiteral("background-color: palette(button);")
                                               : QStringLiteral("background-color: palette(base);"));
    btnEntidadeTerceira->setEnabled(!travada);
}

// ---- shipments -------------------------------------------------------------------------------------

void TAbaBeneficiamentoExterno::btnAdicionaRemessaClick()
{
    // Posts the order first, and writes it when no transaction holds it, before touching the
    // links.
    gravaOrdem();
    try {
        posta(Q_Remessa);
    } catch (const ui::Abort&) {
        // Its refusal was shown: adding ends here.
        return;
    }
    // A return being edited is posted, which stores it through its afterPost, and put back into
    // edit before the new shipment row is appended.
    if (posta(Q_Retorno)) Q_Retorno->edit();
    // append runs Q_RemessaBeforeInsert (the entity check) and then Q_RemessaNewRecord.
    Q_Remessa->append();
}

void TAbaBeneficiamentoExterno::Q_RemessaBeforeInsert()
{
    // Without an outside firm on the order no shipment can be added. The warning is shown and the
    // append is aborted.
    if (numero(ordem(QStringLiteral("CODIGO_ENTIDADE_TERC"))) == 0) {
        ui::MessageDlg(siLang_TabBeneficiamento->str(QStringLiteral("InformeEntidade")), ui::MsgType::Warning);
        throw ui::Abort();
    }
}

void TAbaBeneficiamentoExterno::Q_RemessaNewRecord()
{
    Q_Remessa->fieldByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    // The link id comes from the database sequence as soon as the row is created, before any
    // document is chosen.
    Q_Remessa->fieldByName(QStringLiteral("ID_TABELA_PCP_REM_BENEFI"))
        .setValue(ProximoSequencial(QStringLiteral("OLVEN_PCP.SQ_TABELA_PCP_REM_BENEF")));
    // Creation date at midnight of today's local date: a row created at 14:32 is stored with
    // 00:00.
    Q_Remessa->fieldByName(QStringLiteral("DATA_CRIACAO")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    Q_Remessa->fieldByName(QStringLiteral("USUARIO")).setValue(UsuarioAtual());
}

void TAbaBeneficiamentoExterno::btnDocumentoRemessaClick()
{
    db::Variant escolhida;
    // The search lists only the authorized external-processing exit documents of the order's
    // outside entity and company.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_SAIDA), 4, escolhida, {}, pgWordSearch, 3, 1,
                            {{QStringLiteral("id_entidade"), ordem(QStringLiteral("ID_ENTIDADE_TERCEIRA"))},
                             {QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))}});
    if (escolhida.isNull()) return;
    NotaSaidaEscolhida(escolhida);
}

void TAbaBeneficiamentoExterno::NotaSaidaEscolhida(const db::Variant& chave)
{
    // The chosen document goes into the shipment being edited. If none is being edited, it starts
    // a first row when the set is empty, or edits the current row.
    if (!editando(Q_Remessa)) {
        if (Q_Remessa->isEmpty()) Q_Remessa->append();
        else Q_Remessa->edit();
    }
    Q_Remessa->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setValue(chave);
    const db::Result r = Q_Remessa->database().exec(sqlNotaSaida(), {{QStringLiteral("sequencial_nota_saida"), chave}});
    for (const char* nome : {"CODIGO", "ESPECIE", "SERIE", "NOTA_SAIDA", "SITUACAO", "DESCRICAO_SITUACAO",
                             "SEQUENCIAL_CATEGORIA_PEDIDO", "CODIGO_CLIENTE", "RAZAO_SOCIAL", "DATA_EMISSAO", "DATA_SAIDA",
                             "MODO", "ID_ENTIDADE_CLIENTE"}) {
        const QString campo = QString::fromLatin1(nome);
        // If the document is not found, every column is blanked instead of keeping the previous
        // document's values.
        Q_Remessa->fieldByName(campo).setValue(r.rowCount() > 0 ? r.value(0, campo) : db::Variant());
    }
    // The post stores the link at once: beforePost checks it and afterPost writes it. The edit
    // afterwards leaves the row open again.
    Q_Remessa->post();
    Q_Remessa->edit();
}

void TAbaBeneficiamentoExterno::Q_RemessaBeforePost()
{
    const db::Field& nota = Q_Remessa->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"));
    if (nota.value().isNullOrEmpty()) erro(siLang_TabBeneficiamento->str(QStringLiteral("InformeNotaSaida")));
    // An insert is always checked. An edit is checked only when the document, reduced by
    // Field::plainText on both sides, differs from the one read, so a re-post of an unchanged link
    // skips the query.
    const bool mudou = Q_Remessa->state() == State::Insert || db::Field::plainText(nota.oldValue()) != db::Field::plainText(nota.value());
    if (!mudou) return;
    const db::Result r = Q_Remessa->database().exec(
        QString::fromUtf8(SQL_NOTA_JA_LANCADA),
        {{QStringLiteral("id_tabela_pcp"), Q_Remessa->fieldByName(QStringLiteral("ID_TABELA_PCP")).value()},
         {QStringLiteral("sequencial_nota_saida"), nota.value()},
         {QStringLiteral("id_tabela_pcp_rem_benefi"), Q_Remessa->fieldByName(QStringLiteral("ID_TABELA_PCP_REM_BENEFI")).value()}});
    // Any row found means this order already has that document, so the post is aborted.
    if (r.rowCount() > 0) {
        ui::MessageDlg(siLang_TabBeneficiamento->str(QStringLiteral("NotaJaLancada")), ui::MsgType::Warning);
        throw ui::Abort();
    }
}

void TAbaBeneficiamentoExterno::Q_RemessaAfterPost()
{
    try {
        Q_Remessa->applyUpdates();
    } catch (...) {
        // Nothing was written: the shipment goes back into edit with what was entered.
        try {
            Q_Remessa->edit();
        } catch (...) {
        }
        throw;
    }
    // Reached only when applyUpdates succeeded, since a failure has already been rethrown.
    Q_Remessa->commitUpdates();
    // The first shipment stored locks the outside firm.
    AplicaTravaEntidade();
    // Items are reopened so the new document's items appear under it.
    abreItens(Q_RemessaItens);
}

void TAbaBeneficiamentoExterno::btnExcluiRemessaClick()
{
    if (!Q_Remessa->active() || Q_Remessa->isEmpty()) return;
    if (Q_Remessa->state() == State::Insert) {
        // A row never stored is only dropped. A stored row is deleted and the delete is written at
        // once.
        Q_Remessa->cancel();
    } else {
        Q_Remessa->deleteRecord();
        Q_Remessa->applyUpdates();
        Q_Remessa->commitUpdates();
    }
    // The set is reopened in both cases so the grid matches the database. Its afterOpen reopens
    // the items and applies the lock again.
    Q_Remessa->close();
    Q_Remessa->open();
    AplicaTravaEntidade();
}

void TAbaBeneficiamentoExterno::Q_RemessaAfterOpen()
{
    abreItens(Q_RemessaItens);
    // Each reopen leaves the current document collapsed, with its items hidden until it is
    // expanded.
    cxGridRemessa->collapseFocusedRow();
    AplicaTravaEntidade();
}

// ---- returns ---------------------------------------------------------------------------------------

void TAbaBeneficiamentoExterno::btnAdicionaRetornoClick()
{
    gravaOrdem();
    // A shipment being edited is posted first, so a shipment just chosen counts in the check
    // below.
    posta(Q_Remessa);
    // Returns need at least one stored shipment, because the entry search takes its firm from the
    // current shipment.
    if (!Q_Remessa->active() || Q_Remessa->recordCount() == 0) {
        ui::MessageDlg(siLang_TabBeneficiamento->str(QStringLiteral("InformeRemessas")), ui::MsgType::Warning);
        throw ui::Abort();
    }
    try {
        posta(Q_Retorno);
    } catch (const ui::Abort&) {
        return;
    }
    Q_Retorno->append();
}

void TAbaBeneficiamentoExterno::Q_RetornoNewRecord()
{
    Q_Retorno->fieldByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    // The link id comes from the return sequence, as shipments take theirs from the shipment
    // sequence.
    Q_Retorno->fieldByName(QStringLiteral("ID_TABELA_PCP_RET_BENEFI"))
        .setValue(ProximoSequencial(QStringLiteral("OLVEN_PCP.SQ_TABELA_PCP_RET_BENEF")));
    Q_Retorno->fieldByName(QStringLiteral("DATA_CRIACAO")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    Q_Retorno->fieldByName(QStringLiteral("USUARIO")).setValue(UsuarioAtual());
}

void TAbaBeneficiamentoExterno::btnDocumentoRetornoClick()
{
    // A shipment being edited is posted and put back into edit, so the entity read next is the
    // stored one.
    if (posta(Q_Remessa)) Q_Remessa->edit();
    // The entry search uses the client entity of the current shipment. If there is no shipment, or
    // it has no entity, the user is told to enter shipments and the action aborts.
    const db::Variant entidade = Q_Remessa->active() && !Q_Remessa->isEmpty()
                                     ? Q_Remessa->fieldByName(QStringLiteral("ID_ENTIDADE_CLIENTE")).value()
                                     : db::Variant();
    if (entidade.isNullOrEmpty()) {
        ui::MessageDlg(siLang_TabBeneficiamento->str(QStringLiteral("InformeRemessas")), ui::MsgType::Warning);
        throw ui::Abort();
    }
    db::Variant escolhida;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ENTRADA), 4, escolhida, {}, pgWordSearch, 3, 1,
                            {{QStringLiteral("id_entidade"), entidade},
                             {QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))}});
    if (!editando(Q_Retorno)) {
        if (Q_Retorno->isEmpty()) Q_Retorno->append();
        else Q_Retorno->edit();
    }
    // A search closed without a choice changes no field.
    if (escolhida.isNull()) return;
    NotaEntradaEscolhida(escolhida);
}

void TAbaBeneficiamentoExterno::NotaEntradaEscolhida(const db::Variant& chave)
{
    if (!editando(Q_Retorno)) {
        if (Q_Retorno->isEmpty()) Q_Retorno->append();
        else Q_Retorno->edit();
    }
    // No post here: Q_RetornoBeforePost also requires TIPO_RETORNO, so the row stays in edit until
    // it is posted with a return type.
    Q_Retorno->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(chave);
    const db::Result r = Q_Retorno->database().exec(sqlNotaEntrada(), {{QStringLiteral("sequencial_nota_entrada"), chave}});
    for (const char* nome : {"CODIGO", "ESPECIE", "SERIE", "NOTA_ENTRADA", "SITUACAO", "SEQUENCIAL_CATEGORIA_ENTRADA",
                             "CODIGO_FORNECEDOR", "RAZAO_SOCIAL", "DATA_EMISSAO", "DATA_ENTRADA", "MODO",
                             "DESCRICAO_SITUACAO"}) {
        const QString campo = QString::fromLatin1(nome);
        // If the document is not found, the copied columns are blanked.
        Q_Retorno->fieldByName(campo).setValue(r.rowCount() > 0 ? r.value(0, campo) : db::Variant());
    }
}

void TAbaBeneficiamentoExterno::Q_RetornoBeforePost()
{
    // The document is checked before the type: a row with a document but no type stops with
    // InformeTipoRetorno.
    if (Q_Retorno->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value().isNullOrEmpty())
        erro(siLang_TabBeneficiamento->str(QStringLiteral("InformeNotaEntrada")));
    if (Q_Retorno->fieldByName(QStringLiteral("TIPO_RETORNO")).value().isNullOrEmpty())
        erro(siLang_TabBeneficiamento->str(QStringLiteral("InformeTipoRetorno")));
}

void TAbaBeneficiamentoExterno::gravaRetorno(bool postado)
{
    db::Database& d = Q_Retorno->database();
    // Opens its own transaction only when none is running. Under an outer transaction the caller
    // commits, and the cached updates are not committed here.
    const bool propria = !d.inTransaction();
    if (propria) d.startTransaction();
    try {
        Q_Retorno->applyUpdates();
        // Runs after the link is written and in the same transaction, so items of linked documents
        // that have no cost type become 'MP'. It also runs after a delete.
        d.exec(QString::fromUtf8(SQL_CLASSIFICA_MP), {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}});
        if (propria) d.commit();
    } catch (...) {
        try {
            // Only a transaction this call started is rolled back. Failures during the rollback
            // are swallowed so that the original error is the one rethrown.
            if (propria && d.inTransaction()) d.rollback();
        } catch (...) {
        }
        // Neither the link nor the classification was written: a return being stored goes back
        // into edit with what was entered.
        try {
            // After a failed delete (postado false) the row is not put back into edit.
            if (postado) Q_Retorno->edit();
        } catch (...) {
        }
        throw;
    }
    if (propria) Q_Retorno->commitUpdates();
    // Items are reopened to show the classification just written.
    abreItens(Q_RetornoItens);
}

void TAbaBeneficiamentoExterno::btnExcluiRetornoClick()
{
    if (!Q_Retorno->active() || Q_Retorno->isEmpty()) return;
    if (Q_Retorno->state() == State::Insert) {
        Q_Retorno->cancel();
        // A row never stored is only dropped, and nothing is written.
        return;
    }
    Q_Retorno->deleteRecord();
    // false means a failed delete does not put the row into edit.
    gravaRetorno(false);
}

void TAbaBeneficiamentoExterno::Q_RetornoAfterOpen()
{
    abreItens(Q_RetornoItens);
    cxGridRetorno->collapseFocusedRow();
}

void TAbaBeneficiamentoExterno::Q_RetornoItensAfterPost()
{
    // Each cost-type change is written and committed as soon as it is posted. If the apply fails,
    // it throws before commitUpdates.
    Q_RetornoItens->applyUpdates();
    Q_RetornoItens->commitUpdates();
}

} // namespace pcp

/*
 * Builds the reclassification document for one order and posts it to the integration service.
 * Post_Reclassificacao builds a TConexao on the shared connection and asks documentoAEnviar
 * whether anything is to be sent: the resource must be enabled and the order must have a heading
 * of the requested type. Only then does it look up the service name and call RequestJson.
 * montaDocumento runs the heading query and the item query with the same two parameters, so the
 * type decides which branch of each UNION ALL can return rows. Any std::exception raised along the
 * way becomes the returned text instead of propagating.
 */
#include "webhooks/reclassificacao.h"

#include "webhooks/conexao.h"
#include "webhooks/ordem_producao.h"

namespace pcp {

namespace {

// Used both for the enabled check and for the service-name lookup, so both always refer to the
// same API and resource.
const QString kApi = QStringLiteral("BrivantaWebhooks");
const QString kRecurso = QStringLiteral("Reclassificacao");

// Heading: "OP" for a reclassification order whose raw material (of a material with an EFD item
// type) became items with entry lots; "EP" for an order whose deboning weighings weighed the
// parent product of a composition.
const char* const kCabecalho =
    "SELECT codigo_empresa, data, documento FROM ("
    " SELECT t.codigo_empresa, t.data_criacao AS data, 'OP' || t.id_tabela_pcp AS documento"
    "   FROM olven_pcp.tabela_pcp t"
    "  WHERE t.id_tabela_pcp = :id_reclassificacao AND CAST(:tipo AS varchar) = 'OP' AND t.operacao = 'C'"
    "    AND EXISTS (SELECT 1 FROM olven_pcp.ordem_producao op"
    "                  JOIN olven_ven.produto po ON po.sequencial_produto = op.sequencial_produto"
    "                  JOIN olven_mat.material m ON m.codigo_material = po.codigo_material"
    "                  JOIN olven_fis.tipo_item_efd efd ON efd.codigo_tipo_item_efd = m.codigo_tipo_item_efd"
    "                  JOIN olven_pcp.item_tabela_pcp i ON i.id_tabela_pcp = op.id_tabela_pcp"
    "                 WHERE op.id_tabela_pcp = t.id_tabela_pcp"
    "                   AND EXISTS (SELECT 1 FROM olven_pcp.lote_entrada le"
    "                                WHERE le.id_tabela_pcp = t.id_tabela_pcp"
    "                                  AND le.sequencial_produto = i.sequencial_produto))"
    " UNION ALL"
    " SELECT t.codigo_empresa, t.data_criacao, 'EP' || t.id_tabela_pcp"
    "   FROM olven_pcp.tabela_pcp t"
    "  WHERE t.id_tabela_pcp = :id_reclassificacao AND CAST(:tipo AS varchar) = 'EP'"
    "    AND EXISTS (SELECT 1 FROM olven_pcp.ordem_producao op"
    "                  JOIN olven_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao"
    "                  JOIN olven_ven.composicao c ON c.sequencial_produto = pd.sequencial_produto"
    "                 WHERE op.id_tabela_pcp = t.id_tabela_pcp)"
    ") h ORDER BY data, documento";

// Items: origin product to destination product in one warehouse.
const char* const kItens =
    "SELECT codigo_produto_origem, codigo_almoxarifado_origem, id_endereco_origem, codigo_produto_destino,"
    "       codigo_almoxarifado_destino, id_endereco_destino, quantidade, peso FROM ("
    // "OP": raw material allocated (origin) against the items made (destination) and their lots
    " SELECT po.codigo_produto AS codigo_produto_origem, le.codigo_almoxarifado AS codigo_almoxarifado_origem,"
    "        ' ' AS id_endereco_origem, pd.codigo_produto AS codigo_produto_destino,"
    "        le.codigo_almoxarifado AS codigo_almoxarifado_destino, ' ' AS id_endereco_destino,"
    "        count(*) AS quantidade, sum(le.peso) AS peso"
    "   FROM olven_pcp.ordem_producao op"
    "   JOIN olven_ven.produto po ON po.sequencial_produto = op.sequencial_produto"
    "   JOIN olven_mat.material m ON m.codigo_material = po.codigo_material"
    "   JOIN olven_fis.tipo_item_efd efd ON efd.codigo_tipo_item_efd = m.codigo_tipo_item_efd"
    "   JOIN olven_pcp.item_tabela_pcp i ON i.id_tabela_pcp = op.id_tabela_pcp"
    "   JOIN olven_ven.produto pd ON pd.sequencial_produto = i.sequencial_produto"
    "   JOIN olven_pcp.lote_entrada le"
    "        ON le.id_tabela_pcp = op.id_tabela_pcp AND le.sequencial_produto = i.sequencial_produto"
    "  WHERE op.id_tabela_pcp = :id_reclassificacao AND CAST(:tipo AS varchar) = 'OP'"
    "  GROUP BY po.codigo_produto, pd.codigo_produto, le.codigo_almoxarifado"
    " UNION ALL"
    // "EP": reclassification exits of a composition's components, tied to the weighings of its parent
    " SELECT CAST(pf.codigo_material AS varchar), pp.codigo_almoxarifado, ' ', pp.codigo_produto,"
    "        pp.codigo_almoxarifado, ' ', count(*), sum(pd.peso)"
    "   FROM olven_ven.conta_corrente_produto ccp"
    "   JOIN olven_mat.tipo_movimentacao tm"
    "        ON tm.codigo_tipo_movimentacao = ccp.codigo_tipo_movimentacao AND tm.classificacao = 'R'"
    "   JOIN olven_pec.pesagem_desossa pd ON pd.id_pesagem_desossa = ccp.id_pesagem_desossa"
    "   JOIN olven_pcp.ordem_producao op ON op.id_ordem_producao = pd.id_ordem_producao"
    "   JOIN olven_ven.composicao c"
    "        ON c.sequencial_produto = pd.sequencial_produto AND c.sequencial_produto_filho = ccp.sequencial_produto"
    "   JOIN olven_ven.produto pf ON pf.sequencial_produto = c.sequencial_produto_filho"
    "   JOIN olven_ven.produto pp ON pp.sequencial_produto = c.sequencial_produto"
    "  WHERE op.id_tabela_pcp = :id_reclassificacao AND CAST(:tipo AS varchar) = 'EP'"
    "    AND ccp.operacao = 'S' AND ccp.documento = CAST(:id_reclassificacao AS varchar)"
    "    AND ccp.quantidade > 0 AND ccp.quantidade2 > 0"
    "  GROUP BY pf.codigo_material, pp.codigo_produto, pp.codigo_almoxarifado"
    ") r"
    " WHERE codigo_produto_origem <> codigo_produto_destino"
    " ORDER BY codigo_produto_origem, codigo_produto_destino, codigo_almoxarifado_origem";

} // namespace

std::optional<Json> TReclassificacao::montaDocumento(db::Database& shared, const QString& AId_Reclassificacao,
                                                     const QString& AOperacao, const QString& ATipoReclassificacao)
{
    // idDoTexto yields 0 for text that is not a whole number, so such input makes both queries
    // look for id 0.
    const qint64 id = idDoTexto(AId_Reclassificacao);
    // One parameter set serves both queries: the CAST of :tipo lets the same value gate every
    // branch, e.g. tipo "EP" makes each 'OP' branch's condition false, so only the deboning rows
    // can appear.
    const db::Params params{{QStringLiteral("id_reclassificacao"), id}, {QStringLiteral("tipo"), ATipoReclassificacao}};
    const db::Result cabecalho = shared.exec(QString::fromUtf8(kCabecalho), params);
    // A missing heading is not an error: the order does not qualify for this type, and the caller
    // reports "OK" without posting.
    if (cabecalho.rowCount() == 0) return std::nullopt;
    // A heading with no items is an error. Items whose origin and destination product are equal
    // are filtered out by the query, so an order whose every item maps a product onto itself also
    // ends in this throw.
    const db::Result itens = shared.exec(QString::fromUtf8(kItens), params);
    if (itens.rowCount() == 0)
        throw WebhookError(QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: ") +
                           AId_Reclassificacao);

    // Only the first heading row is used; its columns become the fields of "dados", and the item
    // rows are added under "itens".
    Json dados = rowToJson(cabecalho, 0);
    dados["itens"] = *rowsToJson(itens);
    Json raiz = Json::object();
    raiz["documento"] = "Reclassificacao";
    // The operation goes through TConexao::RetornaOperacao, so the document carries that mapping's
    // result rather than AOperacao as given.
    raiz["operacao"] = TConexao::RetornaOperacao(AOperacao).toStdString();
    // The number idDoTexto read is sent, not the caller's text.
    raiz["id_integracao"] = id;
    raiz["dados"] = std::move(dados);
    return raiz;
}

std::optional<Json> TReclassificacao::documentoAEnviar(TConexao& conexao, const QString& AId_Reclassificacao,
                                                       const QString& AOperacao, const QString& ATipoReclassificacao)
{
    // The enabled check comes first, so a disabled resource runs no query and raises no
    // WebhookError.
    if (!conexao.RecursoHabilitado(kApi, kRecurso)) return std::nullopt;
    return montaDocumento(conexao.shared(), AId_Reclassificacao, AOperacao, ATipoReclassificacao);
}

QString TReclassificacao::Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                               const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    // A TConexao is built for each call on shared_; nothing from one post is kept for the next.
    TConexao conexao(shared_);
    try {
        const std::optional<Json> documento =
            documentoAEnviar(conexao, AId_Reclassificacao, AOperacao, ATipoReclassificacao);
        // "OK" covers two cases: the resource is disabled, or the order has no heading of this
        // type.
        if (!documento) return QStringLiteral("OK"); // nothing to send
        const QString servico = conexao.RetornaNomeServico(kApi, kRecurso);
        // status is handed to RequestJson and not read afterwards; the returned text is the only
        // result.
        int status = 0;
        return conexao.RequestJson(kApi, QStringLiteral("I"), servico, AId_Reclassificacao, *documento, status,
                                   AOperacao, AJsonRetorno);
    } catch (const std::exception& e) {
        // Only std::exception is caught, so WebhookError and database errors both become the
        // return value, while other thrown types still propagate.
        return QString::fromUtf8(e.what());
    }
}

} // namespace pcp

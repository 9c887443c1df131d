#include "webhooks/ordem_producao.h"

#include "webhooks/conexao.h"

namespace pcp {

namespace {

const QString kApi = QStringLiteral("BrivantaWebhooks");
const QString kRecurso = QStringLiteral("OrdemProducao");

// A product code as a number; null when the code is not a number.
#define PCP_CODIGO_NUMERICO(col) \
    "CASE WHEN btrim(" col ") ~ '^[0-9]+([.][0-9]+)?$' THEN CAST(btrim(" col ") AS numeric) END"

// Heading of the order: production and reprocessing orders, not on lines of type E.
const char* const kDadosOrdemProducao =
    "SELECT t.codigo_empresa, t.id_linha_producao, t.id_tabela_pcp AS numero_op,"
    "       t.data_programacao, t.data_encerramento AS data_producao,"
    "       CASE l.tipo_processo WHEN 'M' THEN 'A' WHEN 'T' THEN 'Q' ELSE l.tipo_processo END AS origem,"
    "       t.operacao, l.tipo_processo"
    "  FROM olven_pcp.tabela_pcp t"
    "  JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
    " WHERE t.id_tabela_pcp = :id_tabela_pcp AND t.operacao <> 'C' AND l.tipo_processo <> 'E'";

// Raw material consumed (type 'M'): rows of codigo, quantidade, peso, almoxarifado, tipo, id_processo.
const char* const kMateriaPrimaLinhas =
    // the order's deboning weighings per weighed material, product warehouse and process; the
    // warehouse sent is the greatest of the weighings' entry lots, else the product's
    "WITH pesado AS ("
    "  SELECT l.tipo_processo, t.operacao, pr.codigo_material AS codigo, count(*) AS quantidade,"
    "         sum(pd.peso) AS peso, coalesce(max(le.codigo_almoxarifado), pr.codigo_almoxarifado) AS almoxarifado,"
    "         lpp.sequencia AS id_processo"
    "    FROM olven_pcp.tabela_pcp t"
    "    JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
    "    JOIN olven_pcp.ordem_producao op ON op.id_tabela_pcp = t.id_tabela_pcp"
    "    JOIN olven_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao"
    "    JOIN olven_ven.produto pr ON pr.sequencial_produto = pd.sequencial_produto"
    "    LEFT JOIN olven_pcp.lote_entrada le ON le.id_lote_entrada = pd.id_lote_entrada"
    "    LEFT JOIN olven_pcp.linha_producao_processo lpp"
    "           ON lpp.id_linha_producao = t.id_linha_producao AND lpp.id_processo = op.id_processo"
    "   WHERE t.id_tabela_pcp = :id_tabela_pcp AND pd.peso > 0"
    "   GROUP BY l.tipo_processo, t.operacao, pr.codigo_material, pr.codigo_almoxarifado, op.id_processo,"
    "            t.id_linha_producao, lpp.sequencia"
    "),"
    // slaughter: head count of the day's lots of the company's cattle purchases, per material,
    // lot, purchase order and warehouse, for production orders of slaughter origin
    "abate AS ("
    "  SELECT eg.codigo_material_recebimento AS codigo, sum(lac.quantidade) AS quantidade,"
    "         pe.codigo_almoxarifado AS almoxarifado"
    "    FROM olven_pcp.tabela_pcp t"
    "    JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
    "    JOIN olven_pec.lote_abate la ON CAST(la.data_abate AS date) = CAST(t.data_programacao AS date)"
    "    JOIN olven_pec.ordem_compra_gado oc"
    "         ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado AND oc.codigo_empresa = t.codigo_empresa"
    "    JOIN olven_pec.item_ordem_compra_gado ioc ON ioc.id_ordem_compra_gado = oc.id_ordem_compra_gado"
    "    JOIN olven_pec.especie_gado eg ON eg.id_especie_gado = ioc.id_especie_gado"
    "    JOIN olven_ven.produto pe ON pe.sequencial_produto = eg.sequencial_produto"
    "    JOIN olven_pec.lote_abate_curral lac"
    "         ON lac.id_lote_abate = la.id_lote_abate AND lac.id_item_ordem_compra_gado = ioc.id_item_ordem_compra_gado"
    "   WHERE t.id_tabela_pcp = :id_tabela_pcp AND l.tipo_processo = 'M' AND t.operacao = 'P' AND t.origem = 'M'"
    "     AND pe.codigo_material IN (SELECT fmp.codigo_material FROM olven_pcp.familia_materia_prima fmp)"
    "   GROUP BY eg.codigo_material_recebimento, la.id_lote_abate, oc.id_ordem_compra_gado, pe.codigo_almoxarifado"
    ")"
    // 1. weighed raw material, on every line but slaughter
    "SELECT codigo, quantidade, peso, almoxarifado, 'M' AS tipo, id_processo"
    "  FROM pesado WHERE tipo_processo <> 'M'"
    " UNION ALL"
    // 2. slaughter lines: the day's lots, or the weighings of a reprocessing
    " SELECT codigo, sum(quantidade), sum(peso), almoxarifado, 'M', id_processo FROM ("
    "   SELECT codigo, quantidade, CAST(NULL AS numeric) AS peso, almoxarifado, CAST(NULL AS numeric) AS id_processo"
    "     FROM abate"
    "   UNION ALL"
    "   SELECT codigo, quantidade, peso, almoxarifado, id_processo"
    "     FROM pesado WHERE tipo_processo = 'M' AND operacao = 'R'"
    " ) a GROUP BY codigo, almoxarifado, id_processo"
    " UNION ALL"
    // 3. quartering, on any line: carcasses named by the order's quartering records that were
    //    not reversed, or by those of its entry lots when the record names no order
    " SELECT " PCP_CODIGO_NUMERICO("pe.codigo_produto") ", count(*),"
    "        sum(coalesce(cp.peso1, 0) + coalesce(cp.peso2, 0)), cp.codigo_almoxarifado, 'M', NULL"
    "   FROM olven_pec.carcaca_pesagem cp"
    "   JOIN olven_pec.especie_gado eg ON eg.id_especie_gado = cp.id_especie_gado"
    "   JOIN olven_ven.produto pe ON pe.sequencial_produto = eg.sequencial_produto"
    "  WHERE cp.id_carcaca_pesagem IN ("
    "          SELECT q.id_carcaca_pesagem FROM olven_pcp.quarteio q"
    "           WHERE q.data_estorno IS NULL"
    "             AND (q.id_tabela_pcp = :id_tabela_pcp"
    "                  OR (q.id_tabela_pcp IS NULL AND q.id_lote_entrada IN ("
    "                        SELECT le.id_lote_entrada FROM olven_pcp.lote_entrada le"
    "                         WHERE le.id_tabela_pcp = :id_tabela_pcp))))"
    "  GROUP BY pe.codigo_produto, cp.codigo_almoxarifado"
    " UNION ALL"
    // 4. external processing lines: the items of the invoices that shipped the raw material out
    " SELECT inf.codigo_material, count(*), sum(inf.quantidade), m.codigo_almoxarifado, 'M', NULL"
    "   FROM olven_pcp.tabela_pcp t"
    "   JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
    "   JOIN olven_pcp.tabela_pcp_rem_beneficiamento rb ON rb.id_tabela_pcp = t.id_tabela_pcp"
    "   JOIN olven_mat.nota_saida ns ON ns.sequencial_nota_saida = rb.sequencial_nota_saida"
    "   JOIN olven_nfe.nota_fiscal nf ON nf.sequencial_nota_fiscal = ns.sequencial_nota_fiscal"
    "   JOIN olven_nfe.item_nota inf ON inf.sequencial_nota_fiscal = nf.sequencial_nota_fiscal"
    "   JOIN olven_mat.material m ON m.codigo_material = inf.codigo_material"
    "  WHERE t.id_tabela_pcp = :id_tabela_pcp AND l.tipo_processo = 'B'"
    "  GROUP BY inf.codigo_material, m.codigo_almoxarifado";

// General inputs: material requisitions of the order (type 'I', no process).
const char* const kInsumosGeraisLinhas =
    "SELECT ir.codigo_material AS codigo, sum(ir.quantidade_retirada) AS quantidade,"
    "       ir.codigo_almoxarifado AS almoxarifado, 'I' AS tipo, CAST(NULL AS numeric) AS id_processo"
    "  FROM olven_mat.requisicao r"
    "  JOIN olven_mat.item_requisicao ir ON ir.id_requisicao = r.id_requisicao"
    " WHERE r.tipo_requisicao = 'M' AND r.id_tabela_pcp = :id_tabela_pcp"
    " GROUP BY ir.codigo_material, ir.codigo_almoxarifado";

// Products made from yield groups of the order's family on a deboning line: one row per
// standard ('R') or complementary ('D') group, weighed against the order's input weight.
//
// Two aggregates are kept exactly as the integration service has always received them,
// although they look odd:
//  * "padrao_produzido", the standard production taken off a complementary group, is the sum
//    of the standard weights of ALL yield groups (standard and complementary) multiplied by the
//    number of standard groups (the group-wide sum is added up once per standard-group row).
//  * term (d) of the real production weight counts only products WITHOUT a group: it compares
//    the group's measurement, a null read as lowercase 'p', with lowercase 'p', whereas terms
//    (a) to (c) compare with uppercase 'P' (products measured by production or without group).
const char* const kProdutosGrupoRendimento =
    "WITH ordem AS ("
    "  SELECT t.id_tabela_pcp, t.id_familia"
    "    FROM olven_pcp.tabela_pcp t"
    "   WHERE t.id_tabela_pcp = :id_tabela_pcp AND t.id_familia IS NOT NULL"
    "     AND CAST(:tipo_processo AS varchar) = 'D'"
    "),"
    "pesagens AS ("
    "  SELECT pd.id_pesagem_desossa, pd.peso, pd.sequencial_produto, pd.id_lote_entrada"
    "    FROM olven_pec.pesagem_desossa pd"
    "   WHERE pd.id_ordem_producao IN (SELECT op.id_ordem_producao FROM olven_pcp.ordem_producao op"
    "                                   WHERE op.id_tabela_pcp IN (SELECT id_tabela_pcp FROM ordem))"
    "),"
    "entrada AS (SELECT coalesce(sum(peso), 0) AS peso FROM pesagens),"
    "grupos AS ("
    "  SELECT g.id_grupo, g.apuracao_rendimento, g.sequencial_produto, pr.codigo_produto, pr.codigo_almoxarifado,"
    "         round((SELECT peso FROM entrada) * coalesce(g.rendimento_padrao, 0) / 100, 4) AS peso_padrao"
    "    FROM olven_pcp.grupo g"
    "    JOIN olven_ven.produto pr ON pr.sequencial_produto = g.sequencial_produto"
    "   WHERE g.id_familia IN (SELECT id_familia FROM ordem) AND g.apuracao_rendimento IN ('R', 'D')"
    "),"
    "lotes AS ("
    "  SELECT le.id_lote_entrada, le.id_tabela_pcp, le.peso, pl.origem, pl.rendimento, pl.sobra_producao,"
    "         coalesce(gp.apuracao_rendimento, 'P') AS apuracao"
    "    FROM olven_pcp.lote_entrada le"
    "    JOIN olven_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote"
    "    JOIN olven_ven.produto p ON p.sequencial_produto = le.sequencial_produto"
    "    LEFT JOIN olven_pcp.grupo gp ON gp.id_grupo = p.id_grupo"
    "),"
    "producao_real AS ("
    "  SELECT"
    // (a) the order's lots of production lot parameters measured by yield
    "    coalesce((SELECT sum(peso) FROM lotes WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM ordem)"
    "               AND origem = 'P' AND rendimento = 1 AND sobra_producao = 0 AND apuracao = 'P'), 0)"
    // (b) the same for the day's leftovers
    "  + coalesce((SELECT sum(peso) FROM lotes WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM ordem)"
    "               AND origem = 'P' AND rendimento = 1 AND sobra_producao = 1 AND apuracao = 'P'), 0)"
    // (c) leftovers of earlier days consumed by the order's deboning weighings
    "  - coalesce((SELECT sum(peso) FROM lotes WHERE id_lote_entrada IN (SELECT id_lote_entrada FROM pesagens)"
    "               AND sobra_producao = 1 AND apuracao = 'P'), 0)"
    // (d) produced quantity of items moved by hand (see above: products without a group only)
    "  + coalesce((SELECT sum(i.quantidade_produzida)"
    "                FROM olven_pcp.item_tabela_pcp i"
    "                JOIN olven_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote"
    "                JOIN olven_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
    "                LEFT JOIN olven_pcp.grupo gp ON gp.id_grupo = p.id_grupo"
    "               WHERE i.id_tabela_pcp IN (SELECT id_tabela_pcp FROM ordem)"
    "                 AND pl.origem = 'P' AND pl.rendimento = 1 AND pl.sobra_producao = 0"
    "                 AND i.quantidade_produzida > 0 AND p.movimentacao_producao = 'M'"
    "                 AND coalesce(gp.apuracao_rendimento, 'p') = 'p'), 0) AS peso"
    "),"
    "padrao_produzido AS ("
    "  SELECT coalesce((SELECT sum(peso_padrao) FROM grupos), 0)"
    "         * (SELECT count(*) FROM grupos WHERE apuracao_rendimento = 'R') AS peso"
    "),"
    "calculo AS ("
    "  SELECT g.*,"
    "         CASE WHEN g.apuracao_rendimento = 'R' THEN g.peso_padrao"
    "              ELSE ((SELECT peso FROM entrada) - (SELECT peso FROM producao_real) - (SELECT peso FROM padrao_produzido))"
    "                   / (SELECT count(*) FROM grupos WHERE apuracao_rendimento = 'D')"
    "         END AS peso,"
    "         coalesce(nullif((SELECT count(DISTINCT ps.sequencial_produto) FROM pesagens ps"
    "                            JOIN olven_ven.produto p ON p.sequencial_produto = ps.sequencial_produto"
    "                           WHERE p.id_grupo = g.id_grupo), 0), 1) AS quantidade"
    "    FROM grupos g"
    ")"
    "SELECT " PCP_CODIGO_NUMERICO("codigo_produto") " AS produto, quantidade, peso,"
    "       codigo_almoxarifado AS almoxarifado, CAST(NULL AS numeric) AS id_processo, sequencial_produto"
    "  FROM calculo WHERE peso > 0";

// Products made: produced lots, external processing and yield groups.
QString produtosSql()
{
    return QStringLiteral(
        "SELECT produto, quantidade, peso, almoxarifado, id_processo, sequencial_produto FROM ("
        // 1. entry lots of the order's items, per product, lot warehouse and line
        " SELECT " PCP_CODIGO_NUMERICO("pr.codigo_produto") " AS produto, count(*) AS quantidade,"
        "        sum(le.peso) AS peso, le.codigo_almoxarifado AS almoxarifado,"
        "        (SELECT max(lpp.sequencia) FROM olven_pcp.item_tabela_pcp i"
        "           JOIN olven_pcp.linha_producao_processo lpp"
        "             ON lpp.id_linha_producao = t.id_linha_producao AND lpp.id_processo = i.id_processo"
        "          WHERE i.id_tabela_pcp = t.id_tabela_pcp AND i.sequencial_produto = le.sequencial_produto) AS id_processo,"
        "        le.sequencial_produto"
        "   FROM olven_pcp.tabela_pcp t"
        "   JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
        "   JOIN olven_pcp.lote_entrada le ON le.id_tabela_pcp = t.id_tabela_pcp"
        "   JOIN olven_ven.produto pr ON pr.sequencial_produto = le.sequencial_produto"
        "  WHERE t.id_tabela_pcp = :id_tabela_pcp AND l.tipo_processo = :tipo_processo AND l.tipo_processo <> 'B'"
        "    AND EXISTS (SELECT 1 FROM olven_pcp.item_tabela_pcp i"
        "                 WHERE i.id_tabela_pcp = t.id_tabela_pcp AND i.sequencial_produto = le.sequencial_produto)"
        "  GROUP BY t.id_tabela_pcp, le.sequencial_produto, pr.codigo_produto, le.codigo_almoxarifado, t.id_linha_producao"
        " UNION ALL"
        // 2. external processing: the order's items with their produced quantity
        " SELECT " PCP_CODIGO_NUMERICO("pr.codigo_produto") ", count(*), i.quantidade_produzida,"
        "        pr.codigo_almoxarifado, lpp.sequencia, i.sequencial_produto"
        "   FROM olven_pcp.tabela_pcp t"
        "   JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao"
        "   JOIN olven_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"
        "   JOIN olven_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
        "   LEFT JOIN olven_pcp.linha_producao_processo lpp"
        "          ON lpp.id_linha_producao = t.id_linha_producao AND lpp.id_processo = i.id_processo"
        "  WHERE t.id_tabela_pcp = :id_tabela_pcp AND l.tipo_processo = 'B'"
        "  GROUP BY i.sequencial_produto, pr.codigo_produto, i.quantidade_produzida, pr.codigo_almoxarifado, lpp.sequencia"
        " UNION ALL"
        // 3. yield groups
        " SELECT * FROM (") + QString::fromUtf8(kProdutosGrupoRendimento) + QStringLiteral(") g"
        ") p"
        " WHERE coalesce(quantidade, 0) + coalesce(peso, 0) > 0"
        " ORDER BY almoxarifado, produto, id_processo, sequencial_produto");
}

// Inputs consumed for one product (not raw material, not discarded).
const char* const kItemProdutoInsumo =
    "SELECT ins.codigo_material AS codigo, sum(coalesce(ins.consumo_real, 0)) AS quantidade,"
    "       ins.codigo_almoxarifado AS almoxarifado, ins.especie AS tipo"
    "  FROM olven_pcp.item_tabela_pcp_insumo ins"
    " WHERE ins.id_tabela_pcp = :id_tabela_pcp AND ins.sequencial_produto = :sequencial_produto"
    "   AND ins.especie <> 'M' AND coalesce(ins.descartar, 0) = 0"
    " GROUP BY ins.codigo_material, ins.codigo_almoxarifado, ins.especie"
    " HAVING sum(coalesce(ins.consumo_real, 0)) > 0"
    " ORDER BY ins.codigo_material, ins.codigo_almoxarifado, ins.especie";

// Everything consumed: raw material, the items' inputs (discarded ones included) and the
// general inputs, per code, warehouse, process and type.
QString consumoConsolidadoSql()
{
    return QStringLiteral("WITH materia_prima AS (") + QString::fromUtf8(kMateriaPrimaLinhas) +
           QStringLiteral("), insumos_gerais AS (") + QString::fromUtf8(kInsumosGeraisLinhas) +
           QStringLiteral(
               ")"
               "SELECT codigo, sum(quantidade) AS quantidade, sum(peso) AS peso, almoxarifado, tipo, id_processo FROM ("
               " SELECT codigo, quantidade, peso, almoxarifado, tipo, id_processo FROM materia_prima"
               " UNION ALL"
               " SELECT ins.codigo_material, ins.consumo_real, NULL, ins.codigo_almoxarifado, ins.especie, NULL"
               "   FROM olven_pcp.item_tabela_pcp_insumo ins"
               "  WHERE ins.id_tabela_pcp = :id_tabela_pcp AND ins.especie <> 'M' AND ins.consumo_real > 0"
               " UNION ALL"
               " SELECT codigo, quantidade, NULL, almoxarifado, tipo, id_processo FROM insumos_gerais"
               ") c"
               " GROUP BY codigo, almoxarifado, id_processo, tipo"
               " ORDER BY tipo DESC, codigo, almoxarifado, id_processo");
}

} // namespace

qint64 idDoTexto(const QString& texto)
{
    bool ok = false;
    const qint64 id = texto.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

Json TOrdem_Producao::montaDocumento(db::Database& sessao, const QString& AId_tabela_pcp, const QString& AOperacao)
{
    const qint64 id = idDoTexto(AId_tabela_pcp);
    const db::Params porOrdem{{QStringLiteral("id_tabela_pcp"), id}};

    const db::Result cabecalho = sessao.exec(QString::fromUtf8(kDadosOrdemProducao), porOrdem);
    if (cabecalho.rowCount() == 0)
        throw WebhookError(QStringLiteral("Não foi localizado a Ordem de Produção ") + AId_tabela_pcp);
    const QString tipoProcesso = cabecalho.value(0, QStringLiteral("tipo_processo")).toString();

    Json dados = rowToJson(cabecalho, 0);
    dados.erase("tipo_processo");
    appendMember(dados, "materia_prima",
                 rowsToJson(sessao.exec(QString::fromUtf8(kMateriaPrimaLinhas) +
                                            QStringLiteral(" ORDER BY codigo, almoxarifado, id_processo"), porOrdem)));
    appendMember(dados, "insumos_gerais",
                 rowsToJson(sessao.exec(QString::fromUtf8(kInsumosGeraisLinhas) + QStringLiteral(" ORDER BY codigo, almoxarifado"),
                                            porOrdem)));

    const db::Result produtos = sessao.exec(
        produtosSql(), {{QStringLiteral("id_tabela_pcp"), id}, {QStringLiteral("tipo_processo"), tipoProcesso}});
    if (produtos.rowCount() > 0) {
        Json lista = Json::array();
        const int colProduto = produtos.columnIndex(QStringLiteral("sequencial_produto"));
        for (int r = 0; r < produtos.rowCount(); ++r) {
            const db::Result insumos = sessao.exec(
                QString::fromUtf8(kItemProdutoInsumo),
                {{QStringLiteral("id_tabela_pcp"), id}, {QStringLiteral("sequencial_produto"), produtos.value(r, colProduto)}});
            Json produto = rowToJson(produtos, r);
            produto.erase("sequencial_produto");
            appendMember(produto, "insumos_produto", rowsToJson(insumos));
            lista.push_back(std::move(produto));
        }
        dados["produtos"] = std::move(lista);
    }
    appendMember(dados, "consumo_consolidado", rowsToJson(sessao.exec(consumoConsolidadoSql(), porOrdem)));

    Json raiz = Json::object();
    raiz["documento"] = "OP";
    raiz["operacao"] = TConexao::RetornaOperacao(AOperacao).toStdString();
    raiz["id_integracao"] = id;
    raiz["dados"] = std::move(dados);
    return raiz;
}

std::optional<Json> TOrdem_Producao::documentoAEnviar(TConexao& conexao, const QString& AId_tabela_pcp,
                                                      const QString& AOperacao)
{
    if (!conexao.RecursoHabilitado(kApi, kRecurso)) return std::nullopt;
    return montaDocumento(conexao.Conexao(), AId_tabela_pcp, AOperacao);
}

QString TOrdem_Producao::Post_Ordem_Producao(const QString& AId_tabela_pcp, const QString& AOperacao,
                                             const QString& AJsonRetorno)
{
    TConexao conexao(shared_);
    try {
        const std::optional<Json> documento = documentoAEnviar(conexao, AId_tabela_pcp, AOperacao);
        if (!documento) return QStringLiteral("OK"); // nothing to send
        const QString servico = conexao.RetornaNomeServico(kApi, kRecurso);
        int status = 0;
        return conexao.RequestJson(kApi, QStringLiteral("I"), servico, AId_tabela_pcp, *documento, status, AOperacao,
                                   AJsonRetorno);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace pcp

/*
 * Decides which webhook documents an order's closing or reopening posts, and posts them or, given
 * a preview callback, only builds them. Each document goes through a local lambda. In preview it
 * builds the document via documentoAEnviar and hands it to the callback. Otherwise it posts
 * through the module's Post method and turns any answer other than "OK" into an exception. For
 * non-'C' orders the "EP" reclassification is handled before the order document, so a refusal of
 * the first stops the second.
 */
#include "webhooks/envia_webhooks.h"

#include "webhooks/conexao.h"
#include "webhooks/ordem_producao.h"
#include "webhooks/reclassificacao.h"

namespace pcp {

namespace {

const QString kApi = QStringLiteral("BrivantaWebhooks");
const QString kOrdemProducao = QStringLiteral("OrdemProducao");
const QString kReclassificacao = QStringLiteral("Reclassificacao");

void exigeOk(const QString& resultado)
{
    // The Post methods return "OK" or a failure text (a caught exception's message included), so
    // that text becomes the error message.
    if (resultado != u"OK") throw WebhookError(resultado);
}

} // namespace

bool PossuiPesagemDesossa(db::Database& shared, qint64 idTabelaPcp)
{
    const db::Result r = shared.exec(QStringLiteral(
        "SELECT 1 FROM olven_pcp.ordem_producao op"
        "  JOIN olven_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao"
        " WHERE op.id_tabela_pcp = :id_tabela_pcp AND pd.sequencial_produto IS NOT NULL"
        " LIMIT 1"),
        {{QStringLiteral("id_tabela_pcp"), idTabelaPcp}});
    // LIMIT 1 keeps this an existence test, and only weighings that carry a product count.
    return r.rowCount() > 0;
}

void EnviaWebhooksOP(db::Database& shared, const QString& idTabelaPcp, const QString& acao, const QString& operacao,
                     qint64 idAtual, const std::function<void(const DocumentoWebhook&)>& previa)
{
    // Preview and post share every decision: the dispatch's conditions below and, per
    // document, documentoAEnviar, which Post_Reclassificacao and Post_Ordem_Producao call too.
    auto reclassificacao = [&](const QString& tipo) {
        if (previa) {
            TConexao conexao(shared);
            if (auto doc = TReclassificacao::documentoAEnviar(conexao, idTabelaPcp, acao, tipo))
                previa({kReclassificacao, tipo, *doc});
            return;
        }
        TReclassificacao modulo(shared);
        exigeOk(modulo.Post_Reclassificacao(idTabelaPcp, acao, tipo, QStringLiteral("N")));
    };
    auto ordemProducao = [&] {
        if (previa) {
            TConexao conexao(shared);
            if (auto doc = TOrdem_Producao::documentoAEnviar(conexao, idTabelaPcp, acao))
                previa({kOrdemProducao, QStringLiteral("OP"), *doc});
            return;
        }
        TOrdem_Producao modulo(shared);
        exigeOk(modulo.Post_Ordem_Producao(idTabelaPcp, acao, QStringLiteral("N")));
    };

    try {
        if (operacao.trimmed() != u"C") {
            bool numero = false;
            // Text such as " 42 " reads as 42; anything that does not parse falls back to idAtual.
            const qint64 lido = idTabelaPcp.trimmed().toLongLong(&numero);
            if (TConexao::recursoConfigurado(shared, kApi, kReclassificacao) &&
                PossuiPesagemDesossa(shared, numero ? lido : idAtual))
                reclassificacao(QStringLiteral("EP"));
            if (TConexao::recursoConfigurado(shared, kApi, kOrdemProducao)) ordemProducao();
        } else if (TConexao::recursoConfigurado(shared, kApi, kOrdemProducao)) {
            // a reclassification order posts only its reclassification document, and only
            // when that resource is enabled as well
            reclassificacao(QStringLiteral("OP"));
        }
    } catch (const std::exception& e) {
        // This catches both the WebhookError raised by exigeOk and exceptions thrown inside a
        // preview callback, so the caller always sees one error type.
        throw WebhookError(QStringLiteral("Erro ao comunicar com o WebHooks \r") + QString::fromUtf8(e.what()));
    }
}

} // namespace pcp

#pragma once
// TOrdem_Producao: the production order document posted to the integration service after an
// order is closed ("insert") or reopened ("delete"). Its queries run on the integration
// connection's own session, so the document shows what was committed before the call.

#include "platform/db/database.h"
#include "webhooks/json_rows.h"

#include <optional>

namespace pcp {

class TConexao;

// An order id given as text: the whole number it reads as, or 0.
qint64 idDoTexto(const QString& texto);

class TOrdem_Producao {
public:
    explicit TOrdem_Producao(db::Database& shared) : shared_(shared) {}

    // Builds and sends the order document; "OK", or the reason it was not accepted.
    QString Post_Ordem_Producao(const QString& AId_tabela_pcp, const QString& AOperacao, const QString& AJsonRetorno);

    // What Post_Ordem_Producao posts, and the one place that decides it: nothing when the
    // resource "OrdemProducao" is not enabled, else the document read on the integration
    // session of conexao. Throws WebhookError as montaDocumento does.
    static std::optional<Json> documentoAEnviar(TConexao& conexao, const QString& AId_tabela_pcp,
                                                const QString& AOperacao);

    // The document, read on the given session; throws WebhookError
    // "Não foi localizado a Ordem de Produção " + id when the order has no heading.
    static Json montaDocumento(db::Database& sessao, const QString& AId_tabela_pcp, const QString& AOperacao);

private:
    db::Database& shared_;
};

} // namespace pcp

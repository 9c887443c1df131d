#pragma once
// TReclassificacao: the reclassification document (stock moved from an origin product to a
// destination product in the same warehouse), posted for reclassification orders (type "OP")
// and for production orders whose deboning weighings involve product compositions (type "EP").
// Its queries run on the shared connection, inside the caller's closing or reopening.

#include "platform/db/database.h"
#include "webhooks/json_rows.h"

#include <optional>

namespace pcp {

class TConexao;

class TReclassificacao {
public:
    explicit TReclassificacao(db::Database& shared) : shared_(shared) {}

    // "OK" when nothing had to be sent or the service accepted the document, else the reason.
    QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao, const QString& AJsonRetorno);

    // What Post_Reclassificacao posts, and the one place that decides it: nothing when the
    // resource "Reclassificacao" is not enabled or the order has no heading of that type, else
    // the document. Throws WebhookError as montaDocumento does.
    static std::optional<Json> documentoAEnviar(TConexao& conexao, const QString& AId_Reclassificacao,
                                                const QString& AOperacao, const QString& ATipoReclassificacao);

    // The document, read on the shared connection; nothing when the order has no heading of
    // that type. Throws WebhookError "Não foi encontrado o item para a Reclassificacao
    // informada: " + id when there is a heading but no item.
    static std::optional<Json> montaDocumento(db::Database& shared, const QString& AId_Reclassificacao,
                                              const QString& AOperacao, const QString& ATipoReclassificacao);

private:
    db::Database& shared_;
};

} // namespace pcp

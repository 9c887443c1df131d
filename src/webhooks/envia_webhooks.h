#pragma once
// The webhook dispatch of a closing or reopening: which documents the integration service is
// told about, and in what order. Runs inside the caller's closing or reopening transaction on
// the shared connection, after the server routine; a refusal raises, so that the caller rolls
// its transaction back.

#include "platform/db/database.h"
#include "webhooks/json_rows.h"

#include <functional>

namespace pcp {

// The order has at least one deboning weighing with a product.
bool PossuiPesagemDesossa(db::Database& shared, qint64 idTabelaPcp);

// A document the dispatch would post: the resource it goes to and its content.
struct DocumentoWebhook {
    QString recurso; // "OrdemProducao" or "Reclassificacao"
    QString tipo;    // "OP" order document; "OP"/"EP" reclassification document
    Json documento;
};

// Posts the documents of an order (id as text) after a closing (acao "I") or a reopening
// ("D"), by the order's OPERACAO:
//   * not 'C': the reclassification document of type "EP" when that resource is configured and
//     the order has deboning weighings (the order id read from the text, idAtual when the text
//     is not a number), then the order document when its resource is configured;
//   * 'C': the reclassification document of type "OP" when the order resource is configured.
// Any refusal or failure raises WebhookError "Erro ao comunicar com o WebHooks \r" + reason.
//
// With previa set nothing is sent and nothing is logged: each document that would be posted
// is handed to it instead, decided by the same code that decides what is posted (a
// reclassification order whose "Reclassificacao" resource is not enabled hands nothing).
void EnviaWebhooksOP(db::Database& shared, const QString& idTabelaPcp, const QString& acao, const QString& operacao,
                     qint64 idAtual = 0, const std::function<void(const DocumentoWebhook&)>& previa = {});

} // namespace pcp

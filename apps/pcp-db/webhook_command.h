#pragma once
// Operator commands for the integration webhooks of a production order:
//
//   pcp-db [--db CONNINFO] webhook preview ORDER --op I|D
//       prints the documents a closing (I) or a reopening (D) of the order would post, sending
//       nothing and logging nothing; what is printed is decided by the same code that decides
//       what send posts
//   pcp-db [--db CONNINFO] webhook send ORDER --op I|D
//       posts and logs them as the scheduling screen does, and prints the log rows written
//
// CONNINFO reaches the database as the host's "SERVER NAME"; the account comes from it or from
// the usual libpq environment. No password or service credential is ever printed.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace pcp::dbadmin {

// args are the words after "webhook". Returns the process exit code (2 for a usage error).
int runWebhookCommand(const QString& conninfo, const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace pcp::dbadmin

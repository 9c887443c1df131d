/*
 * Runs the webhook of one production order from the command line. It checks the arguments, opens a
 * session and reads the order's operacao. In preview mode it hands EnviaWebhooksOP a callback that
 * prints each document. In send mode it notes the highest integration log id before the send.
 * After the send it lists the log rows written above that id for the order, even when the send
 * threw.
 */
#include "webhook_command.h"

#include "platform/db/database.h"
#include "webhooks/envia_webhooks.h"
#include "webhooks/ordem_producao.h"

namespace pcp::dbadmin {

namespace {

int usage(QTextStream& err)
{
    // Exit code 2 marks a usage error, as in main.
    err << "usage: pcp-db [--db CONNINFO] webhook preview|send ORDER --op I|D\n";
    return 2;
}

// Messages of the service may carry carriage returns meant for a message box.
QString forTerminal(QString text)
{
    // "\r\n" is replaced first, so each pair becomes one line break and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

int runWebhookCommand(const QString& conninfo, const QStringList& args, QTextStream& out, QTextStream& err)
{
    // The words are checked again because this function takes its arguments directly, not only
    // through main's parser.
    if (args.size() != 4 || args[2] != QLatin1String("--op")) return usage(err);
    const QString mode = args[0];
    const QString order = args[1].trimmed();
    const QString op = args[3].toUpper();
    if ((mode != QLatin1String("preview") && mode != QLatin1String("send")) || order.isEmpty() ||
        (op != QLatin1String("I") && op != QLatin1String("D")))
        return usage(err);

    db::Database shared(QStringLiteral("Data_Base"));
    QStringList params{QStringLiteral("application_name=pcp-db-webhook")};
    if (!conninfo.isEmpty()) params << QStringLiteral("SERVER NAME=") + conninfo;
    shared.setParams(params);

    try {
        shared.open();
        const db::Result ordem = shared.exec(
            QStringLiteral("SELECT operacao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
            {{QStringLiteral("id"), idDoTexto(order)}});
        // An unknown order stops here, before any document is built or sent.
        if (ordem.rowCount() == 0) {
            err << "pcp-db: production order " << order << " not found\n";
            return 1;
        }
        const QString operacao = ordem.value(0, 0).toString();

        if (mode == QLatin1String("preview")) {
            int count = 0;
            // The callback receives each document instead of having it posted; count tells whether
            // any was produced.
            EnviaWebhooksOP(shared, order, op, operacao, 0, [&](const DocumentoWebhook& d) {
                out << "# resource " << d.recurso << " (" << d.tipo << ")\n"
                    << QString::fromStdString(d.documento.dump(2)) << "\n";
                ++count;
            });
            if (count == 0) out << "no document would be sent for order " << order << "\n";
            return 0;
        }

        // The baseline id, 0 on an empty log, separates the rows this send writes from older ones.
        const qint64 lastLog =
            shared.scalar(QStringLiteral("SELECT coalesce(max(id_integracao_log), 0) FROM olven_mat.integracao_log")).toInt();
        int status = 0;
        bool accepted = false;
        // A failed send is reported, but the log rows are still listed below and the exit code
        // becomes 1.
        try {
            EnviaWebhooksOP(shared, order, op, operacao);
            accepted = true;
        } catch (const std::exception& e) {
            err << "pcp-db: " << forTerminal(QString::fromUtf8(e.what())) << "\n";
            status = 1;
        }
        // Only rows newer than the baseline whose key is this order, in the order they were
        // written.
        const db::Result log = shared.exec(QStringLiteral(
            "SELECT l.id_integracao_log, r.nome_recurso, l.identificador, l.situacao"
            "  FROM olven_mat.integracao_log l"
            "  JOIN olven_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso"
            " WHERE l.id_integracao_log > :ultimo AND l.chave = :chave"
            " ORDER BY l.id_integracao_log"),
            {{QStringLiteral("ultimo"), lastLog}, {QStringLiteral("chave"), order}});
        // Every document posted leaves a log row: none means there was nothing to send.
        if (accepted)
            out << (log.rowCount() == 0 ? QStringLiteral("no document was sent for order ") + order + u'\n'
                                        : QStringLiteral("webhooks of order ") + order + QStringLiteral(" (") + op +
                                              QStringLiteral(") accepted\n"));
        for (int r = 0; r < log.rowCount(); ++r)
            out << "log " << log.value(r, 0).toString() << ": " << log.value(r, 1).toString() << " "
                << log.value(r, 2).toString() << " " << log.value(r, 3).toString() << "\n";
        // 0 when the send returned, 1 when it threw, whatever rows were listed.
        return status;
    } catch (const std::exception& e) {
        err << "pcp-db: " << forTerminal(QString::fromUtf8(e.what())) << "\n";
        return 1;
    }
}

} // namespace pcp::dbadmin

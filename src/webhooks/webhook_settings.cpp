/*
 * Reads the integration client settings from environment variables on each call, keeping the
 * struct's defaults when a variable is unset or unusable.
 */
#include "webhooks/webhook_settings.h"

#include <QtGlobal>

namespace pcp {

namespace {

long positiveSeconds(const char* name, long fallback)
{
    bool ok = false;
    const long v = qEnvironmentVariable(name).trimmed().toLong(&ok);
    // "0", "-5" or "10s" fails either the parse or the positive test, so the fallback is kept.
    return ok && v > 0 ? v : fallback;
}

bool switchedOn(const char* name)
{
    const QString v = qEnvironmentVariable(name).trimmed().toLower();
    // Surrounding spaces and case are ignored; any other text, such as "on", counts as off.
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

} // namespace

WebhookSettings webhookSettings()
{
    WebhookSettings s;
    s.caFile = qEnvironmentVariable("PCP_WEBHOOK_CA_FILE").trimmed();
    s.connectTimeoutSeconds = positiveSeconds("PCP_WEBHOOK_CONNECT_TIMEOUT", s.connectTimeoutSeconds);
    s.timeoutSeconds = positiveSeconds("PCP_WEBHOOK_TIMEOUT", s.timeoutSeconds);
    s.lockTimeoutSeconds = positiveSeconds("PCP_WEBHOOK_LOCK_TIMEOUT", s.lockTimeoutSeconds);
    s.allowHttpAuth = switchedOn("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
    return s;
}

} // namespace pcp

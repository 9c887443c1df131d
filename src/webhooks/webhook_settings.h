#pragma once
// Settings of the integration service client. They are read from the environment each time a
// webhook call starts, so an operator can change them without restarting the host:
//
//   PCP_WEBHOOK_CA_FILE          PEM file with the certificate authorities trusted for https,
//                                used in place of the system's default bundle (optional)
//   PCP_WEBHOOK_CONNECT_TIMEOUT  seconds allowed to establish the connection (default 10)
//   PCP_WEBHOOK_TIMEOUT          seconds allowed for the whole request and answer (default 60)
//   PCP_WEBHOOK_LOCK_TIMEOUT     seconds the integration session waits for a row lock before
//                                failing (default 10)
//   PCP_WEBHOOK_ALLOW_HTTP_AUTH  "1", "true" or "yes": the service account may travel over plain
//                                http; otherwise an account is sent only over https (default off)
//
// A number that is not a positive whole number leaves the default in place.

#include <QString>

namespace pcp {

struct WebhookSettings {
    QString caFile;
    long connectTimeoutSeconds = 10;
    long timeoutSeconds = 60;
    long lockTimeoutSeconds = 10;
    bool allowHttpAuth = false;
};

WebhookSettings webhookSettings();

} // namespace pcp

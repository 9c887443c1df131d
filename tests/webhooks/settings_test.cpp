/*
 * Checks that webhookSettings reads the CA file, the three timeouts and the plain-http account
 * switch from PCP_WEBHOOK_* environment variables on each call. Unset or bad values fall back to
 * defaults. Every test clears the variables before and after, because the process environment is
 * shared by all tests.
 */
#include "webhooks/webhook_settings.h"

#include <gtest/gtest.h>

using namespace pcp;

TEST(WebhookSettings, EnvironmentOverridesDefaultsAndBadValuesFallBack)
{
    qunsetenv("PCP_WEBHOOK_CA_FILE");
    qunsetenv("PCP_WEBHOOK_CONNECT_TIMEOUT");
    qunsetenv("PCP_WEBHOOK_TIMEOUT");
    qunsetenv("PCP_WEBHOOK_LOCK_TIMEOUT");
    WebhookSettings s = webhookSettings();
    EXPECT_TRUE(s.caFile.isEmpty());
    EXPECT_EQ(s.connectTimeoutSeconds, 10);
    EXPECT_EQ(s.timeoutSeconds, 60);
    // With nothing set, the defaults are an empty CA file and timeouts of 10, 60 and 10 seconds.
    EXPECT_EQ(s.lockTimeoutSeconds, 10);

    qputenv("PCP_WEBHOOK_CA_FILE", " /etc/pcp/ca.pem ");
    qputenv("PCP_WEBHOOK_CONNECT_TIMEOUT", "3");
    qputenv("PCP_WEBHOOK_TIMEOUT", "-5");
    qputenv("PCP_WEBHOOK_LOCK_TIMEOUT", "abc");
    s = webhookSettings();
    EXPECT_EQ(s.caFile, QStringLiteral("/etc/pcp/ca.pem"));
    EXPECT_EQ(s.connectTimeoutSeconds, 3);
    EXPECT_EQ(s.timeoutSeconds, 60);
    // The CA path is trimmed. The negative -5 and the non-numeric "abc" are not used, and each
    // timeout keeps its default.
    EXPECT_EQ(s.lockTimeoutSeconds, 10);
    qunsetenv("PCP_WEBHOOK_CA_FILE");
    qunsetenv("PCP_WEBHOOK_CONNECT_TIMEOUT");
    qunsetenv("PCP_WEBHOOK_TIMEOUT");
    qunsetenv("PCP_WEBHOOK_LOCK_TIMEOUT");
}

TEST(WebhookSettings, AnAccountOverPlainHttpOnlyWhenSwitchedOnExplicitly)
{
    qunsetenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
    EXPECT_FALSE(webhookSettings().allowHttpAuth);
    // Only "1", "true" and "yes" switch it on, with surrounding spaces and letter case ignored.
    // Any other text, including an empty value, leaves it off.
    const std::pair<const char*, bool> cases[] = {{"1", true},    {" TRUE ", true}, {"yes", true}, {"0", false},
                                                  {"no", false},  {"2", false},     {"", false},   {"on?", false}};
    for (const auto& [value, on] : cases) {
        qputenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH", value);
        EXPECT_EQ(webhookSettings().allowHttpAuth, on) << value;
    }
    qunsetenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
}

/*
 * Exercises the token service against the fake backend: requesting a token, holding it in memory,
 * storing it and reading it back. Separate service instances stand for a restart, since init on a
 * new one can only find what an earlier one stored. The tests also check that a failed request
 * leaves the held record alone and that tokens and the password stay out of the log.
 */
#include "app/services/service_auth.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "support/app/service_registry.h"
#include "support/libs/rest/request_exception.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_storage.h"

class ServiceAuthTest : public BackendFixture {};

TEST_F(ServiceAuthTest, NewTokenIsHeldStoredAndRestoredWithoutLoggingIt) {
    const AuthData data = test::await(di<ServiceAuth>()->getNewToken(false));

    const auto form =
        backend.requestsTo("POST", "/realms/master/protocol/openid-connect/token").first().form();
    EXPECT_EQ(form.value("grant_type"), "password");
    EXPECT_EQ(form.value("client_id"), "services-cli");
    EXPECT_EQ(form.value("username"), "guest-screen-app");
    EXPECT_EQ(form.value("password"), password);
    EXPECT_EQ(di<ServiceAuth>()->accessToken(), data.accessToken);
    // The answer is logged with its lifetime, so the checks below show that the secrets were
    // masked, not that logging was skipped.
    EXPECT_TRUE(logged("Вызван {\"expires_in\":300"));
    EXPECT_FALSE(leaked(data.accessToken));
    EXPECT_FALSE(leaked(data.refreshToken));
    EXPECT_FALSE(leaked(password));

    // This instance is not the registered one, so its token can only have come from storage.
    ServiceAuth restored;
    restored.init();
    EXPECT_EQ(restored.accessToken(), data.accessToken);
    // Clearing has to remove the stored record as well as the held one, otherwise the next
    // instance's init would bring it back.
    restored.clear();
    ServiceAuth afterClear;
    afterClear.init();
    EXPECT_FALSE(afterClear.authData().has_value());
}

TEST_F(ServiceAuthTest, FailedTokenRequestKeepsTheHeldRecord) {
    signIn();
    const auto held = di<ServiceAuth>()->accessToken();
    // The backend now expects another password than the one the service sends, so the request is
    // refused and throws.
    backend.account.password = "changed";
    EXPECT_THROW(test::await(di<ServiceAuth>()->getNewToken(false)), RequestException);
    EXPECT_EQ(di<ServiceAuth>()->accessToken(), held);
}

TEST_F(ServiceAuthTest, ContainsTokenWhenEitherTokenIsPresent) {
    struct Case {
        QString access;
        QString refresh;
        bool expected;
    };
    // Empty strings count as no token, even though an auth record is set in all three rows.
    for (const auto& c : {Case{"a", "", true}, Case{"", "r", true}, Case{"", "", false}}) {
        AuthData data;
        data.accessToken = c.access;
        data.refreshToken = c.refresh;
        di<ServiceAuth>()->setAuthData(data);
        EXPECT_EQ(di<ServiceAuth>()->isContainsToken(), c.expected);
    }
    di<ServiceAuth>()->clear();
    EXPECT_FALSE(di<ServiceAuth>()->isContainsToken());
}

TEST_F(ServiceAuthTest, DamagedStoredRecordIsDropped) {
    di<ToolsStorage>()->putString(ServiceAuth::keyStorageAuthData, "{broken");
    ServiceAuth auth;
    auth.init();
    // An unparsable record does not make init throw; it leaves no auth data and also deletes the
    // stored text.
    EXPECT_FALSE(auth.authData().has_value());
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable(ServiceAuth::keyStorageAuthData).has_value());
}

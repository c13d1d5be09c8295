#include "app/api/terminals_rest_client.h"
#include "app/services/service_auth.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/sentry_error_reporter.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_storage.h"

#include <QCoroTask>
#include <QTest>

namespace {
const QString kInterceptorTokenPath = QStringLiteral("/openid-connect/token");
const QString kTaskPath = QStringLiteral("/api/v1/tasks/");

QCoro::Task<int> statusOf(QCoro::Task<TaskResponse> call) {
    try {
        co_await std::move(call);
        co_return 200;
    } catch (const HttpException& error) {
        co_return error.response ? error.response->statusCode : -1;
    }
}

// Awaits both calls while they are in flight together.
QCoro::Task<std::pair<int, int>> both(QCoro::Task<int> first, QCoro::Task<int> second) {
    const int a = co_await std::move(first);
    const int b = co_await std::move(second);
    co_return std::make_pair(a, b);
}
} // namespace

class RefreshTokenTest : public BackendFixture {
protected:
    // A task the backend knows, read back through the terminals client.
    QString knownTaskId() {
        auto client = di<TerminalsRestClient>();
        TaskData ping = TaskData::guestScreenPing();
        const TaskResponse task = test::await(client->sendTask("guest-screen-app", ping, "terminal-1"));
        return task.id;
    }
    int tokenRequests() const { return backend.requestsTo("POST", kInterceptorTokenPath).size(); }
    int reads() const { return backend.requestsTo("GET", kTaskPath).size(); }
};

TEST_F(RefreshTokenTest, ExpiredTokenIsRefreshedOnceAndTheCallRepeatedWithTheNewOne) {
    signIn();
    const QString taskId = knownTaskId();
    const QString oldToken = *di<ServiceAuth>()->accessToken();
    backend.expireTokens();
    backend.clearRequests();

    const TaskResponse task = test::await(di<TerminalsRestClient>()->getTask(taskId));

    EXPECT_EQ(task.id, taskId);
    EXPECT_EQ(tokenRequests(), 1);
    const auto attempts = backend.requestsTo("GET", kTaskPath);
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(attempts[0].header("Authorization"), "Bearer " + oldToken.toUtf8());
    const QString newToken = *di<ServiceAuth>()->accessToken();
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(attempts[1].header("Authorization"), "Bearer " + newToken.toUtf8());
    // The token request's password and the tokens never show in logs or reports.
    flushReports();
    EXPECT_FALSE(leaked(password));
    EXPECT_FALSE(leaked(oldToken));
    EXPECT_FALSE(leaked(newToken));
}

TEST_F(RefreshTokenTest, TwoConcurrentUnauthorizedCallsCauseOneTokenRequestAndBothAreRepeated) {
    signIn();
    const QString taskId = knownTaskId();
    backend.expireTokens();
    backend.clearRequests();
    auto client = di<TerminalsRestClient>();

    const auto [first, second] =
        test::await(both(statusOf(client->getTask(taskId)), statusOf(client->getTask(taskId))));

    EXPECT_EQ(first, 200);
    EXPECT_EQ(second, 200);
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(reads(), 4);
}

// A display left without a token (its last sign-in was refused) signs in again on the next 401
// instead of failing every call until it restarts.
TEST_F(RefreshTokenTest, UnauthorizedWithoutAHeldTokenSignsInAndRepeatsTheCall) {
    const int status = test::await(statusOf(di<TerminalsRestClient>()->getTask("any")));
    // Signed in, the terminals service answers that it knows no such task.
    EXPECT_EQ(status, 404);
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(reads(), 2);
    EXPECT_TRUE(di<ServiceAuth>()->authData().has_value());
}

// The identity service refusing the account (422, 404) clears the token, in memory and in the
// store, and the call ends with its own 401; an identity service failing otherwise (500) keeps the
// token and the call ends with that failure.
TEST_F(RefreshTokenTest, RefusedRefreshClearsTheTokenAndAFailedOneKeepsIt) {
    struct Case {
        int tokenStatus;
        bool cleared;
        int callEndsWith;
    };
    for (const Case& c : {Case{422, true, 401}, Case{404, true, 401}, Case{500, false, 500}}) {
        SCOPED_TRACE(c.tokenStatus);
        signIn();
        backend.expireTokens();
        backend.answerNext("POST", kInterceptorTokenPath, {c.tokenStatus, R"({"error":"Realm not found"})"});
        backend.clearRequests();

        const int status = test::await(statusOf(di<TerminalsRestClient>()->getTask("any")));

        EXPECT_EQ(status, c.callEndsWith);
        EXPECT_EQ(tokenRequests(), 1);
        EXPECT_EQ(reads(), 1);
        EXPECT_EQ(di<ServiceAuth>()->authData().has_value(), !c.cleared);
        EXPECT_EQ(di<ToolsStorage>()->getStringNullable(ServiceAuth::keyStorageAuthData).has_value(),
                  !c.cleared);
    }
}

TEST_F(RefreshTokenTest, TokenEndpointFailingOtherwiseKeepsTheToken) {
    signIn();
    const QString held = *di<ServiceAuth>()->accessToken();
    backend.expireTokens();
    backend.answerNext("POST", kInterceptorTokenPath, {503, "<html>down</html>", "text/html"});

    // The call ends with the identity service's failure, not with a 401 that would make the
    // caller forget the pairing.
    EXPECT_EQ(test::await(statusOf(di<TerminalsRestClient>()->getTask("any"))), 503);
    EXPECT_EQ(di<ServiceAuth>()->accessToken(), held);
}

TEST_F(RefreshTokenTest, OtherFailuresAndFlaggedRequestsPassUntouched) {
    signIn();
    struct Case {
        int status;
        // The request's flag that leaves a 401 alone; none for an ordinary request.
        const char* flag;
    };
    for (const Case& c :
         {Case{403, nullptr}, Case{500, nullptr}, Case{401, "ignoreTokenError"}, Case{401, "public"}}) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.flag ? c.flag : "no flag");
        backend.clearRequests();
        backend.answerNext("GET", "^/api/v1/tasks/", {c.status, R"({"detail":"no"})"});
        RequestOptions options;
        options.baseUrl = backend.baseUrl();
        options.path = "/api/v1/tasks/x";
        if (c.flag)
            options.extra.insert(c.flag, true);
        std::optional<int> status;
        try {
            test::await(di<TerminalsRestClient>()->httpClient().fetch(options));
        } catch (const HttpException& error) {
            status = error.response ? error.response->statusCode : -1;
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(tokenRequests(), 0);
        EXPECT_EQ(reads(), 1);
    }
}

TEST_F(RefreshTokenTest, RequestWithAStaleHeaderIsRepeatedWithTheCurrentTokenWithoutRefreshing) {
    signIn();
    const QString taskId = knownTaskId();
    backend.clearRequests();
    RequestOptions options;
    options.baseUrl = backend.baseUrl();
    options.path = "/api/v1/tasks/" + taskId;
    // Flagged so the request hook leaves the stale header as it is.
    options.extra.insert("not_auth", true);
    options.headers.set("Authorization", "Bearer replaced-meanwhile");

    const HttpResponse response = test::await(di<TerminalsRestClient>()->httpClient().fetch(options));

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(tokenRequests(), 0);
    EXPECT_EQ(reads(), 2);
}

// The refresh fails, but meanwhile another flow of the display signed in: the call is repeated with
// that token instead of failing, and the token is kept even when the failure was a refusal.
TEST_F(RefreshTokenTest, FailedRefreshAfterTheTokenChangedMeanwhileRepeatsWithTheNewToken) {
    for (const int tokenStatus : {500, 404}) {
        SCOPED_TRACE(tokenStatus);
        signIn();
        const QString taskId = knownTaskId();
        const QString oldToken = *di<ServiceAuth>()->accessToken();
        backend.expireTokens();
        FakeBackend::Answer refused{tokenStatus, R"({"error":"identity service fault"})"};
        refused.hold = true;
        backend.answerNext("POST", kInterceptorTokenPath, refused);
        backend.clearRequests();

        // Shared with the call, which may outlive this scope when a check below stops the test.
        struct Outcome {
            std::optional<TaskResponse> task;
            bool done = false;
        };
        const auto outcome = std::make_shared<Outcome>();
        fireAndForget([](QString id, std::shared_ptr<Outcome> result) -> QCoro::Task<> {
            try {
                result->task = co_await di<TerminalsRestClient>()->getTask(id);
            } catch (...) {
            }
            result->done = true;
        }(taskId, outcome));
        // The call's refresh waits for the identity service while the other flow signs in.
        ASSERT_TRUE(QTest::qWaitFor([this] { return tokenRequests() == 1; }, 5000));
        signIn();
        const QString newToken = *di<ServiceAuth>()->accessToken();
        ASSERT_NE(newToken, oldToken);
        ASSERT_EQ(backend.releaseHeld(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome->done; }, 5000));

        const auto& task = outcome->task;
        ASSERT_TRUE(task.has_value());
        EXPECT_EQ(task->id, taskId);
        EXPECT_EQ(tokenRequests(), 2);
        const auto attempts = backend.requestsTo("GET", kTaskPath);
        ASSERT_EQ(attempts.size(), 2);
        EXPECT_EQ(attempts[0].header("Authorization"), "Bearer " + oldToken.toUtf8());
        EXPECT_EQ(attempts[1].header("Authorization"), "Bearer " + newToken.toUtf8());
        EXPECT_EQ(di<ServiceAuth>()->accessToken(), newToken);
        EXPECT_TRUE(logged("[RefreshTokenInterceptor] Repeat request on error after failed refresh, because "
                           "token changed " +
                           backend.baseUrl() + "/api/v1/tasks/" + taskId));
    }
}

/*
 * Runs the terminals and payloads REST clients against the fixture's fake backend, once over plain
 * HTTP and once over HTTPS. After signing in, the first suite awaits a chain of calls in which a
 * later one reads back the task created by an earlier one, then checks both the parsed answers and
 * the requests the backend recorded. The second suite scripts malformed answers and passes
 * path-like codes, expecting an exception from the awaited call. Scripted answers must be queued
 * before the call they are meant for.
 */
#include "app/api/payloads_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "support/app/service_registry.h"
#include "support/libs/rest/request_exception.h"
#include "support/tools/json_exact.h"

using nlohmann::ordered_json;

namespace {
const char* kPayload =
    R"({"seconds_left":120,"payload":{"connection":{"terminal_id":"term-1",)"
    R"("component_name":"plugin"},"terminal_info":{"terminal":{"id":"i","name":"Касса 1"},)"
    R"("terminal_group":{"id":"g","name":"Зал"},"restaurant":{"name":"R","company_name":"C",)"
    R"("address":"A"}}}})";
} // namespace

// The same calls over HTTPS, with a certificate the clients trust explicitly.
class BackendClientsTest : public BackendFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool withTls() const override { return GetParam(); }
};

TEST_P(BackendClientsTest, TerminalsAndPayloadsCallsReachTheirEndpoints) {
    // Stops here on the wrong scheme, since the remaining checks would pass without testing the
    // chosen transport.
    ASSERT_EQ(backend.baseUrl().startsWith("https://"), GetParam());
    signIn();
    // The synchronous task's result is compared with this context below, so the null order must
    // survive as an explicit key: {"order":null}.
    backend.context = ordered_json{{"order", nullptr}};
    backend.setPayload("4821", ordered_json::parse(kPayload));
    auto terminals = di<TerminalsRestClient>();

    ConnectData connect;
    connect.attributes = {{"terminal_name", "Касса 1"}};
    const ConnectResponse connected =
        test::await(terminals->sendConnect("guest-screen-app", connect, "dev-9"));
    TaskData subscribe;
    subscribe.method = "guest_screen_subscribe";
    // The last argument ends up as sync=true in the query; the ping below leaves it out and its
    // query stays empty.
    const TaskResponse synced = test::await(terminals->sendTask("plugin", subscribe, "term-1", true));
    const TaskResponse plain =
        test::await(terminals->sendTask("guest-screen-app", TaskData::guestScreenPing(), "dev-9"));
    const TaskResponse readBack = test::await(terminals->getTask(synced.id));
    const RootPayload payload = test::await(di<PayloadsRestClient>()->getPayload("4821"));

    EXPECT_EQ(connected.rabbitMqConfig.port, "5672");
    EXPECT_EQ(synced.status, TaskResponse::statusCompleted);
    EXPECT_EQ(JsonExact::dump(*synced.result), R"({"order":null})");
    EXPECT_EQ(readBack.id, synced.id);
    EXPECT_EQ(payload.payload.connection.terminalId, "term-1");
    const auto& sent = backend.requests();
    // Returns a copy of the first request with that exact path, or a default-constructed record
    // when there is none, so a miss leaves no dangling reference.
    const auto find = [&](const QString& path) {
        for (const auto& request : sent)
            if (request.path == path)
                return request;
        return FakeBackend::Recorded{};
    };
    EXPECT_EQ(find("/api/v1/terminals/dev-9/components/guest-screen-app/connect").method, "PUT");
    EXPECT_EQ(find("/api/v1/terminals/term-1/components/plugin/tasks").query, "sync=true");
    EXPECT_EQ(find("/api/v1/terminals/dev-9/components/guest-screen-app/tasks").query, "");
    EXPECT_TRUE(find("/api/v1/payload/4821").header("Authorization").startsWith("Bearer "));
    (void)plain;
}

// The generated names are part of the test names, where only letters and digits are portable.
INSTANTIATE_TEST_SUITE_P(Transport, BackendClientsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

class BackendClientsBadInputTest : public BackendFixture {};

TEST_F(BackendClientsBadInputTest, WrongAnswersBecomeErrorsNotCrashes) {
    signIn();
    struct Case {
        const char* name;
        FakeBackend::Answer answer;
    };
    const QList<Case> cases = {
        {"array", {200, "[1,2]"}},
        {"object missing keys", {200, R"({"id":"x"})"}},
        {"html with json type", {200, "<html></html>"}},
        {"html 502", {502, "<html>Bad Gateway</html>", "text/html"}},
        {"empty", {204, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.answerNext("GET", "^/api/v1/tasks/", c.answer);
        EXPECT_ANY_THROW(test::await(di<TerminalsRestClient>()->getTask("t")));
    }
    // A typed code cannot step out of its path segment.
    EXPECT_ANY_THROW(test::await(di<PayloadsRestClient>()->getPayload("..")));
    // Drops the requests made so far, so that the count of 1 below belongs to the next call alone.
    backend.clearRequests();
    EXPECT_ANY_THROW(test::await(di<PayloadsRestClient>()->getPayload("../../api/v1/tasks/x")));
    // Must stop the test when nothing was sent, because first() needs a non-empty list.
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_TRUE(backend.requests().first().path.startsWith("/api/v1/payload/"));
}

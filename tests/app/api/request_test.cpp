/*
 * Follows a failed backend call from the raw answer to what the application makes of it. The
 * mapper and error types are tested on their own first; the fixture tests then wrap client calls
 * in Request, send them against the fake backend and look at the outcome, the alerts, the stored
 * sign-in and pairing, and the error reports. The services come from the shared registry, so the
 * tests set up their state before a call and reset counters between passes. Reports have to be
 * flushed before they are read.
 */
#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/api/terminals_rest_client.h"
#include "app/models/errors.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/services/stand_in_broker_intake.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "configs/config.h"
#include "support/libs/error_reporting/sentry_error_reporter.h"
#include "support/tools/tools_event_bus.h"

#include <QTcpServer>

using nlohmann::ordered_json;

namespace {
HttpResponse answer(int status, ordered_json body) {
    HttpResponse response;
    response.statusCode = status;
    response.data = std::move(body);
    return response;
}

// A payload with the nested objects filled in; the tests only use it to see whether the stored
// pairing data is still there after a failure.
RootPayload samplePayload() {
    return RootPayload::fromJson(ordered_json::parse(R"({"seconds_left": 1, "payload": {
        "connection": {"terminal_id": "t-1", "component_name": "plugin"},
        "terminal_info": {"terminal": {"id": "i", "name": "Kassa"}, "terminal_group": {"id": "g", "name": "Hall"},
                          "restaurant": {"name": "R", "company_name": "C", "address": "A"}}}})"));
}
} // namespace

// The display text comes from error, then detail, then the general text; a blank error counts as
// absent. The key is error_code when the body has that field, and otherwise the body itself as
// text. So {"error":"…"} becomes its own key, whereas an error_code that is present but null gives
// no key.
TEST(RequestExceptionMapperTest, TextAndKeyComeFromTheErrorBody) {
    struct Case {
        const char* name;
        int status;
        ordered_json body;
        QString displayText;
        std::optional<QString> key;
    };
    const QString unknown = "Что-то пошло не так";
    // A plain string here stands for a body that arrived as text. The "json text body" row holds
    // JSON inside such a string and is still read for its detail, while the HTML row cannot be
    // parsed and serves unchanged as the key.
    const QList<Case> cases = {
        {"error only", 422, {{"error", "Неверный код"}}, "Неверный код", R"({"error":"Неверный код"})"},
        {"blank error, detail, code",
         400,
         {{"error", "  "}, {"detail", "Нет такого"}, {"error_code", "E42"}},
         "Нет такого",
         "E42"},
        {"html", 500, "<html>Bad Gateway</html>", unknown, "<html>Bad Gateway</html>"},
        {"json text body", 409, R"({"detail":"busy","error_code":null})", "busy", std::nullopt},
        {"no body", 502, nullptr, unknown, std::nullopt},
        {"array", 400, ordered_json::array({1}), unknown, "[1]"},
    };
    RequestExceptionMapper mapper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestException exception = mapper.instanceException(answer(c.status, c.body));
        EXPECT_EQ(exception.displayText, c.displayText);
        EXPECT_EQ(exception.key, c.key);
    }
    // A missing key is written out as null, so the text form keeps its shape.
    EXPECT_EQ(mapper.instanceException(answer(400, nullptr)).toString(),
              "RequestException displayText[" + unknown + "] key[null]");
}

TEST(ApiErrorsTest, TextForms) {
    EXPECT_STREQ(ApiUnknownError("Failed terminals connect").what(),
                 R"(Unknown error: "Failed terminals connect")");
    // Quotes inside the message are escaped, so the surrounding quotes still show where the
    // message starts and ends.
    EXPECT_STREQ(ApiUnknownError("say \"hi\"").what(), R"(Unknown error: "say \"hi\"")");
    // Without a message the text is the bare name, with no colon or empty quotes after it.
    EXPECT_STREQ(FailedSubscribeError().what(), "FailedSubscribeError");
    EXPECT_STREQ(FailedSubscribeError("no context").what(), R"(FailedSubscribeError: "no context")");
}

class AppRequestTest : public BackendFixture {};

TEST_F(AppRequestTest, UnauthorizedReachingTheRequestLogsOutOnlyWhenTheRuleIsOn) {
    // Flagged so that the refresh leaves the 401 alone and it reaches the request as it came.
    auto fetch401 = [this]() -> QCoro::Task<int> {
        // The coroutine reaches the fixture through the lambda object's captured pointer, which is
        // not copied into the coroutine. The lambda therefore has to stay alive until the call is
        // awaited, which is why it is a named local.
        RequestOptions options;
        options.baseUrl = backend.baseUrl();
        options.path = "/api/v1/tasks/t";
        options.extra.insert("ignoreTokenError", true);
        co_return (co_await di<TerminalsRestClient>()->httpClient().fetch(options)).statusCode;
    };
    // The link to the broker, as the terminal session drives it.
    auto intake = std::make_shared<StandInBrokerIntake>();
    intake->connected = true;
    // Registered before the loop, so that the di<ServiceTerminals>() lookups below get the
    // instance working on this intake.
    ServiceRegistry::instance().registerSingleton<ServiceTerminals>(
        std::make_shared<ServiceTerminals>(intake));
    // A reference into the intake, so the loop can both reset the counter and read it after the
    // call.
    int& linkStops = intake->stops;
    int pairingCleared = 0;
    const auto subscription = di<ToolsEventBus>()->subscribe<EventPairingCleared>(
        [&](const EventPairingCleared&) { ++pairingCleared; });
    // The pass with the rule off runs first and must leave everything in place; the pass with it
    // on must clear it all. Sign-in, payload, connection and context are set up anew in both.
    for (const bool autoCatch : {false, true}) {
        SCOPED_TRACE(autoCatch);
        signIn();
        di<ServicePayloads>()->setData(samplePayload());
        di<ServiceTerminals>()->setData(ConnectResponse::fromJson(ordered_json::parse(
            R"({"id": "c", "number": 1, "config": {}, "attributes": [], "tasks": [],
                "rabbit_mq_config": {"host": "127.0.0.1", "port": "5672", "vhost": "/", "user": "u",
                                     "password": "p"}})")));
        di<ServiceAppContext>()->setContext(AppContext{});
        // Zeroed after the setup above, so that only what the failed call causes is counted.
        linkStops = 0;
        pairingCleared = 0;
        backend.answerNext("GET", "^/api/v1/tasks/", {401, R"({"detail":"Not authenticated"})"});
        alerts->alerts.clear();

        const auto details = test::await(std::make_shared<Request<int>>(fetch401(), autoCatch)->send());

        // Checked fatally because the next line dereferences the optional.
        ASSERT_TRUE(details.exception.has_value());
        EXPECT_EQ(details.exception->response.statusCode, 401);
        EXPECT_EQ(di<ServiceAuth>()->authData().has_value(), !autoCatch);
        EXPECT_EQ(di<ServicePayloads>()->data().has_value(), !autoCatch);
        // Forgetting the pairing stops the link and takes the order off the screen.
        EXPECT_EQ(di<ServiceTerminals>()->connectData().has_value(), !autoCatch);
        EXPECT_EQ(di<ServiceAppContext>()->context() != nullptr, !autoCatch);
        EXPECT_EQ(linkStops, autoCatch ? 1 : 0);
        EXPECT_EQ(pairingCleared, autoCatch ? 1 : 0);
        // Both passes must show an alert; only with the rule on does the first one say that the
        // sign-in failed.
        ASSERT_FALSE(alerts->alerts.isEmpty());
        EXPECT_EQ(alerts->alerts.first().first == "Не удалось войти в аккаунт", autoCatch);
    }
    // The handler writes to a local counter by reference, so it must not stay subscribed after the
    // function returns.
    subscription->unsubscribe();
}

TEST_F(AppRequestTest, DefaultDisplaysShowTheMappedTextsWithTechnicalDetail) {
    signIn();
    QTcpServer closed;
    // Listening briefly makes the system pick a free port; once closed, nothing accepts
    // connections there and the call fails at connection level.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadUrl = QString("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    backend.answerNext("GET", "^/api/v1/tasks/",
                       {400, R"({"detail":"Задача не найдена","error_code":"not_found"})"});
    auto api = std::make_shared<Request<TaskResponse>>(di<TerminalsRestClient>()->getTask("t"));
    test::await(api->send());

    // The address is changed before the client is registered again, so the new client, built on
    // first use, starts out with the dead one.
    config->setValue("payloads_url", deadUrl);
    ServiceRegistry::instance().registerLazySingleton<PayloadsRestClient>(
        [] { return std::make_shared<PayloadsRestClient>(); });
    auto network =
        std::make_shared<Request<RootPayload>>(di<PayloadsRestClient>()->getPayload("1234"), false);
    test::await(network->send());

    // Exactly one alert per failed call, in the order of the calls; the check also guards the
    // indexing below.
    ASSERT_EQ(alerts->alerts.size(), 2);
    EXPECT_EQ(alerts->alerts[0].first, "Задача не найдена");
    EXPECT_EQ(alerts->alerts[0].second, "RequestException displayText[Задача не найдена] key[not_found]");
    EXPECT_EQ(alerts->alerts[1].first, "Не удалось подключиться к интернету");
    EXPECT_TRUE(alerts->alerts[1].second.startsWith("HttpException [connection error]"));
}

// Sends one failing call and inspects the single event it leaves at the intake. The answer's
// detail and code become tags, while the token, the password and the intake key must not turn up
// where leaked() looks.
TEST_F(AppRequestTest, FailedCallsAreReportedWithoutCredentials) {
    signIn();
    const QString token = *di<ServiceAuth>()->accessToken();
    backend.answerNext("POST", "/tasks$", {500, R"({"detail":"db down","code":"E500"})"});
    TaskData task = TaskData::guestScreenPing();
    auto request = std::make_shared<Request<TaskResponse>>(
        di<TerminalsRestClient>()->sendTask("guest-screen-app", task, "terminal-1", true), true, false);
    test::await(request->send());
    flushReports();

    ASSERT_EQ(backend.reportedEvents().size(), 1);
    const auto& event = backend.reportedEvents().first();
    // The value carries the full address with its query, whereas the transaction further down is
    // the bare path, without host or query.
    EXPECT_EQ(event["exception"]["values"][0]["value"],
              ("Failed POST " + backend.baseUrl() +
               "/api/v1/terminals/terminal-1/components/guest-screen-app/tasks"
               "?sync=true,  status code: 500")
                  .toStdString());
    EXPECT_EQ(event["request"]["query_string"], "sync=true");
    EXPECT_FALSE(event["request"]["headers"].contains("Authorization"));
    EXPECT_EQ(event["tags"]["error_message"], "db down");
    EXPECT_EQ(event["tags"]["error_code"], "E500");
    // The status is text as a tag but a number in the response context.
    EXPECT_EQ(event["tags"]["status_code"], "500");
    EXPECT_EQ(event["transaction"], "/api/v1/terminals/terminal-1/components/guest-screen-app/tasks");
    EXPECT_EQ(event["contexts"]["response"]["status_code"], 500);
    const auto intake = backend.requestsTo("POST", "/store/");
    ASSERT_EQ(intake.size(), 1);
    // The key does have to travel in this header, which is how the intake identifies the sender;
    // the last check below is about it appearing elsewhere.
    EXPECT_TRUE(intake.first().header("X-Sentry-Auth").contains("sentry_key=dsnpublickey42"));
    EXPECT_FALSE(leaked(token));
    EXPECT_FALSE(leaked(password));
    EXPECT_FALSE(leaked("dsnpublickey42"));
}

TEST_F(AppRequestTest, TokenFailureReportsWithoutThePassword) {
    backend.answerNext("POST", "/openid-connect/token", {400, R"({"error":"invalid_request"})"});
    // No sign-in came before, so a failed token request must leave the display without a token, as
    // the last check confirms.
    EXPECT_THROW(test::await(di<ServiceAuth>()->getNewToken(false)), RequestException);
    flushReports();
    ASSERT_EQ(backend.reportedEvents().size(), 1);
    EXPECT_FALSE(leaked(password));
    EXPECT_FALSE(di<ServiceAuth>()->authData().has_value());
}

// A refresh that the identity service fails (a server error) says nothing about the display's
// sign-in: the call ends with that failure and the pairing stays. A refused refresh clears the
// token but not the pairing, and the next call signs in again by itself.
TEST_F(AppRequestTest, FailedRefreshKeepsThePairingAndTheNextCallSignsInAgain) {
    // Unlike the call in the rule test above, this one carries no ignoreTokenError flag, so a 401
    // goes through the token refresh first.
    auto fetchTask = [this]() -> QCoro::Task<int> {
        RequestOptions options;
        options.baseUrl = backend.baseUrl();
        options.path = "/api/v1/tasks/t";
        co_return (co_await di<TerminalsRestClient>()->httpClient().fetch(options)).statusCode;
    };
    int pairingCleared = 0;
    const auto subscription = di<ToolsEventBus>()->subscribe<EventPairingCleared>(
        [&](const EventPairingCleared&) { ++pairingCleared; });
    // For 500 and 503 the call ends with the identity service's own status and the token stays.
    // For 401 the refresh counts as refused: the token is dropped and the call ends with its
    // original 401.
    const struct {
        int tokenStatus;
        int callEndsWith;
        bool tokenKept;
    } cases[] = {{500, 500, true}, {503, 503, true}, {401, 401, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokenStatus);
        signIn();
        di<ServicePayloads>()->setData(samplePayload());
        pairingCleared = 0;
        // Two answers are queued: the 401 that starts the refresh, then the identity service's
        // failure that the refresh meets.
        backend.answerNext("GET", "^/api/v1/tasks/", {401, R"({"detail":"Not authenticated"})"});
        backend.answerNext("POST", "/openid-connect/token",
                           {c.tokenStatus, R"({"error":"temporarily_unavailable"})"});

        const auto failed = test::await(std::make_shared<Request<int>>(fetchTask(), true)->send());
        ASSERT_TRUE(failed.exception.has_value());
        EXPECT_EQ(failed.exception->response.statusCode, c.callEndsWith);
        EXPECT_EQ(di<ServiceAuth>()->authData().has_value(), c.tokenKept);
        // Holds in the 401 row too, although the rule is on: a 401 left over from a refused
        // refresh does not forget the pairing.
        EXPECT_TRUE(di<ServicePayloads>()->data().has_value());
        EXPECT_EQ(pairingCleared, 0);

        // The identity service is back: the next call reaches the terminals service signed in
        // (which knows no task "t").
        const auto next = test::await(std::make_shared<Request<int>>(fetchTask(), true)->send());
        // The 404 is the proof of being signed in: the request got past authorization and only the
        // task was unknown. In the 401 row that took a new token, because the old one had been
        // dropped.
        ASSERT_TRUE(next.exception.has_value());
        EXPECT_EQ(next.exception->response.statusCode, 404);
        EXPECT_TRUE(di<ServiceAuth>()->authData().has_value());
    }
    EXPECT_FALSE(leaked(password));
    subscription->unsubscribe();
}

/*
 * Drives ServiceTerminals through connecting, subscribing, pinging, the periodic tick with its
 * retries, full reconnects and unpairing. The tests await the session's coroutines, or let the
 * event loop finish them, and then compare what reached the fake backend, what was logged and
 * stored, and when the manual clock's next timer is due. A subscribe needs a pairing payload and a
 * ping needs a held connect answer, so many tests call pair() and sendConnect() first. Time moves
 * when a test advances the clock, which can itself fire an armed tick, so some tests drop the
 * timer before a long jump.
 */
#include "app/models/errors.h"
#include "app/services/service_connection_health.h"
#include "app/services/terminals_fixture.h"
#include "support/libs/rest/request_exception.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_storage.h"

#include <QUrlQuery>
#include <QUuid>

using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

// Keeps the order of the array, so comparing the result with a list checks the order as well as
// the set of keys.
QStringList attributeKeys(const ordered_json& body) {
    QStringList keys;
    for (const auto& attribute : body["attributes"])
        keys << QString::fromStdString(attribute["key"].get<std::string>());
    return keys;
}

// Returns the first match. A missing key gives a null string, which compares equal to an empty
// value, so presence has to be checked through attributeKeys.
QString attributeValue(const ordered_json& body, const char* key) {
    for (const auto& attribute : body["attributes"])
        if (attribute["key"] == key)
            return QString::fromStdString(attribute["value"].get<std::string>());
    return {};
}

} // namespace

class ServiceTerminalsTest : public TerminalsFixture {
protected:
    void SetUp() override {
        TerminalsFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before signing in.
        if (HasFatalFailure())
            return;
        signIn();
    }

    // Brings the session to one connect and one applied subscribe. The assertion inside ends this
    // helper and not the calling test.
    void connectAndSubscribe() {
        pair();
        test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
        // With restartTimerOnSuccess off no tick is armed, so a later clock advance does not fire
        // one in addition to the tick the test runs by hand.
        ASSERT_TRUE(test::await(
            terminals->sendSubscribe({.isShowDefaultErrors = false, .restartTimerOnSuccess = false})));
    }

    // Writes a fresh summary to the log and searches from the end, so an earlier summary in the
    // same test is not picked up. Returns an empty string when there is none.
    QString healthSummary() {
        di<ServiceConnectionHealth>()->logWindowSummary();
        const QStringList lines = logLines();
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->contains(QStringLiteral("Сводка состояния подключения")))
                return *it;
        return {};
    }
};

TEST_F(ServiceTerminalsTest, ConnectSendsAttributesInOrderWithPayloadValuesOnlyWhenPaired) {
    struct Case {
        bool paired;
        QStringList keys;
    };
    // The cases share one session and pairing is not undone between them, so the unpaired case has
    // to come first.
    const QList<Case> cases = {
        {false, {"Device.os", "Device.DeviceGuid"}},
        // The empty restaurant address is left out.
        {true,
         {"Device.os", "Device.DeviceGuid", "Iiko.Restaurant.CompanyName", "Iiko.Restaurant.Name",
          "Iiko.Terminal.Name", "Iiko.Terminal.Group.Id", "Iiko.Terminal.Group.Name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paired);
        // Forgets the previous case's connect, otherwise the check for exactly one request would
        // see two in the second round.
        backend.clearRequests();
        if (c.paired)
            pair();
        const ConnectResponse answer = test::await(terminals->sendConnect({.isShowDefaultErrors = false}));

        const auto sent = backend.requestsTo("PUT", "/connect");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].path,
                  "/api/v1/terminals/" + terminals->terminalId() + "/components/guest-screen-app/connect");
        const ordered_json body = sent[0].json();
        EXPECT_EQ(attributeKeys(body), c.keys);
        EXPECT_EQ(attributeValue(body, "Device.os"), "windows");
        EXPECT_EQ(attributeValue(body, "Device.DeviceGuid"), terminals->terminalId());
        if (c.paired) {
            EXPECT_EQ(attributeValue(body, "Iiko.Terminal.Group.Name"), "Зал");
            EXPECT_EQ(attributeValue(body, "Iiko.Restaurant.CompanyName"), "ООО Ромашка");
        }
        EXPECT_EQ(answer.rabbitMqConfig.password, brokerPassword);
        EXPECT_EQ(listenedHost, "127.0.0.1");
    }
    // One broker start for each of the two connects; the paired case starts listening again on the
    // same intake.
    EXPECT_EQ(listenStarts, 2);
    // The version cannot be read in the test run, which is why no App.*.Version key stands in the
    // expected lists above.
    EXPECT_TRUE(logged("Connect: не удалось прочитать версию приложения"));
    EXPECT_TRUE(logged("Connect: версия приложения недоступна, атрибут App.*.Version пропущен"));
}

// A second session on the same storage plays the restarted app. It has to find the connect answer
// and terminal id there, while the PIN changed through updateConfig is gone again.
TEST_F(ServiceTerminalsTest, ConnectAnswerSurvivesRestartWithoutSecretsInAnyLog) {
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    TerminalConfigData update;
    update.settingsPin = QStringLiteral("PIN-9090");
    terminals->updateConfig(update);

    // It takes the same intake but is not registered, so di() and the fixture keep using the first
    // session.
    ServiceTerminals restarted(intake);
    restarted.init();
    ASSERT_TRUE(restarted.connectData());
    EXPECT_EQ(restarted.connectData()->rabbitMqConfig.password, brokerPassword);
    EXPECT_EQ(restarted.terminalId(), terminals->terminalId());
    // Settings from the broker are held in memory only.
    EXPECT_EQ(restarted.getSettingsPin(), remotePin);
    EXPECT_EQ(terminals->getSettingsPin(), "PIN-9090");

    // First proves that the connect answer was logged at all; without this the search for secrets
    // below would also pass on an empty log.
    EXPECT_TRUE(logged("Вызван {"));
    EXPECT_TRUE(logged("\"session_timeout_minutes\":10"));
    // Neither the session's own lines nor the request log of the connect answer show them.
    ASSERT_TRUE(logged("[ServiceTerminals."));
    // filter() matches substrings, so a secret is found even in the middle of a logged JSON body.
    for (const QString& secret : {QString(brokerPassword), QString(remotePin), QStringLiteral("PIN-9090")})
        EXPECT_TRUE(logLines().filter(secret).isEmpty()) << secret.toStdString();
}

// An unreadable stored answer counts as no registration, yet its text stays in storage untouched.
// The terminal id is kept apart from it: the fixture's session made it, and the restarted one
// reads the same value.
TEST_F(ServiceTerminalsTest, InitKeepsADamagedStoredAnswerAndMakesTheTerminalIdOnce) {
    auto storage = di<ToolsStorage>();
    storage->putString(ServiceTerminals::keyStorage, QStringLiteral("{\"id\": broken"));
    ServiceTerminals restarted(intake);
    restarted.init();
    EXPECT_FALSE(restarted.connectData());
    EXPECT_EQ(storage->getString(ServiceTerminals::keyStorage), "{\"id\": broken");
    EXPECT_EQ(restarted.terminalId(), terminals->terminalId());
    EXPECT_FALSE(QUuid::fromString(terminals->terminalId()).isNull());
}

TEST_F(ServiceTerminalsTest, ConnectFailures) {
    // The queued 500 is used up by the first connect; the second one below gets the backend's
    // normal answer.
    backend.answerNext("PUT", "/connect$", {500, R"({"detail":"down"})"});
    EXPECT_THROW(test::await(terminals->sendConnect({.isShowDefaultErrors = false})), RequestException);
    EXPECT_FALSE(terminals->connectData());
    // The broker is started after a good answer, so a refused connect leaves the count at zero.
    EXPECT_EQ(listenStarts, 0);

    // A broker that does not start fails the connect, but the answer stays held.
    onStartListen = [] { throw std::runtime_error("broker refused"); };
    // The error of the broker start reaches the caller unchanged, after the answer has been both
    // held and stored.
    EXPECT_THROW(test::await(terminals->sendConnect({.isShowDefaultErrors = false})), std::runtime_error);
    EXPECT_TRUE(terminals->connectData());
    EXPECT_TRUE(di<ToolsStorage>()->getStringNullable(ServiceTerminals::keyStorage));
}

TEST_F(ServiceTerminalsTest, SubscribeAppliesTheContextArmsTheTickAndRecordsHealth) {
    pair();
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    // restartTimerOnSuccess is left at its default here, which is what arms the 60 second tick
    // checked below.
    const auto task = test::await(terminals->sendSubscribe({.isShowDefaultErrors = false}));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->status, TaskResponse::statusCompleted);

    const auto sent = backend.requestsTo("POST", "/tasks");
    ASSERT_EQ(sent.size(), 1);
    // The task goes to the plugin named in the pairing payload, terminal POS-7, while the body
    // carries the display's own terminal id and component key so the plugin knows who subscribes.
    EXPECT_EQ(sent[0].path, "/api/v1/terminals/POS-7/components/iiko-plugin/tasks");
    EXPECT_EQ(QUrlQuery(sent[0].query).queryItemValue("sync"), "true");
    const ordered_json body = sent[0].json();
    EXPECT_EQ(body["method"], "guest_screen_subscribe");
    EXPECT_EQ(body["relative_expiration"], 60);
    EXPECT_EQ(body["payload"]["terminal_id"], terminals->terminalId().toStdString());
    EXPECT_EQ(body["payload"]["component_key"], "guest-screen-app");

    const AppContext* context = di<ServiceAppContext>()->context();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->terminalId, "T-1");
    // The manual clock has not moved since the subscribe, so the times can be compared exactly.
    EXPECT_EQ(terminals->lastSubscribedAt(), clock->now());
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));
    EXPECT_TRUE(logged("sendSubscribe[ручной] контекст применен terminalIdКонтекста[T-1] "
                       "currentIikoScreen[OrderScreen] orderOpened[true]"));
    EXPECT_TRUE(healthSummary().contains("subscribeУспехПоИсточнику[ручной:1]"));
}

// Runs three subscribes that do not succeed: skipped for lack of pairing, answered with a failed
// task, and refused over HTTP. None of them may leave a context, a subscription time or an armed
// timer.
TEST_F(ServiceTerminalsTest, SubscribeFailuresLeaveTheStateAndAreCounted) {
    // Unpaired: nothing is sent and nothing fails.
    EXPECT_FALSE(test::await(terminals->sendSubscribe({.isShowDefaultErrors = false})));
    EXPECT_TRUE(logged("sendSubscribe[ручной] пропущен: pluginConnectionData == null"));

    pair();
    // HTTP succeeds here but the task's status is 2, so the failure has to be read from the body,
    // and the error text from result.message.
    backend.answerNext("POST", "/tasks$",
                       {200, R"({"id":"x","terminal_id":"POS-7","component_key":"iiko-plugin",
                       "relative_expiration":60,"method":"guest_screen_subscribe","status":2,
                       "result":{"message":"plugin offline"},"updated_at":"","created_at":""})"});
    try {
        // The source names who asked for the subscribe; it appears in the log line and as the key
        // of the health counters.
        test::await(
            terminals->sendSubscribe({.isShowDefaultErrors = false, .source = QStringLiteral("таймер")}));
        ADD_FAILURE() << "expected FailedSubscribeError";
    } catch (const FailedSubscribeError& error) {
        EXPECT_EQ(error.message, "plugin offline");
    }
    backend.answerNext("POST", "/tasks$", {503, "{}"});
    EXPECT_THROW(test::await(terminals->sendSubscribe({.isShowDefaultErrors = false})), RequestException);

    EXPECT_FALSE(terminals->lastSubscribedAt());
    EXPECT_EQ(di<ServiceAppContext>()->context(), nullptr);
    // Arming a retry is the tick's work, not that of sendSubscribe, so a failed direct call leaves
    // no timer.
    EXPECT_FALSE(clock->nextDueIn());
    EXPECT_TRUE(
        logged("sendSubscribe[таймер] завершился неуспешно по статусу status[2] result[plugin offline]"));
    // The manual count is 2 because the unpaired skip is counted along with the 503; the failed
    // task was sent under the timer source and makes the 1.
    EXPECT_TRUE(healthSummary().contains("subscribeОшибкиПоИсточнику[ручной:2,таймер:1]"));
}

TEST(ServiceTerminalsRules, ThresholdIsThreeQuartersOfTheSessionRoundedHalfAway) {
    // Worked values: 10 gives 7.5 and so 8, 2 gives 1.5 and so 2, 3 gives 2.25 and so 2. A missing
    // timeout is taken as 240 minutes, hence 180, while an explicit 0 stays 0.
    const QList<QPair<std::optional<int64_t>, int64_t>> cases = {{10, 8}, {std::nullopt, 180}, {2, 2}, {3, 2},
                                                                 {1, 1},  {240, 180},          {0, 0}};
    for (const auto& [timeout, minutes] : cases)
        EXPECT_EQ(ServiceTerminals::thresholdMinutes(timeout), minutes) << timeout.value_or(-1);
}

TEST(ServiceTerminalsRules, TaskErrorText) {
    // A string is taken as it is, and an object's message is preferred if present, with a
    // non-string message dumped as JSON. A null message gives no text, while an object without the
    // key is dumped whole.
    const QList<QPair<std::optional<ordered_json>, std::optional<QString>>> cases = {
        {std::nullopt, std::nullopt},
        {ordered_json("boom"), QStringLiteral("boom")},
        {ordered_json{{"message", "bad"}}, QStringLiteral("bad")},
        {ordered_json{{"message", nullptr}}, std::nullopt},
        {ordered_json{{"message", 42}}, QStringLiteral("42")},
        {ordered_json{{"code", 1}}, QStringLiteral("{\"code\":1}")},
        {ordered_json::array({1, 2}), QStringLiteral("[1,2]")},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(ServiceTerminals::taskErrorText(result), text) << (result ? result->dump() : "none");
}

// Every tick of a registered session pings, but it subscribes again only when the last subscribe
// is older than the threshold. The test steps up to the limit, then past it.
TEST_F(ServiceTerminalsTest, TickPingsWhileFreshAndSubscribesOnceStale) {
    backend.terminalConfig = ordered_json::object(); // no session timeout: threshold 180 minutes
    connectAndSubscribe();

    // No timer is armed yet, so this moves time alone and the tick on the next line is the first
    // one.
    clock->advance(60s);
    test::await(terminals->onSubscriptionTimerFire());
    EXPECT_EQ(pings(), 1);
    EXPECT_EQ(subscribes(), 1);
    EXPECT_TRUE(logged("_onSubscriptionTimerFire пропуск sendSubscribe: подписка еще актуальна"));
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));

    terminals->onDispose(); // drop the armed tick so that time can pass without it
    // Together with the first minute this makes exactly 180 minutes since the subscribe, which
    // still counts as fresh.
    clock->advance(179min);
    test::await(terminals->onSubscriptionTimerFire());
    EXPECT_EQ(subscribes(), 1);

    terminals->onDispose();
    // Now 182 minutes have passed, over the threshold of 180, so this tick pings and also
    // subscribes.
    clock->advance(2min);
    test::await(terminals->onSubscriptionTimerFire());
    EXPECT_EQ(pings(), 3);
    EXPECT_EQ(subscribes(), 2);
    EXPECT_TRUE(logged("_onSubscriptionTimerFire таймаутСессииМинут[180]"));
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));

    // Unregistered: the cycle ends without a request or a timer.
    terminals->clear();
    // clear() has dropped the connect answer, so the tick returns before its ping and the count
    // stays at 3.
    test::await(terminals->onSubscriptionTimerFire());
    EXPECT_EQ(pings(), 3);
    EXPECT_FALSE(clock->nextDueIn());
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable(ServiceTerminals::keyStorage));
}

// Shares the long run-up of failing ticks, stopping one retry short of the hour so that each test
// decides what the next failure meets.
class ServiceTerminalsFailingTicks : public ServiceTerminalsTest {
protected:
    // Runs failing ticks from the first failure up to one at 55 minutes, each retry armed 5 min later.
    void failForAnHour() {
        pair();
        test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
        // With -1 the 500 keeps answering instead of being used up once, which the retries below
        // rely on. The pattern also matches the ping's path.
        backend.answerNext("POST", "/tasks$", {500, "{}"}, -1);
        test::await(terminals->onSubscriptionTimerFire());
        // Eleven retries of 5 minutes after the first failure at minute 0 bring the clock to
        // minute 55.
        for (int retry = 1; retry <= 11; ++retry) {
            SCOPED_TRACE(retry);
            ASSERT_EQ(clock->nextDueIn(), ToolsClock::Duration(300s));
            clock->advance(300s); // fires the retry, which runs the tick
            // The tick started by the clock waits for HTTP answers, so the event loop has to run
            // until it ends and arms the next retry.
            ASSERT_TRUE(waitUntil([this] { return clock->nextDueIn().has_value(); }));
        }
        EXPECT_TRUE(logged("Восстановление _onSubscriptionTimerFire: повтор через [5] минут elapsedМинут[55] "
                           "лимитМинут[60]"));
        EXPECT_TRUE(alerts->retryAlerts.isEmpty());
        // The retry left armed here falls on minute 60, the limit at which the alert is due.
        ASSERT_EQ(clock->nextDueIn(), ToolsClock::Duration(300s));
    }
};

TEST_F(ServiceTerminalsFailingTicks, RetryEveryFiveMinutesThenTheAlertAfterAnHour) {
    failForAnHour();
    // Reaches 60 minutes since the first failure, so this tick raises the alert in place of
    // another retry.
    clock->advance(300s);
    ASSERT_TRUE(waitUntil([this] { return !alerts->retryAlerts.isEmpty(); }));
    EXPECT_EQ(alerts->retryAlerts.size(), 1);
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_TRUE(terminals->isErrorPopupShown());
    EXPECT_TRUE(logged("Ошибка _onSubscriptionTimerFire не устранена за [60] минут, показываем popup"));
    // The alert's repeat button runs the tick again, which fails again and shows a new alert.
    const qsizetype posted = backend.requestsTo("POST", "/tasks").size();
    alerts->pressRetry();
    // The flag is dropped as soon as the button is pressed, before the event loop has run the new
    // tick.
    EXPECT_FALSE(terminals->isErrorPopupShown());
    // The clock stands still, so the hour is already used up and the second alert comes at once,
    // without another round of retries.
    ASSERT_TRUE(waitUntil([&] { return alerts->retryAlerts.size() == 2; }));
    EXPECT_GT(backend.requestsTo("POST", "/tasks").size(), posted);
    EXPECT_TRUE(terminals->isErrorPopupShown());
}

// When broker, connect answer and context are all in place the guest display still works, so the
// failure is not shown. The error count is reset and the normal 60 second rhythm returns.
TEST_F(ServiceTerminalsFailingTicks, AnOperationalDisplaySkipsTheAlertAndTicksOn) {
    failForAnHour();
    // Called after failForAnHour because the connect answer it needs is made there.
    makeOperational();
    clock->advance(300s);
    ASSERT_TRUE(waitUntil([this] { return logged("popup не показываем"); }));
    EXPECT_TRUE(alerts->retryAlerts.isEmpty());
    EXPECT_FALSE(terminals->firstTimerErrorAt());
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));
}

TEST_F(ServiceTerminalsFailingTicks, AppliedContextStartsTheCountAgain) {
    failForAnHour();
    // Stands in for a context that arrived by some way other than a successful subscribe: it marks
    // the subscription fresh and forgets the first failure.
    terminals->updateSubscribedAt();
    EXPECT_FALSE(terminals->firstTimerErrorAt());
    // Drops the pending retry, which the long jump below would otherwise fire in addition to the
    // tick run by hand.
    terminals->onDispose();
    clock->advance(181min); // stale again, so the next tick subscribes and fails
    test::await(terminals->onSubscriptionTimerFire());
    // Counted from the old first failure, 55 plus 181 minutes would be far over the limit of 60.
    // No alert and a 5 minute retry show that the count began anew.
    EXPECT_TRUE(alerts->retryAlerts.isEmpty());
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(300s));
}

struct PingCase {
    // Status the backend gives a ping task in the answer to its post.
    int postedStatus;
    std::optional<int> readBackStatus; // set before a second tick checks the previous task
    // Full reconnects expected on top of the first connect and subscribe.
    int reconnects;
};

class ServiceTerminalsPing : public ServiceTerminalsTest, public ::testing::WithParamInterface<PingCase> {};

// A failed ping can show in the answer to the post or later, when the next ping looks up the
// previous task. Either way one reconnect follows, made of one preparation, one connect and one
// subscribe.
TEST_P(ServiceTerminalsPing, FailedPingTaskTriggersExactlyOneFullReconnect) {
    const PingCase c = GetParam();
    connectAndSubscribe();
    // Set after the first connect and subscribe, so it concerns the pings alone.
    backend.pingStatus = c.postedStatus;
    test::await(terminals->sendPing());
    // Read before the second ping, which posts a task of its own.
    const auto firstPing = terminals->lastPingTaskId();
    if (c.readBackStatus) {
        ASSERT_TRUE(firstPing);
        backend.setTaskStatus(*firstPing, *c.readBackStatus, {{"message", "terminal gone"}});
        // This ping first fetches the previous task by its id and finds the status set above.
        test::await(terminals->sendPing());
        EXPECT_EQ(backend.requestsTo("GET", "/api/v1/tasks/" + *firstPing).size(), 1);
    }
    EXPECT_EQ(connects(), 1 + c.reconnects);
    EXPECT_EQ(subscribes(), 1 + c.reconnects);
    EXPECT_EQ(reconnectPreparations, c.reconnects);
    // The component in the path picks out the pings: they go to the display's own component, while
    // subscribes go to the plugin's.
    const auto sent = backend.requestsTo("POST", "/components/guest-screen-app/tasks");
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[0].path,
              "/api/v1/terminals/" + terminals->terminalId() + "/components/guest-screen-app/tasks");
    // Unlike a subscribe, the ping does not ask for a synchronous answer, so its task may still
    // change after the post.
    EXPECT_TRUE(sent[0].query.isEmpty());
    EXPECT_EQ(logged("reconnectFull[ping] subscribe выполнен"), c.reconnects > 0);
}

// Status 2 alone counts as a failure: posted as 2, or posted as 1 and read back as 2, it gives one
// reconnect. Status 0 gives none, either posted or read back.
INSTANTIATE_TEST_SUITE_P(Statuses, ServiceTerminalsPing,
                         ::testing::Values(PingCase{1, std::nullopt, 0}, PingCase{0, std::nullopt, 0},
                                           PingCase{2, std::nullopt, 1}, PingCase{1, 0, 0},
                                           PingCase{1, 2, 1}));

TEST_F(ServiceTerminalsTest, PingNeverFailsAndIsSkippedWhenUnregistered) {
    // Awaited without a catch, so an exception from sendPing would fail the test.
    test::await(terminals->sendPing());
    EXPECT_EQ(pings(), 0);
    EXPECT_TRUE(logged("sendPing пропущен: connectData == null"));

    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    backend.answerNext("POST", "/tasks$", {500, "{}"});
    test::await(terminals->sendPing());
    EXPECT_TRUE(logged("sendPing завершился с ошибкой"));
    EXPECT_FALSE(terminals->lastPingTaskId());
    // One error, not two: the ping skipped before the connect is not counted, unlike a skipped
    // subscribe.
    EXPECT_TRUE(healthSummary().contains("pingОшибки[1]"));
}

TEST_F(ServiceTerminalsTest, ConcurrentFullReconnectsShareOneRun) {
    pair();
    // The closure is a named local because a coroutine reaches its captures through the closure
    // object, which must outlive the run.
    auto both = [this](std::exception_ptr& first, std::exception_ptr& second) -> QCoro::Task<> {
        // A QCoro task starts running when it is called, so the reconnect is already in flight
        // before anything is awaited.
        auto a = terminals->reconnectFull(QStringLiteral("ping"));
        EXPECT_TRUE(terminals->isReconnectInFlight());
        // Finds the first run in flight and waits for it instead of sending a connect of its own.
        auto b = terminals->reconnectFull(QStringLiteral("rabbit_recover"));
        try {
            co_await std::move(a);
        } catch (...) {
            first = std::current_exception();
        }
        try {
            co_await std::move(b);
        } catch (...) {
            second = std::current_exception();
        }
    };
    std::exception_ptr first;
    std::exception_ptr second;
    test::await(both(first, second));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(connects(), 1);
    EXPECT_EQ(subscribes(), 1);
    EXPECT_FALSE(terminals->isReconnectInFlight());
    EXPECT_TRUE(logged("reconnectFull[rabbit_recover]: ожидаем текущее переподключение"));

    // A failing run fails its starter only; the joined caller just waits for its end.
    backend.answerNext("PUT", "/connect$", {500, "{}"});
    // Both pointers are still null from the good run, so whatever they hold afterwards comes from
    // this one.
    test::await(both(first, second));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    // The total over both rounds: one connect for the good pair and one for the failing pair.
    EXPECT_EQ(connects(), 2);
    EXPECT_FALSE(terminals->isReconnectInFlight());
    EXPECT_TRUE(logged("reconnectFull[ping] ошибка connect"));
}

// Goes through the sources of the PIN: the local config while the server gives none, then the
// connect answer, then a later updateConfig, which overrides the answer.
TEST_F(ServiceTerminalsTest, SettingsPin) {
    EXPECT_EQ(terminals->getSettingsPin(), fallbackPin); // no connect answer

    backend.terminalConfig = {{"data", {{"session_timeout_minutes", 10}}}};
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    EXPECT_EQ(terminals->getSettingsPin(), fallbackPin); // no PIN in the settings

    backend.terminalConfig = ordered_json::object();
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    EXPECT_EQ(terminals->getSettingsPin(), fallbackPin); // no settings at all

    backend.terminalConfig = {{"data", {{"settings_pin", remotePin}}}};
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    EXPECT_EQ(terminals->getSettingsPin(), remotePin);

    TerminalConfigData open;
    // An empty string still counts as a given PIN, so the fallback is not used in its place.
    open.settingsPin = QString("");
    terminals->updateConfig(open);
    EXPECT_EQ(terminals->getSettingsPin(), ""); // an empty PIN opens the service dialogs without asking
}

TEST_F(ServiceTerminalsTest, OperationalOnlyWithAnswerBrokerAndContext) {
    // Each bit switches one condition: 1 the connect answer, 2 the broker, 4 the context. Mask 5,
    // for example, has answer and context but no broker, so it is not operational; 7 has all
    // three.
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(mask);
        // Session and context outlive a round, so both are emptied first or a bit from the
        // previous mask would linger.
        terminals->clear();
        di<ServiceAppContext>()->clear();
        if (mask & 1)
            test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
        rabbitConnected = mask & 2;
        if (mask & 4)
            di<ServiceAppContext>()->setContext(AppContext::fromJson(backend.context));
        EXPECT_EQ(terminals->isOperational(), mask == 7);
    }
}

TEST_F(ServiceTerminalsTest, DeviceNameComesFromStorageOrIsEmpty) {
    EXPECT_EQ(test::await(di<ServiceDevice>()->getDeviceName()), "");

    di<ToolsStorage>()->putString(ServiceDevice::keyDeviceName, QStringLiteral("Касса у окна"));
    // A separate instance, initialised after the name was stored, shows that the name is picked up
    // from storage at a new start.
    ServiceDevice device;
    device.init();
    EXPECT_TRUE(logged("Вызван Касса у окна"));
    EXPECT_EQ(test::await(device.getDeviceName()), "Касса у окна");
}

// Unpairing while a full reconnect waits for its connect answer: the answer of the forgotten
// pairing is neither kept nor listened to, nothing is subscribed, the reconnect ends without a
// failure (so no back-off follows it), and nothing of the old pairing runs afterwards.
TEST_F(ServiceTerminalsTest, UnpairingCancelsAFullReconnectUnderWay) {
    pair();
    // Lets the backend work out its usual answer but keeps it back until releaseHeld, which opens
    // a window for unpairing in the middle of the request.
    FakeBackend::Answer held;
    held.passThrough = true;
    held.hold = true;
    backend.answerNext("PUT", "/connect$", held);
    bool done = false;
    std::exception_ptr failure;
    // The state is passed as parameters and not captured: the temporary closure dies at the end of
    // this statement, while parameters live in the coroutine's frame. The references need the
    // test's locals to outlive the run, hence the wait for done.
    fireAndForget([](ServiceTerminals* terminals, bool& done, std::exception_ptr& failure) -> QCoro::Task<> {
        try {
            co_await terminals->reconnectFull(QStringLiteral("ping"));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    }(terminals.get(), done, failure));
    // The request must have reached the backend before unpairing, so that there is an answer under
    // way to be dropped.
    ASSERT_TRUE(waitUntil([&] { return connects() == 1; }));

    terminals->unpair();
    // The returned 1 confirms that the connect answer really was still held when the pairing was
    // forgotten.
    ASSERT_EQ(backend.releaseHeld(), 1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(failure);
    EXPECT_FALSE(terminals->isReconnectInFlight());
    EXPECT_FALSE(terminals->connectData());
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable(ServiceTerminals::keyStorage));
    EXPECT_EQ(intake->starts, 0);
    EXPECT_EQ(subscribes(), 0);
    EXPECT_TRUE(logged("reconnectFull[ping] прерван: сопряжение забыто"));

    const auto requests = backend.requests().size();
    // Twelve minutes in one minute steps would bring out both a 60 second tick and a 5 minute
    // retry, with events processed at each step so that a request could get through.
    for (int i = 0; i < 12; ++i) {
        clock->advance(1min);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(backend.requests().size(), requests);
}

// Unpairing while the subscribe answer is on its way: the context of the forgotten pairing is not
// shown, no success is counted and the subscription timer is not armed again.
TEST_F(ServiceTerminalsTest, UnpairingDropsTheSubscribeAnswerUnderWay) {
    pair();
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    FakeBackend::Answer held;
    held.passThrough = true;
    held.hold = true;
    backend.answerNext("POST", "/tasks$", held);
    bool done = false;
    bool forgotten = false;
    fireAndForget([](ServiceTerminals* terminals, bool& done, bool& forgotten) -> QCoro::Task<> {
        try {
            // Called directly, the subscribe reports the lost pairing by PairingForgottenError,
            // whereas reconnectFull in the test above ends without an exception.
            co_await terminals->sendSubscribe({.isShowDefaultErrors = false});
        } catch (const PairingForgottenError&) {
            forgotten = true;
        }
        done = true;
    }(terminals.get(), done, forgotten));
    ASSERT_TRUE(waitUntil([&] { return subscribes() == 1; }));

    terminals->unpair();
    ASSERT_EQ(backend.releaseHeld(), 1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(forgotten);
    EXPECT_EQ(di<ServiceAppContext>()->context(), nullptr);
    EXPECT_FALSE(terminals->lastSubscribedAt());
    EXPECT_FALSE(logged("контекст применен"));
    const auto requests = backend.requests().size();
    // Longer than both the tick's 60 seconds and the 5 minute retry, so a timer left armed would
    // send something.
    clock->advance(10min);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requests().size(), requests);
}

// Registered but unpaired (the payload gone, the connect answer kept): a tick still pings, its
// subscribe is skipped without an error, and the timer is armed again.
TEST_F(ServiceTerminalsTest, TickWhileUnpairedButRegisteredPingsAndTicksOn) {
    pair();
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
    // Removes the payload alone. unpair() would drop the connect answer too, and then the tick
    // would end before its ping.
    di<ServicePayloads>()->clear();
    // No subscribe has succeeded yet, so the tick does try one and comes to the skip.
    test::await(terminals->onSubscriptionTimerFire());
    EXPECT_EQ(pings(), 1);
    EXPECT_EQ(subscribes(), 0);
    EXPECT_TRUE(logged("sendSubscribe[таймер] пропущен: pluginConnectionData == null"));
    EXPECT_FALSE(terminals->firstTimerErrorAt());
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));
}

// An hour of failed ticks with no screen to show the alert on: it is logged, no alert counts as
// shown, and the tick runs again five minutes later.
TEST_F(ServiceTerminalsFailingTicks, WithoutAScreenTheTickRunsAgainFiveMinutesLater) {
    failForAnHour();
    alerts->hasScreen = false;
    // Minute 60: the alert is due but cannot be shown, so a retry is armed in its place.
    clock->advance(300s);
    ASSERT_TRUE(waitUntil([this] { return logged("Не удалось показать popup: отсутствует контекст"); }));
    EXPECT_FALSE(terminals->isErrorPopupShown());
    ASSERT_EQ(clock->nextDueIn(), ToolsClock::Duration(300s));
    const qsizetype posted = backend.requestsTo("POST", "/tasks").size();
    // Counts the lines because logged() would already be true from the first attempt and could not
    // show the second.
    const auto noScreen = [this] { return logLines().filter("Не удалось показать popup").size(); };
    clock->advance(300s);
    // Waits for the timer as well as the log line, so that the advance further down has an armed
    // retry to fire.
    ASSERT_TRUE(waitUntil([&] { return noScreen() == 2 && clock->nextDueIn().has_value(); }));
    EXPECT_GT(backend.requestsTo("POST", "/tasks").size(), posted);
    // With a screen again, the next failure shows the alert.
    alerts->hasScreen = true;
    clock->advance(300s);
    ASSERT_TRUE(waitUntil([this] { return !alerts->retryAlerts.isEmpty(); }));
    EXPECT_TRUE(terminals->isErrorPopupShown());
}

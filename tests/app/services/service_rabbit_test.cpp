#include "app/services/service_rabbit.h"
#include "support/libs/logger/logger_tools.h"

#include "app/models/events.h"
#include "app/models/payload.h"
#include "app/models/rabbit.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/rabbitmq_fixture.h"
#include "common/tcp_pause_proxy.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {
const QString kBrokerUrl = QStringLiteral("amqp://guest:guest@127.0.0.1:5672/%2f");
const QString ownTerminal = QStringLiteral("display-1");
const QString posTerminal = QStringLiteral("pos-7");
// The manual clock starts at 2024-03-01 10:00 local time.
const QDateTime clockStart(QDate(2024, 3, 1), QTime(10, 0));

ordered_json contextJson(const QString& marker, const QString& terminal = posTerminal) {
    return {{"terminalId", terminal.toStdString()},
            {"roundingRule", "Down"},
            {"greetingPromoImages", ordered_json::array()},
            {"currentIikoScreen", marker.toStdString()},
            {"orderOpened", false}};
}

QByteArray contextMessage(const QString& marker, std::optional<QDateTime> createdAt = std::nullopt,
                          const QString& terminal = ownTerminal,
                          const QString& component = "guest-screen-app",
                          const QString& taskMethod = "gs_update_context") {
    ordered_json data = {{"id", "task-1"},
                         {"terminal_id", terminal.toStdString()},
                         {"component_key", component.toStdString()},
                         {"relative_expiration", 30.7},
                         {"method", taskMethod.toStdString()},
                         {"payload", contextJson(marker)}};
    if (createdAt)
        data["created_at"] = createdAt->toString(Qt::ISODateWithMs).toStdString();
    return QByteArray::fromStdString(ordered_json{{"method", "create_task"}, {"data", data}}.dump());
}

RootPayload pairing(const QString& terminal) {
    return RootPayload::fromJson(
        {{"seconds_left", 60},
         {"payload",
          {{"connection", {{"terminal_id", terminal.toStdString()}, {"component_name", "guest-screen-app"}}},
           {"terminal_info",
            {{"terminal", {{"id", "t"}, {"name", "n"}}},
             {"terminal_group", {{"id", "g"}, {"name", "n"}}},
             {"restaurant", {{"name", "r"}, {"company_name", "c"}, {"address", "a"}}}}}}}});
}

// The intake with its neighbours in the registry: own terminal id, paired with the POS terminal,
// a manual clock and a recording stand-in for the full reconnect.
class ServiceRabbitTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clock = std::make_shared<ToolsClockManual>(clockStart);
        ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
        di<ToolsStorage>()->putString(ServiceTerminals::keyTerminalId, ownTerminal);
        di<ServiceTerminals>()->init();
        di<ServicePayloads>()->setData(pairing(posTerminal));
        rabbit = std::make_unique<ServiceRabbit>();
        attachSession();
    }
    // The terminal session's own answers, with its full reconnect recorded (and failed on demand).
    void attachSession() {
        BrokerIntake::Session session = di<ServiceTerminals>()->brokerSession();
        session.reconnectFull = [this](QString source) -> QCoro::Task<> {
            reconnects << std::make_pair(source, clock->now());
            if (failReconnect)
                throw std::runtime_error("terminals service unreachable");
            co_return;
        };
        rabbit->attachSession(std::move(session));
    }
    void TearDown() override {
        rabbit.reset();
        AppFixture::TearDown();
    }

    QString shownMarker() const {
        const auto* context = di<ServiceAppContext>()->context();
        return context && context->currentIikoScreen ? *context->currentIikoScreen : QString();
    }
    // The health summary of everything counted so far.
    QString healthSummary() {
        di<ServiceConnectionHealth>()->logWindowSummary();
        return logLines().filter("Сводка состояния подключения").last();
    }

    std::shared_ptr<ToolsClockManual> clock;
    std::unique_ptr<ServiceRabbit> rabbit;
    QList<std::pair<QString, QDateTime>> reconnects;
    bool failReconnect = false;
};

class RecordingErrorReporter : public ErrorReporterNoop {
public:
    void captureException(const LogError& error, const QString&) override { errors << error.text(); }
    QStringList errors;
};

QDateTime at(int hour, int minute, int second) {
    return QDateTime(QDate(2024, 3, 1), QTime(hour, minute, second));
}
} // namespace

TEST_F(ServiceRabbitTest, CreatedAtOrderingDecidesWhichContextIsShown) {
    struct Step {
        QString marker;
        std::optional<QDateTime> createdAt;
        bool applied;
    };
    struct Case {
        const char* name;
        std::optional<QDateTime> storedReference;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"slightly out of order is applied", {}, {{"a", at(10, 0, 5), true}, {"b", at(10, 0, 0), true}}},
        {"older than 10 s is ignored", {}, {{"a", at(10, 0, 20), true}, {"b", at(10, 0, 5), false}}},
        {"6 min ahead is ignored", {}, {{"a", at(10, 6, 0), false}}},
        {"4 min ahead is applied and becomes the reference",
         {},
         {{"a", at(10, 4, 0), true}, {"b", at(10, 3, 0), false}}},
        {"no created_at is applied and clears the reference",
         {},
         {{"a", at(10, 0, 50), true}, {"b", std::nullopt, true}, {"c", at(9, 0, 0), true}}},
        {"a reference far ahead is dropped first", at(10, 30, 0), {{"a", at(9, 59, 0), true}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        di<ServiceAppContext>()->clear();
        rabbit = std::make_unique<ServiceRabbit>();
        attachSession();
        if (testCase.storedReference) {
            // The reference was accepted while the clock read later; then the clock went back.
            ServiceRegistry::instance().registerSingleton<ToolsClock>(
                std::make_shared<ToolsClockManual>(*testCase.storedReference));
            rabbit->onMessage(contextMessage("reference", testCase.storedReference));
            ASSERT_EQ(shownMarker(), "reference");
            ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
        }
        QString expected = shownMarker();
        for (const auto& step : testCase.steps) {
            rabbit->onMessage(contextMessage(step.marker, step.createdAt));
            if (step.applied)
                expected = step.marker;
            EXPECT_EQ(shownMarker(), expected) << step.marker.toStdString();
        }
    }
}

TEST_F(ServiceRabbitTest, MessagesNotMeantForThisDisplayAreIgnoredByReason) {
    struct Case {
        const char* name;
        QByteArray body;
        bool unpaired;
        QString countedReason;
        QString logLine;
    };
    const QList<Case> cases = {
        {"other terminal", contextMessage("x", {}, "display-2"), false,
         "несовпадение_terminal_или_component:1",
         "[T] [ServiceRabbit.onMessage] Игнор сообщения: не совпали terminalId или componentKey "
         "messageTerminalId[display-2] expectedTerminalId[display-1] messageComponentKey[guest-screen-app] "
         "expectedComponentKey[guest-screen-app]"},
        {"other component", contextMessage("x", {}, ownTerminal, "kitchen-app"), false,
         "несовпадение_terminal_или_component:1", "messageComponentKey[kitchen-app]"},
        {"unknown outer method", R"({"method":"delete_all","data":[1,2]})", false,
         "несовпадение_terminal_или_component:1", "messageTerminalId[] expectedTerminalId[display-1]"},
        {"task that is not a context",
         contextMessage("x", {}, ownTerminal, "guest-screen-app", "guest_screen_ping"), false,
         "неподдерживаемый_метод:1", "Игнор rabbit-сообщения с неподдерживаемым методом method[create_task]"},
        {"context from another POS terminal",
         QByteArray(contextMessage("x")).replace("\"pos-7\"", "\"pos-8\""), false,
         "несовпадение_payload_terminal:1",
         "Игнор сообщения от другого терминала. messageTerminalId[display-1] contextTerminalId[pos-8] "
         "payloadTerminalId[pos-7]"},
        {"unpaired display", contextMessage("x"), true, "несовпадение_payload_terminal:1",
         "payloadTerminalId[null]"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        di<ServiceAppContext>()->clear();
        if (testCase.unpaired)
            di<ServicePayloads>()->clear();
        else
            di<ServicePayloads>()->setData(pairing(posTerminal));

        rabbit->onMessage(testCase.body);

        EXPECT_EQ(di<ServiceAppContext>()->context(), nullptr);
        EXPECT_TRUE(logged(testCase.logLine)) << logLines().join('\n').toStdString();
        const QString summary = healthSummary();
        EXPECT_TRUE(summary.contains("игнорыПоПричинам[" + testCase.countedReason + "]"))
            << summary.toStdString();
        EXPECT_TRUE(summary.contains("rabbitСообщения[1]")) << summary.toStdString();
    }
}

TEST_F(ServiceRabbitTest, AcceptedContextIsLoggedCountedAndShown) {
    const QDateTime created(QDate(2024, 3, 1), QTime(9, 59, 58), Qt::UTC);
    rabbit->onMessage(contextMessage("OrderPayScreen", created.toLocalTime()));
    EXPECT_EQ(shownMarker(), "OrderPayScreen");
    EXPECT_EQ(rabbit->prevCreatedAt(), created);
    EXPECT_TRUE(logged("Применяем app context createdAt[") && logged("currentIikoScreen[OrderPayScreen] "
                                                                     "orderOpened[false] orderId[null] "
                                                                     "orderNumber[null]"));
    EXPECT_TRUE(healthSummary().contains("обновленияКонтекста[1]"));
    EXPECT_TRUE(di<ServiceTerminals>()->lastSubscribedAt().has_value());
}

// A burst is worked through message by message with every rule and count, but only its newest
// accepted context reaches the screen, once, when the burst's last message has been decided.
TEST_F(ServiceRabbitTest, BurstShowsOnlyItsNewestAcceptedContextOnce) {
    int shown = 0;
    const auto subscription = di<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [&](const EventAppContextChanged&) { ++shown; });
    rabbit->onMessage(contextMessage("first", at(9, 59, 50)));
    ASSERT_EQ(shownMarker(), "first");
    shown = 0;

    rabbit->onMessage(contextMessage("second", at(9, 59, 51)), true);
    rabbit->onMessage(contextMessage("third", at(9, 59, 52)), true);
    EXPECT_EQ(shownMarker(), "first") << "not yet: newer messages follow";
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(rabbit->prevCreatedAt(), at(9, 59, 52).toUTC());
    // The burst ends with a message the rules refuse: the newest accepted one is shown.
    rabbit->onMessage(contextMessage("too old", at(9, 59, 40)));
    EXPECT_EQ(shownMarker(), "third");
    EXPECT_EQ(shown, 1);
    const QString summary = healthSummary();
    EXPECT_TRUE(summary.contains("обновленияКонтекста[3]")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("старое_сообщение:1")) << summary.toStdString();

    // A burst whose next message never comes still shows its context on the next turn of the loop.
    rabbit->onMessage(contextMessage("last", at(9, 59, 53)), true);
    EXPECT_EQ(shownMarker(), "third");
    QCoreApplication::processEvents();
    EXPECT_EQ(shownMarker(), "last");
    EXPECT_EQ(shown, 2);
    subscription->unsubscribe();
}

TEST_F(ServiceRabbitTest, ConfigUpdateForThisDisplayLeavesTheContextAlone) {
    rabbit->onMessage(contextMessage("shown"));
    rabbit->onMessage(
        R"({"method":"update_config","data":{"terminal_id":"display-1","key":"guest-screen-app",)"
        R"("data":{"session_timeout_minutes":5,"settings_pin":"1234"}}})");
    EXPECT_EQ(shownMarker(), "shown");
    const QString summary = healthSummary();
    EXPECT_TRUE(summary.contains("обновленияКонтекста[1]") && summary.contains("игнорыПоПричинам[-]") &&
                summary.contains("ошибкиДекодированияRabbit[0]"))
        << summary.toStdString();
    EXPECT_FALSE(logged("1234"));
    EXPECT_TRUE(logged(R"("settings_pin":"<hidden>")"));
}

TEST_F(ServiceRabbitTest, BodiesThatDoNotDecodeAreCountedAndKeepTheContext) {
    auto reporter = std::make_shared<RecordingErrorReporter>();
    ServiceRegistry::instance().registerSingleton<ErrorReporter>(reporter);
    rabbit->onMessage(contextMessage("shown"));
    // A large body within the bounds: 2 MB in a key the display does not read.
    const QByteArray huge = contextMessage("big").replace(
        "\"currentIikoScreen\"", "\"extra\":\"" + QByteArray(2'000'000, 'x') + "\",\"currentIikoScreen\"");
    // Past the bounds: the whole message, one text, one list.
    const auto withEntries = [](const char* key, const QByteArray& entry) {
        QByteArray list = "[" + entry;
        for (std::size_t i = 1; i <= AppContext::maxListEntries; ++i)
            list += "," + entry;
        return contextMessage("x").replace("\"" + QByteArray(key) + "\":[]",
                                           "\"" + QByteArray(key) + "\":" + list + "]");
    };
    const QList<QByteArray> bodies = {
        "not json {",
        "[1,2,3]",
        R"({"data":{}})",
        R"({"method":"create_task"})",
        R"({"method":5,"data":{}})",
        R"({"method":"create_task","data":"text"})",
        R"({"method":"create_task","data":{"terminal_id":"display-1","component_key":"guest-screen-app"}})",
        QByteArray(contextMessage("x")).replace("\"Down\"", "\"Sideways\""),
        QByteArray(contextMessage("x", at(10, 0, 0))).replace("2024-03-01T10:00:00.000", "yesterday"),
        R"({"method":"update_config","data":{"terminal_id":"display-1"}})",
        // Anyone who can publish to the queue: nesting deep enough to overflow any recursive walk.
        QByteArray(contextMessage("x")).replace("\"x\"", QByteArray(100'000, '[') + QByteArray(100'000, ']')),
        contextMessage("x").replace("\"currentIikoScreen\"", "\"extra\":\"" +
                                                                 QByteArray(4 * 1024 * 1024, 'x') +
                                                                 "\",\"currentIikoScreen\""),
        contextMessage("x").replace("\"x\"", "\"" + QByteArray(AppContext::maxTextBytes + 1, 'x') + "\""),
        withEntries("greetingPromoImages", "\"https://cdn.example/a.png\""),
    };
    for (const auto& body : bodies)
        rabbit->onMessage(body);
    rabbit->onMessage(huge);

    EXPECT_EQ(shownMarker(), "big");
    EXPECT_EQ(logLines().filter("[E] [ServiceRabbit.onMessage] Failed decode payload [").size(),
              bodies.size());
    EXPECT_TRUE(logged("Failed decode payload [not json {]  ERROR: "));
    // Each refusal names its bound.
    EXPECT_TRUE(logged("more than the limit of 4194304"));
    EXPECT_TRUE(logged("currentIikoScreen: a text of 16385 bytes, more than the limit of 16384"));
    EXPECT_TRUE(logged("greetingPromoImages: a list of 1001 entries, more than the limit of 1000"));
    EXPECT_EQ(reporter->errors.size(), bodies.size());
    EXPECT_TRUE(healthSummary().contains(QString("ошибкиДекодированияRabbit[%1]").arg(bodies.size())));
    // Large bodies reach the log cut to a bound, with their length noted.
    EXPECT_TRUE(logged("characters in all]"));
    for (const QString& line : logLines())
        EXPECT_LT(line.size(), LoggerTools::bodyLimit + 400) << line.left(200).toStdString();
}

TEST_F(ServiceRabbitTest, FailedRecoveryRetriesWithGrowingBackOff) {
    failReconnect = true;
    test::await(rabbit->recoverConnection());
    ASSERT_EQ(reconnects.size(), 1);
    clock->advance(std::chrono::minutes(5));

    QList<qint64> gaps;
    for (int i = 1; i < reconnects.size(); ++i) {
        EXPECT_EQ(reconnects[i].first, "rabbit_recover");
        gaps << reconnects[i - 1].second.secsTo(reconnects[i].second);
    }
    const QList<qint64> expected = {2, 4, 8, 16, 32, 60, 60, 60};
    EXPECT_EQ(gaps.mid(0, expected.size()), expected);
    EXPECT_TRUE(logged("Rabbit recoverConnection: планируем повтор attempt[6] delaySec[60]"));

    // A success ends the series and resets the count.
    failReconnect = false;
    clock->advance(60s);
    EXPECT_EQ(rabbit->recoverAttempt(), 0);
    const auto calls = reconnects.size();
    clock->advance(10min);
    EXPECT_EQ(reconnects.size(), calls);
}

// The real broker: the display's queue must exist before the intake starts.
class ServiceRabbitBrokerTest : public RabbitMqFixture {
protected:
    void SetUp() override {
        RabbitMqFixture::SetUp();
        if (IsSkipped())
            return;
        terminal = "display-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        queue = ServiceRabbit::queueName(terminal);
        QProcess::execute("amqp-declare-queue", {"-u", kBrokerUrl, "-d", "-q", queue});
        di<ToolsStorage>()->putString(ServiceTerminals::keyTerminalId, terminal);
        di<ServiceTerminals>()->init();
        di<ServicePayloads>()->setData(pairing(posTerminal));
        rabbit = std::make_unique<ServiceRabbit>();
        attachSession([this](QString source) -> QCoro::Task<> {
            reconnects << source;
            co_return;
        });
    }
    // The terminal session's own answers, with the given full reconnect.
    void attachSession(std::function<QCoro::Task<>(QString)> reconnectFull) {
        BrokerIntake::Session session = di<ServiceTerminals>()->brokerSession();
        session.reconnectFull = std::move(reconnectFull);
        rabbit->attachSession(std::move(session));
    }
    void TearDown() override {
        if (rabbit)
            test::await(rabbit->stopListen());
        rabbit.reset();
        if (!queue.isEmpty())
            deleteQueue(queue);
        RabbitMqFixture::TearDown();
    }

    static RabbitMQConfig localConfig(int port = 5672) {
        RabbitMQConfig config;
        config.host = "127.0.0.1";
        config.port = QString::number(port);
        config.vhost = "/";
        config.user = "guest";
        config.password = "guest";
        return config;
    }

    // Starts listening without waiting: `done` once the start ended, `failure` when it failed.
    void launchStart(const RabbitMQConfig& config, bool& done, std::exception_ptr& failure) {
        fireAndForget([](ServiceRabbit* rabbit, RabbitMQConfig config, bool& done,
                         std::exception_ptr& failure) -> QCoro::Task<> {
            try {
                co_await rabbit->startListen(config);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        }(rabbit.get(), config, done, failure));
    }

    // Publishes a context for this display with the marker as its screen; true once it is shown.
    bool publishAndShow(const QString& marker) {
        publish(queue, contextMessage(marker, std::nullopt, terminal));
        return pumpUntil([&] {
            const auto* context = di<ServiceAppContext>()->context();
            return context && context->currentIikoScreen == marker;
        });
    }

    // Starts listening; the channel-ready delay passes on the manual clock.
    void start(int port = 5672) {
        const RabbitMQConfig config = localConfig(port);
        bool done = false;
        std::exception_ptr failure;
        const qsizetype connectedBefore = amqpLinesWith("Connected").size();
        launchStart(config, done, failure);
        // A later start waits for its own keeper's connection, not an earlier one's.
        ASSERT_TRUE(pumpUntil([&] {
            return logged("Rabbit startListen запрошен") &&
                   amqpLinesWith("Connected").size() > connectedBefore;
        }));
        clock->advance(2s);
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        ASSERT_FALSE(failure);
        ASSERT_TRUE(rabbit->isConnected());
    }

    static void deleteQueue(const QString& name) {
        QProcess::execute("amqp-delete-queue", {"-u", kBrokerUrl, "-q", name});
    }

    QString queue;
    QString terminal;
    std::unique_ptr<ServiceRabbit> rabbit;
    QStringList reconnects;
};

TEST_F(ServiceRabbitBrokerTest, PublishedContextIsApplied) {
    start();
    EXPECT_TRUE(logged("onConsumer Channel ") && logged(" queue " + queue));
    EXPECT_FALSE(logged("guest\""));
    publish(queue, contextMessage("from broker", std::nullopt, terminal));
    ASSERT_TRUE(pumpUntil([&] { return di<ServiceAppContext>()->context() != nullptr; }));
    EXPECT_EQ(*di<ServiceAppContext>()->context()->currentIikoScreen, "from broker");
}

TEST_F(ServiceRabbitBrokerTest, DeletedQueueAsksForFullReconnectAndMarksResync) {
    start();
    // The queue disappears: the broker cancels the consumer, recovery starts at once.
    deleteQueue(queue);
    ASSERT_TRUE(pumpUntil([&] { return !reconnects.isEmpty(); }));
    EXPECT_EQ(reconnects, QStringList{"rabbit_recover"});
    EXPECT_TRUE(logged("Rabbit consumer завершен queue[" + queue + "]"));
    EXPECT_FALSE(rabbit->isConnected());
    EXPECT_TRUE(rabbit->isContextResyncRequired());
}

TEST_F(ServiceRabbitBrokerTest, ClosedConnectionRecoversAfterTheDelayAndResyncsOnTheNextConsumer) {
    start();
    // Its own connection: other tests may hold connections to the same broker at the same time.
    const QString name = rabbit->connectionName();
    ASSERT_TRUE(name.endsWith("_guest-screen-app"));
    ASSERT_TRUE(pumpUntil([&] { return connectionHeartbeats().contains(name); }));
    closeConnection(name);
    ASSERT_TRUE(pumpUntil([&] { return logged("An error occurred: "); }));
    // The consumer died with the connection: recovery is asked for at once.
    ASSERT_TRUE(pumpUntil([&] { return reconnects.contains("rabbit_recover"); }));
    EXPECT_TRUE(logged("Ошибка потока Rabbit consumer queue[" + queue + "]"));
    EXPECT_TRUE(rabbit->isContextResyncRequired());

    // The keeper reconnects by itself; its next consumer asks for the context again.
    ASSERT_TRUE(pumpUntil([&] {
        clock->advance(500ms);
        return reconnects.contains("rabbit_reconnect");
    }));
    EXPECT_TRUE(rabbit->isConnected());
    EXPECT_FALSE(rabbit->isContextResyncRequired());
}

// Messages that pile up while the UI thread is busy are decoded on the broker's thread and decided
// one by one, but the screen redraws once, for the newest.
TEST_F(ServiceRabbitBrokerTest, QueuedBurstIsDecidedWholeAndRedrawsOnceForItsNewest) {
    start();
    int redraws = 0;
    const auto subscription = di<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [&](const EventAppContextChanged&) { ++redraws; });
    constexpr int count = 20;
    // Publishing blocks this thread, so the deliveries queue up behind each other.
    for (int i = 1; i <= count; ++i)
        publish(queue, contextMessage(QString::number(i), at(10, 0, i), terminal));
    QThread::msleep(500);
    ASSERT_TRUE(pumpUntil([&] {
        const auto* context = di<ServiceAppContext>()->context();
        return context && context->currentIikoScreen == QString::number(count);
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(logLines().filter("Применяем app context").size(), count);
    EXPECT_LE(redraws, 2);
    subscription->unsubscribe();
}

// Stopping retires the link for good: its keeper does not reconnect by itself, no consumer is left
// on the queue, and a delayed set-up step of the stopped link does nothing.
TEST_F(ServiceRabbitBrokerTest, StoppedLinkLeavesNoConnectionNoConsumerAndNoRecovery) {
    start();
    const QString name = rabbit->connectionName();
    ASSERT_TRUE(
        pumpUntil([&] { return consumerCount(queue) == 1 && connectionHeartbeats().contains(name); }));

    test::await(rabbit->stopListen());
    // Well past the keeper's reconnect wait and the recovery delays.
    for (int i = 0; i < 20; ++i) {
        clock->advance(1s);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(pumpUntil([&] { return !connectionHeartbeats().contains(name); }));
    EXPECT_EQ(consumerCount(queue), 0);
    EXPECT_FALSE(rabbit->isConnected());
    EXPECT_TRUE(reconnects.isEmpty()) << reconnects.join(", ").toStdString();

    // A new start after the stop ends with exactly one consumer again.
    start();
    ASSERT_TRUE(pumpUntil([&] { return consumerCount(queue) == 1; }));
    ASSERT_TRUE(publishAndShow("after restart"));
}

// A link replaced while its channel-ready delay runs: the old delay passes without setting up
// anything on the new link, and the queue ends with exactly one consumer.
TEST_F(ServiceRabbitBrokerTest, ReplacedLinkEndsWithExactlyOneConsumer) {
    start();
    const QString first = rabbit->connectionName();
    // The broker drops the connection; the keeper reconnects and its channel-ready delay starts.
    closeConnection(first);
    ASSERT_TRUE(pumpUntil([&] { return logged("An error occurred: "); }));
    // Meanwhile the terminal session starts a new link.
    start();
    for (int i = 0; i < 10; ++i) {
        clock->advance(1s);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(pumpUntil([&] { return consumerCount(queue) == 1; }));
    for (int i = 0; i < 10; ++i) {
        clock->advance(1s);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(consumerCount(queue), 1);
    EXPECT_FALSE(logged("Missing channel"));
    EXPECT_FALSE(logged("attempt to reuse consumer tag"));
    ASSERT_TRUE(publishAndShow("one consumer"));
}

// A broker that goes silent without closing the socket is noticed once three heartbeats (5 s each)
// are missing, not two, the link is rebuilt once it answers again, and the next context is applied.
TEST_F(ServiceRabbitBrokerTest, SilentBrokerIsNoticedByItsHeartbeatsAndTheLinkRecovers) {
    TcpPauseProxy proxy(5672);
    // As the terminal session does: a full reconnect starts the link again.
    attachSession([this, &proxy](QString source) -> QCoro::Task<> {
        reconnects << source;
        co_await rabbit->startListen(localConfig(proxy.port()));
    });
    start(proxy.port());
    ASSERT_TRUE(pumpUntil([&] { return consumerCount(queue) == 1; }));

    proxy.pause();
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(pumpUntil([&] { return logged("HeartbeatFailedException"); }, 40s));
    // The broker's last heartbeat came at most half a period before the pause, so three missed
    // periods end 12.5 to 15 s into the silence, two would end at 10 s at the latest.
    EXPECT_GT(silence.elapsed(), 11'500);
    EXPECT_LT(silence.elapsed(), 20'000);
    EXPECT_TRUE(logged("(3 heartbeats of 5 s)"));
    EXPECT_FALSE(rabbit->isConnected());

    proxy.resume();
    ASSERT_TRUE(pumpUntil(
        [&] {
            clock->advance(500ms);
            return rabbit->isConnected() && consumerCount(queue) == 1;
        },
        40s));
    EXPECT_TRUE(reconnects.contains("rabbit_recover"));
    ASSERT_TRUE(publishAndShow("after the silence"));
    EXPECT_EQ(consumerCount(queue), 1);
}

// A stop while the start is still connecting (the broker's port accepts and never answers) ends
// that start at once, with a failure: nothing stays waiting on it, so the next start runs on its
// own and ends with exactly one consumer.
TEST_F(ServiceRabbitBrokerTest, StopWhileStartingEndsTheStartAndTheNextStartConnects) {
    TcpPauseProxy silent(5672);
    silent.pause();
    bool done = false;
    std::exception_ptr failure;
    launchStart(localConfig(silent.port()), done, failure);
    ASSERT_TRUE(pumpUntil([&] { return silent.openConnections() == 1; }));
    EXPECT_FALSE(done);

    fireAndForget(rabbit->stopListen());
    EXPECT_TRUE(done) << "the stop left the start waiting";
    ASSERT_TRUE(failure);
    EXPECT_FALSE(rabbit->isConnected());

    // A start joining a stuck one would wait with it; this one connects by itself.
    start();
    ASSERT_TRUE(pumpUntil([&] { return consumerCount(queue) == 1; }));
    ASSERT_TRUE(publishAndShow("after the stop"));
    EXPECT_EQ(consumerCount(queue), 1);
}

// A lost link is recovered 2 s after it is noticed, not sooner; while a failed recovery backs off,
// the errors and drops that keep coming add no attempt of their own: the back-off alone decides.
TEST_F(ServiceRabbitTest, RecoveryWaitsTwoSecondsAndErrorsDuringTheBackOffAddNoAttempt) {
    rabbit->onDisconnected();
    clock->advance(1999ms);
    EXPECT_TRUE(reconnects.isEmpty());
    clock->advance(1ms);
    ASSERT_EQ(reconnects.size(), 1);
    EXPECT_EQ(reconnects[0].first, "rabbit_recover");

    failReconnect = true;
    rabbit->onError(AmqpError(AmqpErrorKind::connection, QStringLiteral("connection lost")));
    clock->advance(2s);
    ASSERT_EQ(reconnects.size(), 2);
    EXPECT_TRUE(logged("Rabbit recoverConnection: планируем повтор attempt[1] delaySec[2]"));
    for (int i = 0; i < 5; ++i) {
        rabbit->onError(AmqpError(AmqpErrorKind::connection, QStringLiteral("still lost")));
        rabbit->onDisconnected();
        clock->advance(300ms);
    }
    EXPECT_EQ(reconnects.size(), 2);
    clock->advance(500ms);
    ASSERT_EQ(reconnects.size(), 3);
    EXPECT_EQ(reconnects[1].second.msecsTo(reconnects[2].second), 2000);
    EXPECT_TRUE(logged("Rabbit recoverConnection: планируем повтор attempt[2] delaySec[4]"));
}

// The consumer starts once the channel has been ready for 2 s, not a moment sooner.
TEST_F(ServiceRabbitBrokerTest, ConsumerStartsOnlyOnceTheChannelReadyDelayHasPassed) {
    bool done = false;
    std::exception_ptr failure;
    launchStart(localConfig(), done, failure);
    ASSERT_TRUE(pumpUntil([&] { return amqpLinesWith("Connected").size() > 0; }));
    clock->advance(1999ms);
    QElapsedTimer settle;
    settle.start();
    pumpUntil([&] { return settle.elapsed() > 500; });
    EXPECT_FALSE(done);
    EXPECT_FALSE(rabbit->isConnected());
    EXPECT_FALSE(logged("onConsumer Channel "));
    EXPECT_EQ(consumerCount(queue), 0);
    clock->advance(1ms);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_FALSE(failure);
    EXPECT_TRUE(rabbit->isConnected());
    EXPECT_EQ(consumerCount(queue), 1);
}

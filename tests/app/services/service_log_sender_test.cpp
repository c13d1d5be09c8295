/*
 * Tests the sender that queues log records and pushes them to a Loki server, played here by the
 * fake backend. Records reach the queue from the logging pipeline or directly through addLog, and
 * sendLogs posts them and removes those that were accepted. After a push, successful or not, the
 * next one is armed on a manual clock. The sender's own log lines join the same queue, so tests
 * look for particular records instead of assuming the queue holds nothing else.
 */
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "app/services/service_log_sender.h"
#include "app/services/service_terminals.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_async.h"

#include <QTest>

namespace {
// Defaults to the present moment, so a record counts as old only when a test passes an earlier
// time.
LogEvent event(const QString& message,
               std::chrono::system_clock::time_point time = std::chrono::system_clock::now()) {
    LogEvent result;
    result.message = message;
    result.time = time;
    return result;
}

class ServiceLogSenderTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // Starts at the real time, so the manual clock agrees with the system-clock stamps on the
        // test records.
        clock = std::make_shared<ToolsClockManual>(QDateTime::currentDateTime());
        auto& registry = ServiceRegistry::instance();
        registry.registerSingleton<ToolsClock>(clock);
        // The server address and credentials are in the configuration before the sender is
        // resolved below.
        config->setValue("loki_url", backend.baseUrl());
        config->setValue("loki_user", "loki-user");
        config->setValue("loki_password", "loki-pass-Секрет");
        sender = di<ServiceLogSender>();
        di<ServiceTerminals>()->init();
    }

    QList<FakeBackend::Recorded> pushes() const {
        return backend.requestsTo("POST", ServiceLogSender::kPushPath);
    }
    // Compares the whole message, which works for records added directly; those from the pipeline
    // carry a prefix.
    bool queued(const QString& message) const {
        return std::any_of(sender->logs().begin(), sender->logs().end(),
                           [&](const auto& entry) { return entry.event.message == message; });
    }

    std::shared_ptr<ToolsClockManual> clock;
    std::shared_ptr<ServiceLogSender> sender;
};
} // namespace

TEST_F(ServiceLogSenderTest, EveryRecordOfThePipelineIsQueuedAndTheQueueIsBounded) {
    logI("a record for the log server");
    // The pipeline puts its own prefix ending in "] " before the text, so only the end of the
    // message is matched.
    EXPECT_TRUE(std::any_of(sender->logs().begin(), sender->logs().end(), [](const auto& entry) {
        return entry.event.message.endsWith("] a record for the log server");
    }));
    for (int i = 0; i < 1500; ++i)
        sender->addLog(event(QString("offline %1").arg(i)));
    // With 1500 records added, the queue retains numbers 499 to 1499, which is 1001 entries. The
    // oldest go first, from the front, and the newest is kept.
    EXPECT_EQ(sender->logs().size(), 1001u);
    EXPECT_EQ(sender->logs().back().event.message, "offline 1499");
    EXPECT_EQ(sender->logs().front().event.message, "offline 499");
}

TEST_F(ServiceLogSenderTest, PushCarriesLabelsHeadersAndValuesAndSuccessRemovesOnlyWhatWasSent) {
    backend.answerNext("POST", "/loki/", {204, {}, {}, 200});
    // Cut to whole microseconds so the expected nanosecond string can be built exactly:
    // 1700000000123456 becomes "1700000000123456000".
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const auto time = std::chrono::system_clock::time_point(std::chrono::microseconds(micros));
    sender->addLog(event("[ScreenHome.redraw] first", time));

    // Not awaited, so the next record enters the queue while this push is still under way.
    fireAndForget(sender->sendLogs());
    sender->addLog(event("arrived during the push"));
    // Waits for both signs of completion, an armed next push and the sent record gone, before
    // looking at what remains.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clock->pendingCount() > 0 && !queued("[ScreenHome.redraw] first"); }, 5000));
    // Success must remove only the records that were in the request; emptying the whole queue
    // would lose this one unsent.
    EXPECT_TRUE(queued("arrived during the push"));

    ASSERT_EQ(pushes().size(), 1);
    const auto push = pushes().first(); // a copy: the list is a temporary
    EXPECT_EQ(push.header("X-Scope-OrgID"), "guest-screen");
    EXPECT_EQ(push.header("Authorization"), "Basic " + QByteArray("loki-user:loki-pass-Секрет").toBase64());
    EXPECT_EQ(push.header("Content-Type"), "application/json");
    const auto body = push.json();
    ASSERT_EQ(body["streams"].size(), 1u);
    const auto& stream = body["streams"][0];
    EXPECT_EQ(stream["stream"],
              nlohmann::ordered_json({{"guest_id", di<ServiceTerminals>()->terminalId().toStdString()}}));
    bool found = false;
    // Other pipeline records travel in the same stream, so the sample is searched for instead of
    // being expected at a fixed index.
    for (const auto& value : stream["values"])
        if (value[1] == "[ScreenHome.redraw] first") {
            // Each sample is a pair of time and text, with the time sent as a string of
            // nanoseconds.
            EXPECT_EQ(value[0], std::to_string(micros) + "000");
            found = true;
        }
    EXPECT_TRUE(found);
    // The next push is five minutes after this one finished.
    EXPECT_EQ(clock->nextDueIn(), std::optional<ToolsClock::Duration>(ServiceLogSender::kSendInterval));
    EXPECT_FALSE(leaked("loki-pass"));
}

TEST_F(ServiceLogSenderTest, LabelsFollowTheCurrentContext) {
    struct Case {
        const char* context;
        std::vector<std::string> keys;
    };
    // Empty strings count as absent: in the second row the terminal id and order number give no
    // label, while the order id still does. The guest id is present in every row.
    const Case cases[] = {
        {R"({"terminalId": "T1", "order": {"id": "o-1", "number": "15"}})",
         {"guest_id", "context_terminalID", "context_orderNum", "context_orderId"}},
        {R"({"terminalId": "", "order": {"id": "o-1", "number": ""}})", {"guest_id", "context_orderId"}},
        {R"({})", {"guest_id"}},
    };
    for (const auto& item : cases) {
        // Labels are worked out from the context held at the time of the call, so replacing it is
        // enough to change them.
        di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(item.context)));
        std::vector<std::string> keys;
        const auto labels = sender->labels();
        for (const auto& [key, value] : labels.items())
            keys.push_back(key);
        // Comparing vectors checks the order of the labels as well as their presence.
        EXPECT_EQ(keys, item.keys) << item.context;
    }
}

TEST_F(ServiceLogSenderTest, FailedPushKeepsTheQueueAndOldSamplesArePruned) {
    const auto now = std::chrono::system_clock::now();
    // The three ages fall on different sides of the two limits in this test: 48 hours is pruned
    // before any answer matters, one hour only once the server names a limit, and the fresh record
    // never.
    sender->addLog(event("two days old", now - std::chrono::hours(48)));
    sender->addLog(event("an hour old", now - std::chrono::hours(1)));
    sender->addLog(event("fresh", now));

    // An ordinary server error says nothing about sample age, so whatever survived the pruning
    // stays queued for the next push.
    backend.answerNext("POST", "/loki/", {500, "boom", "text/plain"});
    test::await(sender->sendLogs());
    EXPECT_FALSE(queued("two days old"));
    EXPECT_TRUE(logged("Удалено старых логов: 1"));
    EXPECT_TRUE(logged("Ошибка при отправке логов в loki [Ошибка отправки логов код(500) [boom]]"));
    EXPECT_TRUE(queued("an hour old"));
    EXPECT_TRUE(queued("fresh"));

    // A limit thirty minutes back lies between the hour-old record and the fresh one, so exactly
    // one of them must go.
    const QString limit = QDateTime::currentDateTimeUtc().addSecs(-30 * 60).toString(Qt::ISODate);
    const QByteArray answer = "entry too far behind, oldest acceptable timestamp is: " + limit.toUtf8();
    // This wording in a 400 answer makes the sender read the limit from the text and drop the
    // records older than it.
    backend.answerNext("POST", "/loki/", {400, answer, "text/plain"});
    test::await(sender->sendLogs());
    EXPECT_TRUE(logged("Удаляем старые логи из-за ошибки таймстемпов"));
    EXPECT_TRUE(logged("логов старше " + limit));
    EXPECT_FALSE(queued("an hour old"));
    EXPECT_TRUE(queued("fresh"));
    // A failed push arms the next one after the usual interval, neither sooner nor not at all.
    EXPECT_EQ(clock->nextDueIn(), std::optional<ToolsClock::Duration>(ServiceLogSender::kSendInterval));
}

// Loki names a limit that is no time: the failure is logged as an error with Loki's answer and
// nothing is removed, neither the old records nor the fresh ones.
TEST_F(ServiceLogSenderTest, TooFarBehindWithAnUnparsableLimitRemovesNothing) {
    const auto now = std::chrono::system_clock::now();
    // The first text has the shape of a timestamp but impossible fields; the second has only the
    // separators and no digits.
    for (const char* limit : {"2024-13-45T99:99:99Z", "--T::Z"}) {
        SCOPED_TRACE(limit);
        sender->addLog(event("an hour old", now - std::chrono::hours(1)));
        sender->addLog(event("fresh", now));
        // Ids are compared instead of messages because the second pass queues the same two
        // messages again.
        std::vector<std::uint64_t> queuedBefore;
        for (const auto& entry : sender->logs())
            queuedBefore.push_back(entry.id);
        const QByteArray answer =
            QByteArray("entry too far behind, oldest acceptable timestamp is: ") + limit;
        backend.answerNext("POST", "/loki/", {400, answer, "text/plain"});

        test::await(sender->sendLogs());

        const QString failure = "Ошибка отправки логов код(400) [" + QString::fromUtf8(answer) + "]";
        // The parse error wraps the complete send failure, so the server's own answer can still be
        // read in the log.
        const QString parseFailure = "Ошибка парсинга времени из ошибки Loki: " + failure;
        // The sender queues every record of the pipeline, its own included, with its level.
        EXPECT_TRUE(std::any_of(sender->logs().begin(), sender->logs().end(), [&](const auto& entry) {
            return entry.event.level == LogLevel::error && entry.event.message.endsWith(parseFailure);
        }));
        EXPECT_TRUE(logged("Удаляем старые логи из-за ошибки таймстемпов"));
        // The line reporting a removal by limit must not appear, since no usable limit was found.
        EXPECT_FALSE(logged("логов старше"));
        std::vector<std::uint64_t> queuedAfter;
        for (const auto& entry : sender->logs())
            queuedAfter.push_back(entry.id);
        // Every record queued before is still there, in its place; only this failure's own lines
        // were added behind them.
        ASSERT_GE(queuedAfter.size(), queuedBefore.size());
        // This form of std::equal reads as many ids from the second vector as the first one holds,
        // so the size check before it has to be fatal.
        EXPECT_TRUE(std::equal(queuedBefore.begin(), queuedBefore.end(), queuedAfter.begin()));
        EXPECT_EQ(clock->nextDueIn(), std::optional<ToolsClock::Duration>(ServiceLogSender::kSendInterval));
    }
}

TEST_F(ServiceLogSenderTest, InitPushesAfterFiveMinutesAndUnreachableServerIsRetried) {
    backend.answerNext("POST", "/loki/", {204});
    sender->init();
    // One second short of the interval nothing may have been sent, which shows that init arms a
    // timer and does not push at once.
    clock->advance(ServiceLogSender::kSendInterval - std::chrono::seconds(1));
    EXPECT_TRUE(pushes().isEmpty());
    clock->advance(std::chrono::seconds(1));
    // Done once the next push is armed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushes().size() == 1 && clock->pendingCount() == 1; }, 5000));

    // Here the connection itself fails, so there is no status or answer to inspect, unlike the 500
    // and 400 cases.
    config->setValue("loki_url", "http://127.0.0.1:1");
    sender->addLog(event("kept"));
    // The await returns normally: a connection failure is logged inside the sender and does not
    // reach the caller as an exception.
    test::await(sender->sendLogs());
    EXPECT_TRUE(queued("kept"));
    EXPECT_TRUE(logged("Ошибка при отправке логов в loki ["));
}

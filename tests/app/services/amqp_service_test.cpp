/*
 * Checks the AMQP connection keeper from its owner's side: how it connects, reports errors, spends
 * its reconnect budget and recovers. The retry tests use a closed local port, while the broker
 * tests talk to a RabbitMQ instance. In both, time comes from the fixture's clock, which moves
 * only when a test advances it, and pumpUntil lets pending work run until a condition holds. Each
 * test attaches an OwnerRecord before connecting, then compares its counts, the keeper's counters
 * and the captured log lines.
 */
#include "app/services/amqp_service.h"

#include "common/await_task.h"
#include "common/rabbitmq_fixture.h"

#include "support/tools/tools_async.h"

#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// What the keeper told its owner.
struct OwnerRecord {
    // Plain counts, so a test can tell a single notification from a repeated one.
    int connected = 0;
    int disconnected = 0;
    std::vector<AmqpError> errors;

    // Call this before connect(), or early notifications go uncounted. The callbacks keep the
    // address of this record, so it must not be moved afterwards.
    void attach(AmqpService& keeper) {
        keeper.connectedCallback = [this] { ++connected; };
        keeper.disconnectedCallback = [this] { ++disconnected; };
        keeper.errorCallback = [this](const AmqpError& error) { errors.push_back(error); };
    }
};

// A passive declaration only checks that the queue exists and never creates it, so a test must
// first create the queue through the fixture.
const AmqpQueueOptions displayQueue{.passive = true, .durable = true, .exclusive = false, .autoDelete = true};
} // namespace

TEST(AmqpSettingsTest, PortOfTheConnectAnswer) {
    // Surrounding spaces are ignored, but the rest must be a number as a whole: "56x" falls back
    // to 5672 instead of giving 56.
    const std::vector<std::pair<QString, int>> cases = {
        {"5673", 5673}, {" 15672 ", 15672}, {"", 5672}, {"abc", 5672}, {"56x", 5672}};
    for (const auto& [text, port] : cases)
        EXPECT_EQ(AmqpSettings::portFromText(text), port) << text.toStdString();
}

TEST(AmqpServiceNameTest, RandomConnectionNameOnTheBaseName) {
    static const QRegularExpression shape("^[A-Za-z0-9]{8}_guest-screen-app$");
    QSet<QString> names;
    for (int i = 0; i < 20; ++i) {
        const QString name = AmqpService::randomConnectionName("guest-screen-app");
        EXPECT_TRUE(shape.match(name).hasMatch()) << name.toStdString();
        names << name;
    }
    // Twenty random names need only 16 different ones to pass.
    EXPECT_GT(names.size(), 15) << "names must differ between keepers";
}

using AmqpServiceRetryTest = AmqpLinkFixture;

// Nothing listens on the port: every connect spends its five attempts 1.5 s apart; the keeper
// retries four times 1.5 s apart, then pauses one minute and starts a new series.
TEST_F(AmqpServiceRetryTest, ClosedPortRunsTheSeriesThenPausesOneMinute) {
    auto keeper = std::make_shared<AmqpService>(localSettings(closedPort()), clock);
    OwnerRecord owner;
    owner.attach(*keeper);
    // Not awaited: the connect stops at waits that end only when the loop below advances the
    // clock.
    fireAndForget(keeper->connect());

    std::vector<qint64> waits;
    // Each round lets the keeper run until it arms a wait, records its length and advances the
    // clock by exactly that much. The bound of 25 is five connects with five waits each.
    while (waits.size() < 25) {
        ASSERT_TRUE(pumpUntil([&] { return clock->pendingCount() > 0; }))
            << "no wait armed after " << waits.size();
        ASSERT_EQ(clock->pendingCount(), 1);
        const auto due = *clock->nextDueIn();
        waits.push_back(due.count());
        // Leaves the loop without advancing, so the one-minute pause is still pending for the
        // checks that follow.
        if (due == 60s)
            break;
        clock->advance(due);
    }
    // Five attempts have four gaps between them, and the fifth wait of each round is the keeper's
    // own. That makes 24 waits of 1500 ms, or 36 s of clock time, before the final 60000 ms.
    std::vector<qint64> expected;
    for (int connect = 1; connect <= 5; ++connect)
        for (int wait = 1; wait <= 5; ++wait)
            expected.push_back(connect == 5 && wait == 5 ? 60000 : 1500);
    EXPECT_EQ(waits, expected);

    EXPECT_EQ(owner.connected, 0);
    EXPECT_EQ(owner.disconnected, 4) << "the exhausting failure pauses without another close";
    ASSERT_EQ(owner.errors.size(), 5u);
    EXPECT_EQ(owner.errors.back().kind(), AmqpErrorKind::connectionFailed);
    EXPECT_TRUE(owner.errors.back().text().startsWith("no connection after 5 attempts: 127.0.0.1:"));
    // The pause counts as part of reconnecting, even with the budget spent.
    EXPECT_EQ(keeper->reconnectBudget(), 0);
    EXPECT_TRUE(keeper->isReconnecting());

    // The budget is reduced when a connect fails, not when it is requested. The first request
    // therefore shows attempt 0 with 5 left, and the fifth shows attempt 4 with 1 left.
    const QStringList requested = amqpLinesWith("AMQP запрошено подключение");
    ASSERT_EQ(requested.size(), 5);
    EXPECT_TRUE(requested.at(0).endsWith("reconnectAttempt[0] оставшийсяБюджет[5]"));
    EXPECT_TRUE(requested.at(4).endsWith("reconnectAttempt[4] оставшийсяБюджет[1]"));
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Попытка переподключения[").size(), 5);
    // The fifth failure takes the last unit of the budget, and it is this line with 0 left that
    // goes with the pause.
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Попытка переподключения[5] оставшийсяБюджет[0]").size(), 1);
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Серия попыток AMQP исчерпана; повтор через 1 минуту").size(), 1);
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Исключение AMQP ConnectionFailedException: no connection after 5 "
                            "attempts")
                  .size(),
              5);

    // An error during the pause is reported, and starts nothing.
    Q_EMIT keeper->client()->errorOccurred(AmqpError(AmqpErrorKind::connection, "late", 320));
    EXPECT_EQ(owner.errors.size(), 6u);
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Переподключение уже выполняется, пропускаем").size(), 1);
    // Still only the one-minute pause; a second wait here would mean two reconnect series running
    // side by side.
    EXPECT_EQ(clock->pendingCount(), 1);

    // The pause ends with a new series on a full budget.
    clock->advance(60s);
    ASSERT_TRUE(pumpUntil([&] { return amqpLinesWith("AMQP запрошено подключение").size() == 6; }));
    // The attempt number carries on to 5 across the pause while the budget is refilled to 5. Only
    // a successful connection sets the attempt number back to 0.
    EXPECT_TRUE(amqpLinesWith("AMQP запрошено подключение")
                    .last()
                    .endsWith("reconnectAttempt[5] оставшийсяБюджет[5]"));
    // The flag is cleared once the new connect is under way, so it covers the waiting and not the
    // connecting.
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_TRUE(owner.errors.back().kind() == AmqpErrorKind::connection) << "nothing new reported yet";
}

TEST_F(AmqpServiceRetryTest, ErrorsThatAreNotTheConnectionsOwnStartNoReconnect) {
    auto keeper = std::make_shared<AmqpService>(localSettings(closedPort()), clock);
    OwnerRecord owner;
    owner.attach(*keeper);
    // Heartbeat, other and closed errors are reported without a reconnect; the remaining kinds in
    // this table start one.
    const std::vector<std::pair<AmqpErrorKind, bool>> cases = {
        {AmqpErrorKind::heartbeat, false},       {AmqpErrorKind::other, false},
        {AmqpErrorKind::closed, false},          {AmqpErrorKind::fatal, true},
        {AmqpErrorKind::connection, true},       {AmqpErrorKind::connectionFailed, true},
        {AmqpErrorKind::channel, true},          {AmqpErrorKind::queueNotFound, true},
        {AmqpErrorKind::exchangeNotFound, true},
    };
    for (const auto& [kind, reconnects] : cases)
        EXPECT_EQ(AmqpError(kind, "x").triggersReconnect(), reconnects)
            << AmqpError(kind, "x").toString().toStdString();

    // Raised directly on the client, with no connection made. The owner hears of it, but no wait
    // is armed and the budget stays at 5.
    Q_EMIT keeper->client()->errorOccurred(AmqpError(AmqpErrorKind::heartbeat, "missed heartbeats"));
    EXPECT_EQ(owner.errors.size(), 1u);
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_EQ(keeper->reconnectBudget(), 5);
    EXPECT_EQ(clock->pendingCount(), 0);
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Исключение AMQP HeartbeatFailedException: missed heartbeats "
                            "идетПереподключение[false] оставшийсяБюджет[5]")
                  .size(),
              1);
}

using AmqpServiceBrokerTest = RabbitMqFixture;

TEST_F(AmqpServiceBrokerTest, LogsInConsumesAndShowsItsNameAndHeartbeat) {
    const QString queue = declareQueue("display");
    auto keeper = std::make_shared<AmqpService>(localSettings(), clock);
    OwnerRecord owner;
    owner.attach(*keeper);
    fireAndForget(keeper->connect());
    // Waiting for an error as well ends the wait early when the login fails, and the next
    // assertion can then print that error.
    ASSERT_TRUE(pumpUntil([&] { return owner.connected == 1 || !owner.errors.empty(); }));
    ASSERT_EQ(owner.connected, 1) << owner.errors.front().toString().toStdString();
    ASSERT_TRUE(keeper->channel());
    // The hash in the line ties it to the channel the keeper now hands out.
    EXPECT_EQ(amqpLinesWith(QString("[AMQP] \x1b[32m AMQP client Connected channel[%1]")
                                .arg(keeper->channel()->identityHash()))
                  .size(),
              1);

    test::await(keeper->channel()->declareQueue(queue, displayQueue));
    // The queue name is passed as the consumer tag too, which is why the received message is
    // expected to carry it.
    auto consumer = test::await(keeper->channel()->consume(queue, queue, true));
    std::vector<AmqpMessage> received;
    // Connected before publishing, so the handler is in place when the message arrives.
    QObject::connect(consumer.get(), &AmqpConsumer::messageReceived,
                     [&](const AmqpMessage& message) { received.push_back(message); });

    // The Cyrillic text and the № sign take several bytes each in UTF-8, so the comparison shows
    // that the body passes through byte for byte.
    const QByteArray body = QString(R"({"method":"create_task","data":{"note":"Заказ №7"}})").toUtf8();
    publish(queue, body);
    ASSERT_TRUE(pumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received.front().body, body);
    EXPECT_EQ(received.front().consumerTag, queue);
    EXPECT_EQ(received.front().routingKey, queue);

    const QString name = keeper->client()->settings().connectionName;
    EXPECT_TRUE(name.endsWith("_guest-screen-app"));
    // The broker's own list is asked, keyed by connection name. The random prefix lets the test
    // pick out its own connection from others on the same broker.
    const QMap<QString, int> heartbeats = connectionHeartbeats();
    ASSERT_TRUE(heartbeats.contains(name)) << QStringList(heartbeats.keys()).join(", ").toStdString();
    EXPECT_EQ(heartbeats.value(name), 5) << "the smaller of 5 s and the broker's 60 s";
    EXPECT_TRUE(owner.errors.empty());

    // Closing the client also ends its consumers, without a separate cancel.
    test::await(keeper->client()->close());
    EXPECT_FALSE(consumer->isActive());
}

TEST_F(AmqpServiceBrokerTest, WrongPasswordIsARefusedConnectionAndNeverLogged) {
    AmqpSettings settings = localSettings();
    // A distinctive value, so that the search through the logs at the end cannot match by chance.
    settings.password = "not-the-password-1f3a";
    auto keeper = std::make_shared<AmqpService>(settings, clock);
    OwnerRecord owner;
    owner.attach(*keeper);
    fireAndForget(keeper->connect());
    ASSERT_TRUE(pumpUntil([&] { return !owner.errors.empty(); }));

    const AmqpError& error = owner.errors.front();
    // A refused login has kind connection with the broker's code, unlike the closed port, which
    // ends as connectionFailed after the connect's own attempts.
    EXPECT_EQ(error.kind(), AmqpErrorKind::connection) << error.toString().toStdString();
    EXPECT_EQ(error.code(), 403);
    EXPECT_TRUE(error.text().startsWith("ACCESS_REFUSED")) << error.text().toStdString();
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Исключение AMQP ConnectionException(403): ACCESS_REFUSED").size(),
              1);
    // The error is logged before the reconnect begins, hence false and a full budget of 5. The
    // retry line checked below then shows 4.
    EXPECT_EQ(amqpLinesWith("идетПереподключение[false] оставшийсяБюджет[5]  ERROR: ConnectionException(403)")
                  .size(),
              1);
    ASSERT_TRUE(pumpUntil([&] { return owner.disconnected == 1 && clock->pendingCount() > 0; }));
    // The clock has not been advanced in this test, so the error came without passing a wait, and
    // the pending 1500 ms belongs to the keeper.
    EXPECT_EQ(clock->nextDueIn(), std::optional<ToolsClock::Duration>(1500ms))
        << "refused at once, without the connect's own attempts; then the keeper's wait";
    EXPECT_EQ(amqpLinesWith("[AMQP]  [*] Попытка переподключения[1] оставшийсяБюджет[4]").size(), 1);
    // Both the captured AMQP lines and the log lines are searched, since the password could appear
    // in either.
    for (const QString& line : amqpLines + logLines())
        EXPECT_FALSE(line.contains("not-the-password-1f3a")) << line.toStdString();
}

TEST_F(AmqpServiceBrokerTest, MissingQueueIsAQueueNotFoundChannelError) {
    auto keeper = std::make_shared<AmqpService>(localSettings(), clock);
    OwnerRecord owner;
    owner.attach(*keeper);
    fireAndForget(keeper->connect());
    ASSERT_TRUE(pumpUntil([&] { return owner.connected == 1 || !owner.errors.empty(); }));
    ASSERT_EQ(owner.connected, 1);

    // A fresh UUID keeps the name from matching a queue left on the broker.
    const QString missing = "missing-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The same failure is expected on two paths: thrown to the caller awaiting the declaration,
    // and reported to the owner, as checked after this block.
    try {
        test::await(keeper->channel()->declareQueue(missing, displayQueue));
        FAIL() << "a passive declaration of a missing queue must fail";
    } catch (const AmqpError& error) {
        EXPECT_EQ(error.kind(), AmqpErrorKind::queueNotFound);
        EXPECT_EQ(error.code(), 404);
        EXPECT_TRUE(error.text().contains(missing));
    }
    // A channel error is handled like a lost connection: the owner gets a disconnect, one unit of
    // the budget is spent (5 to 4), and channel() is empty until a reconnect. Callers must
    // therefore check it before use.
    ASSERT_TRUE(pumpUntil([&] { return owner.disconnected == 1; }));
    ASSERT_EQ(owner.errors.size(), 1u);
    EXPECT_TRUE(owner.errors.front().isChannelError());
    EXPECT_EQ(owner.errors.front().kind(), AmqpErrorKind::queueNotFound);
    EXPECT_EQ(keeper->reconnectBudget(), 4);
    EXPECT_FALSE(keeper->channel());
}

TEST_F(AmqpServiceBrokerTest, ConnectionClosedByTheBrokerIsReportedAndReconnected) {
    const QString queue = declareQueue("display");
    auto keeper = std::make_shared<AmqpService>(localSettings(), clock);
    OwnerRecord owner;
    owner.attach(*keeper);
    fireAndForget(keeper->connect());
    ASSERT_TRUE(pumpUntil([&] { return owner.connected == 1 || !owner.errors.empty(); }));
    ASSERT_EQ(owner.connected, 1);
    test::await(keeper->channel()->declareQueue(queue, displayQueue));
    auto consumer = test::await(keeper->channel()->consume(queue, queue, true));
    std::optional<AmqpError> consumerError;
    bool consumerFinished = false;
    // Both signals are watched because a lost connection must give the consumer its error and also
    // end it.
    QObject::connect(consumer.get(), &AmqpConsumer::failed,
                     [&](const AmqpError& error) { consumerError = error; });
    QObject::connect(consumer.get(), &AmqpConsumer::finished, [&] { consumerFinished = true; });

    // The close comes from the broker's side, so the keeper sees a loss it did not ask for.
    closeConnection(keeper->client()->settings().connectionName);
    ASSERT_TRUE(pumpUntil([&] { return owner.disconnected == 1; }));
    ASSERT_EQ(owner.errors.size(), 1u);
    EXPECT_EQ(owner.errors.front().kind(), AmqpErrorKind::connection);
    EXPECT_EQ(owner.errors.front().code(), 320);
    EXPECT_TRUE(owner.errors.front().text().contains("closed by test"))
        << owner.errors.front().text().toStdString();
    // The consumer gets the same code as the owner, so code that only holds the consumer can still
    // learn the cause.
    ASSERT_TRUE(consumerError.has_value());
    EXPECT_EQ(consumerError->code(), 320);
    EXPECT_TRUE(consumerFinished);
    EXPECT_EQ(keeper->reconnectBudget(), 4);
    EXPECT_EQ(keeper->reconnectAttempt(), 1);

    ASSERT_EQ(clock->nextDueIn(), std::optional<ToolsClock::Duration>(1500ms));
    // Ends the keeper's wait; without this step the second connect would never start.
    clock->advance(1500ms);
    ASSERT_TRUE(pumpUntil([&] { return owner.connected == 2; }));
    // Success restores the whole budget, 4 back to 5, and resets the attempt number from 1 to 0,
    // so a later loss starts a full series.
    EXPECT_EQ(keeper->reconnectBudget(), 5);
    EXPECT_EQ(keeper->reconnectAttempt(), 0);
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_TRUE(keeper->channel()->isOpen());
}

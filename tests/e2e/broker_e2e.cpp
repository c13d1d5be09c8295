#include "e2e/e2e_fixture.h"

using namespace e2e;

// Only a context addressed to this display, from the POS terminal it is paired with, reaches the
// screen.
TEST_F(GuestScreenE2E, PublishedContextForThisDisplayReplacesTheScreen) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const QImage open = settledScreenshot("open-order");

    // From another POS terminal, and to another display: both dropped.
    Json foreign = exampleContext("payment");
    foreign["terminalId"] = "another-pos-terminal";
    publishContext(foreign);
    ASSERT_TRUE(waitForLog("Игнор сообщения от другого терминала"));
    publishContext(exampleContext("payment"), QStringLiteral("another-display"));
    // Messages are taken in order: once the next one is applied, both were judged.
    publishContext(exampleContext("large_order"));
    ASSERT_TRUE(waitForLog(contextApplied + " createdAt["));
    EXPECT_EQ(logCount(contextApplied), 1);
    EXPECT_TRUE(logLine(contextApplied).contains("orderNumber[1050]"))
        << logLine(contextApplied).toStdString();
    const QImage large = settledScreenshot("large-order");
    EXPECT_GT(screen::changedShare(open, large, orderPanel()), 0.05);

    publishContext(exampleContext("payment"));
    ASSERT_TRUE(waitForLog(contextApplied, 2));
    EXPECT_EQ(logCount("currentIikoScreen[OrderPayScreen]"), 1);
    // The payment card lies over the whole layout.
    const QImage payment = settledScreenshot("payment");
    EXPECT_GT(screen::changedShare(large, payment, wholeScreen()), 0.2);
}

// payment → closed order → idle: every context changes the picture; the idle show fills the
// screen with the pictures the fake serves.
TEST_F(GuestScreenE2E, PaymentClosedAndIdleFollowOneAnother) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    QImage previous = settledScreenshot("0-open-order");
    const struct {
        const char* context;
        const char* logged;
    } steps[] = {
        {"payment", "currentIikoScreen[OrderPayScreen] orderOpened[true] orderId[0c9d8e7f"},
        {"closed_order", "orderNumber[1047]"},
        {"idle", "currentIikoScreen[OrderEditScreen] orderOpened[false] orderId[null]"},
    };
    int count = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.context);
        publishContext(exampleContext(step.context));
        ASSERT_TRUE(waitForLog(contextApplied, ++count));
        EXPECT_TRUE(logLinesWith(contextApplied).last().contains(step.logged));
        const QImage shown =
            settledScreenshot(QString::number(count) + QLatin1Char('-') + QString::fromLatin1(step.context));
        EXPECT_GT(screen::changedShare(previous, shown, wholeScreen()), 0.05);
        previous = shown;
    }
    EXPECT_GT(screen::colourShare(previous, wholeScreen(), pictureColour), 0.5)
        << "the idle show is not on screen";
}

// The broker drops the display's connection: the display reconnects by itself and the next context
// published to its queue is on screen again.
TEST_F(GuestScreenE2E, ContextArrivesAgainAfterTheBrokerClosedTheConnection) {
    if (!hasProgram("rabbitmqctl") || !broker::controlAnswers())
        GTEST_SKIP() << "rabbitmqctl cannot reach the broker (run as root, as scripts/test.sh does)";
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const QImage open = settledScreenshot("open-order");

    std::optional<broker::Connection> connection;
    ASSERT_TRUE(waitFor([&] { return (connection = broker::consumerOf(queue)).has_value(); }));
    EXPECT_TRUE(connection->name.endsWith("_guest-screen-app")) << connection->name.toStdString();
    ASSERT_TRUE(broker::closeConnection(connection->pid));

    // The display notices, runs its full reconnect (connect, broker, subscribe) and is quiet again:
    // every reconnect it started has ended.
    ASSERT_TRUE(waitFor([&] {
        return logCount("Ошибка потока Rabbit consumer queue[" + queue + "]") +
                   logCount("Rabbit consumer завершен queue[" + queue + "]") +
                   logCount("An error occurred: ") >
               0;
    })) << "the display did not notice";
    ASSERT_TRUE(waitFor([&] {
        const int started = logCount("] старт: connect → rabbit → subscribe");
        const int ended =
            logCount("] subscribe выполнен") + logCount("] ошибка connect") + logCount("] ошибка subscribe");
        return started > 0 && started == ended;
    })) << "no full reconnect ended";
    EXPECT_EQ(logCount("] ошибка connect") + logCount("] ошибка subscribe"), 0);
    const auto renewed = broker::consumerOf(queue);
    ASSERT_TRUE(renewed.has_value()) << "nothing consumes the queue";
    EXPECT_NE(renewed->pid, connection->pid);

    publishContext(exampleContext("payment"));
    ASSERT_TRUE(waitForLog(contextApplied));
    const QImage payment = settledScreenshot("payment-after-reconnect");
    EXPECT_GT(screen::changedShare(open, payment, wholeScreen()), 0.2);
}

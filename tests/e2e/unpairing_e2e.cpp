#include "e2e/e2e_staff.h"

#include <QElapsedTimer>

using namespace e2e;

namespace {
// Marks the "Вызван" line of a stored connect answer (the pairing payload's has no such key).
const QString connectAnswerStored = QStringLiteral("\"rabbit_mq_config\"");
} // namespace

// The staff unpair a display while its broker link is still being set up, on the debug screen, and
// what the display started for the forgotten pairing must end there: it may neither hold up the
// next pairing nor bring the old one back.
class UnpairingE2E : public StaffE2E {
protected:
    // Runs the event loop for the time.
    void idle(std::chrono::milliseconds time) {
        QElapsedTimer elapsed;
        elapsed.start();
        waitFor([&] { return elapsed.elapsed() >= time.count(); }, time + 5s);
    }

    int connectCount() { return static_cast<int>(fake.requestsTo("PUT", connectPath).size()); }
    // Subscribe tasks posted to the POS terminal's plug-in.
    int subscribeCount() {
        return static_cast<int>(
            fake.requestsTo("POST", "/api/v1/terminals/" + posTerminalId + "/components/iiko-plugin/tasks")
                .size());
    }
    int storedConnectAnswers() {
        int count = 0;
        for (const QString& line : logLinesWith(QStringLiteral("Вызван {")))
            count += line.contains(connectAnswerStored) ? 1 : 0;
        return count;
    }
};

// The broker accepts the display's connection and never answers. About 4 s into its first broker
// start the staff press "Сбросить" on the debug screen; the broker comes back and they pair the
// display again by code. The new pairing's broker start must not wait for the abandoned one: the
// connect dialog gives way to the status dialog, the next context published is shown, and the
// display ends with one consumer on its queue and one broker connection.
TEST_F(UnpairingE2E, UnpairingDuringAHangingBrokerStartLetsThePairingByCodeConnect) {
    proxy->pause();
    startDisplay();
    openQueueOnConnect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForLog("Rabbit startListen запрошен")) << "no broker start after the connect answer";
    // Opening the debug screen and scrolling it takes the staff a few seconds more.
    idle(1s);
    ASSERT_EQ(logCount("Подключено к AMQP серверу"), 0) << "the silent broker let the display in";

    ASSERT_TRUE(unpairOnDebugScreen());
    EXPECT_EQ(logCount("Подключено к AMQP серверу"), 0) << "the broker start ended before the unpairing";
    proxy->resume();

    const QString code = offerPairingCode();
    ASSERT_TRUE(pairByCode(code));
    // The connect dialog closes once the new pairing's broker link runs and its subscribe is sent.
    ASSERT_TRUE(waitFor([&] { return logCount(pairedByCode) > 0; }, 90s))
        << "the pairing by code never subscribed: its broker start waited for the abandoned one";
    screenshot(QStringLiteral("paired-by-code"));
    tapBesideDialog();

    const QImage before = settledScreenshot(QStringLiteral("before-payment"));
    const int appliedBefore = logCount(contextApplied);
    publishContext(exampleContext("payment"));
    ASSERT_TRUE(waitFor([&] { return logCount(contextApplied) > appliedBefore; }))
        << "the context published after the pairing was not applied";
    EXPECT_TRUE(logLinesWith(contextApplied).last().contains("currentIikoScreen[OrderPayScreen]"));
    const QImage after = settledScreenshot(QStringLiteral("payment"));
    EXPECT_GT(screen::changedShare(before, after, wholeScreen()), 0.2) << "the screen did not change";

    // The abandoned start's connection may take a moment to go.
    waitFor([&] { return broker::consumerCount(queue) == 1 && proxy->openConnections() == 1; });
    EXPECT_EQ(broker::consumerCount(queue), 1);
    EXPECT_EQ(proxy->openConnections(), 1) << "connections through the proxy";
}

// The broker becomes unreachable and the display starts a full reconnect, whose connect call the
// terminals service holds. Meanwhile the staff press "Сбросить"; the broker comes back and the held
// answer goes out. The reconnect belongs to the forgotten pairing: it must neither store that answer
// nor start a broker link, subscribe or call connect again, and nothing consumes the old queue.
TEST_F(UnpairingE2E, UnpairingCancelsTheFullReconnectUnderWay) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return broker::consumerCount(queue) == 1; })) << "no consumer on the queue";

    fake.control(
        "POST", "/_fake/rules",
        {{"method", "PUT"}, {"path", "/connect$"}, {"pass_through", true}, {"hold", true}, {"times", 1}});
    const int connectsBefore = connectCount();
    proxy->goDown();
    ASSERT_TRUE(waitFor([&] { return connectCount() > connectsBefore; }, 60s))
        << "the display did not start a full reconnect";
    ASSERT_GT(logCount("] старт: connect → rabbit → subscribe"), 0);

    const int storedBefore = storedConnectAnswers();
    ASSERT_TRUE(unpairOnDebugScreen());
    const int subscribesAtUnpairing = subscribeCount();
    ASSERT_TRUE(proxy->comeUp()) << "the proxy's port was taken meanwhile";
    // The display's HTTP time-out is 30 s: the unpairing must come before it gives the call up.
    ASSERT_EQ(fake.control("POST", "/_fake/release").value("released", 0), 1)
        << "the display gave the held connect call up before the unpairing was done";
    const int connectsAtRelease = connectCount();

    // Longer than the first back-off pauses and the broker client's own quick retries.
    idle(20s);
    screenshot(QStringLiteral("after-release"));
    EXPECT_EQ(storedConnectAnswers(), storedBefore) << "the forgotten pairing's connect answer was stored";
    EXPECT_EQ(connectCount(), connectsAtRelease) << "connect was called again for the forgotten pairing";
    EXPECT_EQ(subscribeCount(), subscribesAtUnpairing)
        << "a subscribe task went out for the forgotten pairing";
    EXPECT_EQ(broker::consumerCount(queue), 0) << "the old queue has a consumer";
}

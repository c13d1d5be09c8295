#pragma once

#include "app/services/amqp/amqp_settings.h"
#include "common/app_fixture.h"
#include "support/tools/tools_clock.h"

#include <QMap>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

// The broker link's test ground: the application's registry with a manual clock, the keeper's own
// log lines captured, and a bounded way to let the worker thread's answers arrive.
class AmqpLinkFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the event loop until the condition holds. The bound only keeps a broken link from
    // hanging the suite; no test depends on how fast the answers come.
    static bool pumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds bound = std::chrono::seconds(20));

    // A loopback port where nothing listens.
    static int closedPort();

    // Settings for the local broker (or another local port) as the guest user.
    static AmqpSettings localSettings(int port = AmqpSettings::defaultPort);

    // Captured lines of the keeper's log that contain the text.
    QStringList amqpLinesWith(const QString& text) const;

    std::shared_ptr<ToolsClockManual> clock;
    QStringList amqpLines;
};

// Adds the local RabbitMQ broker (127.0.0.1:5672, guest/guest). Every test is skipped when no
// broker answers there; scripts/rabbitmq.sh starts one.
class RabbitMqFixture : public AmqpLinkFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static bool brokerAnswers();

    // Declares a durable queue with a fresh name (deleted again after the test).
    QString declareQueue(const QString& prefix);
    void publish(const QString& queue, const QByteArray& body);
    // The broker's open connections: "connection_name" client property -> heartbeat in seconds.
    QMap<QString, int> connectionHeartbeats();
    // Consumers the broker holds on the queue (none for a queue it does not know).
    int consumerCount(const QString& queue);
    // Closes the connection that carries this name, as an operator would.
    void closeConnection(const QString& connectionName);

private:
    static QString run(const QString& program, const QStringList& arguments);
    QStringList declaredQueues_;
};

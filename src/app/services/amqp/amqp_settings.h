#pragma once

#include <QString>
#include <chrono>

// Everything the broker client needs to open its connection.
struct AmqpSettings {
    static constexpr int defaultPort = 5672;

    QString host;
    int port = defaultPort;
    QString virtualHost = QStringLiteral("/");
    // PLAIN login.
    QString user;
    QString password;

    // One connect tries this many times, waiting between tries.
    int connectionAttempts = 5;
    std::chrono::milliseconds reconnectWait{1500};
    // Shown by the broker as the connection's "connection_name" client property.
    QString connectionName;
    // 0: the broker's limit.
    int channelMax = 0;
    // Proposed to the broker, which lowers it to its own limit while tuning.
    int maxFrameSize = 131072;
    // The smaller of this and the broker's proposal is used.
    std::chrono::seconds heartbeat{5};
    // Heartbeat periods without a byte from the broker before the connection counts as lost.
    int missedHeartbeats = 3;
    // Bounds on a single socket open and a single broker call, so a dead host never holds the
    // worker forever.
    std::chrono::seconds socketTimeout{10};
    std::chrono::seconds rpcTimeout{30};

    // The port of a connect answer: its integer value, 5672 when it is not one.
    static int portFromText(const QString& text);
};

#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

// The terminal side's end of the broker: a small blocking AMQP 0-9-1 client (rabbitmq-c) that
// declares display queues and publishes to them. A tool's link, used from one thread.

namespace simulator {

// "amqp://HOST[:PORT][/VHOST]", the virtual host percent-encoded ("%2f" is "/", the default). A user
// name may stand before the host ("amqp://USER@HOST"); a password may not: credentials never go on
// a command line.
struct BrokerAddress {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5672;
    QString vhost = QStringLiteral("/");
    QString user; // from the address, when it names one

    // The address as given back in logs: never a password, since it never holds one.
    QString text() const;
    bool isLoopback() const;
};

// The address, or why it is refused.
std::variant<BrokerAddress, QString> parseBrokerAddress(const QString& text);

struct BrokerCredentials {
    QString user;
    QString password;
};

// Where the credentials come from, first found wins:
//   1. the file named by --credentials-file: either one line "user:password", or a JSON object
//      {"user": "...", "password": "..."};
//   2. the environment: GUEST_SCREEN_BROKER_USER and GUEST_SCREEN_BROKER_PASSWORD (the user may
//      also come from the address);
//   3. a broker on this machine only: the local account of the simulator's settings
//      (assets/simulator/local_setup.json, RabbitMQ's own local account as shipped).
// The credentials, or why there are none.
std::variant<BrokerCredentials, QString> resolveCredentials(const BrokerAddress& address,
                                                            const QString& credentialsFile,
                                                            const std::optional<BrokerCredentials>& local);

class BrokerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BrokerLink {
public:
    BrokerLink(BrokerAddress address, BrokerCredentials credentials);
    ~BrokerLink();
    BrokerLink(const BrokerLink&) = delete;
    BrokerLink& operator=(const BrokerLink&) = delete;

    // Each call connects first when there is no open connection, and drops the connection after a
    // failure, so the next call starts afresh. Failures throw BrokerError.

    // Declares the queue as the terminals service does: not durable, kept without consumers.
    void declareQueue(const QString& name);
    // Whether the queue exists (a passive declaration).
    bool queueExists(const QString& name);
    void deleteQueue(const QString& name);
    // Publishes a JSON body to the queue through the default exchange.
    void publish(const QString& queue, const QByteArray& body);

    const BrokerAddress& address() const { return address_; }
    const QString& user() const { return credentials_.user; }
    // For a display on this machine that is told the same account; never printed.
    const QString& password() const { return credentials_.password; }

private:
    struct Connection;
    Connection& open();
    void drop();

    BrokerAddress address_;
    BrokerCredentials credentials_;
    std::unique_ptr<Connection> connection_;
};

} // namespace simulator

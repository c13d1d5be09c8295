/*
 * Turns a broker address and a set of credentials into a lazily opened, blocking RabbitMQ
 * connection, and declares, probes, deletes and feeds queues over it. Parsing and credential
 * lookup answer with a value or a message, while the link itself throws BrokerError. The queue
 * operations and publish get their connection from open(), which reuses the current one or logs in
 * afresh. After a failed call drop() discards the connection, so an object in an unknown protocol
 * state is not used again. replyError() turns the library's reply into the text those exceptions
 * carry.
 */
#include "simulator/broker_link.h"

#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QUrl>
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <nlohmann/json.hpp>

namespace simulator {

namespace {
// Channel 0 belongs to the connection itself in AMQP, so 1 is the first usable number. A channel
// error hits whatever runs on it, and here everything shares this one.
constexpr int channel = 1;

// Borrows the data without copying it: the QByteArray must stay alive and unchanged until the
// library call is over. That is why callers keep names and keys in local variables instead of
// passing temporaries. The const_cast is there because amqp_bytes_t has only a non-const pointer.
amqp_bytes_t bytes(const QByteArray& data) {
    return amqp_bytes_t{static_cast<size_t>(data.size()), const_cast<char*>(data.constData())};
}

// AMQP strings carry a length and no terminating zero, so the length has to be passed on. The
// result is a copy and outlives the reply.
QString quoted(amqp_bytes_t text) {
    return QString::fromUtf8(static_cast<const char*>(text.bytes), static_cast<qsizetype>(text.len));
}

// What went wrong in an RPC, in words; empty when it succeeded.
QString replyError(const amqp_rpc_reply_t& reply) {
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return {};
    case AMQP_RESPONSE_NONE:
        return QStringLiteral("the broker closed the connection");
    case AMQP_RESPONSE_LIBRARY_EXCEPTION:
        return QString::fromUtf8(amqp_error_string2(reply.library_error));
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        // The type behind decoded depends on the method id, so each cast may only follow the
        // matching id check.
        if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            const auto* close = static_cast<const amqp_connection_close_t*>(reply.reply.decoded);
            return QStringLiteral("the broker closed the connection: %1 %2")
                .arg(close->reply_code)
                .arg(quoted(close->reply_text));
        }
        if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
            const auto* close = static_cast<const amqp_channel_close_t*>(reply.reply.decoded);
            return QStringLiteral("the broker closed the channel: %1 %2")
                .arg(close->reply_code)
                .arg(quoted(close->reply_text));
        }
        // Printed in hexadecimal because the id holds the class in its upper 16 bits and the
        // method in the lower ones: queue.declare-ok, class 50 and method 11, reads 32000b.
        return QStringLiteral("the broker answered method %1").arg(reply.reply.id, 0, 16);
    }
    return QStringLiteral("unknown failure");
}

// A missing queue closes the channel with 404 NOT_FOUND.
bool isNotFound(const amqp_rpc_reply_t& reply) {
    // The order of the conditions matters: decoded may be read as a channel close only after the
    // reply type and the method id have confirmed it.
    return reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION &&
           reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD &&
           static_cast<const amqp_channel_close_t*>(reply.reply.decoded)->reply_code == 404;
}
} // namespace

QString BrokerAddress::text() const {
    QUrl url;
    url.setScheme(QStringLiteral("amqp"));
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    return url.toString() + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(vhost));
}

// No name lookup is done. Apart from the literal "localhost", a host name is not a valid
// QHostAddress and counts as remote, even if it would resolve to this machine.
bool BrokerAddress::isLoopback() const {
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

std::variant<BrokerAddress, QString> parseBrokerAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("amqp") || url.host().isEmpty())
        return QStringLiteral("the broker address must read amqp://HOST[:PORT][/VHOST]");
    // "amqp://user:@host" carries an (empty) password too.
    if (!url.password().isEmpty() ||
        (text.contains(QLatin1Char('@')) && text.section(QLatin1Char('@'), 0, 0).count(QLatin1Char(':')) > 1))
        return QStringLiteral("the broker address carries a password; give the credentials in a file "
                              "(--credentials-file) or in GUEST_SCREEN_BROKER_USER and "
                              "GUEST_SCREEN_BROKER_PASSWORD, never on the command line");
    BrokerAddress address;
    address.host = url.host();
    address.port = url.port(5672);
    address.user = url.userName();
    // The path has to stay encoded until the slash check is done. "/%2f" then passes as one
    // segment and decodes to "/", whereas "/a/b" is refused. With no path or a bare "/", the
    // default virtual host stays.
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.size() > 1) {
        if (path.mid(1).contains(QLatin1Char('/')))
            return QStringLiteral("the virtual host must be one path segment (write \"/\" as %2f)");
        address.vhost = QUrl::fromPercentEncoding(path.mid(1).toUtf8());
    }
    return address;
}

std::variant<BrokerCredentials, QString> resolveCredentials(const BrokerAddress& address,
                                                            const QString& credentialsFile,
                                                            const std::optional<BrokerCredentials>& local) {
    // Once a file is named it decides alone: if it cannot be read or has the wrong form, the
    // result is an error and the environment is not tried.
    if (!credentialsFile.isEmpty()) {
        QFile file(credentialsFile);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read the credentials file %1: %2")
                .arg(credentialsFile, file.errorString());
        const QByteArray content = file.readAll().trimmed();
        BrokerCredentials credentials;
        if (content.startsWith('{')) {
            // With exceptions switched off, malformed JSON yields a discarded value, which
            // is_object() rejects along with arrays and plain values.
            const auto json = nlohmann::json::parse(content.toStdString(), nullptr, false);
            if (!json.is_object() || !json.contains("user") || !json["user"].is_string() ||
                !json.contains("password") || !json["password"].is_string())
                return QStringLiteral("the credentials file %1 must hold {\"user\": ..., \"password\": ...}")
                    .arg(credentialsFile);
            credentials.user = QString::fromStdString(json["user"].get<std::string>());
            credentials.password = QString::fromStdString(json["password"].get<std::string>());
        } else {
            // Only the first line counts, and it is split at its first colon, so "anna:a:b" gives
            // user "anna" and password "a:b". A missing colon (-1) and an empty user (0) both fail
            // the check below.
            const QString line = QString::fromUtf8(content.split('\n').first()).trimmed();
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon <= 0)
                return QStringLiteral("the credentials file %1 must hold one line user:password")
                    .arg(credentialsFile);
            credentials.user = line.left(colon);
            credentials.password = line.mid(colon + 1);
        }
        if (credentials.user.isEmpty())
            return QStringLiteral("the credentials file %1 names no user").arg(credentialsFile);
        return credentials;
    }
    const auto environment = QProcessEnvironment::systemEnvironment();
    // The password variable is the switch: a user variable alone is ignored. The address's user
    // fills in only when the user variable is unset, not when it is set but empty.
    if (environment.contains(QStringLiteral("GUEST_SCREEN_BROKER_PASSWORD"))) {
        BrokerCredentials credentials{
            environment.value(QStringLiteral("GUEST_SCREEN_BROKER_USER"), address.user),
            environment.value(QStringLiteral("GUEST_SCREEN_BROKER_PASSWORD"))};
        if (credentials.user.isEmpty())
            return QStringLiteral("GUEST_SCREEN_BROKER_PASSWORD is set but no user is named "
                                  "(GUEST_SCREEN_BROKER_USER or amqp://USER@HOST)");
        return credentials;
    }
    // An address naming a different user is not quietly logged in under the local account; it ends
    // in the error below.
    if (local && address.isLoopback() && (address.user.isEmpty() || address.user == local->user))
        return *local;
    return QStringLiteral("no broker credentials: give --credentials-file or set GUEST_SCREEN_BROKER_USER "
                          "and GUEST_SCREEN_BROKER_PASSWORD");
}

// Owns the library state, so every throw in open() frees a half-made connection together with its
// socket. The header only declares the type, which keeps rabbitmq-c out of it.
struct BrokerLink::Connection {
    amqp_connection_state_t state = nullptr;
    ~Connection() {
        if (state)
            amqp_destroy_connection(state);
    }
};

BrokerLink::BrokerLink(BrokerAddress address, BrokerCredentials credentials)
    : address_(std::move(address))
    , credentials_(std::move(credentials)) {}

// Says goodbye to the broker in order, channel first. Results are ignored because a destructor has
// nobody to report to; the state is freed afterwards by the member's own destructor.
BrokerLink::~BrokerLink() {
    if (connection_) {
        amqp_channel_close(connection_->state, channel, AMQP_REPLY_SUCCESS);
        amqp_connection_close(connection_->state, AMQP_REPLY_SUCCESS);
    }
}

// Frees the state without a closing handshake, since the other end may already be gone. References
// obtained from open() are dangling after this.
void BrokerLink::drop() {
    connection_.reset();
}

// connection_ is set only after the login and the channel have succeeded, so a partly opened
// connection is never handed out later.
BrokerLink::Connection& BrokerLink::open() {
    if (connection_)
        return *connection_;
    auto connection = std::make_unique<Connection>();
    connection->state = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(connection->state);
    if (!socket)
        throw BrokerError("cannot make a socket");
    const QString where = address_.text();
    // Ten seconds, used for the connection attempt and again as the limit for each later RPC
    // answer.
    timeval timeout{10, 0};
    const int status =
        amqp_socket_open_noblock(socket, address_.host.toUtf8().constData(), address_.port, &timeout);
    if (status != AMQP_STATUS_OK)
        throw BrokerError(QStringLiteral("cannot reach the broker at %1: %2")
                              .arg(where, QString::fromUtf8(amqp_error_string2(status)))
                              .toStdString());
    amqp_set_rpc_timeout(connection->state, &timeout);

    // The table entry only points at these two arrays, so they must live until the login call has
    // returned.
    const QByteArray nameKey("connection_name");
    const QByteArray name("guest-screen-simulator");
    amqp_table_entry_t entry{};
    entry.key = bytes(nameKey);
    entry.value.kind = AMQP_FIELD_KIND_UTF8;
    entry.value.value.bytes = bytes(name);
    amqp_table_t properties{1, &entry};
    // No heartbeats: the link is quiet between steps and a blocking client would not answer them.
    const amqp_rpc_reply_t login = amqp_login_with_properties(
        connection->state, address_.vhost.toUtf8().constData(), 0, AMQP_DEFAULT_FRAME_SIZE, 0, &properties,
        AMQP_SASL_METHOD_PLAIN, credentials_.user.toUtf8().constData(),
        credentials_.password.toUtf8().constData());
    if (const QString error = replyError(login); !error.isEmpty())
        throw BrokerError(QStringLiteral("login to %1 as %2 failed: %3")
                              .arg(where, credentials_.user, error)
                              .toStdString());
    amqp_channel_open(connection->state, channel);
    if (const QString error = replyError(amqp_get_rpc_reply(connection->state)); !error.isEmpty())
        throw BrokerError(QStringLiteral("cannot open a channel on %1: %2").arg(where, error).toStdString());
    connection_ = std::move(connection);
    return *connection_;
}

void BrokerLink::declareQueue(const QString& name) {
    const QByteArray queue = name.toUtf8();
    Connection& connection = open();
    // The zeros are passive, durable, exclusive and auto-delete. Repeating the declaration with
    // equal properties is harmless; if the queue exists with others, the broker closes the channel
    // and this throws.
    amqp_queue_declare(connection.state, channel, bytes(queue), 0, 0, 0, 0, amqp_empty_table);
    if (const QString error = replyError(amqp_get_rpc_reply(connection.state)); !error.isEmpty()) {
        drop();
        throw BrokerError(QStringLiteral("cannot declare queue %1: %2").arg(name, error).toStdString());
    }
}

bool BrokerLink::queueExists(const QString& name) {
    const QByteArray queue = name.toUtf8();
    Connection& connection = open();
    // The 1 makes the declaration passive: it creates nothing, and a missing queue comes back as a
    // channel error.
    amqp_queue_declare(connection.state, channel, bytes(queue), 1, 0, 0, 0, amqp_empty_table);
    const amqp_rpc_reply_t reply = amqp_get_rpc_reply(connection.state);
    if (reply.reply_type == AMQP_RESPONSE_NORMAL)
        return true;
    // Both answers are taken before drop(), because the decoded reply lies in memory that the
    // connection state owns.
    const bool missing = isNotFound(reply);
    const QString error = replyError(reply);
    // The channel is closed either way; the next call opens a new connection.
    drop();
    if (missing)
        return false;
    throw BrokerError(QStringLiteral("cannot look up queue %1: %2").arg(name, error).toStdString());
}

void BrokerLink::deleteQueue(const QString& name) {
    const QByteArray queue = name.toUtf8();
    Connection& connection = open();
    // The two zeros are if-unused and if-empty: the queue goes even when it has consumers or
    // waiting messages.
    amqp_queue_delete(connection.state, channel, bytes(queue), 0, 0);
    if (const QString error = replyError(amqp_get_rpc_reply(connection.state)); !error.isEmpty()) {
        drop();
        throw BrokerError(QStringLiteral("cannot delete queue %1: %2").arg(name, error).toStdString());
    }
}

void BrokerLink::publish(const QString& queue, const QByteArray& body) {
    const QByteArray routingKey = queue.toUtf8();
    const QByteArray contentType("application/json");
    // The first failure drops the connection and goes round again, the second throws. If
    // reconnecting itself fails, open() throws and ends the loop at once.
    for (int attempt = 0;; ++attempt) {
        Connection& connection = open();
        amqp_basic_properties_t properties{};
        properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
        properties.content_type = bytes(contentType);
        properties.delivery_mode = 1; // transient: a context is stale once the next one is out
        // The empty exchange name is the default exchange, which routes by queue name. Success
        // means the frames were handed to the socket: with mandatory 0 and no confirms, a message
        // for a queue that does not exist vanishes without an error.
        const int status = amqp_basic_publish(connection.state, channel, amqp_empty_bytes, bytes(routingKey),
                                              0, 0, &properties, bytes(body));
        if (status == AMQP_STATUS_OK)
            return;
        drop();
        // A connection the broker closed while we were idle: one fresh attempt.
        if (attempt > 0)
            throw BrokerError(QStringLiteral("cannot publish to %1: %2")
                                  .arg(queue, QString::fromUtf8(amqp_error_string2(status)))
                                  .toStdString());
    }
}

} // namespace simulator

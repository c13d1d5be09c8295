#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <exception>

// What went wrong on the broker link, sorted the way the connection keeper reacts to it.
enum class AmqpErrorKind {
    fatal,            // the library or the protocol cannot go on (bad data, unsupported broker)
    connectionFailed, // no connection after every attempt of one connect
    connection,       // the broker closed the connection (refused login, forced close) or it broke
    channel,          // the broker closed a channel
    exchangeNotFound, // a channel closed because an exchange does not exist
    queueNotFound,    // a channel closed because a queue does not exist
    heartbeat,        // the broker went silent for longer than the heartbeats allow
    closed,           // the client was closed by its owner while the call was under way
    other,            // anything else that reached the keeper
};

class AmqpError : public std::exception {
public:
    AmqpError() = default;
    AmqpError(AmqpErrorKind kind, QString text, int code = 0);

    AmqpErrorKind kind() const { return kind_; }
    // The broker's reply code (403, 404, 320 ...), 0 when the error is the client's own.
    int code() const { return code_; }
    const QString& text() const { return text_; }

    bool isChannelError() const;
    // Connection-level and channel errors make the keeper reconnect by itself.
    bool triggersReconnect() const;

    // "QueueNotFoundException(404): NOT_FOUND - no queue 'q' in vhost '/'".
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    AmqpErrorKind kind_ = AmqpErrorKind::fatal;
    QString text_;
    int code_ = 0;
    QByteArray what_;
};

Q_DECLARE_METATYPE(AmqpError)

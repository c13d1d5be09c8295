/*
 * Renders a broker error as text and sorts its kind for the reconnect decision. The text is built
 * once, in the constructor, so what() only hands out a pointer into bytes the error object owns.
 */
#include "app/services/amqp/amqp_error.h"

namespace {
QString kindName(AmqpErrorKind kind) {
    switch (kind) {
    case AmqpErrorKind::fatal:
        return QStringLiteral("FatalException");
    case AmqpErrorKind::connectionFailed:
        return QStringLiteral("ConnectionFailedException");
    case AmqpErrorKind::connection:
        return QStringLiteral("ConnectionException");
    case AmqpErrorKind::channel:
        return QStringLiteral("ChannelException");
    case AmqpErrorKind::exchangeNotFound:
        return QStringLiteral("ExchangeNotFoundException");
    case AmqpErrorKind::queueNotFound:
        return QStringLiteral("QueueNotFoundException");
    case AmqpErrorKind::heartbeat:
        return QStringLiteral("HeartbeatFailedException");
    case AmqpErrorKind::closed:
        return QStringLiteral("ClientClosedException");
    case AmqpErrorKind::other:
        return QStringLiteral("Exception");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QStringLiteral("AmqpException");
}
} // namespace

// what_ is filled by toString(), which reads the other three members, so it must stay declared
// after them: members are initialised in declaration order.
AmqpError::AmqpError(AmqpErrorKind kind, QString text, int code)
    : kind_(kind)
    , text_(std::move(text))
    , code_(code)
    , what_(toString().toUtf8()) {}

bool AmqpError::isChannelError() const {
    return kind_ == AmqpErrorKind::channel || kind_ == AmqpErrorKind::exchangeNotFound ||
           kind_ == AmqpErrorKind::queueNotFound;
}

// False for heartbeat, closed and other: AmqpService::handleError then reports the error but
// starts no reconnect.
bool AmqpError::triggersReconnect() const {
    return kind_ == AmqpErrorKind::fatal || kind_ == AmqpErrorKind::connectionFailed ||
           kind_ == AmqpErrorKind::connection || isChannelError();
}

QString AmqpError::toString() const {
    QString result = kindName(kind_);
    if (code_ != 0)
        result += QLatin1Char('(') + QString::number(code_) + QLatin1Char(')');
    return result + QStringLiteral(": ") + text_;
}

#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>

// One message delivered to a consumer.
struct AmqpMessage {
    QByteArray body;
    QString consumerTag;
    QString exchange;
    QString routingKey;
    quint64 deliveryTag = 0;
    bool redelivered = false;
    // Steady-clock nanoseconds at which the worker thread took the message off the socket; lets a
    // measurement see how long the UI thread took to act on it.
    qint64 receivedAtNs = 0;
    // What the consumer's preparer made of the body on the broker's worker thread, so that the UI
    // thread does not decode it; none for a consumer without a preparer. Only the code that gave
    // the preparer knows its type.
    std::shared_ptr<const void> prepared;
};

// Runs on the broker's worker thread for every message of one consumer: it may only touch the
// body it is given.
using AmqpPreparer = std::function<std::shared_ptr<const void>(const QByteArray& body)>;

Q_DECLARE_METATYPE(AmqpMessage)

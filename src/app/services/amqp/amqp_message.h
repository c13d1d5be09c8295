#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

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
    // More of the broker's frames were already read when this message was handed over: a burst is
    // under way and a newer message follows at once.
    bool moreWaiting = false;
};

Q_DECLARE_METATYPE(AmqpMessage)

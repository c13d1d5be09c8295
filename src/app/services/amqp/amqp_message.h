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
};

Q_DECLARE_METATYPE(AmqpMessage)

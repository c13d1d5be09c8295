/*
 * Reads a port number from trimmed text, or gives the default.
 */
#include "app/services/amqp/amqp_settings.h"

int AmqpSettings::portFromText(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : defaultPort;
}

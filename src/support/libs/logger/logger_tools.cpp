/*
 * Replaces messages that contain a listed text with a notice naming the matched entry, and
 * shortens the rest.
 */
#include "support/libs/logger/logger_tools.h"

QString LoggerTools::modifyLogMessage(const QString& message) {
    for (const QString& entry : hideLogsWithThisText) {
        if (message.contains(entry, Qt::CaseInsensitive))
            return QStringLiteral("HIDED BY LoggerTools.collapseLogsWithThisText key[") + entry + ']';
    }
    return bounded(message, lineLimit);
}

QString LoggerTools::bounded(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    // The note comes on top of the limit: 5000 characters at limit 4096 become the first 4096 plus
    // "… [cut: 5000 characters in all]".
    return text.left(limit) + QStringLiteral("… [cut: %1 characters in all]").arg(text.size());
}

QString LoggerTools::boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString LoggerTools::timeText(const std::optional<QDateTime>& time) {
    return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

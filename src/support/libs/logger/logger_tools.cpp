#include "support/libs/logger/logger_tools.h"

QString LoggerTools::modifyLogMessage(const QString& message) {
    for (const QString& entry : hideLogsWithThisText) {
        if (message.contains(entry, Qt::CaseInsensitive))
            return QStringLiteral("HIDED BY LoggerTools.collapseLogsWithThisText key[") + entry + ']';
    }
    return message;
}

#pragma once

#include <QStringList>

// Hides messages that contain selected texts, so that they never reach any output.
class LoggerTools {
public:
    // Texts whose presence (in any letter case) hides a message; the first match wins.
    static inline QStringList hideLogsWithThisText;

    static QString modifyLogMessage(const QString& message);
};

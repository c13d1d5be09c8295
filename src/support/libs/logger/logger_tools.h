#pragma once

#include <QStringList>

// Hides messages that contain selected texts, so that they never reach any output.
class LoggerTools {
public:
    // Texts whose presence (in any letter case) hides a message; the first match wins.
    static inline QStringList hideLogsWithThisText;

    static QString modifyLogMessage(const QString& message);

    // Written in place of a credential (Authorization header, password, token, broker password,
    // settings PIN, brand document keys) wherever a log line would show one.
    static inline const QString credentialPlaceholder = QStringLiteral("<hidden>");
};

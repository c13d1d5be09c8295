#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

// Hides messages that contain selected texts, so that they never reach any output, and keeps every
// message to a bounded length.
class LoggerTools {
public:
    // Texts whose presence (in any letter case) hides a message; the first match wins.
    static inline QStringList hideLogsWithThisText;

    static QString modifyLogMessage(const QString& message);

    // Longest body (broker message, request or answer) a log line carries. Anyone who can publish
    // to the display's queue could otherwise grow the memory, the log file and the log shipments
    // with one large message.
    static constexpr qsizetype bodyLimit = 4096;
    // Longest log line of any kind: a net under every line that quotes outside data.
    static constexpr qsizetype lineLimit = 16384;
    // The text cut to `limit` characters, with its full length noted when cut.
    static QString bounded(const QString& text, qsizetype limit = bodyLimit);

    // Written in place of a credential (Authorization header, password, token, broker password,
    // settings PIN, brand document keys) wherever a log line would show one.
    static inline const QString credentialPlaceholder = QStringLiteral("<hidden>");

    // How log lines write a flag ("true"/"false") and a moment that may be unknown ("null").
    static QString boolText(bool value);
    static QString timeText(const std::optional<QDateTime>& time);
};

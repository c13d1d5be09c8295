#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

// Command-line helpers shared by the programs around the display.
namespace tool_options {

// Prints the message to standard error and answers the exit code.
inline int fail(const QString& message, int code = 2) {
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return code;
}

// "1920x1080" (also "1920X1080"); sides from 100 to 10000.
inline std::optional<QSize> parseSize(const QString& text) {
    const auto parts = text.toLower().split('x');
    if (parts.size() != 2)
        return std::nullopt;
    bool okW = false, okH = false;
    const int width = parts[0].toInt(&okW), height = parts[1].toInt(&okH);
    if (!okW || !okH || width < 100 || height < 100 || width > 10000 || height > 10000)
        return std::nullopt;
    return QSize(width, height);
}

} // namespace tool_options

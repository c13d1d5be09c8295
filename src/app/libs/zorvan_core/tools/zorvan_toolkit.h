#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

// Failure of the brand toolkit (file download, font download). Its text is the banner the build
// tooling prints: a "[ZORVAN SDK]" header, the message, the underlying error, framed by "!" lines.
class AppBuilderException : public std::exception {
public:
    AppBuilderException(QString message, QString error, std::optional<QString> stackTrace = std::nullopt);

    const QString& message() const { return message_; }
    // Text form of the underlying error.
    const QString& error() const { return error_; }
    const std::optional<QString>& stackTrace() const { return stackTrace_; }

    QString toString() const { return banner_; }
    const char* what() const noexcept override { return bannerUtf8_.constData(); }

private:
    QString message_;
    QString error_;
    std::optional<QString> stackTrace_;
    QString banner_;
    QByteArray bannerUtf8_;
};

// Two ways of making a link absolute: the toolkit's (fonts, files) and the views' (images).
namespace ZorvanTools {
// base + link unless the link is empty or starts with "http" (any case); then "///" -> "//".
QString useGlobalLinkIfNeed(const QString& link, const QString& base);

// The link against the base with exactly one "/" at the seam, whether the base ends with "/"
// and the link starts with one or not; an empty link or one starting with "http" (any case) is
// returned unchanged.
QString joinLink(const QString& base, const QString& link);

// Prints "[ZORVAN SDK] " + message on the process console (not through the logging pipeline).
void log(const QString& message);

// Throws AppBuilderException; an AppBuilderException given as the error lends its own error and
// stack trace instead of being nested.
[[noreturn]] void throwError(const QString& message, std::exception_ptr error,
                             std::optional<QString> stackTrace = std::nullopt);
[[noreturn]] void throwError(const QString& message, const QString& error,
                             std::optional<QString> stackTrace = std::nullopt);

// GET of the link resolved against the base; a status above 399 or no answer fails with
// AppBuilderException "CAN NOT LOAD FILE WITH URL[...]".
QCoro::Task<QByteArray> loadFile(QString base, QString link);

// Writes the bytes to the path (replacing a file there) and returns the path.
QCoro::Task<QString> saveFile(QByteArray bytes, QString path);
} // namespace ZorvanTools

namespace ZorvanViews {
// Like the toolkit's, but a "/" at the end of the base and one at the start of the link meet once.
QString useGlobalLinkIfNeed(const QString& link, const QString& base);
} // namespace ZorvanViews

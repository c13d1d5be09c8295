#pragma once

#include <QString>
#include <exception>
#include <source_location>

// The logging calls every service uses. Each level call prefixes its message with the caller tag
// "[Class.method] ", derived from the calling function's source location.

class Logger;

// Optional error attached to a record; shown after "  ERROR: " by its text form.
class LogError {
public:
    LogError() = default;
    LogError(const QString& text)
        : set_(true)
        , text_(text) {}
    LogError(const char* text)
        : set_(true)
        , text_(QString::fromUtf8(text)) {}
    LogError(const std::exception& error)
        : set_(true)
        , text_(QString::fromUtf8(error.what())) {}
    LogError(const std::exception_ptr& error);

    bool isSet() const { return set_; }
    const QString& text() const { return text_; }

private:
    bool set_ = false;
    QString text_;
};

void logT(const QString& message, std::source_location location = std::source_location::current());
void logD(const QString& message, std::source_location location = std::source_location::current());
void logI(const QString& message, std::source_location location = std::source_location::current());
void logW(const QString& message, std::source_location location = std::source_location::current());
void logE(const QString& message, const LogError& error = {},
          std::source_location location = std::source_location::current());

// "Class.method" of a function as the compiler names it ("void ns::Class::method(int) const" or a
// lambda inside it); empty when no name can be read.
QString callerTagFromFunctionName(const char* functionName);

// Tagged records carry a fixed tag instead of the caller's name.
namespace TaggedLogger {
void info(Logger& logger, const QString& tag, const QString& message);
void error(Logger& logger, const QString& tag, const QString& message, const LogError& error = {});
} // namespace TaggedLogger

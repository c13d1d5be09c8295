/*
 * Turns the short logging calls into records for the registered Logger, prefixed with a tag taken
 * from the caller's function name. The level functions pass their source location to
 * logWithCaller, which parses the name, filters the message and swallows any exception. The parser
 * finds the qualified name in the compiler's signature text, splits it at "::" and keeps the last
 * two parts. TaggedLogger skips all of this and writes to the logger it is given.
 */
#include "support/libs/logger/log.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/logger_tools.h"

#include <string>
#include <string_view>

// Rethrowing is the only way to reach the exception behind the pointer. A null pointer must not be
// rethrown; it gives an error that is set but has an empty text.
LogError::LogError(const std::exception_ptr& error)
    : set_(true) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text_ = QString::fromUtf8(e.what());
    } catch (...) {
        text_ = QStringLiteral("unknown error");
    }
}

namespace {
bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}

// Position just past the symbol of an operator name that starts at `pos` (right after the word
// "operator"): "()", a run of punctuation ("<<", "<=>", "[]"), or a spelled type or keyword up to
// its parameter list ("bool", "new[]", "std::vector<int>").
size_t skipOperatorSymbol(const std::string& text, size_t pos) {
    // The call operator's own "()" must be passed over, or it would be taken for the parameter
    // list that ends the name.
    if (text.compare(pos, 2, "()") == 0)
        return pos + 2;
    // A blank means a conversion or a word operator. Brackets are counted so that a "(" inside
    // template arguments, as in "operator std::function<void()>()", does not end the symbol early.
    if (pos < text.size() && text[pos] == ' ') {
        int depth = 0;
        for (; pos < text.size(); ++pos) {
            const char c = text[pos];
            if (c == '<')
                ++depth;
            else if (c == '>' && depth > 0)
                --depth;
            else if (c == '(' && depth == 0)
                break;
        }
        return pos;
    }
    constexpr std::string_view symbols = "+-*/%^&|~!=<>,[]";
    while (pos < text.size() && symbols.find(text[pos]) != std::string_view::npos)
        ++pos;
    return pos;
}

// Removes each stretch from `open` through the next `close`, so "name[abi:cxx11]()" becomes
// "name()". The search resumes at the same position because the text has moved up; an unclosed
// stretch is left in place.
void eraseAll(std::string& text, std::string_view open, char close) {
    for (size_t pos = text.find(open); pos != std::string::npos; pos = text.find(open, pos)) {
        const size_t end = text.find(close, pos);
        if (end == std::string::npos)
            return;
        text.erase(pos, end - pos + 1);
    }
}

std::shared_ptr<Logger> registeredLogger() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Logger>())
        return nullptr;
    return registry.get<Logger>();
}

// The tag is added after modifyLogMessage has run, so a hidden message still shows who logged it
// and the tag itself cannot cause hiding.
void logWithCaller(LogLevel level, const QString& message, const LogError& error,
                   const std::source_location& location) {
    try {
        // Before a logger exists (early start, tests) records are dropped quietly.
        if (auto logger = registeredLogger()) {
            logger->log(level,
                        '[' + callerTagFromFunctionName(location.function_name()) + QStringLiteral("] ") +
                            LoggerTools::modifyLogMessage(message),
                        error);
        }
    } catch (...) {
        // Logging never fails its caller.
    }
}
} // namespace

// Example: in "void ns::Class::method(int) const" the blank puts the name start at 5 and the "("
// its end at 22; "ns::Class::method" then yields "Class.method". For "void A::run()::<lambda()>"
// the first "(" already ends the name, so a lambda is tagged with its enclosing function, "A.run".
QString callerTagFromFunctionName(const char* functionName) {
    if (!functionName)
        return {};
    std::string text(functionName);
    // Template bindings the compiler appends: "T Box<T>::get() [with T = int]".
    if (const size_t with = text.find(" [with "); with != std::string::npos)
        text.erase(with);
    eraseAll(text, "[abi:", ']');
    // The parentheses and the blank of this spelling would be mistaken for a parameter list and a
    // name start, so it is replaced by a form without either; takePart drops that form later.
    for (size_t pos = text.find("(anonymous namespace)"); pos != std::string::npos;
         pos = text.find("(anonymous namespace)", pos))
        text.replace(pos, 21, "{anonymous}");

    // The qualified name ends at the first parameter list outside template arguments and starts
    // after the last blank before it (the return type and specifiers come first).
    size_t nameStart = 0;
    size_t nameEnd = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (isIdentifierChar(c) && (i == 0 || !isIdentifierChar(text[i - 1]))) {
            size_t end = i;
            while (end < text.size() && isIdentifierChar(text[end]))
                ++end;
            // Words are consumed whole so that an operator's symbol is skipped with them: the
            // brackets of "operator<<" would otherwise upset the depth, and the blank in "operator
            // bool" would move the name start.
            i = std::string_view(text).substr(i, end - i) == "operator" ? skipOperatorSymbol(text, end) : end;
            continue;
        }
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && c == ' ') {
            // Each blank outside template arguments moves the start, so the last one before the
            // parameters wins; the blank in "std::map<int, int>" is ignored because the depth is 1
            // there.
            nameStart = i + 1;
        } else if (depth == 0 && c == '(') {
            nameEnd = i;
            break;
        }
        ++i;
    }
    // No parameter list, or nothing before it: "void (*f())()" has both start and end at 5 and
    // gives an empty tag.
    if (nameEnd == std::string::npos || nameEnd <= nameStart)
        return {};

    // Split "ns::Class<T>::method" at "::" outside template arguments.
    const std::string name = text.substr(nameStart, nameEnd - nameStart);
    QStringList parts;
    depth = 0;
    size_t partStart = 0;
    auto takePart = [&](size_t end) {
        std::string part = name.substr(partStart, end - partStart);
        // Template arguments are cut from ordinary parts, so "Box<T>" becomes "Box", but an
        // operator keeps its "<".
        if (part.rfind("operator", 0) != 0) {
            if (const size_t angle = part.find('<'); angle != std::string::npos)
                part.erase(angle);
        }
        if (!part.empty() && part != "{anonymous}")
            parts.append(QString::fromStdString(part));
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0 && name.compare(i, 2, "::") == 0 && name.compare(partStart, 8, "operator") != 0) {
            takePart(i);
            partStart = i + 2;
            ++i;
        }
    }
    takePart(name.size());

    for (const QString& part : parts) {
        for (const QChar ch : part) {
            // Anything but a plain name (a pointer declarator, an unbalanced bracket) is unreadable.
            if (!(ch.isLetterOrNumber() || ch == '_' || ch == '~') &&
                !part.startsWith(QLatin1String("operator")))
                return {};
        }
    }
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return parts.first();
    return parts[parts.size() - 2] + '.' + parts.last();
}

// The location comes from the default argument in the header, which is evaluated at the call site.
// It must be handed on explicitly, or the tag would name this function instead of its caller.
void logT(const QString& message, std::source_location location) {
    logWithCaller(LogLevel::trace, message, {}, location);
}
void logD(const QString& message, std::source_location location) {
    logWithCaller(LogLevel::debug, message, {}, location);
}
void logI(const QString& message, std::source_location location) {
    logWithCaller(LogLevel::info, message, {}, location);
}
void logW(const QString& message, std::source_location location) {
    logWithCaller(LogLevel::warning, message, {}, location);
}
void logE(const QString& message, const LogError& error, std::source_location location) {
    logWithCaller(LogLevel::error, message, error, location);
}

namespace TaggedLogger {
// The tag is part of the text that is checked here, so a hidden message loses its tag too, and a
// tag can itself cause hiding.
void info(Logger& logger, const QString& tag, const QString& message) {
    logger.log(LogLevel::info, LoggerTools::modifyLogMessage(tag + ' ' + message));
}
void error(Logger& logger, const QString& tag, const QString& message, const LogError& error) {
    logger.log(LogLevel::error, LoggerTools::modifyLogMessage(tag + ' ' + message), error);
}
} // namespace TaggedLogger

/*
 * Reads a stored exception by rethrowing it and catching it by type; an error without an exception
 * falls back to its plain text.
 */
#include "support/libs/rest/any_error.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {
QString demangle(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                    std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}
} // namespace

QString AnyError::text() const {
    if (!error_)
        return text_;
    try {
        // Handlers are tried in order, and any thrown type other than the first two yields a fixed
        // text.
        std::rethrow_exception(error_);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString AnyError::typeName() const {
    if (!error_)
        return QStringLiteral("String");
    try {
        std::rethrow_exception(error_);
    } catch (...) {
        // The current exception's type can only be read inside a handler.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? demangle(type->name()) : QStringLiteral("unknown");
    }
}

/*
 * Builds the error texts once, in the constructors, so what() can hand out a pointer that stays
 * valid as long as the exception lives.
 */
#include "app/models/errors.h"

#include <nlohmann/json.hpp>

namespace {
// Dumping as JSON adds the quotes and escapes inner ones; the replace handler swaps invalid UTF-8
// for a substitute character where the default would throw.
std::string quoted(const QString& text) {
    return nlohmann::json(text.toStdString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

// Reads this->text because the parameter has been moved from; this needs text declared before
// form_.
ApiUnknownError::ApiUnknownError(QString text)
    : text(std::move(text))
    , form_("Unknown error: " + quoted(this->text)) {}

FailedSubscribeError::FailedSubscribeError(std::optional<QString> message)
    : message(std::move(message))
    , form_(this->message ? "FailedSubscribeError: " + quoted(*this->message) : "FailedSubscribeError") {}

/*
 * Reads single keys of a JSON object and turns a mismatch into a DecodeError. The typed readers
 * fetch the value through required() or optional(), check its kind and only then convert it; both
 * integer readers share toInteger. The references and pointers handed out point into the caller's
 * JSON, which must outlive them.
 */
#include "app/models/json_fields.h"

#include "support/tools/json_exact.h"

#include <cmath>

namespace JsonFields {

namespace {
// Being noreturn, it lets callers end a branch without a return value. A number under "id" read as
// text gives: key "id" must be a text, not number.
[[noreturn]] void fail(const char* key, const std::string& problem) {
    throw DecodeError(std::string("key \"") + key + "\" " + problem);
}

int64_t toInteger(const nlohmann::ordered_json& value, const char* key) {
    if (value.is_number_integer())
        return value.get<int64_t>();
    // Other number forms go through double and are cut toward zero: 12.9 gives 12 and -3.7 gives
    // -3.
    if (JsonExact::isNumber(value)) {
        const double number = JsonExact::toDouble(value);
        // The bound lies just under 2^63, about 9.22e18, so the cast cannot overflow; infinity and
        // NaN are refused by isfinite.
        if (std::isfinite(number) && std::abs(number) < 9.2e18)
            return static_cast<int64_t>(std::trunc(number));
        fail(key, "holds a number out of range");
    }
    fail(key, std::string("must be a number, not ") + value.type_name());
}
} // namespace

// A null value counts as present here; text() and object() then refuse it as the wrong type.
const nlohmann::ordered_json& required(const nlohmann::ordered_json& json, const char* key) {
    if (!json.is_object())
        throw DecodeError(std::string("expected an object holding \"") + key + "\"");
    const auto it = json.find(key);
    if (it == json.end())
        throw DecodeError(std::string("missing key \"") + key + "\"");
    return *it;
}

const nlohmann::ordered_json* optional(const nlohmann::ordered_json& json, const char* key) {
    if (!json.is_object())
        throw DecodeError(std::string("expected an object holding \"") + key + "\"");
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString text(const nlohmann::ordered_json& json, const char* key) {
    const auto& value = required(json, key);
    if (!value.is_string())
        fail(key, std::string("must be a text, not ") + value.type_name());
    return QString::fromStdString(value.get<std::string>());
}

// Missing and null both give nullopt, but a value of another type, such as 5, still throws.
std::optional<QString> textOrNull(const nlohmann::ordered_json& json, const char* key) {
    const auto* value = optional(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, std::string("must be a text, not ") + value->type_name());
    return QString::fromStdString(value->get<std::string>());
}

int64_t integer(const nlohmann::ordered_json& json, const char* key) {
    return toInteger(required(json, key), key);
}

std::optional<int64_t> integerOrNull(const nlohmann::ordered_json& json, const char* key) {
    const auto* value = optional(json, key);
    if (!value)
        return std::nullopt;
    return toInteger(*value, key);
}

const nlohmann::ordered_json& object(const nlohmann::ordered_json& json, const char* key) {
    const auto& value = required(json, key);
    if (!value.is_object())
        fail(key, std::string("must be an object, not ") + value.type_name());
    return value;
}

} // namespace JsonFields

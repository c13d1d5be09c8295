/*
 * Turns the fields of one JSON object into typed values and reports a bad one as a DecodeError
 * with its key path. Lookups go through at(), which gives a null for an absent key, or value(),
 * which throws; the typed reads then check the type and the limits and convert. The optional and
 * fallback forms give way to absent or null values, so a value of the wrong type still throws.
 * Nested readers take over the options and extend the path. A reader refers to the JSON without
 * copying it, so the document must outlive it.
 */
#include "support/tools/json_reader.h"

#include "support/tools/decimal.h"
#include "support/tools/json_exact.h"

using Json = nlohmann::ordered_json;

JsonReader::JsonReader(const Json& json, std::string path, Options options)
    : json_(json)
    , path_(std::move(path))
    , options_(options) {
    if (!json_.is_object())
        fail(path_, "expected an object, got " + describe(json_));
}

// One shared null answers for absent keys, so the returned reference stays valid after the call
// and an absent key looks like an explicit null.
const Json& JsonReader::at(const char* key) const {
    static const Json null;
    const auto it = json_.find(key);
    return it == json_.end() ? null : *it;
}

bool JsonReader::has(const char* key) const {
    return !at(key).is_null();
}

const Json& JsonReader::value(const char* key) const {
    const auto it = json_.find(key);
    // An explicit null passes here; the typed reads built on this turn it down in their own type
    // check.
    if (it == json_.end())
        fail(pathOf(key), "missing");
    return *it;
}

const Json* JsonReader::optionalValue(const char* key) const {
    const Json& value = at(key);
    return value.is_null() ? nullptr : &value;
}

QString JsonReader::text(const char* key) const {
    const Json& value = this->value(key);
    if (!value.is_string())
        fail(pathOf(key), "expected a text, got " + describe(value));
    return boundedText(value, pathOf(key));
}

std::optional<QString> JsonReader::optionalText(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return text(key);
}

QString JsonReader::textOr(const char* key, const QString& fallback) const {
    return optionalText(key).value_or(fallback);
}

std::int64_t JsonReader::integer(const char* key) const {
    return toInteger(value(key), pathOf(key));
}

std::optional<std::int64_t> JsonReader::optionalInteger(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

std::int64_t JsonReader::integerOr(const char* key, std::int64_t fallback) const {
    return optionalInteger(key).value_or(fallback);
}

double JsonReader::numberOr(const char* key, double fallback) const {
    const Json& value = at(key);
    if (value.is_null())
        return fallback;
    // A raw number is stored as a binary node, so is_number() alone would reject a 12.5 that was
    // parsed exactly.
    if (!JsonExact::isNumber(value))
        fail(pathOf(key), "expected a number, got " + describe(value));
    return JsonExact::toDouble(value);
}

std::optional<bool> JsonReader::optionalBoolean(const char* key) const {
    const Json& value = at(key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        fail(pathOf(key), "expected a boolean, got " + describe(value));
    return value.get<bool>();
}

bool JsonReader::booleanOr(const char* key, bool fallback) const {
    return optionalBoolean(key).value_or(fallback);
}

JsonReader JsonReader::object(const char* key) const {
    // A null value reaches the constructor, which refuses it like anything else that is no object.
    return JsonReader(value(key), pathOf(key), options_);
}

std::optional<JsonReader> JsonReader::optionalObject(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return object(key);
}

const Json& JsonReader::list(const char* key) const {
    const Json& value = this->value(key);
    checkList(value, pathOf(key));
    return value;
}

void JsonReader::checkList(const Json& value, const std::string& path) const {
    if (!value.is_array())
        fail(path, "expected a list, got " + describe(value));
    if (value.size() > options_.maxListEntries)
        fail(path, "a list of " + std::to_string(value.size()) + " entries, more than the limit of " +
                       std::to_string(options_.maxListEntries));
}

const Json* JsonReader::optionalList(const char* key) const {
    return has(key) ? &list(key) : nullptr;
}

QStringList JsonReader::textList(const char* key) const {
    return textsOf(list(key), pathOf(key), options_);
}

QStringList JsonReader::textsOf(const Json& value, const std::string& path, Options options) {
    // A reader of an empty object, for its bounds and wording.
    static const Json none = Json::object();
    // The constructor insists on an object and the reader keeps a reference to it, hence the
    // static one.
    const JsonReader in(none, path, options);
    in.checkList(value, path);
    QStringList texts;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!value[i].is_string())
            in.fail(at, "expected a text, got " + in.describe(value[i]));
        texts.append(in.boundedText(value[i], at));
    }
    return texts;
}

QStringList JsonReader::textListOr(const char* key) const {
    return has(key) ? textList(key) : QStringList();
}

std::string JsonReader::pathOf(const char* key) const {
    // Without a parent path there is no leading dot: "" and "lines" give "lines", while "order"
    // and "lines" at index 2 give "order.lines[2]".
    return path_.empty() ? std::string(key) : path_ + "." + key;
}

std::string JsonReader::pathOf(const char* key, std::size_t index) const {
    return pathOf(key) + "[" + std::to_string(index) + "]";
}

void JsonReader::fail(const std::string& path, const std::string& problem) const {
    throw DecodeError(path, problem);
}

QString JsonReader::boundedText(const Json& value, const std::string& path) const {
    // get_ref throws nlohmann's own error on a non-string, so callers check the type first. The
    // limit counts UTF-8 bytes, not characters: "é" takes 2.
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > options_.maxTextBytes)
        fail(path, "a text of " + std::to_string(text.size()) + " bytes, more than the limit of " +
                       std::to_string(options_.maxTextBytes));
    return QString::fromStdString(text);
}

std::int64_t JsonReader::toInteger(const Json& value, const std::string& path) const {
    // An unsigned value above INT64_MAX would turn negative in the conversion, so
    // 9223372036854775808 skips this shortcut and goes through the range check below.
    if (value.is_number_integer() &&
        (!value.is_number_unsigned() || value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)))
        return value.get<std::int64_t>();
    if (!JsonExact::isNumber(value))
        fail(path, "expected a number, got " + describe(value));
    // Through the number's text rather than a double, which would round a long number first.
    const auto parsed = Decimal::parse(JsonExact::numberText(value));
    const auto whole = parsed ? parsed->toInt64Truncated() : std::nullopt;
    // Empty both when the text does not parse and when its whole part does not fit.
    if (!whole)
        fail(path, "number out of the 64-bit integer range: " + JsonExact::numberText(value));
    return *whole;
}

std::string JsonReader::describe(const Json& value) const {
    // type_name() would say "binary" here, which would mislead whoever reads the error.
    if (JsonExact::isRawNumber(value))
        return "number";
    if (!options_.quoteValues)
        return value.type_name();
    return std::string(value.type_name()) + " " + JsonExact::dump(value).substr(0, 80);
}

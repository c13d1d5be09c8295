/*
 * Reads typed values out of a parsed brand document. Lookups by key go through find(), which
 * treats a missing key and a null alike, and the typed readers then check the JSON type of what
 * was found. A mismatch ends in fail(), whose exception names the key, the expected type and the
 * actual one.
 */
#include "app/libs/zorvan_core/models/json_read.h"

namespace JsonRead {

QString typeName(const Json& value) {
    return QString::fromUtf8(value.type_name());
}

namespace {
[[noreturn]] void fail(const QString& what, const char* expected, const Json& value) {
    throw JsonTypeError(QStringLiteral("[%1] must be %2, got %3")
                            .arg(what, QString::fromLatin1(expected), typeName(value))
                            .toStdString());
}
} // namespace

// A parent that is not an object also counts as having no such key. The pointer refers into the
// given document and is valid only as long as that value lives unchanged.
const Json* find(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json& requireObject(const Json& value, const QString& what) {
    if (!value.is_object())
        fail(what, "an object", value);
    return value;
}

std::optional<QString> optString(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(QString::fromUtf8(key), "a string", *value);
    return QString::fromStdString(value->get<std::string>());
}

// A missing key and an empty string look the same here; use optString() to tell them apart.
QString string(const Json& object, const char* key) {
    return optString(object, key).value_or(QString());
}

const Json* optObject(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value && !value->is_object())
        fail(QString::fromUtf8(key), "an object", *value);
    return value;
}

const Json* optArray(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value && !value->is_array())
        fail(QString::fromUtf8(key), "a list", *value);
    return value;
}

long long integer(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<long long>();
    // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (value->is_number_float())
        return static_cast<long long>(value->get<double>());
    // Booleans and numeric strings such as "5" end here too. fail() never returns, so no return
    // value is needed after it.
    fail(QString::fromUtf8(key), "a number", *value);
}

QStringList stringList(const Json& value, const QString& what) {
    if (!value.is_array())
        fail(what, "a list", value);
    QStringList list;
    for (const Json& item : value) {
        // One wrong item rejects the whole list, and the message reports the type of that item.
        if (!item.is_string())
            fail(what, "a list of strings", item);
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

} // namespace JsonRead

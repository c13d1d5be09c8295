#pragma once

#include "support/tools/decode_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

// What a JsonReader allows beyond the types of the values.
struct JsonReadOptions {
    // Bounds for documents anyone may send: a longer list or text is a DecodeError.
    std::size_t maxListEntries = std::numeric_limits<std::size_t>::max();
    std::size_t maxTextBytes = std::numeric_limits<std::size_t>::max();
    // Whether an error quotes the start of the wrong value. Off for documents that hold passwords
    // or tokens: decode errors reach logs.
    bool quoteValues = false;
};

// Reads the fields of one JSON object into a record; every decoder reads through it, so every
// failure is a DecodeError naming the key path from the document's root.
//
// What an absent key (or a null value) means is in the name of each read:
//   text(key), integer(key), object(key), list(key)   absent or null: DecodeError
//   value(key)                                        absent: DecodeError; null is returned
//   optionalText(key), optionalInteger(key), ...      absent or null: nothing
//   textOr(key), integerOr(key), booleanOr(key), ...  absent or null: the fallback
// A value of another JSON type is always a DecodeError.
//
// Integers: any JSON number, truncated toward zero exactly (3.9 reads 3, 3.0 reads 3, and the
// digits of a number past a double's precision count); a number outside the 64-bit range is a
// DecodeError.
class JsonReader {
public:
    using Json = nlohmann::ordered_json;

    using Options = JsonReadOptions;

    // Throws DecodeError unless `json` is an object. `path` is where the object sits in its
    // document ("" for the root).
    explicit JsonReader(const Json& json, std::string path = {}, Options options = {});

    const Json& json() const { return json_; }
    const std::string& path() const { return path_; }

    // Present and not null.
    bool has(const char* key) const;
    const Json& value(const char* key) const;
    const Json* optionalValue(const char* key) const;

    QString text(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    QString textOr(const char* key, const QString& fallback = QString()) const;

    std::int64_t integer(const char* key) const;
    std::optional<std::int64_t> optionalInteger(const char* key) const;
    std::int64_t integerOr(const char* key, std::int64_t fallback = 0) const;

    // Any JSON number as a double.
    double numberOr(const char* key, double fallback = 0) const;

    std::optional<bool> optionalBoolean(const char* key) const;
    bool booleanOr(const char* key, bool fallback = false) const;

    JsonReader object(const char* key) const;
    std::optional<JsonReader> optionalObject(const char* key) const;

    const Json& list(const char* key) const;
    const Json* optionalList(const char* key) const;
    QStringList textList(const char* key) const;
    // A list of texts that is not under a key of an object (`path` names where it is).
    static QStringList textsOf(const Json& value, const std::string& path = {}, Options options = {});
    // Absent or null: an empty list.
    QStringList textListOr(const char* key) const;

    // Records: `read` builds one from the record's own reader.
    template <class Read> auto record(const char* key, Read read) const { return read(object(key)); }
    template <class Read> auto optionalRecord(const char* key, Read read) const {
        using Record = std::invoke_result_t<Read, const JsonReader&>;
        const auto in = optionalObject(key);
        return in ? std::optional<Record>(read(*in)) : std::optional<Record>();
    }
    // Absent or null: a default record.
    template <class Read> auto recordOr(const char* key, Read read) const {
        using Record = std::invoke_result_t<Read, const JsonReader&>;
        return optionalRecord(key, read).value_or(Record());
    }
    template <class Read> auto recordList(const char* key, Read read) const {
        return recordsOf(key, list(key), read);
    }
    // Absent or null: an empty list.
    template <class Read> auto recordListOr(const char* key, Read read) const {
        static const Json empty = Json::array();
        const Json* items = optionalList(key);
        return recordsOf(key, items ? *items : empty, read);
    }

    // Each entry of the list under the key through `decode` (as by decode()); absent or null: an
    // empty list.
    template <class Decode> auto decodeListOr(const char* key, Decode decode) const {
        QList<std::decay_t<std::invoke_result_t<Decode, const Json&>>> results;
        if (const Json* items = optionalList(key))
            for (std::size_t i = 0; i < items->size(); ++i)
                results.append(decodeAt(pathOf(key, i), (*items)[i], decode));
        return results;
    }

    // Runs `decode` on the value under the key (null when absent), for values read by a decoder
    // of their own (another record's fromJson, a converter): a DecodeError it throws is placed under
    // this key's path, any other exception becomes a DecodeError at the key.
    template <class Decode> auto decode(const char* key, Decode decode) const {
        return decodeAt(pathOf(key), at(key), decode);
    }
    template <class Decode> static auto decodeAt(const std::string& path, const Json& value, Decode decode) {
        try {
            return decode(value);
        } catch (const DecodeError& error) {
            throw error.within(path);
        } catch (const std::exception& error) {
            throw DecodeError(path, error.what());
        }
    }

    std::string pathOf(const char* key) const;
    std::string pathOf(const char* key, std::size_t index) const;
    [[noreturn]] void fail(const std::string& path, const std::string& problem) const;

private:
    const Json& at(const char* key) const;
    void checkList(const Json& value, const std::string& path) const;
    QString boundedText(const Json& value, const std::string& path) const;
    std::int64_t toInteger(const Json& value, const std::string& path) const;
    std::string describe(const Json& value) const;

    template <class Read> auto recordsOf(const char* key, const Json& items, Read read) const {
        QList<std::invoke_result_t<Read, const JsonReader&>> records;
        for (std::size_t i = 0; i < items.size(); ++i)
            records.append(read(JsonReader(items[i], pathOf(key, i), options_)));
        return records;
    }

    const Json& json_;
    std::string path_;
    Options options_;
};

#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// JSON whose non-integer numbers keep the exact text they were written with, so that money never
// passes through a double. Such a number is held as a binary node of a private subtype (binary
// values never come from JSON text, so there is no ambiguity); the functions below treat it as a
// number, and `dump` writes it back verbatim.
namespace JsonExact {

// Text that is no JSON, a number too large for any double (nlohmann refuses those), or nesting
// deeper than `kMaxDepth`. Its text gives the position and the cause, never an excerpt of the
// input: the documents read here can hold passwords and tokens.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects accepted from outside. Every document we read is a few
// levels deep; the bound keeps the recursive walks over a value (copy, compare, dump, decode
// errors) off the end of the stack, whoever sent it.
constexpr std::size_t kMaxDepth = 64;

// Throws ParseError.
nlohmann::ordered_json parse(const std::string& text);
// The same reader and limits, with non-integer numbers as plain doubles (for documents whose
// readers take them as such: settings, manifests, stored payloads).
nlohmann::ordered_json parsePlain(const std::string& text);
// nlohmann's description of a parse failure without the excerpt of the input it quotes.
std::string withoutExcerpt(const std::string& description);

// A number node holding `text` verbatim (the caller vouches that it is a JSON number).
nlohmann::ordered_json rawNumber(std::string text);
bool isRawNumber(const nlohmann::ordered_json& value);

// True for integers, doubles and raw numbers.
bool isNumber(const nlohmann::ordered_json& value);
// The number as text: a raw number's original text, an integer's digits, a double's shortest
// round-trip text. Throws std::invalid_argument for a non-number.
std::string numberText(const nlohmann::ordered_json& value);
// Throws std::invalid_argument for a non-number.
double toDouble(const nlohmann::ordered_json& value);

// Shortest text that reads back as the same double ("12.5", "1e+21").
std::string doubleText(double value);

// Like ordered_json::dump (indent -1 is compact), with raw numbers written as plain JSON numbers.
// Invalid UTF-8 in strings is replaced rather than thrown on: this feeds logs and diagnostics.
std::string dump(const nlohmann::ordered_json& value, int indent = -1);

} // namespace JsonExact

#include "support/tools/json_exact.h"

#include <charconv>
#include <stdexcept>
#include <vector>

using nlohmann::ordered_json;

namespace {

constexpr std::uint64_t kRawNumberSubtype = 0x6e756d; // "num"

[[noreturn]] void tooDeep() {
    throw JsonExact::ParseError("nesting deeper than " + std::to_string(JsonExact::kMaxDepth) + " levels");
}

// Builds the DOM like nlohmann's own parser, but keeps the text of every non-integer number (unless
// told to read them as doubles) and refuses nesting deeper than the bound.
class ExactDomBuilder {
public:
    ExactDomBuilder(ordered_json& root, bool exactNumbers)
        : root_(root)
        , exactNumbers_(exactNumbers) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(ordered_json::number_integer_t value) { return put(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return put(value); }
    bool number_float(ordered_json::number_float_t value, const std::string& raw) {
        return exactNumbers_ ? put(JsonExact::rawNumber(raw)) : put(value);
    }
    bool string(std::string& value) { return put(std::move(value)); }
    bool binary(ordered_json::binary_t& value) { return put(ordered_json::binary(std::move(value))); }

    bool start_object(std::size_t) {
        if (stack_.size() >= JsonExact::kMaxDepth)
            tooDeep();
        stack_.push_back(put(ordered_json::object()));
        return true;
    }
    bool key(std::string& key) {
        // A repeated key keeps its first place and takes the last value, as nlohmann does.
        pendingKey_ = &(*stack_.back())[key];
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        if (stack_.size() >= JsonExact::kMaxDepth)
            tooDeep();
        stack_.push_back(put(ordered_json::array()));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }

    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    // Places a value where the parser is: the root, the pending object key or the end of an array.
    // Only the innermost container grows, so the pointers kept for its ancestors stay valid.
    template <class Value> ordered_json* put(Value&& value) {
        if (stack_.empty()) {
            root_ = ordered_json(std::forward<Value>(value));
            return &root_;
        }
        if (stack_.back()->is_array()) {
            stack_.back()->emplace_back(std::forward<Value>(value));
            return &stack_.back()->back();
        }
        *pendingKey_ = ordered_json(std::forward<Value>(value));
        return pendingKey_;
    }

    ordered_json& root_;
    bool exactNumbers_;
    std::vector<ordered_json*> stack_;
    ordered_json* pendingKey_ = nullptr;
};

std::string rawText(const ordered_json& value) {
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

void dumpTo(std::string& out, const ordered_json& value, int indent, int depth) {
    const bool pretty = indent >= 0;
    const auto newline = [&](int level) {
        if (pretty) {
            out += '\n';
            out.append(static_cast<size_t>(indent * level), ' ');
        }
    };
    if (JsonExact::isRawNumber(value)) {
        out += rawText(value);
    } else if (value.is_object() && !value.empty()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            out += ordered_json(key).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
            out += pretty ? ": " : ":";
            dumpTo(out, item, indent, depth + 1);
        }
        newline(depth);
        out += '}';
    } else if (value.is_array() && !value.empty()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            dumpTo(out, item, indent, depth + 1);
        }
        newline(depth);
        out += ']';
    } else {
        out += value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
}

} // namespace

namespace JsonExact {

namespace {
ordered_json parseWith(const std::string& text, bool exactNumbers) {
    ordered_json root;
    ExactDomBuilder builder(root, exactNumbers);
    try {
        ordered_json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& error) {
        throw ParseError(withoutExcerpt(error.what()));
    }
    return root;
}
} // namespace

ordered_json parse(const std::string& text) {
    return parseWith(text, true);
}

ordered_json parsePlain(const std::string& text) {
    return parseWith(text, false);
}

std::string withoutExcerpt(const std::string& description) {
    // nlohmann quotes the input after "last read: '" (syntax errors) or "parsing '" (number
    // overflow) and may add what it expected; both run to the end of its text, so the text is cut
    // there (a quoted excerpt can itself hold anything, "; expected" included).
    std::string result = description;
    for (const char* marker : {"; last read: '", " parsing '"}) {
        const auto at = result.find(marker);
        if (at != std::string::npos)
            result.erase(at);
    }
    return result;
}

ordered_json rawNumber(std::string text) {
    return ordered_json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kRawNumberSubtype);
}

bool isRawNumber(const ordered_json& value) {
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == kRawNumberSubtype;
}

bool isNumber(const ordered_json& value) {
    return value.is_number() || isRawNumber(value);
}

std::string numberText(const ordered_json& value) {
    if (isRawNumber(value))
        return rawText(value);
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number_float())
        return doubleText(value.get<double>());
    throw std::invalid_argument("not a number: " + dump(value));
}

double toDouble(const ordered_json& value) {
    if (!isRawNumber(value)) {
        if (!value.is_number())
            throw std::invalid_argument("not a number: " + dump(value));
        return value.get<double>();
    }
    const std::string text = rawText(value);
    double result = 0;
    // The parser already rejects overflow; an underflow leaves the result 0, which is right.
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::string doubleText(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string dump(const ordered_json& value, int indent) {
    std::string out;
    dumpTo(out, value, indent, 0);
    return out;
}

} // namespace JsonExact

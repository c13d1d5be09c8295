/*
 * Parses log lines into row items for the viewer. mapLogs() splits off the time stamp and picks
 * the item class; the Item constructor derives level and color from the raw line, and ItemRequest
 * then takes its message apart. parse() consumes that message from the front, so code, headers and
 * data have to come in this order; getInfo() and recognizeString() restore the order for failure
 * lines. A parse error is logged and leaves the item with the fields found so far.
 */
#include "ui/debug/screen_logs_items.h"
#include "support/tools/json_exact.h"

#include "support/libs/logger/log.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace ScreenLogsItems {

namespace {
// Where the level letter of "YYYY-MM-DD HH:MM:SS.mmmuuu [L]" stands.
constexpr qsizetype kLevelIndex = 28;

// The text between the first opening and the first closing bracket after it.
QString bracketed(const QString& text, qsizetype* end) {
    // Nesting is not tracked: "[a[b]c]" gives "a[b". The end is set just past the closing bracket,
    // and only on success.
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
    if (open < 0 || close < 0)
        throw std::runtime_error("no closing bracket in [" + text.left(80).toStdString() + "]");
    *end = close + 1;
    return text.mid(open + 1, close - open - 1);
}

// Takes "name[value]" off the front of the text when it starts so.
std::optional<QString> takeField(QString& rest, const QString& name) {
    // With the name code, "code[200] headers[x]" returns "200" and leaves "headers[x]"; text that
    // starts otherwise is left untouched. A missing closing bracket throws, and parse() catches
    // it.
    if (!rest.startsWith(name + QLatin1Char('[')))
        return std::nullopt;
    qsizetype end = 0;
    QString value = bracketed(rest, &end);
    rest = rest.mid(end).trimmed();
    return value;
}
} // namespace

Item::Item(QString rawText, QString dateText, QString displayText, bool isOldSession)
    : rawText(std::move(rawText))
    , dateText(std::move(dateText))
    , displayText(std::move(displayText))
    , isOldSession(isOldSession) {
    // The parameters have been moved from, so the members are read through this. A line too short
    // to hold a level, such as the empty raw text of a title, counts as an error.
    if (this->rawText.size() <= kLevelIndex) {
        logLevel = QStringLiteral("E");
        color = red;
        return;
    }
    logLevel = this->rawText.at(kLevelIndex);
    if (logLevel == QLatin1String("E"))
        color = red;
    else if (logLevel == QLatin1String("W"))
        color = yellow;
    else
        color = Qt::white;
}

ItemTitle::ItemTitle(QString text)
    : Item(QString(), QString(), std::move(text), false) {}

ItemRequest::ItemRequest(QString rawText, QString dateText, QString displayText, bool isOldSession)
    : Item(std::move(rawText), std::move(dateText), std::move(displayText), isOldSession) {
    // Reads displayText, which the base constructor has filled by now.
    parse();
}

bool ItemRequest::hasError() const {
    if (!code)
        return false;
    bool ok = false;
    // A code that is not a number leaves ok false and is no error; 404 is one, 302 is not.
    const int status = code->toInt(&ok);
    return ok && status >= 400 && status <= 599;
}

void ItemRequest::parse() {
    try {
        const QString& text = displayText;
        const qsizetype open = text.indexOf(QLatin1Char('['));
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (open < 0 || close < open)
            throw std::runtime_error("no bracketed address");
        // Steps back over the direction mark and its space: in "Request <= [GET /a]" the bracket
        // is at 11, so the cut starts at 8 and gives "<= GET /a" once the bracket is removed.
        const qsizetype from = qMax<qsizetype>(0, open - 3);
        url = text.mid(from, close - from).remove(QLatin1Char('['));

        QString rest = text.mid(close + 1).trimmed();
        if (rest.startsWith(QLatin1String("ERROR "))) {
            // A failure with an answer repeats the request and its headers before the answer.
            const qsizetype headersAt = rest.indexOf(QLatin1String("headers"));
            const qsizetype bracketAt = rest.indexOf(QLatin1Char('['));
            if (headersAt >= 0 && (bracketAt < 0 || headersAt < bracketAt))
                rest = recognizeString(rest.mid(headersAt));
            else if (bracketAt >= 0)
                rest = rest.mid(bracketAt);
        }
        // mid(3) drops the direction mark again, giving "[GET /a]", so a repeated address is
        // skipped and the fields come first.
        const QString repeated = QLatin1Char('[') + url.mid(3) + QLatin1Char(']');
        if (rest.startsWith(repeated))
            rest = rest.mid(repeated.size()).trimmed();
        code = takeField(rest, QStringLiteral("code"));
        headers = takeField(rest, QStringLiteral("headers"));
        // Unlike the other fields, data runs to the last closing bracket, so arrays inside it stay
        // whole: "data[[1,2]]" gives "[1,2]".
        if (rest.startsWith(QLatin1String("data["))) {
            const qsizetype start = rest.indexOf(QLatin1Char('[')) + 1;
            // A line cut at the file's length limit has lost its closing bracket: keep what is there.
            const qsizetype last = rest.lastIndexOf(QLatin1Char(']'));
            data = (last >= start ? rest.mid(start, last - start) : rest.mid(start)).trimmed();
        }
        dataJson = tryParseJson(data);
        if (headers)
            headersJson = tryParseJson(*headers);
    } catch (const std::exception& error) {
        logE(QStringLiteral("ScreenLogs"), error);
    }
}

std::optional<nlohmann::ordered_json> ItemRequest::tryParseJson(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const auto parsed = [](const QString& candidate) -> std::optional<nlohmann::ordered_json> {
        try {
            return JsonExact::parsePlain(candidate.toStdString());
        } catch (const JsonExact::ParseError&) {
            return std::nullopt;
        }
    };
    if (auto json = parsed(text))
        return json;
    // The replacements turn {a: b} into {"a": "b"}. They come second because they would spoil text
    // that is valid JSON already.
    QString quoted = text;
    quoted.replace(QLatin1String("{"), QLatin1String("{\""))
        .replace(QLatin1String("}"), QLatin1String("\"}"))
        .replace(QLatin1String(": "), QLatin1String("\": \""))
        .replace(QLatin1String(", "), QLatin1String("\", \""));
    return parsed(quoted);
}

std::vector<std::pair<QString, QString>> ItemRequest::getInfo(const QString& text) {
    std::vector<std::pair<QString, QString>> info;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        const qsizetype open = rest.indexOf(QLatin1Char('['));
        const qsizetype close = rest.indexOf(QLatin1Char(']'), open + 1);
        // Whatever follows the last complete value names nothing.
        if (open < 0 || close < 0)
            break;
        QString name = rest.left(open).trimmed();
        // The value keeps its brackets, which lets recognizeString() join name and value back into
        // "code[404]".
        const QString value = rest.mid(open, close - open + 1);
        if (name.isEmpty() && value.contains(QLatin1String("http")))
            name = QStringLiteral("url");
        // A repeated name keeps its place but takes the later value, so in a failure line the
        // headers of the answer replace those of the request.
        const auto same = std::ranges::find_if(info, [&](const auto& entry) { return entry.first == name; });
        if (same != info.end())
            same->second = value;
        else
            info.emplace_back(name, value);
        rest = rest.mid(close + 1).trimmed();
    }
    return info;
}

QString ItemRequest::recognizeString(const QString& text) {
    const auto info = getInfo(text);
    const auto valueOf = [&](const QString& name) -> std::optional<QString> {
        for (const auto& [key, value] : info)
            if (key == name)
                return value;
        return std::nullopt;
    };
    // The url goes in without its name, in the bracketed form that parse() then strips as the
    // repeated address.
    QString result = valueOf(QStringLiteral("url")).value_or(QString());
    for (const QString& name : {QStringLiteral("code"), QStringLiteral("headers"), QStringLiteral("data")})
        if (const auto value = valueOf(name))
            result += name + *value;
    return result;
}

std::vector<ItemPtr> mapLogs(const QStringList& lines, bool isOld) {
    // Time stamp, optional one-letter level label, message; a line break anywhere defeats it, so a
    // record spanning several lines is listed whole, without time.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(?:\.\d+)?)(?: \[([A-Z])\])?\s*(.*)\z)"));
    std::vector<ItemPtr> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        QString dateText;
        QString displayText = line;
        if (const QRegularExpressionMatch match = pattern.match(line); match.hasMatch()) {
            // The date and its space take 11 characters and HH:MM:SS the next 8; a fraction is
            // dropped.
            dateText = match.captured(1).mid(11, 8);
            displayText = match.captured(3);
        }
        // A direction mark alone does not make a request: the line has to mention data as well, or
        // it stays plain text.
        const bool isRequest = (displayText.startsWith(QLatin1String("Request <=")) ||
                                displayText.startsWith(QLatin1String("Request =>"))) &&
                               line.contains(QLatin1String("data"));
        if (isRequest)
            items.push_back(std::make_shared<ItemRequest>(line, dateText, displayText, isOld));
        else
            items.push_back(std::make_shared<ItemText>(line, dateText, displayText, isOld));
    }
    return items;
}

} // namespace ScreenLogsItems

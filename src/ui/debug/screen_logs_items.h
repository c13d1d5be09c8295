#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

// The rows of the log viewer: log lines parsed back into time, level and message.
namespace ScreenLogsItems {

inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor yellow{0xFF, 0xEB, 0x3B};
inline const QColor blue{0x21, 0x96, 0xF3};
inline const QColor green{0x4C, 0xAF, 0x50};

class Item {
public:
    virtual ~Item() = default;

    QString rawText;
    // Time of day as HH:MM:SS; empty for lines without a time stamp.
    QString dateText;
    QString displayText;
    // One letter: the character where a time stamp with microseconds has its level.
    QString logLevel;
    // Read from the log file of an earlier session.
    bool isOldSession = false;
    QColor color;
    // Expanded, with its copy and share buttons.
    bool isSelected = false;

protected:
    Item(QString rawText, QString dateText, QString displayText, bool isOldSession);
};

// A section line made by the viewer itself.
class ItemTitle : public Item {
public:
    explicit ItemTitle(QString text);
};

class ItemText : public Item {
public:
    ItemText(QString rawText, QString dateText, QString displayText, bool isOldSession)
        : Item(std::move(rawText), std::move(dateText), std::move(displayText), isOldSession) {}
};

// A request, answer or failure line of the compact request log, with its parts taken apart.
class ItemRequest : public Item {
public:
    ItemRequest(QString rawText, QString dateText, QString displayText, bool isOldSession);

    // Direction, method and address ("<= GET https://...").
    QString url;
    std::optional<QString> code;
    std::optional<QString> headers;
    QString data;
    std::optional<nlohmann::ordered_json> headersJson;
    std::optional<nlohmann::ordered_json> dataJson;

    // The status code is a client or server error.
    bool hasError() const;

    // JSON of the text; a map written as {a: b, c: d} is read with text values. None when neither
    // reads.
    static std::optional<nlohmann::ordered_json> tryParseJson(const QString& text);
    // The bracketed values of a text such as "headers[...] [GET http://...] code[404]" by their
    // names; an unnamed value holding an address is named "url".
    static std::vector<std::pair<QString, QString>> getInfo(const QString& text);
    // The url, code, headers and data values of the text, joined in that order with their names.
    static QString recognizeString(const QString& text);

private:
    void parse();
};

using ItemPtr = std::shared_ptr<Item>;

// Items for log lines, in the order given.
std::vector<ItemPtr> mapLogs(const QStringList& lines, bool isOld);

} // namespace ScreenLogsItems

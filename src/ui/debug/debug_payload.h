#pragma once

#include "support/models/json_serializable_model.h"

#include <QString>
#include <concepts>
#include <memory>
#include <nlohmann/json.hpp>
#include <ranges>
#include <vector>

// One named value of a debug snapshot: a plain text, or a list whose children can be opened.
class DebugValue {
public:
    virtual ~DebugValue() = default;

    // For a list this is its label, which carries the number of children.
    const QString& name() const { return name_; }

    // Whether the value shows the search text (case-insensitive; an empty search matches).
    virtual bool containsText(const QString& search) const = 0;
    // The value as plain text lines, restricted to what the search matches.
    virtual QString toFilteredText(const QString& search) const = 0;

protected:
    explicit DebugValue(QString name)
        : name_(std::move(name)) {}

private:
    QString name_;
};

using DebugValuePtr = std::shared_ptr<const DebugValue>;

class DebugValueSimple : public DebugValue {
public:
    DebugValueSimple(QString name, QString text)
        : DebugValue(std::move(name))
        , text_(std::move(text)) {}

    const QString& text() const { return text_; }

    bool containsText(const QString& search) const override;
    QString toFilteredText(const QString& search) const override;

private:
    QString text_;
};

class DebugValueList : public DebugValue {
public:
    DebugValueList(QString label, std::vector<DebugValuePtr> children)
        : DebugValue(std::move(label))
        , children_(std::move(children)) {}

    const std::vector<DebugValuePtr>& children() const { return children_; }

    bool containsText(const QString& search) const override;
    QString toFilteredText(const QString& search) const override;

private:
    std::vector<DebugValuePtr> children_;
};

struct DebugItem {
    QString name;
    std::vector<DebugValuePtr> values;

    // Every value when the search is empty or names the item, else the values that contain it.
    std::vector<DebugValuePtr> getFilteredValues(const QString& search) const;
};

// A screen's data at one moment, as named items in the order they were put.
class DebugPayload {
public:
    DebugPayload() = default;
    explicit DebugPayload(QString title)
        : title_(std::move(title)) {}
    // A title with a JSON object whose entries become the items, in the object's order (any other
    // JSON becomes one unnamed item).
    DebugPayload(QString title, const nlohmann::ordered_json& data);
    // Anything carrying a `label` and its `data` as JSON, as screens hand out their snapshots.
    template <typename Snapshot>
    requires requires(const Snapshot& s) {
        QString(s.label);
        nlohmann::ordered_json(s.data);
    }
    DebugPayload(const Snapshot& snapshot)
        : DebugPayload(QString(snapshot.label), nlohmann::ordered_json(snapshot.data)) {}

    const QString& title() const { return title_; }

    // Stores the parsed value under the name; an earlier item of that name is replaced in place.
    void put(const QString& name, const nlohmann::ordered_json& value);
    void put(const QString& name, const JsonSerializableModel& model);
    void put(const QString& name, const QString& text);
    void put(const QString& name, const char* text) { put(name, QString::fromUtf8(text)); }
    template <std::ranges::input_range Models>
    requires std::derived_from<std::ranges::range_value_t<Models>, JsonSerializableModel>
    void put(const QString& name, const Models& models) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const JsonSerializableModel& model : models)
            list.push_back(model.toJson());
        put(name, list);
    }

    const std::vector<DebugItem>& getItems() const { return items_; }
    bool isEmpty() const { return items_.empty(); }

    QString toFilteredText(const QString& search) const;

    // A JSON value as a debug value under the name: arrays and objects become lists.
    static DebugValuePtr parseValue(const QString& name, const nlohmann::ordered_json& value);

private:
    QString title_;
    std::vector<DebugItem> items_;
};

// Whether the text contains the search, ignoring case; an empty search is contained everywhere.
bool debugContains(const QString& text, const QString& search);

#pragma once

#include "ui/debug/debug_payload.h"

#include <QColor>
#include <QWidget>
#include <memory>
#include <set>

class QVBoxLayout;

// A debug payload as a tree: one heading per item, its values below, lists closed until tapped.
// Occurrences of the search text are marked in red.
class WidgetDebugData : public QWidget {
    Q_OBJECT
public:
    static inline const QColor red{0xF4, 0x43, 0x36};
    static inline const QColor yellow{0xFF, 0xEB, 0x3B};

    explicit WidgetDebugData(std::shared_ptr<const DebugPayload> payload, QString searchText = {},
                             double titleSize = 20, double valueSize = 16, QWidget* parent = nullptr);

    const DebugPayload& payload() const { return *payload_; }
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& searchText);

    bool isExpanded(const DebugValueList* list) const { return expanded_.contains(list); }
    // Opens a closed list or closes an open one.
    void toggle(const DebugValueList* list);

    // The text as rich text with every occurrence of the search on the background colour.
    static QString highlighted(const QString& text, const QString& search, const QColor& background);

private:
    void rebuild();
    void addValue(QVBoxLayout* column, const DebugValuePtr& value);

    std::shared_ptr<const DebugPayload> payload_;
    QString searchText_;
    double titleSize_;
    double valueSize_;
    std::set<const DebugValueList*> expanded_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

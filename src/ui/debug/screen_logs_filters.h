#pragma once

#include "ui/debug/screen_logs_items.h"

#include <QString>
#include <QStringList>
#include <vector>

// Which log rows the viewer shows: filter names that a row must contain (included) or must not
// contain (excluded), and a search text. Names and search are compared in lower case.
class ScreenLogsFilters {
public:
    enum class State { neutral, included, excluded };

    explicit ScreenLogsFilters(QStringList filters)
        : filters_(std::move(filters)) {}

    // The names offered as chips, in order.
    const QStringList& filters() const { return filters_; }
    const QStringList& includeFilters() const { return includeFilters_; }
    const QStringList& excludeFilters() const { return excludeFilters_; }
    const QString& searchText() const { return searchText_; }

    State stateOf(const QString& name) const;
    // Neither included nor excluded.
    bool filterIsDisabled(const QString& name) const { return stateOf(name) == State::neutral; }

    // Includes the name unless it is excluded.
    void addCurrentFilter(const QString& name);
    // Neutral and included alternate; an excluded name turns neutral.
    void onFilterTap(const QString& name);
    // Neutral and excluded alternate; an included name turns neutral.
    void onFilterLongTap(const QString& name);
    void setSearchText(const QString& text) { searchText_ = text.toLower(); }

    // The items that pass, in their order.
    std::vector<ScreenLogsItems::ItemPtr> apply(const std::vector<ScreenLogsItems::ItemPtr>& items) const;

private:
    QStringList filters_;
    QStringList includeFilters_;
    QStringList excludeFilters_;
    QString searchText_;
};

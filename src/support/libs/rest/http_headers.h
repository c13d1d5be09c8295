#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Request headers: names compare without letter case, the order of first setting is kept so that
// log lines are stable.
class HttpHeaders {
public:
    void set(const QString& name, const QString& value);
    std::optional<QString> value(const QString& name) const;
    bool contains(const QString& name) const { return value(name).has_value(); }
    void remove(const QString& name);
    const QList<QPair<QString, QString>>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<QPair<QString, QString>> entries_;
};

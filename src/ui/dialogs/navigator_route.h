#pragma once

#include <QVariant>
#include <QWidget>

// After the Qt headers: moc reads <coroutine> only once they have been read.
#include "support/tools/completion.h"

// One page or dialog on the navigator: a view laid over the whole window. It reports the value it
// closed with exactly once (an invalid value when it closed without a result or was destroyed).
class NavigatorRoute : public QWidget {
    Q_OBJECT
public:
    NavigatorRoute(QString name, QWidget* host);
    ~NavigatorRoute() override;

    QString name() const { return name_; }
    bool isClosed() const { return closed_; }
    void close(QVariant result = {});

    // The value the route closes with, to await; waiters resume at once, inside close(). It
    // outlives the route.
    Completion<QVariant> closing() const { return closing_; }

signals:
    void closed(QVariant result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Takes the closed route off the window; by default at once. It must end in deleteLater().
    virtual void leave();

private:
    QString name_;
    bool closed_ = false;
    Completion<QVariant> closing_;

    void finish(QVariant result);
};

// Closes the route the widget stands on; a widget on no route is a window of its own and closes
// itself.
void closeRouteOf(QWidget* widget);

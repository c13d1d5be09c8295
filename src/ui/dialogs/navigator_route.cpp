/*
 * Keeps a view stretched over its host and reports its closing once, through a signal and then a
 * completion. close() and the destructor both end in finish(), and closed_ lets only the first of
 * them through.
 */
#include "ui/dialogs/navigator_route.h"

#include <QEvent>

NavigatorRoute::NavigatorRoute(QString name, QWidget* host)
    : QWidget(host)
    , name_(std::move(name)) {
    setObjectName(name_);
    setAccessibleName(name_);
    // Clicks the route leaves unhandled must not reach the host beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this); // follow the window's size
    }
}

NavigatorRoute::~NavigatorRoute() {
    if (!closed_) {
        closed_ = true;
        finish(QVariant());
    }
}

void NavigatorRoute::finish(QVariant result) {
    emit closed(result);
    closing_.complete(std::move(result));
}

void NavigatorRoute::close(QVariant result) {
    if (closed_)
        return;
    // Set before anything else runs, so a close() made from a slot or a resumed waiter returns at
    // once.
    closed_ = true;
    leave();
    finish(std::move(result));
}

void NavigatorRoute::leave() {
    hide();
    // Deferred, because close() still uses the route after this call.
    deleteLater();
}

bool NavigatorRoute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void closeRouteOf(QWidget* widget) {
    // The search begins at the parent, so a route passed in does not find itself.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<NavigatorRoute*>(w)) {
            route->close();
            return;
        }
    }
    widget->close();
}

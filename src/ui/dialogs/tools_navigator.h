#pragma once

#include "ui/dialogs/navigator_route.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <vector>

// The application's page stack over the root window. Pages and dialogs are routes laid over the
// window; each push completes with the value its route closed with.
class ToolsNavigator {
public:
    void setRoot(QWidget* root) { root_ = root; }
    QWidget* root() const { return root_; }

    // A page that fades in, named after the screen's class ("ScreenLogs").
    QCoro::Task<QVariant> push(QWidget* context, QWidget* screen);
    // A page that slides in from the right.
    QCoro::Task<QVariant> pushSliding(QWidget* context, QWidget* screen);
    // Any route already built over a host (dialogs).
    QCoro::Task<QVariant> pushRoute(NavigatorRoute* route);

    bool canPop() const;
    // Closes the top route with the result; nothing happens when there is none.
    void pop(QWidget* context = nullptr, QVariant result = {});
    void clearBackStack(QWidget* context = nullptr);

    // The window a route over the context goes into.
    QWidget* hostFor(QWidget* context) const;
    NavigatorRoute* top() const;
    QStringList routeNames() const;

private:
    enum class Transition { fade, slide };
    QCoro::Task<QVariant> pushScreen(QWidget* context, QWidget* screen, Transition transition);
    void prune();

    QPointer<QWidget> root_;
    std::vector<QPointer<NavigatorRoute>> routes_;
};

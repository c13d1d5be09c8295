#include "ui/dialogs/tools_navigator.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A page route paints an opaque window background so the page below does not show through.
class PageRoute : public NavigatorRoute {
public:
    using NavigatorRoute::NavigatorRoute;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().window()); }
};

constexpr int transitionMs = 300; // the toolkit's usual page transition
} // namespace

QWidget* ToolsNavigator::hostFor(QWidget* context) const {
    if (context)
        return context->window();
    return root_;
}

QCoro::Task<QVariant> ToolsNavigator::push(QWidget* context, QWidget* screen) {
    return pushScreen(context, screen, Transition::fade);
}

QCoro::Task<QVariant> ToolsNavigator::pushSliding(QWidget* context, QWidget* screen) {
    return pushScreen(context, screen, Transition::slide);
}

QCoro::Task<QVariant> ToolsNavigator::pushScreen(QWidget* context, QWidget* screen, Transition transition) {
    QWidget* host = hostFor(context);
    if (!host) {
        delete screen;
        co_return QVariant();
    }
    auto* route = new PageRoute(QString::fromLatin1(screen->metaObject()->className()), host);
    auto* layout = new QVBoxLayout(route);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    if (transition == Transition::fade) {
        auto* fade = new QGraphicsOpacityEffect(route);
        fade->setOpacity(0);
        route->setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", route);
        animation->setDuration(transitionMs);
        animation->setEndValue(1.0);
        // The effect is dropped once opaque so that the page renders directly again.
        QObject::connect(animation, &QPropertyAnimation::finished, route,
                         [route] { route->setGraphicsEffect(nullptr); });
        animation->start();
    } else {
        auto* animation = new QPropertyAnimation(route, "pos", route);
        animation->setDuration(transitionMs);
        animation->setStartValue(QPoint(host->width(), 0));
        animation->setEndValue(QPoint(0, 0));
        animation->start();
    }
    co_return co_await pushRoute(route);
}

QCoro::Task<QVariant> ToolsNavigator::pushRoute(NavigatorRoute* route) {
    prune();
    routes_.emplace_back(route);
    route->show();
    route->raise();
    route->setFocus();
    // Named: a temporary with a destructor inside a co_await expression is not safe with every
    // compiler we build with.
    const Completion<QVariant> closing = route->closing();
    const QVariant result = co_await closing;
    prune();
    co_return result;
}

bool ToolsNavigator::canPop() const {
    return top() != nullptr;
}

void ToolsNavigator::pop(QWidget*, QVariant result) {
    if (NavigatorRoute* route = top())
        route->close(std::move(result));
    prune();
}

void ToolsNavigator::clearBackStack(QWidget* context) {
    while (canPop())
        pop(context);
}

NavigatorRoute* ToolsNavigator::top() const {
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (*it && !(*it)->isClosed())
            return it->data();
    return nullptr;
}

QStringList ToolsNavigator::routeNames() const {
    QStringList names;
    for (const auto& route : routes_)
        if (route && !route->isClosed())
            names << route->name();
    return names;
}

void ToolsNavigator::prune() {
    std::erase_if(routes_, [](const QPointer<NavigatorRoute>& r) { return !r || r->isClosed(); });
}

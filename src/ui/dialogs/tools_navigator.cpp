#include "ui/dialogs/tools_navigator.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int transitionMs = 300; // the toolkit's usual page transition

// A page: paints an opaque window background so the page below does not show through, and comes
// and goes with its transition (a fade, or a slide from the right edge).
class PageRoute : public NavigatorRoute {
public:
    enum class Transition { fade, slide };

    PageRoute(QString name, QWidget* host, Transition transition)
        : NavigatorRoute(std::move(name), host)
        , transition_(transition) {}

    void enter() {
        if (transition_ == Transition::fade) {
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0);
            setGraphicsEffect(fade);
            entering_ = animate(fade, "opacity", 1.0);
            // The effect is dropped once opaque so that the page renders directly again.
            QObject::connect(entering_, &QPropertyAnimation::finished, this,
                             [this] { setGraphicsEffect(nullptr); });
        } else {
            entering_ = animate(this, "pos", QPoint(0, 0), QPoint(parentWidget()->width(), 0));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().window()); }

    void leave() override {
        // While it goes, taps and keys belong to what lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (QWidget* focused = QApplication::focusWidget();
            focused && (focused == this || isAncestorOf(focused)))
            focused->clearFocus();
        if (entering_)
            entering_->stop();
        QPropertyAnimation* leaving = nullptr;
        if (transition_ == Transition::fade) {
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
            if (!fade) {
                fade = new QGraphicsOpacityEffect(this);
                fade->setOpacity(1); // the effect's own default is 0.7
                setGraphicsEffect(fade);
            }
            leaving = animate(fade, "opacity", 0.0);
        } else {
            leaving = animate(this, "pos", QPoint(parentWidget() ? parentWidget()->width() : width(), 0));
        }
        QObject::connect(leaving, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    }

private:
    QPropertyAnimation* animate(QObject* target, const char* property, const QVariant& end,
                                const QVariant& start = {}) {
        auto* animation = new QPropertyAnimation(target, property, this);
        animation->setDuration(transitionMs);
        if (start.isValid())
            animation->setStartValue(start);
        animation->setEndValue(end);
        animation->start();
        return animation;
    }

    Transition transition_;
    QPointer<QPropertyAnimation> entering_;
};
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
    auto* route = new PageRoute(QString::fromLatin1(screen->metaObject()->className()), host,
                                transition == Transition::fade ? PageRoute::Transition::fade
                                                               : PageRoute::Transition::slide);
    auto* layout = new QVBoxLayout(route);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    route->enter();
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
    // Keys go to the route below again, as they did before this one came.
    if (NavigatorRoute* below = top())
        below->setFocus();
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

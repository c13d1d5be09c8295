/*
 * Keeps a list of holders and derives the overlay from it. show appends an entry and hands out its
 * key, hide removes the entry of that key after a delay, and both end in update, which builds or
 * deletes the overlay widget. Escape on the overlay leads to cancelAttempt, which lets go of the
 * oldest holder through hide as well. An event filter on the host keeps the overlay at the host's
 * size and on top. Holders may arrive before build sets a host; their overlay appears once it
 * does.
 */
#include "ui/feedback/tools_progress_indicator.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_clock.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {
// The toolkit-neutral default: an arc turning on a dimmed background.
class DefaultSpinner : public QWidget {
public:
    explicit DefaultSpinner(QWidget* parent)
        : QWidget(parent) {
        animation_.setStartValue(0.0);
        animation_.setEndValue(360.0);
        animation_.setDuration(1000);
        animation_.setLoopCount(-1);
        connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { QWidget::update(); });
        animation_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
        const int side = 48;
        const QRectF box(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
        p.setPen(QPen(Qt::white, 4));
        // drawArc counts in sixteenths of a degree, anticlockwise, so the minus turns the arc
        // clockwise: at 90 degrees it starts at -1440 and spans 4320, three quarters of a circle.
        p.drawArc(box, static_cast<int>(-animation_.currentValue().toDouble() * 16), 270 * 16);
    }

private:
    QVariantAnimation animation_;
};

// The overlay route: fills the host, takes the keyboard and answers Escape with a cancel attempt.
class OverlayRoute : public QWidget {
public:
    OverlayRoute(QWidget* host, std::function<void()> onEscape)
        : QWidget(host)
        , onEscape_(std::move(onEscape)) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
            // The key stops here even if the oldest holder refuses the cancel, so no widget behind
            // the overlay sees it.
            onEscape_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Swallows pointer input so nothing under the overlay reacts.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    std::function<void()> onEscape_;
};
} // namespace

ToolsProgressIndicator::ToolsProgressIndicator()
    : builder_([](QWidget* parent) -> QWidget* { return new DefaultSpinner(parent); }) {}

ToolsProgressIndicator::~ToolsProgressIndicator() {
    if (host_)
        host_->removeEventFilter(this);
    // The overlay is a child of the host and its Escape callback holds this object, so it must not
    // stay behind. If the host went first, the pointer is already null.
    delete route_.data();
}

QString ToolsProgressIndicator::show(bool isCancelable, std::function<void()> onCancel) {
    DialogParams params{std::move(onCancel), isCancelable,
                        QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // Copied before the move below empties the source.
    QString key = params.key;
    entries_.push_back(std::move(params));
    update();
    return key;
}

// The key comes by value because it is read after the wait, when the caller's string may be gone.
QCoro::Task<> ToolsProgressIndicator::hide(QString key) {
    // The wait may outlive the indicator (a registry torn down meanwhile): then nothing is left to do.
    QPointer<ToolsProgressIndicator> self(this);
    // The entry counts until the wait ends: with a hide at 0 ms and a show at 50 ms, one entry is
    // left at 100 ms and the overlay stays untouched.
    co_await di<ToolsClock>()->sleep(hideDelay);
    if (!self)
        co_return;
    // An unknown key, or one already removed, erases nothing.
    std::erase_if(entries_, [&](const DialogParams& p) { return p.key == key; });
    update();
}

QWidget* ToolsProgressIndicator::build(QWidget* root) {
    if (host_)
        host_->removeEventFilter(this);
    host_ = root;
    root->installEventFilter(this);
    update();
    return root;
}

void ToolsProgressIndicator::cancelAttempt() {
    if (entries_.empty())
        return;
    // A copy, because the owner's callback may call show, which can move the list's elements while
    // it runs.
    const DialogParams oldest = entries_.front();
    if (!oldest.isCancelable)
        return;
    // The holder goes after the usual delay; its owner learns of the cancel at once.
    fireAndForget(hide(oldest.key));
    if (oldest.onCancel)
        oldest.onCancel();
}

// A child added to the host would lie above the overlay, so the overlay is raised on the next turn
// of the event loop; the timer drops the call if the overlay is gone by then. The overlay's own
// arrival passes unnoticed, as route_ is still null at that time.
bool ToolsProgressIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && route_) {
        if (event->type() == QEvent::Resize)
            route_->setGeometry(host_->rect());
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, route_, [route = route_] { route->raise(); }); // stay above dialogs
    }
    return QObject::eventFilter(watched, event);
}

// Acts only where list and overlay disagree, so it may follow any change: a second holder alters
// nothing, the last one's leaving deletes the overlay.
void ToolsProgressIndicator::update() {
    if (!host_)
        return;
    if (!entries_.empty() && !route_) {
        auto* route = new OverlayRoute(host_, [this] { cancelAttempt(); });
        auto* layout = new QVBoxLayout(route);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(builder_(route));
        route->setGeometry(host_->rect());
        // The animation has no start value and so begins at the effect's present opacity; 0 is set
        // before the overlay is shown.
        auto* fade = new QGraphicsOpacityEffect(route);
        fade->setOpacity(0);
        route->setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", route);
        animation->setDuration(500);
        animation->setEndValue(1.0);
        animation->start();
        route->show();
        route->raise();
        route->setFocus();
        route_ = route;
    } else if (entries_.empty() && route_) {
        // Deletion also nulls the tracked pointer, which lets the next holder build a new overlay.
        delete route_.data();
    }
}

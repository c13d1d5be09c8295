#include "views/widgets/endless_pager.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace {
// A released swipe faster than this (pixels per second) and longer than the slop goes on to the
// next page in its direction even when it has not crossed the middle.
constexpr double kFlingVelocity = 300;
constexpr double kFlingSlop = 18;
// Movement older than this at release is not a fling.
constexpr qint64 kFlingFreshMs = 100;

// The usual ease-in-out: cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}
} // namespace

EndlessPager::EndlessPager(Hooks hooks, Durations durations, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
    , durations_(durations) {
    connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
    // However the animation stopped, the view hears of the place it stopped at: the last tick may
    // have been skipped for the frame rate, and a view may show still pages differently.
    connect(&animation_, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        if (state != QAbstractAnimation::Stopped)
            return;
        lastFrameMs_ = -1;
        if (hooks_.moved)
            hooks_.moved();
    });
}

bool EndlessPager::frameDue() {
    if (hooks_.animationFrameMs <= 0 || animation_.state() != QAbstractAnimation::Running) {
        lastFrameMs_ = -1;
        return true;
    }
    const int now = animation_.currentTime();
    if (lastFrameMs_ >= 0 && now >= lastFrameMs_ && now - lastFrameMs_ < hooks_.animationFrameMs)
        return false;
    lastFrameMs_ = now;
    return true;
}

EndlessPager::~EndlessPager() {
    // The view that owns the pager is going: stopping must not call back into it.
    disconnect(&animation_, nullptr, this, nullptr);
    timer_.stop();
    animation_.stop();
}

int EndlessPager::roundedPage(double page) {
    const double whole = std::trunc(page);
    return static_cast<int>(whole) + (page - whole > 0.5 ? 1 : 0);
}

int EndlessPager::indexForPage(double page, int count) {
    if (count <= 0)
        return 0;
    const int index = roundedPage(page) % count;
    return index < 0 ? index + count : index;
}

double EndlessPager::settleTarget(double page, double velocity, double travelled) {
    double target = std::floor(page + 0.5);
    if (std::abs(velocity) > kFlingVelocity && travelled > kFlingSlop)
        target = velocity < 0 ? std::floor(page) + 1 : std::ceil(page) - 1;
    return std::max(0.0, target);
}

void EndlessPager::place(double page) {
    page_ = page;
    shownPage_ = roundedPage(page);
}

void EndlessPager::halt() {
    timer_.stop();
    animation_.stop();
    dragging_ = false;
}

void EndlessPager::restartAdvance() {
    if (hooks_.active())
        timer_.start(*durations_.advanceMs);
}

void EndlessPager::setPosition(double page) {
    page_ = hooks_.pinSingleItem && hooks_.count() <= 1 ? 0.0 : std::max(0.0, page);
    const int shown = roundedPage(page_);
    // Every page the guest gets to see earns the full wait.
    if (shown != shownPage_) {
        shownPage_ = shown;
        restartAdvance();
    }
    if (hooks_.moved && frameDue())
        hooks_.moved();
}

void EndlessPager::jumpToPage(double page) {
    animation_.stop();
    setPosition(page);
}

void EndlessPager::animateToPage(double page, int durationMs, const QEasingCurve& curve) {
    animation_.stop();
    if (durationMs <= 0) {
        setPosition(page);
        return;
    }
    animation_.setStartValue(page_);
    animation_.setEndValue(page);
    animation_.setDuration(durationMs);
    animation_.setEasingCurve(curve);
    animation_.start();
}

void EndlessPager::advance() {
    // A guest's finger on the view has the last word.
    if (!hooks_.active() || dragging_)
        return;
    const int count = hooks_.count();
    if (count == 0)
        return;
    int page = static_cast<int>(page_);
    // Past the count: back to the page that shows the same item, unseen, so the numbers stay small.
    if (count < page) {
        jumpToPage(page % count);
        page %= count;
    }
    animateToPage(page + 1, *durations_.animationMs, easeInOut());
}

void EndlessPager::pressed(double x) {
    if (!hooks_.swipeable())
        return;
    animation_.stop();
    dragging_ = true;
    pressX_ = x;
    lastX_ = x;
    pressPage_ = page_;
    velocity_ = 0;
    sinceMove_.start();
}

void EndlessPager::dragged(double x) {
    if (!dragging_)
        return;
    const qint64 elapsed = sinceMove_.elapsed();
    if (elapsed >= 1) {
        const double instant = (x - lastX_) * 1000.0 / elapsed;
        velocity_ = 0.6 * instant + 0.4 * velocity_;
        lastX_ = x;
        sinceMove_.restart();
    }
    const double width = std::max(1, hooks_.pageWidth());
    setPosition(pressPage_ - (x - pressX_) / width);
}

void EndlessPager::released() {
    if (!dragging_)
        return;
    dragging_ = false;
    if (sinceMove_.elapsed() > kFlingFreshMs)
        velocity_ = 0;
    const double travelled = std::abs(page_ - pressPage_) * std::max(1, hooks_.pageWidth());
    animateToPage(settleTarget(page_, velocity_, travelled), *durations_.settleMs,
                  QEasingCurve(QEasingCurve::OutCubic));
}

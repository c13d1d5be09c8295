/*
 * Sorts one press into tap, long press or drag with two flags: pressed_ holds from start() to
 * cancel(), and spent_ is set once the timer has fired or the pointer has moved too far. A tap is
 * what remains at release: pressed and not spent.
 */
#include "ui/debug/screen_logs_long_press.h"

#include "support/app/service_registry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <chrono>

void ScreenLogsLongPress::start(QPoint globalPos, std::function<void()> onLongPress) {
    cancel();
    pressed_ = true;
    spent_ = false;
    start_ = globalPos;
    const std::chrono::milliseconds hold(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    timer_ = di<ToolsClock>()->singleShot(hold, owner_, [this, onLongPress = std::move(onLongPress)] {
        if (!pressed_ || spent_)
            return;
        // Set before the callback, so that a release arriving while it runs does not count as a
        // tap.
        spent_ = true;
        onLongPress();
    });
}

bool ScreenLogsLongPress::press(const QMouseEvent& event, const std::function<void()>& onLongPress) {
    if (event.button() == Qt::RightButton) {
        onLongPress();
        return false;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    start(event.globalPosition().toPoint(), onLongPress);
    return true;
}

void ScreenLogsLongPress::move(QPoint globalPos) {
    if (pressed_ && !spent_ && (globalPos - start_).manhattanLength() >= QApplication::startDragDistance()) {
        spent_ = true;
        if (timer_)
            timer_->cancel();
    }
}

bool ScreenLogsLongPress::release() {
    // Read before cancel(), which clears pressed_.
    const bool tap = pressed_ && !spent_;
    cancel();
    return tap;
}

void ScreenLogsLongPress::cancel() {
    pressed_ = false;
    if (timer_)
        timer_->cancel();
    timer_.reset();
}

#pragma once

#include "support/tools/tools_clock.h"

#include <QPoint>
#include <functional>
#include <memory>

class QMouseEvent;
class QObject;

// Tells a tap from a long press and from a drag for one press of the mouse (or a finger). The
// long press fires while the button is still held, after the platform's press-and-hold time.
class ScreenLogsLongPress {
public:
    explicit ScreenLogsLongPress(QObject* owner)
        : owner_(owner) {}
    ~ScreenLogsLongPress() { cancel(); }

    // A press at the point; onLongPress runs if it is held long enough without moving away.
    void start(QPoint globalPos, std::function<void()> onLongPress);
    // A mouse press: the right button is a long press at once, the left one starts a press, any
    // other is ignored. True when a press started.
    bool press(const QMouseEvent& event, const std::function<void()>& onLongPress);
    // Moving further than a drag distance turns the press into neither tap nor long press.
    void move(QPoint globalPos);
    // Ends the press; true when it was a tap.
    bool release();
    void cancel();
    bool isPressed() const { return pressed_; }

private:
    QObject* owner_;
    bool pressed_ = false;
    bool spent_ = false; // the long press fired or the press became a drag
    QPoint start_;
    std::shared_ptr<ToolsClock::Timer> timer_;
};

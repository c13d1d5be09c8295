#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>

class QEasingCurve;

// The motion of an endless page view, without the view: a real page position (page p shows item
// p modulo the count), the animation that moves it, the auto-advance that moves it on after a
// while of rest, and the mouse drags that swipe it with fling and snapping. The views that own one
// paint and lay out their own pages and follow it through `Hooks::moved`.
class EndlessPager : public QObject {
public:
    // What the pager asks of its view.
    struct Hooks {
        // Items there are now.
        std::function<int()> count;
        // Whether a press may start a swipe.
        std::function<bool()> swipeable;
        // Whether the view is on screen: only then the auto-advance runs.
        std::function<bool()> active;
        // Width of a page in pixels, for drags.
        std::function<int()> pageWidth;
        // After every change of the position, and once more when an animation stops.
        std::function<void()> moved;
        // Whether a single item stays at page 0 (otherwise it moves on like any other).
        bool pinSingleItem = false;
        // The shortest time on an animation's clock between two calls of `moved` while it runs (0:
        // every tick). A full-screen view turns as smoothly to the eye at 30 frames a second as at
        // the clock's 60 and repaints half as often; the animation's last place always comes.
        int animationFrameMs = 0;
    };
    // The durations are read at each use, so that the owners' settings take effect at once.
    struct Durations {
        const int* advanceMs;
        const int* animationMs;
        const int* settleMs;
    };

    EndlessPager(Hooks hooks, Durations durations, QObject* parent = nullptr);
    ~EndlessPager() override;

    // The page a position counts as shown: truncated, plus one when what is left is more than a
    // half (2.5 gives 2, 2.51 gives 3).
    static int roundedPage(double page);
    // Item index for a page position: the rounded page modulo the count.
    static int indexForPage(double page, int count);
    // Where a released swipe settles: the nearest page, or the next one in the direction of a
    // fling (`velocity` in pixels per second, positive to the right; `travelled` in pixels).
    static double settleTarget(double page, double velocity, double travelled);

    double page() const { return page_; }
    bool isDragging() const { return dragging_; }
    QTimer& timer() { return timer_; }
    QVariantAnimation& animation() { return animation_; }

    // Puts the position in place without telling the view and without restarting the wait.
    void place(double page);
    // Stops the wait, the animation and any swipe.
    void halt();
    // Starts the wait for the next tick again, while the view is on screen.
    void restartAdvance();

    // Moves at once, as a scroll would.
    void jumpToPage(double page);
    // Moves over `durationMs` along `curve`.
    void animateToPage(double page, int durationMs, const QEasingCurve& curve);
    // One tick of the auto-advance: on to the next page (back to the same item's lower page first
    // once the pages have run past the count).
    void advance();

    void pressed(double x);
    void dragged(double x);
    void released();

private:
    void setPosition(double page);
    // Whether this change of the position is told to the view (see Hooks::animationFrameMs).
    bool frameDue();

    Hooks hooks_;
    Durations durations_;
    QTimer timer_;
    QVariantAnimation animation_;

    double page_ = 0;
    int lastFrameMs_ = -1; // the running animation's time at its last reported place
    // The page counted as shown, by the same rounding as the index but without modulo.
    int shownPage_ = 0;

    bool dragging_ = false;
    double pressX_ = 0;
    double pressPage_ = 0;
    double lastX_ = 0;
    double velocity_ = 0; // pixels per second, positive to the right
    QElapsedTimer sinceMove_;
};

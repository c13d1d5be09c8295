// The endless page view's shared rules: the index of a position, the auto-advance tick with its
// jump back, the restart of the wait on a page change, where a released swipe settles.
#include "views/widgets/endless_pager.h"

#include <QEasingCurve>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A pager over `count` items with moves taking no time, recording each position it reports.
struct PagerRig {
    // The hooks capture this and the durations are passed as addresses of the rig's own fields, so
    // a rig has to stay where it was built: in a moved rig the pager would still refer to the old
    // object.
    explicit PagerRig(int itemCount, bool pinSingle = false, int animationFrameMs = 0)
        : count(itemCount) {
        // The hooks read the fields at each call, so a test may change active after construction
        // and the pager sees the new value at its next question.
        pager = std::make_unique<EndlessPager>(EndlessPager::Hooks{
                                                   .count = [this] { return count; },
                                                   .swipeable = [this] { return count > 1; },
                                                   .active = [this] { return active; },
                                                   .pageWidth = [] { return 400; },
                                                   .moved = [this] { moves.push_back(pager->page()); },
                                                   .pinSingleItem = pinSingle,
                                                   .animationFrameMs = animationFrameMs,
                                               },
                                               EndlessPager::Durations{&advanceMs, &animationMs, &settleMs});
    }

    int count;
    bool active = true;
    int advanceMs = 6000;
    int animationMs = 0;
    int settleMs = 0;
    std::vector<double> moves;
    // Declared last and so destroyed first, while the count, flags, durations and move list that
    // the pager refers to still exist.
    std::unique_ptr<EndlessPager> pager;
};

} // namespace

// The page is rounded first and wrapped afterwards: 2.51 of 3 rounds to 3, and 3 modulo 3 is 0,
// while the exact halves 2.5 and 0.5 go to 2 and 0. A negative page wraps from the end, so -1 of 3
// is 2, and a count of 0 gives 0 instead of a division by zero.
TEST(EndlessPagerTest, IndexIsTheRoundedPageModuloTheCount) {
    struct Case {
        double page;
        int count;
        int index;
    };
    const Case cases[] = {
        {0, 3, 0},   {2.5, 3, 2}, {2.51, 3, 0}, {0.5, 4, 0}, {0.6, 4, 1},
        {7.4, 3, 1}, {-1, 3, 2},  {5, 1, 0},    {3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndlessPager::indexForPage(c.page, c.count), c.index) << c.page << " of " << c.count;
}

// A tick truncates the page and adds one, so 2.6 goes to 3, where rounding would give 4. Only a
// page greater than the count is first brought back to its index: 7 of 3 jumps to 1, which shows
// the same item, then moves to 2. A page equal to the count goes straight on, 3 to 4.
TEST(EndlessPagerTest, TickMovesToTheNextPageJumpingBackPastTheCount) {
    struct Case {
        const char* name;
        int count;
        double start;
        bool active;
        std::vector<double> moves;
    };
    const Case cases[] = {
        {"next page", 3, 1, true, {2}},
        {"fraction truncated", 3, 2.6, true, {3}},
        {"at the count no jump", 3, 3, true, {4}},
        {"past the count jumps back unseen first", 3, 7, true, {1, 2}},
        {"single item moves on", 1, 2, true, {0, 1}},
        {"no items", 0, 5, true, {}},
        {"not on screen", 3, 1, false, {}},
    };
    for (const Case& c : cases) {
        PagerRig rig(c.count);
        rig.active = c.active;
        // Placing the pager reports no move, so the list compared below holds the tick's own moves
        // alone.
        rig.pager->place(c.start);
        rig.pager->advance();
        EXPECT_EQ(rig.moves, c.moves) << c.name;
    }
}

TEST(EndlessPagerTest, TickWaitsForTheFingerOnTheView) {
    PagerRig rig(3);
    rig.pager->pressed(100);
    rig.pager->advance();
    EXPECT_TRUE(rig.moves.empty());
    rig.pager->released();
    // Only the last move is compared, so a report made by the release itself would not disturb the
    // check.
    rig.pager->advance();
    EXPECT_EQ(rig.moves.back(), 1);
}

// The rounded page decides: from page 0 a jump to 0.5 still shows page 0 and leaves the timer
// idle, while 0.51 shows page 1 and starts it. Off screen even a full page change starts no wait.
TEST(EndlessPagerTest, WaitRestartsOnlyWhenTheShownPageChanges) {
    struct Case {
        double to;
        bool active;
        bool restarted;
    };
    const Case cases[] = {
        {0.4, true, false}, {0.5, true, false}, {0.51, true, true},
        {1, true, true},    {3.2, true, true},  {1, false, false},
    };
    for (const Case& c : cases) {
        PagerRig rig(4);
        rig.advanceMs = 1234;
        rig.active = c.active;
        rig.pager->jumpToPage(c.to);
        EXPECT_EQ(rig.pager->timer().isActive(), c.restarted) << c.to;
        if (c.restarted) {
            EXPECT_EQ(rig.pager->timer().interval(), 1234) << c.to;
        }
        // The jump is reported once in each case, including those where the wait is not restarted.
        EXPECT_EQ(rig.moves, std::vector<double>{c.to}) << c.to;
    }
}

// A fling needs both speed and distance; if either is too small, the nearest page wins, as with
// 1.2 at -500 after only 10 of travel, which returns to 1. Negative velocity means the finger
// moves left and goes forward, so 1.2 ends at 2. A backward fling stops at 0.
TEST(EndlessPagerTest, ReleasedSwipeSettlesOnTheNearestPageOrFlingsOn) {
    struct Case {
        const char* name;
        double page;
        double velocity;
        double travelled;
        double target;
    };
    const Case cases[] = {
        {"short of the middle", 1.4, 0, 0, 1},
        {"past the middle", 1.6, 0, 0, 2},
        {"fling left goes on", 1.2, -500, 40, 2},
        {"fling right goes back", 1.8, 500, 40, 1},
        {"fling within the slop", 1.2, -500, 10, 1},
        {"too slow for a fling", 1.2, -250, 40, 1},
        {"never before the first page", 0.2, 500, 40, 0},
        {"fling back from a whole page", 0, 500, 40, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndlessPager::settleTarget(c.page, c.velocity, c.travelled), c.target) << c.name;
}

TEST(EndlessPagerTest, SwipeFollowsTheFingerAndSettles) {
    PagerRig rig(3);
    rig.pager->place(1);
    rig.pager->pressed(300);
    // The finger moved 100 to the left on a page 400 wide, which adds 100 / 400 = 0.25 to the page
    // held at the press. At 60 the distance is 240, giving 1.6.
    rig.pager->dragged(200);
    EXPECT_DOUBLE_EQ(rig.pager->page(), 1.25);
    rig.pager->dragged(60);
    EXPECT_DOUBLE_EQ(rig.pager->page(), 1.6);
    rig.pager->released();
    EXPECT_FALSE(rig.pager->isDragging());
    // Page 2 is both the nearest page and the target of a leftward fling, so the speed measured
    // between these calls cannot change the result. The settle time of 0 ends the move inside
    // released().
    EXPECT_EQ(rig.pager->page(), 2);
}

TEST(EndlessPagerTest, PinnedSingleItemStaysOnTheFirstPage) {
    struct Case {
        int count;
        bool pinned;
        double page;
    };
    const Case cases[] = {{1, true, 0}, {0, true, 0}, {2, true, 3}, {1, false, 3}};
    for (const Case& c : cases) {
        PagerRig rig(c.count, c.pinned);
        rig.pager->jumpToPage(3);
        EXPECT_EQ(rig.pager->page(), c.page) << c.count << " pinned " << c.pinned;
    }
}

// A running animation tells the view of its place at most once per frame time of the animation's
// clock; a swipe is followed at every move; the place the animation stops at always comes.
TEST(EndlessPagerTest, AnimationIsReportedAtTheFrameRateAndEndsInPlace) {
    PagerRig rig(3, false, 30);
    rig.pager->place(3);
    rig.pager->animateToPage(4, 480, QEasingCurve::Linear);
    rig.moves.clear();
    int ticks = 0;
    // The animation's clock is set by hand, so the count of reports does not depend on the speed
    // of the machine.
    for (int time = 16; time < 480; time += 16, ++ticks)
        rig.pager->animation().setCurrentTime(time);
    // The loop makes 29 ticks of 16 ms. With a frame time of 30 ms one tick is too short and two
    // (32 ms) are enough, so about every second tick reports: 29 / 2 = 14, give or take one.
    EXPECT_GE(static_cast<int>(rig.moves.size()), ticks / 2 - 1);
    EXPECT_LE(static_cast<int>(rig.moves.size()), ticks / 2 + 1);

    rig.moves.clear();
    rig.pager->animation().setCurrentTime(480); // the end: the animation stops
    ASSERT_FALSE(rig.moves.empty());
    EXPECT_EQ(rig.moves.back(), 4);
    EXPECT_EQ(rig.pager->animation().state(), QAbstractAnimation::Stopped);

    rig.moves.clear();
    rig.pager->pressed(200);
    rig.pager->dragged(190);
    rig.pager->dragged(180);
    EXPECT_EQ(rig.moves.size(), 2u) << "every move of a finger is followed";
}

#include "app/services/amqp/amqp_heartbeat_watch.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
using Clock = AmqpHeartbeatWatch::Clock;
const Clock::time_point start{};
} // namespace

// With a 5 s period the connection counts as lost after three silent periods, not two; any byte
// from the broker starts the count again; a period of zero (heartbeats refused) never expires.
TEST(AmqpHeartbeatWatchTest, SilenceCountsAsLostAfterTheAllowedMissedHeartbeats) {
    struct Case {
        const char* name;
        std::chrono::seconds period;
        Clock::duration lastByteAt; // since the start; negative: none since the start
        Clock::duration now;
        bool lost;
    };
    const Case cases[] = {
        {"one missed", 5s, -1s, 5s, false},
        {"two missed", 5s, -1s, 10s, false},
        {"just short of three", 5s, -1s, 14900ms, false},
        {"three missed", 5s, -1s, 15s, true},
        {"a byte restarts the count", 5s, 12s, 20s, false},
        {"three missed after that byte", 5s, 12s, 27s, true},
        {"heartbeats off", 0s, -1s, 1h, false},
    };
    for (const Case& c : cases) {
        AmqpHeartbeatWatch watch;
        watch.start(c.period, 3, start);
        if (c.lastByteAt >= 0s)
            watch.received(start + c.lastByteAt);
        EXPECT_EQ(watch.isSilentTooLong(start + c.now), c.lost) << c.name;
    }
}

// A heartbeat goes out every half period, once per due time, and never while the watch is off.
TEST(AmqpHeartbeatWatchTest, HeartbeatsGoOutEveryHalfPeriod) {
    AmqpHeartbeatWatch watch;
    watch.start(5s, 3, start);
    EXPECT_FALSE(watch.takeSendDue(start + 2s));
    EXPECT_TRUE(watch.takeSendDue(start + 2500ms));
    EXPECT_FALSE(watch.takeSendDue(start + 2600ms));
    EXPECT_FALSE(watch.takeSendDue(start + 4900ms));
    EXPECT_TRUE(watch.takeSendDue(start + 5s));

    AmqpHeartbeatWatch off;
    off.start(0s, 3, start);
    EXPECT_FALSE(off.takeSendDue(start + 1h));
}

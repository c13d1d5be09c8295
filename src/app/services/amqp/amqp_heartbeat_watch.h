#pragma once

#include <chrono>

// The heartbeats of one broker connection, kept by the client itself rather than by the library
// (whose own check gives up after two silent periods): a heartbeat goes out every half period,
// and the broker counts as gone once nothing at all has come from it for `missedLimit` periods.
class AmqpHeartbeatWatch {
public:
    using Clock = std::chrono::steady_clock;

    // A period of zero turns the watch off: nothing is sent, silence never counts.
    void start(std::chrono::seconds period, int missedLimit, Clock::time_point now) {
        period_ = period;
        missedLimit_ = missedLimit;
        lastReceived_ = now;
        lastSent_ = now;
    }
    bool isOn() const { return period_.count() > 0; }

    // Any byte from the broker, a heartbeat or not.
    void received(Clock::time_point now) { lastReceived_ = now; }

    // True when a heartbeat is due; the caller sends it.
    bool takeSendDue(Clock::time_point now) {
        if (!isOn() || now - lastSent_ < std::chrono::milliseconds(period_) / 2)
            return false;
        lastSent_ = now;
        return true;
    }

    bool isSilentTooLong(Clock::time_point now) const {
        return isOn() && now - lastReceived_ >= silenceLimit();
    }
    Clock::duration silenceLimit() const { return period_ * missedLimit_; }
    std::chrono::seconds period() const { return period_; }
    int missedLimit() const { return missedLimit_; }

private:
    std::chrono::seconds period_{0};
    int missedLimit_ = 0;
    Clock::time_point lastReceived_;
    Clock::time_point lastSent_;
};

#pragma once

#include "support/libs/logger/log_output.h"

#include <QList>

// Recent records in memory, oldest first, for the on-device log viewer. Prints nothing.
class LimitedConsoleOutput : public LogOutput {
public:
    static constexpr int kMaxItems = 1000;
    static constexpr double kTrimFraction = 0.1;

    LimitedConsoleOutput(int maxItems = kMaxItems, double trimFraction = kTrimFraction)
        : maxItems_(maxItems)
        , trimFraction_(trimFraction) {}

    void output(const OutputEvent& event) override;

    // A copy: later records do not change it.
    QList<OutputEvent> getCash() const { return cache_; }

    int maxItems() const { return maxItems_; }
    double trimFraction() const { return trimFraction_; }

private:
    QList<OutputEvent> cache_;
    int maxItems_;
    double trimFraction_;
};

// How many entries remain after a cut: the largest count not above limit × (1 − fraction).
int keptAfterTrim(int limit, double trimFraction);

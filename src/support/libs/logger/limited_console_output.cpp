#include "support/libs/logger/limited_console_output.h"

#include <algorithm>
#include <cmath>

int keptAfterTrim(int limit, double trimFraction) {
    // The small epsilon keeps 1000 × 0.9 at 900 despite binary fractions.
    const double kept = std::floor(limit * (1.0 - trimFraction) + 1e-9);
    return static_cast<int>(std::clamp(kept, 0.0, static_cast<double>(std::max(limit, 0))));
}

void LimitedConsoleOutput::output(const OutputEvent& event) {
    cache_.append(event);
    if (cache_.size() > maxItems_) {
        // Cut in one batch so the cache is not shifted on every record.
        const qsizetype excess = cache_.size() - keptAfterTrim(maxItems_, trimFraction_);
        cache_.remove(0, excess);
    }
}

/*
 * Pins down the trimming of the in-memory record list, which fills up to 1000 records and is cut
 * to the newest 900 by the next one, and the arithmetic behind that count.
 */
#include "support/libs/logger/limited_console_output.h"

#include "logger_test_support.h"

namespace {
TEST(LimitedConsoleOutputTest, GrowsToOneThousandAndOneThenKeepsNewestNineHundred) {
    LimitedConsoleOutput output;
    for (int i = 1; i <= 1000; ++i)
        output.output(outputEventWithLine(QString::number(i)));
    const QList<OutputEvent> before = output.getCash();
    ASSERT_EQ(before.size(), 1000);

    output.output(outputEventWithLine(QStringLiteral("1001")));
    const QList<OutputEvent> after = output.getCash();
    ASSERT_EQ(after.size(), 900);
    // Of 1001 records the oldest 101 are dropped, so 102 is the first one left.
    EXPECT_EQ(after.front().lines, QStringList{"102"});
    EXPECT_EQ(after.back().lines, QStringList{"1001"});
    // The earlier copy is unaffected by later records.
    EXPECT_EQ(before.size(), 1000);
    EXPECT_EQ(before.front().lines, QStringList{"1"});
}

TEST(LimitedConsoleOutputTest, KeptCountAfterTrim) {
    // A broken count goes down: 10 less a quarter is 7.5, and 7 are kept. Fraction 0 keeps the
    // full limit and 1 keeps nothing.
    const struct {
        int limit;
        double fraction;
        int kept;
    } cases[] = {{1000, 0.1, 900}, {500, 0.2, 400}, {10, 0.25, 7}, {5, 0.0, 5}, {5, 1.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(keptAfterTrim(c.limit, c.fraction), c.kept) << c.limit << " " << c.fraction;
}
} // namespace

/*
 * Checks the text SupportPrinter makes of a record: time stamp, level label, message and, after
 * two spaces, an attached error. The events are built from local times, so the expected stamps
 * hold in whatever time zone the test runs.
 */
#include "support/libs/logger/support_printer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// A text without an offset is read as local time. QDateTime stops at milliseconds, so the finer
// part is added separately: .012 and 345 give .012345.
std::chrono::system_clock::time_point localTime(const char* text, int extraMicros) {
    const QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(dateTime.toMSecsSinceEpoch()) +
                                                 std::chrono::microseconds(extraMicros));
}

TEST(SupportPrinterTest, LayoutAndLabelsPerLevel) {
    struct Case {
        LogLevel level;
        const char* message;
        LogError error;
        int micros;
        const char* expected;
    };
    // Microseconds are printed only when they are not zero, and then padded to three digits: 0
    // gives .012 and 7 gives .012007. The error part depends on an error being attached, not on
    // the level.
    const Case cases[] = {
        {LogLevel::trace, "t", {}, 0, "2024-03-05 07:08:09.012 [T] t"},
        {LogLevel::debug, "d", {}, 345, "2024-03-05 07:08:09.012345 [D] d"},
        {LogLevel::info, "[Svc.run] hello", {}, 7, "2024-03-05 07:08:09.012007 [I] [Svc.run] hello"},
        {LogLevel::warning, "w", {}, 0, "2024-03-05 07:08:09.012 [W] w"},
        {LogLevel::error, "failed", LogError("boom"), 0, "2024-03-05 07:08:09.012 [E] failed  ERROR: boom"},
        {LogLevel::error, "no error attached", {}, 0, "2024-03-05 07:08:09.012 [E] no error attached"},
        {LogLevel::fatal, "f", {}, 0, "2024-03-05 07:08:09.012 [FATAL] f"},
    };
    for (const auto& c : cases) {
        LogEvent event{c.level, QString::fromUtf8(c.message), c.error,
                       localTime("2024-03-05T07:08:09.012", c.micros)};
        EXPECT_EQ(SupportPrinter().log(event), QStringList{QString::fromUtf8(c.expected)}) << c.expected;
    }
}

TEST(SupportPrinterTest, HoursRunToTwentyThreeAndMessageStaysUnchanged) {
    // One minute before midnight shows that the hours run on a 24-hour clock. The line break in
    // the message does not split the record, which stays a single entry.
    LogEvent event{
        LogLevel::info, QStringLiteral("two\nlines  kept"), {}, localTime("2023-12-31T23:59:59.999", 0)};
    EXPECT_EQ(SupportPrinter().log(event),
              QStringList{QStringLiteral("2023-12-31 23:59:59.999 [I] two\nlines  kept")});
}

TEST(SupportPrinterTest, CurrentTimeHasTheStampShape) {
    // The real clock may land on a whole millisecond, so three decimals are accepted as well as
    // six.
    const QString stamp = SupportPrinter::formatTime(std::chrono::system_clock::now());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$"))
            .match(stamp)
            .hasMatch())
        << stamp.toStdString();
}
} // namespace

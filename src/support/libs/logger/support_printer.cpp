/*
 * Builds the single text line of a log record, stamping it with local time through formatTime.
 */
#include "support/libs/logger/support_printer.h"

#include <QDateTime>

QString SupportPrinter::formatTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch()).count();
    // Floor division keeps the sub-millisecond part non-negative for times before 1970 as well.
    auto millis = sinceEpoch / 1000;
    auto micros = sinceEpoch % 1000;
    // One microsecond before 1970 gives millis 0 and micros -1; the correction makes them -1 and
    // 999, so the stamp ends in .999999.
    if (micros < 0) {
        micros += 1000;
        millis -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Pads to three digits, so 5 microseconds append 005 right behind the milliseconds.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QStringList SupportPrinter::log(const LogEvent& event) const {
    QString line = formatTime(event.time) + ' ' + logLevelLabel(event.level) + ' ' + event.message;
    if (event.error.isSet())
        line += QStringLiteral("  ERROR: ") + event.error.text();
    return {line};
}

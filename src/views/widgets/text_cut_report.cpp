/*
 * Compares text widths with their boxes and keeps the cuts in two static containers: a list that
 * takeAll() empties, and a set of logged entries that outlives those calls.
 */
#include "views/widgets/text_cut_report.h"

#include "support/libs/logger/log.h"

#include <QSet>

namespace {
QStringList& cuts() {
    static QStringList list;
    return list;
}
// Logged once per text and place: a repaint loop must not flood the log.
QSet<QString>& logged() {
    static QSet<QString> set;
    return set;
}
} // namespace

bool TextCutReport::check(const QString& where, const QString& text, double needed, double available) {
    if (needed <= available + 0.5)
        return true;
    const QString entry = where + QStringLiteral(": ") + text;
    // Added at each failing check, so three repaints list a text three times but log it once.
    cuts().append(entry);
    // The limit of 1000 distinct entries bounds both the set and the log.
    if (!logged().contains(entry) && logged().size() < 1000) {
        logged().insert(entry);
        logW(QStringLiteral("Text cut [%1] needs %2 of %3").arg(entry).arg(needed).arg(available));
    }
    return false;
}

bool TextCutReport::check(const QString& where, const QString& text, const QFontMetricsF& metrics,
                          double available) {
    return check(where, text, metrics.horizontalAdvance(text), available);
}

QStringList TextCutReport::takeAll() {
    QStringList list;
    list.swap(cuts());
    return list;
}

#pragma once

#include "app/models/rabbit.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Whether a message from the terminal's queue is for this display and in order, decided from the
// message and what the display knows, with nothing else: the rules of the intake in one place. The
// caller logs the texts and counts the verdicts.
namespace MessageAcceptance {

// The display's side of the decision.
struct Known {
    QString ownTerminal;                    // this display's own terminal id
    QString componentKey;                   // this display's component
    std::optional<QString> payloadTerminal; // the POS terminal it is paired with, if any
    std::optional<QDateTime> lastAccepted;  // "created_at" of the last context accepted
    QDateTime now;
};

enum class Verdict {
    applyContext,        // a context for this display, in order
    applyConfig,         // new settings for this display
    ignoreAddressee,     // for another display or component
    ignoreMethod,        // a method the display does not handle
    ignoreOtherTerminal, // a context of a POS terminal other than the paired one
    ignoreFuture,        // "created_at" too far ahead of the clock
    ignoreOld,           // older than the last context by more than the tolerance
};

struct Decision {
    Verdict verdict = Verdict::ignoreMethod;
    // Why, as the log says it; for an applied context a remark (slightly out of order, or no
    // "created_at"), empty when there is none.
    QString reason;
    // The last accepted time lay too far in the future: it is forgotten, whatever the verdict,
    // and this says so.
    QString forgetLastAccepted;
};

// How far ahead of the clock a "created_at" may lie, and how much older than the last context a
// context may be and still be shown.
inline constexpr qint64 kFutureToleranceSecs = 300;
inline constexpr qint64 kOutOfOrderToleranceMs = 10'000;

Decision decide(const RabbitMessage& message, const Known& known);

// The counter key of an ignore verdict (empty for the others).
QString ignoreKey(Verdict verdict);

} // namespace MessageAcceptance

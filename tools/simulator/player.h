#pragma once

#include "simulator/broker_link.h"
#include "simulator/scenario.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <functional>

namespace simulator {

// The component key of the guest display: the second half of its queue name and the addressee
// component of every message to it.
inline constexpr const char* displayComponent = "guest-screen-app";

// The queue the display consumes: its own terminal identifier and the component key.
QString displayQueue(const QString& displayTerminalId);

// The broker message that carries one context to one display, as the POS plug-in sends it: a
// "create_task" of method "gs_update_context" addressed to the display and its component.
Json contextMessage(const QString& displayTerminalId, const Json& context, const QDateTime& createdAt);

// Publishes contexts to displays with "created_at" = now, each later than the one before (the display
// orders messages by it). Sets each context's "terminalId" to the POS terminal the display is paired
// with, when one is given.
class ContextPublisher {
public:
    ContextPublisher(BrokerLink& broker, QString posTerminalId);

    // The "created_at" it was sent with, in the text the message carries.
    QString publish(const QStringList& displayTerminalIds, Json context);

private:
    BrokerLink& broker_;
    QString posTerminalId_;
    QDateTime last_;
};

struct PlayOptions {
    double speed = 1.0; // 2: delays halved
    int loops = 1;      // 0: forever
    // Displays to publish each step to (asked at each step: displays may pair along the way).
    std::function<QStringList()> displays;
    // Just before a step is published (the terminal side keeps its subscribe answer current).
    std::function<void(const Step&)> beforeStep;
    // After a step is published; awaited before the next step's delay starts (screenshots).
    std::function<QCoro::Task<>(int index, const Step&)> afterStep;
};

// Plays the scenario's steps in order, waiting each step's delay before it, and logs one line per
// step to standard output: "step N/M: <label>  created_at[...]", and "done: <count> steps published"
// at the end. Completes with false when a publication failed (the error is printed).
QCoro::Task<bool> play(const Scenario& scenario, ContextPublisher& publisher, PlayOptions options);

} // namespace simulator

/*
 * Plays a scenario against guest displays: it waits out a step's delay, stamps the context with a
 * time and sends it to the queue of each display. play drives the loop and calls the optional
 * hooks around ContextPublisher::publish, which wraps the context with contextMessage. The
 * publisher remembers its last time stamp, so one publisher has to serve the whole run for the
 * stamps to keep rising.
 */
#include "simulator/player.h"

#include <QCoroTimer>
#include <QUuid>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace simulator {

QString displayQueue(const QString& displayTerminalId) {
    return displayTerminalId + QLatin1Char('-') + QLatin1String(displayComponent);
}

// The identifier is new on each call, so one context sent to two displays travels as two separate
// tasks.
Json contextMessage(const QString& displayTerminalId, const Json& context, const QDateTime& createdAt) {
    return {{"method", "create_task"},
            {"data",
             {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
              {"terminal_id", displayTerminalId.toStdString()},
              {"component_key", displayComponent},
              {"relative_expiration", 60},
              {"method", "gs_update_context"},
              {"payload", context},
              {"created_at", createdAt.toString(Qt::ISODateWithMs).toStdString()}}}};
}

ContextPublisher::ContextPublisher(BrokerLink& broker, QString posTerminalId)
    : broker_(broker)
    , posTerminalId_(std::move(posTerminalId)) {}

QString ContextPublisher::publish(const QStringList& displayTerminalIds, Json context) {
    if (!posTerminalId_.isEmpty())
        context["terminalId"] = posTerminalId_.toStdString();
    // Two contexts in the same millisecond must still be apart.
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    // Also covers a clock that was set back: with a last stamp of .005 and a clock at .003, the
    // new stamp is .006.
    if (last_.isValid() && createdAt <= last_)
        createdAt = last_.addMSecs(1);
    last_ = createdAt;
    for (const QString& display : displayTerminalIds) {
        const Json message = contextMessage(display, context, createdAt);
        broker_.publish(displayQueue(display), QByteArray::fromStdString(message.dump()));
    }
    return createdAt.toString(Qt::ISODateWithMs);
}

// The coroutine keeps references to the scenario and the publisher, so both must outlive the task.
// The options are its own copy.
QCoro::Task<bool> play(const Scenario& scenario, ContextPublisher& publisher, PlayOptions options) {
    const int total = static_cast<int>(scenario.steps.size());
    int published = 0;
    for (int loop = 1; options.loops == 0 || loop <= options.loops; ++loop) {
        if (options.loops != 1) {
            std::printf("loop %d%s\n", loop,
                        options.loops == 0 ? ""
                                           : QStringLiteral("/%1").arg(options.loops).toUtf8().constData());
            std::fflush(stdout);
        }
        for (int index = 0; index < total; ++index) {
            const Step& step = scenario.steps[static_cast<std::size_t>(index)];
            // The speed divides, so it must not be zero. A delay of 3000 at speed 2 waits 1500 ms;
            // one that rounds to 0 skips the timer.
            const auto delay = std::chrono::milliseconds(std::llround(step.delayMs / options.speed));
            if (delay.count() > 0) {
                QCoro::Task<> wait = QCoro::sleepFor(delay);
                co_await wait;
            }
            if (options.beforeStep)
                options.beforeStep(step);
            // Without a displays hook the list is empty: nothing is sent, yet the step is logged
            // and counted.
            const QStringList displays = options.displays ? options.displays() : QStringList();
            QString createdAt;
            try {
                createdAt = publisher.publish(displays, step.context);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "step %d/%d: %s\n", index + 1, total, error.what());
                co_return false;
            }
            std::printf("step %d/%d: %s  created_at[%s]\n", index + 1, total, step.label.toUtf8().constData(),
                        createdAt.toUtf8().constData());
            std::fflush(stdout);
            ++published;
            if (options.afterStep) {
                QCoro::Task<> after = options.afterStep(index, step);
                co_await after;
            }
        }
    }
    std::printf("done: %d steps published\n", published);
    std::fflush(stdout);
    co_return true;
}

} // namespace simulator

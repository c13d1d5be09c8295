/*
 * Sets up one registered ServiceTerminals per test, with the clock, device service, config and
 * backend answers it works from. SetUp runs the base fixture first, fills the backend and only
 * then creates and initialises the session. Tests call pair() to supply the payload that
 * subscribing needs, steer the broker through references into the intake, and read the request
 * counters. waitUntil serves work that goes on in the event loop after a call has returned.
 */
#pragma once

#include "app/models/payload.h"
#include "app/services/service_app_context.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/services/stand_in_broker_intake.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// The terminal session against the fake backend, on a manual clock, with a stand-in broker intake
// whose start can fail and whose connected state the test sets.
class TerminalsFixture : public BackendFixture {
protected:
    // The log test searches for this text and for remotePin, so neither may occur in ordinary log
    // lines.
    static constexpr const char* brokerPassword = "broker-Secret-7Q";
    static constexpr const char* remotePin = "PIN-4821";
    // Used while neither the connect answer nor a later update gives a PIN; SetUp puts it into the
    // config.
    static constexpr const char* fallbackPin = "1357";

    void SetUp() override {
        BackendFixture::SetUp();
        if (HasFatalFailure())
            return;
        auto& registry = ServiceRegistry::instance();
        clock = std::make_shared<ToolsClockManual>();
        // Registers the same object the tests hold, so advancing clock moves the time the session
        // sees.
        registry.registerSingleton<ToolsClock>(clock);
        registry.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
        config->setValue(QStringLiteral("settings_pin"), QString::fromLatin1(fallbackPin));
        backend.rabbitConfig = {{"user", "display"},
                                {"password", brokerPassword},
                                {"vhost", "/"},
                                {"host", "127.0.0.1"},
                                {"port", "5672"}};
        // A session of 10 minutes gives a resubscribe threshold of 8: three quarters is 7.5,
        // rounded up. Tests that need the default of 180 replace this before connecting.
        backend.terminalConfig = {{"data", {{"session_timeout_minutes", 10}, {"settings_pin", remotePin}}}};
        backend.context = {
            {"terminalId", "T-1"}, {"currentIikoScreen", "OrderScreen"}, {"orderOpened", true}};
        terminals = std::make_shared<ServiceTerminals>(intake);
        registry.registerSingleton<ServiceTerminals>(terminals);
        // Runs last, when the registry, config and backend are all in place.
        terminals->init();
    }

    // Tests depend on these values: POS-7 and iiko-plugin form the path of a subscribe, and the
    // empty address must not turn into a connect attribute.
    static nlohmann::ordered_json payloadJson() {
        return {
            {"seconds_left", 100},
            {"payload",
             {{"connection", {{"terminal_id", "POS-7"}, {"component_name", "iiko-plugin"}}},
              {"terminal_info",
               {{"terminal", {{"id", "t1"}, {"name", "Касса 1"}}},
                {"terminal_group", {{"id", "g1"}, {"name", "Зал"}}},
                {"restaurant", {{"name", "Ресторан"}, {"company_name", "ООО Ромашка"}, {"address", ""}}}}}}}};
    }
    void pair() { di<ServicePayloads>()->setData(RootPayload::fromJson(payloadJson())); }

    // Makes the link deliver contexts: connect answer held, broker connected, a context received.
    void makeOperational() {
        // Sets the broker flag and the context but makes no connect, so the caller must have
        // awaited sendConnect before.
        rabbitConnected = true;
        di<ServiceAppContext>()->setContext(AppContext::fromJson(backend.context));
    }

    qsizetype connects() const { return backend.requestsTo("PUT", "/connect").size(); }
    // Told apart by task method, since pings and subscribes are both posted to paths ending in
    // /tasks.
    qsizetype subscribes() const { return backend.taskIds(QStringLiteral("guest_screen_subscribe")).size(); }
    qsizetype pings() const { return backend.taskIds(QStringLiteral("guest_screen_ping")).size(); }

    // Lets the event loop run until the condition holds or a generous bound passes.
    static bool waitUntil(const std::function<bool()>& condition) {
        // Measures real time, not the manual clock: up to 20 seconds, in slices of at most 20 ms.
        QElapsedTimer bound;
        bound.start();
        while (!condition() && bound.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asks once more, so the result reflects the state at return even when the bound ended the
        // loop.
        return condition();
    }

    std::shared_ptr<ToolsClockManual> clock;
    // Must stay declared above the references below, which bind to its fields during construction,
    // and must not be replaced later, or they would no longer refer to the intake in use.
    std::shared_ptr<StandInBrokerIntake> intake = std::make_shared<StandInBrokerIntake>();
    std::shared_ptr<ServiceTerminals> terminals;
    // The stand-in's record, under the names the tests read.
    int& listenStarts = intake->starts;
    int& reconnectPreparations = intake->reconnectPreparations;
    QString& listenedHost = intake->listenedHost;
    bool& rabbitConnected = intake->connected;
    std::function<void()>& onStartListen = intake->onStart;
};

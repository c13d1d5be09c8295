// Feeds raw broker message bodies to the display's message handler, ServiceRabbit::onMessage, as
// the consumer hands them over: decoding, addressing, ordering by created_at, the log lines of
// accepted and refused messages, the decode-error report and the applied context. The display is
// paired with the terminal the seed messages name, so that well-formed seeds reach the screen's
// context and mutations of them explore what lies behind each check.
#include "app/models/payload.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_rabbit.h"
#include "app/services/service_terminals.h"
#include "fuzz_common.h"
#include "startup/di.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/tools_storage.h"

#include <QCoroTask>
#include <memory>

namespace {

// The display and the POS terminal of the seed messages.
constexpr const char* kTerminal = "7d3f1c2a-5b8e-4f61-9a0d-2c4e6b8a1f30";

void pairDisplay() {
    static const bool paired = [] {
        // Storage and the log file go to a private folder, never to the user's own.
        qputenv("GUEST_SCREEN_DATA_DIR", FuzzCommon::scratchDir().toUtf8());
        qputenv("HOME", FuzzCommon::scratchDir().toUtf8());
        FuzzCommon::ensureCoreApplication();
        QCoro::waitFor(setupDI());
        QCoro::waitFor(AppSupport::init());
        // Reports stay in the process: a decode error is reported on every refused body.
        ServiceRegistry::instance().registerSingleton<ErrorReporter>(std::make_shared<ErrorReporterNoop>());
        di<ToolsStorage>()->putString(ServiceTerminals::keyTerminalId, QString::fromLatin1(kTerminal));
        di<ServiceTerminals>()->init();
        di<ServicePayloads>()->setData(RootPayload::fromJson(
            {{"seconds_left", 60},
             {"payload",
              {{"connection", {{"terminal_id", kTerminal}, {"component_name", "guest-screen-app"}}},
               {"terminal_info",
                {{"terminal", {{"id", "t"}, {"name", "n"}}},
                 {"terminal_group", {{"id", "g"}, {"name", "n"}}},
                 {"restaurant", {{"name", "r"}, {"company_name", "c"}, {"address", "a"}}}}}}}}));
        return true;
    }();
    (void)paired;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pairDisplay();
    // A fresh intake for each body: the previous body's created_at must not hide the next.
    ServiceRabbit rabbit;
    rabbit.attachSession(di<ServiceTerminals>()->brokerSession());
    const QByteArray body = FuzzCommon::bytes(data, size);
    rabbit.onMessage(body);
    // Again as the first of a burst, then the burst's end: the same body is now judged against
    // its own created_at.
    rabbit.onMessage(body, true);
    rabbit.showPendingContext();
    di<ServiceAppContext>()->clear();
    return 0;
}

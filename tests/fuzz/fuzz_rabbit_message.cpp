// Feeds raw broker message bodies through JsonExact::parse, RabbitMessage::fromJson (with the
// order context inside) and back through toJson/dump, as the display's message handler does.
#include "app/models/app_context.h"
#include "app/models/json_fields.h"
#include "app/models/rabbit.h"
#include "fuzz_common.h"
#include "support/tools/json_exact.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureCoreApplication();
    nlohmann::ordered_json json;
    try {
        json = JsonExact::parse(FuzzCommon::text(data, size));
    } catch (const JsonExact::ParseError&) {
        return 0;
    }
    try {
        const RabbitMessage message = RabbitMessage::fromJson(json);
        (void)message.isGsUpdateContext();
        if (const auto* task = message.task()) {
            (void)task->payload.isPaymentScreen();
            (void)task->createdAt;
        }
        // The log line of an accepted message writes the decoded record back.
        (void)JsonExact::dump(message.toJson());
    } catch (const JsonFields::DecodeError&) {
    } catch (const AppContextDecodeError&) {
    }
    return 0;
}

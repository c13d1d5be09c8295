// Feeds order context documents (the payload of a context message, or a task's result) through
// JsonExact::parse and AppContext::fromJson, then writes the record back with toJson/dump.
#include "app/models/app_context.h"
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
        const AppContext context = AppContext::fromJson(json);
        const std::string written = JsonExact::dump(context.toJson());
        // What was written must read back: the context is persisted and re-sent in that form.
        const AppContext again = AppContext::fromJson(JsonExact::parse(written));
        if (JsonExact::dump(again.toJson()) != written)
            __builtin_trap();
    } catch (const DecodeError&) {
    }
    return 0;
}

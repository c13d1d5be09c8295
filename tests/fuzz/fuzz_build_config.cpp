// Feeds brand build configuration documents through JsonExact::parsePlain, the credential mask of
// the log line, BuildConfig::fromJson and the design rebuild; the same document also as a design.
#include "app/libs/zorvan_core/models/build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "fuzz_common.h"
#include "support/app/service_registry.h"
#include "support/tools/decode_error.h"
#include "support/tools/json_exact.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureGuiApplication();
    FuzzCommon::ensureBrandServices();
    // Invalid UTF-8 turns into replacement characters here, so the parser below gets well-formed
    // UTF-8 whatever the input bytes were.
    const QString text = QString::fromUtf8(FuzzCommon::bytes(data, size));
    (void)ServiceZorvanBuildConfig::maskCredentials(text);

    nlohmann::ordered_json json;
    try {
        json = JsonExact::parsePlain(text.toStdString());
    } catch (const JsonExact::ParseError&) {
        return 0;
    }
    // Arrays, strings, numbers and null are valid JSON but stop here; only an object goes on to
    // the two decoders.
    if (!json.is_object())
        return 0;
    try {
        const BuildConfig config = BuildConfig::fromJson(json);
        (void)ServiceZorvanBuildConfig::maskCredentials(QString::fromStdString(config.toJson().dump()));
        // Reached only when fromJson did not throw, so a refused document never replaces the
        // configuration set by an earlier input.
        di<ServiceZorvanBuildConfig>()->setBuildConfig(config);
    } catch (const DecodeError&) {
    }
    // A try block of its own: a document refused as a build configuration is still decoded as a
    // design.
    try {
        const DesignConfig design = DesignConfig::fromJson(json);
        const auto service = di<ServiceZorvanDesign>();
        (void)service->createDesignConfig(design).toJson();
        (void)service->isDefaultUpperCase();
    } catch (const DecodeError&) {
    }
    return 0;
}

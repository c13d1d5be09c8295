/*
 * Mirrors the pairing payload between memory and one storage key as JSON text: init reads back
 * what setData wrote.
 */
#include "app/services/service_payloads.h"
#include "support/tools/json_exact.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_storage.h"

void ServicePayloads::init() {
    const auto stored = di<ToolsStorage>()->getStringNullable(keyPayload);
    if (!stored)
        return;
    try {
        // Assigned only after parsing and decoding succeed, so a throw from either leaves data_ as
        // it was.
        data_ = RootPayload::fromJson(JsonExact::parsePlain(stored->toStdString()));
    } catch (const std::exception& error) {
        logE("Stored payload cannot be read, the display starts unpaired", error);
    }
}

void ServicePayloads::setData(const std::optional<RootPayload>& data) {
    logI("Вызван " + (data ? QString::fromStdString(data->toJson().dump()) : QStringLiteral("null")));
    data_ = data;
    auto storage = di<ToolsStorage>();
    // Without a payload the key is removed, so a later init finds nothing and returns early.
    if (data)
        storage->putString(keyPayload, QString::fromStdString(data->toJson().dump()));
    else
        storage->remove(keyPayload);
}

// Feeds backend answer bodies through JsonExact::parse and every answer decoder (connect, task,
// pairing payload, token, remote settings) and through the error-body mapper, as text and as JSON.
#include "app/api/request_exception_mapper.h"
#include "app/models/app_context.h"
#include "app/models/auth_data.h"
#include "app/models/connect.h"
#include "app/models/payload.h"
#include "app/models/tasks.h"
#include "fuzz_common.h"
#include "support/tools/decode_error.h"
#include "support/tools/json_exact.h"

namespace {
template <class Decode> void decodeQuietly(Decode decode) {
    try {
        decode();
    } catch (const DecodeError&) {
    }
}

void mapError(const nlohmann::ordered_json& body) {
    HttpResponse response;
    response.statusCode = 400;
    response.data = body;
    const RequestException error = RequestExceptionMapper().instanceException(response);
    (void)error.what();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureCoreApplication();
    const std::string body = FuzzCommon::text(data, size);
    // A body without a JSON content type reaches the mapper as text (valid UTF-8, as Qt reads it).
    mapError(QString::fromUtf8(FuzzCommon::bytes(data, size)).toStdString());

    nlohmann::ordered_json json;
    try {
        json = JsonExact::parse(body);
    } catch (const JsonExact::ParseError&) {
        return 0;
    }
    mapError(json);
    if (!json.is_object())
        return 0;
    decodeQuietly([&] {
        const ConnectResponse answer = ConnectResponse::fromJson(json);
        // Persisted whole and read back at the next start.
        (void)ConnectResponse::fromJson(JsonExact::parse(JsonExact::dump(answer.toJson())));
    });
    decodeQuietly([&] {
        const TaskResponse answer = TaskResponse::fromJson(json);
        (void)JsonExact::dump(answer.toJson());
        if (answer.result && !answer.result->is_null())
            (void)AppContext::fromJson(*answer.result);
    });
    decodeQuietly([&] { (void)JsonExact::dump(TaskData::fromJson(json).toJson()); });
    decodeQuietly([&] { (void)JsonExact::dump(TerminalConfig::fromJson(json).toJson()); });
    decodeQuietly([&] {
        const RootPayload payload = RootPayload::fromJson(json);
        (void)RootPayload::fromJson(payload.toJson());
    });
    decodeQuietly([&] {
        const AuthData auth = AuthData::fromJson(json);
        (void)JsonExact::dump(auth.toJsonWithoutTokens());
    });
    return 0;
}

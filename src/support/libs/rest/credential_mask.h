#pragma once

#include "support/libs/rest/http_headers.h"

#include <nlohmann/json.hpp>

// Keeps credentials out of request logs and reports: the Authorization and X-Figma-Token headers and
// the body fields "password", "access_token" and "refresh_token" are written as the credential
// placeholder.
namespace CredentialMask {

bool isSecretField(const std::string& key);
bool isSecretHeader(const QString& name);

// A copy with every secret field, at any depth, replaced.
nlohmann::ordered_json maskJson(const nlohmann::ordered_json& value);
// Secret fields inside a text that holds JSON or form fields but was not decoded as such.
QString maskText(const QString& text);
// "{name: value, ...}" with secret header values replaced.
QString headersText(const HttpHeaders& headers);

} // namespace CredentialMask

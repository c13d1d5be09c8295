/*
 * Seeds a text map with the default of each known key, which later setValue calls overwrite one by
 * one.
 */
#include "configs/config.h"

// Built on the first call and shared afterwards. The accessors look values up by these same names,
// so renaming an entry here alone makes its accessor return an empty text.
const std::vector<Config::Key>& Config::keys() {
    static const std::vector<Key> list = {
        {"terminals_url", Kind::Url, ""},
        {"payloads_url", Kind::Url, ""},
        {"auth_url", Kind::Url, ""},
        {"auth_realm", Kind::Text, "master"},
        {"auth_client_id", Kind::Text, ""},
        {"service_account_user", Kind::Text, "guest-screen-app"},
        {"service_account_password", Kind::Secret, ""},
        {"error_reporting_dsn", Kind::Secret, ""},
        {"loki_url", Kind::Url, ""},
        {"loki_user", Kind::Text, ""},
        {"loki_password", Kind::Secret, ""},
        {"loki_tenant", Kind::Text, "guest-screen"},
        {"figma_token", Kind::Secret, ""},
        {"figma_api_url", Kind::Url, ""},
        {"dev_config_url", Kind::Url, ""},
        {"dev_config_key", Kind::Secret, ""},
        {"dev_server_url", Kind::Url, ""},
        {"settings_pin", Kind::Secret, ""},
        {"screen", Kind::TextOrNumber, ""},
    };
    return list;
}

Config::Config() {
    for (const auto& key : keys())
        values_[QString::fromLatin1(key.name)] = QString::fromUtf8(key.defaultValue);
}

// An unknown key gives an empty text, just like a known key whose value is empty, so callers
// cannot tell the two apart.
QString Config::value(const QString& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? QString() : it->second;
}

void Config::setValue(const QString& key, const QString& value) {
    values_[key] = value;
}

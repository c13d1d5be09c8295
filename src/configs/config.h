#pragma once

#include <QString>
#include <QStringList>
#include <map>

// Settings of the installation: service addresses, identity realm and service account, log server,
// error reporting, design tool and development configuration. Every service constructor may read
// it; secrets among the values are never logged.
class Config {
public:
    // TextOrNumber: a text, or a whole number taken as its text.
    enum class Kind { Url, Text, TextOrNumber, Secret };
    struct Key {
        const char* name;
        Kind kind;
        const char* defaultValue;
    };

    // Every setting the display knows, with its kind and the value used when the file lacks it.
    static const std::vector<Key>& keys();

    Config();
    virtual ~Config() = default;

    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);

    QString terminalsUrl() const { return value("terminals_url"); }
    QString payloadsUrl() const { return value("payloads_url"); }
    QString authUrl() const { return value("auth_url"); }
    QString authRealm() const { return value("auth_realm"); }
    QString authClientId() const { return value("auth_client_id"); }
    QString serviceAccountUser() const { return value("service_account_user"); }
    QString serviceAccountPassword() const { return value("service_account_password"); }
    QString errorReportingDsn() const { return value("error_reporting_dsn"); }
    QString lokiUrl() const { return value("loki_url"); }
    QString lokiUser() const { return value("loki_user"); }
    QString lokiPassword() const { return value("loki_password"); }
    QString lokiTenant() const { return value("loki_tenant"); }
    QString figmaToken() const { return value("figma_token"); }
    QString figmaApiUrl() const { return value("figma_api_url"); }
    QString devConfigUrl() const { return value("dev_config_url"); }
    QString devConfigKey() const { return value("dev_config_key"); }
    QString devServerUrl() const { return value("dev_server_url"); }
    QString settingsPin() const { return value("settings_pin"); }
    // The screen the display opens on: a name as the system reports it, or a number counted from
    // 1 in the system's order; empty for the first screen other than the primary one.
    QString screen() const { return value("screen"); }

    // What was wrong with the settings file; logged once the logger runs (it does not exist yet
    // when the settings are read).
    const QStringList& problems() const { return problems_; }

protected:
    void addProblem(const QString& problem) { problems_ << problem; }

private:
    std::map<QString, QString> values_;
    QStringList problems_;
};

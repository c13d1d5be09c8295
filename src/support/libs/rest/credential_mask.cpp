/*
 * Replaces credentials by a placeholder in JSON trees, plain text and header lists. maskJson walks
 * decoded data and hands its strings to maskText, which searches by pattern. The secret names
 * appear in isSecretField, in both field patterns and in maskText's early check, so a new name has
 * to be covered in all of them.
 */
#include "support/libs/rest/credential_mask.h"

#include "support/libs/logger/logger_tools.h"

#include <QRegularExpression>

namespace CredentialMask {

bool isSecretField(const std::string& key) {
    // The connect answer carries the broker password and the settings PIN.
    return key == "password" || key == "access_token" || key == "refresh_token" || key == "settings_pin";
}

// HTTP header names are case-insensitive, so the comparison is too.
bool isSecretHeader(const QString& name) {
    return name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("X-Figma-Token"), Qt::CaseInsensitive) == 0;
}

nlohmann::ordered_json maskJson(const nlohmann::ordered_json& value) {
    if (value.is_object()) {
        nlohmann::ordered_json masked = nlohmann::ordered_json::object();
        // A secret field is replaced whole, whatever its type, so an object under such a key is
        // not descended into.
        for (const auto& [key, item] : value.items())
            masked[key] = isSecretField(key)
                              ? nlohmann::ordered_json(LoggerTools::credentialPlaceholder.toStdString())
                              : maskJson(item);
        return masked;
    }
    if (value.is_array()) {
        nlohmann::ordered_json masked = nlohmann::ordered_json::array();
        for (const auto& item : value)
            masked.push_back(maskJson(item));
        return masked;
    }
    // A string may itself hold serialized JSON or form data, which the key check cannot see.
    if (value.is_string())
        return maskText(QString::fromStdString(value.get<std::string>())).toStdString();
    return value;
}

QString maskText(const QString& text) {
    // The value part steps over escaped quotes, so a quote inside a password does not end the
    // match early.
    static const QRegularExpression jsonField(QStringLiteral(
        R"re(("(?:password|access_token|refresh_token|settings_pin)"\s*:\s*)"(?:[^"\\]|\\.)*")re"));
    static const QRegularExpression formField(
        QStringLiteral(R"re((^|[&?\s])(password|access_token|refresh_token|settings_pin)=[^&\s]*)re"));
    static const QRegularExpression bearer(QStringLiteral(R"re((Bearer\s+)[A-Za-z0-9\-._~+/]+=*)re"));
    // Skips the three replacements for text without a trigger word; "token" covers both token
    // fields.
    if (!text.contains(QLatin1String("password")) && !text.contains(QLatin1String("token")) &&
        !text.contains(QLatin1String("Bearer")) && !text.contains(QLatin1String("settings_pin")))
        return text;
    QString masked = text;
    const QString placeholder = LoggerTools::credentialPlaceholder;
    masked.replace(jsonField, QStringLiteral("\\1\"") + placeholder + '"');
    // The separator and the name are put back, so "a=1&password=x" keeps everything but the x.
    masked.replace(formField, QStringLiteral("\\1\\2=") + placeholder);
    masked.replace(bearer, QStringLiteral("\\1") + placeholder);
    return masked;
}

QString headersText(const HttpHeaders& headers) {
    QStringList parts;
    for (const auto& [name, value] : headers.entries())
        parts << name + QStringLiteral(": ") +
                     (isSecretHeader(name) ? LoggerTools::credentialPlaceholder : value);
    return '{' + parts.join(QStringLiteral(", ")) + '}';
}

} // namespace CredentialMask

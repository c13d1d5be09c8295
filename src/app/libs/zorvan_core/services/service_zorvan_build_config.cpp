/*
 * Loads the build configuration, keeps it and tells the design service about each new one. Outside
 * development mode init() first tries the local document; if that fails, or in development mode,
 * it asks the configuration server, and if that fails too it falls back to a small built-in
 * configuration. Each of these paths ends in setBuildConfig(), which must have run before
 * getBuildConfig() is called. The server address and secret are process-wide values, taken from
 * Config on first use unless they were set before.
 */
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "support/tools/json_exact.h"

#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/fonts_loader.h"
#include "app/libs/zorvan_core/tools/zorvan_toolkit.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log_level.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/logger_tools.h"
#include "support/libs/rest/plain_http.h"
#include "support/tools/asset_bundle.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {
// The document's lines go straight to the registered logger, without a caller tag.
void logLine(const QString& message, const LogError& error = {}) {
    // Without a registered logger the line is dropped, so loading does not depend on logging being
    // set up.
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Logger>())
        return;
    registry.get<Logger>()->log(LogLevel::info, LoggerTools::modifyLogMessage(message), error);
}

// Takes a pointer to a Config getter, so each setting is read the same way; with no Config
// registered the result is an empty string.
QString configValue(QString (Config::*getter)() const) {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<Config>() ? (registry.get<Config>().get()->*getter)() : QString();
}

// An unset value means "not read yet", which is different from an address deliberately set to an
// empty string.
std::optional<QString>& debugUrlValue() {
    static std::optional<QString> value;
    return value;
}

std::optional<QString>& debugSecretValue() {
    static std::optional<QString> value;
    return value;
}

// A non-empty documentFile takes the place of the bundled asset. A file that cannot be opened
// gives nothing, which the caller turns into an error.
std::optional<QByteArray> readDocument() {
    if (ServiceZorvanBuildConfig::documentFile.isEmpty())
        return AssetBundle::load(ServiceZorvanBuildConfig::assetKey);
    QFile file(ServiceZorvanBuildConfig::documentFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The exception is rethrown because that is how its type can be examined through an exception_ptr.
// Only an AppBuilderException with a non-empty stack trace gives a line; everything else gives
// "unknown".
QString firstStackLine(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppBuilderException& e) {
        if (e.stackTrace() && !e.stackTrace()->isEmpty())
            return e.stackTrace()->section(QLatin1Char('\n'), 0, 0);
    } catch (...) {
    }
    return QString::fromUtf8("unknown");
}
} // namespace

// The first read stores the value from Config, so later changes there go unnoticed until
// restoreDebugSettings() is called.
QString ServiceZorvanBuildConfig::debugUrl() {
    if (!debugUrlValue())
        debugUrlValue() = configValue(&Config::devConfigUrl);
    return *debugUrlValue();
}

QString ServiceZorvanBuildConfig::debugSecret() {
    if (!debugSecretValue())
        debugSecretValue() = configValue(&Config::devConfigKey);
    return *debugSecretValue();
}

void ServiceZorvanBuildConfig::setDebugUrl(const QString& url) {
    debugUrlValue() = url;
}

void ServiceZorvanBuildConfig::setDebugSecret(const QString& secret) {
    debugSecretValue() = secret;
}

// Clears both values instead of filling them in; the next read of each takes it from Config again.
void ServiceZorvanBuildConfig::restoreDebugSettings() {
    debugUrlValue().reset();
    debugSecretValue().reset();
}

// Built once, on first use, with one localization and one brand. The server address is therefore
// the one Config gave at that moment.
const BuildConfig& ServiceZorvanBuildConfig::debugConfig() {
    static const BuildConfig config = [] {
        BuildConfig document;
        document.generalConfig.deepLinkSchema = QString::fromUtf8("zorvan://");
        document.generalConfig.designConfig.codeType = QString::fromUtf8("qr");
        Localization localization;
        localization.serverUrl = configValue(&Config::devServerUrl);
        Brand brand;
        brand.name = QString::fromUtf8("alpha");
        localization.brands << brand;
        document.localizations << localization;
        return document;
    }();
    return config;
}

// A false result from initFromFile() is not final: control falls through to initDev(), which is
// also the direct path in development mode.
QCoro::Task<> ServiceZorvanBuildConfig::init() {
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.init] вызван"));
    if (!isDevConfig) {
        logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.init] релизный режим"));
        const bool fromFile = co_await initFromFile();
        if (fromFile)
            co_return;
    }
    co_await initDev();
}

// Any std::exception, whether from reading, decoding, parsing or applying the document, is logged
// and becomes false, so init() can go on to the server.
QCoro::Task<bool> ServiceZorvanBuildConfig::initFromFile() {
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.initFromFile] вызван"));
    try {
        const auto bytes = readDocument();
        if (!bytes)
            throw std::runtime_error("asset not found: " +
                                     (documentFile.isEmpty() ? assetKey : documentFile).toStdString());
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(*bytes);
        // Decoding takes place when the result is assigned to the QString, so the error flag says
        // something only after that line.
        if (decoder.hasError())
            throw std::runtime_error("asset is not UTF-8: " + assetKey.toStdString());
        // Logged before parsing, so that the text is on record even when it turns out not to be
        // valid JSON.
        logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.initFromFile] текст файла[") +
                maskCredentials(text) + QLatin1Char(']'));
        const Json json = JsonExact::parsePlain(text.toStdString());
        if (!json.is_object())
            throw std::runtime_error("the build configuration is not a JSON object");
        setBuildConfig(BuildConfig::fromJson(json));
        logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.initFromFile] завершен"));
        co_return true;
    } catch (const std::exception& error) {
        logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.initFromFile] Ошибка"), error);
    }
    co_return false;
}

// An exception on the way from the server does not leave this method; the built-in configuration
// is applied instead.
QCoro::Task<> ServiceZorvanBuildConfig::initDev() {
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.initDev] вызван"));
    std::exception_ptr failure;
    try {
        co_await _initFromBackEnd();
    } catch (...) {
        // Keeping the exception pointer lets the failure be described and logged after the handler
        // has ended.
        failure = std::current_exception();
    }
    if (failure) {
        logLine(
            QString::fromUtf8(
                "[ServiceZorvanBuildConfig.initDev] Ошибка загрузки, подстановка тестового конфига (in ") +
                firstStackLine(failure) + QLatin1Char(')'),
            LogError(failure));
        setBuildConfig(debugConfig());
    }
}

QCoro::Task<> ServiceZorvanBuildConfig::_initFromBackEnd() {
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig._initFromBackEnd] вызван"));
    // Arguments live in named locals: GCC mishandles temporaries of an awaited call that throws.
    const QString secret = debugSecret();
    const QString url = debugUrl();
    const BuildConfig config = co_await fetchFromBackEnd(secret, url);
    // The configuration takes effect before the fonts are loaded, so the design service is told
    // without waiting for them. An exception from the font step still reaches initDev(), which
    // then applies the built-in configuration over this one.
    setBuildConfig(config);
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig._initFromBackEnd] Загрузка шрифтов"));
    co_await setupFonts(secret, url);
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig._initFromBackEnd] завершен"));
}

// The parameters are taken by value because a coroutine can outlive the caller's arguments while
// it is suspended.
QCoro::Task<Json> ServiceZorvanBuildConfig::fetchDocument(QString secret, QString address) {
    // A plain HTTP address is upgraded instead of rejected. The check below then turns away what
    // is still not HTTPS, including an empty address or one without a host.
    address.replace(QString::fromUtf8("http://"), QString::fromUtf8("https://"));
    const QUrl url(address);
    if (!url.isValid() || url.scheme() != QString::fromUtf8("https") || url.host().isEmpty())
        throw std::runtime_error("no usable configuration server address");
    // Built outside the await: GCC cannot keep an initializer list in a coroutine frame.
    QMap<QString, QString> headers;
    headers.insert(QString::fromUtf8("Authorization"), secret);
    const PlainHttp::GetResult response = co_await PlainHttp::get(url, headers);
    // Only 200 to 299 count as success; a 304 or 404 becomes an exception with its code and
    // reason.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw std::runtime_error(QString::fromUtf8("configuration server answered %1 %2")
                                     .arg(response.statusCode)
                                     .arg(response.reasonPhrase)
                                     .toStdString());
    co_return JsonExact::parsePlain(response.body.toStdString());
}

QCoro::Task<BuildConfig> ServiceZorvanBuildConfig::fetchFromBackEnd(QString secret, QString address) {
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.fetchFromBackEnd] вызван"));
    const Json body = co_await fetchDocument(secret, address);
    // Written before the type check, so an answer that is a list or a bare value can still be seen
    // in the log.
    logLine(QString::fromUtf8("[ServiceZorvanBuildConfig.fetchFromBackEnd] ответ[") +
            maskCredentials(QString::fromStdString(body.dump())) + QLatin1Char(']'));
    if (!body.is_object())
        throw std::runtime_error("the configuration server's answer is not a JSON object");
    co_return BuildConfig::fromJson(body);
}

// Fetches the document again and hands over the raw JSON, because the loader works on that and not
// on a BuildConfig.
QCoro::Task<> ServiceZorvanBuildConfig::setupFonts(QString secret, QString address) {
    const Json body = co_await fetchDocument(secret, address);
    // Relative font links are fetched from the configuration server itself, over HTTPS.
    const QUrl server(debugUrl().replace(QString::fromUtf8("http://"), QString::fromUtf8("https://")));
    // Leaves scheme, host and port, the base for links that carry no server of their own.
    const QString origin =
        server.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    co_await FontsLoader::download(origin, body);
}

// Throws std::logic_error when nothing has been loaded yet, which points to a wrong order of calls
// and not to bad data.
const BuildConfig& ServiceZorvanBuildConfig::getBuildConfig() const {
    if (!buildConfig_)
        throw std::logic_error("the build configuration is read before it was loaded");
    return *buildConfig_;
}

// The value is stored before the design service is notified, so a getBuildConfig() call made
// during that update already sees the new configuration.
void ServiceZorvanBuildConfig::setBuildConfig(const BuildConfig& config) {
    buildConfig_ = config;
    di<ServiceZorvanDesign>()->onBuildConfigUpdate();
}

// Works on the text and not on parsed JSON, so it also handles a document that does not parse.
// Only the values of the listed keys are replaced.
QString ServiceZorvanBuildConfig::maskCredentials(const QString& documentText) {
    // The first group keeps the key, colon and spacing. The second takes either a quoted string,
    // stepping over escaped quotes inside it, or a bare value up to a comma, bracket, brace or
    // space.
    static const QRegularExpression pattern(QString::fromUtf8(
        "(\"(?:click_house_password|api_key|yandex_web_api_key|intercom_ios_api_key|"
        "intercom_android_api_key|app_metrica_key)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)"));
    QString masked = documentText;
    // The replacement is always quoted, so a null or a number under one of these keys also appears
    // as a string in the log.
    masked.replace(pattern,
                   QString::fromUtf8("\\1\"") + LoggerTools::credentialPlaceholder + QString::fromUtf8("\""));
    return masked;
}

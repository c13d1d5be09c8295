#pragma once

#include "app/libs/zorvan_core/models/build_config.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Obtains the brand build configuration: the packaged "assets/build_config.json", or on the
// development path the configuration server (with the brand fonts), falling back to a small
// built-in document. Every document applied rebuilds the design at once.
class ServiceZorvanBuildConfig {
public:
    static inline const QString assetKey = QStringLiteral("assets/build_config.json");
    // A document file read in place of the packaged one (the preview tool); empty by default.
    static inline QString documentFile;

    // Development path settings, shared by the whole process. The address and key start from the
    // installation's settings ("dev_config_url", "dev_config_key"); the debug screen may change them.
    static QString debugUrl();
    static QString debugSecret();
    static void setDebugUrl(const QString& url);
    static void setDebugSecret(const QString& secret);
    // Back to the installation's values.
    static void restoreDebugSettings();
    // Set while the document in force came from the configuration server.
    static inline bool isDevConfig = false;
    // The built-in test document used when the development path fails.
    static const BuildConfig& debugConfig();

    QCoro::Task<> init();
    QCoro::Task<bool> initFromFile();
    QCoro::Task<> initDev();
    QCoro::Task<> _initFromBackEnd();
    QCoro::Task<BuildConfig> fetchFromBackEnd(QString secret, QString address);
    QCoro::Task<> setupFonts(QString secret, QString address);

    // Throws std::logic_error before the first document was applied.
    const BuildConfig& getBuildConfig() const;
    bool hasBuildConfig() const { return buildConfig_.has_value(); }
    // Stores the document and rebuilds the design; posts no event.
    void setBuildConfig(const BuildConfig& config);

    // The document's text with the values of its credential keys replaced by the placeholder.
    static QString maskCredentials(const QString& documentText);

private:
    // One GET of the document; its decoded JSON object.
    static QCoro::Task<nlohmann::ordered_json> fetchDocument(QString secret, QString address);

    std::optional<BuildConfig> buildConfig_;
};

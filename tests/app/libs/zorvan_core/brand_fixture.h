/*
 * Sets up the surroundings for brand tests and undoes them afterwards. SetUp starts the base
 * fixture before adding the brand services, and TearDown clears the brand settings before the base
 * fixture shuts down. Much of that state is static, so a value left behind would reach the next
 * test in the process. Tests write their assets first, then apply a configuration, then call the
 * service.
 */
#pragma once

#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/fonts_loader.h"
#include "support/libs/rest/http_client.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "common/app_fixture.h"
#include "support/app/service_registry.h"
#include "support/tools/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

// The application registry plus the brand library, with the packaged assets and the documents
// folder in temporary folders of the test.
class BrandFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ZorvanSetup::registerServices();
        AssetBundle::setRootDir(assetRoot.path());
        FontsLoader::setDocumentsDir(documents.path());
        ServiceZorvanBuildConfig::isDevConfig = false;
        ServiceZorvanBuildConfig::restoreDebugSettings();
    }

    void TearDown() override {
        AssetBundle::setRootDir({});
        FontsLoader::setDocumentsDir({});
        // Drops certificates a test has added for its own HTTPS server.
        HttpClient::setAdditionalCaCertificates({});
        ServiceZorvanBuildConfig::isDevConfig = false;
        ServiceZorvanBuildConfig::restoreDebugSettings();
        ServiceZorvanBuildConfig::documentFile.clear();
        AppFixture::TearDown();
    }

    // Writes an asset ("assets/...") of the test's bundle.
    void writeAsset(const QString& key, const QByteArray& bytes) {
        const QString path = QDir(assetRoot.path()).filePath(key);
        // QFile does not create missing folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A bare string literal could convert to either overload, so callers wrap raw text in
    // QByteArray.
    void writeAsset(const QString& key, const nlohmann::ordered_json& json) {
        writeAsset(key, QByteArray::fromStdString(json.dump()));
    }

    // Applies a build configuration whose general design is the given object.
    void applyDesign(const nlohmann::ordered_json& design) {
        // The configuration is replaced as a whole, so texts set earlier are gone.
        di<ServiceZorvanBuildConfig>()->setBuildConfig(
            BuildConfig::fromJson({{"general_config", {{"config", design}}}}));
    }

    std::shared_ptr<ServiceZorvanDesign> design() { return di<ServiceZorvanDesign>(); }

    QTemporaryDir assetRoot;
    QTemporaryDir documents;
};

#pragma once

#include "app/libs/zorvan_core/models/build_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// Makes the brand's font families available: downloads the font files a development document
// names into the documents folder, and at every start registers the families the build
// configuration uses from the packaged fonts or those downloaded files. Families the application
// bundles itself (its font manifest) are left alone.
class FontsLoader {
public:
    static inline const QString fontManifestKey = QStringLiteral("assets/FontManifest.json");

    // Folder of downloaded fonts: the user's documents folder unless set (tests).
    static QString documentsDir();
    static void setDocumentsDir(const QString& dir);

    // Downloads every "font_family" of the document that is a file address; relative ones are
    // resolved against the origin ("https://host[:port]"). Fails with AppBuilderException on the
    // first font that cannot be fetched or saved, and on a document without the expected shape.
    static QCoro::Task<> download(QString origin, nlohmann::ordered_json document);
    // Adds the "font_family" texts found in the object (recursively, lists not entered) to the list.
    static void extractFontFamilies(QStringList& list, const nlohmann::ordered_json& object);

    static QCoro::Task<> loadFonts(BuildConfig buildConfig);
    static QStringList _extractFontFamilies(const BuildConfig& buildConfig);
    static QStringList _findFontFamilies(const nlohmann::ordered_json& value);
    static QCoro::Task<QStringList> _getFontsAssets();
    static QCoro::Task<nlohmann::ordered_json> _getFontManifest();
    static QCoro::Task<QList<QFileInfo>> _getLocalFonts();
    static QCoro::Task<QList<QFileInfo>> _getAllFilesFromDir(QString dir);

    // Registers font data for the running process so that the family name resolves to it.
    // Throws std::runtime_error when the data is no font.
    static void registerFont(const QString& family, const QByteArray& data);
};

/*
 * Hands each font file named in the bundled manifest to Qt's font database and compares the family
 * names Qt reports with the name the manifest declares. Where none matches, a substitution leads
 * from the declared name to the loaded ones, so a QFont asking for it finds them. Trouble is
 * logged and not thrown: a missing or unloadable file costs only that file, a malformed manifest
 * ends the loop with the families gathered so far.
 */
#include "app/libs/zorvan_core/tools/bundled_fonts.h"
#include "support/tools/json_exact.h"

#include "app/libs/zorvan_core/tools/fonts_loader.h"
#include "support/libs/logger/log.h"
#include "support/tools/asset_bundle.h"

#include <QFont>
#include <QFontDatabase>
#include <QSet>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

QStringList BundledFonts::registerAll() {
    // Outlives the call, so an asset listed twice, or met again in a later call, is not added to
    // Qt a second time.
    static QSet<QString> loadedAssets;
    QStringList registered;
    const auto manifestBytes = AssetBundle::load(FontsLoader::fontManifestKey);
    if (!manifestBytes) {
        logW("No font manifest; the brand families fall back to system fonts");
        return registered;
    }
    try {
        const Json manifest = JsonExact::parsePlain(manifestBytes->toStdString());
        for (const Json& entry : manifest) {
            const QString family = QString::fromStdString(entry.at("family").get<std::string>());
            QStringList actualFamilies;
            for (const Json& font : entry.at("fonts")) {
                const QString asset = QString::fromStdString(font.at("asset").get<std::string>());
                const auto bytes = AssetBundle::load(asset);
                if (!bytes) {
                    logW("Bundled font " + asset + " is missing");
                    continue;
                }
                int id = -1;
                if (!loadedAssets.contains(asset)) {
                    id = QFontDatabase::addApplicationFontFromData(*bytes);
                    if (id < 0) {
                        logW("Bundled font " + asset + " does not load");
                        continue;
                    }
                    loadedAssets.insert(asset);
                }
                const QStringList families =
                    id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
                for (const QString& actual : families)
                    if (!actualFamilies.contains(actual))
                        actualFamilies << actual;
            }
            // With "A" declared and files that call themselves "B", a request for "A" resolves to
            // "B"; no substitution is needed once one file answers to "A" itself.
            if (!actualFamilies.isEmpty() && !actualFamilies.contains(family))
                QFont::insertSubstitutions(family, actualFamilies);
            if (!QFont::substitutes(family).isEmpty() || actualFamilies.contains(family))
                registered << family;
        }
    } catch (const std::exception& error) {
        logE("Font manifest is malformed", error);
    }
    return registered;
}

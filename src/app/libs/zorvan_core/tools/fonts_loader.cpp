/*
 * Works in two separate stages that meet in the documents folder. download() walks the raw JSON
 * document for "font_family" values that look like file addresses and saves those files there
 * under their last path segment. loadFonts() later collects the families a parsed BuildConfig uses
 * and finds data for each, first among the packaged assets and then in that folder, before
 * registerFont() gives it to Qt. Both stages gather names through the same recursive walk, which
 * keeps first-seen order without duplicates.
 */
#include "app/libs/zorvan_core/tools/fonts_loader.h"
#include "support/tools/json_exact.h"

#include "app/libs/zorvan_core/tools/zorvan_toolkit.h"
#include "support/libs/logger/log.h"
#include "support/libs/logger/process_console.h"
#include "support/tools/asset_bundle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {
// The only keys of a design object that are searched for fonts; a "font_family" beside these
// blocks is not collected.
const char* const kPresetFontKeys[] = {"design_config_basic", "design_config_classic",
                                       "design_config_modern"};

// A static inside a function is built on first use, and returning it by reference lets
// setDocumentsDir() assign to it. An empty value means that no override is set.
QString& documentsOverride() {
    static QString dir;
    return dir;
}

QString listText(const QStringList& list) {
    return QLatin1Char('[') + list.join(QString::fromUtf8(", ")) + QLatin1Char(']');
}

// Reports each "font_family" text at any object depth, in document order and with repeats; the
// callers drop duplicates. A value that is not an object yields nothing.
void walk(const Json& object, const std::function<void(const QString&)>& found) {
    if (!object.is_object())
        return;
    for (const auto& [key, value] : object.items()) {
        if (key == "font_family" && value.is_string())
            found(QString::fromStdString(value.get<std::string>()));
        else if (value.is_object())
            walk(value, found);
    }
}

// The three preset objects of a design object; a missing one counts as empty.
void extractPresets(QStringList& list, const Json& config) {
    for (const char* key : kPresetFontKeys) {
        const auto it = config.is_object() ? config.find(key) : config.end();
        if (config.is_object() && it != config.end())
            FontsLoader::extractFontFamilies(list, *it);
    }
}

// Returns a reference into `object`, so the object must outlive the result. `what` serves only to
// name the faulty part in the error text.
const Json& member(const Json& object, const char* key, const char* what) {
    if (!object.is_object() || !object.contains(key))
        throw std::runtime_error(std::string(what) + " has no \"" + key + "\"");
    return object.at(key);
}

const Json& listMember(const Json& object, const char* key, const char* what) {
    const Json& value = member(object, key, what);
    if (!value.is_array())
        throw std::runtime_error(std::string(what) + ": \"" + key + "\" is not a list");
    return value;
}

// A downloaded file keeps the name of its address; refuse names that would leave the folder or
// that no file system accepts.
QString safeFileName(const QString& value) {
    // Keeps what follows the last "/": "files/fonts/Brand.ttf" becomes "Brand.ttf", and an address
    // ending in "/" leaves an empty name, which is refused below.
    const QString name = value.mid(value.lastIndexOf(QLatin1Char('/')) + 1);
    // The backslash and the colon are in the set because only "/" was cut off above and Windows
    // gives both a meaning in paths. An address with a "?" query after its file name is refused
    // too.
    static const QRegularExpression forbidden(QString::fromUtf8("[<>:\"\\\\|?*\\x00-\\x1f]"));
    if (name.isEmpty() || name == QString::fromUtf8(".") || name == QString::fromUtf8("..") ||
        name.contains(forbidden))
        throw std::runtime_error("not a usable font file name: " + name.toStdString());
    return name;
}

// Goes through toJson() so that typed configurations are searched by the same walk as raw
// documents. An absent preset block counts as an empty object.
void addBlocks(QStringList& set, const DesignConfig& design) {
    const Json json = design.toJson();
    for (const char* key : kPresetFontKeys) {
        const auto it = json.find(key);
        for (const QString& family : FontsLoader::_findFontFamilies(it == json.end() ? Json::object() : *it))
            if (!set.contains(family))
                set << family;
    }
}
} // namespace

QString FontsLoader::documentsDir() {
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Affects both where download() saves and where loadFonts() looks, so set it before either runs.
// An empty string brings back the standard documents folder.
void FontsLoader::setDocumentsDir(const QString& dir) {
    documentsOverride() = dir;
}

void FontsLoader::extractFontFamilies(QStringList& list, const Json& object) {
    walk(object, [&list](const QString& value) {
        if (!list.contains(value))
            list << value;
    });
}

QStringList FontsLoader::_findFontFamilies(const Json& value) {
    QStringList set;
    walk(value, [&set](const QString& family) {
        if (!set.contains(family))
            set << family;
    });
    return set;
}

// The parameters are taken by value so that they live in the coroutine frame; the references into
// `document` below would dangle across a suspension if it belonged to the caller.
QCoro::Task<> FontsLoader::download(QString origin, Json document) {
    QStringList fonts;
    // The whole document is read before the first request, so a missing "brands" list or brand
    // "config" fails before anything is downloaded. "general_config" must exist, but its "config"
    // may be absent, as may that of a localization.
    const Json& general = member(document, "general_config", "the document");
    if (general.is_object() && general.contains("config"))
        extractPresets(fonts, general.at("config"));
    for (const Json& brand : listMember(document, "brands", "the document")) {
        extractPresets(fonts, member(brand, "config", "a brand"));
        for (const Json& localization : listMember(brand, "localizations", "a brand"))
            if (localization.is_object() && localization.contains("config"))
                extractPresets(fonts, localization.at("config"));
    }
    ZorvanTools::log(QString::fromUtf8("FontsLoader. Founded fonts ") + listText(fonts));

    for (const QString& value : fonts) {
        // Both characters are required: "fonts/Brand.ttf" is fetched, while "Roboto" is taken for
        // a plain family name and left for loadFonts() to resolve.
        if (!value.contains(QLatin1Char('/')) || !value.contains(QLatin1Char('.')))
            continue; // a family name, not a file
        ProcessConsole::print(QString::fromUtf8("[ZORVAN SDK] Trying load font ") + value);
        QByteArray bytes;
        QString fileName;
        // Carries the cause out of the handler, so that a failed request and an unusable file name
        // are reported by the same call with the font's address in the message.
        std::exception_ptr failure;
        try {
            // Joined here with one "/": the origin has no path, and a relative font link may
            // have no leading "/" either.
            bytes = co_await ZorvanTools::loadFile(origin, ZorvanTools::joinLink(origin, value));
            fileName = safeFileName(value);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            ZorvanTools::throwError(QString::fromUtf8("Failed load font: [") + value + QLatin1Char(']'),
                                    failure);
        ProcessConsole::print(QString::fromUtf8("[ZORVAN SDK] Saving font ") + value +
                              QString::fromUtf8(" to assets"));
        const QString path = documentsDir() + QLatin1Char('/') + fileName;
        co_await ZorvanTools::saveFile(bytes, path);
    }
}

// Covers the general design, each localization and each brand inside it, so fonts are prepared for
// all brands of the configuration and not just for one.
QStringList FontsLoader::_extractFontFamilies(const BuildConfig& buildConfig) {
    QStringList set;
    addBlocks(set, buildConfig.generalConfig.designConfig);
    for (const Localization& localization : buildConfig.localizations) {
        addBlocks(set, localization.designConfig);
        for (const Brand& brand : localization.brands)
            addBlocks(set, brand.designConfig);
    }
    return set;
}

QCoro::Task<QStringList> FontsLoader::_getFontsAssets() {
    QStringList assets;
    const auto root = AssetBundle::path(QString::fromUtf8("assets/fonts"));
    if (!root)
        co_return assets;
    // Paths are made relative to the bundle root because loadFonts() compares them with the
    // "assets/fonts/" prefix and passes the chosen one to AssetBundle::load as its key.
    const QDir base(AssetBundle::rootDir());
    QDirIterator it(*root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        assets << base.relativeFilePath(it.next());
    // Directory iteration has no guaranteed order; sorting makes the first prefix match in
    // loadFonts() the same on every run.
    assets.sort();
    co_return assets;
}

// Unlike BundledFonts::registerAll(), a missing or malformed manifest throws here and so ends
// loadFonts() before any family is registered.
QCoro::Task<Json> FontsLoader::_getFontManifest() {
    const auto bytes = AssetBundle::load(fontManifestKey);
    if (!bytes)
        throw std::runtime_error("font manifest not found: " + fontManifestKey.toStdString());
    Json manifest = JsonExact::parsePlain(bytes->toStdString());
    if (!manifest.is_array())
        throw std::runtime_error("the font manifest is not a list");
    co_return manifest;
}

QCoro::Task<QList<QFileInfo>> FontsLoader::_getAllFilesFromDir(QString dir) {
    co_return QDir(dir).entryInfoList(QDir::Files, QDir::Name);
}

QCoro::Task<QList<QFileInfo>> FontsLoader::_getLocalFonts() {
    const QList<QFileInfo> files = co_await _getAllFilesFromDir(documentsDir());
    logI("Found " + QString::number(files.size()) + " files in local dir");
    QList<QFileInfo> fonts;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        // Splits at the first dot and compares the rest exactly: "Brand.ttf" is kept, while
        // "Brand.v2.ttf" and "Brand.TTF" are passed over. The names kept therefore contain a
        // single dot, which the lookup by base name in loadFonts() relies on.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString rest = name.mid(dot + 1);
        if (rest == QString::fromUtf8("ttf") || rest == QString::fromUtf8("otf")) {
            logI("Found font " + name + " files in local dir");
            fonts << file;
        }
    }
    co_return fonts;
}

// Each family is tried against the manifest, then the packaged assets, then the downloaded files,
// and the first hit wins. A family found nowhere is logged and skipped, but a file that was found
// and cannot be read or is no font throws; families registered before it stay registered.
QCoro::Task<> FontsLoader::loadFonts(BuildConfig buildConfig) {
    const QStringList families = _extractFontFamilies(buildConfig);
    logI("Founded fonts " + listText(families));
    const QStringList assets = co_await _getFontsAssets();
    const Json manifest = co_await _getFontManifest();
    const QList<QFileInfo> localFonts = co_await _getLocalFonts();

    for (const QString& family : families) {
        // A family counts as bundled when its name occurs within a manifest family name, with case
        // respected. Entries without a textual "family" are ignored.
        const bool bundled = std::any_of(manifest.begin(), manifest.end(), [&family](const Json& entry) {
            const auto it = entry.is_object() ? entry.find("family") : entry.end();
            return entry.is_object() && it != entry.end() && it->is_string() &&
                   QString::fromStdString(it->get<std::string>()).contains(family);
        });
        if (bundled) {
            logT("Skip font family " + family + " from FontManifest");
            continue;
        }
        QByteArray data;
        const QString prefix = QString::fromUtf8("assets/fonts/") + family;
        // Matches by the start of the path, so a file name may go on after the family: "Brand"
        // finds "assets/fonts/Brand-Regular.ttf". One file is registered per family.
        const auto asset = std::find_if(assets.begin(), assets.end(),
                                        [&](const QString& a) { return a.startsWith(prefix); });
        if (asset != assets.end()) {
            const auto bytes = AssetBundle::load(*asset);
            if (!bytes)
                throw std::runtime_error("cannot read font asset " + asset->toStdString());
            data = *bytes;
        } else {
            logW("Not found asset for font family " + family + " trying load in local");
            const auto local =
                std::find_if(localFonts.begin(), localFonts.end(), [&family](const QFileInfo& file) {
                    // Here the whole base name must equal the family. The folder listing is sorted
                    // by name, so "Brand.otf" is taken before "Brand.ttf" when both exist.
                    return file.fileName().section(QLatin1Char('.'), 0, 0) == family;
                });
            if (local == localFonts.end())
                continue;
            logI("Found local file for font family " + local->fileName());
            QFile file(local->filePath());
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read font file " + local->filePath().toStdString());
            data = file.readAll();
        }
        registerFont(family, data);
    }
}

void FontsLoader::registerFont(const QString& family, const QByteArray& data) {
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // Qt reports unusable data with an id of -1 rather than an exception, so it is turned into one
    // here.
    if (id < 0)
        throw std::runtime_error("not a loadable font for family " + family.toStdString());
    const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
    // A brand file whose own family name differs (a file named after its style) still answers to
    // the name the design uses.
    if (!loaded.isEmpty() && !loaded.contains(family))
        QFont::insertSubstitution(family, loaded.first());
}

/*
 * Picks one settings file and lays its values over the defaults that the base constructor has
 * already set. The constructors all end in the one taking a candidate list, which fixes the path
 * first and then loads it. Files are not merged: once a candidate exists, later ones are not read,
 * even if it turns out to be unreadable or malformed. Failures while reading and parsing are
 * collected as problems, so the defaults stay usable.
 */
#include "configs/config_product.h"
#include "support/tools/json_exact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace {
constexpr auto settingsFileName = "guest_screen_config.json";
} // namespace

QStringList ConfigProduct::searchPaths() {
    return searchPaths(qEnvironmentVariable("GUEST_SCREEN_CONFIG"), installationFolders());
}

QStringList ConfigProduct::searchPaths(const QString& fromEnvironment, const QStringList& folders) {
    // A path given on purpose is never second-guessed by a file found elsewhere.
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    QStringList paths;
    for (const QString& folder : folders)
        paths << QDir(folder).filePath(QString::fromLatin1(settingsFileName));
    return paths;
}

// Needs the application object, which knows the executable's folder; main creates it before the
// settings.
QStringList ConfigProduct::installationFolders() {
    QStringList folders{QCoreApplication::applicationDirPath()};
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!perUser.isEmpty())
        folders << perUser;
#ifdef Q_OS_LINUX
    folders << QStringLiteral("/etc/guest-screen");
#endif
    return folders;
}

// An empty list gives an empty path.
QString ConfigProduct::pick(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return candidates.value(0);
}

QString ConfigProduct::defaultPath() {
    return pick(searchPaths());
}

ConfigProduct::ConfigProduct()
    : ConfigProduct(searchPaths()) {}

ConfigProduct::ConfigProduct(const QString& path)
    : ConfigProduct(QStringList{path}) {}

ConfigProduct::ConfigProduct(const QStringList& candidates)
    : path_(pick(candidates)) {
    load(candidates);
}

void ConfigProduct::load(const QStringList& candidates) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        // When no place had the file, name them all: whoever installs the display learns where it goes.
        const QStringList looked = QFileInfo::exists(path_) ? QStringList{path_} : candidates;
        addProblem("Config: settings file [" + looked.join("], [") + "] cannot be read, defaults are used");
        return;
    }
    nlohmann::ordered_json root;
    try {
        root = JsonExact::parsePlain(file.readAll().toStdString());
    } catch (const std::exception& error) {
        addProblem("Config: settings file [" + path_ +
                   "] is not valid JSON, defaults are used: " + QString::fromUtf8(error.what()));
        return;
    }
    if (!root.is_object()) {
        addProblem("Config: settings file [" + path_ + "] must hold a JSON object, defaults are used");
        return;
    }
    // Walks the known keys, not the file's, so an extra entry in the file is ignored without a
    // report. A refused value skips only its own key, and the report names the key without quoting
    // the value.
    for (const auto& key : keys()) {
        const QString name = QString::fromLatin1(key.name);
        const auto it = root.find(key.name);
        if (it == root.end() || it->is_null()) {
            addProblem("Config: key[" + name + "] is missing, default used");
            continue;
        }
        // The number 2 for `screen` becomes the text "2"; a fraction there, or a number for a key
        // of another kind, is refused.
        const bool number = it->is_number_integer() && key.kind == Kind::TextOrNumber;
        if (!it->is_string() && !number) {
            addProblem("Config: key[" + name + "] must be a text, default used");
            continue;
        }
        const QString text =
            number ? QString::number(it->get<long long>()) : QString::fromStdString(it->get<std::string>());
        if (key.kind == Kind::Url && !text.isEmpty()) {
            // Local set-ups may use plain http; anything else is a typo that would fail later.
            const QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") ||
                url.host().isEmpty()) {
                addProblem("Config: key[" + name + "] is not an http(s) address, default used");
                continue;
            }
        }
        // Stored as written in the file, not as QUrl would normalise it.
        setValue(name, text);
    }
}

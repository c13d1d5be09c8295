/*
 * Maps asset keys to files under one root folder and reads them. exists() and load() both go
 * through path(), so its check on the key applies to both. The root is looked up on each call, so
 * setRootDir() takes effect from the next one.
 */
#include "support/tools/asset_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A function-local static is built on first use, so other static initialisers may call it.
QString& rootOverride() {
    static QString dir;
    return dir;
}
} // namespace

QString AssetBundle::rootDir() {
    // Setting an empty folder brings the default back.
    if (!rootOverride().isEmpty())
        return rootOverride();
    return rootFor(QCoreApplication::applicationDirPath());
}

QString AssetBundle::rootFor(const QString& executableDir) {
    const QDir beside(executableDir);
    if (beside.exists(QStringLiteral("assets")))
        return beside.path();
    // cleanPath resolves the "..": from "/opt/app/bin" this gives "/opt/app/share/guest-screen".
    return QDir::cleanPath(beside.filePath(QStringLiteral("../share/guest-screen")));
}

void AssetBundle::setRootDir(const QString& dir) {
    rootOverride() = dir;
}

std::optional<QString> AssetBundle::path(const QString& key) {
    // Asset names come from brand documents too: never let one reach outside the asset folder.
    const QString cleaned = QDir::cleanPath(key);
    // Checked after cleaning, which moves hidden steps up to the front: "assets/../../x" becomes
    // "../x" and is refused.
    if (cleaned.isEmpty() || QDir::isAbsolutePath(cleaned) || cleaned == ".." || cleaned.startsWith("../"))
        return std::nullopt;
    return QDir(rootDir()).filePath(cleaned);
}

bool AssetBundle::exists(const QString& key) {
    const auto full = path(key);
    return full && QFileInfo(*full).isFile();
}

std::optional<QByteArray> AssetBundle::load(const QString& key) {
    const auto full = path(key);
    if (!full)
        return std::nullopt;
    QFile file(*full);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

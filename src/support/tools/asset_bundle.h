#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The packaged assets: an "assets/" folder (a brand build replaces it). Keys are the asset names as
// the code writes them, such as "assets/translate.txt".
class AssetBundle {
public:
    // Folder that holds "assets/": by default rootFor() the executable's folder.
    static QString rootDir();
    static void setRootDir(const QString& dir);
    // The folder beside the executable when it holds "assets/" (a development build, a Windows
    // installation); otherwise the shared data folder of a Linux installation,
    // <exe dir>/../share/guest-screen.
    static QString rootFor(const QString& executableDir);

    // Full path of an asset, or nothing when the key would leave the asset folder.
    static std::optional<QString> path(const QString& key);
    static bool exists(const QString& key);
    // The asset's bytes, or nothing when it is missing or unreadable.
    static std::optional<QByteArray> load(const QString& key);
};

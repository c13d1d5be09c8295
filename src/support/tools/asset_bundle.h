#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The packaged assets: a folder beside the executable (a brand build replaces it). Keys are the
// asset names as the code writes them, such as "assets/translate.txt".
class AssetBundle {
public:
    // Folder that holds "assets/"; by default the executable's folder.
    static QString rootDir();
    static void setRootDir(const QString& dir);

    // Full path of an asset, or nothing when the key would leave the asset folder.
    static std::optional<QString> path(const QString& key);
    static bool exists(const QString& key);
    // The asset's bytes, or nothing when it is missing or unreadable.
    static std::optional<QByteArray> load(const QString& key);
};

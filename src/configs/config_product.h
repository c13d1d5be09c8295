#pragma once

#include "configs/config.h"

#include <QStringList>

// The product's settings, read once at start from the installation's settings file
// "guest_screen_config.json" (see searchPaths() for where it is looked for). A missing file, a
// missing key or a value of the wrong form leaves that setting at its default and is reported
// through problems(); the process always starts.
class ConfigProduct : public Config {
public:
    // The installation's settings file: the first of searchPaths() that exists.
    ConfigProduct();
    // That file only.
    explicit ConfigProduct(const QString& path);
    // The first of these files that exists; when none does, the report names them all.
    explicit ConfigProduct(const QStringList& candidates);

    // Where the installation's settings file may be, in the order tried: the path in
    // GUEST_SCREEN_CONFIG alone when it is set; else the file beside the executable (a development
    // build, a Windows installation), then in the per-user config folder and, on Linux, in
    // /etc/guest-screen (a package installation).
    static QStringList searchPaths();
    // The same order from given parts, one file name in each folder.
    static QStringList searchPaths(const QString& fromEnvironment, const QStringList& folders);
    static QStringList installationFolders();
    // The first of the candidates that exists, else the first of them.
    static QString pick(const QStringList& candidates);
    static QString defaultPath();

    const QString& path() const { return path_; }

private:
    void load(const QStringList& candidates);

    QString path_;
};

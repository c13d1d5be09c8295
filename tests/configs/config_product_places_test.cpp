/*
 * Checks where ConfigProduct looks for its settings file: which of several candidates is read, and
 * which folders and paths an installation offers. The first test lays the files out in a temporary
 * folder and gives each its place's name as realm, so authRealm tells which one was read. The
 * second changes environment variables of the whole process, and restores or clears each before
 * asserting on what was read under it, so that a failure cannot leave it changed.
 */
#include "configs/config_product.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace config_places {
// The places a settings file may be, each a real folder of its own.
enum Place { Environment, BesideExecutable, PerUser, System };
// Indexed by Place, so the order must follow the enum; the names are also the realms the cases
// expect.
constexpr const char* placeNames[] = {"environment", "beside", "user", "system"};

QString writeSettings(const QString& path, const QString& realm) {
    // QFile creates no folders, so the parent is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral(R"({"auth_realm": "%1"})").arg(realm).toUtf8());
    return path;
}

// The first place holding the file wins; a path given through the environment is the only place.
TEST(ConfigProductPlacesTest, FirstPlaceHoldingTheFileIsRead) {
    struct Case {
        const char* name;
        bool environmentSet;
        std::vector<Place> present;
        const char* expectedRealm; // nullptr: defaults, with every place looked in named
    };
    const Case cases[] = {
        {"given path", true, {Environment, BesideExecutable, PerUser, System}, "environment"},
        {"given path missing: no other place", true, {BesideExecutable, PerUser, System}, nullptr},
        {"development build", false, {BesideExecutable, PerUser, System}, "beside"},
        {"per-user file", false, {PerUser, System}, "user"},
        {"machine-wide file", false, {System}, "system"},
        {"nowhere", false, {}, nullptr},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no file of an earlier case can be found.
        QTemporaryDir root;
        const QDir top(root.path());
        const QString environmentPath = top.filePath(QStringLiteral("given/settings.json"));
        const QStringList folders{top.filePath(QStringLiteral("bin")), top.filePath(QStringLiteral("user")),
                                  top.filePath(QStringLiteral("etc"))};
        const QStringList candidates =
            ConfigProduct::searchPaths(c.environmentSet ? environmentPath : QString(), folders);
        for (const Place place : c.present) {
            // Environment is 0 and has a path of its own, so the other places are shifted by one:
            // PerUser is 2 and takes folders[1], the user folder.
            const QString path = place == Environment
                                     ? environmentPath
                                     : QDir(folders[place - 1]).filePath("guest_screen_config.json");
            writeSettings(path, QString::fromLatin1(placeNames[place]));
        }

        const ConfigProduct config(candidates);
        const QString problems = config.problems().join('\n');
        if (c.expectedRealm) {
            EXPECT_EQ(config.authRealm(), QString::fromLatin1(c.expectedRealm)) << c.name;
            EXPECT_FALSE(problems.contains("cannot be read")) << c.name << ": " << problems.toStdString();
            continue;
        }
        EXPECT_EQ(config.authRealm(), "master") << c.name;
        EXPECT_TRUE(problems.contains("cannot be read")) << c.name << ": " << problems.toStdString();
        for (const QString& candidate : candidates)
            EXPECT_TRUE(problems.contains("[" + candidate + "]")) << c.name << ": " << problems.toStdString();
        // Here files do lie in the other folders, yet the given path must be the only candidate.
        if (c.environmentSet) {
            EXPECT_EQ(candidates, QStringList{environmentPath}) << c.name;
        }
    }
}

// The installation's own places, in order: beside the executable, the per-user config folder (which
// follows XDG_CONFIG_HOME), then the machine-wide folder of a package installation.
TEST(ConfigProductPlacesTest, InstallationFoldersInOrder) {
    QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QStringList folders = ConfigProduct::installationFolders();
    // An unset variable comes back as a null array and one set to nothing as an empty array, so
    // the two are put back differently.
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);

    // Fatal, because the next lines index the first two entries; value(2) gives an empty string
    // when there is no third.
    ASSERT_GE(folders.size(), 2) << folders.join(' ').toStdString();
    EXPECT_EQ(folders[0], QCoreApplication::applicationDirPath());
    EXPECT_TRUE(folders[1].startsWith(home.path() + '/')) << folders[1].toStdString();
#ifdef Q_OS_LINUX
    EXPECT_EQ(folders.value(2), "/etc/guest-screen");
#endif

    // This file is never created: searchPaths answers the given path whether or not it exists.
    const QString given = home.filePath("elsewhere.json");
    qputenv("GUEST_SCREEN_CONFIG", given.toUtf8());
    const QStringList fromEnvironment = ConfigProduct::searchPaths();
    qunsetenv("GUEST_SCREEN_CONFIG");
    EXPECT_EQ(fromEnvironment, QStringList{given});
}

} // namespace config_places

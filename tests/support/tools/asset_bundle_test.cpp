/*
 * Checks which folder is chosen as the asset root for a given executable folder, and that assets
 * then load from it. Each case builds its own temporary prefix, asks for the root, makes it the
 * current one and loads the same file. The file's content tells which of the two places it came
 * from.
 */
#include "support/tools/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace asset_roots {
// Lays out an installation prefix: usr/bin for the executable, usr/share/guest-screen for the
// package's assets.
struct Layout {
    bool assetsBesideExecutable;
    bool assetsInSharedData;
};

// Creates the folders on the way, so the root itself need not exist yet.
void writeAsset(const QString& root, const QByteArray& content) {
    QDir(root).mkpath(QStringLiteral("assets"));
    QFile file(QDir(root).filePath(QStringLiteral("assets/translate.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Where the assets are found: beside the executable in a build and a Windows installation, under
// <prefix>/share/guest-screen in a Linux package.
TEST(AssetBundleTest, RootIsBesideTheExecutableElseTheSharedDataFolder) {
    struct Case {
        const char* name;
        Layout layout;
        const char* expectedRoot;
        const char* expectedContent;
    };
    // Assets beside the executable win when both places have them. With neither, the shared folder
    // is still returned although it does not exist, and the failure shows only on loading.
    const Case cases[] = {
        {"development build", {true, false}, "usr/bin", "beside"},
        {"package", {false, true}, "usr/share/guest-screen", "shared"},
        {"build tree inside a prefix", {true, true}, "usr/bin", "beside"},
        {"nothing installed", {false, false}, "usr/share/guest-screen", nullptr},
    };
    // The root is shared by the process and is changed once per case, so it is saved before the
    // loop and restored after it.
    const QString previousRoot = AssetBundle::rootDir();
    for (const Case& c : cases) {
        QTemporaryDir prefix;
        const QDir top(prefix.path());
        // The executable's folder is created in each case, even without assets in it, so only the
        // assets decide the outcome.
        top.mkpath(QStringLiteral("usr/bin"));
        const QString executableDir = top.filePath(QStringLiteral("usr/bin"));
        if (c.layout.assetsBesideExecutable)
            writeAsset(executableDir, "beside");
        if (c.layout.assetsInSharedData)
            writeAsset(top.filePath(QStringLiteral("usr/share/guest-screen")), "shared");

        const QString root = AssetBundle::rootFor(executableDir);
        EXPECT_EQ(root, top.filePath(QString::fromLatin1(c.expectedRoot))) << c.name;
        AssetBundle::setRootDir(root);
        const auto content = AssetBundle::load(QStringLiteral("assets/translate.txt"));
        // A null expectation means that load must return no value, which is different from
        // returning an empty file.
        if (c.expectedContent)
            EXPECT_EQ(content.value_or("missing"), QByteArray(c.expectedContent)) << c.name;
        else
            EXPECT_FALSE(content.has_value()) << c.name;
    }
    AssetBundle::setRootDir(previousRoot);
}

} // namespace asset_roots

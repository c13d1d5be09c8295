/*
 * Checks a store that keeps named texts sealed in a JSON file, with the key in a second file,
 * using a temporary folder on systems other than Windows. Each call of store() makes a new
 * instance over the same two paths, so a value written by one and read by another has gone through
 * the files. The tests then harm one of the files and expect reads to throw ProtectedStoreError
 * and leave both as they were. File modes count as well: a key file that group or others may read
 * is refused.
 */
#include "support/tools/protected_store_sodium.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#ifndef _WIN32

namespace {
// Combined with a file's permissions this must give 0: mode 0600 passes, 0640 does not.
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A file that is missing or cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readAllOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. The QFile closes on return, so the bytes are
// written out before a store reads them.
void writeAllTo(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SodiumProtectedStoreTest : public ::testing::Test {
protected:
    QString valuesPath() const { return dir.filePath("protected.json"); }
    QString keyPath() const { return dir.filePath("protected.key"); }
    SodiumProtectedStore store() const { return SodiumProtectedStore(valuesPath(), keyPath()); }

    QJsonObject values() const { return QJsonDocument::fromJson(readAllOf(valuesPath())).object(); }
    // Goes around the store and rewrites the JSON with one entry replaced, leaving the others as
    // they were. It takes any JSON value, so an entry can even be something other than a string.
    void setSealed(const QString& key, const QJsonValue& value) {
        QJsonObject object = values();
        object.insert(key, value);
        writeAllTo(valuesPath(), QJsonDocument(object).toJson());
    }

    QTemporaryDir dir;
};
} // namespace

TEST_F(SodiumProtectedStoreTest, KeyFileIsCreatedPrivateOnFirstWriteAndValuesSurviveANewStore) {
    auto first = store();
    // With no files yet, reading gives no value instead of an error, and removing an absent key
    // does nothing.
    EXPECT_EQ(first.read("a"), std::nullopt);
    first.remove("a");
    EXPECT_FALSE(QFile::exists(keyPath())) << "reading and removing need no key";

    first.write("a", "same value");
    first.write("b", "same value");
    ASSERT_TRUE(QFile::exists(keyPath()));
    EXPECT_EQ(QFileInfo(keyPath()).permissions() & kOthers, 0);
    EXPECT_EQ(QFileInfo(valuesPath()).permissions() & kOthers, 0);
    // A fresh nonce per value: equal texts must not give equal sealed values.
    EXPECT_NE(values().value("a"), values().value("b"));

    auto second = store();
    EXPECT_EQ(second.read("a"), std::optional<QString>("same value"));
    // The removal has to reach the file, because the reads that follow use new instances, and it
    // must leave b alone.
    second.remove("a");
    EXPECT_EQ(store().read("a"), std::nullopt);
    EXPECT_EQ(store().read("b"), std::optional<QString>("same value"));
}

TEST_F(SodiumProtectedStoreTest, DamageMakesReadsFailWithoutTouchingAnyFile) {
    struct Damage {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Damage> cases{
        {"flipped byte",
         [&] {
             // One character is swapped for another base64 letter, so the text still decodes and
             // the damage is left for the seal to detect. An 'A' becomes 'B' and anything else
             // becomes 'A', which makes a change certain.
             QByteArray sealed = values().value("k").toString().toLatin1();
             sealed[30] = sealed[30] == 'A' ? 'B' : 'A';
             setSealed("k", QString::fromLatin1(sealed));
         }},
        {"not base64", [&] { setSealed("k", "!!not base64!!"); }},
        {"too short", [&] { setSealed("k", QString::fromLatin1(QByteArray("short").toBase64())); }},
        {"not a text", [&] { setSealed("k", 42); }},
        {"values file not JSON", [&] { writeAllTo(valuesPath(), "{ broken"); }},
        {"key file missing", [&] { QFile::remove(keyPath()); }},
        {"key file of another user", [&] { writeAllTo(keyPath(), QByteArray(32, 'x')); }},
        {"key file too short", [&] { writeAllTo(keyPath(), "short"); }},
        {"key file readable by others",
         [&] { QFile::setPermissions(keyPath(), QFile::permissions(keyPath()) | QFileDevice::ReadGroup); }},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Removing both files gives each case a new key and one good value, so damage from the
        // case before cannot carry over.
        QFile::remove(valuesPath());
        QFile::remove(keyPath());
        store().write("k", "value");
        damage.apply();
        const QByteArray valuesBefore = readAllOf(valuesPath());
        // Empty when the case removed the key file, so a read that quietly created a new key would
        // show as a difference.
        const QByteArray keyBefore = readAllOf(keyPath());
        // Catches a read that would tighten the mode of the key file by itself.
        const auto permissionsBefore = QFile::permissions(keyPath());

        auto damaged = store();
        EXPECT_THROW(damaged.read("k"), ProtectedStoreError);
        EXPECT_EQ(readAllOf(valuesPath()), valuesBefore);
        EXPECT_EQ(readAllOf(keyPath()), keyBefore);
        EXPECT_EQ(QFile::permissions(keyPath()), permissionsBefore);
    }
}

TEST_F(SodiumProtectedStoreTest, WritesAfterDamageKeepWhatCannotBeRead) {
    store().write("damaged", "old");
    store().write("other", "kept");
    setSealed("damaged", "!!");
    // Writing other saves the file again, and the unreadable entry next to it must be carried over
    // untouched.
    store().write("other", "new");
    EXPECT_EQ(values().value("damaged").toString(), "!!");
    EXPECT_EQ(store().read("other"), std::optional<QString>("new"));

    // A file that cannot be parsed is moved aside before a fresh one is written.
    writeAllTo(valuesPath(), "{ broken");
    store().write("fresh", "value");
    EXPECT_EQ(readAllOf(valuesPath() + ".damaged"), "{ broken");
    EXPECT_EQ(store().read("fresh"), std::optional<QString>("value"));
}

TEST_F(SodiumProtectedStoreTest, KeyFileOthersMayReadIsRefusedUntilItsModeIsFixed) {
    store().write("k", "value");
    const QByteArray key = readAllOf(keyPath());
    ASSERT_TRUE(QFile::setPermissions(keyPath(), QFile::permissions(keyPath()) | QFileDevice::ReadOther));

    auto refused = store();
    EXPECT_THROW(refused.read("k"), ProtectedStoreError);
    EXPECT_THROW(refused.write("k", "other"), ProtectedStoreError);
    // The refused write must not put a new key in place of the old one, as that would make the
    // stored value unreadable.
    EXPECT_EQ(readAllOf(keyPath()), key);

    ASSERT_TRUE(QFile::setPermissions(keyPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // This is the instance that refused before, so the key file has to be looked at again after a
    // refusal. The old value also shows that the refused write changed nothing.
    EXPECT_EQ(refused.read("k"), std::optional<QString>("value"));
}

#endif

/*
 * Exercises a key-value store for texts and booleans against real files in a temporary directory.
 * open() builds a store, routes its log into the fixture and waits for init(); the tests then
 * write, close and reopen stores on the same directory to see what persists. Credential keys get
 * extra checks: no clear copy on disk or in the log, a damaged entry that reads as absent, and
 * values held only in memory while the key file is readable by others. Tests that edit files by
 * hand close the store first.
 */
#include "support/tools/tools_storage.h"

#include <QByteArray>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Keys whose values count as credentials here; texts under other keys may be stored in the clear,
// and one test relies on that to prove its scan works.
const QString kAuthKey = "ServiceAuth.keyStorageAuthData";
const QString kConnectKey = "ServiceTerminals.keyStorage";
const QString kDebugSecretKey = "ServiceZorvanAdapter.keyDebugSecret";

struct LogRecord {
    LogLevel level;
    QString message;
    QString error;
};

class ToolsStorageTest : public ::testing::Test {
protected:
    // Each call makes a new store over the same directory, so calling it after the earlier store
    // is destroyed plays the part of an application restart. Records of all stores opened this way
    // gather in the same logs.
    std::unique_ptr<ToolsStorage> open() {
        auto storage = std::make_unique<ToolsStorage>(dir.path());
        // The sink is set before init() so that whatever init() logs is recorded too. It refers to
        // the fixture, which outlives the stores held by a test body.
        storage->setLogSink([this](LogLevel level, const QString& message, const LogError& error) {
            logs.push_back({level, message, error.text()});
        });
        // init() is awaited with a running event loop, so callers receive a store that is ready
        // for use.
        QCoro::waitFor(storage->init());
        return storage;
    }

    // QSettings keeps the last contents of a closed file in memory; a changed time stamp makes the
    // next store parse the file again, as a new process would.
    void forgetCachedPreferences() const {
        // A file time can be set only on an open file. Going back a full day makes the stamp
        // differ from that of the last write, however coarse the clock of the file system is.
        QFile file(dir.filePath("preferences.ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }

    QStringList infoLines() const {
        QStringList lines;
        for (const auto& record : logs)
            if (record.level == LogLevel::info)
                lines << record.message;
        return lines;
    }

    std::vector<LogRecord> errors() const {
        std::vector<LogRecord> found;
        // Relies on the log levels being ordered by severity: warning and whatever ranks above it
        // count as errors here.
        for (const auto& record : logs)
            if (record.level >= LogLevel::warning)
                found.push_back(record);
        return found;
    }

    // Every byte the storage left under its directory, file by file.
    std::vector<std::pair<QString, QByteArray>> filesOnDisk() const {
        std::vector<std::pair<QString, QByteArray>> files;
        // Hidden and system files are included, so the scan for secrets does not overlook a file
        // because of its name or attributes.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            files.emplace_back(file.fileName(), file.readAll());
        }
        return files;
    }

    // Removed with its contents when the fixture is destroyed, so each test begins with an empty
    // directory.
    QTemporaryDir dir;
    std::vector<LogRecord> logs;
};
} // namespace

TEST_F(ToolsStorageTest, EveryOperationBeforeInitThrows) {
    // Built by hand, because open() would already have run init().
    ToolsStorage storage(dir.path());
    const std::vector<std::function<void()>> operations{
        [&] { storage.putString("k", "v"); }, [&] { storage.getStringNullable("k"); },
        [&] { storage.getString("k"); },      [&] { storage.putBool("k", true); },
        [&] { storage.getBool("k"); },        [&] { storage.getBool("k", false); },
        [&] { storage.remove("k"); },         [&] { storage.putString(kAuthKey, "v"); },
        [&] { storage.getString(kAuthKey); },
    };
    for (size_t i = 0; i < operations.size(); ++i)
        EXPECT_THROW(operations[i](), std::logic_error) << "operation " << i;
    // A refused write must leave no trace: neither an ordinary nor a credential file may have been
    // created by the calls above.
    EXPECT_TRUE(filesOnDisk().empty());
}

TEST_F(ToolsStorageTest, ValuesSurviveARestartExactly) {
    // Texts that a naive INI or JSON round trip would bend.
    const std::vector<std::pair<QString, QString>> texts{
        {"ServicePayloads.keyPayload", R"({"terminal":{"id":"t-1","name":"Bar, hall; 2"},"n":[1,2]})"},
        {"ServiceDevice.keyDeviceName", "  Касса №1 \"бар\"  "},
        {"ServiceTerminals.keyTerminalId", "@Variant(not really)"},
        {"ServiceDebug.keySlowRequestsUrl", "a,b,c"},
        {"ServiceDebug.keySlowRequestsMs", ""},
        {"ToolsFigma.figmaUrlKey", "line1\nline2\\n\ttab"},
        {kAuthKey, R"({"access_token":"a,b","refresh_token":"Ключ"})"},
        {kConnectKey, ""},
        {kDebugSecretKey, "  spaced secret  "},
    };
    const std::vector<std::pair<QString, bool>> bools{
        {"ToolsFigma.figmaEnabledKey", true},
        {"ServiceZorvanDebug.keyDebugEnabled", false},
        {"ServiceDebug.keyCachedLogsInFile", true},
    };
    const QString removedPlain = "ServiceZorvanDebug.keyUseDefaultConfig";

    // Runs on the live store and again after the restart, so both states meet the same
    // expectations. Texts are read with getStringNullable() because getString() returns an empty
    // text for an absent key as well and would hide a lost entry.
    auto expectAll = [&](ToolsStorage& storage, const char* when) {
        for (const auto& [key, value] : texts)
            EXPECT_EQ(storage.getStringNullable(key), std::optional<QString>(value))
                << when << " " << key.toStdString();
        for (const auto& [key, value] : bools)
            EXPECT_EQ(storage.getBool(key), value) << when << " " << key.toStdString();
        EXPECT_EQ(storage.getStringNullable(removedPlain), std::nullopt) << when;
        // A key that merely begins like a credential key must not be matched by its prefix.
        EXPECT_EQ(storage.getStringNullable(kDebugSecretKey + "x"), std::nullopt) << when;
    };

    {
        auto storage = open();
        // Written first so that the later remove() takes away a real entry; the check for no value
        // then shows that the removal also survives the restart.
        storage->putBool(removedPlain, true);
        for (const auto& [key, value] : texts)
            storage->putString(key, value);
        for (const auto& [key, value] : bools)
            storage->putBool(key, value);
        storage->remove(removedPlain);
        QCoro::waitFor(storage->init()); // a second init keeps the open store and its values
        expectAll(*storage, "before restart");
    }
    // The block above has destroyed the first store, so its values are in the file before the time
    // stamp is changed.
    forgetCachedPreferences();
    auto reopened = open();
    expectAll(*reopened, "after restart");

    reopened->remove(kAuthKey);
    // Closed before the next open(), so that a fresh store has to find the credential gone from
    // disk and two stores do not share the directory.
    reopened.reset();
    EXPECT_EQ(open()->getStringNullable(kAuthKey), std::nullopt);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ToolsStorageTest, LogsOneTaggedLinePerOperationWithoutTextValues) {
    auto storage = open();
    // An operation with the exact info lines it has to log. Text operations name only the key,
    // while boolean ones add the value. The getBool() overload that takes a default expects no
    // line at all, whether the key exists or not.
    struct Step {
        std::function<void()> run;
        QStringList lines;
    };
    const std::vector<Step> steps{
        {[&] { EXPECT_EQ(storage->getString("Never.written"), ""); }, {"getString[Never.written]"}},
        {[&] { EXPECT_EQ(storage->getStringNullable("Never.written"), std::nullopt); },
         {"getString[Never.written]"}},
        {[&] { EXPECT_FALSE(storage->getBool("Never.bool")); }, {"getBool[Never.bool][false]"}},
        {[&] { EXPECT_FALSE(storage->getBool("Never.bool", false)); }, {}},
        {[&] { storage->putString("A.key", "plain-value"); }, {"putString[A.key]"}},
        {[&] { storage->putString(kAuthKey, "secret-value"); }, {"putString[" + kAuthKey + "]"}},
        {[&] { EXPECT_EQ(storage->getString(kAuthKey), "secret-value"); }, {"getString[" + kAuthKey + "]"}},
        {[&] { storage->putBool("B.key", true); }, {"putBool[B.key][true]"}},
        {[&] { EXPECT_TRUE(storage->getBool("B.key")); }, {"getBool[B.key][true]"}},
        {[&] { EXPECT_TRUE(storage->getBool("B.key", false)); }, {}},
        {[&] { storage->remove("A.key"); }, {"remove[A.key]"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Cleared for each step, so lines from open() or earlier steps do not count.
        logs.clear();
        steps[i].run();
        EXPECT_EQ(infoLines(), steps[i].lines) << "step " << i;
        EXPECT_TRUE(errors().empty()) << "step " << i;
    }
}

TEST_F(ToolsStorageTest, CredentialsNeverReachDiskOrLogInTheClear) {
    // Each secret carries a marker that no file format would escape, so a clear copy is found even
    // inside an escaped or quoted value.
    const std::vector<std::pair<QString, QString>> secrets{
        {kAuthKey, R"({"access_token":"MarkerAccessTok3n","refresh_token":"MarkerRefreshTok3n"})"},
        {kConnectKey, R"({"rabbitmq":{"password":"MarkerBrokerPassw0rd"},"pin":"MarkerPin4711"})"},
        {kDebugSecretKey, "MarkerDebugSecret"},
    };
    const QStringList markers{"MarkerAccessTok3n", "MarkerRefreshTok3n", "MarkerBrokerPassw0rd",
                              "MarkerPin4711", "MarkerDebugSecret"};
    const QString plainKey = "ServiceDevice.keyDeviceName";
    const QString plainValue = "PlainDeviceNameMarker";

    // Searches each file for the bare markers and for each whole secret as clear text, Base64,
    // URL-safe Base64 and hex, since a plain encoding would hide nothing.
    auto expectNoSecretOnDisk = [&](const char* when) {
        const auto files = filesOnDisk();
        bool plainFound = false;
        for (const auto& [path, bytes] : files) {
            plainFound = plainFound || bytes.contains(plainValue.toUtf8());
            for (const auto& marker : markers)
                EXPECT_FALSE(bytes.contains(marker.toUtf8())) << when << ": " << path.toStdString();
            for (const auto& [key, secret] : secrets) {
                const QByteArray clear = secret.toUtf8();
                for (const QByteArray& form :
                     {clear, clear.toBase64(), clear.toBase64(QByteArray::Base64UrlEncoding), clear.toHex()})
                    EXPECT_FALSE(bytes.contains(form)) << when << ": " << path.toStdString();
            }
        }
        // The scan must see the files the storage writes, or it proves nothing.
        EXPECT_TRUE(plainFound) << when;
    };

    {
        auto storage = open();
        storage->putString(plainKey, plainValue);
        for (const auto& [key, secret] : secrets)
            storage->putString(key, secret);
        for (const auto& [key, secret] : secrets)
            EXPECT_EQ(storage->getString(key), secret);
        // Pushes pending writes out while the store stays open; without it the scan might run
        // before the plain value reaches its file, and plainFound would stay false.
        storage->flush();
        expectNoSecretOnDisk("while open");
    }
    expectNoSecretOnDisk("after close");

    forgetCachedPreferences();
    auto reopened = open();
    // Reading the secrets back matters as much as the scans: a store that silently dropped them
    // would leave no clear copy either.
    for (const auto& [key, secret] : secrets)
        EXPECT_EQ(reopened->getString(key), secret) << key.toStdString();
    expectNoSecretOnDisk("after restart");

    // Covers the records of both stores, and the error text as well as the message.
    for (const auto& record : logs)
        for (const auto& marker : markers)
            EXPECT_FALSE(record.message.contains(marker) || record.error.contains(marker));
}

TEST_F(ToolsStorageTest, DamagedCredentialReadsAsAbsentAndStaysOnDisk) {
    {
        auto storage = open();
        storage->putString(kAuthKey, "token-record");
        storage->putString(kConnectKey, "connect-answer");
    }
    const QString valuesPath = dir.filePath("protected.json");
    QFile file(valuesPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is one JSON object from key to sealed text, so a single entry can be altered while
    // its neighbour stays intact.
    QJsonObject values = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QByteArray sealed = values.value(kAuthKey).toString().toLatin1();
    ASSERT_GT(sealed.size(), 40);
    // 'A' becomes 'B' and any other character becomes 'A', so the byte is sure to change while the
    // length and the JSON syntax stay valid. The size check above keeps index 40 in range.
    sealed[40] = sealed[40] == 'A' ? 'B' : 'A';
    values.insert(kAuthKey, QString::fromLatin1(sealed));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(values).toJson());
    file.close();

    auto storage = open();
    EXPECT_EQ(storage->getStringNullable(kAuthKey), std::nullopt);
    EXPECT_EQ(storage->getString(kConnectKey), "connect-answer");
    // One record for the two reads: the damaged entry is reported by its key, the intact one
    // raises nothing, and the stored text does not leak into the report.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].message.contains(kAuthKey));
    EXPECT_FALSE(errors()[0].message.contains("token-record") || errors()[0].error.contains("token-record"));

    // Writing another credential keeps the damaged one as it was.
    storage->putString(kConnectKey, "connect-answer-2");
    // Read straight from disk while the store is open: saving the other key must carry the
    // unreadable entry over byte for byte, although the store itself treats it as absent.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(kAuthKey).toString().toLatin1(), sealed);
    file.close();

    // A new write to the damaged key replaces the entry and makes it readable again.
    storage->putString(kAuthKey, "new-token-record");
    EXPECT_EQ(storage->getString(kAuthKey), "new-token-record");
}

#ifndef _WIN32
// Left out on Windows, since the test depends on POSIX permission bits. The first store leaves a
// key file and a sealed value behind; the second meets the same files with the key readable by
// others.
TEST_F(ToolsStorageTest, CredentialsStayInMemoryWhenTheKeyFileIsNotPrivate) {
    {
        auto storage = open();
        storage->putString(kAuthKey, "first-token");
    }
    const QString keyPath = dir.filePath("protected.key");
    // Adds a single bit to the existing mode, so reading by others is the only thing that changes.
    ASSERT_TRUE(QFile::setPermissions(keyPath, QFile::permissions(keyPath) | QFileDevice::ReadOther));

    auto storage = open();
    EXPECT_EQ(storage->getStringNullable(kAuthKey), std::nullopt);
    storage->putString(kAuthKey, "MarkerSessionToken");
    EXPECT_EQ(storage->getString(kAuthKey), "MarkerSessionToken");
    // logs spans both stores, so this count covers everything from the first open() to here, and
    // the first store must have raised nothing that adds to it.
    EXPECT_EQ(errors().size(), 2u);
    // Closed before the scan, so anything written at shutdown is on disk when the files are read.
    storage.reset();

    for (const auto& [path, bytes] : filesOnDisk())
        EXPECT_FALSE(bytes.contains("MarkerSessionToken")) << path.toStdString();
    // Once the mode is fixed the value stored before is readable again: nothing was lost.
    ASSERT_TRUE(QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(open()->getString(kAuthKey), "first-token");
}
#endif

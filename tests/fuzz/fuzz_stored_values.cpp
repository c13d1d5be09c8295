// Feeds stored-value files: the protected store's "protected.json" (before the first NUL byte) and
// "preferences.ini" (after it), read through ToolsStorage and decoded as the services do at start.
#include "app/models/auth_data.h"
#include "app/models/connect.h"
#include "app/models/payload.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "fuzz_common.h"
#include "support/tools/decode_error.h"
#include "support/tools/json_exact.h"
#include "support/tools/protected_store.h"
#include "support/tools/protected_store_sodium.h"
#include "support/tools/tools_storage.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace {
const QString keyAuth = QString::fromLatin1(ServiceAuth::keyStorageAuthData);
const QString keyConnect = QString::fromLatin1(ServiceTerminals::keyStorage);
const QString keyPayload = QString::fromLatin1(ServicePayloads::keyPayload);

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// One key file for the whole run, made by the store itself (mode 0600), so sealed values in the
// corpus made with it open.
QString keyPath() {
    static const QString path = [] {
        const QString dir = QDir(FuzzCommon::scratchDir()).filePath(QStringLiteral("key"));
        QDir().mkpath(dir);
        SodiumProtectedStore store(QDir(dir).filePath(QStringLiteral("protected.json")),
                                   QDir(dir).filePath(QStringLiteral("protected.key")));
        store.write(QStringLiteral("seed"), QStringLiteral("seed"));
        return QDir(dir).filePath(QStringLiteral("protected.key"));
    }();
    return path;
}

template <class Decode> void decodeQuietly(Decode decode) {
    try {
        decode();
    } catch (const JsonExact::ParseError&) {
    } catch (const DecodeError&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureCoreApplication();
    const QByteArray input = FuzzCommon::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray protectedPart = split < 0 ? input : input.left(split);
    const QByteArray preferencesPart = split < 0 ? QByteArray() : input.mid(split + 1);

    // A new folder per input: QSettings caches files by path and would not always see a rewrite.
    static int round = 0;
    const QString dir = QDir(FuzzCommon::scratchDir()).filePath(QStringLiteral("store-%1").arg(++round));
    QDir().mkpath(dir);
    const auto cleanup = qScopeGuard([&] { QDir(dir).removeRecursively(); });
    const QString valuesPath = QDir(dir).filePath(QStringLiteral("protected.json"));
    writeFile(valuesPath, protectedPart);
    writeFile(QDir(dir).filePath(QStringLiteral("preferences.ini")), preferencesPart);

    // Every key the file holds, straight from the store.
    {
        SodiumProtectedStore store(valuesPath, keyPath());
        const QJsonDocument document = QJsonDocument::fromJson(protectedPart);
        QStringList keys{keyAuth, keyConnect};
        if (document.isObject())
            keys << document.object().keys();
        for (const QString& key : keys) {
            try {
                (void)store.read(key);
            } catch (const ProtectedStoreError&) {
            }
        }
    }

    // The start-up reads of the services, through the storage that routes credential keys.
    ToolsStorage storage(dir, std::make_unique<SodiumProtectedStore>(valuesPath, keyPath()));
    storage.setLogSink([](LogLevel, const QString&, const LogError&) {});
    QCoro::waitFor(storage.init());
    if (const auto stored = storage.getStringNullable(keyAuth))
        decodeQuietly([&] { (void)AuthData::fromJson(JsonExact::parse(stored->toStdString())); });
    if (const auto stored = storage.getStringNullable(keyConnect))
        decodeQuietly([&] { (void)ConnectResponse::fromJson(JsonExact::parse(stored->toStdString())); });
    if (const auto stored = storage.getStringNullable(keyPayload))
        decodeQuietly([&] { (void)RootPayload::fromJson(JsonExact::parsePlain(stored->toStdString())); });
    (void)storage.getBool(QStringLiteral("ServiceZorvanDebug.keyUseDefaultConfig"), false);
    return 0;
}

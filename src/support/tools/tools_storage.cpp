/*
 * Keeps text and boolean preferences and routes each key to one of two places. init prepares the
 * directory and the protected store and opens the settings file; until then reads, writes, remove
 * and flush throw through requireOpen. readValue and writeValue send plain keys to QSettings and
 * the listed credential keys to the protected store, with sessionOnly_ holding values that store
 * refused. A ProtectedStoreError is logged and does not reach the caller.
 */
#include "support/tools/tools_storage.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace {
const QString kTag = QStringLiteral("ToolsStorage");

// Keys whose values are credentials: the token record, the connect answer (broker password and
// settings PIN) and the debug authorization value.
const QStringList& protectedKeys() {
    // A key added here moves its reads, writes and removal to the protected store; a value it
    // already has in the plain file is no longer read.
    static const QStringList keys{"ServiceAuth.keyStorageAuthData", "ServiceTerminals.keyStorage",
                                  "ServiceZorvanAdapter.keyDebugSecret"};
    return keys;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void logToRegisteredLogger(LogLevel level, const QString& message, const LogError& error) {
    // The registry is asked for each message, so a logger registered after the storage was built
    // is still picked up.
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Logger>())
        return;
    auto logger = registry.get<Logger>();
    if (level >= LogLevel::warning)
        TaggedLogger::error(*logger, kTag, message, error);
    else
        TaggedLogger::info(*logger, kTag, message);
}
} // namespace

// Opens nothing yet. The default folder is worked out here and depends on the application's name,
// so that name has to be set before the storage is built.
ToolsStorage::ToolsStorage(QString directory, std::unique_ptr<ProtectedStore> protectedStore)
    : directory_(directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : std::move(directory))
    , protectedStore_(std::move(protectedStore))
    , logSink_(logToRegisteredLogger) {}

ToolsStorage::~ToolsStorage() {
    if (settings_)
        settings_->sync();
}

bool ToolsStorage::isProtectedKey(const QString& key) {
    return protectedKeys().contains(key);
}

QCoro::Task<> ToolsStorage::init() {
    if (settings_)
        co_return;
    // A failure here is only logged: init goes on and the storage still counts as open.
    if (!QDir().mkpath(directory_))
        logError("cannot create the storage directory[" + directory_ + "]", {});
    if (!protectedStore_)
        protectedStore_ = createProtectedStore(directory_);
    // settings_ doubles as the open flag, so it is set after the protected store: whatever passes
    // requireOpen can use both.
    settings_ =
        std::make_unique<QSettings>(QDir(directory_).filePath("preferences.ini"), QSettings::IniFormat);
    // QSettings writes changes by itself on a later turn of the event loop; this catches the ones
    // made in the last turn before a normal exit.
    if (auto* app = QCoreApplication::instance()) {
        QSettings* settings = settings_.get();
        // The settings object is the connection's context, so the connection ends with it and the
        // captured pointer is not used after the storage is gone.
        QObject::connect(app, &QCoreApplication::aboutToQuit, settings, [settings] { settings->sync(); });
    }
    co_return;
}

void ToolsStorage::putString(const QString& key, const QString& value) {
    requireOpen();
    logInfo("putString[" + key + "]");
    writeValue(key, value, value);
}

std::optional<QString> ToolsStorage::getStringNullable(const QString& key) {
    requireOpen();
    logInfo("getString[" + key + "]");
    return readValue(key);
}

QString ToolsStorage::getString(const QString& key) {
    return getStringNullable(key).value_or(QString());
}

void ToolsStorage::putBool(const QString& key, bool value) {
    requireOpen();
    logInfo("putBool[" + key + "][" + boolText(value) + "]");
    // The protected store takes only text, so a boolean is handed over in both forms and
    // writeValue picks one.
    writeValue(key, boolText(value), value);
}

bool ToolsStorage::getBool(const QString& key, bool withLogs) {
    requireOpen();
    const auto stored = readValue(key);
    // An absent key reads as false. QVariant turns an empty text, "0" and "false" into false and
    // any other text into true.
    const bool result = stored && QVariant(*stored).toBool();
    if (withLogs)
        logInfo("getBool[" + key + "][" + boolText(result) + "]");
    return result;
}

void ToolsStorage::remove(const QString& key) {
    requireOpen();
    if (isProtectedKey(key)) {
        // The copy in memory goes even when the protected store then fails to remove its own.
        sessionOnly_.remove(key);
        try {
            protectedStore_->remove(key);
        } catch (const ProtectedStoreError& e) {
            logError("protected value not removed[" + key + "]", e);
        }
    } else {
        settings_->remove(key);
    }
    logInfo("remove[" + key + "]");
}

void ToolsStorage::flush() {
    requireOpen();
    settings_->sync();
}

void ToolsStorage::requireOpen() const {
    if (!settings_)
        throw std::logic_error("ToolsStorage is used before init");
}

std::optional<QString> ToolsStorage::readValue(const QString& key) {
    if (!isProtectedKey(key)) {
        // Without a default, a missing key gives an invalid QVariant, which tells "absent" apart
        // from a stored empty text.
        const QVariant value = settings_->value(key);
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    }
    // A copy held here is newer than whatever the protected store still has under the key, so it
    // is looked up first.
    if (const auto it = sessionOnly_.constFind(key); it != sessionOnly_.constEnd())
        return *it;
    try {
        return protectedStore_->read(key);
    } catch (const ProtectedStoreError& e) {
        // The stored value stays where it is: a fixed key file or a later write may still recover.
        logError("protected value unreadable, read as absent[" + key + "]", e);
        return std::nullopt;
    }
}

void ToolsStorage::writeValue(const QString& key, const QString& plainValue, const QVariant& value) {
    if (!isProtectedKey(key)) {
        settings_->setValue(key, value);
        return;
    }
    try {
        protectedStore_->write(key, plainValue);
        // Once the write succeeds the copy in memory must go, or readValue would keep returning
        // the older value.
        sessionOnly_.remove(key);
    } catch (const ProtectedStoreError& e) {
        // Never fall back to the plain file: keep the credential in memory so this run still works.
        sessionOnly_.insert(key, plainValue);
        logError("protected value kept for this run only[" + key + "]", e);
    }
}

void ToolsStorage::logInfo(const QString& message) {
    // An empty sink set through setLogSink turns logging off.
    if (logSink_)
        logSink_(LogLevel::info, message, {});
}

void ToolsStorage::logError(const QString& message, const LogError& error) {
    if (logSink_)
        logSink_(LogLevel::error, message, error);
}

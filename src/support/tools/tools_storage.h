#pragma once

#include "support/libs/logger/log.h"
#include "support/libs/logger/log_level.h"
#include "support/tools/protected_store.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The persistent key-value preferences: texts and booleans under text keys, surviving restarts.
// Plain values live in "preferences.ini" in the storage directory; the values of the credential
// keys go to the per-user protected store instead, through the same operations. Every operation
// logs a tagged line; text values are never logged.
class ToolsStorage {
public:
    // Receives the storage's log records (tag "ToolsStorage"); by default the registered Logger,
    // nothing while none is registered.
    using LogSink = std::function<void(LogLevel level, const QString& message, const LogError& error)>;

    // An empty directory means the per-user application data folder. Without a protected store the
    // platform's own is used.
    explicit ToolsStorage(QString directory = {}, std::unique_ptr<ProtectedStore> protectedStore = {});
    ~ToolsStorage();
    ToolsStorage(const ToolsStorage&) = delete;
    ToolsStorage& operator=(const ToolsStorage&) = delete;

    // Opens the store; a second call does nothing.
    QCoro::Task<> init();
    bool isOpen() const { return settings_ != nullptr; }

    // Every operation below throws std::logic_error before init.
    void putString(const QString& key, const QString& value);
    std::optional<QString> getStringNullable(const QString& key);
    QString getString(const QString& key);
    void putBool(const QString& key, bool value);
    bool getBool(const QString& key, bool withLogs = true);
    void remove(const QString& key);

    // Writes pending plain values to disk now (they are also written by themselves shortly after a
    // change and when the application quits).
    void flush();

    const QString& directory() const { return directory_; }
    static bool isProtectedKey(const QString& key);

    void setLogSink(LogSink sink) { logSink_ = std::move(sink); }

private:
    void requireOpen() const;
    std::optional<QString> readValue(const QString& key);
    void writeValue(const QString& key, const QString& plainValue, const QVariant& value);
    void logInfo(const QString& message);
    void logError(const QString& message, const LogError& error);

    QString directory_;
    std::unique_ptr<ProtectedStore> protectedStore_;
    std::unique_ptr<QSettings> settings_;
    // Credentials the protected store refused to keep: held for this run only, never on disk.
    QHash<QString, QString> sessionOnly_;
    LogSink logSink_;
};

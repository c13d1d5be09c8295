#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

// Raised when a protected value exists but cannot be used (damaged, or the store's key is not
// trustworthy) or cannot be written. Its text never carries a value.
class ProtectedStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Per-user store for credentials: values are encrypted at rest, never written in the clear.
class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;

    // The stored text, or nothing when the key holds none. Throws ProtectedStoreError when a value
    // is stored but cannot be decrypted.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Throws ProtectedStoreError when the value cannot be stored.
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// Keeps sealed values, base64 encoded, in one JSON file of its own; subclasses supply the sealing.
// Each change is written at once and atomically: credentials are few and rarely change.
class EncryptedFileStore : public ProtectedStore {
public:
    explicit EncryptedFileStore(QString filePath);

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

    const QString& filePath() const { return filePath_; }

protected:
    // Both throw ProtectedStoreError on failure.
    virtual QByteArray seal(const QByteArray& plain) = 0;
    virtual QByteArray unseal(const QByteArray& sealed) = 0;

private:
    void load();
    void save();

    QString filePath_;
    bool loaded_ = false;
    // The file could not be parsed: it is moved aside, not overwritten, before the next save.
    bool fileDamaged_ = false;
    std::map<QString, QByteArray> sealed_; // key -> base64 of the sealed bytes
};

// The platform's protected store, keeping its files in the given directory.
std::unique_ptr<ProtectedStore> createProtectedStore(const QString& directory);

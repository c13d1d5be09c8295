#pragma once

#include "support/tools/protected_store.h"

// Values sealed with libsodium's secretbox (XSalsa20-Poly1305, a fresh random nonce per value)
// under a per-user key file of mode 0600, created on the first write. A key file that other users
// may read or write is not trusted: values read as damaged and writes are refused until its mode is
// fixed. Nothing is deleted or rewritten in that case.
class SodiumProtectedStore : public EncryptedFileStore {
public:
    SodiumProtectedStore(QString valuesPath, QString keyPath);
    ~SodiumProtectedStore() override;

    const QString& keyPath() const { return keyPath_; }

protected:
    QByteArray seal(const QByteArray& plain) override;
    QByteArray unseal(const QByteArray& sealed) override;

private:
    const QByteArray& key(bool createIfMissing);
    void createKeyFile();

    QString keyPath_;
    QByteArray key_;
};

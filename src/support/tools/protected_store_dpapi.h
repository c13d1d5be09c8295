#pragma once

#ifdef _WIN32

#include "support/tools/protected_store.h"

// Values sealed with the Windows Data Protection API for the current user; only that user, on this
// machine, can unseal them.
class DpapiProtectedStore : public EncryptedFileStore {
public:
    explicit DpapiProtectedStore(QString valuesPath);

protected:
    QByteArray seal(const QByteArray& plain) override;
    QByteArray unseal(const QByteArray& sealed) override;
};

#endif

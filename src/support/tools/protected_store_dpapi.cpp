/*
 * Seals and unseals byte arrays with CryptProtectData and CryptUnprotectData, while the base class
 * handles the file and the base64. Both directions lend their input through blobOf and collect
 * their output through takeBlob.
 */
#include "support/tools/protected_store_dpapi.h"

#include <QByteArray>
#include <QString>

#ifdef _WIN32

#include <windows.h>

#include <dpapi.h>
#include <string>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif

namespace {
// The blob borrows the array's bytes without copying, so the array must outlive it. The const_cast
// is needed because DATA_BLOB has a non-const pointer.
DATA_BLOB blobOf(const QByteArray& bytes) {
    DATA_BLOB blob;
    blob.cbData = DWORD(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()));
    return blob;
}

QByteArray takeBlob(DATA_BLOB& blob) {
    QByteArray bytes(reinterpret_cast<const char*>(blob.pbData), qsizetype(blob.cbData));
    // After unsealing, this buffer holds plain text, so it is wiped before it is freed. The API
    // leaves freeing its output with LocalFree to the caller.
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}
} // namespace

DpapiProtectedStore::DpapiProtectedStore(QString valuesPath)
    : EncryptedFileStore(std::move(valuesPath)) {}

QByteArray DpapiProtectedStore::seal(const QByteArray& plain) {
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB out{};
    // With UI forbidden, a call that would need a prompt fails instead of waiting for one.
    if (!CryptProtectData(&in, L"guest-screen-app", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out))
        throw ProtectedStoreError("CryptProtectData failed with code " + std::to_string(GetLastError()));
    return takeBlob(out);
}

QByteArray DpapiProtectedStore::unseal(const QByteArray& sealed) {
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw ProtectedStoreError("protected value cannot be decrypted for this user (code " +
                                  std::to_string(GetLastError()) + ")");
    return takeBlob(out);
}

#endif

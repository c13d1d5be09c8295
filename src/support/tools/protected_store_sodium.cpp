/*
 * Encrypts each value with one secret key that is kept in its own file and cached in key_ after
 * the first successful load. seal() and unseal() both get the key through key(), which checks the
 * file's mode and length before accepting it. Just seal() may cause a missing key file to be
 * created. A sealed value is laid out as nonce, then authentication tag, then ciphertext, so it
 * carries all that unseal() needs besides the key.
 */
#include "support/tools/protected_store_sodium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace {
// Any one of these bits is enough for refusal: mode 0640 has ReadGroup set and is rejected, while
// 0600 has none of them.
constexpr auto kOthersMayAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

SodiumProtectedStore::SodiumProtectedStore(QString valuesPath, QString keyPath)
    : EncryptedFileStore(std::move(valuesPath))
    , keyPath_(std::move(keyPath)) {
    // A negative result is the failure case; libsodium returns 1 when it is already initialised,
    // so creating several stores is fine.
    if (sodium_init() < 0)
        throw ProtectedStoreError("libsodium cannot be initialised");
}

SodiumProtectedStore::~SodiumProtectedStore() {
    // key_ stays empty until a value has been sealed or unsealed, so there may be nothing to wipe.
    if (!key_.isEmpty())
        sodium_memzero(key_.data(), size_t(key_.size()));
}

QByteArray SodiumProtectedStore::seal(const QByteArray& plain) {
    const QByteArray& secret = key(true);
    // With a 24-byte nonce and a 16-byte tag, a 5-byte value takes 45 bytes.
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(secret.data()));
    return sealed;
}

QByteArray SodiumProtectedStore::unseal(const QByteArray& sealed) {
    // A missing key is an error here, since a newly made one could not open values sealed under
    // the old one.
    const QByteArray& secret = key(false);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the subtractions below from going negative. Exactly 40 bytes is valid and unseals to
    // an empty value.
    if (sealed.size() < overhead)
        throw ProtectedStoreError("protected value is too short to be a sealed value");
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    QByteArray plain(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(secret.data())) != 0)
        throw ProtectedStoreError("protected value cannot be decrypted with this user's key");
    return plain;
}

const QByteArray& SodiumProtectedStore::key(bool createIfMissing) {
    if (!key_.isEmpty())
        return key_;
    QFile file(keyPath_);
    if (!file.exists()) {
        if (!createIfMissing)
            throw ProtectedStoreError("the key file is missing: " + keyPath_.toStdString());
        createKeyFile();
    }
    // Checked on every load rather than once: an operator may fix the mode while the display runs.
    if (QFileInfo(keyPath_).permissions() & kOthersMayAccess)
        throw ProtectedStoreError(
            "the key file may be read or changed by other users (its mode must be 0600): " +
            keyPath_.toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw ProtectedStoreError("cannot read the key file: " + file.errorString().toStdString());
    // Asking for one byte more than a key holds exposes a file that is too long as well as one
    // that is too short.
    QByteArray loaded = file.read(crypto_secretbox_KEYBYTES + 1);
    if (loaded.size() != qsizetype(crypto_secretbox_KEYBYTES)) {
        sodium_memzero(loaded.data(), size_t(loaded.size()));
        throw ProtectedStoreError("the key file is damaged: " + keyPath_.toStdString());
    }
    key_ = loaded;
    // key_ shares its bytes with loaded until data() detaches loaded, so the wipe clears loaded's
    // own copy and key_ keeps the key.
    sodium_memzero(loaded.data(), size_t(loaded.size()));
    return key_;
}

void SodiumProtectedStore::createKeyFile() {
    QDir().mkpath(QFileInfo(keyPath_).absolutePath());
    QFile file(keyPath_);
    // Created with its final mode and never over an existing file, so there is no moment at which
    // another user could open it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ProtectedStoreError("cannot create the key file: " + file.errorString().toStdString());
    QByteArray fresh(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
    // Writes are buffered, so flush() is needed to learn whether the bytes were accepted. The
    // result is kept so that fresh is wiped on success and failure alike.
    const bool written = file.write(fresh) == fresh.size() && file.flush();
    sodium_memzero(fresh.data(), size_t(fresh.size()));
    file.close();
    if (!written) {
        // A partial file left here would be reported as a damaged key on the next call and would
        // block creating a new one.
        file.remove();
        throw ProtectedStoreError("cannot write the key file: " + file.errorString().toStdString());
    }
}

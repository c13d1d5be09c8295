/*
 * Holds sealed values in a map that mirrors one JSON file, reading the file on first use and
 * rewriting it whole after a change. A write takes UTF-8 text through seal() and base64 into
 * sealed_, then calls save(); a read takes the reverse path and ends in unseal(). read, write and
 * remove call load() first, because sealed_ and fileDamaged_ mean nothing before it has run.
 * createProtectedStore picks the subclass that supplies the sealing on this platform.
 */
#include "support/tools/protected_store.h"

#include "support/tools/protected_store_dpapi.h"
#include "support/tools/protected_store_sodium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

EncryptedFileStore::EncryptedFileStore(QString filePath)
    : filePath_(std::move(filePath)) {}

std::optional<QString> EncryptedFileStore::read(const QString& key) {
    load();
    if (fileDamaged_)
        throw ProtectedStoreError("protected values file is damaged: " + filePath_.toStdString());
    const auto it = sealed_.find(key);
    if (it == sealed_.end())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(it->second, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ProtectedStoreError("protected value is not valid base64");
    return QString::fromUtf8(unseal(*decoded));
}

void EncryptedFileStore::write(const QString& key, const QString& value) {
    load();
    // The right side is evaluated first, so a seal() that throws leaves the map as it was.
    sealed_[key] = seal(value.toUtf8()).toBase64();
    save();
}

void EncryptedFileStore::remove(const QString& key) {
    load();
    if (sealed_.erase(key) > 0)
        save();
}

void EncryptedFileStore::load() {
    if (loaded_)
        return;
    // Set before the file is examined, so the file is parsed once per object and later changes
    // made to it from outside are not seen.
    loaded_ = true;
    QFile file(filePath_);
    // No file yet means an empty store, not a damaged one.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        fileDamaged_ = true;
        return;
    }
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fileDamaged_ = true;
        return;
    }
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value of the wrong type is kept as text that will not decode: it reads as damaged and
        // stays in the file until its key is written again.
        sealed_[it.key()] = it.value().isString() ? it.value().toString().toLatin1() : QByteArray("!");
    }
}

void EncryptedFileStore::save() {
    if (fileDamaged_) {
        // Keep the unreadable file for whoever investigates; start a fresh one beside it.
        const QString aside = filePath_ + ".damaged";
        // QFile::rename does not replace an existing file, so an earlier .damaged copy has to go
        // first; just the latest one is kept.
        QFile::remove(aside);
        if (QFile::exists(filePath_) && !QFile::rename(filePath_, aside))
            throw ProtectedStoreError("cannot move the damaged protected values file aside");
        fileDamaged_ = false;
    }
    QJsonObject object;
    for (const auto& [key, value] : sealed_)
        object.insert(key, QString::fromLatin1(value));
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // The content goes to a temporary file that replaces the real one in commit(). An earlier
    // failed write makes commit() fail too, and the old file then stays intact.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        throw ProtectedStoreError("cannot write the protected values file: " +
                                  file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw ProtectedStoreError("cannot write the protected values file: " +
                                  file.errorString().toStdString());
}

std::unique_ptr<ProtectedStore> createProtectedStore(const QString& directory) {
    const QDir dir(directory);
#ifdef _WIN32
    return std::make_unique<DpapiProtectedStore>(dir.filePath("protected.json"));
#else
    return std::make_unique<SodiumProtectedStore>(dir.filePath("protected.json"),
                                                  dir.filePath("protected.key"));
#endif
}

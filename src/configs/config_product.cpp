#include "configs/config_product.h"
#include "support/tools/json_exact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <nlohmann/json.hpp>

QString ConfigProduct::defaultPath() {
    const QString fromEnvironment = qEnvironmentVariable("GUEST_SCREEN_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath("guest_screen_config.json");
}

ConfigProduct::ConfigProduct()
    : ConfigProduct(defaultPath()) {}

ConfigProduct::ConfigProduct(const QString& path)
    : path_(path) {
    load();
}

void ConfigProduct::load() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        addProblem("Config: settings file [" + path_ + "] cannot be read, defaults are used");
        return;
    }
    nlohmann::ordered_json root;
    try {
        root = JsonExact::parsePlain(file.readAll().toStdString());
    } catch (const std::exception& error) {
        addProblem("Config: settings file [" + path_ +
                   "] is not valid JSON, defaults are used: " + QString::fromUtf8(error.what()));
        return;
    }
    if (!root.is_object()) {
        addProblem("Config: settings file [" + path_ + "] must hold a JSON object, defaults are used");
        return;
    }
    for (const auto& key : keys()) {
        const QString name = QString::fromLatin1(key.name);
        const auto it = root.find(key.name);
        if (it == root.end() || it->is_null()) {
            addProblem("Config: key[" + name + "] is missing, default used");
            continue;
        }
        if (!it->is_string()) {
            addProblem("Config: key[" + name + "] must be a text, default used");
            continue;
        }
        const QString text = QString::fromStdString(it->get<std::string>());
        if (key.kind == Kind::Url && !text.isEmpty()) {
            // Local set-ups may use plain http; anything else is a typo that would fail later.
            const QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") ||
                url.host().isEmpty()) {
                addProblem("Config: key[" + name + "] is not an http(s) address, default used");
                continue;
            }
        }
        setValue(name, text);
    }
}

#pragma once

#include "configs/config.h"

// The product's settings, read once at start from the installation's settings file: the path in
// GUEST_SCREEN_CONFIG, else "guest_screen_config.json" beside the executable. A missing file, a
// missing key or a value of the wrong form leaves that setting at its default and is reported
// through problems(); the process always starts.
class ConfigProduct : public Config {
public:
    ConfigProduct();
    explicit ConfigProduct(const QString& path);

    static QString defaultPath();
    const QString& path() const { return path_; }

private:
    void load();

    QString path_;
};

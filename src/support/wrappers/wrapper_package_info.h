#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// The application's package information (name and version as the platform reports them). It has
// to be loaded before use; nothing in this display loads it, so getVersion raises and its caller
// treats the version as unavailable.
class WrapperPackageInfo {
public:
    class NotLoaded : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };

    // Reads the name and version the application object was given.
    void load();
    bool isLoaded() const { return version_.has_value(); }

    QString getName() const;
    QString getVersion() const;

private:
    QString name_;
    std::optional<QString> version_;
};

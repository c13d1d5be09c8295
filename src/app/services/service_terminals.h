#pragma once

#include <QString>

// Keeps the display attached to its POS terminal. For now it owns the display's own terminal
// identifier, made once per installation.
class ServiceTerminals {
public:
    static constexpr const char* keyStorage = "ServiceTerminals.keyStorage";
    static constexpr const char* keyTerminalId = "ServiceTerminals.keyTerminalId";
    static constexpr const char* componentKey = "guest-screen-app";

    void init();

    const QString& terminalId() const { return terminalId_; }

private:
    QString terminalId_;
};

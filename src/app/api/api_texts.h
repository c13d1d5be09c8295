#pragma once

#include <QString>
#include <functional>

// The user-facing texts of the API layer. Each is read when needed through a provider, so that the
// brand's texts can take over from the built-in defaults.
struct ApiTexts {
    static inline std::function<QString()> errorConnection = [] {
        return QStringLiteral("Не удалось подключиться к интернету");
    };
    static inline std::function<QString()> errorUnknown = [] {
        return QStringLiteral("Что-то пошло не так");
    };
    static inline std::function<QString()> authErrorTitle = [] {
        return QStringLiteral("Не удалось войти в аккаунт");
    };
};

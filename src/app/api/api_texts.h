#pragma once

#include "app/app_translates.h"

#include <QString>

// The user-facing texts of the API layer: the brand's text when it has one, else the built-in
// default (read when needed, so a brand loaded later takes over).
struct ApiTexts {
    static QString errorConnection() { return toString(AppTranslates::errorConnection); }
    static QString errorUnknown() { return toString(AppTranslates::errorUnknown); }
    static QString authErrorTitle() { return toString(AppTranslates::authErrorTitle); }
};

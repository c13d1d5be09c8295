#pragma once

#include <QString>
#include <QStringList>

// Registers the font families the application ships (declared in "assets/FontManifest.json") so
// that text never falls back to an arbitrary system font. Where the packaged files carry another
// family name (open substitutes for the brand families), the declared name is mapped onto them.
class BundledFonts {
public:
    // Loads every font of the manifest once per process; returns the declared families that could
    // be registered. A missing manifest or file is logged and skipped.
    static QStringList registerAll();
};

#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

// Shared by the fuzz targets: each reads one input and treats the decoding failures its decoder
// documents as a normal outcome, so only crashes, hangs, sanitizer reports and other exception
// types count as findings.
namespace FuzzCommon {

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A QGuiApplication on the offscreen platform (fonts, painter paths); created once per process.
void ensureGuiApplication();
// A QCoreApplication; created once per process unless a GUI one exists.
void ensureCoreApplication();
// The brand library's services (design, build configuration) in the process registry, once.
void ensureBrandServices();
// A private folder for the targets that decode files, removed at exit.
QString scratchDir();

} // namespace FuzzCommon

#pragma once

#include <QSize>
#include <string>

namespace test {

// "basic 1920x1080": names a case of a table over presets and screen sizes in traces.
inline std::string lookName(const char* preset, QSize size) {
    return std::string(preset) + ' ' + std::to_string(size.width()) + 'x' + std::to_string(size.height());
}

} // namespace test

#pragma once

#include <QString>

namespace simulator {

// Paints the pictures the bundled scenarios show (dishes, promotions, a guest's avatar, the brand
// logo and the greeting slides) as simple shapes into the folder: small JPEG and PNG files of our
// own. Needs a QGuiApplication (any platform, offscreen too). Answers the exit code.
int paintPictures(const QString& dir);

} // namespace simulator

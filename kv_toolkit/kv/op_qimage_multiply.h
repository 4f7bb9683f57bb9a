#pragma once
// A Qt image tinted by a colour.

#include <QColor>
#include <QImage>

namespace kv {

// A copy of the image in QImage::Format_ARGB32 whose blue, green, red and
// alpha are each multiplied by the colour's channel / 255, rounded to
// nearest (halves away from zero). White leaves the pixels as they are.
QImage operator*(QImage image, QColor colour);

}  // namespace kv

/*
 * Multiplies every channel of each pixel, alpha included, by the matching channel of the colour
 * scaled to 0..1, after converting a copy to ARGB32.
 */
#include "kv/op_qimage_multiply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv {

QImage operator*(QImage image, QColor colour) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Byte order of an ARGB32 pixel in memory: blue, green, red, alpha.
    const float factor[4] = {float(colour.blue()) / 255.0f, float(colour.green()) / 255.0f,
                             float(colour.red()) / 255.0f, float(colour.alpha()) / 255.0f};
    for (int y = 0; y < image.height(); ++y) {
        unsigned char* p = image.scanLine(y);
        // Example: a channel of 200 with a colour channel of 128 becomes lround(200 * 128/255) =
        // lround(100.39) = 100.
        for (int x = 0; x < image.width(); ++x, p += 4)
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<unsigned char>(std::min(255L, std::lround(float(p[c]) * factor[c])));
    }
    return image;
}

}  // namespace kv

// What the in-memory PNG members need of a FreeImage bitmap: which stream
// form its pixels have, and new bitmaps of those forms.
#include "kv/image_freeimage.h"

#include <FreeImage.h>

namespace kv {

int image_freeimage::png_stream_channels() const {
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return 0;
    switch (FreeImage_GetBPP(bitmap)) {
        case 8:
            return 1;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

image_freeimage image_freeimage::standard_bitmap(int width, int height, int bytes_per_pixel) {
    image_freeimage result;
    if (width <= 0 || height <= 0) return result;
    if (bytes_per_pixel != 1 && bytes_per_pixel != 3 && bytes_per_pixel != 4) return result;
    // An 8-bit bitmap comes with a grey palette.
    result.bitmap =
        FreeImage_Allocate(width, height, bytes_per_pixel * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    return result;
}

}  // namespace kv

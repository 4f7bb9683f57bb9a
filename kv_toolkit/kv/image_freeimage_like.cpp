#include "kv/image_freeimage.h"

#include <FreeImage.h>

#include <algorithm>
#include <utility>

namespace kv {

image_freeimage image_freeimage::blank_like(int width, int height) const {
    image_freeimage result;
    if (!bitmap || width <= 0 || height <= 0) return result;
    const unsigned bits = FreeImage_GetBPP(bitmap);
    // FreeImage clears the pixels of every bitmap it allocates.
    FIBITMAP* blank =
        FreeImage_AllocateT(FreeImage_GetImageType(bitmap), width, height, int(bits), FreeImage_GetRedMask(bitmap),
                            FreeImage_GetGreenMask(bitmap), FreeImage_GetBlueMask(bitmap));
    if (!blank) return result;

    // Without its palette an indexed bitmap would show its indices as grey.
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    RGBQUAD* blank_palette = FreeImage_GetPalette(blank);
    const unsigned colours = FreeImage_GetColorsUsed(bitmap);
    if (palette && blank_palette && colours == FreeImage_GetColorsUsed(blank))
        std::copy(palette, palette + colours, blank_palette);
    if (const int count = FreeImage_GetTransparencyCount(bitmap); count > 0)
        FreeImage_SetTransparencyTable(blank, FreeImage_GetTransparencyTable(bitmap), count);
    if (palette) FreeImage_SetTransparent(blank, FreeImage_IsTransparent(bitmap));

    FreeImage_SetDotsPerMeterX(blank, FreeImage_GetDotsPerMeterX(bitmap));
    FreeImage_SetDotsPerMeterY(blank, FreeImage_GetDotsPerMeterY(bitmap));

    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (record && record->data && record->size) {
        FIICCPROFILE* copy = FreeImage_CreateICCProfile(blank, record->data, long(record->size));
        if (copy) copy->flags = record->flags;
    }
    result.bitmap = blank;
    return result;
}

void image_freeimage::swap_bitmap(image_freeimage& other) noexcept {
    std::swap(bitmap, other.bitmap);
}

}  // namespace kv

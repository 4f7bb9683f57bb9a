#include "kv/image_freeimage.h"

#include <FreeImage.h>

#include <algorithm>
#include <utility>

namespace kv {

FIBITMAP* image_freeimage::allocate_zeroed(int type, int width, int height, int bits, unsigned red_mask,
                                           unsigned green_mask, unsigned blue_mask, mapped_pixels& memory) {
    if (width <= 0 || height <= 0 || bits <= 0) return nullptr;
    // FreeImage's rows: whole bytes, padded to 4.
    const std::size_t pitch = ((std::size_t(width) * unsigned(bits) + 7) / 8 + 3) & ~std::size_t(3);
    const std::size_t size = pitch * std::size_t(height);
    if (size >= mapped_pixels::smallest) {
        mapped_pixels mapped(size);
        if (mapped) {
            FIBITMAP* result =
                FreeImage_ConvertFromRawBitsEx(FALSE, mapped.data(), FREE_IMAGE_TYPE(type), width, height, int(pitch),
                                               unsigned(bits), red_mask, green_mask, blue_mask, FALSE);
            if (result) {
                memory = std::move(mapped);
                return result;
            }
        }
    }
    // FreeImage clears the pixels of every bitmap it allocates.
    return FreeImage_AllocateT(FREE_IMAGE_TYPE(type), width, height, bits, red_mask, green_mask, blue_mask);
}

image_freeimage image_freeimage::blank_like(int width, int height) const {
    image_freeimage result;
    if (!bitmap || width <= 0 || height <= 0) return result;
    const unsigned bits = FreeImage_GetBPP(bitmap);
    mapped_pixels memory;
    FIBITMAP* blank =
        allocate_zeroed(FreeImage_GetImageType(bitmap), width, height, int(bits), FreeImage_GetRedMask(bitmap),
                        FreeImage_GetGreenMask(bitmap), FreeImage_GetBlueMask(bitmap), memory);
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
    result.reset_bitmap(blank, std::move(memory));
    return result;
}

void image_freeimage::swap_bitmap(image_freeimage& other) noexcept {
    std::swap(bitmap, other.bitmap);
    std::swap(pixel_memory, other.pixel_memory);
}

}  // namespace kv

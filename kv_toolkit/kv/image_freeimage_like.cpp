/*
 * Makes bitmaps in FreeImage's row layout whose large pixel blocks lie in mapped memory.
 * allocate_zeroed builds such a block and wraps it as a bitmap. blank_like uses it to reproduce a
 * bitmap's format and side data without its pixels, and clone_bitmap fills such a blank with a
 * photograph's pixels plus whatever else FreeImage_Clone would carry. The mapped memory travels
 * with its bitmap in pixel_memory or in the caller's `memory` and must outlive it, and swap_bitmap
 * keeps the two together.
 */
#include "kv/image_freeimage.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv {

FIBITMAP* image_freeimage::allocate_zeroed(int type, int width, int height, int bits, unsigned red_mask,
                                           unsigned green_mask, unsigned blue_mask, mapped_pixels& memory) {
    if (width <= 0 || height <= 0 || bits <= 0) return nullptr;
    // FreeImage's rows: whole bytes, padded to 4.
    const std::size_t pitch = ((std::size_t(width) * unsigned(bits) + 7) / 8 + 3) & ~std::size_t(3);
    const std::size_t size = pitch * std::size_t(height);
    // Smaller blocks, and a mapping or wrap that fails, fall through to FreeImage's own
    // allocation.
    if (size >= mapped_pixels::smallest) {
        mapped_pixels mapped(size);
        if (mapped) {
            // With copySource FALSE the bitmap points at the mapped block instead of copying it,
            // so `memory` takes the mapping only once the wrap has succeeded.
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
    // Without a bitmap, or with a non-positive size, an empty image is returned.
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
    // The palette is copied only when both bitmaps use the same number of colours.
    if (palette && blank_palette && colours == FreeImage_GetColorsUsed(blank))
        std::copy(palette, palette + colours, blank_palette);
    if (const int count = FreeImage_GetTransparencyCount(bitmap); count > 0)
        FreeImage_SetTransparencyTable(blank, FreeImage_GetTransparencyTable(bitmap), count);
    // The transparent flag is carried over only for palette bitmaps.
    if (palette) FreeImage_SetTransparent(blank, FreeImage_IsTransparent(bitmap));

    FreeImage_SetDotsPerMeterX(blank, FreeImage_GetDotsPerMeterX(bitmap));
    FreeImage_SetDotsPerMeterY(blank, FreeImage_GetDotsPerMeterY(bitmap));

    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (record && record->data && record->size) {
        FIICCPROFILE* copy = FreeImage_CreateICCProfile(blank, record->data, long(record->size));
        if (copy) copy->flags = record->flags;
    }
    // The mapped memory goes with the bitmap, so it is released only after the bitmap.
    result.reset_bitmap(blank, std::move(memory));
    return result;
}

FIBITMAP* image_freeimage::clone_bitmap(FIBITMAP* source, mapped_pixels& memory) {
    if (!source) return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    const unsigned bits = FreeImage_GetBPP(source);
    // Only 32-bit standard and 64-bit RGBA16 bitmaps that have pixels and a block of at least
    // mapped_pixels::smallest take the mapped path.
    const bool photo_form = (type == FIT_BITMAP && bits == 32) || (type == FIT_RGBA16 && bits == 64);
    const unsigned height = FreeImage_GetHeight(source);
    const unsigned pitch = FreeImage_GetPitch(source);
    if (!photo_form || !FreeImage_HasPixels(source) || std::size_t(pitch) * height < mapped_pixels::smallest)
        return FreeImage_Clone(source);
    // The pixels of a photograph in mapped memory: FreeImage clears every
    // bitmap it allocates before the clone copies over it, and on fresh
    // memory that first pass is the costly one (a fault per 4 KiB page).
    // The rest as FreeImage_Clone carries it: palette, transparency,
    // resolution and profile (blank_like), background, metadata, thumbnail.
    image_freeimage holder;
    // blank_like is a member, so the source is lent to a holder. Its pointer is cleared before the
    // holder is destroyed, or else the holder's destructor would unload the caller's bitmap.
    holder.bitmap = source;
    image_freeimage blank = holder.blank_like(int(FreeImage_GetWidth(source)), int(height));
    holder.bitmap = nullptr;
    // A different pitch would make the single block copy misplace rows, so FreeImage_Clone is used
    // instead.
    if (!blank.bitmap || FreeImage_GetPitch(blank.bitmap) != pitch) return FreeImage_Clone(source);
    std::memcpy(FreeImage_GetBits(blank.bitmap), FreeImage_GetBits(source), std::size_t(pitch) * height);
    RGBQUAD background;
    if (FreeImage_HasBackgroundColor(source) && FreeImage_GetBackgroundColor(source, &background))
        FreeImage_SetBackgroundColor(blank.bitmap, &background);
    FreeImage_CloneMetadata(blank.bitmap, source);
    if (FIBITMAP* thumbnail = FreeImage_GetThumbnail(source)) FreeImage_SetThumbnail(blank.bitmap, thumbnail);
    // Memory and bitmap are taken out of blank so that its destructor releases neither.
    memory = std::move(blank.pixel_memory);
    return std::exchange(blank.bitmap, nullptr);
}

void image_freeimage::swap_bitmap(image_freeimage& other) noexcept {
    // The mapped memory moves together with its bitmap, since that bitmap's pixels may lie in it.
    std::swap(bitmap, other.bitmap);
    std::swap(pixel_memory, other.pixel_memory);
}

}  // namespace kv

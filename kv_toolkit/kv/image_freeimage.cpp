/*
 * Holds one FreeImage bitmap and changes its pixel depth, its copies and its ownership.
 * Constructors allocate 32-bit or 8-bit bitmaps and fill them, and copies go through clone_bitmap.
 * Every replacement of the bitmap passes through reset_bitmap, which unloads the old bitmap and
 * releases the mapped memory its pixels may lie in. Copy construction and copy assignment then
 * reopen the attached profile bytes through adopt_attached_profile, so the opened profile and
 * transforms follow the new bitmap's bytes. Copies and conversions that make a new bitmap count
 * its size with image_copy_counter, and to_crossbreed and to_image_access_argb32 hand the 32-bit
 * pixels to the other image types.
 */
#include "kv/image_freeimage.h"

#include "kv/diagnostics.h"
#include "kv/image_copies.h"
#include "kv/image_crossbreed.h"
#include "kv/image_unified.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv {

namespace {

// A non-positive width or height gives no bitmap, and the constructor's image stays empty.
FIBITMAP* allocate_32_bits(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
}

// Writes the value as one 32-bit word per pixel, scan line by scan line. A 32-bit row has no
// padding, so width words cover it. A null bitmap from a failed allocation is skipped.
void fill_words(FIBITMAP* bitmap, uint32_t value) {
    if (!bitmap) return;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, int(y)));
        std::fill(row, row + width, value);
    }
}

// Each row gets width bytes of the value, and the padding FreeImage adds to reach a multiple of 4
// is left as allocated. Example: width 5 has a pitch of 8, of which 5 bytes are set.
FIBITMAP* allocate_8_bits_filled(int width, int height, unsigned char value) {
    if (width <= 0 || height <= 0) return nullptr;
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 8);
    if (!bitmap) return nullptr;
    for (int y = 0; y < height; ++y) std::memset(FreeImage_GetScanLine(bitmap, y), value, std::size_t(width));
    return bitmap;
}

// The attached profile bytes of one bitmap copied onto another.
void copy_attached_profile(FIBITMAP* from, FIBITMAP* to) {
    // This must run before reset_bitmap unloads `from`. Nothing is attached when either bitmap is
    // missing, as after a failed conversion, or when the source has no bytes.
    if (!from || !to) return;
    FIICCPROFILE* record = FreeImage_GetICCProfile(from);
    if (record && record->data && record->size) FreeImage_CreateICCProfile(to, record->data, long(record->size));
}

}  // namespace

image_freeimage::image_freeimage() {
    init();
}

image_freeimage::image_freeimage(int width, int height, bool) {
    init();
    bitmap = allocate_32_bits(width, height);
    fill_words(bitmap, 0);
}

image_freeimage::image_freeimage(int width, int height, pixel_argb colour) {
    init();
    bitmap = allocate_32_bits(width, height);
    // The colour's value is stored as each pixel's whole 32-bit word.
    fill_words(bitmap, colour.value);
}

image_freeimage::image_freeimage(int width, int height, pixel_w value) {
    init();
    bitmap = allocate_8_bits_filled(width, height, value.w);
}

image_freeimage::image_freeimage(int width, int height, pixel<1, unsigned char> value) {
    init();
    bitmap = allocate_8_bits_filled(width, height, value[0]);
}

image_freeimage::image_freeimage(const image_freeimage& other) {
    init();
    if (other.bitmap) {
        // Large 32- and 64-bit bitmaps are cloned into mapped memory, which pixel_memory takes.
        // The copy is counted only when a bitmap was cloned.
        bitmap = clone_bitmap(other.bitmap, pixel_memory);
        image_copy_counter::note(width(), height());
    }
    // This also runs when other has no bitmap, so such a copy ends without a profile and without
    // transforms.
    adopt_attached_profile();
}

// Nulling other's bitmap pointer keeps its destructor from unloading the bitmap this object now
// owns.
image_freeimage::image_freeimage(image_freeimage&& other) noexcept
    : bitmap(std::exchange(other.bitmap, nullptr)),
      pixel_memory(std::move(other.pixel_memory)),
      icc_profile_transform(std::move(other.icc_profile_transform)),
      icc_profile_transform_reverse(std::move(other.icc_profile_transform_reverse)),
      icc_profile(std::move(other.icc_profile)) {}

image_freeimage& image_freeimage::operator=(const image_freeimage& other) {
    if (this == &other) return *this;
    mapped_pixels memory;
    // The clone is made into local memory before anything of this image is released. A failed
    // clone or an empty source leaves this image without a bitmap.
    FIBITMAP* copy = other.bitmap ? clone_bitmap(other.bitmap, memory) : nullptr;
    reset_bitmap(copy, std::move(memory));
    if (copy) image_copy_counter::note(width(), height());
    // The clone carries the source's profile bytes. Transforms built for
    // this image's previous profile never survive the assignment.
    adopt_attached_profile();
    return *this;
}

image_freeimage& image_freeimage::operator=(image_freeimage&& other) noexcept {
    if (this == &other) return *this;
    // This image's bitmap, transforms and profile are released first, so the swaps below hand
    // other only emptied members.
    reset_bitmap(nullptr);
    destroy_transforms();
    close_profile();
    std::swap(bitmap, other.bitmap);
    std::swap(pixel_memory, other.pixel_memory);
    std::swap(icc_profile_transform, other.icc_profile_transform);
    std::swap(icc_profile_transform_reverse, other.icc_profile_transform_reverse);
    std::swap(icc_profile, other.icc_profile);
    return *this;
}

image_freeimage::~image_freeimage() {
    reset_bitmap(nullptr);
    close_profile();
    destroy_transforms();
}

void image_freeimage::reset_bitmap(FIBITMAP* replacement) {
    // Passing in the held bitmap again keeps both it and its memory. Otherwise the old bitmap is
    // unloaded before its mapped memory is released, because its pixels may lie in that memory.
    if (bitmap && bitmap != replacement) {
        FreeImage_Unload(bitmap);
        pixel_memory = mapped_pixels();
    }
    bitmap = replacement;
}

void image_freeimage::reset_bitmap(FIBITMAP* replacement, mapped_pixels memory) {
    reset_bitmap(replacement);
    // The old bitmap and its memory are released first, and the new memory is stored only
    // afterwards, so that release cannot free it.
    pixel_memory = std::move(memory);
}

int image_freeimage::width() const {
    return bitmap ? int(FreeImage_GetWidth(bitmap)) : 0;
}
int image_freeimage::height() const {
    return bitmap ? int(FreeImage_GetHeight(bitmap)) : 0;
}
int image_freeimage::bytes_per_pixel() const {
    // Counts whole bytes of FreeImage's bits per pixel: 24 bits give 3, and a 1- or 4-bit bitmap
    // gives 0.
    return bitmap ? int(FreeImage_GetBPP(bitmap) / 8) : 0;
}
int64_t image_freeimage::bytes_per_line() const {
    // FreeImage's pitch includes row padding; an 8-bit bitmap of width 5 gives 8.
    return bitmap ? int64_t(FreeImage_GetPitch(bitmap)) : 0;
}

int image_freeimage::number_of_bitplanes() const {
    const BITMAPINFOHEADER* header = bitmap ? FreeImage_GetInfoHeader(bitmap) : nullptr;
    return header ? header->biPlanes : 0;
}

int64_t image_freeimage::size() const {
    // The width is widened to 64 bits before multiplying, because 30000 x 30000 x 4 bytes would
    // overflow int.
    return int64_t(width()) * height() * bytes_per_pixel();
}

unsigned char* image_freeimage::data_row(int y) const {
    return bitmap ? FreeImage_GetScanLine(bitmap, y) : nullptr;
}

image_freeimage::operator bool() const {
    // A 1- or 4-bit bitmap counts as false even though a bitmap is held.
    return bitmap && FreeImage_GetBPP(bitmap) >= 8;
}

pixel_argb& image_freeimage::get(int x, int y) const {
    const int bpp_ = bytes_per_pixel();
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(bpp_==4);
    // clang-format on
    x = std::clamp(x, 0, width() - 1);
    // Coordinates are clamped rather than refused: with width 100, x = -3 reads column 0 and x =
    // 102 reads column 99.
    y = std::clamp(y, 0, height() - 1);
    return reinterpret_cast<pixel_argb*>(data_row(y))[x];
}

unsigned char* image_freeimage::get_byte(int x, int y) const {
    // Without a bitmap or with an empty size, null is returned before any clamping.
    if (!bitmap || width() <= 0 || height() <= 0) return nullptr;
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    // The column is used as a byte offset, so it maps to a pixel only in an 8-bit bitmap.
    return data_row(y) + x;
}

FIICCPROFILE* image_freeimage::get_icc_profile() const {
    return bitmap ? FreeImage_GetICCProfile(bitmap) : nullptr;
}

QByteArray image_freeimage::icc_profile_bytes() const {
    const FIICCPROFILE* record = get_icc_profile();
    // A record with null data or size 0 counts as no profile.
    if (!record || !record->data || record->size == 0) return QByteArray();
    return QByteArray(static_cast<const char*>(record->data), int(record->size));
}

void image_freeimage::copy_impl_details(const image_freeimage& other) {
    // Only the attached bytes are passed on; set_icc_profile reopens the profile and rebuilds the
    // transforms from them.
    set_icc_profile(other.get_icc_profile());
}

void image_freeimage::convert_to_8_bits() {
    const int bits = bitmap ? int(FreeImage_GetBPP(bitmap)) : 0;
    // Bitmaps under 16 bits, and an image without a bitmap, are left as they are.
    if (bits < 16) return;
    const int bpp = bits / 8;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(bpp==4||bpp==8);
    // clang-format on
    const int w = width(), h = height();
    // With an empty size or a failed allocation, grey stays null, and reset_bitmap below then
    // drops the image.
    FIBITMAP* grey = w > 0 && h > 0 ? FreeImage_Allocate(w, h, 8) : nullptr;
    if (grey) {
        for (int y = 0; y < h; ++y) {
            const unsigned char* src = data_row(y);
            unsigned char* dst = FreeImage_GetScanLine(grey, y);
            // For 32-bit pixels the value is the mean of the B, G and R bytes, with alpha ignored;
            // 10, 20, 30 gives 20.
            if (bpp == 4) {
                for (int x = 0; x < w; ++x, src += 4)
                    dst[x] = static_cast<unsigned char>((src[0] + src[1] + src[2]) / 3);
            } else {
                // For 64-bit pixels the three 16-bit words are summed and divided by 768, which is
                // their mean divided by 256, so 65535 in each gives 255.
                const auto* words = reinterpret_cast<const uint16_t*>(src);
                for (int x = 0; x < w; ++x, words += 4)
                    dst[x] = static_cast<unsigned char>((unsigned(words[0]) + words[1] + words[2]) / 768);
            }
        }
    }
    reset_bitmap(grey);
    if (grey) image_copy_counter::note(w, h);
}

void image_freeimage::convert_to_32_bits() {
    // Without a bitmap, or when it already has 4 bytes per pixel, nothing changes and no copy is
    // counted.
    if (!bitmap || bytes_per_pixel() == 4) return;
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    copy_attached_profile(bitmap, converted);
    reset_bitmap(converted);
    if (converted) image_copy_counter::note(width(), height());
}

void image_freeimage::convert_to_64_bits() {
    if (!bitmap || bytes_per_pixel() == 8) return;
    FIBITMAP* converted = FreeImage_ConvertToRGBA16(bitmap);
    copy_attached_profile(bitmap, converted);
    reset_bitmap(converted);
    if (converted) image_copy_counter::note(width(), height());
}

void image_freeimage::set_bytes_per_pixel(int n) {
    if (!bitmap) return;
    FIBITMAP* converted = nullptr;
    switch (n) {
        case 1:
            converted = FreeImage_ConvertTo8Bits(bitmap);
            break;
        case 2:
            converted = FreeImage_ConvertToUINT16(bitmap);
            break;
        case 3:
            converted = FreeImage_ConvertTo24Bits(bitmap);
            break;
        case 4:
            converted = FreeImage_ConvertTo32Bits(bitmap);
            break;
        case 6:
            converted = FreeImage_ConvertToRGB16(bitmap);
            break;
        case 8:
            converted = FreeImage_ConvertToRGBA16(bitmap);
            break;
        default:
            return;
    }
    // A failed conversion passes null here and leaves the image without a bitmap.
    reset_bitmap(converted);
    if (converted) image_copy_counter::note(width(), height());
}

image_unified<image_crossbreed> image_freeimage::to_crossbreed() const {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return image_unified<image_crossbreed>();
    // A bitmap that is not 32-bit goes through a temporary 32-bit conversion, which is unloaded
    // below; a 32-bit bitmap is read in place.
    FIBITMAP* converted = bytes_per_pixel() == 4 ? nullptr : FreeImage_ConvertTo32Bits(bitmap);
    FIBITMAP* source = bytes_per_pixel() == 4 ? bitmap : converted;
    image_crossbreed result;
    if (source) {
        // The result is first filled with opaque white, and each row is then overwritten with w x
        // 4 bytes, the whole row of a 32-bit source.
        result = image_crossbreed(w, h, pixel_argb(0xFFFFFFFFu));
        if (!result.isNull())
            for (int y = 0; y < h; ++y)
                std::memcpy(result.scanLine(y), FreeImage_GetScanLine(source, y), std::size_t(w) * 4);
    }
    if (converted) FreeImage_Unload(converted);
    // The copy is counted only when pixels were produced; a failed conversion or allocation
    // returns an empty image.
    if (!result.isNull()) image_copy_counter::note(w, h);
    return image_unified<image_crossbreed>(std::move(result));
}

image_access_argb32 image_freeimage::to_image_access_argb32() {
    if (width() == 0 || height() == 0) return {};
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(bytes_per_pixel()==4);
    // clang-format on
    return {reinterpret_cast<pixel_argb*>(data_row(0)), width(), height(), 0};
}

}  // namespace kv

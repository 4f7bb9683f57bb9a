#include "controls/kv_image_preview.h"

#include "macos_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kv1::preview_detail {

using VSTGUI::PixelFormat;

uint64_t bytesPerPixel(uint32_t format)
{
    switch (format) {
    case 0: return 4;
    case 1:
    case 2: return 8;
    case 3: return 16;
    default: return 0;
    }
}

bool acceptable(const image& picture)
{
    const uint64_t bpp = bytesPerPixel(picture.format);
    if (bpp == 0 || !picture.data || picture.width == 0 || picture.height == 0)
        return false;
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    if (picture.width > max / bpp)
        return false;
    const uint64_t row = picture.width * bpp;
    if (picture.height > max / row || row * picture.height > uint64_t(std::numeric_limits<size_t>::max()))
        return false;
    return picture.row_bytes >= row;
}

void releaseImage(image& picture)
{
    if (picture.owns_data && picture.format <= 3)
        delete[] picture.data;
    picture.data = nullptr;
    picture.owns_data = false;
}

void copyImage(const image& picture, image& copy)
{
    const uint64_t row = picture.width * bytesPerPixel(picture.format);
    const uint64_t bytes = row * picture.height;
    const bool reuse = copy.owns_data && copy.data && copy.format <= 3 && copy.row_bytes * copy.height == bytes;
    if (!reuse) {
        releaseImage(copy);
        copy.data = new uint8_t[size_t(bytes)];
        copy.owns_data = true;
    }
    copy.width = picture.width;
    copy.height = picture.height;
    copy.format = picture.format;
    copy.row_order = picture.row_order;
    copy.row_bytes = row;
    const uint64_t h = copy.height;
    platform::macos::parallel_for(size_t(h), [&](size_t y) {
        const uint64_t from = picture.row_order ? h - 1 - y : y;
        const uint64_t to = copy.row_order ? h - 1 - y : y;
        std::memcpy(copy.data + to * row, picture.data + from * picture.row_bytes, size_t(row));
    });
}

namespace {

// Byte offsets of alpha, red, green and blue in a destination pixel.
struct layout_offsets {
    int a, r, g, b;
};

layout_offsets offsetsOf(PixelFormat layout)
{
    switch (layout) {
    case PixelFormat::kARGB: return {0, 1, 2, 3};
    case PixelFormat::kRGBA: return {3, 0, 1, 2};
    case PixelFormat::kABGR: return {0, 3, 2, 1};
    case PixelFormat::kBGRA: return {3, 2, 1, 0};
    }
    return {3, 2, 1, 0};
}

// Values beyond the format's range clamp to its ends; NaN gives 0.
inline uint8_t from16(uint16_t v) { return uint8_t(float(v) * (1.0f / 256.0f)); }
inline uint8_t fromHostRange(uint16_t v)
{
    const float x = float(v) * 0.007781982421875f;
    return x >= 255.f ? 255 : uint8_t(x);
}
inline uint8_t fromFloat(float v)
{
    const float x = v * 255.f;
    if (!(x > 0.f))
        return 0;
    return x >= 255.f ? 255 : uint8_t(x);
}

template <class Channel, class Convert>
void convertRow(const uint8_t* source, uint8_t* dest, uint64_t width, layout_offsets o, Convert convert)
{
    for (uint64_t x = 0; x < width; ++x) {
        Channel px[4];
        std::memcpy(px, source + x * sizeof(px), sizeof(px));
        uint8_t* d = dest + x * 4;
        d[o.a] = 255;
        d[o.r] = convert(px[1]);
        d[o.g] = convert(px[2]);
        d[o.b] = convert(px[3]);
    }
}

}  // namespace

void convertImage(const image& copy, uint8_t* pixels, uint32_t bytesPerRow, PixelFormat layout)
{
    const layout_offsets o = offsetsOf(layout);
    const uint64_t h = copy.height, w = copy.width;
    platform::macos::parallel_for(size_t(h), [&](size_t y) {
        const uint8_t* source = copy.data + (copy.row_order ? h - 1 - y : y) * copy.row_bytes;
        uint8_t* dest = pixels + y * bytesPerRow;
        switch (copy.format) {
        case 0:
            convertRow<uint8_t>(source, dest, w, o, [](uint8_t v) { return v; });
            break;
        case 1:
            convertRow<uint16_t>(source, dest, w, o, [](uint16_t v) { return from16(v); });
            break;
        case 2:
            convertRow<uint16_t>(source, dest, w, o, [](uint16_t v) { return fromHostRange(v); });
            break;
        case 3:
            convertRow<float>(source, dest, w, o, [](float v) { return fromFloat(v); });
            break;
        }
    });
}

double fitFactor(const VSTGUI::CRect& rect, double imageWidth, double imageHeight)
{
    if (!(imageWidth > 0) || !(imageHeight > 0))
        return 0;
    return std::min(rect.getWidth() / imageWidth, rect.getHeight() / imageHeight);
}

}  // namespace kv1::preview_detail

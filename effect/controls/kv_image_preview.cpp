#include "controls/kv_image_preview.h"

#include "macos_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv1::preview_detail {

using VSTGUI::PixelFormat;

uint64_t bytesPerPixel(uint32_t format) {
    switch (format) {
        case 0:
            return 4;
        case 1:
        case 2:
            return 8;
        case 3:
            return 16;
        default:
            return 0;
    }
}

bool acceptable(const image& picture) {
    const uint64_t bpp = bytesPerPixel(picture.format);
    if (bpp == 0 || !picture.data || picture.width == 0 || picture.height == 0) return false;
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    if (picture.width > max / bpp) return false;
    const uint64_t row = picture.width * bpp;
    if (picture.height > max / row || row * picture.height > uint64_t(std::numeric_limits<size_t>::max())) return false;
    return picture.row_bytes >= row;
}

namespace {

// Rows in bands: a band per claim keeps the loop's bookkeeping small beside
// the row work.
template <class Row>
void forEachRow(uint64_t height, Row row) {
    constexpr uint64_t band = 16;
    platform::macos::parallel_for(size_t((height + band - 1) / band), [&](size_t b) {
        const uint64_t end = std::min(height, (uint64_t(b) + 1) * band);
        for (uint64_t y = uint64_t(b) * band; y < end; ++y) row(y);
    });
}

}  // namespace

void releaseImage(image& picture) {
    if (picture.owns_data && picture.format <= 3) delete[] picture.data;
    picture.data = nullptr;
    picture.owns_data = false;
}

void copyImage(const image& picture, image& copy) {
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
    // One thread: the copy is as fast as memory is, and workers busy
    // elsewhere would only make it wait.
    const uint64_t h = copy.height;
    if (picture.row_bytes == row) {
        std::memcpy(copy.data, picture.data, size_t(bytes));
        return;
    }
    for (uint64_t y = 0; y < h; ++y) {
        const uint64_t from = picture.row_order ? h - 1 - y : y;
        const uint64_t to = copy.row_order ? h - 1 - y : y;
        std::memcpy(copy.data + to * row, picture.data + from * picture.row_bytes, size_t(row));
    }
}

namespace {

// Byte offsets of alpha, red, green and blue in a destination pixel.
struct layout_offsets {
    int a, r, g, b;
};

layout_offsets offsetsOf(PixelFormat layout) {
    switch (layout) {
        case PixelFormat::kARGB:
            return {0, 1, 2, 3};
        case PixelFormat::kRGBA:
            return {3, 0, 1, 2};
        case PixelFormat::kABGR:
            return {0, 3, 2, 1};
        case PixelFormat::kBGRA:
            return {3, 2, 1, 0};
    }
    return {3, 2, 1, 0};
}

// Values beyond the format's range clamp to its ends; NaN gives 0.
inline uint8_t from16(uint16_t v) {
    return uint8_t(float(v) * (1.0f / 256.0f));
}
inline uint8_t fromHostRange(uint16_t v) {
    const float x = float(v) * 0.007781982421875f;
    return x >= 255.f ? 255 : uint8_t(x);
}
inline uint8_t fromFloat(float v) {
    const float x = v * 255.f;
    if (!(x > 0.f)) return 0;
    return x >= 255.f ? 255 : uint8_t(x);
}

template <class Channel, class Convert>
void convertPixels(const uint8_t* source, uint8_t* dest, uint64_t from, uint64_t to, layout_offsets o,
                   Convert convert) {
    for (uint64_t x = from; x < to; ++x) {
        Channel px[4];
        std::memcpy(px, source + x * sizeof(px), sizeof(px));
        uint8_t* d = dest + x * 4;
        d[o.a] = 255;
        d[o.r] = convert(px[1]);
        d[o.g] = convert(px[2]);
        d[o.b] = convert(px[3]);
    }
}

#ifdef __SSE2__
// Four pixels at a time: each format's channels become bytes in the order of
// a format 0 pixel (alpha, red, green, blue), then one shuffle by shifts puts
// them where the bitmap wants them, alpha 255. The arithmetic is the scalar
// one lane by lane (the same float products, clamps and truncation), so both
// paths give the same bytes.
struct lane_shifts {
    __m128i red, green, blue;  // left shifts of the 8-bit channels into place
    __m128i alpha;             // 255 in the alpha byte
    explicit lane_shifts(layout_offsets o)
        : red(_mm_cvtsi32_si128(8 * o.r)),
          green(_mm_cvtsi32_si128(8 * o.g)),
          blue(_mm_cvtsi32_si128(8 * o.b)),
          alpha(_mm_set1_epi32(int(255u << (8 * o.a)))) {}
};

// argb: four pixels, bytes alpha, red, green, blue in memory order.
inline __m128i placeChannels(__m128i argb, const lane_shifts& s) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(argb, 8), byte);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(argb, 16), byte);
    const __m128i b = _mm_srli_epi32(argb, 24);
    return _mm_or_si128(_mm_or_si128(s.alpha, _mm_sll_epi32(r, s.red)),
                        _mm_or_si128(_mm_sll_epi32(g, s.green), _mm_sll_epi32(b, s.blue)));
}

// Four pixels of 16-bit channels as 8-bit ones, from the two halves' 32-bit lanes.
inline __m128i packFour(__m128i c0, __m128i c1, __m128i c2, __m128i c3) {
    return _mm_packus_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
}

// 0..32768 to 0..255: x = v * 255 / 32768 in float, 255 from 255 on, truncated.
inline __m128i hostRangeLanes(__m128i v) {
    const __m128 x = _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(0.007781982421875f));
    return _mm_cvttps_epi32(_mm_min_ps(x, _mm_set1_ps(255.f)));
}

// 0..1 to 0..255: x = v * 255, 0 for x not above 0 (NaN too), 255 from 255 on.
inline __m128i floatLanes(__m128 v) {
    __m128 x = _mm_mul_ps(v, _mm_set1_ps(255.f));
    x = _mm_and_ps(x, _mm_cmpgt_ps(x, _mm_setzero_ps()));
    return _mm_cvttps_epi32(_mm_min_ps(x, _mm_set1_ps(255.f)));
}

uint64_t convertFour(const image& copy, const uint8_t* source, uint8_t* dest, uint64_t width, layout_offsets o) {
    const lane_shifts shifts(o);
    const uint64_t n = width & ~uint64_t(3);
    for (uint64_t x = 0; x < n; x += 4) {
        __m128i argb;
        switch (copy.format) {
            case 0:
                argb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 4));
                break;
            case 1: {
                const __m128i a = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 8)), 8);
                const __m128i b =
                    _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 8 + 16)), 8);
                argb = _mm_packus_epi16(a, b);
                break;
            }
            case 2: {
                const __m128i zero = _mm_setzero_si128();
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 8));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 8 + 16));
                argb =
                    packFour(hostRangeLanes(_mm_unpacklo_epi16(a, zero)), hostRangeLanes(_mm_unpackhi_epi16(a, zero)),
                             hostRangeLanes(_mm_unpacklo_epi16(b, zero)), hostRangeLanes(_mm_unpackhi_epi16(b, zero)));
                break;
            }
            default: {
                const float* f = reinterpret_cast<const float*>(source + x * 16);
                argb = packFour(floatLanes(_mm_loadu_ps(f)), floatLanes(_mm_loadu_ps(f + 4)),
                                floatLanes(_mm_loadu_ps(f + 8)), floatLanes(_mm_loadu_ps(f + 12)));
                break;
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + x * 4), placeChannels(argb, shifts));
    }
    return n;
}
#else
uint64_t convertFour(const image&, const uint8_t*, uint8_t*, uint64_t, layout_offsets) {
    return 0;
}
#endif

// One row: four pixels at a time, the rest one by one.
void convertRow(const image& copy, const uint8_t* source, uint8_t* dest, uint64_t width, layout_offsets o) {
    const uint64_t done = convertFour(copy, source, dest, width, o);
    switch (copy.format) {
        case 0:
            convertPixels<uint8_t>(source, dest, done, width, o, [](uint8_t v) { return v; });
            break;
        case 1:
            convertPixels<uint16_t>(source, dest, done, width, o, [](uint16_t v) { return from16(v); });
            break;
        case 2:
            convertPixels<uint16_t>(source, dest, done, width, o, [](uint16_t v) { return fromHostRange(v); });
            break;
        case 3:
            convertPixels<float>(source, dest, done, width, o, [](float v) { return fromFloat(v); });
            break;
    }
}

}  // namespace

void convertImage(const image& copy, uint8_t* pixels, uint32_t bytesPerRow, PixelFormat layout) {
    const layout_offsets o = offsetsOf(layout);
    const uint64_t h = copy.height, w = copy.width;
    if (copy.format > 3) return;
    forEachRow(h, [&](uint64_t y) {
        const uint8_t* source = copy.data + (copy.row_order ? h - 1 - y : y) * copy.row_bytes;
        convertRow(copy, source, pixels + y * bytesPerRow, w, o);
    });
}

double fitFactor(const VSTGUI::CRect& rect, double imageWidth, double imageHeight) {
    if (!(imageWidth > 0) || !(imageHeight > 0)) return 0;
    return std::min(rect.getWidth() / imageWidth, rect.getHeight() / imageHeight);
}

}  // namespace kv1::preview_detail

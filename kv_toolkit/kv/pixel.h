#pragma once
// Value types for one pixel, shared by the colour maths and every container.

#include <cstdint>

namespace kv {

// 0xAARRGGBB; in memory (little-endian) B, G, R, A, the byte order of 32-bit
// FreeImage bitmaps and of QImage::Format_ARGB32.
struct pixel_argb {
    uint32_t value = 0;

    constexpr pixel_argb() = default;
    constexpr pixel_argb(uint32_t v) : value(v) {}  // NOLINT: a pixel is its word
    constexpr pixel_argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
        : value((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)) {}
    constexpr operator uint32_t() const { return value; }

    constexpr uint8_t a() const { return uint8_t(value >> 24); }
    constexpr uint8_t r() const { return uint8_t(value >> 16); }
    constexpr uint8_t g() const { return uint8_t(value >> 8); }
    constexpr uint8_t b() const { return uint8_t(value); }
};
static_assert(sizeof(pixel_argb) == 4, "a pixel_argb is one 32-bit word");

// N bytes: 1 grey; 3 R, G, B; 4 B, G, R, A (the memory order of pixel_argb).
template <int N, typename T>
struct pixel {
    T v[N];
    constexpr T& operator[](int i) { return v[i]; }
    constexpr const T& operator[](int i) const { return v[i]; }
};
static_assert(sizeof(pixel<3, unsigned char>) == 3, "packed 3-byte pixels");
static_assert(sizeof(pixel<4, unsigned char>) == 4, "packed 4-byte pixels");

// A grey value used to fill 8-bit FreeImage bitmaps.
struct pixel_w {
    uint8_t w = 0;
};
static_assert(sizeof(pixel_w) == 1, "one byte");

}  // namespace kv

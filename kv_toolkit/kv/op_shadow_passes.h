#pragma once
// The per-byte rules of the shadow's passes: the SSE2 kernel's whole pass,
// and the rest after a vector pass. Internal linkage on purpose: a kernel
// file compiled with -mavx2 must never provide a shared inline copy.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv::detail::shadow_rules {

static inline void alpha_copy(const unsigned char* pixels, unsigned char* mask, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) mask[i] = pixels[4 * i + 3];
}

static inline void strength(unsigned char* mask, std::size_t n, float factor) {
    for (std::size_t i = 0; i < n; ++i) {
        float v = float(mask[i]) * factor;
        v = v < 255.0f ? v : 255.0f;
        mask[i] = static_cast<unsigned char>(v);
    }
}

static inline void combine(unsigned char* shadow, const unsigned char* cutout, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) shadow[i] = shadow[i] > cutout[i] ? uint8_t(shadow[i] - cutout[i]) : 0;
}

static inline void apply(unsigned char* pixels, const unsigned char* shadow, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char* p = pixels + 4 * i;
        const uint32_t a = p[3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(uint32_t(p[c]) * a / 255);
        const uint32_t sum = a + shadow[i];
        p[3] = static_cast<unsigned char>(sum < 255 ? sum : 255);
    }
}

}  // namespace kv::detail::shadow_rules

#pragma once
// The stretch of 4-byte pixels of the black and white points, one kernel per
// instruction set. Every kernel gives the same bytes: the vector part and
// the pixels left over at the end of a range use the same arithmetic.
//
// The inline helpers are static: this header is compiled both with and
// without -mavx2, and one shared inline copy (the linker keeps any one)
// could put AVX2 instructions into the SSE2 and scalar paths.

#include <cstddef>
#include <cstdint>

namespace kv::detail {

// One colour value: (v - black) * scale in single precision, held to
// 0..maximum (NaN gives 0), truncated toward zero.
static inline int32_t stretch_value(int32_t v, float black, float scale, float maximum) {
    float r = (float(v) - black) * scale;
    r = r > 0.0f ? r : 0.0f;
    r = r < maximum ? r : maximum;
    return static_cast<int32_t>(r);
}

// Bytes 0, 1 and 2 of the 4-byte pixels from first on are stretched; byte 3
// (alpha) stays. A kernel takes whole groups of pixels of the run up to last
// (last - first is a multiple of 4) and returns how many pixels it did;
// stretch_bpp4_rest does the rest.
std::size_t stretch_bpp4_sse2(unsigned char* first, unsigned char* last, float black, float scale);
std::size_t stretch_bpp4_avx2(unsigned char* first, unsigned char* last, float black, float scale);

// The pixels a kernel leaves over, one at a time.
static inline void stretch_bpp4_rest(unsigned char* first, unsigned char* last, float black, float scale) {
    for (unsigned char* p = first; p < last; p += 4) {
        p[0] = static_cast<unsigned char>(stretch_value(p[0], black, scale, 255.0f));
        p[1] = static_cast<unsigned char>(stretch_value(p[1], black, scale, 255.0f));
        p[2] = static_cast<unsigned char>(stretch_value(p[2], black, scale, 255.0f));
    }
}

}  // namespace kv::detail

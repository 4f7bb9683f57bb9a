#pragma once
// A 17^3 LUT applied to runs of 8-bit BGRA pixels: each pixel's blue, green
// and red are widened to 16 bits (v * 257), looked up with
// lut_rgba_17x17x17::lookup_16bit, and written back as the result / 257
// rounded down; alpha is the source's. The vector kernels give exactly the
// bytes of the one-pixel lookup.

#include "kv/lut.h"

#include <cstddef>

namespace kv {

// count pixels from src to dst; src and dst are either the same pixels or
// do not overlap. Picks the AVX2 or the SSE2 kernel by the processor.
void lut_apply_bgra8(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src, unsigned char* dst,
                     std::size_t count);

}  // namespace kv

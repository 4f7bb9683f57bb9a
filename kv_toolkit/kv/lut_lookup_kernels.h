#pragma once
// The kernels behind kv::lut_apply_bgra8, one per instruction set. An 8-bit
// channel value has only 256 places in the lattice, so each kernel reads its
// node offsets and fractions from one table instead of working them out per
// pixel.

#include "kv/lut.h"

#include <cstddef>
#include <cstdint>

namespace kv::detail {

// For channel byte v, the place of v * 257 on the lattice of lookup_16bit:
// the offset of the lower node along red, green and blue (cell * 289,
// cell * 17, cell), and the fraction, repeated four times so that a kernel
// loads it as a whole vector.
struct lut_byte_axes {
    int32_t red[256];
    int32_t green[256];
    int32_t blue[256];
    alignas(16) float fraction[256][4];
};

const lut_byte_axes& byte_axes();

// Kernels: the whole groups of pixels they take at once; they return how
// many pixels they did (the rest is left to the one-pixel lookup). src and
// dst are the same pixels or apart.
std::size_t lut_apply_bgra8_sse2(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src,
                                 unsigned char* dst, std::size_t count);
std::size_t lut_apply_bgra8_avx2(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src,
                                 unsigned char* dst, std::size_t count);

// The kernels on a lut_bgra8_steps table (steps is its data()), the same
// contract; the scalar one does any count.
std::size_t lut_steps_bgra8_sse2(const bgra<unsigned short>* steps, const unsigned char* src, unsigned char* dst,
                                 std::size_t count);
std::size_t lut_steps_bgra8_avx2(const bgra<unsigned short>* steps, const unsigned char* src, unsigned char* dst,
                                 std::size_t count);
void lut_steps_bgra8_scalar(const bgra<unsigned short>* steps, const unsigned char* src, unsigned char* dst,
                            std::size_t count);

// One pixel at a time through lookup_16bit: the reference the kernels match.
void lut_apply_bgra8_one_by_one(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src,
                                unsigned char* dst, std::size_t count);

// The result / 257 rounded down, for any 0..65535.
constexpr uint32_t div257(uint32_t v) {
    return (v - (v >> 8)) >> 8;
}

}  // namespace kv::detail

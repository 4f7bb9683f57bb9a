#pragma once
// A 17^3 LUT applied to runs of 8-bit BGRA pixels: each pixel's blue, green
// and red are widened to 16 bits (v * 257), looked up with
// lut_rgba_17x17x17::lookup_16bit, and written back as the result / 257
// rounded down; alpha is the source's. The vector kernels give exactly the
// bytes of the one-pixel lookup.

#include "kv/lut.h"

#include <cstddef>
#include <vector>

namespace kv {

// count pixels from src to dst; src and dst are either the same pixels or
// do not overlap. Picks the AVX2 or the SSE2 kernel by the processor.
void lut_apply_bgra8(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src, unsigned char* dst,
                     std::size_t count);

// The same pass with the blue step of every lookup done once per LUT: for
// each blue byte and each red and green node, the four channels already
// interpolated (and rounded) along blue. A pixel then reads two node pairs
// instead of four and takes three interpolation steps instead of seven; the
// bytes are those of lut_apply_bgra8. Building costs about as much as
// looking up a few hundred thousand pixels, so it pays on large passes that
// apply one LUT; the table (about 600 KB) does not follow later changes of
// the LUT.
class lut_bgra8_steps {
public:
    explicit lut_bgra8_steps(const lut_rgba_17x17x17<unsigned short>& lut);

    // The table of another LUT in the same memory: a table made anew for
    // every frame of a drag took fresh pages from the system each time.
    void rebuild(const lut_rgba_17x17x17<unsigned short>& lut);

    // As lut_apply_bgra8, with the same kernel choice.
    void apply(const unsigned char* src, unsigned char* dst, std::size_t count) const;

    // Blue byte b, red node r, green node g at b * 289 + r * 17 + g: green
    // is the fastest, so that the two green neighbours of a pixel lie side
    // by side.
    const bgra<unsigned short>* data() const { return steps_.data(); }

private:
    std::vector<bgra<unsigned short>> steps_;
};

}  // namespace kv

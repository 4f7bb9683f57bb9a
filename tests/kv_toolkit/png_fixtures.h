#pragma once
// What another PNG reader makes of a stream: libpng's simplified reader,
// asked for the stream's own form.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png_test {

struct libpng_view {
    bool ok = false;
    uint32_t width = 0, height = 0;
    bool colour = false, alpha = false;
    std::vector<unsigned char> pixels;  // grey (, alpha) or R, G, B (, A), rows from the top
};

libpng_view read_with_libpng(const void* stream, std::size_t size);

}  // namespace png_test

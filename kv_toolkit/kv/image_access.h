#pragma once
// A non-owning view of 32-bit pixels, valid while its image lives unchanged.

#include "kv/pixel.h"

#include <cstdint>

namespace kv {

template <typename P>
struct image_access {
    P* data = nullptr;  // top-left pixel
    int32_t width = 0;
    int32_t height = 0;
    // Pixels between the end of one row and the start of the next: pixel
    // (x, y) is data[y * (width + padding) + x]. The containers' views have
    // packed rows and give 0.
    int64_t padding = 0;
};

using image_access_argb32 = image_access<pixel_argb>;

}  // namespace kv

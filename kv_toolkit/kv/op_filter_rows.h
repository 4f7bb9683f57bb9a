#pragma once
// The checked row views that the shrink and the transparent-adjacent blur take
// of their containers. Internal linkage: each operation file has its own
// copy, as before, so a failed check names the same function it always did.

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/image_unified.h"

#include <type_traits>

namespace kv {
namespace {

// An 8-bit FreeImage bitmap's rows; an empty bitmap passes unchecked.
inline image_rows byte_rows(image_unified<image_freeimage>& img) {
    const int bpp_ = img.image.bytes_per_pixel();
    if (img.image.width() > 0 && img.image.height() > 0) KV_ASSERT(bpp_ == 1);
    return rows_of(img.image);
}

// A 4-byte container's rows; kv::image_simple<4> needs no check.
template <typename T>
image_rows word_rows(image_unified<T>& img) {
    if constexpr (!std::is_same_v<T, image_simple<4, unsigned char>>)
        check_word_pixels(rows_of(static_cast<const T&>(img.image)));
    return rows_of(img.image);
}

}  // namespace
}  // namespace kv

// Fill and translation. A translation fills a new image with the fill value
// and then copies the covered run of every row of the shifted source into it
// with one block copy.

#include "kv/op_fill_translate.h"

#include "kv/diagnostics.h"
#include "kv/image_unified_containers.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"
#include "kv/simd.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kv {

namespace {

// The vector kernel of a fill row (1- and 4-byte pixels): single pixels up
// to the row's first 16-byte boundary, then streaming 16-byte stores while
// whole ones fit; returns how many pixels from first it wrote, and the
// scalar code writes the rest. A row whose pixels never meet a 16-byte
// boundary is left to the scalar code. SSE2 serves the AVX2 choice too.
template <int Bytes>
std::size_t fill_row_sse2(unsigned char* first, unsigned char* end, const unsigned char* value) {
    if (Bytes != 1 && (reinterpret_cast<uintptr_t>(first) % Bytes) != 0) return 0;
    __m128i pattern;
    if constexpr (Bytes == 1) {
        pattern = _mm_set1_epi8(char(value[0]));
    } else {
        int32_t word;
        std::memcpy(&word, value, 4);
        pattern = _mm_set1_epi32(word);
    }
    unsigned char* p = first;
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 15) != 0) {
        std::memcpy(p, value, Bytes);
        p += Bytes;
    }
    for (; end - p >= 16; p += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(p), pattern);
    return std::size_t(p - first) / Bytes;
}

template <int Bytes>
void fill_stripe(const image_rows& rows, const unsigned char* value, const QRect& stripe) {
    using row_kernel = std::size_t (*)(unsigned char*, unsigned char*, const unsigned char*);
    row_kernel kernel = &detail::no_vector_kernel<row_kernel>::run;
    if constexpr (Bytes != 3) kernel = choose_kernel<row_kernel>(&fill_row_sse2<Bytes>, &fill_row_sse2<Bytes>);
    for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
        unsigned char* first = rows.at(stripe.left(), y);
        unsigned char* end = rows.at(int64_t(stripe.right()) + 1, y);
        for (unsigned char* p = first + kernel(first, end, value) * Bytes; p < end; p += Bytes)
            std::memcpy(p, value, Bytes);
    }
    // Streaming stores are weakly ordered: make them visible before the
    // stripe is reported done.
    if constexpr (Bytes != 3) _mm_sfence();
}

// result(x, y) = source(x + dx, y - dy) for the rows and columns that have a
// source pixel. 64-bit arithmetic: dx and dy may be anything an int holds.
void translate_stripe(const const_image_rows& source, const image_rows& target, int64_t dx, int64_t dy,
                      const QRect& stripe) {
    const int64_t w = source.width, h = source.height;
    const int64_t run = w - (dx < 0 ? -dx : dx);
    if (run <= 0) return;
    const int64_t target_x = std::max<int64_t>(0, -dx);
    const int64_t source_x = std::max<int64_t>(0, dx);
    const std::size_t bytes = std::size_t(run) * std::size_t(source.bytes_per_pixel);
    for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
        const int64_t sy = y - dy;
        if (sy < 0 || sy >= h) continue;
        std::memcpy(target.at(target_x, y), source.at(source_x, sy), bytes);
    }
}

// fill and translated write whole words into FreeImage scan lines and
// crossbreed rows; other depths have shorter rows.
template <typename Impl>
void check_words_of(const Impl& image) {
    if constexpr (std::is_same_v<Impl, image_crossbreed> || std::is_same_v<Impl, image_freeimage>)
        check_word_pixels(rows_of(image));
}

}  // namespace

template <typename Impl>
void image_unified<Impl>::fill(pixel_type value) {
    static_assert(sizeof(pixel_type) == 1 || sizeof(pixel_type) == 3 || sizeof(pixel_type) == 4, "pixel size");
    check_words_of(static_cast<const Impl&>(image));
    const image_rows rows = rows_of(image);
    if (rows.empty()) return;
    image_threaded_process<Impl>(*this, QRect(0, 0, rows.width, rows.height),
                                 [rows, value](image_unified<Impl>&, QRect stripe) {
                                     const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
                                     fill_stripe<int(sizeof(pixel_type))>(rows, bytes, stripe);
                                 });
}

template <typename Impl>
image_unified<Impl> image_unified<Impl>::translated(int dx, int dy, pixel_type fill_value) const {
    if (dx == 0 && dy == 0) return *this;
    check_words_of(image);
    const const_image_rows source = rows_of(image);
    // kv::image_freeimage: a 32-bit bitmap; the others their own sized block.
    image_unified<Impl> result(source.width, source.height, false);
    result.fill(fill_value);
    const image_rows target = rows_of(result.image);
    if (source.empty() || target.empty()) return result;
    image_threaded_process<Impl>(result, QRect(0, 0, target.width, target.height),
                                 [source, target, dx, dy](image_unified<Impl>&, QRect stripe) {
                                     translate_stripe(source, target, dx, dy, stripe);
                                 });
    return result;
}

#define KV_FILL_TRANSLATE(Impl)                          \
    template void image_unified<Impl>::fill(pixel_type); \
    template image_unified<Impl> image_unified<Impl>::translated(int, int, pixel_type) const;
KV_IMAGE_CONTAINERS(KV_FILL_TRANSLATE)
#undef KV_FILL_TRANSLATE

}  // namespace kv

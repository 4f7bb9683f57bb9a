// Orientation correction: the image is mirrored or turned into a new image of
// the same pixel format, which then takes the place of the old pixels.
//
// Codes 2 to 4 keep the size and map rows to rows: each stripe reads its rows
// of the old image. Codes 5 to 8 exchange width and height: each stripe fills
// its rows of the new image, reading a column of the old one per row, so that
// every stripe writes whole rows of its own.

#include "kv/op_orientation.h"

#include "kv/image_rows.h"
#include "kv/image_unified_containers.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"
#include "kv/out_of_memory.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv {

namespace {

// Copies one pixel; Bytes 0 takes the size from the view.
template <int Bytes>
inline void copy_pixel(unsigned char* to, const unsigned char* from, int runtime_bytes) {
    if constexpr (Bytes > 0)
        std::memcpy(to, from, Bytes);
    else
        std::memcpy(to, from, std::size_t(runtime_bytes));
}

// Codes 2 to 4; the stripe lies in the source.
template <int Code, int Bytes>
void mirror_stripe(const const_image_rows& source, const image_rows& target, const QRect& stripe) {
    const int bytes = Bytes > 0 ? Bytes : source.bytes_per_pixel;
    const int64_t w = source.width, h = source.height;
    for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
        const int64_t ty = Code == 2 ? y : h - 1 - y;
        const unsigned char* from = source.at(stripe.left(), y);
        for (int64_t x = stripe.left(); x <= stripe.right(); ++x, from += bytes) {
            const int64_t tx = Code == 4 ? x : w - 1 - x;
            copy_pixel<Bytes>(target.at(tx, ty), from, bytes);
        }
    }
}

// Codes 5 to 8; the stripe lies in the target, which is source.height wide
// and source.width high. The stripe is copied in square tiles: along a target
// row the source walks down a column, a cache line and often a page per
// pixel, and within a tile the next rows of the target use the same source
// lines while they are still in the cache.
template <int Code, int Bytes>
void turn_stripe(const const_image_rows& source, const image_rows& target, const QRect& stripe) {
    const int bytes = Bytes > 0 ? Bytes : source.bytes_per_pixel;
    const int64_t w = source.width, h = source.height;
    // Target (X, Y) takes source (Y, X), (W-1-Y, X), (W-1-Y, H-1-X) or
    // (Y, H-1-X): along a target row the source walks down or up a column.
    constexpr bool column_from_left = Code == 5 || Code == 8;
    constexpr bool walks_down = Code == 5 || Code == 6;
    constexpr int64_t tile = 64;
    const int64_t step = walks_down ? source.pitch : -source.pitch;
    for (int64_t y1 = stripe.top(); y1 <= stripe.bottom(); y1 += tile) {
        const int64_t y2 = std::min<int64_t>(y1 + tile - 1, stripe.bottom());
        for (int64_t x1 = stripe.left(); x1 <= stripe.right(); x1 += tile) {
            const int64_t x2 = std::min<int64_t>(x1 + tile - 1, stripe.right());
            const int64_t sy = walks_down ? x1 : h - 1 - x1;
            for (int64_t y = y1; y <= y2; ++y) {
                const int64_t sx = column_from_left ? y : w - 1 - y;
                const unsigned char* from = source.at(sx, sy);
                unsigned char* to = target.at(x1, y);
                for (int64_t x = x1; x <= x2; ++x, from += step, to += bytes) copy_pixel<Bytes>(to, from, bytes);
            }
        }
    }
}

using stripe_function = void (*)(const const_image_rows&, const image_rows&, const QRect&);

template <int Bytes>
stripe_function stripe_for_code(int code) {
    switch (code) {
        case 2:
            return &mirror_stripe<2, Bytes>;
        case 3:
            return &mirror_stripe<3, Bytes>;
        case 4:
            return &mirror_stripe<4, Bytes>;
        case 5:
            return &turn_stripe<5, Bytes>;
        case 6:
            return &turn_stripe<6, Bytes>;
        case 7:
            return &turn_stripe<7, Bytes>;
        case 8:
            return &turn_stripe<8, Bytes>;
        default:
            return nullptr;
    }
}

// The pixel sizes that images commonly have get a copy of fixed length.
stripe_function stripe_for(int code, int bytes_per_pixel) {
    switch (bytes_per_pixel) {
        case 1:
            return stripe_for_code<1>(code);
        case 3:
            return stripe_for_code<3>(code);
        case 4:
            return stripe_for_code<4>(code);
        case 8:
            return stripe_for_code<8>(code);
        default:
            return stripe_for_code<0>(code);
    }
}

// A container of the given size in the source's pixel format, its pixels to
// be written. Empty when it cannot be made (a kv::image_simple throws).
template <int N>
image_simple<N, unsigned char> blank_like(const image_simple<N, unsigned char>&, int width, int height) {
    return image_simple<N, unsigned char>(width, height);
}

image_crossbreed blank_like(const image_crossbreed& source, int width, int height) {
    QImage blank(width, height, source.format());
    if (blank.isNull()) {
        show_out_of_memory_message(width, height);
        return {};
    }
    blank.setColorTable(source.colorTable());
    blank.setColorSpace(source.colorSpace());
    blank.setDotsPerMeterX(source.dotsPerMeterX());
    blank.setDotsPerMeterY(source.dotsPerMeterY());
    image_crossbreed result;
    result = blank;
    return result;
}

image_freeimage blank_like(const image_freeimage& source, int width, int height) {
    return source.blank_like(width, height);
}

// The image takes the new pixels. A FreeImage image keeps its opened
// profile and its transforms, which may aim at another target than sRGB.
template <typename Impl>
void adopt_pixels(Impl& image, Impl& turned) {
    image = std::move(turned);
}

void adopt_pixels(image_freeimage& image, image_freeimage& turned) {
    image.swap_bitmap(turned);
}

}  // namespace

template <typename Impl>
void image_unified<Impl>::correct_orientation(int code) {
    if (code < 2 || code > 8) return;
    const const_image_rows source = rows_of(static_cast<const Impl&>(image));
    // Nothing to turn, or pixels smaller than a byte.
    if (source.empty() || source.bytes_per_pixel <= 0) return;

    const bool turns = code >= 5;
    const int w = turns ? source.height : source.width;
    const int h = turns ? source.width : source.height;
    image_unified<Impl> target(blank_like(image, w, h));
    const image_rows to = rows_of(target.image);
    if (to.empty() || to.bytes_per_pixel != source.bytes_per_pixel) return;

    const stripe_function pass = stripe_for(code, source.bytes_per_pixel);
    auto stripe = [pass, source, to](image_unified<Impl>&, QRect rect) { pass(source, to, rect); };
    if (turns)
        image_threaded_process<Impl>(target, QRect(0, 0, w, h), stripe);
    else
        image_threaded_process<Impl>(*this, QRect(0, 0, source.width, source.height), stripe);
    adopt_pixels(image, target.image);
}

#define KV_ORIENTATION(Impl) template void image_unified<Impl>::correct_orientation(int);
KV_IMAGE_CONTAINERS(KV_ORIENTATION)
#undef KV_ORIENTATION

}  // namespace kv

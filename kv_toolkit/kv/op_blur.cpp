// Stack blur. A tent of weights r + 1 - |j| is kept with three running sums
// per channel: the weighted sum W, the samples U on the incoming side
// (positions p + 1 .. p + r + 1) and L on the outgoing side (p - r .. p):
// W(p + 1) = W(p) + U(p) - L(p). Weighted sums reach 255 (r + 1)^2, beyond
// 32 bits near r = 2900, hence 64-bit sums and no division table (256
// (r + 1)^2 entries would take a gigabyte at r = 1000).

#include "kv/op_blur.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_unified.h"
#include "kv/op_separable.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kv {

namespace detail {

namespace {

// floor(w / d) for 0 <= w <= 255 d: the quotient in double precision is
// within one of the true one; the integer check makes it exact.
struct floor_divider {
    uint64_t d;
    double inverse;
    explicit floor_divider(uint64_t divisor) : d(divisor), inverse(1.0 / double(divisor)) {}
    uint32_t operator()(uint64_t w) const {
        uint64_t q = uint64_t(double(w) * inverse);
        if (q * d > w)
            --q;
        else if ((q + 1) * d <= w)
            ++q;
        return uint32_t(q);
    }
};

// One line of n pixels, 4 channels each: in(i) and out(i) address pixel i.
template <typename In, typename Out>
void tent_line(int64_t n, int64_t r, const floor_divider& divide, const In& in, const Out& out) {
    auto at = [&](int64_t i) { return in(clamp_index(i, n)); };
    for (int c = 0; c < 4; ++c) {
        // Position 0: the outgoing side is r + 1 copies of pixel 0.
        uint64_t weighted = uint64_t((r + 1) * (r + 2) / 2) * at(0)[c];
        uint64_t lower = uint64_t(r + 1) * at(0)[c];
        uint64_t upper = 0;
        const int64_t inside = std::min<int64_t>(r + 1, n - 1);
        for (int64_t j = 1; j <= inside; ++j) {
            upper += at(j)[c];
            weighted += uint64_t(r + 1 - j) * at(j)[c];
        }
        // Beyond the last pixel: positions inside + 1 .. r + 1 repeat it.
        if (r + 1 > inside) {
            const uint64_t v = at(n - 1)[c];
            const uint64_t k = uint64_t(r + 1 - inside);
            upper += k * v;
            // weights r + 1 - j for j = inside + 1 .. r (0 for j = r + 1)
            const int64_t first = inside + 1;
            if (first <= r) {
                const uint64_t count = uint64_t(r - first + 1);
                const uint64_t top = uint64_t(r + 1 - first);  // weight of j = first, falling to 1
                weighted += v * (top + 1) * count / 2;
            }
        }
        for (int64_t p = 0; p < n; ++p) {
            out(p)[c] = static_cast<unsigned char>(divide(weighted));
            weighted = weighted + upper - lower;
            // The sample at p + 1 moves from the incoming to the outgoing side.
            const uint64_t moving = at(p + 1)[c];
            upper = upper - moving + at(p + r + 2)[c];
            lower = lower + moving - at(p - r)[c];
        }
    }
}

}  // namespace

void stack_blur_rows(const image_rows& image, int radius) {
    if (radius <= 0 || image.empty()) return;
    check_filter_radius(radius);
    const int64_t w = image.width, h = image.height, r = radius;
    const floor_divider divide(uint64_t(r + 1) * uint64_t(r + 1));
    std::vector<unsigned char> plane(std::size_t(w * h * 4));
    for (int64_t y = 0; y < h; ++y) {
        const unsigned char* in = image.row(y);
        unsigned char* out = plane.data() + y * w * 4;
        tent_line(
            w, r, divide, [in](int64_t i) { return in + 4 * i; }, [out](int64_t i) { return out + 4 * i; });
    }
    for (int64_t x = 0; x < w; ++x) {
        const unsigned char* in = plane.data() + 4 * x;
        tent_line(
            h, r, divide, [in, w](int64_t i) { return in + i * w * 4; },
            [&image, x](int64_t i) { return image.at(x, i); });
    }
}

}  // namespace detail

template <typename Impl>
void image_unified<Impl>::blur(int radius) {
    scoped_timer timer("blur");
    if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(rows_of(static_cast<const Impl&>(image)));
    if (radius <= 0) return;
    const image_rows rows = rows_of(image);
    bool four = false;
    if constexpr (std::is_same_v<Impl, image_freeimage>)
        four = image.bytes_per_pixel() == 4;
    else
        four = Impl::bytes_per_pixel() == 4;
    if (!four) refuse_pixel_size("blur", "4");
    detail::stack_blur_rows(rows, radius);
}

#define KV_BLUR(Impl) template void image_unified<Impl>::blur(int);
KV_IMAGE_CONTAINERS(KV_BLUR)
#undef KV_BLUR

}  // namespace kv

/*
 * Applies a 17³ 16-bit LUT to runs of 8-bit BGRA pixels, either straight from the LUT or from a
 * table in which the blue interpolation is already done for every blue byte. byte_axes builds,
 * once, the per-byte lattice offsets and fractions that the scalar loops and the vector kernels
 * all read. Each entry point hands the pixels to the SSE2 or AVX2 kernel that choose_kernel picks,
 * then finishes the rest with a scalar loop starting at the count the kernel returns. A steps
 * table reflects the LUT as of its last rebuild.
 */
#include "kv/lut_lookup.h"

#include "kv/lut_lookup_kernels.h"
#include "kv/simd.h"

namespace kv {
namespace detail {

const lut_byte_axes& byte_axes() {
    // Built on the first call, with thread-safe static initialisation, and then shared by every
    // caller.
    static const lut_byte_axes axes = [] {
        lut_byte_axes a{};
        for (int v = 0; v < 256; ++v) {
            // v * 257 is the same widening as the one-pixel lookup uses (255 gives 65535), so the
            // offsets land on the cells lookup_16bit would pick.
            const lut_lookup::axis x = lut_lookup::axis_16(v * 257);
            a.red[v] = x.cell * 289;
            a.green[v] = x.cell * 17;
            a.blue[v] = x.cell;
            // The fraction is repeated in all four slots so that one 128-bit load gives every
            // channel lane the same weight.
            for (float& f : a.fraction[v]) f = x.f;
        }
        return a;
    }();
    return axes;
}

void lut_apply_bgra8_one_by_one(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src,
                                unsigned char* dst, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, src += 4, dst += 4) {
        const unsigned char b = src[0], g = src[1], r = src[2], a = src[3];
        const auto n = lut.lookup_16bit(r * 257, g * 257, b * 257);
        dst[0] = static_cast<unsigned char>(div257(n.b));
        dst[1] = static_cast<unsigned char>(div257(n.g));
        dst[2] = static_cast<unsigned char>(div257(n.r));
        dst[3] = a;
    }
}

void lut_steps_bgra8_scalar(const bgra<unsigned short>* steps, const unsigned char* src, unsigned char* dst,
                            std::size_t count) {
    using lut_lookup::lerp;
    const lut_byte_axes& ax = byte_axes();
    for (std::size_t i = 0; i < count; ++i, src += 4, dst += 4) {
        const unsigned b = src[0], g = src[1], r = src[2];
        // The red cell steps by 17 in the table, the green one by 1: the
        // axes' green and blue offsets.
        const bgra<unsigned short>* c = steps + (b * 289 + ax.green[r] + ax.blue[g]);
        const float fr = ax.fraction[r][0], fg = ax.fraction[g][0];
        // Red is interpolated first (c against c + 17), then green, as in the vector kernels.
        // Every lerp rounds, so the order decides the bytes.
        const auto channel = [c, fr, fg](unsigned short bgra<unsigned short>::*ch) {
            const int32_t q0 = lerp(c[0].*ch, c[17].*ch, fr);
            const int32_t q1 = lerp(c[1].*ch, c[18].*ch, fr);
            return static_cast<unsigned char>(div257(static_cast<uint32_t>(lerp(q0, q1, fg))));
        };
        dst[0] = channel(&bgra<unsigned short>::b);
        dst[1] = channel(&bgra<unsigned short>::g);
        dst[2] = channel(&bgra<unsigned short>::r);
        dst[3] = src[3];
    }
}

}  // namespace detail

void lut_apply_bgra8(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src, unsigned char* dst,
                     std::size_t count) {
    // Kernels only take whole groups. With AVX2 and count 13, the kernel does 8 pixels and the
    // scalar loop does the last 5, starting at src + 32.
    const std::size_t done =
        choose_kernel(&detail::lut_apply_bgra8_sse2, &detail::lut_apply_bgra8_avx2)(lut, src, dst, count);
    detail::lut_apply_bgra8_one_by_one(lut, src + 4 * done, dst + 4 * done, count - done);
}

// 256 blue bytes times 289 red-green nodes gives 73,984 entries.
lut_bgra8_steps::lut_bgra8_steps(const lut_rgba_17x17x17<unsigned short>& lut) : steps_(256 * 289) {
    rebuild(lut);
}

void lut_bgra8_steps::rebuild(const lut_rgba_17x17x17<unsigned short>& lut) {
    using lut_lookup::lerp;
    using node = bgra<unsigned short>;
    for (int v = 0; v < 256; ++v) {
        const lut_lookup::axis blue = lut_lookup::axis_16(v * 257);
        // Each blue byte owns 289 consecutive nodes. The r-then-g loop order makes out reach r *
        // 17 + g within that block.
        node* out = steps_.data() + v * 289;
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g, ++out) {
                const node& lo = lut[lut.index(r, g, blue.cell)];
                const node& hi = lut[lut.index(r, g, blue.cell + 1)];
                const auto step = [&](unsigned short node::*ch) {
                    return static_cast<unsigned short>(lerp(lo.*ch, hi.*ch, blue.f));
                };
                *out = node{step(&node::b), step(&node::g), step(&node::r), step(&node::a)};
            }
    }
}

void lut_bgra8_steps::apply(const unsigned char* src, unsigned char* dst, std::size_t count) const {
    const std::size_t done =
        choose_kernel(&detail::lut_steps_bgra8_sse2, &detail::lut_steps_bgra8_avx2)(steps_.data(), src, dst, count);
    detail::lut_steps_bgra8_scalar(steps_.data(), src + 4 * done, dst + 4 * done, count - done);
}

}  // namespace kv

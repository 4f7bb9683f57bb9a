#include "kv/lut_lookup.h"

#include "kv/lut_lookup_kernels.h"
#include "kv/simd.h"

namespace kv {
namespace detail {

const lut_byte_axes& byte_axes() {
    static const lut_byte_axes axes = [] {
        lut_byte_axes a{};
        for (int v = 0; v < 256; ++v) {
            const lut_lookup::axis x = lut_lookup::axis_16(v * 257);
            a.red[v] = x.cell * 289;
            a.green[v] = x.cell * 17;
            a.blue[v] = x.cell;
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

}  // namespace detail

void lut_apply_bgra8(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src, unsigned char* dst,
                     std::size_t count) {
    const std::size_t done =
        choose_kernel(&detail::lut_apply_bgra8_sse2, &detail::lut_apply_bgra8_avx2)(lut, src, dst, count);
    detail::lut_apply_bgra8_one_by_one(lut, src + 4 * done, dst + 4 * done, count - done);
}

}  // namespace kv

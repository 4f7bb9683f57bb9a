#pragma once
// One pixel through a colour lookup, at 8 and 16 bits: the channel values to
// 0..1, the lookup, and the result back into the channel's range. The
// adapter's pixel routines pass the component's virtual lookup_color; a
// component that knows its lookup may hand the host routines of its own
// (`pixel_routines`) built from the same steps around an inline lookup, so
// that a frame does not pay a call per pixel and gets the same bytes.

#include "fxhost_api.h"
#include "kv_source/kv1_interfaces.h"
#include "kv_source/kv1_types.h"

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace kv1 {

// Asked for by query_interface as "pixel_routines". The routines get the
// component (as icomponent_v1*) as their refcon.
class pixel_routines : public iobject {
public:
    static const uid ifc_id;
    virtual PF_IteratePixel8Func pixel8() const = 0;
    virtual PF_IteratePixel16Func pixel16() const = 0;
};

namespace pixel_detail {

constexpr float in8 = 0.003921569f;      // the float nearest 1/255
constexpr float in16 = 0.000030518509f;  // the float nearest 1/32767
constexpr float out8 = 255.0f;
constexpr float out16 = 32767.0f;

inline float from16(uint16_t v) {
    return float(v < 32768 ? v : 32768) * in16;
}

// The four channels are converted together: per lane the scalar steps (a
// product, a clamp that sends NaN to 0, a truncation), with the same
// results as channel by channel.
inline __m128 scaled(const param_argb& o, float scale) {
    return _mm_mul_ps(_mm_loadu_ps(&o.alpha), _mm_set1_ps(scale));
}

// max(x, 0) answers 0 for NaN (the second operand wins when one is NaN).
inline __m128i truncated(__m128 v, float top) {
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(top)));
}

}  // namespace pixel_detail

// lookup(const param_argb& in, param_argb& out)
template <class Lookup>
__attribute__((always_inline)) inline void grade_pixel8(Lookup&& lookup, const PF_Pixel* in, PF_Pixel* out) {
    using namespace pixel_detail;
    static_assert(sizeof(param_argb) == 4 * sizeof(float) && sizeof(PF_Pixel) == 4, "packed pixels");
    const param_argb c{float(in->alpha) * in8, float(in->red) * in8, float(in->green) * in8, float(in->blue) * in8};
    param_argb o;
    lookup(c, o);
    const __m128i v = truncated(scaled(o, out8), 255.0f);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    const int packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &packed, 4);
}

template <class Lookup>
__attribute__((always_inline)) inline void grade_pixel16(Lookup&& lookup, const PF_Pixel16* in, PF_Pixel16* out) {
    using namespace pixel_detail;
    const param_argb c{from16(in->alpha), from16(in->red), from16(in->green), from16(in->blue)};
    param_argb o;
    lookup(c, o);
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), truncated(scaled(o, out16), 32768.0f));
    *out = PF_Pixel16{uint16_t(lanes[0]), uint16_t(lanes[1]), uint16_t(lanes[2]), uint16_t(lanes[3])};
}

}  // namespace kv1

// The shadow's passes for the SSE2 kernel: the plain rules over the whole
// run, which the compiler vectorises with 128-bit instructions.

#include "kv/op_shadow.h"
#include "kv/op_shadow_passes.h"

namespace kv::detail {

namespace {

std::size_t alpha_copy_sse2(const unsigned char* pixels, unsigned char* mask, std::size_t n) {
    shadow_rules::alpha_copy(pixels, mask, n);
    return n;
}

std::size_t strength_sse2(unsigned char* mask, std::size_t n, float factor) {
    shadow_rules::strength(mask, n, factor);
    return n;
}

std::size_t combine_sse2(unsigned char* shadow, const unsigned char* cutout, std::size_t n) {
    shadow_rules::combine(shadow, cutout, n);
    return n;
}

std::size_t apply_sse2(unsigned char* pixels, const unsigned char* shadow, std::size_t n) {
    shadow_rules::apply(pixels, shadow, n);
    return n;
}

}  // namespace

const shadow_passes& shadow_passes_sse2() {
    static const shadow_passes passes{&alpha_copy_sse2, &strength_sse2, &combine_sse2, &apply_sse2};
    return passes;
}

}  // namespace kv::detail

/*
 * Copies the decided processor features into simd_availability and keeps one process-wide instance
 * of it. The kv functions translate kernel_choice to platform::cpu's choice by integer value, so
 * the current choice itself is stored in platform::cpu. use_avx2 requires both the detected
 * feature and the current choice.
 */
#include "kv/simd.h"

#include "cpu/cpu_features.h"

#include <string>

simd_availability::simd_availability(const platform::cpu::features& f)
    : sse(f.sse),
      sse2(f.sse2),
      sse3(f.sse3),
      ssse3(f.ssse3),
      sse41(f.sse41),
      sse42(f.sse42),
      avx(f.avx),
      avx2(f.avx2),
      avx512f(f.avx512f),
      avx512bw(f.avx512bw),
      avx512cd(f.avx512cd),
      avx512dq(f.avx512dq),
      avx512er(f.avx512er),
      avx512ifma(f.avx512ifma),
      avx512pf(f.avx512pf),
      avx512vbmi(f.avx512vbmi),
      avx512vl(f.avx512vl) {}

const simd_availability& simd_availability::instance() {
    // The function-local static is initialised once, on the first call and in a thread-safe way,
    // so the registers are read only once. choose_kernels never changes these flags.
    static const simd_availability the_instance(platform::cpu::decide(platform::cpu::read_registers()));
    return the_instance;
}

namespace kv {

using platform_choice = platform::cpu::kernel_choice;
// The casts in choose_kernels and chosen_kernels depend on both enums using the same numbers; this
// assertion stops the build if they ever differ.
static_assert(int(kernel_choice::best) == int(platform_choice::best) &&
              int(kernel_choice::sse2) == int(platform_choice::sse2) &&
              int(kernel_choice::scalar) == int(platform_choice::scalar));

void choose_kernels(kernel_choice choice) {
    platform::cpu::choose_kernels(platform_choice(int(choice)));
}
kernel_choice chosen_kernels() {
    return kernel_choice(int(platform::cpu::chosen_kernels()));
}

bool use_avx2() {
    // Under the sse2 or scalar choice this is false even on an AVX2 processor.
    return simd_availability::instance().avx2 && chosen_kernels() == kernel_choice::best;
}

bool use_scalar_kernels() {
    return chosen_kernels() == kernel_choice::scalar;
}

bool parse_kernel_choice(const char* text, kernel_choice& choice) {
    // A null text becomes empty and is read as "best". The comparisons are case-sensitive, so
    // "Best" is rejected. On false, choice is left untouched.
    const std::string t = text ? text : "";
    if (t.empty() || t == "best")
        choice = kernel_choice::best;
    else if (t == "sse2")
        choice = kernel_choice::sse2;
    else if (t == "scalar")
        choice = kernel_choice::scalar;
    else
        return false;
    return true;
}

}  // namespace kv

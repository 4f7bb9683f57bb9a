#include "kv/simd.h"

#include "cpu/cpu_features.h"

simd_availability::simd_availability(const platform::cpu::features& f)
    : sse(f.sse), sse2(f.sse2), sse3(f.sse3), ssse3(f.ssse3), sse41(f.sse41), sse42(f.sse42),
      avx(f.avx), avx2(f.avx2), avx512f(f.avx512f), avx512bw(f.avx512bw), avx512cd(f.avx512cd),
      avx512dq(f.avx512dq), avx512er(f.avx512er), avx512ifma(f.avx512ifma), avx512pf(f.avx512pf),
      avx512vbmi(f.avx512vbmi), avx512vl(f.avx512vl) {}

const simd_availability& simd_availability::instance() {
    static const simd_availability the_instance(platform::cpu::decide(platform::cpu::read_registers()));
    return the_instance;
}

namespace kv {

bool use_avx2() { return simd_availability::instance().avx2 && !platform::cpu::sse2_forced(); }

void force_sse2_kernels(bool on) { platform::cpu::force_sse2(on); }

}  // namespace kv

#pragma once
// The processor features the image operations choose their kernels by.

namespace platform::cpu {
struct features;
}

class simd_availability {
public:
    static const simd_availability& instance();

    // Built from decided features; instance() uses the running processor.
    explicit simd_availability(const platform::cpu::features& f);

    bool sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false, sse42 = false;
    bool avx = false, avx2 = false;
    bool avx512f = false, avx512bw = false, avx512cd = false, avx512dq = false, avx512er = false,
         avx512ifma = false, avx512pf = false, avx512vbmi = false, avx512vl = false;
};

namespace kv {

// True when the AVX2 kernels are to run: the processor has AVX2, the
// operating system saves its state, and no test forced the SSE2 kernels.
bool use_avx2();

// For tests: run the SSE2 kernels even where AVX2 is available.
void force_sse2_kernels(bool on);

}  // namespace kv

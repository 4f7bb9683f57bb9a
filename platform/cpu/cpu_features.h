#pragma once
// Processor features as the operating system lets a program use them.
//
// The raw CPUID and XGETBV words pass through `decide`, a pure function, so
// the decision table can be tested with any register values; `read_registers`
// is the only part that asks the real processor.

#include <cstdint>

namespace platform::cpu {

struct registers {
    uint32_t max_basic_leaf = 0;  // leaf 0 EAX
    uint32_t leaf1_ecx = 0;
    uint32_t leaf1_edx = 0;
    uint32_t leaf7_ebx = 0;  // leaf 7 subleaf 0
    uint32_t leaf7_ecx = 0;
    uint64_t xcr0 = 0;  // XGETBV(0); only meaningful when OSXSAVE is set
};

struct features {
    bool os_avx = false;     // the OS saves the AVX (YMM) state
    bool os_avx512 = false;  // the OS saves the AVX-512 state
    bool sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false, sse42 = false;
    bool avx = false, avx2 = false;
    bool avx512f = false, avx512bw = false, avx512cd = false, avx512dq = false, avx512er = false, avx512ifma = false,
         avx512pf = false, avx512vbmi = false, avx512vl = false;
};

registers read_registers();
features decide(const registers& r);

// Which kernels the image passes run: the best the processor has, the SSE2
// kernels, or the scalar code alone. Tests and benchmarks choose, so that
// every kernel runs on a machine that has them all. Process-wide; thread-safe.
enum class kernel_choice { best, sse2, scalar };
void choose_kernels(kernel_choice choice);
kernel_choice chosen_kernels();

}  // namespace platform::cpu

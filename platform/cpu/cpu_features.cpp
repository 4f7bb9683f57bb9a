/*
 * Reads the processor's CPUID words and XCR0 into a registers record, and decide turns any such
 * record into feature flags. decide ignores leaves above the reported maximum and reports AVX and
 * AVX-512 only when XCR0 shows the operating system saves their state. On other processors
 * read_registers returns all zeros, so every feature is false. The kernel choice is a separate
 * process-wide atomic that tests set and image passes read.
 */
#include "cpu_features.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform::cpu {

namespace {
std::atomic<kernel_choice> g_kernels{kernel_choice::best};

bool bit(uint32_t word, int n) {
    return (word >> n) & 1u;
}
}  // namespace

registers read_registers() {
    registers r;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // When CPUID is unavailable, r stays all zero and decide reports no feature.
    if (!__get_cpuid(0, &a, &b, &c, &d)) return r;
    r.max_basic_leaf = a;
    if (r.max_basic_leaf > 0) {
        __cpuid(1, a, b, c, d);
        r.leaf1_ecx = c;
        r.leaf1_edx = d;
    }
    if (r.max_basic_leaf > 6) {
        __cpuid_count(7, 0, a, b, c, d);
        r.leaf7_ebx = b;
        r.leaf7_ecx = c;
    }
    // Without OSXSAVE the xgetbv instruction would fault, so xcr0 stays 0.
    if (bit(r.leaf1_ecx, 27)) {  // OSXSAVE: XGETBV is allowed
        uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        r.xcr0 = (static_cast<uint64_t>(hi) << 32) | lo;
    }
#endif
    return r;
}

features decide(const registers& r) {
    features f;
    // Words of absent leaves count as zero, so a test record with max_basic_leaf 1 and leaf7_ebx
    // set still yields no avx2.
    const bool leaf1 = r.max_basic_leaf > 0;
    const bool leaf7 = r.max_basic_leaf > 6;
    const uint32_t ecx1 = leaf1 ? r.leaf1_ecx : 0;
    const uint32_t edx1 = leaf1 ? r.leaf1_edx : 0;
    const uint32_t ebx7 = leaf7 ? r.leaf7_ebx : 0;
    const uint32_t ecx7 = leaf7 ? r.leaf7_ecx : 0;

    f.os_avx = bit(ecx1, 27) && bit(ecx1, 28) && (r.xcr0 & 0x6) == 0x6;
    // xcr0 = 0x7 passes the 0x6 test of os_avx, but 0x7 & 0xE6 = 0x6, so os_avx512 stays false.
    f.os_avx512 = f.os_avx && (r.xcr0 & 0xE6) == 0xE6;

    f.sse = bit(edx1, 25);
    f.sse2 = bit(edx1, 26);
    f.sse3 = bit(ecx1, 0);
    f.ssse3 = bit(ecx1, 9);
    f.sse41 = bit(ecx1, 19);
    f.sse42 = bit(ecx1, 20);
    if (f.os_avx) {
        f.avx = bit(ecx1, 28);
        f.avx2 = bit(ebx7, 5);
    }
    if (f.os_avx512) {
        f.avx512f = bit(ebx7, 16);
        f.avx512dq = bit(ebx7, 17);
        f.avx512ifma = bit(ebx7, 21);
        f.avx512pf = bit(ebx7, 26);
        f.avx512er = bit(ebx7, 27);
        f.avx512cd = bit(ebx7, 28);
        f.avx512bw = bit(ebx7, 30);
        f.avx512vl = bit(ebx7, 31);
        f.avx512vbmi = bit(ecx7, 1);
    }
    return f;
}

void choose_kernels(kernel_choice choice) {
    // Relaxed order is enough because no other data is published with the choice.
    g_kernels.store(choice, std::memory_order_relaxed);
}
kernel_choice chosen_kernels() {
    return g_kernels.load(std::memory_order_relaxed);
}

}  // namespace platform::cpu

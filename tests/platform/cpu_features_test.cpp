/*
 * Checks how decide turns hand-filled CPUID-style registers and xcr0 into feature flags, and that
 * simd_availability takes them over. Also checks how the process-wide kernel choice and its text
 * form select kernels. Each case sets only the bits it names, and every other register keeps the
 * default of registers. The kernel-choice test changes global state and puts it back at its end.
 */
#include "cpu/cpu_features.h"
#include "kv/simd.h"

#include <gtest/gtest.h>

namespace {

using platform::cpu::decide;
using platform::cpu::registers;

constexpr uint32_t k_osxsave = 1u << 27, k_avx = 1u << 28, k_avx2 = 1u << 5;

struct avx_case {
    const char* name;
    uint32_t max_leaf, ecx1, ebx7;
    uint64_t xcr0;
    bool avx, avx2;
};

class AvxDecision : public ::testing::TestWithParam<avx_case> {};

TEST_P(AvxDecision, FollowsOsSupportAndLeaves) {
    const avx_case c = GetParam();
    registers r;
    r.max_basic_leaf = c.max_leaf;
    r.leaf1_ecx = c.ecx1;
    // Every row sets the same leaf1_edx bits, so sse2 holds throughout and only the AVX columns
    // vary.
    r.leaf1_edx = (1u << 25) | (1u << 26);
    r.leaf7_ebx = c.ebx7;
    r.xcr0 = c.xcr0;
    const auto f = decide(r);
    EXPECT_EQ(f.avx, c.avx);
    EXPECT_EQ(f.avx2, c.avx2);
    simd_availability s(f);
    EXPECT_EQ(s.avx2, c.avx2);
    EXPECT_TRUE(s.sse2);
}

// AVX needs osxsave, the avx bit and an xcr0 like 0x7; 0x3 and 0x4 both fail. AVX2 also needs
// max_leaf of at least 7 and its leaf 7 bit. So leaf7_not_available, at 6, keeps avx but loses
// avx2.
INSTANTIATE_TEST_SUITE_P(
    Table, AvxDecision,
    ::testing::Values(avx_case{"full", 7, k_osxsave | k_avx, k_avx2, 0x7, true, true},
                      avx_case{"xcr0_without_ymm", 7, k_osxsave | k_avx, k_avx2, 0x3, false, false},
                      avx_case{"xcr0_only_ymm_bit", 7, k_osxsave | k_avx, k_avx2, 0x4, false, false},
                      avx_case{"no_osxsave", 7, k_avx, k_avx2, 0x7, false, false},
                      avx_case{"avx_without_avx2", 7, k_osxsave | k_avx, 0, 0x7, true, false},
                      avx_case{"leaf7_not_available", 6, k_osxsave | k_avx, k_avx2, 0x7, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CpuFeatures, Avx512NeedsAllStateBits) {
    registers r;
    r.max_basic_leaf = 7;
    r.leaf1_ecx = k_osxsave | k_avx;
    r.leaf7_ebx = (1u << 16) | (1u << 30) | k_avx2;
    r.leaf7_ecx = 1u << 1;
    // Each AVX-512 flag follows its own leaf 7 bit: these give f, bw and vbmi but not cd.
    r.xcr0 = 0xE6;
    auto f = decide(r);
    EXPECT_TRUE(f.avx512f);
    EXPECT_TRUE(f.avx512bw);
    EXPECT_TRUE(f.avx512vbmi);
    EXPECT_FALSE(f.avx512cd);
    r.xcr0 = 0x66;  // bit 7 missing
    f = decide(r);
    EXPECT_FALSE(f.avx512f);
    // Losing the AVX-512 state bits drops the AVX-512 flags but leaves avx2.
    EXPECT_TRUE(f.avx2);
}

TEST(CpuFeatures, NoLeavesGiveNothing) {
    registers r;
    r.leaf1_edx = ~0u;
    r.leaf1_ecx = ~0u;
    r.xcr0 = ~0ull;
    // max_basic_leaf keeps its default, so all-ones leaf bits and xcr0 still give no flags.
    const auto f = decide(r);
    EXPECT_FALSE(f.sse2);
    EXPECT_FALSE(f.avx);
}

TEST(CpuFeatures, TheKernelChoiceDecidesWhichKernelsRun) {
    const kv::kernel_choice run = kv::chosen_kernels();
    const bool avx2 = simd_availability::instance().avx2;
    struct row {
        kv::kernel_choice choice;
        bool avx2, scalar;
    };
    const row rows[] = {
        {kv::kernel_choice::best, avx2, false},
        {kv::kernel_choice::sse2, false, false},
        {kv::kernel_choice::scalar, false, true},
    };
    for (const row& r : rows) {
        kv::choose_kernels(r.choice);
        EXPECT_EQ(kv::use_avx2(), r.avx2) << int(r.choice);
        EXPECT_EQ(kv::use_scalar_kernels(), r.scalar) << int(r.choice);
    }
    // The choice is process-wide. Restoring the one in force at the start keeps later tests
    // unaffected.
    kv::choose_kernels(run);
    EXPECT_TRUE(simd_availability::instance().sse2);
}

TEST(CpuFeatures, KernelChoiceTexts) {
    struct row {
        const char* text;
        bool valid;
        kv::kernel_choice choice;
    };
    const row rows[] = {
        {nullptr, true, kv::kernel_choice::best},    {"", true, kv::kernel_choice::best},
        {"best", true, kv::kernel_choice::best},     {"sse2", true, kv::kernel_choice::sse2},
        {"scalar", true, kv::kernel_choice::scalar}, {"SSE2", false, kv::kernel_choice::best},
        {"avx2", false, kv::kernel_choice::best},    {"sse2 ", false, kv::kernel_choice::best},
    };
    for (const row& r : rows) {
        kv::kernel_choice choice = kv::kernel_choice::best;
        // choice starts as best and is not checked for invalid texts. Matching is exact: null and
        // "" mean best, while a different case, a trailing space or avx2 is invalid.
        EXPECT_EQ(kv::parse_kernel_choice(r.text, choice), r.valid) << (r.text ? r.text : "(none)");
        if (r.valid) {
            EXPECT_EQ(choice, r.choice) << r.text;
        }
    }
}

}  // namespace

#include "kv/diagnostics.h"
#include "kv/lut.h"
#include "kv/lut_lookup.h"
#include "kv/lut_lookup_kernels.h"
#include "kv/simd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using lut16 = kv::lut_rgba_17x17x17<unsigned short>;
using node = lut16::node;

lut16 random_lut(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 65535);
    lut16 lut;
    for (std::size_t n = 0; n < lut16::node_count; ++n)
        lut[n] = node{static_cast<unsigned short>(v(rng)), static_cast<unsigned short>(v(rng)),
                      static_cast<unsigned short>(v(rng)), static_cast<unsigned short>(v(rng))};
    return lut;
}

TEST(LutLookup16, IdentityReturnsEveryInputUnchanged) {
    const lut16 id = lut16::identity();
    // Every value of every channel, each alone and mixed with the others:
    // without the step of one from 63488 on, the last cell (4095 wide)
    // would come out one short.
    for (int v = 0; v < 65536; ++v) {
        const int w = 65535 - v, u = (v * 7) % 65536;
        const node n = id.lookup_16bit(v, w, u);
        ASSERT_EQ(n.r, v);
        ASSERT_EQ(n.g, w);
        ASSERT_EQ(n.b, u);
        ASSERT_EQ(n.a, 65535);
        const node red_only = id.lookup_16bit(v, 0, 0);
        ASSERT_EQ(red_only, (node{0, 0, static_cast<unsigned short>(v), 65535}));
    }
}

TEST(LutLookup16, LatticeColoursReturnTheirNodes) {
    // On random nodes: interpolation that wandered off the node would show.
    const lut16 lut = random_lut(7);
    const auto on = [](int n) { return n == 16 ? 65535 : n * 4096; };
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                ASSERT_EQ(lut.lookup_16bit(on(r), on(g), on(b)), lut[lut16::index(r, g, b)])
                    << r << " " << g << " " << b;
                ASSERT_EQ(lut.lookup_8bit(r == 16 ? 255 : r * 16, g == 16 ? 255 : g * 16, b == 16 ? 255 : b * 16),
                          lut[lut16::index(r, g, b)]);
            }
    EXPECT_EQ(lut.lookup_16bit(65535, 65535, 65535), lut[4912]);
    EXPECT_EQ(lut.lookup_16bit(65536, 65536, 65536), lut[4912]);
}

TEST(LutLookup16, InputsOutsideTheScaleAreClamped) {
    const lut16 lut = random_lut(11);
    EXPECT_EQ(lut.lookup_16bit(-1, -100000, INT32_MIN), lut[0]);
    EXPECT_EQ(lut.lookup_16bit(70000, INT32_MAX, 65536), lut[4912]);
    EXPECT_EQ(lut.lookup_16bit(-5, 100000, 12345), lut.lookup_16bit(0, 65535, 12345));
    EXPECT_EQ(lut.lookup_8bit(-3, 300, INT32_MAX), lut.lookup_8bit(0, 255, 255));
}

// One cell along one axis, nodes lo and hi in every channel, the other two
// inputs on node 0.
struct half_case {
    const char* axis;
    int lo, hi;
    int input;  // 16-bit scale, inside cell 0
    int expected;
};

TEST(LutLookup16, ProductsRoundToNearestWithTiesToEven) {
    const half_case cases[] = {
        {"b", 0, 3, 2048, 2},       // 1.5 -> 2
        {"b", 0, 1, 2048, 0},       // 0.5 -> 0
        {"b", 3, 0, 2048, 1},       // 3 + round(-1.5) = 3 - 2
        {"b", 0, 5, 2048, 2},       // 2.5 -> 2
        {"b", 0, 5, 3072, 4},       // 3.75 -> 4, truncation would give 3
        {"r", 0, 7, 2048, 4},       // 3.5 -> 4
        {"g", 10, 1, 1024, 8},      // 10 + round(-2.25) = 8
        {"g", 0, 65535, 1, 16},     // 65535 / 4096 = 15.9998 -> 16
        {"r", 65535, 0, 4095, 16},  // 65535 - round(65519.0002...) = 16
    };
    for (const half_case& c : cases) {
        lut16 lut;
        const node lo{static_cast<unsigned short>(c.lo), static_cast<unsigned short>(c.lo),
                      static_cast<unsigned short>(c.lo), static_cast<unsigned short>(c.lo)};
        const node hi{static_cast<unsigned short>(c.hi), static_cast<unsigned short>(c.hi),
                      static_cast<unsigned short>(c.hi), static_cast<unsigned short>(c.hi)};
        const std::string axis = c.axis;
        lut[0] = lo;
        lut[axis == "b" ? 1 : axis == "g" ? 17 : 289] = hi;
        const node n = axis == "b"   ? lut.lookup_16bit(0, 0, c.input)
                       : axis == "g" ? lut.lookup_16bit(0, c.input, 0)
                                     : lut.lookup_16bit(c.input, 0, 0);
        const auto e = static_cast<unsigned short>(c.expected);
        EXPECT_EQ(n, (node{e, e, e, e})) << c.axis << " " << c.lo << ".." << c.hi << " at " << c.input;
    }
}

TEST(LutLookup16, StepsRunAlongBlueThenRedThenGreen) {
    // All fractions 0.5. Along blue: e(0,0) = 6 + round(-1.5) = 4,
    // e(0,1) = 1 + 3 = 4, e(1,0) = 0 + 3 = 3, e(1,1) = 6 + round(1.5) = 8.
    // Along red: q(0) = 4 + round(-0.5) = 4, q(1) = 4 + 2 = 6. Along green:
    // 4 + 1 = 5. Green before red would give 4.
    lut16 lut;
    const auto set = [&](int dr, int dg, int db, unsigned short v) { lut[lut16::index(dr, dg, db)] = {v, v, v, v}; };
    set(0, 0, 0, 6), set(0, 0, 1, 3), set(0, 1, 0, 1), set(0, 1, 1, 7);
    set(1, 0, 0, 0), set(1, 0, 1, 6), set(1, 1, 0, 6), set(1, 1, 1, 9);
    EXPECT_EQ(lut.lookup_16bit(2048, 2048, 2048), (node{5, 5, 5, 5}));
    EXPECT_EQ(lut.lookup_8bit(8, 8, 8), (node{5, 5, 5, 5}));
}

TEST(LutLookup8, IdentityValues) {
    const lut16 id = lut16::identity();
    for (int v = 0; v <= 246; ++v) ASSERT_EQ(id.lookup_8bit(v, 0, 0).r, 256 * v) << v;
    const int top[] = {63488, 63743, 63999, 64255, 64511, 64767, 65023, 65279, 65535};
    for (int v = 247; v <= 255; ++v) {
        EXPECT_EQ(id.lookup_8bit(v, 0, 0).r, top[v - 247]) << v;
        EXPECT_EQ(id.lookup_8bit(0, v, 0).g, top[v - 247]) << v;
        EXPECT_EQ(id.lookup_8bit(0, 0, v).b, top[v - 247]) << v;
    }
    EXPECT_EQ(id.lookup_8bit(255, 255, 255), id[4912]);
}

TEST(LutLookup8, LastCellFractions) {
    // Red 0 at node 15 and 16000 at node 16: 246 lies 6/16 into cell 15,
    // 247 already 8/16, 255 on node 16.
    lut16 lut;
    lut[lut16::index(16, 0, 0)] = {0, 0, 16000, 0};
    EXPECT_EQ(lut.lookup_8bit(246, 0, 0).r, 6000);
    EXPECT_EQ(lut.lookup_8bit(247, 0, 0).r, 8000);
    EXPECT_EQ(lut.lookup_8bit(254, 0, 0).r, 16000 * 15 / 16);
    EXPECT_EQ(lut.lookup_8bit(255, 0, 0).r, 16000);
}

TEST(LutLookup8, MatchesTheSixteenBitLookupAtTheSameLatticePosition) {
    // 8-bit v (below 247) sits where 16-bit 256 * v does.
    const lut16 lut = random_lut(3);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> v(0, 246);
    for (int i = 0; i < 2000; ++i) {
        const int r = v(rng), g = v(rng), b = v(rng);
        ASSERT_EQ(lut.lookup_8bit(r, g, b), lut.lookup_16bit(256 * r, 256 * g, 256 * b)) << r << " " << g << " " << b;
    }
}

// Every channel of every node a half level off a multiple of 257 or near
// one: results / 257 often land just below or on a whole byte, where any
// rounding that differs from the one-pixel lookup shows.
lut16 edgy_lut(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> k(0, 255), d(-2, 2);
    lut16 lut;
    const auto channel = [&] {
        return static_cast<unsigned short>(std::min(65535, std::max(0, 257 * k(rng) + d(rng))));
    };
    for (std::size_t n = 0; n < lut16::node_count; ++n) lut[n] = node{channel(), channel(), channel(), channel()};
    return lut;
}

std::vector<unsigned char> random_pixels(std::size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<unsigned char> p(count * 4);
    for (auto& v : p) v = static_cast<unsigned char>(byte(rng));
    // The lattice's ends and the last cell, where the step of one lies.
    const unsigned char special[] = {0, 1, 15, 16, 17, 246, 247, 248, 254, 255};
    for (std::size_t i = 0; i < p.size() && i < 40; ++i) p[i * 3 % p.size()] = special[i % 10];
    return p;
}

class LutApplyKernels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) kv::choose_kernels(kv::kernel_choice::sse2);
    }
    void TearDown() override { kv::choose_kernels(run_kernels); }

    const kv::kernel_choice run_kernels = kv::chosen_kernels();
};

TEST_P(LutApplyKernels, MatchTheOnePixelLookupAcrossTheVectorRemainder) {
    const lut16 luts[] = {random_lut(21), edgy_lut(22), lut16::identity()};
    for (const lut16& lut : luts)
        for (std::size_t count = 0; count <= 41; ++count) {
            const auto src = random_pixels(count + 1, static_cast<uint32_t>(count));
            std::vector<unsigned char> expected(src.size(), 0xAB), actual(src.size(), 0xAB);
            kv::detail::lut_apply_bgra8_one_by_one(lut, src.data() + 4, expected.data() + 4, count);
            kv::lut_apply_bgra8(lut, src.data() + 4, actual.data() + 4, count);  // unaligned start
            ASSERT_EQ(actual, expected) << "count " << count;
        }
}

TEST_P(LutApplyKernels, ManyRandomColoursAndInPlace) {
    const lut16 lut = edgy_lut(31);
    const std::size_t count = 20000;
    auto pixels = random_pixels(count, 32);
    std::vector<unsigned char> expected(pixels.size());
    kv::detail::lut_apply_bgra8_one_by_one(lut, pixels.data(), expected.data(), count);
    kv::lut_apply_bgra8(lut, pixels.data(), pixels.data(), count);
    EXPECT_EQ(pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(Kernel, LutApplyKernels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "sse2" : "best"; });

// Every channel of every node a multiple of 256: interpolation steps then
// land exactly on half levels for many inputs, where a kernel that rounds
// ties otherwise than to even (or truncates) differs from the one-pixel
// lookup.
lut16 half_level_lut(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> k(0, 255);
    lut16 lut;
    const auto channel = [&] { return static_cast<unsigned short>(256 * k(rng)); };
    for (std::size_t n = 0; n < lut16::node_count; ++n) lut[n] = node{channel(), channel(), channel(), channel()};
    return lut;
}

// Every kernel that applies a LUT to 8-bit pixels, as one signature: the
// direct ones, those on a blue-step table, and both entry points with the
// run's kernel choice. The vector kernels leave the remainder of their
// group size; the caller's scalar tail is part of the pass, so it runs here
// too. (The direct scalar kernel is the one-pixel lookup itself.)
struct kernel_case {
    const char* name;
    bool needs_avx2;
    void (*run)(const lut16&, const kv::lut_bgra8_steps&, const unsigned char*, unsigned char*, std::size_t);
};

const kernel_case all_kernels[] = {
    {"direct_sse2", false,
     [](const lut16& lut, const kv::lut_bgra8_steps&, const unsigned char* s, unsigned char* d, std::size_t n) {
         const std::size_t done = kv::detail::lut_apply_bgra8_sse2(lut, s, d, n);
         kv::detail::lut_apply_bgra8_one_by_one(lut, s + 4 * done, d + 4 * done, n - done);
     }},
    {"direct_avx2", true,
     [](const lut16& lut, const kv::lut_bgra8_steps&, const unsigned char* s, unsigned char* d, std::size_t n) {
         const std::size_t done = kv::detail::lut_apply_bgra8_avx2(lut, s, d, n);
         kv::detail::lut_apply_bgra8_one_by_one(lut, s + 4 * done, d + 4 * done, n - done);
     }},
    {"direct_chosen", false,
     [](const lut16& lut, const kv::lut_bgra8_steps&, const unsigned char* s, unsigned char* d, std::size_t n) {
         kv::lut_apply_bgra8(lut, s, d, n);
     }},
    {"steps_scalar", false,
     [](const lut16&, const kv::lut_bgra8_steps& t, const unsigned char* s, unsigned char* d, std::size_t n) {
         kv::detail::lut_steps_bgra8_scalar(t.data(), s, d, n);
     }},
    {"steps_sse2", false,
     [](const lut16&, const kv::lut_bgra8_steps& t, const unsigned char* s, unsigned char* d, std::size_t n) {
         const std::size_t done = kv::detail::lut_steps_bgra8_sse2(t.data(), s, d, n);
         kv::detail::lut_steps_bgra8_scalar(t.data(), s + 4 * done, d + 4 * done, n - done);
     }},
    {"steps_avx2", true,
     [](const lut16&, const kv::lut_bgra8_steps& t, const unsigned char* s, unsigned char* d, std::size_t n) {
         const std::size_t done = kv::detail::lut_steps_bgra8_avx2(t.data(), s, d, n);
         kv::detail::lut_steps_bgra8_scalar(t.data(), s + 4 * done, d + 4 * done, n - done);
     }},
    {"steps_chosen", false,
     [](const lut16&, const kv::lut_bgra8_steps& t, const unsigned char* s, unsigned char* d, std::size_t n) {
         t.apply(s, d, n);
     }},
};

// One test per kernel, so that ctest runs the kernels side by side and a
// processor without AVX2 shows the AVX2 ones as skipped.
class LutApplyEveryKernel : public ::testing::TestWithParam<kernel_case> {
protected:
    void SetUp() override {
        if (GetParam().needs_avx2 && !simd_availability::instance().avx2) GTEST_SKIP() << "the processor has no AVX2";
    }
};

// Every red value in the plain build. Under the address sanitizer a sweep
// costs about ten seconds of processor time per kernel, so that build takes
// every 17th red value (both ends among them) with all green and blue
// values: what it adds is the check of every read and write, which these
// show as well; exactness on every colour is the plain build's.
#if defined(KV_ADDRESS_SANITIZER)
constexpr int red_step = 17;
#else
constexpr int red_step = 1;
#endif

TEST_P(LutApplyEveryKernel, EveryColourGivesTheBytesOfTheOnePixelLookup) {
    const kernel_case& k = GetParam();
    const lut16 luts[] = {half_level_lut(41), edgy_lut(42)};
    // One red value at a time: 65536 colours, alpha running along with them.
    std::vector<unsigned char> src(65536 * 4), expected(src.size()), actual(src.size());
    for (const lut16& lut : luts) {
        const kv::lut_bgra8_steps steps(lut);
        for (int r = 0; r < 256; r += red_step) {
            for (int gb = 0; gb < 65536; ++gb) {
                src[4 * gb] = static_cast<unsigned char>(gb & 255);
                src[4 * gb + 1] = static_cast<unsigned char>(gb >> 8);
                src[4 * gb + 2] = static_cast<unsigned char>(r);
                src[4 * gb + 3] = static_cast<unsigned char>(gb * 7 + r);
            }
            kv::detail::lut_apply_bgra8_one_by_one(lut, src.data(), expected.data(), 65536);
            std::fill(actual.begin(), actual.end(), 0xAB);
            k.run(lut, steps, src.data(), actual.data(), 65536);
            ASSERT_EQ(actual, expected) << "red " << r;
        }
    }
}

TEST_P(LutApplyEveryKernel, RemaindersUnalignedStartsAndInPlace) {
    const kernel_case& k = GetParam();
    const lut16 lut = edgy_lut(43);
    const kv::lut_bgra8_steps steps(lut);
    for (std::size_t count = 0; count <= 41; ++count) {
        const auto src = random_pixels(count + 1, static_cast<uint32_t>(100 + count));
        std::vector<unsigned char> expected(src.size(), 0xAB), actual(src.size(), 0xAB);
        kv::detail::lut_apply_bgra8_one_by_one(lut, src.data() + 4, expected.data() + 4, count);
        k.run(lut, steps, src.data() + 4, actual.data() + 4, count);
        ASSERT_EQ(actual, expected) << "count " << count;
        auto in_place = src;
        k.run(lut, steps, in_place.data() + 4, in_place.data() + 4, count);
        std::copy(src.begin(), src.begin() + 4, expected.begin());
        ASSERT_EQ(in_place, expected) << "in place, count " << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, LutApplyEveryKernel, ::testing::ValuesIn(all_kernels),
                         [](const ::testing::TestParamInfo<kernel_case>& i) { return std::string(i.param.name); });

TEST(LutBgra8Steps, TableHoldsTheBlueStepOfTheLookup) {
    // Nodes along blue only: a red and green lattice colour with any blue
    // byte reads its answer straight from the table.
    const lut16 lut = half_level_lut(44);
    const kv::lut_bgra8_steps steps(lut);
    for (int b = 0; b < 256; ++b)
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g) {
                const int on_r = r == 16 ? 65535 : r * 4096, on_g = g == 16 ? 65535 : g * 4096;
                ASSERT_EQ(steps.data()[b * 289 + r * 17 + g], lut.lookup_16bit(on_r, on_g, b * 257))
                    << b << " " << r << " " << g;
            }
}

TEST(LutApply, OnePixelLookupOnWidenedBytes) {
    // Identity: every byte comes back (v * 257 / 257), alpha from the source.
    const lut16 id = lut16::identity();
    std::vector<unsigned char> src(256 * 4), dst(256 * 4);
    for (int v = 0; v < 256; ++v) {
        src[4 * v] = static_cast<unsigned char>(v);
        src[4 * v + 1] = static_cast<unsigned char>(255 - v);
        src[4 * v + 2] = static_cast<unsigned char>(v / 2);
        src[4 * v + 3] = static_cast<unsigned char>(v ^ 0x5A);
    }
    kv::detail::lut_apply_bgra8_one_by_one(id, src.data(), dst.data(), 256);
    EXPECT_EQ(dst, src);
    kv::lut_apply_bgra8(id, src.data(), dst.data(), 256);
    EXPECT_EQ(dst, src);

    // A result one below a multiple of 257 rounds down: 257 * 9 - 1 -> 8.
    lut16 lut;
    for (std::size_t n = 0; n < lut16::node_count; ++n) lut[n] = node{2312, 2313, 514, 0};
    const unsigned char one[4] = {10, 20, 30, 40};
    unsigned char out[4];
    kv::detail::lut_apply_bgra8_one_by_one(lut, one, out, 1);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[3], 40);
}

}  // namespace

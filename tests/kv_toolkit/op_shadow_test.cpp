/*
 * Checks shadow_artificial on the three 4-byte containers against filter_reference::shadow, a
 * scalar chain, for every kernel and worker count that for_each_kernel_and_workers provides. discs
 * builds soft-edged inputs, and shadowed runs the operation with stdout captured and returns the
 * visible bytes. Other tests pin edge cases: strength that does nothing, fully opaque or
 * transparent input, the case without blur or shift, how shadow_pixels converts fractions, the
 * SIMD passes against shadow_rules, two callers on separate threads, and refused input.
 */
#include "filter_fixtures.h"
#include "filter_reference.h"
#include "image_op_fixtures.h"

#include "kv/filters.h"
#include "kv/op_shadow.h"
#include "kv/op_shadow_passes.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace image_op_test;
using filter_test::bytes;

// Opaque discs with soft rims on transparency, colours varying.
bytes discs(int w, int h) {
    // Zero-filled, so any pixel outside the discs is transparent black.
    bytes out(std::size_t(w) * h * 4, 0);
    // The two centres sit at 30 % and 70 % of the width and at 40 % and 60 % of the height. The
    // radius is 22 % of the shorter side.
    const float cx[2] = {w * 0.3f, w * 0.7f}, cy[2] = {h * 0.4f, h * 0.6f}, r = std::min(w, h) * 0.22f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &out[(std::size_t(y) * w + x) * 4];
            // The colour bytes wrap through the cast. They vary across the image so that colour
            // handling shows in the output.
            p[0] = static_cast<unsigned char>(x * 7);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>(x + y);
            float a = 0;
            for (int k = 0; k < 2; ++k) {
                const float d = std::hypot(x - cx[k], y - cy[k]);
                // Alpha rises from 0 at the rim to 255 once (r - d) * 64 reaches 255, about 4
                // pixels inside. Where discs overlap, the larger alpha wins.
                a = std::max(a, std::clamp((r - d) * 64.0f, 0.0f, 255.0f));
            }
            p[3] = static_cast<unsigned char>(a);
        }
    return out;
}

template <typename Image>
bytes shadowed(const bytes& in, int w, int h, float strength, float shadow_blur, float mask_blur, float mask_shift,
               float mask_row_blur) {
    // Building the container from bytes lets one input be compared across simple4, crossbreed and
    // bitmap.
    Image image = filter_test::from_bytes<Image>(in, w, h, 4);
    // Anything the operation prints is captured and thrown away.
    test_support::capture_stdout(
        [&] { image.shadow_artificial(strength, shadow_blur, mask_blur, mask_shift, mask_row_blur); });
    return visible_bytes(image);
}

TEST(ShadowArtificial, KernelsWorkerCountsAndContainersEqualTheScalarChain) {
    struct parameters {
        int w, h;
        float strength, shadow_blur, mask_blur, mask_shift, mask_row_blur;
    };
    const std::vector<parameters> cases = {
        {60, 40, 1.5f, 0.05f, 0.03f, 0.05f, 0.02f},  // the usual: halo below the silhouette
        {40, 60, 3.0f, 0.1f, 0.0f, -0.1f, 0.0f},     // negative shift, no cut-out blur
        {33, 17, 0.7f, 0.2f, 0.1f, 1.0f, 0.05f},     // shift beyond the height: the whole halo
        {7, 3, 400.0f, 0.5f, 0.5f, 0.2f, 0.3f},      // fewer rows than workers; strength above 255
    };
    // The reference is computed once per case. Every kernel and worker combination, in all three
    // containers, must match it byte for byte.
    for (const parameters& c : cases) {
        const bytes in = discs(c.w, c.h);
        const bytes expected = filter_reference::shadow(in, c.w, c.h, c.strength, c.shadow_blur, c.mask_blur,
                                                        c.mask_shift, c.mask_row_blur);
        filter_test::for_each_kernel_and_workers({1, 3, 8}, [&](const std::string& label) {
            const std::string where = label + ", " + std::to_string(c.w) + " x " + std::to_string(c.h);
            EXPECT_EQ((shadowed<simple4>(in, c.w, c.h, c.strength, c.shadow_blur, c.mask_blur, c.mask_shift,
                                         c.mask_row_blur)),
                      expected)
                << where;
            EXPECT_EQ((shadowed<crossbreed>(in, c.w, c.h, c.strength, c.shadow_blur, c.mask_blur, c.mask_shift,
                                            c.mask_row_blur)),
                      expected)
                << where;
            EXPECT_EQ(
                (shadowed<bitmap>(in, c.w, c.h, c.strength, c.shadow_blur, c.mask_blur, c.mask_shift, c.mask_row_blur)),
                expected)
                << where;
        });
    }
}

TEST(ShadowArtificial, NoStrengthChangesNothing) {
    const bytes in = discs(20, 10);
    // A strength of 0, a negative one or NaN must return the input exactly, so no
    // premultiplication happens either.
    for (float strength : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ((shadowed<simple4>(in, 20, 10, strength, 0.1f, 0.1f, 0.1f, 0.1f)), in) << strength;
}

TEST(ShadowArtificial, OpaqueStaysAndTransparentBecomesBlack) {
    bytes solid = filter_test::noise(30 * 20 * 4, 6), clear = solid;
    // The same noise goes into both images; only the alpha byte differs.
    for (std::size_t i = 3; i < solid.size(); i += 4) {
        solid[i] = 255;
        clear[i] = 0;
    }
    EXPECT_EQ((shadowed<simple4>(solid, 30, 20, 2.0f, 0.1f, 0.05f, 0.1f, 0.02f)), solid);
    // Transparent pixels lose their colour as well: every byte becomes 0.
    EXPECT_EQ((shadowed<simple4>(clear, 30, 20, 2.0f, 0.1f, 0.05f, 0.1f, 0.02f)), bytes(30 * 20 * 4, 0));
}

TEST(ShadowArtificial, WithoutBlursOrShiftOnlyTheColoursAreMultipliedByAlpha) {
    const bytes in = filter_test::alpha_noise(25 * 15, 9, 4);
    bytes expected = in;
    for (std::size_t i = 0; i < in.size(); i += 4)
        for (int c = 0; c < 3; ++c) expected[i + c] = static_cast<unsigned char>(in[i + c] * in[i + 3] / 255);
    EXPECT_EQ((shadowed<simple4>(in, 25, 15, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f)), expected);
}

TEST(ShadowArtificial, RadiiAndShiftAreFractionsOfTheLongerSide) {
    // The fraction is taken of the longer side, 400 * 0.0625 = 25. NaN gives 0 and values out of
    // range saturate at the int limits.
    EXPECT_EQ(kv::detail::shadow_pixels(400, 0.0625f), 25);
    EXPECT_EQ(kv::detail::shadow_pixels(400, 0.125f), 50);
    EXPECT_EQ(kv::detail::shadow_pixels(400, -0.125f), -50);
    EXPECT_EQ(kv::detail::shadow_pixels(400, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(kv::detail::shadow_pixels(400, std::numeric_limits<float>::infinity()), 2147483647);
    EXPECT_EQ(kv::detail::shadow_pixels(400, -1e30f), -2147483647 - 1);
    // The shift is 50 rows on 400 x 300 and on 300 x 400 alike: of two rows
    // of alpha 100, 50 apart, the upper one is covered by the cut-out of the
    // lower one and keeps its alpha; the lower one gets its halo added.
    for (auto [w, h] : {std::pair{400, 300}, std::pair{300, 400}}) {
        bytes in(std::size_t(w) * h * 4, 0);
        for (int x = 0; x < w; ++x) {
            in[(std::size_t(100) * w + x) * 4 + 3] = 100;
            in[(std::size_t(150) * w + x) * 4 + 3] = 100;
        }
        // Only the shift is nonzero. Strength 1 adds the shifted alpha once, so the lower row goes
        // from 100 to 200.
        const bytes out = shadowed<simple4>(in, w, h, 1.0f, 0.0f, 0.0f, 0.125f, 0.0f);
        for (int x = 0; x < w; x += 37) {
            EXPECT_EQ(out[(std::size_t(100) * w + x) * 4 + 3], 100) << w << " x " << h;
            EXPECT_EQ(out[(std::size_t(150) * w + x) * 4 + 3], 200) << w << " x " << h;
        }
    }
}

// A pass does a prefix of the run and says how long; the front does the
// rest by the scalar rules. Both parts must follow the rule, and the pass must
// leave what it did not do untouched.
TEST(ShadowArtificial, PassesFollowTheirRulesAndLeaveTheRestToTheFront) {
    namespace rules = kv::detail::shadow_rules;
    const bool has_avx2 = simd_availability::instance().avx2;
    constexpr int n = 43;  // vector steps of 8 and 32 bytes, and a rest
    for (bool avx2 : {false, true}) {
        // The skip comes in the second iteration, after the SSE2 checks have already run.
        if (avx2 && !has_avx2) GTEST_SKIP() << "no AVX2 here: only the SSE2 passes ran";
        const auto& passes = avx2 ? kv::detail::shadow_passes_avx2() : kv::detail::shadow_passes_sse2();
        // The pass alone: a prefix done, the rest as it was.
        auto run = [&](bytes& data, std::size_t unit, auto&& pass, auto&& rule) {
            const bytes before = data;
            const std::size_t done = pass();
            EXPECT_LE(done, std::size_t(n)) << avx2;
            if (!avx2) {
                EXPECT_EQ(done, std::size_t(n)) << "the SSE2 pass is the whole rule";
            }
            EXPECT_TRUE(std::equal(data.begin() + long(done * unit), data.end(), before.begin() + long(done * unit)))
                << avx2 << " wrote past " << done;
            rule(done);
        };

        // Pixel 0: alpha 128, B, G, R 200, 100, 51 and shadow 200 -> 100, 50, 25, alpha 255.
        bytes pixels(n * 4), shadow(n);
        // Pixel i has alpha 128 + i, so the 43 pixels cover alpha values 128 to 170.
        for (int i = 0; i < n; ++i) {
            pixels[std::size_t(4 * i)] = 200;
            pixels[std::size_t(4 * i + 1)] = 100;
            pixels[std::size_t(4 * i + 2)] = 51;
            pixels[std::size_t(4 * i + 3)] = static_cast<unsigned char>(128 + i);
            shadow[std::size_t(i)] = static_cast<unsigned char>(i == 0 ? 200 : i * 3);
        }
        bytes expected = pixels;
        for (int i = 0; i < n; ++i) {
            const int a = 128 + i;
            expected[std::size_t(4 * i)] = static_cast<unsigned char>(200 * a / 255);
            expected[std::size_t(4 * i + 1)] = static_cast<unsigned char>(100 * a / 255);
            expected[std::size_t(4 * i + 2)] = static_cast<unsigned char>(51 * a / 255);
            // Alpha saturates. For example i = 42: 170 + 126 = 296, which is held at 255.
            expected[std::size_t(4 * i + 3)] = static_cast<unsigned char>(std::min(255, a + shadow[std::size_t(i)]));
        }
        bytes mask(n);
        run(
            mask, 1, [&] { return passes.alpha_copy(pixels.data(), mask.data(), n); },
            [&](std::size_t d) { rules::alpha_copy(pixels.data() + 4 * d, mask.data() + d, n - d); });
        // alpha_copy moves each pixel's fourth byte into the mask.
        for (int i = 0; i < n; ++i) EXPECT_EQ(mask[std::size_t(i)], 128 + i) << avx2 << " " << i;

        run(
            pixels, 4, [&] { return passes.apply(pixels.data(), shadow.data(), n); },
            [&](std::size_t d) { rules::apply(pixels.data() + 4 * d, shadow.data() + d, n - d); });
        EXPECT_EQ(pixels, expected) << avx2;
        EXPECT_EQ((bytes(pixels.begin(), pixels.begin() + 4)), (bytes{100, 50, 25, 255}));

        bytes strong(n, 200), weak(n, 255);
        for (const auto& step : {std::pair{&strong, 2.0f}, std::pair{&weak, 0.5f}}) {
            bytes* data = step.first;
            const float factor = step.second;
            run(
                *data, 1, [&] { return passes.strength(data->data(), n, factor); },
                [&](std::size_t d) { rules::strength(data->data() + d, n - d, factor); });
        }
        // 200 * 2 saturates to 255, and 255 * 0.5 = 127.5 truncates to 127.
        EXPECT_EQ(strong, bytes(n, 255)) << avx2;
        EXPECT_EQ(weak, bytes(n, 127)) << avx2;

        bytes halo(n), cut(n, 120);
        for (int i = 0; i < n; ++i) halo[std::size_t(i)] = static_cast<unsigned char>(i * 5);
        run(
            halo, 1, [&] { return passes.combine(halo.data(), cut.data(), n); },
            [&](std::size_t d) { rules::combine(halo.data() + d, cut.data() + d, n - d); });
        // combine subtracts the cut-out and floors at 0. For example i = 30 gives 150 - 120 = 30,
        // and i = 20 gives 0.
        for (int i = 0; i < n; ++i) EXPECT_EQ(halo[std::size_t(i)], std::max(0, i * 5 - 120)) << avx2 << " " << i;
    }
}

TEST(ShadowArtificial, TwoCallersAtOnceGetTheBytesOfOneAtATime) {
    const bytes first = discs(64, 48), second = discs(48, 64);
    // The expected bytes come from one call at a time, before the threads start.
    const bytes expected_first = shadowed<simple4>(first, 64, 48, 1.5f, 0.05f, 0.03f, 0.06f, 0.02f);
    const bytes expected_second = shadowed<simple4>(second, 48, 64, 2.0f, 0.08f, 0.02f, -0.05f, 0.0f);
    simple4 a = filter_test::from_bytes<simple4>(first, 64, 48, 4);
    simple4 b = filter_test::from_bytes<simple4>(second, 48, 64, 4);
    test_support::capture_stdout([&] {
        for (int round = 0; round < 5; ++round) {
            // Each round first restores the original bytes, because shadow_artificial works in
            // place.
            filter_test::write_bytes(a, first);
            filter_test::write_bytes(b, second);
            // The two images are separate, and their parameters differ, with a negative shift on
            // one.
            std::thread other([&] { b.shadow_artificial(2.0f, 0.08f, 0.02f, -0.05f, 0.0f); });
            a.shadow_artificial(1.5f, 0.05f, 0.03f, 0.06f, 0.02f);
            other.join();
            ASSERT_EQ(visible_bytes(a), expected_first) << round;
            ASSERT_EQ(visible_bytes(b), expected_second) << round;
        }
    });
}

TEST(ShadowArtificial, RefusedInputLeavesTheImageUnchanged) {
    simple1 mask = pattern<simple1>(6, 4);
    // thrown_string returns the thrown text. Each refusal names the check that failed.
    EXPECT_NE(test_support::thrown_string([&] {
                  mask.shadow_artificial(1.0f, 0.1f, 0.1f, 0.1f, 0.1f);
              }).find("\"bytes_per_pixel()==4\""),
              std::string::npos);
    bitmap grey = bitmap_pattern(6, 4, 1);
    EXPECT_NE(test_support::thrown_string([&] {
                  grey.shadow_artificial(1.0f, 0.1f, 0.1f, 0.1f, 0.1f);
              }).find("\"bytes_per_pixel()==4\""),
              std::string::npos);
    crossbreed rgb = crossbreed_pattern(6, 4, QImage::Format_RGB888);
    EXPECT_NE(
        test_support::thrown_string([&] { rgb.shadow_artificial(1.0f, 0.1f, 0.1f, 0.1f, 0.1f); }).find("\"bpp_==4\""),
        std::string::npos);

    // A derived radius beyond the limit is refused before any work.
    simple4 image = pattern<simple4>(6, 4);
    const bytes before = visible_bytes(image);
    std::string what;
    const std::string out = test_support::capture_stdout([&] {
        try {
            // For 6 x 4 the blur radius is 6 * 1e6 = 6,000,000 pixels, so the call is refused.
            image.shadow_artificial(1.0f, 1e6f, 0.0f, 0.0f, 0.0f);
        } catch (const kv::exception& e) {
            what = e.what();
        }
    });
    EXPECT_EQ(what, "ERROR: radius above 1048576 is not supported.");
    // The refused call must leave the image byte for byte as it was.
    EXPECT_EQ(visible_bytes(image), before);
}

}  // namespace

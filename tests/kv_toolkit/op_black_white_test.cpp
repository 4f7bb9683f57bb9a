/*
 * Checks adjust_black_white on the fixture image types: it counts pixel brightness as the sum of
 * the three colour channels, picks a black and a white point so that the given percent of pixels
 * may lie beyond each, and stretches the colour channels between them while alpha keeps its value.
 * The tests pin exact results for one grey and two 16-bit ramps, the refusal of other pixel sizes,
 * shares that leave no range, equal bytes for any worker count and SSE2 or AVX2, and agreement of
 * the vector kernels with the scalar path.
 */
#include "image_op_fixtures.h"

#include "kv/op_black_white_kernels.h"
#include "kv/simd.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

// The loader's share for camera RAW images.
const float raw_percent = 0.1f;

// memcpy reads a 16-bit channel from any byte address, so an unaligned pixel pointer does no harm.
uint16_t word_at(const unsigned char* p, int index) {
    uint16_t v;
    std::memcpy(&v, p + 2 * index, 2);
    return v;
}

// Three equal colour words then alpha; the bitmap must already be set to 8 bytes per pixel.
void set_grey_16(bitmap& image, int x, int y, uint16_t value, uint16_t alpha) {
    const uint16_t words[4] = {value, value, value, alpha};
    std::memcpy(kv::rows_of(image.image).at(x, y), words, 8);
}

template <typename Image>
void fill_bytes(Image& image, const unsigned char (&pixel)[4]) {
    const kv::image_rows r = kv::rows_of(image.image);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) std::memcpy(r.at(x, y), pixel, 4);
}

TEST(AdjustBlackWhite, OneGreyBecomesTheMiddleOfTheStretch) {
    // Sum 300 everywhere: black index 299, white index 301, scale 382.49707,
    // (100 - 99.666664) * 382.49707 = 127.49999, truncated.
    const unsigned char grey[4] = {100, 100, 100, 77};
    const std::vector<unsigned char> expected = {127, 127, 127, 77};
    // Taking the image by value gives each fixture type its own 37 × 5 copy; alpha 77 must
    // survive.
    auto check = [&](const char* name, auto image) {
        fill_bytes(image, grey);
        const std::string out = test_support::capture_stdout([&] { image.adjust_black_white(raw_percent); });
        for (int y = 0; y < rows(image).height; ++y)
            for (int x = 0; x < rows(image).width; ++x) ASSERT_EQ(pixel_at(image, x, y), expected) << name;
        EXPECT_NE(out.find("count pixel brightness"), std::string::npos) << out;
        EXPECT_NE(out.find("calculate black and white point"), std::string::npos) << out;
        EXPECT_NE(out.find("adjust image"), std::string::npos) << out;
    };
    check("simple", simple4(37, 5, false));
    check("crossbreed", crossbreed(37, 5, false));
    check("bitmap", bitmap(37, 5, false));
}

TEST(AdjustBlackWhite, SixteenBitRampIsStretchedBetweenItsSecondDarkestAndBrightest) {
    // Ten pixels, 10 %: one pixel may lie beyond each point. The second
    // darkest (1000) and the second brightest (8000) set the points at sums
    // 2999 and 24001.
    bitmap image(10, 1, false);
    image.image.set_bytes_per_pixel(8);
    // Alpha 5 + x differs per pixel, so any write to it shows.
    for (int x = 0; x < 10; ++x) set_grey_16(image, x, 0, uint16_t(x * 1000), uint16_t(5 + x));
    test_support::capture_stdout([&] { image.adjust_black_white(10.0f); });

    const double black = 2999.0 / 3, white = 24001.0 / 3;
    for (int x = 0; x < 10; ++x) {
        const unsigned char* p = rows(image).at(x, 0);
        // The grey minus the black point, scaled so the white point reaches 65535, then clamped; x
        // = 5 gives 12001/21002 of 65535, about 37448.
        const double ideal = std::min(65535.0, std::max(0.0, (x * 1000 - black) * 65535.0 / (white - black)));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(word_at(p, c), ideal, 1.0) << x;
        EXPECT_EQ(word_at(p, 3), 5 + x) << "alpha stays";
    }
    EXPECT_EQ(word_at(rows(image).at(0, 0), 0), 0);
    EXPECT_EQ(word_at(rows(image).at(9, 0), 0), 65535);
}

TEST(AdjustBlackWhite, PureWhiteIsCountedInTheTopCounter) {
    // Sum 196605 shares the last counter with 196604; with two of them the
    // white point is that counter itself.
    bitmap image(10, 1, false);
    image.image.set_bytes_per_pixel(8);
    // Greys 0 to 21000 in steps of 3000, plus two pure whites, all at full alpha.
    for (int x = 0; x < 8; ++x) set_grey_16(image, x, 0, uint16_t(x * 3000), 65535);
    set_grey_16(image, 8, 0, 65535, 65535);
    set_grey_16(image, 9, 0, 65535, 65535);
    test_support::capture_stdout([&] { image.adjust_black_white(10.0f); });
    EXPECT_EQ(word_at(rows(image).at(9, 0), 0), 65535);
    EXPECT_EQ(word_at(rows(image).at(0, 0), 0), 0);
    // Black point at sum 8999 (the second darkest, 3000), white at the top counter.
    EXPECT_NEAR(word_at(rows(image).at(7, 0), 0), (21000 - 8999.0 / 3) * 65535 / (196604.0 / 3 - 8999.0 / 3), 1.0);
}

TEST(AdjustBlackWhite, UnsupportedPixelSizesPrintALineAndChangeNothing) {
    const std::string tail = " bytes per pixel. Only 4 or 8 bytes per pixel are supported.\n";
    auto check = [&](int bytes, auto image) {
        const auto before = visible_bytes(image);
        const std::string out = test_support::capture_stdout([&] { image.adjust_black_white(raw_percent); });
        EXPECT_EQ(out.rfind("adjust_black_white does not support images with " + std::to_string(bytes) + tail, 0), 0u)
            << out;
        EXPECT_EQ(visible_bytes(image), before);
    };
    // simple1 and simple3 have 1 and 3 bytes per pixel; the bitmaps are set to 1 and 6.
    check(1, pattern<simple1>(5, 3));
    check(3, pattern<simple3>(5, 3));
    check(1, bitmap_pattern(5, 3, 1));
    check(6, bitmap_pattern(5, 3, 6));
}

TEST(AdjustBlackWhite, SharesThatLeaveNoRangeChangeNothing) {
    // From 50 % on the points can meet or cross; nothing is then stretched.
    for (float percent : {100.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
        simple4 image = pattern<simple4>(9, 4);
        // An 8-byte image beside the 4-byte one, so both pixel sizes meet the huge shares.
        bitmap deep = bitmap_pattern(9, 4, 8);
        const auto before = visible_bytes(image);
        const auto deep_before = visible_bytes(deep);
        test_support::capture_stdout([&] {
            image.adjust_black_white(percent);
            deep.adjust_black_white(percent);
        });
        EXPECT_EQ(visible_bytes(image), before) << percent;
        EXPECT_EQ(visible_bytes(deep), deep_before) << percent;
    }
    // The empty image is run only to show the call returns.
    simple4 empty;
    test_support::capture_stdout([&] { empty.adjust_black_white(raw_percent); });
}

// Random pixels whose histogram has long tails, so that both ends clip.
template <typename Image>
Image noisy(int width, int height, int bytes_per_pixel, unsigned seed) {
    // Every byte, alpha included, comes from an mt19937 with a fixed seed, so the same arguments
    // always build the same image.
    Image image(width, height, false);
    if constexpr (std::is_same_v<Image, bitmap>)
        if (bytes_per_pixel == 8) image.image.set_bytes_per_pixel(8);
    std::mt19937 random(seed);
    const kv::image_rows r = kv::rows_of(image.image);
    for (int y = 0; y < r.height; ++y)
        for (int i = 0; i < r.width * r.bytes_per_pixel; ++i) r.row(y)[i] = static_cast<unsigned char>(random());
    return image;
}

TEST(AdjustBlackWhite, SameBytesForAnyWorkerCountAndInstructionSet) {
    auto run = [](const char* name, auto source) {
        // The first run's bytes are the reference every other mix of instruction set and worker
        // count must match.
        std::vector<unsigned char> first;
        for (bool force_sse2 : {false, true}) {
            // Declared in the loop body, the optional keeps SSE2 forced through the whole inner
            // loop of the second pass and ends it there.
            std::optional<sse2_forced> forced;
            if (force_sse2) forced.emplace();
            for (int workers : {1, 3, 8}) {
                worker_count_override override_workers(workers);
                // Each run works on a copy, so all start from the same noisy image.
                auto image = source;
                test_support::capture_stdout([&] { image.adjust_black_white(5.0f); });
                if (first.empty())
                    first = visible_bytes(image);
                else
                    EXPECT_EQ(visible_bytes(image), first) << name << " workers " << workers << " sse2 " << force_sse2;
            }
        }
        // A stretch that left the image alone would agree with itself, so the result must differ
        // from the source.
        EXPECT_NE(first, visible_bytes(source)) << name << ": the stretch must change something";
    };
    // 23 and 37 pixels per row: the vector steps of 16 pixels leave a rest
    // that moves with the band boundaries.
    run("simple", noisy<simple4>(23, 11, 4, 1));
    run("crossbreed", noisy<crossbreed>(37, 9, 4, 2));
    run("bitmap 32", noisy<bitmap>(37, 13, 4, 3));
    run("bitmap 64", noisy<bitmap>(19, 7, 8, 4));
}

TEST(AdjustBlackWhite, KernelsAgreeWithOnePixelAtATime) {
    std::mt19937 random(7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Besides the grey test's pair, these include a zero and a negative black, an infinite and a
    // NaN scale, a NaN black and a negative scale, on which kernels and scalar path must still
    // agree byte for byte.
    const std::vector<std::pair<float, float>> points = {
        {99.666664f, 382.49707f}, {0.0f, 1.0f},  {10.0f, 1.5f}, {-20.0f, 0.25f},
        {254.9f, 765.0f},         {128.0f, inf}, {128.0f, nan}, {nan, 2.0f},
        {300.0f, -3.0f}};
    const bool has_avx2 = simd_availability::instance().avx2;
    // Counts below, at and above multiples of 16 pixels, zero included.
    for (int pixels : {0, 1, 15, 16, 17, 33, 64, 71}) {
        std::vector<unsigned char> source(std::size_t(pixels) * 4);
        for (auto& b : source) b = static_cast<unsigned char>(random());
        for (const auto& point : points) {
            const float black = point.first, scale = point.second;
            std::vector<unsigned char> expected = source, sse2 = source, avx2 = source;
            kv::detail::stretch_bpp4_rest(expected.data(), expected.data() + expected.size(), black, scale);
            // A kernel leaves the pixels past its count as they were; the
            // scalar rest then gives the bytes of one pixel at a time.
            auto kernel_then_rest = [&](auto kernel, std::vector<unsigned char>& run) {
                const std::size_t done = kernel(run.data(), run.data() + run.size(), black, scale);
                EXPECT_LE(done, std::size_t(pixels));
                EXPECT_TRUE(std::equal(run.begin() + std::ptrdiff_t(4 * done), run.end(),
                                       source.begin() + std::ptrdiff_t(4 * done)));
                kv::detail::stretch_bpp4_rest(run.data() + 4 * done, run.data() + run.size(), black, scale);
                return done;
            };
            const std::size_t sse2_done = kernel_then_rest(&kv::detail::stretch_bpp4_sse2, sse2);
            EXPECT_EQ(sse2, expected) << pixels << " pixels, black " << black << " scale " << scale;
            // Both kernels stop at the last whole group of 16 pixels: 71 pixels give 64, leaving 7
            // to the scalar rest.
            EXPECT_EQ(sse2_done, std::size_t(pixels / 16 * 16));
            if (has_avx2) {
                const std::size_t avx2_done = kernel_then_rest(&kv::detail::stretch_bpp4_avx2, avx2);
                EXPECT_EQ(avx2, expected) << pixels << " pixels, black " << black << " scale " << scale;
                EXPECT_EQ(avx2_done, std::size_t(pixels / 16 * 16));
            }
            // The scalar path leaves every alpha byte, the fourth of each pixel, as it was.
            for (int i = 3; i < pixels * 4; i += 4) ASSERT_EQ(expected[std::size_t(i)], source[std::size_t(i)]);
        }
    }
    // Truncated, not rounded: black 10, scale 1.5 turns 11 into 1.
    EXPECT_EQ(kv::detail::stretch_value(11, 10.0f, 1.5f, 255.0f), 1);
    // Below the black point clamps to 0, and (250 − 10) × 1.5 = 360 clamps to the limit 255.
    EXPECT_EQ(kv::detail::stretch_value(9, 10.0f, 1.5f, 255.0f), 0);
    EXPECT_EQ(kv::detail::stretch_value(250, 10.0f, 1.5f, 255.0f), 255);
    // Skipping only after all checks keeps the SSE2 results counted while the report shows AVX2
    // went untested.
    if (!has_avx2) GTEST_SKIP() << "no AVX2 here: the AVX2 kernel was not compared";
}

}  // namespace

/*
 * Checks rotated, which returns a new image of the same size whose pixels sample the source turned
 * by an angle in degrees about its centre. Sampling is by nearest neighbour or bilinear blending,
 * and edge pixels repeat outside the source. reference_rotated restates that rule one pixel at a
 * time. The main test compares it byte for byte with the operation across containers, widths 1 to
 * 17, forced SSE2 or default kernels and several worker counts. Other tests trace particular
 * angles by hand and cover non-finite angles, refused pixel depths, the printed signature and the
 * 3-byte bilinear helper sample_bilinear_bpp3.
 */
#include "image_op_fixtures.h"

#include "kv/op_rotated.h"
#include "kv/simd.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

template <typename Image>
Image random_image(int width, int height, unsigned seed) {
    Image image(width, height, false);
    // fill_random is seeded, so the same seed always gives the same image for the reference and
    // the operation.
    fill_random(image, seed);
    return image;
}

template <typename Image>
Image quiet_rotated(const Image& source, float degrees, bool bilinear) {
    Image result;
    // rotated prints a report; capturing standard output keeps it out of the test log.
    test_support::capture_stdout([&] { result = source.rotated(degrees, bilinear); });
    return result;
}

// The rules written out from the description of rotation, one pixel at a
// time, every column alike.
template <typename Impl>
std::vector<unsigned char> reference_rotated(const kv::image_unified<Impl>& source, float degrees, bool bilinear) {
    const kv::const_image_rows r = rows(source);
    const int W = r.width, H = r.height, bytes = r.bytes_per_pixel;
    // The angle becomes radians in single precision through a double product, and its sine and
    // cosine are taken as floats.
    const float theta = float(double(degrees / 180.0f) * M_PI);
    float s, c;
    sincosf(theta, &s, &c);
    // The centre is (W / 2, H / 2), not the middle pixel: for 5 x 4 it is (2.5, 2).
    const float cx = float(W) * 0.5f, cy = float(H) * 0.5f;
    // Coordinates outside the source are clamped, so samples beyond an edge repeat the edge pixel.
    auto at = [&](int x, int y, int b) { return int(r.at(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1))[b]); };
    // term rounds one weighted value half up; the 3-byte rule below uses it to round each product
    // on its own.
    auto term = [](int v, float weight) { return int(double(float(v) * weight) + 0.5); };
    std::vector<unsigned char> out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Each target pixel finds its source position by turning (x, y) about the centre by
            // the angle; at 180 degrees sx comes out near W - x.
            const float sx = cx + (float(x) - cx) * c + (float(y) - cy) * s;
            const float sy = cy - (float(x) - cx) * s + (float(y) - cy) * c;
            if (!bilinear) {
                // nearbyint rounds halves to even under the default rounding mode, so 0.5 goes to
                // 0 and 1.5 to 2.
                const int ix = int(std::nearbyint(sx)), iy = int(std::nearbyint(sy));
                for (int b = 0; b < bytes; ++b) out.push_back((unsigned char)at(ix, iy, b));
                continue;
            }
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const float fx = sx - std::floor(sx), fy = sy - std::floor(sy);
            for (int b = 0; b < bytes; ++b) {
                const int tl = at(x0, y0, b), tr = at(x0 + 1, y0, b), bl = at(x0, y0 + 1, b),
                          br = at(x0 + 1, y0 + 1, b);
                if (bytes == 3) {
                    // Three-byte pixels round each of the six products separately and cap the sums
                    // at 255: white at fy = 0.5 gives r(127.5) + r(127.5) = 256, which becomes
                    // 255.
                    const int left = std::min(255, term(tl, 1 - fy) + term(bl, fy));
                    const int right = std::min(255, term(tr, 1 - fy) + term(br, fy));
                    out.push_back((unsigned char)std::min(255, term(left, 1 - fx) + term(right, fx)));
                } else {
                    // Other pixel sizes blend all four neighbours in float and round once, clamped
                    // to 0..255.
                    const float v = (1 - fx) * ((1 - fy) * tl + fy * bl) + fx * ((1 - fy) * tr + fy * br);
                    out.push_back((unsigned char)std::clamp(int(std::nearbyint(v)), 0, 255));
                }
            }
        }
    return out;
}

// Takes every stride-th byte, which is the first byte of each pixel when stride is the pixel size.
std::vector<int> first_bytes(const std::vector<unsigned char>& bytes, int stride) {
    std::vector<int> v;
    for (std::size_t i = 0; i < bytes.size(); i += std::size_t(stride)) v.push_back(bytes[i]);
    return v;
}

TEST(Rotated, ZeroDegreesIsACopyWithTagsAndFlags) {
    simple4 source = random_image<simple4>(9, 4, 1);
    source.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
    source.loaded_from_jpeg = true;
    // At exactly zero degrees the result keeps the source's tags and flags as well as its pixels.
    const simple4 copy = quiet_rotated(source, 0.0f, true);
    EXPECT_EQ(visible_bytes(copy), visible_bytes(source));
    EXPECT_EQ(copy.tags.size(), 1u);
    EXPECT_TRUE(copy.loaded_from_jpeg);
    // Any other angle gives a new image without them.
    const simple4 turned = quiet_rotated(source, 1.0f, true);
    EXPECT_TRUE(turned.tags.empty());
    EXPECT_FALSE(turned.loaded_from_jpeg);
}

TEST(Rotated, FullTurnKeepsThePixels) {
    const simple4 source = random_image<simple4>(23, 11, 2);
    // A full turn's sine and cosine are not exact in float; nearest sampling must still land on
    // the same pixels, while bilinear may differ by one.
    EXPECT_EQ(visible_bytes(quiet_rotated(source, 360.0f, false)), visible_bytes(source));
    const std::vector<unsigned char> blended = visible_bytes(quiet_rotated(source, 360.0f, true));
    const std::vector<unsigned char> original = visible_bytes(source);
    ASSERT_EQ(blended.size(), original.size());
    for (std::size_t i = 0; i < blended.size(); ++i) EXPECT_LE(std::abs(blended[i] - original[i]), 1) << i;
}

TEST(Rotated, HalfTurnOfARowTakesColumnFourMinusX) {
    simple1 source(4, 1, false);
    const unsigned char values[] = {10, 20, 30, 40};
    std::copy(values, values + 4, source.image.data());
    // 4 x 1 at 180 degrees has cx = 2, so target x samples near column 4 - x; column 4 lies past
    // the edge and clamps to 3, giving 40, 40, 30, 20.
    EXPECT_EQ(first_bytes(visible_bytes(quiet_rotated(source, 180.0f, false)), 1), (std::vector<int>{40, 40, 30, 20}));
}

TEST(Rotated, QuarterTurnOfANonSquareImageRepeatsTheEdges) {
    const simple1 source = random_image<simple1>(12, 5, 3);
    const std::vector<unsigned char> result = visible_bytes(quiet_rotated(source, 90.0f, false));
    EXPECT_EQ(result, reference_rotated(source, 90.0f, false));
    // The left and right ends of the wide result lie outside the turned
    // source: their columns repeat one source pixel down the rows.
    const kv::const_image_rows r = rows(source);
    // At 90 degrees, target x = 0 samples a row near 2.5 + 6 = 8.5, beyond the last row, so the
    // clamp keeps it on row 4.
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(result[std::size_t(y * 12)], r.at(std::clamp(y + 4, 0, 11), 4)[0]) << y;
    }
}

TEST(Rotated, OnePixelStaysItself) {
    for (float degrees : {13.0f, 90.0f, -200.0f}) {
        for (bool bilinear : {false, true}) {
            // With a single pixel every neighbour clamps to the same pixel, so any angle and
            // either rule return it.
            simple3 one(1, 1, false);
            one.image.data()[0] = 11;
            one.image.data()[1] = 222;
            one.image.data()[2] = 33;
            EXPECT_EQ(visible_bytes(quiet_rotated(one, degrees, bilinear)), visible_bytes(one)) << degrees;
        }
    }
}

TEST(Rotated, ThreeByteWhiteStaysWhite) {
    simple3 white(19, 7, false);
    std::fill_n(white.image.data(), 19 * 7 * 3, 255);
    for (float degrees : {7.5f, 33.3f, -61.0f, 123.4f})
        for (bool sse2 : {false, true}) {
            // The forcing object lives only for this pass, so the other pass runs with the default
            // kernels.
            std::unique_ptr<sse2_forced> force;
            if (sse2) force = std::make_unique<sse2_forced>();
            // White must stay 255 even where two rounded terms add up to 256.
            EXPECT_EQ(visible_bytes(quiet_rotated(white, degrees, true)), visible_bytes(white)) << degrees;
        }
}

TEST(Rotated, ExactHalvesTakeTheEvenNeighbourInEveryColumn) {
    // 90 degrees on 5 x 4: cx = 2.5 and cy = 2, so row y samples column
    // y + 0.5 in every column (the cosine's part is below half a step of
    // 2.5): rows 0..3 take columns 0, 2, 2 and 4, where truncation would
    // take 0, 1, 2 and 3. Column 4 is a tail of the SSE2 kernel, and all
    // five columns are the tail of the AVX2 kernel.
    simple1 source(5, 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) source.image.data()[y * 5 + x] = static_cast<unsigned char>(x * 16 + y);
    const int even[4] = {0, 2, 2, 4};
    for (bool sse2 : {false, true}) {
        std::unique_ptr<sse2_forced> force;
        if (sse2) force = std::make_unique<sse2_forced>();
        const std::vector<unsigned char> result = visible_bytes(quiet_rotated(source, 90.0f, false));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(result[std::size_t(y * 5 + x)] / 16, even[y]) << x << "," << y << (sse2 ? " SSE2" : "");
    }
}

// Every container, width and kernel: the same bytes as the one-pixel rule,
// whatever the worker count.
TEST(Rotated, EveryColumnOfEveryKernelFollowsTheRule) {
    // With the default choice and no AVX2, both passes would run the SSE2 kernels and compare
    // nothing new, so the test is skipped.
    if (kv::chosen_kernels() == kv::kernel_choice::best && !kv::use_avx2())
        GTEST_SKIP() << "no AVX2 here: only the SSE2 kernels can be compared";
    const std::vector<std::pair<float, bool>> turns = {{7.5f, false},  {7.5f, true},   {-33.0f, true},
                                                       {90.0f, false}, {180.0f, true}, {211.7f, false}};
    // Widths 1 to 17 give the vector kernels every tail length next to full blocks; heights run
    // from 3 to 6.
    for (int width = 1; width <= 17; ++width) {
        const int height = 3 + width % 4;
        const unsigned seed = unsigned(width);
        const simple1 grey = random_image<simple1>(width, height, seed);
        const simple3 rgb = random_image<simple3>(width, height, seed + 100);
        const simple4 bgra = random_image<simple4>(width, height, seed + 200);
        crossbreed cross(width, height, false);
        fill_random(cross, seed + 300);
        bitmap bits = bitmap_pattern(width, height, 4);
        fill_random(bits, seed + 400);
        for (const auto& [degrees, bilinear] : turns) {
            // The expected bytes are computed once per angle and shared by all eight kernel and
            // worker combinations.
            const auto expected1 = reference_rotated(grey, degrees, bilinear);
            const auto expected3 = reference_rotated(rgb, degrees, bilinear);
            const auto expected4 = reference_rotated(bgra, degrees, bilinear);
            const auto expected_cross = reference_rotated(cross, degrees, bilinear);
            const auto expected_bits = reference_rotated(bits, degrees, bilinear);
            for (bool sse2 : {false, true})
                for (int workers : {1, 2, 3, 8}) {
                    std::unique_ptr<sse2_forced> force;
                    if (sse2) force = std::make_unique<sse2_forced>();
                    worker_count_override override_workers(workers);
                    const std::string note = std::to_string(width) + " wide, " + std::to_string(degrees) +
                                             (bilinear ? " bilinear" : " nearest") + (sse2 ? ", SSE2, " : ", AVX2, ") +
                                             std::to_string(workers) + " workers";
                    EXPECT_EQ(visible_bytes(quiet_rotated(grey, degrees, bilinear)), expected1) << note;
                    EXPECT_EQ(visible_bytes(quiet_rotated(rgb, degrees, bilinear)), expected3) << note;
                    EXPECT_EQ(visible_bytes(quiet_rotated(bgra, degrees, bilinear)), expected4) << note;
                    EXPECT_EQ(visible_bytes(quiet_rotated(cross, degrees, bilinear)), expected_cross) << note;
                    EXPECT_EQ(visible_bytes(quiet_rotated(bits, degrees, bilinear)), expected_bits) << note;
                }
        }
    }
}

TEST(Rotated, NonFiniteAnglesFillFromTheFirstPixel) {
    const simple4 source = random_image<simple4>(21, 6, 7);
    // NaN and infinite angles must fill every pixel with source pixel (0, 0), under both rules and
    // both kernel sets.
    const std::vector<unsigned char> first = pixel_at(source, 0, 0);
    for (float degrees : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()})
        for (bool bilinear : {false, true})
            for (bool sse2 : {false, true}) {
                std::unique_ptr<sse2_forced> force;
                if (sse2) force = std::make_unique<sse2_forced>();
                const simple4 result = quiet_rotated(source, degrees, bilinear);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 21; ++x)
                        ASSERT_EQ(pixel_at(result, x, y), first) << degrees << " " << x << "," << y;
            }
}

TEST(Rotated, OtherDepthsAreRefusedOnTheCallersThread) {
    for (int bytes : {1, 3, 8}) {
        const bitmap source = bitmap_pattern(6, 6, bytes);
        // Bitmaps of 1, 3 or 8 bytes and a 3-byte QImage make rotated throw, and the thrown text
        // names the failed condition bpp_==4.
        EXPECT_NE(test_support::thrown_string([&] { quiet_rotated(source, 10.0f, true); }).find("\"bpp_==4\""),
                  std::string::npos)
            << bytes;
    }
    const crossbreed rgb = crossbreed_pattern(6, 6, QImage::Format_RGB888);
    EXPECT_NE(test_support::thrown_string([&] { quiet_rotated(rgb, 10.0f, false); }).find("\"bpp_==4\""),
              std::string::npos);
}

TEST(Rotated, ReportsUnderItsSignature) {
    // The report names the method by its full signature with the template argument, so the
    // expected text must match character for character.
    const std::string out = test_support::capture_stdout([] { pattern<simple3>(4, 4).rotated(5.0f, false); });
    EXPECT_NE(out.find("kv::image_unified<Impl> kv::image_unified<kv::image_simple<3>>::rotated(float, bool) const "
                       "[Impl = kv::image_simple<3>]"),
              std::string::npos)
        << out;
}

TEST(SampleBilinearBpp3, RoundsEveryTermOnItsOwn) {
    // Two pixels of 1 and 0 at fx = 0.5: r(0.5) + r(0) = 1 on one row; the
    // same again below; a single rounding of the blend 0.5 would give 0 or 1
    // depending on the rule, the per-term rule gives r(0.5) + r(0.5) = 2
    // for left = right = 1 at fy = 0.5.
    kv::image_simple<3, unsigned char> source(2, 2);
    std::fill_n(source.data(), 12, 1);
    // Filled with 9 so that a byte the helper did not write would show.
    unsigned char out[3] = {9, 9, 9};
    kv::sample_bilinear_bpp3(out, source, 0.5f, 0.5f);
    // left = min(255, r(0.5) + r(0.5)) = 2, right = 2, value = r(1) + r(1) = 2.
    EXPECT_EQ(out[0], 2);
    // Outside the image the edge pixels repeat.
    kv::sample_bilinear_bpp3(out, source, -40.0f, 99.0f);
    // Every channel of the corner pixel is 1, so a sample far outside the image clamps to it and
    // gives 1.
    EXPECT_EQ(out[1], 1);
}

}  // namespace

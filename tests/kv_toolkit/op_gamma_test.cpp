/*
 * Checks the gamma operation, which sends each channel value through a lookup table built from the
 * exponent: an 8-bit table for 1- and 4-byte pixels and a 16-bit table for 8-byte pixels. The
 * colour channels are mapped and alpha is not. Other pixel sizes are refused with a printed line.
 * Each call runs inside capture_stdout, so the report gamma prints stays out of the test log and
 * can be searched. The tests trace table values by hand, check padding bytes, non-positive
 * exponents and refused sizes, and require the same bytes for any worker count.
 */
#include "image_op_fixtures.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

// The loader's exponent for camera RAW images: 1 / 2.2 in single precision.
const float raw_exponent = 0.45454544f;

// Reads the index-th 16-bit channel of a pixel's bytes in native byte order; memcpy avoids an
// unaligned or type-punned read from the byte vector.
uint16_t word(const std::vector<unsigned char>& pixel, int index) {
    uint16_t v;
    std::memcpy(&v, pixel.data() + 2 * index, 2);
    return v;
}

// Writes one 16-bit channel of pixel (x, y) in place; index counts 16-bit channels, so index 3 is
// the fourth word of an 8-byte pixel.
void set_word(bitmap& image, int x, int y, int index, uint16_t value) {
    std::memcpy(kv::rows_of(image.image).at(x, y) + 2 * index, &value, 2);
}

TEST(Gamma, ExponentOneChangesNothing) {
    for_each_pixel_kind(9, 5, [](const std::string& name, auto source) {
        const int bytes = rows(source).bytes_per_pixel;
        // Only 1, 4 and 8 bytes per pixel are mapped; other kinds print a refusal instead (see the
        // test below), so they are skipped here.
        if (bytes != 1 && bytes != 4 && bytes != 8) return;
        auto image = source;
        // An exponent of 1 maps each value to itself, so every visible byte must come back
        // unchanged.
        test_support::capture_stdout([&] { image.gamma(1.0f); });
        EXPECT_EQ(visible_bytes(image), visible_bytes(source)) << name;
    });
}

TEST(Gamma, EightBitTableAtTheRawExponent) {
    const unsigned char in[] = {0, 1, 128, 254, 255};
    // Each value v maps to 255 * (v / 255)^exponent rounded to nearest: 1 gives about 20.55,
    // stored as 21; 128 gives about 186.4; 254 gives about 254.55, rounded up to 255.
    const unsigned char expected[] = {0, 21, 186, 255, 255};
    simple1 grey(5, 1, false);
    std::memcpy(grey.image.data(), in, 5);
    test_support::capture_stdout([&] { grey.gamma(raw_exponent); });
    EXPECT_EQ(std::vector<unsigned char>(grey.image.data(), grey.image.data() + 5),
              std::vector<unsigned char>(expected, expected + 5));

    // Blue, green and red go through the table; alpha does not.
    for (bool freeimage : {false, true}) {
        // Blue 1, green 128, red 254 and alpha 1: the colour bytes take the table values from
        // above while the fourth byte keeps its 1, in both the bitmap and crossbreed containers.
        const unsigned char pixel[] = {1, 128, 254, 1};
        std::vector<unsigned char> after;
        if (freeimage) {
            bitmap image(1, 1, false);
            std::memcpy(kv::rows_of(image.image).at(0, 0), pixel, 4);
            test_support::capture_stdout([&] { image.gamma(raw_exponent); });
            after = pixel_at(image, 0, 0);
        } else {
            crossbreed image(1, 1, false);
            std::memcpy(kv::rows_of(image.image).at(0, 0), pixel, 4);
            test_support::capture_stdout([&] { image.gamma(raw_exponent); });
            after = pixel_at(image, 0, 0);
        }
        EXPECT_EQ(after, (std::vector<unsigned char>{21, 186, 255, 1})) << (freeimage ? "bitmap" : "crossbreed");
    }
}

TEST(Gamma, SixteenBitTableAtTheRawExponentLeavesAlpha) {
    // Three 8-byte pixels: the first two get chosen channel values and alphas 1000 and 1001, and
    // the third keeps its pattern bytes so its alpha can be checked against the copy taken before
    // the call.
    bitmap image = bitmap_pattern(3, 1, 8);
    const uint16_t values[] = {0, 1, 32768, 65535, 2, 3};
    for (int x = 0; x < 2; ++x) {
        for (int c = 0; c < 3; ++c) set_word(image, x, 0, c, values[x * 3 + c]);
        set_word(image, x, 0, 3, uint16_t(1000 + x));
    }
    const std::vector<unsigned char> untouched = pixel_at(image, 2, 0);
    const std::string out = test_support::capture_stdout([&] { image.gamma(raw_exponent); });

    const std::vector<unsigned char> p0 = pixel_at(image, 0, 0), p1 = pixel_at(image, 1, 0);
    EXPECT_EQ(word(p0, 0), 0);
    // The 16-bit table scales by 65535: 1 gives 65535 * (1 / 65535)^exponent, about 423.8, stored
    // as 424, and 32768 gives about 47823.6, stored as 47824.
    EXPECT_EQ(word(p0, 1), 424);
    EXPECT_EQ(word(p0, 2), 47824);
    EXPECT_EQ(word(p1, 0), 65535);
    EXPECT_EQ(word(p0, 3), 1000);
    EXPECT_EQ(word(p1, 3), 1001);
    EXPECT_EQ(word(pixel_at(image, 2, 0), 3), word(untouched, 3));
    // Both the building of the 16-bit table and its application are announced on standard output.
    EXPECT_NE(out.find("calc gamma lut 16bit"), std::string::npos) << out;
    EXPECT_NE(out.find("apply lut"), std::string::npos) << out;
}

TEST(Gamma, PaddingOfEightBitBitmapsIsMappedToo) {
    bitmap image = bitmap_pattern(3, 2, 1);
    // Width 3 at one byte per pixel leaves one byte of padding per scan line, so each line holds 4
    // bytes.
    ASSERT_EQ(image.image.bytes_per_line(), 4);
    for (int y = 0; y < 2; ++y) {
        // The padding byte is set to 1 as well and must read 21 afterwards like the visible
        // pixels, because the whole line goes through the table.
        std::memset(kv::rows_of(image.image).row(y), 1, 4);
    }
    test_support::capture_stdout([&] { image.gamma(raw_exponent); });
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(rows(image).row(y)[x], 21) << x << "," << y;
}

TEST(Gamma, UnsupportedPixelSizesPrintALineAndChangeNothing) {
    const std::string tail = " bytes per pixel. Only 1, 4 or 8 bytes per pixel are supported.\n";
    {
        simple3 image = pattern<simple3>(4, 2);
        const auto before = visible_bytes(image);
        const std::string out = test_support::capture_stdout([&] { image.gamma(raw_exponent); });
        // rfind with position 0 can only match at the start, so the output must begin with the
        // refusal line.
        EXPECT_EQ(out.rfind("gamma does not support images with 3" + tail, 0), 0u) << out;
        EXPECT_EQ(visible_bytes(image), before);
    }
    // Bitmaps with 2, 3 and 6 bytes per pixel are refused the same way, with their size in the
    // message and their pixels left alone.
    for (int bytes : {2, 3, 6}) {
        bitmap image = bitmap_pattern(4, 2, bytes);
        const auto before = visible_bytes(image);
        const std::string out = test_support::capture_stdout([&] { image.gamma(raw_exponent); });
        EXPECT_EQ(out.rfind("gamma does not support images with " + std::to_string(bytes) + tail, 0), 0u) << out;
        EXPECT_EQ(visible_bytes(image), before);
    }
}

TEST(Gamma, NonPositiveExponentsStayInRange) {
    // 0 to a negative power is infinite: the tables hold the maximum there.
    for (float exponent : {0.0f, -1.0f}) {
        simple1 grey(2, 1, false);
        grey.image.data()[0] = 0;
        grey.image.data()[1] = 255;
        // Only the first 16-bit channel of each pixel is set; both 0 and 1 must come out at the
        // maximum 65535.
        bitmap deep = bitmap_pattern(2, 1, 8);
        set_word(deep, 0, 0, 0, 0);
        set_word(deep, 1, 0, 0, 1);
        test_support::capture_stdout([&] {
            grey.gamma(exponent);
            deep.gamma(exponent);
        });
        // With exponent 0 every ratio raised to 0 is 1, so both ends give 255; with -1, 255 gives
        // 1^-1 * 255 = 255 and 0 gives the maximum.
        EXPECT_EQ(grey.image.data()[0], 255) << exponent;
        EXPECT_EQ(grey.image.data()[1], 255) << exponent;
        EXPECT_EQ(word(pixel_at(deep, 0, 0), 0), 65535) << exponent;
        // (1 / 65535)^-1 * 65535 lies far above the range.
        EXPECT_EQ(word(pixel_at(deep, 1, 0), 0), 65535) << exponent;
    }
}

TEST(Gamma, SameBytesForAnyWorkerCount) {
    for_each_pixel_kind(11, 7, [](const std::string& name, auto source) {
        std::vector<unsigned char> first;
        for (int workers : {1, 3, 8}) {
            // The override is a local of each pass, so each copy is processed under its own worker
            // count; every run must match the bytes of the first.
            worker_count_override override_workers(workers);
            auto image = source;
            test_support::capture_stdout([&] { image.gamma(raw_exponent); });
            if (first.empty())
                first = visible_bytes(image);
            else
                EXPECT_EQ(visible_bytes(image), first) << name << " workers " << workers;
        }
    });
}

}  // namespace

/*
 * Checks the stack blur member blur on the 4-byte containers. The result must equal
 * filter_reference::tent with floor division, and all-255 input must stay 255. Other depths and
 * radii above 1048576 must be refused with the bytes unchanged, while a zero or negative radius
 * does nothing but still prints its timer. blur writes timing lines to stdout, so every call runs
 * inside test_support::capture_stdout.
 */
#include "filter_fixtures.h"
#include "filter_reference.h"
#include "image_op_fixtures.h"

#include "kv/filters.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace image_op_test;
using filter_test::bytes;

// The same noise goes into simple4, crossbreed and bitmap, and all three must equal the reference.
// Sizes include a 1-wide and a 1-high image. The seed is radius + w * 10 + h, so radius 5 at 20 x
// 9 gives 5 + 200 + 9 = 214.
TEST(StackBlur, EqualsTheTentFormulaWithFloorDivision) {
    // At radius 3000 the weighted sums pass 32 bits.
    struct size {
        int w, h;
    };
    for (int radius : {1, 2, 5, 20, 3000}) {
        for (size s : {size{7, 5}, size{1, 4}, size{13, 1}, size{20, 9}}) {
            const bytes in = filter_test::noise(std::size_t(s.w) * s.h * 4, unsigned(radius + s.w * 10 + s.h));
            const bytes expected = filter_reference::tent(in, s.w, s.h, radius);
            simple4 plain = filter_test::from_bytes<simple4>(in, s.w, s.h, 4);
            crossbreed cross = filter_test::from_bytes<crossbreed>(in, s.w, s.h, 4);
            bitmap deep = filter_test::from_bytes<bitmap>(in, s.w, s.h, 4);
            // Swallows the timer lines blur prints so the test output stays readable.
            test_support::capture_stdout([&] {
                plain.blur(radius);
                cross.blur(radius);
                deep.blur(radius);
            });
            const std::string label = std::to_string(radius) + ", " + std::to_string(s.w) + " x " + std::to_string(s.h);
            EXPECT_EQ(visible_bytes(plain), expected) << label;
            EXPECT_EQ(visible_bytes(cross), expected) << label;
            EXPECT_EQ(visible_bytes(deep), expected) << label;
        }
    }
}

TEST(StackBlur, ExtremesOfAChannelStay) {
    // All 255 stays 255 (the weights add up to the divisor); a single bright
    // pixel spreads as the tent.
    simple4 white = filter_test::from_bytes<simple4>(bytes(9 * 9 * 4, 255), 9, 9, 4);
    // Radius 4 on a 9 x 9 image reaches every edge from the centre, so edge handling also has to
    // keep the 255.
    test_support::capture_stdout([&] { white.blur(4); });
    EXPECT_EQ(visible_bytes(white), bytes(9 * 9 * 4, 255));
}

// The lambda takes its image by value, so each call works on its own copy. It checks the exact
// refusal message, then that blur(0) returns without throwing and without touching the bytes.
TEST(StackBlur, ContainersWithoutFourBytePixelsAreRefusedUnchanged) {
    const std::string message = "ERROR: blur currently only available for a bpp of 4.";
    auto refused = [&](auto image, const std::string& name) {
        const bytes before = visible_bytes(image);
        std::string what;
        test_support::capture_stdout([&] {
            try {
                image.blur(3);
            } catch (const kv::exception& e) {
                what = e.what();
            }
        });
        EXPECT_EQ(what, message) << name;
        EXPECT_EQ(visible_bytes(image), before) << name;
        // No radius, nothing to refuse.
        test_support::capture_stdout([&] { image.blur(0); });
        EXPECT_EQ(visible_bytes(image), before) << name;
    };
    // Simple 1- and 3-byte containers and 8-, 24- and 64-bit bitmaps take the user-facing refusal.
    refused(pattern<simple1>(5, 4), "simple 1");
    refused(pattern<simple3>(5, 4), "simple 3");
    refused(bitmap_pattern(5, 4, 1), "bitmap 8");
    refused(bitmap_pattern(5, 4, 3), "bitmap 24");
    refused(bitmap_pattern(5, 4, 8), "bitmap 64");

    // An RGB888 crossbreed instead fails the internal bpp_==4 check, whose text thrown_string
    // returns.
    crossbreed rgb = crossbreed_pattern(5, 4, QImage::Format_RGB888);
    std::string thrown;
    test_support::capture_stdout([&] { thrown = test_support::thrown_string([&] { rgb.blur(3); }); });
    EXPECT_NE(thrown.find("\"bpp_==4\""), std::string::npos) << thrown;

    // The radius bound matches blur_box: 1048577 is refused with the same message.
    simple4 image = pattern<simple4>(5, 4);
    const bytes before = visible_bytes(image);
    std::string what;
    test_support::capture_stdout([&] {
        try {
            image.blur(1048577);
        } catch (const kv::exception& e) {
            what = e.what();
        }
    });
    EXPECT_EQ(what, "ERROR: radius above 1048576 is not supported.");
    EXPECT_EQ(visible_bytes(image), before);
}

// Radius 0 and -2 leave the bytes alone, yet the output still holds the "<- blur" timer line.
TEST(StackBlur, NoRadiusChangesNothingAndStillPrintsItsTimer) {
    for (int radius : {0, -2}) {
        simple4 image = pattern<simple4>(6, 3);
        const bytes before = visible_bytes(image);
        const std::string out = test_support::capture_stdout([&] { image.blur(radius); });
        EXPECT_NE(out.find("<- blur\n"), std::string::npos) << out;
        EXPECT_EQ(visible_bytes(image), before);
    }
}

}  // namespace

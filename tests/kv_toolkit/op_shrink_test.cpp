/*
 * Checks shrink_from_transparent, which spreads each zero byte of a one-byte-per-pixel image over
 * the square of the given radius around it and leaves every other byte exactly as it was. Single
 * zeros in a known field are traced pixel by pixel, including near edges and corners. Random masks
 * are compared with filter_reference::erosion under the listed worker counts, and the simple1 and
 * bitmap image types must agree. Images of three or four bytes per pixel are refused by the member
 * with a fixed message, and the four-byte free function must match blur_transparent_adjacent and
 * its reference instead.
 */
#include "filter_fixtures.h"
#include "filter_reference.h"
#include "image_op_fixtures.h"

#include "kv/filters.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;
using filter_test::bytes;

// A field of distinct non-zero values with zeros at the given places.
bytes field_with_zeros(int w, int h, const std::vector<std::pair<int, int>>& zeros) {
    // Values run from 1 to 250 and then repeat, so no byte is ever zero; for example, index 250
    // gives 1 again.
    bytes out(std::size_t(w) * h);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(1 + i % 250);
    // Bytes are row-major, so (x, y) sits at y*w+x; in a field of width 21, (3, 2) is byte 45.
    for (auto [x, y] : zeros) out[std::size_t(y) * w + x] = 0;
    return out;
}

TEST(ShrinkFromTransparent, AZeroClearsItsSquareCutAtTheBorder) {
    // One zero at (x, y) and the radius of the square it must clear.
    struct zero_case {
        int x, y, radius;
    };
    const int w = 21, h = 13;
    // Middle, corner, bottom row, rightmost column, and a radius beyond both sides.
    for (zero_case c : {zero_case{10, 6, 3}, zero_case{0, 0, 2}, zero_case{20, 12, 4}, zero_case{7, 12, 1},
                        zero_case{20, 5, 2}, zero_case{4, 4, 30}}) {
        const bytes in = field_with_zeros(w, h, {{c.x, c.y}});
        // The image is rebuilt inside the callback because shrinking works in place, so each run
        // must start again from in.
        filter_test::for_each_kernel_and_workers({1, 4}, [&](const std::string& label) {
            simple1 image = filter_test::from_bytes<simple1>(in, w, h, 1);
            image.shrink_from_transparent(c.radius);
            const bytes got = visible_bytes(image);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The cleared area is a square, not a disc, and it is cut at the border: a
                    // zero at (0, 0) with radius 2 clears only the 3 x 3 block up to (2, 2).
                    const bool inside = std::abs(x - c.x) <= c.radius && std::abs(y - c.y) <= c.radius;
                    // Values away from the zero keep their exact value.
                    const unsigned char expected = inside ? 0 : in[std::size_t(y) * w + x];
                    ASSERT_EQ(got[std::size_t(y) * w + x], expected) << label << ", zero at " << c.x << "," << c.y
                                                                     << " radius " << c.radius << ": " << x << "," << y;
                }
        });
    }
}

TEST(ShrinkFromTransparent, ImagesWithoutZerosOrOfZerosOnlyStay) {
    // Without a zero there is nothing to spread, and an all-zero 9 x 5 field of 45 bytes cannot
    // gain more zeros, so both must come back byte for byte.
    for (const bytes& in : {field_with_zeros(9, 5, {}), bytes(45, 0)}) {
        simple1 image = filter_test::from_bytes<simple1>(in, 9, 5, 1);
        image.shrink_from_transparent(2);
        EXPECT_EQ(visible_bytes(image), in);
    }
}

TEST(ShrinkFromTransparent, KernelsAndWorkerCountsEqualANaiveErosion) {
    struct size {
        int w, h;
    };
    for (int radius : {1, 2, 5, 17}) {
        // 1 x 40 and 40 x 1 give the square only one line to act on, and radius 17 reaches past
        // the short side of 33 x 17.
        for (size s : {size{1, 40}, size{40, 1}, size{33, 17}, size{70, 45}}) {
            // The seed mixes the radius and the width, so each size and radius pair gets its own
            // mask.
            const bytes in = filter_test::sparse_zeros(std::size_t(s.w) * s.h, unsigned(radius * 7 + s.w), 60);
            const bytes expected = filter_reference::erosion(in, s.w, s.h, radius);
            filter_test::for_each_kernel_and_workers({1, 3, 8}, [&](const std::string& label) {
                const std::string where = label + ", radius " + std::to_string(radius) + ", " + std::to_string(s.w) +
                                          " x " + std::to_string(s.h);
                simple1 image = filter_test::from_bytes<simple1>(in, s.w, s.h, 1);
                image.shrink_from_transparent(radius);
                ASSERT_EQ(visible_bytes(image), expected) << where;
                // A bitmap at one byte per pixel must give the same bytes as simple1.
                bitmap grey = filter_test::from_bytes<bitmap>(in, s.w, s.h, 1);
                grey.shrink_from_transparent(radius);
                ASSERT_EQ(visible_bytes(grey), expected) << where;
            });
        }
    }
}

TEST(ShrinkFromTransparent, FourByteImagesAreRefusedByTheMember) {
    const std::string message = "ERROR: shrink_from_transparent currently only available for a bpp of 1.";
    // The image is taken by value, so each call works on its own copy of the pattern.
    auto refused = [&](auto image, const std::string& name) {
        const bytes before = visible_bytes(image);
        try {
            image.shrink_from_transparent(3);
            ADD_FAILURE() << name;
        } catch (const kv::exception& e) {
            EXPECT_EQ(e.what(), message) << name;
        }
        // This call is outside the try, so radius 0 must not throw even at four bytes per pixel;
        // together with the refused call, it must leave the bytes as they were before.
        image.shrink_from_transparent(0);
        EXPECT_EQ(visible_bytes(image), before) << name;
    };
    refused(pattern<simple4>(6, 4), "simple 4");
    refused(crossbreed_pattern(6, 4, QImage::Format_ARGB32), "crossbreed");
    refused(bitmap_pattern(6, 4, 4), "bitmap 32");
    refused(bitmap_pattern(6, 4, 3), "bitmap 24");

    simple1 mask = pattern<simple1>(6, 4);
    // An oversized radius is refused even at the allowed depth of one byte.
    EXPECT_THROW(mask.shrink_from_transparent(1048577), kv::exception);
    bitmap deep = bitmap_pattern(6, 3, 4);
    // The free function checks the depth itself, and its message quotes the text of the failed
    // condition.
    EXPECT_NE(test_support::thrown_string([&] {
                  kv::shrink_from_transparent_bpp1(deep, 2);
              }).find("\"img.bytes_per_pixel()==1\""),
              std::string::npos);
}

TEST(ShrinkFromTransparent, TheFourByteEntryGivesTheTransparentAdjacentBytes) {
    const bytes in = filter_test::alpha_noise(37 * 21, 11, 5);
    filter_test::for_each_kernel_and_workers({1, 3}, [&](const std::string& label) {
        simple4 shrunk = filter_test::from_bytes<simple4>(in, 37, 21, 4);
        crossbreed cross = filter_test::from_bytes<crossbreed>(in, 37, 21, 4);
        bitmap deep = filter_test::from_bytes<bitmap>(in, 37, 21, 4);
        simple4 blurred = filter_test::from_bytes<simple4>(in, 37, 21, 4);
        // All three image types go through the bpp4 entry with radius 3, and each must equal both
        // the simple4 member blur and the reference.
        kv::shrink_from_transparent_bpp4(shrunk, 3);
        kv::shrink_from_transparent_bpp4(cross, 3);
        kv::shrink_from_transparent_bpp4(deep, 3);
        blurred.blur_transparent_adjacent(3);
        EXPECT_EQ(visible_bytes(shrunk), visible_bytes(blurred)) << label;
        EXPECT_EQ(visible_bytes(cross), visible_bytes(blurred)) << label;
        EXPECT_EQ(visible_bytes(deep), visible_bytes(blurred)) << label;
        EXPECT_EQ(visible_bytes(shrunk), filter_reference::transparent_adjacent_bpp4(in, 37, 21, 3)) << label;
    });
}

}  // namespace

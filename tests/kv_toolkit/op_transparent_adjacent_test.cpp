/*
 * Checks blur_transparent_adjacent, which lowers the alpha next to transparent areas in a row pass
 * followed by a column pass, for one-byte masks and four-byte pixels. Short rows traced by hand
 * pin the exact values after the row pass, taken from the reference called with its last argument
 * true, and after both passes. Two further tests hold on to the rounding behaviour of the one-byte
 * path and the exact 255 of a fully opaque four-byte area. Random masks and alpha noise are then
 * compared with filter_reference across image types and worker counts, and refused depths and
 * radii must throw without touching the pixels.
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

// Every row the same.
bytes repeated_rows(const bytes& row, int height) {
    // Appends the row height times; for example, a 5-byte row with height 6 gives 30 bytes.
    bytes out;
    for (int y = 0; y < height; ++y) out.insert(out.end(), row.begin(), row.end());
    return out;
}

// The colour bytes 10+i, 20+i and 30+i differ from pixel to pixel, so any colour byte that is
// moved or changed shows up; alpha is the last byte of each pixel.
bytes alpha_row(const bytes& alphas) {
    bytes out;
    for (std::size_t i = 0; i < alphas.size(); ++i)
        out.insert(out.end(), {static_cast<unsigned char>(10 + i), static_cast<unsigned char>(20 + i),
                               static_cast<unsigned char>(30 + i), alphas[i]});
    return out;
}

bytes alphas_of(const bytes& pixels) {
    bytes out;
    // Alpha is byte 3 of each four-byte pixel, so the indices read are 3, 7, 11 and so on.
    for (std::size_t i = 3; i < pixels.size(); i += 4) out.push_back(pixels[i]);
    return out;
}

TEST(TransparentAdjacent, EdgesOfAnOpaqueAreaFallOff) {
    // after_rows is the expected state after the row pass alone and result is the state after both
    // passes; in the four-byte cases both are compared on alpha only.
    struct row_case {
        int bytes_per_pixel, radius;
        bytes in, after_rows, result;
    };
    const std::vector<row_case> cases = {
        {1, 1, {0, 255, 255, 255, 255}, {0, 170, 255, 255, 255}, {0, 85, 255, 255, 255}},
        // Both passes stretch the 4-byte alpha.
        {4, 1, {0, 255, 255, 255, 255}, {0, 85, 255, 255, 255}, {0, 0, 255, 255, 255}},
        {4, 2, {0, 255, 255, 255, 255, 255}, {0, 51, 153, 255, 255, 255}, {0, 0, 51, 255, 255, 255}},
    };
    for (const row_case& c : cases) {
        const int w = int(c.in.size()), h = 6;
        if (c.bytes_per_pixel == 1) {
            const bytes in = repeated_rows(c.in, h);
            // With its last argument true, the reference gives the state named after_rows; at
            // radius 1 the 255 beside the 0 becomes 170.
            EXPECT_EQ(filter_reference::transparent_adjacent_bpp1(in, w, h, c.radius, true),
                      repeated_rows(c.after_rows, h));
            simple1 image = filter_test::from_bytes<simple1>(in, w, h, 1);
            image.blur_transparent_adjacent(c.radius);
            EXPECT_EQ(visible_bytes(image), repeated_rows(c.result, h)) << c.radius;
        } else {
            const bytes in = repeated_rows(alpha_row(c.in), h);
            // The reference's four-byte output is reduced to its alphas before comparison, since
            // after_rows lists alpha values only.
            EXPECT_EQ(alphas_of(filter_reference::transparent_adjacent_bpp4(in, w, h, c.radius, true)),
                      repeated_rows(c.after_rows, h));
            simple4 image = filter_test::from_bytes<simple4>(in, w, h, 4);
            image.blur_transparent_adjacent(c.radius);
            const bytes got = visible_bytes(image);
            EXPECT_EQ(alphas_of(got), repeated_rows(c.result, h)) << c.radius;
            // Every colour byte, where i % 4 is not 3, must come out exactly as it went in; only
            // alpha may change.
            for (std::size_t i = 0; i < got.size(); ++i)
                if (i % 4 != 3) {
                    ASSERT_EQ(got[i], in[i]) << "colour byte " << i;
                }
        }
    }
}

TEST(TransparentAdjacent, OneByteQuirksAreKept) {
    // All 255 at radius 20: the single-precision scales truncate to 254 in
    // the row pass and 252 in the result.
    simple1 full = filter_test::from_bytes<simple1>(bytes(50 * 45, 255), 50, 45, 1);
    full.blur_transparent_adjacent(20);
    EXPECT_EQ(visible_bytes(full), bytes(50 * 45, 252));
    EXPECT_EQ(filter_reference::transparent_adjacent_bpp1(bytes(50 * 45, 255), 50, 45, 20, true), bytes(50 * 45, 254));

    // An isolated 1: its row mean truncates to 0, so it keeps its value.
    bytes lone(7 * 7, 0);
    // Index 3*7+3 = 24 is the centre of the 7 x 7 field.
    lone[3 * 7 + 3] = 1;
    simple1 image = filter_test::from_bytes<simple1>(lone, 7, 7, 1);
    image.blur_transparent_adjacent(2);
    EXPECT_EQ(visible_bytes(image), lone);
}

TEST(TransparentAdjacent, AnOpaqueFourByteAreaStaysOpaque) {
    // Radii at which a truncated ramp would give 254.
    for (int radius : {9, 14, 21, 23, 24, 26, 27}) {
        // Builds a 40 x 30 fully opaque image; at each radius it must come back byte for byte,
        // with alpha at 255 and the colours untouched.
        const bytes in = repeated_rows(alpha_row(bytes(40, 255)), 30);
        filter_test::for_each_kernel_and_workers({2}, [&](const std::string& label) {
            simple4 image = filter_test::from_bytes<simple4>(in, 40, 30, 4);
            image.blur_transparent_adjacent(radius);
            ASSERT_EQ(visible_bytes(image), in) << label << ", radius " << radius;
        });
    }
}

TEST(TransparentAdjacent, APixelTheRowPassMadeTransparentEndsTransparent) {
    // Alpha 100 between transparent neighbours: the row ramp gives 0, and the
    // column pass must not bring the 100 back.
    const int w = 3, h = 3;
    // Starts with nine four-byte pixels that are all zero.
    bytes in(w * h * 4, 0);
    // The middle column gets alpha 100 at byte (y*3+1)*4+3, which is 19 for row 1.
    for (int y = 0; y < h; ++y) in[(y * w + 1) * 4 + 3] = 100;
    // The first colour byte of every pixel is 200, and it must survive even though every alpha
    // ends at 0.
    for (int i = 0; i < w * h; ++i) in[i * 4] = 200;
    // The reference's row pass alone already sets all nine alphas to 0.
    ASSERT_EQ(alphas_of(filter_reference::transparent_adjacent_bpp4(in, w, h, 1, true)), bytes(9, 0));
    filter_test::for_each_kernel_and_workers({1, 3}, [&](const std::string& label) {
        simple4 image = filter_test::from_bytes<simple4>(in, w, h, 4);
        image.blur_transparent_adjacent(1);
        const bytes got = visible_bytes(image);
        EXPECT_EQ(alphas_of(got), bytes(9, 0)) << label;
        for (int i = 0; i < w * h; ++i) EXPECT_EQ(got[i * 4], 200) << label;
    });
}

TEST(TransparentAdjacent, KernelsAndWorkerCountsGiveTheReferenceBytes) {
    struct size {
        int w, h;
    };
    for (int radius : {1, 3, 20}) {
        // In 1 x 17 and 17 x 1 images, one of the two passes sees lines of a single pixel, and
        // radius 20 exceeds every side tested.
        for (size s : {size{1, 17}, size{17, 1}, size{33, 9}, size{70, 35}}) {
            const std::size_t pixels = std::size_t(s.w) * s.h;
            // The one-byte mask comes from sparse_zeros and the four-byte image from alpha_noise,
            // with seeds that vary with the radius and the size.
            const bytes mask = filter_test::sparse_zeros(pixels, unsigned(radius + s.w), 5);
            const bytes image4 = filter_test::alpha_noise(pixels, unsigned(radius + s.h), 6);
            const bytes expected1 = filter_reference::transparent_adjacent_bpp1(mask, s.w, s.h, radius);
            const bytes expected4 = filter_reference::transparent_adjacent_bpp4(image4, s.w, s.h, radius);
            filter_test::for_each_kernel_and_workers({1, 3, 8}, [&](const std::string& label) {
                const std::string where = label + ", radius " + std::to_string(radius) + ", " + std::to_string(s.w) +
                                          " x " + std::to_string(s.h);
                simple1 one = filter_test::from_bytes<simple1>(mask, s.w, s.h, 1);
                one.blur_transparent_adjacent(radius);
                ASSERT_EQ(visible_bytes(one), expected1) << where;
                // A bitmap at one byte per pixel must match simple1, and crossbreed at four bytes
                // must match simple4.
                bitmap grey = filter_test::from_bytes<bitmap>(mask, s.w, s.h, 1);
                grey.blur_transparent_adjacent(radius);
                ASSERT_EQ(visible_bytes(grey), expected1) << where;
                simple4 four = filter_test::from_bytes<simple4>(image4, s.w, s.h, 4);
                four.blur_transparent_adjacent(radius);
                ASSERT_EQ(visible_bytes(four), expected4) << where;
                crossbreed cross = filter_test::from_bytes<crossbreed>(image4, s.w, s.h, 4);
                cross.blur_transparent_adjacent(radius);
                ASSERT_EQ(visible_bytes(cross), expected4) << where;
            });
        }
    }
}

TEST(TransparentAdjacent, RefusedInputLeavesTheImageUnchanged) {
    // Depths 3 and 8 lie outside the 1 and 4 that the other tests accept.
    for (int bytes_per_pixel : {3, 8}) {
        bitmap image = bitmap_pattern(6, 4, bytes_per_pixel);
        const bytes before = visible_bytes(image);
        try {
            image.blur_transparent_adjacent(2);
            ADD_FAILURE() << bytes_per_pixel;
        } catch (const kv::exception& e) {
            EXPECT_STREQ(e.what(), "ERROR: blur_transparent_adjacent currently only available for a bpp of 4.");
        }
        EXPECT_EQ(visible_bytes(image), before);
        // Radius 0 must pass even at a refused depth, and it still changes nothing.
        image.blur_transparent_adjacent(0);
        EXPECT_EQ(visible_bytes(image), before);
    }
    simple1 mask = pattern<simple1>(6, 4);
    const bytes before = visible_bytes(mask);
    // An oversized radius is refused and leaves the mask untouched.
    EXPECT_THROW(mask.blur_transparent_adjacent(1048577), kv::exception);
    EXPECT_EQ(visible_bytes(mask), before);

    crossbreed rgb = crossbreed_pattern(6, 3, QImage::Format_RGB888);
    // A crossbreed image in RGB888 fails an internal check, and the text "bpp_==4" appears in the
    // thrown string.
    EXPECT_NE(test_support::thrown_string([&] { rgb.blur_transparent_adjacent(2); }).find("\"bpp_==4\""),
              std::string::npos);
    bitmap deep = bitmap_pattern(6, 3, 4);
    EXPECT_NE(test_support::thrown_string([&] {
                  // The one-byte free function refuses a four-byte bitmap by its own check.
                  kv::blur_transparent_adjacent_bpp1(deep, 2);
              }).find("\"img.bytes_per_pixel()==1\""),
              std::string::npos);
}

}  // namespace

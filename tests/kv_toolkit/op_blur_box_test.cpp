/*
 * Checks the blur_box member of the image containers. Its bytes must match filter_reference::box
 * across radii, sizes, channel counts, kernels and worker counts, and a constant area must stay
 * constant. A zero or negative radius, or no direction, must change nothing, and a one-direction
 * pass must keep tags, flags and the ICC profile. Each test builds images from byte vectors with
 * filter_test::from_bytes, runs blur_box(radius, rows, columns) and compares visible_bytes.
 * Refused depths and radii must throw and leave the bytes as they were. The second namespace runs
 * several soft-edge filters on empty and null images.
 */
#include "filter_fixtures.h"
#include "filter_reference.h"
#include "image_op_fixtures.h"

#include "kv/filters.h"

#include "test_support.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_op_test;
using filter_test::bytes;

// Widths and heights around the 16- and 32-byte vector steps, each with a
// fixed other side.
std::vector<std::pair<int, int>> sizes() {
    // Each side length s gives two pairs, (s, 9) varying the width and (33, s) varying the height,
    // so the eight values make sixteen sizes; s = 1 gives (1, 9) and (33, 1).
    std::vector<std::pair<int, int>> out;
    for (int s : {1, 15, 16, 17, 31, 32, 33, 65}) {
        out.emplace_back(s, 9);
        out.emplace_back(33, s);
    }
    return out;
}

// Loops five radii, sixteen sizes and two channel counts. The reference is computed once per input
// and checked against every kernel and worker count. The noise seed radius * 1000 + w * 70 + h
// gives each combination its own input; radius 7 at 33 x 9 gives 7000 + 2310 + 9 = 9319.
TEST(BlurBox, KernelsAndWorkerCountsGiveTheReferenceBytes) {
    // Radius 200 over 65 bytes of 4-byte columns sums beyond 16 bits.
    for (int radius : {1, 2, 7, 20, 200}) {
        for (const auto& size : sizes()) {
            const int w = size.first, h = size.second;
            for (int channels : {1, 4}) {
                const bytes in =
                    filter_test::noise(std::size_t(w) * h * channels, unsigned(radius * 1000 + w * 70 + h));
                const bytes expected = filter_reference::box(in, w, h, channels, radius, true, true);
                // The callback runs once per combination with worker counts 1, 3 and 8, and its
                // label names the run in the failure message.
                filter_test::for_each_kernel_and_workers({1, 3, 8}, [&](const std::string& label) {
                    bytes got;
                    // The image is rebuilt from the same input bytes inside the callback, so no
                    // run sees the output of an earlier one.
                    if (channels == 1) {
                        auto image = filter_test::from_bytes<simple1>(in, w, h, 1);
                        image.blur_box(radius, true, true);
                        got = visible_bytes(image);
                    } else {
                        auto image = filter_test::from_bytes<simple4>(in, w, h, 4);
                        image.blur_box(radius, true, true);
                        got = visible_bytes(image);
                    }
                    // A failed ASSERT returns only from this callback, not from the enclosing
                    // loops.
                    ASSERT_EQ(got, expected)
                        << label << ", radius " << radius << ", " << w << " x " << h << " x " << channels;
                });
            }
        }
    }
}

// The mean of any window over a constant area is that constant. Radii up to 30 exceed the 7-row
// height, so windows run past the edges, and the values 254 and 255 sit at the top of the byte
// range.
TEST(BlurBox, AConstantAreaKeepsItsValue) {
    for (int radius = 1; radius <= 30; ++radius) {
        for (unsigned char v : {1, 77, 254, 255}) {
            filter_test::for_each_kernel_and_workers({3}, [&](const std::string& label) {
                // Both images are rebuilt in each callback so every kernel and worker run starts
                // from the constant.
                simple1 mask = filter_test::from_bytes<simple1>(bytes(40 * 7, v), 40, 7, 1);
                mask.blur_box(radius, true, true);
                ASSERT_EQ(visible_bytes(mask), bytes(40 * 7, v)) << label << ", radius " << radius << ", " << int(v);
                simple4 image = filter_test::from_bytes<simple4>(bytes(40 * 7 * 4, v), 40, 7, 4);
                image.blur_box(radius, true, true);
                ASSERT_EQ(visible_bytes(image), bytes(40 * 7 * 4, v)) << label << ", radius " << radius;
            });
        }
    }
}

// Three ways to ask for no blur: radius 0, a negative radius, and a positive radius with both
// directions off. Each must leave a 1-byte mask and an ARGB32 crossbreed byte for byte unchanged.
TEST(BlurBox, NoRadiusOrNoDirectionChangesNothing) {
    const std::vector<std::tuple<int, bool, bool>> cases = {{0, true, true}, {-3, true, true}, {5, false, false}};
    for (auto [radius, rows, columns] : cases) {
        simple1 mask = pattern<simple1>(19, 6);
        crossbreed image = crossbreed_pattern(19, 6, QImage::Format_ARGB32);
        const bytes mask_before = visible_bytes(mask), image_before = visible_bytes(image);
        mask.blur_box(radius, rows, columns);
        image.blur_box(radius, rows, columns);
        EXPECT_EQ(visible_bytes(mask), mask_before) << radius;
        EXPECT_EQ(visible_bytes(image), image_before) << radius;
    }
}

// rows selects a horizontal-only pass (rows, !rows), and false a vertical-only one, each checked
// against the reference with the same flags.
TEST(BlurBox, OneDirectionIsThatFilterAndKeepsTagsFlagsAndProfile) {
    const std::vector<unsigned char> profile = srgb_profile_bytes();
    for (bool rows : {true, false}) {
        const bytes in = filter_test::noise(23 * 11 * 4, rows ? 1 : 2);
        bitmap image = filter_test::from_bytes<bitmap>(in, 23, 11, 4);
        // The record points into profile; the const_cast only fits the FreeImage struct field, and
        // the later checks compare the size and bytes that get_icc_profile returns.
        FIICCPROFILE record{};
        record.size = static_cast<DWORD>(profile.size());
        record.data = const_cast<unsigned char*>(profile.data());
        image.image.set_icc_profile(&record);
        image.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
        image.loaded_from_tiff = true;
        // Captured before the blur so the blur can be shown to leave the profile transform as it
        // was.
        const auto transform = image.image.get_icc_profile_transform();

        image.blur_box(4, rows, !rows);

        EXPECT_EQ(visible_bytes(image), filter_reference::box(in, 23, 11, 4, 4, rows, !rows)) << rows;
        EXPECT_EQ(image.tags[QStringLiteral("Make")], QStringLiteral("Camera"));
        EXPECT_TRUE(image.loaded_from_tiff);
        const FIICCPROFILE* kept = image.image.get_icc_profile();
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(std::size_t(kept->size), profile.size());
        EXPECT_EQ(std::memcmp(kept->data, profile.data(), profile.size()), 0);
        EXPECT_EQ(image.image.get_icc_profile_transform(), transform);
    }
}

// With width 15, 8-bit scan lines are padded, so visible_bytes must drop the padding for the
// 1-byte bitmap to equal the packed simple1 result. The 4-byte simple4, crossbreed and bitmap must
// all agree.
TEST(BlurBox, EveryFourByteContainerAndTheEightBitBitmapGiveTheSimpleImagesBytes) {
    // Width 15: 8-bit scan lines are padded to 16 bytes.
    const bytes in4 = filter_test::noise(15 * 6 * 4, 3);
    simple4 plain = filter_test::from_bytes<simple4>(in4, 15, 6, 4);
    crossbreed cross = filter_test::from_bytes<crossbreed>(in4, 15, 6, 4);
    bitmap deep = filter_test::from_bytes<bitmap>(in4, 15, 6, 4);
    plain.blur_box(3, true, true);
    cross.blur_box(3, true, true);
    deep.blur_box(3, true, true);
    EXPECT_EQ(visible_bytes(cross), visible_bytes(plain));
    EXPECT_EQ(visible_bytes(deep), visible_bytes(plain));

    const bytes in1 = filter_test::noise(15 * 6, 4);
    simple1 mask = filter_test::from_bytes<simple1>(in1, 15, 6, 1);
    bitmap grey = filter_test::from_bytes<bitmap>(in1, 15, 6, 1);
    mask.blur_box(3, true, true);
    grey.blur_box(3, true, true);
    // Confirms the bitmap built from one channel really is 1 byte per pixel, so this comparison
    // covers the 8-bit path.
    ASSERT_EQ(grey.image.bytes_per_pixel(), 1);
    EXPECT_EQ(visible_bytes(grey), visible_bytes(mask));
    EXPECT_EQ(visible_bytes(mask), filter_reference::box(in1, 15, 6, 1, 3, true, true));
}

// Depths 2, 3, 6 and 8 bytes per pixel and radius 1048577 must throw kv::exception with the exact
// message and keep the bytes. ADD_FAILURE records the case where nothing is thrown.
TEST(BlurBox, RefusedInputLeavesTheImageUnchanged) {
    const std::string depth = "ERROR: box blur currently only available for a bpp of 1 or 4.";
    const std::string too_wide = "ERROR: radius above 1048576 is not supported.";
    for (int bytes_per_pixel : {2, 3, 6, 8}) {
        bitmap image = bitmap_pattern(9, 4, bytes_per_pixel);
        const bytes before = visible_bytes(image);
        try {
            image.blur_box(2, true, true);
            ADD_FAILURE() << bytes_per_pixel << " bytes per pixel accepted";
        } catch (const kv::exception& e) {
            EXPECT_EQ(e.what(), depth);
        }
        EXPECT_EQ(visible_bytes(image), before);
    }
    simple4 image = pattern<simple4>(9, 4);
    const bytes before = visible_bytes(image);
    try {
        image.blur_box(1048577, true, false);
        ADD_FAILURE() << "radius accepted";
    } catch (const kv::exception& e) {
        EXPECT_EQ(e.what(), too_wide);
    }
    EXPECT_EQ(visible_bytes(image), before);

    // The largest radius: every window is mostly copies of the edge pixels.
    simple1 row = filter_test::from_bytes<simple1>(bytes{0, 0, 255}, 3, 1, 1);
    // 1048576 is the largest accepted radius, so the 2097153-pixel window holds 1048575, 1048576
    // and 1048577 copies of 255 for pixels 0, 1 and 2. Their means fall just under, just under and
    // just over 127.5, giving 127, 127, 128. The column pass over one row leaves them as they are.
    row.blur_box(1048576, true, true);
    EXPECT_EQ(visible_bytes(row), filter_reference::box(bytes{0, 0, 255}, 3, 1, 1, 1048576, true, true));
    EXPECT_EQ(visible_bytes(row), (bytes{127, 127, 128}));
}

// Unsupported depths reaching the 4-byte code fail an internal check rather than the user-facing
// message. An RGB888 crossbreed and a direct blur_box_bpp4 call on a 1-byte bitmap each throw text
// naming the failed condition, which thrown_string returns.
TEST(BlurBox, WrongDepthsFailTheirChecks) {
    crossbreed rgb = crossbreed_pattern(6, 3, QImage::Format_RGB888);
    EXPECT_NE(test_support::thrown_string([&] { rgb.blur_box(2, true, true); }).find("\"bpp_==4\""), std::string::npos);
    bitmap grey = bitmap_pattern(6, 3, 1);
    EXPECT_NE(test_support::thrown_string([&] {
                  kv::blur_box_bpp4(grey, 2, true, true);
              }).find("\"img.bytes_per_pixel()==4\""),
              std::string::npos);
}

}  // namespace

namespace {

using namespace image_op_test;

// Images 0 x 5 and 5 x 0 go through every soft-edge filter without throwing and keep their size.
// blur and shadow_artificial print, so they run inside capture_stdout. A default crossbreed stays
// null after both calls.
TEST(SoftEdgeFilters, EmptyImagesAreLeftAlone) {
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
        simple1 mask(w, h, false);
        simple4 image(w, h, false);
        mask.blur_box(3, true, true);
        image.blur_box(3, true, true);
        mask.blur_transparent_adjacent(3);
        image.blur_transparent_adjacent(3);
        mask.shrink_from_transparent(3);
        test_support::capture_stdout([&] {
            image.blur(3);
            image.shadow_artificial(1.5f, 0.1f, 0.1f, 0.1f, 0.1f);
        });
        EXPECT_EQ(mask.image.width(), w);
        EXPECT_EQ(image.image.height(), h);
    }
    crossbreed null_image;
    null_image.blur_box(3, true, true);
    null_image.blur_transparent_adjacent(3);
    EXPECT_TRUE(null_image.image.isNull());
}

}  // namespace

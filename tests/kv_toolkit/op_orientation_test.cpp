/*
 * Checks correct_orientation, which rearranges an image's pixels in place for orientation codes 2
 * to 8 and leaves it unchanged for any other code. source_of gives, for each code, the source
 * pixel that a target pixel copies. expect_oriented compares every pixel of a result against that
 * rule, so the tests can run over every container and pixel size from for_each_pixel_kind. Further
 * tests check hand-traced letter layouts, codes that undo each other, images of one pixel and of
 * none, tags, flags and ICC data kept through the change, and identical bytes for any worker
 * count.
 */
#include "image_op_fixtures.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

// Where target pixel (X, Y) comes from, for a W x H source.
struct source_position {
    int x, y;
};
// Codes 5 to 8 swap the axes, so there X picks a source row and Y a source column; for example
// code 8 on a 3 x 2 source takes target (0, 0) from source (0, 1). Code 1 and every code outside 2
// to 8 keep the position.
source_position source_of(int code, int X, int Y, int W, int H) {
    switch (code) {
        case 2:
            return {W - 1 - X, Y};
        case 3:
            return {W - 1 - X, H - 1 - Y};
        case 4:
            return {X, H - 1 - Y};
        case 5:
            return {Y, X};
        case 6:
            return {W - 1 - Y, X};
        case 7:
            return {W - 1 - Y, H - 1 - X};
        case 8:
            return {Y, H - 1 - X};
        default:
            return {X, Y};
    }
}

template <typename Impl>
void expect_oriented(const std::string& name, int code, const kv::image_unified<Impl>& before,
                     const kv::image_unified<Impl>& after) {
    const kv::const_image_rows s = rows(before), d = rows(after);
    // Codes 5 and above turn the image a quarter, so the result's width and height are the
    // source's height and width.
    const bool turns = code >= 5;
    ASSERT_EQ(d.width, turns ? s.height : s.width) << name << " code " << code;
    ASSERT_EQ(d.height, turns ? s.width : s.height) << name << " code " << code;
    ASSERT_EQ(d.bytes_per_pixel, s.bytes_per_pixel) << name;
    for (int Y = 0; Y < d.height; ++Y)
        for (int X = 0; X < d.width; ++X) {
            const source_position p = source_of(code, X, Y, s.width, s.height);
            // ASSERT in this void helper returns from it at the first mismatch, so a wrong image
            // gives one failure message instead of one per pixel.
            ASSERT_EQ(pixel_at(after, X, Y), pixel_at(before, p.x, p.y))
                << name << " code " << code << " at " << X << "," << Y;
        }
}

TEST(CorrectOrientation, EveryCodeOnEveryPixelSize) {
    struct size_case {
        int width, height, workers;
    };
    // Small images, and images that the turn cuts into tiles of 64 x 64 with
    // partial tiles at both edges and in every worker's band.
    for (const size_case c : {size_case{5, 3, 1}, size_case{5, 3, 3}, size_case{150, 97, 1}, size_case{150, 97, 3},
                              size_case{131, 203, 8}}) {
        // 150 x 97 leaves partial tiles of 22 pixels across and 33 down; 131 x 203 leaves 3 and
        // 11, and eight workers split it into more bands.
        worker_count_override override_workers(c.workers);
        for_each_pixel_kind(c.width, c.height, [](const std::string& name, auto source) {
            for (int code = 2; code <= 8; ++code) {
                auto image = source;
                // correct_orientation changes the copy in place, leaving source as the reference
                // for the comparison.
                image.correct_orientation(code);
                expect_oriented(name, code, source, image);
            }
        });
    }
}

TEST(CorrectOrientation, CornersLandWhereTheTransformsSay) {
    // 3 x 2: a b c / d e f
    simple1 source(3, 2, false);
    const char letters[] = "abcdef";
    // Six one-byte pixels holding letters make each result readable as a string of rows, top to
    // bottom.
    std::memcpy(source.image.data(), letters, 6);
    struct corner_case {
        int code;
        const char* expected;  // rows top to bottom
    };
    // For code 5 on 3 x 2 the result is 2 x 3 and target (X, Y) takes source (Y, X), so the rows
    // read ad, be, cf.
    const corner_case cases[] = {
        {2, "cbafed"}, {3, "fedcba"}, {4, "defabc"}, {5, "adbecf"},  // transpose: top-left stays
        {6, "cfbead"},  // counter-clockwise: old top-right at top-left, old top-left at bottom-left
        {7, "fcebda"},  // anti-diagonal: old top-left at bottom-right
        {8, "daebfc"},  // clockwise: old bottom-left at top-left, old top-left at top-right
    };
    for (const corner_case& c : cases) {
        simple1 image = source;
        image.correct_orientation(c.code);
        const std::vector<unsigned char> bytes = visible_bytes(image);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << "code " << c.code;
    }
}

TEST(CorrectOrientation, InvolutionsAndInversePairsGiveTheImageBack) {
    // Codes 2, 3, 4, 5 and 7 undo themselves; 6 and 8 undo each other in either order. The 7 x 4
    // source is not square, so a pair that left the axes swapped would fail the width check.
    const std::vector<std::vector<int>> sequences = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {6, 8}, {8, 6}};
    worker_count_override override_workers(3);
    for_each_pixel_kind(7, 4, [&](const std::string& name, auto source) {
        for (const auto& sequence : sequences) {
            auto image = source;
            for (int code : sequence) image.correct_orientation(code);
            EXPECT_EQ(rows(image).width, rows(source).width) << name;
            EXPECT_EQ(visible_bytes(image), visible_bytes(source))
                << name << " codes " << sequence[0] << "," << sequence[1];
        }
    });
}

TEST(CorrectOrientation, OtherCodesAndTinyImages) {
    for_each_pixel_kind(4, 3, [](const std::string& name, auto source) {
        // Zero, negative and too-large codes, and 1, leave every pixel kind unchanged.
        for (int code : {-1, 0, 1, 9, 100}) {
            auto image = source;
            image.correct_orientation(code);
            EXPECT_EQ(visible_bytes(image), visible_bytes(source)) << name << " code " << code;
            EXPECT_EQ(rows(image).width, 4) << name;
        }
    });
    for (int code = 2; code <= 8; ++code) {
        // A 1 x 1 image comes back unchanged under every code, and an image with no pixels stays
        // empty.
        simple4 one = pattern<simple4>(1, 1);
        simple4 image = one;
        image.correct_orientation(code);
        EXPECT_EQ(visible_bytes(image), visible_bytes(one)) << "code " << code;

        simple1 empty;
        empty.correct_orientation(code);
        EXPECT_EQ(empty.image.count(), 0);
    }
    // A row becomes a column with the same pixels top to bottom.
    bitmap row = bitmap_pattern(6, 1, 8);
    bitmap column = row;
    // Code 5 maps target (0, i) to source (i, 0), so the 6 x 1 row becomes a 1 x 6 column in the
    // same order.
    column.correct_orientation(5);
    ASSERT_EQ(column.image.width(), 1);
    ASSERT_EQ(column.image.height(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixel_at(column, 0, i), pixel_at(row, i, 0));
}

TEST(CorrectOrientation, KeepsTagsFlagsProfileAndTransforms) {
    const std::vector<unsigned char> profile = srgb_profile_bytes();
    for (int bytes : {4, 8}) {
        bitmap image = bitmap_pattern(5, 3, bytes);
        FIICCPROFILE record{};
        // The record points into the local profile vector; after the turn the kept profile is
        // compared byte for byte with that vector.
        record.size = static_cast<DWORD>(profile.size());
        record.data = const_cast<unsigned char*>(profile.data());
        image.image.set_icc_profile(&record);
        // The Orientation tag is kept too: two tags go in and two must remain.
        image.tags[QStringLiteral("Orientation")] = QStringLiteral("Rotate 90 CW");
        image.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
        image.loaded_from_raw = true;
        image.loaded_from_tiff = true;
        // The transform handles are taken before the turn and must compare equal afterwards.
        const auto transform = image.image.get_icc_profile_transform();
        const auto reverse = image.image.get_icc_profile_transform_reverse();

        // Code 8 turns the 5 x 3 image into 3 x 5.
        image.correct_orientation(8);

        EXPECT_EQ(image.image.width(), 3);
        EXPECT_EQ(image.image.bytes_per_pixel(), bytes);
        EXPECT_EQ(image.tags.size(), 2u);
        EXPECT_EQ(image.tags[QStringLiteral("Make")], QStringLiteral("Camera"));
        EXPECT_TRUE(image.loaded_from_raw);
        EXPECT_TRUE(image.loaded_from_tiff);
        // This flag was never set, so the turn must leave it false.
        EXPECT_FALSE(image.loaded_from_jpeg);
        const FIICCPROFILE* kept = image.image.get_icc_profile();
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(std::size_t(kept->size), profile.size());
        EXPECT_EQ(std::memcmp(kept->data, profile.data(), profile.size()), 0);
        EXPECT_EQ(image.image.get_icc_profile_transform(), transform);
        EXPECT_EQ(image.image.get_icc_profile_transform_reverse(), reverse);
    }
}

TEST(CorrectOrientation, CrossbreedKeepsItsFormat) {
    crossbreed image = crossbreed_pattern(5, 2, QImage::Format_RGB888);
    // Code 6 swaps the axes of 5 x 2 to 2 x 5 while the QImage keeps its 3-byte format.
    image.correct_orientation(6);
    EXPECT_EQ(image.image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.image.width(), 2);
    EXPECT_EQ(image.image.height(), 5);
}

TEST(CorrectOrientation, SameBytesForAnyWorkerCount) {
    for_each_pixel_kind(13, 9, [](const std::string& name, auto source) {
        for (int code = 2; code <= 8; ++code) {
            // first is reset for each code, so only runs of the same code are compared with each
            // other.
            std::vector<unsigned char> first;
            for (int workers : {1, 3, 8}) {
                worker_count_override override_workers(workers);
                auto image = source;
                image.correct_orientation(code);
                if (first.empty())
                    first = visible_bytes(image);
                else
                    EXPECT_EQ(visible_bytes(image), first) << name << " code " << code << " workers " << workers;
            }
        }
    });
}

}  // namespace

/*
 * Checks fill and translated on simple 1-, 3- and 4-byte images, an ARGB32 crossbreed and a 4-byte
 * bitmap. fill_value builds a fill pixel of distinct bytes for any pixel size, so a misplaced
 * channel shows up. fill must set every pixel and nothing past the last one. translated must move
 * content, fill what it uncovers, and drop tags and flags unless the shift is zero. Other bitmap
 * depths are refused, and the results must not depend on the worker count.
 */
#include "image_op_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

// Byte i is 0xE1 + 0x11 * i kept to 8 bits: E1 for one byte, E1 F2 03 for three, E1 F2 03 14 for
// four.
template <typename Image>
typename Image::pixel_type fill_value() {
    typename Image::pixel_type value{};
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof(value); ++i) bytes[i] = static_cast<unsigned char>(0xE1 + 0x11 * i);
    return value;
}

// Copies the raw bytes of a pixel so they compare directly with pixel_at.
template <typename Image>
std::vector<unsigned char> bytes_of(typename Image::pixel_type value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    return std::vector<unsigned char>(bytes, bytes + sizeof(value));
}

// Calls f(name, image) with a pattern image of every container that fill and
// translated serve.
template <typename F>
void for_each_container(int width, int height, F&& f) {
    f("simple 1 byte", pattern<simple1>(width, height));
    f("simple 3 bytes", pattern<simple3>(width, height));
    f("simple 4 bytes", pattern<simple4>(width, height));
    f("crossbreed", crossbreed_pattern(width, height, QImage::Format_ARGB32));
    f("bitmap", bitmap_pattern(width, height, 4));
}

// Widths 1 to 70, mostly odd, make rows end at many different byte offsets, and every pixel of
// every row is compared.
TEST(Fill, EveryPixelOfRowsOfAnyAlignment) {
    for (int width : {1, 2, 3, 5, 7, 17, 33, 70}) {
        for_each_container(width, 3, [&](const char* name, auto image) {
            using image_type = decltype(image);
            const auto value = fill_value<image_type>();
            image.fill(value);
            const auto expected = bytes_of<image_type>(value);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(pixel_at(image, x, y), expected) << name << " width " << width << " at " << x << "," << y;
        });
    }
}

// The 16 spare bytes after the one row are set to 0xAA and must stay so after fill, while the last
// pixel's final byte must hold the fill.
TEST(Fill, WritesNothingPastTheLastPixel) {
    for (int width : {1, 2, 3, 5, 19}) {
        simple1 grey(width, 1, false);
        simple4 colour(width, 1, false);
        // The spare bytes behind the last pixel.
        std::memset(grey.image.data() + width, 0xAA, 16);
        std::memset(colour.image.data() + 4 * width, 0xAA, 16);
        grey.fill(kv::pixel<1, unsigned char>{{7}});
        colour.fill(kv::pixel<4, unsigned char>{{1, 2, 3, 4}});
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(grey.image.data()[width + i], 0xAA) << width;
            EXPECT_EQ(colour.image.data()[4 * width + i], 0xAA) << width;
        }
        EXPECT_EQ(grey.image.data()[width - 1], 7);
        EXPECT_EQ(colour.image.data()[4 * width - 1], 4);
    }
}

// fill keeps the width, tags and the loaded_from_jpeg flag while setting pixel (5, 3) to 0.
TEST(Fill, KeepsSizeTagsAndFlags) {
    crossbreed image = crossbreed_pattern(6, 4, QImage::Format_ARGB32);
    image.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
    image.loaded_from_jpeg = true;
    image.fill(kv::pixel_argb(0));
    EXPECT_EQ(image.image.width(), 6);
    EXPECT_EQ(image.image.pixel(5, 3), 0u);
    EXPECT_EQ(image.tags.size(), 1u);
    EXPECT_TRUE(image.loaded_from_jpeg);
}

// 1-, 3- and 8-byte bitmaps must throw a std::string naming bpp_==4 with the bytes unchanged.
TEST(Fill, BitmapsOfOtherDepthsAreRefusedBeforeAnyPass) {
    for (int bytes : {1, 3, 8}) {
        bitmap image = bitmap_pattern(5, 3, bytes);
        const auto before = visible_bytes(image);
        try {
            image.fill(kv::pixel_argb(0xFFFFFFFFu));
            ADD_FAILURE() << bytes << " bytes per pixel accepted";
        } catch (const std::string& e) {
            EXPECT_NE(e.find("\"bpp_==4\""), std::string::npos) << e;
        }
        EXPECT_EQ(visible_bytes(image), before);
    }
}

struct shift_case {
    int dx, dy;
};

// result(x, y) = source(x + dx, y - dy), the fill value elsewhere.
template <typename Image>
void expect_translated(const std::string& name, const shift_case& c, const Image& source, const Image& result) {
    const kv::const_image_rows s = rows(source), d = rows(result);
    ASSERT_EQ(d.width, s.width) << name;
    ASSERT_EQ(d.height, s.height) << name;
    const auto fill = bytes_of<Image>(fill_value<Image>());
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const int64_t sx = int64_t(x) + c.dx, sy = int64_t(y) - c.dy;
            const bool inside = sx >= 0 && sx < s.width && sy >= 0 && sy < s.height;
            ASSERT_EQ(pixel_at(result, x, y), inside ? pixel_at(source, int(sx), int(sy)) : fill)
                << name << " (" << c.dx << "," << c.dy << ") at " << x << "," << y;
        }
}

// Shifts of a full width or height leave only fill, and the int extremes must not overflow. Each
// container is run with 1 and 3 workers, and every nonzero shift must drop the tags and
// loaded_from_raw.
TEST(Translated, ShiftsAndFillsTheUncoveredArea) {
    const int W = 7, H = 5;
    const shift_case cases[] = {
        {1, 0},    // content moves left, the last column is fill
        {0, 1},    // content moves down, the first row is fill
        {-2, -3},  // right and up
        {W - 1, 0}, {0, -(H - 1)}, {W, 0}, {0, H}, {-W, 0}, {3, 2}, {INT_MAX, 0}, {INT_MIN, INT_MIN},
    };
    for (int workers : {1, 3}) {
        worker_count_override override_workers(workers);
        for_each_container(W, H, [&](const char* name, auto source) {
            source.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
            source.loaded_from_raw = true;
            for (const shift_case& c : cases) {
                const auto result = source.translated(c.dx, c.dy, fill_value<decltype(source)>());
                expect_translated(name, c, source, result);
                EXPECT_TRUE(result.tags.empty()) << name;
                EXPECT_FALSE(result.loaded_from_raw) << name;
            }
        });
    }
}

// A zero shift is a plain copy and, unlike other shifts, keeps the tags and the loaded_from_tiff
// flag.
TEST(Translated, NoShiftIsACopyWithTagsAndFlags) {
    for_each_container(4, 3, [](const char* name, auto source) {
        source.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
        source.loaded_from_tiff = true;
        const auto result = source.translated(0, 0, fill_value<decltype(source)>());
        EXPECT_EQ(visible_bytes(result), visible_bytes(source)) << name;
        EXPECT_EQ(result.tags.size(), 1u) << name;
        EXPECT_TRUE(result.loaded_from_tiff) << name;
    });
}

TEST(Translated, BitmapSourcesOfOtherDepthsAreRefused) {
    for (int bytes : {1, 3, 8}) {
        const bitmap source = bitmap_pattern(6, 4, bytes);
        EXPECT_THROW(source.translated(1, 1, kv::pixel_argb(0)), std::string) << bytes;
    }
}

// The first worker count's bytes are recorded and later counts must match them. filled is a copy,
// so source stays unfilled for the next translated call.
TEST(FillAndTranslated, SameBytesForAnyWorkerCount) {
    for_each_container(29, 11, [](const char* name, auto source) {
        std::vector<unsigned char> first_fill, first_shift;
        for (int workers : {1, 3, 8}) {
            worker_count_override override_workers(workers);
            const auto shifted = source.translated(-5, 4, fill_value<decltype(source)>());
            auto filled = source;
            filled.fill(fill_value<decltype(source)>());
            if (first_fill.empty()) {
                first_fill = visible_bytes(filled);
                first_shift = visible_bytes(shifted);
            } else {
                EXPECT_EQ(visible_bytes(filled), first_fill) << name << " workers " << workers;
                EXPECT_EQ(visible_bytes(shifted), first_shift) << name << " workers " << workers;
            }
        }
    });
}

}  // namespace

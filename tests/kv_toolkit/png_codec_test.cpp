#include "kv/png_codec.h"

#include "icc_fixtures.h"
#include "image_file_fixtures.h"
#include "test_support.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using kv::png_codec::effort;
using kv::png_codec::pixel_rows;

struct decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    bool alpha = false;
    std::vector<unsigned char> pixels;  // R, G, B (, A), rows from the top
};

// libpng's own reader, asked for the stream's own channels.
decoded decode(const unsigned char* data, std::size_t size) {
    decoded result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return result;
    result.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = result.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    result.width = image.width;
    result.height = image.height;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    result.ok = png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return result;
}

// width x height pixels of `channels` bytes in rows of `stride` bytes; the
// padding bytes hold 0xEE, which must not reach the stream.
std::vector<unsigned char> pattern(int width, int height, int channels, int stride) {
    std::vector<unsigned char> bytes(std::size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            bytes[std::size_t(y) * stride + x] = static_cast<unsigned char>(x * 7 + y * 31 + (x % channels) * 50);
    return bytes;
}

TEST(PngCodec, EncodesRowsInRgbOrderWithBothEfforts) {
    struct row {
        int channels;
        bool blue_first;
        effort level;
    };
    const row rows[] = {{4, true, effort::fast}, {4, true, effort::small}, {4, false, effort::fast},
                        {3, false, effort::small}, {3, true, effort::fast}};
    const int width = 37, height = 11;
    for (const row& r : rows) {
        const int stride = width * r.channels + 9;
        const std::vector<unsigned char> bytes = pattern(width, height, r.channels, stride);
        pixel_rows pixels;
        pixels.first_row = bytes.data();
        pixels.stride = stride;
        pixels.width = width;
        pixels.height = height;
        pixels.channels = r.channels;
        pixels.blue_first = r.blue_first;
        std::vector<unsigned char> stream{1, 2, 3};
        ASSERT_TRUE(kv::png_codec::encode_to_memory(pixels, r.level, stream));
        const decoded d = decode(stream.data(), stream.size());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, uint32_t(width));
        EXPECT_EQ(d.height, uint32_t(height));
        EXPECT_EQ(d.alpha, r.channels == 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < r.channels; ++c) {
                    const int from = (r.blue_first && c < 3) ? 2 - c : c;
                    ASSERT_EQ(d.pixels[(std::size_t(y) * width + x) * r.channels + c],
                              bytes[std::size_t(y) * stride + x * r.channels + from])
                        << r.channels << " channels, pixel " << x << "," << y << " channel " << c;
                }
    }
}

TEST(PngCodec, TheSmallEffortCompressesBetter) {
    const int width = 256, height = 64;
    std::vector<unsigned char> bytes(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>((i / 4) % 256 + (i % 4));
    pixel_rows pixels{bytes.data(), width * 4, width, height, 4, false};
    std::vector<unsigned char> fast, small;
    ASSERT_TRUE(kv::png_codec::encode_to_memory(pixels, effort::fast, fast));
    ASSERT_TRUE(kv::png_codec::encode_to_memory(pixels, effort::small, small));
    EXPECT_LT(small.size(), fast.size());
}

TEST(PngCodec, RefusesWhatItCannotEncode) {
    const unsigned char byte = 0;
    const int64_t big = kv::png_codec::max_side;
    struct row {
        const char* name;
        pixel_rows pixels;
        bool ok;
    };
    const row rows[] = {
        {"fine", {&byte, 4, 1, 1, 4, false}, true},
        {"no pixels", {nullptr, 4, 1, 1, 4, false}, false},
        {"one channel", {&byte, 4, 1, 1, 1, false}, false},
        {"five channels", {&byte, 8, 1, 1, 5, false}, false},
        {"no width", {&byte, 4, 0, 1, 4, false}, false},
        {"negative height", {&byte, 4, 1, -1, 4, false}, false},
        {"short rows", {&byte, 11, 3, 1, 4, false}, false},
        {"widest", {&byte, big * 3, int(big), 1, 3, false}, true},
        {"too wide", {&byte, (big + 1) * 3, int(big + 1), 1, 3, false}, false},
        {"2^32 pixels", {&byte, big * 3, int(big), 256, 3, false}, false},
        {"below 2^32 pixels", {&byte, big * 3, int(big), 255, 3, false}, true},
    };
    for (const row& r : rows) EXPECT_EQ(kv::png_codec::can_encode(r.pixels), r.ok) << r.name;

    std::vector<unsigned char> stream{1};
    EXPECT_FALSE(kv::png_codec::encode_to_memory(rows[1].pixels, effort::fast, stream));
    EXPECT_TRUE(stream.empty());
}

TEST(PngCodec, FilesHoldTheSameStream) {
    test_support::temp_dir dir;
    const std::vector<unsigned char> bytes = pattern(5, 4, 4, 20);
    const pixel_rows pixels{bytes.data(), 20, 5, 4, 4, true};
    std::vector<unsigned char> stream;
    ASSERT_TRUE(kv::png_codec::encode_to_memory(pixels, effort::fast, stream));
    ASSERT_TRUE(kv::png_codec::encode_to_file(dir.file("out.png"), pixels, effort::fast));
    EXPECT_EQ(test_support::read_file(dir.std_file("out.png")), std::string(stream.begin(), stream.end()));

    EXPECT_FALSE(kv::png_codec::encode_to_file(dir.file("missing/out.png"), pixels, effort::fast));
    // /dev/full takes no byte: the failed write is noticed.
    EXPECT_FALSE(kv::png_codec::encode_to_file("/dev/full", pixels, effort::fast));
}

TEST(PngCodec, ReadsTheEmbeddedProfile) {
    test_support::temp_dir dir;
    std::vector<unsigned char> profile = icc_fixtures::srgb_profile_bytes();
    image_file_test::bitmap_ptr bitmap =
        image_file_test::make_bitmap(FIT_BITMAP, 3, 3, 24, [](int x, int y, int c) { return x + y + c; });
    FreeImage_CreateICCProfile(bitmap.get(), profile.data(), long(profile.size()));
    image_file_test::save_bitmap(bitmap.get(), FIF_PNG, dir.file("tagged.png"));
    const std::string file = test_support::read_file(dir.std_file("tagged.png"));
    EXPECT_EQ(kv::png_codec::embedded_icc_profile(file.data(), file.size()), profile);

    // None in a stream without iCCP, a stream cut short, or no stream.
    const unsigned char pixel[4] = {1, 2, 3, 4};
    std::vector<unsigned char> plain;
    ASSERT_TRUE(kv::png_codec::encode_to_memory({pixel, 4, 1, 1, 4, false}, effort::fast, plain));
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile(plain.data(), plain.size()).empty());
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile(file.data(), 40).empty());
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile("GIF89a", 6).empty());
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile(nullptr, 100).empty());
}

}  // namespace

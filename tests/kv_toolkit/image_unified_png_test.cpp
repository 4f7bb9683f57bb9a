// In-memory PNG streams of every image container: what other PNG readers
// see in them, exact round trips, and streams that must change nothing.

#include "kv/image_unified.h"

#include "icc_fixtures.h"
#include "image_op_fixtures.h"
#include "png_fixtures.h"
#include "test_support.h"

#include <FreeImage.h>
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using grey_image = kv::image_unified<kv::image_simple<1, unsigned char>>;
using rgb_image = kv::image_unified<kv::image_simple<3, unsigned char>>;
using bgra_image = kv::image_unified<kv::image_simple<4, unsigned char>>;
using crossbreed_image = kv::image_unified<kv::image_crossbreed>;
using freeimage_image = kv::image_unified<kv::image_freeimage>;

// Hands the stream's bytes and length to the libpng-based reader, so each test sees the stream as
// an outside PNG reader sees it.
png_test::libpng_view read_with_libpng(const kv::memory_plain<char>& stream) {
    return png_test::read_with_libpng(stream.data(), std::size_t(stream.size()));
}

using image_op_test::bitmap_pattern;
using image_op_test::pattern;
using image_op_test::pattern_byte;
using image_op_test::visible_bytes;

// Every crossbreed in this file is Format_ARGB32, the four-byte layout that the round-trip table
// marks as blue-first.
crossbreed_image crossbreed_pattern(int width, int height) {
    return image_op_test::crossbreed_pattern(width, height, QImage::Format_ARGB32);
}

// An empty container of each kind encodes to a null, zero-length stream, and an empty stream loads
// into none of them.
TEST(ImageUnifiedPng, EmptyImagesAndEmptyStreams) {
    const kv::memory_plain<char> nothing;
    // The image is taken by value, so each check encodes and loads on its own copy; a load from
    // `nothing` must fail.
    const auto check = [&](auto image, const char* name) {
        const kv::memory_plain<char> stream = image.save_to_memory_fpng();
        EXPECT_EQ(stream.data(), nullptr) << name;
        EXPECT_EQ(stream.size(), 0u) << name;
        EXPECT_FALSE(image.load_from_memory_fpng(nothing)) << name;
    };
    check(grey_image(0, 0, true), "image_simple<1>");
    check(rgb_image(0, 0, true), "image_simple<3>");
    check(bgra_image(0, 0, true), "image_simple<4>");
    check(crossbreed_image(), "image_crossbreed");
    check(freeimage_image(), "image_freeimage");
}

// image_simple<3> holds red first, so libpng's bytes must equal the container's bytes in order; a
// width of 3 gives rows of 9 bytes.
TEST(ImageUnifiedPng, ThreeByTwoRgbIsTrueRgbForOtherReaders) {
    rgb_image image = pattern<rgb_image>(3, 2);
    const kv::memory_plain<char> stream = image.save_to_memory_fpng();
    const png_test::libpng_view view = read_with_libpng(stream);
    ASSERT_TRUE(view.ok);
    EXPECT_EQ(view.width, 3u);
    EXPECT_EQ(view.height, 2u);
    EXPECT_TRUE(view.colour);
    EXPECT_FALSE(view.alpha);
    EXPECT_EQ(view.pixels, visible_bytes(image));  // red first, as the image holds it

    // The target starts at 1x1, so the load has to resize it to the stream's 3x2; the loader
    // reports width, height and channel count on standard output.
    rgb_image back(1, 1, true);
    EXPECT_EQ(test_support::capture_stdout([&] { EXPECT_TRUE(back.load_from_memory_fpng(stream)); }),
              "w: 3 h: 2 channels: 3 \n");
    EXPECT_EQ(visible_bytes(back), visible_bytes(image));
}

// Streams of the blue-first containers carry red first, so every reader
// shows them right; each container reads its own stream back exactly.
TEST(ImageUnifiedPng, EveryContainerRoundTripsExactly) {
    // Each container sits behind type-erased functions, so one loop can check every kind;
    // bytes_per_pixel and blue_first drive the expected libpng form and the byte order.
    struct row {
        const char* name;
        std::function<kv::memory_plain<char>()> encode;
        std::function<std::vector<unsigned char>()> source;  // its pixel bytes
        std::function<bool(const kv::memory_plain<char>&, std::vector<unsigned char>&)> decode;
        int bytes_per_pixel;
        bool blue_first;
    };
    const grey_image grey = pattern<grey_image>(5, 4);
    const rgb_image rgb = pattern<rgb_image>(5, 4);
    const bgra_image bgra = pattern<bgra_image>(5, 4);
    const crossbreed_image crossbreed = crossbreed_pattern(5, 4);
    const freeimage_image bitmap_32 = bitmap_pattern(5, 4, 4);
    const freeimage_image bitmap_24 = bitmap_pattern(3, 4, 3);  // rows of 9 pixel bytes in 12
    const freeimage_image bitmap_8 = bitmap_pattern(5, 4, 1);   // rows of 5 bytes in 8
    // The lambdas capture the image by reference, which holds because the table and its loop live
    // in the same scope as the const images above.
    const auto entry = [](const char* name, const auto& image, int bpp, bool blue_first) {
        using image_type = std::decay_t<decltype(image)>;
        return row{name,
                   [&image] { return image.save_to_memory_fpng(); },
                   [&image] { return visible_bytes(image); },
                   [bpp](const kv::memory_plain<char>& stream, std::vector<unsigned char>& out) {
                       // A bitmap keeps its depth only where it has one of the stream's.
                       image_type back = [bpp] {
                           (void)bpp;  // only bitmaps have a depth to keep
                           // A bitmap target starts as a 1x1 bitmap of the same depth. After the
                           // load, ok also requires that depth to survive; for example, bitmap_24
                           // read back must still have 3 bytes per pixel.
                           if constexpr (std::is_same_v<image_type, freeimage_image>)
                               return bitmap_pattern(1, 1, bpp);
                           else
                               return image_type();
                       }();
                       bool ok = false;
                       test_support::capture_stdout([&] { ok = back.load_from_memory_fpng(stream); });
                       out = visible_bytes(back);
                       if constexpr (std::is_same_v<image_type, freeimage_image>)
                           ok = ok && back.image.bytes_per_pixel() == bpp;
                       return ok;
                   },
                   bpp,
                   blue_first};
    };
    const row table[] = {
        entry("image_simple<1>", grey, 1, false),   entry("image_simple<3>", rgb, 3, false),
        entry("image_simple<4>", bgra, 4, true),    entry("image_crossbreed", crossbreed, 4, true),
        entry("32-bit bitmap", bitmap_32, 4, true), entry("24-bit bitmap of width 3", bitmap_24, 3, true),
        entry("8-bit bitmap", bitmap_8, 1, false),
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        const kv::memory_plain<char> stream = r.encode();
        ASSERT_NE(stream.size(), 0u);
        const std::vector<unsigned char> source = r.source();
        const png_test::libpng_view view = read_with_libpng(stream);
        ASSERT_TRUE(view.ok);
        // One byte per pixel must read as grey, three as RGB without alpha, four as RGB with
        // alpha.
        EXPECT_EQ(view.colour, r.bytes_per_pixel > 1);
        EXPECT_EQ(view.alpha, r.bytes_per_pixel == 4);
        // The sizes are compared first, so the byte loop below never indexes past either vector.
        ASSERT_EQ(view.pixels.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            const std::size_t c = i % r.bytes_per_pixel;
            // For blue-first containers, channels 0 and 2 swap within each pixel, and alpha stays.
            // With 4 bytes per pixel, i=4 (c=0) reads source[6], i=6 (c=2) reads source[4], and
            // i=5 and i=7 map to themselves.
            const std::size_t from = r.blue_first && c < 3 ? i - c + 2 - c : i;
            ASSERT_EQ(view.pixels[i], source[from]) << "byte " << i;
        }
        std::vector<unsigned char> back;
        EXPECT_TRUE(r.decode(stream, back));
        EXPECT_EQ(back, source);
    }
}

// Streams from another writer into the 3- and 4-byte containers: grey and
// palette streams spread to R, G, B; alpha added as 255 or dropped.
TEST(ImageUnifiedPng, OtherStreamFormsFillTheContainers) {
    // A grey image with alpha through the grey-and-alpha path of libpng's
    // simplified writer.
    const unsigned char grey_alpha[4] = {10, 200, 250, 0};  // two pixels: grey, alpha
    // libpng's simplified API needs the struct zeroed and its version set. PNG_FORMAT_GA means two
    // bytes per pixel: grey, then alpha.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GA;
    std::vector<unsigned char> bytes(1024);
    // size goes in as the buffer's capacity and comes back as the encoded length, which becomes
    // the stream's size.
    png_alloc_size_t size = bytes.size();
    // A row stride of 0 means tightly packed rows; no colour map is passed.
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, grey_alpha, 0, nullptr));
    const kv::memory_plain<char> stream(reinterpret_cast<const char*>(bytes.data()), size);

    rgb_image rgb;
    bgra_image bgra;
    crossbreed_image crossbreed;
    grey_image grey;
    // The loaders print each stream's size on standard output, which is captured here only to keep
    // the test output quiet.
    test_support::capture_stdout([&] {
        ASSERT_TRUE(rgb.load_from_memory_fpng(stream));
        ASSERT_TRUE(bgra.load_from_memory_fpng(stream));
        ASSERT_TRUE(crossbreed.load_from_memory_fpng(stream));
        ASSERT_TRUE(grey.load_from_memory_fpng(stream));
    });
    // Grey 10 spreads to 10,10,10 and grey 250 to 250,250,250. The RGB container drops alpha, the
    // four-byte ones keep alpha 200 and 0, and the grey container keeps only the grey bytes.
    EXPECT_EQ(visible_bytes(rgb), (std::vector<unsigned char>{10, 10, 10, 250, 250, 250}));
    EXPECT_EQ(visible_bytes(bgra), (std::vector<unsigned char>{10, 10, 10, 200, 250, 250, 250, 0}));
    EXPECT_EQ(visible_bytes(crossbreed), visible_bytes(bgra));
    EXPECT_EQ(crossbreed.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(visible_bytes(grey), (std::vector<unsigned char>{10, 250}));
}

// Each bad stream must leave every container's earlier 2x2 pattern untouched, make every load
// return false, and print nothing.
TEST(ImageUnifiedPng, BadStreamsChangeNothingAndSayNothing) {
    const bgra_image source = pattern<bgra_image>(6, 5);
    const kv::memory_plain<char> good = source.save_to_memory_fpng();
    const std::string text = "no PNG, just some words that are long enough";
    struct row {
        const char* name;
        kv::memory_plain<char> stream;
    };
    std::vector<row> table;
    table.push_back({"arbitrary bytes", kv::memory_plain<char>(text.data(), text.size())});
    // The PNG signature alone is 8 bytes. Removing the last 13 bytes drops the 12-byte IEND chunk
    // plus the final byte of the chunk before it.
    for (uint64_t cut : {uint64_t(8), uint64_t(30), good.size() / 2, good.size() - 13})
        table.push_back({"cut short", kv::memory_plain<char>(good.data(), cut)});

    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        // Fresh containers for every row, so a change caused by one row cannot hide or fake a
        // result for the next.
        bgra_image bgra = pattern<bgra_image>(2, 2);
        crossbreed_image crossbreed = crossbreed_pattern(2, 2);
        freeimage_image bitmap = bitmap_pattern(2, 2, 4);
        rgb_image rgb = pattern<rgb_image>(2, 2);
        grey_image grey = pattern<grey_image>(2, 2);
        const std::string said = test_support::capture_stdout([&] {
            EXPECT_FALSE(bgra.load_from_memory_fpng(r.stream));
            EXPECT_FALSE(crossbreed.load_from_memory_fpng(r.stream));
            EXPECT_FALSE(bitmap.load_from_memory_fpng(r.stream));
            EXPECT_FALSE(rgb.load_from_memory_fpng(r.stream));
            EXPECT_FALSE(grey.load_from_memory_fpng(r.stream));
        });
        EXPECT_EQ(said, "");
        EXPECT_EQ(visible_bytes(bgra), visible_bytes(pattern<bgra_image>(2, 2)));
        EXPECT_EQ(visible_bytes(crossbreed), visible_bytes(crossbreed_pattern(2, 2)));
        EXPECT_EQ(visible_bytes(bitmap), visible_bytes(bitmap_pattern(2, 2, 4)));
        EXPECT_EQ(visible_bytes(rgb), visible_bytes(pattern<rgb_image>(2, 2)));
        EXPECT_EQ(visible_bytes(grey), visible_bytes(pattern<grey_image>(2, 2)));
    }
}

// A one-byte container refuses a colour stream instead of reducing it to grey; both targets keep
// their old width and depth and print nothing.
TEST(ImageUnifiedPng, OneByteImagesTakeGreyStreamsOnly) {
    const kv::memory_plain<char> colour = pattern<rgb_image>(4, 3).save_to_memory_fpng();
    grey_image grey = pattern<grey_image>(2, 2);
    freeimage_image bitmap_8 = bitmap_pattern(2, 2, 1);
    EXPECT_EQ(test_support::capture_stdout([&] {
                  EXPECT_FALSE(grey.load_from_memory_fpng(colour));
                  EXPECT_FALSE(bitmap_8.load_from_memory_fpng(colour));
              }),
              "");
    EXPECT_EQ(grey.image.width(), 2);
    EXPECT_EQ(bitmap_8.image.width(), 2);
    EXPECT_EQ(bitmap_8.image.bytes_per_pixel(), 1);
}

// FreeImage bitmaps: a new bitmap of the stream's size without profile;
// depths without a stream form encode to nothing and decode into 32 bits.
TEST(ImageUnifiedPng, FreeImageBitmapsGetNewPixelsAndKeepTheirTags) {
    // A 7x3 four-channel stream shared by the three bitmap cases below.
    const kv::memory_plain<char> stream = pattern<bgra_image>(7, 3).save_to_memory_fpng();

    freeimage_image bitmap = bitmap_pattern(2, 2, 4);
    const std::vector<unsigned char> profile = icc_fixtures::srgb_profile_bytes();
    // The fields are flags, size and data; the cast is needed because the FreeImage record takes a
    // non-const pointer.
    FIICCPROFILE record{0, static_cast<DWORD>(profile.size()), const_cast<unsigned char*>(profile.data())};
    bitmap.image.set_icc_profile(&record);
    ASSERT_NE(bitmap.image.get_icc_profile()->size, 0);
    bitmap.tags["Orientation"] = "Rotate 90 CW";
    bitmap.loaded_from_jpeg = true;
    bitmap.loaded_from_raw = true;
    // Loading replaces the pixels and removes the ICC profile and its transform, while tags and
    // the jpeg and raw flags keep their values; the tiff flag was never set.
    EXPECT_EQ(test_support::capture_stdout([&] { EXPECT_TRUE(bitmap.load_from_memory_fpng(stream)); }),
              "w: 7 h: 3 channels: 4 \n");
    EXPECT_EQ(bitmap.image.width(), 7);
    EXPECT_EQ(bitmap.image.height(), 3);
    EXPECT_EQ(bitmap.image.get_icc_profile()->size, 0);
    EXPECT_EQ(bitmap.image.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(bitmap.tags.at("Orientation"), "Rotate 90 CW");
    EXPECT_TRUE(bitmap.loaded_from_jpeg);
    EXPECT_FALSE(bitmap.loaded_from_tiff);
    EXPECT_TRUE(bitmap.loaded_from_raw);
    EXPECT_EQ(visible_bytes(bitmap), visible_bytes(pattern<bgra_image>(7, 3)));

    // 16-bit grey has no stream form.
    freeimage_image wide = bitmap_pattern(3, 2, 2);
    // A 16-bit grey bitmap encodes to an empty stream, yet loading a stream into it succeeds and
    // turns it into 4 bytes per pixel.
    ASSERT_EQ(wide.image.bytes_per_pixel(), 2);
    EXPECT_EQ(wide.save_to_memory_fpng().size(), 0u);
    test_support::capture_stdout([&] { EXPECT_TRUE(wide.load_from_memory_fpng(stream)); });
    EXPECT_EQ(wide.image.bytes_per_pixel(), 4);

    // A 24-bit bitmap stays 24-bit, also for a stream with alpha.
    freeimage_image bitmap_24 = bitmap_pattern(1, 1, 3);
    // A 24-bit bitmap keeps 3 bytes per pixel and drops the stream's alpha, while taking the
    // stream's width of 7.
    test_support::capture_stdout([&] { EXPECT_TRUE(bitmap_24.load_from_memory_fpng(stream)); });
    EXPECT_EQ(bitmap_24.image.bytes_per_pixel(), 3);
    EXPECT_EQ(bitmap_24.image.width(), 7);
}

// The target's own size does not matter: a 10x10 container becomes the stream's 3x2.
TEST(ImageUnifiedPng, DecodingTakesTheStreamsSize) {
    const kv::memory_plain<char> stream = pattern<rgb_image>(3, 2).save_to_memory_fpng();
    bgra_image image = pattern<bgra_image>(10, 10);
    EXPECT_EQ(test_support::capture_stdout([&] { EXPECT_TRUE(image.load_from_memory_fpng(stream)); }),
              "w: 3 h: 2 channels: 3 \n");
    EXPECT_EQ(image.image.width(), 3);
    EXPECT_EQ(image.image.height(), 2);
    // The colour stream's red lands in byte 2, alpha is opaque.
    const std::vector<unsigned char> bytes = visible_bytes(image);
    // The first pixel's red channel (pattern channel 0) lands in byte 2 and its blue channel in
    // byte 0; alpha is 255 because the RGB stream has none.
    EXPECT_EQ(bytes[2], pattern_byte(0, 0, 0));
    EXPECT_EQ(bytes[0], pattern_byte(0, 0, 2));
    EXPECT_EQ(bytes[3], 255);
}

// A crossbreed holding three bytes per pixel fails a four-bytes-per-pixel check inside
// save_to_memory_fpng; the thrown text quotes the failing condition.
TEST(ImageUnifiedPng, ACrossbreedOfAnotherDepthFailsItsCheck) {
    crossbreed_image image;
    image.image = QImage(4, 4, QImage::Format_RGB888);
    const std::string thrown = test_support::thrown_string([&] { image.save_to_memory_fpng(); });
    EXPECT_NE(thrown.find("\"bpp_==4\""), std::string::npos) << thrown;
}

}  // namespace

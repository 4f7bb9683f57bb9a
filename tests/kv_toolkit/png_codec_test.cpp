/*
 * Tests kv::png_codec in both directions. Encoding takes strided rows of one, three or four bytes
 * per pixel, and the result is read back with libpng and compared byte for byte, with blue_first
 * swapping the first and third bytes. The limits of can_encode, output to files and ICC profile
 * extraction are checked as well. For decoding, libpng writes streams in many colour types,
 * depths, interlacings and tRNS forms, and the expected pixels come from the same sample, to_8 and
 * palette functions that produced them. Hand-built chunks then give headers that claim too much
 * for their bytes, which must be refused before any allocation, and cut or damaged streams must be
 * refused with no pixels left behind.
 */
#include "kv/png_codec.h"

#include "icc_fixtures.h"
#include "image_file_fixtures.h"
#include "png_fixtures.h"
#include "test_support.h"

#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kv::png_codec::effort;
using kv::png_codec::pixel_rows;

// width x height pixels of `channels` bytes in rows of `stride` bytes; the
// padding bytes hold 0xEE, which must not reach the stream.
std::vector<unsigned char> pattern(int width, int height, int channels, int stride) {
    // The whole buffer is filled with 0xEE first, and only the first width*channels bytes of each
    // row are overwritten.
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
    const row rows[] = {{4, true, effort::fast},   {4, true, effort::small}, {4, false, effort::fast},
                        {3, false, effort::small}, {3, true, effort::fast},  {1, false, effort::fast},
                        {1, true, effort::small}};
    const int width = 37, height = 11;
    for (const row& r : rows) {
        // Leaves nine padding bytes at the end of every row, which the encoder has to skip.
        const int stride = width * r.channels + 9;
        const std::vector<unsigned char> bytes = pattern(width, height, r.channels, stride);
        pixel_rows pixels;
        pixels.first_row = bytes.data();
        pixels.stride = stride;
        pixels.width = width;
        pixels.height = height;
        pixels.channels = r.channels;
        pixels.blue_first = r.blue_first;
        // The stream starts with three stray bytes; since the result must read as PNG from its
        // first byte, encoding must replace them rather than append to them.
        std::vector<unsigned char> stream{1, 2, 3};
        ASSERT_TRUE(kv::png_codec::encode_to_memory(pixels, r.level, stream));
        const png_test::libpng_view d = png_test::read_with_libpng(stream.data(), stream.size());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, uint32_t(width));
        EXPECT_EQ(d.height, uint32_t(height));
        // The stream has alpha only with four channels and colour with three or four; a single
        // channel is grey.
        EXPECT_EQ(d.alpha, r.channels == 4);
        EXPECT_EQ(d.colour, r.channels > 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < r.channels; ++c) {
                    // With blue_first the source holds B, G, R, so output red (c 0) comes from
                    // byte 2 and blue from byte 0, while green and alpha keep their place; one
                    // channel ignores blue_first.
                    const int from = (r.blue_first && r.channels >= 3 && c < 3) ? 2 - c : c;
                    ASSERT_EQ(d.pixels[(std::size_t(y) * width + x) * r.channels + c],
                              bytes[std::size_t(y) * stride + x * r.channels + from])
                        << r.channels << " channels, pixel " << x << "," << y << " channel " << c;
                }
    }
}

TEST(PngCodec, TheSmallEffortCompressesBetter) {
    const int width = 256, height = 64;
    std::vector<unsigned char> bytes(std::size_t(width) * height * 4);
    // Each byte is its pixel's column in a 256-pixel row plus its channel index, so every row
    // repeats the one above, giving the small effort more to gain.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>((i / 4) % 256 + (i % 4));
    // The fields are in order: first_row, stride, width, height, channels, blue_first.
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
        {"one channel", {&byte, 4, 1, 1, 1, false}, true},
        {"two channels", {&byte, 4, 1, 1, 2, false}, false},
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
    // rows[1] has null pixels, and the failure must also empty the stream, which held one byte.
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
    // The file's bytes must equal the stream encoded in memory.
    EXPECT_EQ(test_support::read_file(dir.std_file("out.png")), std::string(stream.begin(), stream.end()));

    // A path inside a directory that does not exist makes the file encode fail.
    EXPECT_FALSE(kv::png_codec::encode_to_file(dir.file("missing/out.png"), pixels, effort::fast));
    // /dev/full takes no byte: the failed write is noticed.
    EXPECT_FALSE(kv::png_codec::encode_to_file("/dev/full", pixels, effort::fast));
}

TEST(PngCodec, ReadsTheEmbeddedProfile) {
    test_support::temp_dir dir;
    std::vector<unsigned char> profile = icc_fixtures::srgb_profile_bytes();
    image_file_test::bitmap_ptr bitmap =
        image_file_test::make_bitmap(FIT_BITMAP, 3, 3, 24, [](int x, int y, int c) { return x + y + c; });
    // FreeImage attaches the profile and then saves the bitmap as a PNG file; extraction must
    // return exactly the profile bytes.
    FreeImage_CreateICCProfile(bitmap.get(), profile.data(), long(profile.size()));
    image_file_test::save_bitmap(bitmap.get(), FIF_PNG, dir.file("tagged.png"));
    const std::string file = test_support::read_file(dir.std_file("tagged.png"));
    EXPECT_EQ(kv::png_codec::embedded_icc_profile(file.data(), file.size()), profile);

    // None in a stream without iCCP, a stream cut short, or no stream.
    const unsigned char pixel[4] = {1, 2, 3, 4};
    std::vector<unsigned char> plain;
    ASSERT_TRUE(kv::png_codec::encode_to_memory({pixel, 4, 1, 1, 4, false}, effort::fast, plain));
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile(plain.data(), plain.size()).empty());
    // Only the first 40 bytes are passed, so the stream is cut short.
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile(file.data(), 40).empty());
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile("GIF89a", 6).empty());
    EXPECT_TRUE(kv::png_codec::embedded_icc_profile(nullptr, 100).empty());
}

// --- Decoding ------------------------------------------------------------

// A stream as another writer makes it: libpng with the colour type, depth,
// interlacing, palette and transparency chunk asked for. sample(x, y, c)
// gives the samples in the stream's own range (palette: the index).
struct stream_form {
    const char* name;
    int colour_type;
    int depth;
    bool interlaced;
    bool transparency;  // a tRNS chunk
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer given to png_set_write_fn is the output vector, and each block libpng writes
    // is appended to it.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

constexpr int palette_size = 16;
// Red rises by 16, green falls by 16 and blue rises by 7 per index, so entry 2 is (32, 223, 14).
png_color palette_entry(int i) {
    return {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16), static_cast<png_byte>(i * 7)};
}
png_byte palette_alpha(int i) {
    // The tRNS alpha per index runs from 0 for index 0 to 255 for index 15 (15*17).
    return static_cast<png_byte>(i * 17);
}

// The samples of the test image in the stream's range; the expectations
// below follow from the same functions.
int sample(const stream_form& f, int x, int y, int c) {
    // The palette index is (x+3y) mod 16, so pixel (1, 1) gives 4.
    if (f.colour_type == PNG_COLOR_TYPE_PALETTE) return (x + 3 * y) % palette_size;
    const int max = (1 << f.depth) - 1;
    const int v8 = (x * 29 + y * 7 + c * 80) & 255;
    if (f.depth == 16) return v8 * 257 + ((x + y) % 2) * 100;  // still v8 when scaled to 8 bits
    // Below 8 bits the sample stays within the depth; at depth 2, pixel (1, 1) channel 0 gives 2,
    // in the range 0 to 3.
    if (f.depth < 8) return (x + y + c) % (max + 1);
    return v8;
}

// The 8-bit value that a sample stands for.
int to_8(const stream_form& f, int v) {
    // A 16-bit 40*257+100 = 10380 gives 40; a 2-bit 2 gives 2*255/3 = 170; 8-bit values stay as
    // they are.
    if (f.depth == 16) return v / 257;
    if (f.depth < 8) return v * 255 / ((1 << f.depth) - 1);
    return v;
}

int channels_of(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            // A palette stream stores one index per pixel.
            return 1;  // palette
    }
}

// The transparent grey and colour of the tRNS chunks (8-bit forms only).
constexpr int transparent_value = 7 * 7;  // the sample of pixel (0, 7) channel 0

std::vector<unsigned char> libpng_stream(const stream_form& f, int width, int height) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error, so the structs are freed and an empty stream is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << f.name;
        return {};
    }
    png_set_write_fn(png, &out, &append_bytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), f.depth, f.colour_type,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, palette_size> colours;
    std::array<png_byte, palette_size> alphas;
    for (int i = 0; i < palette_size; ++i) colours[i] = palette_entry(i), alphas[i] = palette_alpha(i);
    png_color_16 transparent{};
    // Grey and red share 49, while green 129 and blue 209 match channels 1 and 2 of pixel (0, 7),
    // so that pixel carries exactly the transparent colour.
    transparent.gray = transparent.red = png_uint_16(transparent_value);
    transparent.green = png_uint_16((0 * 29 + 7 * 7 + 80) & 255);
    transparent.blue = png_uint_16((0 * 29 + 7 * 7 + 160) & 255);
    if (f.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, colours.data(), palette_size);
    if (f.transparency)
        png_set_tRNS(png, info, alphas.data(), f.colour_type == PNG_COLOR_TYPE_PALETTE ? palette_size : 0,
                     &transparent);
    png_write_info(png, info);
    // Packing lets each row hold one sample per byte, and libpng squeezes them into 1, 2 or 4
    // bits.
    if (f.depth < 8) png_set_packing(png);
    const int channels = channels_of(f.colour_type);
    const int sample_bytes = f.depth == 16 ? 2 : 1;
    std::vector<unsigned char> pixels(std::size_t(width) * height * channels * sample_bytes);
    // Row pointers into one buffer; below 8 bits each sample still takes a whole byte because of
    // the packing.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = pixels.data() + std::size_t(y) * width * channels * sample_bytes;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = sample(f, x, y, c);
                unsigned char* at = rows[y] + (std::size_t(x) * channels + c) * sample_bytes;
                // 16-bit samples are stored most significant byte first, as PNG requires.
                if (sample_bytes == 2)
                    at[0] = static_cast<unsigned char>(v >> 8), at[1] = static_cast<unsigned char>(v);
                else
                    at[0] = static_cast<unsigned char>(v);
            }
    }
    // With interlace handling, png_write_image takes the full rows and writes all seven Adam7
    // passes itself.
    if (f.interlaced) png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The pixel (x, y) as R, G, B, A in 8 bits, by the stream's rules.
std::array<int, 4> expected_rgba(const stream_form& f, int x, int y) {
    if (f.colour_type == PNG_COLOR_TYPE_PALETTE) {
        const int i = sample(f, x, y, 0);
        const png_color c = palette_entry(i);
        // A palette colour comes from the table, and its alpha from the tRNS entry only when that
        // chunk exists.
        return {c.red, c.green, c.blue, f.transparency ? palette_alpha(i) : 255};
    }
    const bool colour = (f.colour_type & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (f.colour_type & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = channels_of(f.colour_type);
    std::array<int, 4> v{};
    for (int c = 0; c < channels; ++c) v[c] = to_8(f, sample(f, x, y, c));
    // Grey repeats v[0] into R, G and B; without an alpha channel, alpha is 255.
    std::array<int, 4> rgba = colour ? std::array<int, 4>{v[0], v[1], v[2], alpha ? v[3] : 255}
                                     : std::array<int, 4>{v[0], v[0], v[0], alpha ? v[1] : 255};
    if (f.transparency) {
        // tRNS compares the raw samples, not the 8-bit values: a match gives alpha 0 and any other
        // pixel 255, replacing the alpha set above.
        const bool hit = colour ? sample(f, x, y, 0) == transparent_value &&
                                      sample(f, x, y, 1) == ((0 * 29 + 7 * 7 + 80) & 255) &&
                                      sample(f, x, y, 2) == ((0 * 29 + 7 * 7 + 160) & 255)
                                : sample(f, x, y, 0) == transparent_value;
        rgba[3] = hit ? 0 : 255;
    }
    return rgba;
}

TEST(PngCodecDecode, ReadsEveryFormIntoTheDesiredChannels) {
    const stream_form forms[] = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"grey 4 interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey with tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"RGB with tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 4 with tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette interlaced with tRNS", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    // Wide and tall enough for every interlace pass to hold pixels, with
    // rows that do not end on a whole byte at 1, 2 and 4 bits.
    const int width = 13, height = 11;
    for (const stream_form& f : forms) {
        SCOPED_TRACE(f.name);
        const std::vector<unsigned char> stream = libpng_stream(f, width, height);
        const bool colour = (f.colour_type & PNG_COLOR_MASK_COLOR) != 0;
        // A tRNS chunk counts as alpha in the channels the decoder reports.
        const bool alpha = (f.colour_type & PNG_COLOR_MASK_ALPHA) != 0 || f.transparency;
        for (int desired : {1, 3, 4})
            for (bool blue_first : {false, true}) {
                SCOPED_TRACE(std::to_string(desired) + " channels" + (blue_first ? ", blue first" : ""));
                kv::png_codec::decoded_image out;
                const bool ok = kv::png_codec::decode_memory(stream.data(), stream.size(), desired, blue_first, out);
                // A colour stream cannot be returned as one channel, so it is refused and nothing
                // is written.
                if (desired == 1 && colour) {
                    EXPECT_FALSE(ok);
                    EXPECT_TRUE(out.pixels.empty());
                    continue;
                }
                ASSERT_TRUE(ok);
                EXPECT_EQ(out.info.width, uint32_t(width));
                EXPECT_EQ(out.info.height, uint32_t(height));
                // info reports the stream's channels, not the desired ones; a palette with tRNS
                // gives 3 + 1 = 4.
                EXPECT_EQ(out.info.channels, (colour ? 3 : 1) + (alpha ? 1 : 0));
                ASSERT_EQ(out.pixels.size(), std::size_t(width) * height * desired);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const std::array<int, 4> rgba = expected_rgba(f, x, y);
                        const unsigned char* p = &out.pixels[(std::size_t(y) * width + x) * desired];
                        // For one channel the value fills R, G and B with alpha taken as 255; for
                        // three or more, blue_first swaps bytes 0 and 2.
                        std::array<int, 4> got{p[0], p[0], p[0], 255};
                        if (desired >= 3) got = {p[blue_first ? 2 : 0], p[1], p[blue_first ? 0 : 2], 255};
                        if (desired == 4) got[3] = p[3];
                        std::array<int, 4> want = rgba;
                        // Fewer than four desired channels drop alpha, so the expected pixel is
                        // opaque.
                        if (desired < 4) want[3] = 255;
                        ASSERT_EQ(got, want) << "pixel " << x << "," << y;
                    }
            }
    }
}

// Bytes of a PNG chunk with its length and CRC.
uint32_t crc_of(const std::string& bytes) {
    // Computes the CRC-32 bit by bit: start at all ones, shift eight times per byte, then invert
    // at the end. 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is
    // XORed in only then.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string big_endian(uint32_t v) {
    // Writes the most significant byte first, so 13 becomes 00 00 00 0D.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    // The length counts the data only, while the CRC covers both the type and the data.
    return big_endian(uint32_t(data.size())) + type + data + big_endian(crc_of(type + data));
}

// A stream with the header's size and a few bytes of image data, followed
// by padding bytes after its end, which count toward its size but are never
// read.
std::string claimed_stream(uint32_t width, uint32_t height, int colour_type, std::size_t padding) {
    std::string header = big_endian(width) + big_endian(height);
    // Depth 8, then the colour type; the three zero bytes are the compression, filter and
    // interlace methods.
    header += char(8);
    header += char(colour_type);
    header += std::string(3, '\0');
    // An empty stored deflate block: "no data", far too little for any image.
    const std::string idat("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11);
    // The signature, IHDR, IDAT and IEND, followed by the zero padding after IEND.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "") +
           std::string(padding, '\0');
}

TEST(PngCodecDecode, RefusesHeadersBeyondTheLimitsBeforeAllocating) {
    struct row {
        const char* name;
        uint32_t width, height;
        int colour_type;
        std::size_t padding;
        bool plausible;
    };
    const uint32_t side = uint32_t(kv::png_codec::max_side);
    const row rows[] = {
        // The padding makes each stream large enough for deflate, so only the
        // named limit refuses it.
        {"widest", side, 1, PNG_COLOR_TYPE_GRAY, 17000, true},
        {"2^24 + 1 columns", side + 1, 1, PNG_COLOR_TYPE_GRAY, 17000, false},
        {"2^24 + 1 rows", 1, side + 1, PNG_COLOR_TYPE_GRAY, 33000, false},
        {"just below 2^32 pixels", 65536, 65535, PNG_COLOR_TYPE_GRAY, 4200000, true},
        {"2^32 pixels", 65536, 65536, PNG_COLOR_TYPE_GRAY, 4200000, false},
        {"room for deflate", 16384, 16384, PNG_COLOR_TYPE_RGB_ALPHA, 1050000, true},
        {"more than deflate can carry", 16384, 16384, PNG_COLOR_TYPE_RGB_ALPHA, 1000000, false},
        {"a large image in a few bytes", 10000, 10000, PNG_COLOR_TYPE_RGB, 0, false},
    };
    for (const row& r : rows) {
        const std::string stream = claimed_stream(r.width, r.height, r.colour_type, r.padding);
        kv::png_codec::stream_info info;
        // read_stream_info judges whether a stream is plausible from its header and its size.
        EXPECT_EQ(kv::png_codec::read_stream_info(stream.data(), stream.size(), info), r.plausible) << r.name;
        if (r.plausible) {
            EXPECT_EQ(info.width, r.width) << r.name;
            continue;
        }
        kv::png_codec::decoded_image out;
        // For implausible headers decoding fails too, and a capacity of 0 shows that no pixel
        // buffer was ever reserved; a 16384 x 16384 RGBA image would need 1,073,741,824 sample
        // bytes, and the two RGBA rows differ only by 50,000 bytes of padding.
        EXPECT_FALSE(kv::png_codec::decode_memory(stream.data(), stream.size(), 4, false, out)) << r.name;
        EXPECT_EQ(out.pixels.capacity(), 0u) << r.name;
    }
    // A plausible header whose data runs out: refused while decoding.
    const std::string small = claimed_stream(64, 64, PNG_COLOR_TYPE_RGB, 0);
    kv::png_codec::decoded_image out;
    EXPECT_FALSE(kv::png_codec::decode_memory(small.data(), small.size(), 3, false, out));
    EXPECT_TRUE(out.pixels.empty());
}

TEST(PngCodecDecode, RefusesBrokenStreams) {
    const std::vector<unsigned char> bytes = pattern(9, 7, 4, 36);
    std::vector<unsigned char> good;
    ASSERT_TRUE(kv::png_codec::encode_to_memory({bytes.data(), 36, 9, 7, 4, false}, effort::fast, good));
    kv::png_codec::decoded_image out;
    ASSERT_TRUE(kv::png_codec::decode_memory(good.data(), good.size(), 4, false, out));
    EXPECT_EQ(out.info.channels, 4);

    std::vector<unsigned char> bad_crc = good;
    // Flipping one bit while the stored CRC stays the same means the chunk no longer matches its
    // checksum.
    bad_crc[good.size() / 2] ^= 0x10;  // inside the image data
    struct row {
        const char* name;
        const void* data;
        uint64_t size;
    };
    const row rows[] = {
        {"nothing", nullptr, 0},
        {"null with a size", nullptr, 100},
        {"arbitrary bytes", "this is no PNG stream at all, just text", 39},
        {"the signature alone", good.data(), 8},
        {"cut in the header", good.data(), 20},
        {"cut in the image data", good.data(), good.size() / 2},
        {"cut before the end", good.data(), good.size() - 13},
        {"a damaged checksum", bad_crc.data(), bad_crc.size()},
    };
    for (const row& r : rows) {
        // The same out is reused after a successful decode, so every failure must leave its pixels
        // empty.
        EXPECT_FALSE(kv::png_codec::decode_memory(r.data, r.size, 4, false, out)) << r.name;
        EXPECT_TRUE(out.pixels.empty()) << r.name;
    }
    // Two and five channels exist in no container.
    EXPECT_FALSE(kv::png_codec::decode_memory(good.data(), good.size(), 2, false, out));
    EXPECT_FALSE(kv::png_codec::decode_memory(good.data(), good.size(), 5, false, out));
}

}  // namespace

/*
 * Tests kv::image_freeimage loading files that FreeImage writes in a temporary folder: pixel
 * layouts, refused depths, the choice of ICC profile, loading from memory, non-ASCII paths and
 * camera RAW. Each test builds bitmaps with image_file_fixtures, saves them, and loads them
 * through the fixture's load, which keeps the loader's stdout in said and its stderr in
 * complained. Loaded images hold four channels of 8 bits or of 16 bits per pixel, and words_at and
 * bytes_at index those layouts. The loader's static settings for profiles without a D50 illuminant
 * are shared by every image, so the fixture restores them after each test.
 */
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"

#include "dng_writer.h"
#include "icc_fixtures.h"
#include "image_file_fixtures.h"
#include "image_op_fixtures.h"
#include "test_support.h"

#include <QFile>

#include <FreeImage.h>
#include <lcms2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using image_file_test::bitmap_ptr;
using image_file_test::make_bitmap;
using image_file_test::save_bitmap;
using test_support::capture_stderr;
using test_support::capture_stdout;

// Indexes 16-bit words, so 4 * x words is 8 * x bytes into the row. It is valid only for 8-byte
// pixels, which callers check with bytes_per_pixel.
const uint16_t* words_at(const kv::image_freeimage& image, int x, int y) {
    return reinterpret_cast<const uint16_t*>(image.data_row(y)) + 4 * x;
}
const unsigned char* bytes_at(const kv::image_freeimage& image, int x, int y) {
    // Four bytes per pixel, for the 8-bit form.
    return image.data_row(y) + 4 * x;
}

// Resets the loader's settings for profiles without D50 illuminant.
class ImageFreeimageLoad : public ::testing::Test {
protected:
    ~ImageFreeimageLoad() override {
        // These are static members, so a value left by one test would change how every later test
        // loads files with a non-D50 profile.
        kv::image_freeimage::ignore_non_d50_profile = false;
        kv::image_freeimage::non_d50_profile_fallback = 0;
    }
    kv::image_freeimage load(const QString& path, const kv::exif_tag_map& tags = {}) {
        kv::image_freeimage image;
        // The stderr capture sits inside the stdout capture, so each stream ends up in its own
        // member. The image is assigned inside the lambda and returned afterwards.
        said = capture_stdout([&] {
            complained =
                without_unknown_tag_line(capture_stderr([&] { image = kv::image_freeimage(path, false, tags); }));
        });
        return image;
    }
    // The decoding helper passes on libtiff's word on the EXIF tags of the
    // TIFFs FreeImage writes ("TIFFFieldWithTag: ... unknown tag"); these
    // cases look at the program's own complaints.
    static std::string without_unknown_tag_line(const std::string& text) {
        std::string kept;
        std::size_t start = 0;
        while (start < text.size()) {
            // When no newline remains, find returns npos, and the min with size - 1 makes end
            // equal size. For "ab\ncd" the ends are 3, then 5.
            const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
            // Lines that begin with the 18-character prefix are dropped. All other lines are kept
            // with their newlines.
            if (text.compare(start, 18, "TIFFFieldWithTag: ") != 0) kept.append(text, start, end - start);
            start = end;
        }
        return kept;
    }
    // Each test gets its own folder, so file names can repeat across tests.
    test_support::temp_dir dir;
    std::string said;
    std::string complained;
};

// Rows come out top-down, in the two working forms.
TEST_F(ImageFreeimageLoad, BitmapsBecomeThirtyTwoBitsTopDown) {
    struct row {
        const char* name;
        int bits;
        FREE_IMAGE_FORMAT format;
    };
    const row rows[] = {
        {"grey.png", 8, FIF_PNG}, {"rgb.bmp", 24, FIF_BMP}, {"rgba.png", 32, FIF_PNG}, {"rgb.tif", 24, FIF_TIFF}};
    for (const row& r : rows) {
        // Only channel 0 gets the +1, and channel 3 (alpha) is 200. At x = 2, y = 1 the grey is
        // 70, and channel 0 holds 71.
        bitmap_ptr source = make_bitmap(FIT_BITMAP, 5, 3, r.bits, [](int x, int y, int c) {
            return c == 3 ? 200 : 10 + 40 * y + 10 * x + (c == 0 ? 1 : 0);
        });
        save_bitmap(source.get(), r.format, dir.file(r.name));
        const kv::image_freeimage image = load(dir.file(r.name));
        ASSERT_TRUE(image) << r.name;
        ASSERT_EQ(image.bytes_per_pixel(), 4) << r.name;
        ASSERT_EQ(image.width(), 5);
        ASSERT_EQ(image.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const unsigned char* p = bytes_at(image, x, y);
                const int grey = 10 + 40 * y + 10 * x;
                EXPECT_EQ(p[0], r.bits == 8 ? grey + 1 : grey + 1) << r.name;
                // An 8-bit grey source has only channel 0, so its +1 appears in every colour
                // channel of the loaded pixel. Colour sources keep the plain value in channel 1.
                EXPECT_EQ(p[1], r.bits == 8 ? grey + 1 : grey) << r.name;
                // Only the 32-bit source has alpha, and the others load as opaque 255.
                EXPECT_EQ(p[3], r.bits == 32 ? 200 : 255) << r.name;
            }
        // A transform exists even for files that have no embedded profile.
        EXPECT_NE(image.get_icc_profile_transform(), nullptr) << r.name;
    }
}

// Every row of the image through both of its transforms, in place: a
// transform built for another pixel size than the bitmap's would read past
// the rows (the sanitizer build notices).
void run_transforms(const kv::image_freeimage& image) {
    // Both transforms run in place over each row, with the width as the pixel count.
    for (void* transform : {image.get_icc_profile_transform(), image.get_icc_profile_transform_reverse()}) {
        ASSERT_NE(transform, nullptr);
        for (int y = 0; y < image.height(); ++y)
            cmsDoTransform(transform, image.data_row(y), image.data_row(y), cmsUInt32Number(image.width()));
    }
}

struct wide_pixel {
    uint16_t r, g, b, a;
};

// 16-bit and float files keep 16 bits per channel, R, G, B, A; float
// samples are clamped to 0..1 (NaN counts as 0) and truncated.
TEST_F(ImageFreeimageLoad, WidePixelsBecomeSixteenBitsPerChannel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Samples are scaled by 65535 and truncated: 0.5 gives 32767 and 0.25 gives 16383. 1.5 is
    // clamped to 65535, and -0.2 and NaN become 0.
    const double floats[] = {0.5, 1.0, 1.5, -0.2, nan, 0.25};
    const uint16_t from_floats[] = {32767, 65535, 65535, 0, 0, 16383};
    struct row {
        const char* name;
        FREE_IMAGE_TYPE type;
        FREE_IMAGE_FORMAT format;
        std::function<double(int x, int c)> sample;
        std::function<wide_pixel(int x)> expected;
    };
    const row rows[] = {
        {"grey16.png", FIT_UINT16, FIF_PNG, [](int x, int) { return 1000 + 12000 * x; },
         [](int x) {
             const auto v = uint16_t(1000 + 12000 * x);
             return wide_pixel{v, v, v, 65535};
         }},
        {"rgb16.png", FIT_RGB16, FIF_PNG, [](int x, int c) { return 100 * x + 20000 * c + 7; },
         [](int x) {
             // For x = 1 the three channels hold 107, 20107 and 40107, and alpha is full.
             return wide_pixel{uint16_t(100 * x + 7), uint16_t(100 * x + 20007), uint16_t(100 * x + 40007), 65535};
         }},
        {"rgba16.tif", FIT_RGBA16, FIF_TIFF, [](int x, int c) { return 100 * x + 15000 * c + 7; },
         [](int x) {
             return wide_pixel{uint16_t(100 * x + 7), uint16_t(100 * x + 15007), uint16_t(100 * x + 30007),
                               uint16_t(100 * x + 45007)};
         }},
        {"rgbf.tif", FIT_RGBF, FIF_TIFF, [&](int x, int c) { return floats[(x + c) % 6]; },
         [&](int x) {
             return wide_pixel{from_floats[x % 6], from_floats[(x + 1) % 6], from_floats[(x + 2) % 6], 65535};
         }},
        {"rgbaf.tif", FIT_RGBAF, FIF_TIFF, [&](int x, int c) { return floats[(x + c) % 6]; },
         [&](int x) {
             return wide_pixel{from_floats[x % 6], from_floats[(x + 1) % 6], from_floats[(x + 2) % 6],
                               from_floats[(x + 3) % 6]};
         }},
        {"float.tif", FIT_FLOAT, FIF_TIFF, [&](int x, int) { return floats[x % 6]; },
         [&](int x) {
             const uint16_t v = from_floats[x % 6];
             return wide_pixel{v, v, v, 65535};
         }},
    };
    for (const row& r : rows) {
        // Height is 2 and y is ignored, so both rows are the same. bits_per_pixel is 0 because
        // these are not FIT_BITMAP types.
        bitmap_ptr source = make_bitmap(r.type, 6, 2, 0, [&](int x, int, int c) { return r.sample(x, c); });
        save_bitmap(source.get(), r.format, dir.file(r.name));
        const kv::image_freeimage image = load(dir.file(r.name));
        ASSERT_TRUE(image) << r.name;
        ASSERT_EQ(image.bytes_per_pixel(), 8) << r.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x) {
                const uint16_t* p = words_at(image, x, y);
                const wide_pixel e = r.expected(x);
                EXPECT_EQ(p[0], e.r) << r.name << " at " << x;
                EXPECT_EQ(p[1], e.g) << r.name << " at " << x;
                EXPECT_EQ(p[2], e.b) << r.name << " at " << x;
                EXPECT_EQ(p[3], e.a) << r.name << " at " << x;
            }
        run_transforms(image);
    }
}

// Grey of 32 bits per sample is scaled linearly into 8-bit grey.
TEST_F(ImageFreeimageLoad, ThirtyTwoBitGreyIsScaledIntoEightBits) {
    // The samples are 1,000,000, 2,000,000 and 3,000,000. The largest must map to 255 and the
    // others keep their order, with equal channels since the source is grey.
    bitmap_ptr source = make_bitmap(FIT_UINT32, 3, 1, 0, [](int x, int, int) { return 1000000.0 * (x + 1); });
    save_bitmap(source.get(), FIF_TIFF, dir.file("grey32.tif"));
    const kv::image_freeimage image = load(dir.file("grey32.tif"));
    ASSERT_EQ(image.bytes_per_pixel(), 4);
    const unsigned char* first = bytes_at(image, 0, 0);
    const unsigned char* last = bytes_at(image, 2, 0);
    EXPECT_EQ(last[0], 255);
    EXPECT_LT(first[0], bytes_at(image, 1, 0)[0]);
    EXPECT_EQ(first[0], first[2]);
    run_transforms(image);
}

TEST_F(ImageFreeimageLoad, RefusesDepthsAndPixelTypesItCannotHold) {
    bitmap_ptr one_bit = make_bitmap(FIT_BITMAP, 9, 2, 1, [](int x, int, int) { return x % 2; });
    save_bitmap(one_bit.get(), FIF_PNG, dir.file("mono.png"));
    kv::image_freeimage image = load(dir.file("mono.png"));
    // A 1-bit file is refused with this message, and the image stays false with no transform.
    EXPECT_EQ(complained, "Can't load " + dir.std_file("mono.png") + ". Unsupported bits per pixel 0\n");
    EXPECT_FALSE(image);
    EXPECT_EQ(image.get_icc_profile_transform(), nullptr);

    // Both signed types are refused, and the message names the numeric pixel type. The same file
    // name is overwritten on each pass.
    for (const FREE_IMAGE_TYPE type : {FIT_INT16, FIT_INT32}) {
        bitmap_ptr signed_grey = make_bitmap(type, 4, 2, 0, [](int x, int, int) { return -100 * x; });
        save_bitmap(signed_grey.get(), FIF_TIFF, dir.file("signed.tif"));
        image = load(dir.file("signed.tif"));
        EXPECT_EQ(complained, "Can't load " + dir.std_file("signed.tif") + ". Unsupported pixel type " +
                                  std::to_string(int(type)) + "\n");
        EXPECT_FALSE(image);
        // The image variable is reused, so this also shows that a failed load leaves width 0.
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
    }
}

TEST_F(ImageFreeimageLoad, MissingEmptyAndUnknownFilesLeaveNoBitmap) {
    test_support::write_file(dir.std_file("empty.png"), "");
    test_support::write_file(dir.std_file("text.png"), "not an image at all");
    // A missing file, an empty file and a non-image each give no bitmap and print nothing to
    // stdout.
    for (const char* name : {"missing.png", "empty.png", "text.png"}) {
        const kv::image_freeimage image = load(dir.file(name));
        EXPECT_FALSE(image) << name;
        EXPECT_EQ(image.width(), 0) << name;
        EXPECT_EQ(said, "") << name;
    }
}

// The EXIF tags handed to the loader, the end of the line it should print, and whether Adobe RGB
// should be the profile attached.
struct exif_case {
    kv::exif_tag_map tags;
    const char* message;
    bool adobe;
};

// Without an embedded profile the EXIF colour space decides.
TEST_F(ImageFreeimageLoad, TheExifColourSpaceChoosesTheProfile) {
    bitmap_ptr source = make_bitmap(FIT_BITMAP, 2, 2, 24, [](int x, int y, int c) { return 60 * x + 30 * y + c; });
    save_bitmap(source.get(), FIF_PNG, dir.file("plain.png"));
    const QString adobe = image_file_test::profile_description(image_file_test::adobe_rgb_profile_bytes());
    const QString srgb = image_file_test::profile_description(icc_fixtures::srgb_profile_bytes());
    // The two descriptions must differ, or the per-row description check below could not tell the
    // profiles apart.
    ASSERT_NE(adobe, srgb);
    // Adobe RGB is chosen only for ColorSpace exactly "Uncalibrated" with an InteropIndex of R03,
    // alone or with its description. Lower-case "uncalibrated", an R98 index or a ColorSpace of
    // "Adobe RGB" fall back to sRGB. A ColorSpace of "sRGB" gives sRGB whatever the index says.
    const exif_case rows[] = {
        {{}, "EXIF profile detection failed or not available. Assuming sRGB", false},
        {{{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R03 - DCF option file (Adobe RGB)"}},
         "AdobeRGB profile detected",
         true},
        {{{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R03"}}, "AdobeRGB profile detected", true},
        {{{"ColorSpace", "Uncalibrated"}}, "Can't figure out color profile via EXIF! Assuming sRGB", false},
        {{{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R98 - DCF basic file (sRGB)"}},
         "Can't figure out color profile via EXIF! Assuming sRGB",
         false},
        {{{"ColorSpace", "uncalibrated"}, {"InteropIndex", "R03"}},
         "Can't figure out color profile via EXIF! Assuming sRGB",
         false},
        {{{"ColorSpace", "sRGB"}, {"InteropIndex", "R03"}}, "sRGB profile detected", false},
        {{{"ColorSpace", "Adobe RGB"}}, "Can't figure out color profile via EXIF! Assuming sRGB", false},
    };
    for (const exif_case& r : rows) {
        const kv::image_freeimage image = load(dir.file("plain.png"), r.tags);
        EXPECT_EQ(said, dir.std_file("plain.png") + " has no embedded ICC profile. Trying EXIF... " + r.message + "\n");
        EXPECT_EQ(image_file_test::profile_description(icc_fixtures::attached_bytes(image)), r.adobe ? adobe : srgb)
            << r.message;
        run_transforms(image);
    }
}

TEST_F(ImageFreeimageLoad, AnEmbeddedProfileWinsOverTheTags) {
    std::vector<unsigned char> adobe = image_file_test::adobe_rgb_profile_bytes();
    bitmap_ptr source = make_bitmap(FIT_BITMAP, 2, 2, 24, [](int x, int y, int c) { return 60 * x + 30 * y + c; });
    // The source carries Adobe RGB while the tags claim sRGB, and each of the three formats saves
    // that profile.
    FreeImage_CreateICCProfile(source.get(), adobe.data(), long(adobe.size()));
    for (const auto& [name, format] :
         {std::pair{"tagged.png", FIF_PNG}, std::pair{"tagged.tif", FIF_TIFF}, std::pair{"tagged.jpg", FIF_JPEG}}) {
        save_bitmap(source.get(), format, dir.file(name));
        const kv::image_freeimage image = load(dir.file(name), {{"ColorSpace", "sRGB"}});
        EXPECT_EQ(said, dir.std_file(name) + " has embedded ICC profile. Description: " +
                            image_file_test::profile_description(adobe).toStdString() + "\n");
        // The attached profile must match the embedded bytes exactly.
        EXPECT_EQ(icc_fixtures::attached_bytes(image), adobe) << name;
        EXPECT_TRUE(image.profile_is_d50());
        run_transforms(image);
    }
}

// The pixel through a Little CMS transform between the two profiles.
template <typename T>
std::vector<T> converted(const std::vector<unsigned char>& from, const std::vector<unsigned char>& to,
                         std::vector<T> pixel) {
    const icc_fixtures::profile_ptr a(cmsOpenProfileFromMem(from.data(), cmsUInt32Number(from.size())),
                                      &cmsCloseProfile);
    const icc_fixtures::profile_ptr b(cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size())), &cmsCloseProfile);
    // The test compares 8-bit results in B, G, R, A order and 16-bit results in R, G, B, A order,
    // matching how it reads the loaded pixels. cmsFLAGS_COPY_ALPHA carries alpha through
    // unchanged.
    const cmsUInt32Number format = sizeof(T) == 2 ? TYPE_RGBA_16 : TYPE_BGRA_8;
    cmsHTRANSFORM t = cmsCreateTransform(a.get(), format, b.get(), format, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    cmsDoTransform(t, pixel.data(), pixel.data(), 1);
    cmsDeleteTransform(t);
    return pixel;
}

// A profile whose header names another illuminant than D50 is left for the
// fallback profile: the pixels are converted, the fallback becomes the
// image's profile and its transforms start from there.
TEST_F(ImageFreeimageLoad, AProfileWithoutD50GoesToTheFallback) {
    const std::vector<unsigned char> adobe = image_file_test::adobe_rgb_profile_bytes();
    // Only the header's illuminant changes, so the description stays "Adobe RGB (1998)", as the
    // expected message shows.
    std::vector<unsigned char> d65 = image_file_test::with_illuminant(adobe, 62289, 65536, 71372);
    const std::vector<unsigned char> srgb = icc_fixtures::srgb_profile_bytes();

    // Channels 0, 1 and 2 are 200, 150 and 100, giving the BGRA pixel {200, 150, 100, 255} used
    // below.
    bitmap_ptr narrow = make_bitmap(FIT_BITMAP, 3, 2, 24, [](int, int, int c) {
        return c == 2 ? 100 : c == 1 ? 150 : 200;
    });
    bitmap_ptr wide = make_bitmap(FIT_RGB16, 3, 2, 0, [](int, int, int c) { return 20000 + 15000 * c; });
    FreeImage_CreateICCProfile(narrow.get(), d65.data(), long(d65.size()));
    FreeImage_CreateICCProfile(wide.get(), d65.data(), long(d65.size()));
    save_bitmap(narrow.get(), FIF_TIFF, dir.file("d65.tif"));
    save_bitmap(wide.get(), FIF_TIFF, dir.file("d65-16.tif"));

    struct row {
        int fallback;
        const char* message;
        bool adobe;
        const char* complaint;
    };
    // Fallback 0 converts to sRGB and 1 to Adobe RGB. The unknown value 7 prints no conversion
    // line, complains on stderr, and still ends up with sRGB.
    const row rows[] = {{0, "Converting to sRGB.\n", false, ""},
                        {1, "Converting to AdobeRGB.\n", true, ""},
                        {7, "", false, "Unknown fallback profile selected. Fallback to sRGB!!!\n"}};
    for (const row& r : rows) {
        kv::image_freeimage::non_d50_profile_fallback = r.fallback;
        const std::vector<unsigned char>& target = r.adobe ? adobe : srgb;

        kv::image_freeimage image = load(dir.file("d65.tif"));
        EXPECT_EQ(said, dir.std_file("d65.tif") + " has embedded ICC profile. Description: Adobe RGB (1998)\n" +
                            "Profile does NOT have a D50 illuminant. " + r.message);
        EXPECT_EQ(complained, r.complaint);
        // Both sides go through without_date_and_id before being compared.
        EXPECT_EQ(icc_fixtures::without_date_and_id(icc_fixtures::attached_bytes(image)),
                  icc_fixtures::without_date_and_id(target))
            << r.fallback;
        // Once converted, the image's profile is the fallback, which counts as D50.
        EXPECT_TRUE(image.profile_is_d50());
        const std::vector<unsigned char> expected_narrow = converted<unsigned char>(d65, target, {200, 150, 100, 255});
        // Every pixel of the source is the same, so each pixel in row 1 must equal the single
        // converted pixel.
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(std::vector<unsigned char>(bytes_at(image, x, 1), bytes_at(image, x, 1) + 4), expected_narrow);
        run_transforms(image);

        image = load(dir.file("d65-16.tif"));
        EXPECT_EQ(icc_fixtures::without_date_and_id(icc_fixtures::attached_bytes(image)),
                  icc_fixtures::without_date_and_id(target))
            << r.fallback;
        ASSERT_EQ(image.bytes_per_pixel(), 8);
        const std::vector<uint16_t> expected_wide = converted<uint16_t>(d65, target, {20000, 35000, 50000, 65535});
        // Little CMS may interpolate 16-bit values a few units apart.
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(words_at(image, 2, 1)[c], expected_wide[std::size_t(c)], 16) << c;
        if (!r.adobe) {
            // For the sRGB target the first word moves more than 1000 away from 20000, so the
            // near-match above cannot come from unconverted pixels.
            EXPECT_GT(std::abs(int(words_at(image, 2, 1)[0]) - 20000), 1000);
        }
        run_transforms(image);
    }
    // The conversion does change these pixels.
    EXPECT_NE(converted<unsigned char>(d65, srgb, {200, 150, 100, 255}),
              (std::vector<unsigned char>{200, 150, 100, 255}));

    // Turned off, the profile stays as it is.
    kv::image_freeimage::ignore_non_d50_profile = true;
    const kv::image_freeimage kept = load(dir.file("d65.tif"));
    // The profile stays exactly as embedded, the pixels are left as stored, and no D50 line is
    // printed.
    EXPECT_EQ(icc_fixtures::attached_bytes(kept), d65);
    EXPECT_EQ(std::vector<unsigned char>(bytes_at(kept, 0, 0), bytes_at(kept, 0, 0) + 4),
              (std::vector<unsigned char>{200, 150, 100, 255}));
    EXPECT_EQ(said.find("D50"), std::string::npos);
}

// From memory: the format by signature alone, messages without a path.
TEST_F(ImageFreeimageLoad, LoadFromDataNeedsASignature) {
    bitmap_ptr source = make_bitmap(FIT_BITMAP, 4, 3, 24, [](int x, int y, int c) { return 10 * x + 50 * y + c; });
    save_bitmap(source.get(), FIF_PNG, dir.file("memory.png"));
    QFile file(dir.file("memory.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    kv::image_freeimage image;
    said = capture_stdout([&] { image.loadFromData(bytes, {{"ColorSpace", "sRGB"}}); });
    // With no path, the messages say "Image" where a file load names the file.
    EXPECT_EQ(said, "Image has no embedded ICC profile. Trying EXIF... sRGB profile detected\n");
    ASSERT_TRUE(image);
    EXPECT_EQ(image.width(), 4);
    // At x = 3, y = 2, channel 2 is 10 * 3 + 50 * 2 + 2 = 132.
    EXPECT_EQ(bytes_at(image, 3, 2)[2], 132);

    // Empty and non-image data both leave the reused image false, with width 0, no transform and
    // nothing printed.
    for (const QByteArray& nothing : {QByteArray(), QByteArray("not an image at all")}) {
        said = capture_stdout([&] { image.loadFromData(nothing, {}); });
        EXPECT_FALSE(image);
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
        EXPECT_EQ(said, "");
    }

    bitmap_ptr one_bit = make_bitmap(FIT_BITMAP, 9, 2, 1, [](int x, int, int) { return x % 2; });
    save_bitmap(one_bit.get(), FIF_PNG, dir.file("mono.png"));
    QFile mono(dir.file("mono.png"));
    ASSERT_TRUE(mono.open(QIODevice::ReadOnly));
    complained = capture_stderr([&] { image.loadFromData(mono.readAll(), {}); });
    // The same refusal as for files, naming "image" in place of a path.
    EXPECT_EQ(complained, "Can't load image. Unsupported bits per pixel 0\n");
}

// The path constructors take UTF-8 and the file system's names.
TEST_F(ImageFreeimageLoad, PathConstructorsTakeNonAsciiNames) {
    bitmap_ptr source = make_bitmap(FIT_BITMAP, 2, 2, 24, [](int, int, int) { return 77; });
    // The name holds ß and Ä. One constructor takes it as UTF-8 through toStdString, the other in
    // the file system's encoding through encodeName.
    const QString path = dir.file(QString::fromUtf8("Straße-Ä.png"));
    save_bitmap(source.get(), FIF_PNG, path);
    said = capture_stdout([&] {
        EXPECT_TRUE(kv::image_freeimage(path.toStdString()));
        EXPECT_TRUE(kv::image_freeimage(QFile::encodeName(path).constData()));
    });
}

// Camera RAW files come through the RAW loader at 16 bits per channel, as
// the sensor saw them: turning them upright is the front end's job.
TEST_F(ImageFreeimageLoad, CameraRawDecodesToSixteenBits) {
    dng_test::dng_file dng;
    // Orientation 6 is set, yet the image must load 64 wide and 48 high, not turned.
    dng.orientation = 6;
    // The left half is strongly red and the right half strongly blue, which the checks at x = 8
    // and x = 56 in row 24 compare, each with a factor of 2.
    dng.paint([](int x, int) { return dng_test::rgb{x < 32 ? 0.3 : 0.05, 0.05, x < 32 ? 0.05 : 0.6}; });
    test_support::write_file(dir.std_file("shot.dng"), dng.bytes());
    const kv::image_freeimage image = load(dir.file("shot.dng"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image.bytes_per_pixel(), 8);
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 48);
    const uint16_t* left = words_at(image, 8, 24);
    const uint16_t* right = words_at(image, 56, 24);
    EXPECT_GT(left[0], 2 * left[2]);
    EXPECT_GT(right[2], 2 * right[0]);
    run_transforms(image);
}

}  // namespace

/*
 * Tests kv::image_freeimage::save through FreeImage and through the PNG encoder. It checks which
 * image type and bit depth each file format receives, whether an attached ICC profile is written
 * and read back, and how quality sets PNG compression. It also checks that failed saves leave the
 * folder unchanged. Each test draws a pattern image and saves it into the fixture's temporary
 * folder. It then reads the file back with FreeImage and compares type, depth and pixel bytes with
 * the image's visible bytes.
 */
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"

#include "icc_fixtures.h"
#include "image_file_fixtures.h"
#include "image_op_fixtures.h"
#include "test_support.h"

#include <QFileInfo>

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using image_file_test::bitmap_ptr;
using image_file_test::pixel_at;
using image_file_test::read_bitmap;
using image_op_test::bitmap_pattern;
using image_op_test::visible_bytes;
using kv::save_libraries;

// Each test gets a fresh temporary folder in dir, in which all files are written.
class ImageFreeimageSave : public ::testing::Test {
protected:
    // Saving prints nothing, but reading back through the loader does.
    kv::image_freeimage load(const QString& path) {
        kv::image_freeimage image;
        // The loader's stdout output is captured so the test log stays quiet.
        test_support::capture_stdout([&] { image = kv::image_freeimage(path, false, {}); });
        return image;
    }
    test_support::temp_dir dir;
};

// The bytes of every pixel of a FreeImage bitmap, rows from the top.
std::vector<unsigned char> file_pixels(FIBITMAP* bitmap) {
    // Collects width times bytes-per-pixel bytes of each row in y order, leaving out row padding,
    // so the result compares directly with visible_bytes.
    std::vector<unsigned char> bytes;
    const int width = int(FreeImage_GetWidth(bitmap));
    const int bytes_per_pixel = int(FreeImage_GetBPP(bitmap) / 8);
    for (int y = 0; y < int(FreeImage_GetHeight(bitmap)); ++y)
        bytes.insert(bytes.end(), pixel_at(bitmap, 0, y), pixel_at(bitmap, 0, y) + width * bytes_per_pixel);
    return bytes;
}

// 16 bits per channel stay 16 bits where the format holds them; what the
// format cannot take becomes a 24-bit copy.
TEST_F(ImageFreeimageSave, DepthsTheFormatTakesAreWrittenAsTheyAre) {
    struct row {
        int bytes_per_pixel;
        const char* name;
        FREE_IMAGE_TYPE type;
        unsigned bits;
    };
    // Each row gives the source depth in bytes, a file name whose extension picks the format, and
    // the type and bits FreeImage must read back. Example: an 8-byte image saved as wide.jpg comes
    // back as a 24-bit FIT_BITMAP.
    const row rows[] = {
        {8, "wide.tif", FIT_RGBA16, 64}, {8, "wide.png", FIT_RGBA16, 64},   {8, "wide.jpg", FIT_BITMAP, 24},
        {8, "wide.bmp", FIT_BITMAP, 24}, {8, "wide.tga", FIT_BITMAP, 24},   {4, "rgba.png", FIT_BITMAP, 32},
        {4, "rgba.tif", FIT_BITMAP, 32}, {4, "rgba.jpg", FIT_BITMAP, 24},   {4, "rgba.bmp", FIT_BITMAP, 32},
        {4, "rgba.tga", FIT_BITMAP, 32}, {4, "rgba.tagra", FIT_BITMAP, 32}, {8, "WIDE.TAGRA", FIT_BITMAP, 24},
    };
    for (const row& r : rows) {
        const auto image = bitmap_pattern(7, 5, r.bytes_per_pixel, 3);
        const std::vector<unsigned char> before = visible_bytes(image);
        ASSERT_TRUE(image.image.save(dir.file(r.name), -1, save_libraries::freeimage)) << r.name;
        // The image is as it was: turned back after the write.
        EXPECT_EQ(visible_bytes(image), before) << r.name;

        const bitmap_ptr file = read_bitmap(dir.file(r.name));
        ASSERT_TRUE(file) << r.name;
        EXPECT_EQ(FreeImage_GetImageType(file.get()), r.type) << r.name;
        EXPECT_EQ(FreeImage_GetBPP(file.get()), r.bits) << r.name;
        // Lossless formats hold the pixels, rows from the top.
        if (r.type == FIT_RGBA16 || (r.bits == 32 && r.bytes_per_pixel == 4)) {
            EXPECT_EQ(file_pixels(file.get()), before) << r.name;
        }
    }
}

TEST_F(ImageFreeimageSave, TheProfileIsEmbeddedAndReadBack) {
    const std::vector<unsigned char> adobe = image_file_test::adobe_rgb_profile_bytes();
    for (const int bytes_per_pixel : {4, 8}) {
        auto image = bitmap_pattern(6, 4, bytes_per_pixel);
        std::vector<unsigned char> bytes = adobe;
        icc_fixtures::attach(image.image, bytes);
        // Each depth is saved in three formats and reloaded through the fixture's load. The
        // profile bytes must come back identical.
        for (const char* name : {"p.png", "p.tif", "p.jpg"}) {
            const QString path = dir.file(QString::number(bytes_per_pixel) + name);
            ASSERT_TRUE(image.image.save(path, 90, save_libraries::freeimage)) << name;
            const kv::image_freeimage loaded = load(path);
            EXPECT_EQ(icc_fixtures::attached_bytes(loaded), adobe) << bytes_per_pixel << name;
            // The table above shows JPEG files come back at 24 bits, so only PNG and TIFF must
            // keep the source depth.
            if (QFileInfo(path).suffix() != "jpg") {
                EXPECT_EQ(loaded.bytes_per_pixel(), bytes_per_pixel) << name;
            }
        }
    }
}

TEST_F(ImageFreeimageSave, PngQualityChoosesTheCompression) {
    const auto image = bitmap_pattern(64, 64, 4);
    ASSERT_TRUE(image.image.save(dir.file("stored.png"), 5, save_libraries::freeimage));
    ASSERT_TRUE(image.image.save(dir.file("packed.png"), 99, save_libraries::freeimage));
    // The raw pixels are 64 * 64 * 4 = 16384 bytes. At quality 5 the file must be larger than
    // that, and at quality 99 smaller than half, 8192.
    const qint64 raw = 64 * 64 * 4;
    EXPECT_GT(QFileInfo(dir.file("stored.png")).size(), raw);
    EXPECT_LT(QFileInfo(dir.file("packed.png")).size(), raw / 2);
}

// The PNG encoder writes 32-bit images, without profile; other depths go to
// FreeImage.
TEST_F(ImageFreeimageSave, ThePngEncoderWritesThirtyTwoBitImages) {
    auto image = bitmap_pattern(9, 5, 4, 1);
    std::vector<unsigned char> srgb = icc_fixtures::srgb_profile_bytes();
    icc_fixtures::attach(image.image, srgb);
    // At both qualities the file must be 32-bit with pixels equal to the visible bytes. It must
    // also contain no iCCP chunk, even though an sRGB profile is attached.
    for (const int quality : {90, 10}) {
        const QString path = dir.file(QString("codec%1.png").arg(quality));
        ASSERT_TRUE(image.image.save(path, quality, save_libraries::png_codec));
        const bitmap_ptr file = read_bitmap(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(FreeImage_GetBPP(file.get()), 32u);
        EXPECT_EQ(file_pixels(file.get()), visible_bytes(image));
        const std::string bytes = test_support::read_file(path.toStdString());
        EXPECT_EQ(bytes.find("iCCP"), std::string::npos);
    }

    // An 8-byte image given to the PNG encoder still comes out as 16-bit RGBA.
    const auto wide = bitmap_pattern(9, 5, 8, 1);
    ASSERT_TRUE(wide.image.save(dir.file("wide.png"), 90, save_libraries::png_codec));
    const bitmap_ptr file = read_bitmap(dir.file("wide.png"));
    ASSERT_TRUE(file);
    EXPECT_EQ(FreeImage_GetImageType(file.get()), FIT_RGBA16);
}

TEST_F(ImageFreeimageSave, FailuresLeaveTheFolderAsItWas) {
    const auto image = bitmap_pattern(4, 4, 4);
    test_support::write_file(dir.std_file("keep.xyz"), "the user's file");
    // An unknown extension fails whether or not the file exists. The existing file keeps its
    // content, and no new file appears.
    EXPECT_FALSE(image.image.save(dir.file("keep.xyz"), -1, save_libraries::freeimage));
    EXPECT_FALSE(image.image.save(dir.file("new.xyz"), -1, save_libraries::freeimage));
    EXPECT_EQ(test_support::read_file(dir.std_file("keep.xyz")), "the user's file");
    EXPECT_EQ(image_file_test::folder_entries(dir.path()), std::vector<std::string>{"keep.xyz"});

    // An empty image fails with both libraries and leaves the folder with only the one file.
    EXPECT_FALSE(kv::image_freeimage().save(dir.file("empty.png"), -1, save_libraries::freeimage));
    EXPECT_FALSE(kv::image_freeimage().save(dir.file("empty.png"), -1, save_libraries::png_codec));
    EXPECT_EQ(image_file_test::folder_entries(dir.path()), std::vector<std::string>{"keep.xyz"});
}

}  // namespace

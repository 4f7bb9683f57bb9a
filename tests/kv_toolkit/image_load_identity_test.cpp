// The load gives the same bytes whichever way it runs: decoding in the
// helper program or in this process, on 1, 3 or 8 workers, into FreeImage's
// memory or mapped memory (bitmaps of 1 MiB and more). The pixels are those
// of FreeImage's own flip and conversions of the decoded bitmap, turned as
// the orientation tag says; the profile and the tags are those of the first
// way.
#include "kv/exiftool.h"
#include "kv/image_decode.h"
#include "kv/image_file_formats.h"
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"
#include "kv/raw_loader.h"

#include "dng_writer.h"
#include "exiftool_fixture.h"
#include "image_file_fixtures.h"
#include "image_op_fixtures.h"
#include "test_support.h"

#include <QFile>

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using image_file_test::bitmap_ptr;
using image_file_test::make_bitmap;
using image_file_test::save_bitmap;

struct fixture_file {
    std::string name;
    int format;
    int flags;
};

// What every way of loading must give.
struct loaded_bytes {
    int width = 0, height = 0, bytes_per_pixel = 0;
    int64_t pitch = 0;
    std::vector<unsigned char> pixels;  // rows without padding
    std::vector<unsigned char> profile;
    unsigned dots_x = 0, dots_y = 0;
};

loaded_bytes bytes_of(const kv::image_freeimage& image) {
    loaded_bytes b;
    b.width = image.width();
    b.height = image.height();
    b.bytes_per_pixel = image.bytes_per_pixel();
    b.pitch = image.bytes_per_line();
    for (int y = 0; y < b.height; ++y)
        b.pixels.insert(b.pixels.end(), image.data_row(y),
                        image.data_row(y) + std::size_t(b.width) * b.bytes_per_pixel);
    if (const FIICCPROFILE* p = image.get_icc_profile(); p && p->data) {
        b.profile.assign(static_cast<const unsigned char*>(p->data),
                         static_cast<const unsigned char*>(p->data) + p->size);
        // A profile made for the load (sRGB by the tags) carries the time
        // it was made in its header.
        constexpr std::size_t date = 24, date_bytes = 12;
        if (b.profile.size() >= date + date_bytes) std::fill_n(b.profile.begin() + date, date_bytes, 0);
    }
    return b;
}

// The same, of a FreeImage bitmap whose scan line 0 is the top row.
loaded_bytes bytes_of(FIBITMAP* bitmap) {
    loaded_bytes b;
    b.width = int(FreeImage_GetWidth(bitmap));
    b.height = int(FreeImage_GetHeight(bitmap));
    b.bytes_per_pixel = int(FreeImage_GetBPP(bitmap) / 8);
    b.pitch = FreeImage_GetPitch(bitmap);
    for (int y = 0; y < b.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap, y);
        b.pixels.insert(b.pixels.end(), row, row + std::size_t(b.width) * b.bytes_per_pixel);
    }
    b.dots_x = FreeImage_GetDotsPerMeterX(bitmap);
    b.dots_y = FreeImage_GetDotsPerMeterY(bitmap);
    return b;
}

// The decoded bitmap as the load made it before it had a pass of its own:
// FreeImage's flip and conversion to 32-bit B, G, R, A or 16-bit R, G, B, A.
loaded_bytes freeimage_reference(const QString& path, const fixture_file& file) {
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    bitmap_ptr decoded(
        kv::image_decode::decode_in_process(bytes.constData(), std::size_t(bytes.size()), file.format, file.flags));
    EXPECT_TRUE(decoded) << file.name;
    if (!decoded) return {};
    EXPECT_TRUE(FreeImage_FlipVertical(decoded.get()));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(decoded.get());
    if (type == FIT_BITMAP && FreeImage_GetBPP(decoded.get()) == 32) return bytes_of(decoded.get());
    bitmap_ptr working(type == FIT_BITMAP ? FreeImage_ConvertTo32Bits(decoded.get())
                                          : FreeImage_ConvertToRGBA16(decoded.get()));
    return bytes_of(working.get());
}

void expect_same(const loaded_bytes& a, const loaded_bytes& b, const std::string& what) {
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    ASSERT_EQ(a.bytes_per_pixel, b.bytes_per_pixel) << what;
    EXPECT_EQ(a.pitch, b.pitch) << what;
    // One message for the first differing byte, not millions.
    const auto first = std::mismatch(a.pixels.begin(), a.pixels.end(), b.pixels.begin());
    EXPECT_TRUE(first.first == a.pixels.end()) << what << ": pixel byte " << (first.first - a.pixels.begin());
}

// Pixels of the reference turned or mirrored by the orientation code.
loaded_bytes oriented(const loaded_bytes& s, int code) {
    if (code < 2 || code > 8) return s;
    loaded_bytes t = s;
    const bool turns = code >= 5;
    t.width = turns ? s.height : s.width;
    t.height = turns ? s.width : s.height;
    const int n = s.bytes_per_pixel;
    t.pitch = (int64_t(t.width) * n + 3) / 4 * 4;
    for (int Y = 0; Y < t.height; ++Y)
        for (int X = 0; X < t.width; ++X) {
            int x = X, y = Y;
            switch (code) {
                case 2:
                    x = s.width - 1 - X;
                    break;
                case 3:
                    x = s.width - 1 - X;
                    y = s.height - 1 - Y;
                    break;
                case 4:
                    y = s.height - 1 - Y;
                    break;
                case 5:
                    x = Y;
                    y = X;
                    break;
                case 6:
                    x = s.width - 1 - Y;
                    y = X;
                    break;
                case 7:
                    x = s.width - 1 - Y;
                    y = s.height - 1 - X;
                    break;
                default:
                    x = Y;
                    y = s.height - 1 - X;
                    break;
            }
            std::memcpy(&t.pixels[(std::size_t(Y) * t.width + X) * n], &s.pixels[(std::size_t(y) * s.width + x) * n],
                        std::size_t(n));
        }
    return t;
}

// Runs `load(what)` on each way: decoding in this process and in the helper,
// on 1, 3 and 8 workers.
template <typename Load>
void for_each_way(const fixture_file& file, Load&& load) {
    for (bool isolated : {false, true})
        for (int workers : {1, 3, 8}) {
            kv::image_decode::set_isolated(isolated);
            image_op_test::worker_count_override override_workers(workers);
            load(file.name + (isolated ? " in the helper" : " in process") + " on " + std::to_string(workers) +
                 " workers");
        }
}

class ImageLoadIdentity : public exiftool_test::fixture {
protected:
    void SetUp() override { kv::image_freeimage::init(); }
    void TearDown() override { kv::image_decode::set_isolated(true); }

    // Small files, and files whose working form needs mapped memory (a
    // 48-bit one beyond a huge page); sizes not multiples of the turn's
    // tiles or of the workers.
    std::vector<fixture_file> write_fixtures() {
        const auto rgb = [](int x, int y, int c) { return (x * 7 + y * 3 + c * 50 + (x * y) % 13) % 256; };
        const auto wide = [](int x, int y, int c) { return (x * 300 + y * 170 + c * 9001 + (x ^ y) * 5) % 65536; };
        bitmap_ptr small(make_bitmap(FIT_BITMAP, 37, 23, 24, rgb));
        bitmap_ptr large(make_bitmap(FIT_BITMAP, 613, 459, 24, rgb));
        bitmap_ptr small_wide(make_bitmap(FIT_RGB16, 19, 11, 0, wide));
        bitmap_ptr large_wide(make_bitmap(FIT_RGB16, 531, 517, 0, wide));
        bitmap_ptr alpha(make_bitmap(FIT_BITMAP, 611, 450, 32, rgb));
        bitmap_ptr grey(make_bitmap(FIT_BITMAP, 9, 5, 8, rgb));
        FreeImage_SetDotsPerMeterX(large.get(), 11811);
        FreeImage_SetDotsPerMeterY(large.get(), 5905);
        save_bitmap(small.get(), FIF_JPEG, dir.file("small.jpg"), JPEG_QUALITYGOOD);
        save_bitmap(large.get(), FIF_JPEG, dir.file("large.jpg"), JPEG_QUALITYGOOD);
        save_bitmap(large.get(), FIF_TIFF, dir.file("large.tif"));
        save_bitmap(large.get(), FIF_PNG, dir.file("large.png"));
        save_bitmap(small_wide.get(), FIF_TIFF, dir.file("small_wide.tif"));
        save_bitmap(large_wide.get(), FIF_TIFF, dir.file("large_wide.tif"));
        save_bitmap(alpha.get(), FIF_PNG, dir.file("alpha.png"));
        save_bitmap(grey.get(), FIF_PNG, dir.file("grey.png"));
        dng_test::dng_file dng;
        dng.width = 400;
        dng.height = 330;
        dng.orientation = 6;
        dng.paint([](int x, int y) { return dng_test::rgb{x / 600.0, y / 480.0, 0.3}; });
        QFile out(dir.file("camera.dng"));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string bytes = dng.bytes();
        out.write(bytes.data(), qint64(bytes.size()));
        out.close();
        return {{"small.jpg", FIF_JPEG, JPEG_ACCURATE},
                {"large.jpg", FIF_JPEG, JPEG_ACCURATE},
                {"large.tif", FIF_TIFF, 0},
                {"large.png", FIF_PNG, 0},
                {"small_wide.tif", FIF_TIFF, 0},
                {"large_wide.tif", FIF_TIFF, 0},
                {"alpha.png", FIF_PNG, 0},
                {"grey.png", FIF_PNG, 0},
                {"camera.dng", FIF_RAW, kv::RAW_FBDD_FULL | kv::RAW_DENOISE_150}};
    }
};

TEST_F(ImageLoadIdentity, TheContainerLoadIsFreeImagesFlipAndConversionOnEveryWay) {
    for (const fixture_file& file : write_fixtures()) {
        const QString path = dir.file(QString::fromStdString(file.name));
        const loaded_bytes reference = freeimage_reference(path, file);
        loaded_bytes first_way;
        bool have_first = false;
        for_each_way(file, [&](const std::string& what) {
            kv::image_freeimage image;
            test_support::capture_stdout([&] { image.load(path, {}); });
            ASSERT_TRUE(image) << what;
            loaded_bytes got = bytes_of(image);
            expect_same(got, reference, what);
            if (!have_first) {
                first_way = got;
                have_first = true;
            }
            EXPECT_EQ(got.profile, first_way.profile) << what;
            EXPECT_FALSE(got.profile.empty()) << what;
        });
    }
}

// The container shows its resolution only in the files it writes.
TEST_F(ImageLoadIdentity, TheResolutionComesAlongAsFreeImageConvertsIt) {
    write_fixtures();
    for (const char* name : {"large.tif", "large.png"}) {
        const QString path = dir.file(name);
        const loaded_bytes reference = freeimage_reference(path, {name, name[6] == 't' ? FIF_TIFF : FIF_PNG, 0});
        kv::image_decode::set_isolated(false);
        kv::image_freeimage image;
        test_support::capture_stdout([&] { image.load(path, {}); });
        ASSERT_TRUE(image) << name;
        const QString written = dir.file(QString("written_") + name);
        ASSERT_TRUE(image.save(written, 100, kv::save_libraries::freeimage)) << name;
        const bitmap_ptr back = image_file_test::read_bitmap(written);
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(FreeImage_GetDotsPerMeterX(back.get()), reference.dots_x) << name;
        EXPECT_EQ(FreeImage_GetDotsPerMeterY(back.get()), reference.dots_y) << name;
        EXPECT_EQ(reference.dots_x, 11811u) << name << ": the fixture keeps its resolution";
    }
}

TEST_F(ImageLoadIdentity, TheWholeLoadIsTheSameOnEveryWayAndTurnedAsTheTagSays) {
    const std::vector<fixture_file> files = write_fixtures();
    ASSERT_TRUE(kv::exiftool::write_tags(dir.file("large.jpg"), {{"Orientation", "Rotate 90 CW"}}));
    ASSERT_TRUE(
        kv::exiftool::write_tags(dir.file("small.jpg"), {{"Orientation", "Mirror horizontal and rotate 270 CW"}}));
    for (const fixture_file& file : files) {
        const QString path = dir.file(QString::fromStdString(file.name));
        loaded_bytes first_way;
        kv::exif_tag_map first_tags;
        bool have_first = false;
        for_each_way(file, [&](const std::string& what) {
            image_op_test::bitmap image;
            bool loaded = false;
            test_support::capture_stdout([&] { loaded = image.load(path, false, false, true); });
            ASSERT_TRUE(loaded) << what;
            loaded_bytes got = bytes_of(image.image);
            // Reading the file changes its access time.
            for (const char* key : {"FileAccessDate", "FileInodeChangeDate"}) image.tags.erase(key);
            if (!have_first) {
                first_way = got;
                first_tags = image.tags;
                have_first = true;
                // Camera RAW pixels also take the RAW corrections; the
                // others are the decoded pixels turned by the tag.
                if (file.format != FIF_RAW) {
                    const int code =
                        file.format == FIF_TIFF ? 0 : kv::orientation_code_from_tag(image.tags["Orientation"]);
                    expect_same(got, oriented(freeimage_reference(path, file), code), what);
                }
            }
            expect_same(got, first_way, what);
            EXPECT_EQ(got.profile, first_way.profile) << what;
            EXPECT_EQ(image.tags, first_tags) << what;
        });
        if (file.name == "large.jpg" || file.name == "camera.dng") {
            EXPECT_EQ(first_way.width, file.name == "large.jpg" ? 459 : 330) << file.name << " is turned";
        }
    }
}

}  // namespace

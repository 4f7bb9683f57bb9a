// Loading and saving through kv::image_unified with the real ExifTool (the
// one the build found), except where a stand-in must fail.
#include "kv/exiftool.h"
#include "kv/image_unified.h"

#include "dng_writer.h"
#include "exiftool_fixture.h"
#include "icc_fixtures.h"
#include "image_file_fixtures.h"
#include "image_op_fixtures.h"
#include "test_support.h"
#include "tiff_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using image_file_test::bitmap_ptr;
using image_file_test::make_bitmap;
using image_file_test::save_bitmap;
using image_op_test::bitmap;
using image_op_test::pixel_at;
using image_op_test::visible_bytes;
using kv::save_libraries;
using test_support::capture_stderr;
using test_support::capture_stdout;

class ImageUnifiedFiles : public exiftool_test::fixture {
protected:
    // The loaders talk on standard output; the tests listen where it matters.
    template <typename Impl>
    bool load(kv::image_unified<Impl>& image, const QString& path, bool pixels_only = false, bool orientation = true) {
        bool loaded = false;
        said = capture_stdout([&] { loaded = image.load(path, pixels_only, false, orientation); });
        return loaded;
    }
    // A 24-bit PNG (or another format) of w x h pixels: blue 10 * x + 1,
    // green 10 * y + 2, red 100.
    QString write_image(const QString& name, int w = 6, int h = 4, FREE_IMAGE_FORMAT format = FIF_PNG) {
        bitmap_ptr source = make_bitmap(FIT_BITMAP, w, h, 24, [](int x, int y, int c) {
            return c == 0 ? 10 * x + 1 : c == 1 ? 10 * y + 2 : 100;
        });
        save_bitmap(source.get(), format, dir.file(name), format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0);
        return dir.file(name);
    }
    bool write_tags(const QString& path, const kv::exif_tag_map& tags) { return kv::exiftool::write_tags(path, tags); }
    std::string said;
};

std::vector<unsigned char> bgra(int x, int y) {
    return {static_cast<unsigned char>(10 * x + 1), static_cast<unsigned char>(10 * y + 2), 100, 255};
}

// The flags follow the lower-cased suffix on every full load; only camera
// RAW names get the corrections, also after a RAW file in the same object.
TEST_F(ImageUnifiedFiles, TheSuffixSetsTheFlags) {
    struct row {
        const char* name;
        bool jpeg, tiff, raw;
    };
    const row rows[] = {
        {"shot.CR2", false, false, true},        {"photo.JPG", true, false, false}, {"scene.hdr", false, false, true},
        {"photo.jpeg.png", false, false, false}, {"x.TIFF", false, true, false},    {"x.tif", false, true, false},
        {"shot.srw", false, false, false},       {"a.jpeg", true, false, false},    {"a.nef", false, false, true},
    };
    bitmap image;
    for (const row& r : rows) {
        // PNG content under every name: the signature decides the decoder.
        const QString path = write_image(r.name);
        ASSERT_TRUE(load(image, path)) << r.name;
        EXPECT_EQ(image.loaded_from_jpeg, r.jpeg) << r.name;
        EXPECT_EQ(image.loaded_from_tiff, r.tiff) << r.name;
        EXPECT_EQ(image.loaded_from_raw, r.raw) << r.name;
        // A file without orientation: the key is there, empty.
        ASSERT_EQ(image.tags.count("Orientation"), 1u) << r.name;
        EXPECT_EQ(image.tags["Orientation"], "") << r.name;
        EXPECT_EQ(image.tags["FileName"], QString(r.name));
        // Gamma and black and white points change the pixels of RAW names only.
        EXPECT_EQ(pixel_at(image, 2, 1) == bgra(2, 1), !r.raw) << r.name;
    }
}

TEST_F(ImageUnifiedFiles, ThePixelsOnlyKeepTagsAndFlags) {
    bitmap image;
    ASSERT_TRUE(load(image, write_image("first.jpg", 6, 4, FIF_JPEG)));
    ASSERT_TRUE(write_tags(write_image("second.png", 3, 2), {{"Artist", "Someone"}}));
    const kv::exif_tag_map tags = image.tags;
    ASSERT_TRUE(load(image, dir.file("second.png"), true));
    EXPECT_EQ(image.image.width(), 3);
    EXPECT_EQ(image.tags, tags);
    EXPECT_TRUE(image.loaded_from_jpeg);
    EXPECT_FALSE(image.loaded_from_raw);
    EXPECT_EQ(pixel_at(image, 2, 1), bgra(2, 1));

    // A 1-bit file loads no pixels.
    bitmap_ptr mono = make_bitmap(FIT_BITMAP, 8, 2, 1, [](int x, int, int) { return x % 2; });
    save_bitmap(mono.get(), FIF_PNG, dir.file("mono.png"));
    std::string complaint;
    complaint = capture_stderr([&] { EXPECT_FALSE(load(image, dir.file("mono.png"))); });
    EXPECT_EQ(complaint, "Can't load " + dir.std_file("mono.png") + ". Unsupported bits per pixel 0\n");
}

// A Qt resource loads its pixels alone, without ExifTool.
TEST_F(ImageUnifiedFiles, AResourceLoadsWithoutExiftool) {
    const auto fake = exiftool_test::install_fake_exiftool(dir, R"(    print "-Artist=Nobody\n{ready$n}\n";)");
    const QString resource = ":/qt-project.org/styles/commonstyle/images/up-16.png";
    bitmap image;
    image.tags = {{"Artist", "Someone"}};
    image.loaded_from_tiff = true;
    ASSERT_TRUE(load(image, resource));
    EXPECT_EQ(image.image.width(), 16);
    EXPECT_EQ(image.tags, (kv::exif_tag_map{{"Artist", "Someone"}}));
    EXPECT_TRUE(image.loaded_from_tiff);
    image_op_test::simple4 plain;
    ASSERT_TRUE(load(plain, resource));
    EXPECT_EQ(plain.image.width(), 16);
    EXPECT_TRUE(fake.received().isEmpty());
}

// "Rotate 90 CW" turns the image a quarter clockwise: the bottom left pixel
// becomes the top left one.
TEST_F(ImageUnifiedFiles, TheOrientationTagTurnsTheImageUpright) {
    const QString png = write_image("turned.png", 6, 4);
    ASSERT_TRUE(write_tags(png, {{"Orientation", "Rotate 90 CW"}}));
    const QString tiff = write_image("turned.tif", 6, 4, FIF_TIFF);
    ASSERT_TRUE(write_tags(tiff, {{"Orientation", "Rotate 90 CW"}}));

    bitmap image;
    ASSERT_TRUE(load(image, png));
    EXPECT_EQ(image.tags["Orientation"], "Rotate 90 CW");
    ASSERT_EQ(image.image.width(), 4);
    ASSERT_EQ(image.image.height(), 6);
    EXPECT_EQ(pixel_at(image, 0, 0), bgra(0, 3));
    EXPECT_EQ(pixel_at(image, 3, 5), bgra(5, 0));
    // Without the correction, and for TIFF files in Qt's containers, nothing turns.
    ASSERT_TRUE(load(image, png, false, false));
    EXPECT_EQ(image.image.width(), 6);
    ASSERT_TRUE(load(image, tiff));
    EXPECT_EQ(image.image.width(), 4);
    image_op_test::crossbreed qt_image;
    ASSERT_TRUE(load(qt_image, png));
    EXPECT_EQ(qt_image.image.width(), 4);
    // Qt reads TIFF only with its image format plug-ins.
    const bool qt_reads_tiff = load(qt_image, tiff);
    EXPECT_TRUE(qt_image.loaded_from_tiff);
    if (qt_reads_tiff) {
        EXPECT_EQ(qt_image.image.width(), 6);
    }
}

// A JPEG without profile that EXIF tags as Adobe RGB loads as Adobe RGB.
TEST_F(ImageUnifiedFiles, TheExifColourSpaceReachesTheProfile) {
    const QString path = write_image("adobe.jpg", 6, 4, FIF_JPEG);
    ASSERT_TRUE(write_tags(path, {{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R03"}}));
    bitmap image;
    ASSERT_TRUE(load(image, path));
    EXPECT_EQ(image.tags["InteropIndex"], "R03 - DCF option file (Adobe RGB)");
    EXPECT_EQ(said, path.toStdString() + " has no embedded ICC profile. Trying EXIF... AdobeRGB profile detected\n");
    EXPECT_EQ(icc_fixtures::attached_bytes(image.image), image_file_test::adobe_rgb_profile_bytes());
    EXPECT_NE(image.image.get_icc_profile_transform(), nullptr);
}

// A portrait camera RAW file (Orientation 6, "Rotate 90 CW") comes out
// upright, turned once, at 16 bits per channel, after the RAW corrections.
TEST_F(ImageUnifiedFiles, APortraitRawFileLoadsUprightOnce) {
    dng_test::dng_file dng;
    dng.orientation = 6;
    // Sensor halves: red on the left, blue on the right.
    dng.paint([](int x, int) { return x < 32 ? dng_test::rgb{0.4, 0.05, 0.05} : dng_test::rgb{0.05, 0.05, 0.5}; });
    test_support::write_file(dir.std_file("portrait.dng"), dng.bytes());
    bitmap image;
    ASSERT_TRUE(load(image, dir.file("portrait.dng")));
    EXPECT_TRUE(image.loaded_from_raw);
    EXPECT_EQ(image.tags["Orientation"], "Rotate 90 CW");
    ASSERT_EQ(image.image.bytes_per_pixel(), 8);
    ASSERT_EQ(image.image.width(), 48);
    ASSERT_EQ(image.image.height(), 64);
    // The sensor's left half is now the top half.
    const auto* top = reinterpret_cast<const uint16_t*>(image.image.data_row(10)) + 4 * 24;
    const auto* bottom = reinterpret_cast<const uint16_t*>(image.image.data_row(54)) + 4 * 24;
    EXPECT_GT(top[0], 2 * top[2]);
    EXPECT_GT(bottom[2], 2 * bottom[0]);
}

// Writing after the pixels: the tags (when copied) with orientation 1 and
// the new size.
TEST_F(ImageUnifiedFiles, SavingWritesTheTagsIntoTheNewFile) {
    const QString source = write_image("source.jpg", 6, 4, FIF_JPEG);
    ASSERT_TRUE(write_tags(source, {{"Artist", "Huvola Tester"}, {"Orientation", "Rotate 90 CW"}}));
    bitmap image;
    ASSERT_TRUE(load(image, source));
    ASSERT_EQ(image.image.width(), 4);

    kv::tag_write_result result = kv::tag_write_result::failed;
    const QString out = dir.file("graded.jpg");
    ASSERT_TRUE(image.save(out, "", 95, save_libraries::freeimage, true, true, false, &result));
    EXPECT_EQ(result, kv::tag_write_result::written);
    kv::exif_tag_map written = kv::exiftool::read_tags(out, false, false);
    EXPECT_EQ(written["Orientation"], "Horizontal (normal)");
    EXPECT_EQ(written["ExifImageWidth"], "4");
    EXPECT_EQ(written["ExifImageHeight"], "6");
    EXPECT_EQ(written["Artist"], "Huvola Tester");
    EXPECT_EQ(written["ImageWidth"], "4");

    // Without copying, only the size and the orientation; the image's tags
    // stay as they were.
    const QString bare = dir.file("bare.png");
    ASSERT_TRUE(image.save(bare, "", -1, save_libraries::freeimage, false, true, false, &result));
    EXPECT_EQ(result, kv::tag_write_result::written);
    written = kv::exiftool::read_tags(bare, false, false);
    EXPECT_EQ(written.count("Artist"), 0u);
    EXPECT_EQ(written["ExifImageHeight"], "6");
    EXPECT_EQ(image.tags["Orientation"], "Rotate 90 CW");
}

// A TIFF saved with the tags of a camera's JPEG reads in libtiff (and so in
// the readers built on it) without a warning: the EXIF image size used to be
// written as SHORT, which libtiff refuses and drops. The size and every
// copied tag are there.
TEST_F(ImageUnifiedFiles, ASavedTiffReadsInLibtiffWithoutAWarning) {
    const QString source = write_image("camera.jpg", 6, 4, FIF_JPEG);
    const kv::exif_tag_map camera = {{"Make", "Kestrova"},
                                     {"Model", "K 1"},
                                     {"ExposureTime", "1/250"},
                                     {"FNumber", "5.6"},
                                     {"ISO", "400"},
                                     {"DateTimeOriginal", "2024:05:01 10:20:30"},
                                     {"FocalLength", "35"},
                                     {"LensModel", "35mm F1.8"},
                                     {"ExposureProgram", "Manual"},
                                     {"ExposureCompensation", "-1/3"},
                                     {"MeteringMode", "Spot"},
                                     {"Flash", "No Flash"},
                                     {"WhiteBalance", "Auto"},
                                     {"Artist", "Huvola Tester"},
                                     {"Copyright", "CC BY"},
                                     {"Orientation", "Rotate 90 CW"}};
    ASSERT_TRUE(write_tags(source, camera));
    bitmap image;
    ASSERT_TRUE(load(image, source));
    kv::tag_write_result result = kv::tag_write_result::failed;
    const QString out = dir.file("graded.tif");
    ASSERT_TRUE(image.save(out, "", -1, save_libraries::freeimage, true, true, false, &result));
    EXPECT_EQ(result, kv::tag_write_result::written);

    const tiff_reader::result read = tiff_reader::read(out);
    ASSERT_TRUE(read.opened);
    std::string messages;
    for (const std::string& m : read.messages) messages += m + "\n";
    EXPECT_TRUE(read.messages.empty()) << messages;
    ASSERT_TRUE(read.has_exif);
    EXPECT_EQ(read.pixel_x, 4u);
    EXPECT_EQ(read.pixel_y, 6u);

    kv::exif_tag_map written = kv::exiftool::read_tags(out, false, false);
    EXPECT_EQ(written["ExifImageWidth"], "4");
    EXPECT_EQ(written["ExifImageHeight"], "6");
    EXPECT_EQ(written["Orientation"], "Horizontal (normal)");
    for (const auto& tag : camera) {
        if (tag.first == "Orientation") continue;
        ASSERT_FALSE(image.tags[tag.first].isEmpty()) << tag.first.toStdString();
        EXPECT_EQ(written[tag.first], image.tags[tag.first]) << tag.first.toStdString();
    }
}

// ExifTool overwrites in place and keeps no backup: a file named like the
// output with "_original" is the user's and stays.
TEST_F(ImageUnifiedFiles, SavingKeepsTheUsersOriginalFile) {
    bitmap image;
    ASSERT_TRUE(load(image, write_image("in.png")));
    test_support::write_file(dir.std_file("x.jpg_original"), "the user's file");
    ASSERT_TRUE(image.save(dir.file("x.jpg"), "", 90, save_libraries::freeimage, true, true, false));
    ASSERT_TRUE(image.save(dir.file("x.jpg"), "", 90, save_libraries::freeimage, true, true, true));
    EXPECT_EQ(test_support::read_file(dir.std_file("x.jpg_original")), "the user's file");
}

TEST_F(ImageUnifiedFiles, AFolderThatTakesNoFileFailsTheSave) {
    bitmap image;
    ASSERT_TRUE(load(image, write_image("in.png")));
    test_support::write_file(dir.std_file("plain"), "not a folder");
    EXPECT_FALSE(image.save(dir.file("plain/out.jpg"), "", 90, save_libraries::freeimage, true, true, false));
    EXPECT_FALSE(image.save(dir.file("missing/out.jpg"), "", 90, save_libraries::freeimage, true, true, false));
    if (::geteuid() != 0) {
        const QString locked = dir.file("locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        EXPECT_FALSE(image.save(locked + "/out.jpg", "", 90, save_libraries::freeimage, true, true, false));
        EXPECT_TRUE(image_file_test::folder_entries(locked).empty());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
    EXPECT_EQ(image_file_test::folder_entries(dir.path()), (std::vector<std::string>{"in.png", "plain"}));

    // An empty image writes nothing.
    kv::tag_write_result result = kv::tag_write_result::written;
    EXPECT_FALSE(bitmap().save(dir.file("empty.png"), "", -1, save_libraries::freeimage, true, true, false, &result));
    EXPECT_EQ(result, kv::tag_write_result::skipped);
    EXPECT_EQ(image_file_test::folder_entries(dir.path()), (std::vector<std::string>{"in.png", "plain"}));
}

// ExifTool's failure is reported, while the image counts as saved.
TEST_F(ImageUnifiedFiles, AFailedTagWriteIsReported) {
    bitmap image = image_op_test::bitmap_pattern(5, 3, 4);
    const auto fake = exiftool_test::install_fake_exiftool(
        dir, R"(    print "    0 image files updated\n    1 files weren't updated due to errors\n{ready$n}\n";)");
    kv::tag_write_result result = kv::tag_write_result::written;
    const QString out = dir.file("out.png");
    std::string complaint;
    complaint = capture_stderr(
        [&] { EXPECT_TRUE(image.save(out, "", -1, save_libraries::freeimage, true, true, false, &result)); });
    EXPECT_EQ(result, kv::tag_write_result::failed);
    EXPECT_NE(complaint.find("Saved " + out.toStdString() + ", but writing its metadata failed.\n"), std::string::npos);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(fake.received().contains("-Orientation#=1"));

    // Skipped tags never reach ExifTool.
    const QByteArray before = fake.received();
    EXPECT_TRUE(image.save(dir.file("quiet.png"), "", -1, save_libraries::freeimage, true, true, true, &result));
    EXPECT_EQ(result, kv::tag_write_result::skipped);
    EXPECT_EQ(fake.received(), before);
}

// ExifTool cannot write tags into BMP and Targa files: saving one does not
// ask it and reports the tags as skipped, whatever the case of the name. The
// format actually written decides: FreeImage's writer goes by the name alone,
// Qt's by the format text when there is one. Every other format still asks,
// and still reports ExifTool's failure.
TEST_F(ImageUnifiedFiles, FormatsThatHoldNoTagsAreNotGivenToExiftool) {
    const auto fake = exiftool_test::install_fake_exiftool(
        dir, R"(    print "    0 image files updated\n    1 files weren't updated due to errors\n{ready$n}\n";)");
    const bitmap freeimage = image_op_test::bitmap_pattern(5, 3, 4);
    const image_op_test::crossbreed qt = image_op_test::crossbreed_pattern(5, 3, QImage::Format_ARGB32);
    struct row {
        const char* name;
        const char* format;
        bool through_qt;
        FREE_IMAGE_FORMAT written;
        bool asks;
    };
    const row rows[] = {
        {"a.bmp", "", false, FIF_BMP, false},     {"b.BMP", "", false, FIF_BMP, false},
        {"c.tga", "", false, FIF_TARGA, false},   {"d.Tga", "", false, FIF_TARGA, false},
        {"e.tagra", "", false, FIF_TARGA, false}, {"f.TAGRA", "", false, FIF_TARGA, false},
        {"g.png", "BMP", false, FIF_PNG, true},   {"h.png", "", false, FIF_PNG, true},
        {"i.JPG", "", false, FIF_JPEG, true},     {"j.tif", "", false, FIF_TIFF, true},
        {"k.img", "bmp", true, FIF_BMP, false},   {"l.bmp", "PNG", true, FIF_PNG, true},
        {"m.BMP", "", true, FIF_BMP, false},      {"n.png", "", true, FIF_PNG, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.file(r.name);
        const QByteArray before = fake.received();
        kv::tag_write_result result = kv::tag_write_result::written;
        bool saved = false;
        const std::string complaint = capture_stderr([&] {
            saved = r.through_qt
                        ? qt.save(path, r.format, -1, save_libraries::freeimage, true, true, false, &result)
                        : freeimage.save(path, r.format, -1, save_libraries::freeimage, true, true, false, &result);
        });
        ASSERT_TRUE(saved);
        EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(path).constData(), 0), r.written);
        EXPECT_EQ(fake.received() != before, r.asks);
        EXPECT_EQ(result, r.asks ? kv::tag_write_result::failed : kv::tag_write_result::skipped);
        EXPECT_EQ(complaint.find("writing its metadata failed") != std::string::npos, r.asks) << complaint;
    }
}

// An ExifTool that stops halfway through the file gives no answer: what it
// left is not kept, the pixels are written again without tags, and the save
// counts as done with its tags failed.
TEST_F(ImageUnifiedFiles, AnExiftoolThatStopsMidWriteLeavesAWholeFile) {
    const bitmap image = image_op_test::bitmap_pattern(40, 30, 4);
    const auto fake = exiftool_test::install_fake_exiftool(dir, R"(    my ($file) = grep { m{^/} } @lines;
    open(my $f, '+<', $file) or die "cannot open $file: $!";
    truncate($f, 20);
    close($f);
    exit 1;)");
    test_support::write_file(dir.std_file("out.png"), "the old file");
    kv::tag_write_result result = kv::tag_write_result::written;
    bool saved = false;
    const std::string complaint = capture_stderr([&] {
        saved = image.save(dir.file("out.png"), "", -1, save_libraries::freeimage, true, true, false, &result);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(result, kv::tag_write_result::failed);
    EXPECT_NE(complaint.find("but writing its metadata failed"), std::string::npos);
    ASSERT_TRUE(fake.received().contains("-Orientation#=1"));
    bitmap back;
    ASSERT_TRUE(load(back, dir.file("out.png"), true));
    EXPECT_EQ(visible_bytes(back), visible_bytes(image));
    EXPECT_EQ(image_file_test::folder_entries(dir.path()),
              (std::vector<std::string>{QFileInfo(fake.script).fileName().toStdString(),
                                        QFileInfo(fake.log).fileName().toStdString(), "out.png"}));
}

// Qt's containers write through Qt: one-channel images as 8-bit greys,
// three channels as RGB, four as ARGB; each reads back the same.
TEST_F(ImageUnifiedFiles, QtContainersSaveAndLoadTheirPixels) {
    bitmap_ptr file;
    auto check = [&](auto image, const char* name, unsigned bits) {
        using image_type = decltype(image);
        const QString path = dir.file(name);
        ASSERT_TRUE(image.save(path, "", -1, save_libraries::freeimage, false, true, true)) << name;
        file = image_file_test::read_bitmap(path);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(FreeImage_GetBPP(file.get()), bits) << name;
        image_type loaded;
        ASSERT_TRUE(load(loaded, path)) << name;
        EXPECT_EQ(visible_bytes(loaded), visible_bytes(image)) << name;
    };
    check(image_op_test::pattern<image_op_test::simple1>(7, 3), "grey.png", 8);
    ASSERT_TRUE(file);
    ASSERT_EQ(FreeImage_GetColorsUsed(file.get()), 256u);
    EXPECT_EQ(FreeImage_GetPalette(file.get())[77].rgbGreen, 77);
    EXPECT_EQ(FreeImage_GetPalette(file.get())[77].rgbRed, 77);
    check(image_op_test::pattern<image_op_test::simple3>(7, 3), "rgb.png", 24);
    auto opaque = image_op_test::pattern<image_op_test::simple4>(7, 3);
    for (int i = 0; i < 21; ++i) opaque.image.data()[4 * i + 3] = 255;
    check(opaque, "argb.png", 32);
    check(image_op_test::crossbreed_pattern(7, 3, QImage::Format_ARGB32), "cross.png", 32);

    // The format name wins over the suffix.
    ASSERT_TRUE(opaque.save(dir.file("named.img"), "PNG", -1, save_libraries::freeimage, false, true, true));
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(dir.file("named.img")).constData(), 0), FIF_PNG);
    EXPECT_FALSE(
        image_op_test::simple1().save(dir.file("none.png"), "", -1, save_libraries::freeimage, false, true, true));
}

}  // namespace

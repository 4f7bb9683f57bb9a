#include "kv/image_file_formats.h"
#include "kv/qstring_ostream.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(RawFilePatterns, FortyTwoPatternsDecideBySuffix) {
    const QStringList& patterns = kv::raw_file_patterns();
    ASSERT_EQ(patterns.size(), 42);
    EXPECT_EQ(patterns.front(), "*.3fr");
    EXPECT_EQ(patterns.back(), "*.x3f");
    EXPECT_EQ(&patterns, &kv::raw_file_patterns());

    struct row {
        const char* path;
        bool raw;
    };
    const row rows[] = {
        {"shot.CR2", true}, {"/a/b/scene.hdr", true},     {"x.dng", true},      {"x.cine", true},
        {"x.ia", true},     {"shot.srw", false},          {"shot.rwl", false},  {"photo.jpg", false},
        {"raw", false},     {"dir.nef/photo.png", false}, {"a.nef.png", false}, {"a.png.NEF", true},
    };
    for (const row& r : rows) EXPECT_EQ(kv::is_camera_raw_file(r.path), r.raw) << r.path;
}

TEST(OrientationTag, TextsGiveTheirCodesInTableOrder) {
    struct row {
        const char* value;
        int code;
    };
    const row rows[] = {
        {"Horizontal (normal)", 0},
        {"", 0},
        {"Rotate 180", 3},
        {"Mirror vertical", 4},
        {"Mirror horizontal and rotate 270 CW", 5},
        {"Rotate 270 CW", 6},
        {"Mirror horizontal and rotate 90 CW", 7},
        {"Rotate 90 CW", 8},
        {"Mirror horizontal", 2},
        // Compared case-sensitively.
        {"rotate 90 cw", 0},
        {"Unknown (0)", 0},
    };
    for (const row& r : rows) EXPECT_EQ(kv::orientation_code_from_tag(r.value), r.code) << r.value;
}

TEST(FreeImageSaveFlags, OneQualityNumberPerFormat) {
    struct row {
        int format;
        int quality;
        int flags;
    };
    const row rows[] = {
        {FIF_JPEG, -1, 100 | JPEG_SUBSAMPLING_422},
        {FIF_JPEG, 95, 95 | JPEG_SUBSAMPLING_422},
        {FIF_JPEG, 150, 100 | JPEG_SUBSAMPLING_422},
        {FIF_JPEG, -5, 0 | JPEG_SUBSAMPLING_422},
        {FIF_PNG, -1, 1},
        {FIF_PNG, 5, PNG_Z_NO_COMPRESSION},
        {FIF_PNG, 10, 1},
        {FIF_PNG, 99, 9},
        {FIF_PNG, 150, 9},
        {FIF_PNG, 100, 9},
        {FIF_PNG, -7, PNG_Z_NO_COMPRESSION},
        {FIF_TIFF, -1, TIFF_LZW},
        {FIF_TIFF, 20, TIFF_LZW},
        {FIF_BMP, 80, 0},
        {FIF_TARGA, -1, 0},
        {FIF_UNKNOWN, 50, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(kv::freeimage_save_flags(r.format, r.quality), r.flags) << r.format << " at " << r.quality;
}

TEST(FreeImageGetFileType, SignatureFirstThenTheExtensionTable) {
    test_support::temp_dir dir;
    std::string said;
    // The signature is read at the lower-cased path: a PNG under another
    // name, in a folder whose path has no capitals.
    const QString lower = QDir::tempPath() + "/huvola-signature-" + QString::number(QCoreApplication::applicationPid());
    if (lower == lower.toLower() && QDir().mkpath(lower)) {
        const std::string png_signature("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        test_support::write_file((lower + "/image.jpg").toStdString(), png_signature);
        said = test_support::capture_stdout(
            [&] { EXPECT_EQ(kv::FreeImage_get_file_type(lower + "/IMAGE.JPG"), FIF_PNG); });
        EXPECT_EQ(said, "");
        QDir(lower).removeRecursively();
    }

    struct row {
        const char* name;
        int format;
    };
    const row rows[] = {{"missing.JPEG", FIF_JPEG}, {"x.tif", FIF_TIFF}, {"x.jfif", FIF_JPEG},
                        {"x.mj2", FIF_J2K + 1},     {"x.rgba", FIF_SGI}, {"x.raw", FIF_RAW},
                        {"x.wdp", FIF_JXR},         {"x.pct", FIF_PICT}, {"x.xyz", -1}};
    for (const row& r : rows) {
        said = test_support::capture_stdout(
            [&] { EXPECT_EQ(kv::FreeImage_get_file_type(dir.file(r.name)), r.format) << r.name; });
        const QString name = QString(r.name).toLower();
        EXPECT_EQ(said, "ending: " + name.mid(name.lastIndexOf('.') + 1).toStdString() + " (int)ret: -1 \n");
    }
    said = test_support::capture_stdout([&] { EXPECT_EQ(kv::FreeImage_get_file_type("noextension"), -1); });
    EXPECT_EQ(said, "ending: noextension (int)ret: -1 \n");
}

TEST(QStringStream, WritesUtf8BytesOnly) {
    std::ostringstream out;
    out << QString::fromUtf8("Bild-Ä.png") << '|' << QString();
    EXPECT_EQ(out.str(), "Bild-\xC3\x84.png|");
}

}  // namespace

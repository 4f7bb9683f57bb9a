/*
 * Tests the file-name rules of kv/image_file_formats: which suffixes count as camera RAW, EXIF
 * orientation texts, FreeImage save flags chosen from a quality number, the file-type lookup, and
 * the save dialog's format list. The file-type lookup tries the file's signature first and then a
 * table of extensions, and prints one line per call, so those tests capture stdout and compare it.
 * The last test checks that QString is streamed as UTF-8. The tests share no state beyond their
 * own temporary folders.
 */
#include "kv/image_file_formats.h"
#include "kv/qstring_ostream.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The list must match exactly, order included. The address check at the end shows every call
// returns the same list object.
TEST(RawFilePatterns, FortyTwoPatternsDecideBySuffix) {
    const QStringList& patterns = kv::raw_file_patterns();
    const QStringList expected = {"*.3fr", "*.arw", "*.bay", "*.bmq", "*.cap", "*.cine", "*.cr2", "*.crw", "*.cs1",
                                  "*.dc2", "*.dcr", "*.dng", "*.drf", "*.dsc", "*.erf",  "*.fff", "*.hdr", "*.ia",
                                  "*.iiq", "*.k25", "*.kc2", "*.kdc", "*.mdc", "*.mef",  "*.mos", "*.mrw", "*.nef",
                                  "*.nrw", "*.orf", "*.pef", "*.ptx", "*.pxn", "*.qtk",  "*.raf", "*.raw", "*.rdc",
                                  "*.rw2", "*.rwz", "*.sr2", "*.srf", "*.sti", "*.x3f"};
    ASSERT_EQ(patterns.size(), 42);
    EXPECT_EQ(patterns, expected);
    EXPECT_EQ(&patterns, &kv::raw_file_patterns());
    // Every pattern decides, whatever the case of the name.
    for (const QString& pattern : patterns) {
        // mid(1) drops the "*", so "*.cr2" becomes "/shots/a.cr2". The upper-case variant shows
        // the suffix is matched regardless of case.
        EXPECT_TRUE(kv::is_camera_raw_file("/shots/a" + pattern.mid(1))) << pattern.toStdString();
        EXPECT_TRUE(kv::is_camera_raw_file("/shots/a" + pattern.mid(1).toUpper())) << pattern.toStdString();
    }

    struct row {
        const char* path;
        bool raw;
    };
    // Only the last suffix of the file name counts. "a.nef.png" is not raw and "a.png.NEF" is, a
    // folder named "dir.nef" does not count, and suffixes missing from the list, such as srw and
    // rwl, are not raw.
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
    // Unknown texts and the empty string give 0, the same code as "Horizontal (normal)". "Mirror
    // horizontal" gives 2 even though it is listed last here.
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
    // JPEG clamps the quality into 0..100, and -1 counts as 100, always with 4:2:2 subsampling.
    // PNG has no compression at 5 and -7, level 1 at 10 and at -1, and level 9 from 99 upward.
    // TIFF always uses LZW. BMP, Targa and unknown formats get 0 whatever the quality.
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
    // Skipped when the temporary folder's path has capitals or the folder cannot be made, since
    // the lookup opens the lower-cased path.
    if (lower == lower.toLower() && QDir().mkpath(lower)) {
        // The length is given explicitly because the literal contains zero bytes, and building the
        // string from a plain char pointer would stop at the first one.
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
    // None of these files exist, so the signature probe fails and the extension table decides.
    // FIF_J2K + 1 is the table's row 31, which lists mj2, and ".xyz" is in no row.
    const row rows[] = {{"missing.JPEG", FIF_JPEG}, {"x.tif", FIF_TIFF}, {"x.jfif", FIF_JPEG},
                        {"x.mj2", FIF_J2K + 1},     {"x.rgba", FIF_SGI}, {"x.raw", FIF_RAW},
                        {"x.wdp", FIF_JXR},         {"x.pct", FIF_PICT}, {"x.xyz", -1}};
    for (const row& r : rows) {
        said = test_support::capture_stdout(
            [&] { EXPECT_EQ(kv::FreeImage_get_file_type(dir.file(r.name)), r.format) << r.name; });
        const QString name = QString(r.name).toLower();
        // Each miss prints the lower-cased text after the last dot and the probe's -1, even when
        // the table then finds a format. "missing.JPEG" prints "ending: jpeg".
        EXPECT_EQ(said, "ending: " + name.mid(name.lastIndexOf('.') + 1).toStdString() + " (int)ret: -1 \n");
    }
    // With no dot, lastIndexOf gives -1 and mid(0) is the whole name, so the printed ending is
    // "noextension".
    said = test_support::capture_stdout([&] { EXPECT_EQ(kv::FreeImage_get_file_type("noextension"), -1); });
    EXPECT_EQ(said, "ending: noextension (int)ret: -1 \n");
}

// The table the lookup falls back to, and every extension in it found
// through the lookup in either case.
TEST(FreeImageGetFileType, EveryExtensionOfTheTableGivesItsFormat) {
    // Format numbers 0 to 36, each with its comma-separated extensions in the table's own order.
    const std::map<int, std::string> expected = {
        {0, "bmp"},
        {1, "ico"},
        {2, "jpg,jpeg,jpe,jfif"},
        {3, "jng"},
        {4, "koala,koa"},
        {5, "lbm,iff"},
        {6, "mng"},
        {7, "pbm,pnm"},
        {8, "pbmraw"},
        {9, "pcd"},
        {10, "pcx"},
        {11, "pgm"},
        {12, "pgmraw"},
        {13, "png"},
        {14, "ppm"},
        {15, "ppmraw"},
        {16, "ras"},
        {17, "tga,icb,vda,vst"},
        {18, "tiff,tif"},
        {19, "wbmp"},
        {20, "psd"},
        {21, "cut"},
        {22, "xbm,bm"},
        {23, "xpm,pm"},
        {24, "dds"},
        {25, "gif"},
        {26, "hdr"},
        {27, "faxg3,g3"},
        {28, "sgi,bw,rgb,rgba"},
        {29, "exr"},
        {30, "j2k,j2c"},
        {31, "jp2,jpf,jpm,jpg2,jpx,jpc,mj2"},
        {32, "pfm"},
        {33, "pict,pic,pct"},
        {34, "raw"},
        {35, "webp"},
        {36, "jxr,hdp,wdp"},
    };
    std::map<int, std::string> table;
    for (const kv::freeimage_format_extensions& row : kv::freeimage_extension_table())
        EXPECT_TRUE(table.emplace(row.format, row.extensions).second) << "format " << row.format << " twice";
    EXPECT_EQ(table, expected);

    test_support::temp_dir dir;
    for (const kv::freeimage_format_extensions& row : kv::freeimage_extension_table())
        for (const QString& extension : QString::fromLatin1(row.extensions).split(','))
            for (const QString& name : {"x." + extension, "X." + extension.toUpper()}) {
                // Starting at -2, which the lookup's not-found value -1 cannot be mistaken for,
                // shows whether the lambda set the format at all.
                int format = -2;
                test_support::capture_stdout([&] { format = kv::FreeImage_get_file_type(dir.file(name)); });
                EXPECT_EQ(format, row.format) << name.toStdString();
            }
}

// The formats the save dialog offers: their names and patterns, the filter
// made of them, and the FreeImage format each pattern writes.
TEST(SaveFormats, FiveFormatsInTheDialogsOrder) {
    struct row {
        QString name;
        QStringList patterns;
        int written_as;
    };
    const std::vector<row> expected = {{"JPEG", {"*.jpg", "*.jpeg"}, FIF_JPEG},
                                       {"PNG", {"*.png"}, FIF_PNG},
                                       {"TIFF", {"*.tif", "*.tiff"}, FIF_TIFF},
                                       {"Bitmap", {"*.bmp"}, FIF_BMP},
                                       {"Tagra", {"*.tga", "*.tagra"}, FIF_TARGA}};
    const auto& formats = kv::freeimage_file_extensions::save_formats();
    ASSERT_EQ(formats.size(), expected.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(formats[i].name, expected[i].name);
        EXPECT_EQ(formats[i].patterns, expected[i].patterns);
        for (const QString& pattern : formats[i].patterns) {
            // Both the pattern's own case and its upper-case form must give the format, for
            // example "/out/a.tiff" and "/out/A.TIFF".
            EXPECT_EQ(kv::freeimage_save_format("/out/a" + pattern.mid(1)), expected[i].written_as);
            EXPECT_EQ(kv::freeimage_save_format("/out/A" + pattern.mid(1).toUpper()), expected[i].written_as);
        }
    }
    // Filters are joined by ";;", each a name followed by its patterns separated by spaces in
    // parentheses. Passing false leaves out only PNG.
    EXPECT_EQ(kv::freeimage_file_extensions::save_filter_normal(true),
              "JPEG(*.jpg *.jpeg);;PNG(*.png);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
    EXPECT_EQ(kv::freeimage_file_extensions::save_filter_normal(false),
              "JPEG(*.jpg *.jpeg);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
}

TEST(QStringStream, WritesUtf8BytesOnly) {
    std::ostringstream out;
    // An empty QString adds nothing, so the text ends at the "|".
    out << QString::fromUtf8("Bild-Ä.png") << '|' << QString();
    // Ä is written as its two UTF-8 bytes, C3 84.
    EXPECT_EQ(out.str(), "Bild-\xC3\x84.png|");
}

}  // namespace

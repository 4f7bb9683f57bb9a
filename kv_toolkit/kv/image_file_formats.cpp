/*
 * Decides FreeImage formats and save settings from file names and tag text. The tables are
 * function-local statics, built on first call and shared afterwards. FreeImage_get_file_type tries
 * the file's signature first and falls back to the extension table. freeimage_save_format maps a
 * save pattern to the format of its first pattern. freeimage_save_flags turns one quality number
 * into FreeImage save flags.
 */
#include "kv/image_file_formats.h"

#include "kv/image_freeimage.h"
#include "kv/qstring_ostream.h"

#include <QFile>
#include <QFileInfo>

#include <FreeImage.h>

#include <algorithm>
#include <iostream>

namespace kv {

const QStringList& raw_file_patterns() {
    static const QStringList patterns = {
        "*.3fr", "*.arw", "*.bay", "*.bmq", "*.cap", "*.cine", "*.cr2", "*.crw", "*.cs1", "*.dc2", "*.dcr",
        "*.dng", "*.drf", "*.dsc", "*.erf", "*.fff", "*.hdr",  "*.ia",  "*.iiq", "*.k25", "*.kc2", "*.kdc",
        "*.mdc", "*.mef", "*.mos", "*.mrw", "*.nef", "*.nrw",  "*.orf", "*.pef", "*.ptx", "*.pxn", "*.qtk",
        "*.raf", "*.raw", "*.rdc", "*.rw2", "*.rwz", "*.sr2",  "*.srf", "*.sti", "*.x3f"};
    return patterns;
}

bool is_camera_raw_file(const QString& path) {
    // For "IMG.CR2" the suffix is "cr2", which matches "*.cr2" with its first two characters
    // dropped. A name without a dot has an empty suffix and matches nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QStringList& patterns = raw_file_patterns();
    return std::any_of(patterns.begin(), patterns.end(),
                       [&suffix](const QString& pattern) { return pattern.mid(2) == suffix; });
}

const std::vector<freeimage_format_extensions>& freeimage_extension_table() {
    // FreeImage's formats by the extensions of their files.
    static const std::vector<freeimage_format_extensions> table = {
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
    return table;
}

int FreeImage_get_file_type(const QString& path) {
    // Initialises FreeImage before it is asked about the file.
    image_freeimage::init();
    const QString lowered = path.toLower();
    // The signature of the file at the lower-cased path (FreeImage's wide-
    // character variant reads no file on this platform).
    const int signature = int(FreeImage_GetFileType(QFile::encodeName(lowered).constData(), 0));
    if (signature >= 0) return signature;

    const int dot = lowered.lastIndexOf('.');
    // Without a dot, the whole lowered path is compared as the extension.
    const QString extension = dot >= 0 ? lowered.mid(dot + 1) : lowered;
    std::cout << "ending"
              << ": " << extension << " "
              << "(int)ret"
              << ": " << signature << " " << std::endl;
    // The first row listing the extension wins; for example, "jpe" gives 2. When no row matches,
    // the failed signature result is returned.
    for (const freeimage_format_extensions& entry : freeimage_extension_table())
        if (QString::fromLatin1(entry.extensions).split(',').contains(extension)) return entry.format;
    return signature;
}

int orientation_code_from_tag(const QString& orientation) {
    // The order matters: "Mirror horizontal" is part of two longer values.
    static const struct {
        const char* text;
        int code;
    } codes[] = {
        {"Rotate 180", 3},
        {"Mirror vertical", 4},
        {"Mirror horizontal and rotate 270 CW", 5},
        {"Rotate 270 CW", 6},
        {"Mirror horizontal and rotate 90 CW", 7},
        {"Rotate 90 CW", 8},
        {"Mirror horizontal", 2},
    };
    // The first text contained in the value decides. "Rotate 90 CW" gives 8, and a value such as
    // "Horizontal (normal)" matches none and gives 0.
    for (const auto& entry : codes)
        if (orientation.contains(QLatin1String(entry.text), Qt::CaseSensitive)) return entry.code;
    return 0;
}

int freeimage_save_format(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    // Matches the suffix without case. For "photo.TAGRA" the Tagra entry matches, and its first
    // pattern gives "x.tga", which FreeImage reads as a TGA name.
    for (const freeimage_file_extensions::save_format& format : freeimage_file_extensions::save_formats())
        for (const QString& pattern : format.patterns)
            if (pattern.mid(2).compare(suffix, Qt::CaseInsensitive) == 0) {
                // The format's first pattern names the extension FreeImage knows.
                const QString known = QStringLiteral("x") + format.patterns.front().mid(1);
                return FreeImage_GetFIFFromFilename(known.toUtf8().constData());
            }
    // No save pattern matched, so FreeImage judges the name itself.
    return FreeImage_GetFIFFromFilename(path.toUtf8().constData());
}

int freeimage_save_flags(int format, int quality) {
    switch (format) {
        case FIF_JPEG:
            // Quality is clamped to 0 to 100 (150 becomes 100) and combined with the 4:2:2
            // subsampling flag.
            return (quality == -1 ? 100 : std::clamp(quality, 0, 100)) | JPEG_SUBSAMPLING_422;
        case FIF_TIFF:
            return TIFF_LZW;
        case FIF_PNG: {
            // Without a quality, 11 gives level 1. 55 gives 5, 100 clamps to 99 and gives 9, and
            // anything below 10 turns compression off.
            const int v = quality == -1 ? 11 : std::clamp(quality, 0, 99);
            return v >= 10 ? v / 10 : PNG_Z_NO_COMPRESSION;
        }
        default:
            return 0;
    }
}

namespace freeimage_file_extensions {

const std::vector<save_format>& save_formats() {
    // The order here is the order of the save dialog's filter.
    static const std::vector<save_format> formats = {
        {"JPEG", {"*.jpg", "*.jpeg"}},   {"PNG", {"*.png"}}, {"TIFF", {"*.tif", "*.tiff"}}, {"Bitmap", {"*.bmp"}},
        {"Tagra", {"*.tga", "*.tagra"}},
    };
    return formats;
}

QString save_filter_normal(bool with_png) {
    QString filter;
    for (const save_format& format : save_formats()) {
        if (!with_png && format.name == QLatin1String("PNG")) continue;
        // Each entry ends in ";;", and the last one is removed after the loop, for example
        // "Bitmap(*.bmp);;Tagra(*.tga *.tagra)".
        filter += format.name + "(" + format.patterns.join(' ') + ");;";
    }
    filter.chop(2);
    return filter;
}

}  // namespace freeimage_file_extensions

}  // namespace kv

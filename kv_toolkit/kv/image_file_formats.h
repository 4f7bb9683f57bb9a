#pragma once
// What the image file loader and writer decide from file names and tags:
// which files count as camera RAW, FreeImage's format of a file, the
// orientation correction an "Orientation" tag asks for and the flags that
// FreeImage is given when it writes a format.

#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

// The camera RAW file patterns ("*.3fr" ... "*.x3f"), built on first use.
const QStringList& raw_file_patterns();

// The lower-cased suffix (text after the last dot of the file name) equals
// one of raw_file_patterns() without its "*.".
bool is_camera_raw_file(const QString& path);

// FreeImage's format identifier of the file: its signature, else its
// extension (freeimage_extension_table); -1 when neither is known. Without a
// known signature the line "ending: <extension> (int)ret: <signature result> "
// goes to standard output.
int FreeImage_get_file_type(const QString& path);

// A row of the extension table of FreeImage_get_file_type: FreeImage's format
// identifier and the lower-case extensions of its files, separated by commas.
struct freeimage_format_extensions {
    int format;
    const char* extensions;
};

// The table, by format identifier (0 to 36); built on first use.
const std::vector<freeimage_format_extensions>& freeimage_extension_table();

// The code of kv::image_unified::correct_orientation that turns an image
// with this ExifTool "Orientation" value upright; 0 (no correction) for the
// normal orientation, an empty value or an unknown one.
int orientation_code_from_tag(const QString& orientation);

// FreeImage's format for writing the file: a name that matches one of the
// save patterns (freeimage_file_extensions::save_formats) is written in that
// pattern's format, so "*.tagra" is a Tagra file as "*.tga" is; any other
// name by FreeImage's own reading of its extension; -1 when unknown.
int freeimage_save_format(const QString& path);

// The flags for FreeImage_Save of the format (FreeImage identifier) from one
// quality number, -1 meaning none given: JPEG 4:2:2 at the quality (100
// without one), TIFF with LZW, PNG at a zlib level chosen from the quality
// (1 without one, no compression below 10), 0 for the rest.
int freeimage_save_flags(int format, int quality);

namespace freeimage_file_extensions {

// A format the program saves, with the name patterns of its files.
struct save_format {
    QString name;
    QStringList patterns;
};

// JPEG, PNG, TIFF, Bitmap and Tagra, in the order the save dialog lists
// them; built on first use.
const std::vector<save_format>& save_formats();

// The save dialog's filter: "JPEG(*.jpg *.jpeg);;PNG(*.png);;..." in the
// order of save_formats(), PNG left out unless with_png.
QString save_filter_normal(bool with_png);

}  // namespace freeimage_file_extensions

}  // namespace kv

/*
 * Reads a TIFF with libtiff and gathers every warning and error libtiff reports into the returned
 * result. read points the file-global collected at its result's message list and installs collect
 * as both handlers. It then opens the file and follows the EXIF directory offset if there is one.
 * Finally it puts the earlier handlers back and clears the pointer, so messages reach only the
 * read in progress.
 */
#include "tiff_reader.h"

#include <QFile>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

namespace tiff_reader {

namespace {

// libtiff's handlers take no context: the reading in progress is global.
std::vector<std::string>* collected = nullptr;

void collect(const char* module, const char* format, va_list arguments) {
    char text[1024];
    // A longer message is cut to 1023 characters plus the terminator; the va_list is used once,
    // here.
    std::vsnprintf(text, sizeof text, format, arguments);
    if (collected) collected->push_back(std::string(module ? module : "") + ": " + text);
}

}  // namespace

result read(const QString& path) {
    result r;
    collected = &r.messages;
    const TIFFErrorHandler old_warning = TIFFSetWarningHandler(collect);
    const TIFFErrorHandler old_error = TIFFSetErrorHandler(collect);
    if (TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r")) {
        r.opened = true;
        toff_t exif = 0;
        // TIFFReadEXIFDirectory moves the handle onto the EXIF directory, so the two pixel
        // dimension tags below are read from it and not from the first image directory.
        if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif) && TIFFReadEXIFDirectory(tiff, exif)) {
            r.has_exif = true;
            TIFFGetField(tiff, EXIFTAG_PIXELXDIMENSION, &r.pixel_x);
            TIFFGetField(tiff, EXIFTAG_PIXELYDIMENSION, &r.pixel_y);
        }
        TIFFClose(tiff);
    }
    TIFFSetWarningHandler(old_warning);
    TIFFSetErrorHandler(old_error);
    collected = nullptr;
    return r;
}

}  // namespace tiff_reader

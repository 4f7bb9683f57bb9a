#pragma once
// libtiff's reading of a TIFF file, as the many programs built on it read
// what the program saves.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace tiff_reader {

struct result {
    bool opened = false;
    bool has_exif = false;
    // The EXIF directory's PixelXDimension and PixelYDimension; 0 when libtiff
    // found none (it drops a tag whose type it does not take).
    std::uint32_t pixel_x = 0;
    std::uint32_t pixel_y = 0;
    // Every warning and error libtiff reported while reading, "module: text".
    std::vector<std::string> messages;
};

// Opens the file and reads its first directory and its EXIF directory with
// libtiff's warning and error handlers set; the handlers before are set
// again afterwards.
result read(const QString& path);

}  // namespace tiff_reader

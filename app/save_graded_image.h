#pragma once
// The steps of saving the graded image that need no window: the name the
// save dialog suggests, the encoder quality and the file itself. The graded
// pixels get the loaded image's ICC profile and no other metadata, so the
// file carries the profile, orientation 1 and its own size and nothing else
// of the source file.

#include "kv/image_unified.h"

#include <QString>

// The folder, the platform's separator and the current file's name up to
// its first '.': "/a" and "holiday.photo.jpg" give "/a/holiday".
QString suggested_save_path(const QString& dir_save, const QString& current_file_name);

// The JPEG quality setting for a name ending in .jpg or .jpeg (any case),
// else -1 (the encoder's own default).
int save_quality(const QString& path, int jpeg_quality);

// A new 32-bit FreeImage bitmap of the loaded image's size and profile, and
// an ARGB32 image over the same pixel memory for the pass to write into:
// saving needs no second full-size image and no copy. Keep the view the only
// holder of its QImage (a copy of it would detach on the first write and
// take the pixels with it).
struct graded_target {
    kv::image_unified<kv::image_freeimage> image;
    kv::image_unified<kv::image_crossbreed> view;
};
graded_target make_graded_target(const kv::image_freeimage& loaded);

// Writes it (the format follows the file name) through FreeImage, with
// orientation 1 and the new size as its tags. False when the image is empty
// or the pixels could not be written; the old file then stays. A failed tag
// write is reported in *tags and still counts as saved; BMP and Targa files
// get no tags at all (skipped).
bool save_graded_image(const kv::image_unified<kv::image_freeimage>& image, const QString& path, int quality,
                       kv::tag_write_result* tags = nullptr);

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

// The graded 32-bit result as a FreeImage bitmap with the profile of the
// loaded image.
kv::image_unified<kv::image_freeimage> graded_for_saving(const kv::image_unified<kv::image_crossbreed>& graded,
                                                         const kv::image_freeimage& loaded);

// Writes it (the format follows the file name) through FreeImage, with
// orientation 1 and the new size as its tags. False when the image is empty
// or the pixels could not be written; the old file then stays. A failed tag
// write is reported in *tags and still counts as saved.
bool save_graded_image(const kv::image_unified<kv::image_freeimage>& image, const QString& path, int quality,
                       kv::tag_write_result* tags = nullptr);

#pragma once
// Orientation correction: kv::image_unified::correct_orientation(code), the
// image turned upright by its EXIF "Orientation" code.
//
// Contract:
// - Codes 2 to 8 as the declaration in kv/image_unified.h lists them; any
//   other code, an empty image, or pixels smaller than a byte change nothing.
// - The result is a new container of the old one's format (kv::image_crossbreed
//   also keeps its colour table, colour space and resolution); when it cannot
//   be made the image stays as it was (kv::image_crossbreed shows the
//   out-of-memory message, kv::image_simple throws).
// - Pixels are copied whole, of any byte size; nothing is resampled.
// - The tags and flags stay. A kv::image_freeimage exchanges its bitmap
//   alone: the opened profile and its transforms stay, whatever their target.
// - Runs on the worker threads, one stripe of whole result rows each; no
//   timer, no output.

#include "kv/image_unified.h"

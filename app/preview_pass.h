#pragma once
// The per-pixel pass that turns the loaded photograph into the preview, the
// navigator image, the histogram image, the saved image and the clipboard
// image: each destination pixel picks the source pixel it shows, looks it up
// in the main LUT, optionally hatches clipped colours and is converted for
// the display.

#include "kv/image_unified.h"
#include "kv/lut.h"
#include "kv/lut_lookup.h"
#include "kv/image_pixel_iterator.h"

#include <cstdint>

// The loaded source image as the pass reads it: rows of width pixels of
// bytes_per_pixel bytes (B, G, R, A at 4), bytes_per_line apart.
struct preview_source {
    const unsigned char* pixels = nullptr;  // row 0
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 0;
    int64_t bytes_per_line = 0;
};

preview_source preview_source_of(const kv::image_freeimage& image);

// What the pass reads of the main window, set before each pass.
struct preview_inputs {
    // The hatching toggle is there and checked.
    bool hatching = false;
    // The image area shows the original: no lookup, hatching and display
    // conversion still apply.
    bool show_original = false;
    // The visible source rectangle, inclusive corners. Destination pixels
    // whose source lies outside it become 0; the pass also keeps it inside
    // the source image, whatever is passed.
    int x0 = 0, y0 = 0, x2 = -1, y2 = -1;
    preview_source source;
    // The view mapping: destination (x, y) shows source
    // (trunc(scale * x + offset_x), trunc(scale * y + offset_y)).
    float offset_x = 0.0f, offset_y = 0.0f, scale = 1.0f;
    // Non-zero while a colour pick is in progress: the display conversion
    // is left out, so the picked colours are the graded ones.
    int pick_mode = 0;
    // 2^24 colours as the display shows them, indexed by 0xRRGGBB. Null
    // means the display shows the colours as they are.
    const uint32_t* display_lut = nullptr;
    const kv::lut_rgba_17x17x17<unsigned short>* lut = nullptr;
    // The blue-step table of *lut (kv/lut_lookup.h), when the caller keeps
    // one: run_preview_pass then looks up through it at any size instead of
    // building its own for large passes. Same bytes either way.
    const kv::lut_bgra8_steps* steps = nullptr;
};

inline constexpr const char* unsupported_source_message = "anything besides BPP 4 is currently not supported";

// The pass over the destination pixels [begin, end), a run of one
// destination image. final is set for the graded image itself (saving,
// copying, the histogram of the result): no hatching, no display conversion.
// A visible pixel of a source without 4 bytes per pixel throws kv::exception
// with unsupported_source_message.
void calculate_image(const preview_inputs& in, kv::unified_pixel_iterator<kv::image_crossbreed> begin,
                     kv::unified_pixel_iterator<kv::image_crossbreed> end, unsigned int, bool final);

// The source pixels that a destination shows, gathered once for a view
// mapping: while only the look changes (a drag), a pass reads these, a
// compact image of the destination's size, instead of scattered rows of the
// photograph. Kept by the caller per destination; see run_gathered_pass.
struct preview_gather {
    // Source pixel per destination pixel, 0 where none shows.
    kv::image_unified<kv::image_crossbreed> pixels;
    // The destination pixels that show one (inclusive corners); x0 > x2
    // when none does.
    int x0 = 0, y0 = 0, x2 = -1, y2 = -1;
    // Every pixel shown is opaque.
    bool opaque = false;
    // What they were gathered for; valid false until the first gathering.
    bool valid = false;
    uint64_t generation = 0;
    preview_source source;
    int vx0 = 0, vy0 = 0, vx2 = -1, vy2 = -1;
    float offset_x = 0.0f, offset_y = 0.0f, scale = 1.0f;
    int width = 0, height = 0;
};

// The pass over the whole destination on the worker threads, one band of
// rows each. The source's pixel size is checked here, before any thread
// starts: anything but 4 bytes throws kv::exception with
// unsupported_source_message.
void run_preview_pass(const preview_inputs& in, kv::image_unified<kv::image_crossbreed>& destination, bool final);

// The same bytes as run_preview_pass, through the gathered source pixels:
// gathered anew when the source generation (which the caller changes
// whenever the source's pixels may have changed), the source, the visible
// rectangle, the mapping or the destination's size differ from the last
// call with this gather. Returns the rectangle of destination pixels that
// show the source when they are all opaque (every other pixel is 0), else
// an empty one.
QRect run_gathered_pass(const preview_inputs& in, kv::image_unified<kv::image_crossbreed>& destination, bool final,
                        preview_gather& gather, uint64_t generation);

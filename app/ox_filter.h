#pragma once
// The look as a filter image for Ombrifex: a 4096 x 4096 ARGB32 picture that
// holds the graded colour of every 8-bit colour. The colour (R, G, B) sits at
// pixel index R * 65536 + G * 256 + B, so row y holds R = y / 16,
// G = (y % 16) * 16 + x / 256 and B = x % 256.

#include "lut_composition.h"

#include "kv/image_crossbreed.h"
#include "kv/image_unified.h"

#include <QString>

#include <atomic>

// The graded colour of (r, g, b) as the filter stores it: the high byte of
// each 16-bit channel, alpha << 24 | red << 16 | green << 8 | blue.
inline uint32_t ox_filter_pixel(const lut16& lut, int r, int g, int b) {
    const auto n = lut.lookup_8bit(r, g, b);
    return uint32_t(n.a >> 8) << 24 | uint32_t(n.r >> 8) << 16 | uint32_t(n.g >> 8) << 8 | uint32_t(n.b >> 8);
}

// The whole image in one loop over the colours, red outermost: the plain
// form the worker rows must equal, kept for comparisons.
void fill_ox_filter_loop(const lut16& lut, QImage& image);

// Fills rows first_row .. end_row - 1 of a 4096-wide ARGB32 image.
void fill_ox_filter_rows(const lut16& lut, QImage& image, int first_row, int end_row);

// The empty filter image; null when it cannot be allocated, after the
// out-of-memory message (so: on the GUI thread).
kv::image_unified<kv::image_crossbreed> allocate_ox_filter_image();

// Fills the image on the worker rows (the registry's worker count); rows_done,
// when given, counts the rows finished. Safe off the GUI thread.
void fill_ox_filter_image(const lut16& lut, kv::image_unified<kv::image_crossbreed>& image,
                          std::atomic<int>* rows_done = nullptr);

// Writes the image as the path's suffix says (PNG for ".png") through a
// temporary file beside it; false when the file could not be written, and
// the file at the path is then unchanged. Safe off the GUI thread.
bool save_ox_filter_image(const kv::image_unified<kv::image_crossbreed>& image, const QString& path);

// The three steps on the calling thread; false when the image cannot be
// allocated or written.
bool write_ox_filter_png(const lut16& lut, const QString& path);

// The path the "To OX" dialog proposes: the filter folder of Ombrifex when it
// names an existing folder, else the pictures folder; "/filter.png" after it.
QString ox_filter_proposed_path(const QString& filters_location);

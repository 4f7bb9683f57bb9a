#pragma once
// The main window's rules that need no window: where it opens, how its
// fields show the faders, the histogram's preview size, counts and curves.

#include "kv/image_crossbreed.h"
#include "kv/image_unified.h"

#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <array>

class QPainter;

// The window's rectangle on a primary screen of that size: the screen less
// a margin, at most 1350 x 958, centred; a screen narrower than 1000 puts it
// at (10, 10).
QRect main_window_geometry(QSize screen);

// The texts of the fields beside the faders, and a field's integer back as
// the fader value. "medium": protect, boost and skin tone hue (the value
// rounded, halves upward); "tenth": contrast and chroma (-1000..1000, shown
// as -100..100); "luminance": -12500..12500 shown in percent.
int medium_field_from_fader(float value);
int tenth_field_from_fader(float value);
int tenth_fader_from_field(int field);
int luminance_field_from_fader(float value);
int luminance_fader_from_field(int field);

// The histogram works on a preview of at most 1000 pixels on the longer
// side; scale is source pixels per preview pixel along the longer side.
QSize histogram_preview_size(int width, int height);
float histogram_preview_scale(int width, int height, QSize preview);

// Red, green, blue and the mean (R + G + B) / 3 of every pixel, each array
// divided by its own largest count; an array without counts stays 0.
using histogram_arrays = std::array<std::array<float, 256>, 4>;
void count_histogram(const kv::image_unified<kv::image_crossbreed>& preview, histogram_arrays& bins);

// The curve of one array in the frame rect (inclusive corners), bins on a
// double logarithmic scale, closed down to the bottom edge at both ends.
QPolygonF histogram_polyline(const std::array<float, 256>& bins, const QRect& rect);
// All four curves and the filled mean; nothing when the mean is all 0.
void paint_histogram(QPainter& painter, const QRect& rect, const histogram_arrays& bins);

#pragma once
// Test strips for the faders and the dial: every cell is filled with a colour
// that names its frame, everything outside the cells with magenta. A grab of
// the widget then tells which frame was drawn, and an off-by-one source
// rectangle shows as magenta.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace strip_fixtures {

constexpr QRgb outside = 0xffff00ff;

// The colour of frame i (opaque).
QRgb frame_colour(int i);
// The frame whose colour rgb is, or -1.
int frame_of(QRgb rgb);

// A strip of the given size with `frames` cells at frame_0 + i * pitch.
QImage make_strip(QSize size, QRect frame_0, QPoint pitch, int frames);

// The strips of the fader family and the dial, at their real geometry.
QImage fader_normal_strip();
QImage fader_medium_strip();
QImage fader_small_strip();
QImage fader_vertical_strip();
QImage dial_strip();

// The frame shown when every pixel of the image shows one frame, else -1.
int uniform_frame(const QImage& grab);

}  // namespace strip_fixtures

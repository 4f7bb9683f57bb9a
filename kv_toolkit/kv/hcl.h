#pragma once
// Colour models of the cone: a fixed-point hue/chroma/luminance bi-cone (the
// space in which the whole cone editor and its LUT controls work) and the
// classic HSV model.
//
// HCL values are plain ints. Hue is in thousandths of a degree (0 red,
// 120000 green, 240000 blue); chroma is (max - min) and luminance
// (max + min) / 2 of the RGB channels, both scaled to 0..100000. At
// luminance L the largest chroma is 100000 - 2 * |L - 50000|.
//
// Every HCL rule is integer arithmetic with truncating division, so a colour
// converts to the same numbers on every machine.

#include "kv/pixel.h"

namespace kv {

// Hue 0..360000 (a colour on the red axis gives 360000), chroma and luminance
// 0..100000.
void rgb_to_hcl(unsigned char r, unsigned char g, unsigned char b, int& h, int& c, int& l);
// Hue 0..359999, chroma and luminance 0..100000.
void rgb_to_hcl(unsigned short r, unsigned short g, unsigned short b, int& h, int& c, int& l);

// Any int is accepted: luminance and chroma are clamped to 0..100000, chroma
// gives way to the bi-cone limit, and the hue is reduced modulo 360000.
// Channels come out 0..255 (instances: int, unsigned char).
template <typename T>
void hcl_to_rgb_8(int h, int c, int l, T& r, T& g, T& b);
// Channels come out 0..65535 (instances: unsigned short, int, float; the
// float instance holds the same whole numbers).
template <typename T>
void hcl_to_rgb_16(int h, int c, int l, T& r, T& g, T& b);
// Like hcl_to_rgb_16, but a colour outside the bi-cone keeps its chroma and
// moves its luminance onto the cone surface instead (instance: unsigned short).
template <typename T>
void hcl_to_rgb_16_adapt_luminance(int h, int c, int l, T& r, T& g, T& b);

extern template void hcl_to_rgb_8<int>(int, int, int, int&, int&, int&);
extern template void hcl_to_rgb_8<unsigned char>(int, int, int, unsigned char&, unsigned char&, unsigned char&);
extern template void hcl_to_rgb_16<unsigned short>(int, int, int, unsigned short&, unsigned short&, unsigned short&);
extern template void hcl_to_rgb_16<int>(int, int, int, int&, int&, int&);
extern template void hcl_to_rgb_16<float>(int, int, int, float&, float&, float&);
extern template void hcl_to_rgb_16_adapt_luminance<unsigned short>(int, int, int, unsigned short&, unsigned short&,
                                                                   unsigned short&);

// HSV in single precision. h in degrees, s and v 0..100 (truncated).
void rgb_to_hsv(unsigned char r, unsigned char g, unsigned char b, int& h, int& s, int& v);
// h in degrees, s and v 0..1.
void rgb_to_hsv_float(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v);

// Builds a pixel from HSV: h in degrees (any value), s and v 0..100, not
// clamped. A 3-channel pixel gets r, g, b; a 4-channel pixel b, g, r, 0 (the
// memory order of pixel_argb with alpha 0).
template <typename P>
P pixel_hsv(int h, int s, int v);
// h in degrees, s and v 0..1. Grey is truncated, colours are rounded.
template <typename P>
P pixel_hsv_float(float h, float s, float v);

extern template pixel<3, unsigned char> pixel_hsv<pixel<3, unsigned char>>(int, int, int);
extern template pixel<4, unsigned char> pixel_hsv<pixel<4, unsigned char>>(int, int, int);
extern template pixel<3, unsigned char> pixel_hsv_float<pixel<3, unsigned char>>(float, float, float);
extern template pixel<4, unsigned char> pixel_hsv_float<pixel<4, unsigned char>>(float, float, float);

}  // namespace kv

#pragma once
// The look's LUT: the LUT of the cone points, then the skin-tone controls
// (boost, hue and protection, each acting through the skin-tone masks), then
// the global chroma, luminance and contrast controls. A LUT's "change" is its
// difference from the identity, node by node.
//
// All arithmetic is single precision truncated toward zero unless a function
// says otherwise, so the look comes out the same on every machine.

#include "kv/lut.h"

namespace kv {
class huvola;
}

using lut16 = kv::lut_rgba_17x17x17<unsigned short>;

// The main window's controls that the look depends on, in user units: the
// fader values as the faders report them (all six are linear) and the three
// "x8" boxes beside chroma, luminance and contrast.
struct lut_controls {
    float protect_skin_tones = 0.0f;  // "Protect Skin Tones", 0..100
    float boost_skin_tones = 0.0f;    // "Boost Skin Tones", -100..100
    float skin_tone_hue = 0.0f;       // "Skin Tone Hue", -100..100
    float chroma = 0.0f;              // "Chroma:", -1000..1000
    float luminance = 0.0f;           // "Luminance:", -12500..12500
    float contrast = 0.0f;            // "Contrast:", -1000..1000
    bool chroma_x8 = false;           // strengthens increases only
    bool luminance_x8 = false;
    bool contrast_x8 = false;
};

// Changes the chroma of every node by w * amount * 1000, w the mask value
// (1 - mask value in mode 1, the value itself in any other mode). Nodes up to
// chroma 1000 are left alone; the change ramps up to full strength at 7000.
// Every node leaves with alpha 65535.
void lut_add_chroma(lut16& lut, int amount, kv::lut_mask<17> mask, kv::mask_mode mode);

// Adds factor times b's change to a, clamped to 0..65535; alpha 65535.
void add_lut(lut16& a, const lut16& b, float factor);

// Mixes b into a node by node with the weight w = mask (mode 0) or 1 - mask
// (mode 1); any other mode leaves a unchanged. A node of a with alpha 0 takes
// b's colour outright and b's alpha times w.
void blend_lut_masked(const kv::lut_mask<17>& mask, lut16& a, const lut16& b, kv::mask_mode mode);

// Rebuilds lut completely from the cone's points and the controls; final is
// handed to the point fill (influence marking only when it is false). The
// hue LUTs are the built-in red and yellow ones that the skin-tone hue
// control blends in. Reports its time on standard output as "calc_lut".
void compose_lut(lut16& lut, const kv::huvola& cone, const lut_controls& controls, const lut16& hue_red,
                 const lut16& hue_yellow, bool final);

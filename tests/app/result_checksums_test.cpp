// Checksums of whole results, pinned from the program as it stands. The
// other tests of the look and of the preview pass compare the code with a
// model of the rules written in the test; a refactor that changes the code
// and that model alike passes them, but not these.
//
// A failure here means a result changed by at least one bit. If the change
// is intended, the rule tests say why; only then take the new checksum.

#include "lut_composition.h"
#include "preview_pass.h"

#include "kv/cone_item.h"
#include "kv/hcl.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// 64-bit FNV-1a.
struct fnv1a {
    uint64_t value = 0xcbf29ce484222325ull;
    void byte(unsigned char b) {
        value ^= b;
        value *= 0x100000001b3ull;
    }
    void word(unsigned short w) {  // little-endian, whatever the machine
        byte(static_cast<unsigned char>(w & 0xFF));
        byte(static_cast<unsigned char>(w >> 8));
    }
};

uint64_t checksum(const lut16& lut) {
    fnv1a h;
    for (std::size_t n = 0; n < lut16::node_count; ++n) {
        h.word(lut[n].b), h.word(lut[n].g), h.word(lut[n].r), h.word(lut[n].a);
    }
    return h.value;
}

uint64_t checksum(const kv::image_unified<kv::image_crossbreed>& d) {
    fnv1a h;
    for (int y = 0; y < d.image.height(); ++y) {
        const unsigned char* row = d.image.data_row(y);
        for (int i = 0; i < d.image.width() * 4; ++i) h.byte(row[i]);
    }
    return h.value;
}

// Hue LUTs of the test's own: every node moved by a fixed amount.
struct hue_luts {
    lut16 red = lut16::identity(), yellow = lut16::identity();
    hue_luts() {
        for (std::size_t n = 0; n < lut16::node_count; ++n) {
            red[n].g = static_cast<unsigned short>(std::min(65535, red[n].g + 3001));
            red[n].b = static_cast<unsigned short>(std::max(0, red[n].b - 1001));
            yellow[n].g = static_cast<unsigned short>(std::max(0, yellow[n].g - 2001));
        }
    }
};

// A look of two points (one wide, one on a skin tone) with every control
// of the window set.
lut16 composed_look(const lut_controls& controls, bool final) {
    kv::huvola cone{QPixmap(), nullptr};
    auto wide = std::make_shared<kv::hcl_lut_cone_item>(&cone, 128, 128, 128);
    wide->color_modified = {20000, 40000, 50000, 0};
    wide->radius = 120000;
    cone.add(wide, true);
    auto skin = std::make_shared<kv::hcl_lut_cone_item>(&cone, 224, 172, 140);
    skin->color_modified = {52000, 41000, 30000, 0};
    skin->radius = 30000;
    skin->show_influence = true;
    cone.add(skin, true);
    static const hue_luts hue;
    lut16 lut = lut16::identity();
    test_support::capture_stdout([&] { compose_lut(lut, cone, controls, hue.red, hue.yellow, final); });
    return lut;
}

lut_controls every_control(float sign, bool x8) {
    lut_controls c;
    c.protect_skin_tones = 37.0f;
    c.boost_skin_tones = sign * 61.0f;
    c.skin_tone_hue = sign * 43.0f;
    c.chroma = sign * 270.0f;
    c.luminance = sign * 3300.0f;
    c.contrast = sign * 410.0f;
    c.chroma_x8 = c.luminance_x8 = c.contrast_x8 = x8;
    return c;
}

TEST(ResultChecksums, LookWithEveryControl) {
    struct look_case {
        const char* name;
        lut_controls controls;
        bool final;
        uint64_t expected;
    };
    const look_case cases[] = {
        {"raised, x8 boxes on", every_control(1.0f, true), false, 15175437427767374109ull},
        {"lowered, x8 boxes on", every_control(-1.0f, true), false, 16481102196315765065ull},
        {"raised, x8 boxes off, final", every_control(1.0f, false), true, 16388486708827638836ull},
    };
    for (const look_case& c : cases) EXPECT_EQ(checksum(composed_look(c.controls, c.final)), c.expected) << c.name;
}

// The pattern image: gradients in each channel, a varying alpha, and rows of
// white, near-white and black for the hatching.
std::vector<unsigned char> pattern(int w, int h) {
    std::vector<unsigned char> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bytes[(std::size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / (w - 1));
            p[1] = static_cast<unsigned char>(y * 255 / (h - 1));
            p[2] = static_cast<unsigned char>((x + y) * 7);
            p[3] = static_cast<unsigned char>(255 - x - y);
            if (y == 0) p[0] = p[1] = p[2] = 255;
            if (y == 1) p[0] = p[1] = p[2] = static_cast<unsigned char>(x % 2 ? 254 : 0);
        }
    return bytes;
}

// 2^24 entries: each colour's channels rotated and one inverted.
const uint32_t* display_table() {
    static const std::unique_ptr<uint32_t[]> table = [] {
        std::unique_ptr<uint32_t[]> t(new uint32_t[1u << 24]);
        for (uint32_t i = 0; i < (1u << 24); ++i) t[i] = 0xA5000000u | ((i << 8) & 0xFFFF00u) | (~(i >> 16) & 0xFFu);
        return t;
    }();
    return table.get();
}

TEST(ResultChecksums, PreviewPassOnThePatternImage) {
    const int sw = 96, sh = 64;
    const std::vector<unsigned char> source = pattern(sw, sh);
    const lut16 look = composed_look(every_control(1.0f, true), false);
    struct pass_case {
        const char* name;
        bool final, hatching, display, original;
        int pick;
        float scale, ox, oy;
        uint64_t expected;
    };
    const pass_case cases[] = {
        {"preview: hatching and display, zoomed out", false, true, true, false, 0, 1.7f, -3.25f, 2.5f,
         15822117195494926634ull},
        {"final, one to one", true, true, true, false, 0, 1.0f, 0.0f, 0.0f, 719506221937846925ull},
        {"original shown, zoomed in", false, true, true, true, 0, 0.41f, 5.0f, -1.0f, 1803158299997132855ull},
        {"colour pick", false, true, true, false, 1, 1.0f, 0.5f, 0.5f, 2028049683056380534ull},
    };
    for (const pass_case& c : cases) {
        preview_inputs in;
        in.source = {source.data(), sw, sh, 4, int64_t(sw) * 4};
        in.x0 = 2, in.y0 = 0, in.x2 = sw - 3, in.y2 = sh - 2;
        in.lut = &look;
        in.hatching = c.hatching;
        in.display_lut = c.display ? display_table() : nullptr;
        in.show_original = c.original;
        in.pick_mode = c.pick;
        in.scale = c.scale, in.offset_x = c.ox, in.offset_y = c.oy;
        kv::image_unified<kv::image_crossbreed> d(80, 50, true);
        run_preview_pass(in, d, c.final);
        EXPECT_EQ(checksum(d), c.expected) << c.name;
    }
}

}  // namespace

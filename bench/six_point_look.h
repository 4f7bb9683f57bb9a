#pragma once
// The look the LUT benchmarks grade with: six cone points spread over the
// colours of a photograph (each moved by a wide, soft cone), and every
// control of the look active. Shared so that the LUT pass and the save
// measure the same look.

#include "lut_composition.h"
#include "quiet_stdout.h"

#include "kv/cone_item.h"

#include <QPixmap>

#include <algorithm>
#include <cstddef>
#include <memory>

struct six_point_look {
    std::unique_ptr<kv::huvola> cone;
    lut16 hue_red = lut16::identity(), hue_yellow = lut16::identity();
    lut_controls controls;

    // hue_shifted: the built-in hue LUTs push green up (red) and down
    // (yellow), so the skin-tone hue control changes colours; otherwise they
    // are the identity.
    explicit six_point_look(bool hue_shifted) {
        // The cone item is a graphics item: the caller keeps a GUI application.
        cone = std::make_unique<kv::huvola>(QPixmap(), nullptr);
        // Per point: the picked red, green, blue, then the red, green, blue
        // it is moved to.
        const int points[6][6] = {{200, 120, 90, 230, 110, 70}, {60, 90, 160, 40, 110, 190},
                                  {90, 160, 70, 70, 180, 60},   {250, 250, 240, 240, 245, 255},
                                  {30, 30, 30, 20, 22, 35},     {180, 60, 150, 200, 40, 140}};
        for (const auto& q : points) {
            auto p = std::make_shared<kv::hcl_lut_cone_item>(cone.get(), q[0], q[1], q[2]);
            p->color_modified = {static_cast<unsigned short>(q[5] * 257), static_cast<unsigned short>(q[4] * 257),
                                 static_cast<unsigned short>(q[3] * 257), 0};
            p->radius = 30000;
            p->falloff = 2;
            cone->add(p, true);
        }
        if (hue_shifted)
            for (std::size_t n = 0; n < lut16::node_count; ++n) {
                hue_red[n].g = static_cast<unsigned short>(std::min(65535, hue_red[n].g + 2000));
                hue_yellow[n].g = static_cast<unsigned short>(std::max(0, hue_yellow[n].g - 2000));
            }
        controls.protect_skin_tones = 40.0f;
        controls.boost_skin_tones = 30.0f;
        controls.skin_tone_hue = -20.0f;
        controls.chroma = 150.0f;
        controls.luminance = 500.0f;
        controls.contrast = 200.0f;
    }

    // The look's LUT into lut, as the program composes it (final for the
    // saved image); the composition's time report is kept off the output.
    void compose(lut16& lut, bool final) const {
        quiet_stdout quiet;
        compose_lut(lut, *cone, controls, hue_red, hue_yellow, final);
    }
};

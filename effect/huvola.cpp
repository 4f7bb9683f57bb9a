/*
 * Builds and runs the colour effect: six points with seven parameters each, then bypass, skin-tone
 * and global parameters. These are turned into a 17-edge lookup table. Value changes make an
 * unmoved target follow its source and recompute automatic radii. Just before a render, the table
 * is rebuilt from the points, then the skin-tone and global adjustments are applied. After a
 * render, the result image goes to the open editor. The table is read by the host's per-pixel
 * routines, by lookup_color and by the lut_exporter interface. init_component must run before
 * value events arrive, and follow_points and update_autoradius check for that.
 */
#include "huvola.h"

#include "huvola_parameters.h"
#include "editor/huvola_ui.h"
#include "lut_lookup.h"
#include "skin_tone_adjustments.h"
#include "skin_tone_tables.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace kv1 {

const uid lut_exporter::ifc_id{"lut_exporter"};

namespace {

// An empty point list, used to fill the table before any parameters exist.
const std::vector<cone_point_record> default_cone_points;

// Source and target start at this grey. A point counts as in use once either colour leaves its
// default.
constexpr float default_grey = 127.0f / 255.0f;

// Exact float comparison of all four channels.
bool argb_equal(const param_argb& a, const param_argb& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

// The fall-off tables are filled first because fill_lut_from_points reads them. The two skin-tone
// tables are copied in as whole lut17 blocks.
huvola::huvola() {
    fill_falloff_tables(falloff);
    std::vector<cone_point_record> none = default_cone_points;
    fill_lut_from_points(lut, none, falloff);
    std::memcpy(skintone_lut_sonnenbrand.data(), skintone_lut_sonnenbrand_data.data(), sizeof(lut17));
    std::memcpy(skintone_lut_gelbsucht.data(), skintone_lut_gelbsucht_data.data(), sizeof(lut17));
}

// Releases the parameters in the reverse of the order init_component created them, ending with
// point 0.
huvola::~huvola() {
    skin_tone_hue.reset();
    global_luminance_x8.reset();
    global_luminance.reset();
    global_chroma_x8.reset();
    global_chroma.reset();
    global_contrast_x8.reset();
    global_contrast.reset();
    boost_skin_tones.reset();
    protect_skin_tones.reset();
    bypass.reset();
    for (int p = 5; p >= 0; --p) points[p] = {};
}

// Answers for the lut exporter and pixel routine interfaces itself and leaves every other name to
// the base. A null out asks only whether the interface exists.
bool huvola::query_interface(const std::string& name, iobject** out) {
    if (uid(name) == lut_exporter::ifc_id) {
        if (out) *out = static_cast<lut_exporter*>(this);
        return true;
    }
    if (uid(name) == pixel_routines::ifc_id) {
        if (out) *out = static_cast<pixel_routines*>(this);
        return true;
    }
    return ccomponent_v1::query_interface(name, out);
}

// Keeps the view strongly and gives it a weak pointer back.
std::shared_ptr<iview_v1> huvola::create_view() {
    const std::shared_ptr<icomponent_v1> self = shared_from_this();
    view = std::make_shared<huvola_ui>(std::weak_ptr<icomponent_v1>(self));
    return view;
}

// Builds the list in order: for each point enabled, mask, source, target, auto radius, radius
// (1..256, default 73) and fall off, which is 42 in all. Bypass follows, then the nine skin and
// global parameters. shared_from_this requires the component to be owned by a shared_ptr already,
// as make_effect_component arranges.
void huvola::init_component() {
    const std::weak_ptr<icomponent_v1> self = shared_from_this();
    bypass = std::make_shared<huvola_bypass_parameter>(self, "Global Bypass", false);
    const param_argb grey{1.0f, default_grey, default_grey, default_grey};
    for (int p = 0; p < 6; ++p) {
        const std::string n = " " + std::to_string(p);
        point_parameters& pp = points[p];
        pp.enabled = std::make_shared<cparameter_boolean_v1>(self, "Enabled" + n, true);
        pp.mask = std::make_shared<huvola_hidden_boolean_param>(self, "Mask" + n, false);
        pp.source = std::make_shared<cparameter_color_v1>(self, "Source Color" + n, grey);
        pp.target = std::make_shared<cparameter_color_v1>(self, "Target Color" + n, grey);
        pp.auto_radius = std::make_shared<cparameter_boolean_v1>(self, "Auto Radius" + n, false);
        pp.radius = std::make_shared<cparameter_continuous_v1>(self, "Radius" + n, 1.0f, 256.0f, 73.0f);
        pp.fall_off = std::make_shared<huvola_mask_parameter>(self, "Fall Off" + n);
        parameters.insert(parameters.end(),
                          {pp.enabled, pp.mask, pp.source, pp.target, pp.auto_radius, pp.radius, pp.fall_off});
    }
    parameters.push_back(bypass);
    protect_skin_tones = std::make_shared<cparameter_continuous_v1>(self, "Protect Skin Tones", 0.0f, 100.0f, 0.0f);
    parameters.push_back(protect_skin_tones);
    boost_skin_tones = std::make_shared<cparameter_continuous_v1>(self, "Boost Skin Tones", -100.0f, 100.0f, 0.0f);
    parameters.push_back(boost_skin_tones);
    global_contrast = std::make_shared<cparameter_continuous_v1>(self, "Global Contrast", -100.0f, 100.0f, 0.0f);
    parameters.push_back(global_contrast);
    global_contrast_x8 = std::make_shared<cparameter_boolean_v1>(self, "Global Contrast x8", false);
    parameters.push_back(global_contrast_x8);
    global_chroma = std::make_shared<cparameter_continuous_v1>(self, "Global Chroma", -100.0f, 100.0f, 0.0f);
    parameters.push_back(global_chroma);
    global_chroma_x8 = std::make_shared<cparameter_boolean_v1>(self, "Global Chroma x8", false);
    parameters.push_back(global_chroma_x8);
    global_luminance = std::make_shared<cparameter_continuous_v1>(self, "Global Luminance", -100.0f, 100.0f, 0.0f);
    parameters.push_back(global_luminance);
    global_luminance_x8 = std::make_shared<cparameter_boolean_v1>(self, "Global Luminance x8", false);
    parameters.push_back(global_luminance_x8);
    skin_tone_hue = std::make_shared<cparameter_continuous_v1>(self, "Skin Tone Hue", -100.0f, 100.0f, 0.0f);
    parameters.push_back(skin_tone_hue);
}

// Null when there is no view, when it is not a huvola_ui, or when it is closed.
std::shared_ptr<huvola_ui> huvola::open_view() {
    auto ui = std::dynamic_pointer_cast<huvola_ui>(get_view());
    return ui && ui->is_open() ? ui : nullptr;
}

// After a state load, an open editor reselects its first point in use.
bool huvola::set_state(std::vector<uint8_t>& state, bool from_host) {
    if (!ccomponent_v1::set_state(state, from_host)) return false;
    if (auto ui = open_view()) ui->select_first_point();
    return true;
}

void huvola::notify(event e) {
    switch (e.kind) {
        case event_initialized: {
            std::vector<cone_point_record> none = default_cone_points;
            fill_lut_from_points(lut, none, falloff);
            break;
        }
        case event_value_from_host:
        case event_value_from_plugin:
            follow_points(e.uid);
            break;
        case event_before_render:
            rebuild();
            break;
        case event_rendered: {
            auto ui = open_view();
            auto picture = e.result_image.lock();
            if (ui && picture) ui->set_preview_image(picture);
            break;
        }
        default:
            break;
    }
}

// Before init_component the point pointers are null, so nothing is done. A change to enable,
// source or auto radius recomputes the radii. Example: source and target are both at grey 127, and
// source is set to red, so target becomes red too. If target had been blue, it would stay blue.
void huvola::follow_points(uid changed) {
    if (!points[0].enabled) return;  // not initialised
    bool radii = false;
    for (point_parameters& pp : points) {
        if (changed == pp.enabled->get_uid() || changed == pp.source->get_uid() || changed == pp.auto_radius->get_uid())
            radii = true;
        if (changed == pp.source->get_uid()) {
            // An unmoved target follows its source; a moved one stays put.
            const param_value previous = pp.source->get_previous_param_value();
            if (argb_equal(pp.target->get_value(), previous.value.argb))
                pp.target->set_param_value(pp.source->get_param_value(), false);
        }
    }
    if (radii) update_autoradius();
}

// For each point in use with auto radius, the squared distance to the nearest other source in use
// is measured on a 0..255 scale. The radius is 0.5 * sqrt(256 * d), which is 8 * sqrt(d). A
// neighbour 100 away gives 0.5 * sqrt(25600) = 80. Coincident sources are floored at 1, giving a
// radius of 8. With no other point in use, dmin stays at the float maximum.
void huvola::update_autoradius() {
    if (!points[0].enabled) return;
    bool in_use[6];
    for (int q = 0; q < 6; ++q) in_use[q] = !(points[q].source->get_is_default() && points[q].target->get_is_default());
    for (int p = 0; p < 6; ++p) {
        if (!in_use[p] || !points[p].auto_radius->get_value()) continue;
        const param_argb s = points[p].source->get_value();
        float dmin = std::numeric_limits<float>::max();
        for (int q = 0; q < 6; ++q) {
            if (q == p || !in_use[q]) continue;
            const param_argb o = points[q].source->get_value();
            const float dr = 255.0f * s.red - 255.0f * o.red;
            const float dg = 255.0f * s.green - 255.0f * o.green;
            const float db = 255.0f * s.blue - 255.0f * o.blue;
            dmin = std::min(dmin, (dr * dr + dg * dg) + db * db);
        }
        const float radius = 0.5f * std::sqrt(256.0f * std::sqrt(std::max(dmin, 1.0f)));
        points[p].radius->set_value(radius, false);
    }
}

// With no bypass parameter yet, or bypass on, the table is filled from no points and the skin and
// global steps are skipped. Otherwise disabled points, and unmasked points whose source equals
// their target, are left out. Channels are scaled from 0..1 to 0..65535. The skin values are
// divided by 100, so protect falls in 0..1 and boost and hue in -1..1.
void huvola::rebuild() {
    std::vector<cone_point_record> records;
    if (!bypass || bypass->get_value()) {
        fill_lut_from_points(lut, records, falloff);
        return;
    }
    for (point_parameters& pp : points) {
        if (!pp.enabled->get_value()) continue;
        const param_argb s = pp.source->get_value();
        const param_argb t = pp.target->get_value();
        const bool mask = pp.mask->get_value();
        if (!mask && argb_equal(s, t)) continue;
        cone_point_record r{};
        r.source_argb[0] = s.alpha * 65535.0f;
        r.source_argb[1] = s.red * 65535.0f;
        r.source_argb[2] = s.green * 65535.0f;
        r.source_argb[3] = s.blue * 65535.0f;
        r.target_argb[0] = t.alpha * 65535.0f;
        // A masked point paints its area magenta so the editor can show it.
        r.target_argb[1] = mask ? 65535.0f : t.red * 65535.0f;
        r.target_argb[2] = mask ? 0.0f : t.green * 65535.0f;
        r.target_argb[3] = mask ? 65535.0f : t.blue * 65535.0f;
        r.radius = pp.radius->get_value();
        r.distance_scale = 1.0f;
        r.fall_off = pp.fall_off->get_value();
        records.push_back(r);
    }
    fill_lut_from_points(lut, records, falloff);
    apply_skin_tone_adjustments(lut, skintone_lut_sonnenbrand, skintone_lut_gelbsucht,
                                protect_skin_tones->get_value() / 100, boost_skin_tones->get_value() / 100,
                                skin_tone_hue->get_value() / 100);
    apply_global_adjustments(lut, global_contrast->get_value(), global_contrast_x8->get_value(),
                             global_chroma->get_value(), global_chroma_x8->get_value(), global_luminance->get_value(),
                             global_luminance_x8->get_value());
}

namespace {

// The colour's alpha stays; red, green and blue come from the LUT.
__attribute__((always_inline)) inline void look_up(const lut17& lut, const param_argb& in, param_argb& out) {
    // Only red, green and blue index the table.
    const lut17_node n = lookup_lut17(lut, in.red, in.green, in.blue);
    out = {in.alpha, n.r, n.g, n.b};
}

// The host's per-pixel routines, with the lookup inlined. The refcon is the
// component; the frame holds the component mutex, so the LUT stays as it
// is for the whole frame.
const huvola& of_refcon(void* refcon) {
    // The refcon must point at the component's icomponent_v1 base. The static downcast then
    // reaches the huvola object.
    return *static_cast<const huvola*>(static_cast<icomponent_v1*>(refcon));
}

// The pixel position is ignored, and every pixel goes through the same table. Always reports no
// error.
PF_Err pixel8_routine(void* refcon, A_long, A_long, PF_Pixel* in, PF_Pixel* out) {
    const lut17& lut = of_refcon(refcon).current_lut();
    grade_pixel8([&lut](const param_argb& c, param_argb& o) { look_up(lut, c, o); }, in, out);
    return PF_Err_NONE;
}

// The 16-bit counterpart of pixel8_routine, with the same table and no error.
PF_Err pixel16_routine(void* refcon, A_long, A_long, PF_Pixel16* in, PF_Pixel16* out) {
    const lut17& lut = of_refcon(refcon).current_lut();
    grade_pixel16([&lut](const param_argb& c, param_argb& o) { look_up(lut, c, o); }, in, out);
    return PF_Err_NONE;
}

}  // namespace

// Looks up a single colour through the current table. The position is ignored.
void huvola::lookup_color(int, int, const param_argb& in, param_argb& out) {
    look_up(lut, in, out);
}

PF_IteratePixel8Func huvola::pixel8() const {
    return pixel8_routine;
}
PF_IteratePixel16Func huvola::pixel16() const {
    return pixel16_routine;
}

// Copies the 17-edge table, lut17_size nodes, into float ARGB nodes with an empty name. Fails only
// for a null out.
bool huvola::get_lut(lut_argb_variable* out) {
    if (!out) return false;
    out->edge = 17;
    std::vector<argb_float> nodes(lut17_size);
    for (int k = 0; k < lut17_size; ++k) nodes[k] = {lut[k].a, lut[k].r, lut[k].g, lut[k].b};
    out->nodes = std::move(nodes);
    out->name.clear();
    return true;
}

// Owned by a shared_ptr from the start, so shared_from_this works in init_component and
// create_view.
std::shared_ptr<icomponent_v1> make_effect_component() {
    return std::shared_ptr<icomponent_v1>(new huvola());
}

}  // namespace kv1

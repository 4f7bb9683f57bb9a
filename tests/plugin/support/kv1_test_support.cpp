/*
 * Builds the stub component's parameter table and a fixture that ties a stub component to a
 * recording host and, if asked, a recording view. effect_parameter_names yields the same names in
 * the same order as init_component pushes them, so tests can compare the list with the component's
 * table. The fixture initialises the component with its host before any view is made. On
 * destruction it drops its view pointer before terminating the component.
 */
#include "kv1_test_support.h"

namespace kv1_test {

namespace {

// Mid grey, 8-bit 127 on a 0 to 1 scale, used as the default of every source and target colour.
constexpr float grey = 127.0f / 255.0f;

}  // namespace

std::vector<std::string> effect_parameter_names() {
    std::vector<std::string> names;
    // Six groups of seven names, then ten global names: 6 × 7 + 10 = 52, in the order
    // init_component pushes them. A change to either list must be made in the other too.
    for (int p = 0; p < 6; ++p)
        for (const char* base :
             {"Enabled ", "Mask ", "Source Color ", "Target Color ", "Auto Radius ", "Radius ", "Fall Off "})
            names.push_back(base + std::to_string(p));
    for (const char* n :
         {"Global Bypass", "Protect Skin Tones", "Boost Skin Tones", "Global Contrast", "Global Contrast x8",
          "Global Chroma", "Global Chroma x8", "Global Luminance", "Global Luminance x8", "Skin Tone Hue"})
        names.push_back(n);
    return names;
}

void stub_component::init_component() {
    // Every parameter gets a weak pointer back, so none keeps the component alive.
    // shared_from_this needs the component to be owned by a shared pointer already, as
    // fixture_component arranges.
    std::weak_ptr<kv1::icomponent_v1> self = shared_from_this();
    // The first channel is 1.0 and the other three are grey; all twelve colour parameters share
    // this value.
    const kv1::param_argb grey_colour{1.0f, grey, grey, grey};
    for (int p = 0; p < 6; ++p) {
        const std::string n = std::to_string(p);
        parameters.push_back(std::make_shared<kv1::cparameter_boolean_v1>(self, "Enabled " + n, true));
        parameters.push_back(std::make_shared<flagged_boolean>(self, "Mask " + n, false, 1));
        parameters.push_back(std::make_shared<kv1::cparameter_color_v1>(self, "Source Color " + n, grey_colour));
        parameters.push_back(std::make_shared<kv1::cparameter_color_v1>(self, "Target Color " + n, grey_colour));
        parameters.push_back(std::make_shared<kv1::cparameter_boolean_v1>(self, "Auto Radius " + n, false));
        parameters.push_back(std::make_shared<kv1::cparameter_continuous_v1>(self, "Radius " + n, 1.0f, 256.0f, 73.0f));
        parameters.push_back(std::make_shared<kv1::cparameter_integral_v1>(self, "Fall Off " + n, 1, 3, 1));
    }
    parameters.push_back(std::make_shared<flagged_boolean>(self, "Global Bypass", false, 3));
    parameters.push_back(
        std::make_shared<kv1::cparameter_continuous_v1>(self, "Protect Skin Tones", 0.0f, 100.0f, 0.0f));
    parameters.push_back(
        std::make_shared<kv1::cparameter_continuous_v1>(self, "Boost Skin Tones", -100.0f, 100.0f, 0.0f));
    // Each of the three globals gets its -100..100 value followed by its " x8" boolean, matching
    // the interleaved order in effect_parameter_names.
    for (const char* g : {"Global Contrast", "Global Chroma", "Global Luminance"}) {
        parameters.push_back(std::make_shared<kv1::cparameter_continuous_v1>(self, g, -100.0f, 100.0f, 0.0f));
        parameters.push_back(std::make_shared<kv1::cparameter_boolean_v1>(self, std::string(g) + " x8", false));
    }
    parameters.push_back(std::make_shared<kv1::cparameter_continuous_v1>(self, "Skin Tone Hue", -100.0f, 100.0f, 0.0f));
}

std::shared_ptr<kv1::iview_v1> stub_component::create_view() {
    // The view is stored in the base's view member and also returned. It holds only a weak pointer
    // back to the component, so there is no ownership cycle.
    view = std::make_shared<recording_view>(std::weak_ptr<kv1::icomponent_v1>(shared_from_this()));
    return view;
}

std::vector<uint32_t> recording_host::kinds() const {
    std::vector<uint32_t> k;
    for (const auto& e : events) k.push_back(e.kind);
    return k;
}

fixture_component::fixture_component(bool with_view) {
    component = std::make_shared<stub_component>();
    // The host holds only a weak pointer, so the fixture's component pointer stays the owner.
    host = std::make_shared<recording_host>(std::weak_ptr<kv1::icomponent_v1>(component));
    component->initialize(host);
    // The static cast holds because stub_component::create_view always makes a recording_view.
    if (with_view) view = std::static_pointer_cast<recording_view>(component->create_view());
}

fixture_component::~fixture_component() {
    // The fixture's own reference to the view goes before terminate runs; the component's view
    // member may still hold it.
    view.reset();
    component->terminate();
}

}  // namespace kv1_test

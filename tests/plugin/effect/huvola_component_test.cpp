// The effect component: its parameter table, interfaces, events and the LUT
// it builds from its parameters.

#include "huvola.h"
#include "editor/huvola_ui.h"
#include "kv1_test_support.h"
#include "kv_source/kv1_aex.h"
#include "lut_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The component with a way to put a view in place, as the editor dialog does.
class test_huvola : public kv1::huvola {
public:
    // Puts a view into the component's view member directly, so view events reach a test view
    // without the editor; passing nullptr drops it again, as ViewDispatch does at its end.
    void set_view(std::shared_ptr<kv1::iview_v1> v) { view = std::move(v); }
};

// A view that counts as open without a window.
class open_ui : public kv1::huvola_ui {
public:
    using huvola_ui::huvola_ui;
    // Answers from a plain flag, so a test can switch the view between open and closed without any
    // window.
    bool is_open() override { return open_flag; }
    using huvola_ui::set_preview_image;
    // Records the image's address instead of drawing it, so ViewDispatch can compare it with the
    // shared image's get(); the using line above keeps the base's other set_preview_image
    // overloads visible beside this override.
    void set_preview_image(kv1::image& picture) override { preview_image = &picture; }
    // Counts calls, so a test can tell that an accepted set_state selects the first point exactly
    // once and a refused one does not.
    void select_first_point() override { ++select_first_point_calls; }
    bool open_flag = true;
    kv1::image* preview_image = nullptr;
    int select_first_point_calls = 0;
};

// Each test gets a fresh component bound to a recording host that holds only a weak pointer to it;
// initialize in the constructor and terminate in the destructor bracket every test.
struct fixture {
    std::shared_ptr<test_huvola> component = std::make_shared<test_huvola>();
    std::shared_ptr<kv1_test::recording_host> host =
        std::make_shared<kv1_test::recording_host>(std::weak_ptr<kv1::icomponent_v1>(component));
    fixture() { component->initialize(host); }
    ~fixture() { component->terminate(); }

    template <class T>
    std::shared_ptr<T> param(const std::string& name) {
        // dynamic_pointer_cast yields null when the parameter is of another class than the one
        // asked for, so a wrong type shows up as a null dereference in the test.
        return std::dynamic_pointer_cast<T>(component->get_parameter(name));
    }
    void set_color(const std::string& name, float r, float g, float b) {
        // The braces are alpha, red, green, blue, so every colour set here is opaque with alpha 1.
        param<kv1::cparameter_color_v1>(name)->set_value({1, r, g, b}, true);
    }
    kv1::param_argb color(const std::string& name) { return param<kv1::cparameter_color_v1>(name)->get_value(); }
    // Sends the before-render event on which the component rebuilds its LUT from the current
    // parameters; tests call it after changing values and before reading current_lut.
    void rebuild() { component->notify(kv1::event{kv1::event_before_render, kv1::invalid_uid, {}, {}}); }
};

// Checks all 17 x 17 x 17 = 4913 nodes: node (r, g, b) must hold alpha 1 and r/16, g/16, b/16, so
// node (8, 8, 8) is 0.5 in each colour. The comparison is exact, so any rounding in a rebuild
// fails it.
bool is_identity(const kv1::lut17& lut) {
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const kv1::lut17_node& n = lut[kv1::lut17_index(r, g, b)];
                if (n.a != 1 || n.r != r / 16.0f || n.g != g / 16.0f || n.b != b / 16.0f) return false;
            }
    return true;
}

TEST(EffectComponent, ParameterTable) {
    fixture f;
    // 52 parameters: six points of seven each fill indices 0 to 41 (Mask 5 sits at 36 = 1 + 5 x
    // 7), then Global Bypass at 42 and nine more up to Skin Tone Hue at 51.
    ASSERT_EQ(f.component->get_parameter_count(), 52);
    const auto names = kv1_test::effect_parameter_names();
    for (int i = 0; i < 52; ++i) EXPECT_EQ(f.component->get_parameter(i)->get_name(), names[i]) << i;

    struct {
        int index;
        const char* name;
        kv1::param_type type;
        uint32_t flags;
    } const cases[] = {
        {0, "Enabled 0", kv1::param_boolean, 0},
        {1, "Mask 0", kv1::param_boolean, 1},
        {2, "Source Color 0", kv1::param_color, 0},
        {5, "Radius 0", kv1::param_continuous, 0},
        {6, "Fall Off 0", kv1::param_integral, 0},
        {36, "Mask 5", kv1::param_boolean, 1},
        {41, "Fall Off 5", kv1::param_integral, 0},
        {42, "Global Bypass", kv1::param_boolean, 3},
        {43, "Protect Skin Tones", kv1::param_continuous, 0},
        {51, "Skin Tone Hue", kv1::param_continuous, 0},
    };
    for (const auto& c : cases) {
        auto p = f.component->get_parameter(c.index);
        EXPECT_EQ(p->get_name(), c.name);
        EXPECT_EQ(p->get_type(), c.type) << c.name;
        EXPECT_EQ(p->get_flags(), c.flags) << c.name;
        // The uid must equal kv1::uid of the parameter's name.
        EXPECT_EQ(p->get_uid(), kv1::uid(std::string(c.name))) << c.name;
    }
    int flagged = 0;
    // Counts parameters with any flag set; the table above shows Masks carry 1 and the bypass 3.
    for (int i = 0; i < 52; ++i) flagged += f.component->get_parameter(i)->get_flags() != 0;
    EXPECT_EQ(flagged, 7) << "six Masks and the bypass";

    const kv1::param_argb grey = f.color("Source Color 3");
    // The grey default's red is 127/255, about 0.49803922, compared exactly.
    EXPECT_EQ(grey.red, 0.49803922f);
    EXPECT_EQ(grey.alpha, 1.0f);
    EXPECT_EQ(f.param<kv1::cparameter_continuous_v1>("Radius 2")->get_value(), 73.0f);
    EXPECT_TRUE(f.param<kv1::cparameter_boolean_v1>("Enabled 4")->get_value());
    EXPECT_TRUE(f.component->has_bypass());
}

TEST(EffectComponent, FallOffTexts) {
    fixture f;
    auto p = f.component->get_parameter("Fall Off 2");
    const char* texts[] = {"Smooth", "Steep", "Strong"};
    for (int v = 1; v <= 3; ++v) {
        // Only the value field changes; the rest of the copy from get_param_value keeps the
        // parameter's own type and range.
        kv1::param_value value = p->get_param_value();
        value.value.i = v;
        std::string text;
        EXPECT_TRUE(p->get_string_from_value(value, text, 5));
        EXPECT_EQ(text, texts[v - 1]);
    }
    kv1::param_value value = p->get_param_value();
    // 4 lies past the third text, so the conversion reports failure.
    value.value.i = 4;
    std::string text;
    EXPECT_FALSE(p->get_string_from_value(value, text, 0));
}

TEST(EffectComponent, QueryInterfaceThroughBothParts) {
    fixture f;
    kv1::iobject* out = nullptr;
    ASSERT_TRUE(f.component->query_interface("lut_exporter", &out));
    // query_interface must hand back the address of the lut_exporter base, which need not equal
    // the component's own pointer, so the expected value is taken with an explicit static_cast.
    auto* exporter = static_cast<kv1::lut_exporter*>(f.component.get());
    EXPECT_EQ(out, static_cast<kv1::iobject*>(exporter));
    kv1::iobject* again = nullptr;
    ASSERT_TRUE(exporter->query_interface("lut_exporter", &again));
    EXPECT_EQ(again, out);
    kv1::iobject* base = nullptr;
    // Asking through the exporter base reaches the same answers: ccomponent_v1 yields the
    // icomponent_v1 base of the same object.
    ASSERT_TRUE(exporter->query_interface("ccomponent_v1", &base));
    EXPECT_EQ(base, static_cast<kv1::iobject*>(static_cast<kv1::icomponent_v1*>(f.component.get())));
    // The component is not a view, so iview_v1 is refused.
    EXPECT_FALSE(f.component->query_interface("iview_v1", &out));
}

TEST(EffectComponent, NeedsASharedOwner) {
    // Made with plain new, no shared_ptr owns the object, so the calls that need a shared pointer
    // to it throw std::bad_weak_ptr; the object stays usable and is deleted by hand.
    auto* plain = new kv1::huvola();
    EXPECT_THROW(plain->init_component(), std::bad_weak_ptr);
    EXPECT_THROW(plain->create_view(), std::bad_weak_ptr);
    // Without initialize there are no parameters yet, while the LUT already holds the identity.
    EXPECT_EQ(plain->get_parameter_count(), 0);
    EXPECT_TRUE(is_identity(plain->current_lut()));
    delete plain;
}

// A test sets this to make the next global allocation throw; the replacement new clears it before
// throwing, so exactly one allocation fails.
bool fail_next_new = false;

}  // namespace

// Replaces global operator new for the whole test program, so every allocation, gtest's included,
// passes through here.
void* operator new(std::size_t size) {
    if (fail_next_new) {
        fail_next_new = false;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhaustion, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC cannot see that these pair with the replacement above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    // Memory comes from malloc in the replacement new, so the matching release is free.
    std::free(p);
}
// The sized form ignores the size and frees the same way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

TEST(EffectComponent, CreateComponentReturnsNullWhenAllocationFails) {
    // The first allocation inside create_ccomponent throws, and the call must turn that into a
    // null result rather than let bad_alloc escape.
    fail_next_new = true;
    EXPECT_EQ(create_ccomponent(), nullptr);
    // The flag has reset itself, so this call succeeds; the component is never initialized, hence
    // no parameters.
    kv1::icomponent_v1* made = create_ccomponent();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_parameter_count(), 0);
    delete made;
}

TEST(EffectComponent, UnmovedTargetFollowsItsSource) {
    fixture f;
    // Drops the events from initialization, so only those caused by the colour change below are
    // searched.
    f.host->events.clear();
    f.set_color("Source Color 2", 0.2f, 0.4f, 0.6f);
    // 0.4 is the source's green, copied into a target that had not been moved.
    EXPECT_EQ(f.color("Target Color 2").green, 0.4f);
    bool saw_target = false;
    for (const auto& e : f.host->events)
        saw_target |= e.kind == kv1::event_value_from_plugin && e.uid == kv1::uid(std::string("Target Color 2"));
    EXPECT_TRUE(saw_target) << "the host hears of the target's change as kind 3";

    // A moved target stays.
    f.set_color("Target Color 2", 0.9f, 0.1f, 0.1f);
    f.set_color("Source Color 2", 0.3f, 0.3f, 0.3f);
    EXPECT_EQ(f.color("Target Color 2").red, 0.9f);
}

TEST(EffectComponent, AutomaticRadius) {
    fixture f;
    auto radius = f.param<kv1::cparameter_continuous_v1>("Radius 0");
    // Only point 0 in use: the radius becomes the limit, 256.
    f.set_color("Source Color 0", 0.2f, 0.2f, 0.2f);
    f.param<kv1::cparameter_boolean_v1>("Auto Radius 0")->set_value(true, true);
    // 256 is reached with no other point in use.
    EXPECT_EQ(radius->get_value(), 256.0f);
    // A second point 51 levels away along red: 8 x sqrt(51).
    f.set_color("Source Color 1", 0.4f, 0.2f, 0.2f);
    // 0.4 - 0.2 is 51 of 255 levels; sqrt(51) is 7.1414, and times 8 that gives 57.13, checked
    // within 0.01.
    EXPECT_NEAR(radius->get_value(), 57.13f, 0.01f);
    // The same source: d = 0, so the radius is 8.
    f.set_color("Source Color 1", 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(radius->get_value(), 8.0f);
    // Point 1 keeps its own radius: its Auto Radius is off.
    EXPECT_EQ(f.param<kv1::cparameter_continuous_v1>("Radius 1")->get_value(), 73.0f);
}

TEST(EffectComponent, RebuildFromParameters) {
    fixture f;
    f.rebuild();
    // Defaults: no point counts, the stages run with zero values, which
    // still carry the 256/255 scale.
    EXPECT_EQ(f.component->current_lut()[kv1::lut17_index(8, 8, 8)].r, static_cast<float>(128.0 / 255));

    f.set_color("Source Color 0", 0.5f, 0.5f, 0.5f);
    f.set_color("Target Color 0", 0.75f, 0.5f, 0.5f);
    f.param<kv1::cparameter_continuous_v1>("Radius 0")->set_value(256, true);
    f.rebuild();
    // With target red 0.75 against source red 0.5 and the radius at 256, the centre node's red
    // moves well past the identity's 0.5.
    EXPECT_GT(f.component->current_lut()[kv1::lut17_index(8, 8, 8)].r, 0.7f);

    // Bypass: the exact identity whatever the points say.
    f.param<kv1::cparameter_boolean_v1>("Global Bypass")->set_value(true, true);
    f.rebuild();
    EXPECT_TRUE(is_identity(f.component->current_lut()));

    // A masked point paints magenta even with target = source.
    f.param<kv1::cparameter_boolean_v1>("Global Bypass")->set_value(false, true);
    f.set_color("Target Color 0", 0.5f, 0.5f, 0.5f);
    f.param<kv1::cparameter_boolean_v1>("Mask 0")->set_value(true, true);
    f.rebuild();
    const kv1::lut17_node& n = f.component->current_lut()[kv1::lut17_index(8, 8, 8)];
    EXPECT_EQ(n.r, 1.0f);
    EXPECT_EQ(n.g, 0.0f);
    EXPECT_EQ(n.b, 1.0f);
    // Disabled, the point is gone.
    f.param<kv1::cparameter_boolean_v1>("Enabled 0")->set_value(false, true);
    f.rebuild();
    // The same 128/255 as with the defaults, so a disabled point has no effect even while its Mask
    // is on.
    EXPECT_EQ(f.component->current_lut()[kv1::lut17_index(8, 8, 8)].r, static_cast<float>(128.0 / 255));
}

TEST(EffectComponent, LookupColorKeepsAlphaAndStaysInBounds) {
    fixture f;
    kv1::param_argb out;
    // The colour is alpha 0.25, red 0.5, green 1, blue 0; with no rebuild the LUT is still the
    // identity, so the colour comes back and alpha passes through untouched.
    f.component->lookup_color(3, 4, {0.25f, 0.5f, 1.0f, 0.0f}, out);
    EXPECT_EQ(out.alpha, 0.25f);
    EXPECT_EQ(out.red, 0.5f);
    EXPECT_EQ(out.green, 1.0f);
    // Red -0.1 comes out as 0, green 1.5 as 1, and a NaN blue as 0.
    f.component->lookup_color(0, 0, {1, -0.1f, 1.5f, std::nanf("")}, out);
    EXPECT_EQ(out.red, 0.0f);
    EXPECT_EQ(out.green, 1.0f);
    EXPECT_EQ(out.blue, 0.0f);
}

// The effect's own pixel routines (the lookup inlined) and the adapter's
// (the virtual lookup_color) give the same bytes, out-of-range 16-bit
// channels included, on a graded look.
TEST(EffectComponent, PixelRoutinesMatchTheVirtualLookup) {
    fixture f;
    f.set_color("Source Color 0", 0.8f, 0.25f, 0.15f);
    f.set_color("Target Color 0", 0.6f, 0.4f, 0.2f);
    f.param<kv1::cparameter_continuous_v1>("Radius 0")->set_value(120, true);
    f.set_color("Source Color 1", 0.15f, 0.35f, 0.8f);
    f.set_color("Target Color 1", 0.2f, 0.6f, 0.7f);
    f.param<kv1::cparameter_continuous_v1>("Radius 1")->set_value(90, true);
    f.rebuild();
    kv1::iobject* answer = nullptr;
    ASSERT_TRUE(f.component->query_interface("pixel_routines", &answer));
    // The answer is a table of routines; both the 8-bit and the 16-bit routine must be present.
    const auto* routines = static_cast<const kv1::pixel_routines*>(answer);
    ASSERT_NE(routines->pixel8(), nullptr);
    ASSERT_NE(routines->pixel16(), nullptr);
    // Both the effect's routines and the adapter's receive the same refcon, the component seen as
    // icomponent_v1.
    void* refcon = static_cast<kv1::icomponent_v1*>(f.component.get());
    int differing = 0;
    // Steps of 3, 5 and 7 visit 86 x 52 x 37 = 165,464 pixels instead of all 16.7 million.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7) {
                // PF_Pixel lists alpha first; (r + g) & 255 gives alpha varying values, so alpha
                // handling is compared as well.
                PF_Pixel in{uint8_t((r + g) & 255), uint8_t(r), uint8_t(g), uint8_t(b)}, own{}, adapter{};
                routines->pixel8()(refcon, 0, 0, &in, &own);
                render_pixel8(refcon, 0, 0, &in, &adapter);
                // memcmp compares every byte, alpha included.
                differing += std::memcmp(&own, &adapter, sizeof own) != 0;
            }
    // Eleven levels per channel give 11^3 = 1,331 pixels, from 0 through 65535.
    const uint16_t levels[] = {0, 1, 513, 4096, 12345, 16384, 30000, 32767, 32768, 40000, 65535};
    for (uint16_t r : levels)
        for (uint16_t g : levels)
            for (uint16_t b : levels) {
                // Alpha takes the green level, so it varies too.
                PF_Pixel16 in{g, r, g, b}, own{}, adapter{};
                routines->pixel16()(refcon, 0, 0, &in, &own);
                render_pixel16(refcon, 0, 0, &in, &adapter);
                differing += std::memcmp(&own, &adapter, sizeof own) != 0;
            }
    EXPECT_EQ(differing, 0);
}

TEST(EffectComponent, GetLutReplacesTheOutput) {
    fixture f;
    kv1::lut_argb_variable out;
    out.edge = 3;
    // The output starts with edge 3, 27 nodes and a name, so the test sees get_lut replace all
    // three.
    out.nodes.resize(27);
    out.name = "old";
    auto* exporter = static_cast<kv1::lut_exporter*>(f.component.get());
    ASSERT_TRUE(exporter->get_lut(&out));
    EXPECT_EQ(out.edge, 17u);
    // 17^3 = 4913 nodes.
    ASSERT_EQ(out.nodes.size(), 4913u);
    EXPECT_EQ(out.name, "");
    // Identity node (16, 0, 8) holds red 16/16 = 1 and blue 8/16 = 0.5.
    EXPECT_EQ(out.nodes[kv1::lut17_index(16, 0, 8)].red, 1.0f);
    EXPECT_EQ(out.nodes[kv1::lut17_index(16, 0, 8)].blue, 0.5f);
    // A null output is refused.
    EXPECT_FALSE(exporter->get_lut(nullptr));
}

TEST(EffectComponent, ViewDispatch) {
    fixture f;
    auto ui = std::make_shared<open_ui>(std::weak_ptr<kv1::icomponent_v1>(f.component));
    f.component->set_view(ui);
    auto picture = std::make_shared<kv1::image>();
    // Both image fields carry the picture; with the view open it is handed on to
    // set_preview_image.
    f.component->notify(kv1::event{kv1::event_rendered, kv1::invalid_uid, picture, picture});
    EXPECT_EQ(ui->preview_image, picture.get());

    std::vector<uint8_t> state = f.component->get_state();
    // Restoring the component's own state succeeds and selects the view's first point once; the
    // one-byte state below is refused without touching the view.
    EXPECT_TRUE(f.component->set_state(state, false));
    EXPECT_EQ(ui->select_first_point_calls, 1);
    std::vector<uint8_t> bad{'x'};
    EXPECT_FALSE(f.component->set_state(bad, false));
    EXPECT_EQ(ui->select_first_point_calls, 1);

    // Closed: kind 6 does nothing; an expired image neither.
    ui->preview_image = nullptr;
    ui->open_flag = false;
    f.component->notify(kv1::event{kv1::event_rendered, kv1::invalid_uid, picture, picture});
    EXPECT_EQ(ui->preview_image, nullptr);
    ui->open_flag = true;
    // Both image fields are empty here, the second an expired weak pointer, and nothing reaches
    // the view.
    f.component->notify(kv1::event{kv1::event_rendered, kv1::invalid_uid, {}, std::weak_ptr<kv1::image>()});
    EXPECT_EQ(ui->preview_image, nullptr);
    // Drops the view before the fixture terminates the component.
    f.component->set_view(nullptr);
}

}  // namespace

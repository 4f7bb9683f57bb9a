// The host object a component sees, and the editor dialog's host state.
#include "adapter_support.h"

#include "plain_support.h"

#include <gtest/gtest.h>

#include <cmath>

using adapter_test::host_fixture;
using fxhost::host_kind;

namespace {

// Gets the adapter's own host object behind a component; the reference form of dynamic_cast throws
// std::bad_cast if the host is of another type, so a wrong host fails the test instead of being
// used.
kv1::aex_host_interface& adapter_host(kv1::icomponent_v1& c) {
    return dynamic_cast<kv1::aex_host_interface&>(*c.get_host());
}

}  // namespace

// Each host is built with an empty weak_ptr, so its language can come only from the environment:
// both "de_DE.UTF-8" and a bare "de" give 1, while English, French and "C" all give 0.
TEST(AdapterHost, LanguageFromTheLocale) {
    struct lang_case {
        const char* value;
        uint32_t language;
    };
    for (const lang_case& l : {lang_case{"de_DE.UTF-8", 1}, lang_case{"de", 1}, lang_case{"en_US.UTF-8", 0},
                               lang_case{"fr_FR.UTF-8", 0}, lang_case{"C", 0}}) {
        // The override lives for one pass of the loop, so each host below is built while exactly
        // that LC_ALL value is set.
        plain_support::scoped_env all("LC_ALL", l.value);
        kv1::aex_host_interface host{std::weak_ptr<kv1::icomponent_v1>()};
        EXPECT_EQ(host.get_language(), l.language) << l.value;
    }
}

TEST(AdapterHost, NameAndVersionFromTheHostsBundle) {
    host_fixture f;
    f.host.set_bundle("After Effects", 0x24100000);
    kv1::aex_host_interface host{std::weak_ptr<kv1::icomponent_v1>()};
    const kv1::version_record v = host.get_version();
    EXPECT_EQ(v.number[0], 24u);
    EXPECT_EQ(v.number[1], 1u);
    EXPECT_EQ(v.number[2], 0u);
    EXPECT_EQ(v.number[3], 0u);
    EXPECT_EQ(host.get_name(), "After Effects");
    EXPECT_EQ(host.get_vendor(), "Adobe");
    // The bundle changes after `host` was built; the final check shows that the first host's name
    // follows the change and was not fixed at its construction.
    f.host.set_bundle("Adobe Premiere Pro", 0x07230000);
    kv1::aex_host_interface other{std::weak_ptr<kv1::icomponent_v1>()};
    EXPECT_EQ(other.get_version().number[0], 7u);
    EXPECT_EQ(other.get_version().number[1], 2u);
    EXPECT_EQ(other.get_version().number[2], 3u);
    // Shared by every host object of the process.
    EXPECT_EQ(host.get_name(), "Adobe Premiere Pro");
}

TEST(AdapterHost, HostWindowNeedsAPlaceToPutIt) {
    // The window is taken once per process, by the first sequence set-up or
    // editor that finds none: the case starts from none and leaves none, or
    // an earlier case's host (gone by now) would answer.
    kv1::aex::cached_host_window.store(nullptr);
    // The destructor clears the cached window on every way out of the case, so a later case never
    // sees this fixture's window once the fixture is gone.
    struct forget_window {
        ~forget_window() { kv1::aex::cached_host_window.store(nullptr); }
    } forget;
    host_fixture f;
    // This main window is the one the sequence set-up is expected to find and cache.
    void* window = f.host.make_main_window();
    f.host.add_instance();  // sequence setup takes the key window
    kv1::aex_host_interface host{std::weak_ptr<kv1::icomponent_v1>()};
    void* out = nullptr;
    EXPECT_TRUE(host.get_host_window(&out));
    EXPECT_EQ(out, window);
    // With a window cached, a null place for the answer still gives false.
    EXPECT_FALSE(host.get_host_window(nullptr));
}

// Five notifications with 40 and 3 each sent twice, plus one for an unknown uid, must drain as 3,
// 17, 40: duplicates collapse, order is ascending, and the unknown uid adds no entry.
TEST(AdapterHost, EditorChangesArePoppedSmallestFirstAndOnce) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    auto& host = adapter_host(*c);
    for (int i : {40, 3, 40, 17, 3})
        host.notify(kv1::event{kv1::event_value_from_plugin, c->get_parameter(i)->get_uid(), {}, {}});
    host.notify(kv1::event{kv1::event_value_from_plugin, kv1::uid("No Such Parameter"), {}, {}});
    std::vector<int> popped;
    // Pops until the -1 that means nothing is left; the next line checks that -1 keeps coming once
    // the set is empty.
    for (int i = host.pop_dirty_param(); i != -1; i = host.pop_dirty_param()) popped.push_back(i);
    EXPECT_EQ(popped, (std::vector<int>{3, 17, 40}));
    EXPECT_EQ(host.pop_dirty_param(), -1);
}

// One bit per component parameter, indexed like get_parameter: 52 bits, all set at first.
TEST(AdapterHost, EnabledBitsFollowTheParameters) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    auto& host = adapter_host(*c);
    std::vector<bool> bits = host.get_enabled_bits();
    ASSERT_EQ(bits.size(), 52u);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 52);
    // Disabling parameter 9 must clear bit 9 alone, leaving 51 set.
    c->get_parameter(9)->set_enabled(false);
    bits = host.get_enabled_bits();
    EXPECT_FALSE(bits[9]);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 51);
    // An enabled-change event for a uid that matches no parameter must leave the bits as they
    // were.
    host.notify(kv1::event{kv1::event_enabled_changed, kv1::uid("No Such Parameter"), {}, {}});
    EXPECT_EQ(host.get_enabled_bits(), bits);
}

// No scoped_globals is open here, so there is no viewer transform: both conversions return false
// and the colour keeps its red of 0.3.
TEST(AdapterHost, OutsideTheEditorNoColourConversions) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto& host = adapter_host(*f.component_of(inst));
    kv1::param_argb colour{1, 0.3f, 0.4f, 0.5f};
    EXPECT_FALSE(host.has_working_color_profile());
    EXPECT_FALSE(host.convert_to_working_color_profile(colour));
    EXPECT_EQ(colour.red, 0.3f);
    kv1::image picture;
    EXPECT_FALSE(host.convert_to_monitor_color_profile(picture));
}

TEST(AdapterHost, NearestGridColourInTheViewersSpace) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto& host = adapter_host(*f.component_of(inst));
    PF_InData in = f.host.make_in_data(&inst);
    // Opening the globals for this instance is what makes the working profile known, for as long
    // as `globals` lives.
    kv1::scoped_globals globals(&in, &host);
    ASSERT_TRUE(host.has_working_color_profile());
    // Grid entries lie 15 units apart on a 0..255 scale, so entry n has the working value 15 * n
    // units: entry (2, 5, 9) gives 30, 75 and 135 units.
    const float step = 15 * 0.003921569f;
    // The viewer's value of grid entry (2, 5, 9) gives that entry's working value.
    kv1::param_argb exact{0.5f, fxhost::view_curve(2 * step), fxhost::view_curve(5 * step),
                          fxhost::view_curve(9 * step)};
    ASSERT_TRUE(host.convert_to_working_color_profile(exact));
    EXPECT_EQ(exact.red, float(30) * 0.003921569f);
    EXPECT_EQ(exact.green, float(75) * 0.003921569f);
    EXPECT_EQ(exact.blue, float(135) * 0.003921569f);
    // Alpha passes through the conversion unchanged.
    EXPECT_EQ(exact.alpha, 0.5f);
    // Halfway between the viewer's values of blue 0 and blue 1: the earlier entry wins.
    kv1::param_argb tie{1, 0, 0, fxhost::view_curve(step) * 0.5f};
    ASSERT_TRUE(host.convert_to_working_color_profile(tie));
    EXPECT_EQ(tie.blue, 0.0f);
}

// Formats 0 (4-byte PF_Pixel8) and 2 (8-byte PF_Pixel16) are converted in place through their own
// base-address call; formats 1 and 3 are refused, and each row order is tried for the converted
// ones.
TEST(AdapterHost, MonitorConversionByFormat) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto& host = adapter_host(*f.component_of(inst));
    PF_InData in = f.host.make_in_data(&inst);
    kv1::scoped_globals globals(&in, &host);
    struct format_case {
        uint32_t format;
        uint32_t row_order;
        bool converted;
        const char* base_call;
    };
    for (const format_case& c :
         {format_case{0, 0, true, "AEGP_GetBaseAddr8"}, format_case{0, 1, true, "AEGP_GetBaseAddr8"},
          format_case{2, 0, true, "AEGP_GetBaseAddr16"}, format_case{2, 1, true, "AEGP_GetBaseAddr16"},
          format_case{1, 0, false, ""}, format_case{3, 0, false, ""}}) {
        // Labels a case as format * 10 + row order, e.g. 21 for format 2 with row order 1.
        SCOPED_TRACE(c.format * 10 + c.row_order);
        const bool deep = c.format == 2;
        const size_t px = deep ? 8 : (c.format == 3 ? 16 : (c.format == 1 ? 8 : 4));
        // Six bytes of padding per row make row_bytes differ from width * pixel size, e.g. 2 * 4 +
        // 6 = 14 bytes per row and 42 bytes in all for format 0.
        std::vector<uint8_t> pixels(3 * (2 * px + 6));  // 3 rows of 2 pixels, 6 bytes padding
        kv1::image picture;
        picture.data = pixels.data();
        picture.width = 2;
        picture.height = 3;
        picture.row_bytes = 2 * px + 6;
        picture.format = c.format;
        picture.row_order = c.row_order;
        // Row y, pixel x: red = a value of its own.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) {
                // Each pixel's red gets a distinct value from its position, n = y * 2 + x + 1
                // (1..6): 16-bit reds of 4096 * n stay below 32768 and 8-bit reds of 32 * n stay
                // below 255.
                uint8_t* p = pixels.data() + y * picture.row_bytes + x * px;
                if (deep)
                    reinterpret_cast<PF_Pixel16*>(p)->red = uint16_t(4096 * (y * 2 + x + 1));
                else
                    reinterpret_cast<PF_Pixel8*>(p)->red = uint8_t(32 * (y * 2 + x + 1));
            }
        const std::vector<uint8_t> before = pixels;
        // The count before the call lets the check below require exactly one base-address lookup
        // per conversion, not one per row.
        const int base_calls = c.converted ? f.host.calls(c.base_call) : 0;
        EXPECT_EQ(host.convert_to_monitor_color_profile(picture), c.converted);
        if (!c.converted) {
            // A refused format must leave every byte, padding included, untouched.
            EXPECT_EQ(pixels, before);
            continue;
        }
        EXPECT_EQ(f.host.calls(c.base_call), base_calls + 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) {
                const uint8_t* p = pixels.data() + y * picture.row_bytes + x * px;
                const int v = y * 2 + x + 1;
                if (deep)
                    EXPECT_EQ(reinterpret_cast<const PF_Pixel16*>(p)->red,
                              uint16_t(std::lround(fxhost::view_curve(4096 * v / 32768.0f) * 32768.0f)));
                else
                    EXPECT_EQ(reinterpret_cast<const PF_Pixel8*>(p)->red,
                              uint8_t(std::lround(fxhost::view_curve(32 * v / 255.0f) * 255.0f)));
            }
        // The padding behind each row is the image's own.
        for (int y = 0; y < 3; ++y)
            for (size_t b = 2 * px; b < picture.row_bytes; ++b)
                EXPECT_EQ(pixels[y * picture.row_bytes + b], before[y * picture.row_bytes + b]);
    }
}

// One row of the table below: the step that fails, and what the open globals should and should not
// have obtained despite it.
struct globals_case {
    const char* name;
    host_kind kind;
    const char* fault;    // a host call that fails
    const char* refused;  // or a suite that cannot be had (construction throws 516)
    bool profile;         // the viewer's transform is known
    bool input;           // the input frame is there
};

class AdapterScopedGlobals : public ::testing::TestWithParam<globals_case> {};

// For each step failing in turn, the globals either throw while being built or come up with
// whatever that step did not prevent; in every case the editor must be closed afterwards and
// books() must come back empty once the faults are cleared.
TEST_P(AdapterScopedGlobals, EachStepCanFailAndEverythingIsGivenBack) {
    const globals_case& c = GetParam();
    host_fixture f(c.kind);
    fxhost::instance& inst = f.host.add_instance();
    auto& host = adapter_host(*f.component_of(inst));
    // An empty string means no fault is injected and no suite is refused.
    if (c.fault[0]) f.host.inject(c.fault, PF_Err_INVALID_INDEX);
    if (c.refused[0]) f.host.refuse_suite(c.refused);
    PF_InData in = f.host.make_in_data(&inst);
    if (c.refused[0]) {
        bool thrown = false;
        try {
            kv1::scoped_globals globals(&in, &host);
        } catch (int e) {
            // Only an int equal to PF_Err_BAD_CALLBACK_PARAM counts; any other exception type
            // leaves this test.
            thrown = e == PF_Err_BAD_CALLBACK_PARAM;
        }
        EXPECT_TRUE(thrown);
        // A failed construction must not leave the editor marked open.
        EXPECT_FALSE(host.editor_open());
    } else {
        kv1::scoped_globals globals(&in, &host);
        EXPECT_TRUE(host.editor_open());
        EXPECT_EQ(host.has_working_color_profile(), c.profile);
        // The monitor pixel pointer needs both a known viewer transform and the 32-bit base
        // address, which is why no_grid_pixels keeps the profile yet has no pointer.
        EXPECT_EQ(globals.getMonitorRGBPtr32() != nullptr, c.profile && std::string(c.fault) != "AEGP_GetBaseAddr32");
        EXPECT_EQ(globals.getInputLayer()->data != nullptr, c.input);
    }
    EXPECT_FALSE(host.editor_open());
    f.host.clear_faults();
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// In After Effects, a failure up to the viewer's colour transform loses the profile, and one in
// fetching the upstream frame loses the input; Premiere and other hosts never get a profile, and
// in Premiere only a failed checkout loses the input. The row's name names the generated test, so
// it must be a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Steps, AdapterScopedGlobals,
    ::testing::Values(
        globals_case{"all_well", host_kind::after_effects, "", "", true, true},
        globals_case{"no_effect", host_kind::after_effects, "AEGP_GetNewEffectForEffect", "", false, false},
        globals_case{"no_active_item", host_kind::after_effects, "AEGP_GetActiveItem", "", false, true},
        globals_case{"no_view", host_kind::after_effects, "AEGP_GetItemMRUView", "", false, true},
        globals_case{"no_transform", host_kind::after_effects, "PF_TransformWorldToView", "", false, true},
        globals_case{"no_transform_answer", host_kind::after_effects, "PF_GetViewHasColorTransform", "", false, true},
        globals_case{"no_grid_pixels", host_kind::after_effects, "AEGP_GetBaseAddr32", "", true, true},
        globals_case{"no_upstream", host_kind::after_effects, "AEGP_NewFromUpstreamOfEffect", "", true, false},
        globals_case{"no_frame", host_kind::after_effects, "AEGP_RenderAndCheckoutLayerFrame", "", true, false},
        globals_case{"no_receipt_world", host_kind::after_effects, "AEGP_GetReceiptWorld", "", true, false},
        globals_case{"no_fill_out", host_kind::after_effects, "AEGP_FillOutPFEffectWorld", "", true, false},
        globals_case{"no_type", host_kind::after_effects, "AEGP_GetType", "", true, true},
        globals_case{"no_size", host_kind::after_effects, "AEGP_GetSize", "", true, true},
        globals_case{"no_output_world", host_kind::after_effects, "AEGP_New", "", true, true},
        globals_case{"render_suite_missing", host_kind::after_effects, "", kAEGPRenderSuite, false, false},
        globals_case{"world_suite_missing", host_kind::after_effects, "", kAEGPWorldSuite, false, false},
        globals_case{"interface_suite_missing", host_kind::after_effects, "", kAEGPPFInterfaceSuite, false, false},
        globals_case{"premiere", host_kind::premiere, "", "", false, true},
        globals_case{"premiere_no_checkout", host_kind::premiere, "checkout_layer", "", false, false},
        globals_case{"premiere_no_world", host_kind::premiere, "new_world", "", false, true},
        globals_case{"other_host", host_kind::other, "", "", false, true}),
    [](const ::testing::TestParamInfo<globals_case>& i) { return std::string(i.param.name); });

// A null out pointer makes query_interface answer whether the interface exists without handing it
// over: the host answers for chost_v1 but not for the component's interface.
TEST(AdapterHost, InterfaceQueriesWithoutAPlaceForTheAnswer) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    // Whether an interface is there can be asked without taking it.
    EXPECT_TRUE(c->get_host()->query_interface("chost_v1", nullptr));
    EXPECT_FALSE(c->get_host()->query_interface("ccomponent_v1", nullptr));
    EXPECT_TRUE(c->query_interface("ccomponent_v1", nullptr));
    EXPECT_TRUE(c->get_parameter(0)->query_interface("cparameter_v1", nullptr));
}

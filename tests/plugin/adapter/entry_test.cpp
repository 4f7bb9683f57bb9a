// The entry's command table, its error conversion and the commands that need
// no effect instance.
#include "adapter_support.h"

#include <gtest/gtest.h>

#include <cstring>

using adapter_test::host_fixture;
using fxhost::host_kind;

namespace {

PF_PixelFloat grid_pixel(fxhost::host& host, int n) {
    // Reads the global colour grid world through the world suite and releases the suite again, so
    // the acquire count stays balanced; gives a zero pixel when there is no base address.
    PF_InData in = host.make_in_data();
    const void* suite = nullptr;
    EXPECT_EQ(in.pica_basicP->AcquireSuite(kAEGPWorldSuite, 3, &suite), 0);
    PF_PixelFloat* base = nullptr;
    EXPECT_EQ(static_cast<const AEGP_WorldSuite3*>(suite)->AEGP_GetBaseAddr32(kv1::aex::color_grid_world, &base), 0);
    in.pica_basicP->ReleaseSuite(kAEGPWorldSuite, 3);
    return base ? base[n] : PF_PixelFloat{};
}

}  // namespace

TEST(AdapterEntry, CommandsWithoutHandlerAnswerZeroAndTouchNothing) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    const std::vector<unsigned char> before = f.host.handle_bytes(inst.sequence_data);
    // An unchanged AcquireSuite count afterwards shows these commands acquired no suite.
    const int acquired = f.host.calls("AcquireSuite");
    // Commands with no handler, including the out-of-range 1000 and -1.
    for (PF_Cmd cmd : {2, 15, 16, 17, 18, 19, 1000, -1}) {
        SCOPED_TRACE(cmd);
        const fxhost::command_result r = f.host.send(cmd, &inst);
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_EQ(r.out.out_flags, 0);
        EXPECT_EQ(r.out.return_msg[0], '\0');
    }
    EXPECT_EQ(f.host.calls("AcquireSuite"), acquired);
    // The instance's sequence data is byte for byte the same afterwards.
    EXPECT_EQ(f.host.handle_bytes(inst.sequence_data), before);
}

TEST(AdapterEntry, UserChangeWithoutItsRecordChangesNothing) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto component = f.component_of(inst);
    ASSERT_TRUE(component);
    const std::vector<uint8_t> state = component->get_state();
    // The host's definition differs from the component's value: a user
    // change would copy it in.
    const int k = f.host.param_index(inst, "Global Contrast");
    // Only the host's copy of the parameter changes; the component's value stays as it was.
    inst.params[size_t(k)].u.fs_d.value = 40.0;
    // Sent with no extra record, so the user change has no record naming a parameter.
    EXPECT_EQ(f.host.send(PF_Cmd_USER_CHANGED_PARAM, &inst, nullptr).err, PF_Err_NONE);
    // Neither the component state changes nor any stream write is made.
    EXPECT_EQ(component->get_state(), state);
    EXPECT_TRUE(f.host.stream_writes().empty());
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterEntry, MissingBasicSuiteGives516ForEveryCommandThatUsesSuites) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    // Passed to every command so the user-change command finds its extra record and fails only for
    // the missing basic suite.
    PF_UserChangedParamExtra extra{1};
    for (PF_Cmd cmd : {PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_GLOBAL_SETDOWN, PF_Cmd_SEQUENCE_SETUP,
                       PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_FRAME_SETUP,
                       PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN, PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
        SCOPED_TRACE(cmd);
        PF_InData in = f.host.make_in_data(&inst);
        // With no basic suite every listed command must answer with the bad-callback error.
        in.pica_basicP = nullptr;
        auto params = f.param_list(inst);
        EXPECT_EQ(f.send_raw(cmd, in, params, nullptr, nullptr, &extra), PF_Err_BAD_CALLBACK_PARAM);
    }
    // The instance is still there and whole.
    EXPECT_TRUE(f.component_of(inst));
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// One refused suite per command: name becomes the test name suffix, suite and version say what the
// host refuses.
struct refused_case {
    const char* name;
    host_kind kind;
    PF_Cmd cmd;
    const char* suite;
    A_long version;
};

class AdapterRefusedSuite : public ::testing::TestWithParam<refused_case> {};

TEST_P(AdapterRefusedSuite, Gives516AndGivesEverythingBack) {
    const refused_case& c = GetParam();
    host_fixture f(c.kind);
    fxhost::instance& inst = f.host.add_instance();
    f.host.refuse_suite(c.suite, c.version);
    PF_UserChangedParamExtra extra{1};
    fxhost::command_result r;
    // Render goes through host.render, which returns only the error, so r.out keeps its default.
    if (c.cmd == PF_Cmd_RENDER) {
        r.err = f.host.render(inst);
    } else {
        r = f.host.send(c.cmd, &inst, c.cmd == PF_Cmd_USER_CHANGED_PARAM ? &extra : nullptr);
    }
    EXPECT_EQ(r.err, PF_Err_BAD_CALLBACK_PARAM);
    // Faults are cleared first, so the books' setdown can acquire its suites again.
    f.host.clear_faults();
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// The parameter-UI update is checked on both host kinds, each refusing a different suite.
INSTANTIATE_TEST_SUITE_P(
    PerCommand, AdapterRefusedSuite,
    ::testing::Values(
        refused_case{"about", host_kind::after_effects, PF_Cmd_ABOUT, kPFANSISuite, 1},
        refused_case{"global_setup", host_kind::after_effects, PF_Cmd_GLOBAL_SETUP, kAEGPWorldSuite, 3},
        refused_case{"global_setdown", host_kind::after_effects, PF_Cmd_GLOBAL_SETDOWN, kAEGPWorldSuite, 3},
        refused_case{"sequence_setup", host_kind::after_effects, PF_Cmd_SEQUENCE_SETUP, kPFHandleSuite, 2},
        refused_case{"resetup", host_kind::after_effects, PF_Cmd_SEQUENCE_RESETUP, kPFHandleSuite, 2},
        refused_case{"flatten", host_kind::after_effects, PF_Cmd_SEQUENCE_FLATTEN, kPFHandleSuite, 2},
        refused_case{"setdown", host_kind::after_effects, PF_Cmd_SEQUENCE_SETDOWN, kPFHandleSuite, 2},
        refused_case{"frame_setup", host_kind::after_effects, PF_Cmd_FRAME_SETUP, kPFHandleSuite, 2},
        refused_case{"render", host_kind::after_effects, PF_Cmd_RENDER, kPFHandleSuite, 2},
        refused_case{"frame_setdown", host_kind::after_effects, PF_Cmd_FRAME_SETDOWN, kPFHandleSuite, 2},
        refused_case{"user_change", host_kind::after_effects, PF_Cmd_USER_CHANGED_PARAM, kAEGPPFInterfaceSuite, 1},
        refused_case{"params_ui_ae", host_kind::after_effects, PF_Cmd_UPDATE_PARAMS_UI, kAEGPDynamicStreamSuite, 5},
        refused_case{"params_ui_premiere", host_kind::premiere, PF_Cmd_UPDATE_PARAMS_UI, kPFParamUtilsSuite, 3}),
    [](const ::testing::TestParamInfo<refused_case>& i) { return std::string(i.param.name); });

TEST(AdapterEntry, ExceptionsBecomeErrorCodes) {
    host_fixture f;
    f.host.params_setup();
    // Fail mode 1 makes the seam throw std::bad_alloc, which the entry turns into an out-of-memory
    // error.
    adapter_test::seam().fail = 1;
    PF_Err err = PF_Err_NONE;
    f.host.add_instance(&err);
    EXPECT_EQ(err, PF_Err_OUT_OF_MEMORY);
    adapter_test::seam().fail = 2;
    ::testing::internal::CaptureStderr();
    f.host.add_instance(&err);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_NE(said.find("the seam was told to fail"), std::string::npos) << said;
    adapter_test::seam().fail = 0;
    // Neither failed creation leaves a component registered.
    EXPECT_EQ(kv1::aex::component_instances().size(), 0u);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

struct setup_case {
    host_kind kind;
    // host_type is the value global setup should store; worlds is whether both grid worlds should
    // exist.
    int32_t host_type;
    bool worlds;
};

class AdapterGlobalSetup : public ::testing::TestWithParam<setup_case> {};

TEST_P(AdapterGlobalSetup, VersionFlagsHostKindAndWorlds) {
    const setup_case& c = GetParam();
    host_fixture f(c.kind);
    EXPECT_EQ(f.setup_result, PF_Err_NONE);
    // Exact version and flag words the adapter reports in global setup.
    EXPECT_EQ(f.setup_out.my_version, 0x188000u);
    EXPECT_EQ(uint32_t(f.setup_out.out_flags), 0x06008430u);
    EXPECT_EQ(uint32_t(f.setup_out.out_flags2), 0x18008040u);
    EXPECT_EQ(kv1::aex_host_interface::host_type.load(), c.host_type);
    // Both grid worlds exist only for the After Effects kind.
    EXPECT_EQ(kv1::aex::color_grid_world != nullptr, c.worlds);
    EXPECT_EQ(kv1::aex::display_grid_world != nullptr, c.worlds);
    EXPECT_EQ(f.host.global_setdown().err, PF_Err_NONE);
    // Global setdown releases the colour grid world.
    EXPECT_EQ(kv1::aex::color_grid_world, nullptr);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(HostKinds, AdapterGlobalSetup,
                         ::testing::Values(setup_case{host_kind::after_effects, 1, true},
                                           setup_case{host_kind::premiere, 2, false},
                                           setup_case{host_kind::other, -1, false}));

TEST(AdapterEntry, ColourGridPixels) {
    host_fixture f;
    struct expected {
        int n;
        float r, g, b;
    };
    // 15 times 0.003921569; 17 such steps give 255 times that factor, the 1.0 expected at pixels
    // 17 and 5831.
    const float step = 15 * 0.003921569f;
    for (const expected& e :
         {expected{0, 0, 0, 0}, expected{17, 0, 0, 1.0f}, expected{18, 0, step, 0}, expected{5831, 1.0f, 1.0f, 1.0f}}) {
        SCOPED_TRACE(e.n);
        const PF_PixelFloat p = grid_pixel(f.host, e.n);
        EXPECT_EQ(p.alpha, 1.0f);
        EXPECT_NEAR(p.red, e.r, 1e-6f);
        EXPECT_NEAR(p.green, e.g, 1e-6f);
        EXPECT_NEAR(p.blue, e.b, 1e-6f);
    }
    // Channel by channel the products of single precision, 255 x the step included.
    EXPECT_EQ(grid_pixel(f.host, 5831).red, float(255) * 0.003921569f);
}

TEST(AdapterEntry, GlobalSetdownTerminatesInIdOrder) {
    host_fixture f;
    std::vector<std::pair<uint64_t, kv1::icomponent_v1*>> ids;
    for (int i = 0; i < 5; ++i) {
        fxhost::instance& inst = f.host.add_instance();
        // Ids need not follow creation order, so pairs are sorted by id below.
        ids.emplace_back(f.id_of(inst), f.component_of(inst).get());
    }
    std::sort(ids.begin(), ids.end());
    // Any terminations already recorded are skipped; only those caused by this setdown are
    // compared.
    const size_t before = adapter_test::terminated_components().size();
    EXPECT_EQ(f.host.global_setdown().err, PF_Err_NONE);
    auto order = adapter_test::terminated_components();
    order.erase(order.begin(), order.begin() + long(before));
    ASSERT_EQ(order.size(), ids.size());
    // Global setdown terminates components in ascending id order.
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(static_cast<kv1::icomponent_v1*>(order[i]), ids[i].second) << i;
    // The registry is empty after setdown.
    EXPECT_EQ(kv1::aex::component_instances().size(), 0u);
}

TEST(AdapterEntry, AboutText) {
    host_fixture f;
    const fxhost::command_result r = f.host.about();
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_STREQ(r.out.return_msg,
                 "Huvola v3.1.0.0\n(c) Kestrova\n\nHost name: After Effects\nHost version: v24.1.0.0");
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterEntry, AboutWithALongHostNameFitsTheField) {
    host_fixture f;
    // A 300-character host name forces the about text past its field.
    f.host.set_bundle(std::string(300, 'N'), 0x24100000);
    const fxhost::command_result r = f.host.about();
    EXPECT_EQ(r.err, PF_Err_NONE);
    const std::string text = r.out.return_msg;
    // The text is cut to 255 characters, keeping the fixed opening and as many name characters as
    // fit.
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.rfind("Huvola v3.1.0.0\n(c) Kestrova\n\nHost name: NNN", 0), 0u);
    // No write past the field, no suite left acquired.
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// The test host against the small test effect: commands, project, faults,
// books, pixels, streams and threads.
#include "fxhost.h"
#include "fxhost_png.h"
#include "macos_run_loop.h"
#include "macos_system.h"
#include "macos_window.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace pm = platform::macos;

namespace {

using set_fault_fn = void (*)(const char*);

// Index 0 is the input layer, so the five effect parameters start at 1 and p_count (6) equals the
// full length of an instance's params, layer included.
enum : PF_ParamIndex { p_gain = 1, p_invert, p_mode, p_tint, p_offset, p_count };

// True when any entry holds `part` as a substring, so accounting lines can be matched by a
// fragment without their exact wording; an empty list gives false.
bool contains(const std::vector<std::string>& list, const std::string& part) {
    for (const auto& s : list)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

// Puts each entry on its own line, so a failed expectation prints the whole accounting list
// readably.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += s + "\n";
    return out;
}

// A loaded test effect after global setup; the books must be clean when the
// test ends, unless the test expects problems and says so.
class FxHost : public ::testing::TestWithParam<fxhost::host_kind> {
protected:
    // Builds a fresh host of the given kind, loads the test effect, finds its fault switch and
    // runs global setup; tests call it after TearDown to change host kind or to start from empty
    // books.
    void start(fxhost::host_kind kind) {
        host_ = std::make_unique<fxhost::host>(kind);
        std::string error;
        ASSERT_TRUE(host_->load(FXHOST_TEST_EFFECT, &error)) << error;
        set_fault_ = reinterpret_cast<set_fault_fn>(host_->symbol("test_effect_set_fault"));
        ASSERT_NE(set_fault_, nullptr);
        set_fault_("");
        ASSERT_EQ(host_->global_setup().err, PF_Err_NONE);
    }
    void SetUp() override { start(fxhost::host_kind::after_effects); }
    // Also called in the middle of tests before start, which then runs the cleanliness check on
    // the host being replaced. Faults are cleared first so the clean-up commands below are not
    // failed by a leftover injection, and global setdown comes after the removals so the effect's
    // global state outlives every instance.
    void TearDown() override {
        if (!host_) return;
        set_fault_("");
        host_->clear_faults();
        // Instances already removed (deleted set or no sequence data) are skipped so none is sent
        // a second delete.
        for (fxhost::instance* i : host_->instances())
            if (!i->deleted && i->sequence_data) host_->remove(*i);
        host_->global_setdown();
        if (expect_clean_) {
            EXPECT_TRUE(host_->accounting().empty()) << joined(host_->accounting());
        }
        host_.reset();
    }
    fxhost::host& h() { return *host_; }

    std::unique_ptr<fxhost::host> host_;
    set_fault_fn set_fault_ = nullptr;
    bool expect_clean_ = true;
};

}  // namespace

// Expects the packed version 1.2.3, develop stage, build 4.
TEST_F(FxHost, GlobalSetupReportsVersionAndFlags) {
    // Sent again to read the answer; the test effect keeps one grid world.
    const fxhost::command_result r = h().global_setup();
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.my_version, PF_Version(1, 2, 3, PF_Stage_DEVELOP, 4));
    EXPECT_TRUE(r.out.out_flags & PF_OutFlag_I_DO_DIALOG);
    EXPECT_EQ(h().appl_id(), PF_ApplId_AFTER_EFFECTS);
}

// Expects the layer at index 0, then the five parameters in the effect's order.
TEST_F(FxHost, ParametersAreRegisteredWithCopiedTexts) {
    fxhost::instance& inst = h().add_instance();
    ASSERT_EQ(inst.params.size(), size_t(p_count));
    EXPECT_EQ(inst.params[0].param_type, PF_Param_LAYER);
    const std::vector<std::pair<std::string, PF_ParamType>> expected{{"Gain", PF_Param_FLOAT_SLIDER},
                                                                     {"Invert", PF_Param_CHECKBOX},
                                                                     {"Mode", PF_Param_POPUP},
                                                                     {"Tint", PF_Param_COLOR},
                                                                     {"Offset", PF_Param_SLIDER}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(inst.params[i + 1].name, expected[i].first);
        EXPECT_EQ(inst.params[i + 1].param_type, expected[i].second);
    }
    // The plug-in's item list was a temporary; the host kept its own copy.
    EXPECT_STREQ(inst.params[p_mode].u.pd.u.namesptr, "Copy|Red only|Grey");
    EXPECT_EQ(h().custom_ui_registrations(), 1);
    EXPECT_EQ(h().param_index(inst, "Tint"), p_tint);
    EXPECT_EQ(h().param_index(inst, "Nope"), -1);
}

// Each row names the call to fail, which of its calls counted from now fails, and how many calls
// succeed first. With nth 0 the first call after the injection fails. With nth 3, calls 1 and 2
// succeed and call 3 fails, so the count grows by 3.
TEST_F(FxHost, InjectionHitsExactlyTheNamedCall) {
    struct row {
        const char* function;
        int nth;
        int added;  // parameters registered before the failure
    };
    for (const row r : {row{"add_param", 3, 2}, row{"add_param", 1, 0}, row{"add_param", 0, 0}}) {
        SCOPED_TRACE(std::string(r.function) + " #" + std::to_string(r.nth));
        h().clear_faults();
        const int before = h().calls(r.function);
        // The host numbers calls over its whole life, so the target is offset by the calls already
        // made. For example, after a first row that made 3 add_param calls, nth 1 targets call 4.
        h().inject(r.function, PF_Err_OUT_OF_MEMORY, r.nth == 0 ? 0 : before + r.nth);
        const fxhost::command_result res = h().params_setup();
        EXPECT_EQ(res.err, PF_Err_OUT_OF_MEMORY);
        // The failing call is counted too, which is why one is added to the successful
        // registrations.
        EXPECT_EQ(h().calls(r.function) - before, r.added + 1);
        // Other callbacks of the same command were not touched.
        EXPECT_EQ(h().calls("strcpy") - h().calls("add_param"), 0);
    }
    h().clear_faults();
    EXPECT_EQ(h().params_setup().err, PF_Err_NONE);
}

// With nth 0 the handle request made during instance creation fails, and the error surfaces
// through add_instance.
TEST_F(FxHost, InjectedPointerResultsAnswerNull) {
    h().inject("host_new_handle", PF_Err_OUT_OF_MEMORY, 0);
    PF_Err err = PF_Err_NONE;
    h().add_instance(&err);
    EXPECT_EQ(err, PF_Err_OUT_OF_MEMORY);  // the test effect answers a null handle so
}

// A refused suite version makes the acquire fail, and the effect reports the error while creating
// the instance. The second half fails the next AcquireSuite call through injection instead, and
// About reports the same error.
TEST_F(FxHost, RefusedSuiteGives516) {
    h().refuse_suite(kPFHandleSuite, 2);
    PF_Err err = PF_Err_NONE;
    h().add_instance(&err);
    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    h().clear_faults();
    h().inject("AcquireSuite", PF_Err_BAD_CALLBACK_PARAM, h().calls("AcquireSuite") + 1);
    EXPECT_EQ(h().about().err, PF_Err_BAD_CALLBACK_PARAM);
}

// Each row runs on a freshly started host so exactly one fault's leftovers are measured.
// expect_clean_ is off so the deliberate leaks do not fail the teardowns between rows.
TEST_F(FxHost, AccountingReportsWhatThePluginKept) {
    expect_clean_ = false;
    struct row {
        const char* fault;
        const char* problem;
    };
    const row rows[] = {
        {"leak_handle", "handle of 24 bytes not disposed"},
        {"leak_lock", "handle of 16 bytes locked 1 time(s) more than unlocked"},
        {"leak_world", "world of 2 x 2 not disposed"},
        {"leak_suite", "suite \"PF Handle Suite\" version 2 acquired 1 time(s) more than released"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fault);
        TearDown();
        start(fxhost::host_kind::after_effects);
        // The effect's grid world lives from global setup to global setdown.
        const std::vector<std::string> baseline = h().accounting();
        EXPECT_EQ(baseline, std::vector<std::string>{"world of 4 x 1 not disposed"});
        set_fault_(r.fault);
        fxhost::instance& inst = h().add_instance();
        // Render and About are both sent so that faults which act in either command get a chance
        // to leak.
        h().render(inst);
        h().about();
        std::vector<std::string> problems;
        for (const std::string& p : h().accounting())
            if (!contains(baseline, p)) problems.push_back(p);
        EXPECT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_TRUE(contains(problems, r.problem)) << joined(problems);
    }
}

// Layers and worlds lent through callbacks show up in the accounting while they are out, and
// vanish once they are returned.
TEST_F(FxHost, LayersAndWorldsLentThroughCallbacksAreCounted) {
    expect_clean_ = false;
    fxhost::instance& inst = h().add_instance();
    PF_InData in = h().make_in_data(&inst);
    PF_ParamDef layer{};
    // Checks out the layer parameter (index 0) of the instance.
    ASSERT_EQ(in.inter.checkout_layer(in.effect_ref, 0, 0, 1, 24, &layer), PF_Err_NONE);
    EXPECT_EQ(layer.u.ld.width, 16);  // no render yet: the host's grey frame
    EXPECT_NE(layer.u.ld.data, nullptr);
    PF_EffectWorld out{};
    ASSERT_EQ(in.utils->new_world(in.effect_ref, layer.u.ld.width, layer.u.ld.height, PF_WorldFlag_DEEP, &out),
              PF_Err_NONE);
    EXPECT_EQ(out.world_flags, PF_WorldFlag_DEEP);
    // Sixteen deep pixels take 128 bytes, and rowbytes must be larger, so code that assumes
    // tightly packed rows would be caught.
    EXPECT_GT(out.rowbytes, out.width * A_long(sizeof(PF_Pixel16)));  // padded rows
    const std::vector<std::string> lent = h().accounting();
    EXPECT_TRUE(contains(lent, "1 layer(s) checked out and not checked in")) << joined(lent);
    EXPECT_TRUE(contains(lent, "1 world(s) of new_world not disposed")) << joined(lent);

    EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &layer), PF_Err_NONE);
    EXPECT_EQ(in.utils->dispose_world(in.effect_ref, &out), PF_Err_NONE);
    // Giving back twice is a problem of its own.
    EXPECT_NE(in.inter.checkin_param(in.effect_ref, &layer), PF_Err_NONE);
    const std::vector<std::string> after = h().accounting();
    EXPECT_FALSE(contains(after, "checked out and not checked in"));
    EXPECT_FALSE(contains(after, "of new_world not disposed"));
    EXPECT_TRUE(contains(after, "checkin_param of a parameter that was not checked out"));
}

// Overlong writes are cut to fit and recorded as problems. return_msg holds 256 bytes: the
// 301-byte text is cut to 255 characters plus the terminator. The 35-byte name is cut to 31
// characters in its 32-byte field.
TEST_F(FxHost, WritesPastMessageAndNameFieldsFail) {
    expect_clean_ = false;
    set_fault_("long_about");
    const fxhost::command_result r = h().about();
    EXPECT_EQ(std::strlen(r.out.return_msg), 255u);  // cut at the field's end
    EXPECT_TRUE(contains(h().accounting(), "sprintf wrote 301 bytes into return_msg (256)"))
        << joined(h().accounting());

    set_fault_("long_name");
    fxhost::instance& inst = h().add_instance();
    EXPECT_TRUE(contains(h().accounting(), "strcpy wrote 35 bytes into parameter name (32)"))
        << joined(h().accounting());
    EXPECT_EQ(std::strlen(inst.params[p_offset].name), 31u);
}

// The thrown exception is caught at the entry point and turned into an error result plus an
// accounting line, instead of unwinding into the host.
TEST_F(FxHost, ExceptionLeavingTheEntryIsAProblem) {
    expect_clean_ = false;
    fxhost::instance& inst = h().add_instance();
    set_fault_("throw");
    EXPECT_NE(h().render(inst), PF_Err_NONE);
    EXPECT_TRUE(contains(h().accounting(), "an exception left EntryPointFunc (command 11)"));
}

namespace {

// One counter per pixel, at y * width + x, each starting at zero. The counters are atomic because
// iterate may call back from several threads at once.
struct pixel_counts {
    std::vector<std::atomic<int>> hits;
    std::atomic<int> in_place{0};
    int width;
    pixel_counts(int w, int h) : hits(size_t(w) * size_t(h)), width(w) {}
};

// Counts each call per pixel and notes calls whose input is their output.
template <class Pixel>
PF_Err count_pixel(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out) {
    // refcon is the pixel_counts passed to iterate.
    auto& c = *static_cast<pixel_counts*>(refcon);
    ++c.hits[size_t(y) * size_t(c.width) + size_t(x)];
    // Writes the destination pixel the iterator hands over.
    out->alpha = 1;
    if (in == out) ++c.in_place;
    return PF_Err_NONE;
}

}  // namespace

// A 37 x 23 world is walked at both depths, with one and with eight threads. Every pixel must be
// visited exactly once, and input and output must never be the same pixel, since source and
// destination are separate worlds.
TEST_F(FxHost, IterateCoversEachPixelOnce) {
    fxhost::instance& inst = h().add_instance();
    for (int threads : {1, 8}) {
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (deep ? " threads, 16 bit" : " threads, 8 bit"));
            h().set_iterate_threads(threads);
            fxhost::world src(deep ? AEGP_WorldType_16 : AEGP_WorldType_8, 37, 23);
            fxhost::world dst(src.type(), 37, 23);
            PF_EffectWorld s, d;
            src.fill_out(s);
            dst.fill_out(d);
            pixel_counts c(37, 23);
            PF_InData in = h().make_in_data(&inst);
            // A null area argument asks for the whole world.
            const PF_Err err = deep ? in.utils->iterate16(&in, 0, 23, &s, nullptr, &c, &count_pixel<PF_Pixel16>, &d)
                                    : in.utils->iterate(&in, 0, 23, &s, nullptr, &c, &count_pixel<PF_Pixel>, &d);
            EXPECT_EQ(err, PF_Err_NONE);
            int wrong = 0;
            for (auto& n : c.hits) wrong += n != 1;
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(c.in_place, 0);
            // Confirms nothing was written past the row ends of the destination.
            EXPECT_TRUE(dst.padding_intact());
        }
    }
    // Goes back to a single iteration thread.
    h().set_iterate_threads(1);
}

// Source and destination are the same world here; the count proves no further callback ran after
// the error.
TEST_F(FxHost, IterateStopsAtTheCallbacksError) {
    fxhost::instance& inst = h().add_instance();
    fxhost::world w(AEGP_WorldType_8, 8, 8);
    PF_EffectWorld e;
    w.fill_out(e);
    PF_InData in = h().make_in_data(&inst);
    int calls = 0;
    const PF_Err err = in.utils->iterate(
        &in, 0, 8, &e, nullptr, &calls,
        [](void* refcon, A_long, A_long, PF_Pixel*, PF_Pixel*) -> PF_Err {
            // Pre-increments, so the tenth call is the one that returns the error.
            return ++*static_cast<int*>(refcon) == 10 ? PF_Err_OUT_OF_MEMORY : PF_Err_NONE;
        },
        &e);
    EXPECT_EQ(err, PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(calls, 10);
    // A world of the wrong depth is refused, not walked with the wrong pixel size.
    EXPECT_NE(in.utils->iterate16(
                  &in, 0, 8, &e, nullptr, nullptr,
                  [](void*, A_long, A_long, PF_Pixel16*, PF_Pixel16*) -> PF_Err { return 0; }, &e),
              PF_Err_NONE);
}

// SetUp always starts an After Effects host, so this parameterised test restarts the host with the
// kind under test. With default parameters each output row matches its input row byte for byte
// over the pixel width only, leaving padding out of the comparison.
TEST_P(FxHost, RenderThroughTheEffectKeepsPixelsAtIdentity) {
    TearDown();
    start(GetParam());
    fxhost::instance& inst = h().add_instance();
    for (AEGP_WorldType type : {AEGP_WorldType_8, AEGP_WorldType_16}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(h().render(inst, type, 21, 9), PF_Err_NONE);
        int differ = 0;
        for (int y = 0; y < 9; ++y)
            differ += std::memcmp(inst.input->row(y), inst.output->row(y), 21 * inst.input->pixel_size()) != 0;
        EXPECT_EQ(differ, 0);
    }
    // Grey mode: every output pixel has equal channels.
    ASSERT_EQ(h().set_value(inst, p_mode, [](PF_ParamDef& d) { d.u.pd.value = 3; }), PF_Err_NONE);
    ASSERT_EQ(h().render(inst, AEGP_WorldType_8, 5, 5), PF_Err_NONE);
    const PF_Pixel8 p = inst.output->px8(4, 1);
    EXPECT_TRUE(p.red == p.green && p.green == p.blue);
}

// Runs the parameterised test once per host kind; the TEST_F tests run once each with the
// fixture's After Effects host.
INSTANTIATE_TEST_SUITE_P(Hosts, FxHost,
                         ::testing::Values(fxhost::host_kind::after_effects, fxhost::host_kind::premiere,
                                           fxhost::host_kind::other));

// Turning Invert on makes the effect set Offset to 7 and flag it changed. After Effects records
// that as one stream write; Premiere records none.
TEST_F(FxHost, UserChangeWritesStreamsInAfterEffectsOnly) {
    for (fxhost::host_kind kind : {fxhost::host_kind::after_effects, fxhost::host_kind::premiere}) {
        SCOPED_TRACE(int(kind));
        TearDown();
        start(kind);
        fxhost::instance& inst = h().add_instance();
        ASSERT_EQ(h().set_value(inst, p_invert, [](PF_ParamDef& d) { d.u.bd.value = 1; }), PF_Err_NONE);
        EXPECT_EQ(inst.params[p_offset].u.sd.value, 7);
        EXPECT_EQ(inst.params[p_offset].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
        const auto writes = h().stream_writes();
        if (kind == fxhost::host_kind::after_effects) {
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].instance, inst.number);
            EXPECT_EQ(writes[0].index, p_offset);
            EXPECT_EQ(writes[0].value.one_d, 7.0);
        } else {
            EXPECT_TRUE(writes.empty());  // no effect references in Premiere
        }
    }
}

// In After Effects the effect hides Offset through a dynamic stream flag; in Premiere it sends a
// parameter UI update with the invisible flag, and never both.
TEST_F(FxHost, ParamsUiHidesThroughStreamsOrParamUtils) {
    for (fxhost::host_kind kind : {fxhost::host_kind::after_effects, fxhost::host_kind::premiere}) {
        SCOPED_TRACE(int(kind));
        TearDown();
        start(kind);
        fxhost::instance& inst = h().add_instance();
        const fxhost::command_result r = h().send(PF_Cmd_UPDATE_PARAMS_UI, &inst);
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_TRUE(r.out.out_flags & PF_OutFlag_REFRESH_UI);
        if (kind == fxhost::host_kind::after_effects) {
            ASSERT_EQ(h().dynamic_flag_writes().size(), 1u);
            EXPECT_EQ(h().dynamic_flag_writes()[0].index, p_offset);
            EXPECT_EQ(h().dynamic_flag_writes()[0].flag, AEGP_DynStreamFlag_HIDDEN);
            EXPECT_TRUE(h().dynamic_flag_writes()[0].set);
            EXPECT_TRUE(h().param_ui_updates().empty());
        } else {
            ASSERT_EQ(h().param_ui_updates().size(), 1u);
            EXPECT_EQ(h().param_ui_updates()[0].ui_flags & PF_PUI_INVISIBLE, PF_PUI_INVISIBLE);
            EXPECT_TRUE(h().dynamic_flag_writes().empty());
        }
    }
}

// Premiere offers the PF suites, while AEGP world, stream and effect suites are refused. The AEGP
// interface suite is offered, but it cannot turn an effect ref into an effect.
TEST_F(FxHost, PremiereOffersPfSuitesOnly) {
    TearDown();
    start(fxhost::host_kind::premiere);
    fxhost::instance& inst = h().add_instance();
    PF_InData in = h().make_in_data(&inst);
    struct row {
        const char* name;
        A_long version;
        bool offered;
    };
    for (const row r :
         {row{kPFHandleSuite, 2, true}, row{kPFParamUtilsSuite, 3, true}, row{kAEGPPFInterfaceSuite, 1, true},
          row{kAEGPWorldSuite, 3, false}, row{kAEGPStreamSuite, 9, false}, row{kAEGPEffectSuite, 1, false}}) {
        SCOPED_TRACE(r.name);
        const void* suite = nullptr;
        const SPErr err = in.pica_basicP->AcquireSuite(r.name, r.version, &suite);
        EXPECT_EQ(err == 0 && suite, r.offered);
        // Only a successful acquire is released, keeping suite acquisitions balanced in the books.
        if (err == 0) in.pica_basicP->ReleaseSuite(r.name, r.version);
    }
    const void* s = nullptr;
    ASSERT_EQ(in.pica_basicP->AcquireSuite(kAEGPPFInterfaceSuite, 1, &s), 0);
    AEGP_EffectRefH effect = nullptr;
    EXPECT_NE(static_cast<const AEGP_PFInterfaceSuite1*>(s)->AEGP_GetNewEffectForEffect(0, in.effect_ref, &effect),
              PF_Err_NONE);
    in.pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
}

// The viewer's transform is the known curve; a viewer without one (as the
// program's editor has) leaves the colours as they are.
TEST_F(FxHost, ColourSettingsApplyTheKnownCurve) {
    fxhost::instance& inst = h().add_instance();
    PF_InData in = h().make_in_data(&inst);
    const void* ws = nullptr;
    const void* cs = nullptr;
    const void* is = nullptr;
    ASSERT_EQ(in.pica_basicP->AcquireSuite(kAEGPWorldSuite, 3, &ws), 0);
    ASSERT_EQ(in.pica_basicP->AcquireSuite(kPFColorSettingsSuite, 3, &cs), 0);
    ASSERT_EQ(in.pica_basicP->AcquireSuite(kAEGPItemSuite, 13, &is), 0);
    auto* world_suite = static_cast<const AEGP_WorldSuite3*>(ws);
    auto* colour = static_cast<const PF_ColorSettingsSuite3*>(cs);
    auto* items = static_cast<const AEGP_ItemSuite13*>(is);
    EXPECT_EQ(colour->reserved_slot1, nullptr);
    AEGP_ItemH item = nullptr;
    AEGP_ItemViewP view = nullptr;
    ASSERT_EQ(items->AEGP_GetActiveItem(&item), PF_Err_NONE);
    ASSERT_EQ(items->AEGP_GetItemMRUView(item, &view), PF_Err_NONE);
    for (const bool transform : {true, false}) {
        SCOPED_TRACE(transform ? "viewer with a transform" : "viewer without a transform");
        h().set_view_has_transform(transform);
        // Starts at 2, a value the call must overwrite with 0 or 1.
        PF_Boolean has = 2;
        EXPECT_EQ(colour->PF_GetViewHasColorTransform(view, &has), PF_Err_NONE);
        EXPECT_EQ(has, transform ? 1 : 0);
        for (AEGP_WorldType type : {AEGP_WorldType_8, AEGP_WorldType_16, AEGP_WorldType_32}) {
            SCOPED_TRACE(type);
            AEGP_WorldH w = nullptr;
            ASSERT_EQ(world_suite->AEGP_New(0, type, 2, 1, &w), PF_Err_NONE);
            A_u_long rowbytes = 0;
            world_suite->AEGP_GetRowBytes(w, &rowbytes);
            // Pixel sizes are 4, 8 and 16 bytes for 8-bit, 16-bit and float; rowbytes must exceed
            // two of them.
            EXPECT_GT(rowbytes, 2 * (type == AEGP_WorldType_8 ? 4u : type == AEGP_WorldType_16 ? 8u : 16u));  // padded
            if (type == AEGP_WorldType_8) {
                PF_Pixel8* p = nullptr;
                world_suite->AEGP_GetBaseAddr8(w, &p);
                // PF_Pixel8 is alpha, red, green, blue. Red 64 becomes 128 through the square-root
                // curve, while alpha, 0 and 255 are fixed points of the curve and stay unchanged.
                p[0] = PF_Pixel8{255, 64, 0, 255};
                ASSERT_EQ(colour->PF_TransformWorldToView(view, w, w), PF_Err_NONE);
                EXPECT_EQ(p[0].alpha, 255);
                EXPECT_EQ(p[0].red, transform ? 128 : 64);  // sqrt(64/255) * 255 = 127.75
                EXPECT_EQ(p[0].green, 0);
                EXPECT_EQ(p[0].blue, 255);
            } else if (type == AEGP_WorldType_16) {
                PF_Pixel16* p = nullptr;
                world_suite->AEGP_GetBaseAddr16(w, &p);
                // Red is 8192 of 32768, a quarter. Its square root is a half, which is 16384.
                p[0] = PF_Pixel16{32768, 8192, 0, 32768};
                ASSERT_EQ(colour->PF_TransformWorldToView(view, w, w), PF_Err_NONE);
                EXPECT_EQ(p[0].red, transform ? 16384 : 8192);
            } else {
                PF_PixelFloat* p = nullptr;
                world_suite->AEGP_GetBaseAddr32(w, &p);
                // Alpha 1, red 0.25, green 0, blue 1; the transform into `other` leaves `w` at
                // 0.25 for the in-place pass below.
                p[0] = PF_PixelFloat{1, 0.25f, 0.0f, 1.0f};
                // Into another world too, as the plug-in converts its colour grid.
                AEGP_WorldH other = nullptr;
                ASSERT_EQ(world_suite->AEGP_New(0, type, 2, 1, &other), PF_Err_NONE);
                PF_PixelFloat* q = nullptr;
                world_suite->AEGP_GetBaseAddr32(other, &q);
                ASSERT_EQ(colour->PF_TransformWorldToView(view, w, other), PF_Err_NONE);
                EXPECT_FLOAT_EQ(q[0].red, transform ? 0.5f : 0.25f);
                EXPECT_FLOAT_EQ(q[0].blue, 1.0f);
                world_suite->AEGP_Dispose(other);
                ASSERT_EQ(colour->PF_TransformWorldToView(view, w, w), PF_Err_NONE);
                EXPECT_FLOAT_EQ(p[0].red, transform ? fxhost::view_curve(0.25f) : 0.25f);
                EXPECT_FLOAT_EQ(fxhost::view_curve(0.25f), 0.5f);
            }
            world_suite->AEGP_Dispose(w);
        }
    }
    in.pica_basicP->ReleaseSuite(kAEGPWorldSuite, 3);
    in.pica_basicP->ReleaseSuite(kPFColorSettingsSuite, 3);
    in.pica_basicP->ReleaseSuite(kAEGPItemSuite, 13);
}

// The effect's sequence record is 16 bytes. Save copies it into `saved`, reopen rebuilds it from
// there unchanged, and a duplicate gets its own handle with equal bytes. Removing an instance
// clears its handle and marks it deleted.
TEST_F(FxHost, ProjectSavesReopensDuplicatesAndDeletes) {
    fxhost::instance& a = h().add_instance();
    const std::vector<unsigned char> record = h().handle_bytes(a.sequence_data);
    ASSERT_EQ(record.size(), 16u);
    ASSERT_EQ(h().save(a), PF_Err_NONE);
    EXPECT_EQ(a.saved, record);
    ASSERT_EQ(h().reopen(a), PF_Err_NONE);
    EXPECT_EQ(h().handle_bytes(a.sequence_data), record);

    PF_Err err = PF_Err_NONE;
    fxhost::instance& b = h().duplicate(a, &err);
    EXPECT_EQ(err, PF_Err_NONE);
    EXPECT_NE(b.number, a.number);
    EXPECT_NE(b.sequence_data, a.sequence_data);
    EXPECT_EQ(h().handle_bytes(b.sequence_data), record);

    EXPECT_EQ(h().remove(b), PF_Err_NONE);
    EXPECT_EQ(b.sequence_data, nullptr);
    EXPECT_TRUE(b.deleted);
    // A damaged record is refused by the effect and kept by the host.
    a.saved.assign(16, 0);
    EXPECT_EQ(h().reopen(a), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(h().remove(a), PF_Err_INTERNAL_STRUCT_DAMAGED);
    // The refused record stays the project's; the books at the end stay clean.
}

// Six renders alternate between b (even i) and a (odd i) on background threads while the main
// thread keeps sending UI updates, value changes and About. Gain goes 1.0, 1.1 up to 1.5.
TEST_F(FxHost, RendersOnOtherThreadsWhileTheMainThreadRunsCommands) {
    fxhost::instance& a = h().add_instance();
    fxhost::instance& b = h().add_instance();
    h().set_iterate_threads(3);
    for (int i = 0; i < 6; ++i) {
        h().render_async(i % 2 ? a : b, AEGP_WorldType_16, 40, 30);
        EXPECT_EQ(h().update_params_ui(a), PF_Err_NONE);
        EXPECT_EQ(h().set_value(b, p_gain, [i](PF_ParamDef& d) { d.u.fs_d.value = 1 + i * 0.1; }), PF_Err_NONE);
        EXPECT_EQ(h().about().err, PF_Err_NONE);
    }
    // join_renders waits for every queued render and returns each one's error, in order.
    EXPECT_EQ(h().join_renders(), std::vector<PF_Err>(6, PF_Err_NONE));
    h().set_iterate_threads(1);
}

// Instant sleep keeps the modal loop from waiting. On its third turn the hook posts a close
// request to the key window, which is the dialog, so do_dialog can return.
TEST_F(FxHost, DialogRunsItsModalLoopUntilTheWindowCloses) {
    pm::set_instant_sleep(true);
    h().set_bundle("After Effects", 0x24100000);
    void* main_window = h().make_main_window();
    fxhost::instance& inst = h().add_instance();
    int turns = 0;
    pm::window_ref dialog = nullptr;
    pm::set_run_loop_hook([&] {
        ++turns;
        // The dialog is the key window, a child of the host's window.
        if (turns == 3) {
            dialog = pm::key_window();
            pm::event close;
            close.kind = pm::event_kind::close_request;
            pm::window_post_event(dialog, close);
        }
    });
    EXPECT_EQ(h().do_dialog(inst), PF_Err_NONE);
    // The hook and sleep mode are reset before the asserts below, which may return early and would
    // otherwise leave them set for later tests.
    pm::set_run_loop_hook({});
    pm::set_instant_sleep(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_GE(turns, 3);
    EXPECT_EQ(pm::modal_session_count(), 0);
    EXPECT_FALSE(pm::window_exists(dialog));
    EXPECT_TRUE(pm::window_exists(static_cast<pm::window_ref>(main_window)));
    EXPECT_EQ(pm::main_bundle_version_number(), 0x24100000u);
}

// Runs the built program through the shell with quoted paths, once at 8 bits as After Effects and
// once at 16 bits as Premiere. Each run renders two instances at 20 x 10 with values given by item
// name, hex colour and number. The test then checks the printed instance ids and the PNG's size
// and depth.
TEST(FxHostProgram, RendersPngsAndPrintsInstanceIds) {
    plain_support::temp_dir dir;
    struct row {
        const char* depth;
        const char* host;
        int bit_depth;
    };
    for (const row r : {row{"8", "ae", 8}, row{"16", "premiere", 16}}) {
        SCOPED_TRACE(r.depth);
        const std::string png = dir.file(std::string("out") + r.depth + ".png");
        const std::string out = dir.file("stdout.txt");
        const std::string cmd = std::string("'") + FXHOST_PROGRAM + "' '" + FXHOST_TEST_EFFECT + "' --host " + r.host +
                                " --instances 2 --size 20x10 --depth " + r.depth + " --render '" + png +
                                "' Mode=Grey Tint=#ff8000 Gain=0.5 > '" + out + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string text = plain_support::read_file(out);
        EXPECT_NE(text.find("instance 1 id "), std::string::npos) << text;
        EXPECT_NE(text.find("instance 2 id "), std::string::npos) << text;
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        // Reads only the PNG header; the linear-format flag marks 16-bit samples.
        ASSERT_TRUE(png_image_begin_read_from_file(&img, png.c_str()));
        EXPECT_EQ(img.width, 20u);
        EXPECT_EQ(img.height, 10u);
        EXPECT_EQ((img.format & PNG_FORMAT_FLAG_LINEAR) != 0, r.bit_depth == 16);
        png_image_free(&img);
    }
    // A parameter that does not exist fails the run.
    const std::string bad =
        std::string("'") + FXHOST_PROGRAM + "' '" + FXHOST_TEST_EFFECT + "' Nope=1 2>/dev/null >/dev/null";
    // An unknown parameter name must make the program exit non-zero.
    EXPECT_NE(std::system(bad.c_str()), 0);
}

// Frame setup, render and frame setdown with the stub's chosen look.
#include "adapter_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using adapter_test::host_fixture;
using adapter_test::look;

namespace {

// The frame events from `from` on; the value copies' own events (kind 2) left out.
std::vector<uint32_t> kinds_from(std::vector<uint32_t> all, size_t from) {
    // The log is taken by value and only entries from index `from` on are kept, so a `from` at or
    // past the end gives an empty list.
    std::vector<uint32_t> out;
    for (size_t i = from; i < all.size(); ++i)
        if (all[i] != kv1::event_value_from_host) out.push_back(all[i]);
    return out;
}

adapter_test::adapter_stub& stub_of(host_fixture& f, fxhost::instance& inst) {
    // The static_cast relies on the fixture's component for this instance being an adapter_stub;
    // nothing here checks that.
    return static_cast<adapter_test::adapter_stub&>(*f.component_of(inst));
}

}  // namespace

TEST(AdapterRender, EightBitChannelsComeBackUnchanged) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    inst.input = std::make_unique<fxhost::world>(AEGP_WorldType_8, 256, 1);
    // Every column carries a different code in each channel, so all 256 8-bit values pass through
    // red, green and blue, and the XOR with 0x55 walks alpha through the same 256 values in
    // another order.
    for (int x = 0; x < 256; ++x)
        inst.input->px8(x, 0) = PF_Pixel8{uint8_t(x), uint8_t(255 - x), uint8_t(x), uint8_t(x ^ 0x55)};
    // With the seam left as the fixture sets it, every 8-bit channel must come back bit for bit,
    // so the adapter's conversion to its working range and back may lose nothing at this depth.
    ASSERT_EQ(f.host.render(inst, AEGP_WorldType_8, 256, 1), PF_Err_NONE);
    for (int x = 0; x < 256; ++x) {
        const PF_Pixel8 in = inst.input->px8(x, 0), out = inst.output->px8(x, 0);
        EXPECT_EQ(out.alpha, in.alpha) << x;
        EXPECT_EQ(out.red, in.red) << x;
        EXPECT_EQ(out.green, in.green) << x;
        EXPECT_EQ(out.blue, in.blue) << x;
    }
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterRender, SixteenBitValues) {
    struct value_case {
        uint16_t in;
        uint16_t out;
    };
    // The scale is 32767 both ways: some values come back one lower, and
    // values above the host's range are taken as its top.
    const value_case cases[] = {{0, 0}, {513, 512}, {32767, 32767}, {32768, 32768}, {40000, 32768}, {65535, 32768}};
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    // One pixel per case, with all four channels set to the same value, so each column checks one
    // value through the conversion both ways; green is written but not compared.
    const int n = int(std::size(cases));
    inst.input = std::make_unique<fxhost::world>(AEGP_WorldType_16, n, 1);
    for (int x = 0; x < n; ++x) inst.input->px16(x, 0) = PF_Pixel16{cases[x].in, cases[x].in, cases[x].in, cases[x].in};
    ASSERT_EQ(f.host.render(inst, AEGP_WorldType_16, n, 1), PF_Err_NONE);
    for (int x = 0; x < n; ++x) {
        const PF_Pixel16 out = inst.output->px16(x, 0);
        EXPECT_EQ(out.alpha, cases[x].out) << cases[x].in;
        EXPECT_EQ(out.red, cases[x].out) << cases[x].in;
        EXPECT_EQ(out.blue, cases[x].out) << cases[x].in;
    }
}

TEST(AdapterRender, LookupsOutsideTheRangeAreClamped) {
    struct look_case {
        look l;
        uint8_t out8;
        uint16_t out16;
    };
    // look::two must put every channel at the top of its depth, 255 at 8 bits and 32768 at 16
    // bits, and look::not_a_number must give 0, checked at the first and the last pixel of a 4 by
    // 2 frame.
    for (const look_case& c : {look_case{look::two, 255, 32768}, look_case{look::not_a_number, 0, 0}}) {
        host_fixture f;
        fxhost::instance& inst = f.host.add_instance();
        adapter_test::seam().lookup = c.l;
        ASSERT_EQ(f.host.render(inst, AEGP_WorldType_8, 4, 2), PF_Err_NONE);
        EXPECT_EQ(inst.output->px8(3, 1).red, c.out8);
        EXPECT_EQ(inst.output->px8(0, 0).alpha, c.out8);
        // The same instance is rendered again at 16 bits, so it must switch depth between frames
        // without being set up again.
        ASSERT_EQ(f.host.render(inst, AEGP_WorldType_16, 4, 2), PF_Err_NONE);
        EXPECT_EQ(inst.output->px16(3, 1).green, c.out16);
        EXPECT_EQ(inst.output->px16(0, 0).alpha, c.out16);
    }
}

TEST(AdapterRender, EventsOfAFrameInOrder) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto& stub = stub_of(f, inst);
    // Events already logged while the instance was set up are counted here and skipped, so only
    // this frame's events are compared.
    const size_t before = stub.event_kinds().size();
    ASSERT_EQ(f.host.render(inst), PF_Err_NONE);
    const auto kinds = kinds_from(stub.event_kinds(), before);
    // One whole frame logs exactly three frame kinds in the order 5, 6, 7 once the value copies
    // are filtered out.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{5, 6, 7}));
}

TEST(AdapterRender, IterateErrorIsTheResultAndNoRenderedEvent) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto& stub = stub_of(f, inst);
    // The injected fault makes the host's iterate call fail; render must hand that error back
    // unchanged, and the frame logs only its first kind, 5, and none after it.
    f.host.inject("iterate", PF_Err_INVALID_INDEX);
    const size_t before = stub.event_kinds().size();
    EXPECT_EQ(f.host.render(inst), PF_Err_INVALID_INDEX);
    EXPECT_EQ(kinds_from(stub.event_kinds(), before), (std::vector<uint32_t>{5}));
    f.host.clear_faults();
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterRender, FrameSetupCopiesDefinitionsOneToFiftyTwoOnly) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    // Parameter 0 gets a copy of the contrast definition holding 90, while the real contrast slot
    // holds -20; if frame setup read index 0 as a value, the component would see 90.
    const int k = f.host.param_index(inst, "Global Contrast");
    // Definition 0 dressed as the parameter: it is the input layer and must
    // never be read as a value.
    PF_ParamDef fake = inst.params[size_t(k)];
    fake.u.fs_d.value = 90.0;
    inst.params[0] = fake;
    inst.params[size_t(k)].u.fs_d.value = -20.0;
    ASSERT_EQ(f.host.render(inst), PF_Err_NONE);
    // The component must end with -20, the value of the real slot, so frame setup starts its copy
    // at index 1.
    EXPECT_EQ(stub_of(f, inst).get_parameter(std::string("Global Contrast"))->get_param_value().value.f, -20.0f);
}

TEST(AdapterRender, EditorOpenKeepsTheComponentsValues) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    // The host must be the adapter's host interface; the ASSERT ends the test if the component
    // reports another kind.
    auto* host = dynamic_cast<kv1::aex_host_interface*>(c->get_host().get());
    ASSERT_TRUE(host);
    const int k = f.host.param_index(inst, "Global Contrast");
    inst.params[size_t(k)].u.fs_d.value = 60.0;
    auto& stub = stub_of(f, inst);
    {
        PF_InData in = f.host.make_in_data(&inst);
        // While `globals` lives the host reports the editor as open: a render in that window must
        // leave the component at 0 rather than take the instance's 60, and it logs only kinds 6
        // and 7, not 5.
        kv1::scoped_globals globals(&in, host);
        EXPECT_TRUE(host->editor_open());
        const size_t before = stub.event_kinds().size();
        ASSERT_EQ(f.host.render(inst), PF_Err_NONE);
        EXPECT_EQ(c->get_parameter(std::string("Global Contrast"))->get_param_value().value.f, 0.0f);
        EXPECT_EQ(kinds_from(stub.event_kinds(), before), (std::vector<uint32_t>{6, 7}));
    }
    // Once the scope ends the editor is reported closed, and the next render copies the instance's
    // 60 into the component again.
    EXPECT_FALSE(host->editor_open());
    ASSERT_EQ(f.host.render(inst), PF_Err_NONE);
    EXPECT_EQ(c->get_parameter(std::string("Global Contrast"))->get_param_value().value.f, 60.0f);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// Frames of one component with different values, set up and rendered on
// several threads at once, while the main thread sends user changes and
// new instances: each frame is graded with its own values.
TEST(AdapterRender, ConcurrentFramesEachGetTheirOwnLook) {
    host_fixture f;
    // Two iterate threads, so each render also splits its own rows while four frames run side by
    // side.
    f.host.set_iterate_threads(2);
    adapter_test::seam().lookup = look::contrast;
    fxhost::instance& inst = f.host.add_instance();
    const int k = f.host.param_index(inst, "Global Contrast");
    // Four threads of 40 frames each make 160 frames in all; each one counts as failed or wrong on
    // its own.
    constexpr int threads = 4, frames = 40;
    std::atomic<int> wrong{0}, failed{0}, finished{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Each thread owns a copy of the definitions with its own contrast (thread 0 uses 10,
            // thread 3 uses 40) and its own input and output worlds, so only the component and the
            // instance are shared.
            std::vector<PF_ParamDef> defs = inst.params;
            const float contrast = 10.0f * float(t + 1);
            defs[size_t(k)].u.fs_d.value = contrast;
            fxhost::world input(AEGP_WorldType_8, 8, 4), output(AEGP_WorldType_8, 8, 4);
            // The input world is written into definition 0's layer; `list` then points into
            // `defs`, which is never resized afterwards, so those pointers stay valid for every
            // frame.
            input.fill_out(defs[0].u.ld);
            std::vector<PF_ParamDef*> list;
            for (auto& d : defs) list.push_back(&d);
            PF_LayerDef out;
            output.fill_out(out);
            for (int frame = 0; frame < frames; ++frame) {
                PF_InData in = f.host.make_in_data(&inst);
                // The exported entry is called directly, three commands in host order per frame,
                // each with a fresh PF_OutData, so the frame never goes through the host's render.
                for (PF_Cmd cmd : {PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN}) {
                    PF_OutData od{};
                    if (EntryPointFunc(cmd, &in, &od, list.data(), &out, nullptr) != PF_Err_NONE) ++failed;
                }
                // Expected red for thread 0: 10 / 100 * 255 = 25.5, which the uint8_t conversion
                // truncates to 25; thread 3 gives 40 / 100 * 255 = 102.
                if (output.px8(5, 3).red != uint8_t(contrast / 100.0f * 255.0f)) ++wrong;
            }
            ++finished;
        });
    // The main thread's commands go on for as long as frames are rendered.
    PF_UserChangedParamExtra extra{f.host.param_index(inst, "Radius 1")};
    // The loop runs at least 30 rounds and keeps going until all four threads have counted
    // themselves finished, so user changes overlap every frame.
    for (int i = 0; i < 30 || finished.load() < threads; ++i) {
        f.host.send(PF_Cmd_USER_CHANGED_PARAM, &inst, &extra);
        // A new instance every fourth round, and only while i is below 400, so at most 100 extra
        // instances are added however long the frames take.
        if (i % 4 == 0 && i < 400) f.host.add_instance();
    }
    // The threads are joined before the counters are read, so every frame's result is in them.
    for (auto& t : pool) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterRender, CommandsWithoutTheirRecordAnswer512) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    // Each command gets its own in_data and parameter list, and is tried once with no record and
    // once with a record nobody registered.
    for (PF_Cmd cmd : {PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN}) {
        SCOPED_TRACE(cmd);
        PF_InData in = f.host.make_in_data(&inst);
        auto params = f.param_list(inst);
        // A null sequence handle must be refused with PF_Err_INTERNAL_STRUCT_DAMAGED, not treated
        // as an empty record.
        in.sequence_data = nullptr;
        EXPECT_EQ(f.send_raw(cmd, in, params), PF_Err_INTERNAL_STRUCT_DAMAGED);
        // A record nobody registered.
        const std::vector<unsigned char> stray = {'1', 'x', 'e', 'a', 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
        // A handle whose bytes name no registered component must be refused with the same error as
        // a null one.
        in.sequence_data = f.host.new_handle_with(stray);
        EXPECT_EQ(f.send_raw(cmd, in, params), PF_Err_INTERNAL_STRUCT_DAMAGED);
    }
}

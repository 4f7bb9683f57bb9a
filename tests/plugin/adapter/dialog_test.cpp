// The editor dialog through the test host: preview passes while the editor
// runs, the write-back when it closes, the command's errors, and render
// threads while the editor is open.
#include "adapter_support.h"
#include "kv_source/kv1_aex_dialog.h"
#include "kv_source/kv1_window.h"
#include "macos_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using adapter_test::host_fixture;

namespace {

// An editor view that runs one scripted step per turn of the dialog's loop
// and reports itself closed after the last one.
class scripted_view : public kv1::cview_v1 {
public:
    using step = std::function<void(scripted_view&)>;
    scripted_view(std::weak_ptr<kv1::icomponent_v1> c, std::vector<step> steps)
        : cview_v1(std::move(c)), steps(std::move(steps)) {}
    bool open(std::shared_ptr<kv1::window> w) override {
        shown_window = w;
        opened = true;
        return true;
    }
    // Open from open() until every step has run: with three steps the loop sees it open for three
    // turns, and the fourth check ends the dialog.
    bool is_open() override { return opened && turn < steps.size(); }
    bool idle() override {
        // turn stays in range only if idle is called while is_open is true.
        steps[turn](*this);
        ++turn;
        return true;
    }
    void close() override { closed = true; }

    std::string title() const {
        // Empty when no window was shown or it has no native window.
        return shown_window && shown_window->ns_window
                   ? platform::macos::window_title(static_cast<platform::macos::window_ref>(shown_window->ns_window))
                   : std::string();
    }

    std::vector<step> steps;
    size_t turn = 0;
    bool opened = false;
    bool closed = false;
    std::shared_ptr<kv1::window> shown_window;
};

// The view made most recently; tests inspect it once the dialog returns, and the fixture
// destructor drops it.
std::shared_ptr<scripted_view> last_view;

// The next dialog shows a scripted view.
void script(std::vector<scripted_view::step> steps) {
    // The steps are copied into the maker, so every view made until the maker is cleared runs the
    // whole script from its first step.
    adapter_test::seam().view_maker = [steps](std::weak_ptr<kv1::icomponent_v1> c) {
        last_view = std::make_shared<scripted_view>(std::move(c), steps);
        return std::static_pointer_cast<kv1::iview_v1>(last_view);
    };
}

struct DialogFixture : ::testing::Test {
    // This runs after f is built, because members are initialised before the body, so the seam is
    // reset again after global setup.
    DialogFixture() { adapter_test::reset_seam(); }
    ~DialogFixture() override {
        // Clears the maker so later tests get default views; f is destroyed after this body and
        // runs setdown then.
        adapter_test::seam().view_maker = nullptr;
        last_view.reset();
    }
    adapter_test::adapter_stub& stub(fxhost::instance& inst) {
        // Assumes the instance has a registered component made by the seam; a null component would
        // be dereferenced here.
        return static_cast<adapter_test::adapter_stub&>(*f.component_of(inst));
    }
    void setContrast(fxhost::instance& inst, float v) {
        // Changes the component's own parameter, as an editor would, without going through the
        // host.
        std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(
            f.component_of(inst)->get_parameter(std::string("Global Contrast")))
            ->set_value(v, false);
    }
    // The frame events (5, 6, 7) from `from` on.
    std::vector<uint32_t> passes(fxhost::instance& inst, size_t from) {
        std::vector<uint32_t> out;
        // Keeps only before-render, rendered and frame-finished kinds, at indices from `from`
        // onward, so events from instance creation are skipped.
        const auto all = stub(inst).event_kinds();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i] == kv1::event_before_render || all[i] == kv1::event_rendered ||
                all[i] == kv1::event_frame_finished)
                out.push_back(all[i]);
        return out;
    }
    std::vector<uint8_t> sequence_bytes(fxhost::instance& inst) {
        // Locks the sequence handle through the handle suite, copies its contents and unlocks it
        // again, leaving no lock behind to show up in the books.
        PF_InData in = f.host.make_in_data(&inst);
        AEGP_SuiteHandler suites(in.pica_basicP);
        const PF_HandleSuite2* hs = suites.HandleSuite2();
        const uint64_t size = hs->host_get_handle_size(inst.sequence_data);
        auto* bytes = static_cast<uint8_t*>(hs->host_lock_handle(inst.sequence_data));
        std::vector<uint8_t> out(bytes, bytes + size);
        hs->host_unlock_handle(inst.sequence_data);
        return out;
    }

    host_fixture f;
};

TEST_F(DialogFixture, OnePassOnOpeningNoneWhileIdleOneAfterAnEdit) {
    fxhost::instance& inst = f.host.add_instance();
    // Events seen so far belong to instance creation; only later ones count as dialog passes.
    const size_t before = stub(inst).event_kinds().size();
    std::vector<std::vector<uint32_t>> seen;
    const auto look = [&](scripted_view&) { seen.push_back(passes(inst, before)); };
    script({look, look, look,
            [&](scripted_view& v) {
                look(v);
                setContrast(inst, 20.f);
            },
            look, look});
    // One pass is before-render, rendered, frame-finished; two means a second pass followed.
    const std::vector<uint32_t> one = {5, 6, 7}, two = {5, 6, 7, 5, 6, 7};
    ASSERT_EQ(f.host.do_dialog(inst), PF_Err_NONE);
    ASSERT_EQ(seen.size(), 6u);
    // The first step already sees the opening pass; the idle steps add none.
    EXPECT_EQ(seen[0], one);
    EXPECT_EQ(seen[2], one);
    EXPECT_EQ(seen[3], one);
    // The contrast edit made in the fourth step causes exactly one more pass before the fifth
    // step.
    EXPECT_EQ(seen[4], two);
    EXPECT_EQ(seen[5], two);
    EXPECT_TRUE(last_view->closed);
    EXPECT_EQ(last_view->title(), "Kestrova - Huvola");
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST_F(DialogFixture, ClosingWritesEachChangeOnceTheStateAndAskForARender) {
    fxhost::instance& inst = f.host.add_instance();
    const std::vector<uint8_t> stored = sequence_bytes(inst);
    std::vector<size_t> writes_while_open;
    // Two edits to the same parameter while open, then a count of stream writes taken inside the
    // editor.
    script({[&](scripted_view&) { setContrast(inst, 10.f); }, [&](scripted_view&) { setContrast(inst, 42.5f); },
            [&](scripted_view&) { writes_while_open.push_back(f.host.stream_writes().size()); }});
    PF_InData in = f.host.make_in_data(&inst);
    auto params = f.param_list(inst);
    PF_OutData out{};
    // Sent raw so the test can read the out flags the command sets.
    ASSERT_EQ(f.send_raw(PF_Cmd_DO_DIALOG, in, params, &out), PF_Err_NONE);
    // No stream write happens while the editor is open.
    EXPECT_EQ(writes_while_open, std::vector<size_t>{0});
    const auto writes = f.host.stream_writes();
    // Both edits collapse into a single write of the last value, 42.5, at close.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].index, f.host.param_index(inst, "Global Contrast"));
    EXPECT_EQ(writes[0].value.one_d, 42.5);
    // The stored sequence data changes, showing the component's state was written back.
    EXPECT_NE(sequence_bytes(inst), stored);
    EXPECT_TRUE(out.out_flags & PF_OutFlag_FORCE_RERENDER);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST_F(DialogFixture, MissingSuiteOrInstance) {
    fxhost::instance& inst = f.host.add_instance();
    script({[](scripted_view&) {}});
    struct Case {
        const char* name;
        std::function<void(PF_InData&)> spoil;
        PF_Err expected;
    };
    // A missing basic suite gives a bad-callback error; missing sequence data gives a
    // damaged-structure error.
    const Case cases[] = {
        {"no suites", [](PF_InData& in) { in.pica_basicP = nullptr; }, PF_Err_BAD_CALLBACK_PARAM},
        {"no sequence data", [](PF_InData& in) { in.sequence_data = nullptr; }, PF_Err_INTERNAL_STRUCT_DAMAGED},
    };
    for (const Case& c : cases) {
        PF_InData in = f.host.make_in_data(&inst);
        c.spoil(in);
        auto params = f.param_list(inst);
        PF_OutData out{};
        EXPECT_EQ(f.send_raw(PF_Cmd_DO_DIALOG, in, params, &out), c.expected) << c.name;
    }
    // A refused handle suite fails the dialog command with a bad-callback error.
    f.host.refuse_suite("PF Handle Suite");
    EXPECT_EQ(f.host.do_dialog(inst), PF_Err_BAD_CALLBACK_PARAM);
    f.host.clear_faults();
    // A record whose instance is not registered (any more).
    uint64_t id = 0;
    std::shared_ptr<kv1::icomponent_v1> taken;
    // Removes a registration so the record points at no component, and puts it back afterwards so
    // setdown can still terminate it.
    ASSERT_TRUE(kv1::aex::component_instances().take_first(id, taken));
    EXPECT_EQ(f.host.do_dialog(inst), PF_Err_INTERNAL_STRUCT_DAMAGED);
    kv1::aex::component_instances().put(id, taken);
    // None of the failing calls reached the point of making an editor view.
    EXPECT_EQ(last_view, nullptr) << "no editor may open";
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST_F(DialogFixture, WithoutAnInputFrameThePassSendsOnlyBeforeAndFinished) {
    fxhost::instance& inst = f.host.add_instance();
    // When checking out the input frame fails, the pass skips the rendered event and sends only
    // events 5 and 7.
    f.host.inject("AEGP_RenderAndCheckoutLayerFrame", PF_Err_INVALID_INDEX);
    const size_t before = stub(inst).event_kinds().size();
    script({[](scripted_view&) {}, [](scripted_view&) {}});
    EXPECT_EQ(f.host.do_dialog(inst), PF_Err_NONE);
    EXPECT_EQ(passes(inst, before), (std::vector<uint32_t>{5, 7}));
    f.host.clear_faults();
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST_F(DialogFixture, FailedWriteBackIsReturnedAfterTheUnlock) {
    fxhost::instance& inst = f.host.add_instance();
    script({[&](scripted_view&) { setContrast(inst, 12.f); }});
    f.host.inject("AEGP_SetStreamValue", PF_Err_INVALID_INDEX);
    // The write-back error is what the dialog command returns.
    EXPECT_EQ(f.host.do_dialog(inst), PF_Err_INVALID_INDEX);
    f.host.clear_faults();
    // The handle is unlocked again (a locked project handle shows in the books).
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST_F(DialogFixture, RenderThreadsWhileOpenKeepTheEdits) {
    fxhost::instance& inst = f.host.add_instance();
    ASSERT_EQ(f.host.render(inst), PF_Err_NONE);
    float during = 0;
    bool dirty_after_render = false;
    script({[&](scripted_view&) { setContrast(inst, 33.f); },
            [&](scripted_view&) {
                // The edit is waiting for the next pass; a frame of the host's
                // comes on its own thread meanwhile.
                setContrast(inst, 34.f);
                // The host renders on its own thread, joined inside the step, so the render
                // completes while the editor is still open.
                f.host.render_async(inst);
                f.host.join_renders();
                auto host = f.component_of(inst)->get_host();
                // The pending edit stays marked dirty after that render, so the next pass still
                // picks it up.
                dirty_after_render = host->component_is_dirty();
                during = f.component_of(inst)->get_parameter(std::string("Global Contrast"))->get_param_value().value.f;
            },
            [](scripted_view&) {}});
    EXPECT_EQ(f.host.do_dialog(inst), PF_Err_NONE);
    EXPECT_EQ(during, 34.f);
    EXPECT_TRUE(dirty_after_render);
    // The last stream write carries the latest edit, 34.
    EXPECT_EQ(f.host.stream_writes().back().value.one_d, 34.0);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

}  // namespace

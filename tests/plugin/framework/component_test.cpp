// Component base: state blob, hostile blobs, undo ring, bypass, reset, cancel.

#include "kv1_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using kv1_test::fixture_component;

// Writes v little-endian, e.g. 0x12345678 at b[at] becomes 78 56 34 12; at must leave 4 bytes in
// b.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}

// Reads the same little-endian layout back.
uint32_t get_u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Reads the float value of "Radius n" by name; the parameter must exist.
float radius(fixture_component& f, int point) {
    return f.component->get_parameter("Radius " + std::to_string(point))->get_param_value().value.f;
}

// Copies the whole record, changes only the value and writes it back with the flag false, so
// bounds and type stay as they are.
void set_radius(fixture_component& f, int point, float value) {
    auto p = f.component->get_parameter("Radius " + std::to_string(point));
    kv1::param_value v = p->get_param_value();
    v.value.f = value;
    p->set_param_value(v, false);
}

// One user edit as the view records it.
void edit(fixture_component& f, float value) {
    // save_state(true) before and save_state(false) after bracket one change, which the undo ring
    // records when the view is open.
    f.component->save_state(true);
    set_radius(f, 0, value);
    f.component->save_state(false);
}

// The blob is a 4-byte "s1vc" tag, a little-endian count of 52, then 52 records of 48 bytes: the
// 44 raw bytes of param_value and the uid of the name. 8 + 52 × 48 = 2504.
TEST(Kv1Component, BlobOfTheEffectsTable) {
    fixture_component f;
    ASSERT_EQ(f.component->get_parameter_count(), 52);
    const auto names = kv1_test::effect_parameter_names();
    for (int i = 0; i < 52; ++i) EXPECT_EQ(f.component->get_parameter(i)->get_name(), names[size_t(i)]);

    const std::vector<uint8_t> blob = f.component->get_state();
    ASSERT_EQ(blob.size(), 2504u);
    EXPECT_EQ(f.component->get_state_size(), 2504u);
    EXPECT_EQ(std::memcmp(blob.data(), "s1vc", 4), 0);
    EXPECT_EQ(get_u32(blob, 4), 52u);
    for (int i = 0; i < 52; ++i) {
        // Record i starts at 8 + 48i, e.g. record 5 at 248 with its uid at 292.
        const size_t at = 8 + 48 * size_t(i);
        EXPECT_EQ(get_u32(blob, at + 44), kv1::uid(names[size_t(i)]).value) << i;
        const kv1::param_value v = f.component->get_parameter(i)->get_param_value();
        EXPECT_EQ(std::memcmp(blob.data() + at, &v, 44), 0) << i;
    }

    // A component never initialised has no parameters: its state is empty while get_state_size
    // still counts the 8-byte header, and it refuses a full blob.
    auto empty = std::make_shared<kv1::ccomponent_v1>();
    EXPECT_TRUE(empty->get_state().empty());
    EXPECT_EQ(empty->get_state_size(), 8u);
    std::vector<uint8_t> copy = blob;
    EXPECT_FALSE(empty->set_state(copy, true));
}

// Radius 0 defaults to 73 and the source sets it to 100, so a blob whose records are applied shows
// 100.
TEST(Kv1Component, SetStateHostileBlobs) {
    struct row {
        const char* what;
        std::vector<uint8_t> blob;
        bool result;
        bool applied;  // Radius 0 becomes 100
    };
    fixture_component source;
    set_radius(source, 0, 100.0f);
    const std::vector<uint8_t> good = source.component->get_state();
    // Takes the first size bytes of good, pads with zeros up to size and overwrites the count,
    // e.g. with_count(1, 56) keeps the header and record 0.
    auto with_count = [&](uint32_t n, size_t size) {
        std::vector<uint8_t> b(good.begin(), good.begin() + std::min(size, good.size()));
        b.resize(size, 0);
        put_u32(b, 4, n);
        return b;
    };
    std::vector<uint8_t> wrong_magic = with_count(0, 8);
    wrong_magic[0] = 'S';
    // Under 8 bytes, a wrong tag, or a count the bytes cannot hold fails: 53 records need 2552
    // bytes, 0x7FFFFFFF far more than 64, 52 need 2504 not 2503, and 0xFFFFFFFF is refused too. A
    // valid header with fewer records is accepted but touches only those records; Radius 0 is
    // record 5, so one record leaves it at 73. Bytes after the last record are ignored.
    const row rows[] = {
        {"seven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 7), false, false},
        {"eight, wrong magic", wrong_magic, false, false},
        {"empty", {}, false, false},
        {"eight, no records", with_count(0, 8), true, false},
        {"negative count", with_count(0xFFFFFFFFu, good.size()), false, false},
        {"count past the end", with_count(53, good.size()), false, false},
        {"huge count", with_count(0x7FFFFFFFu, 64), false, false},
        {"one record short", with_count(52, good.size() - 1), false, false},
        {"first record only", with_count(1, 8 + 48), true, false},
        {"whole blob", good, true, true},
        {"trailing bytes", with_count(52, good.size() + 13), true, true},
    };
    for (const auto& r : rows) {
        fixture_component f;
        f.host->events.clear();
        std::vector<uint8_t> blob = r.blob;
        EXPECT_EQ(f.component->set_state(blob, true), r.result) << r.what;
        EXPECT_EQ(radius(f, 0), r.applied ? 100.0f : 73.0f) << r.what;
        // A refused blob sends no events at all, so nothing was applied before the refusal.
        if (!r.result) {
            EXPECT_TRUE(f.host->events.empty()) << r.what;
        }
    }
}

// Mutated and cut blobs, read under the sanitizers: whatever they hold, every
// parameter stays a valid value inside its own range.
TEST(Kv1Component, MutatedBlobsKeepParametersValid) {
    fixture_component f;
    const std::vector<uint8_t> good = f.component->get_state();
    // A fixed seed keeps the 300 rounds reproducible. Each round overwrites 1 to 40 random bytes,
    // every third round also cuts the blob to a random length from 0 up, and the apply flag
    // alternates.
    std::mt19937 rng(30);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> blob = good;
        const int flips = 1 + int(rng() % 40);
        for (int k = 0; k < flips; ++k) blob[rng() % blob.size()] = uint8_t(rng());
        if (round % 3 == 0) blob.resize(rng() % (blob.size() + 1));
        f.component->set_state(blob, round % 2 == 0);
        for (int i = 0; i < f.component->get_parameter_count(); ++i) {
            const kv1::param_value v = f.component->get_parameter(i)->get_param_value();
            const kv1::param_value d = f.component->get_parameter(i)->get_previous_param_value();
            // Comparing with the previous record's type catches a blob that changed what type a
            // parameter holds.
            ASSERT_EQ(v.type, d.type);
            switch (v.type) {
                case kv1::param_continuous:
                    ASSERT_TRUE(v.value.f >= v.min.f && v.value.f <= v.max.f) << round << " " << i;
                    break;
                case kv1::param_integral:
                    ASSERT_TRUE(v.value.i >= v.min.i && v.value.i <= v.max.i) << round << " " << i;
                    break;
                case kv1::param_boolean:
                    ASSERT_LE(v.value.b, 1) << round << " " << i;
                    break;
                case kv1::param_color:
                    for (float c : {v.value.argb.alpha, v.value.argb.red, v.value.argb.green, v.value.argb.blue})
                        ASSERT_TRUE(c >= 0.0f && c <= 1.0f) << round << " " << i;
                    break;
                default:
                    FAIL() << "type changed";
            }
        }
    }
    // The bounds and defaults are still the table's.
    f.component->reset_to_default();
    // Comparing whole blobs checks every record's value, bounds and default bytes at once, not
    // only one parameter.
    std::vector<uint8_t> after = f.component->get_state();
    EXPECT_EQ(after, good);
}

TEST(Kv1Component, UnknownUidIsReportedAndTheRestStillApplies) {
    fixture_component f;
    set_radius(f, 0, 100.0f);
    set_radius(f, 1, 200.0f);
    std::vector<uint8_t> blob = f.component->get_state();
    // Record 5 is Radius 0 (offset 248); its uid at offset 292 is replaced with one no parameter
    // has.
    const size_t radius0 = 8 + 48 * 5;
    put_u32(blob, radius0 + 44, 0x12345678u);

    fixture_component g;
    g.host->events.clear();
    // The blob is still accepted: the unknown record is skipped, Radius 0 keeps 73 and Radius 1
    // takes 200.
    ASSERT_TRUE(g.component->set_state(blob, true));
    EXPECT_EQ(radius(g, 0), 73.0f);
    EXPECT_EQ(radius(g, 1), 200.0f);
    size_t unknown = 0;
    for (const auto& e : g.host->events)
        if (e.kind == kv1::event_unknown_parameter) {
            ++unknown;
            EXPECT_EQ(e.uid.value, 0x12345678u);
        }
    // One unknown event carrying the bad uid, and the host marks legacy parameters; the 52 events
    // are the 51 accepted records plus that one.
    EXPECT_EQ(unknown, 1u);
    EXPECT_TRUE(g.host->has_legacy_parameters());
    // Every accepted record sends its event, changed or not.
    EXPECT_EQ(g.host->events.size(), 52u);
}

TEST(Kv1Component, HostileRecordsCannotBreakBoundsOrDefaults) {
    fixture_component f;
    std::vector<uint8_t> blob = f.component->get_state();
    const size_t at = 8 + 48 * 5;  // Radius 0
    kv1::param_value v;
    std::memcpy(static_cast<void*>(&v), blob.data() + at, 44);
    // Huge value, bounds and default in the record: the value is clamped to the parameter's own
    // maximum 256, and a reset returns the table default 73, not 1e30.
    v.value.f = 1e30f;
    v.min.f = -1e30f;
    v.max.f = 1e30f;
    v.default_value.f = 1e30f;
    std::memcpy(blob.data() + at, &v, 44);
    ASSERT_TRUE(f.component->set_state(blob, true));
    EXPECT_EQ(radius(f, 0), 256.0f);
    f.component->reset_to_default();
    EXPECT_EQ(radius(f, 0), 73.0f);
}

// Each script but the last opens the view first; the last shows that with it closed edits never
// enter the ring.
TEST(Kv1Component, UndoRedoScripts) {
    {
        SCOPED_TRACE("basic");
        fixture_component f;
        f.view->open_flag = true;
        edit(f, 100.0f);
        // Redo at the top and undo at position 0 change nothing.
        f.component->undo();
        EXPECT_EQ(radius(f, 0), 73.0f);
        f.component->redo();
        EXPECT_EQ(radius(f, 0), 100.0f);
        f.component->redo();
        EXPECT_EQ(radius(f, 0), 100.0f);
        f.component->undo();
        f.component->undo();  // at position 0: nothing
        EXPECT_EQ(radius(f, 0), 73.0f);
        EXPECT_EQ(f.component->ring_position(), 0);
    }
    {
        SCOPED_TRACE("redo after a new edit");
        fixture_component f;
        f.view->open_flag = true;
        edit(f, 100.0f);
        edit(f, 150.0f);
        f.component->undo();
        f.component->undo();
        // After two undos a new edit at 120 leaves ring_top at 2, and redo then reaches the 150
        // state.
        edit(f, 120.0f);
        EXPECT_EQ(f.component->ring_top(), 2);
        f.component->redo();
        EXPECT_EQ(radius(f, 0), 150.0f);
    }
    {
        SCOPED_TRACE("33 edits");
        fixture_component f;
        f.view->open_flag = true;
        // 33 edits in a ring of depth 32: top counts 33, but undo stops after 31 steps at value 2,
        // so edit 1 is no longer reachable; the loop stops at 40 in case undo never stalls.
        for (int k = 1; k <= 33; ++k) edit(f, float(k));
        EXPECT_EQ(f.component->ring_depth(), 32);
        EXPECT_EQ(f.component->ring_top(), 33);
        float last = radius(f, 0);
        int steps = 0;
        for (; steps < 40; ++steps) {
            f.component->undo();
            const float now = radius(f, 0);
            if (now == last) break;
            EXPECT_LT(now, last) << "undo restored a newer state";
            last = now;
        }
        EXPECT_EQ(steps, 31);
        EXPECT_EQ(radius(f, 0), 2.0f);
        // 31 redos climb back to edit 33.
        for (int k = 0; k < 31; ++k) f.component->redo();
        EXPECT_EQ(radius(f, 0), 33.0f);
    }
    {
        SCOPED_TRACE("no recording during undo");
        fixture_component f;
        f.view->open_flag = true;
        // A view that begins an edit whenever a value is shown, as a
        // control reacting to its own update would.
        struct echo : kv1::iparameter_change_listener_v1 {
            kv1::icomponent_v1* c = nullptr;
            // This listener starts an edit on every shown change; undo and redo display values,
            // and ring_top must not move.
            void parameter_changed(std::shared_ptr<kv1::iparameter_v1>, bool) override { c->save_state(true); }
        } listener;
        edit(f, 100.0f);
        listener.c = f.component.get();
        f.view->register_parameter_change_listener(&listener);
        const int32_t top = f.component->ring_top();
        f.component->undo();
        f.component->redo();
        EXPECT_EQ(f.component->ring_top(), top);
        f.view->unregister_parameter_change_listener(&listener);
    }
    {
        SCOPED_TRACE("view closed");
        fixture_component f;
        // With the view closed the edit is not recorded, and undo keeps 100.
        edit(f, 100.0f);
        EXPECT_EQ(f.component->ring_top(), 0);
        f.component->undo();
        EXPECT_EQ(radius(f, 0), 100.0f);
    }
}

TEST(Kv1Component, BypassResetCancel) {
    {
        fixture_component f;
        // The fixture's effect has bypass through its "Global Bypass" parameter, which set_bypass
        // writes.
        EXPECT_TRUE(f.component->has_bypass());
        EXPECT_FALSE(f.component->get_bypass());
        f.component->set_bypass(true);
        EXPECT_TRUE(f.component->get_bypass());
        EXPECT_TRUE(f.component->get_parameter("Global Bypass")->get_param_value().value.b);
    }
    {
        auto plain = std::make_shared<kv1_test::stub_component>();
        auto host = std::make_shared<kv1_test::recording_host>(std::weak_ptr<kv1::icomponent_v1>(plain));
        plain->initialize(host);
        // stub_component also has a "Global Bypass" parameter.
        auto bypass = plain->get_parameter("Global Bypass");
        ASSERT_TRUE(bypass);
        // Without a flagged parameter there is no bypass.
        struct no_bypass : kv1::ccomponent_v1 {
            void init_component() override {
                parameters.push_back(std::make_shared<kv1::cparameter_boolean_v1>(shared_from_this(), "b", false));
            }
        };
        auto c = std::make_shared<no_bypass>();
        c->initialize(std::make_shared<kv1::chost_v1>(c));
        // set_bypass is ignored, get_bypass stays false and the lone boolean parameter keeps
        // false.
        EXPECT_FALSE(c->has_bypass());
        c->set_bypass(true);
        EXPECT_FALSE(c->get_bypass());
        EXPECT_FALSE(c->get_parameter(0)->get_param_value().value.b);
        c->terminate();
        plain->terminate();
    }
    {
        fixture_component f;
        f.view->open_flag = true;
        // save_cancel_state snapshots the values; cancel_effect restores Radius 2 to 73 and its
        // first event is event_editor_cancelled. reset_to_default then returns it to 73 and ends
        // with event_value_from_plugin.
        f.component->save_cancel_state();
        set_radius(f, 2, 10.0f);
        f.host->events.clear();
        f.component->cancel_effect();
        EXPECT_EQ(radius(f, 2), 73.0f);
        ASSERT_FALSE(f.host->events.empty());
        EXPECT_EQ(f.host->events[0].kind, kv1::event_editor_cancelled);
        set_radius(f, 2, 10.0f);
        f.component->reset_to_default();
        EXPECT_EQ(radius(f, 2), 73.0f);
        EXPECT_EQ(f.host->events.back().kind, kv1::event_value_from_plugin);
    }
    {
        fixture_component f;
        // After clear_stored_states, neither cancel_effect nor reset_to_default moves Radius 2
        // from 10.
        f.component->clear_stored_states();
        set_radius(f, 2, 10.0f);
        f.component->cancel_effect();
        f.component->reset_to_default();
        EXPECT_EQ(radius(f, 2), 10.0f);
    }
}

TEST(Kv1Component, LookupsAndLifecycle) {
    fixture_component f;
    // Indices outside 0..51 and unknown names give null; "Radius 5" is index 40.
    EXPECT_FALSE(f.component->get_parameter(-1));
    EXPECT_FALSE(f.component->get_parameter(52));
    EXPECT_FALSE(f.component->get_parameter(std::string("Radius 9")));
    EXPECT_EQ(f.component->get_parameter(std::string("Radius 5")), f.component->get_parameter(40));
    EXPECT_EQ(f.host->events.front().kind, kv1::event_initialized);
    EXPECT_EQ(f.component->get_name(), "Huvola");
    EXPECT_EQ(f.component->get_vendor(), "Kestrova");
    const kv1::version_record v = f.component->get_version();
    EXPECT_EQ(v.number[0], 3u);
    EXPECT_EQ(v.number[1], 1u);

    // terminate sends event_terminated last and leaves the component with no parameters, host or
    // view.
    auto host = f.host;
    f.component->terminate();
    EXPECT_EQ(host->events.back().kind, kv1::event_terminated);
    EXPECT_EQ(f.component->get_parameter_count(), 0);
    EXPECT_FALSE(f.component->get_host());
    EXPECT_FALSE(f.component->get_view());
}

TEST(Kv1Component, OpenManualWithoutASiteOpensNothing) {
    // Skipped when a manual address is built in; otherwise open_manual writes a message containing
    // "not configured" to stderr.
    if (!kv1::ccomponent_v1::manual_url().empty()) GTEST_SKIP() << "the maker's site is configured in this build";
    fixture_component f;
    testing::internal::CaptureStderr();
    f.component->open_manual();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not configured"), std::string::npos);
}

}  // namespace

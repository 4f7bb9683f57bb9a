// Default host: flags by event kind, render requests, a component that is gone.

#include "kv1_test_support.h"

#include <gtest/gtest.h>

namespace {

// Builds an event of the given kind with the given uid, invalid_uid by default.
kv1::event ev(uint32_t kind, kv1::uid id = kv1::invalid_uid) {
    kv1::event e;
    e.kind = kind;
    e.uid = id;
    return e;
}

// Every kind from 0 to 11 runs from all four start states. Kinds 2, 3 and 8 make a clean host
// dirty, kind 5 makes a dirty one clean, the others keep it; only kind 10 sets the legacy flag,
// and none clears it.
TEST(Kv1Host, FlagsByEventKind) {
    struct row {
        uint32_t kind;
        bool dirty_from_clean;  // dirty after the event, starting clean
        bool dirty_from_dirty;  // dirty after the event, starting dirty
        bool legacy_from_clear;
        bool legacy_from_set;
    };
    const row rows[] = {
        {0, false, true, false, false}, {1, false, true, false, true}, {2, true, true, false, true},
        {3, true, true, false, true},   {4, false, true, false, true}, {5, false, false, false, true},
        {6, false, true, false, true},  {7, false, true, false, true}, {8, true, true, false, true},
        {9, false, true, false, true},  {10, false, true, true, true}, {11, false, true, false, true},
    };
    for (const auto& r : rows) {
        for (bool start_dirty : {false, true}) {
            for (bool start_legacy : {false, true}) {
                auto component = std::make_shared<kv1_test::stub_component>();
                kv1::chost_v1 host(component);
                // Start states are reached with kind 3 and kind 10, then the component's events
                // are cleared so only the tested event counts.
                if (start_dirty) host.notify(ev(3));
                if (start_legacy) host.notify(ev(10));
                component->events.clear();
                host.notify(ev(r.kind, kv1::uid(uint32_t(42))));
                EXPECT_EQ(host.component_is_dirty(), start_dirty ? r.dirty_from_dirty : r.dirty_from_clean)
                    << "kind " << r.kind << " dirty " << start_dirty;
                EXPECT_EQ(host.has_legacy_parameters(), start_legacy ? r.legacy_from_set : r.legacy_from_clear)
                    << "kind " << r.kind << " legacy " << start_legacy;
                // Each event reaches the component once, with its kind and uid 42 unchanged.
                ASSERT_EQ(component->events.size(), 1u);
                EXPECT_EQ(component->events[0].kind, r.kind);
                EXPECT_EQ(component->events[0].uid.value, 42u);
            }
        }
    }
}

TEST(Kv1Host, ScheduleRenderGoesThroughTheVirtualNotify) {
    auto component = std::make_shared<kv1_test::stub_component>();
    kv1_test::recording_host host(component);
    EXPECT_FALSE(host.component_is_dirty());
    // schedule_render answers true, marks the host dirty, and its single kind 8 event passes
    // through the overridden notify, which recording_host logs, carrying an invalid uid.
    EXPECT_TRUE(host.schedule_render());
    EXPECT_TRUE(host.component_is_dirty());
    ASSERT_EQ(host.kinds(), (std::vector<uint32_t>{8}));
    ASSERT_EQ(component->events.size(), 1u);
    EXPECT_EQ(component->events[0].uid, kv1::invalid_uid);
}

TEST(Kv1Host, NotifyAfterTheComponentDied) {
    auto component = std::make_shared<kv1_test::stub_component>();
    kv1::chost_v1 host(component);
    component.reset();
    // With the component gone the events still set the legacy and dirty flags.
    host.notify(ev(10));
    host.notify(ev(2));
    EXPECT_TRUE(host.has_legacy_parameters());
    EXPECT_TRUE(host.component_is_dirty());
}

TEST(Kv1Host, DefaultAnswers) {
    kv1::chost_v1 host{std::weak_ptr<kv1::icomponent_v1>()};
    // The 0x1234 pointer is a marker: get_host_window answers false and leaves it as it was.
    // convert_to_working_color_profile likewise answers false and leaves the colour.
    void* window = reinterpret_cast<void*>(0x1234);
    EXPECT_FALSE(host.get_host_window(&window));
    EXPECT_EQ(window, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(host.get_type(), 0u);
    EXPECT_EQ(host.get_name(), "KV Default Host V1");
    EXPECT_EQ(host.get_vendor(), "Kestrova");
    EXPECT_EQ(host.get_language(), 0u);
    EXPECT_EQ(host.get_project_info().second, 24u);
    kv1::param_argb c{1, 0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(host.convert_to_working_color_profile(c));
    EXPECT_EQ(c.red, 0.5f);
}

}  // namespace

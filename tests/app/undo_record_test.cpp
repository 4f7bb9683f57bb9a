// The undo history of whole looks: recording, the cap, stepping and the
// state of the editor's two buttons.
#include "undo_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kv::json::value;

value state(int n) {
    return kv::json::interpret("[{\"slider_chroma\": " + std::to_string(n) + "}]");
}

// Steps recorded in order 0..count-1.
undo_record recorded(int count) {
    undo_record u;
    for (int i = 0; i < count; ++i) EXPECT_TRUE(u.add(state(i)));
    return u;
}

void expect_buttons(const undo_record& u, bool undo, bool redo, const char* when) {
    EXPECT_EQ(u.button_states().undo, undo) << when;
    EXPECT_EQ(u.button_states().redo, redo) << when;
}

TEST(UndoRecord, RecordsOnlyNewStates) {
    undo_record u;
    EXPECT_EQ(u.undo_index, -1);
    expect_buttons(u, false, false, "empty");
    EXPECT_TRUE(u.add(state(0)));
    EXPECT_EQ(u.undo_index, 0);
    expect_buttons(u, false, false, "one step");
    // A recomputation that changes nothing records nothing.
    EXPECT_FALSE(u.add(state(0)));
    EXPECT_TRUE(u.add(state(1)));
    EXPECT_FALSE(u.add(state(1)));
    EXPECT_EQ(u.undo_history.size(), 2u);
    EXPECT_EQ(u.undo_index, 1);
    expect_buttons(u, true, false, "two steps");
    // Only the last recorded state counts: going back to an older look is new.
    EXPECT_TRUE(u.add(state(0)));
    EXPECT_EQ(u.undo_history.size(), 3u);
}

TEST(UndoRecord, HoldsAtMostAThousandStepsDroppingTheOldest) {
    undo_record u = recorded(1000);
    EXPECT_EQ(u.undo_index, 999);
    EXPECT_TRUE(u.add(state(1000)));
    EXPECT_EQ(u.undo_history.size(), 1000u);
    EXPECT_EQ(u.undo_index, 999);
    EXPECT_EQ(u.undo_history.front(), state(1));
    EXPECT_EQ(u.undo_history.back(), state(1000));
    // Back at the oldest step, a new state drops the 999 newer ones.
    for (int i = 0; i < 999; ++i) ASSERT_NE(u.step_back(), nullptr);
    EXPECT_EQ(u.undo_index, 0);
    EXPECT_TRUE(u.add(state(-1)));
    EXPECT_EQ(u.undo_history.size(), 2u);
    EXPECT_EQ(u.undo_index, 1);
}

// Undo at the first step and redo at the newest change nothing.
TEST(UndoRecord, SteppingStopsAtBothEnds) {
    struct row {
        const char* what;
        int steps;
        int backs_first;  // undo this often before the step tried
        bool back;        // the step tried: undo, else redo
        int index_after;
        bool undo, redo;
    };
    const row rows[] = {
        {"undo with no history", 0, 0, true, 0, false, false},
        {"redo with no history", 0, 0, false, -1, false, false},
        {"undo at the first step", 1, 0, true, 0, false, false},
        {"undo at the first of three", 3, 2, true, 0, false, true},
        {"redo at the newest", 3, 0, false, 2, true, false},
    };
    for (const row& r : rows) {
        undo_record u = recorded(r.steps);
        for (int i = 0; i < r.backs_first; ++i) ASSERT_NE(u.step_back(), nullptr) << r.what;
        const value last = u.last_recorded_state;
        EXPECT_EQ(r.back ? u.step_back() : u.step_forward(), nullptr) << r.what;
        EXPECT_EQ(u.undo_index, r.index_after) << r.what;
        EXPECT_EQ(u.last_recorded_state, last) << r.what;
        expect_buttons(u, r.undo, r.redo, r.what);
    }
    // Whatever the index became, the next state is still recorded as step 0.
    undo_record u;
    EXPECT_EQ(u.step_back(), nullptr);
    EXPECT_TRUE(u.add(state(5)));
    EXPECT_EQ(u.undo_index, 0);
    EXPECT_EQ(u.undo_history.size(), 1u);
}

// After an undo the loaded step is the last recorded state: a recomputation
// that changes nothing (a pan) keeps the redo steps, and redo gives back the
// exact newer state.
TEST(UndoRecord, UndoThenUnchangedRecomputationKeepsRedo) {
    undo_record u = recorded(3);
    const value* loaded = u.step_back();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded, state(1));
    expect_buttons(u, true, true, "after undo");
    EXPECT_FALSE(u.add(state(1)));
    EXPECT_EQ(u.undo_history.size(), 3u);
    EXPECT_EQ(u.undo_index, 1);
    expect_buttons(u, true, true, "after the pan");
    const value* again = u.step_forward();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*again, state(2));
    expect_buttons(u, true, false, "after redo");
    // And nothing new after the redo either.
    EXPECT_FALSE(u.add(state(2)));
    EXPECT_EQ(u.undo_history.size(), 3u);
}

TEST(UndoRecord, UndoThenAnEditDropsTheRedoSteps) {
    undo_record u = recorded(4);
    ASSERT_NE(u.step_back(), nullptr);
    ASSERT_NE(u.step_back(), nullptr);
    EXPECT_TRUE(u.add(state(42)));
    ASSERT_EQ(u.undo_history.size(), 3u);
    EXPECT_EQ(u.undo_history[0], state(0));
    EXPECT_EQ(u.undo_history[1], state(1));
    EXPECT_EQ(u.undo_history[2], state(42));
    EXPECT_EQ(u.undo_index, 2);
    expect_buttons(u, true, false, "after the edit");
    EXPECT_EQ(u.step_forward(), nullptr);
}

// Two windows keep two histories.
TEST(UndoRecord, EveryRecordHasItsOwnLastState) {
    undo_record a, b;
    EXPECT_TRUE(a.add(state(1)));
    EXPECT_TRUE(b.add(state(1)));
    EXPECT_EQ(b.undo_history.size(), 1u);
}

}  // namespace

#pragma once
// The undo history of whole looks. Every step is a complete preset value;
// steps are recorded after the fact, without knowing what changed, so a
// state equal to the last recorded one is not recorded again.
//
// The last recorded state is kept here, per window, and stepping back or
// forward sets it to the step that was loaded. A recomputation that changes
// nothing after an undo (a pan of the view recomputes the preview) then
// finds the loaded state equal to it and keeps the redo steps; a real edit
// still drops them.

#include "kv/json.h"

#include <cstdint>
#include <vector>

class undo_record {
public:
    // Which of the editor's undo and redo buttons can be used.
    struct buttons {
        bool undo = false;
        bool redo = false;
    };

    // Records the state unless it equals the last recorded one; the steps
    // after the current one are dropped first, the oldest step goes when
    // there are more than max_undo_steps. True when recorded.
    bool add(const kv::json::value& state);
    // The step to load after moving back or forward, or null when the
    // position did not change (nothing to load).
    const kv::json::value* step_back();
    const kv::json::value* step_forward();

    // Undo from any step after the first, redo from any step before the last.
    buttons button_states() const;

    std::vector<kv::json::value> undo_history;  // oldest first
    int undo_index = -1;                        // the step shown; -1 before the first
    std::uint64_t max_undo_steps = 1000;
    kv::json::value last_recorded_state;  // null until the first step

private:
    const kv::json::value* move_to(int index);
};

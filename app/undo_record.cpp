/*
 * Keeps a linear history of looks with undo_index as its cursor. add drops the redo steps,
 * appends, and trims from the front. step_back and step_forward clamp the cursor and go through
 * move_to, which returns the state to load.
 */
#include "undo_record.h"

#include <algorithm>

bool undo_record::add(const kv::json::value& state) {
    if (state == last_recorded_state) return false;
    if (undo_index < int(undo_history.size()) - 1)
        undo_history.erase(undo_history.begin() + std::max(undo_index + 1, 0), undo_history.end());
    undo_history.push_back(state);
    ++undo_index;
    while (undo_history.size() > max_undo_steps) {
        undo_history.erase(undo_history.begin());
        --undo_index;
    }
    // With max_undo_steps 2 and three steps, the push makes undo_index 2; the trim drops the
    // oldest and leaves 1, the last step.
    undo_index = undo_index < 0 ? 0 : std::min(undo_index, int(undo_history.size()) - 1);
    last_recorded_state = state;
    return true;
}

const kv::json::value* undo_record::move_to(int index) {
    const int before = undo_index;
    undo_index = index;
    // The index is stored even when null is returned, so an empty history still ends at the
    // clamped position.
    if (undo_history.empty() || index == before) return nullptr;
    last_recorded_state = undo_history[std::size_t(index)];
    return &undo_history[std::size_t(index)];
}

const kv::json::value* undo_record::step_back() {
    const int n = int(undo_history.size());
    return move_to(undo_index <= 0 ? 0 : std::min(undo_index - 1, n - 1));
}

const kv::json::value* undo_record::step_forward() {
    const int n = int(undo_history.size());
    return move_to(undo_index < -1 ? 0 : std::min(undo_index + 1, n - 1));
}

undo_record::buttons undo_record::button_states() const {
    return {undo_index > 0, undo_index < int(undo_history.size()) - 1};
}

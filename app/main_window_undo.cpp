// The undo history of whole looks and the editor's undo and redo buttons.
#include "main_window.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/hcl_lut_cone.h"

void MainWindow::add_undo_step() {
    const kv::json::value state = generate_preset();
    if (!preset_loading) undo.add(state);
    set_undo_buttons(undo.button_states());
}

void MainWindow::set_undo_buttons(undo_record::buttons states) {
    cone->button_undo->setEnabled(states.undo);
    cone->button_redo->setEnabled(states.redo);
}

// Both steppings first record a change that no recomputation recorded yet
// (one made while a button was held, or one that recomputes nothing, as a
// click beside the points): undo then redo gives back exactly what was
// shown, and redo never throws a change away. After a step the loaded look
// is the last recorded one, so stepping on records nothing.
void MainWindow::do_undo() {
    add_undo_step();
    if (const kv::json::value* step = undo.step_back()) {
        // A copy: the loaded state must not change under the load.
        const kv::json::value state = *step;
        clear_cone_points();
        load_preset(state, false);
    }
    set_undo_buttons(undo.button_states());
}

void MainWindow::do_redo() {
    add_undo_step();
    if (const kv::json::value* step = undo.step_forward()) {
        const kv::json::value state = *step;
        clear_cone_points();
        load_preset(state, false);
    }
    set_undo_buttons(undo.button_states());
}

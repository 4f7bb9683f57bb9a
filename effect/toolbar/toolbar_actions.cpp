// What the top bar does: its controls, the timer that keeps the bypass
// button in step and runs a requested LUT export, and the preset list.
#include "lut_export.h"
#include "toolbar/kv_plugin_toolbar.h"

#include "kv_source/kv1_utils.h"

#include <algorithm>

namespace kv1 {

using namespace VSTGUI;

namespace {

// Entry 0 of the menu and the name field's placeholder; save_preset treats it as no name at all.
const std::string preset_title = "Preset:";
const std::string json_ending = ".json";

}  // namespace

// Shows nothing and returns false when the window or component is gone. A question adds a
// translated Cancel button; the result of alert_box is passed through, and ask's callers go ahead
// only on true.
bool CKVPluginToolbar::alert(const std::string& bilingual, bool question) {
    std::shared_ptr<kv1::window> w = window.lock();
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!w || !c) return false;
    return iutils::get_instance()->alert_box(w->ns_window, c->get_name(), translate_text(language, bilingual),
                                             question ? translate_text(language, "{en:Cancel}{de:Abbrechen}") : "");
}

bool CKVPluginToolbar::ask(const std::string& bilingual) {
    return alert(bilingual, true);
}
void CKVPluginToolbar::show_error(const std::string& bilingual) {
    alert(bilingual, false);
}

// Rebuilds the menu as title at index 0, a separator at 1, and presets from index 2 on;
// valueChanged's index check depends on this layout. If listing fails, only the title and
// separator remain.
void CKVPluginToolbar::load_preset_list() {
    if (!preset_menu) return;
    preset_menu->removeAllEntry();
    preset_menu->addEntry(preset_title);
    preset_menu->addSeparator();
    std::vector<std::string> files;
    if (!iutils::get_instance()->list_dir(presets_folder(), nullptr, &files, false)) {
        show_error("{en:Error loading presets}{de:Fehler beim Laden der Presets.}");
        return;
    }
    // Only names ending in ".json" are presets; each entry names its own file.
    std::vector<std::string> names;
    // The name must be longer than ".json": "warm.json" becomes "warm", while a file named just
    // ".json" is skipped.
    for (const std::string& f : files)
        if (f.size() > json_ending.size() &&
            f.compare(f.size() - json_ending.size(), json_ending.size(), json_ending) == 0)
            names.push_back(f.substr(0, f.size() - json_ending.size()));
    // Sorted by byte value, so "Zeta" comes before "alpha".
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) preset_menu->addEntry(n);
    preset_menu->setCurrent(0, true);
}

void CKVPluginToolbar::enable_delete_button() {
    if (!delete_button) return;
    delete_button->setIcon(delete_icon);
    delete_button->setMouseEnabled(true);
    delete_button->setDirty(true);
}

// Any parameter change, from the host or not, disables delete until a preset is loaded or selected
// again.
void CKVPluginToolbar::parameter_changed(std::shared_ptr<iparameter_v1>, bool) {
    if (!delete_button) return;
    delete_button->setIcon(delete_icon_disabled);
    delete_button->setMouseEnabled(false);
    delete_button->setDirty(true);
}

// Matches entries by title and skips separators. The name field is set to entry 0's title, not to
// the found name. An empty name or no match changes nothing.
void CKVPluginToolbar::select_preset_entry(const std::string& name) {
    if (name.empty() || !preset_menu) return;
    for (int32 i = 0; i < preset_menu->getNbEntries(); ++i) {
        CMenuItem* item = preset_menu->getEntry(i);
        if (!item || item->isSeparator() || item->getTitle() != name) continue;
        preset_menu->setCurrent(i, true);
        if (preset_name)
            if (CMenuItem* first = preset_menu->getEntry(0)) preset_name->setText(first->getTitle());
        if (delete_button) enable_delete_button();
        return;
    }
}

void CKVPluginToolbar::load_preset(const std::string& title) {
    // The menu title came from the file name, so appending ".json" leads back to the same file.
    const std::string path = presets_folder() + iutils::get_instance()->get_path_separator() + title + json_ending;
    if (read_preset_json(path)) {
        if (preset_name) preset_name->setText(preset_title);
        enable_delete_button();
    } else {
        show_error("{en:Error loading preset}{de:Fehler beim Laden des Presets}");
    }
}

void CKVPluginToolbar::save_preset() {
    if (!preset_name) return;
    const std::string text = preset_name->getText();
    // With no real name, the field is reset to the current entry's title and nothing is written.
    if (text.empty() || text == preset_title) {
        if (preset_menu)
            if (CMenuItem* current = preset_menu->getCurrent()) preset_name->setText(current->getTitle());
        return;
    }
    // Tries without overwriting first; result 2 leads to a question, and Cancel leaves the
    // existing file as it is.
    int result = write_preset_json(text, false);
    if (result == 2) {
        if (!ask("{en:Preset exists already. Overwrite file?}{de:Preset existiert bereits. Datei überschreiben?}"))
            return;
        result = write_preset_json(text, true);
    }
    if (result == 0) {
        // After a successful write, the list is rebuilt and the new name selected, which also
        // enables delete.
        load_preset_list();
        select_preset_entry(text);
    } else if (result == 1) {
        show_error("{en:Error saving preset}{de:Fehler beim Speichern des Presets}");
    }
}

void CKVPluginToolbar::delete_current_preset() {
    CMenuItem* current = preset_menu ? preset_menu->getCurrent() : nullptr;
    if (!current) return;
    const std::string name = current->getTitle();
    if (!ask("{en:Are you sure you want to delete the selected preset (" + name +
             ")?}{de:Soll das ausgewählte Preset (" + name + ") gelöscht werden?}"))
        return;
    // The list is rebuilt afterwards with the title entry selected.
    delete_preset_file(name);
    load_preset_list();
    if (preset_name) preset_name->setText(preset_title);
}

void CKVPluginToolbar::apply_bypass(const std::shared_ptr<icomponent_v1>& c, bool bypass) {
    // The timer is paused around set_bypass, so timer_tick's bypass sync does not run until the
    // call returns.
    if (timer) timer->stop();
    c->set_bypass(bypass);
    if (timer) timer->start();
}

void CKVPluginToolbar::valueChanged(CControl* control) {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c || !control) return;
    if (control == preset_menu.get()) {
        // Separators are counted, so index > 1 skips the title and the separator.
        const int32 index = preset_menu->getCurrentIndex(true);
        if (index > 1)
            if (CMenuItem* item = preset_menu->getEntry(index); item && !item->getTitle().empty())
                load_preset(item->getTitle());
    }
    // Buttons act only on the press (value above 0.5).
    if (control->getValue() > 0.5f) {
        if (control == manual_button.get()) {
            c->open_manual();
        } else if (control == save_button.get()) {
            save_preset();
        } else if (control == delete_button.get()) {
            if (preset_menu && preset_menu->getCurrentIndex(false) != 0) delete_current_preset();
        } else if (control == export_button.get()) {
            // Timer and events share one thread: a press during the export
            // dialog's own loop only sets the flag again.
            export_requested = true;
        } else if (control == reset_button.get()) {
            c->reset_to_default();
            if (preset_menu && preset_name) {
                preset_menu->setValue(0);
                preset_menu->setCurrent(0, true);
                if (CMenuItem* current = preset_menu->getCurrent()) preset_name->setText(current->getTitle());
            }
        } else if (control == close_button.get()) {
            c->cancel_effect();
            if (std::shared_ptr<kv1::window> w = window.lock()) w->close();
        } else if (control == undo_button.get()) {
            c->undo();
        } else if (control == redo_button.get()) {
            c->redo();
        }
    }
    if (control == bypass_button.get()) {
        // The button's on state means the effect is active, so a value below 0.5 requests bypass.
        const bool bypass = control->getValue() < 0.5f;
        // While timer_tick runs, for instance inside the export dialog, the change is held in
        // pending_bypass for the next tick.
        if (in_timer_callback)
            pending_bypass = bypass ? 1 : 0;
        else
            apply_bypass(c, bypass);
    }
}

CMessageResult CKVPluginToolbar::notify(CBaseObject* sender, IdStringPtr message) {
    // Only this toolbar's own timer reaches timer_tick; every other message goes to the base
    // class.
    if (!timer || sender != timer.get()) return CAutoLayoutContainerView::notify(sender, message);
    timer_tick();
    return kMessageNotified;
}

void CKVPluginToolbar::timer_tick() {
    // Raised for the whole tick, so valueChanged defers bypass changes made meanwhile.
    in_timer_callback = true;
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c) {
        in_timer_callback = false;
        return;
    }
    if (pending_bypass >= 0) {
        const bool bypass = pending_bypass == 1;
        pending_bypass = -1;
        c->set_bypass(bypass);
    }
    if (bypass_button && !bypass_button->isEditing()) {
        const float v = bypass_button->getValue();
        const bool b = c->get_bypass();
        // Button value 0.5 or above means the effect is on; equality with get_bypass therefore
        // means a mismatch. For example, host bypass true with the button at 1 sets the button to
        // 0. The sync is skipped while the button is being edited.
        if ((v >= 0.5f) == b) {
            bypass_button->setValue(b ? 0.f : 1.f);
            bypass_button->invalid();
        }
    }
    if (export_requested) {
        // Cleared before the export runs, so a request made during it waits for a later tick.
        export_requested = false;
        run_lut_export(frame, component, window, language);
    }
    in_timer_callback = false;
}

}  // namespace kv1

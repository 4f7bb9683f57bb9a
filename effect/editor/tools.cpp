// The tools that act on the cone as a whole (grey points, picking, undo and
// redo) and the edit gestures that bracket every user edit by an undo step.
#include "editor/huvola_ui.h"
#include "kv_source/kv1_parameter.h"
#include "kv_source/kv1_utils.h"

namespace kv1 {

using namespace VSTGUI;

namespace {

// Grey levels for the colour-correction tools: count of them are used, and the first one placed
// gets first_radius.
struct grey_set {
    float greys[3];
    int count;
    float first_radius;
};
// Two-way uses greys 59 and 187 out of 255, and the third entry is unused.
const grey_set two_way_greys{{59 / 255.0f, 187 / 255.0f, 0}, 2, 100};
// Three-way uses 71, 129 and 200, with a first radius of 75.
const grey_set three_way_greys{{71 / 255.0f, 129 / 255.0f, 200 / 255.0f}, 3, 75};

// Looks up a point colour by name, so ("Source", 3) gives "Source Color 3".
std::shared_ptr<iparameter_v1> colour(const std::shared_ptr<icomponent_v1>& c, const char* side, int p) {
    return c->get_parameter(uid(std::string(side) + " Color " + std::to_string(p)));
}

bool equals(const param_argb& a, const param_argb& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

// Returns true when a tool handled the control, and false lets the caller treat it as an ordinary
// control. Undo, redo and the grey tools act only on a press (v > 0.5). Picks need a CKVButton
// tagged as eyedropper add or as one of the pipettes. Without a component, a pick press is still
// consumed.
bool huvola_ui::tool_pressed(const std::shared_ptr<icomponent_v1>& c, CControl* control, float v) {
    const int32 tag = control->getTag();
    if (v > 0.5f) {
        if (tag == action_tag::undo) {
            undo_step();
            return true;
        }
        if (tag == action_tag::redo) {
            redo_step();
            return true;
        }
        if (tag == action_tag::three_way || tag == action_tag::two_way) {
            if (c) place_greys(c, tag == action_tag::three_way);
            return true;
        }
    }
    if (v > 0.5f && dynamic_cast<CKVButton*>(control) &&
        (tag == action_tag::eyedropper_add || (pipette_button[0] && tag == pipette_button[0]->getTag()) ||
         (pipette_button[1] && tag == pipette_button[1]->getTag()))) {
        if (!c) return true;
        if (tag == action_tag::eyedropper_add) {
            // Counts slots in which either colour has left its default. With all six taken, an
            // alert is shown and the button pops out instead of arming a pick. The language is 0
            // when there is no host.
            int used = 0;
            for (int p = 0; p < 6; ++p) {
                auto s = colour(c, "Source", p), t = colour(c, "Target", p);
                if (s && t && (!s->get_is_default() || !t->get_is_default())) ++used;
            }
            if (used == 6) {
                std::shared_ptr<ihost_v1> host = c->get_host();
                const uint32_t lang = host ? host->get_language() : 0;
                iutils::get_instance()->alert_box(
                    native_window(), translate_text(lang, "{en:Warning}{de:Warnung}"),
                    translate_text(lang,
                                   "{en:Maximum number of control points reached.}{de:Die maximale Anzahl "
                                   "Kontrollpunkte ist erreicht.}"),
                    "");
                if (eyedropper_add_button) eyedropper_add_button->setValue(0.0f);
                return true;
            }
        }
        arm_pick(c, tag);
        return true;
    }
    return false;
}

// For each grey in turn, the first free slot (both colours at default) gets it on both sides. The
// scan stops early if a slot already holds exactly that grey on both sides. The first grey gets
// first_radius and later ones 100. For three-way this gives grey 71 with radius 75, then 129 and
// 200 with radius 100.
void huvola_ui::place_greys(const std::shared_ptr<icomponent_v1>& c, bool three_way) {
    const grey_set& set = three_way ? three_way_greys : two_way_greys;
    for (int k = 0; k < set.count; ++k) {
        const param_argb grey{1.0f, set.greys[k], set.greys[k], set.greys[k]};
        for (int p = 0; p < 6; ++p) {
            auto source = colour(c, "Source", p), target = colour(c, "Target", p);
            if (!source || !target) continue;
            if (equals(source->get_param_value().value.argb, grey) &&
                equals(target->get_param_value().value.argb, grey))
                break;
            if (source->get_is_default() && target->get_is_default()) {
                param_value value = target->get_param_value();
                value.value.argb = grey;
                target->set_param_value(value, false);
                value = source->get_param_value();
                value.value.argb = grey;
                source->set_param_value(value, false);
                if (auto radius = c->get_parameter(uid("Radius " + std::to_string(p)))) {
                    param_value r = radius->get_param_value();
                    r.value.f = k == 0 ? set.first_radius : 100.0f;
                    radius->set_param_value(r, false);
                }
                break;
            }
        }
    }
}

// Stores the control's tag as the uid to write when the pick lands. Bypass is saved and forced on
// so the preview shows unprocessed colours. The click then arrives through onMouseDown as a mouse
// observer.
void huvola_ui::arm_pick(const std::shared_ptr<icomponent_v1>& c, int32 tag) {
    pick_tag = uid_of_tag(tag);
    if (auto bypass = std::dynamic_pointer_cast<cparameter_boolean_v1>(c->get_parameter(uid("Global Bypass")))) {
        saved_bypass = bypass->get_value();
        bypass->set_value(true, false);
    }
    if (preview_scroll) preview_scroll->setMagnifierEnabled(true);
    if (frame) frame->registerMouseObserver(this);
}

// Before a parameter control or a listed tool changes anything, an advancing undo step is
// recorded.
void huvola_ui::controlBeginEdit(CControl* control) {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c || !control) return;
    const int32 tag = control->getTag();
    if (c->get_parameter(uid_of_tag(tag)) || tag == action_tag::delete_point || tag == action_tag::delete_all ||
        tag == action_tag::eyedropper_add || tag == action_tag::three_way || tag == action_tag::two_way)
        record_undo_step(true);
}

// Records the state after the edit into the step that controlBeginEdit opened. Eyedropper add is
// missing here because onMouseDown does this when the pick lands.
void huvola_ui::controlEndEdit(CControl* control) {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c || !control) return;
    const int32 tag = control->getTag();
    if (c->get_parameter(uid_of_tag(tag)) || tag == action_tag::delete_point || tag == action_tag::delete_all ||
        tag == action_tag::three_way || tag == action_tag::two_way)
        record_undo_step(false);
}

}  // namespace kv1

#include "huvola_ui.h"

namespace kv1 {

// Records what the component calls on the editor: a counter of first-point selections and the last
// preview image handed over.
huvola_ui::huvola_ui(std::weak_ptr<icomponent_v1> component) : cview_v1(std::move(component)) {}

void huvola_ui::select_first_point() { ++select_first_point_calls; }

void huvola_ui::set_preview_image(std::shared_ptr<image> picture) { preview_image = std::move(picture); }

}  // namespace kv1

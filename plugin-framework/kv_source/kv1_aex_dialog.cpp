// The editor dialog: the component's view in a modal window of the host, a
// preview pass whenever the component is dirty, and, once the window has
// closed, the edits written into the host's parameters and the project.
#include "kv_source/kv1_aex_dialog.h"

#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"
#include "kv_source/kv1_window.h"

#include <memory>
#include <mutex>
#include <string>

using namespace kv1;

namespace {

bool has_pixels(const PF_EffectWorld* world) {
    return world && world->data && world->width > 0 && world->height > 0;
}

// The world as a preview image: 16-bit worlds on the host's range, 8-bit
// ones as bytes; the pixels stay the world's.
std::shared_ptr<image> preview_image(const PF_EffectWorld* world) {
    auto picture = std::make_shared<image>();
    picture->data = static_cast<uint8_t*>(world->data);
    picture->width = uint64_t(world->width);
    picture->height = uint64_t(world->height);
    picture->row_bytes = uint64_t(world->rowbytes);
    picture->format = (world->world_flags & PF_WorldFlag_DEEP) ? 2 : 0;
    picture->row_order = 0;
    picture->owns_data = false;
    return picture;
}

// One preview pass: before render, the pixels, rendered, frame finished.
// Render commands of the host's threads wait for it; without an input frame
// or an output world only the first and the last event go out.
void preview_pass(PF_InData* in_data, icomponent_v1& component, ihost_v1& host, scoped_globals& globals) {
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    host.notify(event{event_before_render, invalid_uid, {}, {}});
    PF_EffectWorld* input = globals.getInputLayer();
    PF_EffectWorld* output = globals.getOutputLayer();
    if (has_pixels(input) && has_pixels(output)) {
        render_pixels(in_data, &component, input, output);
        const std::shared_ptr<image> source = preview_image(input);
        const std::shared_ptr<image> result = preview_image(output);
        host.notify(event{event_rendered, invalid_uid, source, result});
    }
    host.notify(event{event_frame_finished, invalid_uid, {}, {}});
}

}  // namespace

PF_Err DoDialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
    if (!in_data->pica_basicP) return PF_Err_BAD_CALLBACK_PARAM;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    aex::handle_lock lock(suites.HandleSuite2(), in_data->sequence_data);
    const std::shared_ptr<icomponent_v1> component = aex::lookup_instance(suites, in_data);
    if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const std::shared_ptr<ihost_v1> host_object = component->get_host();
    auto* host = dynamic_cast<aex_host_interface*>(host_object.get());
    if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;

    PF_Err synchronized = PF_Err_NONE, flattened = PF_Err_NONE;
    {
        // From here until it goes, frames leave the component's values alone.
        scoped_globals globals(in_data, host);
        std::string title = component->get_vendor() + " - " + component->get_name();
        std::shared_ptr<iview_v1> view = component->create_view();
        if (!aex::cached_host_window.load()) aex::cache_host_window();
        std::shared_ptr<window> editor_window;
        if (view) {
            window_factory& factory = window_factory::get_instance("kv_icon");
            editor_window = factory.create_window(view->get_rect(), title, aex::cached_host_window.load());
            view->open(editor_window);
            if (editor_window && !editor_window->is_modal()) editor_window->begin_modal();
            host->schedule_render();
            while (view->is_open()) {
                if (host->component_is_dirty()) preview_pass(in_data, *component, *host, globals);
                view->idle();
            }
            if (editor_window && editor_window->is_modal()) editor_window->end_modal();
            view->close();
        }
        synchronized = SynchronizeHostParameters(in_data, out_data, params);
        flattened = SequenceFlatten(in_data, out_data);
        lock.unlock();
        out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
        editor_window.reset();
        view.reset();
    }
    // Edits that missed the host or the project are not reported as saved.
    return synchronized != PF_Err_NONE ? synchronized : flattened;
}

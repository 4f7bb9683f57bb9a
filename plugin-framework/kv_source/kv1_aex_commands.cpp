// The command table and the commands that need no effect instance.
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_dialog.h"
#include "kv_source/kv1_aex_host.h"
#include "kv_source/kv1_registration.h"

#include <cstring>

namespace kv1::aex {

// Routes each host command to its handler. Commands below zero, above PF_Cmd_UPDATE_PARAMS_UI, or
// equal to PF_Cmd_UNUSED_0 succeed without any work, before the data pointers are checked; every
// other command needs both in_data and out_data.
PF_Err dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
    if (cmd < 0 || cmd > PF_Cmd_UPDATE_PARAMS_UI || cmd == PF_Cmd_UNUSED_0) return PF_Err_NONE;
    if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
    switch (cmd) {
        case PF_Cmd_ABOUT:
            return About(in_data, out_data);
        case PF_Cmd_GLOBAL_SETUP:
            return GlobalSetup(in_data, out_data);
        case PF_Cmd_GLOBAL_SETDOWN:
            // The results of setdown and of the changed-parameter handler are not passed on; these
            // commands answer PF_Err_NONE.
            GlobalSetdown(in_data);
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            return ParamsSetup(in_data, out_data, params, output);
        case PF_Cmd_SEQUENCE_SETUP:
            return SequenceSetup(in_data, out_data);
        case PF_Cmd_SEQUENCE_RESETUP:
            return SequenceResetup(in_data, out_data);
        case PF_Cmd_SEQUENCE_FLATTEN:
            return SequenceFlatten(in_data, out_data);
        case PF_Cmd_SEQUENCE_SETDOWN:
            return SequenceSetdown(in_data, out_data);
        case PF_Cmd_DO_DIALOG:
            return DoDialog(in_data, out_data, params);
        case PF_Cmd_FRAME_SETUP:
            return FrameSetup(in_data, params);
        case PF_Cmd_RENDER:
            return Render(in_data, params, output);
        case PF_Cmd_FRAME_SETDOWN:
            return FrameSetdown(in_data);
        case PF_Cmd_USER_CHANGED_PARAM:
            UserChangedParam(in_data, out_data, params, output, static_cast<PF_UserChangedParamExtra*>(extra));
            return PF_Err_NONE;
        case PF_Cmd_UPDATE_PARAMS_UI:
            return UpdateParamsUI(in_data, out_data, params);
        default:
            return PF_Err_NONE;
    }
}

}  // namespace kv1::aex

using namespace kv1;

// Reports the effect's version and flags and prepares the process-wide colour grids. The component
// made here only supplies its version: it is not initialized or registered, and it goes when this
// returns.
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const std::shared_ptr<icomponent_v1> temporary = make_effect_component();
    if (!temporary) return PF_Err_OUT_OF_MEMORY;
    const version_record v = temporary->get_version();
    out_data->my_version = registration::packed_version(v.number);
    out_data->out_flags = registration::out_flags;
    out_data->out_flags2 = registration::out_flags2;
    // Only After Effects gets the grid worlds. Premiere only sets the host type, and any other
    // application leaves host_type as it was, initially -1.
    if (in_data->appl_id == PF_ApplId_AFTER_EFFECTS) {
        aex_host_interface::host_type = host_after_effects;
        const AEGP_WorldSuite3* ws = suites.WorldSuite3();
        // A second global setup keeps the worlds of the first.
        if (!aex::color_grid_world && ws->AEGP_New)
            ws->AEGP_New(0, AEGP_WorldType_32, aex::grid_pixels, 1, &aex::color_grid_world);
        // The display grid is not filled here; scoped_globals later writes into it the colour grid
        // as the viewer shows it.
        if (!aex::display_grid_world && ws->AEGP_New)
            ws->AEGP_New(0, AEGP_WorldType_32, aex::grid_pixels, 1, &aex::display_grid_world);
        PF_PixelFloat* grid = nullptr;
        if (aex::color_grid_world && ws->AEGP_GetBaseAddr32 &&
            ws->AEGP_GetBaseAddr32(aex::color_grid_world, &grid) == PF_Err_NONE && grid) {
            // The whole world is zeroed before the grid_edge³ grid pixels are written.
            std::memset(static_cast<void*>(grid), 0, sizeof(PF_PixelFloat) * aex::grid_pixels);
            // Pixel n = i·edge² + j·edge + k gets alpha 1 and channels 15·i, 15·j and 15·k times
            // grid_step; convert_to_working_color_profile decodes a winning index in this same
            // order.
            int n = 0;
            for (int i = 0; i < aex::grid_edge; ++i)
                for (int j = 0; j < aex::grid_edge; ++j)
                    for (int k = 0; k < aex::grid_edge; ++k)
                        grid[n++] = PF_PixelFloat{1.0f, float(15 * i) * aex::grid_step, float(15 * j) * aex::grid_step,
                                                  float(15 * k) * aex::grid_step};
        }
    } else if (in_data->appl_id == PF_ApplId_PREMIERE) {
        aex_host_interface::host_type = host_premiere;
    }
    return PF_Err_NONE;
}

// Frees both grid worlds and ends every registered component. The handles are set to null, so a
// later GlobalSetup creates new worlds.
PF_Err GlobalSetdown(PF_InData* in_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (aex::color_grid_world || aex::display_grid_world) {
        const AEGP_WorldSuite3* ws = suites.WorldSuite3();
        for (AEGP_WorldH* w : {&aex::color_grid_world, &aex::display_grid_world}) {
            if (*w && ws->AEGP_Dispose) ws->AEGP_Dispose(*w);
            *w = nullptr;
        }
    }
    uint64_t id = 0;
    std::shared_ptr<icomponent_v1> component;
    // take_first removes each entry and its claim before the component is ended, so the loop stops
    // once the registry is empty.
    while (aex::component_instances().take_first(id, component)) {
        if (component) {
            // terminate runs under component_mutex, so it cannot overlap a preview pass holding
            // the same mutex; the reference is dropped after the lock is released.
            std::lock_guard<std::mutex> lock(aex::component_mutex);
            component->terminate();
        }
        component.reset();
    }
    return PF_Err_NONE;
}

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::shared_ptr<icomponent_v1> component = aex::create_instance();
    if (!component) return PF_Err_OUT_OF_MEMORY;
    std::shared_ptr<ihost_v1> host = component->get_host();
    auto numbers = [](const version_record& v) {
        return std::to_string(int32_t(v.number[0])) + "." + std::to_string(int32_t(v.number[1])) + "." +
               std::to_string(int32_t(v.number[2])) + "." + std::to_string(int32_t(v.number[3]));
    };
    std::string text = component->get_name() + " v" + numbers(component->get_version()) + "\n";
    text += "(c) " + component->get_vendor() + "\n";
    text += "\n";
    text += "Host name: " + (host ? host->get_name() : std::string()) + "\n";
    text += "Host version: v" + (host ? numbers(host->get_version()) : std::string());
    // Shortened to PF_MAX_EFFECT_MSG_LEN bytes on a UTF-8 boundary and passed as a %s argument, so
    // a percent sign in a name is printed rather than read as a format.
    const std::string shown = aex::cut_text(text, PF_MAX_EFFECT_MSG_LEN);
    const PF_ANSISuite1* ansi = suites.ANSICallbacksSuite1();
    if (ansi->sprintf) ansi->sprintf(out_data->return_msg, "%s", shown.c_str());
    component->terminate();
    return PF_Err_NONE;
}

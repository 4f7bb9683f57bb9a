// The one function the host calls. Built into the framework library and, as
// the bundle's own object, into the plug-in, which exports it.
#include "kv_source/kv1_aex.h"

#include <cstdio>
#include <exception>
#include <new>

extern "C" KV1_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            PF_LayerDef* output, void* extra) {
    // The host expects an error code; no exception may cross into it.
    try {
        return kv1::aex::dispatch(cmd, in_data, out_data, params, output, extra);
    } catch (int err) {
        return err;
    } catch (const std::bad_alloc&) {
        return PF_Err_OUT_OF_MEMORY;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "HuvolaFx: command %d failed: %s\n", int(cmd), e.what());
    } catch (...) {
        std::fprintf(stderr, "HuvolaFx: command %d failed with an unknown exception\n", int(cmd));
    }
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
}

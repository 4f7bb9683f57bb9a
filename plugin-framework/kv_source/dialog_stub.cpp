// The editor dialog is not built yet: the command does nothing.
#include "kv_source/kv1_aex_dialog.h"

PF_Err DoDialog(PF_InData*, PF_OutData*, PF_ParamDef*[]) { return PF_Err_NONE; }

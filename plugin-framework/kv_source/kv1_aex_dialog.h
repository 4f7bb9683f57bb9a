#pragma once
// The editor dialog command: opens the component's editor in a modal window
// of the host and writes the edits back when it closes.

#include "fxhost_api.h"

PF_Err DoDialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

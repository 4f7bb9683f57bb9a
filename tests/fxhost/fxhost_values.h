#pragma once
// Parameter values as a user types them on fxhost's command line
// ("Global Contrast=20", "Fall Off 0=Steep", "Target Color 0=#C08040"),
// applied to the parameter's definition by its type.

#include "fxhost_api.h"

#include <string>

namespace fxhost {

// Sets the definition's value from `text`. False and the reason when the text
// does not fit the parameter ("'abc' is not a number", "500 is outside its
// range -100 to 100"); the definition is then unchanged. A number outside the slider's
// range is refused unless `pass_out_of_range`: then it is set as it stands
// and left to the plug-in to keep in range, as a host that does not check
// would.
bool apply_value(PF_ParamDef& def, const std::string& text, bool pass_out_of_range, std::string& why);

}  // namespace fxhost

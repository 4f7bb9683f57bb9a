// Built when the plug-in has no window services: a frame opens only offscreen
// and a file selector has no dialog.
#include "vstgui/services.h"
#include "vstgui/view.h"

namespace VSTGUI {

IFrameWindow* createFrameWindow(void*) {
    return nullptr;
}

bool runPlatformFileSelector(CNewFileSelector&, std::vector<std::string>&) {
    return false;
}

}  // namespace VSTGUI

// Built when the plug-in has no window services: a frame opens only offscreen.
#include "vstgui/view.h"

namespace VSTGUI {

IFrameWindow* createFrameWindow(void*) { return nullptr; }

}  // namespace VSTGUI

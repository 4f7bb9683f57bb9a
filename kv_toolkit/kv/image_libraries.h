#pragma once
// The process-wide set-up of FreeImage and Little CMS, and the handlers
// through which both report their errors on standard error.

#include <FreeImage.h>
#include <lcms2.h>

namespace kv {

// "\nFreeImage Error (fif=<n>, format=<name> Format): '<text>'\n"; the name is
// "Unknown" for an identifier FreeImage has no name for.
void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message);

// "LCMS2 Error (<code>): <text>\n".
void LCMS2ErrorHandler(cmsContext context, cmsUInt32Number error_code, const char* text);

}  // namespace kv

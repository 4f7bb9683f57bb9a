#include "kv/image_libraries.h"

#include "kv/icc_profile.h"
#include "kv/image_freeimage.h"

#include <iostream>
#include <string>

namespace kv {

namespace {

// Made once, on the first use of a FreeImage container; ends with the process.
class image_libraries {
public:
    image_libraries() {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(&FreeImageErrorHandler);
        cmsSetLogErrorHandler(&LCMS2ErrorHandler);
        // The built-in profiles that loading falls back to.
        init_toolkit_data();
    }
    ~image_libraries() { FreeImage_DeInitialise(); }
    image_libraries(const image_libraries&) = delete;
    image_libraries& operator=(const image_libraries&) = delete;
};

}  // namespace

void image_freeimage::init() {
    static image_libraries libraries;
    (void)libraries;
}

// Each report is written at once: the handlers may be called from any
// thread that works with the libraries.
void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message) {
    const char* name = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(fif);
    std::string text = "\nFreeImage Error (fif=";
    text += std::to_string(int(fif));
    text += ", format=";
    text += name ? name : "Unknown";
    text += " Format): '";
    text += message ? message : "";
    text += "'\n";
    std::cerr << text << std::flush;
}

void LCMS2ErrorHandler(cmsContext, cmsUInt32Number error_code, const char* text) {
    std::string line = "LCMS2 Error (";
    line += std::to_string(unsigned(error_code));
    line += "): ";
    line += text ? text : "";
    line += "\n";
    std::cerr << line << std::flush;
}

}  // namespace kv

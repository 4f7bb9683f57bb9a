#include "display/display_profile.h"

#include <X11/Xlib.h>

#include <memory>

namespace platform::display {

namespace {

// Display profiles with large lookup tables run to a few megabytes; a larger
// property is not taken for a profile.
constexpr long max_profile_bytes = 64L * 1024 * 1024;

// Xlib's default error handler ends the process. An odd property on the
// root window must only mean "no profile".
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

class error_handler_scope {
public:
    error_handler_scope() : previous_(XSetErrorHandler(&ignore_x_error)) {}
    ~error_handler_scope() { XSetErrorHandler(previous_); }
    error_handler_scope(const error_handler_scope&) = delete;
    error_handler_scope& operator=(const error_handler_scope&) = delete;

private:
    XErrorHandler previous_;
};

struct display_closer {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

struct x_free {
    void operator()(unsigned char* p) const { XFree(p); }
};

}  // namespace

std::string icc_profile_property(int screen) {
    return screen == 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(screen);
}

std::vector<unsigned char> icc_profile(int screen) {
    if (screen < 0) return {};
    // A connection of our own, independent of the toolkit's: lookups are rare.
    std::unique_ptr<Display, display_closer> display(XOpenDisplay(nullptr));
    if (!display) return {};
    error_handler_scope errors;

    const std::string name = icc_profile_property(screen);
    const Atom property = XInternAtom(display.get(), name.c_str(), True);
    if (property == None) return {};

    Atom type = None;
    int format = 0;
    unsigned long count = 0, bytes_after = 0;
    unsigned char* raw = nullptr;
    const int status =
        XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), property, 0, max_profile_bytes / 4, False,
                           AnyPropertyType, &type, &format, &count, &bytes_after, &raw);
    std::unique_ptr<unsigned char, x_free> data(raw);
    XSync(display.get(), False);
    if (status != Success || type == None || format != 8 || bytes_after != 0 || !data || count == 0) return {};
    return std::vector<unsigned char>(data.get(), data.get() + count);
}

}  // namespace platform::display

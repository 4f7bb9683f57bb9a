#pragma once
// An X server of a test's own (Xvfb) on a display number that Xvfb finds
// free. The server keeps root window properties when clients leave
// (-noreset). name() is empty when no server could start.

#include <string>

#include <sys/types.h>

namespace test_support {

class xvfb {
public:
    // screen: Xvfb's screen geometry, width x height x depth; dpi, when
    // given, the resolution the server reports.
    explicit xvfb(const char* screen = "320x200x24", const char* dpi = nullptr);
    ~xvfb();
    xvfb(const xvfb&) = delete;
    xvfb& operator=(const xvfb&) = delete;

    // ":<number>", or empty.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace test_support

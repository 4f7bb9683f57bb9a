#pragma once
// The built bundle's effect in the test host, with its editor as the
// effect's options button opens it: one instance, set up and given back as a
// host does around a project.

#include "fxhost.h"
#include "macos_window.h"

#include <map>
#include <string>
#include <vector>

namespace editor_host {

// Editor at 1728 x 923 (screen 1920 x 1080): the column starts 494 from
// the right, its panels 64 below the top; the bundle's cone is 440 x 338.
constexpr double column = 1728 - 494, panels = 64, x0 = 21, tool_row = panels + 338 + 16;
// The value fields of the contrast panel, one row each.
constexpr double value_field_x = column + 289, contrast_y = panels + 680 + 28, chroma_y = contrast_y + 26,
                 luminance_y = contrast_y + 52;

// The editor's window while it shows, else null.
platform::macos::window_ref editor_window();

// The editor's clock moves only by its own sleeps while an effect lives, so
// that its timers fire at the same turns on a busy machine.
struct effect {
    effect();
    // As a host closing its project: the effect's process-wide state (the
    // instance registry, the colour grids made with this host's suites) is
    // given back, so that a later host of the process starts without it.
    ~effect();
    effect(const effect&) = delete;
    effect& operator=(const effect&) = delete;
    // The last value the effect wrote to the host per parameter name.
    std::map<std::string, AEGP_StreamVal2> written() const;
    // A parameter's value as fxhost prints it ("Global Contrast=30" gives "30").
    std::string value_of(const std::string& name) const;
    // Sets a parameter as a person does in the host's effect controls, from
    // the text fxhost's command line takes.
    void set(const std::string& name, const std::string& text);

    fxhost::host host;
    fxhost::instance* inst = nullptr;
    std::vector<std::string> names = {"Source Color 0", "Source Color 1", "Target Color 1", "Source Color 2",
                                      "Global Contrast"};
};

}  // namespace editor_host

#pragma once
// The editor of an effect in the hands of a person, as a host opens it from
// its effect controls: on the frame the host would render, in a window of
// the desktop (an X11 window when a display is there), until the person
// closes it; and the instance's parameters as lines the command line takes
// back.

#include "fxhost.h"

#include <string>
#include <vector>

namespace fxhost {

// Renders the instance's frame once (its input, or the test pattern of that
// size and depth), so that the editor previews what a render gives, then
// runs the options dialog until the editor closes. The host's own window
// goes out of sight meanwhile: the host shows nothing of its own. Its viewer
// has no colour transform from then on, so the editor's preview shows the
// frame's own colours, as the render writes them. The edited values are
// then the instance's parameters, and what the next render renders.
PF_Err edit(host& h, instance& inst, AEGP_WorldType type, int width, int height);

// One "name=value" line per parameter that a value on the command line can
// set (sliders, check boxes, pop-ups, colours), in the registration order,
// each in a form the command line reads back: numbers as the shortest text
// that gives the same number, "on" or "off", a pop-up's item by its text
// (by its number where the text would read as one), colours as #RRGGBB.
// Each line is the value the plug-in renders with: a number passed on out of
// its range (--clamp) as the plug-in keeps it, at the range's end.
std::vector<std::string> parameter_lines(const instance& inst);

}  // namespace fxhost

#pragma once
// The look as a LUT file for other programs: .cube and .3dl writers and the
// editor's export step (save dialog, LUT, writer, error message).

#include "kv_source/kv1_interfaces.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VSTGUI {
class CFrame;
}

namespace kv1 {

class window;

// Both writers write a 17 x 17 x 17 grid, resampling any other edge, and
// replace the file at path only when the whole text reached the disk. False
// for a LUT they cannot resample (edge below 2, nodes other than edge^3) and
// for any error opening, writing or closing the file.
bool write_lut_cube(const lut_argb_variable& lut, const std::string& path);
bool write_lut_3dl(const lut_argb_variable& lut, const std::string& path);

// An edge of at least 2 with exactly edge^3 nodes.
bool lut_is_whole(const lut_argb_variable& lut);

// The name a LUT file carries inside: the path's last component up to its
// last full stop, without line breaks and double quotation marks.
std::string lut_file_title(const std::string& path);

// The export the editor's top bar runs on its timer after the export button:
// asks for a file on frame, fetches the component's LUT and writes it; errors
// show as an alert over window. Does nothing when the component is gone.
void run_lut_export(VSTGUI::CFrame* frame, const std::weak_ptr<icomponent_v1>& component,
                    const std::weak_ptr<window>& editor_window, uint32_t language);

}  // namespace kv1

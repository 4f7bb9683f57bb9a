#pragma once
// What the cone's graphics items need of the editor widget that shows them.
// The editor (kv::hcl_lut_cone in the widget kit) derives from this class;
// the toolkit never includes a widget header, so the items reach the widget
// only through it.

#include "kv/lut.h"

namespace kv {

// The selected point's values that the editor's hue, chroma and luminance
// controls show and edit: hue in whole degrees, chroma and luminance in
// whole percent.
enum class cone_value { target_hue, target_luminance, target_chroma, source_hue, source_luminance, source_chroma };

class cone_editor {
public:
    virtual ~cone_editor();

    // The editor's own float behind each value (its members target_hue and
    // so on). The items write them on press and release and in some drags;
    // a luminance drag of a point rebuilds its target from target_hue and
    // target_chroma.
    virtual float& value(cone_value which) = 0;

    // The horizontal scale of the editor view's transform: the cone's guides
    // divide their pen widths by it to keep their width on screen at every zoom.
    virtual double cone_view_scale() const = 0;

    // A press on a point: the radius fader and the radius field are enabled
    // unless the point's radius is automatic, and the automatic-radius button
    // shows auto_radius and becomes visible.
    virtual void show_radius_controls(bool auto_radius) = 0;

    // Sets the six values from a point's target and source colours (16-bit
    // HCL, truncated to whole units).
    void copy_values(const bgra<unsigned short>& target, const bgra<unsigned short>& source);
};

}  // namespace kv

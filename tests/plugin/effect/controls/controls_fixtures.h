#pragma once
// Shared helpers of the editor control tests: the bundle of the build tree
// with the plug-in's bitmaps, the folder of the sheets a person looks at,
// and a sheet that lays views out in a grid and writes one PNG.

#include "kit_fixtures.h"
#include "vstgui/vstgui.h"

#include <string>

namespace controls_test {

// Points the kit at HuvolaFx.plugin of the build tree (drawn by make_art).
void useBuiltBundle();
std::string builtResources();

// <tests build folder>/plugin-screens, created on first use.
std::string screensFolder();

// Pixel of a view drawn on its own, at view coordinates (unpremultiplied).
VSTGUI::CColor viewPixel(VSTGUI::CView* view, double x, double y);

// A dark container to which views are added in rows; write() renders it to
// plugin-screens/<name>.png.
class Sheet {
public:
    Sheet(double width, double height);
    ~Sheet();
    // Adds the view (its rectangle moved to the next free place of the row);
    // a caption is not drawn, the order is the reading order.
    void add(VSTGUI::CView* view);
    void newRow();
    bool write(const std::string& name);
    VSTGUI::CViewContainer* container() const { return box; }

private:
    VSTGUI::CViewContainer* box;
    double x = 8, y = 8, rowHeight = 0;
};

}  // namespace controls_test

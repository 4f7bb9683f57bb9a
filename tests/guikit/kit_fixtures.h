// Shared fixtures of the GUI kit tests: a bundle of small PNGs made by the
// tests themselves, a listener that records what controls tell it, and an
// offscreen frame.
#pragma once

#include "vstgui/vstgui.h"

#include <string>
#include <vector>

namespace kit_test {

// Writes the fixture bitmaps into a fresh bundle folder and points the kit
// at it. Images (pixel sizes):
//   button.png 20 x 20: upper half (normal) grey 80, lower half (pressed) grey 160
//   handle.png 10 x 16: white
//   checkbox.png 12 x 24: off image red above, on image green below
//   switch.png 30 x 30: three 10-high images, blue 50, 100, 150
//   panel.png 9 x 9: corners red, green, blue, yellow (3 x 3 each), edges grey 64, middle grey 128
//   icon.png 16 x 16: 2 x 2 cells of 8 x 8 (normal off, hovered off / normal on, hovered on)
std::string makeBundle();

// Pixel of a bitmap as a colour (unpremultiplied).
VSTGUI::CColor pixelAt(VSTGUI::CBitmap* bitmap, int x, int y);

// Folder for images a person looks at.
std::string outputFolder();

class RecordingListener : public VSTGUI::IControlListener {
public:
    void valueChanged(VSTGUI::CControl* c) override;
    void controlBeginEdit(VSTGUI::CControl* c) override;
    void controlEndEdit(VSTGUI::CControl* c) override;
    void controlTagWillChange(VSTGUI::CControl* c) override;
    void controlTagDidChange(VSTGUI::CControl* c) override;
    // One entry per call: "begin 7", "value 7 0.5", "end 7", "tag- 7", "tag+ 9".
    std::vector<std::string> events;
    void clear() { events.clear(); }
};

// An open frame without window, released at the end of the test.
struct OffscreenFrame {
    explicit OffscreenFrame(const VSTGUI::CRect& size);
    ~OffscreenFrame();
    VSTGUI::CFrame* operator->() const { return frame; }
    VSTGUI::CFrame* frame;
};

// Mouse helpers in frame coordinates.
VSTGUI::CMouseEventResult press(VSTGUI::CFrame* f, double x, double y, int32_t buttons = VSTGUI::kLButton);
VSTGUI::CMouseEventResult move(VSTGUI::CFrame* f, double x, double y, int32_t buttons = VSTGUI::kLButton);
VSTGUI::CMouseEventResult release(VSTGUI::CFrame* f, double x, double y, int32_t buttons = VSTGUI::kLButton);
int32_t key(VSTGUI::CFrame* f, int32_t character, uint8_t virt = 0, uint8_t modifier = 0);

}  // namespace kit_test

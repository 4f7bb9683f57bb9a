// The plug-in's bitmaps in the bundle of the build tree: every name the
// editor and its top bar load exists at its size, the cone is the desktop
// editor's cone, and sheets of all art and of the buttons in every state.
#include "controls/kv_button.h"
#include "controls/kv_small_controls.h"
#include "controls_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

struct ArtCase {
    const char* name;
    double width, height;  // pixels
    // Pixels per point: the loaded bitmap reports its size divided by this factor.
    double scale;          // as the editor loads it
};

const ArtCase artCases[] = {
    {"cone.png", 440, 338, 1},
    {"falloff.png", 120, 60, 1},
    {"checkbox.png", 14, 28, 1},
    {"slider_handle.png", 16, 16, 1},
    {"panel.png", 16, 16, 1},
    {"panel_top.png", 16, 16, 1},
    {"panel_first.png", 16, 16, 1},
    {"button.png", 23, 44, 1},
    {"button_medium.png", 33, 44, 1},
    {"button_wide.png", 46, 44, 1},
    {"button_lut.png", 46, 44, 1},
    {"pipette_plus.png", 32, 32, 1},
    {"pipette.png", 32, 32, 1},
    {"farbkreise2.png", 48, 32, 1},
    {"farbkreise3.png", 72, 32, 1},
    {"step_back.png", 32, 32, 1},
    {"step_forward.png", 32, 32, 1},
    {"maske.png", 32, 32, 1},
    {"auto_radius.png", 32, 32, 1},
    {"auge.png", 32, 32, 1},
    {"auto_radius_all.png", 32, 32, 1},
    {"loeschen.png", 32, 32, 1},
    {"undo.png", 32, 32, 1},
    {"logo_small.png", 176, 40, 2},
    {"help.png", 64, 64, 2},
    {"save.png", 64, 64, 2},
    {"delete.png", 64, 64, 2},
    {"delete_disabled.png", 64, 64, 2},
    {"lut_export.png", 144, 64, 2},
    {"close.png", 64, 64, 2},
    {"reset.png", 64, 64, 2},
    {"bypass.png", 64, 64, 2},
    {"preset_menu.png", 360, 44, 2},
    {"preset_menu_clicked.png", 360, 44, 2},
};

TEST(PluginArt, EveryBitmapExistsAtItsSize) {
    controls_test::useBuiltBundle();
    for (const ArtCase& c : artCases) {
        auto bitmap = owned(new kv1::CKVBitmap(CResourceDescription(c.name), c.scale));
        // The platform bitmap keeps the raw pixel size, while getSize gives the size in points
        // after the scale.
        EXPECT_EQ(bitmap->getPlatformBitmap()->getSize(), CPoint(c.width, c.height)) << c.name;
        EXPECT_EQ(bitmap->getSize(), CPoint(c.width / c.scale, c.height / c.scale)) << c.name;
        // Not empty: some pixel is drawn.
        bool drawn = false;
        // The scan stops at the first pixel with non-zero alpha.
        for (int y = 0; y < int(c.height) && !drawn; ++y)
            for (int x = 0; x < int(c.width) && !drawn; ++x) drawn = kit_test::pixelAt(bitmap, x, y).alpha > 0;
        EXPECT_TRUE(drawn) << c.name;
    }
}

TEST(PluginArt, ConeIsTheDesktopConeTransparentOutside) {
    controls_test::useBuiltBundle();
    auto cone = owned(new CBitmap(CResourceDescription("cone.png")));
    auto desktop = owned(new CBitmap(IPlatformBitmap::createFromPNG(HUVOLA_DESKTOP_CONE_PNG)));
    // The sizes must match before the pixel walk; otherwise pixelAt would compare different
    // positions.
    ASSERT_EQ(desktop->getSize(), cone->getSize());
    // Every third pixel in each direction is compared; the ASSERT stops at the first mismatch.
    for (int y = 0; y < 338; y += 3)
        for (int x = 0; x < 440; x += 3)
            ASSERT_EQ(kit_test::pixelAt(cone, x, y), kit_test::pixelAt(desktop, x, y)) << x << "," << y;
    // Axis x 220, apex y 7, bottom y 337, equator ends 220 +- 215 at y 172.
    struct Probe {
        int x, y;
        bool inside;
    };
    // Pairs on each side of each border: inside at x 7 and 432, outside at x 2 and 438, and at the
    // apex y 4 outside and y 9 inside. The far top corners of the image are outside.
    const Probe probes[] = {{0, 0, false},    {439, 0, false},   {220, 4, false}, {220, 9, true},
                            {220, 336, true}, {220, 172, true},  {7, 172, true},  {2, 172, false},
                            {432, 172, true}, {438, 172, false}, {60, 60, false}, {380, 300, false}};
    for (const Probe& p : probes) EXPECT_EQ(kit_test::pixelAt(cone, p.x, p.y).alpha > 0, p.inside) << p.x << "," << p.y;
    // Deep inside the cone the pixel is fully opaque, not just partly drawn.
    EXPECT_EQ(kit_test::pixelAt(cone, 220, 300).alpha, 255);
}

TEST(PluginArt, SpritesChangeWithTheirState) {
    controls_test::useBuiltBundle();
    // Two rows (buttons, check box): the rows differ.
    for (const char* name : {"button.png", "checkbox.png", "button_lut.png"}) {
        auto b = owned(new CBitmap(CResourceDescription(name)));
        // Off and on sprites are stacked vertically, so each pixel of the top half is compared
        // with the pixel h rows below it.
        const int h = int(b->getHeight()) / 2, w = int(b->getWidth());
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differing += kit_test::pixelAt(b, x, y) != kit_test::pixelAt(b, x, y + h);
        EXPECT_GT(differing, 10) << name;
    }
    // Icons: the hovered column and the on row differ from the normal off cell.
    for (const char* name : {"auge.png", "maske.png", "pipette.png", "bypass.png", "farbkreise2.png"}) {
        auto b = owned(new CBitmap(CResourceDescription(name)));
        const CPoint px = b->getPlatformBitmap()->getSize();
        // Icons are a 2 × 2 grid: the columns are normal and hovered, the rows are off and on. The
        // halves are taken from the raw pixel size.
        const int w = int(px.x) / 2, h = int(px.y) / 2;
        int hoverDiff = 0, onDiff = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                hoverDiff += kit_test::pixelAt(b, x, y) != kit_test::pixelAt(b, x + w, y);
                onDiff += kit_test::pixelAt(b, x, y) != kit_test::pixelAt(b, x, y + h);
            }
        EXPECT_GT(hoverDiff, 5) << name;
        // farbkreise2.png is checked only for its hovered column.
        if (std::string(name) != "farbkreise2.png") {
            EXPECT_GT(onDiff, 5) << name;
        }
    }
}

TEST(PluginArt, SheetOfAllArt) {
    controls_test::useBuiltBundle();
    controls_test::Sheet sheet(920, 560);
    int inRow = 0;
    double rowWidth = 0;
    for (const ArtCase& c : artCases) {
        auto bitmap = owned(new kv1::CKVBitmap(CResourceDescription(c.name), 1.0));
        // A new row starts when this bitmap plus its 8-pixel gap would pass 900, or when the row
        // already holds 12 bitmaps.
        if (rowWidth + c.width + 8 > 900 || inRow == 12) {
            sheet.newRow();
            rowWidth = 0;
            inRow = 0;
        }
        auto* view = new CView(CRect(0, 0, c.width, c.height));
        view->setBackground(bitmap);
        sheet.add(view);
        rowWidth += c.width + 8;
        ++inRow;
    }
    EXPECT_TRUE(sheet.write("art"));
}

TEST(PluginArt, SheetOfButtonsInEveryState) {
    controls_test::useBuiltBundle();
    struct Button {
        const char* background;
        const char* icon;
        double width, scale;
    };
    const Button buttons[] = {
        {"button.png", "pipette_plus.png", 23, 1},
        {"button_medium.png", "farbkreise2.png", 33, 1},
        {"button_wide.png", "farbkreise3.png", 46, 1},
        {"button.png", "step_back.png", 23, 1},
        {"button.png", "step_forward.png", 23, 1},
        {"button.png", "maske.png", 23, 1},
        {"button.png", "auto_radius.png", 23, 1},
        {"button.png", "auge.png", 23, 1},
        {"button.png", "auto_radius_all.png", 23, 1},
        {"button.png", "loeschen.png", 23, 1},
        {"button.png", "undo.png", 23, 1},
        {"button.png", "pipette.png", 23, 1},
        {"button.png", "help.png", 23, 2},
        {"button.png", "save.png", 23, 2},
        {"button.png", "delete.png", 23, 2},
        {"button.png", "delete_disabled.png", 23, 2},
        {"button_lut.png", "lut_export.png", 46, 2},
        {"button.png", "close.png", 23, 2},
        {"button.png", "reset.png", 23, 2},
        {"button.png", "bypass.png", 23, 2},
    };
    // Columns: normal off, hovered off, normal on, hovered on, pressed.
    controls_test::Sheet sheet(5 * 66 + 16, 20 * 30 + 16);
    for (const Button& b : buttons) {
        // The state runs 0 to 4 in the column order given above; each state gets its own button.
        for (int state = 0; state < 5; ++state) {
            auto* button =
                new kv1::CKVButton(CRect(0, 0, b.width, 22), nullptr, 0, CTextButton::kOnOffStyle, b.background);
            auto icon = owned(new kv1::CKVBitmap(CResourceDescription(b.icon), b.scale));
            button->setIcon(icon);
            CPoint p(1, 1);
            // States 2 and 3 are on, and states 1 and 3 are hovered, so the two flags combine into
            // the four unpressed states.
            if (state == 2 || state == 3) button->setValue(1.f);
            if (state == 1 || state == 3) button->onMouseEntered(p, 0);
            sheet.add(button);
            // The press comes after the button is added to the sheet, and the button is never
            // released, so it is captured in its pressed look.
            if (state == 4) {
                CPoint inside = button->getViewSize().getCenter();
                button->onMouseDown(inside, kLButton);
            }
            // Keep the columns aligned whatever the button's width.
            auto* gap = new CView(CRect(0, 0, 50 - b.width, 22));
            sheet.add(gap);
        }
        sheet.newRow();
    }
    EXPECT_TRUE(sheet.write("buttons"));
}

}  // namespace

// A demo frame with every kind of control, rendered headless to PNG for a
// person to look at, and shown in an X11 window under the test's own Xvfb,
// whose pixels must equal the headless render.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

using namespace VSTGUI;
using namespace kit_test;

namespace {

// kEditorGrey fills the frame around the panel, which starts at (6, 6), so it is the colour the
// first spot check expects at frame pixel (2, 2).
const CColor kEditorGrey(47, 47, 47);
const CColor kTextColour(198, 213, 210);

// Back and frame are transparent, so only the text, in kTextColour, draws over whatever is behind
// the label; callers hand the new label straight to addView.
CTextLabel* label(const CRect& r, const std::string& text, CHoriTxtAlign align = kCenterText) {
    auto* l = new CTextLabel(r, text);
    l->setBackColor(kTransparentCColor);
    l->setFrameColor(kTransparentCColor);
    l->setFontColor(kTextColour);
    l->setHoriAlign(align);
    return l;
}

// A text field with no listener and tag 0: dark fill, grey frame, left aligned, text inset by 2
// points.
CTextEdit* field(const CRect& r, const std::string& text) {
    auto* f = new CTextEdit(r, nullptr, 0, text);
    f->setBackColor(CColor(38, 38, 38));
    f->setFrameColor(CColor(99, 99, 99));
    f->setFontColor(kTextColour);
    f->setHoriAlign(kLeftText);
    f->setTextInset(CPoint(2, 2));
    return f;
}

// Every control of the kit on a 494 x 400 frame.
void buildDemo(CFrame* frame) {
    frame->setBackgroundColor(kEditorGrey);
    // Nine-part tiling with 3-point margins on every side keeps the corners unscaled while the
    // middle stretches to the 482 x 194 panel, so the panel's corner pixel at frame (6, 6) is what
    // the second spot check reads.
    auto panelImage =
        owned(new CNinePartTiledBitmap(CResourceDescription("panel.png"), CNinePartTiledDescription(3, 3, 3, 3)));
    auto* panel = new CViewContainer(CRect(6, 6, 488, 200));
    panel->setBackground(panelImage);
    frame->addView(panel);

    auto handle = owned(new CBitmap("handle.png"));
    panel->addView(label(CRect(10, 12, 90, 28), "Contrast:", kLeftText));
    // The slider takes tag 1, the shared handle bitmap and no background bitmap; the value of 0.7
    // and the field's "70" beside it are set separately, and nothing links the two.
    auto* slider = new CHorizontalSlider(CRect(90, 12, 266, 28), nullptr, 1, 90, 256, handle, nullptr);
    slider->setValue(0.7f);
    panel->addView(slider);
    panel->addView(field(CRect(266, 10, 302, 30), "70"));
    panel->addView(new CCheckBox(CRect(310, 12, 360, 28), nullptr, 2, "x8", owned(new CBitmap("checkbox.png"))));

    auto* kick = new CTextButton(CRect(10, 44, 80, 66), nullptr, 3, "Kick");
    kick->setTextColor(kTextColour);
    panel->addView(kick);
    // kOnOffStyle lets the button keep a value; setting it to 1 draws it in its on state in the
    // image.
    auto* onOff = new CTextButton(CRect(90, 44, 160, 66), nullptr, 4, "On/Off", CTextButton::kOnOffStyle);
    onOff->setTextColor(kTextColour);
    onOff->setValue(1);
    panel->addView(onOff);
    // The empty title leaves the look to the background and icon bitmaps. Its tooltip is what the
    // tooltip test waits for, hovering at frame (186, 60), which is the panel origin (6, 6) plus
    // this rect: (176, 50) to (199, 72).
    auto* iconButton = new CTextButton(CRect(170, 44, 193, 66), nullptr, 5, "");
    iconButton->setBackground(owned(new CBitmap("button.png")));
    iconButton->setIcon(owned(new CBitmap("icon.png")));
    iconButton->setTooltipText("An icon button");
    panel->addView(iconButton);
    auto* sw = new CHorizontalSwitch(CRect(210, 50, 240, 60), nullptr, 6, 3, 10, 3, owned(new CBitmap("switch.png")));
    sw->setValue(0.5f);
    panel->addView(sw);

    // The press at frame (150, 96) in the tests lands here: (6, 6) plus this rect gives (16, 86)
    // to (166, 108).
    auto* menu = new COptionMenu(CRect(10, 80, 160, 102), nullptr, 7);
    menu->setBackColor(CColor(38, 38, 38));
    menu->setFrameColor(CColor(99, 99, 99));
    menu->setFontColor(kTextColour);
    menu->addEntry("Preset:");
    menu->addSeparator();
    menu->addEntry("Autumn");
    menu->addEntry("Harbour at dusk");
    // The kDisabled flag gives the open menu in the second image an entry drawn in the disabled
    // style.
    menu->addEntry("Disabled one", -1, CMenuItem::kDisabled);
    panel->addView(menu);

    // A 290 x 80 view onto 290 x 300 of content, with only an auto-hiding vertical bar that is 12
    // points wide. Because the content is taller than the view, the bar is shown.
    auto* scroll = new CScrollView(CRect(10, 110, 300, 190), CRect(0, 0, 290, 300),
                                   CScrollView::kVerticalScrollbar | CScrollView::kAutoHideScrollbars, 12);
    scroll->setBackgroundColor(kBlackCColor);
    // Rows are 28 points apart, so row i spans y 4 + 28i to 28 + 28i; the last row ends at 280,
    // inside the 300-point content.
    for (int i = 0; i < 10; ++i)
        scroll->addView(label(CRect(4, 4 + i * 28, 270, 28 + i * 28), "Row " + std::to_string(i), kLeftText));
    // setValue alone only moves the bar, so valueChanged has to be called for the view to move its
    // content. Only the vertical bar exists and the view stays 80 tall, so 300 - 80 = 220 points
    // can scroll; 0.25 of that shifts the rows up by 55.
    if (CScrollbar* bar = scroll->getVerticalScrollbar()) {
        bar->setBackgroundColor(kBlackCColor);
        bar->setScrollerColor(kEditorGrey);
        bar->setValue(0.25f);
        scroll->valueChanged(bar);
    }
    panel->addView(scroll);

    auto* bold = label(CRect(310, 110, 470, 130), "FreeSans bold", kLeftText);
    bold->setFont(owned(new CFontDesc("Arial", 12, kBoldFace)));
    panel->addView(bold);
    // The label's non-ASCII UTF-8 text puts accented glyphs into the rendered image.
    panel->addView(label(CRect(310, 140, 470, 160), "Hauttöne Schützen", kLeftText));
}

// Colours for the generic option menu popup; alpha values of 252 and 235 make the background and
// text slightly translucent.
GenericOptionMenuTheme demoTheme() {
    GenericOptionMenuTheme theme;
    theme.font = owned(new CFontDesc("Arial", 12, kBoldFace));
    theme.backgroundColor = CColor(47, 47, 47, 252);
    theme.textColor = CColor(200, 200, 200, 235);
    theme.selectedTextColor = CColor(100, 100, 100, 255);
    theme.selectedBackgroundColor = CColor(0, 0, 0, 255);
    theme.disabledTextColor = CColor(150, 150, 150, 255);
    theme.titleTextColor = CColor(100, 100, 100, 255);
    theme.separatorColor = CColor(100, 100, 100, 255);
    theme.inset = CPoint(6, 6);
    return theme;
}

}  // namespace

TEST(Screenshot, DemoFrameRendersHeadlessToPNG) {
    makeBundle();
    OffscreenFrame frame(CRect(0, 0, 494, 400));
    GenericOptionMenuTheme theme = demoTheme();
    // This has to happen before the press below, so that the menu opens as a GenericOptionMenu,
    // which the dynamic_cast then requires to be the frame's modal view.
    frame->setupGenericOptionMenu(true, &theme);
    buildDemo(frame.frame);
    const std::string path = outputFolder() + "/guikit_demo.png";
    // The PNG is there for a person to look at; the spot checks read a separate renderView of the
    // same frame.
    ASSERT_TRUE(writeViewPNG(frame.frame, path));
    // Spot checks: the frame grey outside the panel, the panel's red corner.
    auto image = renderView(frame.frame);
    EXPECT_EQ(pixelAt(image, 2, 2), kEditorGrey);
    EXPECT_EQ(pixelAt(image, 6, 6), CColor(255, 0, 0));
    // The open menu and a shown tooltip, as a second image.
    press(frame.frame, 150, 96);
    auto* popup = dynamic_cast<GenericOptionMenu*>(frame->getModalView());
    ASSERT_NE(popup, nullptr);
    // Moving onto the centre of entry 3 leaves that entry hovered in the second image.
    const CPoint hover = popup->getEntryRect(3).getCenter();
    move(frame.frame, hover.x, hover.y, 0);
    ASSERT_TRUE(writeViewPNG(frame.frame, outputFolder() + "/guikit_demo_menu.png"));
}

TEST(Screenshot, TooltipAppearsAfterTheDelayOverAViewThatHasOne) {
    makeBundle();
    // The clock lambda captures now by reference, so each test step advances time just by adding
    // to it.
    uint64_t now = 5000;
    CVSTGUITimer::setClock([&now] { return now; });
    {
        OffscreenFrame frame(CRect(0, 0, 494, 400));
        buildDemo(frame.frame);
        // The delay is 4000 clock units, counted from the move. After 3999 the tooltip must still
        // be hidden; after 4059 it must be shown.
        frame->enableTooltips(true, 4000);
        // The icon button covers frame (176, 50) to (199, 72): the panel origin (6, 6) plus its
        // rect.
        move(frame.frame, 186, 60, 0);  // the icon button
        now += 3999;
        runIdleTurn();
        EXPECT_EQ(frame->getShownTooltip(), "");
        now += 60;
        runIdleTurn();
        EXPECT_EQ(frame->getShownTooltip(), "An icon button");
        writeViewPNG(frame.frame, outputFolder() + "/guikit_demo_tooltip.png");
        // A press over the view takes its shown tooltip away.
        press(frame.frame, 186, 60);
        EXPECT_EQ(frame->getShownTooltip(), "");
        // A view without a tooltip shows none.
        move(frame.frame, 30, 55, 0);
        now += 5000;
        runIdleTurn();
        EXPECT_EQ(frame->getShownTooltip(), "");
    }
    // The clock is reset only after the block has destroyed the frame, so the frame is torn down
    // while the fake clock is still in place.
    CVSTGUITimer::setClock(nullptr);
}

TEST(Screenshot, ZoomScalesDrawingAndEvents) {
    makeBundle();
    OffscreenFrame frame(CRect(0, 0, 100, 50));
    RecordingListener listener;
    auto* button = new CTextButton(CRect(10, 10, 40, 30), &listener, 9, "", CTextButton::kOnOffStyle);
    frame->addView(button);
    // Zoom 2 doubles the backing bitmap: the 100 x 50 frame gets a backing 200 pixels wide.
    frame->setZoom(2.0);
    frame->updateWindow(true);
    CBitmap* backing = frame->getBackingBitmap();
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->getPlatformBitmap()->getSize().x, 200);
    // Backing pixel (50, 40) is frame point (25, 20), inside the button's (10, 10) to (40, 30).
    // Pixel (90, 70) is frame point (45, 35), where no view draws, so its alpha stays 0.
    EXPECT_EQ(pixelAt(backing, 50, 40).alpha, 255);  // inside the doubled button
    EXPECT_EQ(pixelAt(backing, 90, 70).alpha, 0);    // beyond it
}

namespace {
// A window in memory: a backing image, the frame's sink, nothing shown.
class MemoryWindow : public IFrameWindow {
public:
    // One uint32_t per pixel, so the stride is width * 4 bytes. presented collects every rect the
    // frame pushes, so a test can see which area reached the window. sink holds whatever the frame
    // registers; the tests expect it to be null after close.
    MemoryWindow(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
    uint8_t* getBackingPixels(int& w, int& h, int& stride) override {
        w = width;
        h = height;
        stride = width * 4;
        return reinterpret_cast<uint8_t*>(pixels.data());
    }
    void presentBacking(const CRect& r) override { presented.unite(r); }
    void setEventSink(IFrameEventSink* s) override { sink = s; }
    void setCursor(CCursorType c) override { cursor = c; }
    int width, height;
    std::vector<uint32_t> pixels;
    IFrameEventSink* sink = nullptr;
    CRect presented;
    CCursorType cursor = kCursorDefault;
};
}  // namespace

// The same zoom check, now through openWithWindow: drawing lands in the window's pixels, and mouse
// input arrives as window coordinates through the sink.
TEST(Screenshot, ZoomScalesDrawingAndWindowEvents) {
    MemoryWindow window(200, 100);
    auto* frame = new CFrame(CRect(0, 0, 100, 50), nullptr);
    RecordingListener listener;
    auto* button = new CTextButton(CRect(10, 10, 40, 30), &listener, 9, "", CTextButton::kOnOffStyle);
    frame->addView(button);
    frame->setZoom(2.0);
    ASSERT_TRUE(frame->openWithWindow(&window));
    frame->updateWindow(true);
    // A full update at zoom 2 presents the whole 200 x 100 window.
    EXPECT_EQ(window.presented, CRect(0, 0, 200, 100));
    // Each pixel sits at y * 200 + x; its top byte is alpha.
    EXPECT_EQ(window.pixels[40 * 200 + 50] >> 24, 255u);  // inside the doubled button
    EXPECT_EQ(window.pixels[70 * 200 + 90] >> 24, 0u);    // beyond it
    // Window pixel (70, 50) is frame point (35, 25): on the button.
    window.sink->onWindowMouseDown(CPoint(70, 50), kLButton);
    window.sink->onWindowMouseUp(CPoint(70, 50), kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1.f);
    // Window pixel (90, 70) is frame point (45, 35): beside it.
    window.sink->onWindowMouseDown(CPoint(90, 70), kLButton);
    window.sink->onWindowMouseUp(CPoint(90, 70), kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1.f);
    // The frame passes the cursor on to the window's setCursor.
    frame->setMouseCursor(kCursorCopy);
    EXPECT_EQ(window.cursor, kCursorCopy);
    frame->close();
    EXPECT_EQ(window.sink, nullptr);
}

TEST(Screenshot, DirtyViewsAreRedrawnIntoTheWindowOnIdle) {
    MemoryWindow window(100, 50);
    auto* frame = new CFrame(CRect(0, 0, 100, 50), nullptr);
    auto* box = new CViewContainer(CRect(10, 10, 30, 30));
    box->setBackgroundColor(CColor(255, 0, 0));
    frame->addView(box);
    ASSERT_TRUE(frame->openWithWindow(&window));
    frame->updateWindow(true);
    // presented is cleared after the full draw, so the check after idle sees only what idle
    // presented.
    window.presented = CRect();
    // The window's words hold alpha in the top byte and red in bits 16 to 23, so opaque red reads
    // as 0xFFFF0000.
    EXPECT_EQ(window.pixels[20 * 100 + 20], 0xFFFF0000u);
    box->setBackgroundColor(CColor(0, 0, 255));  // marks it dirty, draws nothing yet
    EXPECT_EQ(window.pixels[20 * 100 + 20], 0xFFFF0000u);
    // On idle the frame redraws the dirty views into the backing and presents only their area.
    window.sink->onWindowIdle();
    EXPECT_EQ(window.pixels[20 * 100 + 20], 0xFF0000FFu);
    EXPECT_EQ(window.presented, CRect(10, 10, 30, 30));  // only the dirty view's part
    frame->close();
}

namespace {

// The test's own X server: a fresh Xvfb on a free display number.
class Xvfb {
public:
    // Display numbers 91 to 119 are tried in turn; a number whose /tmp/.X<n>-lock file exists is
    // skipped as taken. The loop stops at the first server it can connect to.
    Xvfb() {
        for (int n = 91; n < 120 && !connection; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(lock.c_str(), F_OK) == 0) continue;
            const std::string display = ":" + std::to_string(n);
            // The child replaces itself with Xvfb. If exec fails, _exit(127) ends it without
            // running the parent's exit handlers or flushing its stdio buffers.
            pid = fork();
            if (pid == 0) {
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr);
                _exit(127);
            }
            // If fork fails the constructor gives up, leaving connection null, so the test skips.
            if (pid < 0) return;
            // Waits for the server to accept connections (or to die).
            for (int i = 0; i < 100 && !connection; ++i) {
                usleep(50000);
                int status = 0;
                // A child that has already exited means this display number failed; pid is cleared
                // so stop does not signal a reaped process, and the outer loop moves on to the
                // next number.
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
                // Ours only while our server still runs: another test may have
                // taken the display number a moment earlier.
                const bool connected = !xcb_connection_has_error(c);
                const bool exited = waitpid(pid, &status, WNOHANG) == pid;
                if (connected && !exited) {
                    connection = c;
                } else {
                    xcb_disconnect(c);
                    if (exited) {
                        pid = -1;
                        break;
                    }
                }
            }
            // A server that is still running but never accepted a connection is terminated before
            // the next number is tried.
            if (!connection && pid > 0) stop();
        }
    }
    ~Xvfb() {
        if (connection) xcb_disconnect(connection);
        stop();
    }
    // SIGTERM and a blocking waitpid reap the server; setting pid to -1 makes a later call, such
    // as the one in the destructor, do nothing.
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    xcb_connection_t* connection = nullptr;
    pid_t pid = -1;
};

// A plain X11 window standing in for the window services: the frame draws into
// its backing image, presentBacking copies the image to the window.
class XcbWindow : public IFrameWindow {
public:
    // The window is created on the first screen with a black background and a plain graphics
    // context, then mapped; sync waits until the server has processed all of this before the frame
    // draws.
    XcbWindow(xcb_connection_t* c, int w, int h) : c(c), width(w), height(h), pixels(size_t(w) * h) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const uint32_t values[] = {screen->black_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(w), uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, window, 0, nullptr);
        xcb_map_window(c, window);
        sync();
    }
    ~XcbWindow() override {
        xcb_free_gc(c, gc);
        xcb_destroy_window(c, window);
        sync();
    }
    uint8_t* getBackingPixels(int& w, int& h, int& stride) override {
        w = width;
        h = height;
        stride = width * 4;
        return reinterpret_cast<uint8_t*>(pixels.data());
    }
    void presentBacking(const CRect&) override {
        // Whole rows in bands, within the server's request size.
        for (int y = 0; y < height; y += 64) {
            const int rows = std::min(64, height - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(width), uint16_t(rows), 0, int16_t(y), 0,
                          24, uint32_t(rows * width * 4),
                          reinterpret_cast<const uint8_t*>(pixels.data() + size_t(y) * width));
        }
        sync();
        // presents counts the calls, so the test can check that updateWindow reached the window.
        ++presents;
    }
    void setEventSink(IFrameEventSink* s) override { sink = s; }
    void setCursor(CCursorType) override {}

    // The window's pixels as the server holds them.
    std::vector<uint32_t> readBack() {
        std::vector<uint32_t> out;
        // An all-ones plane mask asks for every plane. A failed reply yields an empty vector,
        // which fails the size check in the test.
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        if (!reply) return out;
        const uint32_t* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
        out.assign(data, data + xcb_get_image_data_length(reply) / 4);
        free(reply);
        return out;
    }
    // A request that waits for its reply is a round trip: once the reply arrives, the server has
    // handled every request sent before it. The reply itself is freed unused.
    void sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t* c;
    int width, height;
    std::vector<uint32_t> pixels;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    IFrameEventSink* sink = nullptr;
    int presents = 0;
};

}  // namespace

TEST(Screenshot, DemoFrameInAnX11WindowShowsTheHeadlessPixels) {
    Xvfb server;
    if (!server.connection) GTEST_SKIP() << "no Xvfb could be started";
    makeBundle();
    XcbWindow window(server.connection, 494, 400);
    auto* frame = new CFrame(CRect(0, 0, 494, 400), nullptr);
    ASSERT_TRUE(frame->openWithWindow(&window));
    ASSERT_NE(window.sink, nullptr);
    buildDemo(frame);
    frame->updateWindow(true);
    EXPECT_GE(window.presents, 1);
    const std::vector<uint32_t> shown = window.readBack();
    auto headless = renderView(frame);
    // 494 * 400 words means the server returned one 32-bit word per pixel.
    ASSERT_EQ(shown.size(), size_t(494 * 400));
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 494; ++x) {
            const CColor h = pixelAt(headless, x, y);
            const uint32_t p = shown[size_t(y) * 494 + x];
            // A window word holds red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7. Alpha
            // is forced to 255 on both sides, because the window keeps no alpha.
            const CColor s(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
            if (CColor(h.red, h.green, h.blue, 255) != s) ++differing;
        }
    EXPECT_EQ(differing, 0);

    // Events from the window reach the controls through the sink.
    window.sink->onWindowMouseDown(CPoint(150, 96), kLButton);
    EXPECT_NE(frame->getModalView(), nullptr);
    // Escape, delivered as a key event through the sink, closes the popup again.
    window.sink->onWindowKeyDown(VstKeyCode{0, VKEY_ESCAPE, 0});
    EXPECT_EQ(frame->getModalView(), nullptr);
    frame->close();
    EXPECT_EQ(window.sink, nullptr);
}

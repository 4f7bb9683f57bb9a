/*
 * Tests reading a screen's ICC profile from the X root window's per-screen property. Also tests
 * monitor_profile_helper, which opens that data as a LittleCMS profile for the main display or the
 * display showing a widget. The DisplayProfile fixture starts one Xvfb for the suite and keeps one
 * Xlib connection to publish or delete properties. Before each case it points DISPLAY at the
 * server and deletes the properties of screens 0 and 1. qt_log collects Qt's messages, since the
 * helper's failures show in its log.
 */
#include "display/display_profile.h"
#include "kv/icc_profile.h"
#include "kv/icc_monitor_profile_helper.h"
#include "plain_support.h"
#include "xvfb_server.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers
// above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using profile_ptr = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

// The built-in Adobe RGB (1998) profile's bytes.
std::vector<unsigned char> adobe_rgb_bytes() {
    kv::init_toolkit_data();
    QFile file(":/data/icc/AdobeRGB1998.icc");
    // An unreadable resource gives an empty vector, which the profile test asserts against before
    // use.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

using test_support::xvfb;

// Qt's debug and warning lines, collected while the object lives.
class qt_log {
public:
    qt_log() {
        lines().clear();
        // A message handler is a plain function pointer, so the capture-free lambda writes to the
        // static list. Clearing it first limits has() to this object's lifetime; the destructor
        // reinstalls the previous handler.
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); });
    }
    ~qt_log() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    // Searches all lines joined, so a text matches anywhere in any message.
    bool has(const QString& text) const { return lines().join('\n').contains(text); }

private:
    QtMessageHandler previous_ = nullptr;
};

class DisplayProfile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new xvfb();
        // An empty name means Xvfb did not start. connection_ then stays null and SetUp skips
        // every case.
        if (!server_->name().empty()) connection_ = XOpenDisplay(server_->name().c_str());
    }
    static void TearDownTestSuite() {
        if (connection_) XCloseDisplay(connection_);
        connection_ = nullptr;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!connection_) GTEST_SKIP() << "no X server could be started (Xvfb)";
        setenv("DISPLAY", server_->name().c_str(), 1);
        // Deleting both screens' properties keeps one case's profile from reaching the next.
        for (int screen : {0, 1}) remove_property(screen);
    }

    static Atom atom(int screen) {
        return XInternAtom(connection_, platform::display::icc_profile_property(screen).c_str(), False);
    }
    static void publish(int screen, const std::vector<unsigned char>& bytes, int format = 8) {
        // Format 8 sends one item per byte. Format 32 sends size/4 items as longs, as Xlib takes
        // them, each from every fourth byte: 8 bytes become 2 items, from bytes 0 and 4. Only the
        // format matters here.
        const int count = format == 8 ? int(bytes.size()) : int(bytes.size() / 4);
        std::vector<long> longs;
        if (format == 32)
            for (int i = 0; i < count; ++i) longs.push_back(bytes[std::size_t(i) * 4]);
        const auto* data = format == 8 ? bytes.data() : reinterpret_cast<const unsigned char*>(longs.data());
        XChangeProperty(connection_, DefaultRootWindow(connection_), atom(screen), XA_CARDINAL, format, PropModeReplace,
                        data, count);
        // XSync waits until the server has applied the change, so the next read sees it.
        XSync(connection_, False);
    }
    static void remove_property(int screen) {
        XDeleteProperty(connection_, DefaultRootWindow(connection_), atom(screen));
        XSync(connection_, False);
    }

    static inline xvfb* server_ = nullptr;
    static inline Display* connection_ = nullptr;
    // DISPLAY as it was comes back after each case.
    plain_support::scoped_env display_as_it_was{"DISPLAY", std::getenv("DISPLAY")};
};

TEST(DisplayProfileNames, PropertyPerScreen) {
    EXPECT_EQ(platform::display::icc_profile_property(0), "_ICC_PROFILE");
    EXPECT_EQ(platform::display::icc_profile_property(1), "_ICC_PROFILE_1");
    EXPECT_EQ(platform::display::icc_profile_property(12), "_ICC_PROFILE_12");
}

TEST(DisplayProfileNames, NoXServerMeansNoProfile) {
    // No fixture here, so DISPLAY is saved and restored by hand.
    const std::optional<std::string> saved =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    unsetenv("DISPLAY");
    EXPECT_TRUE(platform::display::icc_profile(0).empty());
    {
        qt_log log;
        // Without DISPLAY, the helper returns null and logs the same text as for a screen without
        // a property.
        EXPECT_EQ(kv::monitor_profile_helper::get_primary_display_profile(), nullptr);
        EXPECT_TRUE(log.has("Requested screen has no ICC profile assocciated"));
    }
    if (saved) setenv("DISPLAY", saved->c_str(), 1);
}

TEST_F(DisplayProfile, ReadsThePublishedBytesPerScreen) {
    const std::vector<unsigned char> adobe = adobe_rgb_bytes();
    ASSERT_FALSE(adobe.empty());
    // Any bytes do for the second screen: the layer does not read them.
    const std::vector<unsigned char> second(adobe.rbegin(), adobe.rend());
    EXPECT_TRUE(platform::display::icc_profile(0).empty());

    publish(0, adobe);
    publish(1, second);
    EXPECT_EQ(platform::display::icc_profile(0), adobe);
    EXPECT_EQ(platform::display::icc_profile(1), second);
    // A screen without a property, or a negative screen, gives empty.
    EXPECT_TRUE(platform::display::icc_profile(2).empty());
    EXPECT_TRUE(platform::display::icc_profile(-1).empty());

    // Only a list of bytes is a profile.
    publish(1, second, 32);
    EXPECT_TRUE(platform::display::icc_profile(1).empty());
    remove_property(0);
    EXPECT_TRUE(platform::display::icc_profile(0).empty());
}

TEST_F(DisplayProfile, MainDisplayProfile) {
    {
        qt_log log;
        EXPECT_EQ(kv::monitor_profile_helper::get_primary_display_profile(), nullptr);
        EXPECT_TRUE(log.has("Requested screen has no ICC profile assocciated"));
    }
    publish(0, adobe_rgb_bytes());
    // The caller owns the returned profile, and profile_ptr closes it.
    profile_ptr profile(kv::monitor_profile_helper::get_primary_display_profile(), &cmsCloseProfile);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(kv::monitor_profile_helper::get_profile_description(profile.get()), QString("Adobe RGB (1998)"));

    // Data that is no profile: found, but nothing to open.
    publish(0, std::vector<unsigned char>(300, 0x5A));
    qt_log log;
    EXPECT_EQ(kv::monitor_profile_helper::get_primary_display_profile(), nullptr);
    EXPECT_TRUE(log.has("cmsOpenProfileFromMem failed"));
}

TEST_F(DisplayProfile, ProfileOfTheDisplayShowingAWidget) {
    QWidget window;
    window.setGeometry(10, 20, 100, 50);
    bool found = false;
    {
        qt_log log;
        EXPECT_EQ(kv::monitor_profile_helper::get_display_profile(&window, &found), nullptr);
        // The window is never shown; its geometry alone puts it on one display. found stays false
        // when no property exists.
        EXPECT_FALSE(found);
        EXPECT_TRUE(log.has("Rect is"));
        EXPECT_TRUE(log.has("The requested widget is displayed on 1 displays"));
        EXPECT_TRUE(log.has("Requested screen has no ICC profile assocciated"));
    }

    publish(0, adobe_rgb_bytes());
    profile_ptr profile(kv::monitor_profile_helper::get_display_profile(&window, &found), &cmsCloseProfile);
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(found);
    profile_ptr again(kv::monitor_profile_helper::get_display_profile(&window), &cmsCloseProfile);
    EXPECT_NE(again, nullptr);
    // Each call opens a new profile, so every result needs its own close.
    EXPECT_NE(again.get(), profile.get());

    publish(0, std::vector<unsigned char>(300, 0x5A));
    found = false;
    EXPECT_EQ(kv::monitor_profile_helper::get_display_profile(&window, &found), nullptr);
    // found reports that a property was there, even though it did not open.
    EXPECT_TRUE(found);

    // Far off every screen.
    window.setGeometry(100000, 100000, 100, 50);
    found = false;
    qt_log log;
    EXPECT_EQ(kv::monitor_profile_helper::get_display_profile(&window, &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_TRUE(log.has("Window is not displayed on any displays...?"));
}

TEST(MonitorProfileHelper, ChoosesTheMainDisplayElseTheFirst) {
    using helper = kv::monitor_profile_helper;
    // Left covers x 0 to 1919, right 1920 to 4479, far_right from 4480.
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 2560, 1440), far_right(4480, 0, 1920, 1080);
    const QList<QRect> screens = {left, right, far_right};
    struct choice_case {
        const char* name;
        QRect window;
        int main_screen;
        int expected;
    };
    const choice_case cases[] = {
        {"inside one", QRect(100, 100, 300, 200), 0, 0},
        {"inside a side screen", QRect(2000, 100, 300, 200), 0, 1},
        {"across, main among them", QRect(1800, 100, 300, 200), 1, 1},
        {"across, main is the first", QRect(1800, 100, 300, 200), 0, 0},
        {"across, main not among them", QRect(4400, 100, 300, 200), 0, 1},
        {"across three", QRect(1800, 100, 3000, 200), 2, 2},
        {"on none", QRect(-5000, -5000, 100, 100), 0, -1},
        {"last column of a screen", QRect(1919, 0, 1, 1), 1, 0},
    };
    for (const choice_case& c : cases)
        EXPECT_EQ(helper::choose_screen(c.window, screens, c.main_screen), c.expected) << c.name;
    EXPECT_EQ(helper::choose_screen(QRect(0, 0, 10, 10), {}, 0), -1);
}

TEST(MonitorProfileHelper, FirstMoveOnlyNotesTheScreen) {
    kv::monitor_profile_helper helper;
    int emitted = 0;
    QObject::connect(&helper, &kv::monitor_profile_helper::profile_changed,
                     [&](std::shared_ptr<void>, QString) { ++emitted; });
    QWidget window;
    window.setGeometry(10, 10, 50, 50);
    // Two moves to the same place emit nothing.
    helper.window_moved(&window);
    helper.window_moved(&window);
    EXPECT_EQ(emitted, 0);
}

}  // namespace

/*
 * Finds the ICC profile of the display that shows a widget, and tells receivers when a window
 * moves to another screen. get_display_profile maps the widget onto the desktop, choose_screen
 * picks a screen index from Qt's screen rectangles, and open_screen_profile gets that screen's
 * bytes from the platform and opens them with Little CMS. window_moved keeps the last screen index
 * in screen_number and, on a change, hands the new profile to receivers in a shared_ptr that
 * closes it.
 */
#include "kv/icc_monitor_profile_helper.h"

#include "kv/icc_handles.h"
#include "kv/icc_profile.h"

#include "display/display_profile.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>
#include <QWidget>

namespace kv {

namespace {

// Steps shared by both lookups: the profile data of one screen, opened.
cmsHPROFILE open_screen_profile(int screen, bool* found) {
    // An empty answer means no profile data; *found is then left untouched, so callers must set it
    // to false first.
    const std::vector<unsigned char> bytes = platform::display::icc_profile(screen);
    if (bytes.empty()) {
        qDebug() << "Requested screen has no ICC profile assocciated";
        return nullptr;
    }
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!profile) qDebug() << "cmsOpenProfileFromMem failed";
    // This is set even when the open above failed, so found tells that data exists, not that a
    // handle came back.
    if (found) *found = true;
    return profile;
}

int main_screen_index() {
    // Screen 0 counts as the main screen when there is no application or when the primary screen
    // is missing from the list.
    if (!QGuiApplication::instance()) return 0;
    const int index = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    return index < 0 ? 0 : index;
}

}  // namespace

monitor_profile_helper::monitor_profile_helper(QObject* parent) : QObject(parent) {}

int monitor_profile_helper::choose_screen(const QRect& rect, const QList<QRect>& screens, int main_screen) {
    int first = -1;
    for (int i = 0; i < screens.size(); ++i) {
        if (!screens[i].intersects(rect)) continue;
        // For example, a rect touching screens 0 and 2 gives 2 when main is 2, and 0, the first
        // one touched, when main is 1.
        if (i == main_screen) return i;
        if (first < 0) first = i;
    }
    return first;
}

cmsHPROFILE monitor_profile_helper::get_primary_display_profile() {
    return open_screen_profile(main_screen_index(), nullptr);
}

cmsHPROFILE monitor_profile_helper::get_display_profile(QWidget* widget, bool* found) {
    if (!widget) return nullptr;
    // A window's frame-less place on the desktop; a child widget's place
    // mapped onto the desktop the same way.
    const QRect rect =
        widget->isWindow() ? widget->geometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    qDebug() << "Rect is" << rect;

    QList<QRect> screens;
    // With no application the list stays empty, choose_screen returns -1, and the lookup gives
    // null.
    if (QGuiApplication::instance())
        for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->geometry());
    int touched = 0;
    for (const QRect& s : screens) touched += s.intersects(rect) ? 1 : 0;
    qDebug() << "The requested widget is displayed on" << touched << "displays";
    const int screen = choose_screen(rect, screens, main_screen_index());
    if (screen < 0) {
        qDebug() << "Window is not displayed on any displays...?";
        return nullptr;
    }
    return open_screen_profile(screen, found);
}

cmsHPROFILE monitor_profile_helper::get_display_profile(QWidget* widget) {
    return get_display_profile(widget, nullptr);
}

void monitor_profile_helper::window_moved(QWidget* window) {
    if (!window || !QGuiApplication::instance()) return;
    const int number = QGuiApplication::screens().indexOf(window->screen());
    // A window on no listed screen gives -1, which keeps the sentinel, so the next call again only
    // notes the screen.
    if (screen_number == -1) {
        screen_number = number;
        return;
    }
    if (number == screen_number) return;
    screen_number = number;

    bool found = false;
    // The closer skips null, so a failed open still makes a valid owner; with no receiver, the
    // profile closes when this owner goes out of scope.
    std::shared_ptr<void> profile(get_display_profile(window, &found), cms_profile_closer());
    const QMetaMethod signal_meta = QMetaMethod::fromSignal(&monitor_profile_helper::profile_changed);
    if (!signal_meta.isValid()) qWarning() << "signal_meta is invalid";
    if (found && signal_meta.isValid() && isSignalConnected(signal_meta)) {
        emit profile_changed(profile, get_profile_info(profile.get(), cmsInfoDescription));
    } else {
        qDebug() << "Profile not changed or nobody cares about it...";
    }
}

QString monitor_profile_helper::get_profile_description(void* profile) {
    return get_profile_info(profile, cmsInfoDescription);
}

QString monitor_profile_helper::get_profile_manufacturer(void* profile) {
    return get_profile_info(profile, cmsInfoManufacturer);
}

QString monitor_profile_helper::get_profile_model(void* profile) {
    return get_profile_info(profile, cmsInfoModel);
}

QString monitor_profile_helper::get_profile_copyright(void* profile) {
    return get_profile_info(profile, cmsInfoCopyright);
}

}  // namespace kv

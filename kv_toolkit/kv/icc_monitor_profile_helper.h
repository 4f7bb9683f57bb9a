#pragma once
// The ICC profile of the display that shows a window, and the text getters
// of a profile. Displays are Qt's screens, in Qt's order; a screen's profile
// is the one that the desktop's colour manager publishes for it. No profile
// means the display is taken for sRGB.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <lcms2.h>

#include <memory>

class QWidget;

namespace kv {

class monitor_profile_helper : public QObject {
    Q_OBJECT

public:
    explicit monitor_profile_helper(QObject* parent = nullptr);

    // A new profile of the main display, owned by the caller, or null.
    static cmsHPROFILE get_primary_display_profile();
    // A new profile of the display that shows the widget (the main display
    // when the widget touches it, else the first one it touches), owned by
    // the caller, or null. *found becomes true when that display has profile
    // data, even if Little CMS cannot open it.
    static cmsHPROFILE get_display_profile(QWidget* widget, bool* found);
    static cmsHPROFILE get_display_profile(QWidget* widget);

    // Emits profile_changed when the window now shows on another screen than
    // at the last call; the first call only notes the screen.
    void window_moved(QWidget* window);

    static QString get_profile_description(void* profile);
    static QString get_profile_manufacturer(void* profile);
    static QString get_profile_model(void* profile);
    static QString get_profile_copyright(void* profile);

    // Of the screens that the rectangle touches, the main one, else the first
    // in the list; -1 when it touches none.
    static int choose_screen(const QRect& rect, const QList<QRect>& screens, int main_screen);

signals:
    // Every receiver shares the one profile, which is closed when the last
    // of them lets it go; the handle is new_profile.get().
    void profile_changed(std::shared_ptr<void> new_profile, QString profile_description);

private:
    int screen_number = -1;
};

}  // namespace kv

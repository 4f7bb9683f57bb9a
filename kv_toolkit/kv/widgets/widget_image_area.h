#pragma once
// The panel through which an image enters the program: a view with a bar of
// buttons (paste, previous, load, next, save, original/modified), the file
// dialog, drops, stepping through the folder and the operating system's
// file-open event. It owns the loaded image and the QImage copies its owner
// fills for display, announces each new image with signal_image_load and
// asks the owner to refresh the display through display_hook.
//
// Every road into the area goes through load_image(path), which loads only
// an existing regular file and, when the file cannot be decoded, keeps the
// image it had and says so in a box.
#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kv {

class button_dark;
class view_widget;

namespace qt {
class layout;
}

class widget_image_area : public QWidget {
    Q_OBJECT

public:
    widget_image_area(QWidget* parent, bool show_result_image, bool mirror, bool without_buttons);
    ~widget_image_area() override;

    void load_image(QString path);
    void load_image(const image_unified<image_freeimage>& image);
    void load_image(const QImage& image);
    // The file dialog.
    void load_image();
    void set_image(bool original);

    // The 48 patterns of the load dialog and the 6 of stepping.
    static const QStringList& image_file_patterns();
    static const QStringList& stepping_patterns();

    const bool show_result_image;
    const bool mirror;
    const bool without_buttons;

    view_widget* view = nullptr;
    qt::layout* area_layout = nullptr;
    image_unified<image_freeimage> loaded_image;
    // The QImage form of loaded_image. Of a 32-bit loaded_image (every load
    // from a file is one) it shows the same pixels, read-only, without a
    // copy: it is valid while loaded_image keeps its bitmap, and the area
    // replaces both together.
    image_unified<image_crossbreed> original_image;
    image_unified<image_crossbreed> display_image;
    image_unified<image_crossbreed> navigator_image;
    image_unified<image_crossbreed> result_image;
    QString current_folder;
    QString current_file_name;
    std::function<void()> display_hook;
    std::function<void(image_unified<image_freeimage>&)> pasted_image_hook;

    button_dark* button_paste = nullptr;
    button_dark* button_previous = nullptr;
    button_dark* button_load = nullptr;
    button_dark* button_next = nullptr;
    button_dark* button_save = nullptr;
    button_dark* button_eye = nullptr;

signals:
    void signal_image_load(QString filename);
    // After signal_image_load, once the new image is shown and fitted: the
    // view's geometry is the one the user will see.
    void signal_image_shown();
    void signal_image_save();
    void moved();

protected:
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void step(bool forward);
    void paste();
    // loaded_image := image, and original_image its QImage form.
    void replace_loaded(image_unified<image_freeimage>&& image);
    // original_image := the QImage form of loaded_image, tags and flags along.
    void copy_original();
    // After a new loaded_image: signal, show, fit.
    void announce(const QString& path);
    void show_mirror();
};

}  // namespace kv

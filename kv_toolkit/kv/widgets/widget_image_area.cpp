/*
 * Shows one image at a time, loaded from a path, a file dialog, the clipboard, a drop, a platform
 * file-open event or a caller's image. Every load ends in announce(): it emits signal_image_load,
 * shows the original or the modified image through set_image or show_mirror, fits the view and
 * emits signal_image_shown. loaded_image holds the loaded pixels and original_image a QImage form
 * that may borrow loaded_image's buffer, so the two are replaced in a fixed order. Previous and
 * next walk the sorted image files of current_folder, which each file load sets.
 */
#include "kv/widgets/widget_image_area.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/qt_layout.h"
#include "kv/widgets/theme.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/graphics_view.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace kv {

namespace {

// Every bar button gets the same 23 by 22 size; with_icon false leaves it without an icon, as for
// a buttonless area.
button_dark* make_button(QWidget* parent, const char* icon, const QString& tooltip, bool with_icon) {
    auto* b = new button_dark(parent);
    if (with_icon) b->set_icon(QString::fromLatin1(icon), -1, -1, theme::icon_hover, theme::icon_normal);
    b->setToolTip(tooltip);
    b->setFixedSize(23, 22);
    return b;
}

}  // namespace

const QStringList& widget_image_area::image_file_patterns() {
    // Built once; the file dialog's filter joins them with spaces.
    static const QStringList patterns = {"*.png", "*.jpg", "*.jpeg", "*.jif",  "*.jfif", "*.jfi",   "*.jpe", "*.gif",
                                         "*.bmp", "*.tif", "*.tiff", "*.psd",  "*.tga",  "*.targa", "*.jp2", "*.j2k",
                                         "*.j2c", "*.ico", "*.hdr",  "*.cut",  "*.dds",  "*.exr",   "*.g3",  "*.iff",
                                         "*.lbm", "*.jng", "*.jxr",  "*.wdp",  "*.hdp",  "*.koa",   "*.mng", "*.pbm",
                                         "*.pcd", "*.pcx", "*.pfm",  "*.pgm",  "*.pct",  "*.pict",  "*.pic", "*.ppm",
                                         "*.ras", "*.sgi", "*.wap",  "*.wbmp", "*.wbm",  "*.webp",  "*.xbm", "*.xpm"};
    return patterns;
}

const QStringList& widget_image_area::stepping_patterns() {
    // A narrower set than the dialog's: stepping skips files of other formats in the folder even
    // if they would load.
    static const QStringList patterns = {"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.tiff", "*.tif"};
    return patterns;
}

widget_image_area::widget_image_area(QWidget* parent, bool show_result, bool mirror_mode, bool no_buttons)
    : QWidget(parent), show_result_image(show_result), mirror(mirror_mode), without_buttons(no_buttons) {
    // Starts in the folder last chosen in the dialog, or the user's pictures folder when none is
    // stored.
    current_folder = QSettings()
                         .value(QStringLiteral("last_image_load_path"),
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                         .toString();

    area_layout = new qt::layout(this, 1);
    view = new view_widget(this, !without_buttons);
    view->setStyleSheet(QStringLiteral("background-color:rgb(0,0,0);border-style:none;"));
    area_layout->add(view, qt::property::background_disable);
    setAcceptDrops(true);

    const bool icons = !without_buttons;
    // The eye button is made even without a bar because announce() reads its check state.
    button_eye =
        make_button(this, "",
                    QCoreApplication::translate(
                        "kv::widget_image_area",
                        "Toggles the display between original and modified image.\nLeft mouse button just shows while "
                        "holding it and right mouse button toggles view."),
                    false);
    if (icons) {
        button_eye->set_icon(QStringLiteral(":/images/icon_eye_active.png"), -1, -1, theme::icon_hover,
                             theme::icon_normal);
        button_eye->set_multicolor_checked_icon(QStringLiteral(":/images/icon_eye_inactive.png"), -1, -1,
                                                theme::icon_hover, theme::icon_normal);
    }
    button_eye->setCheckable(true);
    button_eye->momentary_check = true;
    button_eye->set_style(false, false, false, false);

    if (without_buttons) {
        // Nothing places or connects them; they stay hidden children.
        button_eye->hide();
        // Without a bar the other buttons are never made and nothing is connected.
        return;
    }
    // The view reports its right-button state and the eye takes it as its check state, which the
    // toggled connection below turns into a switch between original and modified.
    view->view->right_button_function = [this](bool state) { button_eye->setChecked(state); };
    button_paste = make_button(
        this, ":/images/icon_paste.png",
        QCoreApplication::translate("kv::widget_image_area", "Tries to read an image from the clipboard."), icons);
    button_previous = make_button(
        this, ":/images/icon_arrow_left.png",
        QCoreApplication::translate("kv::widget_image_area",
                                    "Loads the previous image in the folder of the currently loaded image."),
        icons);
    button_load = make_button(this, ":/images/icon_load.png",
                              QCoreApplication::translate("kv::widget_image_area", "Opens a file load dialog."), icons);
    button_next =
        make_button(this, ":/images/icon_arrow_right.png",
                    QCoreApplication::translate("kv::widget_image_area",
                                                "Loads the next image in the folder of the currently loaded image."),
                    icons);
    // Paste goes left; previous, load, next and save are centred in that order; the eye sits alone
    // at the right.
    view->add_button(button_paste, view_widget::left);
    view->add_button(button_previous, view_widget::middle);
    view->add_button(button_load, view_widget::middle);
    view->add_button(button_next, view_widget::middle);
    if (!mirror) {
        button_save = make_button(
            this, ":/images/icon_save.png",
            QCoreApplication::translate("kv::widget_image_area", "Opens a save file dialog to save the image."), icons);
        view->add_button(button_save, view_widget::middle);
        view->add_button(button_eye, view_widget::right);
    } else {
        // A mirror area has no save button and its eye stays unconnected, so the eye never
        // switches the view itself.
        button_eye->hide();
    }
    connect(button_paste, &QPushButton::clicked, this, [this] { paste(); });
    connect(button_previous, &QPushButton::clicked, this, [this] { step(false); });
    connect(button_next, &QPushButton::clicked, this, [this] { step(true); });
    connect(button_load, &QPushButton::clicked, this, [this] { load_image(); });
    if (button_save) {
        connect(button_save, &QPushButton::clicked, this, [this] { emit signal_image_save(); });
        connect(button_eye, &QPushButton::toggled, this, [this](bool checked) { set_image(checked); });
    }
}

widget_image_area::~widget_image_area() {
    // The view shows one of this area's images, and those go before the
    // QWidget part deletes its children: the view must not outlive them.
    delete view;
    view = nullptr;
}

void widget_image_area::load_image(QString path) {
    // A folder or anything but an existing regular file is no image to load.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    const QFileInfo info(path);
    current_folder = info.absolutePath();
    current_file_name = info.fileName();

    image_unified<image_freeimage> candidate;
    if (!candidate.load(path, false, false, true)) {
        // The image shown so far stays; stepping still moves past this file.
        message_box::critical(
            this, QCoreApplication::translate("kv::widget_image_area", "Loading failed"),
            QCoreApplication::translate("kv::widget_image_area", "The file could not be loaded as an image:") +
                QStringLiteral("\n") + path);
        return;
    }
    candidate.image.convert_to_32_bits();
    replace_loaded(std::move(candidate));
    announce(path);
}

void widget_image_area::load_image(const image_unified<image_freeimage>& image) {
    // With the file name cleared, step() finds no current entry afterwards: next loads the
    // folder's first file and previous does nothing.
    current_file_name.clear();
    replace_loaded(image_unified<image_freeimage>(image));
    announce(QString());
}

void widget_image_area::load_image(const QImage& image) {
    current_file_name.clear();
    // Both forms come from this one converted QImage, and original_image is reset first, so its
    // tags and loaded-from flags keep the values of a fresh object.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    original_image = image_unified<image_crossbreed>();
    loaded_image = image_unified<image_freeimage>(argb);
    original_image.image = argb;
    announce(QString());
}

void widget_image_area::replace_loaded(image_unified<image_freeimage>&& image) {
    // original_image may show the pixels that go now: it goes first.
    original_image = image_unified<image_crossbreed>();
    loaded_image = std::move(image);
    copy_original();
}

void widget_image_area::copy_original() {
    const image_freeimage& loaded = loaded_image.image;
    const int w = loaded.width(), h = loaded.height();
    // Borrowing needs 4 bytes per pixel, matching Format_ARGB32, and a non-empty image; anything
    // else is converted by to_crossbreed.
    if (loaded.bytes_per_pixel() == 4 && w > 0 && h > 0) {
        // The loaded pixels themselves, read-only: a write to the QImage
        // copies it first. A photograph is not copied once more for a form
        // that the owner of a display hook never shows.
        const auto* pixels = static_cast<const uchar*>(loaded.data_row(0));
        // Rows are bytes_per_line apart, so padded rows are read correctly; this QImage does not
        // own the buffer.
        original_image.image = QImage(pixels, w, h, qsizetype(loaded.bytes_per_line()), QImage::Format_ARGB32);
    } else {
        original_image = loaded.to_crossbreed();
    }
    // Copied on both paths so the original carries the loaded file's metadata.
    original_image.tags = loaded_image.tags;
    original_image.loaded_from_jpeg = loaded_image.loaded_from_jpeg;
    original_image.loaded_from_tiff = loaded_image.loaded_from_tiff;
    original_image.loaded_from_raw = loaded_image.loaded_from_raw;
}

void widget_image_area::announce(const QString& path) {
    // Receivers get the path, empty for a pasted or given image, before anything is shown.
    emit signal_image_load(path);
    if (mirror) {
        show_mirror();
    } else {
        set_image(button_eye->isChecked());
    }
    // fit_main true rescales the main view to the new image whatever zoom it had.
    view->fit_image(true);
    emit signal_image_shown();
}

void widget_image_area::show_mirror() {
    // A display hook takes over the showing; without one, original_image is shown only if
    // loaded_image.image tests true.
    if (display_hook) {
        display_hook();
    } else if (loaded_image.image) {
        view->set_image(&original_image.image, false);
    }
    update();
}

void widget_image_area::set_image(bool original) {
    // The original is shown for a mirror area or on request; the modified side needs a non-null
    // display_image, otherwise the view keeps what it showed.
    if (mirror || original) {
        if (display_hook) {
            display_hook();
        } else if (loaded_image.image) {
            view->set_image(&original_image.image, false);
        }
    } else if (!display_image.image.isNull()) {
        // The hook runs first, then the view is pointed at result_image or display_image.
        if (display_hook) display_hook();
        if (show_result_image) {
            const int w = loaded_image.image.width(), h = loaded_image.image.height();
            // Remade all-zero only when the size differs from the loaded image's: a 640 by 480
            // load after a 0 by 0 result gives a new 640 by 480 image, while an equal size keeps
            // its pixels.
            if (result_image.image.width() != w || result_image.image.height() != h)
                result_image = image_unified<image_crossbreed>(image_crossbreed::zeroed(w, h));
            view->set_image(&result_image.image, false);
        } else {
            view->set_image(&display_image.image, false);
        }
    }
    update();
}

void widget_image_area::load_image() {
    const QString filter = QCoreApplication::translate("kv::widget_image_area", "All Supported Image Files") +
                           QStringLiteral(" (") + image_file_patterns().join(' ') + QStringLiteral(")");
    const QString chosen = QFileDialog::getOpenFileName(
        this, QCoreApplication::translate("kv::widget_image_area", "Please select a file to open"),
        current_folder + QStringLiteral("/dummy.file"), filter);
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    current_folder = info.absolutePath();
    current_file_name = info.fileName();
    QSettings().setValue(QStringLiteral("last_image_load_path"), current_folder);
    load_image(chosen);
}

void widget_image_area::step(bool forward) {
    if (current_folder.isEmpty()) return;
    QDir dir(current_folder);
    dir.setNameFilters(stepping_patterns());
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Unsorted);
    QStringList names = dir.entryList();
    if (names.isEmpty()) return;
    // Plain character order: upper case before lower case, whatever the locale.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });

    const QString current = current_folder + QLatin1Char('/') + current_file_name;
    QStringList entries;
    for (const QString& name : names) entries << current_folder + QLatin1Char('/') + name;
    // With a.jpg, b.jpg and c.jpg: from c.jpg (i 2, last 2) next wraps to a.jpg, from a.jpg
    // previous wraps to c.jpg, and a current file not in the list (i -1) makes next load a.jpg and
    // previous do nothing.
    const int i = entries.indexOf(current);
    const int last = entries.size() - 1;
    if (forward) {
        load_image(entries[i == last ? 0 : i + 1]);
    } else if (i == 0) {
        load_image(entries[last]);
    } else if (i > 0) {
        load_image(entries[i - 1]);
    }
}

void widget_image_area::paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return;
    // A URL wins over image data: only the first is tried and only if local, and any URL ends the
    // paste even when it is not loaded.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile()) load_image(urls.first().toLocalFile());
        return;
    }
    if (!data->hasImage()) return;
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
    image_unified<image_freeimage> pasted(image);
    // The hook may change the pasted image before it loads as a caller's image with no file name.
    if (pasted_image_hook) pasted_image_hook(pasted);
    load_image(pasted);
}

void widget_image_area::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only the first dropped URL counts; load_image(path) also turns away anything that is not an
    // existing file.
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return;
    const QUrl url = data->urls().first();
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir()) load_image(url.toLocalFile());
}

bool widget_image_area::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        // Consumed even for a folder, which is ignored, so the event never reaches QWidget::event.
        if (!QFileInfo(file).isDir()) load_image(file);
        return true;
    }
    return QWidget::event(event);
}

void widget_image_area::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Emitted after the base class has handled the move.
    emit moved();
}

}  // namespace kv

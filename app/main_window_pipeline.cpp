// From the loaded photograph to what the views, the navigator and the
// histogram show: the look's LUT, the per-pixel pass over the visible pixels
// only, and the display transform as a table of every 24-bit colour.
#include "main_window.h"

#include "display_table.h"
#include "hv_widget_image_area.h"

#include "kv/diagnostics.h"
#include "kv/icc_apply.h"
#include "kv/image_threaded_process.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/histogram.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include <cstring>

namespace {

using clock_type = std::chrono::steady_clock;

std::chrono::nanoseconds since(clock_type::time_point start) {
    return clock_type::now() - start;
}

const uint32_t* table_of(const kv::image_unified<kv::image_simple<4, unsigned char>>& table) {
    return reinterpret_cast<const uint32_t*>(table.image.data());
}

}  // namespace

void MainWindow::calc_lut(bool final) {
    if (QGuiApplication::mouseButtons() == Qt::NoButton) add_undo_step();
    if (!preset_loading && preset_combobox) {
        preset_combobox->setCurrentText(QString());
        preset_combobox->setCurrentIndex(-1);
    }
    compose_lut(lut, *cone->cone, current_controls(), lut_hue_red, lut_hue_yellow, final);
}

preview_inputs MainWindow::pass_inputs(const uint32_t* display_table) const {
    preview_inputs in;
    in.hatching = button_hatching && button_hatching->isChecked();
    in.show_original = image_area->button_eye->isChecked();
    in.x0 = visible_rect.left();
    in.y0 = visible_rect.top();
    in.x2 = visible_rect.right();
    in.y2 = visible_rect.bottom();
    in.source = preview_source_of(image_area->loaded_image.image);
    in.offset_x = static_cast<float>(view_offset.x());
    in.offset_y = static_cast<float>(view_offset.y());
    in.scale = view_scale;
    in.pick_mode = picking_mode;
    in.display_lut = display_table;
    in.lut = &lut;
    in.steps = steps_of_lut();
    return in;
}

const kv::lut_bgra8_steps* MainWindow::steps_of_lut() const {
    // One table per look serves the view, the navigator and the histogram
    // (and a drag changes the look between renders, a pan does not).
    if (!lut_steps) {
        lut_steps = std::make_unique<kv::lut_bgra8_steps>(lut);
        lut_steps_source = lut;
    } else if (!(lut_steps_source == lut)) {
        lut_steps->rebuild(lut);
        lut_steps_source = lut;
    }
    return lut_steps.get();
}

QRect MainWindow::render_view(kv::image_unified<kv::image_crossbreed>& target, QGraphicsView* view, QSize size,
                              preview_gather& gather) {
    if (size.width() < 1 || size.height() < 1) return QRect();
    if (target.image.width() != size.width() || target.image.height() != size.height())
        target = kv::image_unified<kv::image_crossbreed>(size.width(), size.height(), false);
    const QPointF tl = view->mapToScene(QPoint(0, 0));
    const QPointF br = view->mapToScene(QPoint(size.width(), size.height()));
    const auto& source = image_area->loaded_image.image;
    visible_rect = QRectF(tl, QSizeF(br.x() - tl.x(), br.y() - tl.y())).toAlignedRect() &
                   QRect(0, 0, source.width(), source.height());
    view_scale = static_cast<float>(1.0 / view->transform().m11());
    view_offset = tl;
    if (!source) {
        // Nothing loaded: the view's background shows through.
        target.image.fill(Qt::transparent);
        return QRect();
    }
    // A table that shows every colour as itself is left out: same bytes.
    return run_gathered_pass(pass_inputs(display_lut_neutral ? nullptr : table_of(display_lut)), target, false, gather,
                             source_generation);
}

void MainWindow::update_image() {
    if (renders_held) {
        render_due = true;
        return;
    }
    kv::scoped_timer timer("update_image", update_image_timer_enabled);
    auto start = clock_type::now();
    calc_lut(false);
    last_update_stages.calc_lut = since(start);
    timer.add_step("calc_lut");

    start = clock_type::now();
    refresh_resulting_histogram();
    last_update_stages.histogram = since(start);
    timer.add_step("histogram");

    start = clock_type::now();
    kv::view_widget* view = image_area->view;
    view->view->viewport_image_opaque = render_view(image_area->display_image, view->view, view->size(), view_gather);
    last_view_transform = view->view->viewportTransform();
    last_view_size = view->size();
    last_update_stages.view = since(start);
    timer.add_step("view");

    start = clock_type::now();
    if (kv::graphics_view_navigation* overview = view->view->navigation)
        render_view(image_area->navigator_image, overview, overview->size(), navigator_gather);
    last_update_stages.navigator = since(start);
    timer.add_step("navigator");

    // Asked, not done: this runs inside the view's own paint too.
    view->view->viewport()->update();
    if (view->view->navigation) view->view->navigation->viewport()->update();
    histogram->update();
}

void MainWindow::refresh_resulting_histogram() {
    for (auto& a : histogram_bins) a.fill(0.0f);
    const auto& source = image_area->loaded_image.image;
    const int w = source.width(), h = source.height();
    if (!source || w < 1 || h < 1) return;
    const QSize preview = histogram_preview_size(w, h);
    if (preview.width() < 1 || preview.height() < 1) return;
    if (histogram_preview.image.width() != preview.width() || histogram_preview.image.height() != preview.height())
        histogram_preview = kv::image_unified<kv::image_crossbreed>(preview.width(), preview.height(), false);
    view_offset = QPointF(0, 0);
    visible_rect = QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
    view_scale = histogram_preview_scale(w, h, preview);
    run_gathered_pass(pass_inputs(nullptr), histogram_preview, true, histogram_gather, source_generation);
    count_histogram(histogram_preview, histogram_bins);
}

void MainWindow::neutral_icc_lut(kv::image_unified<kv::image_simple<4, unsigned char>>& image) const {
    fill_neutral_table(image);
}

void MainWindow::update_icc_lut() {
    kv::scoped_timer timer("update_icc_lut");
    if (cmsHTRANSFORM transform = image_area->loaded_image.image.get_icc_profile_transform()) {
        fill_transformed_table(display_lut, transform);
    } else {
        neutral_icc_lut(display_lut);
        // Says on standard error that there is no transform.
        kv::apply_icc_profile(display_lut, nullptr);
    }
    display_lut_neutral = table_is_neutral(display_lut);
    ++display_table_builds;
    const display_table_source source = display_table_source_now();
    if (!source.transform || !source.profile.isEmpty())
        display_lut_source = source;
    else
        display_lut_source.reset();
}

MainWindow::display_table_source MainWindow::display_table_source_now() const {
    const kv::image_freeimage& image = image_area->loaded_image.image;
    display_table_source source;
    // Without a transform the table stays neutral, whatever the profiles.
    if (!image.get_icc_profile_transform()) return source;
    source.transform = true;
    source.wide = image.bytes_per_pixel() > 4;
    source.profile = image.icc_profile_bytes();
    source.target = monitor_profile;
    return source;
}

void MainWindow::refresh_display_table() {
    // 2^24 colours through Little CMS take a good part of an open: one
    // camera's photographs share their profile, and the table with it.
    if (display_lut_source && *display_lut_source == display_table_source_now()) return;
    update_icc_lut();
}

void MainWindow::update_icc_lut_external() {
    kv::scoped_timer timer("update_icc_lut_external");
    neutral_icc_lut(display_lut_external);
    if (external_area)
        kv::apply_icc_profile(display_lut_external, external_area->loaded_image.image.get_icc_profile_transform());
}

cmsHPROFILE MainWindow::display_profile_or_srgb() {
    cmsHPROFILE profile = kv::monitor_profile_helper::get_primary_display_profile();
    // A display without a profile is taken for sRGB, so that other colour
    // spaces are still converted for it.
    return profile ? profile : cmsCreate_sRGBProfile();
}

void MainWindow::image_loaded() {
    auto* area = image_area;
    area->loaded_image.image.create_transform(monitor_profile);
    // New pixels: nothing gathered from the ones before stays.
    ++source_generation;
    // The view and the navigator keep their images: the render replaces
    // their pixels at their own sizes. Only what describes the image moves.
    for (auto* copy : {&area->display_image, &area->navigator_image}) {
        copy->tags = area->original_image.tags;
        copy->loaded_from_jpeg = area->original_image.loaded_from_jpeg;
        copy->loaded_from_tiff = area->original_image.loaded_from_tiff;
        copy->loaded_from_raw = area->original_image.loaded_from_raw;
    }
    // The area shows its full-size placeholder, which gives the views the
    // photograph's rectangle, only while display_image holds an image. Before
    // the first render (the last image reopened while the window is built)
    // it holds none, and the views would keep display_image's rectangle for
    // good: the photograph in a corner of a view-sized scene that no fitting
    // changes. Transparent and at the view's size, as a render makes it.
    if (area->display_image.image.isNull()) {
        const QSize size = area->view->size().expandedTo(QSize(1, 1));
        area->display_image =
            kv::image_unified<kv::image_crossbreed>(kv::image_crossbreed::zeroed(size.width(), size.height()));
    }
    refresh_display_table();
    // Until the area has shown and fitted the image (image_shown), every
    // render would be at a geometry about to change, and each paint would
    // show the previous picture there: the renders wait, and the view, the
    // navigator and the histogram are not painted meanwhile.
    renders_held = true;
    for (QWidget* w : held_widgets()) w->setUpdatesEnabled(false);
    update_image();
    show_fitted(area);
}

void MainWindow::image_shown() {
    if (!renders_held) return;
    renders_held = false;
    for (QWidget* w : held_widgets()) w->setUpdatesEnabled(true);
    if (render_due) {
        render_due = false;
        update_image();
    }
}

std::vector<QWidget*> MainWindow::held_widgets() const {
    std::vector<QWidget*> widgets = {image_area->view, histogram};
    if (navigator) widgets.push_back(navigator);
    return widgets;
}

void MainWindow::show_fitted(kv::widget_image_area* area) {
    area->view->set_image(&area->display_image.image, true);
    QApplication::processEvents();
    area->view->fit_image(true);
    QApplication::processEvents();
}

void MainWindow::viewport_test() {
    // Compared with what the shown pixels were rendered for, not with the
    // previous paint: an image loaded before the window was first laid out
    // was rendered for another size.
    kv::view_widget* view = image_area->view;
    if (last_view_transform && view->view->viewportTransform() == *last_view_transform &&
        view->size() == last_view_size)
        return;
    update_image();
}

void MainWindow::external_viewport_test() {
    if (!external_area) return;
    if (last_external_transform && external_area->view->view->viewportTransform() == *last_external_transform) return;
    update_image_external();
}

void MainWindow::view_change_test() {
    kv::view_widget* view = image_area->view;
    const QPointF tl = view->view->mapToScene(QPoint(0, 0));
    const QPointF br = view->view->mapToScene(QPoint(view->width(), view->height()));
    const QRect area(qRound(tl.x()), qRound(tl.y()), qRound(br.x() - tl.x()), qRound(br.y() - tl.y()));
    if (area == old_visible_area) return;
    old_visible_area = area;
    update_image();
}

void MainWindow::update_image_external() {
    if (!external_area) return;
    kv::scoped_timer timer("update_image_external");
    auto& original = external_area->original_image;
    auto& display = external_area->display_image;
    const int w = original.image.width(), h = original.image.height();
    if (display.image.width() != w || display.image.height() != h)
        display = kv::image_unified<kv::image_crossbreed>(w, h, false);
    if (w > 0 && h > 0) {
        const uint32_t* table = picking_mode == 0 ? table_of(display_lut_external) : nullptr;
        const kv::image_crossbreed* from = &original.image;
        kv::image_threaded_process<kv::image_crossbreed>(
            display, QRect(0, 0, w, h), [from, table, w](kv::image_unified<kv::image_crossbreed>& to, QRect band) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    const auto* in = reinterpret_cast<const uint32_t*>(from->constScanLine(y));
                    auto* out = reinterpret_cast<uint32_t*>(to.image.data_row(y));
                    for (int x = 0; x < w; ++x) {
                        const uint32_t p = in[x];
                        out[x] = table ? (table[p & 0xFFFFFFu] & 0xFFFFFFu) | (p & 0xFF000000u) : p;
                    }
                }
            });
    }
    last_external_transform = external_area->view->view->viewportTransform();
    external_area->view->view->viewport()->update();
}

void MainWindow::external_image_loaded() {
    auto* area = external_area;
    area->loaded_image.image.create_transform(external_monitor_profile);
    update_icc_lut_external();
    update_image_external();
    show_fitted(area);
}

void MainWindow::toggle_external_view() {
    const bool created = !external_area;
    if (created) {
        external_area = new hv_widget_image_area(nullptr, false, true, false);
        external_area->setMinimumSize(400, 400);
        external_area->resize(800, 600);
        external_area->setWindowTitle(tr("External View"));
        external_area->view->view->background_mode = 2;
        external_monitor_profile = display_profile_or_srgb();
        external_area->display_hook = [this] { update_image_external(); };
        external_area->view->view->paint_under_function = [this](QPainter&) { external_viewport_test(); };
        external_area->pasted_image_hook = [this](kv::image_unified<kv::image_freeimage>& pasted) {
            pasted.image.set_icc_profile(external_monitor_profile);
        };
        auto* paste = new QShortcut(QKeySequence::Paste, external_area);
        paste->setContext(Qt::WindowShortcut);
        connect(paste, &QShortcut::activated, external_area, [this] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            if (!data) return;
            if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
                external_area->load_image(data->urls().first().toLocalFile());
            } else if (data->hasImage()) {
                const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
                kv::image_unified<kv::image_freeimage> pasted(image);
                pasted.image.set_icc_profile(external_monitor_profile);
                external_area->load_image(pasted);
            }
        });
        remember_shown_file(external_area, &shown_image_file_external);
        connect(external_area, &kv::widget_image_area::signal_image_load, this, [this] { external_image_loaded(); });
        reopen_image(external_area, QStringLiteral("settings_file_last_image_external"), shown_image_file_external);
    }
    external_area->setVisible(!external_area->isVisible());
    // The last image was fitted before the new window was first shown, when
    // its view still had the size of a window never laid out: fitted again
    // at the size it is shown at.
    if (created && external_area->loaded_image.image) external_area->view->fit_image(true);
}

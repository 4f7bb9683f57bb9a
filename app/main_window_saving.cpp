// Keeping the graded image: saved at full size with the loaded image's
// profile, or copied to the clipboard.
#include "main_window.h"

#include "dialog_saving.h"
#include "save_file_dialog.h"
#include "save_graded_image.h"

#include "kv/diagnostics.h"
#include "kv/image_file_formats.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/widget_image_area.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

bool has_image(const kv::image_freeimage& image) {
    return image && image.width() > 0 && image.height() > 0;
}

}  // namespace

void MainWindow::run_final_pass(kv::image_unified<kv::image_crossbreed>& target) {
    const kv::image_freeimage& source = image_area->loaded_image.image;
    const int w = source.width(), h = source.height();
    // One source pixel per target pixel over the whole image; the members
    // keep these until the next preview update sets its own.
    view_offset = QPointF(0.0, 0.0);
    view_scale = 1.0f;
    visible_rect = QRect(0, 0, w, h);
    if (!has_image(source) || target.image.width() != w || target.image.height() != h) return;
    preview_inputs in = pass_inputs(nullptr);
    // The graded colours whatever the view shows: not the original, no
    // picking mode.
    in.show_original = false;
    in.pick_mode = 0;
    run_preview_pass(in, target, true);
}

kv::image_unified<kv::image_crossbreed> MainWindow::render_final() {
    const kv::image_freeimage& source = image_area->loaded_image.image;
    kv::image_unified<kv::image_crossbreed> target;
    if (has_image(source)) target = kv::image_unified<kv::image_crossbreed>(source.width(), source.height(), false);
    run_final_pass(target);
    return target;
}

void MainWindow::save_image() {
    // Without an image there is nothing to save; the dialog is not shown.
    if (!has_image(image_area->loaded_image.image)) return;
    save_file_question question;
    question.parent = this;
    question.title = tr("Save Image");
    question.suggested_path = suggested_save_path(dir_save, image_area->current_file_name);
    question.filter = kv::freeimage_file_extensions::save_filter_normal(true);
    const QString path = ask_save_file_name(question);
    if (path.isEmpty()) return;

    kv::scoped_timer timer("save_image");
    dir_save = QFileInfo(path).absolutePath();

    dialog_saving notice(this);
    // Modality takes effect at the next show.
    notice.hide();
    notice.setWindowModality(Qt::ApplicationModal);
    notice.show();
    QCoreApplication::processEvents();

    // The look without the view's marking, made after the events above: a
    // render that was due would otherwise have put the marking back.
    calc_lut(true);
    // The pass writes straight into the bitmap that is saved.
    graded_target target = make_graded_target(image_area->loaded_image.image);
    timer.add_step("pre calc");
    run_final_pass(target.view);
    timer.add_step("calculation");
    QCoreApplication::processEvents();

    const int quality = save_quality(path, settings.value("settings_jpeg_quality", 95).toInt());
    kv::tag_write_result tags = kv::tag_write_result::skipped;
    const bool saved = save_graded_image(target.image, path, quality, &tags);
    timer.add_step("save");
    notice.close();
    if (!saved)
        show_critical(tr("Could not save image"),
                      tr("The image could not be saved to %1.\nYou may not have permission to write to that folder, "
                         "or the disk may be full.")
                          .arg(path));
    else if (tags == kv::tag_write_result::failed)
        kv::message_box::warning(this, tr("Saved without metadata"),
                                 tr("The image was saved to %1, but its metadata could not be written into it.\nThe "
                                    "disk may be full, or the file type may not hold metadata.")
                                     .arg(path),
                                 QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::copy_image() {
    // Without an image the clipboard keeps what the user put there.
    if (!has_image(image_area->loaded_image.image)) return;
    calc_lut(true);
    const kv::image_unified<kv::image_crossbreed> graded = render_final();
    QGuiApplication::clipboard()->setImage(graded.image, QClipboard::Clipboard);
}

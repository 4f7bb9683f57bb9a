/*
 * Keeps the saving helpers that need no window: the suggested name, the encoder quality, a target
 * bitmap whose pixel memory an ARGB32 view shares, and the FreeImage write.
 */
#include "save_graded_image.h"

#include <QDir>
#include <QFileInfo>

QString suggested_save_path(const QString& dir_save, const QString& current_file_name) {
    return dir_save + QDir::separator() + current_file_name.section('.', 0, 0);
}

int save_quality(const QString& path, int jpeg_quality) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "jpg" || suffix == "jpeg" ? jpeg_quality : -1;
}

graded_target make_graded_target(const kv::image_freeimage& loaded) {
    graded_target t;
    const int w = loaded.width(), h = loaded.height();
    // An empty or zero-sized source gives a default target, with both images empty.
    if (!loaded || w <= 0 || h <= 0) return t;
    t.image = kv::image_unified<kv::image_freeimage>(w, h, false);
    // Without a 4-byte bitmap the ARGB32 view could not match its rows, so the whole target is
    // dropped.
    if (!t.image.image || t.image.image.bytes_per_pixel() != 4) return {};
    t.image.image.set_icc_profile(loaded.get_icc_profile());
    // Rows go downwards in memory at a fixed pitch, as a QImage wants them.
    t.view.image = QImage(t.image.image.data_row(0), w, h, int(t.image.image.bytes_per_line()), QImage::Format_ARGB32);
    return t;
}

bool save_graded_image(const kv::image_unified<kv::image_freeimage>& image, const QString& path, int quality,
                       kv::tag_write_result* tags) {
    return image.save(path, std::string(), quality, kv::save_libraries::freeimage, true, true, false, tags);
}

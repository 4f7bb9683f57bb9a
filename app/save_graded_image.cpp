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

kv::image_unified<kv::image_freeimage> graded_for_saving(const kv::image_unified<kv::image_crossbreed>& graded,
                                                         const kv::image_freeimage& loaded) {
    kv::image_unified<kv::image_freeimage> image(static_cast<const QImage&>(graded.image));
    image.image.set_icc_profile(loaded.get_icc_profile());
    return image;
}

bool save_graded_image(const kv::image_unified<kv::image_freeimage>& image, const QString& path, int quality,
                       kv::tag_write_result* tags) {
    return image.save(path, std::string(), quality, kv::save_libraries::freeimage, true, true, false, tags);
}

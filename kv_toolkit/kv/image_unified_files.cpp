// Loading and saving of kv::image_unified: flags, tags, pixels, orientation
// and the camera RAW corrections on the way in; pixels and tags on the way
// out.
#include "kv/image_unified.h"
#include "kv/image_unified_containers.h"

#include "kv/atomic_file.h"
#include "kv/exiftool.h"
#include "kv/image_file_formats.h"
#include "kv/qstring_ostream.h"
#include "kv/shared_qimage.h"

#include <QFileInfo>
#include <QVector>

#include <FreeImage.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <type_traits>

namespace kv {

namespace {

// The pixels of a file through the container's constructor from a path.
image_freeimage load_pixels(image_freeimage*, const QString& path, bool passed_on, const exif_tag_map& tags) {
    return image_freeimage(path, passed_on, tags);
}
image_crossbreed load_pixels(image_crossbreed*, const QString& path, bool, const exif_tag_map&) {
    return image_crossbreed(path);
}
template <int N>
image_simple<N, unsigned char> load_pixels(image_simple<N, unsigned char>*, const QString& path, bool passed_on,
                                           const exif_tag_map& tags) {
    return image_simple<N, unsigned char>(path, passed_on, tags);
}

bool has_pixels(const image_freeimage& image) {
    return bool(image);
}
bool has_pixels(const image_crossbreed& image) {
    return !image.isNull();
}
template <int N>
bool has_pixels(const image_simple<N, unsigned char>& image) {
    return image.count() > 0;
}

// Qt's images are turned upright by Qt for TIFF files already.
template <typename Impl>
constexpr bool orientation_for_tiff = std::is_same_v<Impl, image_freeimage>;

const char* format_name(const std::string& format) {
    return format.empty() ? nullptr : format.c_str();
}

// Each writer writes a complete file straight at the path it is given: the
// temporary file that the save replaces the target with.

bool write_pixels(const image_freeimage& image, const QString& path, const std::string&, int quality,
                  save_libraries encoder) {
    return image.write_file(path, quality, encoder);
}

bool write_pixels(const image_crossbreed& image, const QString& path, const std::string& format, int quality,
                  save_libraries) {
    return static_cast<const QImage&>(image).save(path, format_name(format), quality);
}

// The plain containers go through an ARGB32 image of their pixels.
template <int N>
shared_qimage argb32_of(const image_simple<N, unsigned char>& image) {
    shared_qimage argb(QSize(image.width(), image.height()), QImage::Format_ARGB32);
    QImage& pixels = argb.image();
    if (pixels.isNull()) return argb;
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* from = image.data_row(y);
        auto* to = reinterpret_cast<uint32_t*>(pixels.scanLine(y));
        if constexpr (N == 4) {
            std::memcpy(to, from, std::size_t(image.width()) * 4);
        } else {
            for (int x = 0; x < image.width(); ++x, from += N) {
                if constexpr (N == 1)
                    to[x] = 0xFF000000u + from[0] * 0x010101u;
                else
                    to[x] = 0xFF000000u + (uint32_t(from[0]) << 16) + (uint32_t(from[1]) << 8) + from[2];
            }
        }
    }
    return argb;
}

template <int N>
shared_qimage qt_image_of(const image_simple<N, unsigned char>& image) {
    shared_qimage argb = argb32_of(image);
    if constexpr (N == 1) {
        QVector<QRgb> greys(256);
        for (int i = 0; i < 256; ++i) greys[i] = 0xFF000000u + uint32_t(i) * 0x010101u;
        return argb.converted(QImage::Format_Indexed8, greys, Qt::ImageConversionFlags());
    } else if constexpr (N == 3) {
        return argb.converted(QImage::Format_RGB888, Qt::ImageConversionFlags());
    } else {
        return argb;
    }
}

template <int N>
bool write_pixels(const image_simple<N, unsigned char>& image, const QString& path, const std::string& format,
                  int quality, save_libraries) {
    shared_qimage pixels = qt_image_of(image);
    return pixels.save(path, format_name(format), quality);
}

// The name whose format the writer above writes: FreeImage's goes by the
// path alone, Qt's by the format text when there is one.
QString written_name(const image_freeimage&, const QString& path, const std::string&) {
    return path;
}
template <typename Impl>
QString written_name(const Impl&, const QString& path, const std::string& format) {
    return format.empty() ? path : QStringLiteral("x.") + QString::fromStdString(format);
}

// ExifTool writes no tags into BMP and Targa files ("Writing of BMP files is
// not yet supported"): asking it would only turn every such save into a
// failed tag write.
bool holds_tags(const QString& written) {
    const int format = freeimage_save_format(written);
    return format != FIF_BMP && format != FIF_TARGA;
}

}  // namespace

template <typename Impl>
bool image_unified<Impl>::load(const QString& path, bool pixels_only, bool passed_on, bool apply_orientation) {
    if (path.startsWith(':') || pixels_only) {
        image = load_pixels(static_cast<Impl*>(nullptr), path, passed_on, tags);
    } else {
        const QString suffix = QFileInfo(path).suffix().toLower();
        loaded_from_jpeg = suffix == "jpg" || suffix == "jpeg";
        loaded_from_tiff = suffix == "tif" || suffix == "tiff";
        loaded_from_raw = is_camera_raw_file(path);
        tags = exiftool::read_tags(path, false, false);
        const QString orientation = tags["Orientation"];
        // The new tags decide the colour space of a file without profile.
        image = load_pixels(static_cast<Impl*>(nullptr), path, passed_on, tags);
        if (apply_orientation && (orientation_for_tiff<Impl> || !loaded_from_tiff)) {
            const int code = orientation_code_from_tag(orientation);
            if (code != 0) correct_orientation(code);
        }
    }
    const bool loaded = has_pixels(image);
    if (loaded && loaded_from_raw) {
        gamma(1.0f / 2.2f);
        adjust_black_white(0.1f);
    }
    return loaded;
}

template <typename Impl>
bool image_unified<Impl>::save(const QString& path, std::string format, int quality, save_libraries encoder,
                               bool copy_tags, bool reset_orientation, bool skip_tags,
                               tag_write_result* tags_result) const {
    if (tags_result) *tags_result = tag_write_result::skipped;
    if (image.width() <= 0 || image.height() <= 0) return false;

    const bool with_tags = !skip_tags && holds_tags(written_name(image, path, format));
    exif_tag_map written;
    if (with_tags) {
        written = copy_tags ? tags : exif_tag_map();
        if (reset_orientation) {
            written.erase("Orientation");
            // The number, not ExifTool's text for it.
            written["Orientation#"] = "1";
        }
        written["ExifImageWidth"] = QString::number(image.width());
        written["ExifImageHeight"] = QString::number(image.height());
        written = exiftool::remove_nonwriteable_tags(written, false);
    }

    // Pixels and tags both go into the temporary file, so that the target
    // is replaced only by a complete file: a save killed while ExifTool
    // rewrites the file leaves the old target, never a torn one.
    bool pixels_written = false;
    exiftool::write_outcome tags_written = exiftool::write_outcome::unchanged;
    const auto write = [&](bool with_tags) {
        return [&, with_tags](const QString& temporary) {
            pixels_written = write_pixels(image, temporary, format, quality, encoder);
            if (!pixels_written || !with_tags) return pixels_written;
            tags_written = exiftool::write_tags_in_place(temporary, written);
            // Without ExifTool's answer the file may be half rewritten: it
            // is not kept.
            return tags_written != exiftool::write_outcome::unknown;
        };
    };
    bool saved = write_file_atomically(path, write(with_tags));
    // The pixels again, without the tags.
    if (!saved && pixels_written && tags_written == exiftool::write_outcome::unknown)
        saved = write_file_atomically(path, write(false));
    if (!saved) return false;
    if (!with_tags) return true;

    const bool tags_ok = tags_written == exiftool::write_outcome::written;
    if (!tags_ok) std::cerr << "Saved " << path << ", but writing its metadata failed." << std::endl;
    if (tags_result) *tags_result = tags_ok ? tag_write_result::written : tag_write_result::failed;
    return true;
}

#define KV_FILES(Impl)                                                                                          \
    template bool image_unified<Impl>::load(const QString&, bool, bool, bool);                                  \
    template bool image_unified<Impl>::save(const QString&, std::string, int, save_libraries, bool, bool, bool, \
                                            tag_write_result*) const;
KV_IMAGE_CONTAINERS(KV_FILES)
#undef KV_FILES

}  // namespace kv

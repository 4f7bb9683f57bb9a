// Writing kv::image_freeimage to image files.
#include "kv/image_freeimage.h"

#include "kv/atomic_file.h"
#include "kv/image_file_formats.h"
#include "kv/png_codec.h"

#include <QFile>

#include <FreeImage.h>

namespace kv {

namespace {

// FreeImage writes scan lines bottom-up; the image keeps them top-down. The
// bitmap is turned for the write and turned back whatever happens.
class turned_for_writing {
public:
    explicit turned_for_writing(FIBITMAP* bitmap) : bitmap_(bitmap), turned_(FreeImage_FlipVertical(bitmap)) {}
    ~turned_for_writing() {
        if (turned_) FreeImage_FlipVertical(bitmap_);
    }
    turned_for_writing(const turned_for_writing&) = delete;
    turned_for_writing& operator=(const turned_for_writing&) = delete;
    explicit operator bool() const { return turned_; }

private:
    FIBITMAP* bitmap_;
    bool turned_;
};

// A 24-bit copy, for what the format cannot take, owned by this object.
class bitmap_copy {
public:
    explicit bitmap_copy(FIBITMAP* copy) : copy_(copy) {}
    ~bitmap_copy() {
        if (copy_) FreeImage_Unload(copy_);
    }
    bitmap_copy(const bitmap_copy&) = delete;
    bitmap_copy& operator=(const bitmap_copy&) = delete;
    FIBITMAP* get() const { return copy_; }

private:
    FIBITMAP* copy_;
};

// Whether the format can store the bitmap as it is: by its bits per pixel
// for standard bitmaps, else by its pixel type (16-bit-per-channel R, G, B,
// A stays 16 bits in PNG and TIFF). JPEG stores no alpha.
bool written_as_it_is(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned bits = FreeImage_GetBPP(bitmap);
    if (type != FIT_BITMAP) return FreeImage_FIFSupportsExportType(format, type);
    if (!FreeImage_FIFSupportsExportBPP(format, int(bits))) return false;
    return !(format == FIF_JPEG && bits / 8 * 8 == 32 && FreeImage_GetColorType(bitmap) != FIC_CMYK);
}

}  // namespace

bool image_freeimage::save(const QString& path, int quality, save_libraries encoder) const {
    if (!bitmap) return false;
    return write_file_atomically(path,
                                 [&](const QString& temporary) { return write_file(temporary, quality, encoder); });
}

bool image_freeimage::write_file(const QString& path, int quality, save_libraries encoder) const {
    if (!bitmap) return false;

    if (encoder == save_libraries::png_codec && FreeImage_GetImageType(bitmap) == FIT_BITMAP &&
        FreeImage_GetBPP(bitmap) / 8 * 8 == 32) {
        png_codec::pixel_rows rows;
        rows.first_row = data_row(0);
        rows.stride = std::ptrdiff_t(bytes_per_line());
        rows.width = width();
        rows.height = height();
        rows.channels = 4;
        rows.blue_first = true;
        const png_codec::effort level = quality >= 50 ? png_codec::effort::fast : png_codec::effort::small;
        return png_codec::encode_to_file(path, rows, level);
    }

    const auto format = FREE_IMAGE_FORMAT(freeimage_save_format(path));
    const bitmap_copy copy(written_as_it_is(format, bitmap) ? nullptr : FreeImage_ConvertTo24Bits(bitmap));
    FIBITMAP* written = copy.get() ? copy.get() : bitmap;
    if (written != bitmap) {
        const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
        if (record && record->data && record->size)
            FreeImage_CreateICCProfile(written, record->data, long(record->size));
    } else if (!written_as_it_is(format, bitmap)) {
        return false;  // no 24-bit copy could be made
    }

    const turned_for_writing turned(written);
    if (!turned) return false;
    const int flags = freeimage_save_flags(format, quality);
    return FreeImage_Save(format, written, QFile::encodeName(path).constData(), flags) == TRUE;
}

bool image_freeimage::save(const QString& path, std::string, int quality, save_libraries encoder, int, int) const {
    return save(path, quality, encoder);
}

}  // namespace kv

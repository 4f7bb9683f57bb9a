/*
 * Builds a 4096 x 4096 image in which every 8-bit colour has its own pixel holding the graded
 * colour, and writes it to disk. The image comes from allocate_ox_filter_image and is then filled,
 * either by the single-threaded loop or by fill_ox_filter_image, which splits the rows into bands
 * across worker threads and can report progress. save_ox_filter_image then writes the image
 * through a temporary file.
 */
#include "ox_filter.h"

#include "kv/atomic_file.h"
#include "kv/image_threaded_process.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// 4096 * 4096 = 16,777,216 = 256^3, so each 8-bit colour has exactly one pixel.
constexpr int ox_side = 4096;
}

void fill_ox_filter_loop(const lut16& lut, QImage& image) {
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const int index = r * 65536 + g * 256 + b;
                // For example, (1, 2, 3) has index 66051, which lands in row 16, column 515.
                reinterpret_cast<uint32_t*>(image.scanLine(index / ox_side))[index % ox_side] =
                    ox_filter_pixel(lut, r, g, b);
            }
}

void fill_ox_filter_rows(const lut16& lut, QImage& image, int first_row, int end_row) {
    for (int y = first_row; y < end_row; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // A row holds 4096 colours, which is 16 greens of 256 blues each, so each red spans 16
        // rows; row 16, column 515 gives r = 1, g = 2, b = 3, as in the loop.
        const int r = y / 16;
        const int g_base = (y % 16) * 16;
        for (int x = 0; x < ox_side; ++x) row[x] = ox_filter_pixel(lut, r, g_base + x / 256, x % 256);
    }
}

kv::image_unified<kv::image_crossbreed> allocate_ox_filter_image() {
    return kv::image_unified<kv::image_crossbreed>(ox_side, ox_side, false);
}

void fill_ox_filter_image(const lut16& lut, kv::image_unified<kv::image_crossbreed>& image,
                          std::atomic<int>* rows_done) {
    // A failed allocation leaves nothing to fill, and rows_done is not touched.
    if (image.image.isNull()) return;
    const int64_t pitch = image.image.bytes_per_line();
    kv::image_threaded_process<kv::image_crossbreed>(
        image, [&lut, rows_done, pitch](kv::image_unified<kv::image_crossbreed>& target,
                                        kv::unified_pixel_iterator<kv::image_crossbreed> begin,
                                        kv::unified_pixel_iterator<kv::image_crossbreed> end, std::size_t) {
            const int first = begin.y();
            // The row past the band is the end's byte offset from the image start, counted in
            // rows.
            const int last = int((end.current - begin.first) / pitch);
            // Row by row, so that the progress moves while a band runs.
            for (int y = first; y < last; ++y) {
                fill_ox_filter_rows(lut, target.image, y, y + 1);
                // The counter is only read for progress, so relaxed ordering is enough.
                if (rows_done) rows_done->fetch_add(1, std::memory_order_relaxed);
            }
        });
}

bool save_ox_filter_image(const kv::image_unified<kv::image_crossbreed>& image, const QString& path) {
    const QImage& pixels = image.image;
    if (pixels.isNull()) return false;
    // The lambda's result tells write_file_atomically whether the temporary file was written.
    return kv::write_file_atomically(path, [&pixels](const QString& temporary) { return pixels.save(temporary); });
}

bool write_ox_filter_png(const lut16& lut, const QString& path) {
    auto image = allocate_ox_filter_image();
    if (image.image.isNull()) return false;
    fill_ox_filter_image(lut, image);
    return save_ox_filter_image(image, path);
}

QString ox_filter_proposed_path(const QString& filters_location) {
    QString folder = filters_location;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return folder + QStringLiteral("/filter.png");
}

/*
 * Converts between host worlds and PNG files through libpng. write_png packs a world into
 * big-endian RGBA rows and hands them to write_rows. read_png reads 8-bit files with libpng's
 * simplified API and sends 16-bit files to read_png16, which reads raw rows through read_rows16 so
 * that no precision is lost. A 16-bit world holds 0..32768 per channel, mapped to the file's
 * 0..65535 and back, so a file written here reads back to the same values. On reading, any side
 * longer than 16384 is refused before pixel memory is allocated.
 */
#include "fxhost_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace fxhost {

namespace {

// Rows of big-endian samples R, G, B, A at 8 or 16 bits.
bool write_rows(std::FILE* f, int width, int height, int bits, const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    // Always written as RGB plus alpha, not interlaced; bits is 8 or 16, the depth of the samples
    // that write_png packed.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bits, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_write_image takes non-const row pointers, so the cast is needed; the rows are only read.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A 16-bit file's samples as they stand, widened to R, G, B, A at 16 bits
// (grey to three channels, a missing alpha opaque), big-endian, row after
// row. The buffers are the caller's: libpng leaves by longjmp on a damaged
// file, past this function's own objects.
struct rows16 {
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
};

// The caller says that a file cannot be read; libpng need not say why.
void quiet_error(png_structp png, png_const_charp) {
    // A libpng error handler must not return, so this jumps back to the setjmp in read_rows16,
    // which frees the structs and reports failure.
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

bool read_rows16(std::FILE* f, rows16& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    // Size and depth are checked before any transform or allocation; only 16-bit files come this
    // way, because read_png sends 8-bit files elsewhere.
    if (out.width == 0 || out.height == 0 || out.width > 16384 || out.height > 16384 ||
        png_get_bit_depth(png, info) != 16) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int type = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS);
    // tRNS is turned into alpha first, so the filler below is added only when the file has neither
    // an alpha channel nor tRNS.
    if (transparency) png_set_tRNS_to_alpha(png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    // Lets png_read_image return whole de-interlaced rows from an interlaced file.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t row_bytes = size_t(out.width) * 8;
    // After the transforms, each row must be four 16-bit samples per pixel, e.g. width 100 gives
    // 800 bytes; any other layout is refused, because the buffers below are sized for exactly
    // that.
    if (png_get_rowbytes(png, info) != row_bytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out.pixels.resize(row_bytes * out.height);
    out.rows.resize(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) out.rows[y] = &out.pixels[row_bytes * y];
    png_read_image(png, out.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A 16-bit file's samples as they stand. A 16-bit world keeps their depth:
// 0..65535 onto the host's 0..32768, the inverse of write_png's scaling, so
// a file that write_png wrote comes back exactly. An 8-bit world takes them
// reduced to 8 bits.
std::unique_ptr<world> read_png16(const std::string& path, AEGP_WorldType type) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    rows16 file;
    const bool read = read_rows16(f, file);
    std::fclose(f);
    if (!read) return nullptr;
    auto w = std::make_unique<world>(type, int(file.width), int(file.height));
    // Maps 0..65535 onto 0..32768 with rounding: 65535 gives 32768, 32768 gives 16384 (16384.25
    // rounded), 0 gives 0.
    auto c16 = [](const uint8_t* s) { return uint16_t(std::lround((s[0] << 8 | s[1]) * 32768.0 / 65535.0)); };
    // Rounds to the nearest 8-bit value: 65535 gives (65535+128)/257 = 255, and 32896 gives
    // 33024/257 = 128.
    auto c8 = [](const uint8_t* s) { return uint8_t(((s[0] << 8 | s[1]) + 128) / 257); };
    for (int y = 0; y < w->height(); ++y)
        for (int x = 0; x < w->width(); ++x) {
            // Each pixel is 8 bytes, with R, G, B and A at offsets 0, 2, 4 and 6. The pixel
            // structs take alpha first, so the A sample leads each initializer.
            const uint8_t* s = &file.pixels[(size_t(y) * file.width + size_t(x)) * 8];
            if (type == AEGP_WorldType_16)
                w->px16(x, y) = PF_Pixel16{c16(s + 6), c16(s), c16(s + 2), c16(s + 4)};
            else
                w->px8(x, y) = PF_Pixel8{c8(s + 6), c8(s), c8(s + 2), c8(s + 4)};
        }
    return w;
}

}  // namespace

bool write_png(const world& w, const std::string& path) {
    // Only 8- and 16-bit worlds can be written; any other type returns false before a file is
    // opened.
    if (w.type() != AEGP_WorldType_8 && w.type() != AEGP_WorldType_16) return false;
    const bool deep = w.type() == AEGP_WorldType_16;
    const size_t row_bytes = size_t(w.width()) * (deep ? 8 : 4);
    std::vector<uint8_t> bytes(row_bytes * size_t(w.height()));
    std::vector<png_bytep> rows;
    for (int y = 0; y < w.height(); ++y) {
        uint8_t* o = &bytes[row_bytes * size_t(y)];
        rows.push_back(o);
        for (int x = 0; x < w.width(); ++x) {
            if (deep) {
                const PF_Pixel16& p = reinterpret_cast<const PF_Pixel16*>(w.row(y))[x];
                for (uint16_t c : {p.red, p.green, p.blue, p.alpha}) {
                    // Samples above 32768 are clamped, then scaled to 0..65535: 32768 gives 65535,
                    // and 16384 gives 32767.5, rounded to 32768, which c16 maps back to 16384. The
                    // high byte is written first, as PNG requires.
                    const auto v = uint16_t(std::lround(std::min<double>(c, 32768) * 65535.0 / 32768.0));
                    *o++ = uint8_t(v >> 8);
                    *o++ = uint8_t(v & 255);
                }
            } else {
                const PF_Pixel8& p = reinterpret_cast<const PF_Pixel8*>(w.row(y))[x];
                for (uint8_t c : {p.red, p.green, p.blue, p.alpha}) *o++ = c;
            }
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = write_rows(f, w.width(), w.height(), deep ? 16 : 8, rows);
    // The result of fclose counts as well, so a failed final flush also makes the write fail.
    return std::fclose(f) == 0 && ok;
}

std::unique_ptr<world> read_png(const std::string& path, AEGP_WorldType type) {
    if (type != AEGP_WorldType_8 && type != AEGP_WorldType_16) return nullptr;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return nullptr;
    // A 16-bit file is dropped here and read again by path with read_png16, so its samples keep
    // all 16 bits.
    if (img.format & PNG_FORMAT_FLAG_LINEAR) {  // a 16-bit file
        png_image_free(&img);
        return read_png16(path, type);
    }
    // Asks libpng to convert grey, palette and alpha-less files to 8-bit RGBA while it reads.
    img.format = PNG_FORMAT_RGBA;
    if (img.width > 16384 || img.height > 16384) {
        png_image_free(&img);
        return nullptr;
    }
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return nullptr;
    auto w = std::make_unique<world>(type, int(img.width), int(img.height));
    for (int y = 0; y < w->height(); ++y)
        for (int x = 0; x < w->width(); ++x) {
            const uint8_t* s = &px[(size_t(y) * img.width + size_t(x)) * 4];
            if (type == AEGP_WorldType_16) {
                // Widens 0..255 onto 0..32768: 255 gives 32768, and 128 gives 16448 (16448.25
                // rounded).
                auto c = [](uint8_t v) { return uint16_t(std::lround(v * 32768.0 / 255.0)); };
                w->px16(x, y) = PF_Pixel16{c(s[3]), c(s[0]), c(s[1]), c(s[2])};
            } else {
                w->px8(x, y) = PF_Pixel8{s[3], s[0], s[1], s[2]};
            }
        }
    return w;
}

}  // namespace fxhost

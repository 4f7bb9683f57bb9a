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
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bits, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const world& w, const std::string& path) {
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
    return std::fclose(f) == 0 && ok;
}

std::unique_ptr<world> read_png(const std::string& path, AEGP_WorldType type) {
    if (type != AEGP_WorldType_8 && type != AEGP_WorldType_16) return nullptr;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return nullptr;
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
                auto c = [](uint8_t v) { return uint16_t(std::lround(v * 32768.0 / 255.0)); };
                w->px16(x, y) = PF_Pixel16{c(s[3]), c(s[0]), c(s[1]), c(s[2])};
            } else {
                w->px8(x, y) = PF_Pixel8{s[3], s[0], s[1], s[2]};
            }
        }
    return w;
}

}  // namespace fxhost

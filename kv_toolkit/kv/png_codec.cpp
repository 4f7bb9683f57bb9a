#include "kv/png_codec.h"

#include <QFile>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

namespace kv {
namespace png_codec {

namespace {

// Where the encoded bytes go: a vector or an open file.
struct byte_sink {
    std::vector<unsigned char>* memory = nullptr;
    std::FILE* file = nullptr;
};

// libpng's callbacks are left by longjmp (its error routine), so nothing
// with a destructor may be alive in them when png_error runs.
void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<byte_sink*>(png_get_io_ptr(png));
    bool written = true;
    if (sink->memory) {
        try {
            sink->memory->insert(sink->memory->end(), data, data + length);
        } catch (const std::bad_alloc&) {
            written = false;
        }
    } else {
        written = std::fwrite(data, 1, length, sink->file) == length;
    }
    if (!written) png_error(png, "write failed");
}

void flush_bytes(png_structp) {}

// Failures are reported through the result alone.
[[noreturn]] void on_error(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void on_warning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, which libpng may leave by longjmp.
bool encode(const pixel_rows& pixels, effort level, byte_sink& sink) {
    if (!can_encode(pixels)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &on_error, &on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, &write_bytes, &flush_bytes);
    png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8,
                 pixels.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fast setting: one cheap filter and zlib's quickest level; the
    // small one lets libpng choose a filter per row and compresses hardest.
    if (level == effort::fast) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 1);
    } else {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, 9);
    }
    png_write_info(png, info);
    if (pixels.blue_first) png_set_bgr(png);
    for (int y = 0; y < pixels.height; ++y) png_write_row(png, pixels.first_row + pixels.stride * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct byte_source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<byte_source*>(png_get_io_ptr(png));
    if (length > source->size - source->position) png_error(png, "stream cut short");
    std::copy(source->data + source->position, source->data + source->position + length, data);
    source->position += length;
}

// As encode: plain data only in this frame.
bool read_icc_profile(byte_source& source, std::vector<unsigned char>& profile) {
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &on_error, &on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, &read_bytes);
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    bool found = false;
    if (png_get_iCCP(png, info, &name, &compression, &data, &length) && data && length > 0) {
        try {
            profile.assign(data, data + length);
            found = true;
        } catch (const std::bad_alloc&) {
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return found;
}

}  // namespace

std::vector<unsigned char> embedded_icc_profile(const void* stream, std::size_t size) {
    std::vector<unsigned char> profile;
    byte_source source;
    source.data = static_cast<const unsigned char*>(stream);
    source.size = stream ? size : 0;
    if (!read_icc_profile(source, profile)) profile.clear();
    return profile;
}

bool can_encode(const pixel_rows& pixels) {
    if (!pixels.first_row || (pixels.channels != 3 && pixels.channels != 4)) return false;
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > max_side || pixels.height > max_side) return false;
    if (int64_t(pixels.width) * pixels.height >= (int64_t(1) << 32)) return false;
    return pixels.stride >= std::ptrdiff_t(pixels.width) * pixels.channels;
}

bool encode_to_memory(const pixel_rows& pixels, effort level, std::vector<unsigned char>& out) {
    out.clear();
    byte_sink sink;
    sink.memory = &out;
    if (encode(pixels, level, sink)) return true;
    out.clear();
    return false;
}

bool encode_to_file(const QString& path, const pixel_rows& pixels, effort level) {
    if (!can_encode(pixels)) return false;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    byte_sink sink;
    sink.file = file;
    const bool encoded = encode(pixels, level, sink);
    const bool closed = std::fclose(file) == 0;
    return encoded && closed;
}

}  // namespace png_codec
}  // namespace kv

#include "kv/png_codec.h"

#include <QFile>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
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
[[noreturn]] void on_error(png_structp png, png_const_charp) {
    longjmp(png_jmpbuf(png), 1);
}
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
    const int colour_type = pixels.channels == 4   ? PNG_COLOR_TYPE_RGB_ALPHA
                            : pixels.channels == 3 ? PNG_COLOR_TYPE_RGB
                                                   : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fast setting: one cheap filter (Up) and zlib's run-length strategy,
    // which on filtered photographs is quicker than its quickest level and
    // about as small as its default; the small one lets libpng choose a
    // filter per row and compresses hardest.
    if (level == effort::fast) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_strategy(png, Z_RLE);
    } else {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, 9);
    }
    png_write_info(png, info);
    if (pixels.blue_first && pixels.channels > 1) png_set_bgr(png);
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

// A read struct and its info for the stream, false when the bytes do not
// start as a PNG stream or libpng has no memory; the limits are the kit's,
// not libpng's smaller defaults. The callers set their own jump buffer.
bool open_reader(byte_source& source, png_structp& png, png_infop& info) {
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) return false;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &on_error, &on_warning);
    if (!png) return false;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, png_uint_32(max_side), png_uint_32(max_side));
    png_set_read_fn(png, &source, &read_bytes);
    return true;
}

// As encode: plain data only in this frame.
bool read_icc_profile(byte_source& source, std::vector<unsigned char>& profile) {
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!open_reader(source, png, info)) return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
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

// Deflate turns one compressed byte into at most about 1032 bytes; a header
// that claims more pixel data than that from the whole stream is a lie, and
// believing it would allocate up to 64 GiB for a few bytes of input.
constexpr uint64_t deflate_max_ratio = 1032;

bool plausible(png_structp png, png_infop info, uint64_t stream_size) {
    const uint64_t width = png_get_image_width(png, info);
    const uint64_t height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > uint64_t(max_side) || height > uint64_t(max_side)) return false;
    if (width * height >= (uint64_t(1) << 32)) return false;
    // The filtered rows of the plain layout; an interlaced image has at
    // least as many bytes.
    const uint64_t bits = uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    const uint64_t raw = height * (1 + (width * bits + 7) / 8);
    return raw / deflate_max_ratio <= stream_size;
}

stream_info info_of(png_structp png, png_infop info) {
    stream_info result;
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    const bool colour = (colour_type & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    result.channels = (colour ? 3 : 1) + (alpha ? 1 : 0);
    return result;
}

// As encode: plain data only in this frame. With first_row null only the
// header is read.
bool read_stream(byte_source& source, int desired_channels, bool blue_first, stream_info& header,
                 unsigned char* first_row, std::ptrdiff_t stride) {
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!open_reader(source, png, info)) return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_info(png, info);
    if (!plausible(png, info, source.size)) png_error(png, "implausible header");
    const stream_info found = info_of(png, info);
    if (!first_row) {
        header = found;
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    if (found.width != header.width || found.height != header.height || !can_decode(found, desired_channels))
        png_error(png, "unexpected header");

    const bool colour = found.channels >= 3;
    const bool alpha = found.channels == 2 || found.channels == 4;
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_scale_16(png);
    if (desired_channels >= 3 && !colour) png_set_gray_to_rgb(png);
    if (desired_channels == 4) {
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        else if (!alpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    } else if (alpha) {
        png_set_strip_alpha(png);
    }
    if (blue_first && desired_channels >= 3) png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != desired_channels ||
        png_get_rowbytes(png, info) != std::size_t(found.width) * std::size_t(desired_channels))
        png_error(png, "unexpected pixel layout");
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < found.height; ++y) png_read_row(png, first_row + stride * std::ptrdiff_t(y), nullptr);
    header = found;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

byte_source source_of(const void* stream, uint64_t size) {
    byte_source source;
    source.data = static_cast<const unsigned char*>(stream);
    source.size = stream && size <= SIZE_MAX ? std::size_t(size) : 0;
    return source;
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
    if (!pixels.first_row || (pixels.channels != 1 && pixels.channels != 3 && pixels.channels != 4)) return false;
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

bool read_stream_info(const void* stream, uint64_t size, stream_info& info) {
    byte_source source = source_of(stream, size);
    stream_info header;
    if (!read_stream(source, 0, false, header, nullptr, 0)) return false;
    info = header;
    return true;
}

bool can_decode(const stream_info& info, int desired_channels) {
    if (desired_channels == 1) return info.channels == 1 || info.channels == 2;
    return desired_channels == 3 || desired_channels == 4;
}

bool decode_memory_into(const void* stream, uint64_t size, int desired_channels, bool blue_first,
                        const stream_info& expected, unsigned char* first_row, std::ptrdiff_t stride) {
    if (!first_row || stride < std::ptrdiff_t(expected.width) * desired_channels) return false;
    byte_source source = source_of(stream, size);
    stream_info header = expected;
    return read_stream(source, desired_channels, blue_first, header, first_row, stride);
}

bool decode_memory(const void* stream, uint64_t size, int desired_channels, bool blue_first, decoded_image& out) {
    out = decoded_image();
    stream_info info;
    if (!read_stream_info(stream, size, info) || !can_decode(info, desired_channels)) return false;
    const std::size_t row = std::size_t(info.width) * std::size_t(desired_channels);
    out.pixels.resize(row * info.height);
    if (!decode_memory_into(stream, size, desired_channels, blue_first, info, out.pixels.data(), std::ptrdiff_t(row))) {
        out = decoded_image();
        return false;
    }
    out.info = info;
    return true;
}

}  // namespace png_codec
}  // namespace kv

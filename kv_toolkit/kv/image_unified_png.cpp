// In-memory PNG streams of kv::image_unified: every container to a stream
// of true R, G, B (, A) or grey samples and back. Blue-first containers are
// reordered on the way in and out, so any PNG reader shows the streams right.
#include "kv/image_unified.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/out_of_memory.h"
#include "kv/png_codec.h"

#include <cstdint>
#include <iostream>
#include <utility>
#include <vector>

namespace kv {

namespace {

using png_codec::pixel_rows;
using png_codec::stream_info;

// The stream of the rows, or an empty buffer when the encoder fails (the
// size of the pixels is reckoned in 64 bits by the codec's own checks).
memory_plain<char> encoded(const pixel_rows& rows) {
    std::vector<unsigned char> out;
    if (!png_codec::encode_to_memory(rows, png_codec::effort::fast, out) || out.empty()) return {};
    return memory_plain<char>(reinterpret_cast<const char*>(out.data()), out.size());
}

pixel_rows rows_of(const unsigned char* first_row, std::ptrdiff_t stride, int width, int height, int channels,
                   bool blue_first) {
    pixel_rows rows;
    rows.first_row = first_row;
    rows.stride = stride;
    rows.width = width;
    rows.height = height;
    rows.channels = channels;
    rows.blue_first = blue_first;
    return rows;
}

template <int N>
memory_plain<char> encode_pixels(const image_simple<N, unsigned char>& image) {
    if (image.width() <= 0 || image.height() <= 0) return {};
    return encoded(rows_of(image.data(), image.bytes_per_line(), image.width(), image.height(), N, N == 4));
}

memory_plain<char> encode_pixels(const image_crossbreed& image) {
    if (image.width() <= 0 || image.height() <= 0) return {};
    const int bpp_ = image.depth() / 8;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(bpp_==4);
    // clang-format on
    return encoded(rows_of(image.constBits(), image.bytesPerLine(), image.width(), image.height(), 4, true));
}

memory_plain<char> encode_pixels(const image_freeimage& image) {
    const int channels = image.png_stream_channels();
    if (channels == 0 || image.width() <= 0 || image.height() <= 0) return {};
    return encoded(
        rows_of(image.data_row(0), image.bytes_per_line(), image.width(), image.height(), channels, channels > 1));
}

// The header of a stream that decodes into pixels of the desired channels.
bool decodable(const memory_plain<char>& stream, int desired_channels, stream_info& info) {
    if (!stream.data() || stream.size() == 0) return false;
    return png_codec::read_stream_info(stream.data(), stream.size(), info) &&
           png_codec::can_decode(info, desired_channels);
}

bool decode_rows(const memory_plain<char>& stream, int desired_channels, bool blue_first, const stream_info& info,
                 unsigned char* first_row, std::ptrdiff_t stride) {
    return png_codec::decode_memory_into(stream.data(), stream.size(), desired_channels, blue_first, info, first_row,
                                         stride);
}

void print_header(const stream_info& info) {
    std::cout << "w"
              << ": " << info.width << " "
              << "h"
              << ": " << info.height << " "
              << "channels"
              << ": " << info.channels << " " << std::endl;
}

// Each decoder fills a new container and takes it over only when the whole
// stream was read, so a broken stream leaves the image as it was.

template <int N>
bool decode_pixels(image_simple<N, unsigned char>& image, const memory_plain<char>& stream) {
    stream_info info;
    if (!decodable(stream, N, info)) return false;
    image_simple<N, unsigned char> fresh(int(info.width), int(info.height));
    if (!decode_rows(stream, N, N == 4, info, fresh.data(), fresh.bytes_per_line())) return false;
    print_header(info);
    image = std::move(fresh);
    return true;
}

bool decode_pixels(image_crossbreed& image, const memory_plain<char>& stream) {
    stream_info info;
    if (!decodable(stream, 4, info)) return false;
    QImage fresh(int(info.width), int(info.height), QImage::Format_ARGB32);
    if (fresh.isNull()) {
        show_out_of_memory_message(int(info.width), int(info.height));
        return false;
    }
    if (!decode_rows(stream, 4, true, info, fresh.bits(), fresh.bytesPerLine())) return false;
    print_header(info);
    image = fresh;
    return true;
}

bool decode_pixels(image_freeimage& image, const memory_plain<char>& stream) {
    // 8- and 24-bit bitmaps keep their depth; everything else becomes 32-bit.
    const int own = image.png_stream_channels();
    const int channels = own == 1 || own == 3 ? own : 4;
    stream_info info;
    if (!decodable(stream, channels, info)) return false;
    image_freeimage fresh = image_freeimage::standard_bitmap(int(info.width), int(info.height), channels);
    if (!fresh) return false;
    if (!decode_rows(stream, channels, channels > 1, info, fresh.data_row(0), fresh.bytes_per_line())) return false;
    print_header(info);
    image = std::move(fresh);
    return true;
}

}  // namespace

template <typename Impl>
memory_plain<char> image_unified<Impl>::save_to_memory_fpng() const {
    return encode_pixels(image);
}

template <typename Impl>
bool image_unified<Impl>::load_from_memory_fpng(const memory_plain<char>& stream) {
    return decode_pixels(image, stream);
}

#define KV_PNG_MEMORY(Impl)                                                       \
    template memory_plain<char> image_unified<Impl>::save_to_memory_fpng() const; \
    template bool image_unified<Impl>::load_from_memory_fpng(const memory_plain<char>&);
KV_IMAGE_CONTAINERS(KV_PNG_MEMORY)
#undef KV_PNG_MEMORY

}  // namespace kv

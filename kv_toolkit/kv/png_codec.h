#pragma once
// The toolkit's own PNG codec over libpng: 8-bit grey, RGB and RGBA images
// to a PNG stream in memory or to a file and back from memory, and the ICC
// profile of a stream. The
// image file writer uses the encoder for 32-bit images when the caller
// chooses it over FreeImage; the in-memory form is what the image operations
// exchange. The image file loader takes PNG profiles from here: FreeImage
// writes them but does not read them back.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {
namespace png_codec {

// The largest width and height; width x height must also stay below 2^32.
constexpr int64_t max_side = int64_t(1) << 24;

// The fast setting (the default) or the one that compresses better.
enum class effort { fast, small };

// The pixels handed to the encoder: `height` rows from the top, `stride`
// bytes apart, each holding `width` pixels of `channels` bytes (1: grey;
// 3: R, G, B; 4: R, G, B, A). With blue_first the pixels hold B, G, R (, A)
// and are written as R, G, B (, A).
struct pixel_rows {
    const unsigned char* first_row = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    int channels = 4;
    bool blue_first = false;
};

// Within the limits above, 1, 3 or 4 channels, rows at least as long as
// their pixels.
bool can_encode(const pixel_rows& pixels);

// Replaces out by the PNG stream; false (out empty) when the pixels cannot
// be encoded or memory runs out.
bool encode_to_memory(const pixel_rows& pixels, effort level, std::vector<unsigned char>& out);

// Writes the PNG stream to the file, replacing it. False when the pixels
// cannot be encoded or the file cannot be written completely; what was
// written then stays, so callers that keep the file write it through
// kv::write_file_atomically.
bool encode_to_file(const QString& path, const pixel_rows& pixels, effort level);

// The ICC profile of a PNG stream's iCCP chunk (uncompressed); empty when
// the stream has none or is no PNG stream that libpng reads.
std::vector<unsigned char> embedded_icc_profile(const void* stream, std::size_t size);

// What the header of a PNG stream says.
struct stream_info {
    uint32_t width = 0;
    uint32_t height = 0;
    // The stream's own channels, as its pixels expand: 1 grey, 2 grey and
    // alpha, 3 colour, 4 colour and alpha (a palette counts as colour, a
    // transparency chunk as alpha).
    int channels = 0;
};

// Reads the header of a stream of `size` bytes. False when the bytes are no
// PNG stream that libpng reads up to its image data, when the image is
// beyond the limits above, or when the header claims more pixel data than
// deflate can carry in a stream of this size (about 1032 bytes per
// compressed byte): nothing is allocated for such a stream.
bool read_stream_info(const void* stream, uint64_t size, stream_info& info);

// Whether a stream of that header decodes into pixels of the desired
// channels: 3 and 4 take every stream, 1 takes grey streams only.
bool can_decode(const stream_info& info, int desired_channels);

// Decodes every valid stream (palette, grey, grey with alpha, 16-bit,
// transparency chunks, interlaced) into 8-bit pixels of the desired
// channels, rows from the top: 16-bit samples scaled to 8, grey spread to
// R, G, B, alpha added as 255 or dropped as needed. With blue_first the
// pixels come as B, G, R (, A). The rows must hold the width and height
// that read_stream_info gave for the same bytes; info receives the header.
// False (rows in an undefined state) when the stream cannot be read or its
// header differs from expected.
bool decode_memory_into(const void* stream, uint64_t size, int desired_channels, bool blue_first,
                        const stream_info& expected, unsigned char* first_row, std::ptrdiff_t stride);

struct decoded_image {
    stream_info info;
    // info.width x info.height pixels of the desired channels, without gaps.
    std::vector<unsigned char> pixels;
};

// read_stream_info, can_decode and decode_memory_into in one, into a vector.
// False (out empty) when the stream cannot be decoded.
bool decode_memory(const void* stream, uint64_t size, int desired_channels, bool blue_first, decoded_image& out);

}  // namespace png_codec
}  // namespace kv

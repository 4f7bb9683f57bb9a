#pragma once
// The toolkit's own PNG codec over libpng: 8-bit RGB and RGBA images to a
// PNG stream in memory or to a file, and the ICC profile of a stream. The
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
// bytes apart, each holding `width` pixels of `channels` bytes (3: R, G, B;
// 4: R, G, B, A). With blue_first the pixels hold B, G, R (, A) and are
// written as R, G, B (, A).
struct pixel_rows {
    const unsigned char* first_row = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    int channels = 4;
    bool blue_first = false;
};

// Within the limits above, 3 or 4 channels, rows at least as long as their
// pixels.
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

}  // namespace png_codec
}  // namespace kv

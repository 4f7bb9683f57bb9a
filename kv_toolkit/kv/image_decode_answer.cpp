/*
 * Turns a FreeImage bitmap into the answer's bytes and back. write_answer reads the bitmap's
 * properties into the header and builds the palette, transparency table, ICC profile and tag
 * records in a byte vector first, because the header's tag count, tag size and pixel offset depend
 * on them. It then writes the header, that body and the pixel rows from offset 0 of the
 * descriptor. read_answer_into walks the same order with a bounds-checked reader and checks every
 * header field against FreeImage's rules before it allocates anything. It then fills palette,
 * transparency, resolution, profile and tags, and either copies the pixels or leaves them in
 * place. Both sides use metadata_models, so only those models travel.
 */
#include "kv/image_decode_answer.h"

#include "kv/image_decode_memory.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

// Exported by FreeImage but missing from its public header (FreeImage's
// plug-in interface); the RAW loader declares it the same way.
extern "C" FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                            int height, int bpp, unsigned red_mask, unsigned green_mask,
                                                            unsigned blue_mask);

namespace kv::image_decode {

namespace {

// The metadata models that cross: the writer sends only these, and the reader rejects a tag of any
// other model.
constexpr int metadata_models[] = {FIMD_COMMENTS,       FIMD_EXIF_MAIN,    FIMD_EXIF_EXIF, FIMD_EXIF_GPS,
                                   FIMD_EXIF_MAKERNOTE, FIMD_EXIF_INTEROP, FIMD_IPTC,      FIMD_XMP,
                                   FIMD_GEOTIFF,        FIMD_ANIMATION,    FIMD_CUSTOM,    FIMD_EXIF_RAW};

// Bytes per value of each tag type, as FreeImage counts them; 0 for none.
uint32_t tag_type_width(uint32_t type) {
    // Lets the reader check a tag's value length against its count. For example, FIDT_RATIONAL
    // with count 3 must have length 24. An unknown type gives 0, so such a tag is accepted only
    // with no value bytes.
    switch (type) {
        case FIDT_BYTE:
        case FIDT_ASCII:
        case FIDT_SBYTE:
        case FIDT_UNDEFINED:
            return 1;
        case FIDT_SHORT:
        case FIDT_SSHORT:
            return 2;
        case FIDT_LONG:
        case FIDT_SLONG:
        case FIDT_FLOAT:
        case FIDT_IFD:
        case FIDT_PALETTE:
            return 4;
        case FIDT_RATIONAL:
        case FIDT_SRATIONAL:
        case FIDT_DOUBLE:
        case FIDT_LONG8:
        case FIDT_SLONG8:
        case FIDT_IFD8:
            return 8;
        default:
            return 0;
    }
}

// The pixel types and depths FreeImage can allocate.
bool valid_type_depth(uint32_t type, uint32_t bits) {
    // The reader refuses any other pair. Together with the width, this fixes the pitch the answer
    // must declare; for example, FIT_RGB16 is accepted only at 48 bits.
    switch (type) {
        case FIT_BITMAP:
            return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case FIT_UINT16:
        case FIT_INT16:
            return bits == 16;
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_FLOAT:
            return bits == 32;
        case FIT_DOUBLE:
        case FIT_RGBA16:
            return bits == 64;
        case FIT_RGB16:
            return bits == 48;
        case FIT_RGBF:
            return bits == 96;
        case FIT_COMPLEX:
        case FIT_RGBAF:
            return bits == 128;
        default:
            return false;
    }
}

// Copies raw bytes in native order; the layout relies on helper and program sharing one build.
void append(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Reads forward through the answer; every take is checked against what is
// left, so a lying length ends the read instead of reaching past the map.
class reader {
public:
    reader(const unsigned char* data, uint64_t size) : data_(data), size_(size) {}
    // Compares n with what remains instead of computing position plus n, so a huge n cannot wrap
    // around. On failure the position is unchanged. A take of 0 bytes returns the current position
    // even at the end, so empty sections still pass the null checks.
    const unsigned char* take(uint64_t n) {
        if (n > size_ - position_) return nullptr;
        const unsigned char* at = data_ + position_;
        position_ += n;
        return at;
    }
    uint64_t position() const { return position_; }

private:
    const unsigned char* data_;
    uint64_t size_;
    uint64_t position_ = 0;
};

// Frees a half-built bitmap on every early return of the reader; release() hands it over on
// success.
struct bitmap_deleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using bitmap_ptr = std::unique_ptr<FIBITMAP, bitmap_deleter>;

}  // namespace

bool write_answer(int fd, FIBITMAP* bitmap) {
    if (!bitmap) return false;
    answer_header header{};
    std::memcpy(header.magic, answer_magic, sizeof answer_magic);
    header.type = uint32_t(FreeImage_GetImageType(bitmap));
    header.width = FreeImage_GetWidth(bitmap);
    header.height = FreeImage_GetHeight(bitmap);
    header.bits_per_pixel = FreeImage_GetBPP(bitmap);
    header.pitch = FreeImage_GetPitch(bitmap);
    header.red_mask = FreeImage_GetRedMask(bitmap);
    header.green_mask = FreeImage_GetGreenMask(bitmap);
    header.blue_mask = FreeImage_GetBlueMask(bitmap);
    header.has_pixels = FreeImage_HasPixels(bitmap) ? 1 : 0;
    // Only a bitmap that has a palette reports its colour count; any other bitmap sends 0.
    header.palette_count = FreeImage_GetPalette(bitmap) ? FreeImage_GetColorsUsed(bitmap) : 0;
    header.transparency_count = FreeImage_GetTransparencyCount(bitmap);
    header.dots_per_meter_x = FreeImage_GetDotsPerMeterX(bitmap);
    header.dots_per_meter_y = FreeImage_GetDotsPerMeterY(bitmap);

    std::vector<unsigned char> body;
    // Palette bytes are count times 4 (one RGBQUAD each), for example 1024 for 256 colours.
    if (header.palette_count) append(body, FreeImage_GetPalette(bitmap), header.palette_count * sizeof(RGBQUAD));
    if (header.transparency_count) append(body, FreeImage_GetTransparencyTable(bitmap), header.transparency_count);

    const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap);
    // A profile with no data or size 0 is sent as none, so icc_size stays 0.
    if (profile && profile->data && profile->size > 0) {
        header.icc_size = profile->size;
        append(body, profile->data, profile->size);
    }

    // Marks where the tag records start, so that tags_size counts only them.
    const std::size_t tags_start = body.size();
    for (const int model : metadata_models) {
        // FreeImage reads past an empty model's tag list: ask for the count first.
        if (FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), bitmap) == 0) continue;
        FITAG* tag = nullptr;
        FIMETADATA* search = FreeImage_FindFirstMetadata(FREE_IMAGE_MDMODEL(model), bitmap, &tag);
        if (!search) continue;
        // The first tag comes from FindFirstMetadata, hence the do-while. Each record is a
        // tag_header followed by key, description and value bytes, with no terminators.
        do {
            const char* key = FreeImage_GetTagKey(tag);
            const char* description = FreeImage_GetTagDescription(tag);
            tag_header t{};
            t.model = model;
            t.id = FreeImage_GetTagID(tag);
            t.type = uint32_t(FreeImage_GetTagType(tag));
            t.count = FreeImage_GetTagCount(tag);
            t.length = FreeImage_GetTagLength(tag);
            t.key_size = key ? uint32_t(std::strlen(key)) : 0;
            t.description_size = description ? uint32_t(std::strlen(description)) : 0;
            const void* value = FreeImage_GetTagValue(tag);
            // A tag without a value goes out with length 0, so no value bytes follow its header.
            if (!value) t.length = 0;
            append(body, &t, sizeof t);
            if (t.key_size) append(body, key, t.key_size);
            if (t.description_size) append(body, description, t.description_size);
            if (t.length) append(body, value, t.length);
            ++header.tag_count;
        } while (FreeImage_FindNextMetadata(search, &tag));
        FreeImage_FindCloseMetadata(search);
    }
    header.tags_size = body.size() - tags_start;

    const uint64_t before_pixels = sizeof header + body.size();
    // Rounds up to a multiple of 64: 1000 bytes before the pixels gives offset 1024, and 1024
    // stays 1024.
    header.pixels_offset = (before_pixels + 63) / 64 * 64;
    // A header-only bitmap sends no pixels; otherwise the size is rows times pitch.
    header.pixels_size = header.has_pixels ? uint64_t(header.pitch) * header.height : 0;
    // The zero padding makes the pixels land exactly at pixels_offset.
    body.resize(header.pixels_offset - sizeof header, 0);

    // Sets the file to the answer's exact length first. Writing then starts at offset 0, whatever
    // position the descriptor had.
    if (::ftruncate(fd, off_t(header.pixels_offset + header.pixels_size)) != 0) return false;
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    if (!write_all(fd, reinterpret_cast<const unsigned char*>(&header), sizeof header)) return false;
    if (!write_all(fd, body.data(), body.size())) return false;
    // FreeImage keeps the rows one after the other, pitch apart.
    if (header.pixels_size && !write_all(fd, FreeImage_GetBits(bitmap), header.pixels_size)) return false;
    return true;
}

namespace {

// With `wrap`, the bitmap's pixels are the answer's own (the data must be
// writable and outlive them); otherwise they are copied.
FIBITMAP* read_answer_into(const unsigned char* data, uint64_t size, bool wrap) {
    // Every check below returns null before the data is used. No bitmap is allocated until the
    // header has passed them all.
    if (!data) return nullptr;
    reader in(data, size);
    const unsigned char* header_bytes = in.take(sizeof(answer_header));
    if (!header_bytes) return nullptr;
    answer_header header;
    std::memcpy(&header, header_bytes, sizeof header);
    if (std::memcmp(header.magic, answer_magic, sizeof answer_magic) != 0) return nullptr;
    if (!valid_type_depth(header.type, header.bits_per_pixel)) return nullptr;
    // FreeImage takes width and height as int, so larger values are refused, as are empty images.
    if (header.width == 0 || header.height == 0 || header.width > uint32_t(std::numeric_limits<int>::max()) ||
        header.height > uint32_t(std::numeric_limits<int>::max()))
        return nullptr;
    // FreeImage's pitch: whole 32-bit words per row.
    const uint64_t expected_pitch = (uint64_t(header.width) * header.bits_per_pixel + 31) / 32 * 4;
    // For example, 3 pixels at 24 bits are 72 bits, which round up to 3 words, so the pitch must
    // be 12 bytes.
    if (header.pitch != expected_pitch) return nullptr;
    const uint64_t pixels_size = header.has_pixels ? expected_pitch * header.height : 0;
    // has_pixels may only be 0 or 1, and the declared pixel size must equal the computed one.
    if (header.has_pixels > 1 || header.pixels_size != pixels_size) return nullptr;
    // The offset is checked against the size before it is subtracted, so the second comparison
    // cannot underflow.
    if (header.pixels_offset > size || pixels_size > size - header.pixels_offset) return nullptr;
    const bool paletted = header.type == FIT_BITMAP && header.bits_per_pixel <= 8;
    // Paletted bitmaps must carry exactly 2 to the power of their depth colours (16 at 4 bits);
    // all others must carry none.
    if (header.palette_count != (paletted ? (1u << header.bits_per_pixel) : 0u)) return nullptr;
    if (header.transparency_count > 256) return nullptr;

    // The takes follow the write order. Each one fails if it would pass the end of the answer.
    const unsigned char* palette = in.take(uint64_t(header.palette_count) * sizeof(RGBQUAD));
    const unsigned char* transparency = in.take(header.transparency_count);
    const unsigned char* icc = in.take(header.icc_size);
    // The profile is handed to FreeImage with a long size, hence the upper bound.
    if (!palette || !transparency || !icc || header.icc_size > std::numeric_limits<long>::max()) return nullptr;
    const uint64_t tags_start = in.position();
    // The tag region must fit in the data and end at or before pixels_offset, so it cannot overlap
    // the pixels.
    if (header.tags_size > size - tags_start || tags_start + header.tags_size > header.pixels_offset) return nullptr;

    // The pixels' start is 64-byte aligned in the answer; the mapping is page aligned.
    const bool over_answer = wrap && pixels_size > 0 && header.pixels_offset % 64 == 0;
    // With copySource FALSE, FreeImage_ConvertFromRawBitsEx makes a bitmap over the answer's own
    // pixel bytes. Otherwise a fresh bitmap is allocated, header-only when the answer has no
    // pixels.
    bitmap_ptr bitmap(over_answer
                          ? FreeImage_ConvertFromRawBitsEx(FALSE, const_cast<BYTE*>(data + header.pixels_offset),
                                                           FREE_IMAGE_TYPE(header.type), int(header.width),
                                                           int(header.height), int(header.pitch), header.bits_per_pixel,
                                                           header.red_mask, header.green_mask, header.blue_mask, FALSE)
                          : FreeImage_AllocateHeaderT(header.has_pixels == 0, FREE_IMAGE_TYPE(header.type),
                                                      int(header.width), int(header.height), int(header.bits_per_pixel),
                                                      header.red_mask, header.green_mask, header.blue_mask));
    // The bitmap FreeImage made must use the declared pitch, or the rows would be laid out
    // differently from the answer.
    if (!bitmap || FreeImage_GetPitch(bitmap.get()) != header.pitch) return nullptr;
    if (header.palette_count) {
        RGBQUAD* target = FreeImage_GetPalette(bitmap.get());
        // The new bitmap's palette must have exactly the declared size before the bytes are copied
        // into it.
        if (!target || FreeImage_GetColorsUsed(bitmap.get()) != header.palette_count) return nullptr;
        std::memcpy(target, palette, header.palette_count * sizeof(RGBQUAD));
    }
    if (header.transparency_count)
        FreeImage_SetTransparencyTable(bitmap.get(), const_cast<BYTE*>(transparency), int(header.transparency_count));
    FreeImage_SetDotsPerMeterX(bitmap.get(), header.dots_per_meter_x);
    FreeImage_SetDotsPerMeterY(bitmap.get(), header.dots_per_meter_y);
    // Failing to attach the profile fails the whole read.
    if (header.icc_size &&
        !FreeImage_CreateICCProfile(bitmap.get(), const_cast<unsigned char*>(icc), long(header.icc_size)))
        return nullptr;

    // A separate reader limited to tags_size keeps records from reaching into the padding or the
    // pixels.
    reader tags(data + tags_start, header.tags_size);
    for (uint32_t i = 0; i < header.tag_count; ++i) {
        const unsigned char* t_bytes = tags.take(sizeof(tag_header));
        if (!t_bytes) return nullptr;
        tag_header t;
        std::memcpy(&t, t_bytes, sizeof t);
        const bool known_model =
            std::find(std::begin(metadata_models), std::end(metadata_models), t.model) != std::end(metadata_models);
        const uint32_t width = tag_type_width(t.type);
        // Rejects tags of unknown models, ids that do not fit a WORD, empty keys, keys or
        // descriptions over 4096 bytes, and value lengths that differ from count times the type's
        // width.
        if (!known_model || t.id > 0xFFFF || t.key_size == 0 || t.key_size > 4096 || t.description_size > 4096 ||
            (t.length != 0 && (width == 0 || uint64_t(t.count) * width != t.length)))
            return nullptr;
        const unsigned char* key = tags.take(t.key_size);
        const unsigned char* description = tags.take(t.description_size);
        const unsigned char* value = tags.take(t.length);
        if (!key || !description || !value) return nullptr;
        const std::string key_text(reinterpret_cast<const char*>(key), t.key_size);
        const std::string description_text(reinterpret_cast<const char*>(description), t.description_size);
        // The key is passed on as a C string, so an embedded NUL would cut it short; such a key
        // fails the read.
        if (key_text.find('\0') != std::string::npos) return nullptr;
        // The tag is deleted on both paths, so none is left behind when a setter fails.
        FITAG* tag = FreeImage_CreateTag();
        if (!tag) return nullptr;
        bool ok = FreeImage_SetTagKey(tag, key_text.c_str()) && FreeImage_SetTagID(tag, WORD(t.id)) &&
                  FreeImage_SetTagType(tag, FREE_IMAGE_MDTYPE(t.type)) && FreeImage_SetTagCount(tag, t.count) &&
                  FreeImage_SetTagLength(tag, t.length);
        if (ok && t.description_size) ok = FreeImage_SetTagDescription(tag, description_text.c_str());
        if (ok && t.length) ok = FreeImage_SetTagValue(tag, value);
        if (ok) ok = FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(t.model), bitmap.get(), key_text.c_str(), tag);
        FreeImage_DeleteTag(tag);
        if (!ok) return nullptr;
    }

    // The pixels are copied last, after every other field has been accepted; wrapped pixels need
    // no copy.
    if (pixels_size && !over_answer)
        std::memcpy(FreeImage_GetBits(bitmap.get()), data + header.pixels_offset, pixels_size);
    return bitmap.release();
}

}  // namespace

// Returns a bitmap whose pixels are copied out of the data, so the data may be freed right after.
FIBITMAP* read_answer(const unsigned char* data, uint64_t size) {
    return read_answer_into(data, size, false);
}

// Leaves the pixels in data when they start on a 64-byte offset; the data must then outlive the
// bitmap.
FIBITMAP* read_answer_over(unsigned char* data, uint64_t size) {
    return read_answer_into(data, size, true);
}

}  // namespace kv::image_decode

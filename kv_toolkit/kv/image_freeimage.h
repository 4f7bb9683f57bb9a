#pragma once
// A FreeImage bitmap with its ICC profile and the Little CMS transforms
// between that profile and sRGB. Scan line y is image row y counted from the
// top. 32-bit bitmaps hold B, G, R, A bytes without row padding; 64-bit ones
// four 16-bit words R, G, B, A. 8-bit bitmaps pad their rows to 4 bytes.

#include "kv/exiftool_tag_map.h"
#include "kv/icc_handles.h"
#include "kv/image_access.h"
#include "kv/pixel.h"
#include "kv/pixel_memory.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

struct FIBITMAP;
struct FIICCPROFILE;

namespace kv {

class image_crossbreed;
template <typename Impl>
class image_unified;

// Which encoder writes a 32-bit image: the toolkit's own PNG encoder
// (kv::png_codec, no ICC profile) or FreeImage. Any other value is FreeImage.
enum class save_libraries : int { freeimage = 1, png_codec = 2 };

class image_freeimage {
public:
    // Little CMS handles (cmsHPROFILE, cmsHTRANSFORM).
    using cms_handle = void*;

    image_freeimage();
    // A 32-bit bitmap of transparent black; the flag is not used.
    image_freeimage(int width, int height, bool unused);
    image_freeimage(int width, int height, pixel_argb colour);
    // An 8-bit bitmap with every pixel set to the value.
    image_freeimage(int width, int height, pixel_w value);
    image_freeimage(int width, int height, pixel<1, unsigned char> value);
    // Loads the file (load below); the flag is not used.
    image_freeimage(const QString& path, bool unused, const exif_tag_map& tags);
    // The path as UTF-8, loaded with no tags.
    explicit image_freeimage(const std::string& path);
    // The path in the file system's encoding, loaded with no tags.
    explicit image_freeimage(const char* path);
    // The bitmap cloned; an embedded profile is opened and its transforms
    // toward sRGB are built.
    image_freeimage(const image_freeimage& other);
    image_freeimage(image_freeimage&& other) noexcept;
    image_freeimage& operator=(const image_freeimage& other);
    image_freeimage& operator=(image_freeimage&& other) noexcept;
    ~image_freeimage();

    // Sets up FreeImage and Little CMS once per process (every constructor
    // does it too).
    static void init();

    int width() const;
    int height() const;
    int bytes_per_pixel() const;
    int64_t bytes_per_line() const;
    int number_of_bitplanes() const;
    // width x height x bytes per pixel, row padding not counted.
    int64_t size() const;
    unsigned char* data() const { return data_row(0); }
    unsigned char* data_ptr() const { return data_row(0); }
    unsigned char* data_row(int y) const;
    // A bitmap of at least 8 bits per pixel is held.
    explicit operator bool() const;

    // The pixel at (x, y), both clamped into the image; 4 bytes per pixel only.
    pixel_argb& get(int x, int y) const;
    // The byte at (x, y), both clamped, of an 8-bit bitmap.
    unsigned char* get_byte(int x, int y) const;

    // The profile bytes attached to the bitmap (null without a bitmap).
    FIICCPROFILE* get_icc_profile() const;
    // A copy of those bytes; empty without a profile.
    QByteArray icc_profile_bytes() const;
    // Attaches a copy of the record's bytes, reopens the profile from them and
    // rebuilds both transforms toward sRGB. A null record, null data or size
    // 0 detaches the profile and destroys the transforms.
    void set_icc_profile(const FIICCPROFILE* record);
    // The same from an open Little CMS profile, which stays the caller's (the
    // image keeps a handle of its own); null detaches.
    void set_icc_profile(cms_handle profile);
    void set_icc_profile(std::nullptr_t) { set_icc_profile(static_cast<cms_handle>(nullptr)); }
    // The attached profile's header names the D50 illuminant exactly.
    bool profile_is_d50() const;
    // Takes the other image's attached profile bytes (see set_icc_profile).
    void copy_impl_details(const image_freeimage& other);

    // Deletes both transforms and builds forward (from -> to) and reverse
    // (to -> from), perceptual, in the pixel format of the bitmap's depth.
    // Alpha is always carried over, also when a transform writes to another
    // buffer.
    void create_transform(cms_handle from_profile, cms_handle to_profile, unsigned flags);
    // Both transforms between the image's own profile and the target.
    void create_transform(cms_handle target_profile);
    // Transforms that copy pixels unchanged.
    void create_dummy_transform();
    void destroy_transforms();
    cms_handle get_icc_profile_transform() const { return icc_profile_transform.get(); }
    cms_handle get_icc_profile_transform_reverse() const { return icc_profile_transform_reverse.get(); }

    void convert_to_8_bits();
    void convert_to_32_bits();
    void convert_to_64_bits();
    // 1, 2, 3, 4, 6 or 8 bytes per pixel through FreeImage's conversions;
    // other values do nothing.
    void set_bytes_per_pixel(int n);

    // A bitmap of the given size in this one's pixel format (image type, bits
    // per pixel, colour masks, palette, transparency table, resolution) with
    // its attached ICC profile bytes, every pixel byte 0; no opened profile
    // and no transforms. Empty when it cannot be allocated.
    image_freeimage blank_like(int width, int height) const;
    // A bitmap of zeroed pixels with FreeImage's row layout; large ones in
    // mapped memory (kv/pixel_memory.h), which `memory` takes and which must
    // outlive the bitmap. Null when it cannot be made.
    static FIBITMAP* allocate_zeroed(int type, int width, int height, int bits, unsigned red_mask, unsigned green_mask,
                                     unsigned blue_mask, mapped_pixels& memory);
    // Exchanges the bitmaps alone: the opened profile and the transforms stay
    // with their objects.
    void swap_bitmap(image_freeimage& other) noexcept;

    // The channels of the PNG stream form of the pixels: 1 for 8-bit, 3 for
    // 24-bit B, G, R and 4 for 32-bit B, G, R, A standard bitmaps; 0 for
    // every other depth or pixel type and without a bitmap.
    int png_stream_channels() const;
    // A standard bitmap of 1 (8-bit grey), 3 or 4 bytes per pixel, cleared,
    // without profile; empty when it cannot be allocated or the size or
    // depth is not one of these.
    static image_freeimage standard_bitmap(int width, int height, int bytes_per_pixel);

    image_unified<image_crossbreed> to_crossbreed() const;
    image_access_argb32 to_image_access_argb32();

    // Decodes the file with FreeImage (camera RAW through the RAW loader)
    // into 32-bit B, G, R, A or 16-bit-per-channel R, G, B, A, with its
    // embedded ICC profile, else one chosen by the EXIF colour space in the
    // tags, converted to the fallback profile when that profile's illuminant
    // is not D50, and with the transforms toward sRGB. A file that cannot be
    // read or decoded leaves no bitmap; one of a depth or pixel type the
    // image cannot hold is refused with a message on standard error.
    void load(const QString& path, const exif_tag_map& tags);
    // The same from the bytes of a file; the format comes from the
    // signature alone.
    void loadFromData(const QByteArray& bytes, const exif_tag_map& tags);

    // Writes the image in the format of the path's extension, with its ICC
    // profile where the format carries one. The quality (-1: none given)
    // sets the compression (kv::freeimage_save_flags). A depth or pixel type
    // the format cannot take is written as a 24-bit copy. A 32-bit image
    // with save_libraries::png_codec is written by the PNG encoder (quality
    // 50 or more: fast, below: smaller), without profile. The file is
    // replaced only when the write succeeded (kv::write_file_atomically);
    // true then.
    bool save(const QString& path, int quality, save_libraries encoder) const;
    // The same straight into the file at path, made or emptied first: for a
    // caller that writes more into the file (the tags) before it replaces
    // the target itself.
    bool write_file(const QString& path, int quality, save_libraries encoder) const;
    // The same as save; the format and the last two numbers are not used.
    bool save(const QString& path, std::string format, int quality, save_libraries encoder, int, int) const;

    // What the loader does with a profile whose illuminant is not D50.
    static inline bool ignore_non_d50_profile = false;
    static inline int non_d50_profile_fallback = 0;

private:
    // FreeImage_Clone's result; a photograph-sized 32- or 64-bit bitmap with
    // its pixels in mapped memory, which `memory` takes.
    static FIBITMAP* clone_bitmap(FIBITMAP* source, mapped_pixels& memory);
    // Replaces the bitmap (owned from here on).
    void reset_bitmap(FIBITMAP* replacement);
    // Replaces the bitmap by one whose pixels lie in the memory, kept until
    // the bitmap goes.
    void reset_bitmap(FIBITMAP* replacement, mapped_pixels memory);
    // Opens the profile attached to the bitmap and builds its transforms
    // toward sRGB; without attached bytes the image has no profile and no
    // transforms.
    void adopt_attached_profile();
    // Opens the image's profile from the bytes and builds both transforms
    // between it and sRGB.
    void open_profile_toward_srgb(const void* bytes, std::size_t size);
    void close_profile();
    // The decoding behind load and loadFromData; the messages name the path
    // (an empty one: bytes in memory).
    void decode(const QByteArray& bytes, int format, const QString& path, const exif_tag_map& tags);
    // Releases the bitmap, the profile and both transforms.
    void clear();
    // The profile chosen by the EXIF colour-space tags, owned by the caller.
    static cms_profile_ptr profile_from_exif(const exif_tag_map& tags);
    // Converts the pixels in place to the fallback profile, which becomes
    // the image's profile.
    void convert_to_fallback_profile();

    FIBITMAP* bitmap = nullptr;
    // The pixels of the bitmap when FreeImage did not allocate them.
    mapped_pixels pixel_memory;
    cms_transform_ptr icc_profile_transform;
    cms_transform_ptr icc_profile_transform_reverse;
    cms_profile_ptr icc_profile;
};

}  // namespace kv

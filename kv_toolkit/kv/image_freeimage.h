#pragma once
// A FreeImage bitmap with its ICC profile and the Little CMS transforms
// between that profile and sRGB. Scan line y is image row y counted from the
// top. 32-bit bitmaps hold B, G, R, A bytes without row padding; 64-bit ones
// four 16-bit words R, G, B, A. 8-bit bitmaps pad their rows to 4 bytes.

#include "kv/image_access.h"
#include "kv/pixel.h"

#include <cstddef>
#include <cstdint>

struct FIBITMAP;
struct FIICCPROFILE;

namespace kv {

class image_crossbreed;
template <typename Impl>
class image_unified;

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
    cms_handle get_icc_profile_transform() const { return icc_profile_transform; }
    cms_handle get_icc_profile_transform_reverse() const { return icc_profile_transform_reverse; }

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
    // Exchanges the bitmaps alone: the opened profile and the transforms stay
    // with their objects.
    void swap_bitmap(image_freeimage& other) noexcept;

    image_unified<image_crossbreed> to_crossbreed() const;
    image_access_argb32 to_image_access_argb32();

    // What the loader does with a profile whose illuminant is not D50.
    static inline bool ignore_non_d50_profile = false;
    static inline int non_d50_profile_fallback = 0;

private:
    // Replaces the bitmap (owned from here on).
    void reset_bitmap(FIBITMAP* replacement);
    // Opens the profile attached to the bitmap and builds its transforms
    // toward sRGB; without attached bytes the image has no profile and no
    // transforms.
    void adopt_attached_profile();
    // Opens the image's profile from the bytes and builds both transforms
    // between it and sRGB.
    void open_profile_toward_srgb(const void* bytes, std::size_t size);
    void close_profile();

    FIBITMAP* bitmap = nullptr;
    cms_handle icc_profile_transform = nullptr;
    cms_handle icc_profile_transform_reverse = nullptr;
    cms_handle icc_profile = nullptr;
};

}  // namespace kv

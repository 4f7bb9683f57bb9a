#pragma once
// The front end over one image container: the container, the metadata tags
// of the file it came from and what kind of file that was. Loading, saving
// and the image operations are members of this class.

#include "kv/exiftool_tag_map.h"
#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_simple.h"
#include "kv/memory_plain.h"
#include "kv/pixel.h"

#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace kv {

struct point_2d;

// What became of the metadata tags of a save that wrote the image.
enum class tag_write_result { skipped, written, failed };

// The pixel value that fill and translated write.
template <typename Impl>
struct container_pixel;
template <int N>
struct container_pixel<image_simple<N, unsigned char>> {
    using type = pixel<N, unsigned char>;
};
template <>
struct container_pixel<image_crossbreed> {
    using type = pixel_argb;
};
template <>
struct container_pixel<image_freeimage> {
    using type = pixel_argb;
};

template <typename Impl>
class image_unified {
public:
    using pixel_type = typename container_pixel<Impl>::type;

    image_unified() = default;
    // kv::image_freeimage: 32-bit, opaque black when the flag is set, else
    // every byte 0. kv::image_crossbreed and kv::image_simple<4>: opaque black
    // when the flag is set, else pixels not initialised. kv::image_simple<1>
    // and <3>: every byte 0 when the flag is set, else not initialised.
    image_unified(int width, int height, bool flag);
    // Takes over the container's pixels.
    explicit image_unified(Impl container) : image(std::move(container)) {}
    // kv::image_crossbreed: a deep copy in the source's format.
    // kv::image_freeimage: a 32-bit bitmap with the source's ARGB32 bytes.
    explicit image_unified(const QImage& source);

    image_unified(const image_unified&) = default;
    image_unified(image_unified&&) = default;
    image_unified& operator=(const image_unified&) = default;
    image_unified& operator=(image_unified&&) = default;
    ~image_unified() = default;

    // kv::image_crossbreed: the mean of red, green and blue over all pixels,
    // opaque; opaque black for an empty image.
    pixel_argb average_color();

    // Loads the file. A full load sets the three flags from the file name's
    // suffix, reads the tags through ExifTool ("Orientation" is entered,
    // empty when the file has none), loads the pixels with the container's
    // constructor from a path and, when apply_orientation is set, turns them
    // upright by the "Orientation" tag (other containers than
    // kv::image_freeimage: not for TIFF files). A load of pixels only, or of
    // a Qt resource (":..."), replaces the pixels alone. Camera RAW files
    // (by the flag) then get gamma 1/2.2 and black and white points at 0.1.
    // True when pixels were loaded (kv::image_freeimage: at least 8 bits per
    // pixel). passed_on goes to the container's constructor.
    bool load(const QString& path, bool pixels_only, bool passed_on, bool apply_orientation);

    // Writes the pixels (kv::image_freeimage through its own writer with the
    // quality and encoder; the others through Qt with the format name, empty
    // for the path's suffix, and the quality) and then, unless skip_tags or
    // the written format holds no tags (BMP and Targa, which ExifTool cannot
    // write into; *tags_result then says skipped), writes into the new file
    // through ExifTool the image's tags (when copy_tags) with orientation 1
    // in place of "Orientation" (when reset_orientation) and the new size,
    // less the tags that must not be written. Both go into a temporary file that replaces the target only
    // once it is complete (kv::write_file_atomically), so the target is
    // always the old file or the whole new one. False when the image is
    // empty or the pixels could not be written. A failed tag write is
    // reported on standard error and in *tags_result (when given); the save
    // still counts as done, and where ExifTool gave no answer (it may have
    // stopped halfway through the file) the pixels are written once more,
    // without tags.
    bool save(const QString& path, std::string format, int quality, save_libraries encoder, bool copy_tags,
              bool reset_orientation, bool skip_tags, tag_write_result* tags_result = nullptr) const;

    // Load corrections. Each runs its pixel work on the worker threads and
    // returns when it is done.

    // Turns the image upright by an orientation code: 2 mirror left-right,
    // 3 half turn, 4 mirror top-bottom, 5 transpose, 6 quarter turn
    // counter-clockwise, 7 mirror across the anti-diagonal, 8 quarter turn
    // clockwise; codes 5 to 8 exchange width and height. Other codes do
    // nothing. Pixels keep their size and format (any whole number of bytes;
    // FreeImage bitmaps below 8 bits per pixel are left as they are); the
    // tags, the flags, the ICC profile and its transforms stay.
    void correct_orientation(int code);
    // Every colour value v of maximum m becomes round(m * (v / m)^exponent),
    // through a table; alpha stays. 1, 4 or 8 bytes per pixel (8: 16-bit
    // channels); other sizes print a line on standard output and change
    // nothing.
    void gamma(float exponent);
    // Stretches the colour values linearly so that about percent % of the
    // pixels, by summed brightness, fall at or below black and as many at or
    // above white; alpha stays. 4 or 8 bytes per pixel; other sizes print a
    // line on standard output and change nothing.
    void adjust_black_white(float percent);

    // Fill, translation and nearest-neighbour scaling. The returned images
    // have no tags and cleared flags, unless the operation had nothing to do
    // and returns a copy. kv::image_freeimage: fill and translated serve
    // 32-bit bitmaps and fail the check "bpp_==4" for others.

    void fill(pixel_type value);
    // result(x, y) = source(x + dx, y - dy): a positive dx moves the content
    // left, a positive dy down; what no source pixel covers holds the fill.
    image_unified translated(int dx, int dy, pixel_type fill) const;
    // The source stretched to width x height, one source pixel per result
    // pixel. For kv::image_simple<1>, <4>, kv::image_crossbreed and
    // kv::image_freeimage (8- and 32-bit bitmaps, with their own sampling).
    image_unified scaled_fast(int width, int height) const;
    // A width x height view of the source: result(x, y) = source(x * step +
    // x0, y * step + y0), 0 where that lies outside the source. The centring
    // flag is used by kv::image_freeimage only. Same containers as
    // scaled_fast.
    image_unified scaled_and_translated_fast(int x0, int y0, int width, int height, float step, bool center) const;

    // Geometry: quality resize (kv/op_scaled_bilinear.h), free rotation
    // (kv/op_rotated.h) and drawing in place (kv/draw.h).
    image_unified scaled_bilinear(int width, int height) const;
    image_unified rotated(float degrees, bool bilinear) const;
    void draw_line(int x0, int y0, int x1, int y1, pixel_type colour);
    void draw_line(int x0, int y0, int x1, int y1, pixel_type colour, float width, float hardness, int previous_x,
                   int previous_y, float previous_width, float previous_hardness);
    void draw_path(const std::vector<point_2d>& points, pixel_type colour, float width, float hardness, bool closed);
    int draw_polygon(const std::vector<point_2d>& points, pixel_type colour, bool alpha_only);

    // Soft-edge filters; kv/filters.h states their contracts and declares
    // the free templates and kernels behind them. Each returns when its
    // passes are done; a radius above 1048576 throws kv::exception.

    // Stack blur (a tent of 2 * radius + 1 taps) of 4-byte pixels, all four
    // channels, on the calling thread; prints its timer "blur".
    void blur(int radius);
    // Box blur along rows and/or columns: kv::image_simple<1>, <4>,
    // kv::image_crossbreed, kv::image_freeimage (8 and 32 bits).
    void blur_box(int radius, bool rows, bool columns);
    // Softens the edges of the non-transparent area (value or alpha 0 is
    // transparent): kv::image_simple<1>, <4>, kv::image_crossbreed,
    // kv::image_freeimage (8 and 32 bits).
    void blur_transparent_adjacent(int radius);
    // Erodes the non-zero area of a 1-byte image by a square of side
    // 2 * radius + 1; 4-byte images are refused.
    void shrink_from_transparent(int radius);
    // A soft dark shadow from the alpha channel of a 4-byte image; the radii
    // and the shift are fractions of the longer side.
    void shadow_artificial(float strength, float shadow_blur, float mask_blur, float mask_shift, float mask_row_blur);

    // In-memory PNG. Streams carry true R, G, B (, A): 8-bit grey for
    // kv::image_simple<1> and 8-bit bitmaps, RGB for kv::image_simple<3> and
    // 24-bit bitmaps, RGBA for the 4-byte containers.

    // The pixels as a PNG stream; empty for an empty image and for depths
    // that have no stream form (FreeImage bitmaps other than 8-, 24- and
    // 32-bit standard ones) or when the encoder fails. kv::image_crossbreed
    // checks that it holds 4 bytes per pixel.
    memory_plain<char> save_to_memory_fpng() const;
    // Replaces the pixels by the stream's, in a new container of the
    // stream's size (kv::image_freeimage: 8-bit or 24-bit where the old
    // depth is one of these and the stream fits it, else 32-bit; no ICC
    // profile), and prints its header on standard output. Tags and flags
    // stay. False, silently and with the image unchanged, for an empty or
    // unreadable stream and for a colour stream into a one-byte image.
    bool load_from_memory_fpng(const memory_plain<char>& stream);

    Impl image;
    exif_tag_map tags;
    bool loaded_from_jpeg = false;
    bool loaded_from_tiff = false;
    bool loaded_from_raw = false;
};

template <>
image_unified<image_freeimage>::image_unified(int width, int height, bool opaque);
template <>
image_unified<image_crossbreed>::image_unified(int width, int height, bool opaque);
template <>
image_unified<image_simple<4, unsigned char>>::image_unified(int width, int height, bool opaque);
template <>
image_unified<image_simple<3, unsigned char>>::image_unified(int width, int height, bool zero);
template <>
image_unified<image_simple<1, unsigned char>>::image_unified(int width, int height, bool zero);

template <>
image_unified<image_crossbreed>::image_unified(const QImage& source);
template <>
image_unified<image_freeimage>::image_unified(const QImage& source);

template <>
pixel_argb image_unified<image_crossbreed>::average_color();

}  // namespace kv

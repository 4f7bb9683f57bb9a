#pragma once
// The front end over one image container: the container, the metadata tags
// of the file it came from and what kind of file that was. Loading, saving
// and the image operations are members of this class.

#include "kv/exif_tag_map.h"
#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_simple.h"
#include "kv/pixel.h"

#include <QImage>

#include <utility>

namespace kv {

template <typename Impl>
class image_unified {
public:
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

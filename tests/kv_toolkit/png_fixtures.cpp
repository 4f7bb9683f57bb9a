/*
 * Decodes a PNG held in memory with libpng's simplified API into a libpng_view. It asks for grey,
 * grey-alpha, RGB or RGBA to match the stream's own colour and alpha flags. If the header read
 * fails, the view keeps ok false and has no pixels.
 */
#include "png_fixtures.h"

#include <png.h>

namespace png_test {

libpng_view read_with_libpng(const void* stream, std::size_t size) {
    libpng_view view;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, stream, size)) return view;
    view.colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    view.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format =
        view.colour ? (view.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (view.alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
    view.width = image.width;
    view.height = image.height;
    view.pixels.resize(PNG_IMAGE_SIZE(image));
    view.ok = png_image_finish_read(&image, nullptr, view.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return view;
}

}  // namespace png_test

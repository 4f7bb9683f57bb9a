/*
 * Checks the image containers and the unified wrapper around them. An image_crossbreed keeps its
 * pixels in its QImage part and leaves its image_simple part empty. The unified wrapper carries
 * tags and loaded_from flags alongside any of the containers. The tests cover conversions between
 * crossbreed, FreeImage and 4-channel simple images, the copy counter that counts whole-image
 * copies by pixel count, and the out-of-memory handler that is called when Qt refuses a size.
 */
#include "kv/image_copies.h"
#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_simple.h"
#include "kv/image_unified.h"
#include "kv/out_of_memory.h"

#include "test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using crossbreed = kv::image_unified<kv::image_crossbreed>;
using bitmap = kv::image_unified<kv::image_freeimage>;
using simple4 = kv::image_unified<kv::image_simple<4, unsigned char>>;
using simple3 = kv::image_unified<kv::image_simple<3, unsigned char>>;
using simple1 = kv::image_unified<kv::image_simple<1, unsigned char>>;

// Records out-of-memory messages instead of showing the box.
class out_of_memory_recorder {
public:
    // The handler captures this, so the recorder must outlive every allocation it is meant to
    // catch.
    out_of_memory_recorder() {
        kv::set_out_of_memory_handler([this](int w, int h) { sizes.emplace_back(w, h); });
    }
    // An empty handler is installed again so that later code cannot call a lambda whose captured
    // recorder is gone.
    ~out_of_memory_recorder() { kv::set_out_of_memory_handler({}); }
    std::vector<std::pair<int, int>> sizes;
};

// Each channel depends on x and y, so most pixels differ; for example (1, 2) gives r 40, g 100, b
// 21 and alpha 252.
QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(x * 40, y * 50, (x + y) * 7, 255 - x - y));
    return image;
}

TEST(ImageCrossbreed, PixelsLiveInTheQImagePart) {
    kv::image_crossbreed image(4, 3, kv::pixel_argb(0x7F102030u));
    const auto& simple_part = static_cast<const kv::image_simple<4, unsigned char>&>(image);
    EXPECT_EQ(simple_part.width(), 0);
    EXPECT_EQ(simple_part.data(), nullptr);

    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.count(), 12);
    // Four pixels of four bytes each give 16 bytes per line.
    EXPECT_EQ(image.bytes_per_line(), 16);
    EXPECT_EQ(image.data(), image.bits());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image.pixel(x, y), 0x7F102030u);
}

TEST(ImageCrossbreed, PixelAccessIsClamped) {
    kv::image_crossbreed image(4, 3, kv::pixel_argb(0u));
    *image.pixel_clamped(0, 2) = kv::pixel_argb(0xFFABCDEFu);
    *image.pixel_clamped(3, 0) = kv::pixel_argb(0xFF000001u);
    // Out-of-range coordinates clamp to the nearest edge: (-1, 99) lands on (0, 2) and (50, -50)
    // on (3, 0).
    EXPECT_EQ(image.pixel_clamped(-1, 99)->value, 0xFFABCDEFu);
    EXPECT_EQ(image.pixel_clamped(50, -50)->value, 0xFF000001u);
    // A default image has no pixels to clamp to, so it gives null.
    EXPECT_EQ(kv::image_crossbreed().pixel_clamped(0, 0), nullptr);
}

TEST(ImageCrossbreed, AssignmentSharesAndCopiesAreDeepWhereAsked) {
    const QImage source = gradient(5, 4);
    kv::image_crossbreed shared;
    shared = source;
    // Equal cache keys mean the assignment shares the QImage data rather than copying it.
    EXPECT_EQ(shared.cacheKey(), source.cacheKey());
    shared = QImage();
    EXPECT_TRUE(shared.isNull());

    kv::image_crossbreed original(3, 3, kv::pixel_argb(0xFF010203u));
    // to_crossbreed gives a deep copy, so the write below leaves the original untouched.
    crossbreed copy = original.to_crossbreed();
    *copy.image.pixel_clamped(1, 1) = kv::pixel_argb(0u);
    EXPECT_EQ(original.pixel(1, 1), 0xFF010203u);
}

TEST(ImageCrossbreed, AZeroedImageReadsZeroAndTakesWrites) {
    kv::image_crossbreed zero = kv::image_crossbreed::zeroed(1500, 1100);
    ASSERT_EQ(zero.size(), QSize(1500, 1100));
    EXPECT_EQ(zero.format(), QImage::Format_ARGB32);
    // Only the first, middle and last rows are scanned, which keeps the check fast on a large
    // image.
    for (int y : {0, 549, 1099})
        for (int x = 0; x < 1500; ++x) ASSERT_EQ(zero.pixel(x, y), 0u) << x << "," << y;
    zero.setPixel(3, 4, 0xFF112233u);
    EXPECT_EQ(zero.pixel(3, 4), 0xFF112233u);
    // Copies share until written, as with any QImage; the memory goes with
    // the last one (the sanitizer build checks this).
    kv::image_crossbreed copy = zero;
    zero = kv::image_crossbreed();
    EXPECT_EQ(copy.pixel(3, 4), 0xFF112233u);
    // A zero width yields a null image rather than an allocation.
    EXPECT_TRUE(kv::image_crossbreed::zeroed(0, 5).isNull());
}

TEST(ImageCrossbreed, CopiesOfWholeImagesAreCountedBySize) {
    const QImage source = gradient(40, 30);
    // Only copies of images with exactly 40 × 30 pixels are counted, which is why the 39-wide
    // image is left out.
    kv::image_copy_counter copies(40 * 30);
    crossbreed deep(source);
    kv::image_crossbreed shared;
    shared = source;
    crossbreed small(gradient(39, 30));
    kv::image_unified<kv::image_freeimage> bitmap(source);
    crossbreed back = bitmap.image.to_crossbreed();
    EXPECT_EQ(copies.count(), 3) << "the deep copy, the bitmap and its way back; not the share, not the small one";
}

TEST(ImageCrossbreed, ImagesQtCannotAllocateShowTheMessage) {
    // Rows Qt refuses before it allocates anything.
    out_of_memory_recorder recorder;
    // Each refused construction reports its width and height to the handler once, so two entries
    // are expected.
    kv::image_crossbreed huge(70000000, 2, kv::pixel_argb(0xFFFFFFFFu));
    EXPECT_TRUE(huge.isNull());
    crossbreed unfilled(70000000, 2, false);
    EXPECT_TRUE(unfilled.image.isNull());
    EXPECT_EQ(recorder.sizes, (std::vector<std::pair<int, int>>{{70000000, 2}, {70000000, 2}}));
}

TEST(ImageUnified, SizedConstructors) {
    // The flag chooses the fill: true gives opaque black 0xFF000000, and false gives zero in the
    // FreeImage container.
    bitmap black(3, 2, true);
    bitmap clear(3, 2, false);
    ASSERT_EQ(black.image.bytes_per_pixel(), 4);
    EXPECT_EQ(black.image.get(2, 1).value, 0xFF000000u);
    EXPECT_EQ(clear.image.get(2, 1).value, 0u);

    crossbreed opaque(3, 2, true);
    EXPECT_EQ(opaque.image.pixel(2, 1), 0xFF000000u);
    crossbreed unset(3, 2, false);
    EXPECT_EQ(unset.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(unset.image.width(), 3);

    simple4 four(2, 2, true);
    // The simple container stores alpha as the fourth byte of each pixel, so opaque black reads as
    // the bytes 0, 0, 0, 255.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<unsigned char>(four.image.data() + 4 * i, four.image.data() + 4 * i + 4),
                  (std::vector<unsigned char>{0, 0, 0, 255}));
    simple1 one(5, 3, true);
    simple3 three(5, 3, true);
    // With one or three channels the fill is all zeros: 5 × 3 = 15 bytes, and 5 × 3 × 3 = 45
    // bytes.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(one.image.data()[i], 0);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(three.image.data()[i], 0);
}

TEST(ImageUnified, CopiesKeepTagsAndFlags) {
    crossbreed source(2, 2, true);
    source.tags["Orientation"] = "6";
    source.tags["Make"] = "Maker";
    source.loaded_from_jpeg = true;
    source.loaded_from_raw = true;
    // Both copy construction and assignment carry over the tags and every loaded_from flag; a flag
    // that was never set stays false.
    crossbreed copy(source);
    EXPECT_EQ(copy.tags, source.tags);
    EXPECT_TRUE(copy.loaded_from_jpeg);
    EXPECT_FALSE(copy.loaded_from_tiff);
    EXPECT_TRUE(copy.loaded_from_raw);

    bitmap b;
    b.tags["Artist"] = "A";
    b.loaded_from_tiff = true;
    bitmap assigned(1, 1, false);
    assigned = b;
    EXPECT_EQ(assigned.tags, b.tags);
    EXPECT_TRUE(assigned.loaded_from_tiff);
}

TEST(ImageUnified, FromQImage) {
    const QImage source = gradient(5, 3);
    crossbreed deep(source);
    // Construction from a QImage copies deeply: the bytes are equal but held at a different
    // address, and no tags come along.
    EXPECT_NE(deep.image.constBits(), source.constBits());
    EXPECT_EQ(static_cast<const QImage&>(deep.image), source);
    EXPECT_TRUE(deep.tags.empty());

    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(1, 2, 3));
    rgb.setPixel(1, 0, qRgb(4, 5, 6));
    // The crossbreed keeps the source format, while the FreeImage container widens it to ARGB32.
    // qRgb(1, 2, 3) therefore reads as 0xFF010203.
    EXPECT_EQ(crossbreed(rgb).image.format(), QImage::Format_RGB888);

    // Rows of another depth are brought to ARGB32 instead of being copied short.
    bitmap from_rgb(rgb);
    ASSERT_EQ(from_rgb.image.bytes_per_pixel(), 4);
    EXPECT_EQ(from_rgb.image.get(0, 0).value, 0xFF010203u);
    EXPECT_EQ(from_rgb.image.get(1, 0).value, 0xFF040506u);
    EXPECT_FALSE(from_rgb.loaded_from_jpeg);
}

// Crossbreed to FreeImage and back, and the 4-channel simple image between.
TEST(ImageUnified, ConversionsBetweenContainersKeepEveryByte) {
    const QImage source = gradient(7, 5);
    const bitmap as_bitmap(source);
    ASSERT_EQ(as_bitmap.image.width(), 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(as_bitmap.image.get(x, y).value, source.pixel(x, y));

    // Converting back from FreeImage must reproduce the source exactly, pixel for pixel.
    const crossbreed back = as_bitmap.image.to_crossbreed();
    EXPECT_EQ(static_cast<const QImage&>(back.image), source);

    // The simple container is built straight from the FreeImage one and then converted again, so
    // each step must preserve every byte.
    const kv::image_simple<4, unsigned char> plain(as_bitmap.image);
    const crossbreed again = plain.to_crossbreed();
    EXPECT_EQ(static_cast<const QImage&>(again.image), source);
}

}  // namespace

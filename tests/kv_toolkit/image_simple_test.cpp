/*
 * Tests the image_simple containers of one, three and four bytes per pixel. One group checks the
 * pixel block: its size is computed in 64 bits, and impossible sizes throw std::bad_alloc. Empty
 * images hold a null block. Blocks are 16-byte aligned with a spare vector after the last pixel.
 * Copies are deep and moves empty the source, for small blocks and for the large blocks the
 * comment calls mapped. A fixture writes PNG files with QImage so the file constructors can be
 * checked for channel order, grey expansion, path trimming and unreadable input; the bitmap
 * constructors are checked against image_freeimage sources.
 */
#include "kv/diagnostics.h"
#include "kv/image_freeimage.h"
#include "kv/image_simple.h"
#include "kv/image_unified.h"

#include "test_support.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using simple1 = kv::image_simple<1, unsigned char>;
using simple3 = kv::image_simple<3, unsigned char>;
using simple4 = kv::image_simple<4, unsigned char>;

// Copies n bytes from p into a vector, so that gtest can compare block contents and print them
// when they differ.
std::vector<unsigned char> bytes_of(const unsigned char* p, std::size_t n) {
    return {p, p + n};
}

// Each case expects width times height times bytes per pixel plus 48; for example 3 × 2 × 3 = 18,
// plus 48, gives 66. A zero side gives 0 rather than 48, so an empty image asks for no block at
// all.
TEST(PixelBlock, SizesAreComputedIn64BitsAndChecked) {
    struct size_case {
        int64_t width, height;
        int bytes_per_pixel;
        uint64_t expected;  // 0 with throws
        bool throws;
    };
    const std::vector<size_case> cases = {
        {0, 0, 4, 0, false},
        {7, 0, 1, 0, false},
        {3, 2, 3, 3 * 2 * 3 + 48, false},
        // 2^32 pixels: a 32-bit product would wrap to 0 and give no block.
        {65536, 65536, 4, (uint64_t(1) << 34) + 48, false},
        {INT_MAX, INT_MAX, 1, uint64_t(INT_MAX) * INT_MAX + 48, false},
        {INT_MAX, INT_MAX, 3, 0, true},
        {INT_MAX, INT_MAX, 4, 0, true},
        {int64_t(1) << 40, int64_t(1) << 40, 1, 0, true},
        {-1, 5, 1, 0, true},
        {5, -1, 4, 0, true},
    };
    for (const auto& c : cases) {
        // Names the case in any failure message, because all cases share one loop.
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bytes_per_pixel));
        // The throwing cases are INT_MAX squared at 3 or 4 bytes, 2^40 squared, and any negative
        // side; all of them must raise std::bad_alloc instead of returning a size.
        if (c.throws)
            EXPECT_THROW(kv::pixel_block_bytes(c.width, c.height, c.bytes_per_pixel), std::bad_alloc);
        else
            EXPECT_EQ(kv::pixel_block_bytes(c.width, c.height, c.bytes_per_pixel), c.expected);
    }
}

// The constructors, including image_unified's, must pass on the size check's bad_alloc rather than
// allocate a block too short for the pixels.
TEST(ImageSimple, ImpossibleSizesThrowInsteadOfAllocatingAShortBlock) {
    EXPECT_THROW(simple4(INT_MAX, INT_MAX), std::bad_alloc);
    EXPECT_THROW(simple3(INT_MAX, INT_MAX), std::bad_alloc);
    EXPECT_THROW(simple1(-1, 10), std::bad_alloc);
    EXPECT_THROW((kv::image_unified<simple4>(INT_MAX, INT_MAX, true)), std::bad_alloc);
}

// Only one side being zero is enough to give a null block and count 0, and copying such an image
// must keep the null rather than allocate.
TEST(ImageSimple, EmptyImagesHaveNoBlock) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 3}}) {
        simple4 image(w, h);
        EXPECT_EQ(image.data(), nullptr);
        EXPECT_EQ(image.count(), 0);
        simple4 copy(image);
        EXPECT_EQ(copy.data(), nullptr);
        EXPECT_EQ(copy.count(), 0);
    }
    // A default-constructed image also has width 0 and no block.
    simple3 none;
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.data(), nullptr);
}

// A whole AVX2 register may be loaded at the last pixel; AddressSanitizer
// reports a read past the block.
template <typename Image>
void expect_aligned_with_spare(const Image& image) {
    // Asserts rather than expects, because the reads below would dereference a null block.
    ASSERT_NE(image.data(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data()) % 16, 0u);
    unsigned char vector[32];
    // The first read starts at the last pixel and copies 32 bytes, so it needs 32 −
    // bytes_per_pixel bytes after the pixels.
    const unsigned char* last = image.data() + (image.count() - 1) * Image::bytes_per_pixel();
    std::memcpy(vector, last, sizeof vector);
    // The second read starts one byte past the last pixel, so the block must hold a further full
    // 32 bytes there.
    std::memcpy(vector, image.data() + image.count() * Image::bytes_per_pixel(), sizeof vector);
}

TEST(ImageSimple, BlocksAreAlignedAndLeaveAFullVectorBehindTheLastPixel) {
    // Widths of 1 to 17 give pixel runs of 1 to 68 bytes, so the spare bytes fall both on and off
    // 16-byte boundaries.
    for (int w : {1, 2, 3, 5, 16, 17}) {
        SCOPED_TRACE(w);
        expect_aligned_with_spare(simple1(w, 3));
        expect_aligned_with_spare(simple3(w, 1));
        expect_aligned_with_spare(simple4(w, 2));
    }
}

TEST(ImageSimple, CopiesAreDeep) {
    // 4 × 3 pixels of 3 bytes gives the 36 bytes filled and compared below.
    simple3 a(4, 3);
    for (int i = 0; i < 36; ++i) a.data()[i] = static_cast<unsigned char>(i);
    simple3 b(a);
    ASSERT_NE(b.data(), a.data());
    EXPECT_EQ(bytes_of(b.data(), 36), bytes_of(a.data(), 36));
    // Writing through the copy must leave the source untouched; a shared block would change
    // a.data()[0] to 200.
    b.data()[0] = 200;
    EXPECT_EQ(a.data()[0], 0);

    simple3 c;
    c = a;
    EXPECT_EQ(c.width(), 4);
    EXPECT_EQ(bytes_of(c.data(), 36), bytes_of(a.data(), 36));
    simple3 d(std::move(c));
    // The moved-from image must give up its pointer, so that its destructor cannot free the block
    // d now owns.
    EXPECT_EQ(c.data(), nullptr);
    EXPECT_EQ(d.height(), 3);
}

// Blocks of 32 MiB and more are mapped instead of taken from malloc; they
// must copy, move and end like the others. Each source ends before its
// pixels are read through the new owner: a block its old owner still freed
// would fault here.
TEST(ImageSimple, LargeBlocksCopyMoveAndAssignLikeSmallOnes) {
    // Height 3 gives 4096 × 3 × 4 = 49,152 bytes, a small block. Height 2049 gives 4096 × 2049 × 4
    // = 33,570,816 bytes, just over 32 MiB (33,554,432), so both paths run.
    for (const int height : {3, 2049}) {
        SCOPED_TRACE(height);
        const int width = 4096;
        // Offset of the first byte of the last pixel, (width × height − 1) × 4, so the marker
        // tests the far end of the block.
        const std::size_t last = (std::size_t(width) * height - 1) * 4;
        simple4 a(width, height);
        expect_aligned_with_spare(a);
        a.data()[0] = 11;
        a.data()[last] = 22;

        // copy is destroyed when the lambda returns, so reading moved afterwards faults if that
        // destructor still freed the block.
        simple4 moved = [&] {
            simple4 copy(a);
            EXPECT_NE(copy.data(), a.data());
            return simple4(std::move(copy));
        }();
        EXPECT_EQ(moved.data()[0], 11);
        EXPECT_EQ(moved.data()[last], 22);

        simple4 assigned(width, height);
        {
            // The block passes from moved to source and on to assigned. Move-assigning also
            // releases assigned's own earlier block, and source's destructor runs at the closing
            // brace.
            simple4 source(std::move(moved));
            EXPECT_EQ(moved.data(), nullptr);
            EXPECT_EQ(moved.count(), 0);
            assigned = std::move(source);
            EXPECT_EQ(source.data(), nullptr);
        }
        EXPECT_EQ(assigned.data()[last], 22);

        {
            // Copy-assigns into an image of the same size, then move-assigns it over assigned. The
            // value 33 shows the copy owns its own bytes and that assigned ends up with the copy's
            // block.
            simple4 copied(width, height);
            copied = a;
            copied.data()[last] = 33;
            EXPECT_EQ(a.data()[last], 22);
            assigned = std::move(copied);
        }
        EXPECT_EQ(assigned.data()[0], 11);
        EXPECT_EQ(assigned.data()[last], 33);
    }
}

class ImageSimpleFromFile : public ::testing::Test {
protected:
    // Writes two PNGs into the temporary directory. One is a 2 × 1 colour image whose first pixel
    // has alpha 128; the other is a 3 × 2 grey image filled with 77.
    void SetUp() override {
        QImage source(2, 1, QImage::Format_ARGB32);
        source.setPixel(0, 0, qRgba(10, 20, 30, 128));
        source.setPixel(1, 0, qRgba(200, 100, 0, 255));
        path = dir.file("colours.png");
        ASSERT_TRUE(source.save(path, "PNG"));
        QImage grey(3, 2, QImage::Format_Grayscale8);
        grey.fill(77);
        grey_path = dir.file("grey.png");
        ASSERT_TRUE(grey.save(grey_path, "PNG"));
    }
    test_support::temp_dir dir;
    QString path, grey_path;
};

TEST_F(ImageSimpleFromFile, ChannelOrderOfEachContainer) {
    simple3 rgb(path);
    ASSERT_EQ(rgb.width(), 2);
    ASSERT_EQ(rgb.height(), 1);
    // Three channels come out as R, G, B in file order.
    EXPECT_EQ(bytes_of(rgb.data(), 6), (std::vector<unsigned char>{10, 20, 30, 200, 100, 0}));

    simple4 argb(path);
    // Four channels come out as B, G, R, A per pixel.
    EXPECT_EQ(bytes_of(argb.data(), 8), (std::vector<unsigned char>{30, 20, 10, 128, 0, 100, 200, 255}));

    simple1 grey(path);
    // One channel gives 20 and 100 from (10,20,30) and (200,100,0).
    EXPECT_EQ(bytes_of(grey.data(), 2), (std::vector<unsigned char>{20, 100}));
}

TEST_F(ImageSimpleFromFile, GreyFilesBecomeOpaque) {
    // A grey file read into four channels repeats the grey value into B, G and R and sets alpha to
    // 255.
    simple4 argb(grey_path);
    ASSERT_EQ(argb.count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bytes_of(argb.data() + 4 * i, 4), (std::vector<unsigned char>{77, 77, 77, 255})) << i;
}

TEST_F(ImageSimpleFromFile, PathsAreTrimmedAndMayHoldAnyCharacter) {
    // Leading spaces and a trailing newline around the path are trimmed, and the 2-pixel file
    // still loads.
    EXPECT_EQ(simple3("  " + path + "\n").count(), 2);

    // A file name with non-ASCII UTF-8 characters must load too; data()[3] is the first pixel's
    // alpha, 128.
    const QString unicode = dir.file(QString::fromUtf8("bild-\xc3\xa4\xc3\xb6\xc3\xbc-\xe7\x94\xbb.png"));
    ASSERT_TRUE(QFile::copy(path, unicode));
    simple4 image(unicode);
    ASSERT_EQ(image.count(), 2);
    EXPECT_EQ(image.data()[3], 128);
}

TEST_F(ImageSimpleFromFile, UnreadableFilesGiveEmptyImages) {
    test_support::write_file(dir.std_file("broken.png"), "not a picture");
    // A null path, a missing file and a file that is not an image must all give a 0 × 0 image with
    // a null block, for each channel count.
    for (const QString& p : {QString(), dir.file("missing.png"), dir.file("broken.png")}) {
        SCOPED_TRACE(p.toStdString());
        simple3 a(p);
        simple4 b(p);
        simple1 c(p);
        EXPECT_EQ(a.width() + a.height() + b.width() + b.height() + c.width() + c.height(), 0);
        EXPECT_EQ(a.data(), nullptr);
        EXPECT_EQ(b.data(), nullptr);
    }
}

// A 24-bit bitmap holds B, G, R.
kv::image_freeimage bitmap_24(std::initializer_list<kv::pixel_argb> pixels) {
    // Builds a 32-bit bitmap, writes the pixels, then narrows it to 3 bytes per pixel with
    // set_bytes_per_pixel.
    kv::image_freeimage image(int(pixels.size()), 1, false);
    int x = 0;
    for (auto p : pixels) image.get(x++, 0) = p;
    image.set_bytes_per_pixel(3);
    return image;
}

TEST(ImageSimpleFromBitmap, TwentyFourBitPixelsBecomeRgb) {
    // 0xFF0000FF is stored as 255,0,0, which the assertion checks, so the 24-bit bytes are taken
    // as B, G, R.
    const kv::image_freeimage source = bitmap_24({kv::pixel_argb(0xFF0000FFu), kv::pixel_argb(0xFF102030u)});
    ASSERT_EQ(source.bytes_per_pixel(), 3);
    ASSERT_EQ(bytes_of(source.data_row(0), 3), (std::vector<unsigned char>{255, 0, 0}));
    simple3 rgb(source);
    // Three channels reverse each pixel to R, G, B; 0xFF102030 becomes 0x10, 0x20, 0x30.
    EXPECT_EQ(bytes_of(rgb.data(), 6), (std::vector<unsigned char>{0, 0, 255, 0x10, 0x20, 0x30}));

    simple4 argb(source);
    // Four channels keep B, G, R and add alpha 255, because a 24-bit source has no alpha.
    EXPECT_EQ(bytes_of(argb.data(), 8), (std::vector<unsigned char>{255, 0, 0, 255, 0x30, 0x20, 0x10, 255}));
}

TEST(ImageSimpleFromBitmap, ThreeChannelsNeedTwentyFourBits) {
    // A 32-bit source has no path to three channels, and the conversion must throw kv::exception
    // with exactly this message.
    const kv::image_freeimage source(2, 2, kv::pixel_argb(0xFF000000u));
    try {
        simple3 rgb(source);
        FAIL() << "no exception";
    } catch (const kv::exception& e) {
        EXPECT_STREQ(e.what(), "ERROR: unsupported image conversion.");
    }
}

TEST(ImageSimpleFromBitmap, GreyFromPaddedAndFromColourBitmaps) {
    // A 3-pixel-wide 8-bit bitmap has 4 bytes per line, and the one-channel copy must drop the
    // padding byte. Byte i then holds 10 × row + column, with row = i / 3.
    kv::image_freeimage padded(3, 4, kv::pixel_w{0});
    ASSERT_EQ(padded.bytes_per_line(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) *padded.get_byte(x, y) = static_cast<unsigned char>(10 * y + x);
    simple1 grey(padded);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(grey.data()[i], 10 * (i / 3) + i % 3) << i;

    const kv::image_freeimage colour(2, 1, kv::pixel_argb(255, 90, 60, 30));
    // A colour pixel (90,60,30) gives 60 in the one-channel image.
    simple1 mean(colour);
    EXPECT_EQ(mean.data()[0], 60);
    EXPECT_EQ(mean.data()[1], 60);
}

TEST(ImageSimpleFromBitmap, FourChannelsCopyThirtyTwoBitRows) {
    kv::image_freeimage source(3, 2, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.get(x, y) = kv::pixel_argb(uint32_t(0x01020304u * (x + 3 * y + 1)));
    simple4 argb(source);
    for (int i = 0; i < 6; ++i) {
        uint32_t word;
        std::memcpy(&word, argb.data() + 4 * i, 4);
        EXPECT_EQ(word, 0x01020304u * (i + 1)) << i;
    }
}

TEST(ImageSimpleFromBitmap, EmptyBitmapsGiveEmptyImages) {
    // A default bitmap gives count 0 for each channel count.
    const kv::image_freeimage none;
    EXPECT_EQ(simple3(none).count(), 0);
    EXPECT_EQ(simple4(none).count(), 0);
    EXPECT_EQ(simple1(none).count(), 0);
}

}  // namespace

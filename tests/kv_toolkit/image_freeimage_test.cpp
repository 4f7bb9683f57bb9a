/*
 * Tests the basic behaviour of kv::image_freeimage. It covers sized constructors and row padding,
 * clamped pixel access, assertion messages for wrong pixel sizes, depth conversions, copies, moves
 * and the conversion to a QImage-backed crossbreed. Many tests attach sRGB profile bytes through
 * icc_fixtures. They check that copies, assignments, moves and depth conversions carry those bytes
 * along and build their own transforms. Profile-less sources and detaching must leave no transform
 * behind. Transform formats follow the depth: 8-bit BGRA at 4 bytes per pixel, 16-bit RGBA at 8.
 */
#include "icc_fixtures.h"
#include "kv/image_copies.h"
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"

#include <FreeImage.h>
#include <lcms2.h>

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using icc_fixtures::attach;
using icc_fixtures::attached_bytes;
using icc_fixtures::srgb_profile_bytes;

TEST(ImageFreeimage, SizedConstructors) {
    // 4 bytes per pixel over 4 pixels give 16 bytes per line, and 3 lines give a size of 48. false
    // leaves every pixel 0.
    kv::image_freeimage clear(4, 3, false);
    EXPECT_EQ(clear.bytes_per_pixel(), 4);
    EXPECT_EQ(clear.bytes_per_line(), 16);
    EXPECT_EQ(clear.number_of_bitplanes(), 1);
    EXPECT_EQ(clear.size(), 48);
    EXPECT_TRUE(static_cast<bool>(clear));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(clear.get(x, y).value, 0u);

    kv::image_freeimage colour(5, 2, kv::pixel_argb(0x80112233u));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(colour.get(x, y).value, 0x80112233u);

    // Rows of 3 bytes are padded to 4.
    for (const kv::image_freeimage& grey :
         {kv::image_freeimage(3, 4, kv::pixel_w{200}), kv::image_freeimage(3, 4, kv::pixel<1, unsigned char>{{200}})}) {
        EXPECT_EQ(grey.bytes_per_pixel(), 1);
        EXPECT_EQ(grey.bytes_per_line(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(*grey.get_byte(x, y), 200) << x << "," << y;
    }

    // A default image has no bitmap: it tests false and has width 0, while data and get_byte
    // return nullptr.
    kv::image_freeimage none;
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.get_byte(0, 0), nullptr);
}

TEST(ImageFreeimage, GetClampsBothCoordinates) {
    kv::image_freeimage image(10, 10, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image.get(x, y) = kv::pixel_argb(uint32_t(x + 100 * y));
    // Each coordinate is clamped to 0..9 on its own. (-5, 1000000) reads (0, 9), value 900, and
    // (1000, -3) reads (9, 0), value 9.
    EXPECT_EQ(image.get(-5, 1000000).value, 900u);
    EXPECT_EQ(image.get(1000, -3).value, 9u);
    EXPECT_EQ(image.get(4, 7).value, 704u);

    kv::image_freeimage grey(3, 3, kv::pixel_w{0});
    // Only the diagonal holds 9, so both (-1, -1) clamped to (0, 0) and (7, 99) clamped to (2, 2)
    // land on it.
    for (int y = 0; y < 3; ++y) *grey.get_byte(y, y) = 9;
    EXPECT_EQ(*grey.get_byte(-1, -1), 9);
    EXPECT_EQ(*grey.get_byte(7, 99), 9);
}

TEST(ImageFreeimage, ChecksOfPixelSize) {
    kv::image_freeimage grey(3, 3, kv::pixel_w{0});
    // thrown_string returns the thrown text. rfind at position 0 returning 0 means the text starts
    // with the named assertion.
    EXPECT_EQ(test_support::thrown_string([&] { grey.get(0, 0); }).rfind("assert \"bpp_==4\" failed at ", 0), 0u);
    EXPECT_EQ(
        test_support::thrown_string([&] { grey.to_image_access_argb32(); }).rfind("assert \"bytes_per_pixel()==4\"", 0),
        0u);
    kv::image_freeimage rgb(2, 2, false);
    rgb.set_bytes_per_pixel(3);
    // A 3-byte image trips convert_to_8_bits, whose assertion names 4 and 8 bytes. A 1-byte image
    // is still accepted further down.
    EXPECT_EQ(test_support::thrown_string([&] { rgb.convert_to_8_bits(); }).rfind("assert \"bpp==4||bpp==8\"", 0), 0u);
}

TEST(ImageFreeimage, ConversionToEightBits) {
    kv::image_freeimage colour(2, 1, kv::pixel_argb(255, 90, 60, 30));
    colour.convert_to_8_bits();
    ASSERT_EQ(colour.bytes_per_pixel(), 1);
    // The expected grey for the pixel built from 255, 90, 60, 30 is 60.
    EXPECT_EQ(*colour.get_byte(1, 0), 60);

    kv::image_freeimage wide(1, 1, false);
    wide.convert_to_64_bits();
    ASSERT_EQ(wide.bytes_per_pixel(), 8);
    auto* words = reinterpret_cast<uint16_t*>(wide.data());
    // All four 16-bit words at full scale must become 255.
    for (int i = 0; i < 4; ++i) words[i] = 65535;
    wide.convert_to_8_bits();
    ASSERT_EQ(wide.bytes_per_pixel(), 1);
    EXPECT_EQ(*wide.get_byte(0, 0), 255);

    kv::image_freeimage grey(2, 2, kv::pixel_w{5});
    grey.convert_to_8_bits();
    EXPECT_EQ(*grey.get_byte(1, 1), 5);
}

TEST(ImageFreeimage, ByteConversionsAndViews) {
    kv::image_freeimage image(3, 2, kv::pixel_argb(0xFF102030u));
    // Each requested depth must take effect and leave the width unchanged.
    for (int n : {3, 8, 6, 2, 1, 4}) {
        image.set_bytes_per_pixel(n);
        EXPECT_EQ(image.bytes_per_pixel(), n) << n;
        EXPECT_EQ(image.width(), 3);
    }
    // A request for 5 bytes leaves the image at 4.
    image.set_bytes_per_pixel(5);
    EXPECT_EQ(image.bytes_per_pixel(), 4);

    // The view points straight at row 0 of the bitmap, with no padding for 4-byte pixels.
    const kv::image_access_argb32 view = image.to_image_access_argb32();
    EXPECT_EQ(view.data, reinterpret_cast<kv::pixel_argb*>(image.data_row(0)));
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.padding, 0);
    const kv::image_access_argb32 empty = kv::image_freeimage().to_image_access_argb32();
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.width + empty.height, 0);
}

TEST(ImageFreeimage, CopiesKeepTheIccBytesAndBuildTransforms) {
    std::vector<unsigned char> profile = srgb_profile_bytes();
    kv::image_freeimage source(2, 2, kv::pixel_argb(0xFF336699u));
    attach(source, profile);
    ASSERT_EQ(attached_bytes(source), profile);
    EXPECT_NE(source.get_icc_profile_transform(), nullptr);
    EXPECT_NE(source.get_icc_profile_transform_reverse(), nullptr);

    kv::image_freeimage copy(source);
    EXPECT_EQ(attached_bytes(copy), profile);
    EXPECT_NE(copy.get_icc_profile_transform(), nullptr);
    // The copy builds its own transform rather than sharing the source's.
    EXPECT_NE(copy.get_icc_profile_transform(), source.get_icc_profile_transform());
    EXPECT_EQ(copy.get(1, 1).value, 0xFF336699u);
    EXPECT_NE(copy.data(), source.data());

    kv::image_freeimage assigned(1, 1, false);
    assigned = source;
    EXPECT_EQ(attached_bytes(assigned), profile);
    EXPECT_NE(assigned.get_icc_profile_transform(), nullptr);

    kv::image_freeimage unified_copy_source(3, 1, false);
    attach(unified_copy_source, profile);
    // Copying an image_unified must carry over the profile of its image member.
    kv::image_unified<kv::image_freeimage> front;
    front.image = unified_copy_source;
    kv::image_unified<kv::image_freeimage> front_copy(front);
    EXPECT_EQ(attached_bytes(front_copy.image), profile);

    kv::image_freeimage details(2, 2, false);
    details.copy_impl_details(source);
    EXPECT_EQ(attached_bytes(details), profile);
    EXPECT_NE(details.get_icc_profile_transform(), nullptr);

    // The conversions to the working depths carry the bytes along.
    kv::image_freeimage converted(source);
    // The copy is dropped to 3 bytes and the profile is attached again, so convert_to_32_bits
    // starts from a 3-byte image that carries the bytes.
    converted.set_bytes_per_pixel(3);
    attach(converted, profile);
    converted.convert_to_32_bits();
    ASSERT_EQ(converted.bytes_per_pixel(), 4);
    EXPECT_EQ(attached_bytes(converted), profile);
    converted.convert_to_64_bits();
    EXPECT_EQ(attached_bytes(converted), profile);
}

TEST(ImageFreeimage, PhotographSizedCopiesCarryWhatFreeImagesCloneCarries) {
    // Large enough for mapped pixel memory, in both working depths.
    std::vector<unsigned char> profile = srgb_profile_bytes();
    for (int bits : {32, 64}) {
        SCOPED_TRACE(bits);
        kv::image_freeimage source(700, 500, kv::pixel_argb(0xFF000000u));
        if (bits == 64) source.convert_to_64_bits();
        for (int y = 0; y < source.height(); ++y)
            for (int i = 0; i < source.width() * source.bytes_per_pixel(); ++i)
                source.data_row(y)[i] = static_cast<unsigned char>(i * 7 + y);
        attach(source, profile);

        // The counter is given the pixel count. The copy constructor and the assignment must
        // together count exactly 2.
        kv::image_copy_counter copies(int64_t(source.width()) * source.height());
        kv::image_freeimage copy(source);
        kv::image_freeimage assigned;
        assigned = source;
        EXPECT_EQ(copies.count(), 2);
        for (const kv::image_freeimage* c : {&copy, &assigned}) {
            ASSERT_EQ(c->width(), source.width());
            ASSERT_EQ(c->bytes_per_pixel(), source.bytes_per_pixel());
            ASSERT_EQ(c->bytes_per_line(), source.bytes_per_line());
            EXPECT_NE(c->data(), source.data());
            EXPECT_EQ(std::memcmp(c->data(), source.data(), std::size_t(source.bytes_per_line()) * source.height()), 0);
            EXPECT_EQ(attached_bytes(*c), profile);
            EXPECT_NE(c->get_icc_profile_transform(), nullptr);
        }
        // The copy is a bitmap of its own: it survives the source.
        source = kv::image_freeimage();
        EXPECT_EQ(copy.data_row(1)[5], static_cast<unsigned char>(5 * 7 + 1));
        // And copies again.
        kv::image_freeimage again(copy);
        EXPECT_EQ(std::memcmp(again.data(), copy.data(), std::size_t(copy.bytes_per_line()) * copy.height()), 0);
    }
}

TEST(ImageFreeimage, ProfileLessSourcesLeaveNoStaleTransforms) {
    std::vector<unsigned char> profile = srgb_profile_bytes();
    kv::image_freeimage with_profile(2, 2, false);
    attach(with_profile, profile);
    // Assigning a fresh image over one with a profile must drop its transform.
    with_profile = kv::image_freeimage(2, 2, false);
    EXPECT_EQ(with_profile.get_icc_profile_transform(), nullptr);

    kv::image_freeimage target(2, 2, false);
    attach(target, profile);
    const kv::image_freeimage plain(1, 1, false);
    target = plain;
    EXPECT_TRUE(attached_bytes(target).empty());
    EXPECT_EQ(target.get_icc_profile_transform(), nullptr);

    // Detaching by hand takes the transforms of the detached profile along.
    kv::image_freeimage detached(2, 2, false);
    attach(detached, profile);
    detached.set_icc_profile(nullptr);
    EXPECT_TRUE(attached_bytes(detached).empty());
    EXPECT_EQ(detached.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(detached.get_icc_profile_transform_reverse(), nullptr);
}

TEST(ImageFreeimage, MovesLeaveTheSourceEmpty) {
    std::vector<unsigned char> profile = srgb_profile_bytes();
    kv::image_freeimage source(2, 2, kv::pixel_argb(0xFF000001u));
    attach(source, profile);
    kv::image_freeimage moved(std::move(source));
    // The moved-from image has width 0 and no transform, while the target holds the pixels and the
    // transform.
    EXPECT_EQ(source.width(), 0);
    EXPECT_EQ(source.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(moved.get(0, 0).value, 0xFF000001u);
    EXPECT_NE(moved.get_icc_profile_transform(), nullptr);
    kv::image_freeimage target;
    target = std::move(moved);
    EXPECT_EQ(moved.width(), 0);
    EXPECT_EQ(attached_bytes(target), profile);
}

TEST(ImageFreeimage, TransformsFollowTheDepth) {
    std::vector<unsigned char> profile = srgb_profile_bytes();
    // 64-bit pixels are R, G, B, A words; 32-bit ones B, G, R, A bytes.
    kv::image_freeimage wide(1, 1, false);
    wide.convert_to_64_bits();
    attach(wide, profile);
    ASSERT_NE(wide.get_icc_profile_transform(), nullptr);
    // Forward input and reverse output must both be 16-bit RGBA at 8 bytes per pixel. The 4-byte
    // image's forward input is 8-bit BGRA.
    EXPECT_EQ(cmsGetTransformInputFormat(wide.get_icc_profile_transform()), cmsUInt32Number(TYPE_RGBA_16));
    EXPECT_EQ(cmsGetTransformOutputFormat(wide.get_icc_profile_transform_reverse()), cmsUInt32Number(TYPE_RGBA_16));

    kv::image_freeimage narrow(1, 1, false);
    attach(narrow, profile);
    EXPECT_EQ(cmsGetTransformInputFormat(narrow.get_icc_profile_transform()), cmsUInt32Number(TYPE_BGRA_8));
}

TEST(ImageFreeimage, CreateTransformReportsMissingProfiles) {
    kv::image_freeimage image(1, 1, false);
    testing::internal::CaptureStderr();
    // The one-argument overload reports a null source with the same message as the two-argument
    // one.
    image.create_transform(nullptr);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "create_transform from_profile is nullptr. Can't create transform!\n");
    EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
}

TEST(ImageFreeimage, ToCrossbreedCopiesThePixels) {
    kv::image_freeimage image(3, 2, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.get(x, y) = kv::pixel_argb(uint32_t(0x11000000u * (x + 1) + y));
    const auto crossbreed = image.to_crossbreed();
    ASSERT_EQ(crossbreed.image.width(), 3);
    ASSERT_EQ(crossbreed.image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(crossbreed.image.pixel(x, y), 0x11000000u * (x + 1) + y);

    kv::image_freeimage grey(2, 1, kv::pixel_w{40});
    // Grey 40 is 0x28, so a 1-byte image becomes opaque grey 0xFF282828. An empty image gives a
    // null QImage.
    EXPECT_EQ(grey.to_crossbreed().image.pixel(1, 0), 0xFF282828u);
    EXPECT_TRUE(kv::image_freeimage().to_crossbreed().image.isNull());
}

}  // namespace

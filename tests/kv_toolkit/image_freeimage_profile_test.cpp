/*
 * Tests how kv::image_freeimage handles an attached ICC profile: whether its header names D50 as
 * illuminant, who owns an open Little CMS handle given to it, how it reports a missing profile
 * when building transforms, and whether its transforms turn known Adobe RGB colours into sRGB and
 * back. Profiles go in as raw bytes through the icc_fixtures helpers or as open handles through
 * set_icc_profile. Each test then reads the attached bytes back or runs cmsDoTransform on the
 * image's own forward and reverse transforms. Expected sRGB values come from adobe_to_srgb, a
 * double-precision reference built from fixed matrices. Pixels are B, G, R, A bytes at 4 bytes or
 * R, G, B, A 16-bit words at 8 bytes.
 */
#include "icc_fixtures.h"
#include "kv/icc_profile.h"
#include "kv/image_freeimage.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using icc_fixtures::attach;
using icc_fixtures::attached_bytes;
using icc_fixtures::profile_bytes;
using icc_fixtures::profile_ptr;
using icc_fixtures::srgb_profile_bytes;

// Stores value as four bytes, most significant first, which is the byte order of ICC headers. A
// negative value keeps its two's-complement bits, so -63190 is written with the top bit set. The
// caller must keep offset + 3 inside bytes.
void put_big_endian(std::vector<unsigned char>& bytes, std::size_t offset, int32_t value) {
    const auto v = uint32_t(value);
    bytes[offset] = static_cast<unsigned char>(v >> 24);
    bytes[offset + 1] = static_cast<unsigned char>(v >> 16);
    bytes[offset + 2] = static_cast<unsigned char>(v >> 8);
    bytes[offset + 3] = static_cast<unsigned char>(v);
}

// One row of the illuminant table: the three header components as ICC signed fixed-point numbers,
// and whether profile_is_d50 must accept them. PrintTo makes gtest print the row's name instead of
// its raw bytes.
struct d50_case {
    const char* name;
    int32_t x, y, z;
    bool d50;
    friend void PrintTo(const d50_case& c, std::ostream* os) { *os << c.name; }
};

class ProfileIsD50 : public ::testing::TestWithParam<d50_case> {};

// The header's illuminant decides, to the unit.
TEST_P(ProfileIsD50, ComparesTheHeaderExactly) {
    // Bytes 68, 72 and 76 of the ICC header hold the illuminant's X, Y and Z. Only those are
    // overwritten, so every other field stays as in the sRGB fixture. The assert confirms the
    // image holds exactly the patched bytes before the check runs.
    const d50_case c = GetParam();
    std::vector<unsigned char> bytes = srgb_profile_bytes();
    put_big_endian(bytes, 68, c.x);
    put_big_endian(bytes, 72, c.y);
    put_big_endian(bytes, 76, c.z);
    kv::image_freeimage image(1, 1, false);
    attach(image, bytes);
    ASSERT_EQ(attached_bytes(image), bytes);
    EXPECT_EQ(image.profile_is_d50(), c.d50);
}

// Each low or high row moves a single component by one unit, so any tolerance in the comparison
// would fail a row. The d65 and negative rows check another white point and a sign flip.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileIsD50,
    ::testing::Values(d50_case{"exact", 63190, 65536, 54061, true}, d50_case{"x_low", 63189, 65536, 54061, false},
                      d50_case{"x_high", 63191, 65536, 54061, false}, d50_case{"y_low", 63190, 65535, 54061, false},
                      d50_case{"y_high", 63190, 65537, 54061, false}, d50_case{"z_low", 63190, 65536, 54060, false},
                      d50_case{"z_high", 63190, 65536, 54062, false}, d50_case{"d65", 62289, 65536, 71372, false},
                      d50_case{"negative", -63190, 65536, 54061, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both a default image and a sized image without a profile must answer false.
TEST(ImageFreeimageProfile, D50NeedsAHandleAndWholeHeaderBytes) {
    EXPECT_FALSE(kv::image_freeimage().profile_is_d50());
    EXPECT_FALSE(kv::image_freeimage(1, 1, false).profile_is_d50());

    // D50 bytes that Little CMS cannot open leave the image without a handle.
    std::vector<unsigned char> unreadable = srgb_profile_bytes();
    std::fill(unreadable.begin() + 36, unreadable.begin() + 40, 0);  // no "acsp" signature
    kv::image_freeimage without_handle(1, 1, false);
    // Without the signature Little CMS rejects the bytes, yet the image keeps them. The false
    // result below therefore comes from the missing handle and not from the header. Loading prints
    // a complaint, which the capture swallows.
    testing::internal::CaptureStderr();
    attach(without_handle, unreadable);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(attached_bytes(without_handle).empty());
    EXPECT_FALSE(without_handle.profile_is_d50());

    // A handle with attached bytes too short for the header (or none at all).
    std::vector<unsigned char> bytes = srgb_profile_bytes();
    // Each size stays below 80, where the Z field ends (76 + 4). 0 means no bytes, 40 stops just
    // past the signature, and 79 cuts off the last Z byte. The size field is shrunk in place and
    // then restored.
    for (DWORD size : {DWORD(0), DWORD(40), DWORD(79)}) {
        kv::image_freeimage image(1, 1, false);
        attach(image, bytes);
        // The full bytes must pass first, so a later false result can only come from the shortened
        // size.
        ASSERT_TRUE(image.profile_is_d50());
        const DWORD full = image.get_icc_profile()->size;
        image.get_icc_profile()->size = size;
        EXPECT_FALSE(image.profile_is_d50()) << size;
        image.get_icc_profile()->size = full;
    }
}

TEST(ImageFreeimageProfile, OpenProfileStaysTheCallers) {
    // profile_ptr closes the handle with cmsCloseProfile when it is reset or leaves scope.
    profile_ptr adobe(kv::load_adobe_rgb_profile(), &cmsCloseProfile);
    ASSERT_NE(adobe, nullptr);
    const std::vector<unsigned char> expected = profile_bytes(adobe.get());

    kv::image_freeimage image(2, 1, false);
    image.set_icc_profile(adobe.get());
    EXPECT_EQ(attached_bytes(image), expected);
    EXPECT_NE(image.get_icc_profile_transform(), nullptr);
    EXPECT_NE(image.get_icc_profile_transform_reverse(), nullptr);
    EXPECT_TRUE(image.profile_is_d50());
    adobe.reset();  // the image's own handle outlives the caller's

    // Two images take the same profile; each closes only its own handle.
    kv::image_freeimage second(1, 1, false);
    profile_ptr shared(kv::load_adobe_rgb_profile(), &cmsCloseProfile);
    image.set_icc_profile(shared.get());
    second.set_icc_profile(shared.get());
    EXPECT_EQ(attached_bytes(second), expected);
    // The caller's handle is queried after both images took it. This shows neither set_icc_profile
    // call closed it or took it over.
    EXPECT_EQ(cmsGetColorSpace(shared.get()), cmsSigRgbData);

    // An image's bytes given back to itself survive the replacement.
    kv::image_freeimage copy(image);
    // Copying an image's details from itself must keep the profile bytes and still build a
    // transform.
    copy.copy_impl_details(copy);
    EXPECT_EQ(attached_bytes(copy), expected);
    EXPECT_NE(copy.get_icc_profile_transform(), nullptr);

    // Passing nullptr detaches the profile. The bytes, the D50 answer and both transforms are
    // cleared together.
    image.set_icc_profile(nullptr);
    EXPECT_TRUE(attached_bytes(image).empty());
    EXPECT_FALSE(image.profile_is_d50());
    EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(image.get_icc_profile_transform_reverse(), nullptr);
}

TEST(ImageFreeimageProfile, CreateTransformReportsTheMissingSide) {
    profile_ptr srgb(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    kv::image_freeimage image(1, 1, false);
    image.set_icc_profile(srgb.get());
    ASSERT_NE(image.get_icc_profile_transform(), nullptr);

    testing::internal::CaptureStderr();
    // A null source prints this exact message to stderr. It leaves both transforms null, even
    // though working ones existed a moment before.
    image.create_transform(nullptr, srgb.get(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "create_transform from_profile is nullptr. Can't create transform!\n");
    EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(image.get_icc_profile_transform_reverse(), nullptr);

    // A working transform is rebuilt first, so the null-target check below sees the clearing
    // rather than the earlier state.
    image.create_transform(srgb.get(), srgb.get(), 0);
    testing::internal::CaptureStderr();
    image.create_transform(srgb.get(), nullptr, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "create_transform to_profile is nullptr. Can't create transform!\n");
    EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(image.get_icc_profile_transform_reverse(), nullptr);
}

// Expected sRGB result for one reference colour. in_gamut is false when a linear channel fell
// outside 0..1 by more than the matrix rounding and had to be clamped.
struct srgb_colour {
    std::array<double, 3> rgb;
    bool in_gamut;  // nothing had to be clipped
};

// Adobe RGB (1998) to sRGB in double precision from the published matrices:
// Adobe RGB to XYZ (D65) and XYZ to sRGB.
srgb_colour adobe_to_srgb(const std::array<double, 3>& adobe) {
    std::array<double, 3> lin;
    // Adobe RGB decodes with a pure power of 563/256, about 2.1992, with no linear segment.
    // Example: pure red (1, 0, 0) gives X 0.57667, Y 0.29734 and Z 0.02703, and sRGB linear red of
    // about 1.398. It is therefore out of gamut and clamps to 1, while green and blue stay within
    // rounding of 0.
    for (int i = 0; i < 3; ++i) lin[i] = std::pow(adobe[i], 563.0 / 256.0);
    const double x = 0.57667 * lin[0] + 0.18556 * lin[1] + 0.18823 * lin[2];
    const double y = 0.29734 * lin[0] + 0.62736 * lin[1] + 0.07529 * lin[2];
    const double z = 0.02703 * lin[0] + 0.07069 * lin[1] + 0.99134 * lin[2];
    const std::array<double, 3> srgb_lin = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                                            0.0557 * x - 0.2040 * y + 1.0570 * z};
    srgb_colour out{{}, true};
    for (int i = 0; i < 3; ++i) {
        // Within the rounding of the matrices, 1 is white and 0 black.
        if (srgb_lin[i] < -1e-4 || srgb_lin[i] > 1 + 1e-4) out.in_gamut = false;
        const double v = std::clamp(srgb_lin[i], 0.0, 1.0);
        // sRGB encoding: linear scaling by 12.92 up to 0.0031308, and the 1/2.4 power curve above
        // it.
        out.rgb[i] = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    }
    return out;
}

// Red, green, blue, alpha in 0..255.
using colour = std::array<int, 4>;
// The alphas include 0, 1, 254 and 255, so alpha pass-through is checked at both ends. The colours
// cover primaries, white, black, grey and mixes.
const colour test_colours[] = {
    {255, 0, 0, 255},     {0, 255, 0, 200},   {0, 0, 255, 17}, {200, 120, 80, 128}, {60, 130, 190, 0},
    {128, 128, 128, 255}, {255, 255, 255, 1}, {0, 0, 0, 254},  {30, 200, 60, 99},
};
constexpr int colour_count = int(std::size(test_colours));

// Builds a one-row image of the nine test colours at either depth and attaches Adobe RGB from an
// open handle. That handle is closed on return, so the image keeps only what set_icc_profile gave
// it. 16-bit words are c * 257, which maps 255 to 65535.
kv::image_freeimage adobe_image(bool wide) {
    kv::image_freeimage image(colour_count, 1, false);
    if (wide) image.convert_to_64_bits();
    for (int i = 0; i < colour_count; ++i) {
        const colour& c = test_colours[i];
        if (wide) {
            // 64-bit pixels: R, G, B, A words.
            auto* words = reinterpret_cast<uint16_t*>(image.data_row(0)) + 4 * i;
            for (int k = 0; k < 4; ++k) words[k] = uint16_t(c[k] * 257);
        } else {
            unsigned char* bytes = image.data_row(0) + 4 * i;  // B, G, R, A
            bytes[0] = uint8_t(c[2]), bytes[1] = uint8_t(c[1]), bytes[2] = uint8_t(c[0]), bytes[3] = uint8_t(c[3]);
        }
    }
    profile_ptr adobe(kv::load_adobe_rgb_profile(), &cmsCloseProfile);
    image.set_icc_profile(adobe.get());
    return image;
}

// The converted colour i as red, green, blue, alpha in 0..1.
std::array<double, 4> converted(const std::vector<unsigned char>& row, int i, bool wide) {
    if (wide) {
        uint16_t w[4];
        std::memcpy(w, row.data() + 8 * i, sizeof w);
        return {w[0] / 65535.0, w[1] / 65535.0, w[2] / 65535.0, w[3] / 65535.0};
    }
    const unsigned char* b = row.data() + 4 * i;
    return {b[2] / 255.0, b[1] / 255.0, b[0] / 255.0, b[3] / 255.0};
}

class AdobeRgbToSrgb : public ::testing::TestWithParam<bool> {};

// In place and into another buffer, with the channel order of the depth.
TEST_P(AdobeRgbToSrgb, ConvertsKnownColoursAndKeepsAlpha) {
    const bool wide = GetParam();
    kv::image_freeimage image = adobe_image(wide);
    ASSERT_EQ(image.bytes_per_pixel(), wide ? 8 : 4);
    ASSERT_NE(image.get_icc_profile_transform(), nullptr);
    // Row size without padding: nine colours times 4 or 8 bytes.
    const std::size_t row_bytes = std::size_t(colour_count) * (wide ? 8 : 4);

    std::vector<unsigned char> out_of_place(row_bytes, 0);
    // The same transform runs once into another buffer and once in place. The two results must
    // match byte for byte.
    cmsDoTransform(image.get_icc_profile_transform(), image.data_row(0), out_of_place.data(), colour_count);
    cmsDoTransform(image.get_icc_profile_transform(), image.data_row(0), image.data_row(0), colour_count);
    const std::vector<unsigned char> in_place(image.data_row(0), image.data_row(0) + row_bytes);
    EXPECT_EQ(in_place, out_of_place);

    for (int i = 0; i < colour_count; ++i) {
        const colour& c = test_colours[i];
        const srgb_colour expected = adobe_to_srgb({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0});
        // One level of the depth (16-bit: a few, for the rounding of the
        // published matrices). Clipped colours come within one 8-bit level:
        // near black the sRGB curve magnifies every rounding.
        const double tolerance = expected.in_gamut && wide ? 8 / 65535.0 : 1 / 255.0 + 1e-9;
        const auto got = converted(out_of_place, i, wide);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected.rgb[k], tolerance) << "colour " << i << " channel " << k;
        // Alpha must come through exactly, untouched by the colour transform.
        EXPECT_EQ(got[3], c[3] / 255.0) << "alpha of colour " << i;
    }
    // Pure red stays in the red channel.
    const auto red = converted(out_of_place, 0, wide);
    EXPECT_EQ(red[0], 1.0);
    EXPECT_LT(red[1], 1.5 / 255);
    EXPECT_LT(red[2], 1.5 / 255);

    // Back to Adobe RGB: the colours that sRGB holds return.
    cmsDoTransform(image.get_icc_profile_transform_reverse(), in_place.data(), out_of_place.data(), colour_count);
    int returned = 0;
    for (int i = 0; i < colour_count; ++i) {
        const colour& c = test_colours[i];
        // Clipped colours cannot come back, so only in-gamut ones are compared, within one 8-bit
        // level including alpha. At least four must qualify, so the check cannot pass empty.
        if (!adobe_to_srgb({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}).in_gamut) continue;
        ++returned;
        const auto back = converted(out_of_place, i, wide);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(back[k] * 255, c[k], 1.0) << "colour " << i;
    }
    EXPECT_GE(returned, 4);
}

INSTANTIATE_TEST_SUITE_P(Depths, AdobeRgbToSrgb, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "rgba16" : "bgra8"); });

TEST(ImageFreeimageProfile, DummyTransformCopiesPixels) {
    // In both depths, the dummy forward and reverse transforms must copy every byte unchanged,
    // even with Adobe RGB attached.
    for (bool wide : {false, true}) {
        kv::image_freeimage image = adobe_image(wide);
        image.create_dummy_transform();
        ASSERT_NE(image.get_icc_profile_transform(), nullptr);
        ASSERT_NE(image.get_icc_profile_transform_reverse(), nullptr);
        const std::size_t row_bytes = std::size_t(colour_count) * (wide ? 8 : 4);
        const std::vector<unsigned char> source(image.data_row(0), image.data_row(0) + row_bytes);
        for (void* transform : {image.get_icc_profile_transform(), image.get_icc_profile_transform_reverse()}) {
            std::vector<unsigned char> copy(row_bytes, 0);
            cmsDoTransform(transform, source.data(), copy.data(), colour_count);
            EXPECT_EQ(copy, source) << (wide ? "16-bit" : "8-bit");
        }
    }
}

}  // namespace

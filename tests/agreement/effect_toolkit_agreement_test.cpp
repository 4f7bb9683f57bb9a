// The two deliverables share no code but must treat colour alike: the
// effect's tables and conversions against the desktop toolkit's.

#include "color_conversions.h"
#include "skin_tone_tables.h"

#include "kv/hcl.h"
#include "kv/lut_masks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Used to turn thousandths of a degree into radians.
constexpr double pi = 3.141592653589793;

TEST(EffectToolkitAgreement, MasksAreBitIdentical) {
    for (int i = 0; i < kv1::lut17_size; ++i) {
        // Compares the first four bytes of entry i in the two tables, so entries must match bit
        // for bit, not just compare equal.
        ASSERT_EQ(std::memcmp(&kv::lut_masks::select_skintones[i], &kv1::lut_masks::select_skintones[i], 4), 0) << i;
        ASSERT_EQ(
            std::memcmp(&kv::lut_masks::select_skintones_extreme[i], &kv1::lut_masks::select_skintones_extreme[i], 4),
            0)
            << i;
    }
}

TEST(EffectToolkitAgreement, HueTablesAreTheThreeDlLevels) {
    struct {
        const char* path;
        const kv1::lut17* table;
    } const files[] = {{"app/data/hue_red.3dl", &kv1::skintone_lut_sonnenbrand_data},
                       {"app/data/hue_yellow.3dl", &kv1::skintone_lut_gelbsucht_data}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        // The path is taken relative to the parent of the test source folder.
        std::istringstream in(test_support::read_file(std::string(HUVOLA_TEST_SOURCE_DIR) + "/../" + f.path));
        std::string line;
        int node = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            int r, g, b;
            std::string rest;
            // Only lines of exactly three integers count as nodes. A line with a fourth field is
            // skipped as well.
            if (!(fields >> r >> g >> b) || (fields >> rest)) continue;  // header, grid line
            ASSERT_LT(node, kv1::lut17_size);
            const kv1::lut17_node& n = (*f.table)[node];
            // The tables store the file's integers divided by 1024, so a file value of 512 must be
            // stored as 0.5.
            EXPECT_EQ(n.r * 1024, r) << node;
            EXPECT_EQ(n.g * 1024, g) << node;
            EXPECT_EQ(n.b * 1024, b) << node;
            EXPECT_EQ(n.a, 1.0f);
            ++node;
        }
        // The file must supply exactly one line per table node, no more and no fewer.
        EXPECT_EQ(node, kv1::lut17_size);
    }
}

TEST(EffectToolkitAgreement, InverseMatchesTheEightBitRule) {
    // The odd steps sample hue from 0 to 359 degrees, and chroma and luminance from 0 to 100, all
    // in thousandths.
    for (int h = 0; h < 360000; h += 997)
        for (int c = 0; c <= 100000; c += 4999)
            for (int l = 0; l <= 100000; l += 3331) {
                // Half a unit above each whole number, so the effect's
                // truncation lands on the same integers.
                const kv1::rgb_double v =
                    kv1::hcl_to_rgb_double((h + 0.5) * pi / 180000, (c + 0.5) / 1000, (l + 0.5) / 1000);
                int r, g, b;
                kv::hcl_to_rgb_8(h, c, l, r, g, b);
                // The value is clamped at 255 and then truncated. A value between -1 and 0 also
                // truncates to 0.
                ASSERT_EQ(int(std::min(255.0, v.r)), r) << h << " " << c << " " << l;
                ASSERT_EQ(int(std::min(255.0, v.g)), g) << h << " " << c << " " << l;
                ASSERT_EQ(int(std::min(255.0, v.b)), b) << h << " " << c << " " << l;
            }
}

TEST(EffectToolkitAgreement, ForwardChromaAndLuminanceForEveryEightBitColour) {
    int worst_hue = 0;
    // Every one of the 16,777,216 eight-bit colours is checked.
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                double hue, chroma, lum;
                kv1::rgb_to_hcl_double(hue, chroma, lum, r, g, b);
                int h, c, l;
                kv::rgb_to_hcl(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                               static_cast<unsigned char>(b), h, c, l);
                ASSERT_EQ(static_cast<int>(chroma * 1000), c) << r << "," << g << "," << b;
                ASSERT_EQ(static_cast<int>(lum * 1000), l) << r << "," << g << "," << b;
                // 1.7453292519943296e-5 is pi/180000, so this turns the effect's radians into the
                // toolkit's thousandths of a degree before the two are compared.
                const int diff = std::abs(static_cast<int>(hue / 1.7453292519943296e-5) - h);
                worst_hue = std::max(worst_hue, diff);
            }
    // Across all colours, hue may differ by one thousandth of a degree at most. Chroma and
    // luminance must match exactly.
    EXPECT_LE(worst_hue, 1);
}

}  // namespace

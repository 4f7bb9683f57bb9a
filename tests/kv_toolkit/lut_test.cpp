/*
 * Checks the 17 × 17 × 17 table of 16-bit RGBA nodes and the 17³ masks: a new table is all zero,
 * the identity holds the lattice levels, checked access throws past the last node, each node is
 * four packed words from blue to alpha, and a few mask values and mask-mode numbers are pinned.
 */
#include "kv/lut.h"
#include "kv/lut_masks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using lut16 = kv::lut_rgba_17x17x17<unsigned short>;

TEST(Lut17, NewTableIsAllZero) {
    const lut16 lut;
    for (std::size_t n = 0; n < lut16::node_count; ++n) ASSERT_EQ(lut[n], (kv::bgra<unsigned short>{0, 0, 0, 0})) << n;
}

TEST(Lut17, IdentityHoldsTheLatticeLevels) {
    const lut16 lut = lut16::identity();
    // Red slowest, blue fastest; the last level is 65535, not 65536.
    EXPECT_EQ(lut.at(0, 0, 1), (kv::bgra<unsigned short>{4096, 0, 0, 65535}));
    // lut[17] and lut[289] are one green and one red step: index(r, g, b) is 289r + 17g + b, and
    // braced nodes list blue, green, red, alpha.
    EXPECT_EQ(lut[17], (kv::bgra<unsigned short>{0, 4096, 0, 65535}));
    EXPECT_EQ(lut[289], (kv::bgra<unsigned short>{0, 0, 4096, 65535}));
    EXPECT_EQ(lut[4912], (kv::bgra<unsigned short>{65535, 65535, 65535, 65535}));
    // at(16, 3, 15) is node 4690: red at the capped top level, green 3 × 4096, blue 15 × 4096.
    EXPECT_EQ(lut.at(16, 3, 15), (kv::bgra<unsigned short>{61440, 12288, 65535, 65535}));
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const auto& n = lut[lut16::index(r, g, b)];
                ASSERT_EQ(n.r, lut16::level(r));
                ASSERT_EQ(n.g, lut16::level(g));
                ASSERT_EQ(n.b, lut16::level(b));
                ASSERT_EQ(n.a, 65535);
            }
}

TEST(Lut17, CheckedAccessStopsAtTheLastNode) {
    lut16 lut = lut16::identity();
    EXPECT_NO_THROW(lut.at(4912));
    // 4913 = 17³ is one past the last node, and a coordinate of 17 is refused.
    EXPECT_THROW(lut.at(4913), std::out_of_range);
    EXPECT_THROW(lut.at(17, 0, 0), std::out_of_range);
}

TEST(Lut17, NodesAreFourPacked16BitChannels) {
    lut16 lut;
    lut[1] = {1, 2, 3, 4};
    // Node 1 starts at word 4, so words 4 to 7 hold its blue through alpha.
    const auto* words = reinterpret_cast<const unsigned short*>(lut.data());
    EXPECT_EQ(words[4], 1);  // blue first
    EXPECT_EQ(words[7], 4);  // alpha last
}

TEST(LutMask, CheckedReadThrowsArrayAt) {
    const kv::lut_mask<17> mask{};
    // 17³ = 4913 entries, so index 4913 is one past the end.
    EXPECT_EQ(mask.size(), 4913u);
    try {
        (void)mask.at(4913);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()).rfind("array::at", 0), 0u) << e.what();
    }
}

TEST(LutMask, ModesAreTheStoredNumbers) {
    EXPECT_EQ(static_cast<int>(kv::mask_direct), 0);
    EXPECT_EQ(static_cast<int>(kv::mask_inverted), 1);
}

TEST(SkinToneMasks, TellingNodes) {
    using kv::lut_masks::select_skintones;
    using kv::lut_masks::select_skintones_extreme;
    EXPECT_EQ(select_skintones[4760], 0.0f);  // (16, 8, 0)
    EXPECT_EQ(select_skintones_extreme[4760], 0.0f);
    // Both masks agree at these first two nodes and differ at the origin and at the centre (8, 8,
    // 8).
    EXPECT_EQ(select_skintones[lut16::index(0, 16, 0)], 1.0f);
    EXPECT_EQ(select_skintones_extreme[lut16::index(0, 16, 0)], 1.0f);
    EXPECT_EQ(select_skintones[0], 227.0f / 255.0f);
    EXPECT_EQ(select_skintones_extreme[0], 240.0f / 255.0f);
    EXPECT_EQ(select_skintones[lut16::index(8, 8, 8)], 223.0f / 255.0f);
    EXPECT_EQ(select_skintones_extreme[lut16::index(8, 8, 8)], 200.0f / 255.0f);
}

}  // namespace

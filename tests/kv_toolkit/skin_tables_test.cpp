// The skin-tone masks and the built-in hue LUTs are generated data: these
// tests regenerate them, compare with the committed files, and check every
// property the tables are known by.

#include "../../tools/skin_tables/skin_tables.h"

#include "kv/hcl.h"
#include "kv/lut_masks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using skin_tables::node_count;
using skin_tables::node_index;

// Computes the generated mask tables once, in a function-local static, and shares them among all
// tests in this file.
const skin_tables::mask_tables& masks() {
    static const skin_tables::mask_tables t = skin_tables::compute_masks();
    return t;
}

// Reads a file by its path from the repository root, which is the parent of
// HUVOLA_TEST_SOURCE_DIR.
std::string repository_file(const std::string& path) {
    return test_support::read_file(std::string(HUVOLA_TEST_SOURCE_DIR) + "/../" + path);
}

TEST(SkinTables, CommittedFilesAreTheGeneratedOnes) {
    for (const auto& file : skin_tables::generated_files()) {
        SCOPED_TRACE(file.path);
        const std::string committed = repository_file(file.path);
        // ASSERT leaves the whole test at the first size mismatch. The content is compared with ==
        // inside EXPECT_TRUE, so a failure does not print both files.
        ASSERT_EQ(committed.size(), file.content.size()) << "run skin_tables <repository root> to regenerate";
        EXPECT_TRUE(committed == file.content) << "run skin_tables <repository root> to regenerate";
    }
}

TEST(SkinTables, ToolkitMasksHoldKOver255) {
    const auto& t = masks();
    for (int i = 0; i < node_count; ++i) {
        // Pairs each toolkit float table with the byte value the generator gives the same node.
        for (auto [table, k] : {std::pair{&kv::lut_masks::select_skintones, t.plain[i]},
                                std::pair{&kv::lut_masks::select_skintones_extreme, t.extreme[i]}}) {
            const float v = (*table)[i];
            const float expected = static_cast<float>(k) / 255.0f;
            // The byte comparison demands exactly the float that k / 255.0f yields. The bound
            // below is computed in float as 4 × (1 + 2^-23) − 4 = 2^-21, about 4.8e-7.
            ASSERT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << i;
            // Within a few units in the last place of k / 255.
            ASSERT_LE(std::fabs(v - k / 255.0), 4 * std::nextafter(1.0f, 2.0f) - 4) << i;
        }
    }
}

TEST(SkinTables, MaskCounts) {
    const auto& t = masks();
    int zeros = 0, plain_ones = 0, extreme_ones = 0, lower = 0, higher = 0;
    for (int i = 0; i < node_count; ++i) {
        // A node is zero in the plain table exactly when it is zero in the extreme one, so a
        // single zero count serves both.
        ASSERT_EQ(t.plain[i] == 0, t.extreme[i] == 0) << "the zeros are shared, node " << i;
        zeros += t.plain[i] == 0;
        plain_ones += t.plain[i] == 255;
        extreme_ones += t.extreme[i] == 255;
        // lower and higher count the nodes where the extreme table lies below or above the plain
        // one. Together they count every node where the two tables differ.
        lower += t.extreme[i] < t.plain[i];
        higher += t.extreme[i] > t.plain[i];
    }
    EXPECT_EQ(zeros, 643);
    EXPECT_EQ(plain_ones, 2087);
    EXPECT_EQ(extreme_ones, 2038);
    EXPECT_EQ(lower + higher, 540);
    EXPECT_EQ(lower, 421);
    EXPECT_EQ(higher, 119);
}

TEST(SkinTables, ZerosAreWarmHuesWithChroma) {
    const auto& t = masks();
    const auto& nodes = skin_tables::lattice();
    for (int i = 0; i < node_count; ++i) {
        if (t.plain[i] != 0) continue;
        const auto& n = nodes[i];
        // Hue is in thousandths of a degree, since h / 10000 below is a 10-degree band. The zeros
        // must therefore lie from 325 degrees round through 0 to 50.
        EXPECT_TRUE(n.h >= 325000 || n.h <= 50000) << n.r << "," << n.g << "," << n.b << " hue " << n.h;
        // "About 18750": three lattice steps of chroma near white are 18748.
        EXPECT_GE(n.c, 18748) << n.r << "," << n.g << "," << n.b;
    }
    // Lattice nodes, in steps per channel, that the plain mask must leave at zero.
    for (auto [r, g, b] : {std::tuple{3, 0, 0},
                           {16, 8, 0},
                           {16, 9, 0},
                           {16, 10, 0},
                           {16, 11, 0},
                           {16, 12, 0},
                           {12, 4, 4},
                           {14, 10, 8},
                           {12, 8, 6},
                           {10, 6, 4}})
        EXPECT_EQ(t.plain[node_index(r, g, b)], 0) << r << "," << g << "," << b;
}

TEST(SkinTables, HighChromaFollowsTheHue) {
    const auto& t = masks();
    const auto& nodes = skin_tables::lattice();
    std::array<double, 36> sum_plain{}, sum_extreme{};
    std::array<int, 36> count{};
    for (int i = 0; i < node_count; ++i) {
        const auto& n = nodes[i];
        // Only nodes with a chroma of at least 40000 take part, and each is summed into the band
        // of its hue.
        if (n.c < 40000) continue;
        sum_plain[n.h / 10000] += t.plain[i];
        sum_extreme[n.h / 10000] += t.extreme[i];
        ++count[n.h / 10000];
        // The tables agree up here, but for the saturated red corner.
        const bool red_corner = n.r == 16 && n.b == 0 && n.g <= 2;
        if (!red_corner) {
            EXPECT_EQ(t.plain[i], t.extreme[i]) << n.r << "," << n.g << "," << n.b;
        }
    }
    const auto& means = skin_tables::band_means();
    for (int band = 0; band < 36; ++band) {
        for (const auto* sum : {&sum_plain, &sum_extreme}) {
            const double mean = (*sum)[band] / count[band];
            // A negative stated mean marks a band that only has to be nearly full, meaning a mean
            // of at least 250.
            if (means[band] < 0) {
                EXPECT_GE(mean, 250.0) << band * 10 << " degrees";
                continue;
            }
            {
                // The stated mean, whether rounded or cut.
                EXPECT_EQ(std::lround(mean), means[band]) << band * 10 << " degrees: " << mean;
                // Passing both checks needs the mean in [m, m + 0.5). For a stated 131, a mean of
                // 131.3 passes, 131.6 fails the rounding, and 130.8 fails the cut.
                EXPECT_EQ(static_cast<int>(mean), means[band]) << band * 10 << " degrees: " << mean;
            }
        }
    }
}

TEST(SkinTables, TellingRowsGreyAxisAndCorners) {
    const auto& t = masks();
    for (const auto& v : skin_tables::telling_mask_values()) {
        const int i = node_index(v.r, v.g, v.b);
        EXPECT_EQ(t.plain[i], v.plain) << v.r << "," << v.g << "," << v.b;
        EXPECT_EQ(t.extreme[i], v.extreme) << v.r << "," << v.g << "," << v.b;
    }
    // A few spelled out, as the tables are known by them.
    EXPECT_EQ(t.plain[node_index(16, 0, 0)], 132);
    EXPECT_EQ(t.extreme[node_index(16, 0, 0)], 138);
    EXPECT_EQ(t.plain[node_index(16, 16, 0)], 171);
    EXPECT_EQ(t.extreme[node_index(16, 16, 16)], 251);
    EXPECT_EQ(t.plain[node_index(8, 16, 2)], 255);
    EXPECT_EQ(t.extreme[node_index(6, 6, 6)], 188);
    EXPECT_EQ(t.plain[node_index(16, 16, 16)], 249);
    // The pure green, blue, cyan and magenta corners take 255 in both tables.
    for (auto [r, g, b] : {std::tuple{0, 16, 0}, {0, 0, 16}, {0, 16, 16}, {16, 0, 16}}) {
        EXPECT_EQ(t.plain[node_index(r, g, b)], 255);
        EXPECT_EQ(t.extreme[node_index(r, g, b)], 255);
    }
}

TEST(SkinTables, MasksRampSmoothly) {
    // The stated rows climb by up to 83 per lattice step; nothing is steeper
    // than a little more than that.
    const auto& t = masks();
    // For each table, finds the largest absolute difference between a node and its next neighbour
    // along b, g and r. The offsets 1, 17 and 289 = 17 × 17 step those axes, which matches a
    // layout with b varying fastest.
    for (const auto* table : {&t.plain, &t.extreme}) {
        int worst = 0;
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g)
                for (int b = 0; b < 17; ++b) {
                    const int i = node_index(r, g, b);
                    if (b < 16) worst = std::max(worst, std::abs((*table)[i] - (*table)[i + 1]));
                    if (g < 16) worst = std::max(worst, std::abs((*table)[i] - (*table)[i + 17]));
                    if (r < 16) worst = std::max(worst, std::abs((*table)[i] - (*table)[i + 289]));
                }
        EXPECT_LE(worst, 110);
    }
}

// ---------------------------------------------------------------------------

struct lut_3dl {
    // The first six lines of the file as read, the last of them empty.
    std::vector<std::string> header;
    // One triple of red, green and blue output levels for each remaining line.
    std::vector<std::array<int, 3>> nodes;
};

lut_3dl parse_3dl(const std::string& text) {
    lut_3dl out;
    std::istringstream in(text);
    std::string line;
    // The header is taken by count, not by content, so the blank sixth line belongs to it.
    // std::getline yields no extra empty line after a final newline, so such a file gives exactly
    // one node per data line.
    for (int i = 0; i < 6 && std::getline(in, line); ++i) out.header.push_back(line);
    while (std::getline(in, line)) {
        std::array<int, 3> v{};
        std::istringstream fields(line);
        // Fields that are missing or unreadable on a line stay zero.
        fields >> v[0] >> v[1] >> v[2];
        out.nodes.push_back(v);
    }
    return out;
}

int identity_level(int i) {
    // The 3DL output level of lattice step i is 64 per step, with step 16 held at 1023 rather than
    // 1024. This matches the header's level list; for example, step 5 gives 320.
    return i == 16 ? 1023 : i * 64;
}

struct hue_file {
    const char* path;
    const char* title;
    // direction is the sign every change to green must have, largest is the biggest such change,
    // and largest_at is one node where it occurs.
    int direction;
    int largest;
    std::array<int, 3> largest_at;
};

const hue_file hue_files[] = {
    {"app/data/hue_red.3dl", "sonnenbrand", -1, 100, {14, 11, 9}},
    {"app/data/hue_yellow.3dl", "gelbsucht", +1, 168, {15, 11, 9}},
};

TEST(HueLuts, WrittenFormAndChanges) {
    for (const auto& f : hue_files) {
        SCOPED_TRACE(f.path);
        const std::string text = repository_file(f.path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        const lut_3dl lut = parse_3dl(text);
        ASSERT_EQ(lut.header.size(), 6u);
        EXPECT_EQ(lut.header[0], "#Generated by Kestrova - Huvola");
        EXPECT_EQ(lut.header[1], std::string("#Title: ") + f.title);
        EXPECT_EQ(lut.header[2], "3DMESH");
        EXPECT_EQ(lut.header[3], "Mesh 4 10");
        EXPECT_EQ(lut.header[4], "0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023");
        EXPECT_EQ(lut.header[5], "");
        ASSERT_EQ(lut.nodes.size(), 4913u);

        int differing = 0, largest = 0;
        std::vector<std::array<int, 3>> largest_at;
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g)
                for (int b = 0; b < 17; ++b) {
                    const auto& v = lut.nodes[node_index(r, g, b)];
                    ASSERT_EQ(v[0], identity_level(r));
                    ASSERT_EQ(v[2], identity_level(b));
                    // Red and blue must pass through unchanged. Green may be 1023 or a multiple of
                    // 4 no higher than 1016.
                    ASSERT_TRUE(v[1] == 1023 || (v[1] % 4 == 0 && v[1] <= 1016)) << v[1];
                    const int change = v[1] - identity_level(g);
                    if (change == 0) continue;
                    ++differing;
                    ASSERT_EQ(change > 0 ? 1 : -1, f.direction) << r << "," << g << "," << b;
                    // A new maximum empties the list of nodes where it occurs. The next line then
                    // adds the current node, so ties accumulate.
                    if (std::abs(change) > largest) largest = std::abs(change), largest_at.clear();
                    if (std::abs(change) == largest) largest_at.push_back({r, g, b});
                }
        EXPECT_EQ(differing, 4624);
        EXPECT_EQ(largest, f.largest);
        EXPECT_NE(std::find(largest_at.begin(), largest_at.end(), f.largest_at), largest_at.end());
        // The largest changes lie on skin-like nodes only (mask below a third).
        for (const auto& n : largest_at)
            EXPECT_LE(masks().plain[node_index(n[0], n[1], n[2])], 85) << n[0] << "," << n[1] << "," << n[2];
    }
}

TEST(HueLuts, TellingNodes) {
    const lut_3dl red = parse_3dl(repository_file("app/data/hue_red.3dl"));
    const lut_3dl yellow = parse_3dl(repository_file("app/data/hue_yellow.3dl"));
    ASSERT_EQ(red.nodes.size(), 4913u);
    ASSERT_EQ(yellow.nodes.size(), 4913u);
    // The green output expected at each node in the red table and in the yellow table.
    struct telling {
        int r, g, b;
        int red_green, yellow_green;  // 3DL values
    };
    const telling nodes[] = {
        {0, 0, 0, 0, 68},
        {8, 8, 8, 432, 644},
        {13, 10, 8, 544, 796},
        {14, 11, 9, 604, 868},
        {16, 0, 0, 0, 100},
        {16, 16, 16, 948, 1023},
        // The same tables as floats (value / 1024) name these as well.
        {14, 10, 8, 544, 800},
        {12, 8, 6, 424, 656},
        {10, 6, 4, 308, 512},
    };
    for (const auto& n : nodes) {
        const int i = node_index(n.r, n.g, n.b);
        EXPECT_EQ(red.nodes[i][1], n.red_green) << n.r << "," << n.g << "," << n.b;
        EXPECT_EQ(yellow.nodes[i][1], n.yellow_green) << n.r << "," << n.g << "," << n.b;
    }
    // As floats: red and blue 1023 / 1024 at index 16.
    EXPECT_NEAR(red.nodes[node_index(16, 16, 16)][0] / 1024.0, 0.999023, 1e-6);
    // Likewise, 948 / 1024 = 0.92578125, 424 / 1024 = 0.4140625, 308 / 1024 = 0.30078125 and 644 /
    // 1024 = 0.62890625, each within 1e-6 of the stated value.
    EXPECT_NEAR(red.nodes[node_index(16, 16, 16)][1] / 1024.0, 0.925781, 1e-6);
    EXPECT_NEAR(red.nodes[node_index(12, 8, 6)][1] / 1024.0, 0.414063, 1e-6);
    EXPECT_NEAR(red.nodes[node_index(10, 6, 4)][1] / 1024.0, 0.300781, 1e-6);
    EXPECT_NEAR(yellow.nodes[node_index(8, 8, 8)][1] / 1024.0, 0.628906, 1e-6);
}

TEST(SkinTables, LatticeUsesTheToolkitHcl) {
    // The test takes lattice step 8 as the 16-bit level 32768 and step 16 as 65535. It expects the
    // lattice's hue, chroma and lightness to equal the toolkit conversion exactly.
    const auto& n = skin_tables::lattice()[node_index(16, 8, 0)];
    int h, c, l;
    kv::rgb_to_hcl(static_cast<unsigned short>(65535), static_cast<unsigned short>(32768),
                   static_cast<unsigned short>(0), h, c, l);
    EXPECT_EQ(n.h, h);
    EXPECT_EQ(n.c, c);
    EXPECT_EQ(n.l, l);
}

}  // namespace

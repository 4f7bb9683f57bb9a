// The lookup that interpolates a node's four lanes together must give the
// scalar interpolation's floats bit for bit, on the lattice, between nodes,
// at the edges and for inputs outside 0..1.
#include "lut_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

bool same_bits(const kv1::lut17_node& a, const kv1::lut17_node& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(LutLookupLanes, BitForBitTheScalarResults) {
    // An irregular LUT, so that every lane and every neighbour matters.
    auto lut = std::make_unique<kv1::lut17>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
    for (auto& n : *lut) n = {unit(rng), unit(rng), unit(rng), unit(rng)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f, 1.0f, 0.5f, 1.0f / 16, 15.0f / 16, 0.9999999f, -0.0f, -1.0f, 2.0f, nan, inf, -inf};
    for (float r : edges)
        for (float g : edges)
            for (float b : edges)
                ASSERT_TRUE(same_bits(kv1::lookup_lut17(*lut, r, g, b), kv1::lookup_lut17_scalar(*lut, r, g, b)))
                    << r << " " << g << " " << b;
    std::uniform_real_distribution<float> wide(-0.1f, 1.1f);
    for (int i = 0; i < 200000; ++i) {
        const float r = wide(rng), g = wide(rng), b = wide(rng);
        ASSERT_TRUE(same_bits(kv1::lookup_lut17(*lut, r, g, b), kv1::lookup_lut17_scalar(*lut, r, g, b)))
            << r << " " << g << " " << b;
    }
}

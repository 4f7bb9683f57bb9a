/*
 * Checks the preview pass (run_preview_pass, calculate_image, run_gathered_pass and
 * preview_source_of) against reference, a pixel-by-pixel model of the same rule written in the
 * test. The fixture holds a seeded 53 x 41 source with clipped rows and a LUT whose nodes sit near
 * whole bytes, and inputs() turns them into preview_inputs that cover the whole source. A test
 * changes those inputs, fills a destination with 0xCD through blank, runs the pass and compares
 * what pixels_of reads back. The worker count goes through global storage and the kernel through
 * choose_kernels, and TearDown resets both so no test leaks its choice into the next.
 */
#include "preview_pass.h"

#include "kv/diagnostics.h"
#include "kv/global_storage.h"
#include "kv/simd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using lut16 = kv::lut_rgba_17x17x17<unsigned short>;
using destination = kv::image_unified<kv::image_crossbreed>;
using iterator = kv::unified_pixel_iterator<kv::image_crossbreed>;

// Members are in memory order B, G, R, A, so a 4-byte memcpy maps a source or destination pixel
// straight onto this struct.
struct bgra8 {
    unsigned char b, g, r, a;
    friend bool operator==(const bgra8& x, const bgra8& y) {
        return x.b == y.b && x.g == y.g && x.r == y.r && x.a == y.a;
    }
    friend bool operator!=(const bgra8& x, const bgra8& y) { return !(x == y); }
};

// Lets gtest print failing pixels, red first, in assertion messages.
std::ostream& operator<<(std::ostream& os, const bgra8& p) {
    return os << "(r " << int(p.r) << ", g " << int(p.g) << ", b " << int(p.b) << ", a " << int(p.a) << ")";
}

// A source of whole rows of B, G, R, A bytes, with room for another pixel
// size.
struct source_image {
    // bytes_per_pixel only sizes the buffer and the view; set and at always step 4 bytes, so use
    // them only on 4-byte sources.
    int width, height, bytes_per_pixel;
    std::vector<unsigned char> bytes;

    source_image(int w, int h, int bpp = 4)
        : width(w), height(h), bytes_per_pixel(bpp), bytes(std::size_t(w) * h * bpp) {}

    // Rows are packed with no padding, so bytes per line is width times bytes per pixel.
    preview_source view() const {
        return {bytes.data(), width, height, bytes_per_pixel, int64_t(width) * bytes_per_pixel};
    }
    void set(int x, int y, bgra8 p) { std::memcpy(&bytes[(std::size_t(y) * width + x) * 4], &p, 4); }
    bgra8 at(int x, int y) const {
        bgra8 p;
        std::memcpy(&p, &bytes[(std::size_t(y) * width + x) * 4], 4);
        return p;
    }
};

// The seed fixes every byte, alpha included, so expected results repeat from run to run.
source_image random_source(int w, int h, uint32_t seed) {
    source_image s(w, h);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& v : s.bytes) v = static_cast<unsigned char>(byte(rng));
    // Clipped colours for the hatching: whole rows of black, white and
    // partly clipped pixels.
    for (int x = 0; x < w; ++x) {
        // Row 0 is full white with a low alpha, row 1 is near black (1, 0, 1), and row 2 has red
        // at 255 and blue equal to x, so it is clipped without being white.
        s.set(x, 0, {255, 255, 255, 9});
        if (h > 1) s.set(x, 1, {1, 0, 1, 200});
        if (h > 2) s.set(x, 2, {static_cast<unsigned char>(x), 255, 100, 255});
    }
    return s;
}

// Nodes half a level off multiples of 257, so results often fall just
// below or on a whole byte.
lut16 edgy_lut(uint32_t seed) {
    // 257 * k is the 16-bit level of byte k, and d moves it up to two levels off. The clamp
    // catches k = 0 with d < 0 and k = 255 with d > 0. For example, k = 9 and d = -1 give 2312,
    // which divides by 257 down to 8.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> k(0, 255), d(-2, 2);
    lut16 lut;
    const auto channel = [&] {
        return static_cast<unsigned short>(std::min(65535, std::max(0, 257 * k(rng) + d(rng))));
    };
    for (std::size_t n = 0; n < lut16::node_count; ++n) lut[n] = {channel(), channel(), channel(), channel()};
    return lut;
}

// 2^24 entries: each colour's bytes inverted, with an alpha byte that the
// pass must not keep.
const uint32_t* display_table() {
    // Built once on the first call (64 MiB) and shared by every test in the run. Entry i keeps the
    // low 24 bits inverted and carries 0x5A as its top byte. For example, bytes (1, 2, 250) map to
    // (254, 253, 5).
    static const std::unique_ptr<uint32_t[]> table = [] {
        std::unique_ptr<uint32_t[]> t(new uint32_t[1u << 24]);
        for (uint32_t i = 0; i < (1u << 24); ++i) t[i] = 0x5A000000u | (~i & 0xFFFFFFu);
        return t;
    }();
    return table.get();
}

// Copies row by row through data_row, so any padding at the end of a destination row never enters
// the comparison.
std::vector<bgra8> pixels_of(const destination& d) {
    std::vector<bgra8> out(std::size_t(d.image.width()) * d.image.height());
    for (int y = 0; y < d.image.height(); ++y)
        std::memcpy(&out[std::size_t(y) * d.image.width()], d.image.data_row(y), std::size_t(d.image.width()) * 4);
    return out;
}

// 0xCD in every byte marks pixels the pass never wrote, as opposed to the zeros it writes outside
// the rectangle.
destination blank(int w, int h) {
    destination d(w, h, true);
    for (int y = 0; y < h; ++y) std::memset(d.image.data_row(y), 0xCD, std::size_t(w) * 4);
    return d;
}

// The pass pixel by pixel, as the rule reads, for a rectangle inside the
// source and mappings that stay in the int range.
std::vector<bgra8> reference(const preview_inputs& in, int w, int h, bool final) {
    std::vector<bgra8> out(std::size_t(w) * h);
    // Hatching applies only to previews; a final pass never hatches.
    const bool hatch = in.hatching && !final;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bgra8& p = out[std::size_t(y) * w + x];
            // static_cast truncates toward zero, so -0.5 gives column 0 and only values at or
            // below -1 leave the source on the left.
            const int sx = static_cast<int>(in.scale * static_cast<float>(x) + in.offset_x);
            const int sy = static_cast<int>(in.scale * static_cast<float>(y) + in.offset_y);
            // The rectangle is inclusive at both ends; anything outside it becomes transparent
            // black.
            if (sx < in.x0 || sx > in.x2 || sy < in.y0 || sy > in.y2) {
                p = {0, 0, 0, 0};
                continue;
            }
            bgra8 s;
            std::memcpy(&s, in.source.pixels + sy * in.source.bytes_per_line + sx * 4, 4);
            // Multiplying by 257 widens a byte to 16 bits, so 255 becomes 65535.
            int b = s.b * 257, g = s.g * 257, r = s.r * 257;
            if (!in.show_original) {
                const auto n = in.lut->lookup_16bit(r, g, b);
                b = n.b, g = n.g, r = n.r;
            }
            // Dividing by 257 truncates, so a LUT result one level below a whole byte falls to the
            // byte beneath. Alpha always comes from the source, never from the LUT.
            p = {static_cast<unsigned char>(b / 257), static_cast<unsigned char>(g / 257),
                 static_cast<unsigned char>(r / 257), s.a};
            if (hatch) {
                // Stripes run diagonally and are 3 pixels wide, so (x + y) from 0 to 2 is stripe
                // 0, from 3 to 5 is stripe 1, and so on.
                const int stripe = (x + y) / 3;
                if (p.b >= 254 && p.g >= 254 && p.r >= 254) {
                    p.r = 255;
                    p.g = p.b = stripe % 2 ? 255 : 128;
                } else if (p.b <= 1 && p.g <= 1 && p.r <= 1) {
                    p.r = stripe % 2 ? 0 : 128;
                    p.g = p.b = 0;
                } else if (std::min({p.b, p.g, p.r}) == 0 || std::max({p.b, p.g, p.r}) == 255) {
                    p.r = stripe % 3 == 0 ? 255 : 0;
                    p.g = stripe % 3 == 1 ? 255 : 0;
                    p.b = stripe % 3 == 2 ? 255 : 0;
                }
            }
            // The display table applies only to previews with no pick mode. Its top byte is
            // dropped because the source alpha is written back after the lookup.
            if (!final && in.pick_mode == 0 && in.display_lut) {
                uint32_t v;
                std::memcpy(&v, &p, 4);
                v = in.display_lut[v & 0xFFFFFF];
                std::memcpy(&p, &v, 4);
                p.a = s.a;
            }
        }
    return out;
}

// Erasing first means n <= 0 leaves no custom count set at all.
void set_workers(int n) {
    kv::global_storage<std::string, int>::erase("custom_core_count");
    if (n > 0) kv::global_storage<std::string, int>::set("custom_core_count", n);
}

// A view mapping and the visible rectangle.
struct mapping {
    // A destination pixel maps to source scale * x + ox, scale * y + oy. The rectangle (x0,
    // y0)–(x2, y2) is in source pixels, inclusive.
    float scale, ox, oy;
    int x0, y0, x2, y2;
};

// The pass's switches.
struct flags {
    bool final, hatching, display, original;
    int pick;
};

class PreviewPass : public ::testing::Test {
protected:
    // Restores the default worker count and the run's own kernels, which the loops below
    // overwrite.
    void TearDown() override {
        set_workers(0);
        kv::choose_kernels(run_kernels);
    }

    // The run's kernel choice; the cases that force the SSE2 kernels return to it.
    const kv::kernel_choice run_kernels = kv::chosen_kernels();

    // Seed 17 is reused to rebuild this source after the gathered test overwrites it.
    source_image source = random_source(53, 41, 17);
    lut16 lut = edgy_lut(5);

    // The rectangle spans the whole source; the other fields keep the defaults of preview_inputs.
    preview_inputs inputs() const {
        preview_inputs in;
        in.source = source.view();
        in.x0 = 0, in.y0 = 0, in.x2 = source.width - 1, in.y2 = source.height - 1;
        in.lut = &lut;
        return in;
    }

    preview_inputs inputs(const mapping& m, const flags& f) const {
        preview_inputs in = inputs();
        in.scale = m.scale, in.offset_x = m.ox, in.offset_y = m.oy;
        in.x0 = m.x0, in.y0 = m.y0, in.x2 = m.x2, in.y2 = m.y2;
        in.hatching = f.hatching;
        in.display_lut = f.display ? display_table() : nullptr;
        in.show_original = f.original;
        in.pick_mode = f.pick;
        return in;
    }

    // One destination pixel at (x, y) of a w x h destination.
    bgra8 one(const preview_inputs& in, int x, int y, bool final, int w = 40, int h = 30) {
        destination d = blank(w, h);
        run_preview_pass(in, d, final);
        return pixels_of(d)[std::size_t(y) * w + x];
    }
};

// 6 mappings × 6 switch sets × 2 kernel choices × 4 worker counts gives 288 runs, each compared in
// full with the single reference for its mapping and switches.
TEST_F(PreviewPass, MatchesThePerPixelRuleForEveryMappingWorkerCountAndKernel) {
    const mapping mappings[] = {
        {1.0f, 0.0f, 0.0f, 0, 0, 52, 40},      // the saved image: one to one
        {1.0f, 7.0f, -3.0f, 2, 1, 50, 39},     // shifted by whole pixels
        {1.0f, -0.5f, 0.5f, 0, 0, 52, 40},     // -0.5 truncates to 0, inside
        {2.5f, 1.25f, 0.75f, 0, 0, 52, 40},    // zoomed out: scattered
        {0.37f, -2.0f, -1.5f, 3, 4, 30, 20},   // zoomed in, partly outside
        {1.3f, -20.0f, 5.0f, 10, 10, 40, 35},  // rectangle smaller than the view
    };
    // The fifth set is final with hatching and display on, so both must be ignored. The sixth sets
    // pick mode 2, which must skip the display table.
    const flags variants[] = {
        {true, false, false, false, 0}, {false, false, true, false, 0}, {false, true, true, false, 0},
        {false, true, false, true, 0},  {true, true, true, false, 0},   {false, false, true, false, 2},
    };
    const int w = 45, h = 33;
    for (const mapping& m : mappings)
        for (const flags& f : variants) {
            const preview_inputs in = inputs(m, f);
            const std::vector<bgra8> expected = reference(in, w, h, f.final);
            for (bool sse2 : {false, true})
                for (int workers : {1, 2, 3, 8}) {
                    // sse2 false runs with the kernels this run chose by default, so both the
                    // default and the SSE2 path are covered.
                    kv::choose_kernels(sse2 ? kv::kernel_choice::sse2 : run_kernels);
                    set_workers(workers);
                    destination d = blank(w, h);
                    run_preview_pass(in, d, f.final);
                    ASSERT_EQ(pixels_of(d), expected)
                        << "scale " << m.scale << " offset " << m.ox << "," << m.oy << " final " << f.final
                        << " hatching " << f.hatching << " display " << f.display << " original " << f.original
                        << " pick " << f.pick << " sse2 " << sse2 << " workers " << workers;
                }
        }
}

TEST_F(PreviewPass, LargePassesThroughTheBlueStepTableGiveTheSameBytes) {
    // From about a million destination pixels on the pass looks up through
    // a table built for its LUT: one to one over a large source, and
    // scattered (zoomed out) from a small one, with the display LUT.
    const source_image large = random_source(1100, 1000, 61);
    // Nodes on multiples of 256 rather than 257, so they differ from the byte levels that edgy_lut
    // sits near.
    const lut16 half_levels = [] {
        lut16 l;
        std::mt19937 rng(62);
        std::uniform_int_distribution<int> k(0, 255);
        for (std::size_t n = 0; n < lut16::node_count; ++n)
            l[n] = {static_cast<unsigned short>(256 * k(rng)), static_cast<unsigned short>(256 * k(rng)),
                    static_cast<unsigned short>(256 * k(rng)), static_cast<unsigned short>(256 * k(rng))};
        return l;
    }();
    struct large_case {
        bool one_to_one;
        bool final;
        const lut16* lut;
    };
    // The first two cases feed the 1100 × 1000 source one to one, with and without display. The
    // third zooms out over the 53 × 41 fixture source.
    const large_case cases[] = {{true, true, &half_levels}, {true, false, &lut}, {false, false, &half_levels}};
    const int w = 1100, h = 1000;
    for (const large_case& c : cases) {
        preview_inputs in = inputs();
        in.lut = c.lut;
        if (c.one_to_one) {
            in.source = large.view();
            in.x2 = large.width - 1, in.y2 = large.height - 1;
        } else {
            // At 0.047, x up to 1099 reaches source column 51, inside the source. Rows from about
            // 873 on map past row 40, so they must come out zero.
            in.scale = 0.047f;
        }
        in.display_lut = c.final ? nullptr : display_table();
        const std::vector<bgra8> expected = reference(in, w, h, c.final);
        for (bool sse2 : {false, true})
            for (int workers : {1, 3, 8}) {
                kv::choose_kernels(sse2 ? kv::kernel_choice::sse2 : run_kernels);
                set_workers(workers);
                destination d = blank(w, h);
                run_preview_pass(in, d, c.final);
                ASSERT_EQ(pixels_of(d), expected)
                    << "one to one " << c.one_to_one << " sse2 " << sse2 << " workers " << workers;
            }
    }
}

TEST_F(PreviewPass, HatchingTable) {
    // Identity LUT: the bytes written are the source's. Pixel (x, 0) lies on
    // stripe x / 3.
    lut = lut16::identity();
    struct hatch_case {
        bgra8 colour;
        int x;  // stripe x / 3
        bgra8 expected;
    };
    const hatch_case cases[] = {
        {{255, 255, 255, 7}, 0, {128, 128, 255, 7}},  // white, even stripe
        {{255, 255, 255, 7}, 3, {255, 255, 255, 7}},  // white, odd stripe
        {{254, 254, 254, 7}, 6, {128, 128, 255, 7}},  // 254 counts as white
        {{0, 0, 0, 7}, 0, {0, 0, 128, 7}},            // black, even stripe
        {{0, 0, 0, 7}, 3, {0, 0, 0, 7}},              // black, odd stripe
        {{1, 1, 0, 7}, 6, {0, 0, 128, 7}},            // 1 counts as black
        {{100, 200, 255, 7}, 0, {0, 0, 255, 7}},      // (255, 200, 100): stripe mod 3 = 0 red
        {{100, 200, 255, 7}, 3, {0, 255, 0, 7}},      // 1 green
        {{100, 200, 255, 7}, 6, {255, 0, 0, 7}},      // 2 blue
        {{0, 128, 128, 7}, 9, {0, 0, 255, 7}},        // a channel at 0: stripe 3 -> red
        {{2, 2, 2, 7}, 0, {2, 2, 2, 7}},              // not clipped
        {{254, 254, 253, 7}, 0, {254, 254, 253, 7}},  // not white, nothing at 0 or 255
    };
    for (const hatch_case& c : cases) {
        // Each case overwrites one pixel of the white row 0 of the fixture source, at the x that
        // selects its stripe.
        source.set(c.x, 0, c.colour);
        preview_inputs in = inputs();
        in.hatching = true;
        EXPECT_EQ(one(in, c.x, 0, false), c.expected) << c.colour << " at " << c.x;
        // With an identity LUT and no display table, the final pass returns the source colour
        // unchanged, alpha included.
        EXPECT_EQ(one(in, c.x, 0, true), c.colour) << "final: no hatching";
    }
}

TEST_F(PreviewPass, OriginalToggleKeepsTheSourceBytes) {
    source.set(4, 5, {10, 20, 30, 40});
    preview_inputs in = inputs();
    // The edgy LUT moves this colour, which shows the next assertion really checks show_original.
    EXPECT_NE(one(in, 4, 5, true), (bgra8{10, 20, 30, 40}));  // the LUT changes it
    in.show_original = true;
    EXPECT_EQ(one(in, 4, 5, true), (bgra8{10, 20, 30, 40}));
    // The display conversion still applies.
    in.display_lut = display_table();
    // The table inverts each byte (255 - 10 = 245, and so on), while alpha 40 comes from the
    // source rather than the table's top byte.
    EXPECT_EQ(one(in, 4, 5, false), (bgra8{245, 235, 225, 40}));
}

TEST_F(PreviewPass, DisplayConversionKeepsTheSourceAlphaAndStopsForPicksAndFinal) {
    lut = lut16::identity();
    source.set(2, 3, {1, 2, 250, 77});
    preview_inputs in = inputs();
    in.display_lut = display_table();
    // Bytes 1, 2 and 250 invert to 254, 253 and 5; alpha 77 stays.
    EXPECT_EQ(one(in, 2, 3, false), (bgra8{254, 253, 5, 77}));
    EXPECT_EQ(one(in, 2, 3, true), (bgra8{1, 2, 250, 77}));
    // Any nonzero pick mode, here 1, turns off the display conversion.
    in.pick_mode = 1;
    EXPECT_EQ(one(in, 2, 3, false), (bgra8{1, 2, 250, 77}));
}

TEST_F(PreviewPass, ResultsAreRoundedDownFromTheLookup) {
    // Every node 257 * 9 - 1 in blue, 257 * 9 in green: 8 and 9.
    for (std::size_t n = 0; n < lut16::node_count; ++n) lut[n] = {2312, 2313, 0, 0};
    source.set(1, 1, {99, 150, 201, 5});
    EXPECT_EQ(one(inputs(), 1, 1, true), (bgra8{8, 9, 0, 5}));
}

// Only cells inside the rectangle may differ from 0xCD; the test does not fix their values.
TEST_F(PreviewPass, PixelsOutsideTheRectangleBecomeZero) {
    preview_inputs in = inputs();
    in.x0 = 10, in.y0 = 5, in.x2 = 12, in.y2 = 6;
    destination d = blank(20, 10);
    run_preview_pass(in, d, false);
    const auto px = pixels_of(d);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 10 && x <= 12 && y >= 5 && y <= 6;
            const bgra8 expected_outside{0, 0, 0, 0}, untouched{0xCD, 0xCD, 0xCD, 0xCD};
            if (inside) {
                ASSERT_NE(px[std::size_t(y) * 20 + x], untouched) << x << "," << y;
            } else {
                ASSERT_EQ(px[std::size_t(y) * 20 + x], expected_outside) << x << "," << y;
            }
        }
}

TEST_F(PreviewPass, TheRectangleIsKeptInsideTheSource) {
    // A rectangle and a mapping far beyond the 53 x 41 source: only pixels
    // of the source are read (the sanitizer build checks), the rest is 0.
    struct wild {
        int x0, y0, x2, y2;
        float scale, ox, oy;
    };
    const wild cases[] = {
        {-100, -100, 1000, 1000, 1.0f, -10.0f, -10.0f},
        {0, 0, INT32_MAX, INT32_MAX, 3.0f, 0.0f, 0.0f},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1.0f, 1e30f, -1e30f},
        {0, 0, 100, 100, NAN, 0.0f, 0.0f},
        {0, 0, 100, 100, 1.0f, INFINITY, 0.0f},
        {30, 30, 10, 10, 1.0f, 0.0f, 0.0f},  // empty
    };
    for (const wild& c : cases) {
        preview_inputs in = inputs();
        in.x0 = c.x0, in.y0 = c.y0, in.x2 = c.x2, in.y2 = c.y2;
        in.scale = c.scale, in.offset_x = c.ox, in.offset_y = c.oy;
        destination d = blank(70, 60);
        run_preview_pass(in, d, true);
        const auto px = pixels_of(d);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 70; ++x) {
                const float fx = c.scale * float(x) + c.ox, fy = c.scale * float(y) + c.oy;
                // Source coordinates strictly between -1 and 0 truncate to column or row 0, so the
                // bounds are open at -1 and at the width or height. A rectangle with x0 > x2
                // covers nothing.
                const bool in_source = fx > -1.0f && fx < 53.0f && fy > -1.0f && fy < 41.0f && c.x0 <= c.x2;
                if (!in_source) {
                    ASSERT_EQ(px[std::size_t(y) * 70 + x], (bgra8{0, 0, 0, 0})) << x << "," << y;
                }
            }
    }
    // Shifted one to one: the last source column is the last visible one.
    preview_inputs in = inputs();
    // Destination x = 12 maps to source column 52, the last one, and x = 13 maps to 53, past the
    // source, even though x2 allows far more.
    in.x2 = 10000, in.offset_x = 40.0f;
    destination d = blank(20, 4);
    run_preview_pass(in, d, true);
    const auto px = pixels_of(d);
    EXPECT_NE(px[12], (bgra8{0, 0, 0, 0}));
    EXPECT_EQ(px[13], (bgra8{0, 0, 0, 0}));
}

TEST_F(PreviewPass, SourcesWithoutFourBytesPerPixel) {
    // Three bytes per pixel, which the pass must reject.
    const source_image three(10, 10, 3);
    preview_inputs in = inputs();
    in.source = three.view();
    in.x2 = 9, in.y2 = 9;
    destination d = blank(10, 10);
    // The caller's check, before any thread starts, even with nothing visible.
    for (int x0 : {0, 50}) {
        in.x0 = x0;
        try {
            run_preview_pass(in, d, false);
            ADD_FAILURE() << "no exception";
        } catch (const kv::exception& e) {
            EXPECT_STREQ(e.what(), "anything besides BPP 4 is currently not supported");
        }
    }
    // The pass itself stops at the first visible pixel only.
    const iterator first(d.image.data_row(0), d.image.data_row(0), 10, 4, d.image.bytes_per_line());
    const iterator last(d.image.data_row(0) + 10 * d.image.bytes_per_line(), d.image.data_row(0), 10, 4,
                        d.image.bytes_per_line());
    // With nothing visible, calculate_image never reaches a pixel, so it never meets the byte-size
    // check.
    in.x0 = 50;
    EXPECT_NO_THROW(calculate_image(in, first, last, 0, false));
    in.x0 = 0;
    EXPECT_THROW(calculate_image(in, first, last, 0, false), kv::exception);
}

TEST_F(PreviewPass, RunsOfPartRowsAndEmptyRanges) {
    // calculate_image on a range that starts and ends inside rows gives the
    // same pixels there as the whole pass and leaves the others alone.
    preview_inputs in = inputs();
    in.scale = 1.7f;
    in.hatching = true;
    const int w = 31, h = 9;
    destination whole = blank(w, h);
    run_preview_pass(in, whole, false);
    destination part = blank(w, h);
    unsigned char* first = part.image.data_row(0);
    const int64_t pitch = part.image.bytes_per_line();
    // b is at row 2, column 5 and e at row 6, column 17, a half-open range that begins and ends in
    // the middle of rows.
    const iterator b(first + 2 * pitch + 5 * 4, first, w, 4, pitch);
    const iterator e(first + 6 * pitch + 17 * 4, first, w, 4, pitch);
    // An empty range writes nothing.
    calculate_image(in, b, b, 0, false);
    EXPECT_EQ(pixels_of(part), pixels_of(blank(w, h)));
    calculate_image(in, b, e, 0, false);
    const auto got = pixels_of(part), want = pixels_of(whole);
    for (int n = 0; n < w * h; ++n) {
        // Flat indices 2 * 31 + 5 = 67 up to, but not including, 6 * 31 + 17 = 203.
        const bool in_range = n >= 2 * w + 5 && n < 6 * w + 17;
        const bgra8 expected = in_range ? want[std::size_t(n)] : bgra8{0xCD, 0xCD, 0xCD, 0xCD};
        ASSERT_EQ(got[std::size_t(n)], expected) << n;
    }
}

TEST_F(PreviewPass, ReadsAFreeImageSourceRowByRow) {
    kv::image_freeimage image(5, 3, kv::pixel_argb(0xFF000000u));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.get(x, y) = kv::pixel_argb(0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 90));
    const preview_source view = preview_source_of(image);
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(view.bytes_per_pixel, 4);
    lut = lut16::identity();
    preview_inputs in = inputs();
    in.source = view;
    in.x2 = 4, in.y2 = 2;
    destination d = blank(5, 3);
    run_preview_pass(in, d, true);
    const auto px = pixels_of(d);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t v = uint32_t(image.get(x, y));
            // With an identity LUT and a final pass the bytes are copied through unchanged; the
            // word's bytes from low to high are B, G, R, A.
            ASSERT_EQ(px[std::size_t(y) * 5 + x],
                      (bgra8{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                             static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)}))
                << x << "," << y;
        }
}

TEST_F(PreviewPass, AGatheredPassGivesTheBytesOfTheDirectOneAndGathersAgainWhenItMust) {
    const mapping mappings[] = {
        {1.0f, 0.0f, 0.0f, 0, 0, 52, 40},     {1.0f, 7.0f, -3.0f, 2, 1, 50, 39},
        {2.5f, 1.25f, 0.75f, 0, 0, 52, 40},   {0.37f, -2.0f, -1.5f, 3, 4, 30, 20},
        {1.3f, -20.0f, 5.0f, 10, 10, 40, 35}, {1.0f, 90.0f, 0.0f, 0, 0, 52, 40},  // nothing of the source in sight
    };
    const flags variants[] = {{true, false, false, false, 0},
                              {false, true, true, false, 0},
                              {false, true, false, true, 0},
                              {false, false, true, false, 2}};
    const int w = 45, h = 33;
    const lut16 other_look = edgy_lut(6);
    for (const mapping& m : mappings)
        for (const flags& f : variants) {
            SCOPED_TRACE(testing::Message() << "scale " << m.scale << " offset " << m.ox << "," << m.oy << " final "
                                            << f.final << " hatching " << f.hatching << " original " << f.original);
            preview_inputs in = inputs(m, f);
            // A fresh gather for each combination, so no earlier mapping leaks in.
            preview_gather gather;
            destination d = blank(w, h);
            // Gathered, then again from what was gathered with another look.
            run_gathered_pass(in, d, f.final, gather, 1);
            ASSERT_EQ(pixels_of(d), reference(in, w, h, f.final));
            // The same generation and mapping with another LUT still matches the reference, so
            // what is kept between calls must not depend on the LUT.
            in.lut = &other_look;
            d = blank(w, h);
            run_gathered_pass(in, d, f.final, gather, 1);
            ASSERT_EQ(pixels_of(d), reference(in, w, h, f.final));
            // New pixels at the same address: within one generation the
            // gathered ones serve (the caller promised they did not change),
            // a new generation gathers anew; so does another mapping.
            const std::vector<bgra8> before = reference(in, w, h, f.final);
            const source_image changed = random_source(53, 41, 99);
            // New pixels are copied into the same buffer, so the source address stays the same.
            std::copy(changed.bytes.begin(), changed.bytes.end(), source.bytes.begin());
            d = blank(w, h);
            run_gathered_pass(in, d, f.final, gather, 1);
            // Generation 1 again: the previously gathered pixels are used, and the old result
            // comes back.
            ASSERT_EQ(pixels_of(d), before);
            d = blank(w, h);
            run_gathered_pass(in, d, f.final, gather, 2);
            ASSERT_EQ(pixels_of(d), reference(in, w, h, f.final));
            // A changed mapping gathers anew even within generation 2.
            in.offset_y += 1.0f;
            d = blank(w, h);
            run_gathered_pass(in, d, f.final, gather, 2);
            ASSERT_EQ(pixels_of(d), reference(in, w, h, f.final));
            // Rebuilds the fixture source for the next combination; in is rebuilt from it through
            // inputs(m, f).
            source = random_source(53, 41, 17);
        }
}

TEST_F(PreviewPass, AGatheredPassNamesItsOpaqueRectangle) {
    preview_inputs in = inputs();
    in.scale = 0.5f, in.offset_x = -4.0f, in.offset_y = -2.0f;
    const int w = 45, h = 33;
    preview_gather gather;
    destination d = blank(w, h);
    // The random source has translucent pixels.
    EXPECT_TRUE(run_gathered_pass(in, d, false, gather, 1).isEmpty());
    for (std::size_t i = 3; i < source.bytes.size(); i += 4) source.bytes[i] = 255;
    // Generation 2, because the alpha bytes changed at the same address.
    const QRect opaque = run_gathered_pass(in, d, false, gather, 2);
    // x / 2 - 4 truncates into the source from x = 7 on (-0.5 gives column
    // 0), y / 2 - 2 from y = 3 on.
    EXPECT_EQ(opaque, QRect(QPoint(7, 3), QPoint(44, 32)));
    const std::vector<bgra8> px = pixels_of(d);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bgra8 p = px[std::size_t(y) * w + x];
            if (opaque.contains(x, y))
                ASSERT_EQ(p.a, 255) << x << "," << y;
            else
                ASSERT_EQ(p, (bgra8{0, 0, 0, 0})) << x << "," << y;
        }
}

}  // namespace

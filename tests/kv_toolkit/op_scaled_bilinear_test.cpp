/*
 * Checks scaled_bilinear, which resizes 1- and 4-byte images by one of two rules. When neither
 * side grows it averages areas, first along rows and then down columns, with a rounding between
 * the passes. When either side grows it samples each target pixel bilinearly from four neighbours.
 * The reference struct restates both rules pixel by pixel: resample averages one line, blend mixes
 * four neighbours in fixed point, and scaled picks the rule and builds the expected bytes. The
 * tests compare these with the operation across containers, sizes and worker counts, and trace
 * small rows, sizes of zero or less, empty sources and refused depths by hand.
 */
#include "image_op_fixtures.h"

#include "kv/op_scaled_bilinear.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

simple1 grey_row(const std::vector<int>& values) {
    simple1 image(int(values.size()), 1, false);
    for (std::size_t i = 0; i < values.size(); ++i) image.image.data()[i] = static_cast<unsigned char>(values[i]);
    return image;
}

// The same values in all four bytes of each pixel.
simple4 grey_row4(const std::vector<int>& values) {
    simple4 image(int(values.size()), 1, false);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::fill_n(image.image.data() + 4 * i, 4, static_cast<unsigned char>(values[i]));
    return image;
}

std::vector<int> bytes_of(const std::vector<unsigned char>& v) {
    return std::vector<int>(v.begin(), v.end());
}

// The rules written out once more, pixel by pixel, from the description of
// the operation, to compare the passes with.
struct reference {
    // One line of s samples (stride apart) into d.
    static std::vector<int> resample(const std::vector<int>& in, int64_t D) {
        // Area average of S values into D: each output covers S / D inputs, weighted by how much
        // of each it covers. rem counts, in units of 1/D of an input, what is left of input k;
        // whole inputs are added while rem >= D and the last input is split across the boundary.
        // The sum is scaled by D / S and rounded: {0, 90, 180} into 2 gives round(2/3 * 45) = 30,
        // then round(2/3 * (45 + 180)) = 150.
        const int64_t S = int64_t(in.size());
        std::vector<int> out(static_cast<std::size_t>(D));
        float acc = 0.0f;
        int64_t k = 0, rem = S;
        for (int64_t j = 0; j < D; ++j) {
            while (rem >= D) {
                acc += float(in[std::size_t(std::min(k, S - 1))]);
                ++k;
                rem -= D;
            }
            if (rem > 0) acc += float(in[std::size_t(std::min(k, S - 1))]) * (float(rem) / float(D));
            out[std::size_t(j)] = int(std::round((float(D) / float(S)) * acc));
            if (rem > 0) {
                // The unused part of the split input starts the next output's sum, and rem becomes
                // S minus the D - rem units already spent, which is rem - D + S.
                acc = float(in[std::size_t(std::min(k, S - 1))]) * (float(D - rem) / float(D));
                ++k;
                rem = rem - D + S;
            } else {
                acc = 0.0f;
                rem = S;
            }
        }
        return out;
    }

    // Fixed-point blend with weights out of 256, vertical first and then horizontal, each division
    // truncating: 0 and 255 at fx = 8 give 2040 / 256 = 7.
    static int blend(int tl, int tr, int bl, int br, int fx, int fy) {
        const int left = (tl * (256 - fy) + bl * fy) / 256;
        const int right = (tr * (256 - fy) + br * fy) / 256;
        return ((256 - fx) * left + fx * right) / 256;
    }

    // get(x, y, b) of a W x H source with `bytes` bytes per pixel.
    template <typename Get>
    static std::vector<unsigned char> scaled(Get get, int W, int H, int bytes, int w, int h) {
        std::vector<unsigned char> out(std::size_t(w) * h * bytes);
        auto put = [&](int x, int y, int b, int v) { out[(std::size_t(y) * w + x) * bytes + b] = (unsigned char)v; };
        // If either side grows, both sides use bilinear sampling; only when neither grows do the
        // two averaging passes run.
        if (W < w || H < h) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int ix, iy, fx, fy;
                    if (bytes == 1) {
                        // One-byte images place samples in 1/1024 steps, offset by -480 plus w / W
                        // and clamped at 0, and cut the fraction to 8 bits by dividing by 4. For 2
                        // to 4 the step is 512, so x = 1 lands at 512 + 2 - 480 = 34: column 0
                        // with fx = 8.
                        const float rx = float(W * 1024.0 / w), ry = float(H * 1024.0 / h);
                        int64_t u = int64_t(float(x) * rx) + (w / W) - 480;
                        int64_t v = int64_t(float(y) * ry) + (h / H) - 480;
                        if (u < 1) u = 0;
                        if (v < 1) v = 0;
                        ix = int(std::min<int64_t>(u / 1024, W - 1));
                        iy = int(std::min<int64_t>(v / 1024, H - 1));
                        fx = int((u % 1024) / 4);
                        fy = int((v % 1024) / 4);
                    } else {
                        // Four-byte images place sample y at y * H / h in float and truncate its
                        // fraction times 256; for 2 to 4 the positions are 0, 0.5, 1 and 1.5.
                        const float p = float(H) / float(h) * float(y);
                        iy = int(p);
                        fy = int((p - float(iy)) * 256);
                        const float q = float(W) / float(w) * float(x);
                        ix = int(q);
                        fx = int((q - float(ix)) * 256);
                        ix = std::min(ix, W - 1);
                        iy = std::min(iy, H - 1);
                    }
                    // On the last column and row the right and lower neighbours fall back to the
                    // pixel itself.
                    const int rx = ix < W - 1 ? ix + 1 : ix, by = iy < H - 1 ? iy + 1 : iy;
                    for (int b = 0; b < bytes; ++b)
                        put(x, y, b, blend(get(ix, iy, b), get(rx, iy, b), get(ix, by, b), get(rx, by, b), fx, fy));
                }
            return out;
        }
        // First pass: each row and byte is averaged down to w values. Second pass: each column of
        // those is averaged down to h, so results are rounded between the passes.
        std::vector<std::vector<int>> between(std::size_t(H * bytes));
        for (int y = 0; y < H; ++y)
            for (int b = 0; b < bytes; ++b) {
                std::vector<int> line(static_cast<std::size_t>(W));
                for (int x = 0; x < W; ++x) line[std::size_t(x)] = get(x, y, b);
                between[std::size_t(y * bytes + b)] = resample(line, w);
            }
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < bytes; ++b) {
                std::vector<int> column(static_cast<std::size_t>(H));
                for (int y = 0; y < H; ++y)
                    column[std::size_t(y)] = between[std::size_t(y * bytes + b)][std::size_t(x)];
                const std::vector<int> out_column = resample(column, h);
                for (int y = 0; y < h; ++y) put(x, y, b, out_column[std::size_t(y)]);
            }
        return out;
    }

    template <typename Impl>
    static std::vector<unsigned char> scaled(const kv::image_unified<Impl>& source, int w, int h) {
        const kv::const_image_rows r = rows(source);
        return scaled([&](int x, int y, int b) { return int(r.at(x, y)[b]); }, r.width, r.height, r.bytes_per_pixel, w,
                      h);
    }
};

std::string quiet_scaled_note(int W, int H, int w, int h, int workers) {
    return std::to_string(W) + "x" + std::to_string(H) + " to " + std::to_string(w) + "x" + std::to_string(h) + ", " +
           std::to_string(workers) + " workers";
}

template <typename Image>
Image quiet_scaled(const Image& source, int w, int h) {
    Image result;
    // scaled_bilinear prints a report; capturing standard output keeps it out of the test log.
    test_support::capture_stdout([&] { result = source.scaled_bilinear(w, h); });
    return result;
}

TEST(ScaledBilinear, ReductionRows) {
    struct row_case {
        std::vector<int> in;
        int width;
        std::vector<int> out;
    };
    // Each case runs for a grey row and for a 4-byte row with the value in every byte, and expects
    // the same numbers per byte.
    const std::vector<row_case> cases = {
        {{0, 0, 255, 255}, 2, {0, 255}}, {{0, 255, 0, 255}, 2, {128, 128}},  // 127.5 rounds up
        {{10, 20, 30, 40}, 2, {15, 35}}, {{0, 90, 180}, 2, {30, 150}},       // the middle pixel split half and half
        {{7, 200, 13}, 3, {7, 200, 13}},
    };
    for (const row_case& c : cases) {
        const std::string note = ::testing::PrintToString(c.in);
        EXPECT_EQ(bytes_of(visible_bytes(quiet_scaled(grey_row(c.in), c.width, 1))), c.out) << note;
        std::vector<int> four;
        for (int v : c.out) four.insert(four.end(), 4, v);
        EXPECT_EQ(bytes_of(visible_bytes(quiet_scaled(grey_row4(c.in), c.width, 1))), four) << note;
    }
}

TEST(ScaledBilinear, EnlargementRulesPlaceTheirSamplesDifferently) {
    // Fixed point with the offset of -480: positions 0, 0.033, 0.533, 1.033.
    EXPECT_EQ(bytes_of(visible_bytes(quiet_scaled(grey_row({0, 255}), 4, 1))), (std::vector<int>{0, 7, 135, 255}));
    // Positions 0, 0.5, 1, 1.5, the last two on the clamped neighbour.
    EXPECT_EQ(bytes_of(visible_bytes(quiet_scaled(grey_row4({0, 255}), 4, 1))),
              (std::vector<int>{0, 0, 0, 0, 127, 127, 127, 127, 255, 255, 255, 255, 255, 255, 255, 255}));
}

TEST(ScaledBilinear, EqualSizeIsAnExactCopyWithoutTags) {
    auto check = [](const std::string& name, auto source) {
        fill_random(source, 5);
        source.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
        source.loaded_from_raw = true;
        // Equal size copies the pixels exactly but builds a new image: the tags and the raw flag
        // are not carried over.
        const auto result = quiet_scaled(source, rows(source).width, rows(source).height);
        EXPECT_EQ(visible_bytes(result), visible_bytes(source)) << name;
        EXPECT_TRUE(result.tags.empty()) << name;
        EXPECT_FALSE(result.loaded_from_raw) << name;
    };
    check("simple 1", simple1(13, 7, false));
    check("simple 4", simple4(13, 7, false));
    check("crossbreed", crossbreed(13, 7, false));
    check("bitmap 1", bitmap_pattern(13, 7, 1));
    check("bitmap 4", bitmap_pattern(13, 7, 4));
}

TEST(ScaledBilinear, SizesOfZeroOrLessBecomeTen) {
    for (auto [W, H] : {std::pair{5, 5}, std::pair{20, 20}}) {
        const simple4 source = pattern<simple4>(W, H);
        // 0 and -3 both become 10, so the 5 x 5 source is enlarged and the 20 x 20 one reduced,
        // which exercises both rules.
        const simple4 result = quiet_scaled(source, 0, -3);
        EXPECT_EQ(result.image.width(), 10);
        EXPECT_EQ(result.image.height(), 10);
        EXPECT_EQ(visible_bytes(result), reference::scaled(source, 10, 10)) << W;
    }
}

TEST(ScaledBilinear, OneByOneIsTheRoundedMeanOfRoundedRowMeans) {
    // Rows (0, 0, 2) and (0, 0, 0) have the rounded means 1 and 0, whose
    // mean 0.5 rounds to 1; the mean of all six values, 0.33, would give 0.
    simple1 source(3, 2, false);
    const unsigned char values[] = {0, 0, 2, 0, 0, 0};
    std::copy(values, values + 6, source.image.data());
    EXPECT_EQ(bytes_of(visible_bytes(quiet_scaled(source, 1, 1))), (std::vector<int>{1}));
}

TEST(ScaledBilinear, EnlargingOneDirectionEnlargesBoth) {
    simple1 source(100, 100, false);
    fill_random(source, 9);
    // The width grows from 100 to 200 while the height shrinks to 50, so the whole image takes the
    // bilinear rule instead of averaging down the columns.
    const simple1 result = quiet_scaled(source, 200, 50);
    EXPECT_EQ(visible_bytes(result), reference::scaled(source, 200, 50));
    // Row 1 of the result interpolates between source rows 1 and 2: the
    // skipped rows do not take part, unlike in an average.
    EXPECT_NE(visible_bytes(result), reference::scaled(quiet_scaled(source, 200, 100), 200, 50));
}

TEST(ScaledBilinear, EmptySourcesGiveTheResultAsMade) {
    // With no source pixels the result keeps what its constructor made: white 255s for an empty
    // crossbreed, zeros for an empty simple4, and 0 x 0 becomes 10 x 10, so 100 zero bytes.
    const crossbreed white = quiet_scaled(crossbreed(), 3, 2);
    EXPECT_EQ(bytes_of(visible_bytes(white)), std::vector<int>(24, 255));
    const simple4 cleared = quiet_scaled(simple4(), 3, 2);
    EXPECT_EQ(bytes_of(visible_bytes(cleared)), std::vector<int>(24, 0));
    const simple1 cleared1 = quiet_scaled(simple1(), 0, 0);
    EXPECT_EQ(bytes_of(visible_bytes(cleared1)), std::vector<int>(100, 0));
}

TEST(ScaledBilinear, UnsupportedDepthsAreRefusedBeforeAnythingIsMade) {
    for (int bytes : {2, 3, 8}) {
        const bitmap source = bitmap_pattern(6, 6, bytes);
        // Bitmaps of 2, 3 or 8 bytes throw with the condition text bpp==1||bpp==4, while a 3-byte
        // QImage fails on bpp_==4.
        EXPECT_NE(test_support::thrown_string([&] { source.scaled_bilinear(3, 3); }).find("\"bpp==1||bpp==4\""),
                  std::string::npos)
            << bytes;
    }
    const crossbreed rgb = crossbreed_pattern(6, 6, QImage::Format_RGB888);
    EXPECT_NE(test_support::thrown_string([&] { rgb.scaled_bilinear(3, 3); }).find("\"bpp_==4\""), std::string::npos);
}

TEST(ScaledBilinear, EightBitBitmapWithPaddedRowsMatchesThePlainContainer) {
    // Width 7: each 8-bit scan line carries one byte of padding.
    bitmap source = bitmap_pattern(7, 5, 1);
    fill_random(source, 3);
    simple1 plain(7, 5, false);
    // copy_n takes the 7 visible bytes of each line and skips the padding byte.
    for (int y = 0; y < 5; ++y) std::copy_n(rows(source).row(y), 7, plain.image.data_row(y));
    // 17 x 11 enlarges and 3 x 2 reduces, so both rules must ignore the padding.
    for (auto [w, h] : {std::pair{17, 11}, std::pair{3, 2}}) {
        const bitmap result = quiet_scaled(source, w, h);
        EXPECT_EQ(result.image.bytes_per_pixel(), 1);
        EXPECT_EQ(visible_bytes(result), visible_bytes(quiet_scaled(plain, w, h))) << w;
    }
}

TEST(ScaledBilinear, RandomImagesFollowTheRulesForAnyWorkerCount) {
    struct size_case {
        int W, H, w, h;
    };
    // The sizes mix shrinking both sides, keeping the width while shrinking the height, enlarging
    // both, and growing one side while shrinking the other, which takes the bilinear rule.
    const std::vector<size_case> sizes = {
        {31, 17, 13, 7}, {29, 23, 29, 11}, {13, 7, 31, 17}, {7, 13, 37, 5}, {97, 89, 41, 3}, {5, 3, 101, 97},
    };
    for (const size_case& s : sizes) {
        simple1 grey(s.W, s.H, false);
        fill_random(grey, unsigned(s.W));
        simple4 colour(s.W, s.H, false);
        fill_random(colour, unsigned(s.H));
        bitmap bitmap4 = bitmap_pattern(s.W, s.H, 4);
        fill_random(bitmap4, unsigned(s.w));
        crossbreed cross(s.W, s.H, false);
        fill_random(cross, unsigned(s.h));
        // The expected bytes are computed once per size and checked against every worker count.
        const auto expected1 = reference::scaled(grey, s.w, s.h);
        const auto expected4 = reference::scaled(colour, s.w, s.h);
        const auto expected_bitmap = reference::scaled(bitmap4, s.w, s.h);
        const auto expected_cross = reference::scaled(cross, s.w, s.h);
        for (int workers : {1, 2, 3, 8}) {
            worker_count_override override_workers(workers);
            const std::string note = quiet_scaled_note(s.W, s.H, s.w, s.h, workers);
            EXPECT_EQ(visible_bytes(quiet_scaled(grey, s.w, s.h)), expected1) << note;
            EXPECT_EQ(visible_bytes(quiet_scaled(colour, s.w, s.h)), expected4) << note;
            EXPECT_EQ(visible_bytes(quiet_scaled(bitmap4, s.w, s.h)), expected_bitmap) << note;
            EXPECT_EQ(visible_bytes(quiet_scaled(cross, s.w, s.h)), expected_cross) << note;
        }
    }
}

TEST(ScaledBilinear, EnlargementReportsItsTimer) {
    // Enlarging an image prints a timer line containing the word upscaling.
    const std::string out = test_support::capture_stdout([] { pattern<simple1>(4, 4).scaled_bilinear(8, 8); });
    EXPECT_NE(out.find("upscaling"), std::string::npos) << out;
}

}  // namespace

/*
 * Checks the nearest-sample scaling of the image containers (simple1, simple4, crossbreed and
 * bitmap), the windowed scaled_and_translated_fast, and the QImage-by-colour operator. The
 * numbered helpers give each pixel the grey value 10 * y + x, so the bytes first_bytes reads back
 * show which source pixel each result pixel came from. Bitmaps follow their own rules for size,
 * depth and sample position. Their windowed calls print a timer line, which capture_stdout
 * collects so the tests can inspect or discard it. One test runs both operations under several
 * worker counts and requires identical bytes each time.
 */
#include "image_op_fixtures.h"

#include "kv/diagnostics.h"
#include "kv/op_qimage_multiply.h"

#include "test_support.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace image_op_test;

// Grey value v at (x, y) = 10 * y + x, so a sampled pixel tells its source.
simple1 numbered(int width, int height) {
    // The values stay distinct and below 256 only for the small sizes used here: 4 x 4 reaches 33
    // and 5 x 4 reaches 34.
    simple1 image(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.image.data()[y * width + x] = static_cast<unsigned char>(10 * y + x);
    return image;
}

// Every byte of a pixel gets the same value, so the first byte holds the grey number at any depth.
// The depth is changed only when it is not 4; a depth of 4 is left as the constructor made it.
bitmap numbered_bitmap(int width, int height, int bytes_per_pixel) {
    bitmap image(width, height, false);
    if (bytes_per_pixel != 4) image.image.set_bytes_per_pixel(bytes_per_pixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memset(kv::rows_of(image.image).at(x, y), 10 * y + x, std::size_t(bytes_per_pixel));
    return image;
}

// Each pixel's first byte, row after row.
template <typename Image>
std::vector<int> first_bytes(const Image& image) {
    // Uses the generic rows and pixel_at, so one helper serves all four containers and every
    // depth.
    std::vector<int> values;
    for (int y = 0; y < rows(image).height; ++y)
        for (int x = 0; x < rows(image).width; ++x) values.push_back(pixel_at(image, x, y)[0]);
    return values;
}

// Each case traces to a fixed source position. For 2 x 2 to 4 x 4, result column 3 takes 3 * 0.5 =
// 1.5, which truncates to column 1.
TEST(ScaledFast, TakesOneSourcePixelPerResultPixel) {
    // 4 x 4 to 2 x 2: sources (0, 0), (2, 0), (0, 2), (2, 2).
    EXPECT_EQ(first_bytes(numbered(4, 4).scaled_fast(2, 2)), (std::vector<int>{0, 2, 20, 22}));
    // Double size: 2 x 2 blocks.
    EXPECT_EQ(first_bytes(numbered(2, 2).scaled_fast(4, 4)),
              (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1, 10, 10, 11, 11, 10, 10, 11, 11}));
    // Sizes below 1 become 1.
    const simple1 one = numbered(5, 3).scaled_fast(0, -4);
    // Only the width is checked directly; a single value from first_bytes shows that the height is
    // 1 as well.
    EXPECT_EQ(one.image.width(), 1);
    EXPECT_EQ(first_bytes(one), (std::vector<int>{0}));
    // 3 columns to 2: 3 / 2 = 1.5, so columns 0 and 1.
    EXPECT_EQ(first_bytes(numbered(3, 1).scaled_fast(2, 1)), (std::vector<int>{0, 1}));
}

TEST(ScaledFast, SameSizeIsTheSameImageAndResultsHaveNoTags) {
    // The source is taken by value, so the tags and the JPEG flag set here reach only this copy,
    // never the fixture pattern.
    auto check = [](const char* name, auto source) {
        source.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
        source.loaded_from_jpeg = true;
        // Even when the size is unchanged, the result must lose the tags and the JPEG flag while
        // the pixels stay byte for byte.
        const auto result = source.scaled_fast(rows(source).width, rows(source).height);
        EXPECT_EQ(visible_bytes(result), visible_bytes(source)) << name;
        EXPECT_TRUE(result.tags.empty()) << name;
        EXPECT_FALSE(result.loaded_from_jpeg) << name;
    };
    check("simple 1", pattern<simple1>(7, 5));
    check("simple 4", pattern<simple4>(7, 5));
    check("crossbreed", crossbreed_pattern(7, 5, QImage::Format_ARGB32));
}

TEST(ScaledFast, EmptySourcesAreCopied) {
    // A default-constructed simple4 has no pixels. Scaling it returns an empty image, not a 5 x 5
    // one.
    const simple4 empty;
    EXPECT_EQ(empty.scaled_fast(5, 5).image.count(), 0);
}

TEST(ScaledFastBitmap, ThirtyTwoBitSamplingIsOffsetByOneAndAHalf) {
    // At equal sizes every pixel shows its right and lower neighbour, the
    // last column and row repeated.
    const bitmap source = numbered_bitmap(5, 4, 4);
    // Trace: result (0, 0) shows source (1, 1), so 11. Result (4, 3) clamps to source (4, 3), so
    // 34.
    const bitmap result = source.scaled_fast(5, 4);
    std::vector<int> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) expected.push_back(10 * std::min(y + 1, 3) + std::min(x + 1, 4));
    EXPECT_EQ(first_bytes(result), expected);
    EXPECT_EQ(result.image.bytes_per_pixel(), 4);
}

TEST(ScaledFastBitmap, EightBitSamplingRoundsThePosition) {
    // 4 to 3: ratio 1.3333334; columns 0, 1.33 + 0.5 and 2.67 + 0.5 give 0, 1, 3.
    const bitmap result = numbered_bitmap(4, 4, 1).scaled_fast(3, 3);
    EXPECT_EQ(result.image.bytes_per_pixel(), 1);
    EXPECT_EQ(first_bytes(result), (std::vector<int>{0, 1, 3, 10, 11, 13, 30, 31, 33}));
}

TEST(ScaledFastBitmap, SizeRules) {
    // Sizes of 0 or less become 10.
    const bitmap ten = numbered_bitmap(3, 3, 4).scaled_fast(0, -1);
    EXPECT_EQ(ten.image.width(), 10);
    EXPECT_EQ(ten.image.height(), 10);
    // A source below 3 pixels is copied, tags and profile included.
    bitmap small = numbered_bitmap(2, 2, 4);
    small.tags[QStringLiteral("Make")] = QStringLiteral("Camera");
    const std::vector<unsigned char> profile = srgb_profile_bytes();
    // The zero-initialised record points into the profile vector, and set_icc_profile attaches it
    // to the small image.
    FIICCPROFILE record{};
    record.size = static_cast<DWORD>(profile.size());
    record.data = const_cast<unsigned char*>(profile.data());
    small.image.set_icc_profile(&record);
    // Although 40 x 40 is asked for, the 2 x 2 source comes back at its own width.
    const bitmap copy = small.scaled_fast(40, 40);
    EXPECT_EQ(copy.image.width(), 2);
    EXPECT_EQ(copy.tags.size(), 1u);
    ASSERT_NE(copy.image.get_icc_profile(), nullptr);
    EXPECT_EQ(std::size_t(copy.image.get_icc_profile()->size), profile.size());
}

TEST(ScaledFastBitmap, OtherDepthsAreRefusedBeforeAnyPass) {
    // Depth 1 is missing from this list because it scales normally, as the eight-bit test shows.
    // Here the refusal arrives as a std::string carrying the failed check, not as a kv::exception.
    for (int bytes : {2, 3, 8}) {
        const bitmap source = numbered_bitmap(6, 6, bytes);
        try {
            source.scaled_fast(3, 3);
            // This line is reached only if the call returns instead of throwing.
            ADD_FAILURE() << bytes << " bytes per pixel accepted";
        } catch (const std::string& e) {
            EXPECT_NE(e.find("\"bpp_==4\""), std::string::npos) << e;
        }
    }
}

// The arguments are the window's left and top, its width and height, the step between samples and
// the centring flag.
TEST(ScaledAndTranslatedFast, SamplesAWindowOfTheSource) {
    // Step 1 from (-3, 0): the first three columns stay 0.
    EXPECT_EQ(first_bytes(numbered(4, 1).scaled_and_translated_fast(-3, 0, 6, 1, 1.0f, false)),
              (std::vector<int>{0, 0, 0, 0, 1, 2}));
    // Step 0.5 from -1: column 0 samples -1 (outside); 1, 2 and 3 sample
    // -0.5, 0 and 0.5, all truncated to column 0; 4 and 5 show column 1.
    EXPECT_EQ(first_bytes(numbered(4, 1).scaled_and_translated_fast(-1, 0, 6, 1, 0.5f, false)),
              (std::vector<int>{0, 0, 0, 0, 1, 1}));
    // Step 1 from (1, 0) copies the part it reaches, the rest stays 0; the
    // centring flag means nothing to these containers.
    EXPECT_EQ(first_bytes(numbered(3, 2).scaled_and_translated_fast(1, 0, 3, 3, 1.0f, true)),
              (std::vector<int>{1, 2, 0, 11, 12, 0, 0, 0, 0}));
    // Sizes of 0 or less become 2.
    const simple1 two = numbered(3, 3).scaled_and_translated_fast(0, 0, 0, -1, 1.0f, false);
    EXPECT_EQ(two.image.width(), 2);
    EXPECT_EQ(two.image.height(), 2);
}

TEST(ScaledAndTranslatedFast, ShiftsTenColumnsRight) {
    const simple4 source = pattern<simple4>(100, 100);
    // A left of -10 puts source column x - 10 at result column x. The first ten columns keep all
    // four bytes at 0, alpha included.
    const simple4 result = source.scaled_and_translated_fast(-10, 0, 100, 100, 1.0f, false);
    for (int y : {0, 50, 99}) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(pixel_at(result, x, y), std::vector<unsigned char>(4, 0));
        // Stepping by 17 checks a spread of columns without visiting them all.
        for (int x = 10; x < 100; x += 17) EXPECT_EQ(pixel_at(result, x, y), pixel_at(source, x - 10, y));
    }
}

TEST(ScaledAndTranslatedFast, NonFinitePositionsSampleNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    // 1e30 is finite, but it sends every position other than 0 far outside the 4 x 4 source. The
    // value at (0, 0) is not checked.
    for (float step : {inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
        const simple1 result = numbered(4, 4).scaled_and_translated_fast(0, 0, 3, 3, step, false);
        const std::vector<int> values = first_bytes(result);
        // Only (0, 0) may sample: 0 * step is 0 for a finite step.
        for (std::size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], 0) << step;
    }
}

TEST(ScaledAndTranslatedFastBitmap, SizesSmallSourcesDepthsAndTimer) {
    // 1- and 4-byte bitmaps sample like the other containers.
    for (int bytes : {1, 4}) {
        bitmap result;
        const std::string out = test_support::capture_stdout(
            [&] { result = numbered_bitmap(4, 3, bytes).scaled_and_translated_fast(-1, 0, 6, 3, 0.5f, false); });
        EXPECT_EQ(result.image.bytes_per_pixel(), bytes);
        EXPECT_EQ(first_bytes(result), (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 10, 10, 10, 11, 11}));
        // The timer line names the full function signature followed by the result size, 6x3.
        EXPECT_NE(out.find("kv::image_unified<kv::image_freeimage> "
                           "kv::image_unified<kv::image_freeimage>::scaled_and_translated_fast(int, int, int, int, "
                           "float, bool) const [Impl = kv::image_freeimage] 6x3"),
                  std::string::npos)
            << out;
    }
    // Sizes of 0 or less become 10; a source below 3 pixels gives opaque black.
    bitmap small;
    test_support::capture_stdout(
        [&] { small = numbered_bitmap(2, 5, 4).scaled_and_translated_fast(0, 0, 0, 4, 1.0f, false); });
    // Only the width was 0 and became 10; the height of 4 is kept. A 2-pixel-wide source is below
    // 3, so the result is filled with 0xFF000000 instead of being sampled.
    EXPECT_EQ(small.image.width(), 10);
    EXPECT_EQ(small.image.height(), 4);
    EXPECT_EQ(small.image.get(9, 3).value, 0xFF000000u);
    // Other depths throw; the timer still reports.
    std::string out;
    std::string message;
    // stderr is captured around the stdout capture, though its text is never checked.
    const std::string error = test_support::capture_stderr([&] {
        out = test_support::capture_stdout([&] {
            try {
                numbered_bitmap(5, 5, 8).scaled_and_translated_fast(0, 0, 4, 4, 1.0f, false);
            } catch (const kv::exception& e) {
                message = e.what();
            }
        });
    });
    EXPECT_EQ(message, "ERROR: only 1 and 4 BPP supported");
    // The refusal throws a kv::exception, yet the timer line with the requested 4x4 still appears
    // on stdout.
    EXPECT_NE(out.find("4x4"), std::string::npos) << out;
}

TEST(ScaledAndTranslatedFastBitmap, CentringBringsTheSourceCentreToTheResultCentre) {
    // With centring on, the left and top of 0 are overridden. Result centre (2, 4) must show
    // source centre (4, 4), which is 44, whatever the step.
    const bitmap source = numbered_bitmap(8, 8, 4);
    for (float step : {1.0f, 2.0f, 0.5f}) {
        bitmap result;
        test_support::capture_stdout([&] { result = source.scaled_and_translated_fast(0, 0, 4, 8, step, true); });
        EXPECT_EQ(pixel_at(result, 2, 4)[0], 10 * 4 + 4) << step;
    }
}

TEST(ScaledFast, SameBytesForAnyWorkerCount) {
    // The first worker count's bytes become the reference, and each later count must reproduce
    // them exactly.
    auto run = [](const char* name, auto make) {
        std::vector<unsigned char> first_scaled, first_window;
        for (int workers : {1, 3, 8}) {
            // The override object lives for one loop pass, so each source is built and scaled
            // under its worker count.
            worker_count_override override_workers(workers);
            const auto source = make();
            std::vector<unsigned char> scaled, window;
            test_support::capture_stdout([&] {
                scaled = visible_bytes(source.scaled_fast(23, 17));
                // The sizes 23 x 17 and 19 x 13 and the step 0.7 do not divide the 13 x 11 source
                // evenly.
                window = visible_bytes(source.scaled_and_translated_fast(-3, 2, 19, 13, 0.7f, false));
            });
            if (first_scaled.empty()) {
                first_scaled = scaled;
                first_window = window;
            } else {
                EXPECT_EQ(scaled, first_scaled) << name << " workers " << workers;
                EXPECT_EQ(window, first_window) << name << " workers " << workers;
            }
        }
    };
    run("simple 1", [] { return pattern<simple1>(13, 11); });
    run("simple 4", [] { return pattern<simple4>(13, 11); });
    run("crossbreed", [] { return crossbreed_pattern(13, 11, QImage::Format_ARGB32); });
    run("bitmap 1", [] { return bitmap_pattern(13, 11, 1); });
    run("bitmap 4", [] { return bitmap_pattern(13, 11, 4); });
}

TEST(QImageTimesColour, MultipliesEveryChannel) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50, 255));
    image.setPixel(1, 1, qRgba(10, 20, 30, 40));

    // A white, fully opaque colour multiplies each channel by 255 / 255, so the image comes back
    // unchanged.
    const QImage white = kv::operator*(image, QColor(255, 255, 255, 255));
    EXPECT_EQ(white, image);

    const QImage red = kv::operator*(image, QColor(255, 0, 0, 255));
    // Red 255 keeps the red channel and the alpha, while green and blue drop to 0.
    EXPECT_EQ(red.pixel(0, 0), qRgba(200, 0, 0, 255));
    EXPECT_EQ(red.pixel(1, 1), qRgba(10, 0, 0, 40));

    // 255 * 128 / 255 = 128; 40 * 128 / 255 = 20.08; 100 * 0.2 = 20.
    const QImage mixed = kv::operator*(image, QColor(255, 51, 255, 128));
    EXPECT_EQ(qAlpha(mixed.pixel(0, 0)), 128);
    EXPECT_EQ(qAlpha(mixed.pixel(1, 1)), 20);
    EXPECT_EQ(qGreen(mixed.pixel(0, 0)), 20);

    // Other formats are converted first; the caller's image stays.
    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.fill(QColor(90, 60, 30));
    // The RGB888 pixels count as opaque, so alpha 51 becomes their alpha while the colours stay.
    const QImage half = kv::operator*(rgb, QColor(255, 255, 255, 51));
    EXPECT_EQ(half.format(), QImage::Format_ARGB32);
    EXPECT_EQ(half.pixel(0, 0), qRgba(90, 60, 30, 51));
    EXPECT_EQ(rgb.format(), QImage::Format_RGB888);
    // A null image comes back null.
    EXPECT_TRUE(kv::operator*(QImage(), QColor(1, 2, 3)).isNull());
}

}  // namespace

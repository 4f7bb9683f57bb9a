/*
 * Tests kv::raw_loader, the FreeImage plugin that decodes camera raw files through LibRaw, against
 * small DNG files that dng_writer builds in memory. Most tests paint four coloured patches, load
 * the bytes with chosen flags, and read back pixels, comment tags, EXIF and the ICC profile
 * through FreeImage. Helpers turn FreeImage's bottom-up scanlines into top-down coordinates and
 * compare 16-bit output with the linear raw fractions. Other tests drive apply_load_flags on a
 * bare LibRaw object and feed damaged or failing streams, expecting null and one error line on
 * stderr. The last test checks the plugin record that InitRAW fills.
 */
#include "kv/raw_loader.h"

#include "dng_writer.h"

// LibRaw before FreeImage: both declare a 64-bit type of their own.
#include <libraw/libraw.h>

#include <FreeImage.h>
#include <lcms2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using dng_test::rgb;

// Lets bitmap_ptr release results with FreeImage_Unload, so a failing ASSERT that leaves a test
// early still frees the bitmap.
struct bitmap_deleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using bitmap_ptr = std::unique_ptr<FIBITMAP, bitmap_deleter>;

// Loads from the string's own bytes with the given flags; the result is null when the load fails.
bitmap_ptr load(const std::string& bytes, int flags) {
    return bitmap_ptr(kv::raw_loader::load_from_memory(bytes.data(), bytes.size(), flags));
}

// Uses gtest's capture of stderr, which is where the tests see the loader's error messages.
std::string stderr_of(const std::function<void()>& fn) {
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// The error line FreeImage prints for this plugin; the identifier in it follows the last InitRAW
// call, as PluginRecord shows with 40.
std::string raw_message(const std::string& text) {
    return "\nFreeImage Error (fif=34, format=RAW Format): '" + text + "'\n";
}

// Four patches of 32 x 24 photosites, in raw fractions of the white level.
// They stay below three quarters of it: LibRaw would take a brighter data
// maximum for the white level.
const rgb red_patch{0.30, 0.05, 0.05};
const rgb blue_patch{0.05, 0.05, 0.60};
const rgb green_patch{0.05, 0.60, 0.05};
// Blue is twice green in the grey patch, and SixteenBitResult uses that ratio to check linearity.
const rgb grey_patch{0.10, 0.20, 0.40};

// Splits a 64 x 48 sensor into quarters: top left red, top right blue, bottom left green, bottom
// right grey. For example, (40, 30) gives grey.
rgb patch_at(int x, int y) {
    if (y < 24) return x < 32 ? red_patch : blue_patch;
    return x < 32 ? green_patch : grey_patch;
}

// Red counts twice under the camera's white balance (as-shot neutral 0.5).
dng_test::dng_file patches_dng() {
    dng_test::dng_file file;
    // A red neutral of 0.5 makes the camera white balance multiply red by 1 / 0.5 = 2, which is
    // the default red_gain of expect_linear.
    file.as_shot_neutral = {{0.5, 1, 1}};
    file.paint(patch_at);
    return file;
}

dng_test::preview jpeg_preview() {
    dng_test::preview preview;
    preview.kind = dng_test::preview::jpeg;
    preview.width = 16;
    preview.height = 12;
    // The artist string in this JPEG's EXIF is what exif_artist later finds on the results.
    preview.bytes = dng_test::jpeg_with_artist(16, 12, {{200, 100, 50}}, "Huvola Tester");
    return preview;
}

// The pixel at column x of row y counted from the top.
const FIRGB16& rgb16_at(FIBITMAP* dib, int x, int y) {
    // FreeImage stores rows bottom-up, so with height 48, y = 0 maps to scanline 47.
    const int line = int(FreeImage_GetHeight(dib)) - 1 - y;
    return reinterpret_cast<const FIRGB16*>(FreeImage_GetScanLine(dib, line))[x];
}

std::array<int, 3> rgb8_at(FIBITMAP* dib, int x, int y) {
    // Three bytes per pixel with the FI_RGBA_* offsets, so the returned array is always red,
    // green, blue whatever the byte order.
    const BYTE* p = FreeImage_GetScanLine(dib, int(FreeImage_GetHeight(dib)) - 1 - y) + 3 * x;
    return {{p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]}};
}

// Linear 16-bit values of raw fractions, red doubled by the white balance.
void expect_linear(const FIRGB16& pixel, const rgb& raw, const char* where, double red_gain = 2) {
    // One percent of full scale, about 655 counts. For the red patch, red is expected at 2 * 0.30
    // * 65535 = 39321.
    const double tolerance = 0.01 * 65535;
    EXPECT_NEAR(pixel.red, red_gain * raw.r * 65535, tolerance) << where;
    EXPECT_NEAR(pixel.green, raw.g * 65535, tolerance) << where;
    EXPECT_NEAR(pixel.blue, raw.b * 65535, tolerance) << where;
}

// The centres of the red, blue, green and grey patches in a result, as
// columns and rows from the top left.
struct patch_places {
    // Each entry is {column, row}.
    int red[2], blue[2], green[2], grey[2];
};

void expect_patches(FIBITMAP* dib, const patch_places& at) {
    expect_linear(rgb16_at(dib, at.red[0], at.red[1]), red_patch, "red");
    expect_linear(rgb16_at(dib, at.blue[0], at.blue[1]), blue_patch, "blue");
    expect_linear(rgb16_at(dib, at.green[0], at.green[1]), green_patch, "green");
    expect_linear(rgb16_at(dib, at.grey[0], at.grey[1]), grey_patch, "grey");
}

std::string comment(FIBITMAP* dib, const char* key) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_COMMENTS, dib, key, &tag) || !tag) return "<none>";
    return static_cast<const char*>(FreeImage_GetTagValue(tag));
}

std::string exif_artist(FIBITMAP* dib) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, dib, "Artist", &tag) || !tag) return "<none>";
    return static_cast<const char*>(FreeImage_GetTagValue(tag));
}

TEST(RawLoader, FreeImageTakesTheTestDngForItsRawFormat) {
    const std::string bytes = patches_dng().bytes();
    dng_test::memory_file file(bytes);
    // FreeImage's own type detection, reading from offset 0, must pick FIF_RAW for the generated
    // DNG.
    EXPECT_EQ(FreeImage_GetFileTypeFromMemory(static_cast<FIMEMORY*>(file.handle()), 0), FIF_RAW);
}

TEST(RawLoader, FlagsChooseTheNoiseReduction) {
    // -1: LibRaw's own setting stays (marked here by 7 beforehand).
    struct row {
        int flags;
        int fbdd;
        float threshold;
    };
    const row rows[] = {
        {0, -1, -1},
        {kv::RAW_FBDD_OFF, 0, -1},
        {kv::RAW_FBDD_LIGHT, 1, -1},
        {kv::RAW_FBDD_FULL, 2, -1},
        {kv::RAW_FBDD_OFF | kv::RAW_FBDD_LIGHT, 0, -1},
        {kv::RAW_FBDD_LIGHT | kv::RAW_FBDD_FULL, 1, -1},
        {kv::RAW_FBDD_OFF | kv::RAW_FBDD_LIGHT | kv::RAW_FBDD_FULL, 0, -1},
        {kv::RAW_DENOISE_100, -1, 100},
        {kv::RAW_DENOISE_150, -1, 150},
        {kv::RAW_DENOISE_180, -1, 180},
        {kv::RAW_DENOISE_150 | kv::RAW_DENOISE_180, -1, 150},
        {kv::RAW_DENOISE_100 | kv::RAW_DENOISE_150 | kv::RAW_DENOISE_180, -1, 100},
        {0x140, 2, 150},
    };
    for (const row& r : rows) {
        auto processor = std::make_unique<LibRaw>();
        libraw_output_params_t& params = processor->imgdata.params;
        // Sentinel values that apply_load_flags either leaves alone or overwrites, so each EXPECT
        // below shows which fields it writes for which flags.
        params.fbdd_noiserd = 7;
        params.threshold = 7;
        params.half_size = 7;
        params.use_camera_wb = 0;
        params.use_camera_matrix = 0;
        params.shot_select = 3;
        kv::raw_loader::apply_load_flags(*processor, r.flags);
        // The rows fix the order when several flags are set. FBDD off beats light, which beats
        // full, and denoise 100 beats 150, which beats 180.
        EXPECT_EQ(params.fbdd_noiserd, r.fbdd < 0 ? 7 : r.fbdd) << std::hex << r.flags;
        EXPECT_EQ(params.threshold, r.threshold < 0 ? 7.0f : r.threshold) << std::hex << r.flags;
        // In every row, half_size is reset, camera white balance and matrix are turned on, the
        // first shot is chosen and the memory cap is set, whatever the flags.
        EXPECT_EQ(params.half_size, 0);
        EXPECT_EQ(params.use_camera_wb, 1);
        EXPECT_EQ(params.use_camera_matrix, 1);
        EXPECT_EQ(params.shot_select, 0u);
        EXPECT_EQ(params.max_raw_memory_mb, kv::raw_loader::raw_memory_limit_mb);
    }
    auto processor = std::make_unique<LibRaw>();
    // RAW_HALFSIZE is the one flag here that sets half_size to 1.
    kv::raw_loader::apply_load_flags(*processor, RAW_HALFSIZE);
    EXPECT_EQ(processor->imgdata.params.half_size, 1);
}

// Of the output kinds, header only wins over unprocessed, that over the
// preview, that over display; without any, linear 16 bits.
TEST(RawLoader, FlagsChooseTheKindOfResult) {
    dng_test::dng_file dng = patches_dng();
    dng.preview = jpeg_preview();
    const std::string bytes = dng.bytes();
    struct row {
        int flags;
        FREE_IMAGE_TYPE type;
        unsigned bpp, width, height;
        bool pixels;
    };
    // Half size turns the 64 x 48 sensor into 32 x 24. The 16 x 12 size belongs to the JPEG
    // preview. No-pixels keeps the 16-bit type and full size but has no pixel data.
    const row rows[] = {
        {0, FIT_RGB16, 48, 64, 48, true},
        {0x140, FIT_RGB16, 48, 64, 48, true},
        {RAW_HALFSIZE, FIT_RGB16, 48, 32, 24, true},
        {FIF_LOAD_NOPIXELS | RAW_UNPROCESSED | RAW_PREVIEW | RAW_DISPLAY, FIT_RGB16, 48, 64, 48, false},
        {RAW_UNPROCESSED | RAW_PREVIEW | RAW_DISPLAY, FIT_UINT16, 16, 64, 48, true},
        {RAW_PREVIEW | RAW_DISPLAY, FIT_BITMAP, 24, 16, 12, true},
        {RAW_DISPLAY, FIT_BITMAP, 24, 64, 48, true},
    };
    for (const row& r : rows) {
        bitmap_ptr dib = load(bytes, r.flags);
        ASSERT_TRUE(dib) << std::hex << r.flags;
        EXPECT_EQ(FreeImage_GetImageType(dib.get()), r.type) << std::hex << r.flags;
        EXPECT_EQ(FreeImage_GetBPP(dib.get()), r.bpp) << std::hex << r.flags;
        EXPECT_EQ(FreeImage_GetWidth(dib.get()), r.width) << std::hex << r.flags;
        EXPECT_EQ(FreeImage_GetHeight(dib.get()), r.height) << std::hex << r.flags;
        EXPECT_EQ(bool(FreeImage_HasPixels(dib.get())), r.pixels) << std::hex << r.flags;
    }
}

// The image loader's flags: linear light in the camera's white balance and
// colour matrix, the top row first once turned.
TEST(RawLoader, SixteenBitResultIsLinearRgbOfThePatches) {
    const std::string bytes = patches_dng().bytes();
    // Even with FBDD and denoising on, the flat patches must come out at their raw values within
    // one percent.
    bitmap_ptr dib = load(bytes, kv::RAW_FBDD_FULL | kv::RAW_DENOISE_150);
    ASSERT_TRUE(dib);
    ASSERT_EQ(FreeImage_GetImageType(dib.get()), FIT_RGB16);
    ASSERT_EQ(FreeImage_GetWidth(dib.get()), 64u);
    ASSERT_EQ(FreeImage_GetHeight(dib.get()), 48u);
    // Each quarter is 32 x 24, so the patch centres sit at 16 or 48 across and 12 or 36 down.
    expect_patches(dib.get(), {{16, 12}, {48, 12}, {16, 36}, {48, 36}});
    // Linear: twice the raw value, twice the output.
    const FIRGB16& grey = rgb16_at(dib.get(), 48, 36);
    // Grey blue 0.40 over green 0.20 is 2, and a linear result keeps that ratio. A 0.45 power
    // curve would give about 1.37.
    EXPECT_NEAR(double(grey.blue) / grey.green, 2.0, 0.03);
}

// Display output: B, G, R bytes through the ITU-R BT.709 curve.
TEST(RawLoader, DisplayResultIsEightBitWithTheBt709Curve) {
    const std::string bytes = patches_dng().bytes();
    bitmap_ptr dib = load(bytes, RAW_DISPLAY);
    ASSERT_TRUE(dib);
    // The BT.709 transfer above its toe. For example, 0.6 gives 255 * (1.099 * 0.795 - 0.099),
    // about 197.
    auto bt709 = [](double linear) { return 255 * (1.099 * std::pow(linear, 0.45) - 0.099); };
    const auto grey = rgb8_at(dib.get(), 48, 36);
    // Index 0 is red, doubled by the white balance. Grey red 2 * 0.10 = 0.2 gives about 111.
    EXPECT_NEAR(grey[0], bt709(2 * grey_patch.r), 3);
    EXPECT_NEAR(grey[1], bt709(grey_patch.g), 3);
    EXPECT_NEAR(grey[2], bt709(grey_patch.b), 3);
    const auto red = rgb8_at(dib.get(), 16, 12);
    EXPECT_NEAR(red[0], bt709(2 * red_patch.r), 3);
    // Raw blue 0.05 in the red patch comes to about 48 through the curve; the bound of 70 leaves a
    // margin.
    EXPECT_LT(red[2], 70);
}

// "Rotate 90 CW": the loader leaves the turn to the image loader, which
// reads the tag through ExifTool; LibRaw must not turn the pixels as well.
TEST(RawLoader, OrientationSixKeepsTheSensorOrientation) {
    dng_test::dng_file dng = patches_dng();
    dng.orientation = 6;
    const std::string bytes = dng.bytes();
    // The patch centres are the same as with no orientation tag: the pixels keep the sensor
    // layout, 64 wide and 48 high.
    bitmap_ptr dib = load(bytes, 0x140);
    ASSERT_TRUE(dib);
    ASSERT_EQ(FreeImage_GetWidth(dib.get()), 64u);
    ASSERT_EQ(FreeImage_GetHeight(dib.get()), 48u);
    expect_patches(dib.get(), {{16, 12}, {48, 12}, {16, 36}, {48, 36}});

    // Header only: LibRaw's visible size.
    bitmap_ptr header = load(bytes, FIF_LOAD_NOPIXELS);
    ASSERT_TRUE(header);
    EXPECT_EQ(FreeImage_GetWidth(header.get()), 64u);
    EXPECT_EQ(FreeImage_GetHeight(header.get()), 48u);
}

TEST(RawLoader, UnprocessedResultHoldsTheSensorValuesAndTheirFrame) {
    struct row {
        // The colour index for each cell of the 2 x 2 repeat, in row order. The expected strings
        // show 0 as R, 1 as G and 2 as B, repeated to 16 letters.
        std::array<uint8_t, 4> cfa;
        const char* pattern;
    };
    const row rows[] = {
        {{{0, 1, 1, 2}}, "RGGBRGGBRGGBRGGB"},
        {{{1, 2, 0, 1}}, "GBRGGBRGGBRGGBRG"},
    };
    for (const row& r : rows) {
        dng_test::dng_file dng;
        dng.cfa_pattern = r.cfa;
        dng.paint(patch_at);
        // Distinct first and last samples make a row flip or an offset in the copy fail the
        // memcmp.
        dng.samples[0] = 1234;
        dng.samples[dng.samples.size() - 1] = 4321;
        const std::string bytes = dng.bytes();
        bitmap_ptr dib = load(bytes, RAW_UNPROCESSED);
        ASSERT_TRUE(dib) << r.pattern;
        ASSERT_EQ(FreeImage_GetImageType(dib.get()), FIT_UINT16);
        for (int y = 0; y < dng.height; ++y) {
            // Sensor row y must sit in scanline height - 1 - y, and each row is 64 16-bit values,
            // 128 bytes.
            const auto* line = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(dib.get(), dng.height - 1 - y));
            ASSERT_EQ(std::memcmp(line, &dng.samples[std::size_t(y * dng.width)], std::size_t(dng.width) * 2), 0)
                << "row " << y;
        }
        // The output size and frame come as text: the whole 64 x 48 sensor, with the frame at 0,
        // 0.
        EXPECT_EQ(comment(dib.get(), "Raw.Output.Width"), "64");
        EXPECT_EQ(comment(dib.get(), "Raw.Output.Height"), "48");
        EXPECT_EQ(comment(dib.get(), "Raw.Frame.Left"), "0");
        EXPECT_EQ(comment(dib.get(), "Raw.Frame.Top"), "0");
        EXPECT_EQ(comment(dib.get(), "Raw.Frame.Width"), "64");
        EXPECT_EQ(comment(dib.get(), "Raw.Frame.Height"), "48");
        EXPECT_EQ(comment(dib.get(), "Raw.BayerPattern"), r.pattern);
    }
}

TEST(RawLoader, UnprocessedNeedsAColourFilter) {
    dng_test::dng_file dng;
    // Linear raw has no colour filter array, and the unprocessed path rejects it with the message
    // below.
    dng.linear_raw = true;
    dng.paint(patch_at);
    const std::string bytes = dng.bytes();
    std::string messages;
    messages = stderr_of([&] { EXPECT_FALSE(load(bytes, RAW_UNPROCESSED)); });
    EXPECT_EQ(messages, raw_message("LibRaw : only Bayer-pattern RAW files are supported"));
    // Processed, the same file is fine.
    bitmap_ptr dib = load(bytes, 0x140);
    ASSERT_TRUE(dib);
    // Red gain is 1 because this file does not get patches_dng's as-shot neutral of 0.5 for red.
    expect_linear(rgb16_at(dib.get(), 48, 36), grey_patch, "linear raw grey", 1);
}

// The EXIF of the embedded preview and the embedded ICC profile travel with
// every result but the preview itself (which has its own EXIF).
TEST(RawLoader, ResultsCarryThePreviewExifAndTheProfile) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size. The second writes the profile
    // into a string of that size.
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::string profile(size, '\0');
    cmsSaveProfileToMem(srgb, profile.data(), &size);
    cmsCloseProfile(srgb);

    dng_test::dng_file dng = patches_dng();
    dng.preview = jpeg_preview();
    dng.icc_profile = profile;
    const std::string bytes = dng.bytes();
    // Every kind of result except RAW_PREVIEW is checked, including the header-only load.
    for (int flags : {0, 0x140, int(RAW_DISPLAY), int(RAW_UNPROCESSED), int(FIF_LOAD_NOPIXELS)}) {
        bitmap_ptr dib = load(bytes, flags);
        ASSERT_TRUE(dib) << flags;
        EXPECT_EQ(exif_artist(dib.get()), "Huvola Tester") << flags;
        const FIICCPROFILE* attached = FreeImage_GetICCProfile(dib.get());
        ASSERT_TRUE(attached && attached->data) << flags;
        EXPECT_EQ(std::string(static_cast<const char*>(attached->data), std::size_t(attached->size)), profile) << flags;
    }
    bitmap_ptr unprocessed = load(bytes, RAW_UNPROCESSED);
    // An unprocessed result still carries its Bayer pattern comment alongside the EXIF and the
    // profile.
    EXPECT_EQ(comment(unprocessed.get(), "Raw.BayerPattern"), "RGGBRGGBRGGBRGGB");

    // Without a preview there is nothing to copy and nothing to report.
    const std::string plain = patches_dng().bytes();
    bitmap_ptr dib;
    // A missing preview writes nothing to stderr; it is not treated as an error.
    EXPECT_EQ(stderr_of([&] { dib = load(plain, 0x140); }), "");
    ASSERT_TRUE(dib);
    EXPECT_EQ(exif_artist(dib.get()), "<none>");
    // FreeImage returns a profile record even when none is attached; its data is then null.
    EXPECT_EQ(FreeImage_GetICCProfile(dib.get())->data, nullptr);
}

TEST(RawLoader, PreviewFlagGivesTheEmbeddedPreview) {
    // A JPEG preview, decoded by FreeImage.
    {
        dng_test::dng_file dng = patches_dng();
        dng.preview = jpeg_preview();
        bitmap_ptr dib = load(dng.bytes(), RAW_PREVIEW);
        ASSERT_TRUE(dib);
        ASSERT_EQ(FreeImage_GetWidth(dib.get()), 16u);
        // The centre of the 16 x 12 preview; JPEG compression allows a few counts of drift from
        // 200, 100, 50.
        const auto colour = rgb8_at(dib.get(), 8, 6);
        EXPECT_NEAR(colour[0], 200, 4);
        EXPECT_NEAR(colour[1], 100, 4);
        EXPECT_NEAR(colour[2], 50, 4);
        EXPECT_EQ(exif_artist(dib.get()), "Huvola Tester");
    }
    // An uncompressed RGB preview, copied with its top row on top.
    {
        dng_test::dng_file dng = patches_dng();
        dng.preview.kind = dng_test::preview::rgb8;
        dng.preview.width = 16;
        dng.preview.height = 12;
        // The first 16 pixels, one row, get one colour and the other 11 rows another, so the
        // checks below catch a vertical flip.
        for (int i = 0; i < 16 * 12; ++i)
            dng.preview.bytes += i < 16 ? std::string("\x10\x20\x30", 3) : std::string("\x90\xa0\xb0", 3);
        bitmap_ptr dib = load(dng.bytes(), RAW_PREVIEW);
        ASSERT_TRUE(dib);
        EXPECT_EQ(FreeImage_GetBPP(dib.get()), 24u);
        EXPECT_EQ(rgb8_at(dib.get(), 5, 0), (std::array<int, 3>{{0x10, 0x20, 0x30}}));
        EXPECT_EQ(rgb8_at(dib.get(), 5, 11), (std::array<int, 3>{{0x90, 0xa0, 0xb0}}));
    }
    // No preview, or a grey one that is not copied: the display result.
    for (auto kind : {dng_test::preview::none, dng_test::preview::grey8}) {
        dng_test::dng_file dng = patches_dng();
        dng.preview.kind = kind;
        if (kind == dng_test::preview::grey8) {
            dng.preview.width = 24;
            dng.preview.height = 24;
            dng.preview.bytes.assign(24 * 24, '\x55');
        }
        bitmap_ptr dib = load(dng.bytes(), RAW_PREVIEW);
        ASSERT_TRUE(dib) << kind;
        EXPECT_EQ(FreeImage_GetImageType(dib.get()), FIT_BITMAP) << kind;
        EXPECT_EQ(FreeImage_GetBPP(dib.get()), 24u) << kind;
        EXPECT_EQ(FreeImage_GetWidth(dib.get()), 64u) << kind;
    }
}

// Bad input ends in null and one message, never in a crash or a partial
// image.
TEST(RawLoader, DamagedFilesFailCleanly) {
    dng_test::dng_file dng = patches_dng();
    const std::string whole = dng.bytes();
    std::string garbage(4096, '\0');
    // Repeatable filler bytes, each the low 8 bits of (i * 7919 + 13) >> 3. For example, i = 0
    // gives 1, and i = 1 gives 991, whose low byte is 0xDF.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919u + 13u) >> 3);
    // A header that claims 24000 x 24000 photosites, beyond the memory
    // limit, with no data behind it.
    dng_test::dng_file huge;
    huge.width = 24000;
    huge.height = 24000;
    struct row {
        const char* name;
        std::string bytes;
        int flags;
        const char* message;
    };
    // The message separates a failed open (unknown format) from a failed unpack. "data cut" keeps
    // 64 * 24 * 2 bytes of samples, half of 64 x 48 at two bytes each.
    const row rows[] = {
        {"garbage", garbage, 0x140, "LibRaw : failed to open input stream (unknown format)"},
        {"empty", "", 0x140, "LibRaw : failed to open input stream (unknown format)"},
        {"header cut", whole.substr(0, 100), 0x140, "LibRaw : failed to open input stream (unknown format)"},
        {"data cut", whole.substr(0, dng.data_offset() + 64 * 24 * 2), 0x140, "LibRaw : failed to unpack data"},
        {"data cut, unprocessed", whole.substr(0, dng.data_offset() + 100), RAW_UNPROCESSED,
         "LibRaw : failed to unpack data"},
        {"huge", huge.bytes(huge.data_offset() + 1000), 0x140, "LibRaw : failed to unpack data"},
    };
    for (const row& r : rows) {
        // Each case must give null and exactly one FreeImage error line, with nothing else on
        // stderr.
        std::string messages = stderr_of([&] { EXPECT_FALSE(load(r.bytes, r.flags)) << r.name; });
        EXPECT_EQ(messages, raw_message(r.message)) << r.name;
    }
}

// A read that fails in the middle of the data (not at the end of the
// stream): LibRaw goes on with what it has; the load still fails.
TEST(RawLoader, ReadErrorInTheDataFailsTheLoad) {
    // Static so the captureless lambda below, which must convert to FreeImage's plain function
    // pointer, can read it.
    static std::size_t damaged_from = 0;
    // A copy of the loader's memory IO with only read_proc replaced, so seeking and telling still
    // use the memory handle.
    FreeImageIO io = *kv::raw_loader::memory_io();
    io.read_proc = [](void* buffer, unsigned size, unsigned count, fi_handle handle) -> unsigned {
        const long at = FreeImage_TellMemory(static_cast<FIMEMORY*>(handle));
        // Any read that would reach damaged_from returns 0 items, even the part of it that lies
        // before.
        if (std::size_t(at) + std::size_t(size) * count > damaged_from) return 0;
        return FreeImage_ReadMemory(buffer, size, count, static_cast<FIMEMORY*>(handle));
    };
    dng_test::dng_file dng = patches_dng();
    const std::string bytes = dng.bytes();
    // 64 * 30 * 2 bytes past the data offset is 30 of the 48 rows at two bytes per sample, so the
    // failure falls inside the data.
    damaged_from = dng.data_offset() + 64 * 30 * 2;
    for (int flags : {0x140, int(RAW_UNPROCESSED)}) {
        dng_test::memory_file file(bytes);
        FIBITMAP* dib = nullptr;
        const std::string messages = stderr_of([&] { dib = kv::raw_loader::load(&io, file.handle(), flags); });
        EXPECT_EQ(dib, nullptr) << flags;
        // Frees the bitmap if the load returned one after all, so the failed EXPECT does not leak
        // it.
        if (dib) FreeImage_Unload(dib);
        EXPECT_EQ(messages, raw_message("LibRaw : failed to unpack data")) << flags;
    }
}

TEST(RawLoader, ValidationKnowsTheSignaturesAndAsksLibRawOtherwise) {
    const std::string signatures[] = {
        std::string("\x49\x49\x2A\x00\x10\x00\x00\x00\x43\x52\x02\x00", 12),
        std::string("\x49\x49\x1A\x00\x00\x00\x48\x45\x41\x50\x43\x43\x44\x52\x02\x00", 16),
        std::string("\x00\x4D\x52\x4D\x00", 5),
        std::string("\x49\x49\x52\x53\x08\x00\x00\x00", 8),
        std::string("\x49\x49\x52\x4F\x08\x00\x00\x00", 8),
        std::string("\x4D\x4D\x4F\x52\x00\x00\x00\x08", 8),
        std::string("FUJIFILMCCD-RAW "),
        std::string("\x49\x49\x55\x00\x18\x00\x00\x00\x88\xE7\x74\xD8\xF8\x25\x1D\x4D\x94\x7A\x6E\x77\x82\x2B\x5D\x6A",
                    24),
        std::string("\x49\x49\x55\x00\x08\x00\x00\x00\x22\x00\x01\x00\x07\x00\x04\x00\x00\x00", 18),
        std::string("FOVb"),
    };
    auto validate = [](const std::string& bytes) {
        dng_test::memory_file file(bytes);
        return kv::raw_loader::validate(kv::raw_loader::memory_io(), file.handle());
    };
    for (const std::string& signature : signatures) {
        // Padded to 32 bytes; the next checks show that fewer bytes never validate.
        std::string head = signature;
        head.resize(32, '\0');
        EXPECT_TRUE(validate(head)) << signature;
        // One byte off: nothing LibRaw can open.
        std::string off = head;
        // Flipping bit 0x40 of the signature's last byte breaks the match.
        off[signature.size() - 1] ^= 0x40;
        EXPECT_FALSE(validate(off)) << signature;
        // Fewer than 32 bytes are no signature.
        EXPECT_FALSE(validate(signature + std::string(31 - signature.size(), '\0'))) << signature;
    }
    // The DNG matches no signature; LibRaw opens it. Validation is silent.
    const std::string dng = patches_dng().bytes();
    // Validation falls back to LibRaw for the DNG and prints nothing, whether it succeeds or fails
    // on the file cut to 100 bytes.
    EXPECT_EQ(stderr_of([&] { EXPECT_TRUE(validate(dng)); }), "");
    EXPECT_EQ(stderr_of([&] { EXPECT_FALSE(validate(dng.substr(0, 100))); }), "");
}

TEST(RawLoader, PluginRecord) {
    Plugin plugin;
    // Filling the record with 0xff makes any field InitRAW leaves unset non-null, so the null
    // checks below prove InitRAW clears them.
    std::memset(&plugin, 0xff, sizeof plugin);
    // Registers under identifier 40; the error captured below reports that identifier and no
    // format name.
    kv::InitRAW(&plugin, 40);
    EXPECT_STREQ(plugin.format_proc(), "RAW");
    EXPECT_STREQ(plugin.description_proc(), "RAW camera image");
    EXPECT_STREQ(plugin.extension_proc(),
                 "3fr,arw,bay,bmq,cap,cine,cr2,crw,cs1,dc2,dcr,drf,dsc,dng,erf,fff,ia,iiq,k25,kc2,kdc,mdc,mef,mos,mrw,"
                 "nef,nrw,orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwl,rwz,sr2,srf,srw,sti,x3f");
    EXPECT_EQ(plugin.regexpr_proc, nullptr);
    EXPECT_EQ(plugin.open_proc, nullptr);
    EXPECT_EQ(plugin.close_proc, nullptr);
    EXPECT_EQ(plugin.pagecount_proc, nullptr);
    EXPECT_EQ(plugin.pagecapability_proc, nullptr);
    EXPECT_EQ(plugin.save_proc, nullptr);
    EXPECT_STREQ(plugin.mime_proc(), "image/x-dcraw");
    // The plugin saves nothing, so it offers no bit depth or image type for export.
    for (int bpp : {1, 8, 16, 24, 32}) EXPECT_FALSE(plugin.supports_export_bpp_proc(bpp));
    for (FREE_IMAGE_TYPE type : {FIT_BITMAP, FIT_UINT16, FIT_RGB16})
        EXPECT_FALSE(plugin.supports_export_type_proc(type));
    EXPECT_TRUE(plugin.supports_icc_profiles_proc());
    EXPECT_TRUE(plugin.supports_no_pixels_proc());

    // Through the record, with its format identifier in the messages.
    const std::string dng = patches_dng().bytes();
    {
        dng_test::memory_file file(dng);
        EXPECT_TRUE(plugin.validate_proc(kv::raw_loader::memory_io(), file.handle()));
    }
    {
        dng_test::memory_file file(dng);
        // Page 0, the loader's flags, and null for the plugin data.
        FIBITMAP* dib = plugin.load_proc(kv::raw_loader::memory_io(), file.handle(), 0, 0x140, nullptr);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(FreeImage_GetImageType(dib), FIT_RGB16);
        FreeImage_Unload(dib);
    }
    const std::string messages = stderr_of([] { EXPECT_FALSE(load("nothing", 0)); });
    // Restores the real identifier so later tests see the messages that raw_message expects.
    kv::InitRAW(&plugin, FIF_RAW);
    EXPECT_EQ(
        messages,
        "\nFreeImage Error (fif=40, format=Unknown Format): 'LibRaw : failed to open input stream (unknown format)'\n");
}

}  // namespace

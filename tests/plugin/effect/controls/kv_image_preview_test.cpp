// The preview image view with a tag type as its template parameter: pixel
// formats, row order, the checks on incoming images, the host's monitor
// conversion, the first image's zoom, fitting and the row workers.
#include "controls/kv_image_preview.h"
#include "controls_fixtures.h"
#include "kv1_test_support.h"
#include "macos_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace VSTGUI;

namespace {

// An empty type that serves only as the template argument.
struct preview_tag {};
using Preview = kv1::CKVImagePreview<preview_tag>;

// A host whose working colour profile "converts" by inverting the red bytes
// of 8-bit images, and counts its calls.
class ProfileHost : public kv1_test::recording_host {
public:
    using recording_host::recording_host;
    // With the content flag on, reporting a working profile is what leads the preview to call the
    // conversion below. MonitorConversionFollowsTheContentFlag counts those calls.
    bool has_working_color_profile() override { return true; }
    bool convert_to_monitor_color_profile(kv1::image& picture) override {
        ++conversions;
        // Only 8-bit images are altered. Byte 1 of each a, r, g, b pixel is red, and XOR with 0xFF
        // maps red 10 to 245.
        if (picture.format == 0)
            for (uint64_t i = 0; i < picture.width * picture.height; ++i) picture.data[i * 4 + 1] ^= 0xFF;
        return true;
    }
    // The tests read this count to see whether a conversion happened.
    int conversions = 0;
};

// An image that owns a buffer of its own, filled row by row.
struct TestImage {
    // Rows are width times bytes per pixel plus the padding. For example, TestImage(3, 2, 1, 10)
    // with 8-byte pixels has 34-byte rows in a 68-byte buffer.
    TestImage(uint64_t w, uint64_t h, uint32_t format, uint64_t padding = 0) {
        const uint64_t bpp = kv1::preview_detail::bytesPerPixel(format);
        buffer.assign(size_t((w * bpp + padding) * h), 0);
        picture.data = buffer.data();
        picture.width = w;
        picture.height = h;
        picture.row_bytes = w * bpp + padding;
        picture.format = format;
    }
    template <class T>
    void set(uint64_t x, uint64_t y, T a, T r, T g, T b) {
        T px[4] = {a, r, g, b};
        std::memcpy(picture.data + y * picture.row_bytes + x * sizeof(px), px, sizeof(px));
    }
    std::vector<uint8_t> buffer;
    kv1::image picture;
};

struct PreviewFixture : ::testing::Test {
    PreviewFixture() {
        // The component exists first so the host can hold a weak pointer to it. The component is
        // then initialized with the host before the preview is built on it.
        component = std::make_shared<kv1_test::stub_component>();
        host = std::make_shared<ProfileHost>(std::weak_ptr<kv1::icomponent_v1>(component));
        component->initialize(host);
        preview = new Preview(CRect(0, 0, 64, 64), component);
        frame->addView(preview);
    }
    // terminate runs here, before the members are destroyed.
    ~PreviewFixture() override { component->terminate(); }

    // The bitmap pixel (x, y) after an idle call.
    CColor shown(int x, int y) { return kit_test::pixelAt(preview->getBackground(), x, y); }

    std::shared_ptr<kv1_test::stub_component> component;
    std::shared_ptr<ProfileHost> host;
    kit_test::OffscreenFrame frame{CRect(0, 0, 64, 64)};
    Preview* preview;
};

TEST_F(PreviewFixture, EveryFormatBecomesBytes) {
    preview->setContentFlag(false);  // no monitor conversion here
    struct Case {
        uint32_t format;
        double value;
        uint8_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 0},     {0, 200, 200},   {0, 255, 255},   {1, 65535, 255}, {1, 32768, 128},
        {1, 255, 0},   {2, 32768, 255}, {2, 16384, 127}, {2, 65535, 255},  // above the host's range: clamped
        {3, 1.0, 255}, {3, 0.5, 127},   {3, -0.5, 0},    {3, 2.0, 255},   {3, nan, 0},
    };
    for (const Case& c : cases) {
        TestImage img(2, 1, c.format);
        const auto put = [&](uint64_t x, double v) {
            // Green and blue are filled but only red is checked. The source alpha is 0 in every
            // format, yet the result must come out 255.
            if (c.format == 0) img.set<uint8_t>(x, 0, 0, uint8_t(v), 7, 9);
            if (c.format == 1 || c.format == 2) img.set<uint16_t>(x, 0, 0, uint16_t(v), 0, 0);
            if (c.format == 3) img.set<float>(x, 0, 0, float(v), 0, 0);
        };
        put(0, c.value);
        put(1, 0);
        preview->set_image(img.picture);
        // set_image only takes the image; the bitmap that shown reads is replaced in idle.
        preview->idle();
        const CColor px = shown(0, 0);
        EXPECT_EQ(px.red, c.expected) << "format " << c.format << " value " << c.value;
        EXPECT_EQ(px.alpha, 255) << "the source alpha is ignored";
    }
}

TEST_F(PreviewFixture, BottomUpRowsAreShownUpright) {
    preview->setContentFlag(false);
    // row_order 0 is read top-down and 1 bottom-up.
    for (const uint32_t order : {0u, 1u}) {
        TestImage img(1, 3, 0);
        img.picture.row_order = order;
        for (uint64_t y = 0; y < 3; ++y) img.set<uint8_t>(0, y, 255, uint8_t(10 + 100 * y), 0, 0);
        preview->set_image(img.picture);
        preview->idle();
        // Memory rows 10, 110, 210; bottom-up puts the first at the bottom.
        EXPECT_EQ(shown(0, 0).red, order ? 210 : 10);
        EXPECT_EQ(shown(0, 2).red, order ? 10 : 210);
    }
}

// A valid 4 x 2 image comes first. Its content rectangle and bitmap are the baseline that every
// rejected image must leave untouched.
TEST_F(PreviewFixture, ImagesThatCannotBeReadAreIgnored) {
    TestImage good(4, 2, 0);
    preview->set_image(good.picture);
    preview->idle();
    ASSERT_EQ(preview->getContentRect(), CRect(0, 0, 4, 2));
    CBitmap* before = preview->getBackground();

    struct Case {
        const char* name;
        std::function<void(kv1::image&)> spoil;
    };
    const Case cases[] = {
        {"format 4", [](kv1::image& i) { i.format = 4; }},
        {"no format", [](kv1::image& i) { i.format = 0xFFFFFFFFu; }},
        {"null pixels", [](kv1::image& i) { i.data = nullptr; }},
        {"zero width", [](kv1::image& i) { i.width = 0; }},
        {"zero height", [](kv1::image& i) { i.height = 0; }},
        {"short rows", [](kv1::image& i) { i.row_bytes = i.width * 4 - 1; }},
        {"size beyond 64 bits",
         [](kv1::image& i) {
             // The size comes to 2^40 * 2^30 * 4 = 2^72 bytes, which cannot be held in 64 bits.
             i.width = uint64_t(1) << 40;
             i.height = uint64_t(1) << 30;
             i.row_bytes = i.width * 4;
         }},
        {"row beyond 64 bits",
         [](kv1::image& i) {
             // Four bytes per pixel at 2^62 pixels come to 2^64, which wraps to zero in 64 bits.
             i.width = uint64_t(1) << 62;
             i.row_bytes = ~uint64_t(0);
         }},
    };
    for (const Case& c : cases) {
        TestImage img(8, 8, 0);
        c.spoil(img.picture);
        preview->set_image(img.picture);
        // needs_update stays false, so the rejected image leaves nothing for idle to process.
        EXPECT_FALSE(preview->needs_update) << c.name;
        EXPECT_EQ(preview->getContentRect(), CRect(0, 0, 4, 2)) << c.name;
        img.picture.data = nullptr;  // the buffer is the test's
    }
    // One idle after all the rejections must keep the very same bitmap pointer.
    preview->idle();
    EXPECT_EQ(preview->getBackground(), before);
}

TEST_F(PreviewFixture, PaddedRowsAreCopiedCompactly) {
    preview->setContentFlag(false);
    // With padding 10 and 8-byte pixels, the source rows are 34 bytes. The preview's own copy
    // packs them into 24-byte rows, and its data pointer shows that set_image copied the pixels.
    TestImage img(3, 2, 1, 10);
    img.set<uint16_t>(2, 1, 0, 0, 65535, 0);
    preview->set_image(img.picture);
    EXPECT_EQ(preview->image.row_bytes, 24u);
    EXPECT_NE(preview->image.data, img.picture.data);
    preview->idle();
    // Green 65535 divided by 256 gives 255.
    EXPECT_EQ(shown(2, 1), CColor(0, 255, 0, 255));
    EXPECT_EQ(shown(1, 1), CColor(0, 0, 0, 255));
}

// The content flag starts on, so the first image is converted once and red 10 shows as 245.
// Turning the flag off marks the view dirty, and the next image is shown with its red unconverted
// while the count stays at 1.
TEST_F(PreviewFixture, MonitorConversionFollowsTheContentFlag) {
    TestImage img(2, 2, 0);
    img.set<uint8_t>(0, 0, 255, 10, 20, 30);
    preview->set_image(img.picture);
    preview->idle();
    EXPECT_EQ(host->conversions, 1);
    EXPECT_EQ(shown(0, 0), CColor(245, 20, 30, 255));

    preview->setDirty(false);
    preview->setContentFlag(false);
    EXPECT_TRUE(preview->isDirty());
    preview->set_image(img.picture);
    preview->idle();
    EXPECT_EQ(host->conversions, 1);
    EXPECT_EQ(shown(0, 0), CColor(10, 20, 30, 255));
}

// An image is dropped in three situations: the view is hidden, the view has alpha 0, or the
// preview was given an empty weak pointer and so has no component. In each case the bitmap is not
// replaced; the orphan preview never gets one at all.
TEST_F(PreviewFixture, DeadComponentOrHiddenViewDropsTheWaitingImage) {
    TestImage img(2, 2, 0);
    preview->set_image(img.picture);
    preview->idle();
    CBitmap* first = preview->getBackground();
    ASSERT_NE(first, nullptr);

    preview->setVisible(false);
    preview->set_image(img.picture);
    preview->idle();
    EXPECT_FALSE(preview->needs_update);
    EXPECT_EQ(preview->getBackground(), first);

    preview->setVisible(true);
    preview->setAlphaValue(0.f);
    preview->set_image(img.picture);
    preview->idle();
    EXPECT_EQ(preview->getBackground(), first);

    preview->setAlphaValue(1.f);
    // owned adopts the reference from new, and addView takes over the view, hence the extra
    // remember.
    auto orphan = owned(new Preview(CRect(0, 0, 8, 8), std::weak_ptr<kv1::icomponent_v1>()));
    frame->addView(orphan);
    orphan->remember();  // the frame holds its own
    orphan->set_image(img.picture);
    orphan->idle();
    EXPECT_EQ(orphan->getBackground(), nullptr);
    EXPECT_FALSE(orphan->needs_update);
}

// A 1920 x 1080 image fitted to 530 x 900 scales by 530 / 1920. That makes it about 298 high,
// centred with its top near 301. The checks look 2 points inside each edge for the image colour
// and 2 points outside for transparency.
TEST_F(PreviewFixture, FitsTheViewCentred) {
    preview->setContentFlag(false);
    TestImage img(1920, 1080, 0);
    for (uint64_t y = 0; y < 1080; ++y)
        for (uint64_t x = 0; x < 1920; ++x) img.set<uint8_t>(x, y, 255, 200, 100, 50);
    preview->set_image(img.picture);
    preview->idle();
    preview->setViewSize(CRect(0, 0, 530, 900));
    CBitmap* b = preview->getBackground();
    EXPECT_NEAR(b->getWidth(), 530, 1e-9);
    EXPECT_NEAR(b->getHeight(), 1080 * 530.0 / 1920, 1e-9);  // about 298
    auto drawn = renderView(preview);
    const double top = 450 - 1080 * 530.0 / 1920 / 2;  // about 301
    EXPECT_EQ(kit_test::pixelAt(drawn, 265, 450), CColor(200, 100, 50, 255));
    EXPECT_EQ(kit_test::pixelAt(drawn, 265, int(top) + 2), CColor(200, 100, 50, 255));
    EXPECT_EQ(kit_test::pixelAt(drawn, 265, int(top) - 2).alpha, 0);
    // 899 - top mirrors the top edge onto the bottom edge, near 598.
    EXPECT_EQ(kit_test::pixelAt(drawn, 265, 899 - int(top) + 2).alpha, 0);
}

// The float values run beyond 0..1, the width is odd, the rows are padded and the order is
// bottom-up. Every path of the conversion is exercised, first on one worker and then on all of
// them. The fixed seed makes the image the same on every run.
TEST_F(PreviewFixture, OneWorkerAndAllWorkersGiveTheSamePixels) {
    preview->setContentFlag(false);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    TestImage img(97, 61, 3, 16);
    for (uint64_t y = 0; y < 61; ++y)
        for (uint64_t x = 0; x < 97; ++x) img.set<float>(x, y, 1.f, unit(random), unit(random), unit(random));
    img.picture.row_order = 1;
    std::vector<std::vector<CColor>> results;
    for (const bool serial : {true, false}) {
        platform::macos::set_parallel_for_serial(serial);
        preview->set_image(img.picture);
        preview->idle();
        std::vector<CColor> pixels;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 97; ++x) pixels.push_back(shown(x, y));
        results.push_back(pixels);
    }
    // Resetting to all workers keeps this setting from leaking into later tests.
    platform::macos::set_parallel_for_serial(false);
    EXPECT_TRUE(results[0] == results[1]);
}

// Every pixel of a row, at every position a row of that width has (the rows
// are converted several pixels at a time, the rest one by one), in every
// format and destination layout, against the conversion rules per channel:
// 8 bits as they are; 16 bits divided by 256; the host's 0..32768 times
// 255 / 32768; floats times 255 in float, below 0 and NaN 0; every result
// cut to 255 and truncated; alpha 255.
TEST(PreviewConversion, EveryPixelOfARowFollowsTheRulesInEveryLayout) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The specials cover the edges of the rules: 1 / 255 and 254.5 / 255 sit near rounding
    // boundaries, 1e30 is far above the cut, and -0 and NaN must both become 0.
    const float specials[] = {0.f, 1.f, 0.5f, -0.25f, 1.5f, nan, 1.f / 255.f, 254.5f / 255.f, 1e30f, -0.f};
    // These sit around the 256 and 32768 boundaries and at the 16-bit maximum.
    const uint16_t words[] = {0, 255, 256, 32767, 32768, 32769, 65535, 16384, 129, 383};
    const auto rule = [](uint32_t format, double v) -> int {
        double x = 0;
        switch (format) {
            case 0:
                return int(v);
            case 1:
                x = v / 256;
                break;
            case 2:
                x = v * 255 / 32768;
                break;  // exact in float for every 16-bit v
            case 3:
                x = double(float(v) * 255.f);
                // The float product is taken first. The test !(x > 0) then sends negatives, -0 and
                // NaN to 0 in one step.
                if (!(x > 0)) return 0;
                break;
        }
        // Values are cut at 255 before truncation. For example, format 2 at 65535 gives 510, and
        // the result is 255.
        return x >= 255 ? 255 : int(x);
    };
    const PixelFormat layouts[] = {PixelFormat::kARGB, PixelFormat::kRGBA, PixelFormat::kABGR, PixelFormat::kBGRA};
    // Row l gives the byte index of a, r, g and b in layout l. For example, in kRGBA alpha lies at
    // 3 and red at 0.
    const int order[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {0, 3, 2, 1}, {3, 2, 1, 0}};  // a, r, g, b byte offsets
    std::mt19937 random(11);
    for (uint32_t format = 0; format <= 3; ++format)
        for (uint64_t width = 1; width <= 11; ++width) {
            TestImage img(width, 2, format);
            std::vector<double> values;  // red, green, blue per pixel and row
            for (uint64_t y = 0; y < 2; ++y)
                for (uint64_t x = 0; x < width; ++x) {
                    double v[3];
                    for (double& c : v) {
                        const size_t pick = random() % 10;
                        if (format == 0)
                            c = double(random() % 256);
                        else if (format == 3)
                            c = random() % 2 ? specials[pick]
                                             : std::uniform_real_distribution<double>(-0.2, 1.2)(random);
                        else
                            c = random() % 2 ? words[pick] : double(random() % 65536);
                        // Passing the value through float makes the rule see exactly the value
                        // that is stored.
                        if (format == 3) c = double(float(c));
                        values.push_back(c);
                    }
                    // The source alphas of 3, 0.25 and 7 are not opaque, so the forced alpha of
                    // 255 is actually tested.
                    if (format == 0)
                        img.set<uint8_t>(x, y, 3, uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]));
                    else if (format == 3)
                        img.set<float>(x, y, 0.25f, float(v[0]), float(v[1]), float(v[2]));
                    else
                        img.set<uint16_t>(x, y, 7, uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]));
                }
            for (int l = 0; l < 4; ++l) {
                // The destination stride is width * 4 + 4, so two rows need width * 8 + 8 bytes.
                // Filling with 0xAB lets the test see any write that lands in a gap.
                std::vector<uint8_t> out(size_t(width) * 4 * 2 + 8, 0xAB);
                kv1::preview_detail::convertImage(img.picture, out.data(), uint32_t(width * 4 + 4), layouts[l]);
                for (uint64_t y = 0; y < 2; ++y)
                    for (uint64_t x = 0; x < width; ++x) {
                        const uint8_t* d = out.data() + y * (width * 4 + 4) + x * 4;
                        SCOPED_TRACE(::testing::Message() << "format " << format << " width " << width << " layout "
                                                          << l << " pixel " << x << "," << y);
                        const double* v = &values[size_t((y * width + x) * 3)];
                        EXPECT_EQ(d[order[l][0]], 255);
                        for (int c = 0; c < 3; ++c)
                            EXPECT_EQ(int(d[order[l][c + 1]]), rule(format, v[c])) << "value " << v[c];
                    }
                // The gap after each row is left alone.
                EXPECT_EQ(out[size_t(width) * 4], 0xAB);
            }
        }
}

TEST(PreviewInScrollView, FirstImageSetsTheZoomLaterOnesKeepIt) {
    auto component = std::make_shared<kv1_test::stub_component>();
    kit_test::OffscreenFrame frame(CRect(0, 0, 530, 400));
    // The fixture's scroll view is given the same size as the frame and the preview.
    auto* scroll = new kv1::CKVScrollView(CRect(0, 0, 530, 400), CRect(0, 0, 530, 400), 0x43, 16);
    auto* preview = new Preview(CRect(0, 0, 530, 400), component);
    scroll->addView(preview);
    frame->addView(scroll);
    TestImage big(1920, 1080, 0);
    preview->set_image(big.picture);
    // set_image alone, without idle, sets the zoom. The fit takes the smaller ratio: 530 / 1920 ≈
    // 0.276 against 400 / 1080 ≈ 0.370. With the 0.91 factor the zoom is about 0.251.
    EXPECT_NEAR(scroll->zoom, 0.91 * 530.0 / 1920.0, 1e-12);
    // The content now has the zoomed size, centred.
    EXPECT_NEAR(preview->getWidth(), 1920 * scroll->zoom, 1e-9);
    const double zoom = scroll->zoom;
    TestImage small(100, 300, 0);
    preview->set_image(small.picture);
    // The second image keeps that zoom, while the content rectangle takes the new 100 x 300 size.
    EXPECT_EQ(scroll->zoom, zoom);
    EXPECT_EQ(preview->getContentRect(), CRect(0, 0, 100, 300));
}

}  // namespace

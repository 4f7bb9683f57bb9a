// What opening a photograph costs the window, in counts rather than times:
// the full-size copies it makes after the decode, and the display tables it
// builds. And the display table itself: built in one pass, it holds what
// the neutral table converted in place held.
#include "main_window_fixture.h"

#include "display_table.h"
#include "test_support.h"

#include "kv/icc_apply.h"
#include "kv/icc_handles.h"
#include "kv/icc_profile.h"
#include "kv/image_copies.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QImage>

#include <cstring>

namespace {

using opening = main_window_fixture;

constexpr int photo_w = 1200, photo_h = 800;

QImage gradient(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return image;
}

kv::image_unified<kv::image_freeimage> with_profile(const QImage& image, cmsHPROFILE profile) {
    kv::image_unified<kv::image_freeimage> photo(image);
    photo.image.set_icc_profile(profile);
    return photo;
}

TEST_F(opening, a_photograph_costs_at_most_one_full_size_copy_after_the_decode) {
    kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
    const auto photo = with_profile(gradient(photo_w, photo_h, QImage::Format_ARGB32), srgb.get());
    {
        // Pixels handed over: the area's own copy is the one.
        kv::image_copy_counter copies(int64_t(photo_w) * photo_h);
        window->image_area->load_image(photo);
        settle();
        EXPECT_LE(copies.count(), 1);
    }
    kv::widget_image_area& area = *window->image_area;
    // The original shows the loaded pixels themselves; the view and the
    // navigator hold images of their own sizes only.
    EXPECT_EQ(area.original_image.image.constBits(), area.loaded_image.image.data_row(0));
    EXPECT_EQ(area.display_image.image.size(), area.view->size());
    EXPECT_LT(int64_t(area.navigator_image.image.width()) * area.navigator_image.image.height(),
              int64_t(photo_w) * photo_h);

    // From a file: beyond what the library's own load of the file copies,
    // at most one (a 24-bit picture becomes 32-bit).
    test_support::temp_dir dir;
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        const QString path = dir.file(QStringLiteral("photo%1.png").arg(int(format)));
        ASSERT_TRUE(gradient(photo_w, photo_h, format).save(path, "PNG", 100));
        int64_t library = 0, window_open = 0;
        {
            kv::image_copy_counter copies(int64_t(photo_w) * photo_h);
            kv::image_unified<kv::image_freeimage> alone;
            test_support::capture_stdout([&] { ASSERT_TRUE(alone.load(path, false, false, true)); });
            library = copies.count();
        }
        {
            kv::image_copy_counter copies(int64_t(photo_w) * photo_h);
            test_support::capture_stdout([&] {
                window->image_area->load_image(path);
                settle();
            });
            window_open = copies.count();
        }
        ASSERT_EQ(area.loaded_image.image.width(), photo_w);
        EXPECT_LE(window_open - library, 1) << "library " << library << ", window " << window_open;
        EXPECT_EQ(area.original_image.image.constBits(), area.loaded_image.image.data_row(0));
    }
}

TEST_F(opening, the_display_table_is_built_only_when_its_profile_changes) {
    kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
    kv::cms_profile_ptr adobe(kv::load_adobe_rgb_profile());
    ASSERT_TRUE(adobe);
    struct step {
        const char* what;
        cmsHPROFILE profile;  // null: none
        int new_tables;
    };
    const step steps[] = {
        {"sRGB", srgb.get(), 1},          {"another picture in sRGB", srgb.get(), 0},
        {"Adobe RGB", adobe.get(), 1},    {"Adobe RGB again", adobe.get(), 0},
        {"sRGB again", srgb.get(), 1},    {"no profile", nullptr, 1},
        {"no profile again", nullptr, 0},
    };
    int shade = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = window->display_table_builds;
        const QImage picture = flat_image(64, 48, QColor(100 + 10 * shade++, 150, 200));
        test_support::capture_stderr([&] {
            window->image_area->load_image(with_profile(picture, s.profile));
            settle();
        });
        EXPECT_EQ(window->display_table_builds - before, s.new_tables);
        // Whatever was kept, the view shows the colour as the profile makes it.
        kv::cms_transform_ptr to_display(
            s.profile ? cmsCreateTransform(s.profile, TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, 0)
                      : nullptr);
        uint32_t colour = picture.pixel(0, 0);
        if (to_display) cmsDoTransform(to_display.get(), &colour, &colour, 1);
        EXPECT_EQ(view_pixel(viewport_position_of(QPointF(32, 24))) & 0xFFFFFFu, colour & 0xFFFFFFu);
    }
}

TEST(display_table, one_pass_holds_the_neutral_table_converted_in_place) {
    kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
    kv::cms_profile_ptr adobe(kv::load_adobe_rgb_profile());
    ASSERT_TRUE(adobe);
    kv::cms_transform_ptr transform(
        cmsCreateTransform(adobe.get(), TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    display_table in_place(4096, 4097, false), one_pass(4096, 4097, false);
    fill_neutral_table(in_place);
    EXPECT_TRUE(table_is_neutral(in_place));
    kv::apply_icc_profile(in_place, transform.get());
    fill_transformed_table(one_pass, transform.get());
    // The spare row too.
    const std::size_t bytes = std::size_t(4096) * 4097 * 4;
    EXPECT_EQ(std::memcmp(in_place.image.data(), one_pass.image.data(), bytes), 0);
    EXPECT_FALSE(table_is_neutral(one_pass));

    // One colour off is enough to keep the table in the passes.
    fill_neutral_table(one_pass);
    reinterpret_cast<uint32_t*>(one_pass.image.data())[0xFFFFFE] ^= 0x000100u;
    EXPECT_FALSE(table_is_neutral(one_pass));
}

}  // namespace

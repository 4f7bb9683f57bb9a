// Sheets a person looks at: the editor at the two usual sizes, in English
// and German, empty, with the 3-way points and one selected, and with a pick
// armed over a test image.
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace VSTGUI;
using editor_test::editor;

// A test image: hue ramp left to right, dark to light top to bottom.
void fill_test_image(kv1::image& picture, std::vector<uint8_t>& pixels, int w, int h)
{
    pixels.assign(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            const double t = double(x) / w, v = 0.25 + 0.75 * double(y) / h;
            p[0] = 255;
            p[1] = uint8_t(255 * v * (0.5 + 0.5 * std::cos(6.283 * t)));
            p[2] = uint8_t(255 * v * (0.5 + 0.5 * std::cos(6.283 * (t - 0.33))));
            p[3] = uint8_t(255 * v * (0.5 + 0.5 * std::cos(6.283 * (t - 0.67))));
        }
    picture.data = pixels.data();
    picture.width = uint64_t(w);
    picture.height = uint64_t(h);
    picture.row_bytes = uint64_t(w) * 4;
    picture.format = 0;
    picture.row_order = 0;
    picture.owns_data = false;
}

TEST(EditorScreens, Sheets)
{
    const struct {
        int sw, sh;
        const char* size;
    } sizes[] = {{1280, 720, "1152x528"}, {1920, 1080, "1728x923"}};
    for (const auto& s : sizes)
        for (uint32_t language : {0u, 1u}) {
            const std::string suffix = std::string(s.size) + (language ? "_de" : "_en");
            editor e(s.sw, s.sh, language);
            ASSERT_TRUE(e.frame());
            kv1::image picture;
            std::vector<uint8_t> pixels;
            fill_test_image(picture, pixels, 640, 360);
            e.ui->set_preview_image(picture);
            e.ui->idle();
            EXPECT_TRUE(editor_test::write_screen(e, "editor_empty_" + suffix));

            e.ui->valueChanged([&] {
                kv1::CKVButton* b = nullptr;
                for (uint32_t i = 0; i < e.ui->point_panel->getNbViews(); ++i)
                    if (auto* k = dynamic_cast<kv1::CKVButton*>(e.ui->point_panel->getView(i));
                        k && k->getTag() == kv1::action_tag::three_way)
                        b = k;
                b->setValue(1.f);
                return b;
            }());
            e.select(1);
            e.ui->idle();
            EXPECT_TRUE(editor_test::write_screen(e, "editor_three_way_" + suffix));

            e.ui->pipette_button[1]->setValue(1.f);
            e.ui->valueChanged(e.ui->pipette_button[1]);
            const CPoint over = e.centre(e.ui->preview);
            e.ui->preview_scroll->setMagnifierPosition(over);
            e.ui->idle();
            EXPECT_TRUE(editor_test::write_screen(e, "editor_pick_" + suffix));
        }
}

}  // namespace

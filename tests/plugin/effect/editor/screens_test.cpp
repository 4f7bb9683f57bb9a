// Sheets a person looks at: the editor at the two usual sizes, in English
// and German, empty, with the 3-way points and one selected, and with a pick
// armed over a test image.
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace VSTGUI;
using editor_test::editor;

TEST(EditorScreens, Sheets) {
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
            editor_test::fill_test_image(picture, pixels, 640, 360);
            e.ui->set_preview_image(picture);
            e.ui->idle();
            EXPECT_TRUE(editor_test::write_screen(e, "editor_empty_" + suffix));

            CControl* three_way = editor_test::tool_button(e, kv1::action_tag::three_way);
            three_way->setValue(1.f);
            e.ui->valueChanged(three_way);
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

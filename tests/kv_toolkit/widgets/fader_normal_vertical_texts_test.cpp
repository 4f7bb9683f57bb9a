// The vertical fader between two labels: its size by the texts, and the
// fader's place in the stack.
#include "kv/widgets/fader_normal_vertical_texts.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The fader is 22 x 230, and each non-empty text adds a 20-pixel label. For example, "+" and "-"
// give 20 + 230 + 20 = 270, with the fader at y 20 and the bottom label at y 250. An empty text
// leaves that label null and takes no space.
TEST(fader_normal_vertical_texts, size_and_stack_by_texts) {
    struct row {
        const char* top;
        const char* bottom;
        int height;
        int fader_y;
    };
    for (const row& r : {row{"", "", 230, 0}, row{"+", "-", 270, 20}, row{"+", "", 250, 20}, row{"", "-", 250, 0}}) {
        SCOPED_TRACE(testing::Message() << '"' << r.top << "\" \"" << r.bottom << '"');
        // The range is 0..100 with a start of 50, so the value check expects 50.
        kv::fader_normal_vertical_texts w(0, 100, 50, false, true, r.top, r.bottom);
        w.show();
        EXPECT_EQ(w.size(), QSize(22, r.height));
        EXPECT_EQ(w.vertical_fader->parentWidget(), &w);
        EXPECT_EQ(w.vertical_fader->geometry(), QRect(0, r.fader_y, 22, 230));
        EXPECT_EQ(w.vertical_fader->value(), 50);
        EXPECT_EQ(w.top_label != nullptr, *r.top != 0);
        EXPECT_EQ(w.bottom_label != nullptr, *r.bottom != 0);
        if (w.top_label) {
            EXPECT_EQ(w.top_label->geometry(), QRect(0, 0, 22, 20));
            EXPECT_EQ(w.top_label->alignment(), Qt::AlignCenter);
        }
        if (w.bottom_label) {
            EXPECT_EQ(w.bottom_label->geometry(), QRect(0, r.fader_y + 230, 22, 20));
            EXPECT_EQ(w.bottom_label->text(), r.bottom);
        }
    }
}

}  // namespace

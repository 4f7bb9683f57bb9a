// The image pipeline of the main window: what the view, the navigator and
// the histogram show of a loaded image, and when they are rendered again.
#include "main_window_fixture.h"

#include "kv/widgets/graphics_view.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

namespace {

using pipeline = main_window_fixture;

TEST_F(pipeline, a_loaded_image_shows_in_the_view) {
    load(flat_image(400, 300, QColor(200, 60, 30)));
    const QPoint centre = viewport_position_of(QPointF(200, 150));
    EXPECT_EQ(view_pixel(centre), qRgb(200, 60, 30));
}

}  // namespace

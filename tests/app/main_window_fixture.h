#pragma once
// A shown main window on the offscreen screen, and small images for it.

#include "main_window.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class main_window_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets queued events, short timers and paints run (a fixed settle: for
    // what must not happen, or before reading a state nothing waits for).
    static void settle();
    // Runs events until pred holds; false when it never did.
    static bool settle_until(const std::function<bool()>& pred);

    // Loads the image as pixels (no file, no profile).
    void load(const QImage& image);
    // The window's view image at the viewport position.
    QRgb view_pixel(const QPoint& pos) const;
    // The viewport position that shows the image pixel.
    QPoint viewport_position_of(const QPointF& image_pos) const;
    // How many times the look was composed while fn ran.
    static int compositions_during(const std::function<void()>& fn);

    std::unique_ptr<MainWindow> window;
};

QImage flat_image(int width, int height, const QColor& colour);

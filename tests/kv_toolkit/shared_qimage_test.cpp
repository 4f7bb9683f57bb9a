/*
 * Checks the pixel byte layout against QImage, then the shared image wrapper: new images start
 * zeroed, rectangle fills are inclusive and clipped, copies share one buffer, conversion yields a
 * separate image, and a PNG file round-trips. The last test routes out-of-memory messages from two
 * threads into a temporary global handler.
 */
#include "kv/out_of_memory.h"
#include "kv/pixel.h"
#include "kv/shared_qimage.h"

#include "test_support.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

TEST(PixelTypes, ArgbMemoryOrderMatchesQImage) {
    // The packed value lies in memory as blue, green, red, alpha, so 0xFF102030 appears as the
    // bytes 30, 20, 10, FF.
    const kv::pixel_argb p(0xFF102030u);
    unsigned char bytes[4];
    std::memcpy(bytes, &p, 4);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(p.a(), 0xFF);
    EXPECT_EQ(p.r(), 0x10);

    kv::pixel<4, unsigned char> q{{0x30, 0x20, 0x10, 0xFF}};
    EXPECT_EQ(std::memcmp(&q, &p, 4), 0);
    QImage img(1, 1, QImage::Format_ARGB32);
    std::memcpy(img.scanLine(0), &q, 4);
    EXPECT_EQ(img.pixel(0, 0), 0xFF102030u);
}

TEST(SharedQImage, NewImageIsZeroEverywhere) {
    kv::shared_qimage img(QSize(5, 4), QImage::Format_ARGB32);
    ASSERT_EQ(img.width(), 5);
    ASSERT_EQ(img.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(img.image().pixel(x, y), 0u) << x << "," << y;
}

TEST(SharedQImage, FillRectIsInclusiveAndClipped) {
    kv::shared_qimage img(QSize(4, 3), QImage::Format_ARGB32);
    // A QRect built from two points includes both corners, so (2,1)–(10,10) is clipped to columns
    // 2–3 and rows 1–2 of the 4×3 image.
    img.fill_rect(QRect(QPoint(2, 1), QPoint(10, 10)), 0xFFABCDEFu);
    img.fill_rect(QRect(QPoint(-5, -5), QPoint(0, 0)), 0xFF000001u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t expected = (x >= 2 && y >= 1) ? 0xFFABCDEFu : (x == 0 && y == 0 ? 0xFF000001u : 0u);
            EXPECT_EQ(img.image().pixel(x, y), expected) << x << "," << y;
        }
}

TEST(SharedQImage, CopiesShareAndConvertedIsNew) {
    kv::shared_qimage a(QSize(2, 2), QImage::Format_ARGB32);
    // A copy shares the pixel buffer, so the fill made through b shows in a.
    kv::shared_qimage b = a;
    b.fill_rect(QRect(0, 0, 1, 1), 0xFF112233u);
    EXPECT_EQ(a.image().pixel(0, 0), 0xFF112233u);
    kv::shared_qimage c = a.converted(QImage::Format_RGB888);
    EXPECT_EQ(c.image().format(), QImage::Format_RGB888);
    kv::shared_qimage empty;
    EXPECT_EQ(empty.width(), 0);
}

TEST(SharedQImage, SaveAndLoadThroughPath) {
    test_support::temp_dir dir;
    kv::shared_qimage a(QSize(3, 2), QImage::Format_ARGB32);
    a.fill_rect(QRect(0, 0, 3, 2), 0xFF0080FFu);
    ASSERT_TRUE(a.save(dir.file("x.png"), "PNG", -1));
    kv::shared_qimage b(dir.file("x.png"));
    EXPECT_EQ(b.width(), 3);
    EXPECT_EQ(b.image().pixel(2, 1), 0xFF0080FFu);
}

TEST(OutOfMemory, HandlerInterceptsFromAnyThread) {
    std::atomic<int> calls{0};
    std::atomic<int> last_w{0};
    // The handler is process-wide and captures locals by reference, so it is removed again before
    // the test returns.
    kv::set_out_of_memory_handler([&](int w, int h) {
        calls++;
        last_w = w;
    });
    kv::show_out_of_memory_message(10, 20);
    QThread* t = QThread::create([] { kv::show_out_of_memory_message(30, 40); });
    t->start();
    // Waiting for the thread puts its call after the first one, so the last width seen is 30.
    t->wait();
    delete t;
    kv::set_out_of_memory_handler(nullptr);
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(last_w.load(), 30);
}

}  // namespace

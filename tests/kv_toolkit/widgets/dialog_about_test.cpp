// The about box: logo size, the library list and its order, centring.
#include "kv/widgets/dialog_about.h"

#include "kv/global_storage.h"
#include "kv/library_versions.h"
#include "kv/widgets/clickable_label.h"

#include "test_support.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

const QString header_style = "#logobg{ background-image:url(:/images/Head.png);}";

QStringList library_names(QWidget* list) {
    QStringList names;
    for (QLabel* l : list->findChildren<QLabel*>("library_name")) names << l->text();
    return names;
}

// The about box reads its logo once per process, on its first construction:
// every case stores the same logo before it builds a box, so that whichever
// case comes first, the box shows this one. The file stays for the process.
class dialog_about : public ::testing::Test {
protected:
    void SetUp() override {
        static const stored_logo logo;
        using strings = kv::global_storage<std::string, std::string>;
        strings::set("image_logo", logo.path);
        ASSERT_EQ(strings::get("image_logo", ""), logo.path);
    }

private:
    // A red logo twice as wide as high.
    struct stored_logo {
        stored_logo() {
            QImage image(300, 150, QImage::Format_ARGB32);
            image.fill(Qt::red);
            if (!image.save(QString::fromStdString(path))) ADD_FAILURE() << "cannot write " << path;
        }
        test_support::temp_dir dir;
        std::string path = dir.std_file("logo.png");
    };
};

}  // namespace

TEST_F(dialog_about, logo_size_keeps_the_aspect_within_the_header) {
    struct row {
        QSize image;
        int height;
        QSize expected;
    };
    const row rows[] = {
        {{348, 174}, 87, {174, 87}},
        {{200, 400}, 87, {43, 87}},  // truncated, not rounded
        {{0, 0}, 87, {0, 87}},       // no logo: zero width
        {{20000000, 1}, 87, {999999, 0}},
    };
    for (const row& r : rows) EXPECT_EQ(kv::dialog_about::logo_size(r.image, r.height), r.expected) << r.image.width();
}

TEST_F(dialog_about, logo_label_from_the_stored_logo) {
    // The stored logo, twice as wide as high, under a header of 97 less 10.
    kv::dialog_about about(nullptr, true, header_style, 97, 10);
    auto* label = about.findChild<QLabel*>("logo");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size(), QSize(174, 87));
    // The box is fixed at its hint, 1.2 times as wide.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    // The logo is painted scaled into the whole label.
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QImage shot = label->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(171, 84), QColor(Qt::red));
}

TEST_F(dialog_about, library_list_order_with_versions_and_one_list_per_click) {
    kv::dialog_about about(nullptr, true, header_style, 97, 10);
    about.default_3rdparty_libs(true, true);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    auto* link = about.findChild<kv::clickable_label*>("libraries");
    ASSERT_TRUE(link);
    QList<QStringList> seen;
    for (int click = 0; click < 2; ++click) {
        widget_test::answer_modal([&](QWidget* list) {
            seen << library_names(list);
            list->close();
        });
        QTest::mouseClick(link, Qt::LeftButton);
    }
    ASSERT_EQ(seen.size(), 2);
    const QStringList expected{"Qt " + QString(qVersion()), "Exiftool", "FreeImage " + kv::freeimage_version(),
                               "LibRaw " + kv::libraw_version(), "Little CMS " + kv::lcms_version()};
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[1], expected);
    EXPECT_EQ(about.findChildren<kv::dialog_3rd_part_lib_info*>().size(), 2);
    // Versions are the running libraries' own, in dotted form.
    for (const QString& v : {kv::freeimage_version(), kv::libraw_version(), kv::lcms_version()})
        EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+").match(v).hasMatch()) << v.toStdString();
}

TEST_F(dialog_about, library_choices) {
    struct row {
        bool exiftool, images;
        int entries;
    };
    for (const row& r : {row{false, false, 1}, row{true, false, 2}, row{false, true, 4}}) {
        kv::dialog_about about(nullptr, true, header_style, 97, 10);
        about.default_3rdparty_libs(r.exiftool, r.images);
        int count = -1;
        widget_test::answer_modal([&](QWidget* list) {
            count = library_names(list).size();
            list->close();
        });
        about.library_list(&about);
        EXPECT_EQ(count, r.entries);
    }
}

namespace {
// Where the about box stands while it runs, centred on target if it can be.
QRect geometry_while_open(kv::dialog_about& about, QWidget* target) {
    QRect seen;
    widget_test::answer_modal([&](QWidget* box) {
        seen = box->geometry();
        box->close();
    });
    about.exec_centered_on(target);
    return seen;
}
QPoint centred(const QWidget* target, QSize size) {
    const QRect t(target->mapToGlobal(QPoint(0, 0)), target->size());
    return {(t.left() + t.right()) / 2 - (size.width() - 1) / 2, (t.top() + t.bottom()) / 2 - (size.height() - 1) / 2};
}
}  // namespace

TEST_F(dialog_about, centred_on_the_widget_when_it_fits_else_left_alone) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget target;
    target.setGeometry(screen.left() + 20, screen.top() + 30, 500, 400);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    {
        kv::dialog_about about(&target, true, header_style, 97, 10);
        ASSERT_LT(about.width(), 500);
        ASSERT_LT(about.height(), 400);
        EXPECT_EQ(geometry_while_open(about, &target).topLeft(), centred(&target, about.size()));
        EXPECT_TRUE(about.isModal());
    }
    // A target far off the screen: the centred box would not lie on it.
    target.move(screen.right() + 3000, screen.bottom() + 3000);
    kv::dialog_about about(&target, true, header_style, 97, 10);
    const QRect seen = geometry_while_open(about, &target);
    EXPECT_NE(seen.topLeft(), centred(&target, about.size()));
    EXPECT_FALSE(seen.intersects(QRect(target.mapToGlobal(QPoint(0, 0)), target.size())));
}

// Saving and copying the graded image from the main window: what the
// dialog is asked, what the file and the clipboard get, and what a failure
// shows.
#include "preset_window_fixture.h"

#include "exiftool_fixture.h"
#include "save_file_dialog.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/exiftool.h"
#include "kv/exiftool_worker.h"
#include "kv/icc_profile.h"
#include "kv/image_file_formats.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/widget_image_area.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTimer>

#include <FreeImage.h>

#include <optional>
#include <vector>

namespace {

// The saved file's size as FreeImage reads it in the format its name stands
// for (Qt reads no Targa files).
QSize saved_size(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    FIBITMAP* bitmap = FreeImage_Load(FREE_IMAGE_FORMAT(kv::freeimage_save_format(path)), name.constData(), 0);
    if (!bitmap) return {};
    const QSize size(int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap)));
    FreeImage_Unload(bitmap);
    return size;
}

class saving : public looks_fixture {
protected:
    void TearDown() override {
        save_file_answer = nullptr;
        looks_fixture::TearDown();
        kv::exiftool::shutdown();
        // A stand-in ExifTool of the test goes with it.
        kv::set_exiftool_script_for_testing(QString());
    }
    // Answers the save dialog with the path and keeps the question.
    void answer(const QString& path) {
        save_file_answer = [this, path](const save_file_question& q) {
            questions.push_back(q);
            return path;
        };
    }
    // Black, white, saturated and mid colours: clipping hatching and the
    // influence marking would both show in them.
    static QImage test_image() {
        QImage image(64, 48, QImage::Format_ARGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const int q = x / 16 + 4 * (y / 24);
                const QRgb colours[8] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),   qRgb(200, 60, 40),
                                         qRgb(40, 90, 200), qRgb(120, 120, 120), qRgb(30, 200, 60), qRgb(250, 250, 5)};
                image.setPixel(x, y, colours[q]);
            }
        return image;
    }
    std::vector<save_file_question> questions;
};

TEST_F(saving, the_dialog_suggests_the_base_name_in_the_last_folder) {
    load(test_image());
    window->image_area->current_file_name = "holiday.photo.jpg";
    window->dir_save = "/a";
    answer(QString());  // cancelled
    window->save_image();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].parent, window.get());
    EXPECT_EQ(questions[0].title, "Save Image");
    EXPECT_EQ(questions[0].suggested_path, QString("/a") + QDir::separator() + "holiday");
    EXPECT_EQ(questions[0].filter, kv::freeimage_file_extensions::save_filter_normal(true));
    // A cancelled dialog changes nothing.
    EXPECT_EQ(window->dir_save, "/a");
}

// With influence marking and hatching on, the file and the clipboard hold
// the same graded pixels, those of the look without either.
TEST_F(saving, file_and_clipboard_hold_the_graded_pixels_without_marking) {
    load(test_image());
    kv::hcl_lut_cone_item& p = add_point(200, 60, 40);
    p.color_modified = {0, 40000, 65535, 0};
    p.radius = 30000;
    p.show_influence = true;
    window->button_hatching->setChecked(true);
    window->update_image();
    settle();

    const QString path = home.file("graded.png");
    answer(path);
    // A render that is due when the save starts runs while the notice shows.
    QTimer::singleShot(0, window.get(), [this] { window->update_image(); });
    window->save_image();
    EXPECT_EQ(window->dir_save, home.path());
    const QImage saved = QImage(path).convertToFormat(QImage::Format_ARGB32);
    window->copy_image();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);

    p.show_influence = false;
    window->button_hatching->setChecked(false);
    window->copy_image();
    const QImage plain = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);

    ASSERT_EQ(saved.size(), QSize(64, 48));
    EXPECT_EQ(saved, copied);
    EXPECT_EQ(saved, plain);
    // The look does change the image: the point moved its colour.
    EXPECT_NE(plain.pixel(56, 8), qRgb(200, 60, 40));
}

// The file carries the loaded image's profile, orientation 1 and its size;
// a .JPG name takes the quality setting.
TEST_F(saving, jpeg_gets_the_profile_the_tags_and_the_quality_setting) {
    load(test_image());
    cmsHPROFILE adobe = kv::load_adobe_rgb_profile();
    ASSERT_NE(adobe, nullptr);
    window->image_area->loaded_image.image.set_icc_profile(adobe);
    cmsCloseProfile(adobe);
    const FIICCPROFILE* expected = window->image_area->loaded_image.image.get_icc_profile();
    ASSERT_NE(expected, nullptr);
    const QByteArray profile(static_cast<const char*>(expected->data), int(expected->size));

    qint64 sizes[2] = {0, 0};
    const int qualities[2] = {10, 100};
    for (int i = 0; i < 2; ++i) {
        QSettings().setValue("settings_jpeg_quality", qualities[i]);
        const QString path = home.file(QString("q%1.JPG").arg(qualities[i]));
        answer(path);
        test_support::capture_stdout([&] { window->save_image(); });
        ASSERT_TRUE(QFileInfo::exists(path));
        sizes[i] = QFileInfo(path).size();
        kv::exif_tag_map tags = kv::exiftool::read_tags(path, false, false);
        EXPECT_EQ(tags["Orientation"], "Horizontal (normal)");
        EXPECT_EQ(tags["ImageWidth"], "64");
        EXPECT_EQ(tags["ImageHeight"], "48");
        kv::image_unified<kv::image_freeimage> back;
        test_support::capture_stdout([&] { ASSERT_TRUE(back.load(path, true, false, false)); });
        const FIICCPROFILE* got = back.image.get_icc_profile();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(QByteArray(static_cast<const char*>(got->data), int(got->size)), profile);
    }
    EXPECT_LT(sizes[0], sizes[1]);
}

// A folder where the file should go: the save fails even as root; the box
// says so, nothing is left beside it, the folder is remembered.
TEST_F(saving, a_failed_save_is_shown_and_leaves_nothing) {
    load(test_image());
    QDir(home.path()).mkpath("out/blocked.png");
    const QString path = home.file("out/blocked.png");
    answer(path);
    box_watcher boxes;
    test_support::capture_stdout([&] { window->save_image(); });
    ASSERT_EQ(boxes.titles, QStringList{"Could not save image"});
    EXPECT_EQ(boxes.texts[0], "The image could not be saved to " + path +
                                  ".\nYou may not have permission to write to that folder, or the disk may be full.");
    EXPECT_EQ(QDir(home.file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"blocked.png"});
    EXPECT_EQ(window->dir_save, home.file("out"));
}

// ExifTool writes no tags into BMP and Targa files, so those saves do not
// ask it and show nothing, with the real ExifTool as with one that fails
// every write. Where a format holds tags and ExifTool fails, the box says
// that the image went without its metadata.
TEST_F(saving, only_a_failed_tag_write_says_the_file_went_without_metadata) {
    load(test_image());
    struct row {
        const char* name;
        bool failing_exiftool;
        bool asks_exiftool;
    };
    const row rows[] = {
        {"graded.bmp", false, false}, {"graded.tga", false, false}, {"real.png", false, true},
        {"failed.BMP", true, false},  {"failed.tga", true, false},  {"failed.TAGRA", true, false},
        {"failed.png", true, true},   {"failed.JPG", true, true},   {"failed.tif", true, true},
    };
    std::optional<exiftool_test::fake_exiftool> fake;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.failing_exiftool && !fake) {
            fake = exiftool_test::install_fake_exiftool(
                home,
                R"(    print "    0 image files updated\n    1 files weren't updated due to errors\n{ready$n}\n";)");
        }
        const QByteArray asked_before = fake ? fake->received() : QByteArray();
        const QString path = home.file(r.name);
        answer(path);
        box_watcher boxes;
        test_support::capture_stdout([&] { window->save_image(); });
        EXPECT_EQ(saved_size(path), QSize(64, 48));
        if (fake) {
            EXPECT_EQ(fake->received() != asked_before, r.asks_exiftool);
        }
        if (r.failing_exiftool && r.asks_exiftool) {
            ASSERT_EQ(boxes.titles, QStringList{"Saved without metadata"});
            EXPECT_EQ(boxes.texts[0], "The image was saved to " + path +
                                          ", but its metadata could not be written into it.\nThe disk may be full, "
                                          "or the file type may not hold metadata.");
        } else {
            EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(", ").toStdString();
        }
    }
}

TEST_F(saving, without_an_image_save_asks_nothing_and_copy_keeps_the_clipboard) {
    answer(home.file("x.png"));
    window->save_image();
    EXPECT_TRUE(questions.empty());
    QGuiApplication::clipboard()->setText("the user's text");
    window->copy_image();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's text");
    EXPECT_FALSE(QFileInfo::exists(home.file("x.png")));
}

}  // namespace

// Saving the graded image outside the window: the dialog's filter, its
// suggestion and suffix, the quality, the "Saving..." notice, the file
// itself with its profile and tags, and the box fitting helper.
#include "dialog_saving.h"
#include "fit_into.h"
#include "save_file_dialog.h"
#include "save_graded_image.h"

#include "kv/exiftool.h"
#include "kv/icc_profile.h"
#include "kv/image_file_formats.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <vector>

namespace {

// Entries are joined by ";;". true inserts PNG as the second entry; the order is otherwise the
// same.
TEST(SaveFilter, FormatsInOrderPngOnRequest) {
    EXPECT_EQ(kv::freeimage_file_extensions::save_filter_normal(true),
              "JPEG(*.jpg *.jpeg);;PNG(*.png);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
    EXPECT_EQ(kv::freeimage_file_extensions::save_filter_normal(false),
              "JPEG(*.jpg *.jpeg);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
}

TEST(FitInto, KeepsTheAspectRatioInsideTheBox) {
    struct row {
        double w, h, box_w, box_h;
        int out_w, out_h;
    };
    // 1920 × 1080 in 400 × 300 is width-bound: 400 * 1080 / 1920 = 225. 1080 × 1920 is
    // height-bound: 300 * 1080 / 1920 = 168.75, truncated to 168.
    const row rows[] = {
        {1920, 1080, 400, 300, 400, 225},  // wider than the box
        {1080, 1920, 400, 300, 168, 300},  // taller: 300 * 0.5625 = 168.75
        {0, 0, 400, 300, 0, 0},
        {-5, -1, 400, 300, 0, 0},
        {400, 300, 400, 300, 400, 300},  // same ratio: the height rule
        {10, 0, 400, 300, 400, 0},       // no height: infinitely wide
        {0, 10, 400, 300, 0, 300},
        {3, 1, 100.9, 50.9, 100, 33},                  // truncated, not rounded
        {1, 1, 1e300, 1e300, 2147483647, 2147483647},  // beyond int: held at its end
    };
    for (const row& r : rows) {
        // -1 beforehand shows up if fit_into ever leaves an output unwritten.
        int w = -1, h = -1;
        fit_into(r.w, r.h, r.box_w, r.box_h, w, h);
        EXPECT_EQ(w, r.out_w) << r.w << " x " << r.h << " in " << r.box_w << " x " << r.box_h;
        EXPECT_EQ(h, r.out_h) << r.w << " x " << r.h << " in " << r.box_w << " x " << r.box_h;
    }
}

TEST(SaveSteps, SuggestionAndQuality) {
    // Everything from the first dot on is dropped, so both suffixes of "holiday.photo.jpg" go.
    EXPECT_EQ(suggested_save_path("/a", "holiday.photo.jpg"), QString("/a") + QDir::separator() + "holiday");
    EXPECT_EQ(suggested_save_path("/a", "plain"), "/a/plain");

    struct row {
        const char* path;
        int quality;
    };
    // Only a final .jpg or .jpeg suffix, in any letter case, yields the quality; other suffixes, a
    // JPEG suffix followed by another, or a bare name with no dot all give -1.
    const row rows[] = {{"/x/a.JPG", 87}, {"/x/a.jpeg", 87},    {"/x/a.JpEg", 87}, {"/x/a.png", -1},
                        {"/x/a.tif", -1}, {"/x/a.jpg.png", -1}, {"/x/jpg", -1}};
    for (const row& r : rows) EXPECT_EQ(save_quality(r.path, 87), r.quality) << r.path;
}

TEST(SaveDialog, DefaultSuffixIsTheFirstPatternOfTheFilter) {
    struct row {
        const char* entry;
        const char* suffix;
    };
    // The first pattern of the entry supplies the suffix. A wildcard in the extension or no
    // pattern at all gives an empty suffix.
    const row rows[] = {{"JPEG(*.jpg *.jpeg)", "jpg"},
                        {"PNG(*.png)", "png"},
                        {"TIFF(*.tif *.tiff)", "tif"},
                        {"Bitmap(*.bmp)", "bmp"},
                        {"Tagra(*.tga *.tagra)", "tga"},
                        {"Cube (*.cube)", "cube"},
                        {"All (*)", ""},
                        {"Some (*.j?g)", ""},
                        {"no patterns", ""}};
    for (const row& r : rows) EXPECT_EQ(default_suffix_of_filter(r.entry), r.suffix) << r.entry;
}

TEST(SaveDialog, StartsInThePicturesFolderWhenTheStoredFolderIsGone) {
    test_support::temp_dir dir;
    // An existing folder keeps the path unchanged.
    EXPECT_EQ(save_dialog_start_path(dir.file("holiday")), dir.file("holiday"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // When the stored folder cannot be used, the last path part is kept and placed under the
    // Pictures folder.
    EXPECT_EQ(save_dialog_start_path(dir.file("dummy.file/huvola lut")), pictures + "/huvola lut");
    EXPECT_EQ(save_dialog_start_path("/no/such/folder/x"), pictures + "/x");
}

// The real dialog, answered by keys: the chosen filter's suffix is added to
// the accepted base name.
TEST(SaveDialog, AcceptingTheBaseNameAddsTheSuffixOfTheSelectedFilter) {
    test_support::temp_dir dir;
    // Splitting on ";;" gives one entry per format, in the filter's order.
    const QStringList entries = kv::freeimage_file_extensions::save_filter_normal(true).split(";;");
    const QStringList expected = {"holiday.jpg", "holiday.png", "holiday.tif", "holiday.bmp", "holiday.tga"};
    ASSERT_EQ(entries.size(), expected.size());
    for (int i = 0; i < entries.size(); ++i) {
        save_file_question q;
        q.title = "Save Image";
        q.suggested_path = dir.file("holiday");
        q.filter = kv::freeimage_file_extensions::save_filter_normal(true);
        QString seen_suffix;
        // Gone with the round: a dialog that never came leaves no answer for a later one.
        QObject round;
        // A zero timeout fires once ask_save_file_name's modal loop is running, when the dialog is
        // the active modal widget.
        QTimer::singleShot(0, &round, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            // The user picks the filter with the keyboard.
            for (int k = 0; k < i; ++k) QTest::keyClick(types, Qt::Key_Down);
            // Read after the filter change, so it is the suffix the dialog set for the chosen
            // entry.
            seen_suffix = dialog->defaultSuffix();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), "holiday");
            QTest::keyClick(name, Qt::Key_Return);
        });
        const QString answer = ask_save_file_name(q);
        // The dialog's suffix must be the one default_suffix_of_filter derives from the same
        // entry.
        EXPECT_EQ(seen_suffix.toStdString(), default_suffix_of_filter(entries[i]).toStdString());
        EXPECT_EQ(answer.toStdString(), dir.file(expected[i]).toStdString());
    }
}

TEST(SaveDialog, TestsAnswerInsteadOfTheDialog) {
    save_file_question seen;
    // While save_file_answer is set, ask_save_file_name calls it with the question and returns its
    // answer instead of showing a dialog.
    save_file_answer = [&](const save_file_question& q) {
        seen = q;
        return QString("/chosen.png");
    };
    save_file_question q;
    q.title = "t";
    q.suggested_path = "/p/n";
    q.filter = "PNG (*.png)";
    EXPECT_EQ(ask_save_file_name(q), "/chosen.png");
    // Reset before the checks, so a failing assertion cannot leave the hook set for later tests.
    save_file_answer = nullptr;
    EXPECT_EQ(seen.title, "t");
    EXPECT_EQ(seen.suggested_path, "/p/n");
    EXPECT_EQ(seen.filter, "PNG (*.png)");
}

TEST(DialogSaving, SmallFixedToolWindowWithItsNotice) {
    QWidget parent;
    dialog_saving notice(&parent);
    // The notice shows itself on construction.
    EXPECT_TRUE(notice.isVisible());
    // Size, minimum and maximum are all 285 × 70, so the window cannot be resized.
    EXPECT_EQ(notice.size(), QSize(285, 70));
    EXPECT_EQ(notice.minimumSize(), QSize(285, 70));
    EXPECT_EQ(notice.maximumSize(), QSize(285, 70));
    EXPECT_EQ(notice.windowTitle(), "Saving...");
    const Qt::WindowFlags flags = notice.windowFlags();
    // The mask isolates the window type from the hint flags.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(notice.isSizeGripEnabled());
    const auto labels = notice.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Saving... please wait...");
    EXPECT_EQ(labels[0]->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(labels[0]->isVisible());
    // The label sits inside the margins of its cell.
    const QRect area(labels[0]->mapTo(&notice, QPoint(0, 0)), labels[0]->size());
    EXPECT_TRUE(QRect(0, 0, 285, 70).contains(area));
    // Saves a screenshot of the notice only when HUVOLA_LOOK_DIR is set.
    if (const char* out = std::getenv("HUVOLA_LOOK_DIR")) notice.grab().save(QString(out) + "/dialog_saving.png");
}

class SavedFile : public ::testing::Test {
protected:
    // Calls kv::exiftool::shutdown after each test, once its tag reads and writes are done.
    ~SavedFile() override { kv::exiftool::shutdown(); }

    // A 5 x 3 loaded image with the Adobe RGB profile and tags of its own.
    static kv::image_unified<kv::image_freeimage> loaded_image() {
        kv::image_unified<kv::image_freeimage> loaded(5, 3, false);
        cmsHPROFILE adobe = kv::load_adobe_rgb_profile();
        EXPECT_NE(adobe, nullptr);
        loaded.image.set_icc_profile(adobe);
        // The handle is closed right after it is set; later tests compare the profile bytes the
        // image still holds.
        cmsCloseProfile(adobe);
        loaded.tags["Artist"] = "Source Artist";
        loaded.tags["Orientation"] = "Rotate 90 CW";
        return loaded;
    }
    // Every pixel different, opaque, written as the pass writes: through the
    // view.
    static QRgb graded_pixel(int x, int y) { return qRgba(40 * x + 3, 90 * y + 1, 7 * x * y, 255); }
    static void fill_graded(graded_target& t) {
        for (int y = 0; y < t.view.image.height(); ++y)
            for (int x = 0; x < t.view.image.width(); ++x) t.view.image.setPixel(x, y, graded_pixel(x, y));
    }
    static std::vector<unsigned char> profile_of(const kv::image_freeimage& image) {
        const FIICCPROFILE* p = image.get_icc_profile();
        // An image without a profile gives an empty vector, which compares equal only to another
        // missing profile.
        if (!p || !p->data) return {};
        const auto* bytes = static_cast<const unsigned char*>(p->data);
        return std::vector<unsigned char>(bytes, bytes + p->size);
    }

    test_support::temp_dir dir;
};

// The pass writes through the view into the very bitmap that is saved.
TEST_F(SavedFile, TheViewWritesIntoTheSavedBitmap) {
    const kv::image_unified<kv::image_freeimage> loaded = loaded_image();
    graded_target t = make_graded_target(loaded.image);
    ASSERT_EQ(t.view.image.size(), QSize(5, 3));
    ASSERT_EQ(t.image.image.width(), 5);
    ASSERT_EQ(t.image.image.height(), 3);
    // The target takes the loaded image's profile but none of its tags.
    EXPECT_TRUE(t.image.tags.empty());
    EXPECT_EQ(profile_of(t.image.image), profile_of(loaded.image));
    fill_graded(t);
    // The view's bits are the bitmap's first row, so writing through the view changes the image
    // that is saved.
    EXPECT_EQ(t.view.image.constBits(), t.image.image.data_row(0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(t.image.image.get(x, y).value, graded_pixel(x, y)) << x << "," << y;

    // No image loaded: nothing to write into.
    const graded_target none = make_graded_target(kv::image_freeimage());
    EXPECT_TRUE(none.view.image.isNull());
    EXPECT_FALSE(bool(none.image.image));
}

// The file carries the loaded image's Adobe RGB profile, orientation 1 and
// its own size, none of the source's other tags, and the graded pixels.
TEST_F(SavedFile, CarriesTheProfileOrientationAndSizeOnly) {
    const kv::image_unified<kv::image_freeimage> loaded = loaded_image();
    const std::vector<unsigned char> adobe_bytes = profile_of(loaded.image);
    ASSERT_FALSE(adobe_bytes.empty());
    graded_target t = make_graded_target(loaded.image);
    fill_graded(t);
    for (const char* name : {"graded.png", "graded.jpg"}) {
        const QString path = dir.file(name);
        // Starts at failed, so written proves that save_graded_image set it.
        kv::tag_write_result tags = kv::tag_write_result::failed;
        bool saved = false;
        // save_quality gives 95 for the .jpg file and -1 for the .png file.
        test_support::capture_stdout([&] { saved = save_graded_image(t.image, path, save_quality(path, 95), &tags); });
        ASSERT_TRUE(saved) << name;
        EXPECT_EQ(tags, kv::tag_write_result::written) << name;
        kv::exif_tag_map written = kv::exiftool::read_tags(path, false, false);
        // The loaded image's "Rotate 90 CW" is not carried over; the file states normal
        // orientation.
        EXPECT_EQ(written["Orientation"], "Horizontal (normal)") << name;
        EXPECT_EQ(written["ImageWidth"], "5") << name;
        EXPECT_EQ(written["ImageHeight"], "3") << name;
        EXPECT_EQ(written.count("Artist"), 0u) << name;

        kv::image_unified<kv::image_freeimage> back;
        test_support::capture_stdout([&] { saved = back.load(path, true, false, false); });
        ASSERT_TRUE(saved) << name;
        EXPECT_EQ(profile_of(back.image), adobe_bytes) << name;
    }
    // PNG keeps the pixels exactly.
    const QImage png(dir.file("graded.png"));
    ASSERT_EQ(png.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(png.pixel(x, y), graded_pixel(x, y)) << x << "," << y;
}

// A folder where the file should go cannot be replaced, even by root: the
// save fails and leaves nothing beside it.
TEST_F(SavedFile, FolderInPlaceOfTheTargetFailsAndLeavesNoTemporaryFile) {
    graded_target t = make_graded_target(loaded_image().image);
    fill_graded(t);
    // A folder named like the target file takes its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked.jpg"));
    bool saved = true;
    test_support::capture_stdout([&] { saved = save_graded_image(t.image, dir.file("blocked.jpg"), 95); });
    EXPECT_FALSE(saved);
    // The listing includes hidden entries, so any leftover temporary file would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"blocked.jpg"});
    // An empty image writes nothing either.
    const graded_target none = make_graded_target(kv::image_freeimage());
    // The empty image from a default bitmap fails to save and creates no file.
    test_support::capture_stdout([&] { saved = save_graded_image(none.image, dir.file("empty.png"), -1); });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(QFile::exists(dir.file("empty.png")));
}

}  // namespace

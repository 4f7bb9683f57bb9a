// The header's two exports of the look: "To LUT" (3DL or .cube by the
// chosen suffix) and "To OX" (the 4096 x 4096 filter image), with the paths
// their dialogs propose, what they remember and what a failure shows.
#include "preset_window_fixture.h"

#include "lut_files.h"
#include "ox_filter.h"
#include "save_file_dialog.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/global_storage.h"
#include "kv/widgets/button_dark.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// unequal to any expected content instead of aborting the test.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the worker count stored under "custom_core_count", erasing the key first; the tests erase
// it again when done so later tests run without it.
void set_workers(int n) {
    kv::global_storage<std::string, int>::erase("custom_core_count");
    kv::global_storage<std::string, int>::set("custom_core_count", n);
}

// Red pulled down, blue lifted, green bent: no channel is its own input.
lut16 graded_look() {
    lut16 lut;
    lut.set_identity();
    // Worked node: an input of 65535 in every channel leaves as red 45874, green 65535 and blue
    // 65535, while a mid grey of 32768 leaves as red 22937, green 16384 and blue 45875.
    for (std::size_t i = 0; i < lut16::size(); ++i) {
        auto& n = lut[i];
        n.r = static_cast<unsigned short>(n.r * 0.7);
        // The square is formed in double because 65535 * 65535 would overflow the int that two
        // promoted unsigned shorts multiply in.
        n.g = static_cast<unsigned short>(double(n.g) * n.g / 65535.0);
        n.b = static_cast<unsigned short>(65535 - (65535 - n.b) * 0.6);
    }
    return lut;
}

// Each test gets a window from looks_fixture; answer() installs the save-dialog hook, which
// records every question it is asked in questions and replies with the given path, an empty path
// acting as a cancel.
class exports : public looks_fixture {
protected:
    // The settings are cleared only once the fixture's own home is set: Qt
    // fixes the settings folder at its first use.
    void SetUp() override {
        looks_fixture::SetUp();
        QSettings().clear();
        QSettings("Kestrova", "Ombrifex").clear();
        restart();
    }
    // The hooks are reset because the installed answer captures this and must not outlive the
    // fixture; the Ombrifex settings and the worker count are cleared so no test leaks them into
    // the next.
    void TearDown() override {
        save_file_answer = nullptr;
        MainWindow::ox_progress_hook = nullptr;
        QSettings("Kestrova", "Ombrifex").clear();
        kv::global_storage<std::string, int>::erase("custom_core_count");
        looks_fixture::TearDown();
    }
    // Each call replaces the previous answer but questions keeps growing, so later checks read
    // questions.back() for the latest dialog.
    void answer(const QString& path) {
        save_file_answer = [this, path](const save_file_question& q) {
            questions.push_back(q);
            return path;
        };
    }
    std::vector<save_file_question> questions;
};

// ---- To LUT ----

TEST_F(exports, lut_format_follows_the_chosen_suffix_in_any_case) {
    struct row {
        const char* name;
        const char* marker;  // text the written file must hold; null: the box
    };
    // The suffix decides the format regardless of case ("x.CUBE" gives a cube file), and a name
    // with a space is accepted; an unknown suffix or none must write nothing and show exactly one
    // box.
    const row rows[] = {{"x.3dl", "3DMESH"},
                        {"x.CUBE", "LUT_3D_SIZE 17"},
                        {"huvola lut.cube", "LUT_3D_SIZE 17"},
                        {"x.txt", nullptr},
                        {"no_suffix", nullptr}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = home.file(r.name);
        answer(path);
        box_watcher boxes;
        window->button_to_lut->click();
        settle();
        if (r.marker) {
            EXPECT_TRUE(boxes.titles.isEmpty());
            EXPECT_TRUE(read_all(path).contains(r.marker));
        } else {
            EXPECT_FALSE(QFile::exists(path));
            ASSERT_EQ(boxes.titles.size(), 1);
            EXPECT_EQ(boxes.titles[0], "Could not export filter as Lut");
            // The chosen file and its lower-case suffix, not the proposed name.
            EXPECT_TRUE(boxes.texts[0].contains(path));
            // For "x.txt" the text must hold " of type txt."; for "no_suffix" the empty suffix
            // gives " of type .".
            EXPECT_TRUE(boxes.texts[0].contains(" of type " + QFileInfo(path).suffix().toLower() + "."));
        }
    }
}

TEST_F(exports, lut_dialog_offers_the_default_name_and_remembers_only_a_success) {
    // The first proposal is this Pictures-based path joined with the separator and the default
    // name "huvola lut".
    const QString first_folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/dummy.file";
    // A cancelled dialog still asks exactly one question and stores no path.
    answer(QString());  // cancelled
    window->button_to_lut->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].suggested_path, first_folder + QDir::separator() + "huvola lut");
    EXPECT_EQ(questions[0].filter, "3DL (*.3dl);;Cube (*.cube)");
    // The default suffix is taken from the pattern inside the filter, here "cube".
    EXPECT_EQ(default_suffix_of_filter("Cube (*.cube)"), "cube");
    EXPECT_FALSE(QSettings().contains("last_lut_export_path"));

    // A folder where the file should go: the rename fails, also as root.
    QDir(home.path()).mkpath("blocked/x.3dl");
    answer(home.file("blocked/x.3dl"));
    {
        box_watcher boxes;
        window->button_to_lut->click();
        settle();
        EXPECT_EQ(boxes.titles.size(), 1);
    }
    // A failed export leaves the remembered folder at its starting value and writes nothing to the
    // settings.
    EXPECT_EQ(window->last_lut_export_path, first_folder);
    EXPECT_FALSE(QSettings().contains("last_lut_export_path"));

    QDir(home.path()).mkpath("luts");
    // A success remembers the folder of the chosen file, not the file itself, both on the window
    // and in QSettings, and the next dialog proposes that folder with the default name.
    answer(home.file("luts/look.cube"));
    window->button_to_lut->click();
    EXPECT_EQ(window->last_lut_export_path, home.file("luts"));
    EXPECT_EQ(QSettings().value("last_lut_export_path").toString(), home.file("luts"));
    answer(QString());
    window->button_to_lut->click();
    EXPECT_EQ(questions.back().suggested_path, home.file("luts") + QDir::separator() + "huvola lut");
}

TEST_F(exports, lut_file_holds_the_final_look_without_influence_marking) {
    // With show_influence set, calc_lut(false) yields the marked preview LUT and calc_lut(true)
    // the final one; the export must byte-match a 3DL written from the final LUT with the same
    // author taken from the settings.
    kv::hcl_lut_cone_item& point = add_point(200, 60, 40);
    point.show_influence = true;
    window->calc_lut(false);
    const lut16 marked = window->lut;
    window->calc_lut(true);
    const lut16 final_look = window->lut;
    ASSERT_NE(marked, final_look);  // the marking shows in the preview's LUT

    QSettings().setValue("settings_author", "A. Grader");
    answer(home.file("look.3dl"));
    window->button_to_lut->click();
    // The reference goes into its own subfolder so it cannot overwrite the exported look.3dl.
    QDir(home.path()).mkpath("expected");
    ASSERT_TRUE(save_lut_3dl(final_look, home.file("expected/look.3dl"), "HuvolaTests", "A. Grader", ""));
    EXPECT_EQ(read_all(home.file("look.3dl")), read_all(home.file("expected/look.3dl")));
}

// ---- To OX ----

TEST(ox_filter, pixels_hold_the_high_bytes_of_the_graded_colours) {
    const lut16 lut = graded_look();
    test_support::temp_dir dir;
    const QString path = dir.file("filter.png");
    ASSERT_TRUE(write_ox_filter_png(lut, path));
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(4096, 4096));
    struct row {
        int x, y, r, g, b;
    };
    const row rows[] = {
        {0, 0, 0, 0, 0}, {255, 0, 0, 0, 255}, {0, 1, 0, 16, 0}, {4095, 4095, 255, 255, 255}, {1000, 2000, 125, 3, 232}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        const auto n = lut.lookup_8bit(r.r, r.g, r.b);
        // Each 16-bit channel keeps its high byte, e.g. 45874 >> 8 is 179.
        const QRgb expected = qRgba(n.r >> 8, n.g >> 8, n.b >> 8, n.a >> 8);
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(r.x, r.y), expected);
    }
}

TEST(ox_filter, worker_rows_give_the_bytes_of_the_plain_loop_for_any_worker_count) {
    const lut16 lut = graded_look();
    QImage reference(4096, 4096, QImage::Format_ARGB32);
    fill_ox_filter_loop(lut, reference);
    // Worker counts of 1, 3 and 8 must all give the plain loop's image; 3 does not divide 4096
    // evenly.
    for (int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        set_workers(workers);
        std::atomic<int> rows{0};
        auto image = allocate_ox_filter_image();
        fill_ox_filter_image(lut, image, &rows);
        // The counter must report every one of the 4096 rows exactly once in total.
        EXPECT_EQ(rows.load(), 4096);
        EXPECT_TRUE(image.image == reference);
    }
    // Cleared here because this plain TEST has no TearDown to do it.
    kv::global_storage<std::string, int>::erase("custom_core_count");
}

TEST_F(exports, ox_proposes_the_filter_folder_only_when_it_exists) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir(home.path()).mkpath("filters");
    struct row {
        const char* stored;  // null: unset
        QString proposed;
    };
    // Unset, empty and non-existent folders all fall back to Pictures; "FILTERS" stands for the
    // test's own folder, whose path is only known at run time.
    const row rows[] = {{nullptr, pictures + "/filter.png"},
                        {"", pictures + "/filter.png"},
                        {"/no/such/folder", pictures + "/filter.png"},
                        {"FILTERS", home.file("filters") + "/filter.png"}};
    for (const row& r : rows) {
        QSettings ombrifex("Kestrova", "Ombrifex");
        if (r.stored)
            ombrifex.setValue("filters_location", QString(r.stored) == "FILTERS" ? home.file("filters") : r.stored);
        else
            ombrifex.remove("filters_location");
        // Written out before the click so the window reads the value just set.
        ombrifex.sync();
        answer(QString());
        window->button_to_ox->click();
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions.back().suggested_path, r.proposed) << (r.stored ? r.stored : "unset");
        EXPECT_EQ(questions.back().filter, "PNG (*.png)");
    }
}

TEST_F(exports, ox_failure_shows_a_box_and_the_window_keeps_running_during_the_export) {
    // A directory sits where the PNG should go, so the write fails.
    QDir(home.path()).mkpath("blocked/filter.png");
    answer(home.file("blocked/filter.png"));
    {
        box_watcher boxes;
        window->button_to_ox->click();
        settle();
        ASSERT_EQ(boxes.titles.size(), 1);
        EXPECT_EQ(boxes.titles[0], "Could not export filter");
        EXPECT_TRUE(boxes.texts[0].contains(home.file("blocked/filter.png")));
    }

    answer(home.file("filter.png"));
    bool exporting = true;
    bool fired_during_export = false;
    // The zero-delay timer can only fire while the event loop runs; exporting is still true until
    // the click returns, so a true fired_during_export shows that events were processed during the
    // export.
    QTimer::singleShot(0, window.get(), [&] { fired_during_export = exporting; });
    box_watcher boxes;
    window->button_to_ox->click();
    exporting = false;
    EXPECT_TRUE(fired_during_export);
    EXPECT_TRUE(boxes.titles.isEmpty());
    const QImage written(home.file("filter.png"));
    EXPECT_EQ(written.size(), QSize(4096, 4096));
}

}  // namespace

namespace {

// Catches the URLs the desktop is asked to open.
class url_catcher : public QObject {
    Q_OBJECT
public:
    // Each URL handed to open() is appended in call order.
    QList<QUrl> urls;
public slots:
    // Invoked by name through QDesktopServices, which is why the class needs Q_OBJECT and the moc
    // include at the end of the file.
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

TEST_F(exports, about_and_help_buttons_open_their_dialog_and_page) {
    QString shown_title;
    // Runs inside the about dialog's modal loop, records its object name and closes it so the
    // mouse click can return; the ASSERT only leaves the lambda.
    QTimer::singleShot(0, window.get(), [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown_title = modal->objectName();
        modal->close();
    });
    QTest::mouseClick(window->button_about, Qt::LeftButton);
    EXPECT_EQ(shown_title, "dialog_about");

    url_catcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QTest::mouseClick(window->button_help, Qt::LeftButton);
    // The handler is removed at once so other tests open file URLs normally.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    QFile page(catcher.urls.front().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<html"));
}

#include "header_export_test.moc"

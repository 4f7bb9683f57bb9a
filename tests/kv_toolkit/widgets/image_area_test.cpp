// The image area: every road an image takes into the program, with images
// the tests write into a temporary folder.
#include "kv/widgets/button_dark.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/scene_image.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include "test_support.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

QString write_png(const QString& path, QSize size = QSize(4, 3), QColor colour = QColor(10, 20, 30)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, QFileInfo(path).suffix().toLower() == "bmp"           ? "BMP"
                     : QFileInfo(path).suffix().toLower().startsWith("jp") ? "JPG"
                                                                           : "PNG");
    return path;
}

QString write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A 16-bit RGB TIFF of 3 x 2 stored pixels with Orientation 6 (shown turned
// a quarter clockwise): the stored top-left pixel is red, the rest blue.
QString write_tiff16_orientation6(const QString& path) {
    QByteArray b;
    // The helpers append little-endian values, which matches the "II" byte-order mark written
    // first.
    auto u16 = [&](uint16_t v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xffff)), u16(uint16_t(v >> 16)); };
    const int w = 3, h = 2, entries = 11;
    // Worked offsets: 8-byte header + 2-byte entry count + 11 entries of 12 bytes + 4-byte
    // next-directory offset = 146 for the three sample sizes; those take 6 bytes, so pixel data
    // starts at 152.
    const uint32_t bps_at = 8 + 2 + entries * 12 + 4, pixels_at = bps_at + 6;
    b.append("II*\0", 4);
    // The first directory begins at offset 8, directly after the 8-byte header.
    u32(8);
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag), u16(type), u32(count);
        // A single short fits in the 4-byte value field, so it fills the low half and a zero pads
        // the rest; any other entry writes its 32-bit value or offset whole.
        if (type == 3 && count == 1) {
            u16(uint16_t(value)), u16(0);
        } else {
            u32(value);
        }
    };
    entry(256, 3, 1, w);
    entry(257, 3, 1, h);
    // Three shorts need 6 bytes, more than the 4-byte value field holds, so this entry stores the
    // offset bps_at where the three sizes are written below.
    entry(258, 3, 3, bps_at);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixels_at);
    entry(274, 3, 1, 6);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, h);
    // Strip size: 3 x 2 pixels, 3 channels of 2 bytes each, gives 36 bytes.
    entry(279, 4, 1, w * h * 6);
    entry(284, 3, 1, 1);
    // The zero next-directory offset ends the directory; it must come before the sample sizes so
    // that they land exactly at bps_at.
    u32(0);
    u16(16), u16(16), u16(16);
    // Pixels go row by row in stored order as 16-bit R, G, B; only the stored (0,0) is red.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool red = x == 0 && y == 0;
            u16(red ? 65535 : 0), u16(0), u16(red ? 0 : 65535);
        }
    return write_bytes(path, b);
}

// Hands a drop to the area itself, as the owner's drop hooks do (a drop
// event is delivered only to the widget that accepted the drag's entry).
struct drop_access : kv::widget_image_area {
    // The member pointer is formed through the derived struct, which is what lets a protected
    // dropEvent be called on a plain widget_image_area; the mime data lives on the stack for the
    // whole call.
    static void drop(kv::widget_image_area* area, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        (area->*(&drop_access::dropEvent))(&event);
    }
};

// An area in its own settings (test cases run side by side) with a record of
// what it announced and of the boxes it showed.
struct area_fixture {
    // Declared first, so it is built before any QSettings use in the constructor and destroyed
    // last, after the destructor body has cleared its settings; the process id keeps parallel test
    // processes apart.
    test_support::scoped_application_name settings_name{
        QString("image_area_test_%1").arg(QCoreApplication::applicationPid())};
    QTemporaryDir dir;
    std::unique_ptr<kv::widget_image_area> area;
    QStringList loads;
    QStringList boxes;
    explicit area_fixture(bool show_result = true, bool mirror = false, bool without_buttons = false) {
        // The stored load folder points at the temporary folder before the area is constructed.
        QSettings().setValue("last_image_load_path", dir.path());
        // The three flags are handed on in order: show_result, mirror, without_buttons; no parent
        // widget.
        area = std::make_unique<kv::widget_image_area>(nullptr, show_result, mirror, without_buttons);
        area->resize(500, 400);
        // Each announced path is recorded, so a test can check both how many loads happened and in
        // what order.
        QObject::connect(area.get(), &kv::widget_image_area::signal_image_load,
                         [this](const QString& p) { loads << p; });
    }
    ~area_fixture() {
        // The area goes first, and only then are the settings cleared and the file removed, while
        // the private application name still applies.
        area.reset();
        const QString file = QSettings().fileName();
        QSettings().clear();
        QFile::remove(file);
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // From now on, answers every box that comes while the fixture lives and
    // records its title and text.
    void answer_boxes() {
        // A shown box runs its own event loop and blocks the caller, but timers still fire inside
        // it, so polling every 5 ms finds and closes it.
        box_answerer.setInterval(5);
        QObject::connect(&box_answerer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks with no modal box, or one not yet visible, are skipped.
            if (!box || !box->isVisible()) return;
            boxes << box->windowTitle() + "|" + box->text();
            // Clicking the first button closes the box, so the call that opened it can return.
            box->buttons().first()->click();
        });
        box_answerer.start();
    }
    // Declared after boxes, so the timer is destroyed before the list its handler writes to.
    QTimer box_answerer;
    // Sets the position directly, without loading: nothing is announced, and stepping starts from
    // this name even if no such file exists.
    void make_current(const QString& name) {
        area->current_folder = dir.path();
        area->current_file_name = name;
    }
};

TEST(widget_image_area, stepping_through_the_folder) {
    struct row {
        const char* what;
        std::vector<const char*> images;  // written as images
        std::vector<const char*> broken;  // written as garbage
        const char* current;              // nullptr: after a paste
        std::vector<bool> forward;        // the steps
        std::vector<const char*> loaded;  // what each step announced, in order
        // Number of message boxes the steps must bring up.
        int boxes;
    };
    // Worked case, "upper case sorts first": B.jpg comes before a.jpg, so one step forward from
    // B.jpg announces a.jpg. In the broken-file row the first step goes to b.png, which raises one
    // box and announces nothing, and the second step reaches c.png.
    const row rows[] = {
        {"one image, next", {"only.png"}, {}, "only.png", {true}, {"only.png"}, 0},
        {"one image, previous", {"only.png"}, {}, "only.png", {false}, {"only.png"}, 0},
        {"wraps after the last", {"a.png", "b.png", "c.png"}, {}, "c.png", {true}, {"a.png"}, 0},
        {"wraps before the first", {"a.png", "b.png", "c.png"}, {}, "a.png", {false}, {"c.png"}, 0},
        {"two steps move two along", {"a.png", "b.png", "c.png"}, {}, "a.png", {true, true}, {"b.png", "c.png"}, 0},
        {"after a paste: previous nothing, next the first",
         {"a.png", "b.png"},
         {},
         nullptr,
         {false, true},
         {"a.png"},
         0},
        {"a current .psd is not listed", {"a.png", "b.png"}, {"x.psd"}, "x.psd", {false, true}, {"a.png"}, 0},
        {"upper-case suffixes match", {"A.PNG", "b.Jpg", "c.TIF"}, {}, "A.PNG", {true, true}, {"b.Jpg", "c.TIF"}, 0},
        {"other suffixes are skipped", {"a.png", "c.png"}, {"b.gif", "b.psd"}, "a.png", {true}, {"c.png"}, 0},
        {"upper case sorts first", {"a.jpg", "B.jpg"}, {}, "B.jpg", {true}, {"a.jpg"}, 0},
        {"a broken file is reported once, then stepped past",
         {"a.png", "c.png"},
         {"b.png"},
         "a.png",
         {true, true},
         {"c.png"},
         1},
    };
    for (const row& r : rows) {
        area_fixture f;
        for (const char* n : r.images) write_png(f.path(n));
        for (const char* n : r.broken) write_bytes(f.path(n), "no image at all");
        // Without a current name the image is pasted as raw data; the folder is set first so that
        // stepping has a place to list, and the paste's own announcement is cleared.
        if (r.current) {
            f.make_current(r.current);
        } else {
            QImage pasted(2, 2, QImage::Format_ARGB32);
            pasted.fill(Qt::red);
            f.area->current_folder = f.dir.path();
            f.area->load_image(pasted);
            f.loads.clear();
        }
        // The answerer starts before any click, so a box for a broken file cannot block the steps.
        f.answer_boxes();
        for (bool forward : r.forward)
            QTest::mouseClick(forward ? f.area->button_next : f.area->button_previous, Qt::LeftButton);
        QStringList expected;
        for (const char* n : r.loaded) expected << f.path(n);
        EXPECT_EQ(f.loads, expected) << r.what;
        EXPECT_EQ(f.boxes.size(), r.boxes) << r.what;
    }
}

// The folder m.png and the link n.png both carry an image suffix yet are skipped: from a.png, next
// gives z.png, and the next step wraps back to a.png.
TEST(widget_image_area, stepping_skips_folders_and_symbolic_links) {
    area_fixture f;
    write_png(f.path("a.png"));
    write_png(f.path("z.png"));
    QDir(f.dir.path()).mkdir("m.png");
    QFile::link(f.path("a.png"), f.path("n.png"));
    f.make_current("a.png");
    QTest::mouseClick(f.area->button_next, Qt::LeftButton);
    QTest::mouseClick(f.area->button_next, Qt::LeftButton);
    EXPECT_EQ(f.loads, (QStringList{f.path("z.png"), f.path("a.png")}));
}

// First with no folder at all, then with a folder that holds no images; neither of the two buttons
// announces anything.
TEST(widget_image_area, stepping_without_a_folder_or_listing_does_nothing) {
    area_fixture f;
    f.area->current_folder.clear();
    QTest::mouseClick(f.area->button_next, Qt::LeftButton);
    f.make_current("gone.png");  // empty folder
    QTest::mouseClick(f.area->button_next, Qt::LeftButton);
    QTest::mouseClick(f.area->button_previous, Qt::LeftButton);
    EXPECT_TRUE(f.loads.isEmpty());
}

// A folder named like an image, a drop whose first URL is a folder or is not local, an open event
// for a folder or for a missing file, and an empty path: none of these loads, and the current name
// and folder stay as they were.
TEST(widget_image_area, a_folder_by_any_road_changes_nothing) {
    area_fixture f;
    QDir(f.dir.path()).mkdir("folder.png");
    const QString folder = f.path("folder.png");
    write_png(f.path("after.png"));
    f.make_current("before.png");

    f.area->load_image(folder);

    drop_access::drop(f.area.get(), {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(f.path("after.png"))});
    drop_access::drop(f.area.get(), {QUrl("https://example.invalid/a.png"), QUrl::fromLocalFile(f.path("after.png"))});

    QFileOpenEvent open(folder);
    // sendEvent returns true here, so the area accepts the open event even though it loads
    // nothing.
    EXPECT_TRUE(QApplication::sendEvent(f.area.get(), &open));

    QFileOpenEvent missing(f.path("missing.png"));
    EXPECT_TRUE(QApplication::sendEvent(f.area.get(), &missing));
    f.area->load_image(QString());

    EXPECT_TRUE(f.loads.isEmpty());
    EXPECT_EQ(f.area->current_file_name, "before.png");
    EXPECT_EQ(f.area->current_folder, f.dir.path());
}

// A drop of two files announces only the first, and the open event loads the second; the 7 x 2
// size shows that b.bmp replaced a.png.
TEST(widget_image_area, drops_and_file_open_events_load_files) {
    area_fixture f;
    const QString a = write_png(f.path("a.png"), QSize(6, 5));
    const QString b = write_png(f.path("b.bmp"), QSize(7, 2));
    drop_access::drop(f.area.get(), {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QFileOpenEvent open(b);
    EXPECT_TRUE(QApplication::sendEvent(f.area.get(), &open));
    EXPECT_EQ(f.loads, (QStringList{a, b}));
    EXPECT_EQ(f.area->original_image.image.size(), QSize(7, 2));
    EXPECT_EQ(f.area->current_file_name, "b.bmp");
}

// A failed decode raises one box and announces nothing, and the old pixels and the shown image
// pointer stay. The current name still moves to the bad file, so later stepping continues from
// there.
TEST(widget_image_area, an_undecodable_file_keeps_the_old_image_and_says_so) {
    area_fixture f;
    const QString good = write_png(f.path("good.png"), QSize(5, 4), QColor(1, 2, 3));
    const QString bad = write_bytes(f.path("bad.png"), "\x89PNG but nothing else");
    f.area->load_image(good);
    // Kept to show afterwards that the view was not given a new image.
    const QImage* shown = f.area->view->image_item->shown_image;
    f.answer_boxes();
    f.area->load_image(bad);
    EXPECT_EQ(f.loads, QStringList{good});
    ASSERT_EQ(f.boxes.size(), 1);
    EXPECT_EQ(f.boxes[0], "Loading failed|The file could not be loaded as an image:\n" + bad);
    EXPECT_EQ(f.area->loaded_image.image.width(), 5);
    EXPECT_EQ(f.area->original_image.image.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(f.area->view->image_item->shown_image, shown);
    EXPECT_EQ(f.area->current_file_name, "bad.png");
}

// Stored as 3 x 2 with orientation 6, the image must come out 2 x 3. The stored top-left red pixel
// lands at the top-right (1,0), and the 16-bit channels are reduced to 4 bytes per pixel.
TEST(widget_image_area, a_16_bit_tiff_with_orientation_6_arrives_upright_in_32_bits) {
    area_fixture f;
    const QString tiff = write_tiff16_orientation6(f.path("turned.tif"));
    f.area->load_image(tiff);
    ASSERT_EQ(f.loads, QStringList{tiff});
    EXPECT_EQ(f.area->loaded_image.image.bytes_per_pixel(), 4);
    const QImage& shown = f.area->original_image.image;
    ASSERT_EQ(shown.size(), QSize(2, 3));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(1, 2), qRgb(0, 0, 255));
    EXPECT_TRUE(f.area->original_image.loaded_from_tiff);
}

// Each block has its own fixture: a local file URL loads that file; raw image data runs the hook
// and then announces an empty path; a URL that is not local, even alongside image data, loads
// nothing.
TEST(widget_image_area, paste_takes_a_local_file_or_image_data) {
    {
        area_fixture f;
        const QString file = write_png(f.path("clip.png"), QSize(3, 3));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::mouseClick(f.area->button_paste, Qt::LeftButton);
        EXPECT_EQ(f.loads, QStringList{file});
        EXPECT_EQ(f.area->current_file_name, "clip.png");
    }
    {
        area_fixture f;
        f.make_current("old.png");
        QImage image(6, 2, QImage::Format_RGB32);
        image.fill(QColor(9, 8, 7));
        auto* data = new QMimeData;
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
        std::vector<QString> order;
        // The hook receives the 6 x 2 pasted image before the signal fires, and its fill is what
        // original_image then shows at (5,1).
        f.area->pasted_image_hook = [&](kv::image_unified<kv::image_freeimage>& pasted) {
            order.push_back(QString("hook %1x%2").arg(pasted.image.width()).arg(pasted.image.height()));
            pasted.fill(kv::pixel_argb(255, 100, 150, 200));
        };
        QObject::connect(f.area.get(), &kv::widget_image_area::signal_image_load,
                         [&](const QString& p) { order.push_back("signal " + p); });
        QTest::mouseClick(f.area->button_paste, Qt::LeftButton);
        // "signal " with nothing after it: a paste announces an empty path and clears the current
        // name.
        EXPECT_EQ(order, (std::vector<QString>{"hook 6x2", "signal "}));
        EXPECT_EQ(f.area->current_file_name, "");
        EXPECT_EQ(f.area->original_image.image.pixel(5, 1), qRgb(100, 150, 200));
    }
    {
        area_fixture f;
        QImage image(6, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        auto* data = new QMimeData;
        data->setUrls({QUrl("https://example.invalid/picture.png")});
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::mouseClick(f.area->button_paste, Qt::LeftButton);
        EXPECT_TRUE(f.loads.isEmpty());
    }
}

// A previous 2 x 2 red result is replaced by a zeroed 7 x 5 result once a 7 x 5 image loads, and
// the view shows the result because show_result defaults to true.
TEST(widget_image_area, result_image_is_zero_filled_at_a_new_size) {
    area_fixture f;
    f.area->display_image.image = QImage(1, 1, QImage::Format_ARGB32);
    f.area->result_image.image = QImage(2, 2, QImage::Format_ARGB32);
    f.area->result_image.image.fill(Qt::red);
    f.area->load_image(write_png(f.path("a.png"), QSize(7, 5)));
    const QImage& result = f.area->result_image.image;
    ASSERT_EQ(result.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(result.pixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(f.area->view->image_item->shown_image, &f.area->result_image.image);
    // The same size again: what the owner drew stays.
    f.area->result_image.image.fill(Qt::blue);
    // Same size again, so the blue fill is not zeroed.
    f.area->set_image(false);
    EXPECT_EQ(f.area->result_image.image.pixel(3, 3), QColor(Qt::blue).rgba());
    // The eye shows the original.
    f.area->button_eye->setChecked(true);
    EXPECT_EQ(f.area->view->image_item->shown_image, &f.area->original_image.image);
}

// Mirror mode: there is no save button, and the eye exists as a hidden child. display_hook runs
// once per load and once per set_image call, but not when the eye is toggled.
TEST(widget_image_area, mirror_mode_has_no_save_and_no_eye_and_calls_the_hook) {
    area_fixture f(false, true, false);
    int hooks = 0;
    f.area->display_hook = [&] { ++hooks; };
    EXPECT_EQ(f.area->button_save, nullptr);
    ASSERT_NE(f.area->button_eye, nullptr);
    EXPECT_EQ(f.area->button_eye->parent(), f.area.get());
    f.area->show();
    EXPECT_FALSE(f.area->button_eye->isVisible());
    EXPECT_TRUE(f.area->button_next->isVisible());
    f.area->load_image(write_png(f.path("a.png")));
    EXPECT_EQ(hooks, 1);
    f.area->button_eye->setChecked(true);  // not connected
    EXPECT_EQ(hooks, 1);
    f.area->set_image(false);
    EXPECT_EQ(hooks, 2);
}

// With buttons off, only the eye is created, hidden, and the view's first button row is null.
TEST(widget_image_area, without_buttons_only_a_hidden_eye) {
    area_fixture f(true, false, true);
    EXPECT_EQ(f.area->button_paste, nullptr);
    EXPECT_EQ(f.area->button_save, nullptr);
    ASSERT_NE(f.area->button_eye, nullptr);
    f.area->show();
    EXPECT_FALSE(f.area->button_eye->isVisible());
    EXPECT_EQ(f.area->view->rows[0], nullptr);
}

// Pressing the right button checks the eye and releasing it unchecks it, so the original shows
// only while the button is held.
TEST(widget_image_area, the_right_button_in_the_view_holds_the_eye) {
    area_fixture f;
    f.area->show();
    QWidget* viewport = f.area->view->view->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(f.area->button_eye->isChecked());
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(f.area->button_eye->isChecked());
}

// The click emits one save signal; the move reaches the widget only after the window system
// reports it, hence the wait of up to 10 s.
TEST(widget_image_area, save_button_and_moves_are_announced) {
    area_fixture f;
    int saves = 0, moves = 0;
    QObject::connect(f.area.get(), &kv::widget_image_area::signal_image_save, [&] { ++saves; });
    QObject::connect(f.area.get(), &kv::widget_image_area::moved, [&] { ++moves; });
    f.area->show();
    QTest::mouseClick(f.area->button_save, Qt::LeftButton);
    f.area->move(f.area->pos() + QPoint(5, 5));
    // The move comes back as a window-system event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return moves >= 1; }, 10000));
    EXPECT_EQ(saves, 1);
    EXPECT_GE(moves, 1);
}

TEST(widget_image_area, the_file_dialog_opens_in_the_folder_and_loads_the_choice) {
    area_fixture f;
    QDir(f.dir.path()).mkdir("sub");
    const QString chosen = write_png(f.path("sub/picked.png"), QSize(3, 2));
    f.area->current_folder = f.dir.path() + "/sub";
    QString title, folder, filter;
    // The handler runs once the modal dialog appears; it records the title, folder and filter,
    // then picks the file.
    widget_test::answer_modal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filter = dialog->nameFilters().join("|");
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();  // runs the file dialog's own accept
    });
    QTest::mouseClick(f.area->button_load, Qt::LeftButton);
    EXPECT_EQ(title, "Please select a file to open");
    EXPECT_EQ(folder, f.dir.path() + "/sub");
    EXPECT_TRUE(filter.startsWith("All Supported Image Files (*.png *.jpg *.jpeg ")) << filter.toStdString();
    EXPECT_EQ(f.loads, QStringList{chosen});
    // After a chosen file, the stored load folder becomes that file's folder.
    EXPECT_EQ(QSettings().value("last_image_load_path").toString(), f.dir.path() + "/sub");

    // Cancelled: nothing changes.
    widget_test::answer_modal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
    QTest::mouseClick(f.area->button_load, Qt::LeftButton);
    EXPECT_EQ(f.loads.size(), 1);
}

// Forty-eight patterns are offered in the dialog, from *.png to *.xpm, but only six are used when
// stepping through a folder.
TEST(widget_image_area, the_dialog_filter_holds_48_patterns) {
    EXPECT_EQ(kv::widget_image_area::image_file_patterns().size(), 48);
    EXPECT_EQ(kv::widget_image_area::image_file_patterns().first(), "*.png");
    EXPECT_EQ(kv::widget_image_area::image_file_patterns().last(), "*.xpm");
    EXPECT_EQ(kv::widget_image_area::stepping_patterns().size(), 6);
}

}  // namespace

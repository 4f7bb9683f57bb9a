// The settings dialog, the settings command behind the header's button and
// the settings the window reads at its start and writes at its close.
#include "preset_window_fixture.h"

#include "dialog_settings.h"

#include "kv/global_storage.h"
#include "kv/image_freeimage.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/dial.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/language.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/radio.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"
#include "hv_widget_image_area.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The open settings dialog's controls.
struct dialog_controls {
    kv::lineedit* quality;
    kv::fader* fader;
    kv::lineedit* author;
    kv::combobox* language;
    kv::radio* srgb;
    kv::radio* adobe;
    kv::button_dark* ok;
};

dialog_controls controls_of(dialog_settings& d) {
    const auto radios = d.findChildren<kv::radio*>();
    return {d.findChild<kv::lineedit*>("quality"),
            d.findChild<kv::fader*>("quality_fader"),
            d.findChild<kv::lineedit*>("author"),
            d.findChild<kv::combobox*>("language"),
            radios.value(0),
            radios.value(1),
            d.findChild<kv::button_dark*>()};
}

// The flag of the start-up chain: set while the last image is reopened.
bool reopening() {
    return kv::global_storage<std::string, bool>::get("qz_dont_save_settings", false);
}

// Waits for the start-up chain's first step, however slow the machine: a
// sanitizer build on two busy cores took more than 5 s once.
bool reopening_ends() {
    return QTest::qWaitFor([] { return !reopening(); }, 30000);
}

// Once the settings dialog is the shown modal window, however long that
// takes, runs fn on it, once.
class settings_dialog_answer {
public:
    explicit settings_dialog_answer(std::function<void(dialog_settings&)> fn) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, fn] {
            auto* d = qobject_cast<dialog_settings*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            timer_.stop();
            fn(*d);
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The view shows the whole image and nothing beside it, as large as it fits:
// its scene is the image's rectangle and its scale the one that fitting
// gives in its viewport as it is now (Qt's fitting keeps 2 pixels free).
void expect_fitted(const QGraphicsView& view, QSize image) {
    const QRectF rect(QPointF(0, 0), QSizeF(image));
    EXPECT_EQ(view.sceneRect(), rect);
    const QRect port = view.viewport()->rect();
    const double fit = std::min((port.width() - 4.0) / image.width(), (port.height() - 4.0) / image.height());
    EXPECT_NEAR(view.transform().m11(), fit, fit * 0.01) << port.width() << " x " << port.height();
    EXPECT_TRUE(view.mapToScene(port).boundingRect().contains(rect));
}

// Clicks the button with the text in the next message box, once; keeps the
// box's title.
class box_clicker {
public:
    explicit box_clicker(const QString& button_text) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, button_text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            titles << box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button_text) {
                    b->click();
                    return;
                }
            box->done(QMessageBox::Cancel);
        });
        timer_.start();
    }
    QStringList titles;

private:
    QTimer timer_;
};

class settings_test : public looks_fixture {
protected:
    // The settings are cleared only once the fixture's own home is set: Qt
    // fixes the settings folder at its first use. The cases leave keys such
    // as "settings_reopen" set; the settings of the program's other cases
    // come back once the window has written its own at closing.
    void SetUp() override {
        looks_fixture::SetUp();
        QSettings settings;
        for (const QString& key : settings.allKeys()) kept_.insert(key, settings.value(key));
        settings.clear();
        kv::global_storage<std::string, bool>::erase("qz_dont_save_settings");
        restart();
    }
    void TearDown() override {
        looks_fixture::TearDown();
        QSettings settings;
        settings.clear();
        for (auto k = kept_.cbegin(); k != kept_.cend(); ++k) settings.setValue(k.key(), k.value());
    }

private:
    QMap<QString, QVariant> kept_;
};

TEST_F(settings_test, first_start_shows_the_defaults) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(window->dir_save, pictures + "/dummy.file");
    EXPECT_EQ(window->last_lut_export_path, pictures + "/dummy.file");
    dialog_settings d(window.get());
    const auto c = controls_of(d);
    EXPECT_EQ(c.quality->text(), "95");
    EXPECT_EQ(c.author->text(), "");
    EXPECT_EQ(c.language->currentData().toString(), kv::get_language_suffix("lang"));
    EXPECT_TRUE(c.srgb->isChecked());
    EXPECT_FALSE(c.adobe->isChecked());
}

TEST_F(settings_test, ok_refuses_a_zero_or_empty_quality_and_stores_the_text_otherwise) {
    struct row {
        const char* typed;
        bool accepted;
    };
    const row rows[] = {{"0", false}, {"", false}, {"80", true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        QSettings().clear();
        dialog_settings d(window.get());
        const auto c = controls_of(d);
        c.quality->clear();
        QTest::keyClicks(c.quality, r.typed);
        c.author->setText("Someone");
        box_watcher boxes;
        c.ok->click();
        settle();
        if (r.accepted) {
            EXPECT_TRUE(boxes.titles.isEmpty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            const QVariant stored = QSettings().value("settings_jpeg_quality");
            EXPECT_EQ(stored.toString(), "80");
            EXPECT_EQ(QSettings().value("settings_author").toString(), "Someone");
        } else {
            ASSERT_EQ(boxes.titles.size(), 1);
            EXPECT_EQ(boxes.titles[0], "Invalid JPEG Quality Setting");
            // The window itself may write its own keys meanwhile; the dialog's stay unwritten.
            for (const char* key : {"settings_jpeg_quality", "settings_author", "lang", "d50_fallback_profile"})
                EXPECT_FALSE(QSettings().contains(key)) << key;
        }
    }
}

TEST_F(settings_test, the_field_takes_only_one_to_hundred_and_the_fader_writes_it) {
    dialog_settings d(window.get());
    const auto c = controls_of(d);
    c.quality->clear();
    QTest::keyClicks(c.quality, "150");
    EXPECT_FALSE(c.quality->hasAcceptableInput());
    c.quality->clear();
    QTest::keyClicks(c.quality, "8a");
    EXPECT_EQ(c.quality->text(), "8");
    c.fader->set_value(42, true);
    EXPECT_EQ(c.quality->text(), "42");
}

TEST_F(settings_test, an_unknown_profile_checks_no_radio_and_is_kept) {
    QSettings().setValue("d50_fallback_profile", "invalid");
    kv::image_freeimage::non_d50_profile_fallback = 1;
    box_clicker ok_on_dialog("unused");
    {
        settings_dialog_answer answer([](dialog_settings& d) {
            const auto c = controls_of(d);
            EXPECT_FALSE(c.srgb->isChecked());
            EXPECT_FALSE(c.adobe->isChecked());
            c.ok->click();
        });
        window->button_settings->click();
    }
    EXPECT_EQ(QSettings().value("d50_fallback_profile").toString(), "invalid");
    EXPECT_EQ(kv::image_freeimage::non_d50_profile_fallback, 1);

    QSettings().setValue("d50_fallback_profile", "srgb");
    {
        settings_dialog_answer answer([](dialog_settings& d) {
            controls_of(d).adobe->click();
            controls_of(d).ok->click();
        });
        window->button_settings->click();
    }
    EXPECT_EQ(QSettings().value("d50_fallback_profile").toString(), "adobe");
    EXPECT_EQ(kv::image_freeimage::non_d50_profile_fallback, 1);
    kv::image_freeimage::non_d50_profile_fallback = 0;
}

// Runs the settings command and tells whether the application was told to
// quit: a quit makes every later event loop return at once, until the
// application's own loop has run (which then clears the request).
bool command_quits(MainWindow& window, const char* language_data) {
    settings_dialog_answer answer([language_data](dialog_settings& d) {
        const auto c = controls_of(d);
        c.language->setCurrentIndex(c.language->findData(QString(language_data)));
        c.ok->click();
    });
    window.settings_command();
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&] { probe.exit(5); });
    const bool quit = probe.exec() != 5;
    if (quit) test_support::clear_quit_request();
    return quit;
}

TEST_F(settings_test, the_restart_question_comes_only_after_a_real_change) {
    QSettings().setValue("lang", "en");
    {
        box_clicker boxes("Continue working");
        EXPECT_FALSE(command_quits(*window, "en"));
        EXPECT_TRUE(boxes.titles.isEmpty());
    }
    {
        box_clicker boxes("Continue working");
        EXPECT_FALSE(command_quits(*window, "de"));
        EXPECT_EQ(boxes.titles, QStringList{"Application language changed"});
    }
    {
        box_clicker boxes("Quit now");
        EXPECT_TRUE(command_quits(*window, "en"));
        EXPECT_EQ(boxes.titles.size(), 1);
    }
}

TEST_F(settings_test, the_last_image_comes_back_fitted_and_the_view_is_watched) {
    const QString path = home.file("last.png");
    ASSERT_TRUE(flat_image(300, 200, QColor(200, 60, 40)).save(path));
    window.reset();
    QSettings().setValue("settings_file_last_image", path);
    window = std::make_unique<MainWindow>();
    window->show();
    EXPECT_EQ(window->image_area->current_file_name, "last.png");
    // While the chain runs a close keeps the keys of the run before.
    EXPECT_TRUE(reopening());
    int view_changes = 0;
    window->lambda_view_change = [&] { ++view_changes; };
    ASSERT_TRUE(reopening_ends());
    // The chain's last step connects the navigator's view changes, however
    // late it runs on a busy machine; then exactly one connection.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            emit window->navigator->view_changed();
            return view_changes > 0;
        },
        30000));
    const int before = view_changes;
    emit window->navigator->view_changed();
    EXPECT_EQ(view_changes, before + 1);
    // The chain has fitted the image to the laid-out window, in the view and
    // in the navigator's overview alike.
    kv::graphics_view* view = window->image_area->view->view;
    {
        SCOPED_TRACE("view");
        expect_fitted(*view, {300, 200});
    }
    ASSERT_TRUE(view->navigation);
    {
        SCOPED_TRACE("navigator");
        expect_fitted(*view->navigation, {300, 200});
    }
}

// Reopens the remembered image in a new window, as at the next start, with
// the whole start-up chain still ahead.
void reopen_window(std::unique_ptr<MainWindow>& window) {
    window.reset();
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_EQ(window->image_area->current_file_name, "last.png");
    ASSERT_TRUE(reopening()) << "the chain ran before the act";
}

// Waits until the start-up chain has run to its end, however late: its last
// step connects the navigator's view changes, right after its last fit.
bool start_chain_ends(MainWindow& window) {
    int view_changes = 0;
    const std::function<void()> own = window.lambda_view_change;
    window.lambda_view_change = [&] { ++view_changes; };
    const bool ended = QTest::qWaitFor(
        [&] {
            emit window.navigator->view_changed();
            return view_changes > 0;
        },
        30000);
    window.lambda_view_change = own;
    return ended;
}

QPoint middle_of(const QWidget* widget) {
    return QPoint(widget->width() / 2, widget->height() / 2);
}

// A left-button drag in the widget from its middle by the offset.
void drag(QWidget* widget, QPoint offset) {
    const QPoint from = middle_of(widget);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + offset * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, from + offset);
}

// What a person can have chosen of the view: its zoom and its place.
struct zoom_and_place {
    double zoom;
    QPoint scrolled;
    explicit zoom_and_place(const QGraphicsView& view)
        : zoom(view.transform().m11()),
          scrolled(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()) {}
    bool operator==(const zoom_and_place& o) const { return zoom == o.zoom && scrolled == o.scrolled; }
};

// A person who zooms or moves the view while the last image comes back
// keeps the view so: the start-up chain, however late it runs, fits only a
// view nobody chose. Each act comes before any event round, so the whole
// chain is still ahead; the chain's fit would change the zoom.
TEST_F(settings_test, a_zoom_chosen_while_the_last_image_comes_back_stays) {
    const QString path = home.file("last.png");
    ASSERT_TRUE(flat_image(3000, 2000, QColor(200, 60, 40)).save(path));
    QSettings().setValue("settings_file_last_image", path);
    const auto port = [](MainWindow& w) { return w.image_area->view->view->viewport(); };
    struct act {
        const char* name;
        std::function<void(MainWindow&)> run;
    };
    const act acts[] = {
        {"a click on 1:1", [](MainWindow& w) { QTest::mouseClick(w.navigator->button_100, Qt::LeftButton); }},
        {"a wheel turn over the view",
         [&](MainWindow& w) {
             const QPoint at = middle_of(port(w));
             QWheelEvent wheel(at, port(w)->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(port(w), &wheel);
         }},
        {"a drag of the view", [&](MainWindow& w) { drag(port(w), QPoint(-60, -40)); }},
        {"an arrow key over the view", [](MainWindow& w) { QTest::keyClick(w.image_area->view->view, Qt::Key_Right); }},
        {"a press into the navigator's overview",
         [](MainWindow& w) {
             QWidget* overview = w.navigator->navigation->viewport();
             QTest::mouseClick(overview, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
         }},
        {"a click into the picture, then 1:1",
         [&](MainWindow& w) {
             QTest::mouseClick(port(w), Qt::LeftButton, Qt::NoModifier, middle_of(port(w)));
             QTest::mouseClick(w.navigator->button_100, Qt::LeftButton);
         }},
    };
    for (const act& a : acts) {
        SCOPED_TRACE(a.name);
        reopen_window(window);
        if (HasFatalFailure()) return;
        kv::graphics_view* view = window->image_area->view->view;
        const zoom_and_place shown(*view);
        a.run(*window);
        const zoom_and_place chosen(*view);
        ASSERT_FALSE(chosen == shown) << "the act chose nothing";
        ASSERT_TRUE(start_chain_ends(*window));
        EXPECT_EQ(view->transform().m11(), chosen.zoom);
    }
}

// A click into the picture picks a colour, also when the hand wobbles; Shift
// and the background dial change neither zoom nor place. None of them is a
// choice of the view: the start-up chain fits the reopened picture all the
// same, however late.
TEST_F(settings_test, acts_that_choose_no_view_leave_the_last_image_fitted) {
    const QString path = home.file("last.png");
    ASSERT_TRUE(flat_image(3000, 2000, QColor(200, 60, 40)).save(path));
    QSettings().setValue("settings_file_last_image", path);
    struct act {
        const char* name;
        std::function<void(MainWindow&)> run;
    };
    const act acts[] = {
        {"a click into the picture",
         [](MainWindow& w) {
             QWidget* port = w.image_area->view->view->viewport();
             QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, middle_of(port));
         }},
        {"Shift over the view",
         [](MainWindow& w) {
             QTest::keyPress(w.image_area->view->view, Qt::Key_Shift, Qt::ShiftModifier);
             QTest::keyRelease(w.image_area->view->view, Qt::Key_Shift);
         }},
        {"a turn of the background dial",
         [](MainWindow& w) {
             const int before = w.navigator->background_dial->value();
             QTest::mouseClick(w.navigator->background_dial, Qt::LeftButton, Qt::NoModifier, QPoint(8, 30));
             EXPECT_NE(w.navigator->background_dial->value(), before) << "the dial did not turn";
         }},
        {"a click that wobbles within the click distance",
         [](MainWindow& w) {
             QWidget* port = w.image_area->view->view->viewport();
             drag(port, QPoint(4, -4));
         }},
        // The chain's own fits and the layout that follows a resize are no
        // person's choice: the last fit fits the grown window.
        {"a window that grows right after the chain's first fit",
         [](MainWindow& w) {
             auto once = std::make_shared<QMetaObject::Connection>();
             *once = QObject::connect(w.navigator->button_fit, &QPushButton::clicked, &w, [&w, once] {
                 QObject::disconnect(*once);
                 w.resize(w.size() + QSize(160, 120));
             });
         }},
    };
    for (const act& a : acts) {
        SCOPED_TRACE(a.name);
        reopen_window(window);
        if (HasFatalFailure()) return;
        a.run(*window);
        ASSERT_TRUE(start_chain_ends(*window));
        expect_fitted(*window->image_area->view->view, {3000, 2000});
    }
}

// The external view's last image is opened before its window is first shown
// and laid out; shown, the window fits it all the same.
TEST_F(settings_test, the_last_image_of_the_external_view_comes_back_fitted) {
    const QString path = home.file("last_external.png");
    ASSERT_TRUE(flat_image(300, 200, QColor(40, 160, 60)).save(path));
    QSettings().setValue("settings_file_last_image_external", path);
    window->toggle_external_view();
    ASSERT_TRUE(settle_until([&] { return window->external_area->isVisible(); }));
    settle();
    EXPECT_EQ(window->external_area->current_file_name, "last_external.png");
    expect_fitted(*window->external_area->view->view, {300, 200});
}

TEST_F(settings_test, without_reopening_the_view_is_watched_all_the_same) {
    window.reset();
    QSettings().setValue("settings_reopen", false);
    window = std::make_unique<MainWindow>();
    int view_changes = 0;
    window->lambda_view_change = [&] { ++view_changes; };
    emit window->navigator->view_changed();
    EXPECT_EQ(view_changes, 1);
}

TEST_F(settings_test, closing_keeps_keys_that_have_no_file_to_name) {
    const QString outside = home.file("outside.png");
    ASSERT_TRUE(flat_image(20, 10, QColor(90, 20, 30)).save(outside));
    QSettings().setValue("settings_file_last_image", "/photos/earlier.jpg");
    QSettings().setValue("settings_file_last_image_external", outside);
    load(flat_image(40, 30, QColor(10, 20, 30)));  // as pasted: no file name
    window->toggle_external_view();
    ASSERT_EQ(window->external_area->current_file_name, "outside.png");
    window->external_area->load_image(QImage(flat_image(8, 8, Qt::red)));
    window->dir_save = home.path();
    window.reset();
    EXPECT_EQ(QSettings().value("settings_file_last_image").toString(), "/photos/earlier.jpg");
    EXPECT_EQ(QSettings().value("settings_file_last_image_external").toString(), outside);
    EXPECT_EQ(QSettings().value("dir_save").toString(), home.path());
}

// Only a file that loaded becomes the last image. A load that failed (a text
// file opened as an image) leaves the image shown before, and that one comes
// back at the next start, without any message.
TEST_F(settings_test, a_failed_load_is_not_the_image_of_the_next_start) {
    const QString good = home.file("good.png");
    ASSERT_TRUE(flat_image(30, 20, QColor(40, 90, 160)).save(good));
    const QString text = home.file("notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image\n");
    }
    ASSERT_TRUE(reopening_ends());
    window->image_area->load_image(good);
    {
        box_watcher boxes;
        window->image_area->load_image(text);
        EXPECT_EQ(boxes.titles, QStringList{"Loading failed"});
    }
    window.reset();
    EXPECT_EQ(QSettings().value("settings_file_last_image").toString(), good);

    box_watcher boxes;
    restart();
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(", ").toStdString();
    ASSERT_TRUE(window->image_area->loaded_image.image);
    EXPECT_EQ(window->image_area->loaded_image.image.width(), 30);
}

// A remembered file that is missing (on a drive that is not mounted) is
// passed over without a message and keeps its key, also through the close,
// so that it comes back once it is there again. One that is there but fails
// to load is forgotten after its message, so the start after that one is
// quiet. So for the last image at the start, for the one held back behind a
// file named on the command line that does not load, and for the external
// view's.
TEST_F(settings_test, a_missing_last_image_keeps_its_key_and_a_broken_one_is_forgotten) {
    const QString missing = home.file("unmounted/photos/gone.png");
    const QString broken = home.file("broken.png");
    const QString named = home.file("named.txt");
    test_support::write_file(broken.toStdString(), "\x89PNG but nothing after it");
    test_support::write_file(named.toStdString(), "not an image\n");
    struct restore_arguments {
        ~restore_arguments() { MainWindow::start_arguments.reset(); }
    } restore_after;
    enum class where { start, behind_a_named_file, external_view };
    // Starts the window and opens the image of the case; the boxes shown.
    const auto open = [&](where w) {
        box_watcher boxes;
        MainWindow::start_arguments.reset();
        if (w == where::behind_a_named_file) MainWindow::start_arguments = QStringList{"Huvola", named};
        restart();
        if (w == where::behind_a_named_file) {
            // The named file's load is tried once the event loop runs.
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->image_area->current_file_name == "named.txt"; }, 30000));
        }
        if (w == where::external_view) window->toggle_external_view();
        return boxes.titles;
    };
    const auto shown = [&](where w) {
        const kv::widget_image_area* area = w == where::external_view ? window->external_area : window->image_area;
        return area->loaded_image.image ? area->loaded_image.image.width() : 0;
    };
    struct row {
        where w;
        const char* key;
        QStringList boxes_before;  // of the named file
    };
    const row rows[] = {
        {where::start, "settings_file_last_image", {}},
        {where::behind_a_named_file, "settings_file_last_image", {"Loading failed"}},
        {where::external_view, "settings_file_last_image_external", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.key + std::string(r.w == where::behind_a_named_file ? " behind a named file" : ""));
        QFile::remove(missing);
        for (const QString& path : {missing, broken}) {
            SCOPED_TRACE(path.toStdString());
            const bool there = path == broken;
            window.reset();
            QSettings().setValue(r.key, path);
            EXPECT_EQ(open(r.w), r.boxes_before + (there ? QStringList{"Loading failed"} : QStringList{}));
            EXPECT_EQ(shown(r.w), 0);
            EXPECT_EQ(QSettings().contains(r.key), !there);
            // Closed once the start is over, the window keeps the key as it is.
            ASSERT_TRUE(reopening_ends());
            window.reset();
            EXPECT_EQ(QSettings().value(r.key).toString().toStdString(), there ? std::string() : path.toStdString());
            if (there) {
                // Forgotten: the next start shows no box for it.
                EXPECT_EQ(open(r.w), r.boxes_before);
            }
        }
        // The drive is back: the missing file opens.
        QSettings().setValue(r.key, missing);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(missing).path()));
        ASSERT_TRUE(flat_image(30, 20, QColor(40, 90, 160)).save(missing));
        window.reset();
        EXPECT_EQ(open(r.w), r.boxes_before);
        EXPECT_EQ(shown(r.w), 30);
    }
}

// The settings of a test run are its own: programs and shards that run at
// the same time never share a settings file, nor one with the user.
TEST(settings_of_the_run, live_in_the_runs_own_folder) {
    const QString run_folder = QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).path();
    ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    EXPECT_TRUE(QSettings().fileName().startsWith(run_folder + "/")) << QSettings().fileName().toStdString();
}

TEST_F(settings_test, validate_points_a_vanished_save_folder_into_pictures) {
    window->dir_save = home.path();
    EXPECT_FALSE(window->validate_settings());
    EXPECT_EQ(window->dir_save, home.path());
    window->dir_save = home.file("gone");
    EXPECT_TRUE(window->validate_settings());
    EXPECT_EQ(window->dir_save, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/dummy.file");
}

}  // namespace

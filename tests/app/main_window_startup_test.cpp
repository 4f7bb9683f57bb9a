// Start-up: the language choice, the restart question, the application
// object's hand-over of events to the window, and German texts.
#include "main_window_fixture.h"

#include "app_resources.h"
#include "preset_window_fixture.h"
#include "test_support.h"
#include "widget_test_helpers.h"

#include "kv/icc_profile.h"
#include "kv/widgets/application.h"
#include "kv/widgets/language.h"
#include "kv/widgets/proxy_style.h"
#include "kv/widgets/widget_image_area.h"

#include <QAbstractButton>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStyle>
#include <QTranslator>

namespace {

struct suffix_case {
    const char* setting;
    QLocale::Language system;
    const char* expected;
};

TEST(language_suffix, the_setting_else_a_supported_system_language_else_english) {
    const suffix_case cases[] = {
        {"", QLocale::German, "de"},    {"", QLocale::English, "en"},  {"", QLocale::French, "en"},
        {"", QLocale::Korean, "en"},    {"", QLocale::Japanese, "en"}, {"fr", QLocale::German, "fr"},
        {"de", QLocale::English, "de"}, {"xx", QLocale::German, "xx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::choose_language_suffix(QString::fromLatin1(c.setting), c.system), QString::fromLatin1(c.expected))
            << "setting '" << c.setting << "', system " << QLocale::languageToString(c.system).toStdString();
}

TEST(language_suffix, the_setting_is_read_from_the_settings) {
    QSettings().setValue(QStringLiteral("lang"), QStringLiteral("fr"));
    EXPECT_EQ(kv::get_language_suffix(QStringLiteral("lang")), QStringLiteral("fr"));
    QSettings().remove(QStringLiteral("lang"));
}

// Counts the boxes that come up and answers each with the button.
struct box_answerer {
    int boxes = 0;
    void answer_next(QMessageBox::StandardButton button) {
        widget_test::answer_modal([this, button](QWidget* w) {
            ++boxes;
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
    }
};

TEST(language_restart, asks_only_when_the_language_changed) {
    // A settings file of this process's own: test programs running at the
    // same time share the program's file and its "lang" key.
    test_support::scoped_application_name own_settings(QCoreApplication::applicationName() +
                                                       QStringLiteral("-language-test-") +
                                                       QString::number(QCoreApplication::applicationPid()));
    QSettings().setValue(QStringLiteral("lang"), QStringLiteral("de"));
    box_answerer answers;
    EXPECT_FALSE(kv::ask_for_application_restart_if_language_changed(nullptr, QStringLiteral("de")));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.boxes, 0);

    answers.answer_next(QMessageBox::Yes);
    EXPECT_FALSE(kv::ask_for_application_restart_if_language_changed(nullptr, QStringLiteral("en")));
    EXPECT_EQ(answers.boxes, 1);

    answers.answer_next(QMessageBox::No);
    EXPECT_TRUE(kv::ask_for_application_restart_if_language_changed(nullptr, QStringLiteral("en")));
    EXPECT_EQ(answers.boxes, 2);
    // "Quit now" asked the application to quit; the later cases need their loops.
    test_support::clear_quit_request();
    QFile::remove(QSettings().fileName());
}

using startup = main_window_fixture;

TEST_F(startup, a_file_open_event_reaches_the_window_only_while_it_is_visible) {
    test_support::temp_dir dir;
    const QString path = dir.file(QStringLiteral("opened.png"));
    ASSERT_TRUE(flat_image(30, 20, QColor(10, 20, 30)).save(path));

    window->hide();
    QFileOpenEvent hidden_request(path);
    kv::application<MainWindow>::hand_on(window.get(), &hidden_request, false);
    settle();
    EXPECT_FALSE(window->image_area->loaded_image.image) << "a hidden window loaded the file";

    window->show();
    QFileOpenEvent request(path);
    EXPECT_TRUE(kv::application<MainWindow>::hand_on(window.get(), &request, false));
    settle_until([&] { return bool(window->image_area->loaded_image.image); });
    ASSERT_TRUE(window->image_area->loaded_image.image);
    EXPECT_EQ(window->image_area->loaded_image.image.width(), 30);

    // Nothing is handed to a window that is gone.
    QFileOpenEvent late(path);
    EXPECT_FALSE(kv::application<MainWindow>::hand_on(nullptr, &late, false));
}

// The translators installed while it lives go with it (they belong to the
// application, which outlives the case).
class scoped_translators {
public:
    scoped_translators() : before_(QCoreApplication::instance()->findChildren<QTranslator*>()) {}
    ~scoped_translators() {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
            if (!before_.contains(t)) delete t;  // a translator leaves the application as it goes
    }

private:
    QList<QTranslator*> before_;
};

TEST_F(startup, a_file_named_at_start_is_opened_without_the_remembered_one_first) {
    test_support::temp_dir dir;
    // The remembered picture is the larger and 24-bit: its decode and its
    // conversion would show in the count of copies of its size.
    const QString remembered = dir.file(QStringLiteral("remembered.png"));
    const QString named = dir.file(QStringLiteral("named.png"));
    const QString broken = dir.file(QStringLiteral("broken.png"));
    QImage large(900, 700, QImage::Format_RGB32);
    large.fill(QColor(20, 200, 40));
    ASSERT_TRUE(large.save(remembered));
    ASSERT_TRUE(flat_image(300, 200, QColor(200, 20, 40)).save(named));
    test_support::write_file(broken.toStdString(), "not an image");

    // The remembered picture, and reopening on, whatever a case before left.
    QSettings settings;
    const QStringList keys = {QStringLiteral("settings_file_last_image"), QStringLiteral("settings_reopen")};
    struct restore {
        QSettings& settings;
        QStringList keys;
        QList<QVariant> kept;
        ~restore() {
            MainWindow::start_arguments.reset();
            for (int i = 0; i < keys.size(); ++i)
                if (kept[i].isValid())
                    settings.setValue(keys[i], kept[i]);
                else
                    settings.remove(keys[i]);
        }
    } restore_after{settings, keys, {settings.value(keys[0]), settings.value(keys[1])}};
    settings.setValue(QStringLiteral("settings_reopen"), true);

    struct start_case {
        const char* what;
        QString argument;
        int width;  // of the picture shown in the end
        bool remembered_opened;
    };
    const start_case cases[] = {
        {"a picture", named, 300, false},
        // The named file fails: the remembered picture shows after all (the
        // box that says so is answered), the area names the file tried, as
        // before.
        {"a file that is no picture", broken, 900, true},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each window remembers its picture when it goes.
        window.reset();
        settings.setValue(QStringLiteral("settings_file_last_image"), remembered);
        MainWindow::start_arguments = QStringList{QStringLiteral("Huvola"), c.argument};
        // Answers every box while the case runs, and only then.
        box_watcher boxes;
        std::string log;
        {
            // The decoder names every file it opens; the window takes the
            // streams over, so the sink outlives it.
            test_support::standard_streams_sink streams;
            // Gone before the sink even when the case stops early: the window
            // gives the streams back to it as it goes.
            struct window_first {
                std::unique_ptr<MainWindow>& window;
                ~window_first() { window.reset(); }
            } window_goes_first{window};
            window = std::make_unique<MainWindow>();
            window->show();
            ASSERT_TRUE(settle_until([&] { return window->image_area->loaded_image.image.width() == c.width; }));
            settle();
            EXPECT_EQ(window->image_area->current_file_name, QFileInfo(c.argument).fileName());
            window.reset();
            log = streams.sink.str();
        }
        EXPECT_EQ(log.find("remembered.png") != std::string::npos, c.remembered_opened) << log;
    }
    window.reset();
}

TEST(startup_language, lang_de_gives_german_texts) {
    huvola_init_resources();
    kv::init_toolkit_data();
    QSettings().setValue(QStringLiteral("lang"), QStringLiteral("de"));
    scoped_translators german;
    kv::install_translators(kv::get_language_suffix(QStringLiteral("lang")));
    MainWindow window;
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kontrast:"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hauttöne schützen")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Contrast:")));
    QSettings().remove(QStringLiteral("lang"));
}

}  // namespace

namespace {

TEST(proxy_style, lists_open_sliders_jump_and_tooltips_wait_as_set) {
    const int platform_asleep = QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay);
    kv::proxy_style style;
    style.tooltip_wake_up_delay = 2000;
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup), 0);
    EXPECT_EQ(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 2000);
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_FallAsleepDelay), platform_asleep);
    // Anything else is the platform style's answer.
    EXPECT_EQ(style.styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition),
              QApplication::style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition));
}

}  // namespace

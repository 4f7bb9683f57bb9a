// The presets box of the main window: saving, picking, the return key,
// deleting, the refusals and failures it shows, and the move of old presets
// at the start.
#include "preset_window_fixture.h"

#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/lineedit.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <QWindow>
#include <string>
#include <utility>
#include <vector>

namespace {

using presets_box = looks_fixture;

// The user types a name into the box.
void type_name(kv::combobox* box, const QString& name) {
    box->lineEdit()->clear();
    if (!name.isEmpty()) QTest::keyClicks(box->lineEdit(), name);
}

// Return in the box's line edit, delivered through the window as the
// platform delivers it: a key sent to the line edit itself reaches the
// editable box twice, a real one once.
void press_return(QWidget* window, kv::combobox* box) {
    QApplication::setActiveWindow(window);
    box->lineEdit()->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
}

TEST_F(presets_box, header_row_holds_label_box_and_two_buttons) {
    kv::combobox* box = window->preset_combobox;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEditable());
    EXPECT_TRUE(box->wheel_lock);
    EXPECT_EQ(box->height(), 22);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(window->button_preset_save->size(), QSize(23, 22));
    EXPECT_EQ(window->button_preset_delete->size(), QSize(23, 22));
    // Left to right: label, box, save, delete, all in one row.
    const auto x_of = [this](QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)).x(); };
    EXPECT_LT(x_of(box), x_of(window->button_preset_save));
    EXPECT_LT(x_of(window->button_preset_save), x_of(window->button_preset_delete));
    EXPECT_EQ(box->mapTo(window.get(), QPoint(0, 0)).y() / 42, 0);
    if (const char* out = std::getenv("HUVOLA_LOOK_DIR")) {
        box->setCurrentText("Warm look");
        window->grab(QRect(0, 0, 600, 60)).save(QString(out) + "/header_presets.png");
    }
}

// Saved, changed, picked again: the whole look comes back and the box keeps
// the name.
TEST_F(presets_box, saving_and_picking_restore_the_look) {
    kv::hcl_lut_cone_item& a = add_point(200, 40, 40);
    a.radius = 9000;
    a.falloff = 2;
    kv::hcl_lut_cone_item& b = add_point(20, 40, 220);
    b.disabled = true;
    b.setSelected(true);
    window->fader_chroma->setValue(300);
    window->check_luminance_x8->setChecked(true);
    window->fader_boost->set_value(-40, false);
    const kv::json::value look = window->generate_preset();

    type_name(window->preset_combobox, "Warm");
    QTest::mouseClick(window->button_preset_save, Qt::LeftButton);
    EXPECT_EQ(test_support::read_file((preset_folder() + "/Warm.hvpr").toStdString()), preset_text(look));
    EXPECT_EQ(window->preset_combobox->count(), 1);
    EXPECT_EQ(window->preset_combobox->currentText(), "");

    window->clear_cone_points();
    window->fader_chroma->setValue(-10);
    window->check_luminance_x8->setChecked(false);
    window->fader_boost->set_value(0, false);
    window->update_image();
    ASSERT_NE(window->generate_preset(), look);

    window->preset_combobox->setCurrentIndex(0);
    EXPECT_EQ(window->generate_preset(), look);
    EXPECT_EQ(window->edit_boost->text(), "-40");
    EXPECT_EQ(window->preset_combobox->currentText(), "Warm");
    EXPECT_FALSE(window->preset_loading);
}

// A name with a leading dot: saved by Return, listed, picked, and refused as
// existing when saved once more. A .warm.hvpr kept from before is listed at
// the start.
TEST_F(presets_box, a_name_with_a_leading_dot_is_listed_and_picked) {
    test_support::write_file((preset_folder() + "/.warm.hvpr").toStdString(),
                             "[{\"slider_chroma\": 123}, {\"color_original_r\": 9}]");
    restart();
    ASSERT_EQ(window->preset_combobox->count(), 1);
    EXPECT_EQ(window->preset_combobox->itemText(0), ".warm");

    add_point(100, 150, 200);
    window->fader_contrast->setValue(-150);
    const kv::json::value look = window->generate_preset();
    type_name(window->preset_combobox, ".cool");
    press_return(window.get(), window->preset_combobox);
    ASSERT_TRUE(QFile::exists(preset_folder() + "/.cool.hvpr"));
    ASSERT_EQ(window->preset_combobox->count(), 2);
    EXPECT_EQ(window->preset_combobox->itemText(0), ".cool");

    window->preset_combobox->setCurrentIndex(1);
    EXPECT_EQ(window->fader_chroma->value(), 123);
    window->preset_combobox->setCurrentIndex(0);
    EXPECT_EQ(window->generate_preset(), look);

    box_watcher boxes;
    type_name(window->preset_combobox, ".cool");
    QTest::mouseClick(window->button_preset_save, Qt::LeftButton);
    EXPECT_EQ(boxes.titles, QStringList{"Name exists already"});
}

TEST_F(presets_box, save_button_refuses_and_says_why) {
    add_point(10, 20, 30);
    QDir().mkpath(preset_folder());
    test_support::write_file((preset_folder() + "/ab.hvpr").toStdString(), "[]");
    struct row {
        const char* name;
        bool points;
        const char* title;
    };
    const row rows[] = {
        {"", true, "No name given"},          {"/:*", true, "No name given"},  // nothing is left of it for a file name
        {"new", false, "Nothing to save"},    {"ab", true, "Name exists already"},
        {"a:b", true, "Name exists already"},  // the file of "a:b" is ab.hvpr
    };
    for (const row& r : rows) {
        if (!r.points) window->clear_cone_points();
        type_name(window->preset_combobox, r.name);
        box_watcher boxes;
        QTest::mouseClick(window->button_preset_save, Qt::LeftButton);
        EXPECT_EQ(boxes.titles, QStringList{r.title}) << r.name;
        if (!r.points) add_point(10, 20, 30);
    }
    EXPECT_EQ(test_support::read_file((preset_folder() + "/ab.hvpr").toStdString()), "[]");
    EXPECT_EQ(QDir(preset_folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ab.hvpr"});
}

// A preset whose file cannot be written is shown; nothing is listed.
TEST_F(presets_box, a_failed_write_is_shown) {
    add_point(10, 20, 30);
    // The file name fits, the temporary name beside it does not.
    const QString name(245, QLatin1Char('w'));
    type_name(window->preset_combobox, name);
    box_watcher boxes;
    QTest::mouseClick(window->button_preset_save, Qt::LeftButton);
    ASSERT_EQ(boxes.titles, QStringList{"Could not save preset"});
    EXPECT_EQ(boxes.texts[0],
              "The preset " + name + " could not be written to " + preset_folder() + "/" + name + ".hvpr.");
    EXPECT_EQ(window->preset_combobox->count(), 0);
}

// Return on a new name saves without the checks; on a known name it loads
// and empties the box.
TEST_F(presets_box, return_key_saves_a_new_name_and_loads_a_known_one) {
    add_point(100, 150, 200);
    window->fader_contrast->setValue(250);
    const kv::json::value look = window->generate_preset();
    type_name(window->preset_combobox, "Cool");
    press_return(window.get(), window->preset_combobox);
    ASSERT_TRUE(QFile::exists(preset_folder() + "/Cool.hvpr"));
    EXPECT_EQ(window->preset_combobox->count(), 1);

    window->clear_cone_points();
    window->fader_contrast->setValue(0);
    type_name(window->preset_combobox, "Cool");
    press_return(window.get(), window->preset_combobox);
    EXPECT_EQ(window->generate_preset(), look);
    EXPECT_EQ(window->preset_combobox->currentText(), "");
    EXPECT_EQ(window->preset_combobox->currentIndex(), -1);

    box_watcher boxes;
    type_name(window->preset_combobox, "?*");
    press_return(window.get(), window->preset_combobox);
    EXPECT_EQ(boxes.titles, QStringList{"No name given"});
    EXPECT_EQ(QDir(preset_folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Cool.hvpr"});
}

TEST_F(presets_box, delete_removes_the_file_without_asking) {
    add_point(1, 2, 3);
    for (const char* name : {"b", "A"}) {
        type_name(window->preset_combobox, name);
        QTest::mouseClick(window->button_preset_save, Qt::LeftButton);
    }
    ASSERT_EQ(window->preset_combobox->count(), 2);
    EXPECT_EQ(window->preset_combobox->itemText(0), "A");
    type_name(window->preset_combobox, "b");
    QTest::mouseClick(window->button_preset_delete, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(preset_folder() + "/b.hvpr"));
    EXPECT_EQ(window->preset_combobox->count(), 1);

    box_watcher boxes;
    type_name(window->preset_combobox, "");
    QTest::mouseClick(window->button_preset_delete, Qt::LeftButton);
    EXPECT_EQ(boxes.titles, QStringList{"Nothing to delete"});
}

// Picking a preset whose file went behind the program's back changes
// nothing.
TEST_F(presets_box, a_file_removed_behind_the_back_changes_nothing) {
    add_point(1, 2, 3);
    type_name(window->preset_combobox, "gone");
    QTest::mouseClick(window->button_preset_save, Qt::LeftButton);
    add_point(9, 9, 9);
    const kv::json::value before = window->generate_preset();
    ASSERT_TRUE(QFile::remove(preset_folder() + "/gone.hvpr"));
    window->preset_combobox->setCurrentIndex(0);
    EXPECT_EQ(window->generate_preset(), before);
}

// Old presets in the settings move into files at the start; when one cannot
// be written, the box says so and the old store stays in use.
TEST_F(presets_box, old_presets_move_into_files_at_the_start) {
    const std::string two = "{\"Old\": [{\"slider_chroma\": 5}], \"t/wo\": [{\"slider_chroma\": 6}]}";
    QSettings().setValue("lut_cone_presets", QString::fromStdString(two));
    QSettings().remove("lut_cone_presets_migrated");
    QDir().mkpath(preset_folder() + "/two.hvpr");
    {
        box_watcher boxes;
        restart();
        ASSERT_EQ(boxes.titles, QStringList{"Preset migration error"});
        EXPECT_EQ(boxes.texts[0], "Only 1 of 2 presets could be mirgrated!\nPlease check in " + preset_folder() +
                                      " which presets were migrated correctly.");
    }
    EXPECT_FALSE(QSettings().value("lut_cone_presets_migrated", false).toBool());
    EXPECT_EQ(QSettings().value("lut_cone_presets").toString(), QString::fromStdString(two));
    // The list comes from the old store.
    EXPECT_EQ(window->preset_combobox->itemText(1), "t/wo");

    ASSERT_TRUE(QDir(preset_folder() + "/two.hvpr").removeRecursively());
    {
        box_watcher boxes;
        restart();
        EXPECT_TRUE(boxes.titles.isEmpty());
    }
    EXPECT_TRUE(QSettings().value("lut_cone_presets_migrated").toBool());
    EXPECT_FALSE(QSettings().contains("lut_cone_presets"));
    ASSERT_EQ(window->preset_combobox->count(), 2);
    EXPECT_EQ(window->preset_combobox->itemText(0), "Old");
    EXPECT_EQ(window->preset_combobox->itemText(1), "two");
}

// The look of a preset file: the global object and `points` points with
// every member, as the program writes them.
kv::json::value file_look(int points) {
    kv::json::value look(kv::json::type::array);
    kv::json::value global(kv::json::type::object);
    kv::json::make_object(global, "slider_chroma", 10, "slider_luminance", -200, "slider_contrast", 30,
                          "slider_chroma_multiplier", false, "slider_contrast_multiplier", false,
                          "slider_luminance_multiplier", true, "boost_skintones_amount", 5, "protect_skintones_amount",
                          6, "skintone_hue_amount", -7);
    look.elements.push_back(std::move(global));
    for (int i = 0; i < points; ++i) {
        kv::json::value point(kv::json::type::object);
        kv::json::make_object(point, "color_original_r", 1000 + i, "color_original_g", 2000, "color_original_b",
                              (i * 7919) % 65536, "color_modified_r", 4000, "color_modified_g", 5000,
                              "color_modified_b", 6000, "falloff", i % 3, "radius", 9000 + i, "disabled", false,
                              "auto_radius", false, "show_influence", false, "selected", false);
        look.elements.push_back(std::move(point));
    }
    return look;
}

// Counts the paints of a widget while it lives.
class paint_counter : public QObject {
public:
    explicit paint_counter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~paint_counter() override { widget_->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }

private:
    QWidget* widget_;
};

// Picked from the box, a file applies whole as far as it can: a fader
// member beyond its fader's range is held at the range's end (also past
// 32 bits, where a wrap would land inside it), and the field beside a
// skin-tone fader shows what the fader holds; a point member that its field
// cannot hold, or that is no number, counts as missing. A file the program
// wrote, also behind a byte-order mark and with thousands of points, loads
// exactly, and the cone is painted once. A file that holds no array applies
// nothing.
TEST_F(presets_box, picked_files_apply_what_their_fields_can_hold) {
    const std::string one = preset_text(file_look(1));
    // The file with one member's stored text replaced.
    const auto change = [](std::string text, const char* member, const std::string& stored) {
        const std::string key = std::string("\"") + member + "\": ";
        const std::size_t at = text.find(key);
        EXPECT_NE(at, std::string::npos) << member;
        const std::size_t end = text.find_first_of(",\n", at + key.size());
        return text.replace(at + key.size(), end - at - key.size(), stored);
    };
    const auto with = [&](const char* member, const std::string& stored) { return change(one, member, stored); };
    std::string ends = one;
    for (const auto& [member, stored] :
         std::vector<std::pair<const char*, std::string>>{{"slider_chroma", "-1000"},
                                                          {"slider_luminance", "12500"},
                                                          {"slider_contrast", "1000"},
                                                          {"boost_skintones_amount", "-100"},
                                                          {"protect_skintones_amount", "100"},
                                                          {"skintone_hue_amount", "100"},
                                                          {"color_original_r", "0"},
                                                          {"color_modified_g", "65535"},
                                                          {"falloff", "255"},
                                                          {"radius", "-2147483648"}})
        ends = change(ends, member, stored);
    struct row {
        const char* what;
        std::string text;
        std::string applied;  // the look afterwards; empty: as before
    };
    const row rows[] = {
        {"as written", one, one},
        {"after a byte-order mark", "\xEF\xBB\xBF" + one, one},
        {"members at the ends of their ranges", ends, ends},
        {"chroma 1001", with("slider_chroma", "1001"), with("slider_chroma", "1000")},
        {"chroma 4294967396", with("slider_chroma", "4294967396"), with("slider_chroma", "1000")},
        {"luminance -4294967196", with("slider_luminance", "-4294967196"), with("slider_luminance", "-12500")},
        {"luminance 12501", with("slider_luminance", "12501"), with("slider_luminance", "12500")},
        {"contrast -1001", with("slider_contrast", "-1001"), with("slider_contrast", "-1000")},
        {"boost 101", with("boost_skintones_amount", "101"), with("boost_skintones_amount", "100")},
        {"boost 4294967396", with("boost_skintones_amount", "4294967396"), with("boost_skintones_amount", "100")},
        {"protect -1", with("protect_skintones_amount", "-1"), with("protect_skintones_amount", "0")},
        {"skin-tone hue -101", with("skintone_hue_amount", "-101"), with("skintone_hue_amount", "-100")},
        {"chroma -nan", with("slider_chroma", "-nan"), with("slider_chroma", "0")},
        {"protect 50.5", with("protect_skintones_amount", "50.5"), with("protect_skintones_amount", "0")},
        {"colour channel -1", with("color_original_g", "-1"), with("color_original_g", "0")},
        {"colour channel 65536", with("color_modified_b", "65536"), with("color_modified_b", "0")},
        {"fall-off -7", with("falloff", "-7"), with("falloff", "0")},
        {"fall-off 256", with("falloff", "256"), with("falloff", "0")},
        {"radius 4294967297", with("radius", "4294967297"), with("radius", "21845")},
        {"radius beyond 64 bits", with("radius", "99999999999999999999999"), with("radius", "21845")},
        {"colour NaN", with("color_original_r", "NaN"), with("color_original_r", "0")},
        {"radius Infinity", with("radius", "Infinity"), with("radius", "21845")},
        {"radius 1e999 as a fraction", with("radius", "1.0e999"), with("radius", "21845")},
        {"an object, not an array", R"({"slider_chroma": 500})", ""},
    };
    QDir().mkpath(preset_folder());
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        window->clear_cone_points();
        add_point(30, 60, 90).radius = 4321;
        window->fader_chroma->setValue(-20);
        window->update_image();
        const kv::json::value before = window->generate_preset();
        test_support::write_file((preset_folder() + "/case.hvpr").toStdString(), r.text);
        window->load_presets();
        window->preset_combobox->setCurrentIndex(0);
        settle();
        if (r.applied.empty()) {
            EXPECT_EQ(window->generate_preset(), before);
            continue;
        }
        EXPECT_EQ(window->generate_preset(), kv::json::interpret(r.applied));
        const std::pair<kv::fader_medium*, kv::lineedit*> skin[] = {
            {window->fader_boost, window->edit_boost},
            {window->fader_protect, window->edit_protect},
            {window->fader_skintone_hue, window->edit_skintone_hue}};
        for (const auto& [fader, field] : skin) EXPECT_EQ(field->text(), QString::number(fader->value()));
    }

    // Thousands of points: all of them, in order, and the cone painted as
    // often as for a single point, not once per point.
    const auto paints_applying = [&](const kv::json::value& look) {
        window->clear_cone_points();
        window->update_image();
        settle();
        test_support::write_file((preset_folder() + "/case.hvpr").toStdString(), preset_text(look));
        window->load_presets();
        paint_counter cone_paints(window->cone->view->viewport());
        window->preset_combobox->setCurrentIndex(0);
        settle();
        EXPECT_EQ(window->generate_preset(), look);
        return cone_paints.paints;
    };
    const int for_one = paints_applying(file_look(1));
    EXPECT_EQ(paints_applying(file_look(2000)), for_one);
}

}  // namespace

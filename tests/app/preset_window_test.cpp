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
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/lineedit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <QWindow>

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

}  // namespace

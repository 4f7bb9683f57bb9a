// The look as a preset value, the named presets behind the header's presets
// box, and the box with its save and delete buttons.
#include "main_window.h"

#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/theme.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Builds the header's square icon buttons alike: the resource icon with the theme's hover and
// normal colours, the "header" style type, a fixed 23 x 22 size and a tooltip. The caller places
// the returned widget in a layout.
kv::button_dark* header_icon_button(const char* icon, const QString& tooltip) {
    auto* b = new kv::button_dark();
    b->set_icon(QString::fromLatin1(icon), -1, -1, kv::theme::icon_hover, kv::theme::icon_normal);
    b->set_type("header");
    b->setFixedSize(23, 22);
    b->setToolTip(tooltip);
    return b;
}

}  // namespace

// The bar's preset controls; the rest of the bar (settings, exports, logo,
// about and help) is built around them.
void MainWindow::setup_layout_presets(QHBoxLayout* row) {
    auto* label = new QLabel(tr("Presets:"));
    label->setStyleSheet("color: rgb(141,141,141);");
    row->addWidget(label);

    // Editable, so the typed text serves as the name for a new preset, while the list holds the
    // saved names.
    preset_combobox = new kv::combobox(true);
    preset_combobox->setEditable(true);
    preset_combobox->setLineEdit(new kv::combobox_lineedit());
    preset_combobox->setFixedHeight(22);
    preset_combobox->setMinimumWidth(100);
    // No entry is chosen at start, so the field opens empty and no preset counts as loaded.
    preset_combobox->setCurrentIndex(-1);
    preset_combobox->setToolTip(
        tr("Enter a name for a preset here and use the save button to save it. Click the "
           "arrow to select saved presets."));
    row->addWidget(preset_combobox);
    preset_combobox->clearFocus();

    button_preset_save = header_icon_button(
        ":/images/icon_save.png", tr("Saves a preset with the name entered into the combo box. Names must be unique."));
    row->addWidget(button_preset_save);
    button_preset_delete = header_icon_button(":/images/icon_trash.png", tr("Deletes the currently selected preset."));
    row->addWidget(button_preset_delete);

    // Choosing a listed name loads it. Return in the field loads an existing name or saves a new
    // one. The two buttons save and delete.
    connect(preset_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::preset_index_changed);
    connect(preset_combobox->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::preset_return_pressed);
    connect(button_preset_save, &QPushButton::clicked, this, &MainWindow::preset_save_clicked);
    connect(button_preset_delete, &QPushButton::clicked, this, &MainWindow::preset_delete_clicked);
}

// Counterpart of load_preset: the current faders and x8 boxes go into preset_controls, and
// preset_from joins them with the cone's points into the stored JSON value.
kv::json::value MainWindow::generate_preset() const {
    preset_controls c;
    c.chroma = fader_chroma->value();
    c.luminance = fader_luminance->value();
    c.contrast = fader_contrast->value();
    c.chroma_x8 = check_chroma_x8->isChecked();
    c.contrast_x8 = check_contrast_x8->isChecked();
    c.luminance_x8 = check_luminance_x8->isChecked();
    c.boost_skin_tones = fader_boost->value();
    c.protect_skin_tones = fader_protect->value();
    c.skin_tone_hue = fader_skintone_hue->value();
    return preset_from(c, *cone->cone);
}

// preset_loading stays true for the whole load, and the sink's callbacks, driven by apply_preset,
// set the faders, the points and the multipliers in turn.
void MainWindow::load_preset(const kv::json::value& preset, bool add_step) {
    preset_loading = true;
    // However the load ends, the flag goes and the step is recorded.
    struct exit_action {
        MainWindow* window;
        bool add_step;
        // Runs when on_exit leaves scope, after the repaint, update and on_change below, so the
        // undo step records the finished load. It also runs if an exception leaves the function.
        ~exit_action() {
            window->preset_loading = false;
            if (add_step) window->add_undo_step();
        }
    } on_exit{this, add_step};

    preset_sink sink;
    sink.set_faders = [this](const preset_faders& f) {
        fader_chroma->setValue(f.chroma);
        fader_luminance->setValue(f.luminance);
        fader_contrast->setValue(f.contrast);
        // Each skin fader is paired with its text field, so one loop sets both.
        const std::pair<kv::fader_medium*, kv::lineedit*> skin[] = {
            {fader_boost, edit_boost}, {fader_protect, edit_protect}, {fader_skintone_hue, edit_skintone_hue}};
        const int values[] = {f.boost_skin_tones, f.protect_skin_tones, f.skin_tone_hue};
        for (int i = 0; i < 3; ++i) {
            skin[i].first->set_value(float(values[i]), false);
            // What the fader holds: a stored value beyond its range is held
            // at its bound, and the field beside it says so.
            skin[i].second->setText(QString::number(skin[i].first->value()));
        }
    };
    // Every stored point goes into the cone as a silent add; the one repaint after apply_preset
    // stands in for their paints.
    sink.add_point = [this](std::shared_ptr<kv::hcl_lut_cone_item> point) { cone->add(std::move(point), true); };
    // An empty optional leaves its box as it is, so a preset without a multiplier keeps the
    // current setting.
    sink.set_multipliers = [this](std::optional<bool> chroma, std::optional<bool> contrast,
                                  std::optional<bool> luminance) {
        if (chroma) check_chroma_x8->setChecked(*chroma);
        if (contrast) check_contrast_x8->setChecked(*contrast);
        if (luminance) check_luminance_x8->setChecked(*luminance);
    };
    // The returned count of added points decides below whether pending events are handled.
    const int added = apply_preset(preset, cone->cone, sink);
    // The silent adds only asked for a paint; the editor now paints once, at
    // once, as an add that is not silent would, so that the point controls
    // it shows or hides are settled before anything else happens.
    cone->repaint();
    if (added == 0) QCoreApplication::processEvents();
    update();
    // The cone's change callback is called once for the whole load, if one is set.
    if (cone->cone->on_change) cone->cone->on_change();
}

// A new store over the settings and the preset folder is built on every call; the helpers below
// each take their own.
preset_store MainWindow::presets() {
    return preset_store(settings, preset_file_location);
}

bool MainWindow::preset_exists(const QString& name) {
    return presets().exists(name);
}

kv::json::value MainWindow::read_preset(const QString& name) {
    return presets().read(name);
}

// Returns false after a critical message that names the file path; the callers in this file
// refresh the list either way.
bool MainWindow::write_preset(const QString& name, const kv::json::value& preset) {
    preset_store store = presets();
    if (store.write(name, preset)) return true;
    show_critical(tr("Could not save preset"),
                  tr("The preset %1 could not be written to %2.").arg(name, store.preset_path(name)));
    return false;
}

void MainWindow::load_presets() {
    // The flag makes preset_index_changed ignore the index changes from clear and addItems, so
    // refilling the list never loads a preset.
    preset_list_refreshing = true;
    preset_combobox->clear();
    preset_combobox->addItems(presets().names());
    preset_combobox->setCurrentText(QString());
    preset_combobox->setCurrentIndex(-1);
    preset_combobox->clearFocus();
    preset_list_refreshing = false;
}

void MainWindow::migrate_presets() {
    const preset_store::migration m = presets().migrate();
    // Nothing is shown when every preset moved; otherwise the message gives the counts, such as 3
    // of 5.
    if (m.complete()) return;
    show_critical(tr("Preset migration error"),
                  tr("Only %1 of %2 presets could be mirgrated!\nPlease check in %3 which presets were migrated "
                     "correctly.")
                      .arg(m.migrated)
                      .arg(m.total)
                      .arg(preset_file_location));
}

// Callers empty the cone before load_preset, so a preset's points replace the current ones rather
// than add to them.
void MainWindow::clear_cone_points() {
    auto& points = cone->cone->points;
    while (!points.empty()) points.pop_back();
}

void MainWindow::show_critical(const QString& title, const QString& text) {
    kv::message_box::critical(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::preset_index_changed(int) {
    if (preset_list_refreshing) return;
    const QString name = preset_combobox->currentText();
    if (name.isEmpty() || !preset_exists(name)) return;
    const kv::json::value preset = read_preset(name);
    // Only a JSON array counts as a preset; the check comes before the clear, so an unreadable
    // file leaves the current look untouched.
    if (preset.tag != kv::json::type::array) return;
    clear_cone_points();
    load_preset(preset, true);
    preset_combobox->clearFocus();
}

// Return on an existing name loads that preset and empties the field; a new name saves the current
// look. Unlike the save button, this path does not check for an empty cone or report a duplicate.
void MainWindow::preset_return_pressed() {
    preset_combobox->clearFocus();
    const QString name = preset_combobox->lineEdit()->text();
    if (name.isEmpty()) return;
    // A name of removed characters only has no file name.
    if (preset_clean_name(name).isEmpty()) {
        show_critical(tr("No name given"), tr("No name given. Enter a name for the preset."));
        return;
    }
    if (preset_exists(name)) {
        const kv::json::value preset = read_preset(name);
        if (preset.tag != kv::json::type::array) return;
        clear_cone_points();
        load_preset(preset, true);
        // After the load the field is emptied and no entry is chosen, as after load_presets.
        preset_combobox->setCurrentText(QString());
        preset_combobox->setCurrentIndex(-1);
        preset_combobox->clearFocus();
        return;
    }
    write_preset(name, generate_preset());
    load_presets();
}

// Rejects, in this order, a name that cleans to nothing, a cone without points and a name already
// taken; only then does it write and refill the list.
void MainWindow::preset_save_clicked() {
    const QString name = preset_combobox->currentText();
    if (preset_clean_name(name).isEmpty()) {
        show_critical(tr("No name given"), tr("No name given. Enter a name for the preset."));
        return;
    }
    if (cone->cone->points.empty()) {
        show_critical(tr("Nothing to save"), tr("There are no points in the Huvola."));
        return;
    }
    if (preset_exists(name)) {
        show_critical(tr("Name exists already"),
                      tr("A preset with that name exists already, the names must be unique."));
        return;
    }
    write_preset(name, generate_preset());
    load_presets();
}

// Only an empty name is rejected; the named preset is removed without asking, and the list is
// refilled.
void MainWindow::preset_delete_clicked() {
    const QString name = preset_combobox->currentText();
    if (name.isEmpty()) {
        show_critical(tr("Nothing to delete"), tr("Nothing selected. Select a preset or enter its name to delete it."));
        return;
    }
    presets().remove(name);
    load_presets();
}

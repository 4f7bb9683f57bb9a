#pragma once
// The program's main window. One class, several files by concern:
// main_window.cpp builds the window and its panels, main_window_pipeline.cpp
// turns the loaded image into what the views and the histogram show,
// main_window_picking.cpp takes colours from the views and handles the
// window's events, main_window_presets.cpp, main_window_undo.cpp and
// main_window_saving.cpp keep looks and images, main_window_header.cpp,
// main_window_settings.cpp and main_window_shortcuts.cpp hold the header
// bar, the settings and the keyboard commands, and main_window_log_window.cpp
// wires the log.

#include "lut_composition.h"
#include "main_window_log.h"
#include "main_window_rules.h"
#include "preset_store.h"
#include "preview_pass.h"
#include "undo_record.h"

#include "kv/icc_monitor_profile_helper.h"
#include "kv/image_unified.h"
#include "kv/json.h"
#include "kv/lut.h"
#include "kv/pixel.h"
#include "kv/widgets/main_window.h"

#include <QByteArray>
#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTransform>

#include <lcms2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QProgressDialog;
class QScrollArea;
class QVBoxLayout;
class hv_widget_image_area;

namespace kv {
class button_dark;
class checkbox;
class combobox;
class fader_medium;
class fader_normal;
class hcl_lut_cone;
class histogram;
class lineedit;
class navigator_zoom_widget;
class widget_image_area;
}  // namespace kv

class MainWindow : public kv::main_window {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window, set by the constructor; the external view's area and the
    // cone editor reach the window through it.
    static MainWindow* instance_;

    // Public: the application object hands its events on to the window.
    bool event(QEvent* e) override;

    // The look's LUT from the cone and the controls, after the undo step and
    // the reset of the presets box.
    void calc_lut(bool final);
    // The controls' values as the LUT composition reads them.
    lut_controls current_controls() const;

    void update_image();
    void update_image_external();
    void update_icc_lut();
    void update_icc_lut_external();
    void neutral_icc_lut(kv::image_unified<kv::image_simple<4, unsigned char>>& image) const;
    void refresh_resulting_histogram();
    void toggle_external_view();
    // The command line (the program path first): the first argument is
    // echoed and opened as an image.
    void open_arguments(const QStringList& arguments);
    // When set, the constructor reads these in place of the application's
    // arguments (tests).
    static std::optional<QStringList> start_arguments;

    // Colour picking: mode 1 hands over a colour, mode 2 a colour with the
    // drag distance from the press, mode 3 a position.
    void pick_color(std::function<void(kv::pixel_argb)> callback, bool show_original);
    void pick_color(std::function<void(kv::pixel_argb, bool, int, int)> callback);
    void pick_color(std::function<void(QPoint, bool)> callback, bool show_original);
    void handle_color_pick_mouse_press(QMouseEvent* e);
    void handle_color_pick_mouse_move(QMouseEvent* e);
    void handle_color_pick_mouse_release(QMouseEvent* e);
    void abort_picking();

    // Saving: asks for a file and writes the graded image at full size with
    // the loaded image's profile; a failed write is shown.
    void save_image();
    // The graded image at full size through the final LUT (no influence
    // marking, hatching or display conversion); empty without an image.
    kv::image_unified<kv::image_crossbreed> render_final();
    // The same into a target of the loaded image's size.
    void run_final_pass(kv::image_unified<kv::image_crossbreed>& target);

    // Presets: the look as one JSON value, and the named presets.
    kv::json::value generate_preset() const;
    // Adds the preset's points to the cone (callers empty it first) and sets
    // the controls; records one undo step at the end when asked.
    void load_preset(const kv::json::value& preset, bool add_undo_step);
    void load_presets();
    bool preset_exists(const QString& name);
    kv::json::value read_preset(const QString& name);
    bool write_preset(const QString& name, const kv::json::value& preset);
    // The one-time move of the presets from the settings into files.
    void migrate_presets();
    // Releases every cone point, the last first.
    void clear_cone_points();

    // Undo: records the current look unless it equals the last recorded
    // one; then sets the editor's undo and redo buttons.
    void add_undo_step();

    // Settings: read once by the constructor (with the reopening of the
    // last image), written by the destructor.
    void load_settings();
    void save_settings();
    // Set when a person zooms or moves the view (the navigator's zoom
    // controls or overview, the wheel, a drag or scroll of the view, or a
    // zoom shortcut) while the start-up chain runs: the chain's fits then
    // leave the view as chosen.
    bool view_chosen_at_start = false;
    // Keeps the file an area shows in *shown: set by each load that
    // succeeded, emptied by one of pixels (a pasted image has no file).
    void remember_shown_file(kv::widget_image_area* area, QString* shown);
    // Loads the file the key names into the area; a file that is there but
    // no longer loads is forgotten, after the area's message.
    void reopen_image(kv::widget_image_area* area, const QString& key, const QString& shown);
    // Removes the key when the remembered file at path exists and did not
    // load (nothing is shown). A missing file keeps its key, passed over
    // without a message: a photo on a drive that is not mounted comes back
    // once the drive is.
    void forget_unloadable_image(const QString& key, const QString& path, const QString& shown);
    // When the folder of dir_save is gone, points it into the pictures
    // folder; true then.
    bool validate_settings();
    // The header's settings button: the dialog, then the profile fallback
    // and the language question.
    void settings_command();
    // The header's exports of the look.
    void export_lut();
    void export_ox();
    // Called once the export's progress dialog shows (tests look at it).
    static std::function<void(QProgressDialog*)> ox_progress_hook;
    void setup_shortcuts();
    // The shortcuts' actions that are more than a click.
    void paste_from_clipboard();
    void toggle_influence_marking();
    void toggle_zoom_at_pointer();
    void leave_full_screen();

    // The durations of the last update_image, for the benchmark and the log.
    struct update_stages {
        std::chrono::nanoseconds calc_lut{0}, histogram{0}, view{0}, navigator{0};
    };
    update_stages last_update_stages;
    // Whether update_image reports its steps on standard output.
    static bool update_image_timer_enabled;
    // How often display_lut was built (update_icc_lut): an open rebuilds it
    // only when what it is made from changed.
    int display_table_builds = 0;

    kv::pixel_argb press_color = kv::pixel_argb(0xFF000000u);
    std::function<void(kv::pixel_argb)> pick_callback_color;
    std::function<void(kv::pixel_argb, bool, int, int)> pick_callback_drag;
    std::function<void(QPoint, bool)> pick_callback_point;
    QPoint press_position;
    int picking_mode = 0;

    kv::widget_image_area* image_area = nullptr;
    kv::hcl_lut_cone* cone = nullptr;
    kv::button_dark* button_hatching = nullptr;
    histogram_arrays histogram_bins{};
    QScrollArea* right_panel = nullptr;
    // The header bar's presets box and its two buttons.
    kv::combobox* preset_combobox = nullptr;
    kv::button_dark* button_preset_save = nullptr;
    kv::button_dark* button_preset_delete = nullptr;
    kv::button_dark* button_reset = nullptr;
    kv::button_dark* button_settings = nullptr;
    kv::button_dark* button_to_lut = nullptr;
    kv::button_dark* button_to_ox = nullptr;
    kv::button_dark* button_about = nullptr;
    kv::button_dark* button_help = nullptr;
    QCursor cursor_pipette;
    QPixmap magnifier_pixmap;
    QString preset_file_location;
    kv::navigator_zoom_widget* navigator = nullptr;
    kv::histogram* histogram = nullptr;
    hv_widget_image_area* external_area = nullptr;
    // The files the two areas show: only a file that loaded is remembered
    // as the last image (the areas' current names also follow a failed
    // load, so that stepping moves past it).
    QString shown_image_file;
    QString shown_image_file_external;

    kv::fader_medium* fader_protect = nullptr;
    kv::lineedit* edit_protect = nullptr;
    kv::fader_medium* fader_boost = nullptr;
    kv::lineedit* edit_boost = nullptr;
    kv::fader_medium* fader_skintone_hue = nullptr;
    kv::lineedit* edit_skintone_hue = nullptr;
    kv::fader_normal* fader_chroma = nullptr;
    kv::fader_normal* fader_luminance = nullptr;
    kv::fader_normal* fader_contrast = nullptr;
    kv::checkbox* check_chroma_x8 = nullptr;
    kv::checkbox* check_luminance_x8 = nullptr;
    kv::checkbox* check_contrast_x8 = nullptr;
    kv::lineedit* edit_contrast = nullptr;
    kv::lineedit* edit_chroma = nullptr;
    kv::lineedit* edit_luminance = nullptr;

    // Parameters of the next LUT pass.
    QPointF view_offset{0.0, 0.0};
    QRect visible_rect;
    float view_scale = 1.0f;

    // What std::cout and std::cerr write while the window exists, and its
    // "Application Log" view (Ctrl+Shift+L).
    main_window_log output_log;

    QString last_lut_export_path;
    lut16 lut;
    lut16 lut_hue_red;
    lut16 lut_hue_yellow;
    undo_record undo;
    // Set while load_preset runs: recomputations then record no undo step and
    // leave the presets box alone.
    bool preset_loading = false;
    // Set while load_presets refills the box: its index changes load nothing.
    bool preset_list_refreshing = false;

    QSettings settings;
    kv::monitor_profile_helper monitor;
    cmsHPROFILE monitor_profile = nullptr;
    kv::image_unified<kv::image_simple<4, unsigned char>> display_lut;
    cmsHPROFILE external_monitor_profile = nullptr;
    kv::image_unified<kv::image_simple<4, unsigned char>> display_lut_external;
    QString dir_save;
    std::function<void()> lambda_view_change;

public slots:
    void do_undo();
    void do_redo();
    // Puts the graded image at full size on the clipboard.
    void copy_image();

    // The presets box and its buttons.
    void preset_index_changed(int index);
    void preset_return_pressed();
    void preset_save_clicked();
    void preset_delete_clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void setup_layout_header(QGridLayout* grid);
    void setup_layout_presets(QHBoxLayout* row);
    void setup_layout_view_and_navigator(QGridLayout* grid, QVBoxLayout* column);
    void setup_layout_histogram(QVBoxLayout* column);
    void setup_layout_cone(QVBoxLayout* column);
    void setup_layout_skintone(QVBoxLayout* column);
    void setup_layout_contrast(QVBoxLayout* column);
    void setup_log_window();

    void image_loaded();
    // The end of a load: the one render of the new image, at the geometry
    // the area has fitted it to.
    void image_shown();
    // What image_loaded keeps from painting until image_shown.
    std::vector<QWidget*> held_widgets() const;
    // Rebuilds display_lut unless it was built for the same profiles.
    void refresh_display_table();
    // The area's view shows its display image, fitted.
    static void show_fitted(kv::widget_image_area* area);
    // Common steps of the three forms of pick_color.
    void start_picking(int mode, bool show_original, const std::function<void()>& store_callback);
    // The viewport test of the main view's paint, and the visible-area test.
    void viewport_test();
    void external_viewport_test();
    void view_change_test();
    // The main display's profile; sRGB when the display publishes none.
    static cmsHPROFILE display_profile_or_srgb();
    void disable_cone_undo_buttons();
    void set_undo_buttons(undo_record::buttons states);
    preset_store presets();
    // Shows a critical box with the single button Ok.
    void show_critical(const QString& title, const QString& text);
    void external_image_loaded();
    void reset_controls();
    // Fills the pass inputs from the members; the display table only while
    // the destination is shown on the main display.
    preview_inputs pass_inputs(const uint32_t* display_table) const;
    // Renders one view's destination image at the widget's size through the
    // view's mapping; returns its opaque rectangle (run_gathered_pass).
    QRect render_view(kv::image_unified<kv::image_crossbreed>& target, class QGraphicsView* view, QSize size,
                      preview_gather& gather);
    // The 5 x 5 window pixels around pos, as grabbed.
    QPixmap grab_around(const QPoint& pos);

    // The viewport transforms (and the main view's size) that the shown
    // pixels were rendered for.
    std::optional<QTransform> last_view_transform;
    QSize last_view_size;
    std::optional<QTransform> last_external_transform;
    QRect old_visible_area;
    kv::image_unified<kv::image_crossbreed> histogram_preview;

    // What display_lut was built from: no transform (the neutral table), or
    // the loaded image's profile bytes toward the display's profile in the
    // pixel format of its depth.
    struct display_table_source {
        bool transform = false;
        bool wide = false;
        QByteArray profile;
        cmsHPROFILE target = nullptr;
        bool operator==(const display_table_source& o) const {
            return transform == o.transform && wide == o.wide && profile == o.profile && target == o.target;
        }
    };
    // Empty while nothing identifies the table (a transform without
    // attached profile bytes).
    std::optional<display_table_source> display_lut_source;
    display_table_source display_table_source_now() const;
    // Set from a new image's arrival until it is shown and fitted: renders
    // asked for meanwhile (render_due) become the one render at the end.
    bool renders_held = false;
    bool render_due = false;
    // The file named on the command line, from construction until its load
    // has been tried; and the last image, held back meanwhile.
    QString named_at_start;
    QString held_last_image;
    // display_lut shows every colour as itself: the passes leave it out.
    bool display_lut_neutral = true;
    // The source pixels the view, the navigator and the histogram show, and
    // the count of loads they are checked against.
    preview_gather view_gather, navigator_gather, histogram_gather;
    uint64_t source_generation = 0;
    // The blue-step table of lut, and the look it was made of.
    const kv::lut_bgra8_steps* steps_of_lut() const;
    mutable std::unique_ptr<kv::lut_bgra8_steps> lut_steps;
    mutable lut16 lut_steps_source;
};

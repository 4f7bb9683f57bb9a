#pragma once
// The program's main window. One class, several files by concern:
// main_window.cpp builds the window and its panels, main_window_pipeline.cpp
// turns the loaded image into what the views and the histogram show,
// main_window_picking.cpp takes colours from the views and handles the
// window's events, main_window_log_window.cpp wires the log, and
// main_window_stubs.cpp holds what the header bar, presets, undo, saving,
// settings and shortcuts still have to add.

#include "lut_composition.h"
#include "main_window_log.h"
#include "main_window_rules.h"
#include "preview_pass.h"

#include "kv/icc_monitor_profile_helper.h"
#include "kv/image_unified.h"
#include "kv/json.h"
#include "kv/lut.h"
#include "kv/pixel.h"
#include "kv/widgets/main_window.h"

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
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class hv_widget_image_area;

namespace kv {
class button_dark;
class checkbox;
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

    // Colour picking: mode 1 hands over a colour, mode 2 a colour with the
    // drag distance from the press, mode 3 a position.
    void pick_color(std::function<void(kv::pixel_argb)> callback, bool show_original);
    void pick_color(std::function<void(kv::pixel_argb, bool, int, int)> callback);
    void pick_color(std::function<void(QPoint, bool)> callback, bool show_original);
    void handle_color_pick_mouse_press(QMouseEvent* e);
    void handle_color_pick_mouse_move(QMouseEvent* e);
    void handle_color_pick_mouse_release(QMouseEvent* e);
    void abort_picking();

    // Stand-ins until undo, saving, presets, settings and shortcuts arrive.
    void add_undo_step();
    void save_image();
    void load_presets();
    void migrate_presets();
    void load_settings();
    void save_settings();
    void setup_shortcuts();

    // The durations of the last update_image, for the benchmark and the log.
    struct update_stages {
        std::chrono::nanoseconds calc_lut{0}, histogram{0}, view{0}, navigator{0};
    };
    update_stages last_update_stages;
    // Whether update_image reports its steps on standard output.
    static bool update_image_timer_enabled;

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
    // The header bar's presets box; absent until the header bar exists.
    QComboBox* combobox_presets = nullptr;
    kv::button_dark* button_reset = nullptr;
    QCursor cursor_pipette;
    QPixmap magnifier_pixmap;
    QString preset_file_location;
    kv::navigator_zoom_widget* navigator = nullptr;
    kv::histogram* histogram = nullptr;
    hv_widget_image_area* external_area = nullptr;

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
    std::vector<kv::json::value> undo_history;
    int undo_index = -1;
    std::size_t undo_limit = 1000;
    bool preset_applying = false;
    bool preset_list_filling = false;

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
    void setup_layout_view_and_navigator(QGridLayout* grid, QVBoxLayout* column);
    void setup_layout_histogram(QVBoxLayout* column);
    void setup_layout_cone(QVBoxLayout* column);
    void setup_layout_skintone(QVBoxLayout* column);
    void setup_layout_contrast(QVBoxLayout* column);
    void setup_log_window();

    void image_loaded();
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
    void external_image_loaded();
    void reset_controls();
    // Fills the pass inputs from the members; the display table only while
    // the destination is shown on the main display.
    preview_inputs pass_inputs(const uint32_t* display_table) const;
    // Renders one view's destination image at the widget's size through the
    // view's mapping.
    void render_view(kv::image_unified<kv::image_crossbreed>& target, class QGraphicsView* view, QSize size);
    // The 5 x 5 window pixels around pos, as grabbed.
    QPixmap grab_around(const QPoint& pos);

    // The viewport transforms (and the main view's size) that the shown
    // pixels were rendered for.
    std::optional<QTransform> last_view_transform;
    QSize last_view_size;
    std::optional<QTransform> last_external_transform;
    QRect old_visible_area;
    kv::image_unified<kv::image_crossbreed> histogram_preview;
};

#include "hcl_lut_cone_fixture.h"

#include "kv/hcl.h"
#include "kv/widgets/button.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/lineedit.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <utility>

namespace cone_editor_test {

namespace {

// The pointer, its buttons and the held modifiers belong to the application,
// not to one editor: a fader counts as under the mouse only when the pointer
// entered it, a move to where an earlier case left the pointer (the same
// spot of that case's editor) enters nothing, and while a button is down no
// widget is entered at all. With the buttons up, the pointer off every
// window and no modifier held, each case starts as a person who has not
// touched the editor yet.
void release_input(QWidget& window) {
    // Every modifier an earlier case may have left held (a shortcut test's
    // Ctrl+Shift, say), not just the one these cases press themselves. They
    // go first: the pointer's move below reaches the application as an event
    // that carries the modifiers held when it was made.
    const std::pair<Qt::Key, Qt::KeyboardModifier> modifiers[] = {{Qt::Key_Shift, Qt::ShiftModifier},
                                                                  {Qt::Key_Control, Qt::ControlModifier},
                                                                  {Qt::Key_Alt, Qt::AltModifier},
                                                                  {Qt::Key_Meta, Qt::MetaModifier},
                                                                  {Qt::Key_AltGr, Qt::GroupSwitchModifier}};
    for (const auto& [key, modifier] : modifiers)
        if (QGuiApplication::keyboardModifiers() & modifier)
            QTest::keyRelease(&window, key, QGuiApplication::keyboardModifiers() & ~Qt::KeyboardModifiers(modifier));
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & b) QTest::mouseRelease(&window, b);
    QCursor::setPos(-10000, -10000);
    QCoreApplication::processEvents();
}

}  // namespace

void editor_fixture::SetUp() {
    editor = std::make_unique<kv::hcl_lut_cone>(nullptr);
    editor->cone->on_change = [this] { ++cone_changes; };
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    release_input(*editor);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
}

void editor_fixture::TearDown() {
    release_input(*editor);
    editor.reset();
}

void editor_fixture::select(kv::hcl_lut_cone_item& point) {
    editor->scene->clearSelection();
    point.setSelected(true);
    if (point.on_change) point.on_change();
    paint();
}

std::shared_ptr<kv::hcl_lut_cone_item> editor_fixture::add_point(int r, int g, int b) {
    auto point = std::make_shared<kv::hcl_lut_cone_item>(editor->cone, r, g, b);
    editor->add(point, true);
    return point;
}

std::vector<QWidget*> editor_fixture::point_controls() const {
    const kv::hcl_lut_cone& x = *editor;
    return {x.fader_radius,
            x.fader_target_hue,
            x.fader_target_chroma,
            x.fader_target_luminance,
            x.fader_source_hue,
            x.fader_source_chroma,
            x.fader_source_luminance,
            x.lineedit_target_hue,
            x.lineedit_target_chroma,
            x.lineedit_target_luminance,
            x.lineedit_source_hue,
            x.lineedit_source_chroma,
            x.lineedit_source_luminance,
            x.button_pipette_source,
            x.button_color_source,
            x.button_pipette_target,
            x.button_color_target,
            x.button_falloff_linear,
            x.button_falloff_steep,
            x.button_falloff_strong,
            x.lineedit_radius,
            x.button_delete,
            x.button_enable,
            x.button_influence,
            x.button_auto_radius};
}

void editor_fixture::paint() const {
    editor->repaint();
}

void drag_fader(QSlider& fader, int v) {
    fader.setValue(v);
    fader.repaint();
}

QPoint handle_centre(QSlider& fader) {
    QStyleOptionSlider option;
    option.initFrom(&fader);
    option.orientation = fader.orientation();
    option.minimum = fader.minimum();
    option.maximum = fader.maximum();
    option.sliderPosition = fader.sliderPosition();
    option.sliderValue = fader.value();
    option.singleStep = fader.singleStep();
    option.pageStep = fader.pageStep();
    option.upsideDown = fader.invertedAppearance();
    if (fader.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return fader.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &fader).center();
}

kv::bgra<unsigned short> colour16(int r, int g, int b) {
    return {static_cast<unsigned short>(b * 257), static_cast<unsigned short>(g * 257),
            static_cast<unsigned short>(r * 257), 0};
}

hcl hcl_of(const kv::bgra<unsigned short>& colour) {
    hcl v{};
    kv::rgb_to_hcl(colour.r, colour.g, colour.b, v.h, v.c, v.l);
    return v;
}

}  // namespace cone_editor_test

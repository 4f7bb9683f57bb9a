// The controls of the selected point: pipettes, colour swatches, the hue,
// chroma and luminance faders and fields of both colours, radius and fall-off,
// and the handler that brings all of them in line with the selected point.
//
// A fader that changes one of hue, chroma and luminance takes the other two
// from the editor's remembered values rather than from the colour, because
// the 16-bit RGB round trip and the cone's clipping would otherwise let them
// drift: pushing the luminance to an end shrinks the chroma the cone allows,
// and bringing it back restores the remembered chroma.
#include "kv/widgets/hcl_lut_cone.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/hcl.h"
#include "kv/widgets/button.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/lineedit.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Indexes the three components; the controls struct uses it to choose the fader, field, remembered
// value and link for one colour.
enum component { hue = 0, chroma = 1, luminance = 2 };

// Hue, chroma and luminance on the fixed-point scale, degrees or percent times 1000, which is why
// the handlers divide by 1000 before showing a value and use fixed() before converting one back.
struct hcl_value {
    int h = 0;
    int c = 0;
    int l = 0;

    int operator[](component k) const { return k == hue ? h : k == chroma ? c : l; }
};

// Converts a 16-bit colour to fixed-point hue, chroma and luminance; the alpha channel is ignored.
hcl_value hcl_of(const bgra<unsigned short>& colour) {
    hcl_value v;
    rgb_to_hcl(colour.r, colour.g, colour.b, v.h, v.c, v.l);
    return v;
}

// A control value (degrees or percent) on the fixed-point scale.
int fixed(float x) {
    // Truncates toward zero, so 12.5 becomes 12500 and 12.9999 becomes 12999.
    return static_cast<int>(x * 1000.0f);
}

QColor colour_8(int h, int c, int l) {
    int r = 0, g = 0, b = 0;
    hcl_to_rgb_8(h, c, l, r, g, b);
    return QColor(r, g, b);
}

void style_swatch(QWidget* swatch, const bgra<unsigned short>& colour) {
    // Keeps the top 8 bits of each 16-bit channel, so 65535 shows as 255 and 256 as 1.
    hcl_lut_cone::style_color_widget(swatch, colour.r >> 8, colour.g >> 8, colour.b >> 8);
}

}  // namespace

// Static handlers that take the editor by reference; the accessors below map a colour (source or
// target) and a component to the editor's matching members, so each handler is written once for
// all six faders.
struct hcl_lut_cone::controls {
    static fader_medium* fader_of(hcl_lut_cone& e, bool source, component k) {
        if (source)
            return k == hue ? e.fader_source_hue : k == chroma ? e.fader_source_chroma : e.fader_source_luminance;
        return k == hue ? e.fader_target_hue : k == chroma ? e.fader_target_chroma : e.fader_target_luminance;
    }

    static lineedit* field_of(hcl_lut_cone& e, bool source, component k) {
        if (source)
            return k == hue      ? e.lineedit_source_hue
                   : k == chroma ? e.lineedit_source_chroma
                                 : e.lineedit_source_luminance;
        return k == hue ? e.lineedit_target_hue : k == chroma ? e.lineedit_target_chroma : e.lineedit_target_luminance;
    }

    // Goes through the editor's value(), so these handlers and the cone's items read and write the
    // same remembered floats.
    static float& remembered(hcl_lut_cone& e, bool source, component k) {
        if (source)
            return e.value(k == hue      ? cone_value::source_hue
                           : k == chroma ? cone_value::source_chroma
                                         : cone_value::source_luminance);
        return e.value(k == hue      ? cone_value::target_hue
                       : k == chroma ? cone_value::target_chroma
                                     : cone_value::target_luminance);
    }

    static fader_link& link_of(hcl_lut_cone& e, bool source, component k) {
        if (source) return k == hue ? e.link_source_hue : k == chroma ? e.link_source_chroma : e.link_source_luminance;
        return k == hue ? e.link_target_hue : k == chroma ? e.link_target_chroma : e.link_target_luminance;
    }

    static button* swatch_of(hcl_lut_cone& e, bool source) {
        return source ? e.button_color_source : e.button_color_target;
    }

    static bgra<unsigned short>& colour_of(hcl_lut_cone_item& point, bool source) {
        // The source colour is the point's color_original and the target colour is its
        // color_modified.
        return source ? point.color_original : point.color_modified;
    }

    // Shows a fader at a fixed-point value without its callback.
    static void show_component(fader* f, int value) {
        f->show();
        // The integer division drops the fraction before the float conversion, so 123456 shows as
        // 123.
        f->set_value(static_cast<float>(value / 1000), false);
    }

    // Runs on every fader move; it rebuilds the selected point's colour from the new value, echoes
    // side effects onto the sibling faders, and when Ctrl is held moves the partner fader of the
    // other colour by the same step.
    static void fader_moved(hcl_lut_cone& e, bool source, component k, float v) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        bgra<unsigned short>& colour = colour_of(*point, source);
        unsigned short r = 0, g = 0, b = 0;
        // Hue keeps the colour's current chroma and luminance, while chroma and luminance rebuild
        // from the remembered components, so a value clipped during this drag comes back when the
        // fader returns.
        if (k == hue) {
            const hcl_value now = hcl_of(colour);
            hcl_to_rgb_16(fixed(v), now.c, now.l, r, g, b);
        } else if (k == chroma) {
            hcl_to_rgb_16_adapt_luminance(fixed(remembered(e, source, hue)), fixed(v),
                                          fixed(remembered(e, source, luminance)), r, g, b);
        } else {
            hcl_to_rgb_16(fixed(remembered(e, source, hue)), fixed(remembered(e, source, chroma)), fixed(v), r, g, b);
        }
        colour.r = r;
        colour.g = g;
        colour.b = b;
        // What the conversion clipped or moved shows on the other faders; the
        // remembered values stay.
        const hcl_value now = hcl_of(colour);
        // A target hue move refreshes only the target chroma and luminance faders, not their
        // fields; a source hue move refreshes neither.
        if (k == hue && !source) {
            fader_of(e, false, chroma)->set_value(static_cast<float>(now.c / 1000), false);
            fader_of(e, false, luminance)->set_value(static_cast<float>(now.l / 1000), false);
        } else if (k != hue) {
            const component other = k == chroma ? luminance : chroma;
            fader_of(e, source, other)->set_value(static_cast<float>(now[other] / 1000), false);
            field_of(e, source, other)->setText(QString::number(now[other] / 1000));
        }

        point->disabled = false;
        e.button_enable->setChecked(false);

        fader_medium* f = fader_of(e, source, k);
        // Linked only when the mouse is over this very fader, so the partner's own callback, run
        // below, is never linked and never moves this fader back.
        const bool linked =
            f->testAttribute(Qt::WA_UnderMouse) && QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        if (!linked) {
            e.update();
            e.cone_changed();
        }
        field_of(e, source, k)->setText(QString::number(static_cast<int>(v)));
        style_swatch(swatch_of(e, source), colour);

        // The link starts from this value on its first use and restarts whenever the selected
        // point differs from the last one, so a step never carries over from another point.
        fader_link& link = link_of(e, source, k);
        if (link.last_value < 0) link.last_value = v;
        if (!link.last_point) link.last_point = point;
        if (link.last_point != point) {
            link.last_value = v;
            link.last_point = point;
        }
        // Both colours' remembered values for this component follow their faders, because a linked
        // move changes both.
        remembered(e, false, k) = static_cast<float>(fader_of(e, false, k)->value());
        remembered(e, true, k) = static_cast<float>(fader_of(e, true, k)->value());
        if (linked) {
            // The partner's own callback moves the other colour and, the mouse
            // not being over it, refreshes the editor and the cone. A partner
            // that stays put (the first step on a point, or held at its end)
            // reports nothing, and this colour's change must still reach the
            // preview.
            fader_medium* partner = fader_of(e, !source, k);
            const int before = partner->value();
            // Moves the partner by this fader's step: dragging target luminance from 40 to 45 with
            // the source fader at 30 sets the source to 35 and runs its callback.
            partner->set_value(static_cast<float>(before) + (v - link.last_value), true);
            if (partner->value() == before) {
                e.update();
                e.cone_changed();
            }
        }
        link.last_value = v;
    }

    // Chroma and luminance remember on press: the pressed component from its
    // fader, and the other one when a different fader was pressed before.
    static void fader_pressed(hcl_lut_cone& e, bool source, component k, float v) {
        // The component other than the pressed one; the hue faders never reach this function.
        const component other = k == chroma ? luminance : chroma;
        fader_medium* f = fader_of(e, source, k);
        remembered(e, source, k) = static_cast<float>(f->value());
        if (e.last_pressed_fader != f)
            remembered(e, source, other) = static_cast<float>(fader_of(e, source, other)->value());
        e.last_pressed_fader = f;
        link_of(e, source, k).last_value = v;
    }

    // A source fader goes back to the colour the point was made with; a
    // target fader drops that component's shift.
    static void fader_reset(hcl_lut_cone& e, bool source, component k) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        // Reads the point's color_original_initial for a source reset and color_original for a
        // target reset, then sets the fader with its callback so fader_moved applies the value.
        const hcl_value from = hcl_of(source ? point->color_original_initial : point->color_original);
        fader_of(e, source, k)->set_value(static_cast<float>(from[k] / 1000), true);
    }

    // Draws 36 gradient segments of about 4.42 pixels from x 12 to about 171, each starting at the
    // previous segment's end colour, at full chroma and half luminance.
    static void paint_hue_strip(QPainter& painter) {
        painter.setPen(Qt::NoPen);
        float x = 12.0f;
        QColor start = colour_8(0, 100000, 50000);
        for (int k = 0; k < 36; ++k) {
            const float x_end = x + 4.4166665f;
            const QColor end = colour_8(10 + 10000 * k, 100000, 50000);
            QLinearGradient gradient(x, 0, x_end, 0);
            gradient.setColorAt(0, start);
            gradient.setColorAt(1, end);
            const int left = static_cast<int>(x);
            painter.fillRect(QRect(QPoint(left, 7), QPoint(left + 4, 10)), gradient);
            start = end;
            x = x_end;
        }
    }

    static void paint_chroma_strip(hcl_lut_cone& e, bool source, QPainter& painter) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        painter.setPen(Qt::NoPen);
        QLinearGradient gradient(12, 0, 170, 0);
        gradient.setColorAt(0, QColor(128, 128, 128));
        // Runs from grey to the colour's own hue at full chroma, so the strip changes with the
        // selected point.
        gradient.setColorAt(1, colour_8(hcl_of(colour_of(*point, source)).h, 100000, 50000));
        painter.fillRect(QRect(QPoint(12, 7), QPoint(170, 10)), gradient);
    }

    static void paint_luminance_strip(hcl_lut_cone& e, bool source, QPainter& painter) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        painter.setPen(Qt::NoPen);
        const hcl_value now = hcl_of(colour_of(*point, source));
        QLinearGradient gradient(12, 9, 170, 9);
        gradient.setColorAt(0, Qt::black);
        // Black to white through the colour's hue and chroma at half luminance.
        gradient.setColorAt(0.5, colour_8(now.h, now.c, 50000));
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(QRect(QPoint(12, 7), QPoint(170, 10)), gradient);
    }

    static void field_edited(hcl_lut_cone& e, bool source, component k) {
        lineedit* field = field_of(e, source, k);
        field->clearFocus();
        bool ok = false;
        const int typed = field->text().toInt(&ok);
        if (ok) {
            // Hue is clamped to 0 to 359 and chroma and luminance to 0 to 100, so typing 150 for
            // chroma gives 100; text that does not parse changes nothing but still refreshes the
            // editor and the cone.
            const int value = std::clamp(typed, 0, k == hue ? 359 : 100);
            // The fader reports the new position when it next paints.
            fader_of(e, source, k)->setValue(value);
            remembered(e, source, k) = static_cast<float>(value);
        }
        e.update();
        e.cone_changed();
        // Repaints the cone 50 ms later; the editor is the timer's context object, so the call is
        // dropped if the editor is destroyed first.
        QTimer::singleShot(50, &e, [&e] {
            if (e.cone) e.cone->update();
        });
    }

    static void radius_moved(hcl_lut_cone& e, float position) {
        // Fader position is squared into the radius: position 40960 gives 20, the field shows 10
        // and the radius becomes 400; positions below 2048 count as 1.
        const float g = std::max(1.0f, position / 2048.0f);
        if (e.scene->selectedItems().isEmpty()) return;
        // The field updates even when the selection holds only source markers; the point itself
        // changes only when one is selected.
        e.lineedit_radius->setText(QString::number(static_cast<int>(0.5f * g)));
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        point->radius = static_cast<int32_t>(g * g);
        point->disabled = false;
        e.button_enable->setChecked(false);
        e.update();
        e.cone_changed();
    }

    static void radius_edited(hcl_lut_cone& e) {
        e.lineedit_radius->clearFocus();
        bool ok = false;
        const int typed = e.lineedit_radius->text().toInt(&ok);
        if (!ok) return;
        // Maps the typed number back to a fader position: 10 gives 40960 (radius 400), 0 or less
        // gives 4096, and anything above 256 is capped at 256.
        e.fader_radius->set_value(typed <= 0 ? 4096.0f : static_cast<float>(std::min(typed, 256) * 4096), true);
    }

    static void falloff_clicked(hcl_lut_cone& e, uint8_t falloff) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        point->falloff = falloff;
        e.update();
        e.cone_changed();
    }

    static void pipette_clicked(hcl_lut_cone& e, bool source) {
        button_dark* pipette = source ? e.button_pipette_source : e.button_pipette_target;
        if (!pipette->isChecked() || !e.request_color_pick) return;
        // The callback looks up the selected point when the colour arrives, not when the pipette
        // was clicked.
        e.request_color_pick([&e, source](pixel_argb c) { colour_picked(e, source, c); }, true);
    }

    static void colour_picked(hcl_lut_cone& e, bool source, pixel_argb c) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        // Multiplying by 257 widens 8 bits to 16, so 255 becomes 65535; the fields are written in
        // blue, green, red, alpha order.
        colour_of(*point, source) = {static_cast<unsigned short>(c.b() * 257), static_cast<unsigned short>(c.g() * 257),
                                     static_cast<unsigned short>(c.r() * 257), 0};
        // A source pick calls copy_values with the target and source colours before the point's
        // on_change; a target pick clears the point's disabled flag instead.
        if (source) {
            e.copy_values(point->color_modified, point->color_original);
            if (point->on_change) point->on_change();
            e.button_pipette_source->setChecked(false);
        } else {
            point->disabled = false;
            e.button_enable->setChecked(false);
            e.button_pipette_target->setChecked(false);
            if (point->on_change) point->on_change();
        }
        e.update();
        if (e.new_point_added_from_color_picker) e.new_point_added_from_color_picker();
        e.cone_changed();
    }

    static void swatch_clicked(hcl_lut_cone& e, bool source) {
        hcl_lut_cone_item* point = e.selected_point();
        if (!point) return;
        bgra<unsigned short>& colour = colour_of(*point, source);
        const QColor chosen =
            QColorDialog::getColor(QColor(colour.r >> 8, colour.g >> 8, colour.b >> 8), &e, QString(), {});
        // A cancelled dialog leaves the colour as it was, yet on_change and cone_changed still
        // run; the float channels are scaled to 16 bits and truncated.
        if (chosen.isValid())
            colour = {static_cast<unsigned short>(chosen.blueF() * 65535),
                      static_cast<unsigned short>(chosen.greenF() * 65535),
                      static_cast<unsigned short>(chosen.redF() * 65535), 0};
        if (source) {
            e.copy_values(point->color_modified, point->color_original);
            style_swatch(e.button_color_source, colour);
        }
        if (point->on_change) point->on_change();
        e.cone_changed();
    }
};

void hcl_lut_cone::connect_controls() {
    // Connects a button's clicked signal directly, with the button as the context, so the
    // connection ends when the button is destroyed.
    const auto clicked = [](QAbstractButton* b, std::function<void()> run) {
        QObject::connect(
            b, &QAbstractButton::clicked, b, [run = std::move(run)] { run(); }, Qt::DirectConnection);
    };
    clicked(button_pipette_source, [this] { controls::pipette_clicked(*this, true); });
    clicked(button_pipette_target, [this] { controls::pipette_clicked(*this, false); });
    clicked(button_color_source, [this] { controls::swatch_clicked(*this, true); });
    clicked(button_color_target, [this] { controls::swatch_clicked(*this, false); });
    clicked(button_falloff_linear, [this] { controls::falloff_clicked(*this, hcl_lut_cone_item::falloff_linear); });
    clicked(button_falloff_steep, [this] { controls::falloff_clicked(*this, hcl_lut_cone_item::falloff_steep); });
    clicked(button_falloff_strong, [this] { controls::falloff_clicked(*this, hcl_lut_cone_item::falloff_strong); });

    // Each of the six faders gets its move, reset and paint hooks plus its field's edit hook; hue
    // faders remember their value on release, while chroma and luminance faders remember on press.
    for (bool source : {true, false}) {
        for (component k : {hue, chroma, luminance}) {
            fader_medium* f = controls::fader_of(*this, source, k);
            f->value_changed_function = [this, source, k](float v) { controls::fader_moved(*this, source, k, v); };
            f->right_click_function = [this, source, k] { controls::fader_reset(*this, source, k); };
            if (k == hue) {
                f->release_function = [this, source](float) {
                    controls::remembered(*this, source, hue) =
                        static_cast<float>(controls::fader_of(*this, source, hue)->value());
                };
                f->paint_function = [](QPainter& painter, int&, int&) { controls::paint_hue_strip(painter); };
            } else {
                f->press_function = [this, source, k](float v) { controls::fader_pressed(*this, source, k, v); };
                if (k == chroma)
                    f->paint_function = [this, source](QPainter& painter, int&, int&) {
                        controls::paint_chroma_strip(*this, source, painter);
                    };
                else
                    f->paint_function = [this, source](QPainter& painter, int&, int&) {
                        controls::paint_luminance_strip(*this, source, painter);
                    };
            }
            lineedit* field = controls::field_of(*this, source, k);
            connect(
                field, &QLineEdit::editingFinished, field,
                [this, source, k] { controls::field_edited(*this, source, k); }, Qt::DirectConnection);
        }
    }
    // The radius fader has no press or reset hook; it only reports moves.
    fader_radius->value_changed_function = [this](float p) { controls::radius_moved(*this, p); };
    connect(
        lineedit_radius, &QLineEdit::editingFinished, lineedit_radius, [this] { controls::radius_edited(*this); },
        Qt::DirectConnection);

    // Linear starts checked; the exclusive group then keeps exactly one fall-off button checked.
    button_falloff_linear->setChecked(true);
    falloff_group = new QButtonGroup(this);
    falloff_group->setExclusive(true);
    falloff_group->addButton(button_falloff_linear);
    falloff_group->addButton(button_falloff_strong);
    falloff_group->addButton(button_falloff_steep);
}

void hcl_lut_cone::point_changed() {
    // With only source markers selected, the radius fader is still shown but the rest of the
    // controls stay as they were.
    if (scene->selectedItems().isEmpty()) return;
    fader_radius->show();
    hcl_lut_cone_item* point = selected_point();
    if (!point) return;

    const hcl_value target = hcl_of(point->color_modified);
    for (component k : {hue, chroma, luminance}) {
        fader_medium* f = controls::fader_of(*this, false, k);
        controls::show_component(f, target[k]);
        // The remembered target values follow the point unless its pressed flag is set, so they
        // keep what the user set while the point is pressed.
        if (!point->pressed) controls::remembered(*this, false, k) = static_cast<float>(f->value());
        controls::field_of(*this, false, k)->setText(QString::number(target[k] / 1000));
    }
    button_influence->setChecked(point->show_influence);
    button_enable->setChecked(point->disabled);
    style_swatch(button_color_target, point->color_modified);

    // Only the source hue is taken into the remembered values here.
    const hcl_value source = hcl_of(point->color_original);
    for (component k : {hue, chroma, luminance}) {
        fader_medium* f = controls::fader_of(*this, true, k);
        controls::show_component(f, source[k]);
        // Source chroma and luminance keep their remembered values, so a later source chroma or
        // luminance move rebuilds from those rather than from this point's colour.
        if (k == hue && !point->pressed) source_hue = static_cast<float>(f->value());
        controls::field_of(*this, true, k)->setText(QString::number(source[k] / 1000));
    }

    const uint8_t falloff = point->falloff;
    (falloff == hcl_lut_cone_item::falloff_linear   ? button_falloff_linear
     : falloff == hcl_lut_cone_item::falloff_strong ? button_falloff_strong
                                                    : button_falloff_steep)
        ->setChecked(true);
    style_swatch(button_color_source, point->color_original);
    // The colour tools and the automatic-radius button are shown only once a point is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{button_pipette_source, button_color_source, button_pipette_target,
                                                      button_color_target, button_auto_radius})
        w->show();
}

}  // namespace kv

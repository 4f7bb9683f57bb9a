#pragma once
// The look of the kit and the program in one place: one dark theme of Qt
// style sheets. A sheet is written as a template and filled in by sheet():
// an "@" followed by a lower-case name stands for
//   @text @window @field @border   the four colours of the theme, "rgb(r,g,b)"
//   @hover                        text under the mouse ("#f0f0f0", icon_hover)
//   @disabled                     disabled text (icon_normal at half alpha)
//   @highlight                    the frame of a clicked or toggled button
//   @tooltip                      the rule every widget gives its tooltips
//   @list_scroll_bar              the slim vertical bar of drop-down lists
//   @dialog_buttons               the buttons of message boxes and input dialogs
// Markers "%1".. stay for the widget's own QString::arg. A template names
// only these; any other name is a fault of ours and throws.
//
// The templates of the rules that several widgets share are here; a sheet
// that belongs to one widget stays beside it, written with the placeholders.
// Colours that belong to one widget's drawing (a fader's track, the
// histogram's lines, the navigator's frame) stay where they are drawn.

#include "kv/pixel.h"

#include <QColor>
#include <QString>

#include <cstdint>

namespace kv::theme {

struct colour {
    uint8_t r, g, b;

    operator QColor() const { return QColor(r, g, b); }     // NOLINT: painters take the theme's colours
    operator pixel_argb() const { return {255, r, g, b}; }  // NOLINT: so do the icon setters
    // "rgb(r,g,b)", as the sheets spell it.
    QString css() const;
};

// The four colours of the theme.
inline constexpr colour text{198, 213, 210};
inline constexpr colour window{47, 47, 47};
inline constexpr colour field{36, 36, 36};
inline constexpr colour border{99, 99, 99};

// The icons of the dark buttons are drawn in these (an icon file gives the
// shape): the normal colour at rest, the hover colour under the mouse or
// while checked. The buttons' texts follow them (@hover, @disabled).
inline constexpr colour icon_normal{129, 136, 133};
inline constexpr colour icon_hover{240, 240, 240};

// The light frame of a clicked colour swatch or a toggled button.
inline constexpr colour highlight{222, 222, 222};

// The template with its placeholders filled in.
QString sheet(const QString& tmpl);

// The tooltip rule alone, for sheets that are only that.
const QString& tooltip();

}  // namespace kv::theme

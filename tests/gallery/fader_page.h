#pragma once
// The gallery's page of dial, faders and fold widgets on a dark window.

class QWidget;

namespace gallery {

QWidget* fader_page();

}  // namespace gallery

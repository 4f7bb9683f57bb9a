#pragma once
// The widget kit's images, fonts and translations live in Qt resource
// collections linked into the kit: "gui" (the widget images, ":/gui/..."),
// "resources" (icons, logos and the FreeSans fonts, ":/images/...") and the
// toolkit's catalogues ":/translations/toolkit_<lang>.qm". They register once
// per process; every class that reads a resource path calls this first, as do
// main and the widget tests. Installing a translator stays main's business.

namespace kv {

// Registers the collections; further calls do nothing. Thread-safe.
void init_gui_resources();

}  // namespace kv

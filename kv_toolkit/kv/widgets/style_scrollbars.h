#pragma once
// The dark, 11-pixel scroll bars of the program's scroll areas (views, the
// right column, the log): Fusion style, so that the style sheets apply the
// same on every platform.
class QAbstractScrollArea;

namespace kv {

void style_scrollbars(QAbstractScrollArea* widget);

}  // namespace kv

#pragma once
// The pre-rendered strips of the faders and the dial. A strip of a few
// megabytes takes about 10 ms to decode and the main window builds fourteen
// faders, so each path is decoded once per process and every widget gets an
// implicitly shared copy of the same pixels. GUI thread only.

#include <QImage>
#include <QString>

namespace kv {

// The strip at a resource path, premultiplied for fast drawing; a null image
// when the path does not load (such a path is tried again on the next call).
QImage shared_strip(const QString& path);

}  // namespace kv

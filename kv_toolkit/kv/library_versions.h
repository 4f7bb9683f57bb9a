#pragma once
// The versions of the image libraries the running program is linked to, as
// the libraries report them (not as the headers said at build time).

#include <QString>

namespace kv {

QString freeimage_version();  // "3.18.0"
QString libraw_version();     // "0.21.1"
QString lcms_version();       // "2.14"

}  // namespace kv

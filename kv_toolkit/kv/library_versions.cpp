#include "kv/library_versions.h"

#include <FreeImage.h>
#include <lcms2.h>

namespace kv {

QString freeimage_version() {
    return QString::fromLatin1(FreeImage_GetVersion());
}

QString lcms_version() {
    // Encoded as major * 1000 + minor * 10 (2.14 is 2140).
    const int v = cmsGetEncodedCMMversion();
    return QString("%1.%2").arg(v / 1000).arg((v / 10) % 100);
}

}  // namespace kv

// Apart from the other libraries: LibRaw's and FreeImage's headers declare
// the same integer type names differently.
#include "kv/library_versions.h"

#include <libraw/libraw.h>

namespace kv {

QString libraw_version() {
    return QString::fromLatin1(LibRaw::version());
}

}  // namespace kv

#include "fuzz_target.h"

#include "kv/exiftool.h"

#include <QString>

// What ExifTool prints comes from the file's tags.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const kv::exif_tag_map tags = kv::exiftool::parse_tags(answer);
    // Read tags are written back on save: they must be checked, never passed raw.
    (void)kv::exiftool::remove_nonwriteable_tags(tags, false);
    return 0;
}

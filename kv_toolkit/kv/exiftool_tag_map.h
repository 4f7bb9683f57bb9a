#pragma once
// Metadata tags of an image file: ExifTool tag name to value.

#include <QString>

#include <map>

namespace kv {

using exif_tag_map = std::map<QString, QString>;

}  // namespace kv

#pragma once
// Tag tables of the ExifTool bridge. Their contents are generated at build
// time from the installed ExifTool (tools/exiftool_tags), so they follow the
// release the program actually runs. Immutable; readable from any thread.

#include <set>
#include <string_view>
#include <vector>

namespace kv::exiftool_data {

// Tags ExifTool reports but that must not be written back: everything it
// cannot write, plus a few derived values it could. Ascending byte order,
// no duplicates.
extern const std::vector<std::string_view> forbidden_tags;

// Lower-case file extensions (without dot) of the formats ExifTool can write.
extern const std::set<std::string_view> writable_file_extensions;

// FileAccessDate, FileCreateDate, FileModifyDate.
extern const std::vector<std::string_view> filesystem_tags;

}  // namespace kv::exiftool_data

#pragma once
// Worlds to and from PNG files: 8-bit worlds as 8-bit RGBA, 16-bit worlds
// (0..32768) as 16-bit RGBA scaled to 0..65535.

#include "fxhost.h"

#include <memory>
#include <string>

namespace fxhost {

bool write_png(const world& w, const std::string& path);
// A world of the given type with the file's pixels; null when unreadable.
// 8-bit files are widened for a 16-bit world; 16-bit files keep their depth
// in a 16-bit world and are reduced to 8 bits for an 8-bit one, their
// samples taken as they stand.
std::unique_ptr<world> read_png(const std::string& path, AEGP_WorldType type);

}  // namespace fxhost

#pragma once
// The look as a LUT file for other programs (3DL or .cube), and 3DL files
// into the LUT store: the export of the main window and its two built-in
// hue LUTs.

#include "kv/lut.h"

#include <QString>

#include <string>

// Reads a 3DL file of any edge length and resamples it onto the 17 lattice:
// every channel becomes trunc(x * 65535 + 0.5), so a written 1023 reads back
// as 65471 and alpha as 65535. Throws kv::exception for a file that cannot be
// read as a LUT; the store is then untouched.
void load_lut_17_from_3dl(kv::lut_rgba_17x17x17<unsigned short>& store, QString path);

// Both writers store every channel as 8 bits (c / 256 rounded half to even,
// at most 255) and give the file the title, else the path's base name (the
// name without its last suffix). Names and title are UTF-8; line breaks, and
// in the title double quotes, are dropped so that no text can break the
// file's structure. The file is written beside the target and renamed over
// it only when every byte was written: false when that fails, and whatever
// was at the path before is still there.

// 3DL: a 10-bit grid of 17 levels, nodes red slowest, values 4 * c8 or 1023.
bool save_lut_3dl(const kv::lut_rgba_17x17x17<unsigned short>& store, const QString& path,
                  const std::string& program_name, const std::string& author_name, std::string title);

// .cube of size 17 (the nodes) or 32 (the LUT looked up at 32 8-bit levels
// per axis), red fastest, values c8 / 255 with four decimals. Any other size
// throws std::logic_error before the file is touched.
bool save_lut_cube(const kv::lut_rgba_17x17x17<unsigned short>& store, const QString& path, int size,
                   const std::string& program_name, const std::string& author_name, std::string title);

// The built-in hue LUTs that the skin-tone hue control blends in.
extern const char* const hue_red_lut_path;     // ":/data/hue_red.3dl"
extern const char* const hue_yellow_lut_path;  // ":/data/hue_yellow.3dl"

// Loads both, red first. The program cannot grade skin tones without them:
// a file that fails to load throws kv::exception with a message for the
// user, which start-up treats as fatal.
void load_hue_luts(kv::lut_rgba_17x17x17<unsigned short>& red, kv::lut_rgba_17x17x17<unsigned short>& yellow);

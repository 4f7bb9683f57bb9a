#pragma once
// Whole-file writes that never leave a half-written file behind.

#include <string>

namespace kv1 {

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path, as the desktop program's writer does: a path that is a
// symbolic link is written at the file it names, so the link stays; the new
// file keeps the permissions of the file it replaces (else the usual ones
// for a new file); a file the user may not write (read-only) is refused.
// False on any error (the file system refused the file, a short write, a
// full disk, a failed flush or close, a folder as the target); the file at
// path is then exactly what it was before and no temporary file is left.
bool write_file_atomically(const std::string& path, const std::string& bytes);

}  // namespace kv1

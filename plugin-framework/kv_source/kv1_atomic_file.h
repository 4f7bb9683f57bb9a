#pragma once
// Whole-file writes that never leave a half-written file behind.

#include <string>

namespace kv1 {

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path. False on any error (the file system refused the file, a short
// write, a full disk, a failed flush or close); the file at path is then
// exactly what it was before and no temporary file is left.
bool write_file_atomically(const std::string& path, const std::string& bytes);

}  // namespace kv1

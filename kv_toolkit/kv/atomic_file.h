#pragma once
// Writing files that the user keeps (images, LUTs, presets) so that a failed
// write never destroys what was there: the content goes to a temporary file
// in the target's folder, which replaces the target in one rename only when
// the writer reports success. Whatever happens, no temporary file is left.

#include <QByteArray>
#include <QString>

#include <functional>

namespace kv {

// Runs write with the path of a new, empty temporary file beside the target
// and renames it over the target when write returns true. The temporary name
// keeps the target's suffix (writers that pick the format by suffix see the
// same one) and starts with a dot. A target that is a symbolic link is
// replaced at the file it points to, so the link stays. The new file gets
// the permissions of the file it replaces, else the usual ones for a new
// file. False when the temporary file cannot be made, write fails or the
// rename fails; the target is then unchanged.
bool write_file_atomically(const QString& target, const std::function<bool(const QString& temporary)>& write);

// The bytes as the file's whole content.
bool write_file_atomically(const QString& target, const QByteArray& bytes);

// Whether a file name (without folder) has the form of the temporary files
// made above: a dot, the target's name, "~", hexadecimal digits and the
// target's suffix. Only a process that ended in the middle of a write leaves
// one behind; listings of the user's files pass over them.
bool is_atomic_write_temporary(const QString& file_name);

}  // namespace kv

#include "fuzz_target.h"

#include "kv/exiftool_arguments.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace {

// An encoded argument is exactly one line, ended by its line feed.
void check(const std::optional<QByteArray>& encoded) {
    if (!encoded) return;
    const QByteArray& line = *encoded;
    if (!line.endsWith('\n') || line.count('\n') != 1 || line.contains('\0')) __builtin_trap();
}

// A file argument is never an option, "-" (standard input) or a comment.
// Qt counts ":name" (a resource) as absolute, so not every line starts with
// "/"; the loader never asks ExifTool about resources.
void check_path(const std::optional<QByteArray>& encoded) {
    check(encoded);
    if (!encoded) return;
    if (encoded->startsWith('-')) __builtin_trap();
    if (encoded->startsWith('#') && !encoded->startsWith("#[CSTR]")) __builtin_trap();
}

}  // namespace

// A name, a value or a path from a file or a preset, split at the first
// zero byte into a tag name and a value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const int split = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString second = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));
    check(kv::exiftool_arguments::encode_line(first));
    check_path(kv::exiftool_arguments::encode_path(first));
    check(kv::exiftool_arguments::encode_tag_request(first));
    check(kv::exiftool_arguments::encode_assignment(first, second));
    (void)kv::exiftool_arguments::is_tag_name(first);
    (void)kv::exiftool_arguments::check_tag(first, second);
    return 0;
}

#pragma once
// The argument lines sent to ExifTool. Nothing that comes from a file name or
// a tag may change what ExifTool does: each line is checked so that ExifTool
// reads back exactly the text meant, as a file name or as one tag assignment.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::exiftool_arguments {

// One argument line, line feed included, that ExifTool's argument-file reader
// turns back into exactly `text`. Plain when the reader leaves the text alone;
// otherwise (control characters, leading blanks, a leading "#", blanks around
// an assignment's "=") the escaped form: "#[CSTR]" followed by the text with C
// escapes. Nothing, with the reason in `error`, when ExifTool cannot receive
// the text unchanged: a NUL, a control character without a C escape, or "$"
// or "@" in a line that needs the escaped form (ExifTool keeps a backslash
// before those there).
std::optional<QByteArray> encode_line(const QString& text, QString* error = nullptr);

// The line of a file argument: the absolute path, so that no file name can
// read as an option, the standard-input name "-" or a comment.
std::optional<QByteArray> encode_path(const QString& path, QString* error = nullptr);

// Group prefixes ("IFD0:", "XMP-dc:") and a tag name, in the letters, digits,
// "_" and "-" ExifTool uses for them, optionally followed by "#" (the value
// as a number, without ExifTool's conversion: "Orientation#" = "1"); a name
// ending in "-" would make an assignment a list edit.
bool is_tag_name(const QString& name);

// The line asking for one tag: "-all:<name>". The group prefix "all" (any
// group) keeps a name such as "if" or "csv" from reading as an option.
// Nothing when the name is not a tag name.
std::optional<QByteArray> encode_tag_request(const QString& name, QString* error = nullptr);

// The line "-<name>=<value>", plain or escaped as encode_line says.
std::optional<QByteArray> encode_assignment(const QString& name, const QString& value, QString* error = nullptr);

enum class tag_check {
    write,     // an ordinary tag assignment
    skip,      // never written back (see below)
    bad_name,  // not a tag name; as an argument it would mean something else
};

// Whether a tag of a map read from a file may be written into another file.
// Skipped: ExifTool's pseudo-tags that act on the file system or read other
// files (HardLink, SymLink, FileName, Directory, FilePermissions, Geotag and
// their kin), the names ExifTool takes for options or for all tags at once,
// and values ExifTool printed as "(Binary data ...)" placeholders. Names are
// compared without regard to case and without their group prefix and "#", as
// ExifTool does.
tag_check check_tag(const QString& name, const QString& value);

}  // namespace kv::exiftool_arguments

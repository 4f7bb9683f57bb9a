/*
 * Builds the argument-file lines sent to ExifTool for paths, tag requests and tag assignments, and
 * classifies tags before they are written. encode_line reproduces the reader's edits to decide
 * between a plain line and the "#[CSTR]" escaped form, and refuses text that cannot survive either
 * form. The path, request and assignment encoders validate their input and then go through
 * encode_line. is_tag_name and check_tag gate the names and values taken from tag maps. The
 * regular expressions and the table are function statics built on first use.
 */
#include "kv/exiftool_arguments.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace kv::exiftool_arguments {

namespace {

// What Perl's \s matches in ExifTool's reader (bytes, no locale).
bool is_perl_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ASCII word characters only, the same set as Perl's \w on bytes without a locale.
bool is_word(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_control(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// ExifTool's reader drops blanks before an assignment's "=" and one blank
// after it (s/^(-[-:\w]+#?)\s*([-+<]?=) ?/$1$2/); true when that would
// change the line.
bool reader_changes_assignment(const QByteArray& line) {
    // Examples: in "-Artist =x" the blank before "=" is found (i > name_end), so the result is
    // true. "-Artist= x" is true for its one blank after "=". "-Artist=x" is false.
    const int n = line.size();
    if (n == 0 || line[0] != '-') return false;
    int i = 1;
    while (i < n && (is_word(line[i]) || line[i] == '-' || line[i] == ':')) ++i;
    // With no name character after "-" the reader's pattern cannot match, so nothing would change.
    if (i == 1) return false;
    if (i < n && line[i] == '#') ++i;
    const int name_end = i;
    while (i < n && is_perl_space(line[i])) ++i;
    int equals = -1;
    // The two-character operators "-=", "+=" and "<=" are checked before a bare "=".
    if (i + 1 < n && (line[i] == '-' || line[i] == '+' || line[i] == '<') && line[i + 1] == '=')
        equals = i + 1;
    else if (i < n && line[i] == '=')
        equals = i;
    if (equals < 0) return false;
    return i > name_end || (equals + 1 < n && line[equals + 1] == ' ');
}

bool needs_escaped_form(const QByteArray& line) {
    // The line is never empty here, because encode_line refuses empty text before calling.
    if (is_perl_space(line[0]) || line[0] == '#') return true;
    if (std::any_of(line.begin(), line.end(), is_control)) return true;
    return reader_changes_assignment(line);
}

std::optional<QByteArray> refuse(QString* error, const QString& reason) {
    if (error) *error = reason;
    return std::nullopt;
}

// The escapes ExifTool's "#[CSTR]" lines understand.
char escape_letter(char c) {
    switch (c) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        case '\\':
            return '\\';
        default:
            return 0;
    }
}

}  // namespace

std::optional<QByteArray> encode_line(const QString& text, QString* error) {
    const QByteArray bytes = text.toUtf8();
    // Empty text is refused: a line feed alone would not carry an argument.
    if (bytes.isEmpty()) return refuse(error, "the argument is empty");
    if (bytes.contains('\0')) return refuse(error, "the argument contains a NUL character");
    // Text the reader leaves alone goes out unchanged with its line feed.
    if (!needs_escaped_form(bytes)) return bytes + '\n';

    QByteArray line = "#[CSTR]";
    // Each byte becomes at most two characters, plus the seven-character prefix and the line feed.
    line.reserve(bytes.size() * 2 + 8);
    for (const char c : bytes) {
        // A backslash in the text is doubled, so the reader's unescaping gives it back. A tab
        // followed by "a" becomes "#[CSTR]" then backslash, "t", "a".
        if (const char letter = escape_letter(c)) {
            line += '\\';
            line += letter;
        } else if (is_control(c)) {
            return refuse(error, QString("the argument contains the control character 0x%1, which ExifTool "
                                         "cannot receive")
                                     .arg(static_cast<int>(static_cast<unsigned char>(c)), 2, 16, QChar('0')));
        } else if (c == '$' || c == '@') {
            return refuse(error, QString("the argument needs escaping and contains \"%1\", which ExifTool would "
                                         "not read back unchanged")
                                     .arg(QChar(c)));
        } else {
            // UTF-8 bytes at or above 0x80 are copied as they are.
            line += c;
        }
    }
    return line + '\n';
}

std::optional<QByteArray> encode_path(const QString& path, QString* error) {
    if (path.isEmpty()) return refuse(error, "the file name is empty");
    if (path.contains(QChar(0))) return refuse(error, "the file name contains a NUL character");
    // The absolute path starts with "/": "-x.jpg" in "/img" becomes "/img/-x.jpg", which cannot
    // read as an option or "-".
    return encode_line(QFileInfo(path).absoluteFilePath(), error);
}

bool is_tag_name(const QString& name) {
    // "XMP-dc:Title" and "Orientation#" match. "Title-", "-Title" and "IFD0:" do not match.
    static const QRegularExpression tag_name(
        "\\A(?:[A-Za-z0-9_][A-Za-z0-9_-]*:)*[A-Za-z0-9_](?:[A-Za-z0-9_-]*[A-Za-z0-9_])?#?\\z");
    return tag_name.match(name).hasMatch();
}

std::optional<QByteArray> encode_tag_request(const QString& name, QString* error) {
    if (!is_tag_name(name)) return refuse(error, QString("'%1' is not a tag name").arg(name));
    // For example, "Make" becomes the line "-all:Make".
    return encode_line("-all:" + name, error);
}

std::optional<QByteArray> encode_assignment(const QString& name, const QString& value, QString* error) {
    // The name is not checked here; write_tags_in_place runs check_tag before calling.
    return encode_line("-" + name + "=" + value, error);
}

tag_check check_tag(const QString& name, const QString& value) {
    if (!is_tag_name(name)) return tag_check::bad_name;
    // "-progress<n>:<title>" is an option even with "=" behind it.
    static const QRegularExpression progress_option("\\Aprogress[0-9]*:", QRegularExpression::CaseInsensitiveOption);
    // A group prefix such as "Progress10:" passes is_tag_name, so it is caught here; case does not
    // matter.
    if (progress_option.match(name).hasMatch()) return tag_check::bad_name;

    static const std::array<const char*, 25> never_written = {
        // Pseudo-tags that rename, move, link or change the ownership and
        // permissions of files, or set file-system attributes.
        "filename", "directory", "testname", "hardlink", "symlink", "filepermissions", "fileuserid", "filegroupid",
        "zoneidentifier", "mditemfindercomment", "mditemfscreationdate", "mditemfslabel", "mditemusertags",
        "xattrquarantine",
        // Pseudo-tags that read track logs or force a rewrite.
        "geotag", "geosync", "geotime", "forcewrite",
        // Names ExifTool takes as options that read other files, or as all tags.
        "tagsfromfile", "addtagsfromfile", "alltagsfromfile", "csv", "j", "json", "all"};
    // lastIndexOf gives -1 when there is no colon, so the whole name is used. "XMP-dc:FileName#"
    // becomes "filename#", then "filename", which is skipped.
    QString bare = name.mid(name.lastIndexOf(':') + 1).toLower();
    if (bare.endsWith('#')) bare.chop(1);
    for (const char* reserved : never_written)
        if (bare == QLatin1String(reserved)) return tag_check::skip;

    // ExifTool prints binary values as this placeholder instead of the data;
    // written back it would replace the data with the text.
    static const QRegularExpression binary_placeholder(
        "\\A\\(Binary data [0-9]+ bytes(?:, use -b option to extract)?\\)\\z");
    // For example, "(Binary data 1234 bytes, use -b option to extract)" is skipped.
    if (binary_placeholder.match(value).hasMatch()) return tag_check::skip;
    return tag_check::write;
}

}  // namespace kv::exiftool_arguments

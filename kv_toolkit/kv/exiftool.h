#pragma once
// Reading and writing image metadata through the ExifTool worker. Meant for
// the GUI thread: each operation blocks until the worker has taken the
// command and then waits for the answer while other Qt events (not user
// input) are processed.

#include "kv/exiftool_tag_map.h"
#include "kv/exiftool_response.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

namespace kv {

class exiftool : public QObject {
    Q_OBJECT

public:
    exiftool() = delete;

    // Sends one command (argument lines, each ending in a line feed) with
    // the next command number; the response fails at once when there is no
    // worker or ExifTool is not running.
    static exif_response_ptr start_task(const QByteArray& data);

    // All tags of the file, empty when no answer came or the path cannot be
    // passed to ExifTool. With group_names the keys carry ExifTool's
    // family-1 group ("IFD0:Make").
    // ExifTool's argument-list answer ("-Name=value" per line) as a tag map;
    // lines without "=" are skipped.
    static exif_tag_map parse_tags(const QString& answer);
    static exif_tag_map read_tags(const QString& path, bool group_names, bool debug);
    static exif_tag_map read_specific_tags(const QString& path, const std::vector<QString>& names);

    // What a tag write left in the file.
    enum class write_outcome {
        written,    // ExifTool reported the file updated
        unchanged,  // refused before ExifTool saw it, or ExifTool reported
                    // that the file was not updated
        unknown,    // no answer (ExifTool stopped or the deadline passed):
                    // it may have been in the middle of rewriting the file
    };

    // Writes the tags into the file in place. Tags that check_tag() skips
    // are left out. The request is refused before it is sent when a path or
    // value cannot reach ExifTool unchanged (a key that is not a tag name is
    // left out).
    static write_outcome write_tags_in_place(const QString& path, const exif_tag_map& tags);
    // The same; true only when the file was written.
    static bool write_tags(const QString& path, const exif_tag_map& tags);
    static bool write_application_info_to_exif(const QString& path);
    // Sets Software and CreatorTool to "<organisation> - <application>".
    static void set_application_info(exif_tag_map& tags);

    // A copy of the tags without those that must not be written back: the
    // forbidden table, the look tags, the file-system pseudo-tags, the image
    // structure tags and, unless keep_file_location, FileName and Directory.
    static exif_tag_map remove_nonwriteable_tags(const exif_tag_map& tags, bool keep_file_location);

    // Stops the worker, its thread and ExifTool. The next operation starts
    // them again.
    static void shutdown();
    static void verbose(bool value);
    static void do_ping(bool value);

    // How long the tag operations wait for an answer (60000 ms unless
    // changed).
    static void set_answer_deadline(int milliseconds);
    static int answer_deadline();
};

}  // namespace kv

#pragma once
// Where named presets live. Older versions kept every preset in one
// settings value ("lut_cone_presets", a JSON object of name -> preset); the
// program now keeps one file "<name>.hvpr" per preset in its data folder.
// The setting "lut_cone_presets_migrated" tells which store is in use, read
// again by every call, so that the two are never used side by side: until
// the move into files has succeeded, everything goes to the old store.

#include "kv/json.h"

#include <QString>
#include <QStringList>

class QSettings;

// The characters that cannot stand in a file name on some system; they are
// removed from a preset's name to make its file name.
inline constexpr const char* preset_name_forbidden_characters = "<>:/\\|?*";

// The name without the forbidden characters.
QString preset_clean_name(QString name);

class preset_store {
public:
    // folder: the presets folder of the program's data location.
    preset_store(QSettings& settings, QString folder);

    const QString& folder() const { return folder_; }
    // The file store is in use.
    bool migrated() const;

    // The file of a preset: the folder, "/", the cleaned name and ".hvpr".
    // Every file operation goes through it, so a typed "../x" stays inside
    // the folder and "a:b" is the same preset as "ab".
    QString preset_path(const QString& name) const;

    bool exists(const QString& name) const;
    // The stored value; null when there is none or it cannot be read (a
    // warning line then names the file).
    kv::json::value read(const QString& name) const;
    // Replaces the whole file (or appends to the old store). False when the
    // file could not be written; the old file then stays as it was.
    bool write(const QString& name, const kv::json::value& preset);
    // False when a file that should go could not be removed.
    bool remove(const QString& name);
    // The names in list order: file names sorted case-sensitively (upper
    // case first; a leading dot before both), or the old store's members in
    // their order.
    QStringList names() const;

    struct migration {
        int migrated = 0;
        int total = 0;
        bool complete() const { return migrated == total; }
    };
    // Creates the folder and, unless done before, writes every preset of the
    // old store into its file. Only when all of them were written does the
    // file store take over and the old value go; otherwise nothing changes,
    // and the next start tries again.
    migration migrate();

private:
    kv::json::value legacy_object() const;
    void store_legacy_object(const kv::json::value& object);

    QSettings& settings_;
    QString folder_;
};

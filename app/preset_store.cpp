/*
 * Implements preset_store on top of the two stores. Each operation first asks migrated(), then
 * works either on the JSON object kept in the settings value or on one file per preset in the
 * folder. File operations go through preset_path. Writes to the file store go through the atomic
 * file writer. migrate() copies every old entry into its file and switches the flag only when all
 * copies succeed.
 */
#include "preset_store.h"

#include "preset.h"

#include "kv/atomic_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <utility>

namespace {

const char* const legacy_key = "lut_cone_presets";
const char* const migrated_key = "lut_cone_presets_migrated";

// The text goes out as its raw bytes, without a byte-order mark, which read() would strip anyway.
QByteArray file_bytes(const kv::json::value& preset) {
    const std::string text = preset_text(preset);
    return QByteArray(text.data(), int(text.size()));
}

}  // namespace

QString preset_clean_name(QString name) {
    // Each forbidden character is removed wherever it appears, so "a/b:c" becomes "abc"; different
    // names can therefore share a file.
    for (const char* c = preset_name_forbidden_characters; *c; ++c) name.remove(QLatin1Char(*c));
    return name;
}

preset_store::preset_store(QSettings& settings, QString folder) : settings_(settings), folder_(std::move(folder)) {}

bool preset_store::migrated() const {
    return settings_.value(migrated_key, false).toBool();
}

QString preset_store::preset_path(const QString& name) const {
    return folder_ + "/" + preset_clean_name(name) + ".hvpr";
}

kv::json::value preset_store::legacy_object() const {
    // An unset value reads as "{}". Text that does not parse to an object gives an empty object,
    // so a broken old store looks empty instead of failing.
    const QByteArray text = settings_.value(legacy_key, "{}").toString().toUtf8();
    kv::json::value object = kv::json::interpret(text.toStdString());
    if (object.tag != kv::json::type::object) return kv::json::value(kv::json::type::object);
    return object;
}

void preset_store::store_legacy_object(const kv::json::value& object) {
    settings_.setValue(legacy_key, QString::fromStdString(preset_text(object)));
}

bool preset_store::exists(const QString& name) const {
    // The file check uses the cleaned name, while the old store below compares the raw name.
    if (migrated()) return QFile::exists(preset_path(name));
    const kv::json::value object = legacy_object();
    return object.find_member(name.toStdString()) != object.members.end();
}

kv::json::value preset_store::read(const QString& name) const {
    if (!migrated()) {
        const kv::json::value object = legacy_object();
        const auto found = object.find_member(name.toStdString());
        // A name that is not found gives a null value, as a missing file does.
        return found == object.members.end() ? kv::json::value() : found->value;
    }
    const QString path = preset_path(name);
    QFile file(path);
    const bool present = file.exists();
    // Existence is checked separately, so the warning tells a missing file apart from one that
    // cannot be opened.
    if (!present || !file.open(QIODevice::ReadOnly)) {
        qWarning() << "Can't open known preset" << name << "->" << path << "Exists:" << present;
        return {};
    }
    QByteArray bytes = file.readAll();
    // A byte-order mark, as some editors write one, is not part of the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return kv::json::interpret(bytes.toStdString());
}

bool preset_store::write(const QString& name, const kv::json::value& preset) {
    if (!migrated()) {
        // The callers make sure the name is new; the old store appends.
        kv::json::value object = legacy_object();
        object.add_member(name.toStdString(), preset);
        store_legacy_object(object);
        return true;
    }
    const QString path = preset_path(name);
    // On failure the previous file stays as it was.
    if (!kv::write_file_atomically(path, file_bytes(preset))) {
        qWarning() << "Could not open" << path << "for writing!";
        return false;
    }
    return true;
}

bool preset_store::remove(const QString& name) {
    if (!migrated()) {
        kv::json::value object = legacy_object();
        // This removes every member of that name and reports success even when none existed.
        object.remove_members(name.toStdString());
        store_legacy_object(object);
        return true;
    }
    const QString path = preset_path(name);
    // A file that does not exist also fails here and produces the warning.
    if (!QFile::remove(path)) {
        qWarning() << "Could not remove preset" << name << "->" << path;
        return false;
    }
    return true;
}

QStringList preset_store::names() const {
    QStringList names;
    if (!migrated()) {
        for (const kv::json::member& m : legacy_object().members) names << QString::fromStdString(m.key);
        return names;
    }
    // A name may start with a dot (".warm" is saved as .warm.hvpr), so
    // hidden files are listed too; a temporary file that a write left behind
    // is not.
    const QFileInfoList entries =
        QDir(folder_).entryInfoList({"*.hvpr"}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QStringList file_names;
    for (const QFileInfo& entry : entries) {
        // A file named only ".hvpr" has an empty base name and is skipped; ".warm.hvpr" lists as
        // ".warm".
        if (entry.completeBaseName().isEmpty() || kv::is_atomic_write_temporary(entry.fileName())) continue;
        file_names << entry.fileName();
        names << entry.completeBaseName();
    }
    qDebug() << "Files in preset_file_location with hvpr extension:" << file_names;
    return names;
}

preset_store::migration preset_store::migrate() {
    migration result;
    // The folder is created even after migration; if that fails, it is only warned about, and the
    // writes below then fail on their own.
    if (!QDir(folder_).exists() && !QDir().mkpath(folder_))
        qWarning() << "preset_file_location does not exist and mkpath failed";
    if (migrated()) return result;
    const kv::json::value object = legacy_object();
    // The total counts every member, including names whose cleaned forms share one file.
    result.total = int(object.members.size());
    for (const kv::json::member& m : object.members) {
        const QString name = QString::fromStdString(m.key);
        qInfo() << "Migrating preset" << name;
        const QString path = preset_path(name);
        if (kv::write_file_atomically(path, file_bytes(m.value)))
            ++result.migrated;
        else
            qWarning() << "Could not open" << path << "for writing!";
    }
    // After a partial failure the flag stays unset, so the old store stays in use; the files
    // already written stay and are rewritten on the next try.
    if (result.complete()) {
        settings_.setValue(migrated_key, true);
        // The old value is dropped only after the flag is set, so an interruption between the two
        // leaves the file store in use and the data still present.
        settings_.remove(legacy_key);
    }
    return result;
}

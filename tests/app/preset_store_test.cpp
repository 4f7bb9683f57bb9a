// The two preset stores, the name rule that keeps file operations inside
// the preset folder, and the one-time move from the settings into files.
#include "preset.h"
#include "preset_store.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <mutex>
#include <string>

namespace {

using kv::json::value;

// Qt's warning and info lines of one test.
class log_capture {
public:
    log_capture() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Workers may write while the test thread does.
            std::lock_guard<std::mutex> lock(mutex());
            lines() << text;
        });
    }
    ~log_capture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    QString joined() const {
        std::lock_guard<std::mutex> lock(mutex());
        return lines().join('\n');
    }

private:
    QtMessageHandler previous_;
};

value small_preset(int chroma) {
    return kv::json::interpret("[{\"slider_chroma\": " + std::to_string(chroma) + "}]");
}

class PresetStore : public ::testing::Test {
protected:
    PresetStore() : settings(dir.file("settings.ini"), QSettings::IniFormat), folder(dir.file("data/presets")) {}

    // The file store, as after a first start with nothing to move.
    preset_store& files() {
        store = std::make_unique<preset_store>(settings, folder);
        EXPECT_TRUE(store->migrate().complete());
        EXPECT_TRUE(store->migrated());
        return *store;
    }
    preset_store& legacy(const QString& text) {
        settings.setValue("lut_cone_presets", text);
        store = std::make_unique<preset_store>(settings, folder);
        return *store;
    }
    // Every name in the folder, hidden ones too (a leftover temporary file
    // starts with a dot).
    QStringList folder_entries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    test_support::temp_dir dir;
    QSettings settings;
    QString folder;
    std::unique_ptr<preset_store> store;
};

TEST_F(PresetStore, FileStoreWritesReadsListsAndDeletes) {
    preset_store& s = files();
    EXPECT_TRUE(s.names().isEmpty());
    EXPECT_FALSE(s.exists("look"));
    ASSERT_TRUE(s.write("look", small_preset(5)));
    EXPECT_TRUE(s.exists("look"));
    EXPECT_EQ(s.read("look"), small_preset(5));
    EXPECT_EQ(test_support::read_file((folder + "/look.hvpr").toStdString()), preset_text(small_preset(5)));
    // Writing again replaces the whole file.
    ASSERT_TRUE(s.write("look", small_preset(-7)));
    EXPECT_EQ(s.read("look"), small_preset(-7));
    EXPECT_EQ(s.names(), QStringList{"look"});
    EXPECT_TRUE(s.remove("look"));
    EXPECT_FALSE(s.exists("look"));
    EXPECT_EQ(folder_entries(), QStringList());
}

// QDir::Name order, case-sensitive: upper case first. Only files ending in
// .hvpr count, hidden ones too (a name may start with a dot); folders do
// not, nor a temporary file that a write left behind, nor ".hvpr" (no name).
TEST_F(PresetStore, ListIsSortedWithCapitalsFirst) {
    preset_store& s = files();
    for (const char* name :
         {"a.hvpr", "B.hvpr", "c.d.hvpr", "Z.hvpr", "note.txt", ".hidden.hvpr", ".hvpr", ".a.hvpr~3e9f01.hvpr"})
        test_support::write_file((folder + "/" + name).toStdString(), "[]");
    ASSERT_TRUE(QDir(folder).mkdir("folder.hvpr"));
    log_capture log;
    EXPECT_EQ(s.names(), (QStringList{".hidden", "B", "Z", "a", "c.d"}));
    EXPECT_TRUE(
        log.joined().contains("Files in preset_file_location with hvpr extension: (\".hidden.hvpr\", "
                              "\"B.hvpr\", \"Z.hvpr\", \"a.hvpr\", \"c.d.hvpr\")"))
        << log.joined().toStdString();
}

// A preset that a user already keeps as .warm.hvpr, and one saved under a
// name with a leading dot, are listed, read and removed as any other.
TEST_F(PresetStore, ANameWithALeadingDotIsAPresetAsAnyOther) {
    preset_store& s = files();
    test_support::write_file((folder + "/.warm.hvpr").toStdString(), preset_text(small_preset(3)));
    ASSERT_TRUE(s.write(".cool", small_preset(4)));
    EXPECT_EQ(s.names(), (QStringList{".cool", ".warm"}));
    EXPECT_TRUE(s.exists(".warm"));
    EXPECT_EQ(s.read(".warm"), small_preset(3));
    EXPECT_EQ(s.read(".cool"), small_preset(4));
    EXPECT_TRUE(s.remove(".warm"));
    EXPECT_EQ(s.names(), QStringList{".cool"});
}

// One file name per preset name: the eight characters go for every file
// operation, not only for writing.
TEST_F(PresetStore, NamesLoseTheEightCharactersForEveryFileOperation) {
    EXPECT_EQ(preset_clean_name("a<b>c:d/e\\f|g?h*i"), "abcdefghi");
    EXPECT_EQ(preset_clean_name("/:*"), "");

    preset_store& s = files();
    // "a/b*c" is saved as abc and listed so.
    ASSERT_TRUE(s.write("a/b*c", small_preset(1)));
    EXPECT_TRUE(QFile::exists(folder + "/abc.hvpr"));
    EXPECT_EQ(s.names(), QStringList{"abc"});
    EXPECT_TRUE(s.exists("a/b*c"));
    EXPECT_EQ(s.read("a/b*c"), small_preset(1));

    // "a:b" is the preset ab: it exists, so the save button refuses it
    // instead of replacing ab.hvpr.
    ASSERT_TRUE(s.write("ab", small_preset(2)));
    EXPECT_TRUE(s.exists("a:b"));
    EXPECT_EQ(s.read("a:b"), small_preset(2));

    // A typed "../x" stays inside the folder: the file x.hvpr beside the
    // folder is neither seen, read nor deleted.
    const QString outside = QFileInfo(folder).absolutePath() + "/x.hvpr";
    test_support::write_file(outside.toStdString(), "sentinel");
    EXPECT_EQ(s.preset_path("../x"), folder + "/..x.hvpr");
    EXPECT_FALSE(s.exists("../x"));
    {
        log_capture log;
        EXPECT_EQ(s.read("../x").tag, kv::json::type::null);
        EXPECT_FALSE(s.remove("../x"));
    }
    EXPECT_EQ(test_support::read_file(outside.toStdString()), "sentinel");
    EXPECT_TRUE(s.remove("a/b*c"));
    EXPECT_FALSE(QFile::exists(folder + "/abc.hvpr"));
}

// A write that fails leaves the file that was there and no temporary file.
TEST_F(PresetStore, FailedWriteKeepsTheOldFile) {
    preset_store& s = files();
    struct row {
        const char* what;
        QString name;
        bool make_folder;  // a folder stands where the file should go
    };
    // A name whose file name just fits while the temporary name beside it is
    // too long for the file system.
    const QString long_name(245, QLatin1Char('n'));
    const row rows[] = {{"folder in place of the file", "blocked", true}, {"name too long", long_name, false}};
    for (const row& r : rows) {
        const QString path = s.preset_path(r.name);
        if (r.make_folder)
            ASSERT_TRUE(QDir().mkpath(path)) << r.what;
        else
            test_support::write_file(path.toStdString(), "old");
        log_capture log;
        EXPECT_FALSE(s.write(r.name, small_preset(3))) << r.what;
        EXPECT_TRUE(log.joined().contains("Could not open \"" + path + "\" for writing!")) << r.what;
        if (!r.make_folder) {
            EXPECT_EQ(test_support::read_file(path.toStdString()), "old") << r.what;
        }
        EXPECT_EQ(folder_entries(), QStringList{QFileInfo(path).fileName()}) << r.what;
        if (r.make_folder)
            ASSERT_TRUE(QDir(path).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(PresetStore, FileRemovedBehindTheProgramsBack) {
    preset_store& s = files();
    ASSERT_TRUE(s.write("gone", small_preset(1)));
    ASSERT_TRUE(QFile::remove(folder + "/gone.hvpr"));
    log_capture log;
    EXPECT_EQ(s.read("gone").tag, kv::json::type::null);
    EXPECT_EQ(log.joined(), "Can't open known preset \"gone\" -> \"" + folder + "/gone.hvpr\" Exists: false");
}

// Until the move succeeded, everything goes to the settings value; names
// are its member names as given.
TEST_F(PresetStore, LegacyStoreKeepsPresetsInTheSettings) {
    preset_store& s = legacy(QString::fromStdString("{\"b\": [], \"a:1\": " + preset_text(small_preset(4)) + "}"));
    EXPECT_FALSE(s.migrated());
    EXPECT_EQ(s.names(), (QStringList{"b", "a:1"}));
    EXPECT_TRUE(s.exists("a:1"));
    EXPECT_FALSE(s.exists("a1"));
    EXPECT_EQ(s.read("a:1"), small_preset(4));
    EXPECT_EQ(s.read("none").tag, kv::json::type::null);
    ASSERT_TRUE(s.write("new", small_preset(6)));
    EXPECT_EQ(s.names(), (QStringList{"b", "a:1", "new"}));
    EXPECT_TRUE(s.remove("b"));
    EXPECT_EQ(s.names(), (QStringList{"a:1", "new"}));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(kv::json::interpret(settings.value("lut_cone_presets").toString().toStdString()),
              kv::json::interpret("{\"a:1\": " + preset_text(small_preset(4)) +
                                  ", \"new\": " + preset_text(small_preset(6)) + "}"));
    // Text that is not an object counts as no presets.
    EXPECT_TRUE(legacy("[1, 2]").names().isEmpty());
}

TEST_F(PresetStore, MigrationMovesEveryPresetOrNone) {
    struct row {
        const char* what;
        QString legacy_text;
        const char* blocked;  // a folder in place of this preset's file
        int migrated, total;
        QStringList files;
    };
    const std::string two =
        "{\"One\": " + preset_text(small_preset(1)) + ", \"t/wo\": " + preset_text(small_preset(2)) + "}";
    const row rows[] = {
        {"two presets", QString::fromStdString(two), nullptr, 2, 2, {"One.hvpr", "two.hvpr"}},
        {"not an object", "[\"One\"]", nullptr, 0, 0, {}},
        {"one file blocked", QString::fromStdString(two), "two.hvpr", 1, 2, {"One.hvpr", "two.hvpr"}},
    };
    for (const row& r : rows) {
        test_support::temp_dir d;
        QSettings set(d.file("settings.ini"), QSettings::IniFormat);
        set.setValue("lut_cone_presets", r.legacy_text);
        const QString where = d.file("deep/er/presets");
        if (r.blocked) {
            ASSERT_TRUE(QDir().mkpath(where + "/" + r.blocked));
        }
        preset_store s(set, where);
        log_capture log;
        const preset_store::migration m = s.migrate();
        EXPECT_EQ(m.migrated, r.migrated) << r.what;
        EXPECT_EQ(m.total, r.total) << r.what;
        EXPECT_EQ(QDir(where).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), r.files)
            << r.what;
        if (m.complete()) {
            EXPECT_TRUE(set.value("lut_cone_presets_migrated").toBool()) << r.what;
            EXPECT_FALSE(set.contains("lut_cone_presets")) << r.what;
            EXPECT_TRUE(s.migrated());
        } else {
            // Flag and old value stay; the old store stays in use.
            EXPECT_FALSE(set.value("lut_cone_presets_migrated", false).toBool()) << r.what;
            EXPECT_EQ(set.value("lut_cone_presets").toString(), r.legacy_text) << r.what;
            EXPECT_EQ(s.names(), (QStringList{"One", "t/wo"})) << r.what;
            EXPECT_TRUE(log.joined().contains("Could not open \"" + where + "/two.hvpr\" for writing!")) << r.what;
        }
        if (r.total == 2) {
            EXPECT_TRUE(log.joined().contains("Migrating preset \"t/wo\"")) << r.what;
            EXPECT_EQ(test_support::read_file((where + "/One.hvpr").toStdString()), preset_text(small_preset(1)))
                << r.what;
        }
    }
}

// Once moved, the settings value is not read again, even if it comes back.
TEST_F(PresetStore, AfterTheMoveTheSettingsValueIsIgnored) {
    preset_store& s = files();
    settings.setValue("lut_cone_presets", "{\"old\": []}");
    EXPECT_TRUE(s.migrate().complete());
    EXPECT_FALSE(s.exists("old"));
    EXPECT_TRUE(s.names().isEmpty());
}

}  // namespace

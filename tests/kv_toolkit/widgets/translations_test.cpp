// The translation build: every translated text of the toolkit and of the
// program has a finished German entry; the catalogues and Qt's own German
// load.
//
// The completeness check runs lupdate over the same source lists the build
// uses (written by CMake) into a temporary folder and compares its messages
// with the committed German file.
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using message_key = std::pair<QString, QString>;  // context, source text

// read is true only when the XML parsed without error. finished maps each (context, source) pair
// to whether its translation is finished; a pair seen twice keeps the last message's result.
struct catalogue {
    bool read = false;
    std::map<message_key, bool> finished;  // per message: has a finished translation
};

// Reads a .ts file. A message is finished when its translation is neither
// marked unfinished, vanished nor obsolete and carries text (every plural
// form, for a message with plural forms).
catalogue read_ts(const QString& path) {
    catalogue out;
    QFile file(path);
    // A file that cannot be opened gives an empty catalogue with read false.
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    QString context, source;
    bool in_message = false, done = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // A name element outside a message sets the context for every message up to the next
            // one.
            if (name == QLatin1String("name") && !in_message) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Each message starts unfinished, so a message with no translation element is
                // recorded as unfinished.
                in_message = true;
                source.clear();
                done = false;
            } else if (name == QLatin1String("source") && in_message) {
                source = xml.readElementText();
            } else if (name == QLatin1String("translation") && in_message) {
                const QString type = xml.attributes().value("type").toString();
                const bool marked = type == "unfinished" || type == "vanished" || type == "obsolete";
                bool has_text = false, empty_form = false;
                // The loop reads up to the end of the translation element. readElementText
                // consumes each numerusform whole, and any non-whitespace characters directly
                // inside count as the text of a message without plural forms.
                while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
                        const QString form = xml.readElementText();
                        if (form.isEmpty())
                            empty_form = true;
                        else
                            has_text = true;
                    } else if (xml.isCharacters() && !xml.isWhitespace()) {
                        has_text = true;
                    }
                }
                // A plural message with forms "%n Datei" and "" has has_text and empty_form both
                // true, so it is unfinished.
                done = !marked && has_text && !empty_form;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            in_message = false;
            out.finished[{context, source}] = done;
        }
    }
    // A parse error sets read false, yet the messages recorded before the error stay in the map.
    out.read = !xml.hasError();
    return out;
}

// Messages of `sources` that `german` lacks or leaves unfinished, one line
// each ("context: text").
std::set<std::string> missing_german(const catalogue& sources, const catalogue& german) {
    std::set<std::string> out;
    // Only the keys of sources are used; whether lupdate's scan marks a message finished does not
    // matter.
    for (const auto& [key, unused] : sources.finished) {
        const auto it = german.finished.find(key);
        if (it == german.finished.end())
            out.insert((key.first + ": " + key.second + " (missing)").toStdString());
        else if (!it->second)
            out.insert((key.first + ": " + key.second + " (unfinished)").toStdString());
    }
    return out;
}

QString lupdate_program() {
    // lupdate is taken from the binaries folder of the Qt the test is linked with.
    return QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/lupdate";
}

// lupdate over a source list into a fresh .ts file of the temporary folder.
catalogue scan_sources(const QString& list_file, const QString& out_ts) {
    QProcess lupdate;
    // -no-obsolete and -locations none keep only live messages and no source positions. The @
    // argument makes lupdate read its input file names from the list file.
    lupdate.start(lupdate_program(), {"-no-obsolete", "-locations", "none", "@" + list_file, "-ts", out_ts});
    // The wait is two minutes. A timeout or a nonzero exit code adds a failure and returns a
    // catalogue with read false, which the callers' assertion then stops on.
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        ADD_FAILURE() << "lupdate failed: " << lupdate.readAllStandardError().toStdString();
        return {};
    }
    return read_ts(out_ts);
}

// Both paths come from build-time macros; the repository root is one folder above the test
// sources.
const QString repo = QStringLiteral(HUVOLA_TEST_SOURCE_DIR "/..");
const QString build = QStringLiteral(HUVOLA_BUILD_DIR);

struct translation_set {
    const char* list;    // written by the build
    const char* german;  // committed
};

class translation_completeness : public ::testing::TestWithParam<translation_set> {};

// The list is the one the build wrote into its translations folder, while the German file is the
// committed one in the repository. The report lists every gap, sorted, since it is built from a
// set.
TEST_P(translation_completeness, every_text_has_a_finished_german_entry) {
    const translation_set set = GetParam();
    test_support::temp_dir dir;
    const catalogue sources = scan_sources(build + "/translations/" + set.list, dir.file("scan.ts"));
    ASSERT_TRUE(sources.read);
    const catalogue german = read_ts(repo + "/" + set.german);
    ASSERT_TRUE(german.read) << set.german;
    std::string report;
    for (const std::string& line : missing_german(sources, german)) report += "\n  " + line;
    EXPECT_TRUE(report.empty()) << set.german << " lacks German for:" << report
                                << "\nRun the target update_translations and translate these.";
}

// The two sets are named by their index: 0 is the toolkit, 1 the program.
INSTANTIATE_TEST_SUITE_P(sets, translation_completeness,
                         ::testing::Values(translation_set{"toolkit_translations.lst",
                                                           "kv_toolkit/translations/toolkit_de.ts"},
                                           translation_set{"huvola_translations.lst", "app/translations/huvola_de.ts"}),
                         [](const ::testing::TestParamInfo<translation_set>& info) {
                             return std::string(info.index == 0 ? "toolkit" : "program");
                         });

// The check itself: a small source file and German files that get one thing
// wrong each.
TEST(translation_check, names_each_message_the_german_file_lacks_or_leaves_unfinished) {
    test_support::temp_dir dir;
    // A source with one plain and one plural message in context "panel". The list file holds just
    // that source's path, so lupdate must find exactly these two.
    test_support::write_file(dir.std_file("widget.cpp"),
                             "#include <QCoreApplication>\n"
                             "void f() {\n"
                             "  QCoreApplication::translate(\"panel\", \"Open\");\n"
                             "  QCoreApplication::translate(\"panel\", \"%n file(s)\", nullptr, 3);\n"
                             "}\n");
    test_support::write_file(dir.std_file("sources.lst"), dir.std_file("widget.cpp") + "\n");
    const catalogue sources = scan_sources(dir.file("sources.lst"), dir.file("scan.ts"));
    ASSERT_EQ(sources.finished.size(), 2u);

    // Writes a German file for the "panel" context from the two message snippets and returns what
    // it lacks or leaves unfinished. An empty snippet leaves that message out.
    const auto german_with = [&](const std::string& open, const std::string& files) {
        test_support::write_file(dir.std_file("de.ts"),
                                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                 "<TS version=\"2.1\" language=\"de_DE\">\n<context>\n<name>panel</name>\n" +
                                     open + files + "</context>\n</TS>\n");
        return missing_german(sources, read_ts(dir.file("de.ts")));
    };
    const std::string open_done = "<message><source>Open</source><translation>Öffnen</translation></message>\n";
    const std::string files_done =
        "<message numerus=\"yes\"><source>%n file(s)</source><translation>"
        "<numerusform>%n Datei</numerusform><numerusform>%n Dateien</numerusform></translation></message>\n";

    struct row {
        const char* what;
        std::string open, files;
        std::set<std::string> expected;
    };
    // Apart from "complete", each row gets one thing wrong and expects exactly one line. An empty
    // translation and a vanished one both count as unfinished, and an absent message counts as
    // missing.
    const std::vector<row> rows = {
        {"complete", open_done, files_done, {}},
        {"missing message", "", files_done, {"panel: Open (missing)"}},
        {"unfinished",
         "<message><source>Open</source><translation type=\"unfinished\">Öffnen</translation></message>\n",
         files_done,
         {"panel: Open (unfinished)"}},
        {"empty translation",
         "<message><source>Open</source><translation></translation></message>\n",
         files_done,
         {"panel: Open (unfinished)"}},
        {"empty plural form",
         open_done,
         "<message numerus=\"yes\"><source>%n file(s)</source><translation>"
         "<numerusform>%n Datei</numerusform><numerusform></numerusform></translation></message>\n",
         {"panel: %n file(s) (unfinished)"}},
        {"vanished",
         "<message><source>Open</source><translation type=\"vanished\">Öffnen</translation></message>\n",
         files_done,
         {"panel: Open (unfinished)"}},
    };
    for (const row& r : rows) EXPECT_EQ(german_with(r.open, r.files), r.expected) << r.what;
}

TEST(translation_catalogues, toolkit_catalogues_load_from_the_resources) {
    // Both toolkit catalogues must be in the compiled-in resources.
    for (const char* name : {":/translations/toolkit_de", ":/translations/toolkit_en"}) {
        QTranslator t;
        EXPECT_TRUE(t.load(name)) << name;
    }
}

TEST(translation_catalogues, qt_german_translates_the_standard_buttons) {
    QTranslator qt_de;
    // Qt's own German is looked up in Qt's translations folder; without it the test stops with a
    // hint.
    ASSERT_TRUE(qt_de.load("qt_de", QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        << "Qt's German (package qttranslations5-l10n) is not installed";
    ASSERT_TRUE(QCoreApplication::installTranslator(&qt_de));
    // The text is taken while the translator is installed, and the translator is removed before
    // the check so no later test sees it.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCoreApplication::removeTranslator(&qt_de);
    EXPECT_EQ(cancel, "Abbrechen");
}

}  // namespace

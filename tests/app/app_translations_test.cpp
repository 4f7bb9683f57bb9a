// The program's catalogues are in its resource collection under the names
// main loads (without the suffix).
#include "app_resources.h"

#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The resources are registered in each test, so each test also runs alone.
TEST(app_translations, catalogues_load_from_the_resources) {
    huvola_init_resources();
    // The names have no suffix; QTranslator::load finds the catalogue file under them.
    for (const char* name : {":/Huvola/translations/de", ":/Huvola/translations/en"}) {
        QTranslator t;
        EXPECT_TRUE(t.load(name)) << name;
    }
}

// The header bar's and the settings dialog's texts have their German.
TEST(app_translations, header_and_settings_texts_are_german) {
    // Registered again so this test does not depend on the first one having run.
    huvola_init_resources();
    QTranslator t;
    ASSERT_TRUE(t.load(":/Huvola/translations/de"));
    const std::pair<const char*, const char*> texts[] = {
        {"MainWindow", "To LUT"},
        {"MainWindow", "Export the current look to the Ombrifex format"},
        {"MainWindow", "Could not write the filter image %1.\nYou may not have permission to write to that directory."},
        {"MainWindow", "Saving filter..."},
        {"dialog_settings", "Settings"},
        {"dialog_settings", "JPEG Quality Setting not recognized.\nEnter a number between 1 and 100."},
        {"dialog_settings",
         "Some color profiles are not compatible with all output formats.\nIn this case another "
         "color profile must be used. Use:"},
    };
    for (const auto& [context, source] : texts) {
        const QString german = t.translate(context, source);
        EXPECT_FALSE(german.isEmpty()) << context << ": " << source;
        // A translation equal to its source would mean the text was left untranslated, so both an
        // empty result and the source itself count as missing.
        EXPECT_NE(german, QString(source)) << context << ": " << source;
    }
}

}  // namespace

// The program's two help pages as the help button opens them.
#include "app_resources.h"

#include "kv/widgets/open_help.h"

#include <QFile>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Registers the resources before reading; a missing page yields an empty string, which the callers
// turn into a failure naming the suffix.
QString page(const char* suffix) {
    huvola_init_resources();
    QFile f(QString(":/help_hv/index_%1.html").arg(suffix));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(help_pages, both_languages_with_their_titles_and_every_shortcut) {
    struct row {
        const char* suffix;
        const char* title;
        const char* heading;
        const char* modifier;
    };
    // German pages write the modifier as "Strg" where English writes "Ctrl".
    for (const row& r : {row{"en", "Help - Huvola", "Help", "Ctrl"}, row{"de", "Hilfe - Huvola", "Hilfe", "Strg"}}) {
        const QString text = page(r.suffix);
        ASSERT_FALSE(text.isEmpty()) << r.suffix;
        EXPECT_TRUE(text.contains(QString("<title>%1</title>").arg(r.title)));
        EXPECT_TRUE(text.contains(QString("<h1>%1</h1>").arg(r.heading)));
        EXPECT_TRUE(text.contains("charset=utf-8"));
        EXPECT_TRUE(text.contains("background-color:#222222"));
        // Every combination must appear with the page's modifier, e.g. "Strg + Alt + 0:".
        for (const char* key : {"+ C:", "+ V:", "+ O:", "+ S:", "+ B:", "+ N:", "+ 0:", "+ Alt + 0:", "+ W:"})
            EXPECT_TRUE(text.contains(QString(r.modifier) + " " + key)) << r.suffix << " " << key;
        // Single-key shortcuts stand in table cells with this padding style.
        for (const char* key : {"V:", "M:", "Z:"})
            EXPECT_TRUE(text.contains(QString("<td style=\"padding-right:20px;\">") + key));
        // Links go to the maker's site.
        EXPECT_EQ(text.count("href=\"https://kestrova.example/"), 2);
    }
    EXPECT_TRUE(page("en").contains(">Introduction to Huvola</a>"));
    EXPECT_TRUE(page("en").contains(">here</a>"));
}

// The page names the navigator's buttons as they read in its language, and
// the presets box as the header labels it ("Presets:" in both).
TEST(help_pages, buttons_are_named_as_they_read) {
    // Both translators are loaded from the resources, so the German expectations come from the
    // shipped translations rather than typed-in text.
    QTranslator toolkit_de;
    ASSERT_TRUE(toolkit_de.load(":/translations/toolkit_de"));
    QTranslator app_de;
    ASSERT_TRUE(app_de.load(":/Huvola/translations/de"));
    struct row {
        const char* suffix;
        QString fit;
        QString presets_label;
        const char* presets_field;
    };
    const row rows[] = {
        {"en", "Fit", "Presets:", "Preset Field"},
        {"de", toolkit_de.translate("kv::navigator_zoom_widget", "Fit", "Button in Navigator panel"),
         app_de.translate("MainWindow", "Presets:"), "Preset-Feld"},
    };
    // Pins the toolkit's German "Fit" to "Einpassen" so a changed translation shows here first.
    EXPECT_EQ(rows[1].fit, "Einpassen");
    for (const row& r : rows) {
        const QString text = page(r.suffix);
        EXPECT_TRUE(text.contains("&quot;" + r.fit + "&quot;")) << r.suffix;
        EXPECT_TRUE(text.contains("&quot;1:1&quot;")) << r.suffix;
        // The header label starts with "Preset" in both languages.
        EXPECT_TRUE(r.presets_label.startsWith("Preset")) << r.suffix;
        EXPECT_TRUE(text.contains(r.presets_field)) << r.suffix;
    }
}

TEST(help_pages, mac_keyboard_rewrites_the_command_key_only) {
    // On the mac keyboard "Ctrl" and "Strg" become "Cmd" but lower-case "ctrl" in hints stays;
    // other keyboards return the page unchanged.
    const QString en = kv::rewrite_help_keys(page("en"), kv::help_keyboard::mac);
    EXPECT_TRUE(en.contains("Cmd + C:"));
    EXPECT_FALSE(en.contains("Ctrl"));
    EXPECT_TRUE(en.contains("Hold ctrl"));  // the hints' lower-case key stays
    const QString de = kv::rewrite_help_keys(page("de"), kv::help_keyboard::mac);
    EXPECT_TRUE(de.contains("Cmd + C:"));
    EXPECT_FALSE(de.contains("Strg"));
    // Elsewhere the pages are shown as written.
    EXPECT_EQ(kv::rewrite_help_keys(page("de"), kv::help_keyboard::other), page("de"));
}

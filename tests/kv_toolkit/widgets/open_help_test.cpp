// The help page: language choice, key names, the per-user copy and its URL.
#include "kv/widgets/open_help.h"

#include "plain_support.h"
#include "test_support.h"
#include "widget_test_helpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QSettings>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Records every URL it is handed. Registered as the "file" handler, it stands in for the desktop's
// opener, so each test sees what open_help would open without launching anything.
class url_catcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt reaches this slot by the name "open" given to setUrlHandler, so renaming it stops the
    // catch without any build error.
    void open(const QUrl& url) { urls << url; }
};

// Pages in a folder of the test, a home of its own (the cache folder lies
// below it) and the desktop's file opener replaced.
struct open_help_page : ::testing::Test {
    // HOME as it was comes back after the case, whatever the case sets.
    plain_support::scoped_env home_as_it_was{"HOME", std::getenv("HOME")};
    test_support::temp_dir dir;
    url_catcher catcher;
    QString page_template;
    void SetUp() override {
        QDir(dir.path()).mkpath("pages");
        // "CtXrl" and "StXrg" are markers that the copy rewrites. The expected copies show "CtXrl"
        // becoming "Ctrl", while the lowercase "ctrl" stays as it is.
        test_support::write_file(dir.std_file("pages/index_en.html"), "<p>Ctrl + C: copy, ctrl, CtXrl</p>");
        test_support::write_file(dir.std_file("pages/index_de.html"), "<p>Strg + C: kopieren, StXrg</p>");
        page_template = dir.file("pages/index_%1.html");
        // "#" and "%" in the folder name: a URL built from text would break.
        const QString home = dir.file("home #1 100%");
        QDir().mkpath(home);
        // HOME points at the new folder only after it exists. The fixture's scoped_env puts the
        // old value back after the case.
        qputenv("HOME", home.toUtf8());
        // Unset again in TearDown, because the catcher dies with the fixture and later tests must
        // not reach it.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }
};

}  // namespace

TEST(open_help, both_key_tables) {
    struct row {
        const char* page;
        const char* mac;
        const char* other;
    };
    // On mac, "Ctrl" and "Strg" turn into "Cmd" wherever they appear, but lowercase and all-caps
    // forms do not. The marker "CtXrl" becomes "Ctrl" on both tables, and "StXrg" becomes "Ctrl"
    // on mac but "Strg" elsewhere.
    const row rows[] = {
        {"Ctrl + C:", "Cmd + C:", "Ctrl + C:"},        {"Strg + C: Strg", "Cmd + C: Cmd", "Strg + C: Strg"},
        {"hold ctrl", "hold ctrl", "hold ctrl"},       {"CtXrl + Ctrl", "Ctrl + Cmd", "Ctrl + Ctrl"},
        {"StXrg + Strg", "Ctrl + Cmd", "Strg + Strg"}, {"CTRL", "CTRL", "CTRL"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(kv::rewrite_help_keys(r.page, kv::help_keyboard::mac), r.mac) << r.page;
        EXPECT_EQ(kv::rewrite_help_keys(r.page, kv::help_keyboard::other), r.other) << r.page;
    }
    // This expectation needs a host whose native table is "other".
    EXPECT_EQ(kv::native_help_keyboard(), kv::help_keyboard::other);
}

// The copy is named after the application name, lowercased with blanks removed, plus
// "_help_<lang>.html", and it lies under HOME. "fr" has no page, so it falls back to the English
// one. Repeating "de" checks that an existing copy is overwritten.
TEST_F(open_help_page, page_per_language_opened_as_local_file_url) {
    struct row {
        const char* suffix;
        const char* file;
        const char* content;
    };
    const QString app = QCoreApplication::applicationName().toLower().remove(' ');
    const row rows[] = {
        {"de", "_help_de.html", "<p>Strg + C: kopieren, Strg</p>"},
        {"en", "_help_en.html", "<p>Ctrl + C: copy, ctrl, Ctrl</p>"},
        {"fr", "_help_en.html", "<p>Ctrl + C: copy, ctrl, Ctrl</p>"},
        {"de", "_help_de.html", "<p>Strg + C: kopieren, Strg</p>"},  // again: overwritten
    };
    for (const row& r : rows) {
        catcher.urls.clear();
        ASSERT_TRUE(kv::open_help(page_template, r.suffix)) << r.suffix;
        ASSERT_EQ(catcher.urls.size(), 1);
        const QUrl url = catcher.urls[0];
        // The URL must be built as a file URL, since the "#" and "%" in HOME would break one
        // parsed from text.
        EXPECT_TRUE(url.isLocalFile());
        const QString path = url.toLocalFile();
        EXPECT_EQ(QFileInfo(path).fileName(), app + r.file);
        EXPECT_TRUE(path.startsWith(QString::fromUtf8(qgetenv("HOME")))) << path.toStdString();
        // The copy holds the rewritten text for the native table. For example, "ctrl, CtXrl" comes
        // out as "ctrl, Ctrl".
        EXPECT_EQ(test_support::read_file(path.toStdString()), r.content);
    }
}

// With no suffix given, the language comes from the "lang" value in QSettings.
TEST_F(open_help_page, language_of_the_lang_setting) {
    const QString app = QCoreApplication::applicationName().toLower().remove(' ');
    for (const char* lang : {"de", "en"}) {
        QSettings().setValue("lang", lang);
        catcher.urls.clear();
        ASSERT_TRUE(kv::open_help(page_template));
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(QFileInfo(catcher.urls[0].toLocalFile()).fileName(), app + "_help_" + lang + ".html");
    }
    // Removed so that later cases do not inherit the language.
    QSettings().remove("lang");
}

// The missing "de" page falls back to "en", so the single message names en and index_en.html. The
// second call fails on the cache folder. Each failure adds one message, and no URL reaches the
// opener.
TEST_F(open_help_page, nothing_opens_when_the_page_or_its_copy_fails) {
    widget_test::message_catcher messages;
    EXPECT_FALSE(kv::open_help(dir.file("nowhere/index_%1.html"), "de"));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0], "Could not open help file for language en with template " +
                                        dir.file("nowhere/index_%1.html") + " resulting in " +
                                        dir.file("nowhere/index_en.html"));
    // A home below a plain file: the cache folder cannot be made.
    test_support::write_file(dir.std_file("plain"), "x");
    // A home below a plain file cannot be made, so the copy fails.
    qputenv("HOME", dir.file("plain/home").toUtf8());
    EXPECT_FALSE(kv::open_help(page_template, "en"));
    EXPECT_EQ(messages.messages.size(), 2);
    EXPECT_TRUE(catcher.urls.isEmpty());
}

#include "open_help_test.moc"

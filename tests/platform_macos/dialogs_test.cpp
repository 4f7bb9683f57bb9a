// Scripted and unscripted alerts and save panels.
#include "macos_dialogs.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace pm = platform::macos;

namespace {

// Captures what goes to std::cerr while it lives.
struct cerr_capture {
    std::ostringstream text;
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    ~cerr_capture() { std::cerr.rdbuf(old); }
};

}  // namespace

TEST(MacosDialogs, AlertsTakeScriptedAnswersInOrder) {
    pm::reset_dialogs();
    struct row {
        bool scripted;
        bool answer;  // scripted: true presses the default button
        const char* alternate;
        bool result;
    };
    const row rows[] = {
        {true, true, "Cancel", true},    {true, false, "Cancel", false},
        {true, false, "", true},          // no alternate button: only the default can be pressed
        {false, false, "Cancel", false},  // unscripted questions are declined
        {false, false, "", true},
    };
    for (const row& r : rows)
        if (r.scripted) pm::push_alert_answer(r.answer);
    // Scripted answers are used first, in order; the rest are unscripted.
    cerr_capture err;
    for (const row& r : rows) EXPECT_EQ(pm::run_alert({"Title", "100% %s %n", r.alternate}), r.result);
    EXPECT_EQ(pm::shown_alerts().size(), 5u);
    EXPECT_EQ(pm::shown_alerts()[0].text, "100% %s %n");
    EXPECT_NE(err.text.str().find("alert: Title: 100% %s %n [answered: Cancel]"), std::string::npos) << err.text.str();
    EXPECT_NE(err.text.str().find("[answered: OK]"), std::string::npos);
    pm::reset_dialogs();
    EXPECT_TRUE(pm::shown_alerts().empty());
}

TEST(MacosDialogs, SavePanelAnswersAndDefaultExtension) {
    pm::reset_dialogs();
    const pm::save_panel_request request{"Export LUT", {{"Cube LUT", "cube"}, {"3DL LUT", "3dl"}}, "cube", nullptr};
    struct row {
        std::optional<std::string> answer;
        std::optional<std::string> result;
    };
    const row rows[] = {
        {"/tmp/look.cube", "/tmp/look.cube"},    {"/tmp/look.3dl", "/tmp/look.3dl"},    {"/tmp/look", "/tmp/look.cube"},
        {"/tmp/look.txt", "/tmp/look.txt.cube"}, {"/tmp/.cube/x", "/tmp/.cube/x.cube"}, {std::nullopt, std::nullopt},
    };
    for (const row& r : rows) pm::push_save_panel_answer(r.answer);
    for (const row& r : rows) EXPECT_EQ(pm::run_save_panel(request), r.result);
    EXPECT_EQ(pm::run_save_panel(request), std::nullopt);  // unscripted: cancelled
    ASSERT_EQ(pm::shown_save_panels().size(), 7u);
    EXPECT_EQ(pm::shown_save_panels()[0].title, "Export LUT");
    EXPECT_EQ(pm::shown_save_panels()[0].types.size(), 2u);
    pm::reset_dialogs();
}

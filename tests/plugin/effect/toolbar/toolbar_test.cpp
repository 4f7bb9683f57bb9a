// The editor's top bar: placement, the preset list, saving, deleting,
// reset, bypass and export through the timer, and the delete button.
#include "editor/editor_fixture.h"
#include "kit_fixtures.h"
#include "kv_source/kv1_utils.h"
#include "macos_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace mac = platform::macos;
namespace fs = std::filesystem;

namespace {

using namespace VSTGUI;
using editor_test::editor;

// The effect without LUT export and without bypass.
class plain_effect : public kv1::huvola {
public:
    // Reports no "lut_exporter" by nulling the out pointer and returning false; every other name
    // goes to huvola, so this effect differs from the editor's only in that interface and in
    // bypass.
    bool query_interface(const std::string& name, kv1::iobject** out) override {
        if (name == "lut_exporter") {
            *out = nullptr;
            return false;
        }
        return huvola::query_interface(name, out);
    }
    // With no bypass the test below expects the toolbar to drop its bypass button and move reset,
    // close and the undo pair one 27-pixel slot to the right.
    bool has_bypass() override { return false; }
};

// Builds a second toolbar, 494 by 64, in its own offscreen frame for a component other than the
// editor's. Members initialise in declaration order, so the frame exists before the body creates
// the toolbar with frame.frame; addView hands the view to the frame, so the raw pointer is only
// borrowed.
struct bar {
    explicit bar(std::shared_ptr<kv1::huvola> c) : component(std::move(c)), frame(CRect(0, 0, 494, 64)) {
        toolbar = new kv1::CKVPluginToolbar(CRect(0, 0, 494, 64), frame.frame, component, {});
        frame->addView(toolbar);
    }
    std::shared_ptr<kv1::huvola> component;
    kit_test::OffscreenFrame frame;
    kv1::CKVPluginToolbar* toolbar;
};

// The view's rectangle in its parent's coordinates, which the placement checks compare with fixed
// offsets.
CRect lower(const CView* v) {
    return v->getViewSize();
}

// The left group sits after the preset menu at its width plus 24, 51 and 78, one 27-pixel step
// apart. The right group is 23 pixels wide at 27-pixel steps leftwards from 451, and the manual
// button shares 451 with bypass.
TEST(Toolbar, LowerRowPlacesWithAndWithoutExportAndBypass) {
    editor_test::editor e;  // sets the bundle; its component has both
    kv1::CKVPluginToolbar& t = *e.ui->toolbar;
    // Offsets are taken relative to the menu width, so the test holds whatever width the menu got.
    const double m = t.preset_menu->getWidth();
    ASSERT_GT(m, 0);
    EXPECT_EQ(lower(t.save_button).left, 24 + m);
    EXPECT_EQ(lower(t.delete_button).left, 51 + m);
    ASSERT_TRUE(t.export_button);
    EXPECT_EQ(lower(t.export_button).left, 78 + m);
    const struct {
        CView* v;
        double left;
    } with_bypass[] = {{t.bypass_button, 451}, {t.reset_button, 424}, {t.close_button, 397},
                       {t.redo_button, 370},   {t.undo_button, 343},  {t.manual_button, 451}};
    // Each button spans 23 by 22 from y 5; the streamed left value names the failing row.
    for (const auto& w : with_bypass) EXPECT_EQ(lower(w.v), CRect(w.left, 5, w.left + 23, 27)) << w.left;

    // The plain effect uses the editor's host; the inner block destroys the bar, and with it the
    // toolbar, before terminate runs.
    auto plain = std::make_shared<plain_effect>();
    plain->initialize(e.host);
    {
        bar b(plain);
        EXPECT_FALSE(b.toolbar->export_button);
        EXPECT_FALSE(b.toolbar->bypass_button);
        EXPECT_EQ(lower(b.toolbar->save_button).left, 24 + m);
        EXPECT_EQ(lower(b.toolbar->delete_button).left, 51 + m);
        // Without bypass, reset takes 451, close 424 and undo 370, each one slot right of its
        // place above (424, 397, 343).
        EXPECT_EQ(lower(b.toolbar->reset_button).left, 451);
        EXPECT_EQ(lower(b.toolbar->close_button).left, 424);
        EXPECT_EQ(lower(b.toolbar->undo_button).left, 370);
    }
    plain->terminate();
}

// Only the rightmost 17 pixels of the preset menu take the mouse; the name field covers the rest,
// inset 2 pixels and stopping 20 short of the right edge. For a menu ending at x 200 the arrow
// zone is 183 to 200, so a click at 170 focuses the field and a press at 192 opens the popup.
TEST(Toolbar, OnlyTheArrowEndOpensTheMenu) {
    editor e;
    kv1::CKVPluginToolbar& t = *e.ui->toolbar;
    const CRect m = t.preset_menu->getViewSize();
    EXPECT_EQ(t.preset_menu->getMouseableArea(), CRect(m.right - 17, m.top, m.right, m.bottom));
    EXPECT_EQ(t.preset_name->getViewSize(), CRect(m.left + 2, m.top + 2, m.right - 20, m.bottom - 2));
    const CRect menu = t.preset_menu->translateToFrame();
    e.click_at(CPoint(menu.right - 30, menu.getCenter().y));
    EXPECT_FALSE(t.preset_menu->isPopupOpen());
    EXPECT_EQ(e.frame()->getFocusView(), t.preset_name.get()) << "the name field takes the click";
    kit_test::press(e.frame(), menu.right - 8, menu.getCenter().y);
    EXPECT_TRUE(t.preset_menu->isPopupOpen());
}

// Points at the toolbar's presets folder and empties it, so each test starts with no presets. file
// writes a 2-byte "{}" body, which the save test tells apart from a real save by its size.
struct presets {
    explicit presets(kv1::CKVPluginToolbar& t) : folder(t.presets_folder()) {
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    }
    void file(const std::string& name) const { std::ofstream(folder + "/" + name) << "{}"; }
    std::string folder;
};

// Flattens the menu to its titles, separators as "-", so a whole list compares in one expectation.
std::vector<std::string> titles(const COptionMenu* menu) {
    std::vector<std::string> t;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        t.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    return t;
}

// Only regular files ending in .json are listed, with one .json cut off, so "x.json.json" shows as
// "x.json" while the .bak, the .txt and the folder named folder.json are skipped. Order is by
// bytes, putting "A" before "a" before "b"; the list starts with the "Preset:" title and a
// separator, and the title is selected after a reload.
TEST(Toolbar, ListsOnlyJsonFilesSortedByBytes) {
    editor e;
    kv1::CKVPluginToolbar& t = *e.ui->toolbar;
    presets p(t);
    for (const char* f : {"b.json", "A.json", "a.json", "notes.txt", "a.json.bak", "x.json.json"}) p.file(f);
    fs::create_directory(p.folder + "/folder.json");
    t.load_preset_list();
    EXPECT_EQ(titles(t.preset_menu), (std::vector<std::string>{"Preset:", "-", "A", "a", "b", "x.json"}));
    EXPECT_EQ(t.preset_menu->getCurrentIndex(true), 0);
}

// Each case uses a fresh editor and an emptied folder. An empty name or the title "Preset:" saves
// nothing and asks nothing; an existing name asks before overwriting and keeps the typed text on
// cancel; a name with a path part shows "Error saving preset" and writes nothing.
TEST(Toolbar, SavingPresets) {
    const struct {
        const char* what;
        std::string typed;
        bool existing;
        int answer;  // -1 no question expected, 0 cancel, 1 confirm
        bool written;
        std::string field_after;
        bool error_shown;
    } cases[] = {
        {"empty", "", false, -1, false, "Preset:", false},
        {"the title", "Preset:", false, -1, false, "Preset:", false},
        {"new", "warm", false, -1, true, "Preset:", false},
        {"existing, cancelled", "warm", true, 0, false, "warm", false},
        {"existing, confirmed", "warm", true, 1, true, "Preset:", false},
        {"with .json: listed as typed", "x.json", false, -1, true, "Preset:", false},
        {"a path", "../x", false, -1, false, "../x", true},
    };
    for (const auto& c : cases) {
        editor e;
        kv1::CKVPluginToolbar& t = *e.ui->toolbar;
        presets p(t);
        if (c.existing) p.file(c.typed + ".json");
        // A changed parameter gives a written preset more than the 2 bytes of a placeholder file.
        e.param<kv1::cparameter_continuous_v1>("Global Contrast")->set_value(33, false);
        t.preset_name->setText(c.typed);
        const size_t alerts = mac::shown_alerts().size();
        // Answers are queued before the click because the save asks its questions while handling
        // the click; the error alert takes one as well.
        if (c.answer >= 0) mac::push_alert_answer(c.answer == 1);
        if (c.error_shown) mac::push_alert_answer(true);
        e.click(t.save_button);
        const std::string file = p.folder + "/" + c.typed + ".json";
        // The size test counts the cancelled case as unwritten even though its placeholder file
        // exists.
        const bool has_content = fs::exists(file) && fs::file_size(file) > 2;
        EXPECT_EQ(has_content, c.written) << c.what;
        EXPECT_EQ(t.preset_name->getText(), c.field_after) << c.what;
        // One alert for the overwrite question and one for the error; e.g. the confirmed case
        // expects alerts + 1 and the path case alerts + 1.
        const size_t expected_alerts = alerts + (c.answer >= 0 ? 1 : 0) + (c.error_shown ? 1 : 0);
        EXPECT_EQ(mac::shown_alerts().size(), expected_alerts) << c.what;
        if (c.error_shown) {
            EXPECT_EQ(mac::shown_alerts().back().text, "Error saving preset");
        }
        EXPECT_FALSE(fs::exists(p.folder + "/../x.json")) << "nothing outside the folder";
        // After a successful save the field goes back to the title and the menu selects the new
        // entry by the typed text; the ".json" case's file is x.json.json, listed as x.json.
        // Delete is enabled for the selected preset.
        if (c.written && c.field_after == "Preset:") {
            ASSERT_TRUE(t.preset_menu->getCurrent());
            EXPECT_EQ(t.preset_menu->getCurrent()->getTitle(), c.typed) << c.what;
            EXPECT_TRUE(t.delete_button->getMouseEnabled());
        }
    }
}

// Saves "strong" with contrast 44, then walks through load, delete with its question, and reset.
TEST(Toolbar, LoadDeleteResetAndTheDeleteButton) {
    editor e;
    kv1::CKVPluginToolbar& t = *e.ui->toolbar;
    presets p(t);
    auto contrast = e.param<kv1::cparameter_continuous_v1>("Global Contrast");
    contrast->set_value(44, false);
    t.preset_name->setText("strong");
    e.click(t.save_button);
    contrast->set_value(0, false);
    EXPECT_FALSE(t.delete_button->getMouseEnabled()) << "any parameter change disables delete";

    // Index 2 is the first preset after the title (0) and the separator (1); valueChanged is
    // called by hand to run the toolbar's pick handling, which loads 44, enables delete and shows
    // the title again.
    t.preset_menu->setCurrent(2, true);
    t.valueChanged(t.preset_menu);
    EXPECT_EQ(contrast->get_value(), 44.f);
    EXPECT_TRUE(t.delete_button->getMouseEnabled());
    EXPECT_EQ(t.preset_name->getText(), "Preset:");

    // Delete asks with the name; cancel keeps the file.
    mac::push_alert_answer(false);
    // The first click's queued answer is false, so the file stays; the second confirms, the file
    // goes, and the list is back to title and separator.
    e.click(t.delete_button);
    EXPECT_EQ(mac::shown_alerts().back().text, "Are you sure you want to delete the selected preset (strong)?");
    EXPECT_TRUE(fs::exists(p.folder + "/strong.json"));
    mac::push_alert_answer(true);
    e.click(t.delete_button);
    EXPECT_FALSE(fs::exists(p.folder + "/strong.json"));
    EXPECT_EQ(titles(t.preset_menu), (std::vector<std::string>{"Preset:", "-"}));

    // Reset drops the typed name, returns contrast from 44 to 0 and selects the title.
    t.preset_name->setText("typed");
    e.click(t.reset_button);
    EXPECT_EQ(contrast->get_value(), 0.f);
    EXPECT_EQ(t.preset_name->getText(), "Preset:");
    EXPECT_EQ(t.preset_menu->getCurrentIndex(true), 0);
}

// Delivers the timer message directly, so each call runs one round of the toolbar's periodic work
// with no waiting.
void tick(kv1::CKVPluginToolbar& t) {
    t.notify(t.timer, CVSTGUITimer::kMsgTimer);
}

// The button reads 1 while the effect is active and 0 while bypassed. Each tick copies the
// component's state to it unless beginEdit holds the button; after endEdit the next tick catches
// up. The other way, setting 0 and calling valueChanged bypasses the component, and the timer
// keeps running.
TEST(Toolbar, BypassFollowsTheComponentWithinATickUnlessHeld) {
    editor e;
    kv1::CKVPluginToolbar& t = *e.ui->toolbar;
    tick(t);
    EXPECT_EQ(t.bypass_button->getValue(), 1.f) << "active";
    e.component->set_bypass(true);
    tick(t);
    EXPECT_EQ(t.bypass_button->getValue(), 0.f);
    t.bypass_button->beginEdit();
    e.component->set_bypass(false);
    tick(t);
    EXPECT_EQ(t.bypass_button->getValue(), 0.f) << "held";
    t.bypass_button->endEdit();
    tick(t);
    EXPECT_EQ(t.bypass_button->getValue(), 1.f);
    // Switching the button off bypasses the effect.
    t.bypass_button->setValue(0.f);
    t.valueChanged(t.bypass_button);
    EXPECT_TRUE(e.component->get_bypass());
    EXPECT_TRUE(t.timer->isRunning());
}

// A click only sets export_requested; the dialog opens on the next tick. Two clicks before it
// still give one dialog, and the second tick opens none, so the request is cleared once served.
// The handler counts dialogs and returns false, as a cancelled selector would.
TEST(Toolbar, ExportRunsOnTheNextTick) {
    editor e;
    kv1::CKVPluginToolbar& t = *e.ui->toolbar;
    int dialogs = 0;
    CNewFileSelector::setHandler([&](CNewFileSelector&, std::vector<std::string>&) {
        ++dialogs;
        return false;
    });
    e.click(t.export_button);
    e.click(t.export_button);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(t.export_requested);
    tick(t);
    EXPECT_EQ(dialogs, 1);
    tick(t);
    EXPECT_EQ(dialogs, 1);
    // The default handler is restored so later tests get the normal selector.
    CNewFileSelector::setHandler({});
}

// Language 1 gives the German tooltips, 0 the English. In both, undo starts hidden, delete starts
// disabled, and the frame uses the toolbar's single theme object (same address) with a 240 menu
// animation time.
TEST(Toolbar, TooltipsFollowTheLanguage) {
    for (uint32_t language : {0u, 1u}) {
        editor e(1280, 720, language);
        kv1::CKVPluginToolbar& t = *e.ui->toolbar;
        EXPECT_EQ(t.save_button->getTooltipText(), language ? "Preset speichern" : "Save preset");
        EXPECT_EQ(t.close_button->getTooltipText(),
                  language ? "Zurücksetzen und GUI-Fenster schließen" : "Reset and close GUI");
        EXPECT_FALSE(t.undo_button->isVisible());
        EXPECT_FALSE(t.delete_button->getMouseEnabled());
        EXPECT_EQ(kv1::CKVPluginToolbar::theme().menuAnimationTime, 240u);
        EXPECT_EQ(e.frame()->getGenericOptionMenuTheme(), &kv1::CKVPluginToolbar::theme());
    }
}

}  // namespace

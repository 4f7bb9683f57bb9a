// Timers on an injected clock, the bundle found from the code file's path,
// and the file selector's answer.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace kit_test;

namespace {
// A global, because a lambda without captures can only read state that lives outside it.
uint64_t fakeNow = 1000;

struct FakeClock {
    // Each test starts at 1000 with this clock installed; the destructor removes it, so later
    // tests are not left on the fake clock.
    FakeClock() {
        fakeNow = 1000;
        CVSTGUITimer::setClock([] { return fakeNow; });
    }
    ~FakeClock() { CVSTGUITimer::setClock(nullptr); }
};

// Counts timer notifications and keeps the last message, so a test can check that kMsgTimer was
// sent.
class Target : public CBaseObject {
public:
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override {
        ++ticks;
        lastMessage = message;
        return kMessageNotified;
    }
    int ticks = 0;
    std::string lastMessage;
};
}  // namespace

TEST(Timer, FiresFromIdleTurnsOnceItsIntervalHasPassed) {
    FakeClock clock;
    Target target;
    // A 33-unit interval, counted from creation at 1000. The steps reach 1032 (no tick), 1033
    // (tick 1), 1043, 1066 (tick 2, at 1033 + 33) and 1266. At 1266 several intervals are overdue,
    // yet only tick 3 follows, and a second turn at the same time adds nothing.
    auto timer = owned(new CVSTGUITimer(&target, 33, true));
    struct Step {
        uint64_t advance;
        int ticks;
    };
    // Several overdue intervals give one tick per turn, not a burst.
    for (const Step& s : std::vector<Step>{{0, 0}, {32, 0}, {1, 1}, {10, 1}, {23, 2}, {200, 3}, {0, 3}}) {
        fakeNow += s.advance;
        runIdleTurn();
        EXPECT_EQ(target.ticks, s.ticks) << "at " << fakeNow;
    }
    EXPECT_EQ(target.lastMessage, CVSTGUITimer::kMsgTimer);
    timer->stop();
    fakeNow += 1000;
    runIdleTurn();
    EXPECT_EQ(target.ticks, 3);
    // After start at 2266 the next tick is due at 2299: 32 units later nothing fires, 33 units
    // later it does.
    timer->start();  // counts from the start
    fakeNow += 32;
    runIdleTurn();
    EXPECT_EQ(target.ticks, 3);
    fakeNow += 1;
    runIdleTurn();
    EXPECT_EQ(target.ticks, 4);
}

TEST(Timer, ACallbackMayStopItselfAndDestroyAnotherTimer) {
    FakeClock clock;
    int firstTicks = 0, secondTicks = 0;
    SharedPointer<CVSTGUITimer> second;
    auto first = owned(new CVSTGUITimer(
        [&](CVSTGUITimer* self) {
            ++firstTicks;
            self->stop();
            second = nullptr;  // destroyed before its turn in this round
        },
        10, true));
    second = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++secondTicks; }, 10, true));
    fakeNow += 10;
    runIdleTurn();
    fakeNow += 10;
    runIdleTurn();
    EXPECT_EQ(firstTicks, 1);
    // The callback dropped the only reference to second, so second never fires, neither in that
    // round nor in the next; first stopped itself after one tick.
    EXPECT_EQ(secondTicks, 0);
}

TEST(Bundle, IsThreeComponentsAboveTheCodeFile) {
    struct Case {
        const char* code;
        const char* bundle;
    };
    // The bundle is the code path with its last three components removed: the file, Linux and
    // Contents. Paths with fewer components give an empty string.
    for (const Case& c :
         std::vector<Case>{{"/opt/host/HuvolaFx.plugin/Contents/Linux/HuvolaFx.so", "/opt/host/HuvolaFx.plugin"},
                           {"/HuvolaFx.plugin/Contents/Linux/HuvolaFx.so", "/HuvolaFx.plugin"},
                           {"/Contents/Linux/HuvolaFx.so", ""},
                           {"HuvolaFx.so", ""},
                           {"", ""}})
        EXPECT_EQ(PluginGUIEditor::bundleFromCodePath(c.code), c.bundle) << c.code;
}

TEST(Bundle, EditorBaseRecordsTheBundleOfTheLoadedCodeAndReleasesIt) {
    // The path is cleared first, so a non-empty path inside the block can only have come from the
    // editor.
    setBundlePath("");
    {
        PluginGUIEditor editor;
        // This test program stands for the plug-in: its path has enough components.
        EXPECT_FALSE(getBundlePath().empty());
    }
    EXPECT_TRUE(getBundlePath().empty());
}

TEST(FileSelector, AnswersFromTheHandlerAndCountsAsCancelledWithout) {
    auto selector = owned(CNewFileSelector::create(nullptr, CNewFileSelector::kSelectSaveFile));
    selector->setTitle("Export LUT");
    selector->addFileExtension(CFileExtension("Cube LUT", "cube"));
    selector->addFileExtension(CFileExtension("3DL LUT", "3dl"));
    selector->setDefaultExtension(CFileExtension("Cube LUT", "cube"));
    CNewFileSelector::setHandler(nullptr);
    // With no handler installed, runModal reports a cancel and leaves no files selected.
    EXPECT_FALSE(selector->runModal());
    EXPECT_EQ(selector->getNumSelectedFiles(), 0u);
    std::string seenTitle;
    size_t seenTypes = 0;
    // The handler sees the selector with its title and both extensions, and it fills chosen;
    // returning true makes runModal succeed.
    CNewFileSelector::setHandler([&](CNewFileSelector& s, std::vector<std::string>& chosen) {
        seenTitle = s.getTitle();
        seenTypes = s.getFileExtensions().size();
        chosen.push_back("/tmp/look.cube");
        return true;
    });
    EXPECT_TRUE(selector->runModal());
    EXPECT_EQ(seenTitle, "Export LUT");
    EXPECT_EQ(seenTypes, 2u);
    ASSERT_EQ(selector->getNumSelectedFiles(), 1u);
    EXPECT_STREQ(selector->getSelectedFile(0), "/tmp/look.cube");
    // An index past the last selected file gives nullptr.
    EXPECT_EQ(selector->getSelectedFile(1), nullptr);
    CNewFileSelector::setHandler(nullptr);
}

// The host interface's numbers, and the suite handler's acquisition and release.
#include "aegp_suite_handler.h"
#include "fxhost_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// As the plug-in defines it: a missing suite ends the command with 516.
void AEGP_SuiteHandler::MissingSuiteError() const {
    // Throwing the code as a PF_Err value is what thrown_error below catches, so each test sees a
    // failed acquisition as a returned error code and not as an escaping exception.
    throw PF_Err(PF_Err_BAD_CALLBACK_PARAM);
}

// The numbers the plug-in relies on.
static_assert(PF_Cmd_ABOUT == 0 && PF_Cmd_GLOBAL_SETUP == 1 && PF_Cmd_GLOBAL_SETDOWN == 3 && PF_Cmd_PARAMS_SETUP == 4 &&
              PF_Cmd_SEQUENCE_SETUP == 5 && PF_Cmd_SEQUENCE_RESETUP == 6 && PF_Cmd_SEQUENCE_FLATTEN == 7 &&
              PF_Cmd_SEQUENCE_SETDOWN == 8 && PF_Cmd_DO_DIALOG == 9 && PF_Cmd_FRAME_SETUP == 10 &&
              PF_Cmd_RENDER == 11 && PF_Cmd_FRAME_SETDOWN == 12 && PF_Cmd_USER_CHANGED_PARAM == 13 &&
              PF_Cmd_UPDATE_PARAMS_UI == 14);
static_assert(PF_Err_NONE == 0 && PF_Err_OUT_OF_MEMORY == 4 && PF_Err_INTERNAL_STRUCT_DAMAGED == 512 &&
              PF_Err_BAD_CALLBACK_PARAM == 516);
// Pins the bitwise OR of the six capability flags to one word, so a changed flag value in the
// header breaks the build instead of changing the reported capabilities.
static_assert((PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG | PF_OutFlag_PIX_INDEPENDENT |
               PF_OutFlag_CUSTOM_UI | PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI) == 0x06008430);
static_assert((PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS | PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER |
               PF_OutFlag2_SUPPORTS_THREADED_RENDERING | PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER) ==
              0x18008040);
// The flags the plug-in sets besides its capabilities lie outside both sums.
static_assert(((PF_OutFlag_REFRESH_UI | PF_OutFlag_DISPLAY_ERROR_MESSAGE | PF_OutFlag_FORCE_RERENDER) & 0x06008430) ==
              0);
static_assert(PF_Param_SLIDER == 1 && PF_Param_CHECKBOX == 4 && PF_Param_COLOR == 5 && PF_Param_POPUP == 7 &&
              PF_Param_FLOAT_SLIDER == 10);
static_assert(PF_ParamFlag_SUPERVISE == 0x40 && PF_PUI_NO_ECW_UI == 8 && PF_PUI_INVISIBLE == 0x200 &&
              PF_ChangeFlag_CHANGED_VALUE == 1 && PF_WorldFlag_DEEP == 1);
static_assert((PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT) == 7);
static_assert(AEGP_WorldType_8 == 1 && AEGP_WorldType_16 == 2 && AEGP_WorldType_32 == 3 &&
              AEGP_DynStreamFlag_HIDDEN == 2);
// Each application id packs four characters into one integer, with the first character in the
// highest byte.
static_assert(PF_ApplId_AFTER_EFFECTS == ('F' << 24 | 'X' << 16 | 'T' << 8 | 'C') &&
              PF_ApplId_PREMIERE == ('P' << 24 | 'r' << 16 | 'M' << 8 | 'r'));
// Pins the packed form of version 3, 1, 0 at the develop stage with build 0.
static_assert(PF_Version(3, 1, 0, PF_Stage_DEVELOP, 0) == 0x188000);
static_assert(sizeof(PF_OutData::return_msg) == 256 && sizeof(PF_ParamDef::name) == 32);
static_assert(sizeof(PF_Pixel) == 4 && sizeof(PF_Pixel16) == 8 && sizeof(PF_PixelFloat) == 16);

namespace {

// A basic suite that counts acquisitions and releases per (name, version).
struct counting_host {
    // acquire and release are plain function pointers with no context argument, so they reach the
    // counts through this pointer; each constructor redirects it, so the host built last receives
    // every callback until it is destroyed.
    static counting_host* current;
    // Keyed by name and version, so versions 9 and 7 of one suite are counted apart, and a count
    // above 1 means a repeated acquisition or release.
    std::map<std::pair<std::string, A_long>, int> acquired, released;
    std::string refuse;  // a suite name that cannot be acquired
    // When set, acquisition reports success but hands back a null suite pointer.
    bool answer_null = false;
    int dummy_suite[4] = {};
    // The handler is given the address of this member, so all its acquisitions and releases land
    // in the two static functions below.
    SPBasicSuite basic{&acquire, &release};

    counting_host() { current = this; }
    ~counting_host() { current = nullptr; }

    static SPErr acquire(const char* name, A_long version, const void** suite) {
        // A refused name returns an error before anything is counted or written, so it never
        // appears in acquired.
        if (current->refuse == name) return 1;
        // Counted before the answer is chosen, so a null answer still counts as an acquisition
        // that needs releasing.
        ++current->acquired[{name, version}];
        *suite = current->answer_null ? nullptr : current->dummy_suite;
        return 0;
    }
    static SPErr release(const char* name, A_long version) {
        ++current->released[{name, version}];
        return 0;
    }
};
counting_host* counting_host::current = nullptr;

// Runs fn and returns the PF_Err it throws, or PF_Err_NONE if it returns normally; exceptions of
// other types pass through.
PF_Err thrown_error(const std::function<void()>& fn) {
    try {
        fn();
    } catch (PF_Err e) {
        return e;
    }
    return PF_Err_NONE;
}

}  // namespace

TEST(SuiteHandler, AcquiresOnFirstUseAndReleasesEachOnce) {
    counting_host host;
    {
        AEGP_SuiteHandler suites(&host.basic);
        // Construction alone acquires nothing; suites are acquired on their first accessor call.
        EXPECT_TRUE(host.acquired.empty());
        EXPECT_NE(suites.WorldSuite3(), nullptr);
        // The second call reuses the first acquisition, which the expected count of 1 below
        // confirms.
        EXPECT_NE(suites.WorldSuite3(), nullptr);
        EXPECT_NE(suites.StreamSuite9(), nullptr);
        EXPECT_NE(suites.StreamSuite7(), nullptr);  // another version is another acquisition
        EXPECT_TRUE(host.released.empty());
    }
    using key = std::pair<std::string, A_long>;
    const std::map<key, int> expected{
        {{"AEGP World Suite", 3}, 1}, {{"AEGP Stream Suite", 9}, 1}, {{"AEGP Stream Suite", 7}, 1}};
    EXPECT_EQ(host.acquired, expected);
    EXPECT_EQ(host.released, expected);
}

TEST(SuiteHandler, ReleasesWhileAnExceptionUnwinds) {
    counting_host host;
    EXPECT_THROW(
        {
            AEGP_SuiteHandler suites(&host.basic);
            suites.HandleSuite2();
            suites.ANSICallbacksSuite1();
            throw std::runtime_error("command failed");
        },
        std::runtime_error);
    // Both suites acquired before the throw are given back during unwinding, so the maps match
    // with two entries.
    EXPECT_EQ(host.released, host.acquired);
    EXPECT_EQ(host.released.size(), 2u);
}

TEST(SuiteHandler, MissingSuitesGive516) {
    // A handler given no basic suite ends with the same error, with no accessor called.
    EXPECT_EQ(thrown_error([] { AEGP_SuiteHandler suites(nullptr); }), PF_Err_BAD_CALLBACK_PARAM);

    counting_host host;
    host.refuse = kAEGPRenderSuite;
    EXPECT_EQ(thrown_error([&] {
                  AEGP_SuiteHandler suites(&host.basic);
                  // The effect suite is acquired first, so the failure on the render suite leaves
                  // one suite to give back.
                  suites.EffectSuite1();
                  suites.RenderSuite8();
              }),
              PF_Err_BAD_CALLBACK_PARAM);
    // What was acquired before the failure is still given back; the refused
    // suite was never acquired, so it is not released.
    EXPECT_EQ(host.released, host.acquired);
    EXPECT_EQ(host.released.count({kAEGPRenderSuite, 8}), 0u);

    // Success without a suite is missing too, and is released like the rest.
    counting_host null_host;
    null_host.answer_null = true;
    EXPECT_EQ(thrown_error([&] {
                  AEGP_SuiteHandler suites(&null_host.basic);
                  suites.ItemSuite13();
              }),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(null_host.released, null_host.acquired);
    EXPECT_EQ(null_host.released.size(), 1u);
}

/*
 * Gives the plug-in the host's suites, each acquired on first use and released once when the
 * handler goes. Every accessor generated below passes its slot index to acquire. acquire looks up
 * the suite's name and version in keys at that index, and caches the pointer and an acquired flag
 * in slots_. release_all, run by the destructor, releases each acquired slot through the basic
 * suite. The enum order in the header and the order of keys must agree.
 */
#include "aegp_suite_handler.h"

namespace {

struct suite_key {
    const char* name;
    A_long version;
};

// In the order of the handler's slots.
constexpr suite_key keys[] = {
    {kPFANSISuite, 1},
    {kPFHandleSuite, 2},
    {kPFEffectUISuite, 1},
    {kPFParamUtilsSuite, 3},
    {kPFColorSettingsSuite, 3},
    {kAEGPPFInterfaceSuite, 1},
    {kAEGPItemSuite, 13},
    {kAEGPWorldSuite, 3},
    {kAEGPLayerRenderOptionsSuite, 2},
    {kAEGPRenderSuite, 5},
    {kAEGPRenderSuite, 8},
    {kAEGPEffectSuite, 1},
    {kAEGPEffectSuite, 2},
    {kAEGPStreamSuite, 7},
    {kAEGPStreamSuite, 9},
    {kAEGPDynamicStreamSuite, 5},
};

}  // namespace

AEGP_SuiteHandler::AEGP_SuiteHandler(const SPBasicSuite* pica_basicP) : basic_(pica_basicP) {
    // A slot added without a key, or a key added without a slot, fails to compile. A mismatch in
    // order still compiles.
    static_assert(sizeof(keys) / sizeof(keys[0]) == slot_count, "one key per slot");
    // Should MissingSuiteError return, the handler lives on with no basic suite, and every acquire
    // reports the error again.
    if (!basic_) MissingSuiteError();
}

AEGP_SuiteHandler::~AEGP_SuiteHandler() {
    release_all();
}

const void* AEGP_SuiteHandler::acquire(slot_index index) const {
    slot& s = slots_[index];
    if (s.acquired && s.suite) return s.suite;
    if (!basic_ || !basic_->AcquireSuite) {
        MissingSuiteError();
        return nullptr;
    }
    // A slot that was acquired without a suite is not asked for again. Later calls go straight to
    // the error, and the slot is still released once.
    if (!s.acquired) {
        const void* suite = nullptr;
        // On an error code the slot stays unacquired, so the next call asks the host again.
        const SPErr err = basic_->AcquireSuite(keys[index].name, keys[index].version, &suite);
        // A host that answers success without a suite still counts it as
        // acquired; it is released with the others.
        if (err == 0) {
            s.acquired = true;
            s.suite = suite;
        }
    }
    if (!s.suite) {
        MissingSuiteError();
        return nullptr;
    }
    return s.suite;
}

void AEGP_SuiteHandler::release_all() noexcept {
    for (int i = 0; i < slot_count; ++i) {
        slot& s = slots_[i];
        if (!s.acquired) continue;
        // The flag is cleared before the host is called, so a second release_all releases nothing
        // twice. Slots are cleared even when the host has no ReleaseSuite.
        s.acquired = false;
        s.suite = nullptr;
        if (basic_ && basic_->ReleaseSuite) basic_->ReleaseSuite(keys[i].name, keys[i].version);
    }
}

#define HUVOLA_SUITE_ACCESSOR(type, accessor, index)     \
    const type* AEGP_SuiteHandler::accessor() const {    \
        return static_cast<const type*>(acquire(index)); \
    }

// Each index must name the keys entry of the same suite: render8 is slot 10, and keys[10] is the
// Render Suite version 8.
HUVOLA_SUITE_ACCESSOR(PF_ANSISuite1, ANSICallbacksSuite1, ansi1)
HUVOLA_SUITE_ACCESSOR(PF_HandleSuite2, HandleSuite2, handle2)
HUVOLA_SUITE_ACCESSOR(PF_EffectUISuite1, EffectUISuite1, effect_ui1)
HUVOLA_SUITE_ACCESSOR(PF_ParamUtilsSuite3, ParamUtilsSuite3, param_utils3)
HUVOLA_SUITE_ACCESSOR(PF_ColorSettingsSuite3, ColorSettingsSuite3, color_settings3)
HUVOLA_SUITE_ACCESSOR(AEGP_PFInterfaceSuite1, PFInterfaceSuite1, pf_interface1)
HUVOLA_SUITE_ACCESSOR(AEGP_ItemSuite13, ItemSuite13, item13)
HUVOLA_SUITE_ACCESSOR(AEGP_WorldSuite3, WorldSuite3, world3)
HUVOLA_SUITE_ACCESSOR(AEGP_LayerRenderOptionsSuite2, LayerRenderOptionsSuite2, layer_render_options2)
HUVOLA_SUITE_ACCESSOR(AEGP_RenderSuite5, RenderSuite5, render5)
HUVOLA_SUITE_ACCESSOR(AEGP_RenderSuite8, RenderSuite8, render8)
HUVOLA_SUITE_ACCESSOR(AEGP_EffectSuite1, EffectSuite1, effect1)
HUVOLA_SUITE_ACCESSOR(AEGP_EffectSuite2, EffectSuite2, effect2)
HUVOLA_SUITE_ACCESSOR(AEGP_StreamSuite7, StreamSuite7, stream7)
HUVOLA_SUITE_ACCESSOR(AEGP_StreamSuite9, StreamSuite9, stream9)
HUVOLA_SUITE_ACCESSOR(AEGP_DynamicStreamSuite5, DynamicStreamSuite5, dynamic_stream5)

#undef HUVOLA_SUITE_ACCESSOR

#pragma once
// The plug-in's access to the host's suites for one command: each suite is
// acquired from the basic suite when first asked for, kept for the rest of
// the command, and released exactly once when the handler goes, also when
// the command ends by an exception.
//
// Where there is no basic suite, or a suite cannot be acquired (an error, or
// no suite), the handler calls `MissingSuiteError`, which the plug-in
// defines; this library does not. The plug-in's version throws, so an
// accessor returns a usable suite or does not return; should a definition
// return instead, the accessor answers null.

#include "fxhost_api.h"

class AEGP_SuiteHandler {
public:
    explicit AEGP_SuiteHandler(const SPBasicSuite* pica_basicP);
    ~AEGP_SuiteHandler();
    AEGP_SuiteHandler(const AEGP_SuiteHandler&) = delete;
    AEGP_SuiteHandler& operator=(const AEGP_SuiteHandler&) = delete;

    const PF_ANSISuite1* ANSICallbacksSuite1() const;
    const PF_HandleSuite2* HandleSuite2() const;
    const PF_EffectUISuite1* EffectUISuite1() const;
    const PF_ParamUtilsSuite3* ParamUtilsSuite3() const;
    const PF_ColorSettingsSuite3* ColorSettingsSuite3() const;
    const AEGP_PFInterfaceSuite1* PFInterfaceSuite1() const;
    const AEGP_ItemSuite13* ItemSuite13() const;
    const AEGP_WorldSuite3* WorldSuite3() const;
    const AEGP_LayerRenderOptionsSuite2* LayerRenderOptionsSuite2() const;
    const AEGP_RenderSuite5* RenderSuite5() const;
    const AEGP_RenderSuite8* RenderSuite8() const;
    const AEGP_EffectSuite1* EffectSuite1() const;
    const AEGP_EffectSuite2* EffectSuite2() const;
    const AEGP_StreamSuite7* StreamSuite7() const;
    const AEGP_StreamSuite9* StreamSuite9() const;
    const AEGP_DynamicStreamSuite5* DynamicStreamSuite5() const;

    const SPBasicSuite* BasicSuite() const { return basic_; }

private:
    // Defined by the plug-in.
    void MissingSuiteError() const;

    enum slot_index {
        ansi1,
        handle2,
        effect_ui1,
        param_utils3,
        color_settings3,
        pf_interface1,
        item13,
        world3,
        layer_render_options2,
        render5,
        render8,
        effect1,
        effect2,
        stream7,
        stream9,
        dynamic_stream5,
        slot_count
    };
    const void* acquire(slot_index slot) const;
    void release_all() noexcept;

    const SPBasicSuite* basic_;
    struct slot {
        const void* suite;
        bool acquired;
    };
    mutable slot slots_[slot_count] = {};
};

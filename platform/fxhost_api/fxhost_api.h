#pragma once
// The video host's effect interface, as the plug-in uses it: commands, the
// records the host passes (in data, out data, parameter definitions, worlds
// and pixels), the callbacks and suites it offers, and the error codes.
//
// Numbers that the plug-in relies on (commands, errors, flag sums, parameter
// and world types) are the host's. Everything else is our own choice and
// fixed here, so that the plug-in and the test host agree:
//
// Out flags (`PF_OutData::out_flags`), bit by bit; the six capability flags
// sum to 0x06008430:
//   bit  4  0x00000010  PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING
//   bit  5  0x00000020  PF_OutFlag_I_DO_DIALOG
//   bit  8  0x00000100  PF_OutFlag_DISPLAY_ERROR_MESSAGE
//   bit 10  0x00000400  PF_OutFlag_PIX_INDEPENDENT
//   bit 15  0x00008000  PF_OutFlag_CUSTOM_UI
//   bit 19  0x00080000  PF_OutFlag_FORCE_RERENDER
//   bit 25  0x02000000  PF_OutFlag_DEEP_COLOR_AWARE
//   bit 26  0x04000000  PF_OutFlag_SEND_UPDATE_PARAMS_UI
//   bit 29  0x20000000  PF_OutFlag_REFRESH_UI
// Out flags 2 (`PF_OutData::out_flags2`); the four sum to 0x18008040:
//   bit  6  0x00000040  PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS
//   bit 15  0x00008000  PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER
//   bit 27  0x08000000  PF_OutFlag2_SUPPORTS_THREADED_RENDERING
//   bit 28  0x10000000  PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER
// Custom interface events: PF_CustomEFlag_COMP 1, _LAYER 2, _EFFECT 4.
//
// Layouts: the records below are plain C structs in the order written, with
// the compiler's natural alignment; fields that the plug-in never names are
// called `reserved...` and are zero unless the host says otherwise.
//
// Callbacks: `PF_InData::inter` holds the calls that talk to the host about
// parameters (add_param, register_ui, checkout_layer, checkin_param);
// `PF_InData::utils` points to the pixel and world calls (iterate, iterate16,
// new_world, dispose_world) and to the C-library helpers `ansi.sprintf` and
// `ansi.strcpy`. Callbacks that take the effect take `effect_ref` first.
//
// Suites are structs of function pointers, acquired from the basic suite by
// name and version (`SPBasicSuite::AcquireSuite`) and released once per
// acquisition. A function pointer may be null where a host does not offer a
// call. The "PF Color Settings Suite" has three slots; slot 1 is unused
// (null), slot 2 tells whether a view transforms colours and slot 3
// transforms a world into a view's colour space.
//
// Added to what a host passes elsewhere: `PF_InData::num_params` (the number
// of parameter definitions in `params`, the input layer included) and the
// handle suite's `host_get_handle_size`, so the plug-in can check what it
// reads.

#include <cstdint>

extern "C" {

// ---- Basic types -------------------------------------------------------------

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef uint64_t A_u_longlong;
typedef unsigned char A_Boolean;
typedef unsigned char PF_Boolean;
typedef double PF_FpLong;
typedef float PF_FpShort;
typedef A_long PF_Err;
typedef A_long PF_Cmd;
typedef A_long PF_ParamIndex;
typedef A_long PF_ParamType;
typedef A_long PF_ParamFlags;
typedef A_long PF_ParamUIFlags;
typedef A_long PF_ChangeFlags;
typedef A_long PF_WorldFlags;
typedef A_long PF_OutFlags;
typedef A_long PF_OutFlags2;
typedef A_long PF_NewWorldFlags;
typedef A_long AEGP_PluginID;
typedef A_long AEGP_WorldType;
typedef A_long AEGP_DynStreamFlags;
typedef A_long SPErr;

// The effect as the host knows it; never dereferenced by the plug-in.
typedef struct PF_ProgressInfo* PF_ProgPtr;
// A movable block of bytes: a pointer to the pointer of the bytes.
typedef void** PF_Handle;

typedef struct AEGP_EffectRef* AEGP_EffectRefH;
typedef struct AEGP_StreamRef* AEGP_StreamRefH;
typedef struct AEGP_Item* AEGP_ItemH;
typedef struct AEGP_ItemView* AEGP_ItemViewP;
typedef struct AEGP_World* AEGP_WorldH;
typedef struct AEGP_LayerRenderOptions* AEGP_LayerRenderOptionsH;
typedef struct AEGP_FrameReceipt* AEGP_FrameReceiptH;

// ---- Numbers -------------------------------------------------------------------

enum {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_0 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    // 15 to 18 are commands the plug-in does not handle.
    PF_Cmd_NUM_CMDS = 19,
};

enum {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    // 513 to 515 are what a host answers to calls it cannot serve.
    PF_Err_INVALID_INDEX = 513,
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516,
};

enum {
    PF_OutFlag_NONE = 0,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 1L << 4,
    PF_OutFlag_I_DO_DIALOG = 1L << 5,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1L << 8,
    PF_OutFlag_PIX_INDEPENDENT = 1L << 10,
    PF_OutFlag_CUSTOM_UI = 1L << 15,
    PF_OutFlag_FORCE_RERENDER = 1L << 19,
    PF_OutFlag_DEEP_COLOR_AWARE = 1L << 25,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1L << 26,
    PF_OutFlag_REFRESH_UI = 1L << 29,
};

enum {
    PF_OutFlag2_NONE = 0,
    PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS = 1L << 6,
    PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER = 1L << 15,
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 1L << 27,
    PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER = 1L << 28,
};

enum {
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POPUP = 7,
    PF_Param_FLOAT_SLIDER = 10,
};

enum { PF_ParamFlag_SUPERVISE = 0x40 };
enum { PF_PUI_NONE = 0, PF_PUI_NO_ECW_UI = 8, PF_PUI_INVISIBLE = 0x200 };
enum { PF_ChangeFlag_NONE = 0, PF_ChangeFlag_CHANGED_VALUE = 1 };
enum { PF_WorldFlag_DEEP = 1 };
enum { PF_CustomEFlag_COMP = 1, PF_CustomEFlag_LAYER = 2, PF_CustomEFlag_EFFECT = 4 };
enum { AEGP_WorldType_NONE = 0, AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };
enum { AEGP_DynStreamFlag_ACTIVE_EYEBALL = 1, AEGP_DynStreamFlag_HIDDEN = 2 };

// Application ids of `PF_InData::appl_id`.
enum : A_long {
    PF_ApplId_AFTER_EFFECTS = 0x46585443,  // 'FXTC'
    PF_ApplId_PREMIERE = 0x50724d72,       // 'PrMr'
};

enum { PF_MAX_EFFECT_MSG_LEN = 255, PF_MAX_EFFECT_PARAM_NAME_LEN = 31 };

// The platform under which a bundle's registration names the entry of this
// build (our own names, one per platform a bundle can carry code for).
#if defined(__linux__) && defined(__x86_64__)
constexpr const char* fxhost_platform_name = "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
constexpr const char* fxhost_platform_name = "linux-aarch64";
#else
#error "no platform name for this system"
#endif

// Stages of `PF_Version`.
enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };

// The packing of `PF_OutData::my_version`: build in bits 0-8, stage 9-10,
// patch 11-14, minor 15-18, the low three bits of major 19-21 and its next
// four bits 26-29.
constexpr A_u_long PF_Version(A_u_long major, A_u_long minor, A_u_long patch, A_u_long stage, A_u_long build) {
    return ((major >> 3) & 0xFu) << 26 | (major & 7u) << 19 | (minor & 0xFu) << 15 | (patch & 0xFu) << 11 |
           (stage & 3u) << 9 | (build & 0x1FFu);
}

// ---- Pixels and worlds ---------------------------------------------------------

typedef struct PF_Pixel {
    uint8_t alpha, red, green, blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;

typedef struct PF_Pixel16 {
    uint16_t alpha, red, green, blue;  // 0 .. 32768
} PF_Pixel16;

typedef struct PF_PixelFloat {
    float alpha, red, green, blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;

typedef struct PF_LRect {
    A_long left, top, right, bottom;
} PF_LRect;
typedef PF_LRect PF_Rect;

// Rows top-down, `rowbytes` apart (at least width x pixel size, often more).
typedef struct PF_LayerDef {
    void* reserved0;  // the host's own reference to the world
    PF_WorldFlags world_flags;
    void* data;  // first pixel: PF_Pixel or PF_Pixel16 by PF_WorldFlag_DEEP
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_LRect extent_hint;  // the part that holds pixels of interest
    A_long reserved1;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;

// ---- Parameter definitions -----------------------------------------------------

typedef struct PF_SliderDef {
    A_long value;
    A_char value_str[32];
    A_char value_desc[32];
    A_long valid_min, valid_max;
    A_long slider_min, slider_max;
    A_long dephault;
} PF_SliderDef;

typedef struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpShort valid_min, valid_max;
    PF_FpShort slider_min, slider_max;
    PF_FpLong dephault;
    A_short precision;
    A_short display_flags;
    A_long fs_flags;
    PF_FpShort curve_tolerance;
} PF_FloatSliderDef;

typedef struct PF_PopupDef {
    A_long value;  // 1-based item
    A_short num_choices;
    A_short dephault;
    union {
        A_long id;
        const A_char* namesptr;  // item names joined by "|"
    } u;
} PF_PopupDef;

typedef struct PF_CheckBoxDef {
    A_long value;
    A_long dephault;
    union {
        A_long id;
        const A_char* nameptr;  // the label beside the box
    } u;
} PF_CheckBoxDef;

typedef struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
} PF_ColorDef;

typedef union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_FloatSliderDef fs_d;
    PF_PopupDef pd;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
    union {
        A_long id;                    // when adding a parameter
        PF_ChangeFlags change_flags;  // when the plug-in changes a value
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width, ui_height;
    PF_ParamType param_type;
    A_char name[32];
    PF_ParamFlags flags;
    A_long reserved0;
    PF_ParamDefUnion u;
} PF_ParamDef;
typedef PF_ParamDef* PF_ParamDefPtr;
typedef PF_ParamDefPtr* PF_ParamList;

typedef struct PF_CustomUIInfo {
    A_long events;  // PF_CustomEFlag_* bits
    A_long reserved[8];
} PF_CustomUIInfo;

typedef struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
} PF_UserChangedParamExtra;

// ---- Callbacks -------------------------------------------------------------------

typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
typedef PF_Err (*PF_IteratePixel16Func)(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);

struct PF_InData;

typedef struct PF_ANSICallbacks {
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dest, const A_char* src);
} PF_ANSICallbacks;

typedef struct PF_UtilCallbacks {
    // Calls pix_fn once per pixel of `dst` (or of `area`, when given) with the
    // pixel of `src` at the same place. Progress numbers are for the host.
    PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                      const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
    PF_Err (*iterate16)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                        const PF_Rect* area, void* refcon, PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
    // A world of the host's; `flags` takes PF_WorldFlag_DEEP for 16 bits per
    // channel, so a world's own flags can be passed on.
    PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags,
                        PF_EffectWorld* world);
    PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
    PF_ANSICallbacks ansi;
} PF_UtilCallbacks;

typedef struct PF_InteractCallbacks {
    // Checks out the value of parameter `index` at a time: for index 0, the
    // input layer with its pixels. Each checkout needs one checkin.
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    // index -1 appends.
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info);
} PF_InteractCallbacks;

// ---- Suites ----------------------------------------------------------------------

typedef struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, A_long version);
} SPBasicSuite;

#define kPFANSISuite "PF ANSI Suite"
#define kPFHandleSuite "PF Handle Suite"
#define kPFEffectUISuite "PF Effect UI Suite"
#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFColorSettingsSuite "PF Color Settings Suite"
#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPLayerRenderOptionsSuite "AEGP Layer Render Options Suite"
#define kAEGPRenderSuite "AEGP Render Suite"
#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"

typedef struct PF_ANSISuite1 {
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
} PF_ANSISuite1;

typedef struct PF_HandleSuite2 {
    // A block of exactly `size` bytes, zeroed; null when it cannot be had.
    PF_Handle (*host_new_handle)(A_u_longlong size);
    // The bytes, null for an empty or unknown handle. Locks nest.
    void* (*host_lock_handle)(PF_Handle handle);
    void (*host_unlock_handle)(PF_Handle handle);
    void (*host_dispose_handle)(PF_Handle handle);
    A_u_longlong (*host_get_handle_size)(PF_Handle handle);
    // Keeps the first bytes; the handle stays the same, its bytes may move.
    PF_Err (*host_resize_handle)(A_u_longlong new_size, PF_Handle* handle);
} PF_HandleSuite2;

typedef struct PF_EffectUISuite1 {
    PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const A_char* name);
} PF_EffectUISuite1;

typedef struct PF_ParamUtilsSuite3 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def);
} PF_ParamUtilsSuite3;

typedef struct PF_ColorSettingsSuite3 {
    void* reserved_slot1;
    PF_Err (*PF_GetViewHasColorTransform)(AEGP_ItemViewP view, PF_Boolean* has_transform);
    // src and dst may be the same world.
    PF_Err (*PF_TransformWorldToView)(AEGP_ItemViewP view, AEGP_WorldH src, AEGP_WorldH dst);
} PF_ColorSettingsSuite3;

typedef struct AEGP_PFInterfaceSuite1 {
    PF_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect);
} AEGP_PFInterfaceSuite1;

typedef struct AEGP_ItemSuite13 {
    PF_Err (*AEGP_GetActiveItem)(AEGP_ItemH* item);
    PF_Err (*AEGP_GetItemMRUView)(AEGP_ItemH item, AEGP_ItemViewP* view);
} AEGP_ItemSuite13;

typedef struct AEGP_WorldSuite3 {
    PF_Err (*AEGP_New)(AEGP_PluginID plugin_id, AEGP_WorldType type, A_long width, A_long height, AEGP_WorldH* world);
    PF_Err (*AEGP_Dispose)(AEGP_WorldH world);
    PF_Err (*AEGP_GetType)(AEGP_WorldH world, AEGP_WorldType* type);
    PF_Err (*AEGP_GetSize)(AEGP_WorldH world, A_long* width, A_long* height);
    PF_Err (*AEGP_GetRowBytes)(AEGP_WorldH world, A_u_long* row_bytes);
    PF_Err (*AEGP_GetBaseAddr8)(AEGP_WorldH world, PF_Pixel8** base);
    PF_Err (*AEGP_GetBaseAddr16)(AEGP_WorldH world, PF_Pixel16** base);
    PF_Err (*AEGP_GetBaseAddr32)(AEGP_WorldH world, PF_PixelFloat** base);
    // Describes the world's pixels as an effect world (no copy; valid while
    // the world lives).
    PF_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH world, PF_EffectWorld* out);
} AEGP_WorldSuite3;

typedef struct AEGP_LayerRenderOptionsSuite2 {
    PF_Err (*AEGP_NewFromUpstreamOfEffect)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect,
                                           AEGP_LayerRenderOptionsH* options);
    PF_Err (*AEGP_Dispose)(AEGP_LayerRenderOptionsH options);
} AEGP_LayerRenderOptionsSuite2;

typedef A_Boolean (*AEGP_CancelFunc)(void* refcon);

typedef struct AEGP_RenderSuite8 {
    PF_Err (*AEGP_RenderAndCheckoutLayerFrame)(AEGP_LayerRenderOptionsH options, AEGP_CancelFunc cancel,
                                               void* cancel_refcon, AEGP_FrameReceiptH* receipt);
} AEGP_RenderSuite8;

typedef struct AEGP_RenderSuite5 {
    PF_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receipt, AEGP_WorldH* world);
    PF_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receipt);
} AEGP_RenderSuite5;

typedef struct AEGP_EffectSuite1 {
    PF_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
} AEGP_EffectSuite1;
typedef AEGP_EffectSuite1 AEGP_EffectSuite2;

typedef struct AEGP_ColorVal {
    PF_FpLong alphaF, redF, greenF, blueF;
} AEGP_ColorVal;

typedef union AEGP_StreamVal2 {
    PF_FpLong one_d;
    AEGP_ColorVal color;
} AEGP_StreamVal2;

typedef struct AEGP_StreamValue2 {
    AEGP_StreamRefH streamH;
    AEGP_StreamVal2 val;
} AEGP_StreamValue2;

typedef struct AEGP_StreamSuite9 {
    PF_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect, PF_ParamIndex index,
                                             AEGP_StreamRefH* stream);
    PF_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
    PF_Err (*AEGP_SetStreamValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_StreamValue2* value);
} AEGP_StreamSuite9;
typedef AEGP_StreamSuite9 AEGP_StreamSuite7;

typedef struct AEGP_DynamicStreamSuite5 {
    PF_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH stream, AEGP_DynStreamFlags flag, A_Boolean undoable,
                                        A_Boolean set);
} AEGP_DynamicStreamSuite5;

// ---- Records of a command ----------------------------------------------------------

typedef struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    A_long appl_id;  // PF_ApplId_*
    A_long num_params;
    A_long current_time;
    A_long time_step;
    A_u_long time_scale;
    PF_Handle sequence_data;
    const SPBasicSuite* pica_basicP;
    A_long reserved[4];
} PF_InData;

typedef struct PF_OutData {
    A_u_long my_version;
    PF_OutFlags out_flags;
    PF_OutFlags2 out_flags2;
    A_long num_params;
    PF_Handle sequence_data;
    A_char return_msg[256];
    A_long reserved[4];
} PF_OutData;

// The one function a plug-in exports for the host.
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

}  // extern "C"

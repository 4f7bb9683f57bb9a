// The host's side of every callback and suite function the plug-in calls.
// Each one counts its call under its own name, answers an injected fault
// when one is due, and keeps the books for `host::accounting`.
#include "fxhost_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fxhost {

namespace {

// Every refusal that has no error of its own answers this one code, so a test can tell a rejected
// argument from an injected fault only by choosing another code for the fault.
constexpr PF_Err err_unknown = PF_Err_BAD_CALLBACK_PARAM;

// The callbacks carry no host, so each one reaches the single live host of the process through
// `current()`; calling any of them with no host alive is outside what this file handles.
host::impl& H() {
    return *current();
}

// Asks the host whether this call of `name` is due to fail and, when it is, returns the chosen
// error before any argument is checked or any record is touched.
#define FXHOST_FAULT(name)                               \
    do {                                                 \
        PF_Err injected_ = PF_Err_NONE;                  \
        if (H().fail(name, injected_)) return injected_; \
    } while (0)

// ---- C-library helpers ----------------------------------------------------------

// How many bytes may be written at `dest`: the rest of a message field of a
// command in flight, else a parameter name field, which is the only other
// place the plug-in copies text into.
size_t room_at(const char* dest, std::string& field) {
    // The message fields are searched under the host's mutex because commands may run on several
    // threads, each with its own out data in `message_fields`.
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Example: with `dest` ten bytes into a registered `return_msg`, the room is the field's size
    // less ten, counting the terminating zero.
    for (const char* msg : d.message_fields)
        if (dest >= msg && dest < msg + sizeof(PF_OutData::return_msg)) {
            field = "return_msg";
            return size_t(msg + sizeof(PF_OutData::return_msg) - dest);
        }
    // Any address outside every message field is taken as a parameter name field written from its
    // start, so the room is the whole name size.
    field = "parameter name";
    return sizeof(PF_ParamDef::name);
}

void note_overflow(const char* function, const std::string& field, size_t needed, size_t room) {
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.overflows.push_back(std::string(function) + " wrote " + std::to_string(needed) + " bytes into " + field + " (" +
                          std::to_string(room) + ")");
}

// The plug-in's sprintf: it measures the text first, records an overflow when text plus its zero
// needs more than the field holds, then writes at most the field's room.
int host_sprintf(A_char* buffer, const A_char* format, ...) {
    PF_Err injected = PF_Err_NONE;
    // This function answers an int, so an injected fault comes back as -1 rather than as the
    // chosen error code.
    if (H().fail("sprintf", injected)) return -1;
    if (!buffer || !format) return -1;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // A va_list can be read once, so the measuring pass uses `args` and the writing pass uses the
    // copy `again`.
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string field;
    const size_t room = room_at(buffer, field);
    // A negative length means the format failed, and no overflow is recorded for it.
    if (n >= 0 && size_t(n) + 1 > room) note_overflow("sprintf", field, size_t(n) + 1, room);
    // The write stops at the field's end, whatever the text's length.
    std::vsnprintf(buffer, room, format, again);
    va_end(again);
    // The full length is answered even when the write was cut short, as the C library's snprintf
    // answers.
    return n;
}

A_char* host_strcpy(A_char* dest, const A_char* src) {
    PF_Err injected = PF_Err_NONE;
    // An injected fault answers null here instead of `dest`, so a caller can see that the copy did
    // not happen.
    if (H().fail("strcpy", injected)) return nullptr;
    if (!dest || !src) return dest;
    std::string field;
    const size_t room = room_at(dest, field);
    const size_t n = std::strlen(src) + 1;
    if (n > room) note_overflow("strcpy", field, n, room);
    // Example: a 40-character source into a 32-byte field needs 41 bytes; an overflow of 41 into
    // 32 is recorded and 32 bytes are copied.
    const size_t copy = std::min(n, room);
    std::memcpy(dest, src, copy);
    // When the copy was cut short its last byte is text, so it is replaced with a zero to keep the
    // field a terminated string.
    if (copy) dest[copy - 1] = '\0';
    return dest;
}

// ---- Pixels -----------------------------------------------------------------------

template <class Pixel, class Func>
PF_Err iterate_any(const char* name, PF_InData*, PF_EffectWorld* src, const PF_Rect* area, void* refcon, Func pix_fn,
                   PF_EffectWorld* dst) {
    FXHOST_FAULT(name);
    if (!dst || !pix_fn) return err_unknown;
    // Without an area the whole destination is iterated; an area is clipped to the destination, so
    // negative or oversized edges shrink to it.
    PF_LRect r{0, 0, dst->width, dst->height};
    if (area) {
        r.left = std::max(area->left, 0);
        r.top = std::max(area->top, 0);
        r.right = std::min(area->right, dst->width);
        r.bottom = std::min(area->bottom, dst->height);
    }
    // An empty or inverted area is done with no call to the pixel function and no error.
    if (r.right <= r.left || r.bottom <= r.top) return PF_Err_NONE;
    // The source must cover every row and column to be read; with no source the destination is
    // read in place as both input and output.
    if (src && (src->width < r.right || src->height < r.bottom)) return err_unknown;
    if (!dst->data || (src && !src->data)) return err_unknown;

    // The first error from any thread wins; the other threads see it and stop at the next row, so
    // the pixel function may still run for a few pixels after the error.
    std::atomic<PF_Err> first_error{PF_Err_NONE};
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1 && first_error.load(std::memory_order_relaxed) == PF_Err_NONE; ++y) {
            Pixel* out =
                reinterpret_cast<Pixel*>(static_cast<unsigned char*>(dst->data) + size_t(y) * size_t(dst->rowbytes));
            Pixel* in = src ? reinterpret_cast<Pixel*>(static_cast<unsigned char*>(src->data) +
                                                       size_t(y) * size_t(src->rowbytes))
                            : out;
            for (int x = r.left; x < r.right; ++x) {
                const PF_Err e = pix_fn(refcon, x, y, &in[x], &out[x]);
                if (e != PF_Err_NONE) {
                    PF_Err none = PF_Err_NONE;
                    // The exchange only succeeds while no error is stored yet, so a later error
                    // from another band never replaces the first.
                    first_error.compare_exchange_strong(none, e);
                    return;
                }
            }
        }
    };
    const int height = r.bottom - r.top;
    host::impl& d = H();
    // The thread count is kept between one and the number of rows, so no band is empty; `height`
    // is at least one here because of the earlier return.
    const int threads = std::clamp(d.iterate_threads.load(), 1, height);
    // Each thread takes a contiguous band of rows. Example: eight rows on three threads give rows
    // 0–2, 2–5 and 5–8, offset by the area's top.
    auto band = [&](int t) { rows(r.top + height * t / threads, r.top + height * (t + 1) / threads); };
    d.pixel_threads.run(threads, band);
    return first_error.load();
}

PF_Err host_iterate(PF_InData* in, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixel8Func fn, PF_EffectWorld* dst) {
    // The 8-bit iterate refuses a deep world, and `iterate16` below refuses a world that is not
    // deep, so each reads pixels of the size it was written for.
    if (dst && (dst->world_flags & PF_WorldFlag_DEEP)) return err_unknown;
    return iterate_any<PF_Pixel>("iterate", in, src, area, refcon, fn, dst);
}

PF_Err host_iterate16(PF_InData* in, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel16Func fn, PF_EffectWorld* dst) {
    if (dst && !(dst->world_flags & PF_WorldFlag_DEEP)) return err_unknown;
    return iterate_any<PF_Pixel16>("iterate16", in, src, area, refcon, fn, dst);
}

PF_Err host_new_world(PF_ProgPtr, A_long width, A_long height, PF_NewWorldFlags flags, PF_EffectWorld* out) {
    FXHOST_FAULT("new_world");
    if (!out || width < 0 || height < 0) return err_unknown;
    // The deep flag chooses a 16-bit world, and any other flags give an 8-bit one; the world is
    // allocated before the lock is taken.
    auto w = std::make_unique<world>((flags & PF_WorldFlag_DEEP) ? AEGP_WorldType_16 : AEGP_WorldType_8, width, height);
    w->fill_out(*out);
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    const uint64_t id = d.new_ref();
    // The id in `reserved0` is the only link back to the host's copy, and `dispose_world` finds
    // the world by it.
    out->reserved0 = as_ref<void>(id);
    d.pf_worlds[id] = std::move(w);
    return PF_Err_NONE;
}

// Takes a world the host lent out back from its books; a world it never lent
// is a problem of the plug-in.
PF_Err give_back(std::map<uint64_t, std::unique_ptr<world>>& lent, void* ref, const char* problem) {
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Erasing the entry frees the world, because the map owns it through its unique pointer.
    if (!lent.erase(ref_id(ref))) {
        d.overflows.push_back(problem);
        return err_unknown;
    }
    return PF_Err_NONE;
}

PF_Err host_dispose_world(PF_ProgPtr, PF_EffectWorld* w) {
    FXHOST_FAULT("dispose_world");
    if (!w) return err_unknown;
    const PF_Err err = give_back(H().pf_worlds, w->reserved0, "dispose_world of a world the host did not make");
    // On success the caller's world is cleared, so its data pointer no longer points at freed
    // pixels.
    if (!err) *w = PF_EffectWorld{};
    return err;
}

// ---- Parameters ---------------------------------------------------------------------

// The frame below the effect: a copy of the instance's input, or a small
// grey frame when no input was made yet.
std::unique_ptr<world> upstream_frame(const instance* inst) {
    // The copy keeps the input's own type and size; only the grey frame has a fixed 16 by 8 size
    // at 8 bits.
    if (inst && inst->input) return inst->input->copy();
    // Each grey pixel has full alpha and mid-level colour, with alpha given first as `PF_Pixel8`
    // orders it.
    auto frame = std::make_unique<world>(AEGP_WorldType_8, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) frame->px8(x, y) = PF_Pixel8{255, 128, 128, 128};
    return frame;
}

PF_Err host_checkout_layer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long, A_long, A_u_long, PF_ParamDef* param) {
    FXHOST_FAULT("checkout_layer");
    if (!param) return err_unknown;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The instance is looked up by its number, so a deleted instance that is still in `instances`
    // can still be found.
    const int number = d.instance_of(effect_ref);
    instance* inst = nullptr;
    for (auto& i : d.instances)
        if (i->number == number) inst = i.get();
    // Only index 0, the layer below the effect, can be checked out; any other index, or an unknown
    // effect, answers an invalid index.
    if (!inst || index != 0) return PF_Err_INVALID_INDEX;
    // A copy of the frame below the effect, as a host hands out a frame of its own.
    auto copy = upstream_frame(inst);
    *param = PF_ParamDef{};
    param->param_type = PF_Param_LAYER;
    copy->fill_out(param->u.ld);
    const uint64_t id = d.new_ref();
    // The checked-out frame is recorded by this id until `checkin_param` gives it back, and
    // `accounting` reports any frame still out.
    param->u.ld.reserved0 = as_ref<void>(id);
    d.checked_out[id] = std::move(copy);
    return PF_Err_NONE;
}

PF_Err host_checkin_param(PF_ProgPtr, PF_ParamDef* param) {
    FXHOST_FAULT("checkin_param");
    if (!param) return err_unknown;
    return give_back(H().checked_out, param->u.ld.reserved0, "checkin_param of a parameter that was not checked out");
}

PF_Err host_add_param(PF_ProgPtr, PF_ParamIndex index, PF_ParamDefPtr def) {
    FXHOST_FAULT("add_param");
    if (!def) return err_unknown;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Parameters must be added in order: -1 appends, and any other index must be the next free
    // slot, so a gap or an index used twice is refused.
    if (index != -1 && index != PF_ParamIndex(d.definitions.size())) return PF_Err_INVALID_INDEX;
    PF_ParamDef copy = *def;
    // The host keeps its own copies of the texts a definition points to.
    copy.name[sizeof(copy.name) - 1] = '\0';
    // Popup names and checkbox labels are copied into `texts`, and the stored definition points at
    // those copies rather than at the plug-in's strings.
    if (copy.param_type == PF_Param_POPUP && def->u.pd.u.namesptr) {
        d.texts.emplace_back(def->u.pd.u.namesptr);
        copy.u.pd.u.namesptr = d.texts.back().c_str();
    } else if (copy.param_type == PF_Param_CHECKBOX && def->u.bd.u.nameptr) {
        d.texts.emplace_back(def->u.bd.u.nameptr);
        copy.u.bd.u.nameptr = d.texts.back().c_str();
    }
    d.definitions.push_back(copy);
    return PF_Err_NONE;
}

PF_Err host_register_ui(PF_ProgPtr, PF_CustomUIInfo* info) {
    FXHOST_FAULT("register_ui");
    if (!info) return err_unknown;
    std::lock_guard<std::mutex> lock(H().mutex);
    // The count is raised under the mutex because a registration may come from any command thread.
    ++H().custom_ui_registrations;
    return PF_Err_NONE;
}

// ---- Handle suite -------------------------------------------------------------------------

PF_Handle host_new_handle(A_u_longlong size) {
    PF_Err injected = PF_Err_NONE;
    // This function answers a handle, so an injected fault comes back as null rather than as an
    // error code.
    if (H().fail("host_new_handle", injected)) return nullptr;
    auto rec = std::make_unique<handle_record>();
    // A handle of size zero has no block at all, and locking it answers null.
    if (size > 0) {
        // Exactly the size asked for, so reading past it is caught.
        rec->bytes = std::calloc(size_t(size), 1);
        if (!rec->bytes) return nullptr;
    }
    rec->size = size_t(size);
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The handle is the address of the record's block pointer, which stays put while the record
    // lives, so dereferencing the handle always finds the current block, even after a resize has
    // moved it.
    PF_Handle h = &rec->bytes;
    d.handles[h] = std::move(rec);
    return h;
}

handle_record* find_handle(host::impl& d, PF_Handle h) {
    auto it = d.handles.find(h);
    return it == d.handles.end() ? nullptr : it->second.get();
}

void* host_lock_handle(PF_Handle h) {
    PF_Err injected = PF_Err_NONE;
    if (H().fail("host_lock_handle", injected)) return nullptr;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    handle_record* r = find_handle(d, h);
    // An unknown handle answers null without recording a problem; the lock count goes up only for
    // a handle the host made.
    if (!r) return nullptr;
    ++r->locks;
    return r->bytes;
}

void host_unlock_handle(PF_Handle h) {
    PF_Err injected = PF_Err_NONE;
    if (H().fail("host_unlock_handle", injected)) return;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    handle_record* r = find_handle(d, h);
    if (!r) return;
    // Locks are counted, so every lock needs its own unlock, and `accounting` reports a handle
    // whose count is above zero.
    if (r->locks == 0)
        d.overflows.push_back("host_unlock_handle of a handle that is not locked");
    else
        --r->locks;
}

void host_dispose_handle(PF_Handle h) {
    PF_Err injected = PF_Err_NONE;
    if (H().fail("host_dispose_handle", injected)) return;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.handles.find(h);
    // A handle disposed twice lands here on its second call, because the first call erased its
    // record.
    if (it == d.handles.end()) {
        d.overflows.push_back("host_dispose_handle of a handle the host did not make");
        return;
    }
    std::free(it->second->bytes);
    d.handles.erase(it);
}

A_u_longlong host_get_handle_size(PF_Handle h) {
    PF_Err injected = PF_Err_NONE;
    // Size zero is also the answer for an unknown handle and for an injected fault, so a caller
    // cannot tell these apart from an empty handle.
    if (H().fail("host_get_handle_size", injected)) return 0;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    handle_record* r = find_handle(d, h);
    return r ? r->size : 0;
}

PF_Err host_resize_handle(A_u_longlong new_size, PF_Handle* hp) {
    FXHOST_FAULT("host_resize_handle");
    if (!hp) return err_unknown;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    handle_record* r = find_handle(d, *hp);
    if (!r) return err_unknown;
    // A locked handle cannot be resized, since its locked pointer would then point at the freed
    // block.
    if (r->locks) {
        d.overflows.push_back("host_resize_handle of a locked handle");
        return err_unknown;
    }
    // Always to a new block, so a pointer kept from before the resize is caught.
    void* bytes = new_size ? std::calloc(size_t(new_size), 1) : nullptr;
    // Example: an 8-byte handle resized to 4 keeps its first 4 bytes; resized to 16 it keeps all 8
    // and the new 8 are zero, because the block comes from calloc.
    if (new_size && !bytes) return PF_Err_OUT_OF_MEMORY;
    if (bytes && r->bytes) std::memcpy(bytes, r->bytes, std::min(r->size, size_t(new_size)));
    std::free(r->bytes);
    r->bytes = bytes;
    r->size = size_t(new_size);
    return PF_Err_NONE;
}

// ---- PF suites ----------------------------------------------------------------------------

PF_Err set_options_button_name(PF_ProgPtr, const A_char* name) {
    FXHOST_FAULT("PF_SetOptionsButtonName");
    std::lock_guard<std::mutex> lock(H().mutex);
    // A null name is recorded as an empty string, so tests still see that the call was made.
    H().options_button_names.emplace_back(name ? name : "");
    return PF_Err_NONE;
}

PF_Err update_param_ui(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
    FXHOST_FAULT("PF_UpdateParamUI");
    if (!def) return err_unknown;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The update is recorded with the instance's number, the parameter index and only the
    // definition's UI flags; the definition's other fields are not kept.
    d.ui_updates.push_back({d.instance_of(effect_ref), index, def->ui_flags});
    return PF_Err_NONE;
}

PF_Err view_has_transform(AEGP_ItemViewP view, PF_Boolean* has) {
    FXHOST_FAULT("PF_GetViewHasColorTransform");
    if (!view || !has) return err_unknown;
    *has = H().view_has_transform ? 1 : 0;
    return PF_Err_NONE;
}

PF_Err transform_world_to_view(AEGP_ItemViewP view, AEGP_WorldH src_h, AEGP_WorldH dst_h) {
    FXHOST_FAULT("PF_TransformWorldToView");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    world* src = d.find_aegp_world(src_h);
    world* dst = d.find_aegp_world(dst_h);
    // Both worlds must be host AEGP worlds of the same type and size; `src` and `dst` may be the
    // same world, which is then transformed in place.
    if (!view || !src || !dst || src->type() != dst->type() || src->width() != dst->width() ||
        src->height() != dst->height())
        return err_unknown;
    // A viewer without a colour transform shows the working colours as they are.
    if (!d.view_has_transform) {
        // Only the pixels of each row are copied, never the padding, so both worlds' padding
        // patterns are left intact.
        if (src != dst)
            for (int y = 0; y < src->height(); ++y)
                std::memcpy(dst->row(y), src->row(y), size_t(src->width()) * src->pixel_size());
        return PF_Err_NONE;
    }
    // Alpha is passed through unchanged, and only the colour channels go through `view_curve`.
    for (int y = 0; y < src->height(); ++y)
        for (int x = 0; x < src->width(); ++x) switch (src->type()) {
                case AEGP_WorldType_8: {
                    PF_Pixel8 p = src->px8(x, y);
                    // Example: the 8-bit value 64 becomes 64/255 ≈ 0.251, its square root ≈ 0.501,
                    // and times 255 rounds to 128.
                    auto c = [](uint8_t v) { return uint8_t(std::lround(view_curve(v / 255.0f) * 255.0f)); };
                    dst->px8(x, y) = PF_Pixel8{p.alpha, c(p.red), c(p.green), c(p.blue)};
                    break;
                }
                case AEGP_WorldType_16: {
                    PF_Pixel16 p = src->px16(x, y);
                    // Sixteen-bit channels are scaled over 0 to 32768, the range this code uses
                    // for 16-bit pixels, rather than over 0 to 65535.
                    auto c = [](uint16_t v) { return uint16_t(std::lround(view_curve(v / 32768.0f) * 32768.0f)); };
                    dst->px16(x, y) = PF_Pixel16{p.alpha, c(p.red), c(p.green), c(p.blue)};
                    break;
                }
                default: {
                    PF_PixelFloat p = src->pxf(x, y);
                    // Float channels go through the curve unscaled.
                    dst->pxf(x, y) = PF_PixelFloat{p.alpha, view_curve(p.red), view_curve(p.green), view_curve(p.blue)};
                }
            }
    return PF_Err_NONE;
}

// ---- AEGP suites ----------------------------------------------------------------------------

PF_Err get_new_effect(AEGP_PluginID, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect) {
    FXHOST_FAULT("AEGP_GetNewEffectForEffect");
    if (!effect) return err_unknown;
    host::impl& d = H();
    // Premiere answers the call but has no effects of this kind.
    if (d.kind == host_kind::premiere) return PF_Err_INVALID_CALLBACK;
    // Each call makes a new effect reference, even for the same instance, and each needs its own
    // `AEGP_DisposeEffect`.
    std::lock_guard<std::mutex> lock(d.mutex);
    const uint64_t id = d.new_ref();
    d.effects[id] = d.instance_of(effect_ref);
    *effect = as_ref<AEGP_EffectRef>(id);
    return PF_Err_NONE;
}

PF_Err dispose_effect(AEGP_EffectRefH effect) {
    FXHOST_FAULT("AEGP_DisposeEffect");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.effects.erase(ref_id(effect)) ? PF_Err_NONE : err_unknown;
}

// These two fixed ids are the host's only item and view; `get_item_mru_view` accepts only the item
// id.
constexpr uint64_t the_item = 0x51;
constexpr uint64_t the_view = 0x52;

PF_Err get_active_item(AEGP_ItemH* item) {
    FXHOST_FAULT("AEGP_GetActiveItem");
    if (!item) return err_unknown;
    *item = H().active_item ? as_ref<AEGP_Item>(the_item) : nullptr;
    return PF_Err_NONE;
}

PF_Err get_item_mru_view(AEGP_ItemH item, AEGP_ItemViewP* view) {
    FXHOST_FAULT("AEGP_GetItemMRUView");
    // Any item other than the one that `get_active_item` hands out is refused, a null item
    // included.
    if (!view || ref_id(item) != the_item) return err_unknown;
    *view = as_ref<AEGP_ItemView>(the_view);
    return PF_Err_NONE;
}

PF_Err world_new(AEGP_PluginID, AEGP_WorldType type, A_long width, A_long height, AEGP_WorldH* out) {
    FXHOST_FAULT("AEGP_New");
    // Only the three world types from 8-bit to 32-bit are accepted; a size of zero is allowed.
    if (!out || type < AEGP_WorldType_8 || type > AEGP_WorldType_32 || width < 0 || height < 0) return err_unknown;
    auto w = std::make_unique<world>(type, width, height);
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    const uint64_t id = d.new_ref();
    // A world made here is not owned by a receipt, so the plug-in may dispose of it.
    d.aegp_worlds[id].pixels = std::move(w);
    *out = as_ref<AEGP_World>(id);
    return PF_Err_NONE;
}

PF_Err world_dispose(AEGP_WorldH h) {
    FXHOST_FAULT("AEGP_Dispose");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.aegp_worlds.find(ref_id(h));
    if (it == d.aegp_worlds.end()) return err_unknown;
    // A frame's world belongs to its receipt and is freed by `AEGP_CheckinFrame`; disposing of it
    // directly is refused and recorded.
    if (it->second.owned_by_receipt) {
        d.overflows.push_back("AEGP_Dispose of a frame's world, which its receipt owns");
        return err_unknown;
    }
    d.aegp_worlds.erase(it);
    return PF_Err_NONE;
}

// The macro declares `d`, `lock` and `w` in the calling function and holds the mutex until that
// function returns; the fault check comes before it, so an injected fault is answered without
// taking the lock.
#define FXHOST_WORLD(h)                        \
    host::impl& d = H();                       \
    std::lock_guard<std::mutex> lock(d.mutex); \
    world* w = d.find_aegp_world(h);           \
    if (!w) return err_unknown

PF_Err world_get_type(AEGP_WorldH h, AEGP_WorldType* type) {
    FXHOST_FAULT("AEGP_GetType");
    FXHOST_WORLD(h);
    if (!type) return err_unknown;
    *type = w->type();
    return PF_Err_NONE;
}

PF_Err world_get_size(AEGP_WorldH h, A_long* width, A_long* height) {
    FXHOST_FAULT("AEGP_GetSize");
    FXHOST_WORLD(h);
    if (!width || !height) return err_unknown;
    *width = w->width();
    *height = w->height();
    return PF_Err_NONE;
}

PF_Err world_get_row_bytes(AEGP_WorldH h, A_u_long* row_bytes) {
    FXHOST_FAULT("AEGP_GetRowBytes");
    FXHOST_WORLD(h);
    if (!row_bytes) return err_unknown;
    *row_bytes = A_u_long(w->rowbytes());
    return PF_Err_NONE;
}

template <class Pixel>
PF_Err world_base(const char* name, AEGP_WorldType type, AEGP_WorldH h, Pixel** base) {
    FXHOST_FAULT(name);
    FXHOST_WORLD(h);
    // Each getter fits one world type, so asking for the 8-bit address of a 16-bit world, for
    // example, is refused rather than handing out pixels of the wrong size.
    if (!base || w->type() != type) return err_unknown;
    *base = static_cast<Pixel*>(w->data());
    return PF_Err_NONE;
}

PF_Err world_base8(AEGP_WorldH h, PF_Pixel8** base) {
    return world_base("AEGP_GetBaseAddr8", AEGP_WorldType_8, h, base);
}
PF_Err world_base16(AEGP_WorldH h, PF_Pixel16** base) {
    return world_base("AEGP_GetBaseAddr16", AEGP_WorldType_16, h, base);
}
PF_Err world_base32(AEGP_WorldH h, PF_PixelFloat** base) {
    return world_base("AEGP_GetBaseAddr32", AEGP_WorldType_32, h, base);
}

PF_Err world_fill_out(AEGP_WorldH h, PF_EffectWorld* out) {
    FXHOST_FAULT("AEGP_FillOutPFEffectWorld");
    FXHOST_WORLD(h);
    if (!out) return err_unknown;
    w->fill_out(*out);
    return PF_Err_NONE;
}

PF_Err new_from_upstream(AEGP_PluginID, AEGP_EffectRefH effect, AEGP_LayerRenderOptionsH* options) {
    FXHOST_FAULT("AEGP_NewFromUpstreamOfEffect");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.effects.find(ref_id(effect));
    // The options remember the instance number that the effect reference maps to, which is what
    // the render then looks up.
    if (it == d.effects.end() || !options) return err_unknown;
    const uint64_t id = d.new_ref();
    d.render_options[id] = it->second;
    *options = as_ref<AEGP_LayerRenderOptions>(id);
    return PF_Err_NONE;
}

PF_Err dispose_options(AEGP_LayerRenderOptionsH options) {
    FXHOST_FAULT("AEGP_Dispose (layer render options)");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.render_options.erase(ref_id(options)) ? PF_Err_NONE : err_unknown;
}

PF_Err render_and_checkout(AEGP_LayerRenderOptionsH options, AEGP_CancelFunc, void*, AEGP_FrameReceiptH* receipt) {
    FXHOST_FAULT("AEGP_RenderAndCheckoutLayerFrame");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.render_options.find(ref_id(options));
    if (it == d.render_options.end() || !receipt) return err_unknown;
    instance* inst = nullptr;
    for (auto& i : d.instances)
        if (i->number == it->second) inst = i.get();
    // No instance is found when the effect's instance number matches none, and the frame is then
    // the grey default.
    std::unique_ptr<world> frame = upstream_frame(inst);
    const uint64_t world_id = d.new_ref();
    // The frame's world is marked as owned by its receipt, which keeps `AEGP_Dispose` from freeing
    // it.
    d.aegp_worlds[world_id] = {std::move(frame), true};
    const uint64_t id = d.new_ref();
    // The receipt holds only the world's id; `AEGP_GetReceiptWorld` turns that id into a world
    // handle.
    d.receipts[id] = world_id;
    *receipt = as_ref<AEGP_FrameReceipt>(id);
    return PF_Err_NONE;
}

PF_Err get_receipt_world(AEGP_FrameReceiptH receipt, AEGP_WorldH* w) {
    FXHOST_FAULT("AEGP_GetReceiptWorld");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.receipts.find(ref_id(receipt));
    if (it == d.receipts.end() || !w) return err_unknown;
    *w = as_ref<AEGP_World>(it->second);
    return PF_Err_NONE;
}

PF_Err checkin_frame(AEGP_FrameReceiptH receipt) {
    FXHOST_FAULT("AEGP_CheckinFrame");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.receipts.find(ref_id(receipt));
    if (it == d.receipts.end()) return err_unknown;
    // The receipt's world and the receipt itself go together, so a world handle taken from the
    // receipt is unknown after checkin.
    d.aegp_worlds.erase(it->second);
    d.receipts.erase(it);
    return PF_Err_NONE;
}

PF_Err get_effect_stream(AEGP_PluginID, AEGP_EffectRefH effect, PF_ParamIndex index, AEGP_StreamRefH* stream) {
    FXHOST_FAULT("AEGP_GetNewEffectStreamByIndex");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.effects.find(ref_id(effect));
    // Streams exist only for the registered parameters, from 1 to the last definition; index 0,
    // the input layer, is refused like any index out of range.
    if (it == d.effects.end() || !stream || index < 1 || index >= PF_ParamIndex(d.definitions.size()))
        return PF_Err_INVALID_INDEX;
    const uint64_t id = d.new_ref();
    // The stream remembers the instance number and the parameter index, and these two identify
    // each write recorded through it.
    d.streams[id] = {it->second, index};
    *stream = as_ref<AEGP_StreamRef>(id);
    return PF_Err_NONE;
}

PF_Err dispose_stream(AEGP_StreamRefH stream) {
    FXHOST_FAULT("AEGP_DisposeStream");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.streams.erase(ref_id(stream)) ? PF_Err_NONE : err_unknown;
}

PF_Err set_stream_value(AEGP_PluginID, AEGP_StreamRefH stream, AEGP_StreamValue2* value) {
    FXHOST_FAULT("AEGP_SetStreamValue");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.streams.find(ref_id(stream));
    // The value must name the very stream it is written through; a value taken from another stream
    // is refused.
    if (it == d.streams.end() || !value || value->streamH != stream) return err_unknown;
    d.stream_writes.push_back({it->second.first, it->second.second, value->val});
    return PF_Err_NONE;
}

PF_Err set_dynamic_stream_flag(AEGP_StreamRefH stream, AEGP_DynStreamFlags flag, A_Boolean, A_Boolean set) {
    FXHOST_FAULT("AEGP_SetDynamicStreamFlag");
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.streams.find(ref_id(stream));
    if (it == d.streams.end()) return err_unknown;
    // The flag and whether it was set are recorded, and the other boolean argument is ignored.
    d.dynamic_flags.push_back({it->second.first, it->second.second, flag, set != 0});
    return PF_Err_NONE;
}

PF_Err premiere_get_new_effect(AEGP_PluginID, PF_ProgPtr, AEGP_EffectRefH*) {
    FXHOST_FAULT("AEGP_GetNewEffectForEffect");
    // This Premiere variant of the call counts and can be faulted like the other, but never makes
    // an effect.
    return PF_Err_INVALID_CALLBACK;
}

// ---- The suites ------------------------------------------------------------------------------

const PF_ANSISuite1 ansi_suite{&host_sprintf};
// Each suite is a constant table of the functions above, which `acquire_suite` hands out by
// address; no suite keeps state of its own.
const PF_HandleSuite2 handle_suite{&host_new_handle,     &host_lock_handle,     &host_unlock_handle,
                                   &host_dispose_handle, &host_get_handle_size, &host_resize_handle};
const PF_EffectUISuite1 effect_ui_suite{&set_options_button_name};
const PF_ParamUtilsSuite3 param_utils_suite{&update_param_ui};
const PF_ColorSettingsSuite3 color_settings_suite{nullptr, &view_has_transform, &transform_world_to_view};
const AEGP_PFInterfaceSuite1 pf_interface_suite{&get_new_effect};
// In Premiere the PF interface suite is this variant, so `get_new_effect` is not reached through a
// suite there.
const AEGP_PFInterfaceSuite1 premiere_pf_interface_suite{&premiere_get_new_effect};
const AEGP_ItemSuite13 item_suite{&get_active_item, &get_item_mru_view};
const AEGP_WorldSuite3 world_suite{&world_new,   &world_dispose, &world_get_type, &world_get_size, &world_get_row_bytes,
                                   &world_base8, &world_base16,  &world_base32,   &world_fill_out};
const AEGP_LayerRenderOptionsSuite2 layer_render_options_suite{&new_from_upstream, &dispose_options};
const AEGP_RenderSuite8 render_suite8{&render_and_checkout};
const AEGP_RenderSuite5 render_suite5{&get_receipt_world, &checkin_frame};
const AEGP_EffectSuite1 effect_suite{&dispose_effect};
const AEGP_StreamSuite9 stream_suite{&get_effect_stream, &dispose_stream, &set_stream_value};
const AEGP_DynamicStreamSuite5 dynamic_stream_suite{&set_dynamic_stream_flag};

SPErr acquire_suite(const char* name, A_long version, const void** suite) {
    PF_Err injected = PF_Err_NONE;
    // The out pointer is cleared first, so every failure, an injected one included, leaves the
    // caller with null.
    if (suite) *suite = nullptr;
    if (H().fail("AcquireSuite", injected)) return injected;
    if (!name || !suite) return err_unknown;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    // A refusal for version 0 covers every version of that suite name.
    if (d.refused.count({name, version}) || d.refused.count({name, 0})) return err_unknown;
    const void* s = d.suite(name, version);
    if (!s) return err_unknown;
    *suite = s;
    // Acquisitions are counted per name and version, and each one needs a release of the same name
    // and version.
    ++d.suites_held[{name, version}];
    return PF_Err_NONE;
}

SPErr release_suite(const char* name, A_long version) {
    PF_Err injected = PF_Err_NONE;
    if (H().fail("ReleaseSuite", injected)) return injected;
    if (!name) return err_unknown;
    host::impl& d = H();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.suites_held.find({name, version});
    // A release with no acquisition outstanding is refused and recorded, so releasing twice is
    // caught.
    if (it == d.suites_held.end() || it->second == 0) {
        d.overflows.push_back(std::string("ReleaseSuite of ") + name + " " + std::to_string(version) +
                              " that is not acquired");
        return err_unknown;
    }
    --it->second;
    return PF_Err_NONE;
}

}  // namespace

const void* host::impl::suite(const std::string& name, A_long version) const {
    // In Premiere only the entries marked for Premiere are found, so the AEGP item, world, render,
    // effect and stream suites cannot be acquired there.
    const bool premiere = kind == host_kind::premiere;
    struct entry {
        const char* name;
        A_long version;
        const void* suite;
        bool in_premiere;
    };
    // Some names appear with two versions that share one table, the effect suite as 1 and 2 and
    // the stream suite as 9 and 7; any version not listed is not found.
    const entry table[] = {
        {kPFANSISuite, 1, &ansi_suite, true},
        {kPFHandleSuite, 2, &handle_suite, true},
        {kPFEffectUISuite, 1, &effect_ui_suite, true},
        {kPFParamUtilsSuite, 3, &param_utils_suite, true},
        {kPFColorSettingsSuite, 3, &color_settings_suite, true},
        {kAEGPPFInterfaceSuite, 1, premiere ? &premiere_pf_interface_suite : &pf_interface_suite, true},
        {kAEGPItemSuite, 13, &item_suite, false},
        {kAEGPWorldSuite, 3, &world_suite, false},
        {kAEGPLayerRenderOptionsSuite, 2, &layer_render_options_suite, false},
        {kAEGPRenderSuite, 8, &render_suite8, false},
        {kAEGPRenderSuite, 5, &render_suite5, false},
        {kAEGPEffectSuite, 1, &effect_suite, false},
        {kAEGPEffectSuite, 2, &effect_suite, false},
        {kAEGPStreamSuite, 9, &stream_suite, false},
        {kAEGPStreamSuite, 7, &stream_suite, false},
        {kAEGPDynamicStreamSuite, 5, &dynamic_stream_suite, false},
    };
    // Name and version must both match exactly; the first matching entry is answered.
    for (const entry& e : table)
        if (name == e.name && version == e.version && (!premiere || e.in_premiere)) return e.suite;
    return nullptr;
}

// Fills the host's utility callbacks and the basic suite's acquire and release with the functions
// of this file.
void install_callbacks(host::impl& d) {
    d.utils.iterate = &host_iterate;
    d.utils.iterate16 = &host_iterate16;
    d.utils.new_world = &host_new_world;
    d.utils.dispose_world = &host_dispose_world;
    d.utils.ansi.sprintf = &host_sprintf;
    d.utils.ansi.strcpy = &host_strcpy;
    d.basic.AcquireSuite = &acquire_suite;
    d.basic.ReleaseSuite = &release_suite;
}

// Fills the four interact callbacks with this file's layer checkout, parameter checkin, parameter
// add and custom UI registration.
void fill_interact_callbacks(PF_InteractCallbacks& inter) {
    inter.checkout_layer = &host_checkout_layer;
    inter.checkin_param = &host_checkin_param;
    inter.add_param = &host_add_param;
    inter.register_ui = &host_register_ui;
}

}  // namespace fxhost

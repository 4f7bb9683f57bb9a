/*
 * Registers a FreeImage plug-in that decodes camera RAW files with LibRaw and offers the same
 * loader to callers with a handle or a memory block. Each load builds a new processor on the heap,
 * connects it to the handle through the FreeImage datastream, counts data errors through a
 * handler, applies the load flags and opens the stream. The flags then choose a header-only
 * bitmap, raw sensor values, the embedded preview, or demosaiced RGB at 8 or 16 bits, and the
 * profile and preview metadata are attached. Unique pointers with custom deleters free the
 * processor, LibRaw buffers, bitmaps and memory streams on every return.
 */
#include "kv/raw_loader.h"

#include "kv/image_freeimage.h"
#include "kv/raw_datastream.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

// FreeImage exports its allocation of a bitmap without pixels for plug-ins
// but leaves it out of its public header.
extern "C" FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                            int height, int bpp, unsigned red_mask, unsigned green_mask,
                                                            unsigned blue_mask);

namespace kv {

namespace {

// The only state the loader keeps between calls.
std::atomic<int> raw_format_id{FIF_RAW};

// Messages go out under the format identifier that InitRAW stores; before that call they carry
// FIF_RAW.
void report(const char* text) {
    FreeImage_OutputMessageProc(raw_format_id.load(), "%s", text);
}

const char* const dib_allocation_failed =
    "DIB allocation failed, maybe caused by an invalid image size or by a lack of memory";

// LibRaw reports damaged data and carries on with what it has; such a decode
// counts as failed, so that no half image leaves the loader. Installing the
// handler also keeps LibRaw from writing its own text to standard error.
struct data_errors {
    int count = 0;
    // The callback given to set_dataerror_handler; its data pointer is the data_errors of the
    // current load, so each load counts only its own errors.
    static void note(void* data, const char*, const int) { ++static_cast<data_errors*>(data)->count; }
};

struct processor_deleter {
    void operator()(LibRaw* processor) const {
        // recycle releases the buffers LibRaw allocated while decoding before the processor itself
        // is deleted.
        processor->recycle();
        delete processor;
    }
};
using processor_ptr = std::unique_ptr<LibRaw, processor_deleter>;

// The processor is far too large for the stack.
processor_ptr make_processor() {
    // nothrow turns a failed allocation into null, which the callers report or treat as failure
    // instead of catching an exception.
    return processor_ptr(new (std::nothrow) LibRaw());
}

struct bitmap_deleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using bitmap_ptr = std::unique_ptr<FIBITMAP, bitmap_deleter>;

struct mem_image_deleter {
    // The thumbnail buffer is released through dcraw_clear_mem, which pairs with
    // dcraw_make_mem_thumb.
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

struct memory_stream_closer {
    void operator()(FIMEMORY* stream) const { FreeImage_CloseMemory(stream); }
};
using memory_stream_ptr = std::unique_ptr<FIMEMORY, memory_stream_closer>;

bool unpack(LibRaw& processor, const data_errors& errors) {
    // An unpack that LibRaw reports as successful still fails if the handler counted any data
    // error, including one from opening the same file.
    if (processor.unpack() != LIBRAW_SUCCESS || errors.count) {
        report("LibRaw : failed to unpack data");
        return false;
    }
    return true;
}

// The embedded preview decoded with the flags (FIF_LOAD_NOPIXELS for its
// metadata only); null when the file has none or it cannot be decoded.
bitmap_ptr load_embedded_preview(LibRaw& processor, int flags) {
    // A file without a thumbnail fails here without a report; the callers fall back or skip the
    // metadata.
    if (processor.unpack_thumb() != LIBRAW_SUCCESS) return nullptr;
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, mem_image_deleter> thumb(processor.dcraw_make_mem_thumb(&error));
    if (!thumb) {
        report("LibRaw : failed to run dcraw_make_mem_thumb");
        return nullptr;
    }

    // Any other thumbnail type is taken as an encoded file in memory: FreeImage identifies its
    // format from the bytes, and a JPEG preview is also turned upright by its own EXIF
    // orientation.
    if (thumb->type != LIBRAW_IMAGE_BITMAP) {
        memory_stream_ptr stream(FreeImage_OpenMemory(thumb->data, thumb->data_size));
        if (!stream) return nullptr;
        const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream.get(), 0);
        if (format == FIF_JPEG) flags |= JPEG_EXIFROTATE;
        return bitmap_ptr(FreeImage_LoadFromMemory(format, stream.get(), flags));
    }

    // Bitmap preview pixels have no encoded file around them and so no metadata, so a
    // metadata-only request ends here.
    if (flags & FIF_LOAD_NOPIXELS) return nullptr;
    // Only three samples per pixel are copied; a grey preview is not read
    // past its end.
    const unsigned width = thumb->width;
    const unsigned height = thumb->height;
    const unsigned bytes = thumb->bits / 8u;
    // The size check runs in 64 bits so width x height x 3 x bytes cannot wrap; a 160 x 120
    // preview at 8 bits needs at least 57,600 bytes of data.
    if (thumb->colors != 3 || (thumb->bits != 8 && thumb->bits != 16) ||
        uint64_t(width) * height * 3u * bytes > thumb->data_size)
        return nullptr;

    if (thumb->bits == 16) {
        // 16-bit samples are copied by field name into FIRGB16, so the order of that type's fields
        // needs no care.
        bitmap_ptr dib(FreeImage_AllocateT(FIT_RGB16, int(width), int(height)));
        if (!dib) return nullptr;
        const auto* source = reinterpret_cast<const uint16_t*>(thumb->data);
        for (unsigned y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(dib.get(), int(height - 1 - y)));
            for (unsigned x = 0; x < width; ++x, source += 3) {
                line[x].red = source[0];
                line[x].green = source[1];
                line[x].blue = source[2];
            }
        }
        return dib;
    }
    bitmap_ptr dib(FreeImage_AllocateT(FIT_BITMAP, int(width), int(height), 24));
    if (!dib) return nullptr;
    const unsigned char* source = thumb->data;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib.get(), int(height - 1 - y));
        for (unsigned x = 0; x < width; ++x, source += 3, line += 3) {
            // FI_RGBA_* gives each channel's byte position within a 24-bit pixel on this platform.
            line[FI_RGBA_RED] = source[0];
            line[FI_RGBA_GREEN] = source[1];
            line[FI_RGBA_BLUE] = source[2];
        }
    }
    return dib;
}

// Demosaiced and colour-converted RGB at 8 bits (BT.709 curve) or 16 bits
// (linear).
bitmap_ptr load_processed(LibRaw& processor, const data_errors& errors, int bits) {
    libraw_output_params_t& params = processor.imgdata.params;
    params.output_bps = bits;
    if (bits == 16) {
        // Gamma 1 with slope 1 keeps the 16-bit output linear.
        params.gamm[0] = 1.0;
        params.gamm[1] = 1.0;
    } else {
        params.gamm[0] = 1 / 2.222;
        params.gamm[1] = 4.5;
    }
    // no_auto_bright stops LibRaw's automatic brightening, so the exposure stays as shot.
    params.no_auto_bright = 1;
    params.use_auto_wb = 1;
    params.user_qual = 3;  // AHD

    // Unpacking follows the parameter settings and comes before dcraw_process, which works on the
    // unpacked data.
    if (!unpack(processor, errors)) return nullptr;
    // As with unpack, a data error counted during processing fails the decode even when LibRaw
    // reports success.
    if (processor.dcraw_process() != LIBRAW_SUCCESS || errors.count) {
        report("LibRaw : failed to process data");
        return nullptr;
    }

    int width = 0, height = 0, colours = 0, bps = 0;
    // The output size is read back after processing, since settings such as half_size change it.
    processor.get_mem_image_format(&width, &height, &colours, &bps);
    if (colours != 3) {
        report("LibRaw : only 3-color images supported");
        return nullptr;
    }
    bitmap_ptr dib(bits == 16 ? FreeImage_AllocateT(FIT_RGB16, width, height)
                              : FreeImage_AllocateT(FIT_BITMAP, width, height, 24));
    if (!dib) {
        report(dib_allocation_failed);
        return nullptr;
    }
    // 24-bit FreeImage pixels are B, G, R in memory.
    const int bgr = bits == 8 ? 1 : 0;
    // The pitch lets LibRaw fill FreeImage's padded rows; the 16-bit type stores red first, so no
    // swap is requested for it.
    if (processor.copy_mem_image(FreeImage_GetBits(dib.get()), int(FreeImage_GetPitch(dib.get())), bgr) !=
        LIBRAW_SUCCESS) {
        report("LibRaw : failed to copy data into dib");
        return nullptr;
    }
    // LibRaw writes the top row first; FreeImage keeps it last.
    FreeImage_FlipVertical(dib.get());
    return dib;
}

void set_comment(FIBITMAP* dib, const char* key, const std::string& value) {
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, dib, key, value.c_str());
}

// The sensor values as they are, with where the visible frame lies in them.
bitmap_ptr load_unprocessed(LibRaw& processor, const data_errors& errors) {
    if (!unpack(processor, errors)) return nullptr;
    const libraw_iparams_t& identity = processor.imgdata.idata;
    // Monochrome sensors pass without a filter pattern; any other sensor without one is refused.
    if (!identity.filters && identity.colors != 1) {
        report("LibRaw : only Bayer-pattern RAW files are supported");
        return nullptr;
    }
    const libraw_image_sizes_t& sizes = processor.imgdata.sizes;
    const uint16_t* raw = processor.imgdata.rawdata.raw_image;
    // A null raw_image, where LibRaw holds the data in another layout, is reported the same way as
    // a failed allocation.
    bitmap_ptr dib(raw ? FreeImage_AllocateT(FIT_UINT16, sizes.raw_width, sizes.raw_height) : nullptr);
    if (!dib) {
        report(dib_allocation_failed);
        return nullptr;
    }
    const auto* source = reinterpret_cast<const unsigned char*>(raw);
    const std::size_t row_bytes = std::size_t(sizes.raw_width) * sizeof(uint16_t);
    // raw_pitch is in bytes and may exceed the row for padded data; zero falls back to the
    // unpadded row, so 6000 pixels give 12,000 bytes.
    const std::size_t pitch = sizes.raw_pitch ? sizes.raw_pitch : row_bytes;
    for (unsigned y = 0; y < sizes.raw_height; ++y)
        std::memcpy(FreeImage_GetScanLine(dib.get(), int(sizes.raw_height - 1 - y)), source + y * pitch, row_bytes);

    // These comments let a caller find the processed size and the visible frame within the full
    // sensor area.
    set_comment(dib.get(), "Raw.Output.Width", std::to_string(sizes.iwidth));
    set_comment(dib.get(), "Raw.Output.Height", std::to_string(sizes.iheight));
    set_comment(dib.get(), "Raw.Frame.Left", std::to_string(sizes.left_margin));
    set_comment(dib.get(), "Raw.Frame.Top", std::to_string(sizes.top_margin));
    set_comment(dib.get(), "Raw.Frame.Width", std::to_string(sizes.width));
    set_comment(dib.get(), "Raw.Frame.Height", std::to_string(sizes.height));
    if (identity.filters) {
        char* letters = processor.imgdata.idata.cdesc;
        // A missing fourth colour letter becomes G, so a filter index of 3 adds a letter rather
        // than a zero byte to the pattern.
        if (!letters[3]) letters[3] = 'G';
        std::string pattern;
        // The 16 letters cover 8 rows by 2 columns in row order, two per row: i = 5 reads row 2,
        // column 1.
        for (int i = 0; i < 16; ++i) pattern.push_back(letters[processor.fcol(i / 2, i % 2)]);
        set_comment(dib.get(), "Raw.BayerPattern", pattern);
    }
    return dib;
}

bool has_signature(const unsigned char* head) {
    struct signature {
        std::size_t length;
        const char* bytes;
    };
    static const signature signatures[] = {
        {12, "\x49\x49\x2A\x00\x10\x00\x00\x00\x43\x52\x02\x00"},                  // Canon CR2
        {16, "\x49\x49\x1A\x00\x00\x00\x48\x45\x41\x50\x43\x43\x44\x52\x02\x00"},  // Canon CRW
        {5, "\x00\x4D\x52\x4D\x00"},                                               // Minolta MRW
        {8, "\x49\x49\x52\x53\x08\x00\x00\x00"},                                   // Olympus ORF
        {8, "\x49\x49\x52\x4F\x08\x00\x00\x00"},                                   // Olympus ORF
        {8, "\x4D\x4D\x4F\x52\x00\x00\x00\x08"},                                   // Olympus ORF, big-endian
        {16, "FUJIFILMCCD-RAW "},                                                  // Fujifilm RAF
        {24,
         "\x49\x49\x55\x00\x18\x00\x00\x00\x88\xE7\x74\xD8\xF8\x25\x1D\x4D\x94\x7A\x6E\x77\x82\x2B\x5D\x6A"},  // RW2,
                                                                                                               // RWL
        {18, "\x49\x49\x55\x00\x08\x00\x00\x00\x22\x00\x01\x00\x07\x00\x04\x00\x00\x00"},  // Panasonic, Leica RAW
        {4, "FOVb"},                                                                       // Sigma X3F
    };
    // Each entry compares its own length from the start; the longest is 24 bytes, within the 32
    // that validate reads.
    for (const signature& s : signatures)
        if (std::memcmp(head, s.bytes, s.length) == 0) return true;
    return false;
}

// FreeImage calls these through the plug-in record.
const char* DLL_CALLCONV format_name() {
    return "RAW";
}
const char* DLL_CALLCONV format_description() {
    return "RAW camera image";
}
const char* DLL_CALLCONV format_extensions() {
    return "3fr,arw,bay,bmq,cap,cine,cr2,crw,cs1,dc2,dcr,drf,dsc,dng,erf,fff,ia,iiq,k25,kc2,kdc,mdc,mef,mos,mrw,nef,"
           "nrw,"
           "orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwl,rwz,sr2,srf,srw,sti,x3f";
}
const char* DLL_CALLCONV format_mime_type() {
    return "image/x-dcraw";
}
FIBITMAP* DLL_CALLCONV plugin_load(FreeImageIO* io, fi_handle handle, int, int flags, void*) {
    return raw_loader::load(io, handle, flags);
}
BOOL DLL_CALLCONV plugin_validate(FreeImageIO* io, fi_handle handle) {
    return raw_loader::validate(io, handle);
}
BOOL DLL_CALLCONV no_export_depth(int) {
    return FALSE;
}
BOOL DLL_CALLCONV no_export_type(FREE_IMAGE_TYPE) {
    return FALSE;
}
BOOL DLL_CALLCONV supported() {
    return TRUE;
}

unsigned DLL_CALLCONV memory_read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return FreeImage_ReadMemory(buffer, size, count, static_cast<FIMEMORY*>(handle));
}
// Writes report zero items; this IO record is used for loading.
unsigned DLL_CALLCONV memory_write(void*, unsigned, unsigned, fi_handle) {
    return 0;
}
int DLL_CALLCONV memory_seek(fi_handle handle, long offset, int origin) {
    // FreeImage_SeekMemory returns a boolean, and the callback convention is 0 on success and
    // nonzero on failure, as with fseek.
    return FreeImage_SeekMemory(static_cast<FIMEMORY*>(handle), offset, origin) ? 0 : -1;
}
long DLL_CALLCONV memory_tell(fi_handle handle) {
    return FreeImage_TellMemory(static_cast<FIMEMORY*>(handle));
}

}  // namespace

void InitRAW(Plugin* plugin, int format_id) {
    // Stored before the record is filled, so messages from later loads carry the identifier
    // FreeImage assigned.
    raw_format_id = format_id;
    *plugin = Plugin{};
    // Every proc not set below stays null from the value-initialised record, including any save
    // proc.
    plugin->format_proc = format_name;
    plugin->description_proc = format_description;
    plugin->extension_proc = format_extensions;
    plugin->load_proc = plugin_load;
    plugin->validate_proc = plugin_validate;
    plugin->mime_proc = format_mime_type;
    plugin->supports_export_bpp_proc = no_export_depth;
    plugin->supports_export_type_proc = no_export_type;
    plugin->supports_icc_profiles_proc = supported;
    plugin->supports_no_pixels_proc = supported;
}

namespace raw_loader {

void apply_load_flags(LibRaw& processor, int flags) {
    libraw_output_params_t& params = processor.imgdata.params;
    // Only the first shot of a file with several is decoded.
    params.shot_select = 0;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    // RAW_HALFSIZE halves both output sides: a 6000 x 4000 frame gives 3000 x 2000.
    params.half_size = (flags & RAW_HALFSIZE) ? 1 : 0;
    // The pixels come out as the sensor saw them: the image loader turns
    // them upright by the file's Orientation tag, keeping the image's tags,
    // flags and profile. LibRaw turning them too would turn them twice.
    params.user_flip = 0;
    // When several flags are set, the first one tested wins; with none, LibRaw's default stays.
    if (flags & RAW_FBDD_OFF)
        params.fbdd_noiserd = 0;
    else if (flags & RAW_FBDD_LIGHT)
        params.fbdd_noiserd = 1;
    else if (flags & RAW_FBDD_FULL)
        params.fbdd_noiserd = 2;
    // Same precedence: 100 over 150 over 180, and with no flag the threshold stays untouched.
    if (flags & RAW_DENOISE_100)
        params.threshold = 100;
    else if (flags & RAW_DENOISE_150)
        params.threshold = 150;
    else if (flags & RAW_DENOISE_180)
        params.threshold = 180;
    // A hostile file may claim any size; LibRaw refuses raw data beyond this
    // instead of allocating it (the decode then takes a bounded multiple).
    params.max_raw_memory_mb = raw_memory_limit_mb;
}

FIBITMAP* load(FreeImageIO* io, fi_handle handle, int flags) {
    image_freeimage::init();
    processor_ptr processor = make_processor();
    if (!processor) {
        report("Memory allocation failed");
        return nullptr;
    }
    // The stream starts at the handle's current position, so the handle must be at the file's
    // first byte when load is called.
    LibRaw_freeimage_datastream stream(io, handle);
    data_errors errors;
    // The handler goes in before opening, so errors during open_datastream also count in the later
    // checks.
    processor->set_dataerror_handler(&data_errors::note, &errors);
    apply_load_flags(*processor, flags);

    if (processor->open_datastream(&stream) != LIBRAW_SUCCESS) {
        report("LibRaw : failed to open input stream (unknown format)");
        return nullptr;
    }

    bitmap_ptr dib;
    // A metadata-only load gets a header-only 48-bit bitmap at the visible frame size, whatever
    // output the other flags would choose.
    if (flags & FIF_LOAD_NOPIXELS) {
        dib.reset(FreeImage_AllocateHeaderT(TRUE, FIT_RGB16, processor->imgdata.sizes.width,
                                            processor->imgdata.sizes.height, 48, 0, 0, 0));
        if (!dib) {
            report(dib_allocation_failed);
            return nullptr;
        }
    } else if (flags & RAW_UNPROCESSED) {
        dib = load_unprocessed(*processor, errors);
    } else if (flags & RAW_PREVIEW) {
        // The preview is tried first; the 8-bit processed image is the fallback when the file has
        // no usable preview.
        dib = load_embedded_preview(*processor, 0);
        if (!dib) dib = load_processed(*processor, errors, 8);
    } else if (flags & RAW_DISPLAY) {
        dib = load_processed(*processor, errors, 8);
    } else {
        // With no output flag the result is linear 16-bit RGB.
        dib = load_processed(*processor, errors, 16);
    }
    if (!dib) return nullptr;

    const libraw_colordata_t& colour = processor->imgdata.color;
    // Any ICC profile LibRaw exposes is attached to every kind of result, the header-only one
    // included.
    if (colour.profile && colour.profile_length)
        FreeImage_CreateICCProfile(dib.get(), colour.profile, long(colour.profile_length));

    if (!(flags & RAW_PREVIEW)) {
        // The EXIF of the file travels in its preview JPEG.
        if (bitmap_ptr preview = load_embedded_preview(*processor, FIF_LOAD_NOPIXELS))
            FreeImage_CloneMetadata(dib.get(), preview.get());
    }
    // release hands the bitmap to the caller, who unloads it.
    return dib.release();
}

FIBITMAP* load_from_memory(const void* bytes, std::size_t size, int flags) {
    image_freeimage::init();
    // FreeImage memory streams take a DWORD size, so larger blocks are refused at once with the
    // unknown-format message.
    if (size > std::numeric_limits<DWORD>::max()) {
        report("LibRaw : failed to open input stream (unknown format)");
        return nullptr;
    }
    // The stream only reads; FreeImage's signature wants a mutable pointer.
    memory_stream_ptr stream(FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), DWORD(size)));
    if (!stream) {
        report("Memory allocation failed");
        return nullptr;
    }
    return load(memory_io(), stream.get(), flags);
}

bool validate(FreeImageIO* io, fi_handle handle) {
    // On a signature match this returns with the handle moved past the 32 bytes; only the slower
    // path rewinds.
    const long start = io->tell_proc(handle);
    unsigned char head[32] = {};
    if (io->read_proc(head, 1, sizeof head, handle) == sizeof head && has_signature(head)) return true;
    // Files without a known signature still count when LibRaw can open them, with the same memory
    // cap as a load.
    io->seek_proc(handle, start, SEEK_SET);

    processor_ptr processor = make_processor();
    if (!processor) return false;
    LibRaw_freeimage_datastream stream(io, handle);
    data_errors errors;
    processor->set_dataerror_handler(&data_errors::note, &errors);
    // The error count is not consulted: opening alone decides.
    processor->imgdata.params.max_raw_memory_mb = raw_memory_limit_mb;
    return processor->open_datastream(&stream) == LIBRAW_SUCCESS;
}

FreeImageIO* memory_io() {
    // One static record shared by all callers; the handles passed with it must be FIMEMORY
    // streams.
    static FreeImageIO io{memory_read, memory_write, memory_seek, memory_tell};
    return &io;
}

}  // namespace raw_loader

}  // namespace kv

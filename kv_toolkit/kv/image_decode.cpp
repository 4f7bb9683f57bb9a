#include "kv/image_decode.h"
#include "kv/pixel_memory.h"

#include "kv/raw_loader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Exported by FreeImage but missing from its public header (FreeImage's
// plug-in interface); the RAW loader declares it the same way.
extern "C" FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                            int height, int bpp, unsigned red_mask, unsigned green_mask,
                                                            unsigned blue_mask);

namespace kv::image_decode {

namespace {

std::atomic<bool> isolation{true};
std::atomic<int64_t> deadline_override_ms{0};
std::mutex helper_lock;
std::string helper_override;

constexpr int64_t default_deadline_ms = 60000;
constexpr int64_t raw_deadline_factor = 4;

// ---- the answer's form ----------------------------------------------------

constexpr char answer_magic[8] = {'H', 'V', 'D', 'E', 'C', '1', 0, 0};

struct answer_header {
    char magic[8];
    uint32_t type;
    uint32_t width;
    uint32_t height;
    uint32_t bits_per_pixel;
    uint32_t pitch;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t has_pixels;
    uint32_t palette_count;
    uint32_t transparency_count;
    uint32_t dots_per_meter_x;
    uint32_t dots_per_meter_y;
    uint32_t tag_count;
    uint64_t icc_size;
    uint64_t tags_size;
    uint64_t pixels_offset;
    uint64_t pixels_size;
};

// One metadata tag, followed by its key, description and value bytes.
struct tag_header {
    int32_t model;
    uint32_t id;
    uint32_t type;
    uint32_t count;
    uint32_t length;
    uint32_t key_size;
    uint32_t description_size;
    uint32_t reserved;
};

constexpr int metadata_models[] = {FIMD_COMMENTS,       FIMD_EXIF_MAIN,    FIMD_EXIF_EXIF, FIMD_EXIF_GPS,
                                   FIMD_EXIF_MAKERNOTE, FIMD_EXIF_INTEROP, FIMD_IPTC,      FIMD_XMP,
                                   FIMD_GEOTIFF,        FIMD_ANIMATION,    FIMD_CUSTOM,    FIMD_EXIF_RAW};

// Bytes per value of each tag type, as FreeImage counts them; 0 for none.
uint32_t tag_type_width(uint32_t type) {
    switch (type) {
        case FIDT_BYTE:
        case FIDT_ASCII:
        case FIDT_SBYTE:
        case FIDT_UNDEFINED:
            return 1;
        case FIDT_SHORT:
        case FIDT_SSHORT:
            return 2;
        case FIDT_LONG:
        case FIDT_SLONG:
        case FIDT_FLOAT:
        case FIDT_IFD:
        case FIDT_PALETTE:
            return 4;
        case FIDT_RATIONAL:
        case FIDT_SRATIONAL:
        case FIDT_DOUBLE:
        case FIDT_LONG8:
        case FIDT_SLONG8:
        case FIDT_IFD8:
            return 8;
        default:
            return 0;
    }
}

// The pixel types and depths FreeImage can allocate.
bool valid_type_depth(uint32_t type, uint32_t bits) {
    switch (type) {
        case FIT_BITMAP:
            return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case FIT_UINT16:
        case FIT_INT16:
            return bits == 16;
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_FLOAT:
            return bits == 32;
        case FIT_DOUBLE:
        case FIT_RGBA16:
            return bits == 64;
        case FIT_RGB16:
            return bits == 48;
        case FIT_RGBF:
            return bits == 96;
        case FIT_COMPLEX:
        case FIT_RGBAF:
            return bits == 128;
        default:
            return false;
    }
}

void append(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

bool write_all(int fd, const unsigned char* data, uint64_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::min<uint64_t>(size, uint64_t(1) << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= uint64_t(n);
    }
    return true;
}

// Reads forward through the answer; every take is checked against what is
// left, so a lying length ends the read instead of reaching past the map.
class reader {
public:
    reader(const unsigned char* data, uint64_t size) : data_(data), size_(size) {}
    const unsigned char* take(uint64_t n) {
        if (n > size_ - position_) return nullptr;
        const unsigned char* at = data_ + position_;
        position_ += n;
        return at;
    }
    uint64_t position() const { return position_; }

private:
    const unsigned char* data_;
    uint64_t size_;
    uint64_t position_ = 0;
};

struct bitmap_deleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using bitmap_ptr = std::unique_ptr<FIBITMAP, bitmap_deleter>;

struct fd_owner {
    int fd = -1;
    fd_owner() = default;
    explicit fd_owner(int f) : fd(f) {}
    fd_owner(const fd_owner&) = delete;
    fd_owner& operator=(const fd_owner&) = delete;
    ~fd_owner() {
        if (fd >= 0) ::close(fd);
    }
};

// Descriptors above the three standard ones and the three the helper gets, so
// that placing them at 3, 4 and 5 in the child never meets one of them.
int high_descriptor(int fd) {
    if (fd < 0) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

std::string describe_status(int status) {
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

int64_t deadline_for(int format) {
    const int64_t set = deadline_override_ms.load();
    if (set > 0) return set;
    return format == FIF_RAW ? default_deadline_ms * raw_deadline_factor : default_deadline_ms;
}

// The helper's environment: the program's own, with large allocations on
// huge pages (glibc's malloc tunable), so the decoder's picture-sized buffers
// take a few hundred page faults instead of tens of thousands.
std::vector<std::string> helper_environment() {
    std::vector<std::string> entries;
    std::string tunables = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("GLIBC_TUNABLES=", 0) == 0) {
            if (text.size() > 15) tunables += ":" + text.substr(15);
            continue;
        }
        entries.push_back(text);
    }
    entries.push_back(tunables);
    return entries;
}

decoded decode_in_helper(const void* bytes, std::size_t size, int format, int flags) {
    const std::string program = helper_path();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        std::cerr << "The image decoder helper was not found (" << program << ")." << std::endl;
        return {};
    }

    // The bytes, in a memory file sealed against every change.
    fd_owner in(high_descriptor(::memfd_create("huvola-decode-in", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    fd_owner out(high_descriptor(::memfd_create("huvola-decode-out", MFD_CLOEXEC)));
    int done_pipe[2] = {-1, -1};
    if (in.fd < 0 || out.fd < 0 || ::pipe2(done_pipe, O_CLOEXEC) != 0) {
        std::cerr << "Can't prepare the image decoder: " << std::strerror(errno) << std::endl;
        return {};
    }
    fd_owner done_read(high_descriptor(done_pipe[0]));
    fd_owner done_write(high_descriptor(done_pipe[1]));
    if (done_read.fd < 0 || done_write.fd < 0 || !write_all(in.fd, static_cast<const unsigned char*>(bytes), size) ||
        ::fcntl(in.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        std::cerr << "Can't prepare the image decoder: " << std::strerror(errno) << std::endl;
        return {};
    }

    // Numbers only on the command line: nothing from the file or its name
    // reaches it.
    const std::string format_text = std::to_string(format);
    const std::string flags_text = std::to_string(flags);
    const std::string parent_text = std::to_string(::getpid());
    const std::string limit_text = std::to_string(helper_memory_limit_mb);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),    const_cast<char*>(format_text.c_str()),
                               const_cast<char*>(flags_text.c_str()), const_cast<char*>(parent_text.c_str()),
                               const_cast<char*>(limit_text.c_str()), nullptr};
    std::vector<std::string> environment = helper_environment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, in.fd, 3);
    posix_spawn_file_actions_adddup2(&actions, out.fd, 4);
    posix_spawn_file_actions_adddup2(&actions, done_write.fd, 5);
    posix_spawn_file_actions_addclosefrom_np(&actions, 6);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << "Can't start the image decoder: " << std::strerror(spawned) << std::endl;
        return {};
    }
    ::close(done_write.fd);
    done_write.fd = -1;

    // The pipe's far end closes when the helper ends, however it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_for(format));
    bool ended = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait_for{done_read.fd, POLLIN, 0};
        const int ready = ::poll(&wait_for, 1, int(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            char ignored[64];
            const ssize_t n = ::read(done_read.fd, ignored, sizeof ignored);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                ended = true;
                break;
            }
        }
    }
    if (!ended) {
        std::cerr << "The image decoder did not finish in time and was stopped." << std::endl;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) return {};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Exit code 2 is a file the decoder rejected; it said why itself.
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 2))
            std::cerr << "The image decoder " << describe_status(status) << "." << std::endl;
        return {};
    }

    // Copied out of the memory file, not mapped: whatever may still hold the
    // file can neither change nor take away what we read.
    uint64_t answer_size = 0;
    std::shared_ptr<unsigned char> answer = read_memory_file(out.fd, answer_size);
    if (!answer) {
        std::cerr << "The image decoder gave no image." << std::endl;
        return {};
    }
    decoded result;
    result.bitmap = read_answer_over(answer.get(), answer_size);
    result.pixels = std::move(answer);
    if (!result.bitmap) {
        std::cerr << "The image decoder's answer was not valid." << std::endl;
        return {};
    }
    return result;
}

std::string default_helper_path() {
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + "/huvola_decoder";
        if (QFileInfo(beside).isExecutable()) return beside.toStdString();
    }
#ifdef HUVOLA_DECODER_PATH
    return HUVOLA_DECODER_PATH;
#else
    return std::string();
#endif
}

}  // namespace

std::shared_ptr<unsigned char> huge_page_buffer(uint64_t size) {
    // Room for the rounding up to whole huge pages and the alignment.
    constexpr uint64_t slack = uint64_t(4) << 20;
    if (size == 0 || size > std::numeric_limits<std::size_t>::max() - slack) return nullptr;
    auto memory = std::make_shared<mapped_pixels>(std::size_t(size));
    if (!*memory) return nullptr;
    return std::shared_ptr<unsigned char>(memory, memory->data());
}

std::shared_ptr<unsigned char> read_memory_file(int fd, uint64_t& size) {
    size = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) return nullptr;
    const auto wanted = uint64_t(info.st_size);
    std::shared_ptr<unsigned char> buffer = huge_page_buffer(wanted);
    if (!buffer) return nullptr;
    uint64_t done = 0;
    while (done < wanted) {
        const ssize_t n =
            ::pread(fd, buffer.get() + done, std::min<uint64_t>(wanted - done, uint64_t(1) << 30), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // A file that shrank under us is no answer.
        if (n <= 0) return nullptr;
        done += uint64_t(n);
    }
    size = wanted;
    return buffer;
}

FIBITMAP* decode_in_process(const void* bytes, std::size_t size, int format, int flags) {
    if (!bytes || size == 0 || format == FIF_UNKNOWN) return nullptr;
    if (format == FIF_RAW) return raw_loader::load_from_memory(bytes, size, flags);
    if (size > std::numeric_limits<DWORD>::max()) return nullptr;
    FIMEMORY* stream = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), DWORD(size));
    if (!stream) return nullptr;
    FIBITMAP* decoded = FreeImage_LoadFromMemory(FREE_IMAGE_FORMAT(format), stream, flags);
    FreeImage_CloseMemory(stream);
    return decoded;
}

decoded decode_borrowed(const void* bytes, std::size_t size, int format, int flags) {
    if (!bytes || size == 0 || format == FIF_UNKNOWN) return {};
    if (!isolation.load()) return {decode_in_process(bytes, size, format, flags), nullptr};
    return decode_in_helper(bytes, size, format, flags);
}

FIBITMAP* decode(const void* bytes, std::size_t size, int format, int flags) {
    decoded result = decode_borrowed(bytes, size, format, flags);
    if (!result.bitmap || !result.pixels) return result.bitmap;
    FIBITMAP* owned = owned_copy(result.bitmap);
    FreeImage_Unload(result.bitmap);
    return owned;
}

FIBITMAP* owned_copy(FIBITMAP* bitmap) {
    return bitmap ? FreeImage_Clone(bitmap) : nullptr;
}

void set_isolated(bool value) {
    isolation.store(value);
}

bool isolated() {
    return isolation.load();
}

void set_helper_path(const std::string& path) {
    std::lock_guard<std::mutex> guard(helper_lock);
    helper_override = path;
}

std::string helper_path() {
    {
        std::lock_guard<std::mutex> guard(helper_lock);
        if (!helper_override.empty()) return helper_override;
    }
    return default_helper_path();
}

void set_deadline_ms(int64_t milliseconds) {
    deadline_override_ms.store(std::max<int64_t>(0, milliseconds));
}

bool write_answer(int fd, FIBITMAP* bitmap) {
    if (!bitmap) return false;
    answer_header header{};
    std::memcpy(header.magic, answer_magic, sizeof answer_magic);
    header.type = uint32_t(FreeImage_GetImageType(bitmap));
    header.width = FreeImage_GetWidth(bitmap);
    header.height = FreeImage_GetHeight(bitmap);
    header.bits_per_pixel = FreeImage_GetBPP(bitmap);
    header.pitch = FreeImage_GetPitch(bitmap);
    header.red_mask = FreeImage_GetRedMask(bitmap);
    header.green_mask = FreeImage_GetGreenMask(bitmap);
    header.blue_mask = FreeImage_GetBlueMask(bitmap);
    header.has_pixels = FreeImage_HasPixels(bitmap) ? 1 : 0;
    header.palette_count = FreeImage_GetPalette(bitmap) ? FreeImage_GetColorsUsed(bitmap) : 0;
    header.transparency_count = FreeImage_GetTransparencyCount(bitmap);
    header.dots_per_meter_x = FreeImage_GetDotsPerMeterX(bitmap);
    header.dots_per_meter_y = FreeImage_GetDotsPerMeterY(bitmap);

    std::vector<unsigned char> body;
    if (header.palette_count) append(body, FreeImage_GetPalette(bitmap), header.palette_count * sizeof(RGBQUAD));
    if (header.transparency_count) append(body, FreeImage_GetTransparencyTable(bitmap), header.transparency_count);

    const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap);
    if (profile && profile->data && profile->size > 0) {
        header.icc_size = profile->size;
        append(body, profile->data, profile->size);
    }

    const std::size_t tags_start = body.size();
    for (const int model : metadata_models) {
        // FreeImage reads past an empty model's tag list: ask for the count first.
        if (FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), bitmap) == 0) continue;
        FITAG* tag = nullptr;
        FIMETADATA* search = FreeImage_FindFirstMetadata(FREE_IMAGE_MDMODEL(model), bitmap, &tag);
        if (!search) continue;
        do {
            const char* key = FreeImage_GetTagKey(tag);
            const char* description = FreeImage_GetTagDescription(tag);
            tag_header t{};
            t.model = model;
            t.id = FreeImage_GetTagID(tag);
            t.type = uint32_t(FreeImage_GetTagType(tag));
            t.count = FreeImage_GetTagCount(tag);
            t.length = FreeImage_GetTagLength(tag);
            t.key_size = key ? uint32_t(std::strlen(key)) : 0;
            t.description_size = description ? uint32_t(std::strlen(description)) : 0;
            const void* value = FreeImage_GetTagValue(tag);
            if (!value) t.length = 0;
            append(body, &t, sizeof t);
            if (t.key_size) append(body, key, t.key_size);
            if (t.description_size) append(body, description, t.description_size);
            if (t.length) append(body, value, t.length);
            ++header.tag_count;
        } while (FreeImage_FindNextMetadata(search, &tag));
        FreeImage_FindCloseMetadata(search);
    }
    header.tags_size = body.size() - tags_start;

    const uint64_t before_pixels = sizeof header + body.size();
    header.pixels_offset = (before_pixels + 63) / 64 * 64;
    header.pixels_size = header.has_pixels ? uint64_t(header.pitch) * header.height : 0;
    body.resize(header.pixels_offset - sizeof header, 0);

    if (::ftruncate(fd, off_t(header.pixels_offset + header.pixels_size)) != 0) return false;
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    if (!write_all(fd, reinterpret_cast<const unsigned char*>(&header), sizeof header)) return false;
    if (!write_all(fd, body.data(), body.size())) return false;
    // FreeImage keeps the rows one after the other, pitch apart.
    if (header.pixels_size && !write_all(fd, FreeImage_GetBits(bitmap), header.pixels_size)) return false;
    return true;
}

namespace {

// With `wrap`, the bitmap's pixels are the answer's own (the data must be
// writable and outlive them); otherwise they are copied.
FIBITMAP* read_answer_into(const unsigned char* data, uint64_t size, bool wrap) {
    if (!data) return nullptr;
    reader in(data, size);
    const unsigned char* header_bytes = in.take(sizeof(answer_header));
    if (!header_bytes) return nullptr;
    answer_header header;
    std::memcpy(&header, header_bytes, sizeof header);
    if (std::memcmp(header.magic, answer_magic, sizeof answer_magic) != 0) return nullptr;
    if (!valid_type_depth(header.type, header.bits_per_pixel)) return nullptr;
    if (header.width == 0 || header.height == 0 || header.width > uint32_t(std::numeric_limits<int>::max()) ||
        header.height > uint32_t(std::numeric_limits<int>::max()))
        return nullptr;
    // FreeImage's pitch: whole 32-bit words per row.
    const uint64_t expected_pitch = (uint64_t(header.width) * header.bits_per_pixel + 31) / 32 * 4;
    if (header.pitch != expected_pitch) return nullptr;
    const uint64_t pixels_size = header.has_pixels ? expected_pitch * header.height : 0;
    if (header.has_pixels > 1 || header.pixels_size != pixels_size) return nullptr;
    if (header.pixels_offset > size || pixels_size > size - header.pixels_offset) return nullptr;
    const bool paletted = header.type == FIT_BITMAP && header.bits_per_pixel <= 8;
    if (header.palette_count != (paletted ? (1u << header.bits_per_pixel) : 0u)) return nullptr;
    if (header.transparency_count > 256) return nullptr;

    const unsigned char* palette = in.take(uint64_t(header.palette_count) * sizeof(RGBQUAD));
    const unsigned char* transparency = in.take(header.transparency_count);
    const unsigned char* icc = in.take(header.icc_size);
    if (!palette || !transparency || !icc || header.icc_size > std::numeric_limits<long>::max()) return nullptr;
    const uint64_t tags_start = in.position();
    if (header.tags_size > size - tags_start || tags_start + header.tags_size > header.pixels_offset) return nullptr;

    // The pixels' start is 64-byte aligned in the answer; the mapping is page aligned.
    const bool over_answer = wrap && pixels_size > 0 && header.pixels_offset % 64 == 0;
    bitmap_ptr bitmap(over_answer
                          ? FreeImage_ConvertFromRawBitsEx(FALSE, const_cast<BYTE*>(data + header.pixels_offset),
                                                           FREE_IMAGE_TYPE(header.type), int(header.width),
                                                           int(header.height), int(header.pitch), header.bits_per_pixel,
                                                           header.red_mask, header.green_mask, header.blue_mask, FALSE)
                          : FreeImage_AllocateHeaderT(header.has_pixels == 0, FREE_IMAGE_TYPE(header.type),
                                                      int(header.width), int(header.height), int(header.bits_per_pixel),
                                                      header.red_mask, header.green_mask, header.blue_mask));
    if (!bitmap || FreeImage_GetPitch(bitmap.get()) != header.pitch) return nullptr;
    if (header.palette_count) {
        RGBQUAD* target = FreeImage_GetPalette(bitmap.get());
        if (!target || FreeImage_GetColorsUsed(bitmap.get()) != header.palette_count) return nullptr;
        std::memcpy(target, palette, header.palette_count * sizeof(RGBQUAD));
    }
    if (header.transparency_count)
        FreeImage_SetTransparencyTable(bitmap.get(), const_cast<BYTE*>(transparency), int(header.transparency_count));
    FreeImage_SetDotsPerMeterX(bitmap.get(), header.dots_per_meter_x);
    FreeImage_SetDotsPerMeterY(bitmap.get(), header.dots_per_meter_y);
    if (header.icc_size &&
        !FreeImage_CreateICCProfile(bitmap.get(), const_cast<unsigned char*>(icc), long(header.icc_size)))
        return nullptr;

    reader tags(data + tags_start, header.tags_size);
    for (uint32_t i = 0; i < header.tag_count; ++i) {
        const unsigned char* t_bytes = tags.take(sizeof(tag_header));
        if (!t_bytes) return nullptr;
        tag_header t;
        std::memcpy(&t, t_bytes, sizeof t);
        const bool known_model =
            std::find(std::begin(metadata_models), std::end(metadata_models), t.model) != std::end(metadata_models);
        const uint32_t width = tag_type_width(t.type);
        if (!known_model || t.id > 0xFFFF || t.key_size == 0 || t.key_size > 4096 || t.description_size > 4096 ||
            (t.length != 0 && (width == 0 || uint64_t(t.count) * width != t.length)))
            return nullptr;
        const unsigned char* key = tags.take(t.key_size);
        const unsigned char* description = tags.take(t.description_size);
        const unsigned char* value = tags.take(t.length);
        if (!key || !description || !value) return nullptr;
        const std::string key_text(reinterpret_cast<const char*>(key), t.key_size);
        const std::string description_text(reinterpret_cast<const char*>(description), t.description_size);
        if (key_text.find('\0') != std::string::npos) return nullptr;
        FITAG* tag = FreeImage_CreateTag();
        if (!tag) return nullptr;
        bool ok = FreeImage_SetTagKey(tag, key_text.c_str()) && FreeImage_SetTagID(tag, WORD(t.id)) &&
                  FreeImage_SetTagType(tag, FREE_IMAGE_MDTYPE(t.type)) && FreeImage_SetTagCount(tag, t.count) &&
                  FreeImage_SetTagLength(tag, t.length);
        if (ok && t.description_size) ok = FreeImage_SetTagDescription(tag, description_text.c_str());
        if (ok && t.length) ok = FreeImage_SetTagValue(tag, value);
        if (ok) ok = FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(t.model), bitmap.get(), key_text.c_str(), tag);
        FreeImage_DeleteTag(tag);
        if (!ok) return nullptr;
    }

    if (pixels_size && !over_answer)
        std::memcpy(FreeImage_GetBits(bitmap.get()), data + header.pixels_offset, pixels_size);
    return bitmap.release();
}

}  // namespace

FIBITMAP* read_answer(const unsigned char* data, uint64_t size) {
    return read_answer_into(data, size, false);
}

FIBITMAP* read_answer_over(unsigned char* data, uint64_t size) {
    return read_answer_into(data, size, true);
}

}  // namespace kv::image_decode

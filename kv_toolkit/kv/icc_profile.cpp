#include "kv/icc_profile.h"
#include "kv/icc_handles.h"

#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

// Q_INIT_RESOURCE declares the collection's initialiser, which lives in the
// global namespace; the toolkit is a static library, so without this call the
// linker would drop the collection.
static void register_toolkit_data() {
    Q_INIT_RESOURCE(toolkit_data);
}

namespace kv {

void init_toolkit_data() {
    static std::once_flag once;
    std::call_once(once, register_toolkit_data);
}

cmsHPROFILE load_adobe_rgb_profile() {
    init_toolkit_data();
    QFile file(":/data/icc/AdobeRGB1998.icc");
    if (!file.open(QIODevice::ReadOnly)) {
        std::cout << "Couldn't load embedded AdobeRGB profile!" << std::endl;
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    return cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}

namespace {
cmsTagSignature info_tag(cmsInfoType kind) {
    switch (kind) {
        case cmsInfoDescription:
            return cmsSigProfileDescriptionTag;
        case cmsInfoManufacturer:
            return cmsSigDeviceMfgDescTag;
        case cmsInfoModel:
            return cmsSigDeviceModelDescTag;
        case cmsInfoCopyright:
            return cmsSigCopyrightTag;
    }
    return cmsSigProfileDescriptionTag;
}

// Little CMS sizes a multi-language text by the record count its tag claims
// and only then meets the tag's end: a few hundred bytes of an embedded
// profile could hold a load up for most of a minute. A count that the tag
// cannot hold means the tag has no text.
bool text_tag_is_sound(cmsHPROFILE profile, cmsInfoType kind) {
    const cmsTagSignature tag = info_tag(kind);
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    if (size == 0) return true;  // no such tag: Little CMS answers that itself
    std::vector<unsigned char> raw(size);
    if (cmsReadRawTag(profile, tag, raw.data(), size) != size) return false;
    if (size < 16 || std::memcmp(raw.data(), "mluc", 4) != 0) return true;
    auto big_endian = [&](std::size_t at) {
        return (uint32_t(raw[at]) << 24) | (uint32_t(raw[at + 1]) << 16) | (uint32_t(raw[at + 2]) << 8) | raw[at + 3];
    };
    const uint64_t count = big_endian(8), record = big_endian(12);
    return record == 12 && 16 + count * record <= size;
}
}  // namespace

QString get_profile_info(cmsHPROFILE profile, cmsInfoType kind) {
    if (!profile) return {};
    if (!text_tag_is_sound(profile, kind)) return {};
    const cmsUInt32Number size = cmsGetProfileInfo(profile, kind, "en", "US", nullptr, 0);
    if (size == 0) return {};
    // Little CMS counts bytes; one extra character keeps the text terminated.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (cmsGetProfileInfo(profile, kind, "en", "US", text.data(), cmsUInt32Number(text.size() * sizeof(wchar_t))) == 0)
        return {};
    std::size_t length = 0;
    while (length < text.size() && text[length] != L'\0') ++length;
    return QString::fromWCharArray(text.data(), int(length));
}

unsigned cmsAdjustEndianess32(unsigned value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

double cms15Fixed16toDouble(int value) {
    // The magnitude in unsigned arithmetic, so that the most negative value
    // has one too.
    const unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    const double whole = double(magnitude >> 16);
    const double fraction = double(magnitude & 0xFFFFu) / 65536.0;
    return (value < 0 ? -1.0 : 1.0) * (whole + fraction);
}

int cmsDoubleTo15Fixed16(double value) {
    return int(std::floor(value * 65536.0 + 0.5));
}

// Null-safe, as a std::shared_ptr calls its deleter for null too.
void cms_profile_closer::operator()(void* profile) const {
    if (profile) cmsCloseProfile(profile);
}
void cms_transform_deleter::operator()(void* transform) const {
    if (transform) cmsDeleteTransform(transform);
}

}  // namespace kv

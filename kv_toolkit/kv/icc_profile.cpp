#include "kv/icc_profile.h"
#include "kv/icc_handles.h"

#include <QFile>

#include <cmath>
#include <iostream>
#include <mutex>
#include <vector>

// Q_INIT_RESOURCE declares the collection's initialiser, which lives in the
// global namespace; the toolkit is a static library, so without this call the
// linker would drop the collection.
static void register_toolkit_data() { Q_INIT_RESOURCE(toolkit_data); }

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

QString get_profile_info(cmsHPROFILE profile, cmsInfoType kind) {
    if (!profile) return {};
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

int cmsDoubleTo15Fixed16(double value) { return int(std::floor(value * 65536.0 + 0.5)); }

// Null-safe, as a std::shared_ptr calls its deleter for null too.
void cms_profile_closer::operator()(void* profile) const {
    if (profile) cmsCloseProfile(profile);
}
void cms_transform_deleter::operator()(void* transform) const {
    if (transform) cmsDeleteTransform(transform);
}

}  // namespace kv

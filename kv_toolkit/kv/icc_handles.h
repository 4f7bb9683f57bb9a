#pragma once
// Owning Little CMS handles. The header leaves lcms2.h out, so the
// containers that hold a profile or transforms do not pass it on to every
// file that includes them; the handles are the library's opaque pointers.

#include <memory>

namespace kv {

struct cms_profile_closer {
    void operator()(void* profile) const;  // cmsCloseProfile
};
struct cms_transform_deleter {
    void operator()(void* transform) const;  // cmsDeleteTransform
};

// A cmsHPROFILE, closed when the owner goes.
using cms_profile_ptr = std::unique_ptr<void, cms_profile_closer>;
// A cmsHTRANSFORM, deleted when the owner goes.
using cms_transform_ptr = std::unique_ptr<void, cms_transform_deleter>;

}  // namespace kv

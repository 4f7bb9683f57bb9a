#pragma once
// A plug-in bundle as a video host finds it, and the registration resource
// that tells the host what the plug-in is before its code is loaded:
//
//   NAME.plugin/Contents/Linux/CODE.so                 the code (the one .so there)
//   NAME.plugin/Contents/Resources/CODE.registration   the registration
//
// The registration is text: the first line "effect-registration 1", then one
// property a line, a key, blanks and the value; blank lines and lines that
// start with '#' are skipped, keys a host does not know are ignored.
//
//   kind effect
//   name Huvola
//   category Kestrova
//   entry linux-x86_64 EntryPointFunc      (one line per platform)
//   version 0x00188000                     (packed as global setup's my_version)
//   flags 0x06008430                       (global setup's out_flags)
//   flags2 0x18008040                      (global setup's out_flags2)

#include "fxhost_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

struct bundle {
    std::string root;          // the NAME.plugin folder
    std::string library;       // its code
    std::string registration;  // its registration resource (may be missing)
};

// `path` names the bundle folder or the library inside it; false and the
// reason when it is neither.
bool find_bundle(const std::string& path, bundle& out, std::string& error);

// The platform whose entry this host looks up, e.g. "linux-x86_64".
const char* platform_name();

struct registration {
    std::string kind, name, category;
    std::string entry;  // the entry point for this platform
    uint32_t version = 0;
    uint32_t out_flags = 0, out_flags2 = 0;
};

// False and the reason (with the line) when the text is not a registration
// an effect host can use: another layout, a property missing or given twice,
// a number that is not 0x and hex digits, no entry for this platform.
bool parse_registration(const std::string& text, registration& out, std::string& error);
bool read_registration(const std::string& path, registration& out, std::string& error);

// "3.1.0.0 develop" for a packed version.
std::string version_text(uint32_t packed);
// The registration, one property a line, as --about prints it.
std::string describe(const registration& r);
// What global setup reported that the registration does not say, one line
// each; empty when they agree.
std::vector<std::string> disagreements(const registration& r, const PF_OutData& setup);

}  // namespace fxhost

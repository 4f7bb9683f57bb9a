/*
 * Answers revision queries from the build-time macros: version() reads the application macro
 * directly, while versions() copies, and versions_formatted() walks, one map built on first call.
 */
#include "kv/git_version.h"

#include "kv/git_version_values.h"

namespace git_version {

namespace {
// Made on first use: callers may ask during static initialisation.
const std::map<std::string, std::string>& table() {
    static const std::map<std::string, std::string> t = {
        {"application", HUVOLA_REVISION_APPLICATION},
        {"kv_infrastructure", HUVOLA_REVISION_KV_INFRASTRUCTURE},
        {"kv_toolkit", HUVOLA_REVISION_KV_TOOLKIT},
    };
    return t;
}
}  // namespace

std::string version() {
    return HUVOLA_REVISION_APPLICATION;
}

std::map<std::string, std::string> versions() {
    return table();
}

std::string versions_formatted() {
    std::string out;
    // Map order is key order, so lines come as application, kv_infrastructure, kv_toolkit.
    for (const auto& entry : table()) out += "Component: " + entry.first + "\tVersion: " + entry.second + "\n";
    return out;
}

}  // namespace git_version

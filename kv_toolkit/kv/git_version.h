#pragma once
// The source revisions of the program's components, fixed when it is built:
// seven hexadecimal digits each, or "unknown" for a build outside a git
// checkout.

#include <map>
#include <string>

namespace git_version {

// The revision of the application ("application" in versions()).
std::string version();

// Component name -> revision: "application" (the checked-out commit),
// "kv_infrastructure" (build scripts, platform layer, tools) and
// "kv_toolkit".
std::map<std::string, std::string> versions();

// One line per component in name order: "Component: <name>\tVersion: <rev>\n".
std::string versions_formatted();

}  // namespace git_version

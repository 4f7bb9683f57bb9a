#pragma once
// The file side of the effect's presets: the presets folder and the JSON
// preset files in it.

#include "kv_source/kv1_interfaces.h"

#include <memory>
#include <string>

namespace kv1 {

class preset_manager {
public:
    explicit preset_manager(std::weak_ptr<icomponent_v1> component);

    // The common folder, "Plugin Presets" and the component's name, created
    // on first use. Empty while the component is gone or there is no home
    // folder; every operation below then fails.
    std::string presets_folder();

    // 0 written, 1 not written (bad name, no folder, write error: the old
    // file is kept), 2 the file exists and overwrite is false.
    int write_preset_json(const std::string& name, bool overwrite);

    // True when the file was accepted and applied. A refused file changes
    // nothing.
    bool read_preset_json(const std::string& path);

    void delete_preset_file(const std::string& name);

    // Names become file names: empty names, "/" and NUL, and names longer
    // than 250 bytes (".json" must still fit) are refused.
    static bool usable_preset_name(const std::string& name);

private:
    std::string preset_path(const std::string& name);

    std::weak_ptr<icomponent_v1> component;
};

}  // namespace kv1

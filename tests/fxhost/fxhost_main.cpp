// fxhost: loads an effect plug-in, makes instances, sets parameters, renders
// a frame to a PNG and checks that the plug-in gave everything back.
#include "fxhost.h"
#include "fxhost_edit.h"
#include "fxhost_png.h"
#include "fxhost_registration.h"
#include "fxhost_values.h"
#include "macos_window.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* usage =
    "usage: fxhost BUNDLE [options] [name=value ...]\n"
    "  BUNDLE                     the plug-in bundle NAME.plugin, or the library in it; its\n"
    "                             registration (Contents/Resources/CODE.registration) names the\n"
    "                             entry, and a plug-in whose global setup reports another version\n"
    "                             or other flags is refused\n"
    "  --host ae|premiere|other   the host to act as (default ae)\n"
    "  --instances N              effect instances to make (default 1); their ids are printed\n"
    "  --render OUT.png           render one frame of the first instance\n"
    "  --depth 8|16               bits per channel of the frame (default 8)\n"
    "  --size WxH                 frame size (default 256x128)\n"
    "  --input IN.png             the frame below the effect (default: a test pattern); a 16-bit\n"
    "                             PNG keeps its 16 bits in a 16-bit frame, 8 bits are widened\n"
    "  --about                    print the bundle's registration and the plug-in's About text\n"
    "  --clamp                    pass numbers outside a parameter's range on to the plug-in,\n"
    "                             which keeps them in range (without it they are refused)\n"
    "  --edit                     open the first instance's editor on its frame (--input, or the\n"
    "                             test pattern) in a window on the X display, its preview in the\n"
    "                             frame's own colours; the values it leaves when closed are those\n"
    "                             --render renders\n"
    "  --print-params             print the first instance's parameters as name=value lines,\n"
    "                             after the editor and the render, as the plug-in used them (a\n"
    "                             number passed on with --clamp kept in range)\n"
    "  name=value                 sets a parameter of the first instance: numbers, on/off,\n"
    "                             a pop-up item's number or text, a colour as #RRGGBB or R,G,B\n"
    "Problems in the plug-in's use of the host go to standard error; the exit code is then 1.\n";

// The whole string must be a number: from_chars stops at any other character, so "3x" fails
// because it does not reach the end, and an empty string or one with a leading space fails as
// well.
template <class T>
bool parse_number(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Finds the bundle and its registration and loads the code with the entry
// the registration names; false after saying why.
bool open_bundle(fxhost::host& host, const std::string& path, fxhost::bundle& bundle, fxhost::registration& reg) {
    std::string error;
    if (!fxhost::find_bundle(path, bundle, error)) {
        std::cerr << "fxhost: cannot load " << path << ": " << error << "\n";
        return false;
    }
    if (!fxhost::read_registration(bundle.registration, reg, error)) {
        std::cerr << "fxhost: " << bundle.root << " is refused: " << error << "\n";
        return false;
    }
    // The entry name comes from the registration, so the registration must be read before the
    // library is loaded.
    if (!host.load_entry(bundle.library, reg.entry, &error)) {
        std::cerr << "fxhost: cannot load " << bundle.library << ": " << error << "\n";
        return false;
    }
    return true;
}

// A plug-in whose global setup reports another version or other flags than
// its registration promised is refused, as a host would.
bool setup_agrees(const fxhost::registration& reg, const fxhost::command_result& setup) {
    const std::vector<std::string> found = fxhost::disagreements(reg, setup.out);
    for (const std::string& line : found) std::cerr << "fxhost: the plug-in is refused: " << line << "\n";
    return found.empty();
}

// Sets "name=value" on the instance; false after saying why not.
bool set_parameter(fxhost::host& host, fxhost::instance& inst, const std::string& name, const std::string& text,
                   bool pass_out_of_range) {
    const int index = host.param_index(inst, name);
    // Index 0 is refused along with negative indices, so only indices from 1 up can name a
    // parameter.
    if (index <= 0) {
        std::cerr << "fxhost: no parameter named " << name << "\n";
        return false;
    }
    // The new value goes into a copy, so a value that apply_value refuses leaves the instance
    // untouched. Only a copy that was accepted replaces the whole definition through set_value's
    // callback.
    PF_ParamDef def = inst.params[size_t(index)];
    std::string why;
    if (!fxhost::apply_value(def, text, pass_out_of_range, why)) {
        std::cerr << "fxhost: " << name << ": " << why << "\n";
        return false;
    }
    const PF_Err err = host.set_value(inst, index, [&](PF_ParamDef& d) { d = def; });
    if (err != PF_Err_NONE) std::cerr << "fxhost: " << name << " failed with " << err << "\n";
    return err == PF_Err_NONE;
}

// The editor shows in a window on the X display: without one there is
// nothing a person could edit in.
bool editor_display_ready() {
    if (platform::macos::display_connected()) return true;
    std::cerr << "fxhost: --edit needs an X display; DISPLAY is "
              << (std::getenv("DISPLAY") && *std::getenv("DISPLAY") ? "set to no server that answers" : "not set")
              << "\n";
    return false;
}

// Opens the editor on the frame --render would render: the --input picture
// (read at the depth of the render) or the test pattern. Answers the exit
// status; width and height become the picture's.
int run_editor(fxhost::host& host, fxhost::instance& inst, const std::string& in_path, int depth, int& width,
               int& height) {
    // Any depth other than 16 gives an 8-bit world; main accepts only 8 or 16.
    const AEGP_WorldType type = depth == 16 ? AEGP_WorldType_16 : AEGP_WorldType_8;
    if (!in_path.empty()) {
        // The picture is stored on the instance so that a later --render reuses it instead of
        // reading the file again. Its size then replaces any --size.
        inst.input = fxhost::read_png(in_path, type);
        if (!inst.input) {
            std::cerr << "fxhost: cannot read " << in_path << "\n";
            return 1;
        }
        width = inst.input->width();
        height = inst.input->height();
    }
    // Without --input, width and height are still those from --size or the defaults.
    const PF_Err err = fxhost::edit(host, inst, type, width, height);
    if (err == PF_Err_NONE) return 0;
    std::cerr << "fxhost: the editor failed with " << err << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help")) {
        std::cerr << usage;
        // Exits with 2 when no bundle was given; an explicit --help exits with 0.
        return argc < 2 ? 2 : 0;
    }
    const std::string plugin = argv[1];
    fxhost::host_kind kind = fxhost::host_kind::after_effects;
    int count = 1, depth = 8, width = 256, height = 128;
    std::string out_path, in_path;
    bool show_about = false, pass_out_of_range = false, open_editor = false, print_params = false;
    std::vector<std::pair<std::string, std::string>> values;
    // Options after the bundle may come in any order. A repeated option overrides the earlier one,
    // and name=value pairs are kept in command-line order.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option. When there is none, it prints the usage and exits
        // with 2, leaving main at once.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "fxhost: " << a << " needs a value\n" << usage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host") {
            const std::string h = next();
            if (h == "ae")
                kind = fxhost::host_kind::after_effects;
            else if (h == "premiere")
                kind = fxhost::host_kind::premiere;
            else if (h == "other")
                kind = fxhost::host_kind::other;
            else
                return std::cerr << "fxhost: unknown host " << h << "\n", 2;
        } else if (a == "--instances") {
            // The count must be at least 1.
            if (!parse_number(next(), count) || count < 1) return std::cerr << "fxhost: bad --instances\n", 2;
        } else if (a == "--render") {
            out_path = next();
        } else if (a == "--depth") {
            if (!parse_number(next(), depth) || (depth != 8 && depth != 16))
                return std::cerr << "fxhost: bad --depth\n", 2;
        } else if (a == "--size") {
            const std::string s = next();
            const size_t x = s.find('x');
            // Splits at the first 'x', e.g. "640x480" gives 640 and 480. "640x" fails because its
            // height is empty, and each side must be 1..16384, the same limit that read_png
            // applies.
            if (x == std::string::npos || !parse_number(s.substr(0, x), width) ||
                !parse_number(s.substr(x + 1), height) || width < 1 || height < 1 || width > 16384 || height > 16384)
                return std::cerr << "fxhost: bad --size\n", 2;
        } else if (a == "--input") {
            in_path = next();
        } else if (a == "--about") {
            show_about = true;
        } else if (a == "--clamp") {
            pass_out_of_range = true;
        } else if (a == "--edit") {
            open_editor = true;
        } else if (a == "--print-params") {
            print_params = true;
        } else if (const size_t eq = a.find('='); eq != std::string::npos && eq > 0) {
            values.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        } else {
            std::cerr << "fxhost: unknown argument " << a << "\n" << usage;
            return 2;
        }
    }

    // Checked before the plug-in is loaded, so nothing is set up when the editor could not be
    // shown.
    if (open_editor && !editor_display_ready()) return 1;

    fxhost::host host(kind);
    // The premiere host kind gets one application name, while ae and other share the other.
    host.set_bundle(kind == fxhost::host_kind::premiere ? "Adobe Premiere Pro" : "After Effects", 0x24100000);
    host.make_main_window();
    fxhost::bundle bundle;
    fxhost::registration reg;
    if (!open_bundle(host, plugin, bundle, reg)) return 1;
    // Stays 0 until something fails, then becomes 1. Later steps check it and are skipped, but
    // instance removal, global setdown and the accounting check still run.
    int status = 0;
    // Reports a failed call and sets status to 1; it returns whether the call succeeded, so
    // callers can chain on it.
    auto check = [&](const char* what, PF_Err err) {
        if (err != PF_Err_NONE) {
            std::cerr << "fxhost: " << what << " failed with " << err << "\n";
            status = 1;
        }
        return err == PF_Err_NONE;
    };
    const fxhost::command_result setup = host.global_setup();
    const bool set_up = check("global setup", setup.err);
    // A plug-in whose setup disagrees with its registration gets no instances, but it still
    // receives global setdown, because setup itself succeeded.
    if (set_up && !setup_agrees(reg, setup)) status = 1;
    if (set_up && status == 0) {
        if (show_about) {
            std::cout << "registration " << bundle.registration << "\n" << fxhost::describe(reg) << "\n";
            const fxhost::command_result about = host.about();
            if (check("about", about.err)) std::cout << about.out.return_msg << "\n";
        }
        for (int i = 0; i < count; ++i) {
            PF_Err err = PF_Err_NONE;
            fxhost::instance& inst = host.add_instance(&err);
            // The first failure stops the loop; the instances made before it stay and are removed
            // below.
            if (!check("sequence setup", err)) break;
            // The id the plug-in keeps at byte 8 of its sequence record.
            const std::vector<unsigned char> bytes = host.handle_bytes(inst.sequence_data);
            uint64_t id = 0;
            // With fewer than 16 bytes the id stays 0 and prints as sixteen zeros. The 8 bytes are
            // read in the machine's byte order.
            if (bytes.size() >= 16) std::memcpy(&id, bytes.data() + 8, 8);
            char hex[32];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
            std::cout << "instance " << inst.number << " id " << hex << "\n";
        }
        std::vector<fxhost::instance*> list = host.instances();
        // After a failed sequence setup status is 1, so no parameters are set and nothing is
        // rendered even if some instances exist.
        if (!list.empty() && status == 0) {
            fxhost::instance& first = *list.front();
            // Every pair is tried even after one fails, so each bad value is reported; a name
            // given twice ends with its last value.
            for (const auto& [name, text] : values)
                if (!set_parameter(host, first, name, text, pass_out_of_range)) status = 1;
            // The editor opens after the command-line values are set, and the values it leaves are
            // what the render below uses.
            if (open_editor && status == 0) status = run_editor(host, first, in_path, depth, width, height);
            if (!out_path.empty() && status == 0) {
                const AEGP_WorldType type = depth == 16 ? AEGP_WorldType_16 : AEGP_WorldType_8;
                // The picture is read here only if the editor has not already read it onto the
                // instance; otherwise its size is already in width and height.
                if (!in_path.empty() && !first.input) {
                    first.input = fxhost::read_png(in_path, type);
                    if (!first.input) {
                        std::cerr << "fxhost: cannot read " << in_path << "\n";
                        status = 1;
                    } else {
                        width = first.input->width();
                        height = first.input->height();
                    }
                }
                // The PNG is written only when the render succeeded; a failed render already set
                // status through check.
                if (status == 0 && check("render", host.render(first, type, width, height)) &&
                    !fxhost::write_png(*first.output, out_path)) {
                    std::cerr << "fxhost: cannot write " << out_path << "\n";
                    status = 1;
                }
            }
            // Printed after the editor and the render, so the lines show the values the plug-in
            // actually used.
            if (print_params && status == 0)
                for (const std::string& line : fxhost::parameter_lines(first)) std::cout << line << "\n";
        }
        for (fxhost::instance* inst : host.instances())
            if (!inst->deleted && inst->sequence_data) check("sequence setdown", host.remove(*inst));
    }
    // Global setdown is sent only when global setup succeeded, whatever happened in between.
    if (set_up) check("global setdown", host.global_setdown().err);
    // Read last, after global setdown; any problem it lists makes the exit status 1, even when
    // every call succeeded.
    for (const std::string& problem : host.accounting()) {
        std::cerr << "fxhost: " << problem << "\n";
        status = 1;
    }
    return status;
}

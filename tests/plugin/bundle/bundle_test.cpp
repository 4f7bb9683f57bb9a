// The built plug-in bundle with the real effect, driven through the test
// host as a video host loads it. This program does not link the framework:
// everything goes through the library's exported entry.
#include "fxhost.h"
#include "fxhost_registration.h"

#include "plain_support.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// Path of the built library, given at build time as HUVOLAFX_PLUGIN.
const std::string plugin = HUVOLAFX_PLUGIN;
// HuvolaFx.plugin, the folder around Contents/Linux/HuvolaFx.so.
const std::string bundle_root = std::filesystem::path(plugin).parent_path().parent_path().parent_path().string();

namespace fs = std::filesystem;

// Calls `entry(record, strings)` for each record of the library's sections
// of the given type, with the section's string table; records are copied
// out of the file, which is read whole.
template <class Record, class Entry>
void for_each_record(const std::string& path, uint32_t section_type, Entry&& entry) {
    // The whole file is read at once; records are then copied out of this buffer.
    const std::string file = plain_support::read_file(path);
    Elf64_Ehdr eh;
    // A file shorter than an ELF header, not ELF, or not 64-bit yields no calls at all, so the
    // callers return empty results.
    if (file.size() < sizeof eh) return;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return;
    // A section header is copied only if it lies wholly inside the file; otherwise a zeroed one is
    // returned, whose type SHT_NULL matches no type asked for.
    auto section = [&](size_t i) {
        Elf64_Shdr sh{};
        if (eh.e_shoff + (i + 1) * sizeof(Elf64_Shdr) <= file.size())
            std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_type != section_type) continue;
        // The linked section holds the strings these records refer to by offset; for the dynamic
        // symbol and dynamic tables that is the dynamic string table.
        const char* strings = file.data() + section(sh.sh_link).sh_offset;
        // Each record is copied with memcpy because the file's bytes need not be aligned; a
        // trailing piece shorter than a record is ignored.
        for (size_t off = 0; off + sizeof(Record) <= sh.sh_size; off += sizeof(Record)) {
            Record r;
            std::memcpy(&r, file.data() + sh.sh_offset + off, sizeof r);
            entry(r, strings);
        }
    }
}

// The names of the symbols the library defines for others (its dynamic
// symbol table, defined and global or weak).
std::set<std::string> exported_symbols(const std::string& path) {
    std::set<std::string> names;
    for_each_record<Elf64_Sym>(path, SHT_DYNSYM, [&](const Elf64_Sym& sym, const char* strings) {
        const int bind = ELF64_ST_BIND(sym.st_info);
        // Imports (SHN_UNDEF) and local symbols are skipped, so only what other code can bind to
        // is kept.
        if (sym.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK)) names.insert(strings + sym.st_name);
    });
    return names;
}

// What the dynamic loader reads of a library: the libraries it needs (by
// name) and where it looks for them (RUNPATH or RPATH, as written).
struct load_needs {
    std::vector<std::string> needed;
    std::vector<std::string> search;
};

load_needs loader_entries(const std::string& path) {
    load_needs out;
    for_each_record<Elf64_Dyn>(path, SHT_DYNAMIC, [&](const Elf64_Dyn& d, const char* strings) {
        // A DT_NEEDED value is an offset into the string table naming one library the loader must
        // find.
        if (d.d_tag == DT_NEEDED) out.needed.push_back(strings + d.d_un.d_val);
        if (d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH) {
            // A search path may list several directories separated by ':'; each one is kept as
            // written, $ORIGIN included.
            std::istringstream parts(strings + d.d_un.d_val);
            std::string part;
            while (std::getline(parts, part, ':')) out.search.push_back(part);
        }
    });
    return out;
}

// Where Debian keeps the system's libraries.
bool system_library(const std::string& name) {
    // The first listed directory that holds the name makes it a system library; only these fixed
    // directories are looked at.
    for (const char* dir : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib/aarch64-linux-gnu",
                            "/usr/lib/aarch64-linux-gnu", "/lib64", "/usr/lib64", "/lib", "/usr/lib"})
        if (fs::exists(fs::path(dir) / name)) return true;
    return false;
}

// Problems that keep the library from loading where it lies, with the
// build tree gone: a search path outside the bundle, or a library that is
// neither the system's nor found through the library's own place.
std::vector<std::string> standalone_problems(const fs::path& library, const fs::path& bundle) {
    std::vector<std::string> problems;
    const load_needs needs = loader_entries(library.string());
    std::vector<fs::path> dirs;
    for (const std::string& s : needs.search) {
        // An entry that does not start with $ORIGIN points into a fixed place, so it is reported
        // and not searched.
        if (s.rfind("$ORIGIN", 0) != 0) {
            problems.push_back(library.filename().string() + " searches " + s);
            continue;
        }
        // The rest of the entry is taken relative to the library's folder: for
        // Contents/Linux/HuvolaFx.so, "$ORIGIN/../Frameworks" gives Contents/Frameworks after
        // lexically_normal.
        std::string rest = s.substr(std::string("$ORIGIN").size());
        if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        dirs.push_back((library.parent_path() / rest).lexically_normal());
    }
    for (const std::string& name : needs.needed) {
        fs::path found;
        for (const fs::path& d : dirs)
            if (found.empty() && fs::exists(d / name)) found = d / name;
        if (!found.empty()) {
            // A path to it relative to the bundle that starts with ".." means it lies outside the
            // bundle.
            if (found.lexically_relative(bundle).string().rfind("..", 0) == 0)
                problems.push_back(name + " is found outside the bundle");
            // The found library is checked the same way, so what it needs must also be met from
            // the bundle or the system.
            for (const std::string& p : standalone_problems(found, bundle)) problems.push_back(p);
        } else if (!system_library(name)) {
            problems.push_back(library.filename().string() + " needs " + name +
                               ", which is neither the system's nor in the bundle");
        }
    }
    return problems;
}

std::string run(const std::string& command, int& status) {
    return plain_support::run_command(command, status);
}

bool is_dir(const std::string& path) {
    // A stat failure counts as not a directory.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A look with several points and the global controls, set as a user would.
void grade(fxhost::host& host, fxhost::instance& inst) {
    // A failed ASSERT inside a lambda ends only that lambda, so the following settings still run
    // and each failure names its parameter.
    auto set_colour = [&](const char* name, PF_Pixel c) {
        ASSERT_EQ(host.set_value(inst, host.param_index(inst, name), [&](PF_ParamDef& d) { d.u.cd.value = c; }), 0)
            << name;
    };
    auto set_float = [&](const char* name, double v) {
        ASSERT_EQ(host.set_value(inst, host.param_index(inst, name), [&](PF_ParamDef& d) { d.u.fs_d.value = v; }), 0)
            << name;
    };
    set_colour("Source Color 0", PF_Pixel{255, 200, 60, 40});
    set_colour("Target Color 0", PF_Pixel{255, 160, 90, 30});
    set_colour("Source Color 1", PF_Pixel{255, 40, 90, 200});
    set_colour("Target Color 1", PF_Pixel{255, 30, 140, 180});
    set_float("Global Contrast", 20);
    set_float("Global Chroma", -15);
    set_float("Protect Skin Tones", 40);
}

std::vector<unsigned char> pixels_of(const fxhost::world& w) {
    std::vector<unsigned char> out;
    // Only width times pixel size bytes are taken from each row, leaving row padding out, so
    // worlds compare by their pixels alone.
    for (int y = 0; y < w.height(); ++y) out.insert(out.end(), w.row(y), w.row(y) + size_t(w.width()) * w.pixel_size());
    return out;
}

}  // namespace

TEST(HuvolaFxBundle, LayoutAndExactlyTwoExports) {
    const std::string suffix = "/HuvolaFx.plugin/Contents/Linux/HuvolaFx.so";
    // The library must sit inside a HuvolaFx.plugin folder at Contents/Linux.
    ASSERT_GT(plugin.size(), suffix.size());
    EXPECT_EQ(plugin.compare(plugin.size() - suffix.size(), suffix.size(), suffix), 0);
    // The bundle folder is the library path without its part inside the bundle.
    const std::string bundle = plugin.substr(0, plugin.size() - std::string("/Contents/Linux/HuvolaFx.so").size());
    EXPECT_TRUE(is_dir(bundle + "/Contents/Resources"));
    // Exactly these two symbols are exported; any other exported name fails the test.
    EXPECT_EQ(exported_symbols(plugin), (std::set<std::string>{"EntryPointFunc", "create_ccomponent"}));
}

TEST(HuvolaFxBundle, RegistersTheEffectsParameters) {
    fxhost::host host;
    ASSERT_TRUE(host.load(plugin));
    ASSERT_EQ(host.global_setup().err, PF_Err_NONE);
    const fxhost::command_result r = host.params_setup();
    ASSERT_EQ(r.err, PF_Err_NONE);
    // 53 parameters counted by the host, the input layer at index 0 among them.
    EXPECT_EQ(r.out.num_params, 53);
    fxhost::instance& inst = host.add_instance();
    // Points 0 to 5 each have a three-item Fall Off popup and a Mask without a custom UI in the
    // effect controls.
    for (int p = 0; p < 6; ++p) {
        const PF_ParamDef& d = inst.params[size_t(host.param_index(inst, "Fall Off " + std::to_string(p)))];
        EXPECT_EQ(d.param_type, PF_Param_POPUP);
        EXPECT_STREQ(d.u.pd.u.namesptr, "Smooth|Steep|Strong");
        EXPECT_EQ(inst.params[size_t(host.param_index(inst, "Mask " + std::to_string(p)))].ui_flags, PF_PUI_NO_ECW_UI);
    }
    EXPECT_EQ(inst.params[size_t(host.param_index(inst, "Global Bypass"))].ui_flags, PF_PUI_NO_ECW_UI);
    // The record has the same 2520 bytes as with the test component: 16 header bytes and 2504 of
    // state.
    EXPECT_EQ(host.handle_bytes(inst.sequence_data).size(), 2520u);
    EXPECT_EQ(host.remove(inst), PF_Err_NONE);
    EXPECT_EQ(host.global_setdown().err, PF_Err_NONE);
    EXPECT_EQ(host.accounting(), std::vector<std::string>{});
}

// A project's whole life: set-up, a graded look, renders at both depths,
// hidden parameters, a duplicate, a save, and a reopen in a fresh host
// that renders the same bytes.
TEST(HuvolaFxBundle, ProjectLifeAndReopenInAFreshHost) {
    std::vector<unsigned char> saved, out8, out16;
    std::vector<PF_ParamDef> values;
    {
        fxhost::host host;
        // The host reports a name and version to the effect, and the about text below must name
        // that host.
        host.set_bundle("After Effects", 0x24100000);
        host.make_main_window();
        ASSERT_TRUE(host.load(plugin));
        ASSERT_EQ(host.global_setup().err, PF_Err_NONE);
        const fxhost::command_result about = host.about();
        EXPECT_EQ(
            std::string(about.out.return_msg).rfind("Huvola v3.1.0.0\n(c) Kestrova\n\nHost name: After Effects", 0),
            0u);
        fxhost::instance& inst = host.add_instance();
        grade(host, inst);
        // Three iterate threads, so the graded frame is also rendered in split rows.
        host.set_iterate_threads(3);
        ASSERT_EQ(host.render(inst, AEGP_WorldType_8, 64, 32), PF_Err_NONE);
        out8 = pixels_of(*inst.output);
        const std::vector<unsigned char> input8 = pixels_of(*inst.input);
        // The graded look must change the 8-bit picture; the 16-bit frame is kept for the fresh
        // host to match.
        EXPECT_NE(out8, input8);  // the look changes the picture
        ASSERT_EQ(host.render(inst, AEGP_WorldType_16, 64, 32), PF_Err_NONE);
        out16 = pixels_of(*inst.output);
        EXPECT_EQ(host.update_params_ui(inst), PF_Err_NONE);
        PF_Err err = PF_Err_NONE;
        fxhost::instance& copy = host.duplicate(inst, &err);
        EXPECT_EQ(err, PF_Err_NONE);
        ASSERT_EQ(host.render(copy, AEGP_WorldType_8, 64, 32), PF_Err_NONE);
        // The duplicate renders the original's bytes, so it carries the whole look.
        EXPECT_EQ(pixels_of(*copy.output), out8);
        ASSERT_EQ(host.save(inst), PF_Err_NONE);
        saved = inst.saved;
        // The definitions are copied after saving, to be given to the fresh host with the saved
        // record.
        values = inst.params;
        // Every live instance, the duplicate included, is removed before global setdown, so the
        // host's accounting can come out empty.
        for (fxhost::instance* i : host.instances())
            if (!i->deleted) {
                EXPECT_EQ(host.remove(*i), PF_Err_NONE);
            }
        EXPECT_EQ(host.global_setdown().err, PF_Err_NONE);
        EXPECT_EQ(host.accounting(), std::vector<std::string>{});
    }
    fxhost::host fresh;
    fresh.set_bundle("After Effects", 0x24100000);
    ASSERT_TRUE(fresh.load(plugin));
    ASSERT_EQ(fresh.global_setup().err, PF_Err_NONE);
    fxhost::instance& inst = fresh.add_instance();
    ASSERT_EQ(inst.params.size(), values.size());
    // The project's values, with the fresh host's own item texts.
    for (size_t k = 1; k < values.size(); ++k) {
        PF_ParamDef d = values[k];
        if (d.param_type == PF_Param_POPUP) d.u.pd.u.namesptr = inst.params[k].u.pd.u.namesptr;
        if (d.param_type == PF_Param_CHECKBOX) d.u.bd.u.nameptr = inst.params[k].u.bd.u.nameptr;
        inst.params[k] = d;
    }
    inst.saved = saved;
    // Reopening from the saved bytes alone must reproduce both depths byte for byte in a host that
    // never saw the project.
    ASSERT_EQ(fresh.reopen(inst), PF_Err_NONE);
    ASSERT_EQ(fresh.render(inst, AEGP_WorldType_8, 64, 32), PF_Err_NONE);
    EXPECT_EQ(pixels_of(*inst.output), out8);
    ASSERT_EQ(fresh.render(inst, AEGP_WorldType_16, 64, 32), PF_Err_NONE);
    EXPECT_EQ(pixels_of(*inst.output), out16);
    EXPECT_EQ(fresh.remove(inst), PF_Err_NONE);
    EXPECT_EQ(fresh.global_setdown().err, PF_Err_NONE);
    EXPECT_EQ(fresh.accounting(), std::vector<std::string>{});
}

TEST(HuvolaFxBundle, PremiereProjectHidesWithItsOwnCalls) {
    fxhost::host host(fxhost::host_kind::premiere);
    ASSERT_TRUE(host.load(plugin));
    ASSERT_EQ(host.global_setup().err, PF_Err_NONE);
    fxhost::instance& inst = host.add_instance();
    // With the premiere host kind: no options button, one UI update for each of the 52 parameters
    // after the input layer, and no dynamic flag writes.
    EXPECT_TRUE(host.options_button_names().empty());
    EXPECT_EQ(host.update_params_ui(inst), PF_Err_NONE);
    EXPECT_EQ(host.param_ui_updates().size(), 52u);
    EXPECT_TRUE(host.dynamic_flag_writes().empty());
    grade(host, inst);
    EXPECT_EQ(host.render(inst, AEGP_WorldType_16, 16, 8), PF_Err_NONE);
    EXPECT_EQ(host.remove(inst), PF_Err_NONE);
    EXPECT_EQ(host.global_setdown().err, PF_Err_NONE);
    EXPECT_EQ(host.accounting(), std::vector<std::string>{});
}

TEST(HuvolaFxBundle, IdsDifferAcrossTwoHostProcesses) {
    std::set<std::string> ids;
    size_t total = 0;
    for (int run_number = 0; run_number < 2; ++run_number) {
        int status = 0;
        // Each run is a separate process that sets up 40 instances.
        const std::string out = run("'" FXHOST_PROGRAM "' '" + plugin + "' --instances 40", status);
        EXPECT_EQ(status, 0) << out;
        std::istringstream lines(out);
        std::string word, id;
        int number;
        // Each output line is read as four tokens: a word, the instance number, a word, then the
        // id.
        while (lines >> word >> number >> word >> id) {
            ids.insert(id);
            ++total;
        }
    }
    // 80 lines and 80 distinct ids, so ids differ across the two processes as well as within each.
    EXPECT_EQ(total, 80u);
    EXPECT_EQ(ids.size(), 80u);
}

TEST(HuvolaFxBundle, FxhostRendersAFrame) {
    plain_support::temp_dir dir;
    int status = 0;
    // The about text, a 16-bit 32 by 16 frame written to f.png and three parameter settings;
    // stderr joins the output so any error shows in the failure message.
    const std::string out =
        run("'" FXHOST_PROGRAM "' '" + plugin + "' --about --depth 16 --size 32x16 --render '" + dir.file("f.png") +
                "' 'Global Contrast=30' 'Fall Off 0=Steep' 'Target Color 0=#C08040' 2>&1",
            status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Huvola v3.1.0.0"), std::string::npos) << out;
    // More than 100 bytes is taken as a written image rather than an empty or cut-off file.
    EXPECT_GT(plain_support::read_file(dir.file("f.png")).size(), 100u);
}

TEST(HuvolaFxBundle, RegistrationWrittenAtBuildTimeIsWhatGlobalSetupReports) {
    fxhost::bundle b;
    fxhost::registration r;
    std::string error;
    // The bundle is found from its root folder alone, which gives both the library path and the
    // registration path.
    ASSERT_TRUE(fxhost::find_bundle(bundle_root, b, error)) << error;
    EXPECT_EQ(b.library, plugin);
    EXPECT_EQ(b.registration, bundle_root + "/Contents/Resources/HuvolaFx.registration");
    ASSERT_TRUE(fxhost::read_registration(b.registration, r, error)) << error;
    EXPECT_EQ(r.kind, "effect");
    EXPECT_EQ(r.name, "Huvola");
    EXPECT_EQ(r.category, "Kestrova");
    EXPECT_EQ(r.entry, "EntryPointFunc");
    // The packed version must equal both PF_Version(3, 1, 0, develop, 0) and 0x188000.
    EXPECT_EQ(r.version, PF_Version(3, 1, 0, PF_Stage_DEVELOP, 0));
    EXPECT_EQ(r.version, 0x188000u);
    EXPECT_EQ(r.out_flags, 0x06008430u);
    EXPECT_EQ(r.out_flags2, 0x18008040u);
    // The entry named by the registration must be among the library's exports.
    EXPECT_TRUE(exported_symbols(plugin).count(r.entry));

    fxhost::host host;
    // The library is loaded through the entry name read from the registration, not a fixed name.
    ASSERT_TRUE(host.load_entry(b.library, r.entry, &error)) << error;
    const fxhost::command_result setup = host.global_setup();
    ASSERT_EQ(setup.err, PF_Err_NONE);
    // Global setup must report the same version and flags that the registration was written with
    // at build time.
    EXPECT_EQ(setup.out.my_version, r.version);
    EXPECT_EQ(uint32_t(setup.out.out_flags), r.out_flags);
    EXPECT_EQ(uint32_t(setup.out.out_flags2), r.out_flags2);
    EXPECT_EQ(host.global_setdown().err, PF_Err_NONE);
    EXPECT_EQ(host.accounting(), std::vector<std::string>{});
}

// Copied elsewhere, the bundle needs nothing of the build tree: the loader
// finds what the library needs in the bundle or in the system, and a frame
// rendered through the copy is the in-tree frame, byte for byte.
TEST(HuvolaFxBundle, StandsOnItsOwnWhenCopiedElsewhere) {
    plain_support::temp_dir dir;
    // The folder name holds a space, which the single quotes in the commands below keep as one
    // argument.
    const fs::path moved = fs::path(dir.path()) / "another place" / "HuvolaFx.plugin";
    fs::create_directories(moved.parent_path());
    // copy_symlinks keeps links as links, so links within the bundle still resolve inside the
    // copy.
    fs::copy(bundle_root, moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // No search path outside the bundle, and every needed library found in the copy or in the
    // system.
    EXPECT_EQ(standalone_problems(moved / "Contents" / "Linux" / "HuvolaFx.so", moved), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(moved / "Contents" / "Frameworks" / "libplatform_macos.so"));

    const std::string look =
        " --depth 16 --size 48x24 'Source Color 0=#C83C28' 'Target Color 0=#A05A1E' 'Global Contrast=20'"
        " 'Protect Skin Tones=40' --render ";
    int status = 0;
    std::string out =
        run("'" FXHOST_PROGRAM "' '" + bundle_root + "'" + look + "'" + dir.file("here.png") + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    out = run("'" FXHOST_PROGRAM "' '" + moved.string() + "'" + look + "'" + dir.file("there.png") + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    const std::string here = plain_support::read_file(dir.file("here.png"));
    EXPECT_GT(here.size(), 100u);
    EXPECT_TRUE(here == plain_support::read_file(dir.file("there.png")));
}

// A host trusts the registration before it loads the code: a bundle without
// one, or whose code reports another version or other flags, or lacks the
// entry it names, is refused with the reason.
TEST(HuvolaFxBundle, ARegistrationThatDisagreesOrIsMissingIsRefused) {
    plain_support::temp_dir dir;
    const std::string original = plain_support::read_file(bundle_root + "/Contents/Resources/HuvolaFx.registration");
    // Only the first occurrence is replaced; text without `from` comes back unchanged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string registration;  // empty: none
        std::string message;
    };
    const std::vector<Case> cases = {
        {"version", replaced("version 0x00188000", "version 0x00188001"),
         "the registration gives version 3.1.0.1 develop (0x00188001), global setup reports 3.1.0.0 develop "
         "(0x00188000)"},
        {"flags", replaced("flags 0x06008430", "flags 0x06008030"),
         "the registration gives flags 0x06008030, global setup reports 0x06008430"},
        {"flags2", replaced("flags2 0x18008040", "flags2 0x08008040"),
         "the registration gives flags2 0x08008040, global setup reports 0x18008040"},
        {"entry", replaced(" EntryPointFunc", " EntryPointFunction"), "no EntryPointFunction in "},
        {"missing", "", "is refused: no registration "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copy = fs::path(dir.path()) / c.name / "HuvolaFx.plugin";
        fs::create_directories(copy.parent_path());
        fs::copy(bundle_root, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const fs::path resource = copy / "Contents" / "Resources" / "HuvolaFx.registration";
        // An empty registration text means the file is removed, not written empty.
        if (c.registration.empty())
            fs::remove(resource);
        else
            plain_support::write_file(resource.string(), c.registration);
        int status = 0;
        const std::string out =
            run("'" FXHOST_PROGRAM "' '" + copy.string() + "' --render '" + dir.file("x.png") + "' 2>&1", status);
        // Each case must fail, name its reason, and print exactly one line.
        EXPECT_NE(status, 0) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // Said once, and nothing else went wrong on the way out.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    // No case got as far as writing the image.
    EXPECT_FALSE(fs::exists(dir.file("x.png")));
}

// A number outside a parameter's range is refused with the range; --clamp
// passes it on, and the plug-in keeps it at the range's end.
TEST(HuvolaFxBundle, ValuesOutsideTheRangeAreRefusedUnlessClampPassesThemOn) {
    plain_support::temp_dir dir;
    const std::string base = "'" FXHOST_PROGRAM "' '" + bundle_root + "' --size 24x12 --render ";
    int status = 0;
    // 500 lies outside -100 to 100 and is refused before any render.
    std::string out = run(base + "'" + dir.file("a.png") + "' 'Global Contrast=500' 2>&1", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("fxhost: Global Contrast: 500 is outside its range -100 to 100"), std::string::npos) << out;
    // A value that does not parse as a number is refused as well, and neither run writes a.png.
    out = run(base + "'" + dir.file("a.png") + "' 'Global Contrast=abc' 2>&1", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("fxhost: Global Contrast: 'abc' is not a number"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir.file("a.png")));

    // With --clamp the same 500 renders exactly like 100, the range's end, and differently from
    // the defaults.
    out = run(base + "'" + dir.file("clamped.png") + "' --clamp 'Global Contrast=500' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    out = run(base + "'" + dir.file("end.png") + "' 'Global Contrast=100' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    out = run(base + "'" + dir.file("plain.png") + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    const std::string clamped = plain_support::read_file(dir.file("clamped.png"));
    EXPECT_TRUE(clamped == plain_support::read_file(dir.file("end.png")));
    EXPECT_FALSE(clamped == plain_support::read_file(dir.file("plain.png")));
}

// After --clamp, --print-params prints the values the effect rendered with:
// given back without --clamp, every line is taken and the picture is the same.
TEST(HuvolaFxBundle, PrintedValuesReadBackWithoutClampAndRenderTheSame) {
    plain_support::temp_dir dir;
    const std::string base = "'" FXHOST_PROGRAM "' '" + bundle_root + "' --size 48x24 --depth 16 --render ";
    int status = 0;
    // --clamp lets out-of-range values through: Radius 0 at 300, contrast 500, chroma -130.5.
    const std::string printed = run(base + "'" + dir.file("first.png") +
                                        "' --print-params --clamp 'Source Color 0=#C83C28' 'Target Color 0=#A05A1E'"
                                        " 'Radius 0=300' 'Global Contrast=500' 'Global Chroma=-130.5'"
                                        " 'Global Luminance=12.25' 'Global Luminance x8=on'",
                                    status);
    ASSERT_EQ(status, 0) << printed;
    std::vector<std::string> lines;
    std::string args;
    std::istringstream in(printed);
    // Only lines with '=' are parameter lines; each is quoted again as one argument for the second
    // run.
    for (std::string line; std::getline(in, line);)
        if (line.find('=') != std::string::npos) {
            lines.push_back(line);
            args += " '" + line + "'";
        }
    // One printed line for each of the 52 parameters after the input layer.
    EXPECT_EQ(lines.size(), 52u);
    // Values past a range come back at its end (300 to 256, 500 to 100, -130.5 to -100), while
    // values inside it come back exactly as given.
    for (const char* kept : {"Radius 0=256", "Global Contrast=100", "Global Chroma=-100", "Global Luminance=12.25",
                             "Global Luminance x8=on", "Target Color 0=#A05A1E"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept << "\n" << printed;
    // The second run has no --clamp, so its success shows every printed value lies in range.
    const std::string again = run(base + "'" + dir.file("again.png") + "'" + args + " 2>&1", status);
    ASSERT_EQ(status, 0) << again;
    const std::string first = plain_support::read_file(dir.file("first.png"));
    EXPECT_GT(first.size(), 100u);
    EXPECT_TRUE(first == plain_support::read_file(dir.file("again.png")));
}

// `cmake --install` puts the bundle into <prefix>/lib/HuvolaFx.plugin, where it
// renders what the bundle of the build renders.
TEST(HuvolaFxBundle, TheInstalledBundleRenders) {
    plain_support::temp_dir dir;
    int status = 0;
    // Only the plugin component is installed, into a fresh prefix under the temporary folder.
    std::string out = run("'" HUVOLA_CMAKE_COMMAND "' --install '" HUVOLA_BUILD_DIR "' --component plugin --prefix '" +
                              dir.file("prefix") + "' 2>&1",
                          status);
    ASSERT_EQ(status, 0) << out;
    const std::string installed = dir.file("prefix/lib/HuvolaFx.plugin");
    // The installed bundle holds the library, the registration and the button image.
    EXPECT_TRUE(fs::exists(installed + "/Contents/Linux/HuvolaFx.so"));
    EXPECT_TRUE(fs::exists(installed + "/Contents/Resources/HuvolaFx.registration"));
    EXPECT_TRUE(fs::exists(installed + "/Contents/Resources/button.png"));
    const std::string look = " --depth 8 --size 40x20 'Target Color 0=#C08040' 'Global Chroma=-15' --render ";
    out = run("'" FXHOST_PROGRAM "' '" + installed + "' --about" + look + "'" + dir.file("installed.png") + "' 2>&1",
              status);
    ASSERT_EQ(status, 0) << out;
    // The about output names the registration inside the installed tree, so the installed copy is
    // the one read.
    EXPECT_NE(out.find("registration " + installed + "/Contents/Resources/HuvolaFx.registration"), std::string::npos)
        << out;
    out = run("'" FXHOST_PROGRAM "' '" + bundle_root + "'" + look + "'" + dir.file("built.png") + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    const std::string built = plain_support::read_file(dir.file("built.png"));
    EXPECT_GT(built.size(), 100u);
    // The installed and the built bundle render the same look to identical files.
    EXPECT_TRUE(built == plain_support::read_file(dir.file("installed.png")));
}

// The built plug-in bundle with the real effect, driven through the test
// host as a video host loads it. This program does not link the framework:
// everything goes through the library's exported entry.
#include "fxhost.h"

#include "plain_support.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::string plugin = HUVOLAFX_PLUGIN;

// The names of the symbols the library defines for others (its dynamic
// symbol table, defined and global or weak).
std::set<std::string> exported_symbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return names;
    auto section = [&](size_t i) {
        Elf64_Shdr sh{};
        if (eh.e_shoff + (i + 1) * sizeof(Elf64_Shdr) <= file.size())
            std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strtab = section(sh.sh_link);
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
            names.insert(file.data() + strtab.sh_offset + sym.st_name);
        }
    }
    return names;
}

std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    status = pclose(p);
    return out;
}

bool is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A look with several points and the global controls, set as a user would.
void grade(fxhost::host& host, fxhost::instance& inst) {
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
    for (int y = 0; y < w.height(); ++y) out.insert(out.end(), w.row(y), w.row(y) + size_t(w.width()) * w.pixel_size());
    return out;
}

}  // namespace

TEST(HuvolaFxBundle, LayoutAndExactlyTwoExports) {
    const std::string suffix = "/HuvolaFx.plugin/Contents/Linux/HuvolaFx.so";
    ASSERT_GT(plugin.size(), suffix.size());
    EXPECT_EQ(plugin.compare(plugin.size() - suffix.size(), suffix.size(), suffix), 0);
    const std::string bundle = plugin.substr(0, plugin.size() - std::string("/Contents/Linux/HuvolaFx.so").size());
    EXPECT_TRUE(is_dir(bundle + "/Contents/Resources"));
    EXPECT_EQ(exported_symbols(plugin), (std::set<std::string>{"EntryPointFunc", "create_ccomponent"}));
}

TEST(HuvolaFxBundle, RegistersTheEffectsParameters) {
    fxhost::host host;
    ASSERT_TRUE(host.load(plugin));
    ASSERT_EQ(host.global_setup().err, PF_Err_NONE);
    const fxhost::command_result r = host.params_setup();
    ASSERT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.num_params, 53);
    fxhost::instance& inst = host.add_instance();
    for (int p = 0; p < 6; ++p) {
        const PF_ParamDef& d = inst.params[size_t(host.param_index(inst, "Fall Off " + std::to_string(p)))];
        EXPECT_EQ(d.param_type, PF_Param_POPUP);
        EXPECT_STREQ(d.u.pd.u.namesptr, "Smooth|Steep|Strong");
        EXPECT_EQ(inst.params[size_t(host.param_index(inst, "Mask " + std::to_string(p)))].ui_flags, PF_PUI_NO_ECW_UI);
    }
    EXPECT_EQ(inst.params[size_t(host.param_index(inst, "Global Bypass"))].ui_flags, PF_PUI_NO_ECW_UI);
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
        host.set_iterate_threads(3);
        ASSERT_EQ(host.render(inst, AEGP_WorldType_8, 64, 32), PF_Err_NONE);
        out8 = pixels_of(*inst.output);
        const std::vector<unsigned char> input8 = pixels_of(*inst.input);
        EXPECT_NE(out8, input8);  // the look changes the picture
        ASSERT_EQ(host.render(inst, AEGP_WorldType_16, 64, 32), PF_Err_NONE);
        out16 = pixels_of(*inst.output);
        EXPECT_EQ(host.update_params_ui(inst), PF_Err_NONE);
        PF_Err err = PF_Err_NONE;
        fxhost::instance& copy = host.duplicate(inst, &err);
        EXPECT_EQ(err, PF_Err_NONE);
        ASSERT_EQ(host.render(copy, AEGP_WorldType_8, 64, 32), PF_Err_NONE);
        EXPECT_EQ(pixels_of(*copy.output), out8);
        ASSERT_EQ(host.save(inst), PF_Err_NONE);
        saved = inst.saved;
        values = inst.params;
        for (fxhost::instance* i : host.instances())
            if (!i->deleted) EXPECT_EQ(host.remove(*i), PF_Err_NONE);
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
        const std::string out = run("'" FXHOST_PROGRAM "' '" + plugin + "' --instances 40", status);
        EXPECT_EQ(status, 0) << out;
        std::istringstream lines(out);
        std::string word, id;
        int number;
        while (lines >> word >> number >> word >> id) {
            ids.insert(id);
            ++total;
        }
    }
    EXPECT_EQ(total, 80u);
    EXPECT_EQ(ids.size(), 80u);
}

TEST(HuvolaFxBundle, FxhostRendersAFrame) {
    plain_support::temp_dir dir;
    int status = 0;
    const std::string out =
        run("'" FXHOST_PROGRAM "' '" + plugin + "' --about --depth 16 --size 32x16 --render '" + dir.file("f.png") +
                "' 'Global Contrast=30' 'Fall Off 0=Steep' 'Target Color 0=#C08040' 2>&1",
            status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Huvola v3.1.0.0"), std::string::npos) << out;
    EXPECT_GT(plain_support::read_file(dir.file("f.png")).size(), 100u);
}

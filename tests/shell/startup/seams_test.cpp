// The seam records: the generated code is what scripts/data/seams.tsv gives, the generator refuses a row that
// breaks the table's rules (on small trees of its own), every provider linked into the tests has filled its
// slots by the end of the whole system's start, and the start-up check names a slot its provider left at the
// default (or a "not built yet" slot something filled, or a hook replaced) and stops the process.
#include <gtest/gtest.h>

#include "files/kinds/seams.h"
#include "kernel/ports/outlet.h"
#include "kernel/seams.h"
#include "plix_startup.h"
#include "seams_check.h"
#include "shell/script_helper.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Report {
    std::string record, slot, provider, why;
};

void collect(void *context, const char *record, const char *slot, const char *provider, long, const char *why)
{
    static_cast<std::vector<Report> *>(context)->push_back({record, slot, provider, why});
}

std::vector<Report> unfilled()
{
    std::vector<Report> out;
    long n = seams_unfilled(collect, &out);
    EXPECT_EQ(n, long(out.size()));
    return out;
}

// What the check says now and did not say before: other tests of this process may have left fakes in slots.
std::vector<Report> news(const std::vector<Report> &before)
{
    std::vector<Report> out;
    for (const Report &r : unfilled()) {
        bool seen = false;
        for (const Report &b : before)
            seen = seen || (b.record == r.record && b.slot == r.slot);
        if (!seen)
            out.push_back(r);
    }
    return out;
}

} // namespace

namespace {

ScriptRun generate(const std::string &args)
{
    return run_script("gen_seams.py", args);
}

} // namespace

TEST(SeamTable, GeneratedCodeMatchesTheTable)
{
    const ScriptRun r = generate("--check");
    ASSERT_NE(r.status, 127) << "python3 runs the generator: " << r.out;
    EXPECT_EQ(r.status, 0) << "run python3 scripts/gen_seams.py: " << r.out;
}

// A tree of layers, low -> mid -> top -> the group ui (ui/a -> ui/b), whose subsystem "drawing" lives in top:
// each case is one table body after a record of mid, and whether the generator takes it or names what it
// refuses.
TEST(SeamTable, TheGeneratorRefusesRowsThatBreakTheRules)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("plix-seams-" + std::to_string(::getpid()));
    const std::string record = "record\tmid_seams\tg_mid_seams\tsrc/mid/m.h\n";
    struct Case {
        const char *what;
        std::string rows;   // after mid's record row (more records may follow)
        const char *refused; // in the output; null: taken
    };
    const std::vector<Case> cases = {
        {"an upward slot, a waiting one and a hook", "slot\tup\tvoid\tvoid\ttop\t-\tfilled by top\n"
                                                    "slot\tlater\tlong\tvoid\tnot built yet: drawing\t= 0\tnot yet\n"
                                                    "hook\town\tlong\tlong n\t= n + 1\tits own code\n",
         nullptr},
        {"a provider of the caller's own layer", "slot\tsame\tvoid\tvoid\tmid\t-\t\n",
         "the provider mid is not above the caller's layer mid: call the function directly"},
        {"a provider below the caller", "slot\tdown\tvoid\tvoid\tlow\t-\t\n",
         "the provider low is not above the caller's layer mid"},
        {"a provider that is no layer", "slot\tnowhere\tvoid\tvoid\tstray\t-\t\n", "the provider 'stray' is no layer"},
        {"a group of sub-layers above the caller, and a sub-layer above another",
         "slot\tup\tvoid\tvoid\tui\t-\t\n"
         "record\ta_seams\tg_a_seams\tsrc/ui/a/a.h\nslot\tup\tvoid\tvoid\tui/b\t-\t\n",
         nullptr},
        {"a group of sub-layers one of which is the caller's",
         "slot\tup\tvoid\tvoid\ttop\t-\t\nrecord\ta_seams\tg_a_seams\tsrc/ui/a/a.h\nslot\tup\tvoid\tvoid\tui\t-\t\n",
         "the provider ui is not above the caller's layer ui/a"},
        {"a subsystem by bare number", "slot\tlater\tvoid\tvoid\tnot built yet: 9\t-\t\n",
         "names a subsystem of the legend by name, not '9'"},
        {"a waiting slot whose function is built", "slot\tdraw_line\tvoid\tvoid\tnot built yet: drawing\t-\t\n",
         "draw_line is built (src/top/draw.cpp)"},
        {"a waiting slot whose note names a built function",
         "slot\tline\tvoid\tvoid\tnot built yet: drawing\t-\tdraw_line: draws a line\n",
         "draw_line is built (src/top/draw.cpp)"},
        {"a hook with a provider", "hook\town\tvoid\tvoid\ttop\t{ }\tnote\n", "a hook row is: hook, name"},
        {"a hook without code of its own", "hook\town\tvoid\tvoid\t-\tnote\n", "a hook's default is the module's own code"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(root);
        write_file(root / "cmake/PlixLayers.cmake", "set(PLIX_LAYER_NAMES low mid\n    top ui/a ui/b)\n");
        write_file(root / "src/mid/m.h", "/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is "
                                         "ever null. */\ntypedef struct mid_seams {\n    int x;\n} mid_seams;\n");
        write_file(root / "src/ui/a/a.h", "/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is "
                                          "ever null. */\ntypedef struct a_seams {\n    int x;\n} a_seams;\n");
        write_file(root / "src/top/draw.cpp", "void draw_line(int x)\n{\n    (void)x;\n}\n");
        write_file(root / "scripts/data/seams.tsv", "# a test table\nsubsystem\t9\tdrawing\ttop\n\n" + record + k.rows);
        const ScriptRun r = generate("--root '" + root.string() + "'");
        ASSERT_NE(r.status, 127) << "python3 runs the generator: " << r.out;
        if (k.refused) {
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.out.find(k.refused), std::string::npos) << r.out;
            EXPECT_FALSE(fs::exists(root / "src/mid/seams_gen.cpp")) << "a refused table writes nothing";
        } else {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_TRUE(fs::exists(root / "src/mid/seams_gen.cpp")) << r.out;
        }
    }
    fs::remove_all(root);
}

TEST(SeamTable, EveryLinkedProviderHasFilledItsSlots)
{
    for (const Report &r : unfilled())
        ADD_FAILURE() << r.record << "." << r.slot << " " << r.why << " (" << r.provider << ")";
}

// A provider that forgets one fill: the check names the record, the slot and the provider, and nothing else.
TEST(SeamTable, CheckNamesASlotLeftAtItsDefault)
{
    struct Case {
        const char *record, *slot, *provider;
        void (*forget)();
        void (*restore)();
    };
    static ports_seams ports;
    static kernel_fileseams files;
    static kernel_consoleseams console;
    const Case cases[] = {
        {"ports_seams", "jpatcher_get_toppatcher", "patcher",
         [] {
             ports = g_ports_seams;
             g_ports_seams.jpatcher_get_toppatcher = g_ports_seams_defaults.jpatcher_get_toppatcher;
         },
         [] { g_ports_seams = ports; }},
        {"kernel_fileseams", "opensysfile", "files",
         [] {
             files = g_kernel_fileseams;
             g_kernel_fileseams.opensysfile = g_kernel_fileseams_defaults.opensysfile;
         },
         [] { g_kernel_fileseams = files; }},
        {"kernel_consoleseams", "dictionary_stringify", "console",
         [] {
             console = g_kernel_consoleseams;
             g_kernel_consoleseams.dictionary_stringify = g_kernel_consoleseams_defaults.dictionary_stringify;
         },
         [] { g_kernel_consoleseams = console; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.slot);
        std::vector<Report> before = unfilled();
        c.forget();
        std::vector<Report> got = news(before);
        c.restore();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].record, c.record);
        EXPECT_EQ(got[0].slot, c.slot);
        EXPECT_EQ(got[0].provider, c.provider);
        EXPECT_EQ(got[0].why, "left at its default by its provider");
    }
}

// Something fills a slot the table says waits for a subsystem not built: the table no longer tells the truth.
TEST(SeamTable, CheckNamesAFilledSlotMarkedNotBuilt)
{
    ports_seams saved = g_ports_seams;
    std::vector<Report> before = unfilled();
    g_ports_seams.msg_stack_current = []() -> void * { return nullptr; };
    std::vector<Report> got = news(before);
    g_ports_seams = saved;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].slot, "msg_stack_current");
    EXPECT_EQ(got[0].why, "filled though marked");
    EXPECT_EQ(got[0].provider, "not built yet: console");
}

// A test's stand-in left in a hook: the check names it (the start-up does not stop for it).
TEST(SeamTable, CheckNamesAHookThatDoesNotHoldItsOwnCode)
{
    kinds_graphicsseams saved = g_kinds_graphicsseams;
    std::vector<Report> before = unfilled();
    g_kinds_graphicsseams.surface_reference = [](t_jsurface *s) { return s; };
    std::vector<Report> got = news(before);
    g_kinds_graphicsseams = saved;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].record, "kinds_graphicsseams");
    EXPECT_EQ(got[0].slot, "surface_reference");
    EXPECT_EQ(got[0].provider, "hook");
    EXPECT_EQ(got[0].why, "replaced though only tests replace it");
}

TEST(SeamTableDeathTest, StartUpCheckStopsNamingTheSlot)
{
    EXPECT_DEATH(
        {
            g_ports_seams.jpatcher_outletsdisabled = g_ports_seams_defaults.jpatcher_outletsdisabled;
            plix_check_seams();
        },
        "plix: seam ports_seams.jpatcher_outletsdisabled left at its default by its provider \\(patcher\\)");
}

// A slot never holds null: a record starts holding its defaults before any code has run.
TEST(SeamTable, DefaultsAnswerNothing)
{
    EXPECT_EQ(g_ports_seams_defaults.jpatcher_get_toppatcher(reinterpret_cast<object *>(&g_ports_seams)),
              reinterpret_cast<object *>(&g_ports_seams));
    EXPECT_EQ(g_ports_seams_defaults.jpatcher_outletsdisabled(nullptr), nullptr);
    EXPECT_EQ(g_kernel_fileseams_defaults.deletefile("x", 1), -1);
}

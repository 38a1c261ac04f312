// The interface's table (scripts/data/plugin_interface.tsv) and what is generated from it: its counts, the
// marks of the names no layer defines yet against the built layers, the application's dynamic symbol table,
// the retired entry points and the debugger hook.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/machoglue.h"
#include "api/retired.h"
#include "postcapture.h"
#include "repo_scripts.h"

namespace {

// Checks the plug-in interface from three sides: the TSV table, the arrays g_machoglue_families
// and g_machoglue_entries compiled into the test, and the finished application as readelf and nm
// show it. read_table parses the TSV, table() keeps one parsed copy for the tests, and
// dynamic_symbols does the like for an executable; the tests then compare names, counts and marks
// between them. Others call the retired functions and compare the text they post, or run a small
// host program under gdb to watch the debugger hook. The suite needs those tools and a built tree.
struct Table {
    std::vector<std::string> handed, exported_extra, own;
    std::map<std::string, std::string> marks;
};

// Sorts the rows by their first column; kinds not named here, such as family, are passed over. For
// example, the row "export, asyncfile_init, -" puts the name into exported_extra and also sets its
// mark to "-". A file that cannot be opened gives an empty Table, which the counts of 41 and 332
// then catch.
Table read_table(const std::string &path)
{
    Table t;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        // getline gives no empty last piece, so a row that ends in a tab has one column fewer than
        // its tabs suggest, and the test for exactly three columns below sees two.
        while (std::getline(ss, col, '\t'))
            cols.push_back(col);
        if (cols.empty() || cols[0].empty() || cols[0][0] == '#')
            continue;
        if (cols[0] == "handed")
            t.handed.push_back(cols[1]);
        else if (cols[0] == "export")
            t.exported_extra.push_back(cols[1]);
        else if (cols[0] == "own")
            t.own.push_back(cols[1]);
        // Marks are keyed by name alone, so a name with several rows keeps the mark of the last
        // one.
        if ((cols[0] == "entry" || cols[0] == "export") && cols.size() == 3)
            t.marks[cols[1]] = cols[2];
    }
    return t;
}

// The file is parsed on the first call only; the tests share that one constant copy.
const Table &table()
{
    static const Table t = read_table(repo_file("scripts/data/plugin_interface.tsv"));
    return t;
}

// The defined names of the application's dynamic symbol table, as readelf shows them, with their types.
std::map<std::string, std::string> dynamic_symbols(const std::string &exe)
{
    std::map<std::string, std::string> out;
    const ScriptRun r = run_command("readelf --dyn-syms -W '" + exe + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    std::stringstream ss(r.out);
    std::string line;
    while (std::getline(ss, line)) {
        std::stringstream cols(line);
        std::vector<std::string> c;
        std::string w;
        while (cols >> w)
            c.push_back(w);
        // A symbol row of readelf has eight columns: number, value, size, type, binding,
        // visibility, section index and name. Undefined symbols carry UND as index, and the
        // heading line, which also has eight words, carries Ndx; both are dropped. A version
        // suffix is cut, so "name@@V1" becomes "name"; without an '@' find returns npos and the
        // whole name stays.
        if (c.size() >= 8 && c[6] != "UND" && c[6] != "Ndx")
            out[c[7].substr(0, c[7].find('@'))] = c[3];
    }
    return out;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The second test
// is nested because a compiler without __has_feature could not parse it in the same condition as
// defined().
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

} // namespace

TEST(InterfaceTable, TheGeneratedCodeMatchesTheTable)
{
    // The tests below read both the compiled arrays and the TSV, and can take them for one thing
    // only while the generated code is up to date.
    EXPECT_TRUE(generated_code_matches("gen_api.py"));
}

TEST(InterfaceTable, FamiliesEntriesAndNamesHaveTheInterfacesCounts)
{
    const long counts[MACHOGLUE_FAMILIES] = {77, 57, 57, 50, 28, 6,  61, 33, 46, 49, 37, 81, 87, 42, 10,  2,
                                             24, 21, 101, 91, 188, 146, 61, 171, 130, 104, 63, 74, 3, 2, 33, 4};
    long first = 0;
    for (long i = 0; i < MACHOGLUE_FAMILIES; i++) {
        // The families must lie end to end in the entry array: each starts where the counts before
        // it add up to. Family 1 has 77 entries, so family 2 starts at index 77, and family 3 at
        // 77 + 57 = 134.
        EXPECT_EQ(g_machoglue_families[i].first, first) << i + 1;
        EXPECT_EQ(g_machoglue_families[i].count, counts[i]) << g_machoglue_families[i].step;
        for (long e = first; e < first + counts[i]; e++)
            ASSERT_EQ(g_machoglue_entries[e].family, i + 1) << g_machoglue_entries[e].name;
        first += counts[i];
    }
    EXPECT_EQ(first, 1939);
    EXPECT_STREQ(g_machoglue_families[0].step, "machoglue_link1_basic");
    EXPECT_STREQ(g_machoglue_families[31].step, "machoglue_link32_eventcontext");
    std::map<std::string, std::vector<long>> at;
    for (long e = 0; e < MACHOGLUE_ENTRIES; e++)
        at[g_machoglue_entries[e].name].push_back(e);
    EXPECT_EQ(at.size(), 1934u);
    // The five doubled names at their places (family-relative, counted from 1).
    struct Doubled {
        const char *name;
        long family, a, b;
    };
    const Doubled doubled[] = {{"outlet_int", 1, 1, 52}, {"outlet_anything", 1, 2, 55}, {"force_install", 1, 17, 18},
                               {"atom_getfloat", 13, 6, 7}, {"hashtab_store_safe", 13, 55, 69}};
    long twice = 0;
    for (const auto &kv : at)
        twice += kv.second.size() == 2;
    // 1939 entries under 1934 names leave 5 to spare, and five names standing twice use them all
    // up, so no name can stand three times.
    EXPECT_EQ(twice, 5);
    for (const Doubled &d : doubled) {
        // Turns a place counted from 1 within a family into an index of the whole array. The
        // twelve families before family 13 hold 582 entries, so base is 581 and atom_getfloat must
        // stand at 587 and 588.
        const long base = g_machoglue_families[d.family - 1].first - 1;
        EXPECT_EQ(at[d.name], (std::vector<long>{base + d.a, base + d.b})) << d.name;
    }
    const Table &t = table();
    EXPECT_EQ(t.handed.size(), 41u);
    EXPECT_EQ(t.exported_extra.size(), 332u);
    std::set<std::string> exported;
    for (const auto &kv : at)
        exported.insert(kv.first);
    for (const std::string &h : t.handed)
        EXPECT_EQ(exported.erase(h), 1u) << h << " is no family name";
    for (const std::string &x : t.exported_extra)
        EXPECT_TRUE(exported.insert(x).second) << x << " stands in a family";
    // From the 1934 family names the 41 handed-only ones are taken away and the 332 extra exports
    // added: 1934 - 41 + 332 = 2225. Since erase must return 1 and insert must report a new name,
    // a name listed twice in either list fails as well.
    EXPECT_EQ(exported.size(), 2225u);
}

TEST(InterfaceTable, TheMarksAgreeWithTheBuiltLayers)
{
    const ScriptRun r = run_script("gen_api.py", std::string("--verify '") + PLIX_TEST_BUILD_TREE + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    // Every entry without an address is one marked as waiting; every marked one has none.
    for (const machoglue_entry &e : g_machoglue_entries) {
        const std::string &mark = table().marks.at(e.name);
        // A mark of "above" also needs a waits text, since only "-" goes with a null one. The
        // address has to be null just for the marks that begin with "not built yet: "; for "above"
        // nothing is asked of it here.
        EXPECT_EQ(e.waits == nullptr, mark == "-") << e.name;
        if (mark.rfind("not built yet: ", 0) == 0) {
            EXPECT_EQ(e.fn, nullptr) << e.name;
        }
    }
}

TEST(InterfaceTable, TheGeneratorRefusesATableThatBreaksItsRules)
{
    const std::string table_text = [] {
        std::ifstream in(repo_file("scripts/data/plugin_interface.tsv"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    struct Case {
        const char *from, *to, *refusal;
    };
    // Each case makes one edit to a copy of the real table and names part of the message expected
    // back. Swapping asyncfile_init for gensym keeps the number of export rows the same, so the
    // refusal is about gensym being a family name and not about a count.
    const Case cases[] = {
        {"family\t6\twindows\t6\t6", "family\t6\twindows\t7\t6", "family 6 (windows): 6 entries, not the 7"},
        {"entry\tdialog_setkey\tabove\n", "", "family 6 (windows): 5 entries"},
        {"handed\tatom_equal\n", "", "handed-only names must be 41"},
        {"export\tasyncfile_init\t-", "export\tgensym\t-", "in no family"},
        {"entry\tdialog_setkey\tabove", "entry\tdialog_setkey\tnot built yet: nowhere", "neither -, above nor"},
        // A name marked waiting that a layer defines, and one marked as defined that none does.
        {"entry\tdialog_setkey\tabove", "entry\tdialog_setkey\tnot built yet: windows", "ui_windows defines it"},
        {"entry\tobject_refpage_get_class_info\tnot built yet: windows", "entry\tobject_refpage_get_class_info\t-",
         "object_refpage_get_class_info is marked - but is defined nowhere"},
    };
    for (const Case &c : cases) {
        const size_t at = table_text.find(c.from);
        // Only the first match is edited. When the table changes and a row quoted above is gone,
        // the test stops here instead of running the generator on an unedited copy.
        ASSERT_NE(at, std::string::npos) << c.from;
        std::string text = table_text;
        text.replace(at, std::strlen(c.from), c.to);
        // A name of this process's own: two trees' suites may run this test at once.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("plix-gen-api-case-" + std::to_string(getpid()) + ".tsv");
        // The stream is a temporary, destroyed at the end of the statement, so the text is flushed
        // and the file closed before the script opens it.
        std::ofstream(file) << text;
        const ScriptRun r = run_script("gen_api.py", "--table '" + file.string() + "' --verify '" +
                                                         PLIX_TEST_BUILD_TREE + "'");
        // Both the failing status and the message are required, so a generator that stops for some
        // other reason does not pass as a refusal.
        EXPECT_NE(r.status, 0) << c.refusal;
        EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
        std::filesystem::remove(file);
    }
}

TEST(InterfaceExports, TheApplicationExportsTheListAndNotTheHandedOnlyNames)
{
    const std::map<std::string, std::string> dyn = dynamic_symbols(PLIX_APP_PATH);
    // Without this floor an empty symbol list would satisfy the checks below that expect a name to
    // be absent.
    ASSERT_GT(dyn.size(), 2000u);
    const Table &t = table();
    const std::set<std::string> handed(t.handed.begin(), t.handed.end());
    std::set<std::string> listed;
    long checked = 0;
    for (const auto &kv : t.marks) {
        if (handed.count(kv.first))
            continue;
        // Waiting names are listed too, before the branch, so that one exported too early is
        // reported once here and not again by the sweep over the remaining functions.
        listed.insert(kv.first);
        if (kv.second.rfind("not built yet", 0) == 0) {
            EXPECT_EQ(dyn.count(kv.first), 0u) << kv.first << " is marked waiting";
            continue;
        }
        EXPECT_EQ(dyn.count(kv.first), 1u) << kv.first << " is not exported";
        EXPECT_EQ(dyn.count(kv.first) ? dyn.at(kv.first) : "", "FUNC") << kv.first;
        checked++;
    }
    // The table has 2225 names to export, so at most 224 of them may still be marked waiting
    // before this fails.
    EXPECT_GT(checked, 2000);
    // The 41 stay out of the table itself (a look-up by name in the process would find the stub's entries).
    for (const std::string &h : t.handed)
        EXPECT_EQ(dyn.count(h), 0u) << h << " is handed only, yet exported";
    // No other C function is exported, beyond the system's own bundles' few, what the C library also defines
    // (the linker exports an executable's definition of such a name so that it stays the one used) and the
    // toolchain's reserved names. A sanitized build links the sanitizer's run-time library into the
    // executable, which exports its interceptors of hundreds of library functions: there only the checks
    // above apply.
    for (const std::string &o : t.own)
        listed.insert(o);
    // RTLD_NOLOAD only hands back a library the process already has. Were it null, each unlisted
    // function would fail the check below.
    void *libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    for (const auto &kv : kSanitized ? std::map<std::string, std::string>() : dyn) {
        // An underscore followed by a capital also covers mangled C++ names, which start with _Z,
        // so the sweep looks at C functions only.
        const bool reserved = kv.first.size() > 1 && kv.first[0] == '_' &&
                              (kv.first[1] == '_' || std::isupper((unsigned char)kv.first[1]));
        if (kv.second != "FUNC" || reserved || listed.count(kv.first))
            continue;
        EXPECT_NE(libc ? dlsym(libc, kv.first.c_str()) : nullptr, nullptr) << kv.first << " is exported";
    }
    // The debugger hook keeps its names in the symbol table without being exported.
    EXPECT_EQ(dyn.count("__jit_debug_descriptor"), 0u);
    EXPECT_EQ(dyn.count("__jit_debug_register_code"), 0u);
    EXPECT_EQ(dyn.count("jitdebugcallback"), 1u);
    // nm reads the full symbol table, not the dynamic one, so it still shows names that are not
    // exported. The letter T marks a global function in the code section.
    const ScriptRun nm = run_command(std::string("nm '") + PLIX_APP_PATH + "'");
    EXPECT_NE(nm.out.find(" __jit_debug_descriptor\n"), std::string::npos);
    EXPECT_NE(nm.out.find(" T __jit_debug_register_code\n"), std::string::npos);
}

TEST(RetiredEntries, EachReportingOnePostsItsBugLineOncePerCallAndReturnsItsValue)
{
    struct Case {
        const char *name;
        long (*call)();
        long result;
    };
    // The lambdas capture nothing and return exactly long, as conversion to the call pointer
    // demands; the void qti_extra_free therefore returns a 0 of its own. Most results are -1, but
    // the two flags calls and qti_extra_new give 0.
    const Case cases[] = {
        {"qtimage_open", [] { void *img = nullptr; return qtimage_open("x.png", 0, &img, nullptr); }, -1},
        {"qtimage_getrect", [] { return qtimage_getrect("x.png", 0, nullptr, nullptr); }, -1},
        {"qti_extra_new", [] { return qti_extra_new() ? 1L : 0L; }, 0},
        {"qti_extra_free", [] { qti_extra_free(nullptr); return 0L; }, 0},
        {"qti_extra_matrix_get", [] { return qti_extra_matrix_get(nullptr, nullptr); }, -1},
        {"qti_extra_matrix_set", [] { return qti_extra_matrix_set(nullptr, nullptr); }, -1},
        {"qti_extra_pixelformat_get", [] { return qti_extra_pixelformat_get(nullptr, nullptr); }, -1},
        {"qti_extra_pixelformat_set", [] { return qti_extra_pixelformat_set(nullptr, 3); }, -1},
        {"qti_extra_rect_get", [] { return qti_extra_rect_get(nullptr, nullptr); }, -1},
        {"qti_extra_rect_set", [] { return qti_extra_rect_set(nullptr, nullptr); }, -1},
        {"qti_extra_scalemode_get", [] { return qti_extra_scalemode_get(nullptr, nullptr); }, -1},
        {"qti_extra_scalemode_set", [] { return qti_extra_scalemode_set(nullptr, 2); }, -1},
        {"qti_extra_time_get", [] { return qti_extra_time_get(nullptr, nullptr); }, -1},
        {"qti_extra_time_set", [] { return qti_extra_time_set(nullptr, 1.5); }, -1},
        {"qti_extra_flags_get", [] { return qti_extra_flags_get(nullptr, nullptr); }, 0},
        {"qti_extra_flags_set", [] { return qti_extra_flags_set(nullptr, 7); }, 0},
        {"handle2tempfile", [] { char name[64] = ""; short path = 0; return handle2tempfile(nullptr, name, &path); }, -1},
    };
    for (const Case &c : cases) {
        // A new capture for each case keeps its text to that case's two calls, and comparing the
        // whole text shows that nothing else was posted.
        PostCapture cap;
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(c.call(), c.result) << c.name;
        const std::string line = std::string("bug: ") + c.name + ": unsupported in this version\n";
        EXPECT_EQ(cap.text(), line + line) << c.name;
    }
}

TEST(RetiredEntries, TheSilentOnesPostNothing)
{
    PostCapture cap;
    EXPECT_EQ(rescopy(0x54455854, 128), -1);
    // The address of a plain int stands in for an object; its value, still 5 afterwards, shows
    // that neither call wrote to it.
    int x = 5;
    notify_free(&x);
    inspector_open(&x, nullptr, 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(cap.text(), "");
}

TEST(DebuggerHook, TheDescriptorStartsAtVersionOneAndNoAction)
{
    // This process never called jitdebugcallback.
    EXPECT_EQ(__jit_debug_descriptor.version, 1u);
    EXPECT_EQ(__jit_debug_descriptor.action_flag, (uint32_t)JIT_NOACTION);
    EXPECT_EQ(__jit_debug_descriptor.relevant_entry, nullptr);
    EXPECT_EQ(__jit_debug_descriptor.first_entry, nullptr);
}

TEST(DebuggerHook, GdbStopsAtTheHookAfterTheCallbackAndReadsTheDescriptor)
{
    // A sanitized build's leak check cannot run under a debugger: the program ends without it.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 gdb -nx --batch -ex 'break __jit_debug_register_code' -ex run") +
                            // Line tables only: the fields are read by their offsets in the published layout.
                            " -ex 'print ((unsigned int *)&__jit_debug_descriptor)[0]'" +
                            " -ex 'print ((unsigned int *)&__jit_debug_descriptor)[1]'" +
                            " -ex 'print ((void **)&__jit_debug_descriptor)[1] == ((void **)&__jit_debug_descriptor)[2]'" +
                            " -ex 'print ((void **)&__jit_debug_descriptor)[1] != 0'" +
                            " -ex 'info breakpoints' -ex continue '" + PLIX_TEST_JITHOST + "'";
    // gdb numbers the printed values $1 to $4 in the order of the print commands, so a print added
    // between them shifts the expectations below. The two 32-bit fields fill the first eight bytes
    // on a 64-bit machine, which makes relevant_entry pointer 1 and first_entry pointer 2.
    const ScriptRun r = run_command(cmd);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Breakpoint 1, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("__jit_debug_register_code"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$1 = 1\n"), std::string::npos) << r.out;
    // An action of 1 is a registration in gdb's JIT interface. The next two values say that the
    // entry just registered is also the head of the list, and that it is not null.
    EXPECT_NE(r.out.find("$2 = 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$3 = true\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$4 = true\n"), std::string::npos) << r.out;
    // The debugger's own reader took the registration: it read the entry (whose object is empty here).
    EXPECT_NE(r.out.find("JITed symbol file is not an object file"), std::string::npos) << r.out;
    // The breakpoint list is printed before the program continues, so this counts the hits up to
    // the first stop; the line after shows that the program then ran to its end with status 0.
    EXPECT_NE(r.out.find("breakpoint already hit 1 time"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("exited normally"), std::string::npos) << r.out;
}

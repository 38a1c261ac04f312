// File-usage messages, checked the way a builder reads them: the buffer is evaluated with "#CX" bound to a
// recorder that writes each message it receives as one line. And the legacy recent lists, which stay empty.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "postcapture.h"

#include <string>

namespace {

// The object header comes first, so a recorder pointer and a pointer to its header are the same
// address. heard binds the header to "#CX", and recorder_anything gets that address back as its
// recorder.
struct recorder {
    object ob;
    // Borrowed from the local string in heard. A pointer is kept because object_alloc hands out
    // raw memory, where a std::string member would never be constructed.
    std::string *lines;
};

// Made by the first call of heard and reused afterwards, so the class is registered once per
// process.
plixclass *s_recorder;

/* One line per message: the selector, then each atom with its type ("l", "f" or "s") before it. */
void recorder_anything(recorder *x, symbol *s, long ac, atom *av)
{
    // A_GIMME passes the selector along with the atoms, so the line can start with the message's
    // own name.
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++) {
        line += ' ';
        if (av[i].a_type == A_LONG)
            line += "l:" + std::to_string(av[i].a_w.w_long);
        else if (av[i].a_type == A_SYM)
            line += "s:" + std::string(av[i].a_w.w_sym->s_name);
        else
            line += "?:" + std::string(atom_string(av + i));
    }
    *x->lines += line + "\n";
}

/* What the builder would hear from the buffer. */
std::string heard(t_binbuf *b)
{
    if (!s_recorder) {
        s_recorder = class_new("usage_test_recorder", nullptr, nullptr, sizeof(recorder), nullptr, 0);
        // Bound to "anything", one method receives whatever selector the buffer sends, so a new
        // message needs no change here.
        class_addmethod(s_recorder, PLIX_METHOD(recorder_anything), "anything", A_GIMME, 0);
        class_register(gensym("nobox"), s_recorder);
    }
    std::string lines;
    auto *r = static_cast<recorder *>(object_alloc(s_recorder));
    r->lines = &lines;
    // The symbol is global to the process, so its earlier binding is kept and put back before the
    // recorder is freed. Otherwise "#CX" would point at freed memory.
    object *saved = gensym("#CX")->s_thing;
    gensym("#CX")->s_thing = &r->ob;
    // Evaluating, rather than reading the atoms, also tests the quoting: "Computer:/tmp/a;b" must
    // arrive as one symbol, not split at the semicolon, and "$1 data" must not be substituted
    // although no arguments are given.
    binbuf_eval(b, 0, nullptr, nullptr);
    gensym("#CX")->s_thing = saved;
    object_free(r);
    return lines;
}

struct DefaultFolder {
    // Member initialisers run before the constructor body, so this reads the old default before
    // path_setdefault replaces it.
    short saved = path_getdefault();
    explicit DefaultFolder(short path) { path_setdefault(path, 0); }
    ~DefaultFolder() { path_setdefault(saved, 0); }
};

TEST(FileUsage, EachCallAppendsOneMessageAsWorded)
{
    TempFolder tmp;
    tmp.write("found.txt", "x");
    tmp.write("#1.txt", "x");
    // Declared after tmp and so destroyed before it: the old default folder is back before the
    // temporary one goes away.
    DefaultFolder on(tmp.path());
    const std::string p = std::to_string(tmp.path());

    // With folder 0 the name is looked up: found.txt reports the default folder's id, missing.txt
    // reports 0. With a folder given, the file need not exist: a/b/c.txt becomes c.txt with that
    // same id.
    struct Case {
        // A plain function pointer, so the lambdas cannot capture. The folder id therefore comes
        // in as the second argument.
        void (*call)(t_binbuf *, short);
        std::string line;
    } cases[] = {
        {[](t_binbuf *b, short) { fileusage_addfile(b, 3, "found.txt", 0); }, "addfile l:3 s:found.txt l:" + p},
        {[](t_binbuf *b, short) { fileusage_addfile(b, 1, "missing.txt", 0); }, "addfile l:1 s:missing.txt l:0"},
        {[](t_binbuf *b, short path) { fileusage_addfile(b, 0, "a/b/c.txt", path); }, "addfile l:0 s:c.txt l:" + p},
        {[](t_binbuf *b, short) { fileusage_addfile(b, 0, "#1.txt", 0); }, "addfile l:0 s:#1.txt l:" + p},
        // A name longer than any full name still reports the folder it was given with its last component.
        {[](t_binbuf *b, short path) { fileusage_addfile(b, 0, (std::string(3000, 'd') + "/c.txt").c_str(), path); },
         "addfile l:0 s:c.txt l:" + p},
        {[](t_binbuf *b, short) { fileusage_addfiletype(b, 2, "found.txt", 0, PLIX_FOURCC('T', 'E', 'X', 'T')); },
         "addfiletype l:2 s:found.txt l:" + p + " s:TEXT"},
        {[](t_binbuf *b, short path) { fileusage_addfiletype(b, 0, "x.js", path, PLIX_FOURCC('j', 's', ' ', ' ')); },
         "addfiletype l:0 s:x.js l:" + p + " s:js"},
        {[](t_binbuf *b, short) { fileusage_addfilename(b, 4, "some name.wav"); }, "addfilename l:4 s:some name.wav"},
        {[](t_binbuf *b, short) { fileusage_addpathname(b, 0, "Computer:/tmp/a;b"); },
         "addpathname l:0 s:Computer:/tmp/a;b"},
        {[](t_binbuf *b, short path) { fileusage_addfolder(b, path, 1); }, "addfolder l:" + p + " l:1"},
        {[](t_binbuf *b, short) { fileusage_copyfolder(b, "media", 0); }, "copyfolder s:media l:0"},
        {[](t_binbuf *b, short) { fileusage_makefolder(b, "$1 data"); }, "makefolder s:$1 data"},
    };
    for (const Case &c : cases) {
        // A fresh buffer for each row, so the comparison also shows that the call appended exactly
        // one message.
        t_binbuf *b = binbuf_new();
        c.call(b, tmp.path());
        EXPECT_EQ(heard(b), c.line + "\n");
        object_free(b);
    }
    fileusage_addfile(nullptr, 0, "found.txt", 0);   // no handle: nothing happens
}

short known_package(const char *name)
{
    // The value 5 only has to be nonzero; 0 means the package was not found.
    return std::string(name) == "known" ? 5 : 0;
}

TEST(FileUsage, PackagesAreAddedOnlyWhenTheyCanBeLocated)
{
    files_usageseams saved = g_files_usageseams;
    g_files_usageseams.packages_getpackagepath = known_package;
    atom subs[2];
    atom_setsym(subs, gensym("a"));
    atom_setsym(subs + 1, gensym("b"));
    // Both successful calls and the failing one use this list, and the test frees it itself at the
    // end.
    t_atomarray *list = atomarray_new(2, subs);

    t_binbuf *b = binbuf_new();
    fileusage_addpackage(b, "known", list);
    fileusage_addpackage(b, "known", nullptr);
    // The sub-names are joined to the package name with underscores, so known with a and b gives
    // known_a_b. A null list gives an empty symbol, keeping the argument count at two.
    EXPECT_EQ(heard(b), "addpackage s:known s:known_a_b\naddpackage s:known s:\n");
    object_free(b);

    b = binbuf_new();
    {
        PostCapture cap;
        fileusage_addpackage(b, "elsewhere", list);
        EXPECT_EQ(cap.text(), "error: unable to locate package 'elsewhere', could not add to standalone\n");
    }
    // A package that cannot be located must leave no atoms behind, not even a partial message.
    EXPECT_EQ(binbuf_countatoms(b), 0);
    object_free(b);
    object_free(list);
    g_files_usageseams = saved;
}

/* ---- Legacy recent lists */

long s_cleared;
void count_clear(object *, object *) { s_cleared++; }

struct opened {
    std::string how;
} s_opened;
void open_lesson(const char *name, short, long show) { s_opened.how = "lesson " + std::string(name) + " " + std::to_string(show); }
void load_project(const char *name, short) { s_opened.how = "project " + std::string(name); }
void unpack_project(const char *name, short) { s_opened.how = "unpack " + std::string(name); }
void open_collective(const char *name, short, long show) { s_opened.how = "collective " + std::string(name) + " " + std::to_string(show); }
object *load_file(const char *name, short) { s_opened.how = "load " + std::string(name); return nullptr; }

TEST(RecentLists, StayEmptyWhateverIsOpened)
{
    files_usageseams saved = g_files_usageseams;
    g_files_usageseams.menu_clearenums = count_clear;
    // The counter outlives the test, so a repeated run would otherwise start from 2.
    s_cleared = 0;
    EXPECT_EQ(recent_add("a.plx", -3, PLIX_FOURCC('J', 'S', 'O', 'N'), 0), 0);
    atom args[2];
    atom_setsym(args, gensym("JSON"));
    atom_setsym(args + 1, gensym("/tmp/a.plx"));
    recent_recentfile(nullptr, gensym("recentfile"), 2, args);
    recent_open();
    recent_enumerate(nullptr, nullptr);
    recent_project_enumerate(nullptr, nullptr);
    // One clear for each of the two enumerate calls.
    EXPECT_EQ(s_cleared, 2);
    EXPECT_EQ(recent_initializing(), 0);

    // Neither start value is a valid answer, so the 0 and null below prove that recent_getlist
    // wrote both outputs.
    long n = -1;
    atom *av = reinterpret_cast<atom *>(1);
    recent_getlist(&n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
    recent_project_getlist(&n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(recent_fromcmd(1), nullptr);
    EXPECT_EQ(recent_fromname(gensym("/tmp/a.plx")), nullptr);
    EXPECT_EQ(recent_project_fromcmd(1), nullptr);
    EXPECT_EQ(recent_project_fromname(gensym("/tmp/a.plx")), nullptr);
    recent_save();
    g_files_usageseams = saved;
}

TEST(RecentLists, ReopeningGoesByTheFileType)
{
    files_usageseams saved = g_files_usageseams;
    g_files_usageseams.lesson_open = open_lesson;
    g_files_usageseams.project_load = load_project;
    g_files_usageseams.project_unpack = unpack_project;
    g_files_usageseams.xpcoll_open = open_collective;
    g_files_usageseams.fileload = load_file;
    // The type picks the opener, except that JSON also depends on the name: old.plixlesson.json
    // opens as a lesson, a.plx through the general loader. Type 0 opens nothing.
    struct Case {
        const char *name;
        t_fourcc type;
        const char *how;
    } cases[] = {
        {"l.plixlesson", PLIX_FOURCC('m', 'L', 's', 'n'), "lesson l.plixlesson 1"},
        {"x", 0, ""},
        {"p.plixproj", PLIX_FOURCC('m', 'P', 'r', 'j'), "project p.plixproj"},
        {"p.zip", PLIX_FOURCC('m', 'Z', 'i', 'p'), "unpack p.zip"},
        {"c.plxc", PLIX_FOURCC('p', 'l', 'x', 'c'), "collective c.plxc 1"},
        {"c.qxf", PLIX_FOURCC('q', 'x', '@', 'c'), "collective c.qxf 1"},
        {"old.plixlesson.json", PLIX_FOURCC('J', 'S', 'O', 'N'), "lesson old.plixlesson.json 1"},
        {"a.plx", PLIX_FOURCC('J', 'S', 'O', 'N'), "load a.plx"},
    };
    for (const Case &c : cases) {
        // Without this, the type 0 row would still see "lesson l.plixlesson 1" from the row before
        // it and could not show that no opener ran.
        s_opened.how.clear();
        recent_openfile(c.name, -2, c.type);
        EXPECT_EQ(s_opened.how, c.how) << c.name;
    }
    g_files_usageseams = saved;
}

} // namespace

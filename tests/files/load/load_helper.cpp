// The stand-in patcher class and seam recorders of the loader tests.
#include "files/load/load_helper.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

namespace {

// Filled on the first fake_patcher_register and kept for the rest of the process, since fake_reset
// leaves it alone; fake_new allocates from it.
plixclass *s_class = nullptr;
// A patcher's id is its index here. Nested loads append while an outer constructor is still
// running and may move the storage, so a Made reference must not be held across the making of
// another patcher.
std::vector<Made> s_made;
SeamLog s_log;

// Turns atoms into strings so that tests can compare mixed argument lists with plain text. A long
// 42 gives "42"; a float goes through std::to_string, so 1.5 gives "1.500000". A null symbol gives
// an empty string and other atom types give "?".
std::string atom_text(const atom &a)
{
    if (a.a_type == A_LONG)
        return std::to_string(a.a_w.w_long);
    if (a.a_type == A_SYM)
        return a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
    if (a.a_type == A_FLOAT)
        return std::to_string(a.a_w.w_float);
    return "?";
}

/* Loads "name args..." as the abstraction name.plixpat (or name as given when it has a dot). */
object *load_box(const std::string &text)
{
    std::istringstream in(text);
    std::string word;
    std::vector<std::string> words;
    // Splitting on whitespace means an argument can't hold a space: "abs 1 foo" becomes the file
    // word "abs" and the arguments "1" and "foo".
    while (in >> word)
        words.push_back(word);
    if (words.empty())
        return nullptr;
    // "!fileload name": the box opens a document while it is made, as a scripting object may.
    if (words[0] == "!fileload" && words.size() == 2) {
        // The look-up gets a writable, bounded copy of the name, and a nonzero answer from it
        // counts as not found.
        char doc[MAX_PATH_CHARS];
        std::snprintf(doc, sizeof doc, "%s", words[1].c_str());
        short docpath = 0;
        t_fourcc doctype = 0;
        if (locatefile_extended(doc, &docpath, &doctype, nullptr, 0))
            return nullptr;
        return static_cast<object *>(fileload(doc, docpath));
    }
    // "abs" becomes "abs.plixpat", while a word with a dot anywhere, such as a full path ending in
    // "abs.plixpat", is looked up unchanged.
    std::string file = words[0].find('.') == std::string::npos ? words[0] + ".plixpat" : words[0];
    std::vector<atom> args;
    for (size_t i = 1; i < words.size(); i++) {
        atom a;
        char *end = nullptr;
        // A word is a number only if strtol consumes all of it: "12" becomes the long 12, but
        // "12ab" and "1.5" stop early and become symbols.
        long v = std::strtol(words[i].c_str(), &end, 10);
        if (end && !*end)
            atom_setlong(&a, v);
        else
            atom_setsym(&a, gensym(words[i].c_str()));
        args.push_back(a);
    }
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", file.c_str());
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0))
        return nullptr;
    return static_cast<object *>(intload_type(name, path, type, 0, short(args.size()), args.data(), 0));
}

void *fake_new(symbol *, long ac, atom *av)
{
    // The loader's dictionary arrives as a single object atom. With no arguments, as when
    // textcreator_vpatcher makes a patcher, pd stays null and the record keeps its defaults, such
    // as marker -1.
    t_dictionary *pd = ac == 1 ? static_cast<t_dictionary *>(atom_getobj(av)) : nullptr;
    FakePatcher *x = static_cast<FakePatcher *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The id is taken before the append, so it equals the index of the new record. An outer
    // patcher therefore has a lower id than the abstractions in its boxes.
    x->id = long(s_made.size());
    s_made.emplace_back();
    Made &m = s_made.back();
    m.self = &x->ob;
    // The loader's globals are sampled here, inside the constructor, because they hold these
    // values only while the load is under way.
    m.no_unlock = g_plix_no_unlock;
    m.inlowload = g_loader_inlowload;
    m.loaddepth = g_jpatcher_loaddepth;
    m.slashes = gensym("//")->s_thing;
    std::vector<std::string> boxes;
    if (pd) {
        long n = 0;
        atom *v = nullptr;
        if (!dictionary_getatoms(pd, csym_arguments, &n, &v))
            for (long i = 0; i < n; i++)
                m.args.push_back(atom_text(v[i]));
        symbol *s = nullptr;
        if (!dictionary_getsym(pd, csym_filename, &s))
            m.filename = s->s_name;
        t_atom_long l = 0;
        if (!dictionary_getlong(pd, csym_vol, &l))
            m.vol = long(l);
        if (!dictionary_getsym(pd, gensym("classnamespace"), &s))
            m.classnamespace = s->s_name;
        if (!dictionary_getlong(pd, gensym("marker"), &l))
            m.marker = long(l);
        object *arr = nullptr;
        // The dictionary getters return zero on success, so each field is written only when its
        // entry exists.
        if (!dictionary_getatomarray(pd, gensym("boxes"), &arr) && arr) {
            long bn = 0;
            atom *bv = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &bn, &bv);
            for (long i = 0; i < bn; i++) {
                object *entry = static_cast<object *>(atom_getobj(&bv[i]));
                object *box = nullptr;
                const char *text = nullptr;
                // The checks short-circuit in order, so an entry without a "box" dictionary or
                // without a "text" string is skipped and gets no slot in children.
                if (entry &&
                    !dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), gensym("box"), &box) &&
                    !dictionary_getstring(reinterpret_cast<t_dictionary *>(box), gensym("text"), &text))
                    boxes.push_back(text);
            }
        }
    }
    // From here on the record is reached through its index, not through m, because the loads below
    // can reallocate s_made.
    long id = x->id;
    if (g_fake_onmake)
        g_fake_onmake(s_made[size_t(id)]);
    for (const std::string &b : boxes) {
        // The child is made before s_made is indexed; one combined expression could pick the
        // record first and then write to it after a nested load had moved it. A refused load is
        // stored as null, which keeps children in step with boxes.
        object *child = load_box(b);
        s_made[size_t(id)].children.push_back(child);
    }
    return x;
}

void fake_free(FakePatcher *x)
{
    Made &m = s_made[size_t(x->id)];
    // The record outlives the object, so a test can still see that the patcher was freed, and
    // TearDown knows not to free it again.
    m.freed = true;
    // A patcher owns the children its boxes made, and freeing one comes back into this function
    // for that child. The loop walks a copy of the list, and null entries stand for refused loads.
    std::vector<object *> kids = m.children;
    for (object *c : kids)
        if (c)
            object_free(c);
}

void fake_filename(FakePatcher *x, symbol *name, long path, long format)
{
    Made &m = s_made[size_t(x->id)];
    m.told_name = name->s_name;
    m.told_path = path;
    m.told_format = format;
    // Counting the messages lets a test tell one "filename" message from a repeated one, which the
    // stored values alone would not show.
    m.told++;
}

void fake_vis(FakePatcher *x)
{
    s_made[size_t(x->id)].vis++;
}

void fake_front(FakePatcher *x)
{
    s_made[size_t(x->id)].front++;
}

void log(const std::string &s)
{
    s_log.events.push_back(s);
}

} // namespace

std::function<void(Made &)> g_fake_onmake;

std::vector<Made> &fake_made()
{
    return s_made;
}

void fake_reset()
{
    // This drops the records without freeing any patcher, and ids restart at 0. Patchers still
    // alive must be freed first, since fake_free looks up its record by id.
    s_made.clear();
    g_fake_onmake = nullptr;
    s_log.events.clear();
}

Made *fake_find(void *patcher)
{
    // The result points into s_made, so it holds only until the next patcher is made or fake_reset
    // runs.
    for (Made &m : s_made)
        if (m.self == patcher)
            return &m;
    return nullptr;
}

void fake_patcher_register()
{
    // The loaders make their patchers from this stand-in instead of the patcher model's class.
    g_files_loadpatcherseams.patcher_namespace = [] { return csym_box; };
    // The namespace seam above is set on every call because fake_patcher_unregister undoes it,
    // whereas the class stays registered and must not be made twice.
    if (s_class)
        return;
    s_class = class_new("jpatcher", PLIX_METHOD(fake_new), PLIX_METHOD(fake_free), sizeof(FakePatcher), nullptr,
                        A_GIMME, 0);
    class_addmethod(s_class, PLIX_METHOD(fake_filename), "filename", A_SYM, A_LONG, A_LONG, 0);
    class_addmethod(s_class, PLIX_METHOD(fake_vis), "vis", 0);
    class_addmethod(s_class, PLIX_METHOD(fake_front), "front", 0);
    // Exposing the field as an attribute lets it be set by name, which is how a test can see that
    // a help file was marked.
    class_addattr(s_class, attr_offset_new("ishelpfile", csym_long, 0, nullptr, nullptr,
                                           long(offsetof(FakePatcher, ishelpfile))));
    // A fatal gtest assertion returns from the function it is in, so this function has to return
    // void.
    ASSERT_EQ(class_register(csym_box, s_class), 0);
}

void fake_patcher_unregister()
{
    g_files_loadpatcherseams.patcher_namespace = g_files_loadpatcherseams_defaults.patcher_namespace;
}

SeamLog &seam_log()
{
    return s_log;
}

SeamRecorder::SeamRecorder()
{
    // The seams take plain functions, so the lambdas capture nothing and write to the shared
    // s_log. Events from all seams land in one list, which lets tests check their order across
    // seams.
    g_files_loadbangseams.clearqueue = [] { log("clear"); };
    g_files_loadbangseams.dequeue = [] { log("dequeue"); };
    g_files_loadbangseams.patcher = [](void *p) {
        // The id is read only after fake_find recognises the pointer; an unknown one is logged as
        // "bang ?".
        log("bang " + (fake_find(p) ? std::to_string(reinterpret_cast<FakePatcher *>(p)->id) : "?"));
    };
    g_files_loadbangseams.opened_load = [](const char *name, short, t_fourcc) -> long {
        log(std::string("opened ") + name);
        return 1;
    };
    g_files_editorseams.openfile = [](const char *name, short) -> long {
        log(std::string("edit ") + name);
        return 0;
    };
    g_files_editorseams.binbuf = [](t_binbuf *) { log("editbinbuf"); };
    g_files_documentseams.xpcoll_open = [](const char *name, short, long show, short ac, atom *) -> void * {
        // The show flag and argument count go into the text so that callers can be told apart: a
        // drop logs "show 1 args 10", a menu choice "show 1 args 0".
        log(std::string("collective ") + name + " show " + std::to_string(show) + " args " + std::to_string(ac));
        return nullptr;
    };
    g_files_documentseams.lesson_open = [](const char *name, short, long) -> void * {
        log(std::string("lesson ") + name);
        return nullptr;
    };
    g_files_documentseams.project_load = [](const char *name, short) -> void * {
        log(std::string("project ") + name);
        return nullptr;
    };
    g_files_documentseams.project_unpack = [](const char *name, short) -> void * {
        log(std::string("unzip ") + name);
        return nullptr;
    };
    g_files_documentseams.packages_unpack = [](const char *name, short) -> long {
        log(std::string("package ") + name);
        return 0;
    };
    g_files_documentseams.external_load_file = [](const char *name, short, t_fourcc) -> long {
        log(std::string("external ") + name);
        return 0;
    };
}

SeamRecorder::~SeamRecorder()
{
    g_files_loadbangseams = g_files_loadbangseams_defaults;
    g_files_editorseams = g_files_editorseams_defaults;
    g_files_documentseams = g_files_documentseams_defaults;
    // The constructor doesn't touch the patcher seams, but single tests replace some of them, so
    // the whole set is put back here too.
    g_files_loadpatcherseams = g_files_loadpatcherseams_defaults;
}

// The recording class, fixture patchers and message helpers of the built-in object tests.
#include "objects_helper.h"

#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/service.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The object header has to stay the first member, because object_alloc's result is cast straight
// to this type. The tag starts each line the instance logs, which tells several recorders apart in
// the one shared log.
typedef struct _testrec {
    object r_ob;
    symbol *r_tag;
} t_testrec;

plixclass *s_rec_class = nullptr;

// Keeps floats distinguishable from ints in the log. %g prints 2.0 as "2", which has none of the
// characters ".eni", so it becomes "2.0"; 1e6 prints as "1e+06" and infinity as "inf", and both
// stay as they are. NaN returns early, so a sign never shows. %g keeps six significant digits, so
// 1234567.0 logs as "1.23457e+06".
std::string number_text(double f)
{
    if (std::isnan(f))
        return "nan";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", f);
    std::string s = buf;
    if (s.find_first_of(".eni") == std::string::npos)
        s += ".0";
    return s;
}

// Atoms other than long, float and symbol log as "?", so an expected line can show that one
// arrived but not what it held.
std::string atom_text(const atom &a)
{
    switch (a.a_type) {
    case A_LONG: return std::to_string(a.a_w.w_long);
    case A_FLOAT: return number_text(a.a_w.w_float);
    case A_SYM: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "(null)";
    default: return "?";
    }
}

void rec_add(t_testrec *x, const char *sel, long ac, const atom *av)
{
    std::string line = std::string(x->r_tag->s_name) + " " + sel;
    for (long i = 0; i < ac; i++)
        line += " " + atom_text(av[i]);
    rec_log().push_back(line);
}

void objects_helper_rec_bang(t_testrec *x) { rec_add(x, "bang", 0, nullptr); }
void objects_helper_rec_int(t_testrec *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    rec_add(x, "int", 1, &a);
}
void rec_float(t_testrec *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    rec_add(x, "float", 1, &a);
}
// Serves both "list" and "anything": the selector comes from the message itself, so one function
// can log either.
void rec_anything(t_testrec *x, symbol *s, long ac, atom *av) { rec_add(x, s->s_name, ac, av); }

void *rec_new(symbol *, long ac, atom *av)
{
    auto *x = (t_testrec *)object_alloc(s_rec_class);
    // Falls back to the tag "rec" when the first argument is absent or is a number.
    if (x)
        x->r_tag = ac > 0 && av[0].a_type == A_SYM ? av[0].a_w.w_sym : gensym("rec");
    return x;
}

void rec_setup()
{
    // The class pointer doubles as the registered flag, so every patcher helper may call this and
    // only the first call registers. rec_new also allocates from that pointer, so it must be set
    // before the first testrec box is made.
    if (s_rec_class)
        return;
    plixclass *c = class_new("testrec", PLIX_METHOD(rec_new), nullptr, (long)sizeof(t_testrec), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(objects_helper_rec_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(objects_helper_rec_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(rec_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(rec_anything), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(rec_anything), "anything", A_GIMME, 0);
    class_register(gensym("box"), c);
    s_rec_class = c;
}

std::string fixture_dir()
{
    std::string dir = PLIX_TEST_FIXTURES;   // tests/fixtures: this suite keeps its own beside its tests
    // Swaps the last path component: "tests/fixtures" becomes "tests/objects/fixtures/". This
    // relies on the macro having no trailing slash, which would otherwise be the one cut at.
    return dir.substr(0, dir.rfind('/')) + "/objects/fixtures/";
}

t_jpatcher *empty_patcher()
{
    return (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
}

/* 1 when every box the file names is in the patcher. */
bool has_all_boxes(t_jpatcher *p, t_dictionary *file)
{
    object *pd = nullptr;
    long n = 0;
    atom *av = nullptr;
    // These getters return nonzero on failure, so the chain stops at the first one that fails.
    if (dictionary_getdictionary(file, gensym("patcher"), &pd) || !pd ||
        dictionary_getatoms((t_dictionary *)pd, gensym("boxes"), &n, &av))
        return false;
    for (long i = 0; i < n; i++) {
        object *bd = nullptr;
        symbol *id = nullptr;
        if (dictionary_getdictionary((t_dictionary *)atom_getobj(av + i), gensym("box"), &bd) || !bd ||
            dictionary_getsym((t_dictionary *)bd, gensym("id"), &id) || !jpatcher_getboxfromid(p, id))
            return false;
    }
    // A file that lists no boxes counts as a failure, so an empty fixture cannot pass as loaded.
    return n > 0;
}

} // namespace

std::vector<std::string> &rec_log()
{
    static std::vector<std::string> log;
    return log;
}

void rec_clear() { rec_log().clear(); }

std::string binbuf_string(t_binbuf *b)
{
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    binbuf_totext(b, h, &size);
    // Built from the reported size, not from a terminator, and copied before the handle is freed.
    std::string s(*h, (size_t)size);
    sysmem_freehandle(h);
    return s;
}

void drain_scheduler()
{
    // A fixed number of passes, with no check that the queue is empty, leaves room for queued work
    // that queues more.
    for (int i = 0; i < 8; i++)
        sched_dequeue();
}

void run_steps(t_jpatcher *p, const BoxStep *steps, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const BoxStep &s = steps[i];
        SCOPED_TRACE(std::string(s.box) + " inlet " + std::to_string(s.inlet) + ": " + s.message);
        object *o = object_of(p, s.box);
        // Ends only this function: the remaining rows are skipped, but the calling test goes on. A
        // log mismatch below lets the later rows run.
        ASSERT_NE(o, nullptr);
        send_text(o, s.inlet, s.message);
        EXPECT_EQ(rec_take(), s.expect);
    }
}

std::string rec_take()
{
    std::string s;
    for (const std::string &l : rec_log())
        s += (s.empty() ? "" : " | ") + l;
    rec_clear();
    return s;
}

t_jpatcher *fixture_patcher(const char *name)
{
    // The recorder class must exist before the load, since the file may contain testrec boxes.
    rec_setup();
    std::string full = fixture_dir() + name;
    short path = 0;
    char file[512] = "";
    t_dictionary *d = nullptr;
    if (path_frompathname(full.c_str(), &path, file) || dictionary_read(file, path, &d) || !d)
        return nullptr;
    // The loader gets the file name and path, not the dictionary read above; that one serves only
    // as the list of boxes to expect.
    auto *p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    if (p && !has_all_boxes(p, d)) {
        object_free(p);
        p = nullptr;
    }
    object_free(d);
    // Drops whatever the recorders received during loading, so the test starts with an empty log.
    rec_clear();
    return p;
}

t_jbox *make_box(t_jpatcher *p, const std::string &text, double y)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *box = dictionary_new();
    atom r[4];
    atom_setfloat(r, 10);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 100);
    atom_setfloat(r + 3, 22);
    dictionary_appendsym(box, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(box, gensym("text"), text.c_str());
    dictionary_appendatoms(box, gensym("patching_rect"), 4, r);
    dictionary_appenddictionary(d, gensym("box"), (object *)box);
    atom a, rv;
    atom_setobj(&a, d);
    // Preset to null, so a newobject that sets no result makes this function return null.
    atom_setobj(&rv, nullptr);
    object_method_typed(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return (t_jbox *)atom_getobj(&rv);
}

t_jpatcher *single_box_patcher(const std::string &text, t_jbox **box)
{
    rec_setup();
    t_jpatcher *p = empty_patcher();
    *box = p ? make_box(p, text, 10) : nullptr;
    // The patcher is returned even when the box was refused, so callers test *box and still free
    // the patcher.
    if (!*box)
        return p;
    long n = jbox_numoutlets(*box);
    for (long i = 0; i < n; i++) {
        // Recorders stack downwards, at y 60, 90, 120 and so on, one for each outlet and each
        // joined at inlet 0.
        t_jbox *r = make_box(p, "testrec o" + std::to_string(i), 60 + 30 * (double)i);
        atom av[4];
        atom_setobj(av, *box);
        atom_setlong(av + 1, i);
        atom_setobj(av + 2, r);
        atom_setlong(av + 3, 0);
        object_method_typed(p, gensym("connect"), 4, av, nullptr);
    }
    rec_clear();
    return p;
}

t_jbox *box_of(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

object *object_of(t_jpatcher *p, const char *id)
{
    t_jbox *b = box_of(p, id);
    return b ? jbox_getobject(b) : nullptr;
}

void send_text(object *o, long inlet, const std::string &text)
{
    std::istringstream in(text);
    std::vector<atom> av;
    std::string w;
    while (in >> w) {
        atom a;
        char *end = nullptr;
        long long n = std::strtoll(w.c_str(), &end, 10);
        // The whole word must be consumed: "5" is a long, while "7.5" stops at the point and falls
        // through to the float test.
        if (end && !*end && !w.empty()) {
            atom_setlong(&a, n);
        } else {
            double f = std::strtod(w.c_str(), &end);
            // "1." and "1e3" become floats. "0x10" parses too but has none of these characters, so
            // it stays a symbol, as do the bare words "inf" and "nan"; "-inf" does become a float.
            if (end && !*end && w.find_first_of(".eEin") != std::string::npos && w != "inf" && w != "nan")
                atom_setfloat(&a, f);
            else
                atom_setsym(&a, gensym(w.c_str()));
        }
        av.push_back(a);
    }
    if (av.empty())
        return;
    object *to = inlet == 0 ? o : (object *)inlet_nth(o, inlet);
    // An inlet that does not exist drops the message silently, which a test sees only as an empty
    // log.
    if (!to)
        return;
    symbol *sel;
    atom *args = av.data();
    long n = (long)av.size();
    // "set 7 8" sends selector set with two arguments, "7.5" sends float with one, and "1 2 foo"
    // sends list with all three atoms.
    if (av[0].a_type == A_SYM) {
        sel = av[0].a_w.w_sym;
        args++;
        n--;
    } else if (n == 1) {
        sel = gensym(av[0].a_type == A_LONG ? "int" : "float");
    } else {
        sel = gensym("list");
    }
    if (inlet == 0 && sel == gensym("list"))
        stdlist(to, sel, (short)n, args);   // as a patch cord delivers a list
    else
        typedmess(to, sel, (short)n, args);
}

typedef void (*assist_fn)(object *o, t_jbox *b, long kind, long n, char *text);
typedef void (*inletinfo_fn)(object *o, t_jbox *b, long n, char *info);

std::string assist_of(t_jbox *b, long kind, long n, char *cold)
{
    // The object's own labels, without the prefix the patcher adds for a described or named box.
    object *o = jbox_getobject(b);
    method m = o ? zgetfn(o, gensym("assist")) : nullptr;
    if (!m)
        return "(no assist)";
    char text[512] = "";
    // The detour through void (*)(void) converts between unlike function types without a compiler
    // warning. The call is valid only if the object's method really has the signature of
    // assist_fn.
    reinterpret_cast<assist_fn>(reinterpret_cast<void (*)(void)>(m))(o, b, kind, n, text);
    // The flag is zeroed first, so an object without an inletinfo method reports 0.
    if (cold) {
        *cold = 0;
        if (method f = zgetfn(o, gensym("inletinfo")))
            reinterpret_cast<inletinfo_fn>(reinterpret_cast<void (*)(void)>(f))(o, b, n, cold);
    }
    return text;
}

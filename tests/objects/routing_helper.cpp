// The recording box class, patcher building and message text of the message-routing object tests.
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "routing_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

// Builds small patchers from box texts and cords, sends them messages written as words, and
// collects what comes out as text. Each msgrec box appends a line to g_reclog and, at the same
// index, whether it ran on the main thread to g_reclog_main; the functions here touch both under
// s_logmutex. RtRig wires one msgrec to each outlet of the box under test, and rt_run feeds that
// box its inputs and returns the joined log. A fixture is loaded from its file or, failing that,
// built entry by entry.
std::vector<std::string> g_reclog;
std::vector<bool> g_reclog_main;
static std::mutex s_logmutex;

// Lines are parted by a bar, with none at the ends: "0:int 5" and "1:bang" give "0:int 5|1:bang".
// An empty log gives an empty string.
std::string reclog_joined()
{
    std::lock_guard<std::mutex> lock(s_logmutex);
    std::string s;
    for (size_t i = 0; i < g_reclog.size(); i++)
        s += (i ? "|" : "") + g_reclog[i];
    return s;
}

void reclog_clear()
{
    std::lock_guard<std::mutex> lock(s_logmutex);
    g_reclog.clear();
    g_reclog_main.clear();
}

namespace {

struct t_msgrec {
    object r_ob;
    void *r_obex;
    symbol *r_tag;
};

plixclass *s_msgrec_class;

std::string msgrec_atom_text(const atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case A_LONG:
        return std::to_string(a.a_w.w_long);
    case A_FLOAT: {
        std::snprintf(buf, sizeof buf, "%.15g", a.a_w.w_float);
        std::string s = buf;
        // A whole float gets a trailing point to tell it from an int: 2.0 prints as "2" and
        // becomes "2.". The letters cover exponents, inf and nan, which stay as they are.
        if (s.find_first_of(".ein") == std::string::npos)
            s += ".";
        return s;
    }
    case A_SYM:
        return a.a_w.w_sym->s_name;
    case A_OBJ:
        // An address would differ from run to run, so an object is shown by its class name.
        return std::string("<") + object_classname(a.a_w.w_obj)->s_name + ">";
    default:
        return "?";
    }
}

void log_msg(t_msgrec *x, symbol *s, long ac, const atom *av)
{
    std::string line = std::string(x->r_tag->s_name) + ":" + s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + msgrec_atom_text(av[i]);
    // The line is ready before the lock is taken. Both pushes happen under it, so the two logs
    // keep the same length and order when messages come from several threads.
    std::lock_guard<std::mutex> lock(s_logmutex);
    g_reclog.push_back(line);
    g_reclog_main.push_back(systhread_ismainthread() != 0);
}

void *msgrec_new(symbol *, long ac, atom *av)
{
    auto *x = (t_msgrec *)object_alloc(s_msgrec_class);
    // The first argument of any type becomes the tag, so "msgrec 0" tags its lines "0". Without
    // arguments the tag is "rec".
    if (x)
        x->r_tag = ac > 0 ? gensym(msgrec_atom_text(av[0]).c_str()) : gensym("rec");
    return x;
}

void msgrec_bang(t_msgrec *x)
{
    log_msg(x, gensym("bang"), 0, nullptr);
}

void msgrec_int(t_msgrec *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    log_msg(x, gensym("int"), 1, &a);
}

void msgrec_float(t_msgrec *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    log_msg(x, gensym("float"), 1, &a);
}

void msgrec_anything(t_msgrec *x, symbol *s, long ac, atom *av)
{
    log_msg(x, s, ac, av);
}

/* Stores its state in the current preset buffer as (itself, "msgrec", tag); a recorder tagged "big" stores
   300 numbers after that. */
void msgrec_preset(t_msgrec *x)
{
    // The buffer is found through the symbol's s_thing. When nothing is bound there, the message
    // is ignored.
    auto *b = (t_binbuf *)gensym("_preset")->s_thing;
    if (!b)
        return;
    std::vector<atom> av(3);
    atom_setobj(&av[0], x);
    atom_setsym(&av[1], gensym("msgrec"));
    atom_setsym(&av[2], x->r_tag);
    if (x->r_tag == gensym("big"))
        for (long i = 0; i < 300; i++) {
            atom a;
            atom_setlong(&a, i);
            av.push_back(a);
        }
    binbuf_insert(b, nullptr, (long)av.size(), av.data());
}

} // namespace

// The counter is shared by all bases, so "a" and then "b" give "a_1" and "b_2".
std::string rt_fresh(const char *base)
{
    static int n = 0;
    return std::string(base) + "_" + std::to_string(++n);
}

void msgrec_setup()
{
    // rt_box and rt_fixture call this each time, so only the first call may register the class.
    if (s_msgrec_class)
        return;
    s_msgrec_class = class_new("msgrec", PLIX_METHOD(msgrec_new), nullptr, (long)sizeof(t_msgrec), nullptr, A_GIMME, 0);
    class_obexoffset_set(s_msgrec_class, (long)offsetof(t_msgrec, r_obex));
    class_addmethod(s_msgrec_class, PLIX_METHOD(msgrec_bang), "bang", 0);
    class_addmethod(s_msgrec_class, PLIX_METHOD(msgrec_int), "int", A_LONG, 0);
    class_addmethod(s_msgrec_class, PLIX_METHOD(msgrec_float), "float", A_FLOAT, 0);
    class_addmethod(s_msgrec_class, PLIX_METHOD(msgrec_anything), "list", A_GIMME, 0);
    class_addmethod(s_msgrec_class, PLIX_METHOD(msgrec_anything), "anything", A_GIMME, 0);
    class_addmethod(s_msgrec_class, PLIX_METHOD(msgrec_preset), "preset", 0);
    class_register(gensym("box"), s_msgrec_class);
}

object *RtPatch::obj(size_t k) const
{
    if (k >= boxes.size() || !boxes[k])
        return nullptr;
    object *o = boxes[k]->b_firstin;
    if (!o || o == (object *)boxes[k] || object_classname(o) == gensym("jbogus"))
        return nullptr;
    return o;
}

// The boxes go with their patcher, so their pointers are dropped at the same time. Clearing p
// makes a second call do nothing.
void RtPatch::free()
{
    if (p)
        object_free(p);
    p = nullptr;
    boxes.clear();
}

t_jbox *rt_box(t_jpatcher *p, const std::string &text, double x, double y)
{
    msgrec_setup();
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 100.);
    atom_setfloat(r + 3, 22.);
    dictionary_appendsym(d, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(d, gensym("text"), text.c_str());
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom a, rv;
    atom_setobj(&a, d);
    atom_setlong(&rv, 0);
    t_plixerr err = jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    // The new box comes back in rv, so the description can be freed before the result is examined.
    object_free(d);
    if (err != PLIX_ERR_NONE || atom_gettype(&rv) != A_OBJ)
        return nullptr;
    return (t_jbox *)atom_getobj(&rv);
}

// The atoms must stand in this order: patcher, source box, outlet, destination box, inlet.
bool rt_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, i);
    return object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av) != nullptr;
}

RtPatch rt_build(const std::vector<std::string> &texts, const std::vector<RtCord> &cords)
{
    RtPatch P;
    P.p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    if (!P.p)
        return P;
    double y = 10;
    for (const std::string &t : texts) {
        // A box that fails still takes its place as null, so the indexes in the cords go on
        // matching the texts.
        P.boxes.push_back(rt_box(P.p, t, 10, y));
        y += 40;
    }
    for (const RtCord &c : cords) {
        // A negative index turns into a huge size_t and fails the bounds test, so such a cord is
        // skipped like one to a missing box.
        if ((size_t)c.a < P.boxes.size() && (size_t)c.b < P.boxes.size() && P.boxes[(size_t)c.a] &&
            P.boxes[(size_t)c.b])
            rt_connect(P.p, P.boxes[(size_t)c.a], c.o, P.boxes[(size_t)c.b], c.i);
    }
    return P;
}

// "5" becomes an int, "5." a float and "5x" a symbol.
std::vector<atom> rt_atoms(const std::string &words)
{
    std::vector<atom> out;
    std::istringstream in(words);
    std::string w;
    while (in >> w) {
        atom a;
        char *end = nullptr;
        long long n = std::strtoll(w.c_str(), &end, 10);
        if (!w.empty() && end && *end == 0) {
            atom_setlong(&a, n);
        } else {
            double f = std::strtod(w.c_str(), &end);
            // The point is required, so "1e3", "inf" and "nan" stay symbols although strtod can
            // read them.
            if (!w.empty() && end && *end == 0 && w.find('.') != std::string::npos)
                atom_setfloat(&a, f);
            else
                atom_setsym(&a, gensym(w.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

void rt_send(object *o, const std::string &message)
{
    std::vector<atom> av = rt_atoms(message);
    // The first word has to be a selector: "int 5" is sent, while a bare "5" does nothing.
    if (av.empty() || av[0].a_type != A_SYM)
        return;
    typedmess(o, av[0].a_w.w_sym, (short)(av.size() - 1), av.data() + 1);
}

// Inlet 0 is the object itself; the others are reached through their inlet objects. A number with
// no inlet sends nothing.
void rt_send_inlet(t_jbox *b, long n, const std::string &message)
{
    object *o = b->b_firstin;
    if (n > 0)
        o = (object *)inlet_nth(o, n);
    if (o)
        rt_send(o, message);
}

std::string rt_assist(t_jbox *b, long kind, long n, char *cold)
{
    typedef void (*assist_fn)(object *, void *, long, long, char *);
    typedef void (*inletinfo_fn)(object *, void *, long, char *);
    char text[512];
    // An assist method that writes nothing then yields an empty string instead of stack garbage.
    text[0] = 0;
    object *o = b ? b->b_firstin : nullptr;
    if (!o)
        return "<no object>";
    method m = zgetfn(o, gensym("assist"));
    if (!m)
        return "<no assist>";
    // The stored pointer has a generic type, so it is cast to the signature an assist method
    // really has before the call.
    reinterpret_cast<assist_fn>(reinterpret_cast<void (*)(void)>(m))(o, b, kind, n, text);
    if (cold) {
        *cold = 0;
        // cold was set to 0 just before, so an object without this method reports 0.
        if (method f = zgetfn(o, gensym("inletinfo")))
            reinterpret_cast<inletinfo_fn>(reinterpret_cast<void (*)(void)>(f))(o, b, n, cold);
    }
    return text;
}

RtRig::RtRig(const std::string &text)
{
    P = rt_build({text}, {});
    if (P.boxes.empty() || !P.boxes[0])
        return;
    long n = jbox_numoutlets(P.boxes[0]);
    for (long k = 0; k < n; k++) {
        t_jbox *r = rt_box(P.p, "msgrec " + std::to_string(k), 200, 10 + 30.0 * (double)k);
        // The box under test stays at index 0, and the recorder for outlet k sits at k + 1 with
        // the tag k.
        P.boxes.push_back(r);
        rt_connect(P.p, P.boxes[0], k, r, 0);
    }
    // Whatever the boxes sent while being made is dropped, so the log starts with the first input.
    reclog_clear();
}

std::string rt_run(const std::string &text, const std::vector<RtInput> &inputs)
{
    RtRig rig(text);
    if (!rig.box() || !rig.P.obj(0))
        return "<no object>";
    for (const RtInput &in : inputs)
        rt_send_inlet(rig.box(), in.inlet, in.message);
    return reclog_joined();
}

namespace {

/* The file's patcher dictionary, or null. */
t_dictionary *patcher_entry(t_dictionary *file)
{
    object *pd = nullptr;
    if (dictionary_getdictionary(file, gensym("patcher"), &pd) != 0)
        return nullptr;
    return (t_dictionary *)pd;
}

bool has_every_box(t_jpatcher *p, t_dictionary *file)
{
    t_dictionary *pd = patcher_entry(file);
    long n = 0;
    atom *av = nullptr;
    // A file without boxes counts as not loaded, since there is nothing to prove that loading
    // worked.
    if (!pd || dictionary_getatoms(pd, gensym("boxes"), &n, &av) != 0 || n == 0)
        return false;
    for (long i = 0; i < n; i++) {
        object *bd = nullptr;
        symbol *id = nullptr;
        if (dictionary_getdictionary((t_dictionary *)atom_getobj(av + i), gensym("box"), &bd) != 0 || !bd ||
            dictionary_getsym((t_dictionary *)bd, gensym("id"), &id) != 0 || !jpatcher_getboxfromid(p, id))
            return false;
    }
    return true;
}

// Boxes come before lines, because a line can only join boxes that already exist. An entry that
// fails doesn't stop the ones after it.
void build_entries(t_jpatcher *p, t_dictionary *file)
{
    t_dictionary *pd = patcher_entry(file);
    long n = 0;
    atom *av = nullptr;
    if (!pd)
        return;
    if (dictionary_getatoms(pd, gensym("boxes"), &n, &av) == 0)
        for (long i = 0; i < n; i++) {
            atom rv;
            object_method_typed(p, gensym("newobject"), 1, av + i, &rv);
        }
    if (dictionary_getatoms(pd, gensym("lines"), &n, &av) == 0)
        for (long i = 0; i < n; i++) {
            atom rv;
            object_method_typed(p, gensym("newpatchline"), 1, av + i, &rv);
        }
}

} // namespace

RtPatch rt_fixture(const char *name, bool *byfile)
{
    msgrec_setup();
    RtPatch P;
    std::string dir = PLIX_TEST_FIXTURES;   // tests/fixtures; this suite keeps its own beside its tests
    // The last folder is cut off and the suite's own path added: "x/tests/fixtures" leads to
    // "x/tests/objects/fixtures/" and the name.
    std::string full = dir.substr(0, dir.rfind('/')) + "/objects/fixtures/" + name;
    short path = 0;
    char file[512] = "";
    t_dictionary *d = nullptr;
    // On failure the result has no patcher, and byfile is left unwritten.
    if (path_frompathname(full.c_str(), &path, file) != 0 || dictionary_read(file, path, &d) != 0 || !d)
        return P;
    P.p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    bool loaded = P.p && has_every_box(P.p, d);
    if (!loaded) {
        // A patcher that lacks some of its boxes is thrown away whole, so that building from the
        // entries doesn't double the ones it has.
        if (P.p)
            object_free(P.p);
        P.p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        if (P.p)
            build_entries(P.p, d);
    }
    if (byfile)
        *byfile = loaded;
    object_free(d);
    reclog_clear();
    return P;
}

t_jbox *rt_boxid(const RtPatch &P, const char *id)
{
    return P.p ? jpatcher_getboxfromid(P.p, gensym(id)) : nullptr;
}

// Applies the same tests as RtPatch::obj, but finds the box by its id in the patcher, which also
// works for fixtures, where the boxes vector stays empty.
object *rt_objid(const RtPatch &P, const char *id)
{
    t_jbox *b = rt_boxid(P, id);
    object *o = b ? b->b_firstin : nullptr;
    if (!o || o == (object *)b || object_classname(o) == gensym("jbogus"))
        return nullptr;
    return o;
}

// The logging box class of the canvas key and edit tests.
#include "keysfixture_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/testbox_helper.h"

#include <algorithm>
#include <cstdio>

namespace {

// Null until the first keystestbox_new call, which fills it; ktb_new allocates from it.
plixclass *s_keystestbox_class;

void logs(const std::string &s) { keystest_log().push_back(s); }

void *ktb_new(symbol *, long argc, atom *argv)
{
    // The dictionary is looked for after the first atom. With fewer than two atoms d stays null,
    // so both counts keep their default of 1.
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_keystestbox *)object_alloc(s_keystestbox_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    t_atom_long ins = 1, outs = 1;
    if (d) {
        dictionary_getlong(d, gensym("test_inlets"), &ins);
        dictionary_getlong(d, gensym("test_outlets"), &outs);
    }
    // Clamping keeps the later loops within bounds: a request for 9 inlets gives 4, and 0 gives 1.
    x->ninlets = std::clamp<long>((long)ins, 1, 4);
    x->noutlets = std::clamp<long>((long)outs, 1, 4);
    // Inlet 0 is the box itself and gets no proxy. The rest are made from the highest number down:
    // with 3 inlets, inlet 2 goes to proxies[1], then inlet 1 to proxies[0].
    for (long i = x->ninlets - 1; i >= 1; --i)
        x->proxies[i - 1] = proxy_new(x, i, &x->stuff);
    for (long i = 0; i < x->noutlets; ++i)
        x->outlets[i] = outlet_append((object *)x, nullptr, nullptr);
    x->continuousfocus = 0;
    if (d)
        attr_dictionary_process(x, d);
    // Comes last, once inlets, outlets and dictionary attributes are in place.
    jbox_ready(&x->b);
    return x;
}

void ktb_free(t_keystestbox *x)
{
    // Mirrors the creation loop: ninlets - 1 proxies are freed, none for a single inlet.
    for (long i = 0; i + 1 < x->ninlets; ++i)
        object_free(x->proxies[i]);
    jbox_free(&x->b);
}

// The stringized name is the log entry, so ktb_bcut logs "bcut".
#define EDIT_LOGGER(name)                                                                                     \
    void ktb_##name(t_keystestbox *, object *) { logs(#name); }
EDIT_LOGGER(bcut)
EDIT_LOGGER(bcopy)
EDIT_LOGGER(bpaste)
EDIT_LOGGER(bclear)
#undef EDIT_LOGGER

long ktb_continuous(t_keystestbox *x) { return x->continuousfocus; }

// Logs only the key code, so 65 becomes "key 65", and returns 1 for every key.
long ktb_key(t_keystestbox *, object *, long keycode, long, long)
{
    logs("key " + std::to_string(keycode));
    return 1;
}

void ktb_int(t_keystestbox *, long) {}

} // namespace

// One log shared by all boxes; entries pile up until a caller clears the returned reference.
std::vector<std::string> &keystest_log()
{
    static std::vector<std::string> log;
    return log;
}

t_keystestbox *keystestbox_new(t_jpatcher *p, double x, double y, long inlets, long outlets)
{
    // Registers the class once; later calls reuse it.
    if (!s_keystestbox_class) {
        s_keystestbox_class = class_new("keystestbox", PLIX_METHOD(ktb_new), PLIX_METHOD(ktb_free), (long)sizeof(t_keystestbox),
                            nullptr, A_GIMME, 0);
        jbox_initclass(s_keystestbox_class, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_bcut), "bcut", A_CANT, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_bcopy), "bcopy", A_CANT, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_bpaste), "bpaste", A_CANT, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_bclear), "bclear", A_CANT, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_continuous), "unlockedinteraction_continuousfocus", A_CANT, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_key), "key", A_CANT, 0);
        class_addmethod(s_keystestbox_class, PLIX_METHOD(ktb_int), "int", A_LONG, 0);
        class_register(gensym("box"), s_keystestbox_class);
    }
    // The counts travel as dictionary entries, which ktb_new reads back and clamps.
    return (t_keystestbox *)testbox_make(p, "keystestbox", x, y, 60, 22,
                                         {{"test_inlets", inlets}, {"test_outlets", outlets}});
}

// The jpatchline constructor reads its atoms by position, so this order must stay: patcher, a, o,
// b, i.
t_jpatchline *keystest_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, i);
    return (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}

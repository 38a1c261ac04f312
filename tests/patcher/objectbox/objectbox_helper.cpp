// The small object classes of the object box tests and an object box maker.
#include "objectbox_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"

#include <cstddef>
#include <cstring>

// Registers four small classes under "box" and makes object boxes whose typed text can name them.
// objbox_test_classes fills these pointers once, and the constructors that make an object allocate
// from them, so registration has to come first; objbox_new sees to that itself. Those constructors
// share obt_make for the ports and keep_atoms for the creation atoms. Messages then leave their
// traces in the record, where a test can read them.
static plixclass *s_rec, *s_io, *s_fail, *s_newtext;

static void keep_atoms(t_obt *x, long argc, atom *argv)
{
    // Clamped to the size of o_argv: 20 atoms keep the first 16 and o_argc says 16, and a negative
    // count becomes 0.
    x->o_argc = argc > 16 ? 16 : (argc < 0 ? 0 : argc);
    if (x->o_argc)
        std::memcpy(x->o_argv, argv, sizeof(atom) * (size_t)x->o_argc);
}

static t_obt *obt_make(plixclass *c, long ins, long outs)
{
    auto *x = (t_obt *)object_alloc(c);
    if (!x)
        return nullptr;
    // ins counts the left inlet, which needs no proxy: 3 gives two proxies, 1 or less gives none,
    // and 12 is cut to the 8 slots.
    x->o_nproxies = ins > 1 ? (ins - 1 > 8 ? 8 : ins - 1) : 0;
    for (long i = x->o_nproxies; i > 0; i--)
        x->o_proxies[i - 1] = proxy_new(x, i, &x->o_inletnum);
    x->o_tag = gensym("");
    for (long i = 0; i < outs && i < 8; i++)
        x->o_outlets[i] = outlet_append((object *)x, nullptr, nullptr);
    return x;
}

static void *rec_new(symbol *, long argc, atom *argv)
{
    t_obt *x = obt_make(s_rec, 2, 1);
    if (x)
        keep_atoms(x, argc, argv);
    return x;
}

static void *io_new(symbol *, long argc, atom *argv)
{
    // "obt.io 2 3" gives one proxy and three outlets; without arguments it has one inlet and no
    // outlet.
    long ins = argc > 0 ? (long)atom_getlong(argv) : 1;
    long outs = argc > 1 ? (long)atom_getlong(argv + 1) : 0;
    t_obt *x = obt_make(s_io, ins, outs);
    if (x)
        keep_atoms(x, argc, argv);
    return x;
}

static void *fail_new(symbol *, long, atom *) { return nullptr; }

static void *newtext_new(symbol *, long argc, atom *argv)
{
    t_obt *x = obt_make(s_newtext, 1, 1);
    if (x)
        keep_atoms(x, argc, argv);
    return x;
}

static void obt_free(t_obt *x)
{
    for (long i = 0; i < x->o_nproxies; i++)
        object_free(x->o_proxies[i]);
}

static void obt_int(t_obt *x, t_atom_long v)
{
    // Count and value are stored before the outlet sends, so a cord looping back finds them
    // updated; 4 in goes out as 5.
    x->o_received++;
    x->o_lastint = v;
    if (x->o_outlets[0])
        outlet_int((t_outlet *)x->o_outlets[0], v + 1);
}

static void obt_anything(t_obt *x, symbol *s, long argc, atom *argv)
{
    x->o_received++;
    x->o_lastmsg = s;
    // This replaces the creation atoms. An "int" has its own method and leaves them alone.
    keep_atoms(x, argc, argv);
}

static plixclass *objectbox_helper_make_class(const char *name, method mnew, long flags)
{
    plixclass *c = class_new(name, mnew, PLIX_METHOD(obt_free), (long)sizeof(t_obt), nullptr, A_GIMME, 0);
    c->c_flags |= flags;
    class_obexoffset_set(c, (long)offsetof(t_obt, o_obex));
    class_addmethod(c, PLIX_METHOD(obt_int), "int", A_LONG, 0);
    class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, (long)offsetof(t_obt, o_level)));
    class_attr_addattr_parse(c, "level", "default", gensym("long"), 0, "0");
    class_attr_addattr_parse(c, "level", "save", gensym("long"), 0, "1");
    class_addattr(c, attr_offset_new("tag", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(t_obt, o_tag)));
    // Just obt.newtext passes this flag, so the other three classes get no catch-all method.
    if (flags & 0x80000)
        class_addmethod(c, PLIX_METHOD(obt_anything), "anything", A_GIMME, 0);
    class_register(gensym("box"), c);
    return c;
}

void objbox_test_classes(void)
{
    // s_rec stands for all four pointers, as they are filled together.
    if (s_rec)
        return;
    s_rec = objectbox_helper_make_class("obt.rec", PLIX_METHOD(rec_new), 0);
    s_io = objectbox_helper_make_class("obt.io", PLIX_METHOD(io_new), 0);
    s_fail = objectbox_helper_make_class("obt.fail", PLIX_METHOD(fail_new), 0);
    s_newtext = objectbox_helper_make_class("obt.newtext", PLIX_METHOD(newtext_new), 0x80000);
}

t_jbox *objbox_new(t_jpatcher *p, const char *text, double x, double y, t_dictionary *extra)
{
    objbox_test_classes();
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 100.);
    atom_setfloat(r + 3, 22.);
    dictionary_appendsym(d, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(d, gensym("text"), text);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    // Held as a reference, so freeing d below leaves the patcher alive.
    dictionary_appendobject_flags(d, gensym("#P"), (object *)p, DICTIONARY_FLAG_REF);
    if (extra)
        dictionary_copyunique(d, extra);
    atom a;
    atom_setobj(&a, d);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym("newobj"), 1, &a);
    object_free(d);
    return b;
}

std::string objbox_text(t_jbox *b)
{
    const char *t = b && b->b_textfield ? textfield_gettext(b->b_textfield) : nullptr;
    return t ? t : "";
}

void obt_send_int(object *o, t_atom_long v)
{
    obt_int((t_obt *)o, v);
}

object *objof(t_jbox *b)
{
    // A user-interface box may be its own first-inlet object; that counts as holding nothing.
    return b && b->b_firstin && b->b_firstin != (object *)b ? b->b_firstin : nullptr;
}

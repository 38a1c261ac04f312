/*
** The object model's test class. Its set-up walks the class-building calls in a fixed order, so sticky
** attribute-attributes land on exactly the attributes made while each was in force. Nothing here keeps
** state beyond the two class pointers, which are set once at start-up and read-only afterwards.
*/
#include "kernel/objects/obextester.h"

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/attributes/objattr.h"
#include "kernel/kernel_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/typedcall.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Builds a class and a subclass of it whose handlers post what reaches them, which makes class
// building, typed dispatch, attribute storage and super calls observable. obex_tester_init has to
// run first, because both constructors return null while the class pointers are null. Attributes
// reach instance fields by byte offset, so the struct layout is part of what the classes rely on
// and is checked at compile time. A tester is filled from a dictionary; the subclass constructor
// leaves that to the tester's constructor and then sets its own field.
static_assert(offsetof(t_obex_tester, obex) == sizeof(object), "the extra table follows the header");
static_assert(offsetof(t_obex_tester, attrsym) - offsetof(t_obex_tester, attrfloat) == 8,
              "the float lives in a 64-bit field");
static_assert(offsetof(t_obex_tester_subclass, anotherattrint) == sizeof(t_obex_tester),
              "the subclass only adds after the tester's fields");

namespace {

plixclass *s_tester_class = nullptr;
plixclass *s_subclass_class = nullptr;

// Replaces one accessor of an attribute through its own "setmethod" message.
void attr_setaccessor(object *attr, const char *which, method fn)
{
    object_method(attr, csym_setmethod, gensym(which), fn);
}

using kernel_private::add_offset_attr;

void add_array_attr(plixclass *c, const char *name, const char *type, long size, long offset)
{
    // A nonzero answer from class_addattr means the class did not take the attribute, so it is
    // freed here; after success it must be left alone. size has to match the element count of the
    // field at offset, 4 for both arrays made below.
    object *a = attr_offset_array_new(name, gensym(type), size, 0, nullptr, nullptr, 0, offset);
    if (a && class_addattr(c, a))
        freeobject(a);
}

void set_sticky(plixclass *c, const char *name, const char *value)
{
    object *a = attribute_new_parse(name, csym_symbol, 0, value);
    if (a && class_sticky(c, csym_sticky_attr, gensym(name), a))
        freeobject(a);
}

// The attribute's own type, as the attribute answers "gettype".
symbol *attr_owntype(plixclass *c, const char *name)
{
    // Defaults are parsed in this type, so "27." for attrfloat is read as a float32. An attribute
    // that is not yet in the class cannot be found and falls back to long, so the defaults have to
    // be set after the attributes are added.
    object *a = class_attr_get(c, gensym(name));
    symbol *t = a ? static_cast<symbol *>(object_method(a, csym_gettype)) : nullptr;
    return t ? t : csym_long;
}

void mark_message(plixclass *c, const char *message, const char *attrname)
{
    object *mo = class_getmethod_object(c, gensym(message));
    if (mo)
        object_addattr_parse(mo, attrname, csym_long, 0, "1");
}

plixclass *make_tester_class()
{
    plixclass *c = class_new("obex_tester", PLIX_METHOD(obex_tester_new), PLIX_METHOD(obex_tester_free),
                             sizeof(t_obex_tester), nullptr, A_GIMME, 0);
    if (!c)
        return nullptr;
    // object_alloc stores a new extra table at this offset when it is above zero; here that is the
    // field right behind the header.
    class_obexoffset_set(c, offsetof(t_obex_tester, obex));

    // The type codes have to agree with the C parameters of each handler, since generic method
    // pointers give the compiler nothing to compare: A_DEFLONG goes with t_atom_long, A_DEFFLOAT
    // with double, and A_GIMMEBACK adds the result atom to A_GIMME's selector, count and atoms.
    class_addmethod(c, PLIX_METHOD(obex_tester_cant), "cant", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_gimme), "gimme", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_gimmeback), "gimmeback", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_int), "int", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_float), "float", A_DEFFLOAT, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_symbol), "symbol", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_anything), "anything", A_GIMME, 0);
    // Shares the handler of "anything", which posts the selector it was called by and so shows
    // which of the two arrived.
    class_addmethod(c, PLIX_METHOD(obex_tester_anything), "myhiddenmess", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_task), "task", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_complete), "complete", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(obex_tester_notify), "notify", A_CANT, 0);

    mark_message(c, "myhiddenmess", "undocumented");
    mark_message(c, "myhiddenmess", "obsolete");
    mark_message(c, "cant", "documentable");

    // With this and the next one in force, attrchar and attrint get group1 and anotherthing;
    // attrfloat and attrsym get group2 and anotherthing; attrintarray keeps anotherthing alone,
    // and attratomarray, made after everything is cleared, gets neither.
    set_sticky(c, "category", "group1");
    set_sticky(c, "anotherthing", "so damn sticky");

    object *ch = attr_offset_new("attrchar", csym_char, 0, nullptr, nullptr, offsetof(t_obex_tester, attrchar));
    if (ch) {
        attr_setaccessor(ch, "get", PLIX_METHOD(obex_tester_getattrchar));
        attr_setaccessor(ch, "set", PLIX_METHOD(obex_tester_attrchar));
        if (class_addattr(c, ch))
            freeobject(ch);
    }
    add_offset_attr(c, "attrint", "long", offsetof(t_obex_tester, attrint));
    class_sticky_clear(c, csym_sticky_attr, csym_category);
    set_sticky(c, "category", "group2");
    add_offset_attr(c, "attrfloat", "float32", offsetof(t_obex_tester, attrfloat));
    add_offset_attr(c, "attrsym", "symbol", offsetof(t_obex_tester, attrsym));
    class_sticky_clear(c, csym_sticky_attr, csym_category);
    add_array_attr(c, "attrintarray", "long", 4, offsetof(t_obex_tester, attrintarray));
    class_sticky_clear(c, csym_sticky_attr, csym_all);
    add_array_attr(c, "attratomarray", "atom", 4, offsetof(t_obex_tester, attratomarray));

    class_attr_addattr_parse(c, "attrchar", "default", attr_owntype(c, "attrchar"), 0, "5");
    class_attr_addattr_parse(c, "attrchar", "save", csym_long, 0, "1");
    class_attr_addattr_parse(c, "attrint", "save", csym_long, 0, "1");
    class_attr_addattr_parse(c, "attrfloat", "default", attr_owntype(c, "attrfloat"), 0, "27.");
    class_attr_addattr_parse(c, "attratomarray", "default", attr_owntype(c, "attratomarray"), 0,
                             "wacky 2 39. stuff");
    double four[4] = {1., 2., 3., 4.};
    // The format letters consume the arguments in order: c takes 0, D the count 4 and the array, s
    // the symbol, p the text to be parsed.
    class_attr_addattr_format(c, "attratomarray", "squigglestuff", csym_atom, 0, "cDsp", 0, 4, four,
                              csym_five, "6 seven 8.");

    // Assigned, not OR-ed, so these two flags replace whatever was set before.
    // CLASS_FLAG_NEWDICTIONARY makes object_new_typed_flags hand the constructor a single
    // dictionary atom, which obex_tester_new requires.
    c->c_flags = CLASS_FLAG_SPECIAL | CLASS_FLAG_NEWDICTIONARY;
    class_register(csym_nobox, c);
    return c;
}

plixclass *make_subclass(plixclass *super)
{
    // No free function is needed: freeobject walks up the superclasses and calls the tester's.
    plixclass *c = class_new("obex_tester_subclass", PLIX_METHOD(obex_tester_subclass_new), nullptr,
                             sizeof(t_obex_tester_subclass), nullptr, A_GIMME, 0);
    if (!c)
        return nullptr;
    class_subclass(super, c);
    class_addmethod(c, PLIX_METHOD(obex_tester_bang), "fakebang", 0);
    // Typed like the tester's own "int", so a typed "int 3" hands the handler its value.
    class_addmethod(c, PLIX_METHOD(obex_tester_subclass_int), "int", A_DEFLONG, 0);
    add_offset_attr(c, "anotherattrint", "long", offsetof(t_obex_tester_subclass, anotherattrint));
    class_register(csym_nobox, c);
    return c;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- start-up */

long obex_tester_init(void)
{
    if (s_tester_class)
        return 0;
    s_tester_class = make_tester_class();
    if (!s_tester_class)
        return -1;
    s_subclass_class = make_subclass(s_tester_class);
    return s_subclass_class ? 0 : -1;
}

/* ---------------------------------------------------------------- making and freeing */

void *obex_tester_new(symbol *, long ac, atom *av)
{
    void *d = object_dictionaryarg(ac, av);
    if (!d || !s_tester_class)
        return nullptr;
    // While a subclass instance is being built, object_alloc swaps in the pending subclass and
    // returns its larger block, so x may be the front part of a t_obex_tester_subclass. Fields not
    // set below rely on the block coming back cleared.
    t_obex_tester *x = static_cast<t_obex_tester *>(object_alloc(s_tester_class));
    if (!x)
        return nullptr;
    x->attrint = 0;
    x->attrsym = csym_emptyname;
    for (int i = 0; i < 4; i++)
        x->attrintarray[i] = 10 * i;
    // Comes last so that values in the dictionary replace the starting ones above, such as 0, 10,
    // 20, 30 in attrintarray.
    attr_dictionary_process(x, d);
    return x;
}

void obex_tester_free(t_obex_tester *)
{
}

void *obex_tester_subclass_new(symbol *s, long ac, atom *av)
{
    if (!s_subclass_class)
        return nullptr;
    t_obex_tester_subclass *x = static_cast<t_obex_tester_subclass *>(
        class_super_construct(s_subclass_class, s, ac, av));
    // Set after the tester's constructor has processed the dictionary, so a new instance starts
    // with 93 here whatever the dictionary said.
    if (x)
        x->anotherattrint = 93;
    return x;
}

/* ---------------------------------------------------------------- messages */

void obex_tester_cant(t_obex_tester *)
{
    post("obex tester CANT");
    cpost("obex tester CANT\n");
}

void obex_tester_gimme(t_obex_tester *, symbol *, long ac, atom *)
{
    post("obex tester gimme: ac %ld", ac);
}

t_plixerr obex_tester_gimmeback(t_obex_tester *, symbol *, long ac, atom *av, atom *rv)
{
    // 7 answers 49, -3 answers 9 because the unsigned product wraps back to it, and an empty list
    // posts 0 but answers -1. With rv null the value is just posted.
    const bool any = ac > 0 && av;
    const t_atom_long v = any ? atom_getlong(av) : 0;
    post("obex tester gimmeback av = %lld", (long long)v);
    if (rv) {
        // Squared in unsigned arithmetic: a huge value wraps instead of overflowing.
        const uint64_t u = static_cast<uint64_t>(v);
        atom_setlong(rv, any ? static_cast<t_atom_long>(u * u) : -1);
    }
    return PLIX_ERR_NONE;
}

void obex_tester_bang(t_obex_tester *)
{
    post("obex tester bang");
    cpost("obex tester bang\n");
}

void obex_tester_int(t_obex_tester *, t_atom_long n)
{
    post("obex tester int %lld", (long long)n);
    cpost("obex tester int %lld\n", (long long)n);
}

void obex_tester_float(t_obex_tester *, double f)
{
    post("obex tester float %f", f);
    cpost("obex tester float %f\n", f);
}

void obex_tester_symbol(t_obex_tester *, symbol *s)
{
    const char *name = s && s->s_name ? s->s_name : "";
    post("obex tester symbol %s", name);
    cpost("obex tester symbol %s\n", name);
}

void obex_tester_anything(t_obex_tester *, symbol *s, long, atom *)
{
    post("obex tester anything: %s", s && s->s_name ? s->s_name : "");
}

void obex_tester_task(t_obex_tester *, symbol *, long, atom *)
{
    // Runs to the end in the calling thread: 50,000,000 rounds of two steps. The squares of a
    // cosine and sine add up to 1, so x stays at about 1 from the first step on, and the time is
    // the interesting part. Posting x keeps the loop's result in use.
    const double start = systimer_gettime();
    post("obex tester starting backgroundtask");
    cpost("obex tester starting backgroundtask\n");
    double x = 0.74;
    for (long i = 0; i < 50000000; i++) {
        x = std::hypot(std::cos(x), std::sin(x));
        x = std::hypot(std::cos(x), std::sin(x));
    }
    const double elapsed = systimer_gettime() - start;
    post("obex tester finished backgroundtask result=%f time=%f", x, elapsed);
    cpost("obex tester finished backgroundtask result=%f time=%f\n", x, elapsed);
}

void obex_tester_complete(t_obex_tester *x, symbol *, long, atom *)
{
    post("obex tester backgroundtask COMPLETE");
    cpost("obex tester backgroundtask COMPLETE\n");
    // ob is the first field, so this frees the whole instance; the caller must not use x
    // afterwards.
    freeobject(&x->ob);
}

void obex_tester_notify(t_obex_tester *, symbol *s, symbol *msg, void *sender, void *data)
{
    const char *sname = s && s->s_name ? s->s_name : "";
    const char *mname = msg && msg->s_name ? msg->s_name : "";
    // sender has to be a live object here, as its class name is read directly. The willfree notice
    // meets this, because freeobject sends it before taking the object apart.
    const char *cname = object_classname(sender)->s_name;
    // The data word is shown as its low 32 bits in hexadecimal.
    const unsigned int d = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data));
    post("obex tester NOTIFY: sender=%s, msg=%s, class=%s, obj=%p, data=%x", sname, mname, cname, sender, d);
    cpost("obex tester NOTIFY: sender=%s, msg=%s, class=%s, obj=%p, data=%x\n", sname, mname, cname, sender, d);
}

void *obex_tester_subclass_int(t_obex_tester_subclass *x, t_atom_long n)
{
    post("SUBCLASS int %lld", (long long)n);
    cpost("SUBCLASS int %lld\n", (long long)n);
    post("SUBCLASS calling super int");
    // The look-up starts at the superclass; sending "int" in the ordinary way would come back to
    // this handler without end.
    object_super_method(&x->t.ob, csym_int, n);
    post("SUBCLASS calling fakebang");
    return object_this_method(&x->t.ob, ksym_fakebang);
}

/* ---------------------------------------------------------------- "attrchar" */

t_plixerr obex_tester_getattrchar(t_obex_tester *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_NONE;
    // The caller's buffer is reused when it comes with both a pointer and a nonzero count.
    // Otherwise *av is replaced by a new block that the caller has to free, and *ac drops to 0 if
    // there is no memory.
    if (*ac == 0 || !*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av) {
            *ac = 0;
            return PLIX_ERR_OUT_OF_MEM;
        }
    }
    *ac = 1;
    atom_setlong(*av, x ? x->attrchar : 0);
    return PLIX_ERR_NONE;
}

t_plixerr obex_tester_attrchar(t_obex_tester *x, void *, long ac, atom *av)
{
    // The value is kept unnarrowed: 300 stays 300 although the attribute's type is char. Null
    // pointers or an empty list leave the field as it was and still answer PLIX_ERR_NONE.
    if (x && ac > 0 && av)
        x->attrchar = atom_getlong(av);
    return PLIX_ERR_NONE;
}

} // extern "C"

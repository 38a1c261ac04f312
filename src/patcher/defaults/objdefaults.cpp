/*
** The defaults objects: the class "defaults", its table of default attributes, their getter and setter, the
** change records and update transactions, which default applies to an object and the moving of objects from
** an old default to a new one. Main thread only.
** Invariants: each default attribute of an object is in its class table once, under the class and the
** attribute; its value is never empty and holds only numbers and symbols; an open transaction keeps one
** record per class and attribute (the first old value, the last new value) and is emptied when it ends.
*/
#include "patcher/defaults/objdefaults.h"
#include "patcher/defaults/objdefaults_private.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/subclass.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_private.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

// Stays null until the class is registered, which is how defaults_initclass knows that it has run.
plixclass *s_defaults_class = nullptr;
// The application's defaults object, made on the first call of defaults_getinstance. The "defs"
// symbol's s_thing is set and cleared together with it.
object *s_defaults_instance = nullptr;
// Set when a default of the application's object is changed through its setter; changes to other
// defaults objects leave it alone.
bool s_defaults_dirty = false;
long s_defaults_alive = 0;                           // defaults objects alive, the application's included
std::set<symbol *> *s_defaults_categories = nullptr; // the distinct categories defined (lives until exit)

const defaults_symbols &objdefaults_symtable()
{
    // Interned on first use and then kept, so the symbols can be compared by pointer.
    static const defaults_symbols y = [] {
        defaults_symbols s{};
        s.defaults = gensym("defaults");
        s.defs = gensym("defs");
        s.pound_P = gensym("#P");
        s.jpatcher = gensym("jpatcher");
        s.patcher_category = gensym("Patcher");
        s.empty = gensym("");
        s.atom_ = gensym("atom");
        s.object_ = gensym("object");
        s.symbol_ = gensym("symbol");
        s.long_ = gensym("long");
        s.label = gensym("label");
        s.style = gensym("style");
        s.category = gensym("category");
        s.enumvals = gensym("enumvals");
        s.defaultname = gensym("defaultname");
        s.nodefaultname = gensym("nodefaultname");
        s.valuechanged = gensym("defaultvaluechanged");
        s.transaction = gensym("defaultupdatetransaction");
        return s;
    }();
    return y;
}

// The cast is there because atom_gettype takes a non-const pointer; the atom is only read.
bool defaults_plain_atom(const atom &a)
{
    const long t = atom_gettype(const_cast<atom *>(&a));
    return t == A_LONG || t == A_FLOAT || t == A_SYM;
}

// Two empty lists are equal even when their pointers are null; with a count above 0, a null
// pointer on either side makes them differ.
bool defaults_same_atoms(long ac, const atom *av, long bc, const atom *bv)
{
    if (ac != bc || (ac > 0 && (!av || !bv)))
        return false;
    for (long i = 0; i < ac; i++)
        if (!atom_equal(av + i, bv + i))
            return false;
    return true;
}

// A null value is stored as the empty symbol, so the attribute of the attribute exists either way.
// Readers therefore test for null and for the empty symbol.
void add_attrattr_sym(object *d, symbol *name, const char *attrattr, symbol *value)
{
    atom a;
    atom_setsym(&a, value ? value : objdefaults_symtable().empty);
    object_attr_addattr_atoms(d, name->s_name, attrattr, objdefaults_symtable().symbol_, 0, 1, &a);
}

/* New objects of the class, and attributes a file leaves out as at their default, take the application's
   default: the registered class's prototype follows it. */
void follow_in_prototype(object *d, default_entry *e)
{
    // An entry has no class pointer until defaults_register supplies it, for instance when its
    // definition came before the class. Until then there is no prototype to write to.
    if (d != s_defaults_instance || !e->cls)
        return;
    if (t_dictionary *proto = dictionary_prototypefromclass(e->cls))
        dictionary_appendatoms(proto, e->attrname, (long)e->value.size(), e->value.data());
}

/* The getter of every default attribute: a copy of the value (a container's atoms copied out). */
t_plixerr default_get(object *d, t_attr *attr, long *ac, atom **av)
{
    default_entry *e = defaults_entry_byname(d, attr_getname(attr));
    if (!e || !ac || !av)
        return PLIX_ERR_GENERIC;
    char alloc = 0;
    // The caller may pass its own buffer with its size in ac, as defaults_comparevalue does for an
    // object's attributes, or a null array to have one allocated.
    if (atom_alloc_array((long)e->value.size(), ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    std::memcpy(*av, e->value.data(), e->value.size() * sizeof(atom));
    *ac = (long)e->value.size();
    return PLIX_ERR_NONE;
}

/* The setter: the change goes to the open transaction or to the listeners, then the value is stored. */
t_plixerr default_set(object *d, t_attr *attr, long ac, atom *av)
{
    default_entry *e = defaults_entry_byname(d, attr_getname(attr));
    if (!e)
        return PLIX_ERR_GENERIC;
    if (ac < 1 || !av) {
        object_error(d, "defaults: %s needs a value", e->name->s_name);
        return PLIX_ERR_GENERIC;
    }
    // A single default keeps one atom; a container takes all it is given.
    const long n = e->container ? ac : 1;
    // The atoms to be kept are all checked before anything is recorded, told or stored, so a
    // refused value leaves the default and the listeners untouched. A single default given "0.5
    // 0.7" checks and keeps 0.5 alone.
    for (long i = 0; i < n; i++) {
        if (!defaults_plain_atom(av[i])) {
            object_error(d, "defaults: %s takes numbers and symbols only", e->name->s_name);
            return PLIX_ERR_GENERIC;
        }
    }
    // A copy of the incoming atoms, which stays valid for the listeners and for the store below,
    // whatever happens to av meanwhile.
    std::vector<atom> next(av, av + n);
    defaults_state *st = defaults_state_of(d);
    // Recording and telling both come before the store, because both need the old value still in
    // the entry. Within a transaction the value itself is stored at once; it is the telling that
    // waits for the end.
    if (st->transaction) {
        defaults_record(st, e, next);
    } else {
        // The change record points straight into the entry and into next, so a listener may use
        // those arrays during the notification only. A listener that reads the attribute at this
        // moment still gets the old value.
        t_defaults_change change{};
        change.d_object = d;
        change.d_oldcount = (long)e->value.size();
        change.d_oldvalues = e->value.data();
        change.d_attrname = e->attrname;
        change.d_classname = e->classname;
        change.d_newcount = (long)next.size();
        change.d_newvalues = next.data();
        change.d_name = e->name;
        object_notify(d, objdefaults_symtable().valuechanged, &change);
    }
    // The listeners may have freed nothing of ours, but look again: the entry is the table's.
    e = defaults_entry_byname(d, attr_getname(attr));
    if (!e)
        return PLIX_ERR_GENERIC;
    e->value = std::move(next);
    // Only the application's object marks the defaults as changed and feeds the class prototype. A
    // patcher's or an object's own defaults stay with their owner.
    if (d == s_defaults_instance) {
        s_defaults_dirty = true;
        follow_in_prototype(d, e);
    }
    return PLIX_ERR_NONE;
}

void *defaults_newobj(symbol *, long, atom *)
{
    object *d = (object *)object_alloc(s_defaults_class);
    if (!d)
        return nullptr;
    auto *x = reinterpret_cast<t_defaults *>(d);
    // The state holds C++ containers, so it is built with new and destroyed in defaults_free; the
    // object itself holds just the pointer.
    x->d_state = new defaults_state();
    s_defaults_alive++;
    return d;
}

void defaults_free(t_defaults *x)
{
    delete x->d_state;
    x->d_state = nullptr;
    // The count must fall here for each object counted in defaults_newobj, as
    // defaults_applying_entry relies on it to skip its lookups.
    s_defaults_alive--;
    assert(s_defaults_alive >= 0);
    // When the application's object goes, both ways to reach it are cleared, and the next
    // defaults_getinstance makes a new one.
    if ((object *)x == s_defaults_instance) {
        s_defaults_instance = nullptr;
        objdefaults_symtable().defs->s_thing = nullptr;
    }
}

/* ---- Messages answered by direct call ---- */

long defaults_command_enable(object *, symbol *)
{
    return 1;
}

// The application's object is attached to itself, so its own notifications arrive here; they need
// no answer.
void defaults_notify(object *, symbol *, symbol *, void *, void *) {}

// Gives d its own copy of one application default, with its texts and enum values. Does nothing if
// d is the application's object or already has the default, so a value set there earlier is not
// overwritten.
void defaults_initnameddefault(object *d, symbol *classname, symbol *attrname)
{
    object *app = defaults_getinstance();
    if (!d || d == app || !classname || !attrname || defaults_hasvalue(d, classname, attrname))
        return;
    default_entry *from = defaults_entry(app, classname, attrname);
    if (!from)
        return;
    long enumc = 0;
    atom *enumv = nullptr;
    object_attr_attr_getvalueof(app, from->name, objdefaults_symtable().enumvals, &enumc, &enumv);
    // The value is copied: the two objects never share a container.
    std::vector<atom> value = from->value;
    defaults_define(d, classname, attrname, defaults_attrattr_sym(app, from->name, objdefaults_symtable().label),
                    defaults_attrattr_sym(app, from->name, objdefaults_symtable().style),
                    defaults_attrattr_sym(app, from->name, objdefaults_symtable().category), enumc, enumv,
                    (long)value.size(), value.data());
    // defaults_define takes one atom for a single default. A container that was set to one atom
    // would lose its nature in the copy, so the flag is carried over.
    if (default_entry *own = defaults_entry(d, classname, attrname))
        own->container = from->container;
    sysmem_freeptr(enumv);
}

/* A read-only copy of the class's prototype with this object's defaults for the class in place. */
object *defaults_createoverriddenprototype(object *d, plixclass *c)
{
    if (!d || !c)
        return nullptr;
    t_dictionary *proto = dictionary_prototypefromclass(c);
    // The overrides go into a clone, so the class's own prototype keeps its values. A class
    // without a prototype starts from an empty dictionary and ends up with the overrides alone.
    t_dictionary *copy = proto ? dictionary_clone(proto) : dictionary_new();
    if (!copy)
        return nullptr;
    // Writable just while the overrides go in; line by line they replace the prototype's value for
    // the same attribute name, and the copy is locked again before it is returned.
    dictionary_readonly(copy, 0);
    defaults_state *st = defaults_state_of(d);
    auto cls = st->classes.find(c->c_sym);
    if (cls != st->classes.end()) {
        for (auto &kv : cls->second)
            dictionary_appendatoms(copy, kv.first, (long)kv.second->value.size(), kv.second->value.data());
    }
    dictionary_readonly(copy, 1);
    return (object *)copy;
}

symbol *defaults_inspector_title(object *)
{
    return gensym(str_tr("Object Defaults"));
}

void defaults_inspector_color(object *, t_jrgba *c)
{
    if (c) {
        c->red = c->green = c->blue = 0.9;
        c->alpha = 1.0;
    }
}

void defaults_inspector_rect(object *, t_rect *r)
{
    // Sets the size only; the position in the rectangle is left as the caller had it.
    if (r) {
        r->width = 500;
        r->height = 400;
    }
}

symbol *defaults_inspector_clueclass(object *)
{
    return objdefaults_symtable().defaults;
}
long defaults_inspector_tabheight(object *)
{
    return 30;
}
symbol *defaults_inspector_tabextras(object *)
{
    // The tab colour repeats the 0.9 grey of defaults_inspector_color, so the two need changing
    // together.
    return gensym("@scrollmode 1 @tabcolor 0.9 0.9 0.9 1.");
}
symbol *defaults_inspector_toolbarid(object *)
{
    return gensym("defaultswindow");
}

void defaults_inspector_customize(object *, object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, gensym("name_width"), 240);
}

symbol *defaults_inspector_getcommontabname(object *)
{
    return gensym(str_tr("Patcher"));
}

/* Keeps the attributes whose category is "Patcher". */
long defaults_commontab_filter(object *d, object *attr)
{
    symbol *name = attr ? attr_getname((t_attr *)attr) : nullptr;
    // Compares with the untranslated category symbol, whereas the tab's title goes through str_tr.
    // The filter therefore works the same in every language. Symbols are interned, so comparing
    // pointers is enough.
    return name && defaults_attrattr_sym(d, name, objdefaults_symtable().category) ==
                       objdefaults_symtable().patcher_category
               ? 1
               : 0;
}

method defaults_inspector_getcommontabfiltermethod(object *)
{
    return PLIX_METHOD(defaults_commontab_filter);
}

void defaults_dumpclass_msg(object *d, symbol *classname, symbol *ns)
{
    defaults_dumpclass(d, classname, ns);
}
void defaults_loadskin_msg(object *d, symbol *name)
{
    defaults_loadskin(d, name);
}
void defaults_saveskin_msg(object *d)
{
    defaults_saveskin(d);
}
void defaults_defaultdefaults_msg(object *d)
{
    defaults_defaultdefaults(d);
}

/* The defaults object that o names as its own ("defaults" entry), or null. */
object *defaults_own(void *o)
{
    object *d = nullptr;
    if (object_obex_lookup(o, objdefaults_symtable().defaults, &d) != PLIX_ERR_NONE || !d ||
        !object_classname_compare(d, objdefaults_symtable().defaults))
        return nullptr;
    return d;
}

/* The patcher o lives in: its "#P" entry, else, for a box, the patcher holding it; null when none. */
t_jpatcher *defaults_patcher_of(void *o)
{
    object *p = nullptr;
    if (object_obex_lookup(o, objdefaults_symtable().pound_P, &p) == PLIX_ERR_NONE && p)
        return patcher_private::as_patcher(p);
    // The cast to a box below holds for user interface classes only, so all others stop here.
    if (!class_is_ui(object_class(o)))
        return nullptr;
    t_jpatcher *holder = patcher_private::live_patcher(jbox_get_patcher(static_cast<t_jbox *>(o)));
    // The patcher counts only if it lists the box as its own; a box that names a patcher not
    // holding it gets null.
    return holder && jpatcher_hasbox(holder, o) ? holder : nullptr;
}

/* The defaults entry that applies to o's attribute, or null. */
default_entry *defaults_applying_entry(object *o, symbol *attrname)
{
    symbol *cls = object_classname(o);
    // Without a defaults object besides the application's (the common case) no object or patcher has one.
    if (s_defaults_alive <= (s_defaults_instance ? 1 : 0))
        return s_defaults_instance ? defaults_entry(s_defaults_instance, cls, attrname) : nullptr;
    object *d = defaults_own(o);
    if (!d) {
        if (t_jpatcher *p = defaults_patcher_of(o))
            d = defaults_own(p);
    }
    if (d)
        if (default_entry *e = defaults_entry(d, cls, attrname))
            return e;
    return s_defaults_instance ? defaults_entry(s_defaults_instance, cls, attrname) : nullptr;
}

} // namespace

/* ---- Shared with the files of the defaults ---- */

symbol *defaults_attrattr_sym(object *d, symbol *name, symbol *attrattr)
{
    long ac = 0;
    atom *av = nullptr;
    symbol *s = nullptr;
    if (object_attr_attr_getvalueof(d, name, attrattr, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av &&
        atom_gettype(av) == A_SYM)
        s = atom_getsym(av);
    // The symbol is interned and outlives the atoms, so the array can be released before the
    // symbol is returned.
    sysmem_freeptr(av);
    return s;
}

const defaults_symbols &defaults_syms()
{
    return objdefaults_symtable();
}

defaults_state *defaults_state_of(object *d)
{
    // d must be a defaults object and not null. The assertion is the only check, and it is gone in
    // builds with NDEBUG, so callers holding an unknown object test its class first, as
    // defaults_hasvalue does.
    assert(d && object_classname_compare(d, objdefaults_symtable().defaults));
    return reinterpret_cast<t_defaults *>(d)->d_state;
}

// The lookup by class and attribute uses plain pointers; the entries themselves are owned by the
// table searched in defaults_entry_byname. An entry has to be in both tables to be found both
// ways.
default_entry *defaults_entry(object *d, symbol *classname, symbol *attrname)
{
    if (!d)
        return nullptr;
    defaults_state *st = defaults_state_of(d);
    auto c = st->classes.find(classname);
    if (c == st->classes.end())
        return nullptr;
    auto a = c->second.find(attrname);
    return a == c->second.end() ? nullptr : a->second;
}

default_entry *defaults_entry_byname(object *d, symbol *name)
{
    if (!d || !name)
        return nullptr;
    defaults_state *st = defaults_state_of(d);
    auto e = st->byname.find(name);
    return e == st->byname.end() ? nullptr : e->second.get();
}

// Must run while the entry still holds its old value. If a size goes from 12 to 14 and then to 16
// in one transaction, the record ends up with old 12 and new 16, so an object still at 12 moves
// straight to 16.
void defaults_record(defaults_state *st, default_entry *e, const std::vector<atom> &next)
{
    auto &byattr = st->pending[e->classname];
    auto found = byattr.find(e->attrname);
    if (found == byattr.end()) {
        defaults_recorded r;
        r.classname = e->classname;
        r.attrname = e->attrname;
        r.name = e->name;
        r.oldvalue = e->value;
        r.newvalue = next;
        byattr.emplace(e->attrname, std::move(r));
    } else {
        found->second.newvalue = next; // the first old value stays
    }
}

// For callers that must not bring the application's object into being by asking for it.
object *defaults_getinstance_ifmade()
{
    return s_defaults_instance;
}

// Returns the former state, so a caller can make changes that should not count and then put the
// flag back.
bool defaults_setting_dirty(bool dirty)
{
    const bool was = s_defaults_dirty;
    s_defaults_dirty = dirty;
    return was;
}

extern "C" {

long defaults_initclass(void)
{
    if (s_defaults_class)
        return 0;
    plixclass *c = class_new("defaults", PLIX_METHOD(defaults_newobj), PLIX_METHOD(defaults_free),
                             (long)sizeof(t_defaults), nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(defaults_dumpclass_msg), "dumpclass", A_SYM, A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(defaults_loadskin_msg), "loadskin", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(defaults_saveskin_msg), "saveskin", 0);
    class_addmethod(c, PLIX_METHOD(defaults_defaultdefaults_msg), "defaultdefaults", 0);
    // Methods marked A_CANT are called directly with their own parameters and cannot be reached by
    // a typed message; the four above can.
    class_addmethod(c, PLIX_METHOD(defaults_command_enable), "command_enable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_initnameddefault), "initnameddefault", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_createoverriddenprototype), "createoverriddenprototype", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_title), "inspector_title", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_color), "inspector_color", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_rect), "inspector_rect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_clueclass), "inspector_clueclass", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_tabheight), "inspector_tabheight", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_tabextras), "inspector_tabextras", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_toolbarid), "inspector_toolbarid", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_customize), "inspector_customize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_getcommontabname), "inspector_getcommontabname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(defaults_inspector_getcommontabfiltermethod), "inspector_getcommontabfiltermethod",
                    A_CANT, 0);
    if (class_register(csym_nobox, c) != PLIX_ERR_NONE) {
        object_free(c);
        return -1;
    }
    // Set only after registration has succeeded. A failed attempt frees the class and leaves the
    // pointer null, so the next call tries again.
    s_defaults_class = c;
    return 0;
}

object *defaults_new(void)
{
    if (defaults_initclass() != 0)
        return nullptr;
    return (object *)defaults_newobj(objdefaults_symtable().defaults, 0, nullptr);
}

object *defaults_getinstance(void)
{
    if (s_defaults_instance)
        return s_defaults_instance;
    object *d = defaults_new();
    if (!d)
        return nullptr;
    // Stored before the registration and the attachment, so a call back into defaults_getinstance
    // from either of them finds this object and does not make a second one.
    s_defaults_instance = d;
    object_register_unique(csym_nobox, symbol_unique(), d);
    objdefaults_symtable().defs->s_thing = d;
    object_attach_byptr(d, d);
    return d;
}

symbol *defaults_sym(symbol *classname, symbol *attrname)
{
    // The attribute name of a default joins both names: class "slider" and attribute "bgcolor"
    // give "slider_bgcolor".
    if (!classname || !attrname)
        return nullptr;
    return gensym((std::string(classname->s_name) + "_" + attrname->s_name).c_str());
}

t_plixerr defaults_define(object *d, symbol *classname, symbol *attrname, symbol *label, symbol *style,
                          symbol *category, long enumc, atom *enumv, long valuec, atom *valuev)
{
    // The names, the count and each atom are checked before the tables change, which keeps the
    // rule that a stored value is never empty and holds plain atoms only.
    if (!d || !classname || !attrname || valuec < 1 || !valuev || classname == objdefaults_symtable().empty ||
        attrname == objdefaults_symtable().empty)
        return PLIX_ERR_GENERIC;
    for (long i = 0; i < valuec; i++)
        if (!defaults_plain_atom(valuev[i]))
            return PLIX_ERR_GENERIC;
    defaults_state *st = defaults_state_of(d);
    symbol *name = defaults_sym(classname, attrname);
    if (st->byname.count(name)) {
        // Defined again (a definitions file after the class): the value and the texts are the newer ones.
        default_entry *e = st->byname[name].get();
        // This path stores directly and not through the setter: the listeners are not told and the
        // changed mark stays as it is.
        e->value.assign(valuev, valuev + valuec);
        e->container = valuec > 1;
        follow_in_prototype(d, e);
    } else {
        object *attr = attribute_new(name->s_name, objdefaults_symtable().atom_, 0, PLIX_METHOD(default_get),
                                     PLIX_METHOD(default_set));
        // Once added, the attribute belongs to the object; if adding fails it is still ours and is
        // freed here. The tables are filled only afterwards, so a failure leaves no entry without
        // an attribute.
        if (!attr || object_addattr(d, attr) != PLIX_ERR_NONE) {
            if (attr)
                object_free(attr);
            return PLIX_ERR_GENERIC;
        }
        auto e = std::make_unique<default_entry>();
        e->classname = classname;
        e->attrname = attrname;
        e->name = name;
        e->value.assign(valuev, valuev + valuec);
        e->container = valuec > 1;
        // The plain pointer is taken before the ownership moves on the next line; the entry stays
        // at the same address after the move.
        st->classes[classname][attrname] = e.get();
        st->byname.emplace(name, std::move(e));
    }
    // Without a category the class name serves, and "jpatcher" is turned into "Patcher". That is
    // the symbol which defaults_commontab_filter looks for.
    symbol *cat = category && category != objdefaults_symtable().empty ? category : classname;
    if (cat == objdefaults_symtable().jpatcher)
        cat = objdefaults_symtable().patcher_category;
    add_attrattr_sym(d, name, "label", label);
    add_attrattr_sym(d, name, "style", style);
    add_attrattr_sym(d, name, "classname", classname);
    add_attrattr_sym(d, name, "attrname", attrname);
    add_attrattr_sym(d, name, "category", cat);
    if (cat == objdefaults_symtable().patcher_category)
        object_attr_addattr_parse(d, name->s_name, "category_first", objdefaults_symtable().long_, 0, "1");
    if (enumc > 0 && enumv)
        object_attr_addattr_atoms(d, name->s_name, "enumvals", objdefaults_symtable().atom_, 0, enumc, enumv);
    // The defined value, so that "defaultdefaults" can go back to it.
    if (t_dictionary *proto = dictionary_prototypefromclass(s_defaults_class))
        dictionary_appendatoms(proto, name, valuec, valuev);
    // Shared by all defaults objects. Categories are only ever added, so the count does not fall
    // when a defaults object is freed.
    if (!s_defaults_categories)
        s_defaults_categories = new std::set<symbol *>();
    s_defaults_categories->insert(cat);
    return PLIX_ERR_NONE;
}

// Connects a class attribute to its default. If a definition came first, the stored entry gets its
// class pointer and any missing texts; otherwise a new default is made from the value in the
// class's prototype.
void defaults_register(plixclass *c, object *attr)
{
    if (!c || !attr)
        return;
    object *d = defaults_getinstance();
    symbol *attrname = attr_getname((t_attr *)attr);
    if (!d || !attrname)
        return;
    const defaults_symbols &y = objdefaults_symtable();
    symbol *classname = c->c_sym;
    long pc = 0;
    atom *pv = nullptr;
    t_dictionary *proto = dictionary_prototypefromclass(c);
    // A count of 0 stands for no usable prototype value: an existing entry then keeps its own
    // value, and a new one is not made.
    if (!proto || dictionary_getatoms(proto, attrname, &pc, &pv) != PLIX_ERR_NONE || pc < 1)
        pc = 0;
    symbol *label = object_attr_getsym(attr, y.label);
    symbol *style = object_attr_getsym(attr, y.style);
    symbol *category = classname == y.jpatcher ? y.patcher_category : classname;
    if (default_entry *e = defaults_entry(d, classname, attrname)) {
        e->cls = c;
        symbol *had = defaults_attrattr_sym(d, e->name, y.label);
        // A label given by the definition wins. If it is missing, one is built from the
        // attribute's label and the class: "Color" for class "slider" becomes "Color (slider)".
        if (!had || had == y.empty) {
            std::string text = std::string(label ? label->s_name : "") + " (" + classname->s_name + ")";
            add_attrattr_sym(d, e->name, "label", gensym(text.c_str()));
        }
        if (style && style != y.empty)
            add_attrattr_sym(d, e->name, "style", style);
        add_attrattr_sym(d, e->name, "category", category);
        // A prototype container of another size replaces the stored default.
        if (pc > 1 && (long)e->value.size() != pc) {
            bool plain = true;
            for (long i = 0; i < pc && plain; i++)
                plain = defaults_plain_atom(pv[i]);
            if (plain) {
                e->value.assign(pv, pv + pc);
                e->container = true;
            }
        }
        return;
    }
    // An attribute marked "nodefaultname" opts out of having a default. The mark is looked at only
    // when no entry exists already.
    if (object_attr_getlong(attr, y.nodefaultname) || pc < 1)
        return;
    long enumc = 0;
    atom *enumv = nullptr;
    object_attr_getvalueof(attr, y.enumvals, &enumc, &enumv);
    defaults_define(d, classname, attrname, label, style, category, enumc, enumv, pc, pv);
    sysmem_freeptr(enumv);
    // defaults_define does not know the class pointer, so it is filled in here. Without it, later
    // changes would not reach the prototype.
    if (default_entry *e = defaults_entry(d, classname, attrname))
        e->cls = c;
}

t_plixerr defaults_attr_getvalueof(object *o, symbol *attrname, long *argc, atom **argv, char *owned)
{
    if (owned)
        *owned = 0;
    if (!o || !attrname || !argc || !argv)
        return PLIX_ERR_GENERIC;
    default_entry *e = defaults_applying_entry(o, attrname);
    if (!e)
        return PLIX_ERR_GENERIC;
    // A container is lent, with owned left at 0: the atoms belong to the entry, must not be freed
    // and are good until the default changes. A single value is copied below, and owned becomes 1
    // so that the caller knows to free it.
    if (e->container) {
        *argc = (long)e->value.size();
        *argv = e->value.data();
        return PLIX_ERR_NONE;
    }
    atom *copy = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * e->value.size()));
    if (!copy)
        return PLIX_ERR_OUT_OF_MEM;
    std::memcpy(copy, e->value.data(), sizeof(atom) * e->value.size());
    *argc = (long)e->value.size();
    *argv = copy;
    if (owned)
        *owned = 1;
    return PLIX_ERR_NONE;
}

// Lends the entry's own atoms without copying, so the pointer is good until that default is set or
// defined again. When no default applies, the result is null and the count 0.
const atom *defaults_applying_value(object *o, symbol *attrname, long *argc)
{
    if (argc)
        *argc = 0;
    default_entry *e = o && attrname ? defaults_applying_entry(o, attrname) : nullptr;
    if (!e || e->value.empty())
        return nullptr;
    if (argc)
        *argc = (long)e->value.size();
    return e->value.data();
}

// Gives 1 if the object's current value equals the default that applies to it, and 0 if not, if no
// default applies or if the value cannot be read.
long defaults_comparevalue(object *o, symbol *attrname)
{
    if (!o || !attrname)
        return 0;
    default_entry *e = defaults_applying_entry(o, attrname);
    if (!e)
        return 0;
    // The current value into a buffer of ours when it fits; a getter that needs more gets a new array.
    atom buf[16];
    // Sixteen atoms spare an allocation in the usual case: a colour of 4 fits. For a list of 20,
    // the getter either fails or hands back another array; that array is released and the value is
    // asked for again with a null pointer.
    long vc = (long)(sizeof buf / sizeof buf[0]);
    atom *vv = buf;
    if (object_attr_getvalueof(o, attrname, &vc, &vv) != PLIX_ERR_NONE || vv != buf) {
        if (vv != buf)
            sysmem_freeptr(vv);
        vc = 0;
        vv = nullptr;
        if (object_attr_getvalueof(o, attrname, &vc, &vv) != PLIX_ERR_NONE) {
            sysmem_freeptr(vv);
            return 0;
        }
        const long same = defaults_same_atoms(vc, vv, (long)e->value.size(), e->value.data()) ? 1 : 0;
        sysmem_freeptr(vv);
        return same;
    }
    return defaults_same_atoms(vc, vv, (long)e->value.size(), e->value.data()) ? 1 : 0;
}

// Moves an object along with a default only if it still has the old value. With a default going
// from 12 to 14, an object at 12 becomes 14, while one the user set to 10 stays at 10.
void defaults_setdefaultvalue(object *o, void *change)
{
    auto *c = static_cast<t_defaults_change *>(change);
    if (!o || !c || !c->d_attrname || c->d_newcount < 1 || !c->d_newvalues)
        return;
    long vc = 0;
    atom *vv = nullptr;
    if (object_attr_getvalueof(o, c->d_attrname, &vc, &vv) != PLIX_ERR_NONE) {
        sysmem_freeptr(vv);
        return;
    }
    const bool atold = vc == c->d_oldcount && (vc <= 0 || defaults_same_atoms(vc, vv, c->d_oldcount, c->d_oldvalues));
    sysmem_freeptr(vv);
    if (!atold)
        return;
    // A box of a patcher with an editing controller changes as an edit of that patcher, which undo reverts.
    t_jpatcher *p = defaults_patcher_of(o);
    // The check that the patcher holds the box comes first, as defaults_patcher_of can also return
    // a patcher from the object's "#P" entry.
    if (p && p->p_controller && jpatcher_hasbox(p, o)) {
        atom target;
        atom_setobj(&target, o);
        jpatchercontroller_setattr(reinterpret_cast<t_jpatchercontroller *>(p->p_controller), 1, &target, c->d_attrname,
                                   -1, c->d_newcount, c->d_newvalues);
        return;
    }
    object_attr_setvalueof(o, c->d_attrname, c->d_newcount, c->d_newvalues);
}

long defaults_hasvalue(object *d, symbol *classname, symbol *attrname)
{
    // Unlike defaults_entry, this accepts an object of another class and answers 0, so it can be
    // asked before the class is known.
    if (!d || !object_classname_compare(d, objdefaults_symtable().defaults))
        return 0;
    return defaults_entry(d, classname, attrname) ? 1 : 0;
}

long defaults_change_names(void *change, symbol **classname, symbol **attrname)
{
    auto *c = static_cast<t_defaults_change *>(change);
    if (!c)
        return -1;
    if (classname)
        *classname = c->d_classname;
    if (attrname)
        *attrname = c->d_attrname;
    return 0;
}

long defaults_getcolor(symbol *classname, symbol *attrname, t_jrgba *out)
{
    default_entry *e = defaults_entry(s_defaults_instance, classname, attrname);
    if (!e || !out || e->value.size() < 3)
        return -1;
    // Each atom must be a number, including those past the fourth, so a list with a symbol in it
    // is not taken for a colour.
    for (const atom &a : e->value) {
        const long t = atom_gettype(const_cast<atom *>(&a));
        if (t != A_LONG && t != A_FLOAT)
            return -1;
    }
    atom *v = e->value.data();
    out->red = atom_getfloat(v);
    out->green = atom_getfloat(v + 1);
    out->blue = atom_getfloat(v + 2);
    out->alpha = e->value.size() > 3 ? atom_getfloat(v + 3) : 1.0;
    return 0;
}

void defaults_update_transaction_begin(object *d)
{
    if (!d)
        return;
    // A flag and not a count: a second begin changes nothing, and the first end closes the
    // transaction.
    defaults_state_of(d)->transaction = true;
}

void defaults_update_transaction_end(object *d)
{
    if (!d)
        return;
    defaults_state *st = defaults_state_of(d);
    if (!st->transaction)
        return;
    // The message carries no data; a listener picks up the changes by calling
    // defaults_update_transaction_object_apply for its objects. The records must therefore live
    // until the notification returns and are cleared only after it.
    if (!st->pending.empty())
        object_notify(d, objdefaults_symtable().transaction, nullptr);
    st->pending.clear();
    st->transaction = false;
}

void defaults_update_transaction_object_apply(object *d, object *o)
{
    if (!d || !o || !object_classname_compare(d, objdefaults_symtable().defaults))
        return;
    defaults_state *st = defaults_state_of(d);
    // Useful only between the "defaultupdatetransaction" message and the clearing that follows it.
    // At other times outside a transaction there are no records and the object is left alone.
    auto cls = st->pending.find(object_classname(o));
    if (cls == st->pending.end())
        return;
    for (auto &kv : cls->second) {
        defaults_recorded &r = kv.second;
        // Records are kept per class, so each attribute is checked on the object itself: it must
        // exist there and carry a "defaultname", or it does not follow a default.
        if (!object_attr_get(o, r.attrname) || !object_attr_attr_get(o, r.attrname, objdefaults_symtable().defaultname))
            continue;
        t_defaults_change change{};
        // The arrays point into the record and are used during the call below only. The record
        // holds the first old value, so the test for an object still at its default is made
        // against the value from before the transaction.
        change.d_object = d;
        change.d_oldcount = (long)r.oldvalue.size();
        change.d_oldvalues = r.oldvalue.data();
        change.d_attrname = r.attrname;
        change.d_classname = r.classname;
        change.d_newcount = (long)r.newvalue.size();
        change.d_newvalues = r.newvalue.data();
        change.d_name = r.name;
        defaults_setdefaultvalue(o, &change);
    }
}

void defaults_attach(t_jpatcher *p)
{
    // Makes the application's object if there is none yet, so a patcher attached early still hears
    // of later changes. Detaching uses the existing object and never makes one.
    object *d = defaults_getinstance();
    if (p && d)
        object_attach_byptr(p, d);
}

void defaults_detach(t_jpatcher *p)
{
    if (p && s_defaults_instance)
        object_detach_byptr(p, s_defaults_instance);
}

void defaults_defaultfont(symbol **name, double *size)
{
    // Comes from the preferences and not from the table of defaults. Either pointer may be null if
    // only the other value is wanted.
    if (name)
        *name = preferences_getdefaultfontname();
    if (size)
        *size = preferences_getdefaultfontsize();
}

long defaults_isdirty(void)
{
    return s_defaults_dirty ? 1 : 0;
}

long defaults_categorycount(void)
{
    // The set is made by the first successful defaults_define, so before that the count is 0.
    return s_defaults_categories ? (long)s_defaults_categories->size() : 0;
}

} // extern "C"

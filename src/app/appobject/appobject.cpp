/*
** The class "plix" and its one instance, and the new-object set-up that binds "#N", "plix", "g_plix_newest",
** "glimr" and "gmr". The message table comes from appmessages_gen.cpp; the set-up adds it in two stretches,
** first under the sticky method attribute "undocumented" 1, then without it, so every method ends up with
** exactly the mark its row gives. Everything runs once on the main thread before other kernel threads start.
*/
#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"

#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/notifyentry.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstddef>

extern "C" {
object g_plix_qnewobj = {};
}

namespace {

plixclass *s_plix_class = nullptr;
// The legacy creation class's method table slot; null until obj_new installs the class on first use.
messlist *s_qnew_class = nullptr;

/* ---- The legacy creation class, until the built-in objects bring theirs ---- */

// A creation receiver's list methods are called without the object: (selector, count, atoms).
void *qnew_anything(symbol *s, long ac, atom *av)
{
    short n = static_cast<short>(ac < 0 ? 0 : (ac > 32767 ? 32767 : ac));
    return newload(s, n, av);
}

/* ---- Attributes ---- */

// "activewindow": stores the object of the first atom (null for anything else), attached so that its "free"
// notice clears it (plix_notify): a window that went is never kept, whoever made it active last.
t_plixerr plix_attr_setactivewindow(t_plix *x, void *attr, long ac, atom *av)
{
    (void)attr;
    object *window = (ac > 0 && av && atom_gettype(av) == A_OBJ) ? static_cast<object *>(atom_getobj(av)) : nullptr;
    if (window == x->activewindow)
        return PLIX_ERR_NONE;
    if (x->activewindow)
        object_detach_byptr(x, x->activewindow);
    x->activewindow = window;
    if (window)
        object_attach_byptr_register(x, window, csym_nobox);
    return PLIX_ERR_NONE;
}

// Four-double colours: 0 0 0 1 without atoms; missing colour components are 0 and a missing alpha is 1.
t_plixerr plix_attr_setrgba(t_plix *x, void *attr, long ac, atom *av)
{
    (void)attr;
    double *rgba = x->fontpanelfontcolor;
    for (int i = 0; i < 4; i++)
        rgba[i] = (i < ac && av) ? atom_getfloat(av + i) : (i == 3 ? 1.0 : 0.0);
    return PLIX_ERR_NONE;
}

// What an attribute has besides its type, flags and default.
enum { kPlain = 0, kActiveWindowSetter = 1, kColour = 2, kDocumented = 4 };

struct attrdef {
    const char *name;
    const char *type;
    long flags;
    long offset;
    const char *defaultvalue; // null: no "default"
    int extra;
};

const long kNoUserSet = static_cast<long>(ATTRFLAG_NOUSERSET);

#define PLIX_FIELD(f) static_cast<long>(offsetof(t_plix, f))
const attrdef kAttributes[] = {
    {"activewindow", "object", kNoUserSet, PLIX_FIELD(activewindow), nullptr, kActiveWindowSetter},
    {"activenonfloatingwindow", "object", kNoUserSet, PLIX_FIELD(activenonfloatingwindow), nullptr, kPlain},
    {"fontpanelfontname", "symbol", kNoUserSet, PLIX_FIELD(fontpanelfontname), "Arial", kPlain},
    {"fontpanelfontsize", "float32", kNoUserSet, PLIX_FIELD(fontpanelfontsize), "12", kPlain},
    {"fontpanelfontface", "char", kNoUserSet, PLIX_FIELD(fontpanelfontface), "0", kPlain},
    {"fontpanelfontcolor", "float64", kNoUserSet, PLIX_FIELD(fontpanelfontcolor), "0. 0. 0. 1.", kColour},
    {"quitting", "char", kNoUserSet, PLIX_FIELD(quitting), "0", kPlain},
    {"eventinterval", "long", 0, PLIX_FIELD(eventinterval), nullptr, kPlain},
    {"mixerlatency", "float64", 0, PLIX_FIELD(mixerlatency), nullptr, kPlain},
    {"mixerramptime", "float64", 0, PLIX_FIELD(mixerramptime), nullptr, kPlain},
    {"mixerparallel", "char", 0, PLIX_FIELD(mixerparallel), nullptr, kPlain},
    {"mixerasyncmode", "char", 0, PLIX_FIELD(mixerasyncmode), nullptr, kPlain},
    {"mixergbitmode", "char", 0, PLIX_FIELD(mixergbitmode), nullptr, kPlain},
    {"openplixzip", "char", 0, PLIX_FIELD(openplixzip), nullptr, kPlain},
    {"scrollbarmode", "char", 0, PLIX_FIELD(scrollbarmode), nullptr, kPlain},
    {"plixurlproxy", "symbol", 0, PLIX_FIELD(plixurlproxy), nullptr, kPlain},
    {"isruntime", "char", 0, PLIX_FIELD(isruntime), nullptr, kPlain},
    {"islib", "char", 0, PLIX_FIELD(islib), nullptr, kPlain},
    {"locked", "long", 0, PLIX_FIELD(locked), nullptr, kPlain},
    {"disablevirtualmidisources", "char", 0, PLIX_FIELD(disablevirtualmidisources), nullptr, kDocumented},
    {"disablevirtualmididestinations", "char", 0, PLIX_FIELD(disablevirtualmididestinations), nullptr, kDocumented},
};
#undef PLIX_FIELD

// The attribute's own type, as it answers "gettype": a default is parsed in that type.
symbol *attr_owntype(plixclass *c, const char *name)
{
    object *a = class_attr_get(c, gensym(name));
    symbol *t = a ? static_cast<symbol *>(object_method(a, csym_gettype)) : nullptr;
    return t ? t : csym_long;
}

void add_attributes(plixclass *c)
{
    for (const attrdef &d : kAttributes) {
        const bool isactive = d.extra & kActiveWindowSetter;
        const bool iscolor = d.extra & kColour;
        object *a = nullptr;
        if (iscolor)
            a = attr_offset_array_new(d.name, gensym(d.type), 4, d.flags, nullptr, PLIX_METHOD(plix_attr_setrgba), 0,
                                      d.offset);
        else
            a = attr_offset_new(d.name, gensym(d.type), d.flags, nullptr,
                                isactive ? PLIX_METHOD(plix_attr_setactivewindow) : nullptr, d.offset);
        if (!a)
            continue;
        if (class_addattr(c, a)) {
            freeobject(a);
            continue;
        }
        if (d.defaultvalue)
            class_attr_addattr_parse(c, d.name, "default", attr_owntype(c, d.name), 0, d.defaultvalue);
        class_attr_addattr_parse(c, d.name, "invisible", csym_long, 0, "1");
        if (iscolor)
            class_attr_addattr_parse(c, d.name, "paint", csym_long, 0, "1");
        if (d.extra & kDocumented)
            class_attr_addattr_parse(c, d.name, "documented", csym_long, 0, "1");
    }
}

/* ---- Messages ---- */

void mark_undocumented(plixclass *c, const char *selector, const char *value)
{
    object *mo = class_getmethod_object(c, gensym(selector));
    if (mo)
        object_addattr_parse(mo, "undocumented", csym_long, 0, value);
}

void add_messages(plixclass *c)
{
    object *sticky = attribute_new_parse("undocumented", csym_long, 0, "1");
    if (sticky && class_sticky(c, csym_sticky_method, psym_undocumented, sticky))
        freeobject(sticky);
    for (int stretch = 1; stretch >= 0; stretch--) {
        if (stretch == 0)
            class_sticky_clear(c, csym_sticky_method, psym_undocumented);
        for (long i = 0; i < g_appmessages_count; i++) {
            const t_appmessage &m = g_appmessages[i];
            if (m.sticky != stretch)
                continue;
            const char *t = m.types;
            class_addmethod(c, m.fn, m.selector, int(t[0]), int(t[1]), int(t[2]), int(t[3]), int(t[4]), int(t[5]),
                            int(t[6]), 0);
            // Under the sticky mark only a documented row needs its own value; after it only a hidden one.
            if (stretch == 1 && m.hidden == 0)
                mark_undocumented(c, m.selector, "0");
            else if (stretch == 0 && m.hidden == 1)
                mark_undocumented(c, m.selector, "1");
            assert(class_fastmess(c, gensym(m.selector)) && "every row of the table is a method");
        }
    }
}

} // namespace

void appobject_qnew_setup(void)
{
    c_new(psym_qnew, nullptr, static_cast<long>(sizeof(object)), 0, 1);
    addmess(PLIX_METHOD(qnew_anything), "anything", A_GIMME, 0);
}

extern "C" {

plixclass *plix_initclass(void)
{
    if (s_plix_class)
        return s_plix_class;
    plixclass *c = class_new("plix", PLIX_METHOD(plix_new), nullptr, static_cast<long>(sizeof(t_plix)), nullptr,
                             A_CANT, 0);
    if (!c)
        return nullptr;
    add_messages(c);
    add_attributes(c);
    preferences_plixclass(c);
    class_register(csym_nobox, c);
    s_plix_class = c;
    glimrdummy_initclass();
    plix_initsupportinfo();
    return c;
}

t_plix *plix_new(void)
{
    if (!s_plix_class)
        return nullptr;
    t_plix *x = static_cast<t_plix *>(object_alloc(s_plix_class));
    if (!x)
        return nullptr;
    x->activewindow = nullptr;
    x->activenonfloatingwindow = nullptr;
    x->eventinterval = 2;
    // The font panel starts at its attribute defaults, so a getter never meets a null symbol.
    x->fontpanelfontname = psym_Arial;
    x->fontpanelfontsize = 12.0f;
    x->fontpanelfontcolor[0] = x->fontpanelfontcolor[1] = x->fontpanelfontcolor[2] = 0.0;
    x->fontpanelfontcolor[3] = 1.0;
    x->mixerlatency = 30.0;
    x->mixerramptime = 10.0;
    x->mixerparallel = x->mixerasyncmode = x->mixergbitmode = 0;
    x->openplixzip = 1;
    x->scrollbarmode = 2;
    x->plixurlproxy = csym_emptyname;
    x->isruntime = 1;
    x->islib = 0;
    x->locked = 1;
    x->pbs = psym_production;
    x->disablevirtualmidisources = x->disablevirtualmididestinations = 0;
    return x;
}

t_plix *plix_get(void)
{
    object *o = csym_plix->s_thing;
    return (o && s_plix_class && object_class(o) == s_plix_class) ? reinterpret_cast<t_plix *>(o) : nullptr;
}

void m_obj_init(void)
{
    static bool done = false;
    if (done)
        return;
    assert(systhread_ismainthread() && "the new-object set-up runs on the main thread");
    done = true;

    method setup = PLIX_METHOD(g_appobject_seams.c_qnew);
    object *maker = static_cast<object *>(obj_new(&s_qnew_class, setup));
    if (maker) {
        g_plix_qnewobj = *maker;
        sysmem_freeptr(maker);
        csym_pound_N->s_thing = &g_plix_qnewobj;
    }

    if (plix_initclass()) {
        t_plix *x = plix_new();
        if (x) {
            csym_plix->s_thing = &x->p_ob;
            object_register(csym_nobox, symbol_unique(), x);
        }
    }
    csym_g_plix_newest->s_thing = reinterpret_cast<object *>(&g_plix_newest);
    preferences_defaults();
    dll_initclass();
    object *placeholder = static_cast<object *>(glimrdummy_new());
    if (placeholder) {
        ksym_glimr->s_thing = placeholder;
        psym_gmr->s_thing = placeholder;
    }
}

} // extern "C"

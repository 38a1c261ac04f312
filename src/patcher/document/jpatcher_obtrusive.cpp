/*
** The obtrusive errors of a patcher: a list of entry dictionaries ("object", "owner", "param", "message",
** "linktext", "hyperlink", "dontshowid"), oldest first, shown one at a time in the message bar of the
** patcher's window. Links are patch content: a "plix:" link sends the application object only a selector of
** s_obtrusive_linkselectors. Invariants: no two entries hold the same message; every owner hears
** "errordismissed" once, when its entry goes, and only while it lives. Main thread.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include "patcher/document/jpatcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cstring>
#include <string>

namespace jpatcher_obtrusive {

/* What an error-bar link may ask of the application: windows and documentation, nothing that changes,
   quits, runs or writes anything. */
const char *const s_obtrusive_linkselectors[] = {
    "plixwindow", "preferences", "filepreferences", "openhelp", "reference", "showdoc", "opendoc", "showclue",
};

/* An entry's object and owner are kept without ownership and may be freed while the entry stays. Each is
   registered (under a name of its own, unless it already has one) when the entry is made, and the entry keeps
   the namespace and name ("<key>_ns", "<key>_name"); freeing an object unregisters it, so whether that name
   still finds the same pointer says whether it lives, without reading memory that may have been freed (asking
   the registry by pointer reads the object). */
void track_object(t_dictionary *d, const char *key, object *o)
{
    if (!o)
        return;
    symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, o) != 0) {
        ns = csym_nobox;
        name = symbol_unique();
        object_register(ns, name, o);
    }
    const std::string k(key);
    dictionary_appendsym(d, gensym((k + "_ns").c_str()), ns);
    dictionary_appendsym(d, gensym((k + "_name").c_str()), name);
}

bool valid_object(t_dictionary *d, const char *key, object *o)
{
    const std::string k(key);
    symbol *ns = nullptr, *name = nullptr;
    return o && dictionary_getsym(d, gensym((k + "_ns").c_str()), &ns) == PLIX_ERR_NONE &&
           dictionary_getsym(d, gensym((k + "_name").c_str()), &name) == PLIX_ERR_NONE && ns && name &&
           object_findregistered(ns, name) == o;
}

t_dictionary *entry_at(t_jpatcher *x, long index)
{
    if (!x || !x->p_obtrusiveerrors || index < 0)
        return nullptr;
    return (t_dictionary *)linklist_getindex(x->p_obtrusiveerrors, index);
}

object *entry_object(t_dictionary *d, const char *key)
{
    object *o = nullptr;
    if (dictionary_getobject(d, gensym(key), &o) != PLIX_ERR_NONE)
        return nullptr;
    return valid_object(d, key, o) ? o : nullptr;
}

} // namespace jpatcher_obtrusive

PLIX_EXTERN_C_BEGIN

long jpatcher_match_obstrusive_cb(void *entry, void *text)
{
    const char *message = nullptr;
    if (!entry || !text || dictionary_getstring((t_dictionary *)entry, gensym("message"), &message) != PLIX_ERR_NONE ||
        !message)
        return 0;
    return std::strcmp(message, (const char *)text) == 0 ? 1 : 0;
}

long jpatcher_error_obtrusive_owner_kept(t_jpatcher *x, object *o, const char *message, object *owner, long param,
                                         const char *linktext, const char *hyperlink, symbol *dontshowid)
{
    if (!message)
        message = "";
    object *view = x ? jpatcher_getview(x, 1 | 2 | 4) : nullptr;
    if (!view) {
        object_error(o, "%s", message);
        return 0;
    }
    t_jpatcher *shown = (t_jpatcher *)object_attr_getobj(view, csym_patcher);
    if (shown && shown != x) {
        return jpatcher_error_obtrusive_owner_kept(shown, o, message, owner, param, linktext, hyperlink,
                                                   dontshowid);
    }
    if (!x->p_obtrusiveerrors)
        x->p_obtrusiveerrors = linklist_new();
    if (!x->p_obtrusiveerrors)
        return 0;
    void *found = nullptr;
    if (linklist_findfirst(x->p_obtrusiveerrors, &found, (t_cmpfn)jpatcher_match_obstrusive_cb, (void *)message) >= 0)
        return 0;
    t_dictionary *d = dictionary_new();
    if (!d)
        return 0;
    jpatcher_obtrusive::track_object(d, "object", o);
    jpatcher_obtrusive::track_object(d, "owner", owner);
    dictionary_appendobject_flags(d, gensym("object"), o, 1);
    if (owner)
        dictionary_appendobject_flags(d, gensym("owner"), owner, 1);
    dictionary_appendlong(d, gensym("param"), param);
    dictionary_appendstring(d, gensym("message"), message);
    if (linktext)
        dictionary_appendstring(d, gensym("linktext"), linktext);
    if (hyperlink)
        dictionary_appendstring(d, gensym("hyperlink"), hyperlink);
    if (dontshowid)
        dictionary_appendsym(d, gensym("dontshowid"), dontshowid);
    linklist_append(x->p_obtrusiveerrors, d);
    jpatcher_patchernotify(x, csym_obtrusiveerror);
    object_method(view, csym_vis);
    return 1;
}

void jpatcher_error_obtrusive_owner(t_jpatcher *x, object *o, const char *message, object *owner, long param,
                                    const char *linktext, const char *hyperlink, symbol *dontshowid)
{
    jpatcher_error_obtrusive_owner_kept(x, o, message, owner, param, linktext, hyperlink, dontshowid);
}

void jpatcher_error_obtrusive(t_jpatcher *x, object *o, const char *message, const char *linktext,
                              const char *hyperlink, symbol *dontshowid)
{
    jpatcher_error_obtrusive_owner(x, o, message, nullptr, 0, linktext, hyperlink, dontshowid);
}

long jpatcher_get_obtrusiveerror(t_jpatcher *x, long index, object **o, const char **message, object **owner,
                                 t_atom_long *param, const char **linktext, const char **hyperlink,
                                 symbol **dontshowid)
{
    if (o)
        *o = nullptr;
    if (message)
        *message = nullptr;
    t_dictionary *d = jpatcher_obtrusive::entry_at(x, index);
    if (!d)
        return -1;
    if (o) {
        *o = jpatcher_obtrusive::entry_object(d, "object");
        if (owner)
            *owner = jpatcher_obtrusive::entry_object(d, "owner");
        if (param && dictionary_getlong(d, gensym("param"), param) != PLIX_ERR_NONE)
            *param = 0;
    }
    if (message)
        dictionary_getstring(d, gensym("message"), message);
    if (linktext && dictionary_getstring(d, gensym("linktext"), linktext) != PLIX_ERR_NONE)
        *linktext = nullptr;
    if (hyperlink && dictionary_getstring(d, gensym("hyperlink"), hyperlink) != PLIX_ERR_NONE)
        *hyperlink = nullptr;
    if (dontshowid && dictionary_getsym(d, gensym("dontshowid"), dontshowid) != PLIX_ERR_NONE)
        *dontshowid = nullptr;
    return -1;
}

void jpatcher_clear_obtrusiveerror(t_jpatcher *x, long index)
{
    if (!x || !x->p_obtrusiveerrors)
        return;
    if (t_dictionary *d = jpatcher_obtrusive::entry_at(x, index)) {
        object *owner = jpatcher_obtrusive::entry_object(d, "owner");
        t_atom_long param = 0;
        dictionary_getlong(d, gensym("param"), &param);
        // Out of the list before the owner hears: its answer may add a new error.
        linklist_chuckindex(x->p_obtrusiveerrors, index);
        object_free(d);
        if (owner)
            object_method(owner, gensym("errordismissed"), (void *)(t_ptr_int)param);
    }
    jpatcher_patchernotify(x, csym_obtrusiveerror);
}

void jpatcher_clearall_obtrusiveerrors(t_jpatcher *x)
{
    if (!x || !x->p_obtrusiveerrors)
        return;
    while (linklist_getsize(x->p_obtrusiveerrors) > 0)
        jpatcher_clear_obtrusiveerror(x, 0);
    object_free(x->p_obtrusiveerrors);
    x->p_obtrusiveerrors = nullptr;
}

long jpatcher_obtrusiveerror_linkselector_allowed(symbol *s)
{
    if (!s)
        return 0;
    for (const char *name : jpatcher_obtrusive::s_obtrusive_linkselectors)
        if (std::strcmp(s->s_name, name) == 0)
            return 1;
    return 0;
}

void jpatcher_obtrusiveerror_linkclicked(t_jpatcher *x, const char *, const char *target)
{
    static const char prefix[] = "plix:";
    if (!target || std::strncmp(target, prefix, sizeof prefix - 1) != 0)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, target + sizeof prefix - 1) != PLIX_ERR_NONE || ac < 1 || !av) {
        sysmem_freeptr(av);
        return;
    }
    symbol *selector = atom_getsym(av);
    object *app = (object *)csym_plix->s_thing;
    if (!jpatcher_obtrusiveerror_linkselector_allowed(selector))
        object_error((object *)x, "link refused: \"%s\" is not a message an error bar may send",
                     selector ? selector->s_name : "");
    else if (app)
        object_method_typed(app, selector, ac - 1, av + 1, nullptr);
    sysmem_freeptr(av);
}

PLIX_EXTERN_C_END
